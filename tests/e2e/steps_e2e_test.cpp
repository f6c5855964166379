// Rotation, resizing, flipping and the tone steps through the real binary, on real Targa files:
// the size and pixels of what is written, and the debug listing of their settings.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

// The folder of the Targa test data; every case below names a file inside it.
const fs::path kData = fs::path(QUORLIN_TGA_DIR);

// Converts one file of the Targa test data into OUT with the extra options; the decoded output,
// or null when the run wrote none.
Bitmap convert(const TempFolder& out, const std::string& file, std::vector<std::string> options,
               int* status = nullptr) {
    // The input file follows -i and the output folder follows -o; the case's own options are
    // appended after these fixed arguments.
    std::vector<std::string> args = {"-q", "-i", (kData / file).string(), "-o", out.path().string()};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = runQuorlin(args);
    // The exit status is only reported when the caller passes a place for it, as the failure test
    // does.
    if (status != nullptr) *status = r.status;
    // The output takes the source's stem with a .jpg extension, so tv-ctc24.tga in the data folder
    // becomes tv-ctc24.jpg in OUT.
    const fs::path jpg = out / (fs::path(file).stem().string() + ".jpg");
    Bitmap decoded = fs::exists(jpg) ? loadJpeg(jpg) : nullptr;
    // The output is deleted once decoded, so several conversions can share one folder and a run
    // that writes nothing cannot be mistaken for an earlier run's file.
    fs::remove(jpg);
    return decoded;
}

// Largest difference of any channel of any pixel; -1 for different sizes.
int largestDifference(FIBITMAP* a, FIBITMAP* b) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    // Sizes are compared before any pixel is read, and -1 makes any expectation of 0 or of more
    // than 50 fail.
    if (w != static_cast<int>(FreeImage_GetWidth(b)) || h != static_cast<int>(FreeImage_GetHeight(b)))
        return -1;
    int largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb p = colourAt(a, x, y), q = colourAt(b, x, y);
            // For p=(10,200,30) and q=(12,190,30) the channel differences are 2, 10 and 0, so
            // largest becomes at least 10.
            largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return largest;
}

// Each trailing comment gives the source's size, from which the expected size follows: 1280x720
// turned by 90 becomes 720x1280, whose 50% and 25% give 360x320; 199 at 50% is 99.5, written as
// 100; 100x220 kept in proportion at height 110 scales by 0.5 to 50x110.
TEST(Steps, SizeOfTheOutput) {
    const struct Case {
        const char* file; // its size
        std::vector<std::string> options;
        unsigned width, height;
    } cases[] = {
        {"imagers-black_white.tga", {"--rotation=90"}, 720, 1280}, // 1280x720
        {"imagers-black_white.tga", {"--rotation=90", "--rotation-type=advanced"}, 1280, 720},
        {"imagers-black_white.tga", {"--rotation=360"}, 1280, 720},
        {"imagers-black_white.tga",
         {"--width=50", "--width-unit=percent", "--height=50", "--height-unit=percent"},
         640,
         360},
        // Rotated first, then resized by percentages of the rotated size.
        {"imagers-black_white.tga",
         {"--rotation=90", "--width=50", "--width-unit=percent", "--height=25", "--height-unit=percent"},
         360,
         320},
        {"imagesharp-rgb15.tga", // 199x199: 99.5 goes to the even 100
         {"--width=50", "--width-unit=percent", "--height=50", "--height-unit=percent"},
         100,
         100},
        {"serenity-buggie-top-left-compressed.tga", // 100x220: the height decides
         {"--width=1", "--height=110", "--keep-aspect-ratio"},
         50,
         110},
        {"zigimg-stopsignsmallcompressed.tga", // 216x480: smaller both ways stays
         {"--width=800", "--height=600", "--resize-type=largeimages"},
         216,
         480},
        {"imagers-black_white.tga", {"--width=800", "--height=600", "--resize-type=largeimages"}, 800, 600},
        {"tv-utc16.tga", {"--width=300", "--height=40", "--resize-algorithm=lanczos"}, 300, 40},
    };
    TempFolder out;
    for (const Case& c : cases) {
        const Bitmap jpg = convert(out, c.file, c.options);
        // Failures name the file and the first option of the case.
        const std::string label = std::string(c.file) + " " + c.options.front();
        // ASSERT ends the test at the first missing output, because the size checks below need a
        // decoded image.
        ASSERT_TRUE(jpg) << label;
        EXPECT_EQ(FreeImage_GetWidth(jpg.get()), c.width) << label;
        EXPECT_EQ(FreeImage_GetHeight(jpg.get()), c.height) << label;
    }
}

// Both requests give sizes the run cannot write: 100000 percent of each side, or a width under one
// pixel when a 220-pixel height is kept in proportion down to 1.
TEST(Steps, SizesNoImageMayHaveFailTheFile) {
    TempFolder out;
    const std::vector<std::string> requests[] = {
        {"--width=100000", "--width-unit=percent", "--height=100000", "--height-unit=percent"},
        {"--width=800", "--height=1", "--keep-aspect-ratio"}, // 100x220 keeps 1 / 2.2 pixels of width
    };
    for (const auto& options : requests) {
        int status = -1;
        EXPECT_FALSE(convert(out, "serenity-buggie-top-left-compressed.tga", options, &status));
        EXPECT_EQ(status, 1) << options.front();
        // convert has already deleted any JPEG of that stem, so this catches any other file a
        // failed run left in the folder.
        EXPECT_TRUE(fs::is_empty(out.path()));
    }
}

