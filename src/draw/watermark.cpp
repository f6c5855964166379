#include "draw/watermark.h"

#include "draw/font.h"
#include "draw/image_watermark.h"
#include "draw/text_watermark.h"
#include "engine/naming.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace quorlin {
namespace {

// A text the same for every file in the Fixed size, for a run that does not hold its layer (the
// window's runs draw their text in their workers): each thread draws it once and keeps it with
// the run's font and the settings it was drawn with, so a later run or other settings draw anew.
Bitmap fixedTextLayer(const Settings& s, const RunState& run) {
    struct Kept {
        std::weak_ptr<const WatermarkFont> font;
        std::string settings;
        Bitmap layer;
    };
    thread_local Kept kept;
    std::string settings = textLayerSettings(s);
    const bool sameFont =
        !kept.font.owner_before(run.watermarkFont) && !run.watermarkFont.owner_before(kept.font);
    if (kept.layer && sameFont && kept.settings == settings)
        return adoptBitmap(FreeImage_Clone(kept.layer.get()));
    Bitmap layer = makeTextLayer(s, run.watermarkFont.get(), s.wmText);
    // A layer as large as a whole image is not worth holding on to after the file.
    if (!layer || std::int64_t{FreeImage_GetWidth(layer.get())} * FreeImage_GetHeight(layer.get()) >
                      kMaxKeptLayerPixels) {
        kept = Kept{};
        return layer;
    }
    kept = Kept{run.watermarkFont, std::move(settings), std::move(layer)};
    return adoptBitmap(FreeImage_Clone(kept.layer.get()));
}

} // namespace

WatermarkLayer makeWatermarkLayer(const Settings& s, const RunState& run, int imageWidth) {
    WatermarkLayer made;
    if (s.doWatermark == 1) {
        if (run.textLayer) return storedTextMark(s, run);
        made.placement = textPlacement(s);
        if (s.wmTextSize != 1 && isSameForEveryFile(s.wmText)) {
            made.layer = fixedTextLayer(s, run);
            return made;
        }
        const std::string text = expandWatermarkText(s.wmText, NamingContext{run, localTimeNow()});
        made.layer = makeTextLayer(s, run.watermarkFont.get(), text, imageWidth);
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
