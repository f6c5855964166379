// Antialiased polygon filling without a toolkit. The coverage of a pixel is the part of its area
// that the polygon covers, worked out with 1/256-pixel precision the way an area-sampling
// rasteriser does it: each edge is cut where it crosses a row and then a column of pixels, every
// crossing rounded down to the 1/256 grid, and the signed areas it leaves in each cell are summed
// from the left. The polygon is filled by the even-odd rule. Painting a coverage blends a colour
// over what the layer holds as the usual premultiplied 8-bit arithmetic does (x * a / 255 as
// (t + (t >> 8) + 128) >> 8 with t = x * a), so that a frame drawn here has the pixels it always
// had.
#pragma once

#include "paint/layer.h"

#include <span>

namespace quorlin::paint {

struct Point {
    int x = 0;
    int y = 0;
};

// Fills a polygon with an opaque colour on a layer that shows a window of a larger drawing (the
// layer's size is the window's): every pixel takes the colour over what it holds by its coverage.
// The vertices are in whole pixels of the drawing, and the polygon is closed from the last back
// to the first.
void fillPolygon(FIBITMAP* layer, const Rect& window, std::span<const Point> polygon, Rgba colour);

// Fills the part of a rectangle (whole pixels, in the drawing's coordinates) that lies in the
// window with a colour, written as it is.
void fillRect(FIBITMAP* layer, const Rect& window, const Rect& rect, Rgba colour);

} // namespace quorlin::paint
