// The picture kind of watermark: the file "Image" read by the drawing layer at its own pixel
// size, written onto a canvas with "Image Opacity" (and in grey when "Image Greyscale" is set),
// its alpha channel kept. Failure is a null layer.
#pragma once

#include "draw/drawing.h"
#include "engine/bitmap.h"
#include "paint/picture.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <memory>

namespace quorlin {

// Grey from red, green and blue weighted 77, 150 and 29 (in 256ths); the alpha stays.
draw::Rgba greyFilter(draw::Rgba c);

// The 32-bit layer of the picture; null when the file cannot be read as a picture.
Bitmap makeImageLayer(const Settings& s);

// The picture a run stamps (DrawingSteps::picture), read from the file now; a run whose layer
// came from the cache loads the plain module instead (paint_steps.h). A console run stores what
// it read in the cache of layers, with the stamp the file had before it was read and those of the
// libraries that decoded it, so a later run takes it back while neither has changed. Nothing
// when the file cannot be read as a picture.
std::shared_ptr<const WatermarkPicture> runPicture(const Settings& s, const RunState& run);

} // namespace quorlin
