// Makes the benchmark corpus from photographs (any format FreeImage reads). Each photo is cropped
// to the target aspect around its centre and scaled, then written as Targa in every variant the
// converter meets in practice: 24-bit, 32-bit with alpha, 24-bit RLE, 8-bit colour-mapped, 8-bit
// grey and 16-bit (5-5-5), at 1920x1080 and 640x480. At 640x480, where the costs that come once per
// file weigh most, each photo also gives a detail view: the middle of the centred region at half
// its width and height, so twice as many small files as large ones. The large photo becomes one
// 4000x3000 32-bit file on its own for the memory measurement.
//
//   bench_corpus OUTPUT_FOLDER LARGE_PHOTO PHOTO...
//
// writes OUTPUT_FOLDER/set/WxH/NAME_VARIANT.tga (NAME-detail_VARIANT.tga for the detail views) and
// OUTPUT_FOLDER/large/NAME_4000x3000_32.tga.
// Exit status 1 when a photo cannot be read or a file cannot be written, 2 on wrong usage.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Unload {
    void operator()(FIBITMAP* dib) const noexcept { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;

Bitmap loadPhoto(const fs::path& path) {
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN) return nullptr;
    Bitmap photo(FreeImage_Load(fif, path.c_str(), fif == FIF_JPEG ? JPEG_ACCURATE : 0));
    if (!photo || FreeImage_GetBPP(photo.get()) == 24) return photo;
    return Bitmap(FreeImage_ConvertTo24Bits(photo.get()));
}

// The largest centred region of the target's aspect, scaled to the target size; zoom 2 takes the
// middle of that region at half its width and height.
Bitmap fit(FIBITMAP* photo, unsigned width, unsigned height, int zoom = 1) {
    const double w = FreeImage_GetWidth(photo), h = FreeImage_GetHeight(photo);
    const double scale = std::min(w / width, h / height) / zoom;
    const int cropW = static_cast<int>(std::lround(width * scale));
    const int cropH = static_cast<int>(std::lround(height * scale));
    const int left = (static_cast<int>(w) - cropW) / 2, top = (static_cast<int>(h) - cropH) / 2;
    Bitmap crop(FreeImage_Copy(photo, left, top, left + cropW, top + cropH));
    if (!crop) return nullptr;
    return Bitmap(
        FreeImage_Rescale(crop.get(), static_cast<int>(width), static_cast<int>(height), FILTER_LANCZOS3));
}

// 32 bits with a real alpha channel: opaque in the middle, fading towards the corners.
Bitmap withAlpha(FIBITMAP* rgb) {
    Bitmap image(FreeImage_ConvertTo32Bits(rgb));
    if (!image) return nullptr;
    const unsigned width = FreeImage_GetWidth(image.get()), height = FreeImage_GetHeight(image.get());
    const double cx = width / 2.0, cy = height / 2.0;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(image.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            const double alpha = std::clamp(1.25 - 0.75 * (dx * dx + dy * dy), 0.0, 1.0);
            row[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(std::lround(alpha * 255));
        }
    }
    return image;
}

bool save(FIBITMAP* dib, const fs::path& path, int flags) {
    if (dib == nullptr || !FreeImage_Save(FIF_TARGA, dib, path.c_str(), flags)) {
        std::fprintf(stderr, "bench_corpus: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// FreeImage writes an 8-bit grey bitmap as colour-mapped Targa with a grey ramp; a grey Targa
// (image type 3) has no colour map, so it is put together here: header, rows bottom-up, footer.
bool saveGrey(FIBITMAP* rgb, const fs::path& path) {
    const Bitmap grey(FreeImage_ConvertToGreyscale(rgb));
    if (!grey) return save(nullptr, path, 0);
    const unsigned width = FreeImage_GetWidth(grey.get()), height = FreeImage_GetHeight(grey.get());
    std::vector<BYTE> bytes = {0,
                               0,
                               3,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               static_cast<BYTE>(width),
                               static_cast<BYTE>(width >> 8),
                               static_cast<BYTE>(height),
                               static_cast<BYTE>(height >> 8),
                               8,
                               0};
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(grey.get(), static_cast<int>(y));
        bytes.insert(bytes.end(), row, row + width);
    }
    constexpr std::string_view kFooter("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);
    bytes.insert(bytes.end(), kFooter.begin(), kFooter.end());

    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    ok = (file != nullptr && std::fclose(file) == 0) && ok;
    if (!ok) std::fprintf(stderr, "bench_corpus: cannot write %s\n", path.c_str());
    return ok;
}

bool writeVariants(FIBITMAP* rgb, const fs::path& folder, const std::string& name) {
    const auto at = [&](const char* variant) { return folder / (name + "_" + variant + ".tga"); };
    bool ok = save(rgb, at("24"), TARGA_DEFAULT);
    ok = save(withAlpha(rgb).get(), at("32"), TARGA_DEFAULT) && ok;
    ok = save(rgb, at("24rle"), TARGA_SAVE_RLE) && ok;
    ok = save(Bitmap(FreeImage_ColorQuantize(rgb, FIQ_WUQUANT)).get(), at("8map"), TARGA_DEFAULT) && ok;
    ok = saveGrey(rgb, at("8grey")) && ok;
    ok = save(Bitmap(FreeImage_ConvertTo16Bits555(rgb)).get(), at("16"), TARGA_DEFAULT) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_corpus OUTPUT_FOLDER LARGE_PHOTO PHOTO...\n");
        return 2;
    }
    const fs::path output = argv[1];
    constexpr struct {
        unsigned width, height;
        bool detail; // also the detail view
    } kSizes[] = {{1920, 1080, false}, {640, 480, true}};

    bool ok = true;
    std::error_code ec;
    for (const auto size : kSizes)
        fs::create_directories(
            output / "set" / (std::to_string(size.width) + "x" + std::to_string(size.height)), ec);
    fs::create_directories(output / "large", ec);

    for (int i = 3; i < argc; ++i) {
        const fs::path source = argv[i];
        const Bitmap photo = loadPhoto(source);
        if (!photo) {
            std::fprintf(stderr, "bench_corpus: cannot read %s\n", argv[i]);
            ok = false;
            continue;
        }
        for (const auto size : kSizes) {
            const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
            const fs::path folder = output / "set" / dims;
            const std::string name = source.stem().string();
            const Bitmap fitted = fit(photo.get(), size.width, size.height);
            ok = fitted && writeVariants(fitted.get(), folder, name) && ok;
            if (!size.detail) continue;
            const Bitmap detail = fit(photo.get(), size.width, size.height, 2);
            ok = detail && writeVariants(detail.get(), folder, name + "-detail") && ok;
        }
    }

    const fs::path largeSource = argv[2];
    const Bitmap large = loadPhoto(largeSource);
    const Bitmap fitted = large ? fit(large.get(), 4000, 3000) : nullptr;
    const Bitmap withA = fitted ? withAlpha(fitted.get()) : nullptr;
    ok = save(withA.get(), output / "large" / (largeSource.stem().string() + "_4000x3000_32.tga"),
              TARGA_DEFAULT) &&
         ok;
    return ok ? 0 : 1;
}
