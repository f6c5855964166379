// The tone steps that follow the geometric ones, in this order: colour correction (brightness,
// contrast, gamma and invert in one pass), greyscale and threshold. Each takes the bitmap by
// value and returns the one to continue with; a step that is off returns its argument and a null
// bitmap passes straight through. A FreeImage conversion that fails yields null, and the file is
// then not saved.
#pragma once

#include "engine/bitmap.h"
#include "settings/settings.h"

namespace quorlin {

// Changes the pixels in place, after bringing 1- and 4-bit images to 24 bits. FreeImage corrects
// 8-, 24- and 32-bit images only, so a 16-bit image comes back as it was.
Bitmap correctColours(Bitmap img, const Settings& s);
// An 8-bit grey image.
Bitmap greyscale(Bitmap img, const Settings& s);
// A 1-bit image: pixels at or above the level (its low eight bits) white, the others black.
Bitmap threshold(Bitmap img, const Settings& s);

} // namespace quorlin
