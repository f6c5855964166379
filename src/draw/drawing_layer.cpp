#include "draw/drawing_layer.h"

#include "draw/font.h"
#include "draw/image_watermark.h"
#include "draw/watermark.h"
#include "paint/frame.h"
#include "paint/grey_drawing.h"

namespace quorlin::draw {
namespace {

std::shared_ptr<const WatermarkFont> makeFont(const Settings& s) {
    return WatermarkFont::create(fontRequest(s));
}

// The frame, then the watermark, then the conversion to grey, on an 8-bit image.
Bitmap drawOnGrey(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    if (!img) return img;
    PlacedBitmap mark;
    if (s.doWatermark != 0) {
        WatermarkLayer made = makeWatermarkLayer(s, run, width);
        if (made.layer) {
            // Laid out on another size, the mark could not be blended with the image.
            if (static_cast<unsigned>(width) != FreeImage_GetWidth(img.get()) ||
                static_cast<unsigned>(height) != FreeImage_GetHeight(img.get()))
                return nullptr;
            mark = watermarkPiece(std::move(made.layer), s, made.placement, width, height);
        }
    }
    return quorlin::drawOnGrey(std::move(img), s, width, height, &mark);
}

constexpr DrawingSteps kSteps{frame, watermark, drawOnGrey, makeFont, WatermarkPicture::create};

} // namespace

const DrawingSteps& drawingSteps() { return kSteps; }

} // namespace quorlin::draw
