// The JPEG XR writer: every depth of the format written and read back with jxrlib's decoder
// (FreeImage's JPEG XR reader fails here too), the palettes it turns into writable pixels, the
// quality, refusals and the save path's temporary file.
#include "engine/depth.h"
#include "engine/jxr_writer.h"
#include "engine/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/jxrlib.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 37, kHeight = 21; // not whole macroblocks of 16 pixels
constexpr int kLossless = 100;

// An output that grows as the encoder writes and seeks; writes fail when failWrites is set.
struct Sink {
    std::vector<BYTE> bytes;
    std::size_t at = 0;
    bool failWrites = false;
};

unsigned sinkRead(void*, unsigned, unsigned, fi_handle) { return 0; }
unsigned sinkWrite(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    auto* sink = static_cast<Sink*>(handle);
    if (sink->failWrites) return 0;
    const std::size_t n = std::size_t{size} * count;
    if (sink->bytes.size() < sink->at + n) sink->bytes.resize(sink->at + n);
    std::memcpy(sink->bytes.data() + sink->at, buffer, n);
    sink->at += n;
    return count;
}
int sinkSeek(fi_handle handle, long offset, int origin) {
    auto* sink = static_cast<Sink*>(handle);
    const long base = origin == SEEK_SET   ? 0
                      : origin == SEEK_CUR ? static_cast<long>(sink->at)
                                           : static_cast<long>(sink->bytes.size());
    if (base + offset < 0) return -1;
    sink->at = static_cast<std::size_t>(base + offset);
    return 0;
}
long sinkTell(fi_handle handle) { return static_cast<long>(static_cast<Sink*>(handle)->at); }

FreeImageIO sinkIO{sinkRead, sinkWrite, sinkSeek, sinkTell};

std::vector<BYTE> encoded(FIBITMAP* dib, int flags = kLossless) {
    Sink sink;
    if (!encodeToHandle(dib, FIF_JXR, &sinkIO, &sink, flags)) return {};
    return sink.bytes;
}

// A picture as jxrlib's decoder gives it: its pixel format, size and rows top first.
struct Decoded {
    GUID format{};
    int width = 0, height = 0;
    std::size_t rowBytes = 0;
    std::vector<U8> pixels;
    const U8* row(int y) const { return pixels.data() + rowBytes * static_cast<std::size_t>(y); }
};

struct DecoderRelease {
    void operator()(PKImageDecode* d) const noexcept { d->Release(&d); }
};
struct StreamClose {
    void operator()(WMPStream* s) const noexcept { s->Close(&s); }
};

std::optional<Decoded> decode(std::vector<BYTE>& bytes) {
    PKImageDecode* created = nullptr;
    WMPStream* opened = nullptr;
    if (bytes.empty() || Failed(PKImageDecode_Create_WMP(&created))) return std::nullopt;
    const std::unique_ptr<PKImageDecode, DecoderRelease> decoder(created);
    if (Failed(CreateWS_Memory(&opened, bytes.data(), bytes.size()))) return std::nullopt;
    const std::unique_ptr<WMPStream, StreamClose> stream(opened);
    Decoded d;
    if (Failed(decoder->Initialize(decoder.get(), stream.get()))) return std::nullopt;
    // The image and its alpha plane, when it has one.
    if (decoder->WMP.bHasAlpha) decoder->WMP.wmiSCP.uAlphaMode = 2;
    if (Failed(decoder->GetPixelFormat(decoder.get(), &d.format)) ||
        Failed(decoder->GetSize(decoder.get(), &d.width, &d.height)))
        return std::nullopt;
    PKPixelInfo info{};
    info.pGUIDPixFmt = &d.format;
    if (Failed(PixelFormatLookup(&info, LOOKUP_FORWARD))) return std::nullopt;
    d.rowBytes = (static_cast<std::size_t>(d.width) * info.cbitUnit + 7) / 8;
    // The decoder writes whole macroblock rows.
    d.pixels.resize(d.rowBytes * ((static_cast<std::size_t>(d.height) + 15) / 16 * 16));
    const PKRect all{0, 0, d.width, d.height};
    if (Failed(decoder->Copy(decoder.get(), &all, d.pixels.data(), static_cast<U32>(d.rowBytes))))
        return std::nullopt;
    return d;
}

