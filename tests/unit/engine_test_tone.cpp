/*
 * Tests the tone steps correctColours, greyscale and threshold on the quadrant test image. Each
 * step takes a Bitmap by value and returns one. Colour correction is checked in place at 24 bits,
 * across every depth a source can have, and after a rotation has raised a 16-bit image to 24 bits.
 * Greyscale is expected to yield 8-bit grey, threshold 1 bit, and thresholding a grey copy must
 * match thresholding the colour image directly. A null bitmap must come back null from all three
 * steps.
 */
#include "engine/tone.h"
#include "engine/transform.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <string>

namespace quorlin {
namespace {

using test::colourAt;
using test::near;
using test::quadrants;
using test::Rgb;
using test::samePixels;

// The centres of the four quadrants of a 64x48 image.
constexpr std::pair<int, int> kProbes[] = {{16, 12}, {48, 12}, {16, 36}, {48, 36}};

// Expected result of invert for one pixel: each channel becomes 255 minus itself, so red (220, 30,
// 30) becomes (35, 225, 225).
Rgb inverted(Rgb c) {
    return {static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
            static_cast<std::uint8_t>(255 - c.b)};
}

// quadrants() in the depths a loaded or thresholded image can have.
Bitmap source(int bpp) {
    // 1-bit comes from thresholding the 24-bit image at 128, 4-bit and 16-bit (555) come from
    // FreeImage conversions, and any other depth is built directly by quadrants().
    switch (bpp) {
    case 1: return Bitmap(FreeImage_Threshold(quadrants(64, 48, 24).get(), 128));
    case 4: return Bitmap(FreeImage_ConvertTo4Bits(quadrants(64, 48, 24).get()));
    case 16: return Bitmap(FreeImage_ConvertTo16Bits555(quadrants(64, 48, 24).get()));
    default: return quadrants(64, 48, bpp);
    }
}

// Returns a copy of s with the one int8 flag named by the member pointer set to 0, so a case can
// differ from another by a single switch.
Settings switchedOff(Settings s, std::int8_t Settings::*step) {
    s.*step = 0;
    return s;
}

// Settings with the colour correction switch on, so that brightness, contrast, gamma and invert
// take effect.
Settings correction(int brightness, int contrast, float gamma, bool invert) {
    Settings s;
    s.doColorCorrection = 1;
    s.brightness = brightness;
    s.contrast = contrast;
    s.gamma = gamma;
    s.invert = invert ? 1 : 0;
    return s;
}

// The gamma case fits 255 * (v / 255) ^ (1 / 2): 220 gives 236.9, so 237, and 30 gives 87.5, which
// a tolerance of 1 accepts as 87. Contrast 100 pushes every channel to 0 or 255.
TEST(ColourCorrection, Values) {
    // Red quadrant (220, 30, 30) of a 24-bit image.
    const struct Case {
        const char* name;
        Settings settings;
        Rgb red;
    } cases[] = {
        {"neutral", correction(0, 0, 1.0f, false), {220, 30, 30}},
        {"invert", correction(0, 0, 1.0f, true), {35, 225, 225}},
        {"invert needs the correction switched on",
         switchedOff(correction(0, 0, 1.0f, true), &Settings::doColorCorrection),
         {220, 30, 30}},
        {"brightness", correction(50, 0, 1.0f, false), {255, 45, 45}},
        {"contrast", correction(0, 100, 1.0f, false), {255, 0, 0}},
        {"gamma", correction(0, 0, 2.0f, false), {237, 87, 87}},
    };
    for (const Case& c : cases) {
        Bitmap image = quadrants(64, 48, 24);
        FIBITMAP* before = image.get();
        const Bitmap out = correctColours(std::move(image), c.settings);
        // Correction works in place: the returned Bitmap must hold the very FIBITMAP the input
        // held.
        ASSERT_EQ(out.get(), before) << c.name;
        EXPECT_TRUE(near(colourAt(out.get(), 16, 12), c.red, 1)) << c.name;
    }
}

TEST(ColourCorrection, Depths) {
    // Invert shows whether the pixels were corrected; FreeImage refuses 16-bit pixels.
    const struct Case {
        int bpp;
        unsigned resultBpp;
        bool corrected;
    } cases[] = {{1, 24, true}, {4, 24, true}, {8, 8, true}, {16, 16, false}, {24, 24, true}, {32, 32, true}};
    for (const Case& c : cases) {
        const Bitmap original = source(c.bpp);
        ASSERT_TRUE(original) << c.bpp;
        // A clone is corrected so that the original stays available for the comparison below.
        const Bitmap out =
            correctColours(Bitmap(FreeImage_Clone(original.get())), correction(0, 0, 1.0f, true));
        ASSERT_TRUE(out) << c.bpp;
        EXPECT_EQ(FreeImage_GetBPP(out.get()), c.resultBpp) << c.bpp;
        for (const auto& [x, y] : kProbes) {
            const Rgb was = colourAt(original.get(), x, y);
            EXPECT_TRUE(near(colourAt(out.get(), x, y), c.corrected ? inverted(was) : was, 0))
                << c.bpp << " at " << x << "," << y;
        }
    }
}

TEST(ColourCorrection, SixteenBitImagesAreCorrectedAfterARotation) {
    // The rotation brings the image to 24 bits first, which FreeImage corrects.
    Settings s = correction(0, 0, 1.0f, true);
    s.doRotation = 1;
    s.rotation = 90;
    const Bitmap sixteen = source(16);
    // expected gets the same quarter turn without any correction, so out must be its exact inverse
    // at every probe.
    const Bitmap expected = rotate(Bitmap(FreeImage_Clone(sixteen.get())), s);
    const Bitmap out = correctColours(rotate(Bitmap(FreeImage_Clone(sixteen.get())), s), s);
    ASSERT_TRUE(out);
    EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
    // The quarter turn makes the 64x48 image 48x64, so the quadrant centres have x and y swapped.
    for (const auto& [x, y] : {std::pair{12, 16}, {36, 16}, {12, 48}, {36, 48}})
        EXPECT_TRUE(near(colourAt(out.get(), x, y), inverted(colourAt(expected.get(), x, y)), 0));
}

TEST(Greyscale, EightBitGrey) {
    const struct Case {
        int bpp;
        bool sameBitmap;
    } cases[] = {{1, false}, {8, true}, {16, false}, {24, false}, {32, false}};
    Settings s;
    s.doGreyscale = 1;
    for (const Case& c : cases) {
        Bitmap image = source(c.bpp);
        FIBITMAP* before = image.get();
        const Bitmap out = greyscale(std::move(image), s);
        ASSERT_TRUE(out) << c.bpp;
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 8u) << c.bpp;
        EXPECT_EQ(FreeImage_GetColorType(out.get()), FIC_MINISBLACK) << c.bpp;
        if (c.sameBitmap) {
            EXPECT_EQ(out.get(), before);
        }
    }
    // Red (220, 30, 30) weighs in as a dark grey.
    const Bitmap grey = greyscale(quadrants(64, 48, 24), s);
    const Rgb red = colourAt(grey.get(), 16, 12);
    // Luma weights of 0.2126, 0.7152 and 0.0722 give 0.2126*220 + 0.7152*30 + 0.0722*30, about
    // 70.4, hence 70 within a tolerance of 2.
    EXPECT_TRUE(near(red, {70, 70, 70}, 2)) << int(red.r);

