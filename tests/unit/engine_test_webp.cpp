// The program's own WebP writer: lossless files give back every pixel (transparent ones with
// their colours), lossy files follow the quality, and what it cannot write it refuses.
#include "engine/save.h"
#include "engine/webp_writer.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quorlin {
namespace {

Bitmap loadWebp(const std::filesystem::path& path) {
    return adoptBitmap(FreeImage_Load(FIF_WEBP, path.c_str(), 0));
}

// Quadrants with a gradient over them, so that a lossy coder has something to lose.
Bitmap picture(int bpp) {
    Bitmap b = test::quadrants(40, 24, bpp);
    for (unsigned y = 0; y < 24; ++y) {
        BYTE* line = FreeImage_GetScanLine(b.get(), static_cast<int>(y));
        for (unsigned x = 0; x < 40; ++x) {
            line[x * (bpp / 8)] = static_cast<BYTE>(x * 6 + y);
            if (bpp == 32) line[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(x < 10 ? 0 : x * 6);
        }
    }
    return b;
}

TEST(WebpWriter, LosslessGivesBackEveryPixelAndLossyFollowsTheQuality) {
    test::TempFolder dir;
    for (const int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        const Bitmap in = picture(bpp);
        const auto path = dir.path() / ("lossless" + std::to_string(bpp) + ".webp");
        ASSERT_TRUE(saveAtomically(in.get(), FIF_WEBP, path.string(), WEBP_LOSSLESS));
        const Bitmap out = loadWebp(path);
        ASSERT_TRUE(out);
        const Bitmap back = adoptBitmap(bpp == 24 ? FreeImage_ConvertTo24Bits(out.get())
                                                  : FreeImage_ConvertTo32Bits(out.get()));
        ASSERT_TRUE(back);
        for (unsigned y = 0; y < 24; ++y)
            ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(back.get(), static_cast<int>(y)),
                                  FreeImage_GetScanLine(in.get(), static_cast<int>(y)), 40 * (bpp / 8)),
                      0)
                << "row " << y;
    }
    const Bitmap in = picture(24);
    const auto low = dir.path() / "q10.webp", high = dir.path() / "q95.webp";
    ASSERT_TRUE(saveAtomically(in.get(), FIF_WEBP, low.string(), 10));
    ASSERT_TRUE(saveAtomically(in.get(), FIF_WEBP, high.string(), 95));
    EXPECT_LT(std::filesystem::file_size(low), std::filesystem::file_size(high));
    EXPECT_TRUE(loadWebp(low));
}

TEST(WebpWriter, RefusesWhatItCannotWrite) {
    test::TempFolder dir;
    // Nothing is written for what is refused.
    FreeImageIO io{};
    io.write_proc = [](void*, unsigned, unsigned, fi_handle) -> unsigned {
        ADD_FAILURE() << "written";
        return 0;
    };
    EXPECT_FALSE(writeWebp(test::quadrants(8, 8, 8).get(), &io, nullptr, 0));
    EXPECT_FALSE(writeWebp(nullptr, &io, nullptr, 0));
    const Bitmap floats = adoptBitmap(FreeImage_AllocateT(FIT_RGBF, 4, 4));
    EXPECT_FALSE(writeWebp(floats.get(), &io, nullptr, 0));
    EXPECT_FALSE(writeWebp(test::quadrants(8, 8, 24).get(), nullptr, nullptr, 0));
    // An output that takes nothing fails the file.
    io.write_proc = [](void*, unsigned, unsigned, fi_handle) -> unsigned { return 0; };
    EXPECT_FALSE(writeWebp(test::quadrants(8, 8, 24).get(), &io, nullptr, WEBP_LOSSLESS));
    // A refused bitmap leaves no file behind.
    EXPECT_FALSE(
        saveAtomically(test::quadrants(8, 8, 8).get(), FIF_WEBP, (dir.path() / "x.webp").string(), 0));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace quorlin
