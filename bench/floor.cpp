// The least any Targa-to-JPEG batch has to do, as the yardstick for quorlin's default run: every
// .tga/.targa file below a folder (recursively, in sorted order) is loaded by FreeImage, brought
// to 24 bits unless it is 8-bit (what automatic depth picks for JPEG) and saved as JPEG at
// quality 95 with 4:4:4 sampling into the same relative place below the output folder. A single
// file as input is converted into the output folder. No checks, no temporary files, no naming:
// only the decode, the conversion and the encode. Exit status 1 when any file failed, 2 on wrong
// usage.
//
//   bench_floor INPUT_FOLDER_OR_FILE OUTPUT_FOLDER
#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Unload {
    void operator()(FIBITMAP* dib) const noexcept { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;

constexpr int kJpegFlags = 95 | JPEG_SUBSAMPLING_444;

bool isTarga(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return ext == ".tga" || ext == ".targa";
}

std::vector<fs::path> targaFiles(const fs::path& folder, std::error_code& ec) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && isTarga(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool convert(const fs::path& in, const fs::path& out) {
    Bitmap image(FreeImage_Load(FIF_TARGA, in.c_str(), 0));
    if (!image) return false;
    const unsigned bpp = FreeImage_GetBPP(image.get());
    // ConvertTo24Bits on a 24-bit bitmap would only clone it.
    if (bpp != 8 && bpp != 24) {
        image.reset(FreeImage_ConvertTo24Bits(image.get()));
        if (!image) return false;
    }
    return FreeImage_Save(FIF_JPEG, image.get(), out.c_str(), kJpegFlags) != FALSE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_floor INPUT_FOLDER_OR_FILE OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path output = argv[2];
    const fs::path input = argv[1];
    std::error_code ec;
    const bool single = fs::is_regular_file(input, ec);
    const std::vector<fs::path> files = single ? std::vector<fs::path>{input} : targaFiles(input, ec);
    if (ec) {
        std::fprintf(stderr, "bench_floor: cannot list %s: %s\n", input.c_str(), ec.message().c_str());
        return 2;
    }
    int failed = 0;
    fs::path lastFolder;
    for (const fs::path& in : files) {
        fs::path out = output / (single ? in.filename() : in.lexically_relative(input));
        out.replace_extension(".jpg");
        if (out.parent_path() != lastFolder) {
            lastFolder = out.parent_path();
            fs::create_directories(lastFolder, ec);
        }
        if (!convert(in, out)) {
            std::fprintf(stderr, "bench_floor: failed: %s\n", in.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
