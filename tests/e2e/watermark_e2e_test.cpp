// Frames and watermarks in runs of the real binary: they draw without a display, an unknown font
// stops the run, only runs that draw text or read a picture afresh start or even load the
// toolkit, and a text drawn once, or a picture read once, comes back from the cache with the
// same pixels.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kGrey{128, 128, 128};

// The file names of the libraries the dynamic loader opened, from its LD_DEBUG=files trace.
std::set<std::string> loadedLibraries(const std::string& trace) {
    std::set<std::string> names;
    for (std::size_t at = trace.find("file="); at != std::string::npos; at = trace.find("file=", at)) {
        at += 5;
        const std::string path = trace.substr(at, trace.find_first_of(" \t\n", at) - at);
        names.insert(fs::path(path).filename().string());
    }
    return names;
}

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

    // Each run of a case starts from an empty cache, so a text is drawn, not taken from there.
    Options coldCache(std::vector<std::string> env) {
        const fs::path cache = dir / ("cache" + std::to_string(++caches_));
        env.push_back("XDG_CACHE_HOME=" + cache.string());
        Options options;
        options.env = env;
        return options;
    }

    TempFolder dir;

private:
    int caches_ = 0;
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

TEST_F(DrawingRunTest, OnlyWatermarkRunsStartTheApplicationObject) {
    // The dynamic loader names every library it loads; the offscreen platform plugin comes only
    // with Qt's application object, which fonts need and frames, painted on images, do not.
    const struct {
        std::vector<std::string> extra;
        bool startsApplication;
    } cases[] = {
        {{}, false},
        {{"--fr-solid-left=0", "--fr-solid-opacity=10"}, false},
        {{"--fr-solid-left=20", "--fr-solid-left-color=FF0000"}, false},
        {{"--wm-text=Hi"}, true},
        {{"--fr-solid-left=20", "--wm-text=Hi"}, true},
        {{"--wm-image=" + (dir / "in.tga").string()}, true},
    };
    for (const auto& c : cases) {
        const Result r = runQuorlin(args(c.extra), coldCache({"LD_DEBUG=libs"}));
        EXPECT_EQ(r.status, 0) << testing::PrintToString(c.extra);
        EXPECT_EQ(r.err.find("libqoffscreen") != std::string::npos, c.startsApplication)
            << testing::PrintToString(c.extra);
    }
}

TEST_F(DrawingRunTest, RunsWithoutAWatermarkLoadNoToolkitLibrary) {
    // What the toolkit and the text stack bring; a run that draws nothing or only a frame needs
    // none of it, a run that stamps text needs Qt Gui.
    const std::vector<std::string> toolkit = {"libQt6",      "libicu",     "libX11",    "libxcb",
                                              "libEGL",      "libGL",      "libOpenGL", "libfontconfig",
                                              "libfreetype", "libharfbuzz"};
    const struct {
        std::vector<std::string> extra;
        bool frames;
        bool toolkit;
    } cases[] = {
        {{}, false, false},
        // Steps that do not draw, and frame and watermark settings that leave both off.
        {{"--rotation=90", "--greyscale", "--fr-solid-top-color=FF0000", "--wm-text-padding=4",
          "--filename-mask=%filename[u]%_%ext[t]%.%ext%"},
         false,
         false},
        {{"--fr-solid-left=20", "--fr-solid-left-color=FF0000"}, true, false},
        {{"--fr-solid-left=20", "--fr-solid-left-color=FF0000", "--wm-text=A"}, true, true},
    };
    for (const auto& c : cases) {
        const std::string name = testing::PrintToString(c.extra);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        const Result r = runQuorlin(args(c.extra), coldCache({"LD_DEBUG=files"}));
        EXPECT_EQ(r.status, 0) << name;
        const std::vector<fs::path> written = filesBelow(dir / "out");
        ASSERT_EQ(written.size(), 1u) << name;
        const std::set<std::string> loaded = loadedLibraries(r.err);
        // The trace itself is there: FreeImage was loaded for the conversion.
        EXPECT_TRUE(loaded.contains("libfreeimage.so.3")) << name;
        std::set<std::string> fromToolkit;
        for (const std::string& lib : loaded)
            for (const std::string& prefix : toolkit)
                if (lib.starts_with(prefix)) fromToolkit.insert(lib);
        EXPECT_EQ(fromToolkit.contains("libQt6Gui.so.6"), c.toolkit) << name;
        if (!c.toolkit) {
            EXPECT_EQ(fromToolkit, std::set<std::string>{}) << name;
        }
        const Bitmap jpg = loadJpeg(dir / "out" / written.front());
        ASSERT_TRUE(jpg) << name;
        // The left band where the frame is drawn; the grey middle everywhere.
        EXPECT_EQ(near(pixelAt(jpg.get(), 5, 60), {255, 0, 0}, 16), c.frames) << name;
        EXPECT_TRUE(near(pixelAt(jpg.get(), 100, 60), kGrey, 8)) << name;
    }
}

// One run of a series over the real test files that share one cache: what is done to the files
// before it, its options, whether it loads the toolkit, and the earlier run whose outputs it
// writes byte for byte (-1 for none).
struct CachedRun {
    const char* what;
    std::vector<std::string> extra;
    std::function<void()> before;
    bool toolkit;
    int sameAs;
};