// Smooth ramps in all three channels, and alpha from 3 to 255 across the width at 32 bits.
Bitmap ramps(int bpp = 24) {
    Bitmap dib(FreeImage_Allocate(kWidth, kHeight, bpp));
    if (!dib) return dib;
    for (int y = 0; y < kHeight; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib.get(), kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x, p += bpp / 8) {
            p[FI_RGBA_RED] = static_cast<BYTE>(x * 7);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(y * 12);
            p[FI_RGBA_BLUE] = static_cast<BYTE>(255 - x * 3 - y * 4);
            if (bpp == 32) p[FI_RGBA_ALPHA] = static_cast<BYTE>(3 + x * 7);
        }
    }
    return dib;
}

bool sameFormat(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every depth of the format's row, made by the run's own depth conversion, comes back with the
// pixel format that holds FreeImage's layout and with the same bytes in every row (1-bit rows up
// to the last pixel); floats within the encoder's float precision.
TEST(JxrWriter, EveryDepthReadsBackLossless) {
    struct Case {
        int bpp;
        const GUID& format;
    } cases[] = {
        {1, GUID_PKPixelFormatBlackWhite},     {8, GUID_PKPixelFormat8bppGray},
        {16, GUID_PKPixelFormat16bppRGB565},   {24, GUID_PKPixelFormat24bppBGR},
        {32, GUID_PKPixelFormat32bppBGRA},     {48, GUID_PKPixelFormat48bppRGB},
        {96, GUID_PKPixelFormat96bppRGBFloat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        const Bitmap image = convertColourDepth(ramps(c.bpp == 32 ? 32 : 24), c.bpp, "jxr");
        ASSERT_TRUE(image);
        std::vector<BYTE> bytes = encoded(image.get());
        ASSERT_FALSE(bytes.empty());
        const std::optional<Decoded> d = decode(bytes);
        ASSERT_TRUE(d);
        EXPECT_TRUE(sameFormat(d->format, c.format));
        ASSERT_EQ(d->width, kWidth);
        ASSERT_EQ(d->height, kHeight);
        const std::size_t fullBytes = kWidth * static_cast<std::size_t>(c.bpp) / 8;
        for (int y = 0; y < kHeight; ++y) {
            const BYTE* want = FreeImage_GetScanLine(image.get(), kHeight - 1 - y);
            const U8* got = d->row(y);
            if (c.bpp == 96) {
                const auto* a = reinterpret_cast<const float*>(want);
                const auto* b = reinterpret_cast<const float*>(got);
                for (int i = 0; i < kWidth * 3; ++i)
                    ASSERT_NEAR(a[i], b[i], 1e-4) << "row " << y << " value " << i;
                continue;
            }
            ASSERT_EQ(std::memcmp(want, got, fullBytes), 0) << "row " << y;
            if (c.bpp == 1) {
                const BYTE lastBits = static_cast<BYTE>(0xFF << (8 - kWidth % 8));
                ASSERT_EQ(want[fullBytes] & lastBits, got[fullBytes] & lastBits) << "row " << y;
            }
        }
    }
}

// Palettes the format cannot hold: 1 bit with the darker colour at index 1 is written with the
// indices turned round, 8 bits of an inverted grey ramp as its greys, 8 bits of colours as 24-bit
// colour; what is read back is the picture the palette shows.
TEST(JxrWriter, PalettesAreWrittenAsThePictureTheyShow) {
    Bitmap bilevel(FreeImage_Threshold(ramps().get(), 128));
    ASSERT_TRUE(bilevel);
    Bitmap inverted(FreeImage_Clone(bilevel.get()));
    RGBQUAD* two = FreeImage_GetPalette(inverted.get());
    std::swap(two[0], two[1]);
    for (int y = 0; y < kHeight; ++y) {
        BYTE* line = FreeImage_GetScanLine(inverted.get(), y);
        for (unsigned x = 0; x < FreeImage_GetPitch(inverted.get()); ++x)
            line[x] = static_cast<BYTE>(~line[x]);
    }
    ASSERT_EQ(FreeImage_GetColorType(inverted.get()), FIC_MINISWHITE);

    Bitmap greyDown(FreeImage_Allocate(kWidth, kHeight, 8));
    Bitmap coloured(FreeImage_Allocate(kWidth, kHeight, 8));
    RGBQUAD* down = FreeImage_GetPalette(greyDown.get());
    RGBQUAD* colours = FreeImage_GetPalette(coloured.get());
    for (int i = 0; i < 256; ++i) {
        const BYTE g = static_cast<BYTE>(255 - i);
        down[i] = {g, g, g, 0};
        colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), 0};
    }
    for (FIBITMAP* dib : {greyDown.get(), coloured.get()})
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                FreeImage_GetScanLine(dib, y)[x] = static_cast<BYTE>((x * 7 + y * 3) & 0xFF);

    struct Case {
        const char* name;
        FIBITMAP* dib;
        const GUID& format;
    } cases[] = {{"1 bit, white at 0", inverted.get(), GUID_PKPixelFormatBlackWhite},
                 {"8 bits, white at 0", greyDown.get(), GUID_PKPixelFormat8bppGray},
                 {"8 bits of colours", coloured.get(), GUID_PKPixelFormat24bppBGR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bytes = encoded(c.dib);
        const std::optional<Decoded> d = decode(bytes);
        ASSERT_TRUE(d);
        EXPECT_TRUE(sameFormat(d->format, c.format));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                BYTE index = 0;
                ASSERT_TRUE(FreeImage_GetPixelIndex(c.dib, x, kHeight - 1 - y, &index));
                const RGBQUAD shown = FreeImage_GetPalette(c.dib)[index];
                const U8* row = d->row(y);
                if (c.dib == inverted.get()) {
                    const bool white = (row[x / 8] >> (7 - x % 8)) & 1;
                    ASSERT_EQ(white, shown.rgbRed == 255) << x << "," << y;
                } else if (c.dib == greyDown.get()) {
                    ASSERT_EQ(row[x], shown.rgbRed) << x << "," << y;
                } else {
                    const U8* p = row + 3 * x;
                    ASSERT_EQ(p[0], shown.rgbBlue) << x << "," << y;
                    ASSERT_EQ(p[1], shown.rgbGreen) << x << "," << y;
                    ASSERT_EQ(p[2], shown.rgbRed) << x << "," << y;
                }
            }
    }
}

