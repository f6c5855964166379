#include "paint/paint_steps.h"

#include "paint/frame.h"
#include "paint/placement.h"

namespace quorlin::paint {
namespace {

Bitmap storedWatermark(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    return stampWatermark(std::move(img), s, storedTextMark(s, run), width, height);
}

Bitmap storedOnGrey(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    return drawMarkOnGrey(std::move(img), s, storedTextMark(s, run), width, height);
}

std::shared_ptr<const WatermarkFont> noFont(const Settings&) { return nullptr; }
std::shared_ptr<const WatermarkPicture> noPicture(const Settings&) { return nullptr; }
std::shared_ptr<const TextLayerPixels> noTextLayer(const Settings&, const RunState&) { return nullptr; }

constexpr DrawingSteps kSteps{frame, storedWatermark, storedOnGrey, noFont, noPicture, noTextLayer};

} // namespace

const DrawingSteps& paintSteps() { return kSteps; }

} // namespace quorlin::paint