// The options of a series followed by more.
std::vector<std::string> joined(std::vector<std::string> options, const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// Flips a bit in the middle of every entry of the cache.
void breakEntries(const fs::path& cache) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(cache)) {
        if (!e.is_regular_file()) continue;
        std::string bytes = readFile(e.path());
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << bytes;
    }
}

void checkCachedRuns(const fs::path& dir, const fs::path& cache, std::span<const CachedRun> runs) {
    Options options;
    options.env = {"LD_DEBUG=files", "XDG_CACHE_HOME=" + cache.string()};
    std::vector<Result> results;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const CachedRun& run = runs[i];
        if (run.before) run.before();
        const fs::path out = dir / ("out" + std::to_string(i));
        fs::create_directory(out);
        std::vector<std::string> args = {"-q", "-i", QUORLIN_TGA_DIR, "-o", out.string()};
        args.insert(args.end(), run.extra.begin(), run.extra.end());
        results.push_back(runQuorlin(args, options));
        const Result& r = results.back();
        EXPECT_EQ(r.status, results.front().status) << run.what;
        EXPECT_EQ(loadedLibraries(r.err).contains("libQt6Gui.so.6"), run.toolkit) << run.what;
        EXPECT_FALSE(filesBelow(out).empty()) << run.what;
        if (run.sameAs < 0) continue;
        const fs::path reference = dir / ("out" + std::to_string(run.sameAs));
        ASSERT_EQ(filesBelow(out), filesBelow(reference)) << run.what;
        for (const fs::path& file : filesBelow(out))
            EXPECT_EQ(readFile(out / file), readFile(reference / file)) << run.what << ": " << file;
    }
}

// Real files of every pixel type (grey, colour-mapped, 16 to 32 bits), with a frame and a turned
// watermark.
TEST_F(DrawingRunTest, FixedTextIsDrawnOnceThenTakenFromTheCache) {
    const fs::path cache = dir / "cache";
    const std::vector<std::string> text = {"--wm-text=Hi there%eol%second line", "--wm-text-rotation=30",
                                           "--wm-back-opacity=128", "--fr-solid-left=8"};
    auto with = [&](const std::vector<std::string>& extra) { return joined(text, extra); };
    const CachedRun runs[] = {
        {"the first run draws the text", text, {}, true, -1},
        {"the next takes it from the cache", text, {}, false, 0},
        {"a broken entry is drawn again", text, [&] { breakEntries(cache); }, true, 0},
        {"and then taken again", text, {}, false, 0},
        {"another colour is another layer", with({"--wm-font-color=FF0000"}), {}, true, -1},
        {"the place is not part of the layer", with({"--wm-text-position=0"}), {}, false, -1},
        {"a text with a placeholder is drawn for every file", {"--wm-text=%filename%"}, {}, true, -1},
        {"and never stored", {"--wm-text=%filename%"}, {}, true, 6},
    };
    checkCachedRuns(dir.path(), cache, runs);
}

TEST_F(DrawingRunTest, PictureIsReadOnceThenTakenFromTheCache) {
    const fs::path cache = dir / "cache";
    const fs::path mark = dir / "mark.png";
    // Half see-through, half opaque.
    auto save = [&](Rgb colour) {
        const Bitmap picture = solid(60, 24, colour, 32);
        for (int y = 0; y < 12; ++y) {
            BYTE* p = FreeImage_GetScanLine(picture.get(), y);
            for (int x = 0; x < 60; ++x)
                p[4 * x + FI_RGBA_ALPHA] = 100;
        }
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, picture.get(), mark.c_str(), 0));
    };
    save({255, 0, 0});
    const std::vector<std::string> picture = {"--wm-image=" + mark.string(), "--wm-image-rotation=30",
                                              "--wm-image-opacity=200", "--fr-solid-left=8"};
    auto with = [&](const std::vector<std::string>& extra) { return joined(picture, extra); };
    const CachedRun runs[] = {
        {"the first run reads the picture", picture, {}, true, -1},
        {"the next takes it from the cache", picture, {}, false, 0},
        {"a broken entry is read again", picture, [&] { breakEntries(cache); }, true, 0},
        {"and then taken again", picture, {}, false, 0},
        // Written over in place: the same file, other pixels.
        {"a changed picture is read again", picture,
         [&] {
             save({0, 0, 255});
         },
         true, -1},
        {"and then taken again", picture, {}, false, 4},
        {"grey is another layer", with({"--wm-image-greyscale"}), {}, true, -1},
        {"size and place are not part of the layer",
         with({"--wm-image-size=scale", "--wm-image-scale=30", "--wm-image-position=0"}),
         {},
         false,
         -1},
    };
    checkCachedRuns(dir.path(), cache, runs);
    // The change shows: the first run's files and the changed picture's differ.
    const std::vector<fs::path> files = filesBelow(dir / "out0");
    ASSERT_FALSE(files.empty());
    EXPECT_NE(readFile(dir / "out0" / files.front()), readFile(dir / "out4" / files.front()));
}

} // namespace
} // namespace quorlin::test
