#include "engine/pipeline.h"

#include "engine/bitmap.h"
#include "engine/depth.h"
#include "engine/drawing_steps.h"
#include "engine/naming.h"
#include "engine/save.h"
#include "engine/targa.h"
#include "engine/tone.h"
#include "engine/transform.h"
#include "settings/formats.h"

#include <FreeImage.h>

#include <sys/stat.h>

namespace quorlin {
namespace {

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// An 8-bit image drawn on and then turned to 8-bit grey by the output depth: the whole image would
// go to 24 bits and back for a few bands and a box.
bool drawsOnGrey(FIBITMAP* image, const Settings& s, const RunState& run) {
    return image != nullptr && (s.doFrame != 0 || s.doWatermark != 0) &&
           FreeImage_GetImageType(image) == FIT_BITMAP && FreeImage_GetBPP(image) == 8 &&
           convertsToGrey(run.bpp, run.conversionType);
}

// The frame and the watermark come from the drawing layer. Without it a step that is on only
// brings the image to 24 bits, as it does before it draws.
Bitmap drawOnColours(Bitmap image, const Settings& s, const RunState& run) {
    if (run.drawing != nullptr) {
        if (drawsOnGrey(image.get(), s, run))
            return run.drawing->drawOnGrey(std::move(image), s, run, run.outputWidth, run.outputHeight);
        image = run.drawing->frame(std::move(image), s, run.outputWidth, run.outputHeight);
        return run.drawing->watermark(std::move(image), s, run, run.outputWidth, run.outputHeight);
    }
    if (s.doFrame != 0 || s.doWatermark != 0) image = toTwentyFourBits(std::move(image));
    return image;
}

// The drawing keeps the colours alone. A picture with transparency saved with it (at 32 bits)
// gets its alpha back afterwards, opaque wherever the drawing changed a pixel, so the frame and
// the mark show and the rest stays as transparent as it was.
Bitmap drawOn(Bitmap image, const Settings& s, const RunState& run) {
    if (!image || !needsDrawing(s) || run.bpp != 32 || FreeImage_GetBPP(image.get()) != 32)
        return drawOnColours(std::move(image), s, run);
    Bitmap before = adoptBitmap(FreeImage_ConvertTo24Bits(image.get()));
    Bitmap alpha = adoptBitmap(FreeImage_GetChannel(image.get(), FICC_ALPHA));
    Bitmap drawn = drawOnColours(std::move(image), s, run);
    if (!before || !alpha || !drawn) return drawn;
    Bitmap out = adoptBitmap(FreeImage_ConvertTo32Bits(drawn.get()));
    if (!out) return drawn;
    const unsigned width = FreeImage_GetWidth(out.get()), height = FreeImage_GetHeight(out.get());
    if (FreeImage_GetWidth(before.get()) != width || FreeImage_GetHeight(before.get()) != height)
        return drawn;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* pixel = FreeImage_GetScanLine(out.get(), static_cast<int>(y));
        const BYTE* old = FreeImage_GetScanLine(before.get(), static_cast<int>(y));
        const BYTE* a = FreeImage_GetScanLine(alpha.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, pixel += 4, old += 3) {
            const bool changed = pixel[FI_RGBA_RED] != old[FI_RGBA_RED] ||
                                 pixel[FI_RGBA_GREEN] != old[FI_RGBA_GREEN] ||
                                 pixel[FI_RGBA_BLUE] != old[FI_RGBA_BLUE];
            pixel[FI_RGBA_ALPHA] = changed ? 0xFF : a[x];
        }
    }
    return out;
}

// The steps that set the output size: rotate and resize, recording the source depth (and the
// output depth chosen from it in automatic depth) and the size they give.
Bitmap toOutputSize(Bitmap image, const Settings& s, RunState& run) {
    if (!image) return image;
    run.sourceBpp = static_cast<int>(FreeImage_GetBPP(image.get()));
    if (run.automaticDepth) run.bpp = chooseAutomaticDepth(run.conversionType, run.sourceBpp);
    image = rotate(std::move(image), s);
    const int width = static_cast<int>(FreeImage_GetWidth(image.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(image.get()));
    image = resize(std::move(image), s, width, height);
    // The frame and the watermarks are laid out on this size; no later step changes it.
    run.outputWidth = static_cast<int>(FreeImage_GetWidth(image.get()));
    run.outputHeight = static_cast<int>(FreeImage_GetHeight(image.get()));
    return image;
}

// A picture with transparency whose output keeps no alpha channel (a depth below 32 bits, or
// greyscale or threshold, which drop it) is laid on the transparency background when one is set,
// after the colour corrections so that the background keeps its own colour.
Bitmap onBackground(Bitmap image, const Settings& s, const RunState& run) {
    if (!image || FreeImage_GetBPP(image.get()) != 32) return image;
    if (run.bpp == 32 && s.doGreyscale == 0 && s.doThreshold == 0) return image;
    const Backdrop backdrop = parseBackdrop(s.alphaBackground);
    if (!backdrop.colour) return image;
    return layOnBackground(std::move(image), *backdrop.colour);
}

// The steps after the size is known, ending at the output depth.
Bitmap finishImage(Bitmap image, const Settings& s, const RunState& run) {
    image = flip(std::move(image), s);
    image = correctColours(std::move(image), s);
    image = onBackground(std::move(image), s, run);
    image = greyscale(std::move(image), s);
    image = threshold(std::move(image), s);
    image = drawOn(std::move(image), s, run);
    return convertColourDepth(std::move(image), run.bpp, run.conversionType);
}

} // namespace

Bitmap processImage(Bitmap image, const Settings& s, RunState& run) {
    if (!image) return image;
    image = toOutputSize(std::move(image), s, run);
    return finishImage(std::move(image), s, run);
}

PreparedFile prepareFile(const Settings& s, RunState& run, Stage stage) {
    PreparedFile prepared{FileResult::NotLoaded, {}};
    LoadedImage loaded = loadInput(run.inputPath);
    if (!loaded.image) {
        prepared.problem = loaded.problem;
        return prepared;
    }
    Bitmap image = std::move(loaded.image);
    image = toOutputSize(std::move(image), s, run);
    if (stage == Stage::Encode) image = finishImage(std::move(image), s, run);

    run.outputPath = outputPath(s, NamingContext{run, localTimeNow()});
    if (run.outputPath == run.inputPath || sameFile(run.outputPath, run.inputPath)) {
        prepared.result = FileResult::RefusedAsInput;
        prepared.problem.kind = Problem::RefusedAsInput;
        return prepared;
    }
    if (stage == Stage::NameOnly) {
        prepared.result = FileResult::Converted;
        return prepared;
    }
    if (const std::string_view why = sizeRefusal(run.conversionType, FreeImage_GetWidth(image.get()),
                                                 FreeImage_GetHeight(image.get()));
        !why.empty()) {
        prepared.result = FileResult::SaveFailed;
        prepared.problem = {Problem::NotEncoded, why, 0};
        return prepared;
    }
    image = readyForWriter(std::move(image), run.conversionType);
    prepared.output = PendingOutput::encode(image.get(), run.formatId, run.outputPath, run.saveFlags);
    prepared.result = prepared.output.ok() ? FileResult::Converted : FileResult::SaveFailed;
    if (!prepared.output.ok()) {
        // With an error number the file system refused it; without one the encoder did.
        const int error = prepared.output.error();
        prepared.problem = {error != 0 ? Problem::NotWritten : Problem::NotEncoded, {}, error};
    }
    return prepared;
}

FileResult convertOneFile(const Settings& s, RunState& run) {
    PreparedFile prepared = prepareFile(s, run, Stage::Encode);
    if (prepared.result != FileResult::Converted) return prepared.result;
    return prepared.output.commit(run.outputPath) ? FileResult::Converted : FileResult::SaveFailed;
}

} // namespace quorlin
