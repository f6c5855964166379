/*
 * Resizes picture layers and hands out a copy of a run's picture for each file. resizeLayer
 * premultiplies a clone, rescales it, and then divides back to straight alpha. WatermarkPicture
 * holds the decoded layer together with an id that is unique in the process. layer(s, width)
 * either copies the layer at its own size or resizes it to fit the image width, reusing a
 * thread-local result keyed by id and width. Each call returns a new bitmap, or null.
 */
#include "paint/picture.h"

#include "paint/layer.h"
#include "paint/placement.h"

#include <algorithm>
#include <atomic>

namespace quorlin {

Bitmap resizeLayer(FIBITMAP* layer, std::int64_t width, std::int64_t height) {
    // The size is checked in 64 bits before it is narrowed to int.
    if (layer == nullptr || FreeImage_GetBPP(layer) != 32 || width < 1 || height < 1 ||
        width > paint::kMaxLayerSide || height > paint::kMaxLayerSide ||
        width * height > paint::kMaxLayerPixels)
        return nullptr;
    // Premultiplies a clone, so the caller's layer keeps straight alpha.
    const Bitmap premultiplied = adoptBitmap(FreeImage_Clone(layer));
    if (!premultiplied || !FreeImage_PreMultiplyWithAlpha(premultiplied.get())) return nullptr;
    Bitmap out = adoptBitmap(FreeImage_Rescale(premultiplied.get(), static_cast<int>(width),
                                               static_cast<int>(height), FILTER_CATMULLROM));
    if (!out) return out;
    // Back to straight alpha. The filter's overshoot near hard edges can leave a colour above its
    // alpha, which is held to white.
    for (int row = 0; row < static_cast<int>(height); ++row) {
        BYTE* p = FreeImage_GetScanLine(out.get(), row);
        // For example, a premultiplied red of 100 at alpha 128 becomes (25500+64)/128 = 199, and
        // an overshoot of 140 would become 279 and is held to 255. At alpha 0 the colour becomes
        // 0.
        for (std::int64_t x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[FI_RGBA_ALPHA];
            for (const int channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
                p[channel] = a == 0 ? 0 : static_cast<BYTE>(std::min(255u, (p[channel] * 255u + a / 2) / a));
        }
    }
    return out;
}

std::shared_ptr<const WatermarkPicture> WatermarkPicture::fromLayer(Bitmap layer) {
    // The counter is shared by all threads, and ids start at 1.
    static std::atomic<std::uint64_t> made{0};
    if (!layer || FreeImage_GetBPP(layer.get()) != 32) return nullptr;
    return std::shared_ptr<const WatermarkPicture>(new WatermarkPicture(std::move(layer), ++made));
}

Bitmap WatermarkPicture::layer() const { return adoptBitmap(FreeImage_Clone(layer_.get())); }

Bitmap WatermarkPicture::layer(const Settings& s, int imageWidth) const {
    if (s.wmImageSize != 1) return layer();
    const std::int64_t ownWidth = FreeImage_GetWidth(layer_.get());
    const std::int64_t ownHeight = FreeImage_GetHeight(layer_.get());
    const std::int64_t width = scaledMarkWidth(imageWidth, s.wmImageScale);
    if (width > paint::kMaxLayerSide) return nullptr;
    // The height in proportion, rounded to the nearest pixel (a half up).
    const std::int64_t height =
        std::max<std::int64_t>((2 * width * ownHeight + ownWidth) / (2 * ownWidth), 1);
    if (width == ownWidth && height == ownHeight) return layer();

    struct Kept {
        std::uint64_t picture = 0;
        std::int64_t width = 0;
        Bitmap layer;
    };
    // Each thread keeps its own entry, so no lock is needed, and no thread can see a layer that
    // another thread is changing.
    thread_local Kept kept;
    // The height follows from the width and the picture's own size, so the id and the width are
    // enough to identify the layer.
    if (kept.layer && kept.picture == id_ && kept.width == width)
        return adoptBitmap(FreeImage_Clone(kept.layer.get()));
    Bitmap resized = resizeLayer(layer_.get(), width, height);
    if (!resized) return resized;
    // A layer as large as a whole image is not worth holding on to after the file.
    if (width * height > kMaxKeptLayerPixels) {
        // Also drops the layer kept from before, rather than holding it alongside the large
        // result.
        kept = Kept{};
        return resized;
    }
    kept = Kept{id_, width, std::move(resized)};
    return adoptBitmap(FreeImage_Clone(kept.layer.get()));
}

} // namespace quorlin
