#include "engine/targa.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

// Every positioned read of this test program passes here. A test can ask for the file to be cut
// short just before one of the reads that follow, as another program may do to a file while it
// is being decoded.
namespace {
struct CutBeforeRead {
    int read = 0;               // the count of reads from now on before which to cut; 0: never
    const char* path = nullptr; // the file
    off_t keepBytes = 0;        // what is left of it
} cutBeforeRead;
} // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t bytes, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const auto next = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread"));
    if (cutBeforeRead.read > 0 && --cutBeforeRead.read == 0 &&
        ::truncate(cutBeforeRead.path, cutBeforeRead.keepBytes) != 0)
        std::abort();
    return next(fd, buffer, bytes, offset);
}

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using ByteVector = std::vector<std::uint8_t>;

const fs::path kTgaFolder = fs::path(QUORLIN_TGA_DIR);

ByteVector readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const ByteVector& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Same size, depth, palette and pixel rows.
void expectSameImage(FIBITMAP* actual, FIBITMAP* expected) {
    ASSERT_NE(actual, nullptr);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(FreeImage_GetWidth(actual), FreeImage_GetWidth(expected));
    ASSERT_EQ(FreeImage_GetHeight(actual), FreeImage_GetHeight(expected));
    ASSERT_EQ(FreeImage_GetBPP(actual), FreeImage_GetBPP(expected));
    const unsigned colours = FreeImage_GetColorsUsed(actual);
    ASSERT_EQ(colours, FreeImage_GetColorsUsed(expected));
    if (colours > 0) {
        EXPECT_EQ(std::memcmp(FreeImage_GetPalette(actual), FreeImage_GetPalette(expected),
                              colours * sizeof(RGBQUAD)),
                  0);
    }
    EXPECT_EQ(FreeImage_GetTransparencyCount(actual), FreeImage_GetTransparencyCount(expected));
    for (unsigned y = 0; y < FreeImage_GetHeight(actual); ++y) {
        ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(actual, y), FreeImage_GetScanLine(expected, y),
                              FreeImage_GetLine(actual)),
                  0)
            << "row " << y;
    }
}

// The shared real-world files: the size and depth FreeImage gives, or why the file is refused.
struct SharedFile {
    const char* name;
    unsigned width, height, bpp; // 0 when refused
    std::string_view refusal;
};

