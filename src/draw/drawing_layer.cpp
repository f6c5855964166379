#include "draw/drawing_layer.h"

#include "draw/font.h"
#include "draw/frame.h"
#include "draw/grey_drawing.h"
#include "draw/image_watermark.h"
#include "draw/watermark.h"

namespace quorlin::draw {
namespace {

std::shared_ptr<const WatermarkFont> makeFont(const Settings& s) {
    return WatermarkFont::create(fontRequest(s));
}

constexpr DrawingSteps kSteps{frame, watermark, drawOnGrey, makeFont, WatermarkPicture::create};

} // namespace

const DrawingSteps& drawingSteps() { return kSteps; }

} // namespace quorlin::draw
