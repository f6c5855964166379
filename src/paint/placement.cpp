#include "paint/placement.h"

#include "engine/depth.h"
#include "paint/grey_drawing.h"
#include "paint/picture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorlin {
namespace {

// How an anchor places one coordinate: at the offset from the near edge, centred (offset
// ignored), or at the offset from the far edge.
enum class Along { Near, Centre, Far };

struct Anchor {
    Along x;
    Along y;
};

// TOPLEFT, TOPCENTER, TOPRIGHT, MIDDLELEFT, MIDDLECENTER, MIDDLERIGHT, BOTTOMLEFT, BOTTOMCENTER,
// BOTTOMRIGHT.
constexpr std::array<Anchor, 9> kAnchors = {{
    {Along::Near, Along::Near},
    {Along::Centre, Along::Near},
    {Along::Far, Along::Near},
    {Along::Near, Along::Centre},
    {Along::Centre, Along::Centre},
    {Along::Far, Along::Centre},
    {Along::Near, Along::Far},
    {Along::Centre, Along::Far},
    {Along::Far, Along::Far},
}};

std::int64_t along(Along a, std::int64_t room, std::int64_t size, std::int64_t offset) {
    switch (a) {
    case Along::Near: return offset;
    case Along::Centre: return (room - size) / 2; // C++ division rounds toward zero
    case Along::Far: return room - size - offset;
    }
    return 0;
}

} // namespace

Placement textPlacement(const Settings& s) {
    return {s.wmTextRotation, s.wmTextBoundary, s.wmTextPosition, s.wmTextXOffset, s.wmTextYOffset};
}

Placement imagePlacement(const Settings& s) {
    return {s.wmImageRotation, s.wmImageBoundary, s.wmImagePosition, s.wmImageXOffset, s.wmImageYOffset};
}

std::int64_t scaledMarkWidth(std::int64_t imageWidth, std::int64_t percent) {
    return std::max<std::int64_t>((imageWidth * percent + 50) / 100, 1);
}

Position anchorPosition(int position, std::int64_t roomWidth, std::int64_t roomHeight,
                        std::int64_t layerWidth, std::int64_t layerHeight, std::int64_t xOffset,
                        std::int64_t yOffset) {
    if (position < 0 || position >= static_cast<int>(kAnchors.size())) return {};
    const Anchor& a = kAnchors[static_cast<std::size_t>(position)];
    return {along(a.x, roomWidth, layerWidth, xOffset), along(a.y, roomHeight, layerHeight, yOffset)};
}

PlacedLayer placeLayer(Bitmap layer, const Settings& s, const Placement& p, int width, int height) {
    if (!layer) return {};
    // The canvas grows to hold the turned layer; its new corners are transparent.
    if (p.rotation > 0 && p.rotation < 360)
        layer = adoptBitmap(FreeImage_Rotate(layer.get(), p.rotation, nullptr));
    if (!layer) return {};

    std::int64_t roomWidth = width, roomHeight = height;
    Position frameOffset;
    if (s.doFrame != 0 && p.boundary == 1) {
        roomWidth = std::int64_t{width} - s.solidLeft - s.solidRight;
        roomHeight = std::int64_t{height} - s.solidTop - s.solidBottom;
        frameOffset = {s.solidLeft, s.solidTop};
    }

    // The cut keeps the top-left part that fits the room after both offsets, whatever the anchor.
    const std::int64_t layerWidth = FreeImage_GetWidth(layer.get());
    const std::int64_t layerHeight = FreeImage_GetHeight(layer.get());
    const bool tooWide = roomWidth < layerWidth + p.xOffset;
    const bool tooHigh = roomHeight < layerHeight + p.yOffset;
    if (tooWide || tooHigh) {
        const std::int64_t right = tooWide ? roomWidth - p.xOffset : layerWidth;
        const std::int64_t bottom = tooHigh ? roomHeight - p.yOffset : layerHeight;
        if (right <= 0 || bottom <= 0) return {};
        layer =
            adoptBitmap(FreeImage_Copy(layer.get(), 0, 0, static_cast<int>(right), static_cast<int>(bottom)));
        if (!layer) return {};
    }

    const Position at = anchorPosition(p.position, roomWidth, roomHeight, FreeImage_GetWidth(layer.get()),
                                       FreeImage_GetHeight(layer.get()), p.xOffset, p.yOffset);
    return {std::move(layer), {at.x + frameOffset.x, at.y + frameOffset.y}};
}

