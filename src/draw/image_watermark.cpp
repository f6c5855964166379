#include "draw/image_watermark.h"

#include "paint/placement.h"
#include "persist/layer_cache.h"

#include <array>
#include <string>
#include <vector>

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

std::shared_ptr<const WatermarkPicture> runPicture(const Settings& s, const RunState& run) {
    // Stamped before it is read: a file changed while it is read no longer matches its entry.
    const std::array<PathStamp, 1> picture = {stampPath(s.wmImage)};
    Bitmap layer = makeImageLayer(s);
    if (run.consoleRun && layer)
        if (const std::shared_ptr<const LayerPixels> pixels = layerPixels(layer.get())) {
            const std::vector<std::string> decoders = loadedObjectFiles();
            storeLayer(layerCacheFolder(), pictureLayerKey(s), *pixels, decoders, picture);
        }
    return WatermarkPicture::fromLayer(std::move(layer));
}

} // namespace quorlin