// Flipping both ways should move every pixel exactly where a half turn puts it.
TEST(Steps, FlippingBothWaysEqualsAHalfTurn) {
    TempFolder out;
    const Bitmap flipped = convert(out, "tv-ctc24.tga", {"--flip-horizontal", "--flip-vertical"});
    const Bitmap turned = convert(out, "tv-ctc24.tga", {"--rotation=180"});
    const Bitmap plain = convert(out, "tv-ctc24.tga", {});
    ASSERT_TRUE(flipped && turned && plain);
    // Zero means the two outputs agree in every channel of every pixel.
    EXPECT_EQ(largestDifference(flipped.get(), turned.get()), 0);
    // The gap to the untouched output shows the flips really changed the picture, which a
    // symmetric source would not.
    EXPECT_GT(largestDifference(flipped.get(), plain.get()), 50);
}

TEST(Steps, Tone) {
    TempFolder out;
    // Threshold 0 makes every pixel white.
    const Bitmap white = convert(out, "imagesharp-rgb24_top_left.tga", {"--threshold=0"});
    // The threshold output is checked over a 64x64 area, with a tolerance of 2 for JPEG error.
    ASSERT_TRUE(white);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_TRUE(near(colourAt(white.get(), x, y), {255, 255, 255}, 2));

    // Greyscale: grey pixels, written in the source's depth as automatic depth chose it.
    const Bitmap grey = convert(out, "tv-ctc24.tga", {"--greyscale"});
    ASSERT_TRUE(grey);
    // Every seventh pixel of a 128x128 area is sampled; a grey pixel has green and blue within 3
    // of red.
    for (int y = 0; y < 128; y += 7)
        for (int x = 0; x < 128; x += 7) {
            const Rgb p = colourAt(grey.get(), x, y);
            ASSERT_TRUE(near(p, {p.r, p.r, p.r}, 3)) << x << "," << y;
        }

    // A 16-bit image is not colour corrected unless a rotation brought it to 24 bits first.
    const Bitmap plain = convert(out, "tv-utc16.tga", {});
    const Bitmap inverted = convert(out, "tv-utc16.tga", {"--invert"});
    const Bitmap turned = convert(out, "tv-utc16.tga", {"--rotation=90"});
    const Bitmap turnedInverted = convert(out, "tv-utc16.tga", {"--rotation=90", "--invert"});
    ASSERT_TRUE(plain && inverted && turned && turnedInverted);
    // Without a rotation, inverting leaves the 16-bit picture unchanged.
    EXPECT_EQ(largestDifference(plain.get(), inverted.get()), 0);
    for (int y = 4; y < 128; y += 13)
        for (int x = 4; x < 128; x += 13) {
            const Rgb p = colourAt(turned.get(), x, y);
            // After the turn, the inverted output should hold 255 minus each channel; a tolerance
            // of 12 covers the JPEG error of both decoded images.
            const Rgb expected{static_cast<std::uint8_t>(255 - p.r), static_cast<std::uint8_t>(255 - p.g),
                               static_cast<std::uint8_t>(255 - p.b)};
            ASSERT_TRUE(near(colourAt(turnedInverted.get(), x, y), expected, 12)) << x << "," << y;
        }
}

TEST(Steps, DebugListingOfTheirSettings) {
    TempFolder out;
    // Every option takes a value other than its default, so the listing shows that each one was
    // read.
    const Result r = runQuorlin({"-d",
                                 "-q",
                                 "-i",
                                 (kData / "tv-ctc24.tga").string(),
                                 "-o",
                                 out.path().string(),
                                 "--rotation=45",
                                 "--rotation-type=advanced",
                                 "--rotation-back-color=FF0000",
                                 "--width=50",
                                 "--width-unit=percent",
                                 "--height=-3",
                                 "--keep-aspect-ratio",
                                 "--resize-type=largeimages",
                                 "--resize-algorithm=lanczos",
                                 "--flip-horizontal",
                                 "--brightness=-20",
                                 "--contrast=15",
                                 "--gamma=0.5",
                                 "--invert",
                                 "--greyscale",
                                 "--threshold=300"});
    const std::vector<std::string> lines = linesOf(r);
    // The height is listed in PIXELS because no height unit was given, flip vertical is 0 because
    // it was not requested, and the gamma is printed with two decimals.
    const std::vector<std::string> expected = {
        "Image Rotation Type: ADVANCED",
        "Image Rotation: 45",
        "Image Rotation Back Color: FF0000",
        "Width: 50 PERCENT",
        "Height: -3 PIXELS",
        "Keep Aspect Ratio: 1",
        "Image Resize Type: LARGEIMAGES",
        "Image Resize Algorithm: LANCZOS",
        "Flip Horizontal: 1",
        "Flip Vertical: 0",
        "Brightness: -20",
        "Contrast: 15",
        "Gamma: 0.50",
        "Invert: 1",
        "Greyscale: 1",
        "Image Threshold: 300",
    };
    // std::search requires these lines to appear consecutively and in this order; on failure the
    // whole decoded output is printed.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end())
        << fromUtf16le(r.out);
    // The single file's verdict is the last line of the run.
    EXPECT_EQ(lines.back(), "OK");
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace quorlin::test
