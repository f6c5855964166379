#include "engine/pipeline.h"

#include "engine/bitmap.h"
#include "engine/depth.h"
#include "engine/naming.h"
#include "engine/save.h"
#include "engine/targa.h"
#include "engine/tone.h"
#include "engine/transform.h"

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

} // namespace

FileResult convertOneFile(const Settings& s, RunState& run) {
    Bitmap image = loadInputImage(run.inputPath);
    if (!image) return FileResult::NotLoaded;
    run.sourceBpp = static_cast<int>(FreeImage_GetBPP(image.get()));
    if (run.automaticDepth) run.bpp = chooseAutomaticDepth(run.conversionType, run.sourceBpp);

    image = rotate(std::move(image), s);
    const int width = static_cast<int>(FreeImage_GetWidth(image.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(image.get()));
    image = resize(std::move(image), s, width, height);
    // The frame and the watermarks are laid out on this size; no later step changes it.
    run.outputWidth = static_cast<int>(FreeImage_GetWidth(image.get()));
    run.outputHeight = static_cast<int>(FreeImage_GetHeight(image.get()));
    image = flip(std::move(image), s);
    image = correctColours(std::move(image), s);
    image = greyscale(std::move(image), s);
    image = threshold(std::move(image), s);

    image = convertColourDepth(std::move(image), run.bpp, run.conversionType);

    run.outputPath = outputPath(s, NamingContext{run, localTimeNow()});
    if (run.outputPath == run.inputPath || sameFile(run.outputPath, run.inputPath))
        return FileResult::RefusedAsInput;
    return saveAtomically(image.get(), run.formatId, run.outputPath, run.saveFlags) ? FileResult::Converted
                                                                                    : FileResult::SaveFailed;
}

} // namespace quorlin
