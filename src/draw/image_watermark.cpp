#include "draw/image_watermark.h"

#include "draw/watermark.h"

#include <algorithm>
#include <atomic>

namespace quorlin {

draw::Rgba greyFilter(draw::Rgba c) {
    const auto g = static_cast<std::uint8_t>((77 * c.r + 150 * c.g + 29 * c.b) >> 8);
    return {g, g, g, c.a};
}

Bitmap makeImageLayer(const Settings& s) {
    const draw::Picture picture = draw::loadPicture(s.wmImage);
    if (picture.canvas.isNull()) return {};
    // A picture without alpha starts from opaque black; the copy below writes every pixel anyway.
    const draw::Rgba background = picture.hasAlpha ? draw::Rgba{} : draw::Rgba{0, 0, 0, 255};
    QImage layer = draw::makeCanvas(picture.canvas.width(), picture.canvas.height(), background);
    if (layer.isNull()) return {};
    draw::drawCopy(layer, picture.canvas, s.wmImageOpacity, s.wmImageGreyscale != 0 ? greyFilter : nullptr);
    return draw::toBitmap(layer);
}

Bitmap resizeLayer(FIBITMAP* layer, std::int64_t width, std::int64_t height) {
    if (layer == nullptr || FreeImage_GetBPP(layer) != 32 || width < 1 || height < 1 ||
        width > draw::kMaxCanvasSide || height > draw::kMaxCanvasSide ||
        width * height > draw::kMaxCanvasPixels)
        return nullptr;
    const Bitmap premultiplied = adoptBitmap(FreeImage_Clone(layer));
    if (!premultiplied || !FreeImage_PreMultiplyWithAlpha(premultiplied.get())) return nullptr;
    Bitmap out = adoptBitmap(FreeImage_Rescale(premultiplied.get(), static_cast<int>(width),
                                               static_cast<int>(height), FILTER_CATMULLROM));
    if (!out) return out;
    // Back to straight alpha. The filter's overshoot near hard edges can leave a colour above its
    // alpha, which is held to white.
    for (int row = 0; row < static_cast<int>(height); ++row) {
        BYTE* p = FreeImage_GetScanLine(out.get(), row);
        for (std::int64_t x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[FI_RGBA_ALPHA];
            for (const int channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
                p[channel] = a == 0 ? 0 : static_cast<BYTE>(std::min(255u, (p[channel] * 255u + a / 2) / a));
        }
    }
    return out;
}

std::shared_ptr<const WatermarkPicture> WatermarkPicture::create(const Settings& s) {
    static std::atomic<std::uint64_t> made{0};
    Bitmap layer = makeImageLayer(s);
    if (!layer) return nullptr;
    return std::shared_ptr<const WatermarkPicture>(new WatermarkPicture(std::move(layer), ++made));
}

Bitmap WatermarkPicture::layer() const { return adoptBitmap(FreeImage_Clone(layer_.get())); }

Bitmap WatermarkPicture::layer(const Settings& s, int imageWidth) const {
    if (s.wmImageSize != 1) return layer();
    const std::int64_t ownWidth = FreeImage_GetWidth(layer_.get());
    const std::int64_t ownHeight = FreeImage_GetHeight(layer_.get());
    const std::int64_t width = scaledMarkWidth(imageWidth, s.wmImageScale);
    if (width > draw::kMaxCanvasSide) return nullptr;
    // The height in proportion, rounded to the nearest pixel (a half up).
    const std::int64_t height =
        std::max<std::int64_t>((2 * width * ownHeight + ownWidth) / (2 * ownWidth), 1);
    if (width == ownWidth && height == ownHeight) return layer();

    struct Kept {
        std::uint64_t picture = 0;
        std::int64_t width = 0;
        Bitmap layer;
    };
    thread_local Kept kept;
    if (kept.layer && kept.picture == id_ && kept.width == width)
        return adoptBitmap(FreeImage_Clone(kept.layer.get()));
    Bitmap resized = resizeLayer(layer_.get(), width, height);
    if (!resized) return resized;
    // A layer as large as a whole image is not worth holding on to after the file.
    if (width * height > kMaxKeptPicturePixels) {
        kept = Kept{};
        return resized;
    }
    kept = Kept{id_, width, std::move(resized)};
    return adoptBitmap(FreeImage_Clone(kept.layer.get()));
}

} // namespace quorlin