    Bitmap image = quadrants(64, 48, 24);
    FIBITMAP* before = image.get();
    // With doGreyscale off, as in default Settings, the bitmap must pass through untouched.
    EXPECT_EQ(greyscale(std::move(image), Settings{}).get(), before);
}

TEST(Threshold, Levels) {
    // A 24-bit image with one pixel of full brightness beside the quadrants (white is 250).
    auto image = [] {
        Bitmap dib = quadrants(64, 48, 24);
        RGBQUAD full{255, 255, 255, 0};
        // FreeImage stores rows bottom-up, so row 0 here is the row colourAt reads as y 47 below.
        FreeImage_SetPixelColor(dib.get(), 63, 0, &full);
        return dib;
    };
    const struct Case {
        int level;
        bool redWhite, whiteWhite, fullWhite;
    } cases[] = {
        {0, true, true, true},    // everything is at or above 0
        {256, true, true, true},  // only the low eight bits count
        {128, false, true, true}, // red is a dark grey
        {250, false, true, true},  {251, false, false, true},
        {255, false, false, true}, // only full brightness stays white
    };
    // A pixel stays white when its grey is at or above the level: white 250 survives level 250 and
    // drops at 251. Level 256 acts like 0, since 256 & 255 = 0.
    for (const Case& c : cases) {
        Settings s;
        s.doThreshold = 1;
        s.threshold = c.level;
        const Bitmap out = threshold(image(), s);
        ASSERT_TRUE(out) << c.level;
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 1u) << c.level;
        auto white = [&](int x, int y) { return colourAt(out.get(), x, y).r == 255; };
        EXPECT_EQ(white(16, 12), c.redWhite) << c.level;
        EXPECT_EQ(white(48, 36), c.whiteWhite) << c.level;
        EXPECT_EQ(white(63, 47), c.fullWhite) << c.level;
    }
    // The threshold value is left at its default, and every pixel of the image must then come out
    // white.
    Settings zero;
    zero.doThreshold = 1;
    const Bitmap all = threshold(image(), zero);
    ASSERT_TRUE(all);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(colourAt(all.get(), x, y).r, 255) << x << "," << y;
}

TEST(Tone, GreyscaleThenThreshold) {
    Settings s;
    s.doGreyscale = 1;
    s.doThreshold = 1;
    s.threshold = 128;
    // A 32-bit source, so greyscale must convert the colour and drop the alpha channel.
    const Bitmap grey = greyscale(quadrants(64, 48, 32), s);
    ASSERT_TRUE(grey);
    EXPECT_EQ(FreeImage_GetBPP(grey.get()), 8u);
    const Bitmap viaGrey = threshold(Bitmap(FreeImage_Clone(grey.get())), s);
    const Bitmap direct = threshold(quadrants(64, 48, 32), s);
    ASSERT_TRUE(viaGrey);
    ASSERT_TRUE(direct);
    EXPECT_EQ(FreeImage_GetBPP(viaGrey.get()), 1u);
    EXPECT_EQ(FreeImage_GetBPP(direct.get()), 1u);
    // Equal pixels show that threshold's own grey conversion of a colour image agrees with
    // greyscale's.
    EXPECT_TRUE(samePixels(viaGrey.get(), direct.get()));
}

TEST(Tone, NullPassesThrough) {
    // Every step is switched on with non-neutral values, so a null input cannot pass merely
    // because its step was off.
    Settings s = correction(10, 10, 2.0f, true);
    s.doGreyscale = s.doThreshold = 1;
    EXPECT_FALSE(correctColours(nullptr, s));
    EXPECT_FALSE(greyscale(nullptr, s));
    EXPECT_FALSE(threshold(nullptr, s));
}

} // namespace
} // namespace quorlin
