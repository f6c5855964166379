#include "paint/grey_drawing.h"

#include "paint/frame.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace quorlin {
namespace {

using paint::PlacedBitmap;
using paint::Rect;
using paint::rectOf;

// FreeImage's own conversion to 8 bits, which gives grey for a 24-bit image.
Bitmap toGrey(FIBITMAP* rgb) { return adoptBitmap(FreeImage_ConvertTo8Bits(rgb)); }

// The grey each palette index of an 8-bit image comes out as through 24 bits and back: the two
// conversions of FreeImage applied to a row that holds every index once.
std::optional<std::array<BYTE, 256>> greyOfIndices(FIBITMAP* img) {
    const Bitmap row = adoptBitmap(FreeImage_Allocate(256, 1, 8));
    if (!row) return std::nullopt;
    std::memcpy(FreeImage_GetPalette(row.get()), FreeImage_GetPalette(img), 256 * sizeof(RGBQUAD));
    BYTE* bits = FreeImage_GetScanLine(row.get(), 0);
    for (int i = 0; i < 256; ++i)
        bits[i] = static_cast<BYTE>(i);
    const Bitmap rgb = adoptBitmap(FreeImage_ConvertTo24Bits(row.get()));
    const Bitmap grey = rgb ? toGrey(rgb.get()) : nullptr;
    if (!grey) return std::nullopt;
    std::array<BYTE, 256> table{};
    std::memcpy(table.data(), FreeImage_GetScanLine(grey.get(), 0), table.size());
    return table;
}

// Turns an 8-bit image into the grey image a conversion to 24 bits and back gives: every index
// its grey, the grey ramp, and nothing of what those conversions leave behind (transparency,
// background colour, colour profile, thumbnail); metadata and resolution stay, as they do there.
bool makeGrey(FIBITMAP* img) {
    const std::optional<std::array<BYTE, 256>> grey = greyOfIndices(img);
    if (!grey) return false;
    bool same = true;
    for (int i = 0; i < 256; ++i)
        same = same && (*grey)[static_cast<std::size_t>(i)] == i;
    // A grey input keeps its pixels as they are.
    if (!same) {
        const unsigned width = FreeImage_GetWidth(img), height = FreeImage_GetHeight(img);
        for (unsigned y = 0; y < height; ++y) {
            BYTE* line = FreeImage_GetScanLine(img, static_cast<int>(y));
            for (unsigned x = 0; x < width; ++x)
                line[x] = (*grey)[line[x]];
        }
    }
    RGBQUAD* ramp = FreeImage_GetPalette(img);
    for (int i = 0; i < 256; ++i)
        ramp[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    FreeImage_SetTransparencyTable(img, nullptr, 0);
    FreeImage_SetTransparent(img, FALSE);
    FreeImage_SetBackgroundColor(img, nullptr);
    FreeImage_DestroyICCProfile(img);
    FreeImage_SetThumbnail(img, nullptr);
    return true;
}

// The pixels of an area of img as the whole-image path leaves them: in 24 bits, every layer that
// reaches into the area blended over its part of it in order, then in grey.
Bitmap drawnArea(FIBITMAP* img, const Rect& area, std::span<const PlacedBitmap* const> layers) {
    const Bitmap under =
        adoptBitmap(FreeImage_Copy(img, area.x, area.y, area.x + area.width, area.y + area.height));
    const Bitmap rgb = under ? adoptBitmap(FreeImage_ConvertTo24Bits(under.get())) : nullptr;
    if (!rgb) return nullptr;
    for (const PlacedBitmap* piece : layers) {
        const Rect whole = rectOf(*piece);
        const Rect part = whole.intersected(area);
        if (part.empty()) continue;
        // The part of a layer that reaches beyond the area: each pixel blends on its own.
        Bitmap cut;
        FIBITMAP* layer = piece->layer.get();
        if (part != whole) {
            const int left = part.x - whole.x, top = part.y - whole.y;
            cut = adoptBitmap(FreeImage_Copy(layer, left, top, left + part.width, top + part.height));
            if (!cut) return nullptr;
            layer = cut.get();
        }
        if (!paint::compositeAt(rgb.get(), layer, part.x - area.x, part.y - area.y)) return nullptr;
    }
    return toGrey(rgb.get());
}

} // namespace

Bitmap blendIntoGrey(Bitmap img, std::span<const PlacedBitmap* const> layers,
                     std::span<FIBITMAP* const> opaqueGreys) {
    if (!img || FreeImage_GetBPP(img.get()) != 8) return nullptr;
    const Rect bounds{0, 0, static_cast<int>(FreeImage_GetWidth(img.get())),
                      static_cast<int>(FreeImage_GetHeight(img.get()))};
    for (const PlacedBitmap* piece : layers)
        if (piece == nullptr || !piece->layer || FreeImage_GetBPP(piece->layer.get()) != 32 ||
            !bounds.contains(rectOf(*piece)))
            return nullptr;
    // The drawn areas first, from the source's indices: each layer's rectangle worked out with
    // every layer that reaches into it, or, for an opaque layer, which covers whatever lies under
    // it, the grey of the layer itself. They are written in layer order, so where a later layer
    // overlaps an earlier one its own area, worked out with both, has the last word.
    std::vector<Bitmap> drawn(layers.size());
    std::vector<FIBITMAP*> areas(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (i < opaqueGreys.size() && opaqueGreys[i] != nullptr) {
            areas[i] = opaqueGreys[i];
            continue;
        }
        drawn[i] = drawnArea(img.get(), rectOf(*layers[i]), layers);
        if (!drawn[i]) return nullptr;
        areas[i] = drawn[i].get();
    }
    if (!makeGrey(img.get())) return nullptr;
    const int height = bounds.height;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Rect area = rectOf(*layers[i]);
        for (int row = 0; row < area.height; ++row)
            std::memcpy(FreeImage_GetScanLine(img.get(), height - 1 - (area.y + row)) + area.x,
                        FreeImage_GetScanLine(areas[i], area.height - 1 - row),
                        static_cast<std::size_t>(area.width));
    }
    return img;
}

