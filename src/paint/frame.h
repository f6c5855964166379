// The frame step: four bands on the inside edge of the image, each with its own width and
// colour, meeting in mitred corners and drawn with one opacity over the image, which keeps its
// size. Any "Do Frame" other than 0 brings the image to 24 bits; only 1 draws. The bands are
// drawn and blended only where they lie, a strip along each edge, which gives the same pixels as
// a drawing of the whole image since everything between the bands is transparent. A layer that
// cannot be made leaves the image unframed; a failed blend yields a null bitmap.
#pragma once

#include "engine/bitmap.h"
#include "paint/layer.h"
#include "settings/settings.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorlin {

// The band widths the frame draws with on a width by height image: each clamped to 0..width
// (left, right) or 0..height (top, bottom).
struct FrameBands {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
FrameBands frameBands(const Settings& s, int width, int height);

// The rectangles of the image that the frame's drawing can cover: the strips along the four
// edges (empty ones left out), or the whole image when opposite bands overlap.
std::vector<paint::Rect> frameWindows(const FrameBands& bands, int width, int height);

// The frame drawing over one window of a width by height image, with the frame's opacity
// applied: a straight-alpha layer of the window's size, transparent where no band lies. Null
// when it cannot be made.
Bitmap frameLayer(const Settings& s, int width, int height, const paint::Rect& window);

// The most pixels of frame layers a thread keeps for its next file (16 MiB).
inline constexpr std::int64_t kMaxKeptFramePixels = std::int64_t{1} << 22;

// The frame's layers over the windows above, as the step blends them in this order; null when a
// layer cannot be made. They depend only on the frame's settings and the image's size, which
// the files of a batch mostly share, so each thread keeps the last ones it made (unless they are
// very large) and hands them out again while those stay the same.
std::shared_ptr<const std::vector<paint::PlacedBitmap>> frameLayers(const Settings& s, int width, int height);

// width and height are the image's size.
Bitmap frame(Bitmap img, const Settings& s, int width, int height);

} // namespace quorlin
