// The frame and the watermark on an 8-bit image whose output is 8-bit grey (engine/depth.h,
// convertsToGrey). The steps themselves bring the whole image to 24 bits, draw, and the output
// depth brings it back to 8 bits; both conversions go pixel by pixel, so here only the areas the
// layers cover pass through 24 bits, and every other pixel of the image itself takes the grey
// its palette index comes out as (a grey input keeps its pixels). The result has the pixels,
// palette, metadata and resolution of that whole-image path. Failure is what the steps give: a
// layer that cannot be made is left out, and a failed blend or a lack of memory yields a null
// bitmap.
#pragma once

#include "engine/bitmap.h"
#include "paint/layer.h"
#include "settings/settings.h"

#include <span>

namespace quorlin {

// The grey image the conversion to 24 bits and back to 8 gives, with the layers blended in
// order over their rectangles on the way, made in img itself. img has 8 bits per pixel; every
// layer is 32 bits and lies within it. opaqueGreys, where given, holds for an opaque layer its
// grey (opaqueGrey), which then stands for its area.
Bitmap blendIntoGrey(Bitmap img, std::span<const paint::PlacedBitmap* const> layers,
                     std::span<FIBITMAP* const> opaqueGreys = {});

// The grey of an opaque 32-bit layer, which covers whatever lies under it: null when some pixel
// of it is not opaque.
Bitmap opaqueGrey(FIBITMAP* layer);

// The frame step, then a mark (the watermark's layer placed on the image) where there is one,
// followed by the conversion to 8-bit grey, for an 8-bit image of the given size.
Bitmap drawOnGrey(Bitmap img, const Settings& s, int width, int height, const paint::PlacedBitmap* mark);

} // namespace quorlin