Bitmap opaqueGrey(FIBITMAP* layer) {
    if (layer == nullptr || FreeImage_GetBPP(layer) != 32 || !paint::isOpaque(layer)) return nullptr;
    const Bitmap rgb = adoptBitmap(FreeImage_ConvertTo24Bits(layer));
    return rgb ? toGrey(rgb.get()) : nullptr;
}

Bitmap drawOnGrey(Bitmap img, const Settings& s, int width, int height, const PlacedBitmap* mark) {
    if (!img) return img;
    std::shared_ptr<const std::vector<PlacedBitmap>> frame;
    if (s.doFrame == 1) {
        // Laid out on another size, the frame could not be blended with the image.
        if (static_cast<unsigned>(width) != FreeImage_GetWidth(img.get()) ||
            static_cast<unsigned>(height) != FreeImage_GetHeight(img.get()))
            return nullptr;
        frame = frameLayers(s, width, height);
    }
    // The grey of the frame's opaque strips, made once for the layers this thread keeps
    // (frameLayers) and used again while it hands out the same ones.
    thread_local std::weak_ptr<const std::vector<PlacedBitmap>> greysOf;
    thread_local std::vector<Bitmap> frameGreys;
    std::vector<const PlacedBitmap*> layers;
    std::vector<FIBITMAP*> greys;
    if (frame) {
        std::int64_t pixels = 0;
        for (const PlacedBitmap& piece : *frame)
            pixels += std::int64_t{rectOf(piece).width} * rectOf(piece).height;
        const bool kept = pixels <= kMaxKeptFramePixels;
        if (kept && greysOf.lock() != frame) {
            frameGreys.clear();
            for (const PlacedBitmap& piece : *frame)
                frameGreys.push_back(opaqueGrey(piece.layer.get()));
            greysOf = frame;
        }
        for (std::size_t i = 0; i < frame->size(); ++i) {
            layers.push_back(&(*frame)[i]);
            if (kept) greys.push_back(frameGreys[i].get());
        }
    }
    if (mark != nullptr && mark->layer) layers.push_back(mark);
    return blendIntoGrey(std::move(img), layers, greys);
}

} // namespace quorlin
