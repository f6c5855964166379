/*
 * Tests the geometry steps rotate, resize (with planResize and resizeFilter) and flip, the colour
 * parsers parseColour and parseBackdrop, and the full conversion through convertOneFile and
 * processImage. Each step takes a Bitmap by value and returns one. When a step has nothing to do
 * it often returns the same FIBITMAP, and a null input stays null. Pipeline tests write a TGA into
 * a temporary folder and build a RunState with jpgRun. They call deriveOutputFormat again whenever
 * conversionType changes, before convertOneFile. Orientation is checked through the four quadrant
 * colours.
 */
#include "draw/drawing_layer.h"
#include "engine/colour.h"
#include "engine/pipeline.h"
#include "engine/transform.h"
#include "settings/formats.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quorlin {
namespace {

using test::colourAt;
using test::near;
using test::quadrants;
using test::Rgb;
using test::samePixels;

// The colours quadrants() paints, top-left, top-right, bottom-left and bottom-right in that order,
// as the unflipped Flip case confirms.
constexpr Rgb kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{40, 60, 220}, kWhite{250, 250, 250};

// The quadrant colours at the centres of the four quarters, top-left to bottom-right.
void expectQuadrants(FIBITMAP* dib, Rgb topLeft, Rgb topRight, Rgb bottomLeft, Rgb bottomRight, int tolerance,
                     const std::string& label) {
    // Probes sit at a quarter and three quarters of each side, the quadrant centres: for 64x48
    // these are (16, 12), (48, 12), (16, 36) and (48, 36).
    const int w = static_cast<int>(FreeImage_GetWidth(dib)), h = static_cast<int>(FreeImage_GetHeight(dib));
    EXPECT_TRUE(near(colourAt(dib, w / 4, h / 4), topLeft, tolerance)) << label;
    EXPECT_TRUE(near(colourAt(dib, 3 * w / 4, h / 4), topRight, tolerance)) << label;
    EXPECT_TRUE(near(colourAt(dib, w / 4, 3 * h / 4), bottomLeft, tolerance)) << label;
    EXPECT_TRUE(near(colourAt(dib, 3 * w / 4, 3 * h / 4), bottomRight, tolerance)) << label;
}

// quadrants() in any depth the loader can deliver: 8 (grey), 16 (555), 24, 32.
Bitmap source(int width, int height, int bpp) {
    // 16-bit sources are the 24-bit image converted to 555; every other depth comes straight from
    // quadrants().
    if (bpp != 16) return quadrants(width, height, bpp);
    return Bitmap(FreeImage_ConvertTo16Bits555(quadrants(width, height, 24).get()));
}

// Returns a copy of s with the single int8 switch named by the member pointer set to 0.
Settings switchedOff(Settings s, std::int8_t Settings::*step) {
    s.*step = 0;
    return s;
}

// Rotation settings with the step switched on, the given type and angle, and a back colour in six
// hex digits, black unless given.
Settings rotation(int type, int angle, std::string back = "000000") {
    Settings s;
    s.doRotation = 1;
    s.rotationType = static_cast<std::int8_t>(type);
    s.rotation = angle;
    s.rotationBackColor = std::move(back);
    return s;
}

// The cases expect black for anything other than six characters, counting characters and not
// bytes. Each pair of characters is read as hex up to its first non-hex digit, so "FG" gives 15,
// while "G0", "+1" and "0x" give 0. The accented case pairs as "éA", "BC", "DE".
TEST(ParseColour, SixHexDigitsAndLenientPairs) {
    const struct {
        const char* text;
        Colour colour;
    } cases[] = {
        {"FF8000", {255, 128, 0}},   {"ff8000", {255, 128, 0}},        {"00000a", {0, 0, 10}},
        {"FF800", {0, 0, 0}},        {"FF80000", {0, 0, 0}},           {"", {0, 0, 0}},
        {"FGFFFF", {15, 255, 255}},  {"G0FF00", {0, 255, 0}},          {"+11x1F", {0, 1, 0x1F}},
        {"0x1234", {0, 0x12, 0x34}}, {"\u00e9ABCDE", {0, 0xBC, 0xDE}}, // six characters, seven bytes
        {"\u00e9ABCD", {0, 0, 0}},                                     // six bytes, five characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseColour(c.text), c.colour) << c.text;
}

// The cases expect angles 0, 360, -90 and 450 to leave the same FIBITMAP at its own depth. Simple
// turns (type 0) change the canvas, while advanced turns (type 1) keep 64x48. Turned 8- and 16-bit
// sources come out at 24 bits, and type 2 only converts.
TEST(Rotate, SizeAndDepth) {
    const struct Case {
        const char* name;
        int sourceBpp;
        Settings settings;
        unsigned width, height, bpp; // width 0: larger than the source
        bool sameBitmap;
    } cases[] = {
        {"switched off", 24, switchedOff(rotation(0, 90), &Settings::doRotation), 64, 48, 24, true},
        {"0 keeps even the depth", 8, rotation(0, 0), 64, 48, 8, true},
        {"360 keeps even the depth", 16, rotation(0, 360), 64, 48, 16, true},
        {"negative", 8, rotation(1, -90), 64, 48, 8, true},
        {"above 360", 24, rotation(0, 450), 64, 48, 24, true},
        {"90 simple swaps the sides", 24, rotation(0, 90), 48, 64, 24, false},
        {"270 simple keeps 32 bits", 32, rotation(0, 270), 48, 64, 32, false},
        {"90 advanced keeps the sides", 24, rotation(1, 90), 64, 48, 24, false},
        {"30 simple enlarges, 8 to 24 bits", 8, rotation(0, 30), 0, 0, 24, false},
        {"30 advanced, 16 to 24 bits", 16, rotation(1, 30), 64, 48, 24, false},
        {"unknown type only converts", 8, rotation(2, 30), 64, 48, 24, false},
    };
    for (const Case& c : cases) {
        Bitmap image = source(64, 48, c.sourceBpp);
        ASSERT_TRUE(image) << c.name;
        FIBITMAP* before = image.get();
        const Bitmap out = rotate(std::move(image), c.settings);
        ASSERT_TRUE(out) << c.name;
        // A width of 0 means that only growth past 64x48 is checked, since the enlarged canvas of
        // a 30-degree turn is not pinned to exact numbers.
        if (c.width == 0) {
            EXPECT_GT(FreeImage_GetWidth(out.get()), 64u) << c.name;
            EXPECT_GT(FreeImage_GetHeight(out.get()), 48u) << c.name;
        } else {
            EXPECT_EQ(FreeImage_GetWidth(out.get()), c.width) << c.name;
            EXPECT_EQ(FreeImage_GetHeight(out.get()), c.height) << c.name;
        }
        EXPECT_EQ(FreeImage_GetBPP(out.get()), c.bpp) << c.name;
        if (c.sameBitmap) {
            EXPECT_EQ(out.get(), before) << c.name;
        }
    }
}

TEST(Rotate, TurnsCounterClockwise) {
    // Simple: the top edge becomes the left edge of a canvas with swapped sides.
    const Bitmap simple = rotate(quadrants(64, 48, 24), rotation(0, 90));
    ASSERT_TRUE(simple);
    // In a counter-clockwise quarter turn, top-right green goes to top-left, top-left red to
    // bottom-left, bottom-right white to top-right and bottom-left blue to bottom-right.
    expectQuadrants(simple.get(), kGreen, kWhite, kRed, kBlue, 0, "simple");

    // Advanced: the same turn about the centre; the middle square shows the turned quadrants.
    const Bitmap advanced = rotate(quadrants(64, 48, 24), rotation(1, 90));
    ASSERT_TRUE(advanced);
    // Turned about the centre of the 64x48 canvas, the 48x64 picture spans x 8 to 56 and y -8 to
    // 56. Its quadrant centres are near (20, 8), (44, 8), (20, 40) and (44, 40), and each probe
    // lies inside one of them. The tolerance of 8 allows for interpolation.
    EXPECT_TRUE(near(colourAt(advanced.get(), 24, 12), kGreen, 8));
    EXPECT_TRUE(near(colourAt(advanced.get(), 40, 12), kWhite, 8));
    EXPECT_TRUE(near(colourAt(advanced.get(), 24, 36), kRed, 8));
    EXPECT_TRUE(near(colourAt(advanced.get(), 40, 36), kBlue, 8));

    // Four quarter turns give the original back, pixel for pixel.
    Bitmap turned = quadrants(64, 48, 32);
    for (int i = 0; i < 4; ++i)
        turned = rotate(std::move(turned), rotation(0, 90));
    ASSERT_TRUE(turned);
    EXPECT_TRUE(samePixels(turned.get(), quadrants(64, 48, 32).get()));
}

TEST(Rotate, SimpleFillsTheCornersWithTheBackColour) {
    const struct {
        const char* back;
        Rgb corner;
    } cases[] = {{"FF0000", {255, 0, 0}}, {"00FF8", {0, 0, 0}}, {"0080ff", {0, 128, 255}}};
    for (const auto& c : cases) {
        const Bitmap out = rotate(quadrants(64, 48, 24), rotation(0, 45, c.back));
        ASSERT_TRUE(out) << c.back;
        const int w = static_cast<int>(FreeImage_GetWidth(out.get()));
        const int h = static_cast<int>(FreeImage_GetHeight(out.get()));
        EXPECT_GT(w, 64) << c.back;
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_TRUE(near(colourAt(out.get(), x, y), c.corner, 0)) << c.back << " " << x << "," << y;
        // The centre must not be the back colour, so the fill covers only the corners left outside
        // the turned picture.
        EXPECT_FALSE(near(colourAt(out.get(), w / 2, h / 2), c.corner, 20)) << c.back;
    }
}

TEST(Rotate, TinyImagesAtAnyAngle) {
    // One-pixel images and single rows or columns must still give at least 1x1 for both types at
    // every angle.
    for (const auto& [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {2, 2}})
        for (int type : {0, 1})
            for (int angle : {1, 45, 90, 135, 180, 270, 359}) {
                const Bitmap out = rotate(quadrants(w, h, 24), rotation(type, angle));
                ASSERT_TRUE(out) << w << "x" << h << " " << angle;
                EXPECT_GE(FreeImage_GetWidth(out.get()), 1u);
                EXPECT_GE(FreeImage_GetHeight(out.get()), 1u);
            }
}

Settings sizeRequest(int width, int widthUnit, int height, int heightUnit, bool aspect = false,
                     int type = 0) {
    Settings s;
    s.doResize = 1;
    s.imageWidth = width;
    s.widthUnit = static_cast<std::int8_t>(widthUnit);
    s.imageHeight = height;
    s.heightUnit = static_cast<std::int8_t>(heightUnit);
    s.keepAspectRatio = aspect ? 1 : 0;
    s.resizeType = static_cast<std::int8_t>(type);
    // Algorithm 3 maps to FILTER_BICUBIC in the table that FilterTable checks.
    s.resizeAlgorithm = 3;
    return s;
}

// With aspect, the portrait 1200x1600 and height 1 give a width of 0.75, rounded to 1. In the same
// way 10x1000 with height 40 gives a width of 0.4, rounded to 0, which fails. Percent rounds
// halves to even: 333 and 301 at 50% are 166.5 and 150.5, giving 166 and 150, while 3 and 5 at
// 150% give 4 and 8. Type 1 rescales only when a side exceeds the request, but then to the full
// request: 640x700 becomes 800x600.
TEST(Resize, Plan) {
    using A = ResizePlan::Action;
    constexpr int px = kUnitPixels, pc = kUnitPercent;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    const struct Case {
        const char* name;
        Settings settings;
        int width, height;
        ResizePlan plan;
    } cases[] = {
        {"off", switchedOff(sizeRequest(800, px, 600, px), &Settings::doResize), 1600, 1200, {}},
        {"pixels", sizeRequest(800, px, 600, px), 1600, 1200, {A::Rescale, 800, 600}},
        {"aspect, landscape: the width decides",
         sizeRequest(800, px, 1, px, true),
         1600,
         1200,
         {A::Rescale, 800, 600}},
        {"aspect, portrait: the height decides",
         sizeRequest(800, px, 1, px, true),
         1200,
         1600,
         {A::Rescale, 1, 1}},
        {"aspect, square", sizeRequest(100, px, 7, px, true), 300, 300, {A::Rescale, 100, 100}},
        {"aspect may ask for the image's own size",
         sizeRequest(1600, px, 1, px, true),
         1600,
         1200,
         {A::Rescale, 1600, 1200}},
        {"a side of 0 does nothing", sizeRequest(800, px, 0, px), 1600, 1200, {}},
        {"a side of 0 does nothing with aspect", sizeRequest(800, px, 0, px, true), 1600, 1200, {}},
        {"negative", sizeRequest(-5, px, 3, px), 1600, 1200, {}},
        {"unknown unit", sizeRequest(50, 2, 50, pc), 1600, 1200, {}},
        {"the image's own size", sizeRequest(640, px, 480, px), 640, 480, {}},
        {"percent halves go to even", sizeRequest(50, pc, 50, pc), 333, 301, {A::Rescale, 166, 150}},
        {"percent halves go to even, upwards", sizeRequest(150, pc, 150, pc), 3, 5, {A::Rescale, 4, 8}},
        {"percent", sizeRequest(50, pc, 50, pc), 640, 480, {A::Rescale, 320, 240}},
        {"mixed units", sizeRequest(300, px, 10, pc), 640, 480, {A::Rescale, 300, 48}},
        {"large images: smaller both ways stays", sizeRequest(800, px, 600, px, false, 1), 640, 480, {}},
        {"large images: smaller one way",
         sizeRequest(800, px, 600, px, false, 1),
         640,
         700,
         {A::Rescale, 800, 600}},
        {"large images: larger", sizeRequest(800, px, 600, px, false, 1), 1024, 768, {A::Rescale, 800, 600}},
        {"all images: smaller is enlarged", sizeRequest(800, px, 600, px), 640, 480, {A::Rescale, 800, 600}},
        // Sizes no bitmap may have fail the file instead of reaching FreeImage.
        {"aspect rounds a side to 0", sizeRequest(1, px, 40, px, true), 10, 1000, {A::Fail}},
        {"largest side", sizeRequest(65535, px, 1, px), 100, 100, {A::Rescale, 65535, 1}},
        {"side too long", sizeRequest(65536, px, 1, px), 100, 100, {A::Fail}},
        {"area too large", sizeRequest(20000, px, 20000, px), 100, 100, {A::Fail}},
        {"absurd percent", sizeRequest(100000, pc, 100000, pc), 640, 480, {A::Fail}},
        {"largest percent", sizeRequest(kIntMax, pc, kIntMax, pc), 65535, 65535, {A::Fail}},
        {"largest pixels with aspect", sizeRequest(kIntMax, px, 1, px, true), 65535, 1, {A::Fail}},
    };
    // A side of 0, a negative side, an unknown unit or the image's own size gives the default
    // plan. Sides past 65535, an area like 20000x20000, or percents as large as kIntMax give Fail
    // instead of a rescale.
    for (const Case& c : cases) {
        const ResizePlan plan = planResize(c.settings, c.width, c.height);
        EXPECT_EQ(plan.action, c.plan.action) << c.name;
        EXPECT_EQ(plan.width, c.plan.width) << c.name;
        EXPECT_EQ(plan.height, c.plan.height) << c.name;
    }
}

TEST(Resize, FilterTable) {
    const FREE_IMAGE_FILTER expected[] = {FILTER_BOX,     FILTER_BILINEAR,   FILTER_BSPLINE,
                                          FILTER_BICUBIC, FILTER_CATMULLROM, FILTER_LANCZOS3};
    // Indexes 0 to 5 map to box through Lanczos in order; 6 and -1 fall back to bicubic.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(resizeFilter(i), expected[i]) << i;
    EXPECT_EQ(resizeFilter(6), FILTER_BICUBIC);
    EXPECT_EQ(resizeFilter(-1), FILTER_BICUBIC);
}

TEST(Resize, EveryFilterHalvesTheImage) {
    // Index 6 is included, so the bicubic fallback must also halve the image.
    for (int algorithm = 0; algorithm <= 6; ++algorithm) {
        Settings s = sizeRequest(50, kUnitPercent, 50, kUnitPercent);
        s.resizeAlgorithm = static_cast<std::int8_t>(algorithm);
        const Bitmap out = resize(quadrants(640, 480, 24), s, 640, 480);
        ASSERT_TRUE(out) << algorithm;
        EXPECT_EQ(FreeImage_GetWidth(out.get()), 320u) << algorithm;
        EXPECT_EQ(FreeImage_GetHeight(out.get()), 240u) << algorithm;
        // A tolerance of 2 allows each filter's blur near the quadrant centres.
        expectQuadrants(out.get(), kRed, kGreen, kBlue, kWhite, 2, std::to_string(algorithm));
    }
}

TEST(Resize, BitmapsFollowThePlan) {
    Bitmap odd = quadrants(333, 301, 32);
    // 333x301 at 50% gives 166x150, as planResize rounds, and the 32-bit depth is kept.
    const Bitmap halved = resize(std::move(odd), sizeRequest(50, kUnitPercent, 50, kUnitPercent), 333, 301);
    ASSERT_TRUE(halved);
    EXPECT_EQ(FreeImage_GetWidth(halved.get()), 166u);
    EXPECT_EQ(FreeImage_GetHeight(halved.get()), 150u);
    EXPECT_EQ(FreeImage_GetBPP(halved.get()), 32u);

    Bitmap small = quadrants(64, 48, 24);
    FIBITMAP* before = small.get();
    // Type 1 with 64x48 below 800x600 both ways must return the same FIBITMAP.
    const Bitmap kept =
        resize(std::move(small), sizeRequest(800, kUnitPixels, 600, kUnitPixels, false, 1), 64, 48);
    EXPECT_EQ(kept.get(), before);

    // A request no bitmap may have yields null without asking FreeImage for the memory.
    EXPECT_FALSE(
        resize(quadrants(64, 48, 24), sizeRequest(100000, kUnitPercent, 100000, kUnitPercent), 64, 48));
    // Width 1 and height 40 with aspect round the width of 10x1000 to 0, the same Fail case as in
    // Plan.
    EXPECT_FALSE(
        resize(quadrants(10, 1000, 24), sizeRequest(1, kUnitPixels, 40, kUnitPixels, true), 10, 1000));
}

TEST(Flip, MirrorsInPlace) {
    const struct Case {
        bool horizontal, vertical;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    // Horizontal swaps left and right, vertical swaps top and bottom, and both swap diagonally.
    // Every case must come back as the same FIBITMAP at 64x48.
    for (const Case& c : cases) {
        Settings s;
        s.flipHorizontal = c.horizontal;
        s.flipVertical = c.vertical;
        Bitmap image = quadrants(64, 48, 24);
        FIBITMAP* before = image.get();
        const Bitmap out = flip(std::move(image), s);
        ASSERT_EQ(out.get(), before);
        EXPECT_EQ(FreeImage_GetWidth(out.get()), 64u);
        EXPECT_EQ(FreeImage_GetHeight(out.get()), 48u);
        expectQuadrants(out.get(), c.topLeft, c.topRight, c.bottomLeft, c.bottomRight, 0,
                        std::to_string(c.horizontal) + std::to_string(c.vertical));
    }
}

TEST(Flip, BothWaysEqualsAHalfTurn) {
    // An odd-sized image, so that no row or column maps onto itself by accident.
    Settings both;
    both.flipHorizontal = 1;
    both.flipVertical = 1;
    const Bitmap flipped = flip(quadrants(37, 23, 24), both);
    // A simple 180-degree turn, which must equal flipping both ways pixel for pixel.
    const Bitmap turned = rotate(quadrants(37, 23, 24), rotation(0, 180));
    ASSERT_TRUE(flipped);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(samePixels(flipped.get(), turned.get()));
}

TEST(Transform, NullPassesThrough) {
    Settings s = rotation(0, 90);
    s.doResize = 1;
    s.imageWidth = s.imageHeight = 10;
    s.flipHorizontal = s.flipVertical = 1;
    EXPECT_FALSE(rotate(nullptr, s));
    EXPECT_FALSE(resize(nullptr, s, 0, 0));
    EXPECT_FALSE(flip(nullptr, s));
}

// A JPEG conversion of dir/a.tga into dir with the output format the settings give.
RunState jpgRun(const Settings& s, const test::TempFolder& dir) {
    // The output folder ends in a slash, and deriveOutputFormat runs last so the derived output
    // follows conversionType and s.
    RunState run;
    run.drawing = &draw::drawingSteps();
    run.inputPath = (dir / "a.tga").string();
    run.outputFolder = dir.path().string() + "/";
    run.conversionType = "jpg";
    deriveOutputFormat(s, run);
    return run;
}

TEST(Transform, PipelineRecordsTheSizeResizingLeaves) {
    test::TempFolder dir;
    ASSERT_TRUE(test::writeTarga(quadrants(640, 480, 24), dir / "a.tga"));
    Settings s;
    resetToDefaults(s, true);
    RunState run = jpgRun(s, dir);
    // A fixed depth of 24 bits instead of the automatic one.
    run.bpp = 24;
    run.automaticDepth = false;

    // Turned first, then halved: 480x640 becomes 240x320; flipping keeps that size.
    s.doRotation = 1;
    // The turn comes before the halving: 640x480 turns to 480x640, and 50% makes 240x320.
    s.rotation = 90;
    s.doResize = 1;
    s.imageWidth = s.imageHeight = 50;
    s.widthUnit = s.heightUnit = static_cast<std::int8_t>(kUnitPercent);
    s.flipVertical = 1;
    ASSERT_EQ(convertOneFile(s, run), FileResult::Converted);
    EXPECT_EQ(run.outputWidth, 240);
    EXPECT_EQ(run.outputHeight, 320);
    const Bitmap jpg = test::loadJpeg(dir / "a.jpg");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(FreeImage_GetWidth(jpg.get()), 240u);
    EXPECT_EQ(FreeImage_GetHeight(jpg.get()), 320u);
    // A quarter turn and a vertical flip put the red top-left quadrant at the top-left again.
    expectQuadrants(jpg.get(), kRed, kBlue, kGreen, kWhite, 8, "pipeline");

    // A size no bitmap may have: nothing is written.
    std::filesystem::remove(dir / "a.jpg");
    // 100000 percent of 640 lies far beyond 65535 pixels, so resizing yields null and the file
    // counts as SaveFailed.
    s.imageWidth = s.imageHeight = 100000;
    EXPECT_EQ(convertOneFile(s, run), FileResult::SaveFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg"));
}

TEST(Transform, InMemoryStepsMatchTheSavedFile) {
    // The steps on a bitmap in memory give the pixels the conversion of the same file saves.
    test::TempFolder dir;
    ASSERT_TRUE(test::writeTarga(quadrants(64, 48, 24), dir / "a.tga"));
    Settings s;
    resetToDefaults(s, true);
    s.doRotation = 1;
    s.rotation = 90;
    s.doFrame = 1;
    s.solidLeft = 6;
    s.solidLeftColor = "00FF00";
    RunState run = jpgRun(s, dir);
    ASSERT_EQ(convertOneFile(s, run), FileResult::Converted);
    const Bitmap jpg = test::loadJpeg(dir / "a.jpg");
    ASSERT_TRUE(jpg);

    RunState memory = run;
    // These fields are zeroed so that the values checked below can only come from processImage.
    memory.outputWidth = memory.outputHeight = memory.bpp = 0;
    const Bitmap out = processImage(quadrants(64, 48, 24), s, memory);
    ASSERT_TRUE(out);
    // The expected 48x64 is the turned size, so the 6-pixel left frame lies over the image edge,
    // as the green pixel at x 2 shows.
    EXPECT_EQ(memory.outputWidth, 48);
    EXPECT_EQ(memory.outputHeight, 64);
    EXPECT_EQ(memory.bpp, 24);
    EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
    EXPECT_TRUE(near(colourAt(out.get(), 2, 32), Rgb{0, 255, 0}, 0));
    for (int y : {4, 20, 44, 60})
        for (int x : {1, 10, 30, 40})
            EXPECT_TRUE(near(colourAt(out.get(), x, y), colourAt(jpg.get(), x, y), 24)) << x << "," << y;
    EXPECT_FALSE(processImage(nullptr, s, memory));
}

// A 32-bit picture in three bands: transparent, half transparent and opaque, each of the same
// red-brown colour underneath.
Bitmap threeAlphaBands() {
    Bitmap dib =
        adoptBitmap(FreeImage_Allocate(30, 4, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    for (unsigned y = 0; y < 4; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib.get(), static_cast<int>(y));
        for (unsigned x = 0; x < 30; ++x, p += 4) {
            p[FI_RGBA_RED] = 200;
            p[FI_RGBA_GREEN] = 60;
            p[FI_RGBA_BLUE] = 10;
            // Columns 0 to 9 have alpha 0, 10 to 19 alpha 128 and 20 to 29 alpha 255, so the
            // probes at x 5, 15 and 25 sit mid-band.
            p[FI_RGBA_ALPHA] = x < 10 ? 0 : x < 20 ? 128 : 255;
        }
    }
    return dib;
}

TEST(AlphaBackground, TransparentPixelsShowTheChosenColourExactly) {
    test::TempFolder dir;
    ASSERT_TRUE(test::writeTarga(threeAlphaBands(), dir / "a.tga"));
    // (colour * alpha + background * (255 - alpha)) / 255, rounded, for alpha 128.
    auto blend = [](int fg, int bg) { return static_cast<std::uint8_t>((fg * 128 + bg * 127 + 127) / 255); };
    const test::Rgb under{200, 60, 10};
    struct Case {
        const char* name;
        const char* value;
        const char* format;
        bool grey;
        test::Rgb transparent, half;
    } cases[] = {
        {"a colour",
         "3366CC",
         "ppm",
         false,
         {0x33, 0x66, 0xCC},
         {blend(200, 0x33), blend(60, 0x66), blend(10, 0xCC)}},
        {"with #, lower case",
         "#ffffff",
         "bmp",
         false,
         {255, 255, 255},
         {blend(200, 255), blend(60, 255), blend(10, 255)}},
        // None keeps what lies under the transparency, as before there was a choice.
        {"none", "none", "ppm", false, under, under},
        {"empty", "", "ppm", false, under, under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        resetToDefaults(s, true);
        s.alphaBackground = c.value;
        // At 24 bits: left to the automatic depth both formats would keep the alpha channel
        // (bmp) or take 48 bits (ppm).
        s.ppmBpp = s.bmpBpp = 24;
        RunState run = jpgRun(s, dir);
        // The format is changed after jpgRun, so deriveOutputFormat must run again for
        // run.outputPath to match it.
        run.conversionType = c.format;
        deriveOutputFormat(s, run);
        ASSERT_EQ(convertOneFile(s, run), FileResult::Converted);
        const Bitmap out = adoptBitmap(
            FreeImage_Load(FreeImage_GetFileType(run.outputPath.c_str()), run.outputPath.c_str()));
        ASSERT_TRUE(out);
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
        EXPECT_EQ(test::pixelAt(out.get(), 5, 1), c.transparent);
        EXPECT_EQ(test::pixelAt(out.get(), 15, 1), c.half);
        // The opaque band must show the underlying colour whatever the background.
        EXPECT_EQ(test::pixelAt(out.get(), 25, 1), under);
        std::filesystem::remove(run.outputPath);
    }
}

TEST(AlphaBackground, OnlyOutputsWithoutAlphaAreLaidOnIt) {
    test::TempFolder dir;
    ASSERT_TRUE(test::writeTarga(threeAlphaBands(), dir / "a.tga"));
    Settings s;
    resetToDefaults(s, true);
    s.alphaBackground = "0000FF";
    // A 32-bit PNG keeps its transparency.
    RunState run = jpgRun(s, dir);
    run.conversionType = "png";
    deriveOutputFormat(s, run);
    ASSERT_EQ(convertOneFile(s, run), FileResult::Converted);
    const Bitmap png = adoptBitmap(FreeImage_Load(FIF_PNG, run.outputPath.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(FreeImage_GetBPP(png.get()), 32u);
    // Alpha 0 survives in the PNG, so no background was laid under it.
    EXPECT_EQ(test::alphaAt(png.get(), 5, 1), 0);

    // Greyscale drops the alpha channel, so the background comes first, then the grey: the
    // transparent band is the grey of pure blue, whatever colour lies under it.
    s.doGreyscale = 1;
    run = jpgRun(s, dir);
    run.conversionType = "pgm";
    deriveOutputFormat(s, run);
    ASSERT_EQ(convertOneFile(s, run), FileResult::Converted);
    const Bitmap pgm = adoptBitmap(FreeImage_Load(FIF_PGMRAW, run.outputPath.c_str()));
    ASSERT_TRUE(pgm);
    s.alphaBackground = "none";
    s.doGreyscale = 0;
    const Bitmap blue = adoptBitmap(FreeImage_Allocate(1, 1, 24));
    // RGBQUAD's first field is blue, so {255, 0, 0, 0} is pure blue.
    RGBQUAD q{255, 0, 0, 0};
    FreeImage_SetPixelColor(blue.get(), 0, 0, &q);
    const Bitmap blueGrey = adoptBitmap(FreeImage_ConvertToGreyscale(blue.get()));
    // The reference grey comes from FreeImage's own greyscale conversion of pure blue, compared on
    // one channel.
    EXPECT_EQ(test::colourAt(pgm.get(), 5, 1).r, test::colourAt(blueGrey.get(), 0, 0).r);
}

TEST(AlphaBackground, ValuesAreColoursOrNone) {
    for (const char* good : {"none", "NONE", " none ", "", "000000", "a0B1c2", "#123456"})
        EXPECT_TRUE(parseBackdrop(good).valid) << good;
    for (const char* bad : {"nope", "12345", "1234567", "GGGGGG", "#12345", "12 456", "0x123456"})
        EXPECT_FALSE(parseBackdrop(bad).valid) << bad;
    EXPECT_EQ(parseBackdrop("A0B1C2").colour, (Colour{0xA0, 0xB1, 0xC2}));
    // "none" is valid but carries no colour.
    EXPECT_FALSE(parseBackdrop("none").colour);
}

} // namespace
} // namespace quorlin
