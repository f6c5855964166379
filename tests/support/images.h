// Test helpers: small bitmaps with known pixels, written as Targa files and read back.
#pragma once

#include "engine/bitmap.h"

#include <FreeImage.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

namespace quorlin::test {

struct Rgb {
    std::uint8_t r, g, b;
};

// A bitmap of the given depth (8 = grey palette, 24, 32) filled with four flat quadrants:
// red, green / blue, white from top-left to bottom-right.
inline Bitmap quadrants(int width, int height, int bpp) {
    Bitmap dib(FreeImage_Allocate(width, height, bpp == 8 ? 24 : bpp));
    if (!dib) return dib;
    const Rgb colours[4] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 220}, {250, 250, 250}};
    for (int y = 0; y < height; ++y) {
        // FreeImage rows run bottom-up.
        BYTE* line = FreeImage_GetScanLine(dib.get(), height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = colours[(x >= width / 2) + 2 * (y >= height / 2)];
            BYTE* p = line + x * (bpp == 8 ? 3 : bpp / 8);
            p[FI_RGBA_RED] = c.r;
            p[FI_RGBA_GREEN] = c.g;
            p[FI_RGBA_BLUE] = c.b;
            if (bpp == 32) p[FI_RGBA_ALPHA] = 255;
        }
    }
    if (bpp == 8) return Bitmap(FreeImage_ConvertTo8Bits(dib.get()));
    return dib;
}

// A bitmap of one colour (24 or 32 bits; 32-bit pixels opaque).
inline Bitmap solid(int width, int height, Rgb c, int bpp = 24) {
    Bitmap dib(FreeImage_Allocate(width, height, bpp));
    if (!dib) return dib;
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib.get(), y);
        for (int x = 0; x < width; ++x, p += bpp / 8) {
            p[FI_RGBA_RED] = c.r;
            p[FI_RGBA_GREEN] = c.g;
            p[FI_RGBA_BLUE] = c.b;
            if (bpp == 32) p[FI_RGBA_ALPHA] = 255;
        }
    }
    return dib;
}

// The alpha at (x, y) of a 32-bit bitmap, counted from the top-left corner.
inline int alphaAt(FIBITMAP* dib, int x, int y) {
    RGBQUAD q{};
    FreeImage_GetPixelColor(dib, x, FreeImage_GetHeight(dib) - 1 - y, &q);
    return q.rgbReserved;
}

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline void PrintTo(Rgb c, std::ostream* os) { *os << '(' << +c.r << ", " << +c.g << ", " << +c.b << ')'; }

inline bool writeTarga(const Bitmap& dib, const std::filesystem::path& path, int flags = 0) {
    return dib && FreeImage_Save(FIF_TARGA, dib.get(), path.c_str(), flags) != FALSE;
}

// The colour at (x, y) counted from the top-left corner.
inline Rgb pixelAt(FIBITMAP* dib, int x, int y) {
    RGBQUAD q{};
    FreeImage_GetPixelColor(dib, x, FreeImage_GetHeight(dib) - 1 - y, &q);
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

inline bool near(Rgb a, Rgb b, int tolerance) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

// The colour at (x, y) counted from the top-left corner, for palette images (1, 4, 8 bits) too.
inline Rgb colourAt(FIBITMAP* dib, int x, int y) {
    if (FreeImage_GetBPP(dib) > 8) return pixelAt(dib, x, y);
    BYTE index = 0;
    FreeImage_GetPixelIndex(dib, x, FreeImage_GetHeight(dib) - 1 - y, &index);
    const RGBQUAD q = FreeImage_GetPalette(dib)[index];
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// Same size, depth and pixel bytes.
inline bool samePixels(FIBITMAP* a, FIBITMAP* b) {
    const unsigned width = FreeImage_GetWidth(a), height = FreeImage_GetHeight(a), bpp = FreeImage_GetBPP(a);
    if (width != FreeImage_GetWidth(b) || height != FreeImage_GetHeight(b) || bpp != FreeImage_GetBPP(b))
        return false;
    const unsigned bytes = (width * bpp + 7) / 8;
    for (unsigned y = 0; y < height; ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), bytes) != 0) return false;
    return true;
}

inline Bitmap loadJpeg(const std::filesystem::path& path) {
    return Bitmap(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
}

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorlin-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace quorlin::test
