// Frames and watermarks in runs of the real binary: they draw without a display, an unknown font
// stops the run, and only runs that draw start the toolkit.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kGrey{128, 128, 128};

class DrawingRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeTarga(solid(200, 120, kGrey), dir / "in.tga"));
        fs::create_directory(dir / "out");
    }
    std::vector<std::string> args(std::vector<std::string> extra) const {
        std::vector<std::string> all = {"-q", "-i", (dir / "in.tga").string(), "-o", (dir / "out").string()};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    TempFolder dir;
};

TEST_F(DrawingRunTest, FrameAndTextNeedNoDisplay) {
    // Were the toolkit to follow the environment, it would look for an X display and find none.
    Options noDisplay;
    noDisplay.env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};
    const Result r =
        runQuorlin(args({"--fr-solid-left=20", "--fr-solid-right=20", "--fr-solid-top=20",
                         "--fr-solid-bottom=20", "--fr-solid-top-color=FF0000", "--wm-text=Hi",
                         "--wm-back-color=0000FF", "--wm-back-opacity=255", "--wm-text-padding=6"}),
                   noDisplay);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const Bitmap jpg = loadJpeg(dir / "out" / "in.jpg");
    ASSERT_TRUE(jpg);
    EXPECT_TRUE(near(pixelAt(jpg.get(), 100, 8), {255, 0, 0}, 16));
    EXPECT_TRUE(near(pixelAt(jpg.get(), 100, 60), kGrey, 8));
    // The box's padding, just inside its bottom-right corner 10 pixels from the image's edges.
    EXPECT_TRUE(near(pixelAt(jpg.get(), 186, 106), {0, 0, 255}, 24));
}

TEST_F(DrawingRunTest, PictureIsStampedOnEveryFile) {
    fs::create_directory(dir / "many");
    for (const char* name : {"a.tga", "b.tga"})
        ASSERT_TRUE(writeTarga(solid(200, 120, kGrey), dir / "many" / name));
    const Bitmap mark = solid(40, 20, {255, 0, 0});
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, mark.get(), (dir / "mark.bmp").c_str(), 0));
    const Result r = runQuorlin({"-q", "-i", (dir / "many").string(), "-o", (dir / "out").string(),
                                 "--wm-image=" + (dir / "mark.bmp").string()});
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"a.jpg", "b.jpg"}) {
        const Bitmap jpg = loadJpeg(dir / "out" / name);
        ASSERT_TRUE(jpg) << name;
        // At the bottom right, 10 pixels from the edges.
        EXPECT_TRUE(near(pixelAt(jpg.get(), 170, 100), {255, 0, 0}, 16)) << name;
        EXPECT_TRUE(near(pixelAt(jpg.get(), 100, 60), kGrey, 8)) << name;
    }
}

TEST_F(DrawingRunTest, UnknownFontStopsTheRun) {
    const Result r = runQuorlin(args({"--wm-text=Hi", "--wm-font=NoSuchFont"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(fromUtf16le(r.out), "Error: Invalid watermark font\r\n");
    EXPECT_FALSE(fs::exists(dir / "out" / "in.jpg"));
}

TEST_F(DrawingRunTest, OnlyRunsThatDrawStartTheToolkit) {
    // The dynamic loader names every library it loads; the offscreen platform plugin comes only
    // with Qt's application object.
    Options trace;
    trace.env = {"LD_DEBUG=libs"};
    const struct {
        std::vector<std::string> extra;
        bool draws;
    } cases[] = {
        {{}, false},
        {{"--fr-solid-left=0", "--fr-solid-opacity=10"}, true},
        {{"--wm-text=Hi"}, true},
        {{"--wm-image=" + (dir / "in.tga").string()}, true},
    };
    for (const auto& c : cases) {
        const Result r = runQuorlin(args(c.extra), trace);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(c.extra);
        EXPECT_EQ(r.err.find("libqoffscreen") != std::string::npos, c.draws)
            << testing::PrintToString(c.extra);
    }
}

} // namespace
} // namespace quorlin::test
