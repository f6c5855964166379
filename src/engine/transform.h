// The geometric steps that run first on a loaded image, in this order: rotate, resize, flip.
// Each takes the bitmap by value and returns the one to continue with; a step that is off or
// has nothing to do returns its argument, and a null bitmap passes straight through. A FreeImage
// call that fails, or a requested size no bitmap may have, yields null, and the file is then not
// saved.
#pragma once

#include "engine/bitmap.h"
#include "settings/settings.h"

#include <cstdint>

namespace quorlin {

// Keyword numbers of the transform settings.
inline constexpr int kRotationSimple = 0;   // the canvas grows to hold the turned image
inline constexpr int kRotationAdvanced = 1; // turns about the centre on a canvas of the same size
inline constexpr int kUnitPixels = 0;
inline constexpr int kUnitPercent = 1;
inline constexpr int kResizeLargeImages = 1; // images smaller than the request both ways stay

// The largest side a resized image may have: the most a Targa header can declare. Its area is
// bounded by kMaxTargaPixels, as the loader bounds every input.
inline constexpr std::int64_t kMaxResizedSide = 65535;

// The FreeImage filter of an "Image Resize Algorithm" value; unknown values resample bicubic.
FREE_IMAGE_FILTER resizeFilter(int algorithm);

struct ResizePlan {
    enum class Action { Keep, Rescale, Fail };
    Action action = Action::Keep;
    int width = 0; // the size to rescale to
    int height = 0;

    bool operator==(const ResizePlan&) const = default;
};

// What resize() does to an image of the given size. Fail stands for a size of 0 (the aspect
// ratio can round a side down to nothing) or beyond the bounds above.
ResizePlan planResize(const Settings& s, int width, int height);

Bitmap rotate(Bitmap img, const Settings& s);
// width and height are the image's current size.
Bitmap resize(Bitmap img, const Settings& s, int width, int height);
// Mirrors in place; the bitmap stays the same.
Bitmap flip(Bitmap img, const Settings& s);

} // namespace quorlin
