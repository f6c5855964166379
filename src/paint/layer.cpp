/*
 * Makes, blends and places 32-bit layers. Every pixel is handled as one Pixel word. rowOf flips
 * FreeImage's bottom-up rows, so y counts from the top. blendOver does the per-pixel
 * straight-alpha arithmetic, drawOver applies it over the overlap of two layers, and compositeAt
 * lays a layer onto a rectangle of a 24-bit image. An opaque layer is copied straight in; any
 * other layer is cut out, composited by FreeImage and pasted back. Failure comes back as a null
 * Bitmap, as false, or as a destination left untouched.
 */
#include "paint/layer.h"

#include <algorithm>
#include <cstring>

namespace quorlin::paint {

// The Pixel words used by rowOf, toPixel and alphaOf are only right for this byte order; with any
// other order the build stops here rather than mixing up channels.
static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2 && FI_RGBA_ALPHA == 3,
              "a layer's pixel is one little-endian word: alpha, red, green, blue from the top");

namespace {

// Shift 16 gives red, 8 gives green, 0 gives blue and 24 gives alpha.
int channel(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xff); }

} // namespace

std::uint8_t clampByte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

Rgba withAlpha(Colour c, std::int64_t alpha) { return {c.red, c.green, c.blue, clampByte(alpha)}; }

// With sa 0 the destination stays as it is, so every later step has sa above 0 and out is never 0.
// For example, sa 128 over an opaque dst: srcWeight is 32640, dstWeight is 32385 and out is 65025.
// A red of 255 over 0 mixes to 128, and the alpha comes to 255.
Pixel blendOver(Pixel src, int sa, Pixel dst) {
    if (sa == 0) return dst;
    const int da = alphaOf(dst);
    // Over nothing, or opaque: the source pixel with its scaled alpha (what the sums below give).
    if (da == 0 || sa == 255) return (src & 0x00ffffffu) | (static_cast<Pixel>(sa) << 24);
    // Alphas in units of 1/65025.
    const std::int64_t srcWeight = std::int64_t{sa} * 255;
    const std::int64_t dstWeight = std::int64_t{da} * (255 - sa);
    const std::int64_t out = srcWeight + dstWeight;
    auto mix = [&](int shift) {
        return static_cast<Pixel>(
                   (channel(src, shift) * srcWeight + channel(dst, shift) * dstWeight + out / 2) / out)
               << shift;
    };
    return mix(16) | mix(8) | mix(0) | (static_cast<Pixel>((out + 127) / 255) << 24);
}

