/*
 * Checks the colour-depth engine: chooseAutomaticDepth picks an output depth from an extension and
 * a source depth, and convertColourDepth takes ownership of a bitmap and returns it unchanged,
 * converted, or empty. The conversion tests build their input with source, then check bit depth,
 * colour type, green mask or pixels.
 */
#include "engine/depth.h"
#include "support/images.h"

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// Each row gives an extension, a source depth and the expected depth. An unknown extension such as
// "nope" yields 0. One source depth can map differently by format: 32 becomes 24 for jpg but 8 for
// gif.
TEST(Depth, AutomaticChoice) {
    struct Case {
        const char* ext;
        int source;
        int chosen;
    } cases[] = {{"jpg", 1, 8},   {"jpg", 4, 8},   {"jpg", 8, 8},   {"jpg", 16, 24},
                 {"jpg", 24, 24}, {"jpg", 32, 24}, {"png", 16, 24}, {"png", 64, 48},
                 {"gif", 32, 8},  {"bmp", 2, 4},   {"xpm", 1, 24},  {"nope", 24, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(chooseAutomaticDepth(c.ext, c.source), c.chosen) << c.ext << c.source;
}

struct Conversion {
    int sourceBpp; // 1 = thresholded, 8 = grey palette, 24, 32
    int target;
    const char* ext;
    int resultBpp; // 0: no bitmap
    FREE_IMAGE_COLOR_TYPE colour;
    bool sameHandle; // returned without any conversion
};

// Builds the test input at 1, 8, 24 or 32 bits. The 1- and 32-bit inputs are derived from the
// 24-bit 16x12 image, and any other value returns that 24-bit image.
Bitmap source(int bpp) {
    Bitmap rgb = test::quadrants(16, 12, 24);
    switch (bpp) {
    case 1: return Bitmap(FreeImage_Threshold(rgb.get(), 128));
    case 8: return test::quadrants(16, 12, 8);
    case 32: return Bitmap(FreeImage_ConvertTo32Bits(rgb.get()));
    default: return rgb;
    }
}

TEST(Depth, ConversionTable) {
    const Conversion cases[] = {
        {24, 24, "jpg", 24, FIC_RGB, true},
        {32, 24, "jpg", 24, FIC_RGB, false},
        {8, 8, "jpg", 8, FIC_MINISBLACK, true},
        {24, 8, "jpg", 8, FIC_MINISBLACK, false}, // grey for the JPEG family
        {24, 8, "gif", 8, FIC_PALETTE, false},    // quantised for the others
        {32, 8, "png", 8, FIC_PALETTE, false},
        {1, 24, "jpg", 24, FIC_RGB, false},
        {24, 32, "png", 32, FIC_RGB, false}, // opaque alpha reads as RGB
        {24, 4, "bmp", 4, FIC_PALETTE, false},
        {24, 1, "bmp", 1, FIC_MINISBLACK, false},
        {24, 48, "png", 48, FIC_RGB, false},
        {24, 96, "exr", 96, FIC_RGB, false},
        {24, 7, "jpg", 0, FIC_RGB, false},
    };
    for (const Conversion& c : cases) {
        Bitmap image = source(c.sourceBpp);
        ASSERT_TRUE(image);
        // The raw handle is taken before the move, because convertColourDepth consumes image and
        // this pointer is all that is left to compare with.
        FIBITMAP* before = image.get();
        Bitmap out = convertColourDepth(std::move(image), c.target, c.ext);
        const std::string label = std::to_string(c.sourceBpp) + "->" + std::to_string(c.target) + " " + c.ext;
        if (c.resultBpp == 0) {
            EXPECT_FALSE(out) << label;
            continue;
        }
        ASSERT_TRUE(out) << label;
        EXPECT_EQ(static_cast<int>(FreeImage_GetBPP(out.get())), c.resultBpp) << label;
        // A freed bitmap's address may be reused, so only "unchanged" can be checked by address.
        if (c.sameHandle) {
            EXPECT_EQ(out.get(), before) << label;
        }
        // Colour type is asserted only for results of at most 32 bits other than 4, so the colour
        // field of the 4-, 48- and 96-bit rows is never checked.
        if (c.resultBpp <= 32 && c.resultBpp != 4) {
            EXPECT_EQ(FreeImage_GetColorType(out.get()), c.colour) << label;
        }
    }
    EXPECT_FALSE(convertColourDepth(nullptr, 24, "jpg"));
}

TEST(Depth, SixteenBitsFollowTheFormat) {
    for (const auto& [ext, green] :
         {std::pair{"tga", FI16_555_GREEN_MASK}, std::pair{"ico", FI16_555_GREEN_MASK},
          std::pair{"bmp", FI16_565_GREEN_MASK}}) {
        Bitmap out = convertColourDepth(source(24), 16, ext);
        ASSERT_TRUE(out) << ext;
        EXPECT_EQ(FreeImage_GetGreenMask(out.get()), static_cast<unsigned>(green)) << ext;
    }
}

TEST(Depth, ThresholdedImageBecomesBlackAndWhite) {
    Bitmap out = convertColourDepth(source(1), 24, "jpg");
    ASSERT_TRUE(out);
    // One point lies in each quarter of the 16x12 image, on either side of x 8 and y 6.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{12, 2}, std::pair{2, 10}, std::pair{12, 10}}) {
        const test::Rgb p = test::pixelAt(out.get(), x, y);
        EXPECT_TRUE((p.r == 0 || p.r == 255) && p.r == p.g && p.g == p.b) << x << "," << y;
    }
}

} // namespace
} // namespace quorlin