TEST(JxrWriter, QualityToQuantizer) {
    struct Case {
        int flags;
        int quantizer;
    } cases[] = {{100, 1}, {99, 2}, {80, 21}, {1, 100}, {0, 21}, {JXR_PROGRESSIVE | 100, 1}, {127, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(jxrQuantizer(c.flags), c.quantizer) << c.flags;
}

// Lower qualities give smaller files whose colours still read back close to the picture; the
// transparency stays exact.
TEST(JxrWriter, LowerQualityQuantizesMoreButNotTheAlpha) {
    const Bitmap image = ramps(32);
    std::size_t previous = 0;
    for (int quality : {10, 60, 90, kLossless}) {
        SCOPED_TRACE(quality);
        std::vector<BYTE> bytes = encoded(image.get(), quality);
        EXPECT_GT(bytes.size(), previous);
        previous = bytes.size();
        const std::optional<Decoded> d = decode(bytes);
        ASSERT_TRUE(d);
        int worst = 0;
        for (int y = 0; y < kHeight; ++y) {
            const BYTE* want = FreeImage_GetScanLine(image.get(), kHeight - 1 - y);
            const U8* got = d->row(y);
            for (int x = 0; x < kWidth; ++x) {
                for (int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED})
                    worst = std::max(worst, std::abs(want[4 * x + c] - got[4 * x + c]));
                ASSERT_EQ(want[4 * x + FI_RGBA_ALPHA], got[4 * x + FI_RGBA_ALPHA]) << x << "," << y;
            }
        }
        if (quality == kLossless)
            EXPECT_EQ(worst, 0);
        else
            EXPECT_LT(worst, 64);
    }
}

TEST(JxrWriter, RefusesWhatItCannotWrite) {
    Sink sink;
    EXPECT_FALSE(writeJxr(nullptr, &sinkIO, &sink, kLossless));
    const Bitmap fourBits(FreeImage_ConvertTo4Bits(ramps().get()));
    EXPECT_FALSE(writeJxr(fourBits.get(), &sinkIO, &sink, kLossless));
    EXPECT_TRUE(sink.bytes.empty());
    sink.failWrites = true;
    EXPECT_FALSE(writeJxr(ramps().get(), &sinkIO, &sink, kLossless));
}

// The save path writes JPEG XR into its temporary file and renames it; a refused bitmap leaves
// nothing behind.
TEST(JxrWriter, SavePathCommitsOrLeavesNothing) {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-jxr-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string out = (dir / "picture.jxr").string();
    EXPECT_TRUE(saveAtomically(ramps().get(), FIF_JXR, out, kLossless));
    std::vector<BYTE> bytes(fs::file_size(out));
    {
        std::FILE* f = std::fopen(out.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    EXPECT_TRUE(decode(bytes));

    const Bitmap fourBits(FreeImage_ConvertTo4Bits(ramps().get()));
    const PendingOutput refused = PendingOutput::encode(fourBits.get(), FIF_JXR, out, kLossless);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

} // namespace
} // namespace quorlin
