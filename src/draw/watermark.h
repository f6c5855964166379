// The watermark step: "Do Watermark" chooses a text (1) or a picture (2); either kind makes a
// 32-bit layer (text_watermark.h, image_watermark.h) that the shared placement
// (paint/placement.h) puts on the image. A layer that cannot be made leaves the image without
// watermark.
#pragma once

#include "draw/drawing.h"
#include "engine/bitmap.h"
#include "paint/placement.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <memory>

namespace quorlin {

// The layer of the kind "Do Watermark" chooses for an image imageWidth pixels wide, before it is
// placed, and its placement; a null layer when there is none. The text kind takes the layer the
// run holds (run.textLayer), else draws with run.watermarkFont: a text without placeholders in
// the Fixed size once per thread and run, any other for each file with its placeholders
// expanded to the file's values; the picture kind stamps run.watermarkPicture.
// Either is scaled to the image's width when its size setting says Scale.
WatermarkLayer makeWatermarkLayer(const Settings& s, const RunState& run, int imageWidth);

// The text layer a console run draws once (DrawingSteps::textLayer): for a text without
// placeholders in a fixed size, drawn with run.watermarkFont and stored in the cache, with the
// stamps of the font configuration, the font folders and the loaded libraries, for later runs to
// take instead of starting the toolkit; null otherwise and for the window's runs.
std::shared_ptr<const LayerPixels> runTextLayer(const Settings& s, const RunState& run);

// The step.
Bitmap watermark(Bitmap img, const Settings& s, const RunState& run, int width, int height);

} // namespace quorlin