const std::vector<SharedFile> kSharedFiles = {
    {"gdk-androstanRezeptor.tga", 0, 0, 0, "truncated image data"},
    {"gdk-colormap-image-without-colormap.tga", 0, 0, 0, "colour-mapped image without a colour map"},
    {"gdk-empty-file.tga", 0, 0, 0, "truncated header"},
    {"gdk-gtk-logo-16bpp-top-right.tga", 48, 48, 16, ""},
    {"gdk-gtk-logo-cmap-rle-8bpp-bottom-right.tga", 48, 48, 8, ""},
    {"gdk-gtk-logo-gray-rle-16bpp-bottom-left.tga", 0, 0, 0, "unsupported pixel depth"},
    {"gdk-rle-too-many-pixels.tga", 0, 0, 0, "RLE data overruns the image"},
    {"imagers-b5-attrib.tga", 4, 4, 16, ""},
    {"imagers-b5-cmap.tga", 0, 0, 0, "unsupported colour map entry size"},
    {"imagers-black_white.tga", 1280, 720, 24, ""},
    {"imagers-cmap_offset.tga", 0, 0, 0, "colour index outside the colour map"},
    {"imagers-orientation-zero-width.tga", 0, 0, 0, "no image data"},
    {"imagers-overfull-image.tga", 0, 0, 0, "interleaved rows"},
    {"imagers-sixteen-bit-gray-colormap2.tga", 0, 0, 0, "unsupported pixel depth"},
    {"imagers-slice-copy-length.tga", 0, 0, 0, "truncated RLE data"},
    {"imagers-top_right.tga", 75, 70, 32, ""},
    {"imagesharp-16bit_rle_noalphabits.tga", 220, 220, 16, ""},
    {"imagesharp-32bit_no_alphabits.tga", 124, 124, 32, ""},
    {"imagesharp-bike_8bit_rle.tga", 250, 195, 8, ""},
    {"imagesharp-indexed_a_UR.tga", 256, 256, 8, ""},
    {"imagesharp-indexed_rle_LR.tga", 256, 256, 8, ""},
    {"imagesharp-rgb15.tga", 199, 199, 16, ""},
    {"imagesharp-rgb24_top_left.tga", 64, 64, 24, ""},
    {"imagesharp-targa_16bit_pal.tga", 250, 141, 8, ""},
    {"kde-colormapped.tga", 48, 48, 8, ""},
    {"kde-extarea.tga", 131, 131, 32, ""},
    {"kde-rgb-gimp-2.8.10-rle-bottom-left.tga", 32, 32, 24, ""},
    {"kde-rgba.tga", 32, 32, 32, ""},
    {"pillow-1x1_l_bl_raw.tga", 1, 1, 8, ""},
    {"pillow-200x32_la_bl_rle.tga", 0, 0, 0, "unsupported pixel depth"},
    {"pillow-200x32_p_bl_raw_origin.tga", 200, 32, 8, ""},
    {"pillow-200x32_rgba_tl_rle.tga", 200, 32, 32, ""},
    {"pillow-cross_scan_line.tga", 2, 2, 8, ""},
    {"pillow-p_16.tga", 128, 128, 8, ""},
    {"pillow-p_8.tga", 0, 0, 0, "unsupported colour map entry size"},
    {"pillow-rgb32rle_bottom_right.tga", 199, 199, 32, ""},
    {"pillow-rgba16.tga", 2, 1, 16, ""},
    {"pillow-tga_id_field.tga", 100, 100, 24, ""},
    {"serenity-buggie-top-left-compressed.tga", 100, 220, 24, ""},
    {"serenity-image-with-identifier.tga", 24, 24, 32, ""},
    {"serenity-square-bottom-right.tga", 2, 2, 24, ""},
    {"tv-ccm8.tga", 128, 128, 8, ""},
    {"tv-ctc24.tga", 128, 128, 24, ""},
    {"tv-ubw8.tga", 128, 128, 8, ""},
    {"tv-ucm8.tga", 128, 128, 8, ""},
    {"tv-utc16.tga", 128, 128, 16, ""},
    {"tv-utc32.tga", 128, 128, 32, ""},
    {"zigimg-font.tga", 192, 256, 32, ""},
    {"zigimg-stopsignsmallcompressed.tga", 216, 480, 24, ""},
};

TEST(TargaSharedFiles, TableListsEveryFileOfTheFolder) {
    std::set<std::string> inFolder, inTable;
    for (const auto& entry : fs::directory_iterator(kTgaFolder))
        if (entry.path().extension() == ".tga") inFolder.insert(entry.path().filename().string());
    for (const SharedFile& f : kSharedFiles)
        inTable.insert(f.name);
    EXPECT_EQ(inFolder, inTable);
}

// Accepted files must decode exactly as FreeImage decodes them from their path, which is safe to
// call for them; refused ones (one of which makes FreeImage abort the process) never reach it.
TEST(TargaSharedFiles, LoadOrAreRefusedWithoutHarm) {
    for (const SharedFile& f : kSharedFiles) {
        SCOPED_TRACE(f.name);
        const fs::path path = kTgaFolder / f.name;
        const TargaCheck check = checkTarga(readBytes(path));
        EXPECT_EQ(check.refusal, f.refusal);
        const Bitmap image = loadInputImage(path);
        if (!f.refusal.empty()) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(image.get()), f.width);
        EXPECT_EQ(FreeImage_GetHeight(image.get()), f.height);
        EXPECT_EQ(FreeImage_GetBPP(image.get()), f.bpp);
        ASSERT_EQ(check.padding, 0u) << "FreeImage would read past this file when given its path";
        const Bitmap direct = adoptBitmap(FreeImage_Load(FIF_TARGA, path.c_str(), 0));
        // Save that a 32-bit file whose header gives no alpha bits is opaque, whatever its fourth
        // bytes hold.
        const auto bytes = readBytes(path);
        if (f.bpp == 32 && (bytes[17] & 0x0F) == 0) {
            for (unsigned y = 0; y < f.height; ++y) {
                BYTE* p = FreeImage_GetScanLine(direct.get(), static_cast<int>(y));
                const BYTE* loaded = FreeImage_GetScanLine(image.get(), static_cast<int>(y));
                for (unsigned x = 0; x < f.width; ++x, p += 4, loaded += 4) {
                    EXPECT_EQ(loaded[FI_RGBA_ALPHA], 0xFF);
                    p[FI_RGBA_ALPHA] = 0xFF;
                }
            }
        }
        expectSameImage(image.get(), direct.get());
    }
}

