// The drawing layer as the engine reaches it: a table of entry points for the frame and
// watermark steps and for what a run draws with. The drawing layer (Qt Gui and fontconfig) lies
// above the engine and fills the table (engine/drawing_layer.h); a run that draws attaches it to
// its run state, so the engine and a run that draws nothing never load the toolkit. Failure is
// whatever the entry points return: a null bitmap, font or picture.
#pragma once

#include "engine/bitmap.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <memory>

namespace quorlin {

struct DrawingSteps {
    // The frame and watermark steps of the pipeline; width and height are the image's size.
    Bitmap (*frame)(Bitmap img, const Settings& s, int width, int height);
    Bitmap (*watermark)(Bitmap img, const Settings& s, const RunState& run, int width, int height);
    // Both steps and the output depth at once, for an 8-bit image whose output depth makes it
    // 8-bit grey: the same pixels, with only the areas drawn on brought to 24 bits.
    Bitmap (*drawOnGrey)(Bitmap img, const Settings& s, const RunState& run, int width, int height);
    // What the run draws with, made once before the first file; null when it cannot be made.
    std::shared_ptr<const WatermarkFont> (*font)(const Settings& s);
    std::shared_ptr<const WatermarkPicture> (*picture)(const Settings& s, const RunState& run);
    // The text watermark's layer drawn once with run.watermarkFont, when the text is the same for
    // every file of a console run (which also stores it in the cache for later runs); null when
    // each file draws its own.
    std::shared_ptr<const LayerPixels> (*textLayer)(const Settings& s, const RunState& run);
};

} // namespace quorlin
