#include "draw/drawing_layer.h"

#include "draw/font.h"
#include "draw/image_watermark.h"
#include "draw/watermark.h"
#include "paint/frame.h"
#include "paint/placement.h"

namespace quorlin::draw {
namespace {

std::shared_ptr<const WatermarkFont> makeFont(const Settings& s) {
    return WatermarkFont::create(fontRequest(s));
}

// The frame, then the watermark, then the conversion to grey, on an 8-bit image.
Bitmap drawOnGrey(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    if (!img) return img;
    WatermarkLayer made;
    if (s.doWatermark != 0) made = makeWatermarkLayer(s, run, width);
    return drawMarkOnGrey(std::move(img), s, std::move(made), width, height);
}

constexpr DrawingSteps kSteps{frame, watermark, drawOnGrey, makeFont, runPicture, runTextLayer};

} // namespace

const DrawingSteps& drawingSteps() { return kSteps; }

} // namespace quorlin::draw
