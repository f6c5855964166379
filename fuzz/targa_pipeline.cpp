// One Targa file through the whole single-image conversion, with the steps that work on the
// decoded pixels switched on: rotation by an odd angle on a same-size canvas, resizing to half,
// a frame and a text watermark, then the JPEG save. The input is written to a scratch file
// (on a RAM-backed folder when TMPDIR points at one) and converted into the same folder.
#include "support.h"

#include "draw/drawing.h"
#include "draw/drawing_layer.h"
#include "draw/font.h"
#include "engine/pipeline.h"
#include "engine/transform.h"
#include "settings/formats.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

using namespace quorlin;

Settings conversionSettings() {
    Settings s;
    resetToDefaults(s, true);
    s.doRotation = 1;
    s.rotationType = static_cast<std::int8_t>(kRotationAdvanced);
    s.rotation = 30;
    s.doResize = 1;
    s.imageWidth = s.imageHeight = 50;
    s.widthUnit = s.heightUnit = static_cast<std::int8_t>(kUnitPercent);
    s.keepAspectRatio = 1;
    s.doFrame = 1;
    s.solidLeft = s.solidTop = 3;
    s.solidRight = s.solidBottom = 5;
    s.solidLeftColor = "FF0000";
    s.solidBottomColor = "00FF00";
    s.solidOpacity = 200;
    s.doWatermark = 1;
    s.wmText = "%filename% %width%x%height%%eol%second line";
    s.wmTextRotation = 20;
    s.wmTextAntialiasing = 1;
    s.wmTextPadding = 2;
    s.wmBackOpacity = 128;
    return s;
}

struct Conversion {
    // The Qt application object the font and the text drawing need, on the offscreen platform.
    draw::DrawingPlatform platform;
    fuzz::ScratchFolder scratch{"targa-pipeline"};
    Settings settings = conversionSettings();
    RunState run;

    Conversion() {
        run.inputPath = (scratch / "input.tga").string();
        run.outputFolder = scratch.path().string() + "/";
        run.conversionType = "jpg";
        run.formatId = formatIdentifier("jpg");
        run.saveFlags = saveFlags(settings, "jpg");
        run.automaticDepth = true;
        run.drawing = &draw::drawingSteps();
        run.watermarkFont = WatermarkFont::create(fontRequest(settings));
        fuzz::check(run.watermarkFont != nullptr, "the watermark font cannot be made");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static Conversion conversion;
    const fs::path output = conversion.scratch / "input.jpg";
    std::error_code ec;
    fs::remove(output, ec);
    fuzz::writeFile(conversion.run.inputPath, std::span(data, size));

    RunState run = conversion.run;
    const FileResult result = convertOneFile(conversion.settings, run);
    fuzz::check(result != FileResult::RefusedAsInput, "the input was taken for the output");
    fuzz::check(fs::exists(output, ec) == (result == FileResult::Converted),
                "the output file does not match the result");
    fuzz::check(
        std::distance(fs::directory_iterator(conversion.scratch.path(), ec), fs::directory_iterator()) <= 2,
        "a temporary file was left behind");
    if (result == FileResult::Converted) {
        // The header tells the size; the pixels are FreeImage's business.
        const Bitmap saved = adoptBitmap(FreeImage_Load(FIF_JPEG, output.c_str(), FIF_LOAD_NOPIXELS));
        fuzz::check(saved != nullptr, "the output does not read back");
        fuzz::check(static_cast<int>(FreeImage_GetWidth(saved.get())) == run.outputWidth &&
                        static_cast<int>(FreeImage_GetHeight(saved.get())) == run.outputHeight,
                    "the output has another size than recorded");
    }
    return 0;
}