// The far edges are summed in 64 bits so that x + width cannot overflow int. Edges that only touch
// count as no overlap. For example, {0,0,10,10} with {5,5,10,10} gives {5,5,5,5}.
Rect Rect::intersected(const Rect& r) const {
    const int left = std::max(x, r.x), top = std::max(y, r.y);
    const std::int64_t right = std::min(std::int64_t{x} + width, std::int64_t{r.x} + r.width);
    const std::int64_t bottom = std::min(std::int64_t{y} + height, std::int64_t{r.y} + r.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

// The size is checked in 64 bits before it is narrowed to int, and the pixel-count limit also
// rules out two maximal sides together.
Bitmap makeLayer(std::int64_t width, std::int64_t height, Rgba fill) {
    if (width <= 0 || height <= 0 || width > kMaxLayerSide || height > kMaxLayerSide ||
        width * height > kMaxLayerPixels)
        return {};
    Bitmap layer = adoptBitmap(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32,
                                                  FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!layer) return layer;
    const Pixel value = toPixel(fill);
    for (int y = 0; y < height; ++y) {
        Pixel* row = rowOf(layer.get(), y);
        std::fill(row, row + width, value);
    }
    return layer;
}

// Only the top-left overlap of the two sizes is drawn. A source alpha of 200 with alpha 128 gives
// mul255 = 100.
void drawOver(FIBITMAP* dst, FIBITMAP* src, std::int64_t alpha) {
    if (dst == nullptr || src == nullptr || FreeImage_GetBPP(dst) != 32 || FreeImage_GetBPP(src) != 32)
        return;
    // An alpha above 255 acts as 255; a negative one acts as 0, which leaves dst unchanged.
    const int constant = clampByte(alpha);
    const int width = static_cast<int>(std::min(FreeImage_GetWidth(dst), FreeImage_GetWidth(src)));
    const int height = static_cast<int>(std::min(FreeImage_GetHeight(dst), FreeImage_GetHeight(src)));
    for (int y = 0; y < height; ++y) {
        const Pixel* from = rowOf(src, y);
        Pixel* to = rowOf(dst, y);
        for (int x = 0; x < width; ++x)
            to[x] = blendOver(from[x], mul255(alphaOf(from[x]), constant), to[x]);
    }
}

Rect rectOf(const PlacedBitmap& piece) {
    return {piece.x, piece.y, static_cast<int>(FreeImage_GetWidth(piece.layer.get())),
            static_cast<int>(FreeImage_GetHeight(piece.layer.get()))};
}

// Reads only the alpha byte of each pixel, stepping four bytes at a time. Row order does not
// matter here, and a layer with no pixels counts as opaque.
bool isOpaque(FIBITMAP* layer) {
    const unsigned width = FreeImage_GetWidth(layer), height = FreeImage_GetHeight(layer);
    for (unsigned row = 0; row < height; ++row) {
        const BYTE* p = FreeImage_GetScanLine(layer, static_cast<int>(row)) + FI_RGBA_ALPHA;
        for (unsigned col = 0; col < width; ++col, p += 4)
            if (*p != 255) return false;
    }
    return true;
}

bool compositeAt(FIBITMAP* image, FIBITMAP* layer, int x, int y) {
    if (image == nullptr || layer == nullptr || FreeImage_GetBPP(image) != 24 ||
        FreeImage_GetBPP(layer) != 32)
        return false;
    const std::int64_t width = FreeImage_GetWidth(layer);
    const std::int64_t height = FreeImage_GetHeight(layer);
    // The sums are done in 64 bits so that a large layer cannot wrap around and pass the bounds
    // check.
    if (x < 0 || y < 0 || x + width > FreeImage_GetWidth(image) || y + height > FreeImage_GetHeight(image))
        return false;
    // An opaque layer blends to its own colours: they are copied in, as FreeImage would blend them.
    if (isOpaque(layer)) {
        const int imageHeight = static_cast<int>(FreeImage_GetHeight(image));
        // Both scanlines count from the bottom, so the layer's row is height-1-row and the image's
        // row is imageHeight-1-(y+row). The 3 * x offset skips to column x in the 24-bit row.
        for (int row = 0; row < height; ++row) {
            const BYTE* from = FreeImage_GetScanLine(layer, static_cast<int>(height - 1 - row));
            BYTE* to = FreeImage_GetScanLine(image, imageHeight - 1 - (y + row)) + 3 * x;
            for (std::int64_t col = 0; col < width; ++col, from += 4, to += 3) {
                to[FI_RGBA_BLUE] = from[FI_RGBA_BLUE];
                to[FI_RGBA_GREEN] = from[FI_RGBA_GREEN];
                to[FI_RGBA_RED] = from[FI_RGBA_RED];
            }
        }
        return true;
    }
    // Cuts out the width by height area at (x, y) that the layer covers; it is the background that
    // the composite uses.
    const Bitmap under =
        adoptBitmap(FreeImage_Copy(image, x, y, static_cast<int>(x + width), static_cast<int>(y + height)));
    if (!under) return false;
    // Composites the layer over that cut into a new 24-bit bitmap of the same size.
    const Bitmap blended = adoptBitmap(FreeImage_Composite(layer, FALSE, nullptr, under.get()));
    // Above 255 FreeImage_Paste copies instead of blending.
    return blended && FreeImage_Paste(image, blended.get(), x, y, 256) != FALSE;
}

} // namespace quorlin::paint
