#include "engine/pipeline.h"

#include "engine/bitmap.h"
#include "engine/depth.h"
#include "engine/naming.h"
#include "engine/targa.h"
#include "engine/tone.h"
#include "engine/transform.h"

#include <FreeImage.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorlin {
namespace {

// FreeImage writes through these; the handle is a stdio stream on our own temporary file.
unsigned writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned readProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
int seekProc(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long tellProc(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

mode_t creationMode() {
    // Read once: umask can only be read by setting it.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Encodes into a temporary file beside the output and renames it over the output only when
// everything succeeded, so a failed save leaves neither a partial file nor a damaged old one.
bool saveAtomically(FIBITMAP* dib, int fif, const std::string& path, int flags) {
    if (dib == nullptr) return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    FILE* stream = ::fdopen(fd, "w+b");
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    // The encoder writes in small pieces; one large buffer turns them into a few system calls.
    std::vector<char> buffer(1 << 20);
    std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size());
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    bool ok = FreeImage_SaveToHandle(static_cast<FREE_IMAGE_FORMAT>(fif), dib, &io, stream, flags) != FALSE;
    ok = ok && std::fflush(stream) == 0 && !std::ferror(stream);
    ok = ok && ::fchmod(fd, creationMode()) == 0;
    ok = (std::fclose(stream) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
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
