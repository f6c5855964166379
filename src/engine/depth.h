// Output colour depth: the automatic choice per file and the conversion of a bitmap to the
// run's bits per pixel. A failed or impossible conversion yields a null bitmap, which makes the
// save fail.
#pragma once

#include "engine/bitmap.h"
#include "engine/colour.h"

#include <string_view>

namespace quorlin {

// The first allowed depth of the conversion type that holds the source depth, else the last
// (largest) allowed depth.
int chooseAutomaticDepth(std::string_view extension, int sourceBpp);

// Converting to bpp bits per pixel for this extension gives 8-bit grey through FreeImage's
// conversion to 8 bits, which goes pixel by pixel.
bool convertsToGrey(int bpp, std::string_view extension);

// Converts to bpp bits per pixel; a bitmap already at that depth is returned as it is.
Bitmap convertColourDepth(Bitmap image, int bpp, std::string_view extension);

// The bitmap as the format's writer must be given it to write the picture it shows. FreeImage
// writes a Portable Floatmap's rows top first, where readers take them bottom first, and a
// Portable Bitmap's pixel indices as they are, where 1 means black: such a bitmap is turned
// over, or its indices flipped with its palette, beforehand. Other bitmaps pass unchanged.
Bitmap readyForWriter(Bitmap image, std::string_view extension);

// A 32-bit picture with transparency laid on a plain colour: a 24-bit bitmap whose every pixel is
// (colour * alpha + background * (255 - alpha)) / 255, rounded. A bitmap of another kind, or one
// FreeImage does not mark transparent, is returned as it is.
Bitmap layOnBackground(Bitmap image, Colour background);

// The bitmap as it is when it has 24 bits per pixel, otherwise converted to 24 bits (the depth
// the frame and the watermarks are drawn on).
Bitmap toTwentyFourBits(Bitmap img);

} // namespace quorlin
