/*
 * Draws the solid frame: clamped band widths give the edge strips it can cover, and each strip is
 * drawn as four corner rectangles then four mitre quadrilaterals in side colours, with the opacity
 * applied last. Each thread keeps its last layers, keyed on every setting and size they use, and
 * frame composites them in order onto the image in 24 bits.
 */
#include "paint/frame.h"

#include "engine/colour.h"
#include "engine/depth.h"
#include "paint/coverage.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>

namespace quorlin {
namespace {

// Which side's colour setting a shape is painted with.
enum class Side { Top, Right, Bottom, Left };

// The values a shape's coordinates are made of.
enum class V { Zero, L, R, T, B, W, H, WminusR, HminusB };

// A rectangle takes its x, y, width and height from the first four values of c; a polygon takes
// four vertices from all eight.
struct Shape {
    bool polygon; // else a rectangle x, y, width, height
    Side colour;
    std::array<V, 8> c;
};

// The eight shapes in drawing order. The corner rectangles lie under the mitre diagonals, so the
// diagonals' antialiased edges blend with a band colour rather than with the image.
constexpr std::array<Shape, 8> kShapes = {{
    {false, Side::Top, {V::Zero, V::Zero, V::L, V::T}},
    {false, Side::Right, {V::WminusR, V::Zero, V::R, V::T}},
    {false, Side::Bottom, {V::WminusR, V::HminusB, V::R, V::B}},
    {false, Side::Left, {V::Zero, V::HminusB, V::L, V::B}},
    {true, Side::Top, {V::Zero, V::Zero, V::W, V::Zero, V::WminusR, V::T, V::L, V::T}},
    {true, Side::Right, {V::W, V::Zero, V::W, V::H, V::WminusR, V::HminusB, V::WminusR, V::T}},
    {true, Side::Bottom, {V::W, V::H, V::Zero, V::H, V::L, V::HminusB, V::WminusR, V::HminusB}},
    {true, Side::Left, {V::Zero, V::H, V::Zero, V::Zero, V::L, V::T, V::L, V::HminusB}},
}};

// Turns a symbolic coordinate into pixels; for a 100 by 80 image with a right band of 10, WminusR
// gives 90, the left edge of the right band.
int valueOf(V v, const FrameBands& b, int width, int height) {
    switch (v) {
    case V::Zero: return 0;
    case V::L: return b.left;
    case V::R: return b.right;
    case V::T: return b.top;
    case V::B: return b.bottom;
    case V::W: return width;
    case V::H: return height;
    case V::WminusR: return width - b.right;
    case V::HminusB: return height - b.bottom;
    }
    return 0;
}

// The colour is made opaque because the fills paint opaque colours; the frame's opacity is applied
// to the finished drawing instead.
paint::Rgba sideColour(const Settings& s, Side side) {
    const std::string* text = nullptr;
    switch (side) {
    case Side::Top: text = &s.solidTopColor; break;
    case Side::Right: text = &s.solidRightColor; break;
    case Side::Bottom: text = &s.solidBottomColor; break;
    case Side::Left: text = &s.solidLeftColor; break;
    }
    return paint::withAlpha(parseColour(*text), 255);
}

// What the frame's drawing depends on.
struct FrameKey {
    int width, height;
    std::int32_t left, right, top, bottom, opacity;
    std::string topColour, rightColour, bottomColour, leftColour;
};

// Two keys match only when every field matches, colour texts compared as written, so an equal
// colour spelt differently makes new layers.
bool operator==(const FrameKey& a, const FrameKey& b) {
    auto fields = [](const FrameKey& k) {
        return std::tie(k.width, k.height, k.left, k.right, k.top, k.bottom, k.opacity, k.topColour,
                        k.rightColour, k.bottomColour, k.leftColour);
    };
    return fields(a) == fields(b);
}

} // namespace

// A band wider than the image shrinks to it, and a negative one, or any band of an image with no
// size, becomes 0: solidLeft 150 on a width of 100 gives 100.
FrameBands frameBands(const Settings& s, int width, int height) {
    auto clampTo = [](std::int32_t v, int limit) {
        return std::clamp<std::int32_t>(v, 0, std::max(limit, 0));
    };
    return {clampTo(s.solidLeft, width), clampTo(s.solidRight, width), clampTo(s.solidTop, height),
            clampTo(s.solidBottom, height)};
}

std::vector<paint::Rect> frameWindows(const FrameBands& b, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Overlapping opposite bands can meet anywhere, so one window covers the image; with bands 10,
    // 10, 5, 5 on 100 by 80 the strips are 100 by 5 at the top and bottom and 10 by 70 at each
    // side.
    if (b.left + b.right > width || b.top + b.bottom > height) return {{0, 0, width, height}};
    const int middle = height - b.top - b.bottom;
    const paint::Rect strips[] = {
        {0, 0, width, b.top},
        {0, height - b.bottom, width, b.bottom},
        {0, b.top, b.left, middle},
        {width - b.right, b.top, b.right, middle},
    };
    std::vector<paint::Rect> windows;
    for (const paint::Rect& r : strips)
        if (!r.empty()) windows.push_back(r);
    return windows;
}

Bitmap frameLayer(const Settings& s, int width, int height, const paint::Rect& window) {
    Bitmap drawing = paint::makeLayer(window.width, window.height);
    if (!drawing) return {};
    const FrameBands bands = frameBands(s, width, height);
    // Every shape is drawn into each window; the fills clip it to the window, so a window gets
    // only the shapes that reach into it.
    for (const Shape& shape : kShapes) {
        auto at = [&](int i) { return valueOf(shape.c[static_cast<std::size_t>(i)], bands, width, height); };
        const paint::Rgba colour = sideColour(s, shape.colour);
        if (shape.polygon) {
            const std::array<paint::Point, 4> points = {
                {{at(0), at(1)}, {at(2), at(3)}, {at(4), at(5)}, {at(6), at(7)}}};
            paint::fillPolygon(drawing.get(), window, points, colour);
        } else {
            paint::fillRect(drawing.get(), window, {at(0), at(1), at(2), at(3)}, colour);
        }
    }
    // The whole drawing at the frame's opacity, on a transparent layer; at full opacity that
    // layer would be the drawing itself.
    if (s.solidOpacity >= 255) return drawing;
    // A layer that cannot be made comes back null, which frame treats as no frame.
    Bitmap layer = paint::makeLayer(window.width, window.height);
    if (layer) paint::drawOver(layer.get(), drawing.get(), s.solidOpacity);
    return layer;
}

std::shared_ptr<const std::vector<paint::PlacedBitmap>> frameLayers(const Settings& s, int width,
                                                                    int height) {
    const FrameKey key{
        width,           height,         s.solidLeft,     s.solidRight,      s.solidTop,
        s.solidBottom,   s.solidOpacity, s.solidTopColor, s.solidRightColor, s.solidBottomColor,
        s.solidLeftColor};
    // Per-thread, so threads share nothing and need no lock.
    thread_local std::optional<FrameKey> lastKey;
    thread_local std::shared_ptr<const std::vector<paint::PlacedBitmap>> last;
    if (last && lastKey == key) return last;

    auto layers = std::make_shared<std::vector<paint::PlacedBitmap>>();
    std::int64_t pixels = 0;
    for (const paint::Rect& window : frameWindows(frameBands(s, width, height), width, height)) {
        Bitmap layer = frameLayer(s, width, height, window);
        if (!layer) return nullptr;
        layers->push_back({std::move(layer), window.x, window.y});
        pixels += std::int64_t{window.width} * window.height;
    }
    // Layers as large as a whole image are not worth holding on to after the file.
    if (pixels > kMaxKeptFramePixels) {
        last.reset();
        return layers;
    }
    lastKey = key;
    last = std::move(layers);
    return last;
}

Bitmap frame(Bitmap img, const Settings& s, int width, int height) {
    if (s.doFrame == 0) return img;
    img = toTwentyFourBits(std::move(img));
    if (s.doFrame != 1 || !img) return img;
    // Laid out on another size, the drawing could not be blended with the image.
    if (static_cast<unsigned>(width) != FreeImage_GetWidth(img.get()) ||
        static_cast<unsigned>(height) != FreeImage_GetHeight(img.get()))
        return nullptr;
    const std::shared_ptr<const std::vector<paint::PlacedBitmap>> layers = frameLayers(s, width, height);
    // No layers means one could not be made; the image stays unframed but in 24 bits.
    if (!layers) return img;
    for (const paint::PlacedBitmap& piece : *layers)
        if (!paint::compositeAt(img.get(), piece.layer.get(), piece.x, piece.y)) return nullptr;
    return img;
}

} // namespace quorlin
