/*
 * Fills the engine's DrawingSteps table using only what the run already holds. The table has the
 * frame step, steps that take storedMark and stamp it on a 24-bit image or blend it into grey, and
 * a picture rebuilt from a stored picture layer. It makes no font and no text layer.
 */
#include "paint/paint_steps.h"

#include "paint/frame.h"
#include "paint/picture.h"
#include "paint/placement.h"

namespace quorlin::paint {
namespace {

Bitmap storedWatermark(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    return stampWatermark(std::move(img), s, storedMark(s, run, width), width, height);
}

Bitmap storedOnGrey(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    return drawMarkOnGrey(std::move(img), s, storedMark(s, run, width), width, height);
}

std::shared_ptr<const WatermarkPicture> storedPicture(const Settings&, const RunState& run) {
    // Gives null when the run holds no picture layer or when fromLayer rejects the rebuilt bitmap.
    return run.pictureLayer ? WatermarkPicture::fromLayer(layerBitmap(*run.pictureLayer)) : nullptr;
}

std::shared_ptr<const WatermarkFont> noFont(const Settings&) { return nullptr; }
std::shared_ptr<const LayerPixels> noTextLayer(const Settings&, const RunState&) { return nullptr; }

// Aggregate initialisation, so the entries must follow the order of DrawingSteps' members.
constexpr DrawingSteps kSteps{frame, storedWatermark, storedOnGrey, noFont, storedPicture, noTextLayer};

} // namespace

const DrawingSteps& paintSteps() { return kSteps; }

} // namespace quorlin::paint