paint::PlacedBitmap watermarkPiece(Bitmap layer, const Settings& s, const Placement& p, int width,
                                   int height) {
    PlacedLayer placed = placeLayer(std::move(layer), s, p, width, height);
    if (!placed.layer) return paint::PlacedBitmap{};
    // A layer at a negative position or reaching outside the image is not pasted, so the
    // full-size layer would stay transparent and the image unchanged.
    const int layerWidth = static_cast<int>(FreeImage_GetWidth(placed.layer.get()));
    const int layerHeight = static_cast<int>(FreeImage_GetHeight(placed.layer.get()));
    if (placed.at.x < 0 || placed.at.y < 0 || placed.at.x + layerWidth > width ||
        placed.at.y + layerHeight > height)
        return paint::PlacedBitmap{};
    // The layer reaches the blend through a paste at alpha 255 into a transparent bitmap, which
    // FreeImage carries out as a blend with weight 255/256 over the zeros there: every value v,
    // alpha included, becomes v * 255 / 256 rounded down (255 becomes 254). Only the part of that
    // bitmap under the layer matters, and it is the layer so faded, worked out in place.
    if (FreeImage_GetBPP(placed.layer.get()) != 32) return paint::PlacedBitmap{};
    for (int row = 0; row < layerHeight; ++row) {
        BYTE* p = FreeImage_GetScanLine(placed.layer.get(), row);
        for (BYTE* end = p + std::size_t{4} * static_cast<unsigned>(layerWidth); p != end; ++p)
            *p = static_cast<BYTE>((*p * 255) >> 8);
    }
    return paint::PlacedBitmap{std::move(placed.layer), static_cast<int>(placed.at.x),
                               static_cast<int>(placed.at.y)};
}

Bitmap placeWatermark(Bitmap img, Bitmap layer, const Settings& s, const Placement& p, int width,
                      int height) {
    if (!img) return img;
    // Laid out on another size, the layer could not be blended with the image.
    if (static_cast<unsigned>(width) != FreeImage_GetWidth(img.get()) ||
        static_cast<unsigned>(height) != FreeImage_GetHeight(img.get()))
        return nullptr;
    const paint::PlacedBitmap piece = watermarkPiece(std::move(layer), s, p, width, height);
    if (!piece.layer) return img;
    if (!paint::compositeAt(img.get(), piece.layer.get(), piece.x, piece.y)) return nullptr;
    return img;
}

Bitmap layerBitmap(const LayerPixels& stored) {
    Bitmap layer = adoptBitmap(FreeImage_Allocate(stored.width, stored.height, 32));
    if (!layer) return layer;
    const std::size_t row = std::size_t{4} * static_cast<unsigned>(stored.width);
    for (int y = 0; y < stored.height; ++y)
        std::memcpy(FreeImage_GetScanLine(layer.get(), y),
                    stored.pixels.data() + row * static_cast<unsigned>(y), row);
    return layer;
}

std::shared_ptr<const LayerPixels> layerPixels(FIBITMAP* layer) {
    if (layer == nullptr || FreeImage_GetBPP(layer) != 32) return nullptr;
    auto stored = std::make_shared<LayerPixels>();
    stored->width = static_cast<int>(FreeImage_GetWidth(layer));
    stored->height = static_cast<int>(FreeImage_GetHeight(layer));
    const std::size_t row = std::size_t{4} * static_cast<unsigned>(stored->width);
    stored->pixels.resize(row * static_cast<unsigned>(stored->height));
    for (int y = 0; y < stored->height; ++y)
        std::memcpy(stored->pixels.data() + row * static_cast<unsigned>(y), FreeImage_GetScanLine(layer, y),
                    row);
    return stored;
}

WatermarkLayer storedTextMark(const Settings& s, const RunState& run) {
    if (s.doWatermark != 1 || !run.textLayer) return {};
    return {layerBitmap(*run.textLayer), textPlacement(s)};
}

WatermarkLayer pictureMark(const Settings& s, const RunState& run, int imageWidth) {
    if (s.doWatermark != 2 || !run.watermarkPicture) return {};
    return {run.watermarkPicture->layer(s, imageWidth), imagePlacement(s)};
}

WatermarkLayer storedMark(const Settings& s, const RunState& run, int imageWidth) {
    return s.doWatermark == 2 ? pictureMark(s, run, imageWidth) : storedTextMark(s, run);
}

Bitmap stampWatermark(Bitmap img, const Settings& s, WatermarkLayer made, int width, int height) {
    if (s.doWatermark == 0) return img;
    img = toTwentyFourBits(std::move(img));
    if (!img || !made.layer) return img;
    return placeWatermark(std::move(img), std::move(made.layer), s, made.placement, width, height);
}

Bitmap drawMarkOnGrey(Bitmap img, const Settings& s, WatermarkLayer made, int width, int height) {
    if (!img) return img;
    paint::PlacedBitmap mark;
    if (made.layer) {
        // Laid out on another size, the mark could not be blended with the image.
        if (static_cast<unsigned>(width) != FreeImage_GetWidth(img.get()) ||
            static_cast<unsigned>(height) != FreeImage_GetHeight(img.get()))
            return nullptr;
        mark = watermarkPiece(std::move(made.layer), s, made.placement, width, height);
    }
    return drawOnGrey(std::move(img), s, width, height, &mark);
}

} // namespace quorlin