// A Targa file assembled field by field.
struct Tga {
    std::uint8_t idLength = 0, mapType = 0, type = 2;
    std::uint16_t mapFirst = 0, mapLength = 0;
    std::uint8_t mapBits = 0;
    std::uint16_t width = 1, height = 1;
    std::uint8_t bits = 24, descriptor = 0;
    ByteVector body; // everything after the header

    ByteVector bytes() const {
        ByteVector out = {idLength,
                          mapType,
                          type,
                          static_cast<std::uint8_t>(mapFirst),
                          static_cast<std::uint8_t>(mapFirst >> 8),
                          static_cast<std::uint8_t>(mapLength),
                          static_cast<std::uint8_t>(mapLength >> 8),
                          mapBits,
                          0,
                          0,
                          0,
                          0,
                          static_cast<std::uint8_t>(width),
                          static_cast<std::uint8_t>(width >> 8),
                          static_cast<std::uint8_t>(height),
                          static_cast<std::uint8_t>(height >> 8),
                          bits,
                          descriptor};
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

ByteVector operator+(ByteVector a, const ByteVector& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ByteVector repeat(std::size_t times, const ByteVector& unit) {
    ByteVector out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

void putLe32(ByteVector& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// TGA 2.0 footer pointing at an extension area.
ByteVector footer(std::uint32_t extensionOffset) {
    const char signature[] = "TRUEVISION-XFILE.";
    ByteVector out(8 + sizeof signature, 0);
    putLe32(out, 0, extensionOffset);
    std::copy(std::begin(signature), std::end(signature), out.begin() + 8);
    return out;
}

// A 495-byte extension area naming a postage stamp offset (0: none).
ByteVector extensionArea(std::uint32_t stampOffset) {
    ByteVector out(495, 0);
    out[0] = 0xEF;
    out[1] = 0x01;
    putLe32(out, 486, stampOffset);
    return out;
}

// An 8x2 image of the given depth followed by an extension area whose postage stamp is the
// given bytes.
ByteVector withStamp(std::uint8_t bits, const ByteVector& stamp) {
    const ByteVector pixels(8 * 2 * ((bits + 7u) / 8u), 0x10);
    const auto extension = static_cast<std::uint32_t>(18 + pixels.size());
    return Tga{.width = 8, .height = 2, .bits = bits, .body = pixels}.bytes() +
           extensionArea(extension + 495) + stamp + footer(extension);
}

struct HostileCase {
    const char* name;
    ByteVector bytes;
    std::string_view refusal;
};

const std::vector<HostileCase> kHostile = {
    {"zero bytes", {}, "truncated header"},
    {"truncated header", ByteVector(10, 0), "truncated header"},
    {"no image data", Tga{.type = 0, .body = {}}.bytes(), "no image data"},
    {"unknown image type", Tga{.type = 32, .bits = 8, .body = {0}}.bytes(), "unsupported image type"},
    {"zero width", Tga{.width = 0, .height = 2, .body = {}}.bytes(), "zero width or height"},
    {"65535 x 65535 in a tiny file", Tga{.width = 65535, .height = 65535, .body = {1, 2, 3}}.bytes(),
     "too many pixels"},
    {"one row over the pixel limit", Tga{.width = 16384, .height = 16385, .body = {}}.bytes(),
     "too many pixels"},
    {"16384 x 16384 in a tiny file", Tga{.width = 16384, .height = 16384, .body = {1, 2, 3}}.bytes(),
     "truncated image data"},
    {"8-bit true colour", Tga{.type = 2, .bits = 8, .body = {1}}.bytes(), "unsupported pixel depth"},
    {"16-bit greyscale", Tga{.type = 3, .bits = 16, .body = {1, 2}}.bytes(), "unsupported pixel depth"},
    {"16-bit colour indices",
     Tga{.mapType = 1, .type = 1, .mapLength = 2, .mapBits = 24, .bits = 16, .body = ByteVector(8, 0)}
         .bytes(),
     "unsupported pixel depth"},
    {"interleaved rows", Tga{.descriptor = 0x40, .body = {1, 2, 3}}.bytes(), "interleaved rows"},
    {"colour-mapped without a map",
     Tga{.mapType = 0, .type = 1, .mapLength = 2, .mapBits = 24, .bits = 8, .body = {0}}.bytes(),
     "colour-mapped image without a colour map"},
    {"colour map type 2",
     Tga{.mapType = 2, .type = 1, .mapLength = 1, .mapBits = 24, .bits = 8, .body = {0}}.bytes(),
     "unsupported colour map type"},
    {"15-bit map entries",
     Tga{.mapType = 1, .type = 1, .mapLength = 2, .mapBits = 15, .bits = 8, .body = {0, 0, 0, 0, 0}}.bytes(),
     "unsupported colour map entry size"},
    {"map starting at its own length",
     Tga{.mapType = 1,
         .type = 1,
         .mapFirst = 2,
         .mapLength = 2,
         .mapBits = 24,
         .bits = 8,
         .body = ByteVector(7, 2)}
         .bytes(),
     "colour map out of range"},
    {"index past the map",
     Tga{.mapType = 1,
         .type = 1,
         .mapLength = 4,
         .mapBits = 24,
         .width = 2,
         .bits = 8,
         .body = repeat(4, {0, 0, 255}) + ByteVector{1, 200}}
         .bytes(),
     "colour index outside the colour map"},
    {"RLE index past the map",
     Tga{.mapType = 1,
         .type = 9,
         .mapLength = 4,
         .mapBits = 24,
         .width = 2,
         .bits = 8,
         .body = repeat(4, {0, 0, 255}) + ByteVector{0x80, 1, 0x00, 9}}
         .bytes(),
     "colour index outside the colour map"},
    {"truncated colour map",
     Tga{.mapType = 1, .type = 1, .mapLength = 256, .mapBits = 24, .bits = 8, .body = ByteVector(30, 0)}
         .bytes(),
     "truncated colour map"},
    {"colour map on a greyscale image",
     Tga{.mapType = 1, .type = 3, .mapLength = 2, .mapBits = 24, .bits = 8, .body = ByteVector(7, 0)}.bytes(),
     "colour map on a greyscale image"},
    {"colour map before 24-bit pixels",
     Tga{.mapType = 1, .type = 2, .mapLength = 2, .mapBits = 24, .body = ByteVector(9, 0)}.bytes(),
     "colour map before 24- or 32-bit pixels"},
    {"image ID past the end", Tga{.idLength = 200, .type = 10, .body = {0x80, 1, 2, 3}}.bytes(),
     "truncated image ID"},
    {"truncated pixels", Tga{.width = 4, .height = 4, .body = ByteVector(10, 0)}.bytes(),
     "truncated image data"},
    // Five grey pixels in a 2x2 image: FreeImage wrote the fifth past its bitmap.
    {"RLE packet past the image end",
     Tga{.type = 11, .width = 2, .height = 2, .bits = 8, .body = {0x84, 7}}.bytes(),
     "RLE data overruns the image"},
    {"RLE literal past the end of the file",
     Tga{.type = 10, .width = 4, .height = 1, .body = {0x03, 1, 2, 3, 4, 5, 6}}.bytes(),
     "truncated RLE data"},
    {"RLE data missing", Tga{.type = 10, .width = 4, .height = 1, .body = {0x81, 1, 2, 3}}.bytes(),
     "truncated RLE data"},
    {"extension area past the end", Tga{.body = {1, 2, 3}}.bytes() + footer(100000),
     "extension area runs past the end of the file"},
    {"postage stamp shorter than it claims", withStamp(24, ByteVector{200, 200} + ByteVector(10, 0)),
     "truncated postage stamp"},
    {"15-bit postage stamp", withStamp(15, ByteVector{8, 2} + ByteVector(32, 0)),
     "unsupported postage stamp depth"},
};

class TargaFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorlin-targa-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The check gives each file's reason, and the loader refuses it.
    void expectRefused(std::span<const HostileCase> cases) const {
        for (const HostileCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(checkTarga(c.bytes).refusal, c.refusal);
            const fs::path path = dir / "hostile.tga";
            writeBytes(path, c.bytes);
            EXPECT_EQ(loadInputImage(path), nullptr);
        }
    }
    fs::path dir;
};

TEST_F(TargaFileTest, HostileFilesAreRefused) { expectRefused(kHostile); }

// Unusual but sound files, and the colour FreeImage must give every one of their pixels.
struct UnusualCase {
    const char* name;
    ByteVector bytes;
    unsigned width, height;
    RGBQUAD colour;
};

// Two runs of 128 pixels for a 1x256 image: under one pixel's bytes per row, the case where
// FreeImage's RLE cache needs the appended zeros.
const ByteVector kNarrowRle =
    Tga{.type = 10, .width = 1, .height = 256, .bits = 32, .body = repeat(2, {0xFF, 0x10, 0x20, 0x30, 0xFF})}
        .bytes();

const std::vector<UnusualCase> kUnusual = {
    {"RLE below one pixel per row", kNarrowRle, 1, 256, {0x10, 0x20, 0x30, 0xFF}},
    {"RLE below one pixel per row, with footer", kNarrowRle + footer(0), 1, 256, {0x10, 0x20, 0x30, 0xFF}},
    // Entries for indices 2 to 5; FreeImage fills palette slots 2 and 3 from the first two.
    {"colour map starting at index 2",
     Tga{.mapType = 1,
         .type = 1,
         .mapFirst = 2,
         .mapLength = 4,
         .mapBits = 24,
         .width = 2,
         .height = 2,
         .bits = 8,
         .body = ByteVector{9, 9, 9, 0x40, 0x50, 0x60, 1, 1, 1, 1, 1, 1} + ByteVector(4, 3)}
         .bytes(),
     2,
     2,
     {0x40, 0x50, 0x60, 0xFF}},
    // Large enough for the loader's own memory mapping.
    {"1024 x 1024 true colour",
     Tga{.width = 1024, .height = 1024, .body = repeat(1024 * 1024, {1, 2, 3})}.bytes(),
     1024,
     1024,
     {1, 2, 3, 0xFF}},
    {"16-bit pixels after a colour map",
     Tga{.mapType = 1,
         .type = 2,
         .mapLength = 2,
         .mapBits = 24,
         .width = 2,
         .height = 1,
         .bits = 16,
         .body = ByteVector(6, 0x77) + repeat(2, {0x00, 0x7C})}
         .bytes(),
     2,
     1,
     {0x00, 0x00, 0xFF, 0xFF}},
};

TEST_F(TargaFileTest, UnusualButSoundFilesLoad) {
    for (const UnusualCase& c : kUnusual) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(checkTarga(c.bytes).ok()) << checkTarga(c.bytes).refusal;
        const fs::path path = dir / "unusual.tga";
        writeBytes(path, c.bytes);
        const Bitmap image = loadInputImage(path);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(FreeImage_GetWidth(image.get()), c.width);
        ASSERT_EQ(FreeImage_GetHeight(image.get()), c.height);
        const Bitmap rgba = adoptBitmap(FreeImage_ConvertTo32Bits(image.get()));
        unsigned wrong = 0;
        RGBQUAD firstWrong{};
        for (unsigned y = 0; y < c.height; ++y) {
            for (unsigned x = 0; x < c.width; ++x) {
                RGBQUAD p{};
                ASSERT_TRUE(FreeImage_GetPixelColor(rgba.get(), x, y, &p));
                const bool same =
                    std::tie(p.rgbBlue, p.rgbGreen, p.rgbRed, p.rgbReserved) ==
                    std::tie(c.colour.rgbBlue, c.colour.rgbGreen, c.colour.rgbRed, c.colour.rgbReserved);
                if (!same && wrong++ == 0) firstWrong = p;
            }
        }
        EXPECT_EQ(wrong, 0u) << "first wrong pixel (BGRA): " << int{firstWrong.rgbBlue} << " "
                             << int{firstWrong.rgbGreen} << " " << int{firstWrong.rgbRed} << " "
                             << int{firstWrong.rgbReserved};
    }
}

TEST(TargaCheck, NarrowRleAsksForPaddingUpToOnePixelPerRow) {
    // 18 header bytes, 10 bytes of packets; FreeImage wants 256 rows x 4 bytes after the header.
    EXPECT_EQ(checkTarga(kNarrowRle).padding, 256u * 4 - 10);
    EXPECT_EQ(checkTarga(readBytes(kTgaFolder / "imagers-black_white.tga")).padding, 0u);
}

// Bytes that differ from pixel to pixel, so that a wrong or stale byte shows in the image.
ByteVector noise(std::size_t size, std::uint32_t seed) {
    ByteVector out(size);
    for (std::uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

// A thread reads its files into memory it keeps from one file to the next; a file must still
// be judged and decoded on its own bytes alone, whatever a larger file before it left there.
// The 2400x2400 RLE file is above the size the thread keeps, so it takes memory of its own; the
// uncompressed one is read from the file as it is decoded and leaves the kept memory alone.
TEST_F(TargaFileTest, FilesReadOneAfterAnotherSeeOnlyTheirOwnBytes) {
    const auto rle = [](std::uint16_t width, std::uint16_t height) {
        ByteVector body;
        for (unsigned done = 0; done < unsigned{width} * height; done += 128) {
            const ByteVector literal = noise(128 * 3, done);
            body.push_back(0x7F);
            body.insert(body.end(), literal.begin(), literal.end());
        }
        return Tga{.type = 10, .width = width, .height = height, .body = body}.bytes();
    };
    const ByteVector large = rle(2400, 2400);
    const ByteVector uncompressed =
        Tga{.width = 2400, .height = 2400, .body = noise(2400 * 2400 * 3, 1)}.bytes();
    const ByteVector packets = rle(256, 64);
    const ByteVector small = Tga{.width = 64, .height = 64, .body = noise(64 * 64 * 3, 2)}.bytes();
    const auto cut = [](ByteVector b, std::size_t bytes) {
        b.erase(b.end() - static_cast<std::ptrdiff_t>(bytes), b.end());
        return b;
    };
    const struct {
        const char* name;
        ByteVector bytes;
        bool loads;
    } kSteps[] = {
        {"packets", packets, true},
        {"packets, last packet cut short", cut(packets, 100), false},
        {"large", large, true},
        {"small, one byte short", cut(small, 1), false},
        {"uncompressed", uncompressed, true},
        {"packets again", packets, true},
        {"small", small, true},
        {"large, last packet cut short", cut(large, 100), false},
        {"uncompressed, one row short", cut(uncompressed, 2400 * 3), false},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.name);
        const fs::path path = dir / "step.tga";
        writeBytes(path, step.bytes);
        const Bitmap image = loadInputImage(path);
        if (!step.loads) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        const Bitmap direct = adoptBitmap(FreeImage_Load(FIF_TARGA, path.c_str(), 0));
        expectSameImage(image.get(), direct.get());
    }
}

// Files above 64 KiB are first judged from their first and last bytes; when those
// are enough, FreeImage reads the pixels from the file itself. Either way every file must come
// out as FreeImage alone decodes it, and every file the whole-file check refuses stays refused.
// The cases cover both ways: extension areas and stamps among the last bytes or far from them,
// colour maps whose indices need a look or not, RLE data.
ByteVector indices(std::size_t count, unsigned colours, std::uint32_t seed) {
    ByteVector out = noise(count, seed);
    for (std::uint8_t& b : out)
        b = static_cast<std::uint8_t>(b % colours);
    return out;
}

ByteVector largeWithStamp(std::uint8_t bits, std::size_t developerBytes) {
    const std::size_t pixelBytes = (bits + 7u) / 8u;
    const ByteVector pixels = noise(400 * 300 * pixelBytes, 7);
    const auto extension = static_cast<std::uint32_t>(18 + pixels.size());
    const ByteVector stamp = ByteVector{8, 8} + noise(8 * 8 * pixelBytes, 8);
    // A 32-bit image says it has 8 alpha bits: one that says none is opaque, as FreeImage is not.
    const std::uint8_t alphaBits = bits == 32 ? 8 : 0;
    return Tga{.width = 400, .height = 300, .bits = bits, .descriptor = alphaBits, .body = pixels}.bytes() +
           extensionArea(extension + 495) + stamp + ByteVector(developerBytes, 0) + footer(extension);
}

ByteVector largeColourMapped(unsigned entries, const ByteVector& pixels) {
    return Tga{.mapType = 1,
               .type = 1,
               .mapLength = static_cast<std::uint16_t>(entries),
               .mapBits = 24,
               .width = 600,
               .height = 500,
               .bits = 8,
               .body = noise(entries * 3, 9) + pixels}
        .bytes();
}

ByteVector largeRle() {
    ByteVector body;
    for (unsigned done = 0; done < 640u * 480u; done += 128)
        body = body + ByteVector{0x7F} + noise(128 * 3, done);
    return Tga{.type = 10, .width = 640, .height = 480, .body = body}.bytes();
}

TEST_F(TargaFileTest, LargeFilesLoadAsFreeImageDecodesThem) {
    const struct {
        const char* name;
        ByteVector bytes;
    } kCases[] = {
        {"true colour, stamp among the last bytes", largeWithStamp(24, 0)},
        {"32 bits, stamp far from the end", largeWithStamp(32, 64 << 10)},
        {"grey", Tga{.type = 3, .width = 640, .height = 480, .bits = 8, .body = noise(640 * 480, 3)}.bytes()},
        {"16 bits", Tga{.width = 400, .height = 400, .bits = 16, .body = noise(400 * 400 * 2, 4)}.bytes()},
        {"full colour map", largeColourMapped(256, noise(600 * 500, 5))},
        {"colour map of 16 entries", largeColourMapped(16, indices(600 * 500, 16, 6))},
        {"RLE", largeRle()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), std::size_t{64} << 10);
        ASSERT_TRUE(checkTarga(c.bytes).ok()) << checkTarga(c.bytes).refusal;
        const fs::path path = dir / "large.tga";
        writeBytes(path, c.bytes);
        const Bitmap direct = adoptBitmap(FreeImage_Load(FIF_TARGA, path.c_str(), 0));
        expectSameImage(loadInputImage(path).get(), direct.get());
    }
}

TEST_F(TargaFileTest, LargeHostileFilesAreRefused) {
    ByteVector extensionPastEnd = largeWithStamp(24, 0);
    putLe32(extensionPastEnd, extensionPastEnd.size() - 26,
            static_cast<std::uint32_t>(extensionPastEnd.size() + 10));
    ByteVector outsideMap = indices(600 * 500, 16, 10);
    outsideMap[123456] = 200;
    const HostileCase kCases[] = {
        {"extension area past the end", extensionPastEnd, "extension area runs past the end of the file"},
        {"15-bit postage stamp", largeWithStamp(15, 0), "unsupported postage stamp depth"},
        {"15-bit postage stamp far from the end", largeWithStamp(15, 64 << 10),
         "unsupported postage stamp depth"},
        {"index outside the colour map", largeColourMapped(16, outsideMap),
         "colour index outside the colour map"},
    };
    expectRefused(kCases);
}

// A large file's pixels are read after its check; a file cut short in between must not load with
// whatever the missing bytes were taken for.
TEST_F(TargaFileTest, AFileCutShortAfterItsCheckIsNotLoaded) {
    const ByteVector bytes = Tga{.width = 640, .height = 480, .body = noise(640 * 480 * 3, 11)}.bytes();
    const fs::path path = dir / "cut.tga";
    writeBytes(path, bytes);
    // The first two reads are the first and last bytes the check judges; the third reads pixels.
    cutBeforeRead = {3, path.c_str(), 300000};
    const Bitmap image = loadInputImage(path);
    const int readsLeft = cutBeforeRead.read;
    cutBeforeRead = {};
    EXPECT_EQ(readsLeft, 0) << "the file was not cut";
    EXPECT_EQ(image, nullptr);
    ASSERT_EQ(fs::file_size(path), 300000u);

    writeBytes(path, bytes);
    EXPECT_NE(loadInputImage(path), nullptr);
}

// Only regular files are read: a FIFO would block the worker and a device may never end.
TEST_F(TargaFileTest, OnlyRegularFilesAreRead) {
    const fs::path fifo = dir / "x.tga";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder.tga");

    for (const fs::path& path : {fifo, dir / "folder.tga", dir / "missing.tga", fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        auto load = std::async(std::launch::async, [&path] { return loadInputImage(path) == nullptr; });
        if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Release a reader stuck on the FIFO so the test can end.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            FAIL() << "loading blocked";
        }
        EXPECT_TRUE(load.get());
    }
}

} // namespace
} // namespace quorlin
