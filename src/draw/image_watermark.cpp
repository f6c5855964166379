#include "draw/image_watermark.h"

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

std::shared_ptr<const WatermarkPicture> WatermarkPicture::create(const Settings& s) {
    Bitmap layer = makeImageLayer(s);
    if (!layer) return nullptr;
    return std::shared_ptr<const WatermarkPicture>(new WatermarkPicture(std::move(layer)));
}

Bitmap WatermarkPicture::layer() const { return adoptBitmap(FreeImage_Clone(layer_.get())); }

} // namespace quorlin
