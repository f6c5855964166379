/*
 * Renders the settings preview: a source image, either the chosen file or a built-in test pattern,
 * is converted by the engine's pipeline under the given settings. renderPreview builds its own
 * RunState for a file named preview.tga, prepares it with the drawing steps and runs the caller's
 * checks. Only when none of the checks finds a problem does it process a clone of the source.
 * Results come back as QImages, the output size and the byte count the run's encoder writes,
 * measured in memory through a FreeImageIO over FreeImage's memory stream.
 */
#include "draw/preview_render.h"

#include "draw/drawing_layer.h"
#include "engine/pipeline.h"
#include "engine/save.h"
#include "engine/targa.h"
#include "settings/formats.h"

#include <cstring>
#include <memory>

namespace quorlin::draw {
namespace {

struct MemoryCloser {
    void operator()(FIMEMORY* m) const noexcept { FreeImage_CloseMemory(m); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryCloser>;

// FreeImage's memory stream as a FreeImageIO, so that the size comes from the encoder a run saves
// with (the program's own for JPEG XR).
unsigned readMemory(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return FreeImage_ReadMemory(buffer, size, count, static_cast<FIMEMORY*>(handle));
}
unsigned writeMemory(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return FreeImage_WriteMemory(buffer, size, count, static_cast<FIMEMORY*>(handle));
}
int seekMemory(fi_handle handle, long offset, int origin) {
    // Returns 0 on success and -1 on failure, the fseek convention FreeImageIO expects, where
    // FreeImage_SeekMemory returns a boolean.
    return FreeImage_SeekMemory(static_cast<FIMEMORY*>(handle), offset, origin) ? 0 : -1;
}
long tellMemory(fi_handle handle) { return FreeImage_TellMemory(static_cast<FIMEMORY*>(handle)); }

std::int64_t encodedSize(FIBITMAP* dib, int fif, int flags) {
    // -1 means no size: a null bitmap, a negative format id, or any failure below.
    if (dib == nullptr || fif < 0) return -1;
    Memory mem(FreeImage_OpenMemory(nullptr, 0));
    FreeImageIO io{readMemory, writeMemory, seekMemory, tellMemory};
    if (!mem || !encodeToHandle(dib, fif, &io, mem.get(), flags)) return -1;
    BYTE* data = nullptr;
    DWORD size = 0;
    // The acquired buffer stays owned by mem; only its size is kept, which is the number of bytes
    // the encoder wrote.
    if (!FreeImage_AcquireMemory(mem.get(), &data, &size)) return -1;
    return size;
}

} // namespace

Bitmap previewSample() {
    constexpr int kWidth = 320, kHeight = 240;
    Bitmap dib(FreeImage_Allocate(kWidth, kHeight, 24));
    if (!dib) return dib;
    static constexpr BYTE kBands[6][3] = {{220, 40, 40},  {240, 200, 40}, {50, 180, 70},
                                          {40, 170, 200}, {60, 70, 210},  {170, 60, 190}};
    for (int y = 0; y < kHeight; ++y) {
        // Rows are stored bottom-up, so row kHeight - 1 - y is the y-th row from the top.
        BYTE* line = FreeImage_GetScanLine(dib.get(), kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x) {
            BYTE r, g, b;
            if (y >= 180) {
                // x 0 gives 0, x 319 gives 255, and x 160 gives 40800 / 319 = 127.
                r = g = b = static_cast<BYTE>(x * 255 / (kWidth - 1)); // grey ramp
            } else if (x >= 120 && x < 200 && y >= 50 && y < 130) {
                r = g = b = 245; // light square
            } else {
                // Six equal bands span the width: x * 6 / 320 is 0 for x up to 53 and 1 from x 54.
                const BYTE* c = kBands[x * 6 / kWidth];
                r = c[0];
                g = c[1];
                b = c[2];
            }
            BYTE* p = line + 3 * x;
            // The FI_RGBA_* indices give FreeImage's byte order on this platform, so each channel
            // lands in its place whatever that order is.
            p[FI_RGBA_RED] = r;
            p[FI_RGBA_GREEN] = g;
            p[FI_RGBA_BLUE] = b;
        }
    }
    return dib;
}

LoadedSource loadPreviewSource(const PreviewSource& source) {
    // An empty path, or a file that does not load, falls back to the sample, and the second field
    // is true in that case.
    if (!source.file.empty())
        if (Bitmap image = loadInputImage(source.file)) return {std::move(image), false};
    return {previewSample(), true};
}

QImage toQImage(FIBITMAP* dib) {
    if (dib == nullptr) return {};
    // Converting first lets a source of any depth be copied as 32-bit; the converted copy is freed
    // on return.
    const Bitmap rgba(FreeImage_ConvertTo32Bits(dib));
    if (!rgba) return {};
    const int w = static_cast<int>(FreeImage_GetWidth(rgba.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(rgba.get()));
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull()) return {};
    // FreeImage rows run bottom-up; a 32-bit pixel is B, G, R, A in memory as in Format_ARGB32.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), FreeImage_GetScanLine(rgba.get(), h - 1 - y),
                    static_cast<std::size_t>(w) * 4);
    return image;
}

PreviewResult renderPreview(FIBITMAP* source, const Settings& s, std::span<const RunCheck> checks) {
    PreviewResult result;
    // The original is set before the null check; for a null source it is a null QImage and nothing
    // else in the result is set.
    result.original = toQImage(source);
    if (source == nullptr) return result;

    RunState run;
    run.inputPath = "preview.tga";
    run.conversionType =
        isValidConversionType(s.outputFormat) ? s.outputFormat : std::string(outputFormatList().front());
    result.conversionType = run.conversionType;
    const PreparedRun prepared = prepareRun(s, run, &draw::drawingSteps());
    // The checks run after prepareRun, on the same settings and run; when one finds a problem, the
    // result carries only the original and the conversion type.
    result.problem = firstProblem(checks, s, run);
    if (result.problem != RunProblem::None) return result;

    // The pipeline receives a clone, so the caller's source is left unchanged.
    const Bitmap out = processImage(Bitmap(FreeImage_Clone(source)), s, run);
    if (!out) return result;
    result.converted = toQImage(out.get());
    result.width = static_cast<int>(FreeImage_GetWidth(out.get()));
    result.height = static_cast<int>(FreeImage_GetHeight(out.get()));
    result.encodedBytes = encodedSize(out.get(), run.formatId, run.saveFlags);
    return result;
}

} // namespace quorlin::draw
