/*
 * Builds the constant step table for a framing run without watermark, its entries given in the
 * order DrawingSteps lists them.
 */
#include "paint/frame_steps.h"

#include "engine/depth.h"
#include "paint/frame.h"
#include "paint/grey_drawing.h"

namespace quorlin::paint {
namespace {

// Watermark off leaves the image as it is.
Bitmap noWatermark(Bitmap img, const Settings& s, const RunState&, int, int) {
    return s.doWatermark == 0 ? std::move(img) : toTwentyFourBits(std::move(img));
}

// Grey output gets the frame with no watermark layer.
Bitmap frameOnGrey(Bitmap img, const Settings& s, const RunState&, int width, int height) {
    return drawOnGrey(std::move(img), s, width, height, nullptr);
}

std::shared_ptr<const WatermarkFont> noFont(const Settings&) { return nullptr; }
std::shared_ptr<const WatermarkPicture> noPicture(const Settings&) { return nullptr; }

constexpr DrawingSteps kSteps{frame, noWatermark, frameOnGrey, noFont, noPicture};

} // namespace

const DrawingSteps& frameSteps() { return kSteps; }

} // namespace quorlin::paint
