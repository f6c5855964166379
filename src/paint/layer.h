// Layers without a toolkit: 32-bit FreeImage bitmaps with straight (not premultiplied) alpha,
// each pixel the bytes B, G, R, A, blended over 24-bit images. The drawing layer's canvases have
// the same pixels, so both share the blending arithmetic here. Failure is a value: a null
// Bitmap or false.
#pragma once

#include "engine/bitmap.h"
#include "engine/colour.h"

#include <cstdint>

namespace quorlin::paint {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0; // 0 transparent, 255 opaque

    bool operator==(const Rgba&) const = default;
};

// A colour with an alpha from a setting, clamped to 0..255.
Rgba withAlpha(Colour c, std::int64_t alpha);

// A pixel as one 32-bit word: alpha in the top byte, then red, green and blue; on this byte
// order, the four bytes of a layer's pixel.
using Pixel = std::uint32_t;
constexpr Pixel toPixel(Rgba c) {
    return (Pixel{c.a} << 24) | (Pixel{c.r} << 16) | (Pixel{c.g} << 8) | Pixel{c.b};
}
constexpr std::uint8_t alphaOf(Pixel p) { return static_cast<std::uint8_t>(p >> 24); }

// v clamped to 0..255.
std::uint8_t clampByte(std::int64_t v);

// x * y / 255, rounded to the nearest integer, for x and y in 0..255.
constexpr int mul255(int x, int y) { return (x * y + 127) / 255; }

// Straight-alpha source-over: src, its alpha replaced by sa (already scaled), over dst.
Pixel blendOver(Pixel src, int sa, Pixel dst);

// A rectangle of whole pixels; empty when a side is not positive.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(const Rect& r) const {
        return x <= r.x && y <= r.y && std::int64_t{r.x} + r.width <= std::int64_t{x} + width &&
               std::int64_t{r.y} + r.height <= std::int64_t{y} + height;
    }
    Rect intersected(const Rect& r) const;
    bool operator==(const Rect&) const = default;
};

// The largest layer: a side of at most 32767 pixels and at most 64 Mi pixels (256 MiB).
inline constexpr std::int64_t kMaxLayerSide = 32767;
inline constexpr std::int64_t kMaxLayerPixels = std::int64_t{1} << 26;

// A width by height 32-bit layer of one colour (transparent unless told). Null when a side is not
// positive, the size is beyond the bounds above, or memory runs out.
Bitmap makeLayer(std::int64_t width, std::int64_t height, Rgba fill = {});

// The row of a layer, counted from its top (FreeImage keeps rows bottom-up).
inline Pixel* rowOf(FIBITMAP* layer, int y) {
    return reinterpret_cast<Pixel*>(
        FreeImage_GetScanLine(layer, static_cast<int>(FreeImage_GetHeight(layer)) - 1 - y));
}

// Draws src over dst, top-left corners together, in the default mode: src's alpha times
// alpha / 255, blended over what dst holds.
void drawOver(FIBITMAP* dst, FIBITMAP* src, std::int64_t alpha);

// A 32-bit layer and the image position of its top-left corner, as a step blends it.
struct PlacedBitmap {
    Bitmap layer;
    int x = 0;
    int y = 0;
};
Rect rectOf(const PlacedBitmap& piece);

// Every alpha of a 32-bit layer is 255.
bool isOpaque(FIBITMAP* layer);

// Blends a 32-bit layer over the rectangle of the 24-bit image whose top-left corner is (x, y),
// in place, with FreeImage_Composite (an opaque layer, which blends to its own colours, is
// copied in). FreeImage blends each pixel from its own layer and image pixels only, and a
// transparent layer pixel leaves the image pixel as it is, so this gives the same pixels as
// compositing a full-size transparent bitmap holding the layer at (x, y). False when the
// rectangle does not lie within the image or FreeImage fails.
bool compositeAt(FIBITMAP* image, FIBITMAP* layer, int x, int y);

} // namespace quorlin::paint
