/*
 * Gives the engine one constant table of this layer's drawing entry points: frame, watermark, a
 * font built from the settings' font request, and the picture factory.
 */
#include "engine/drawing_layer.h"

#include "engine/font.h"
#include "engine/frame.h"
#include "engine/image_watermark.h"
#include "engine/watermark.h"

namespace quorlin::draw {
namespace {

std::shared_ptr<const WatermarkFont> makeFont(const Settings& s) {
    return WatermarkFont::create(fontRequest(s));
}

constexpr DrawingSteps kSteps{frame, watermark, makeFont, WatermarkPicture::create};

} // namespace

const DrawingSteps& drawingSteps() { return kSteps; }

} // namespace quorlin::draw
