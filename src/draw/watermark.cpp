#include "draw/watermark.h"

#include "draw/font.h"
#include "draw/image_watermark.h"
#include "draw/text_watermark.h"
#include "engine/naming.h"

#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace quorlin {

WatermarkLayer makeWatermarkLayer(const Settings& s, const RunState& run, int imageWidth) {
    WatermarkLayer made;
    if (s.doWatermark == 1) {
        if (run.textLayer) return storedTextMark(s, run);
        const std::string text = expandWatermarkText(s.wmText, NamingContext{run, localTimeNow()});
        made.layer = makeTextLayer(s, run.watermarkFont.get(), text, imageWidth);
        made.placement = textPlacement(s);
    } else if (s.doWatermark == 2) {
        made = pictureMark(s, run, imageWidth);
    }
    return made;
}

std::shared_ptr<const LayerPixels> runTextLayer(const Settings& s, const RunState& run) {
    // Text Size Scale draws each width of image in its own size. The window prepares its runs on
    // its own thread, where a large text would hold up the window; its workers draw the text.
    if (s.doWatermark != 1 || !run.consoleRun || !run.watermarkFont || s.wmTextSize == 1 ||
        !isSameForEveryFile(s.wmText))
        return nullptr;
    // Drawn on a thread of its own that ends at once, as the workers draw: the toolkit keeps a font
    // engine and glyph caches per thread that draws, and they go with that thread instead of
    // staying in the main thread's storage to the end of the run. (There, in the storage of a
    // library loaded at run time, they make the address sanitizer's leak check crash at exit.)
    Bitmap layer;
    auto draw = [&] { layer = makeTextLayer(s, run.watermarkFont.get(), s.wmText); };
    try {
        std::thread(draw).join();
    } catch (const std::system_error&) {
        draw(); // no thread to be had
    }
    std::shared_ptr<const LayerPixels> pixels = layerPixels(layer.get());
    if (pixels) {
        std::vector<std::string> watched = fontSetupFiles(*run.watermarkFont);
        const std::vector<std::string> objects = loadedObjectFiles();
        watched.insert(watched.end(), objects.begin(), objects.end());
        storeLayer(layerCacheFolder(), textLayerKey(s), *pixels, watched);
    }
    return pixels;
}

Bitmap watermark(Bitmap img, const Settings& s, const RunState& run, int width, int height) {
    if (s.doWatermark == 0) return img;
    return stampWatermark(std::move(img), s, makeWatermarkLayer(s, run, width), width, height);
}

} // namespace quorlin
