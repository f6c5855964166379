// The console run in process: checks, messages, the debug listing and the exit status.
#include "cli/console.h"
#include "cli/options.h"
#include "cli/run.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace quorlin {
namespace {

using test::TempFolder;
using Lines = std::vector<std::string>;

// Keeps only the exit status and the printed lines; the warnings and key waits of these runs are
// not checked.
struct Outcome {
    int status;
    Lines lines;
};

// Builds fresh objects on each call, so cases share no settings, and passes the same settings,
// state and texts to both parsing and the conversion callback.
Outcome run(std::vector<std::string> params) {
    Settings settings;
    RunState state;
    TextTable texts;
    InputList inputs;
    BufferConsole console;
    const ConsoleOutcome o = runConsole(
        params, {{settings, state, texts},
                 console,
                 [&](bool quiet) {
                     return runConsoleConversion(quiet, {{settings, state, texts}, console, inputs});
                 },
                 "quorlin"});
    return {o.status, console.lines};
}

// Each test gets its own temporary folder holding a 64x48 24-bit Targa, a 40x30 32-bit Targa, a
// text file named like a Targa, an empty text file, and the folders out and empty.
class ConsoleRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test before its body runs when a picture cannot be written.
        ASSERT_TRUE(test::writeTarga(test::quadrants(64, 48, 24), dir / "a.tga"));
        ASSERT_TRUE(test::writeTarga(test::quadrants(40, 30, 32), dir / "b.tga"));
        std::ofstream(dir / "broken.tga") << "not a targa file";
        std::filesystem::create_directory(dir / "out");
        std::filesystem::create_directory(dir / "empty");
        std::ofstream(dir / "empty.txt");
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // As a member, the folder is created before SetUp and removed with the fixture after the test.
    TempFolder dir;
};

TEST_F(ConsoleRunTest, ChecksStopTheRunWithAnError) {
    const std::string a = path("a.tga");
    const std::string out = path("out");
    // The rows show that the conversion type is case-sensitive (PNG and JPG fail), that a folder
    // climbing with ".." is "Incorrect" while a missing one is "Invalid", and that a width without
    // a height fails on the height. Overflowing, zero, nan and inf values fail their range checks.
    struct Case {
        std::vector<std::string> params;
        std::string error;
    } cases[] = {
        {{"-i", path("missing.tga")}, "Error: Invalid input file"},
        {{"-i", path("empty.txt")}, "Error: Invalid input file"},
        {{"-i", path("out.2019")}, "Error: Invalid input file"},
        {{"-i", "../somewhere"}, "Error: Incorrect input folder"},
        {{"-i", path("nowhere")}, "Error: Invalid input folder"},
        {{"-i", a, "-o", "../x"}, "Error: Incorrect output folder"},
        {{"-i", a, "-o", path("nowhere")}, "Error: Invalid output folder"},
        {{"-i", a, "-c", "PNG"}, "Error: Invalid conversion type"},
        {{"-i", a, "-c", "JPG"}, "Error: Invalid conversion type"},
        {{"-i", a, "--jpg-bpp=16"}, "Error: Invalid jpg-bpp value"},
        {{"-i", a, "--jpg-quality=0"}, "Error: Invalid jpg-quality value"},
        {{"-i", a, "--jpg-quality=101"}, "Error: Invalid jpg-quality value"},
        {{"-i", a, "--jpg-quality=99999999999"}, "Error: Invalid jpg-quality value"},
        // Each format's own depth and quality, named after the format's options.
        {{"-i", a, "-c", "png", "--png-bpp=16"}, "Error: Invalid png-bpp value"},
        {{"-i", a, "-c", "webp", "--webp-quality=0"}, "Error: Invalid webp-quality value"},
        {{"-i", a, "-c", "j2k", "--j2k-rate=513"}, "Error: Invalid j2k-rate value"},
        {{"-i", a, "-c", "pbm", "--pbm-bpp=8"}, "Error: Invalid pbm-bpp value"},
        {{"-i", a, "--width=800"}, "Error: Invalid height value"},
        {{"-i", a, "--height=800"}, "Error: Invalid width value"},
        {{"-i", a, "--brightness=101"}, "Error: Invalid brightness value"},
        {{"-i", a, "--contrast=-101"}, "Error: Invalid contrast value"},
        {{"-i", a, "--gamma=0"}, "Error: Invalid gamma value"},
        {{"-i", a, "--gamma=10"}, "Error: Invalid gamma value"},
        {{"-i", a, "--gamma=abc"}, "Error: Invalid gamma value"},
        {{"-i", a, "--gamma=nan"}, "Error: Invalid gamma value"},
        {{"-i", a, "--gamma=inf"}, "Error: Invalid gamma value"},
        {{"-i", a, "--alpha-background=white"}, "Error: Invalid alpha-background value"},
        {{"-i", a, "--wm-image=" + path("none.png")}, "Error: Invalid watermark image"},
        // A scale is looked at only when its watermark scales, and before the font or picture.
        {{"-i", a, "--wm-text=Hi", "--wm-text-size=scale", "--wm-text-scale=0"},
         "Error: Invalid wm-text-scale value"},
        {{"-i", a, "--wm-image=" + path("none.png"), "--wm-image-size=scale", "--wm-image-scale=201"},
         "Error: Invalid wm-image-scale value"},
        {{"-i", a, "--wm-text=Hi", "--wm-image-scale=0"}, "Error: Invalid watermark font"},
        {{"-i", a, "--wm-image=" + out}, "Error: Invalid watermark image"},
    };
    // -q is appended so that the banner stays away and the error is the only printed line.
    for (const Case& c : cases) {
        std::vector<std::string> params = c.params;
        params.push_back("-q");
        const Outcome o = run(params);
        EXPECT_EQ(o.status, kExitError) << c.error << " " << c.params[1];
        EXPECT_EQ(o.lines, Lines{c.error}) << c.params[1];
        // No a.jpg may appear in the temporary folder, so each failing check must stop the run
        // before any conversion.
        EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg"));
    }
}

TEST_F(ConsoleRunTest, BoundaryValuesPass) {
    // The limits are inclusive: quality 1 and 100, gamma 0.01 and 9.99, and brightness -100 all
    // pass, as does a negative width once a height is given.
    for (const char* option : {"--jpg-quality=100", "--jpg-quality=1", "--gamma=0.01", "--gamma=9.99",
                               "--jpg-bpp=8", "--brightness=-100", "--width=-5", "--jpg-bpp=24"}) {
        std::vector<std::string> params = {"-q", "-i", path("a.tga"), "-o", path("out"), option};
        // A width alone fails the height check, so width cases get a height too.
        if (std::string(option).starts_with("--width")) params.push_back("--height=3");
        const Outcome o = run(params);
        EXPECT_EQ(o.status, kExitOk) << option;
        EXPECT_EQ(o.lines, Lines{}) << option;
    }
}

TEST_F(ConsoleRunTest, DebugListingAndPerFileLines) {
    const std::string a = path("a.tga");
    // -q keeps the banner away, while -d lists every setting before converting and then prints
    // Processing, Saving As and OK for the one file.
    const Outcome o =
        run({"-q", "-d", "-i", a, "-o", path("out"), "--rotation=90", "--flip-vertical", "--gamma=2.2",
             "--fr-solid-left=3", "--file-timestamp=custom", "--file-timestamp-custom=1000",
             "--jpg-chroma=medium", "--no-subfolders", "--threshold=9", "--greyscale"});
    // Options that were not given show their defaults: jpg-bpp 0, quality 95, colours as six hex
    // digits, watermark NONE. Gamma is printed with two decimals, and the custom timestamp is
    // listed because the timestamp mode is CUSTOM.
    const Lines expected = {
        "Input: " + a,
        "Output: " + path("out"),
        "Conversion: jpg",
        "JPG BPP: 0",
        "JPG Quality: 95",
        "JPG Chroma Subsampling: MEDIUM",
        "JPG Save As: STANDARD",
        "Image Rotation Type: SIMPLE",
        "Image Rotation: 90",
        "Image Rotation Back Color: 000000",
        "Flip Horizontal: 0",
        "Flip Vertical: 1",
        "Brightness: 0",
        "Contrast: 0",
        "Gamma: 2.20",
        "Invert: 0",
        "Greyscale: 1",
        "Image Threshold: 9",
        "Frame: SOLID",
        "Frame left: 3",
        "Frame right: 0",
        "Frame top: 0",
        "Frame bottom: 0",
        "Frame left color: 000000",
        "Frame right color: 000000",
        "Frame top color: 000000",
        "Frame bottom color: 000000",
        "Frame opacity: 255",
        "Watermark: NONE",
        "Filename Mask: %filename%.%ext%",
        "File Timestamp: CUSTOM",
        "Custom Timestamp: 1000",
        "Keep Subfolders: 0",
        "Processing: " + a,
        "Saving As: " + path("out") + "/a.jpg",
        "OK",
    };
    EXPECT_EQ(o.lines, expected);
    EXPECT_EQ(o.status, kExitOk);
}

TEST_F(ConsoleRunTest, DebugWidthLineComesBeforeTheHeightError) {
    // The listing reaches the Width and Height lines before the size check fails, so the error is
    // the last line, right after them.
    const Outcome o = run({"-q", "-d", "-i", path("a.tga"), "--width=800"});
    ASSERT_GE(o.lines.size(), 3u);
    EXPECT_EQ(o.lines[o.lines.size() - 3], "Width: 800 PIXELS");
    EXPECT_EQ(o.lines[o.lines.size() - 2], "Height: 0 PIXELS");
    EXPECT_EQ(o.lines.back(), "Error: Invalid height value");
}

TEST_F(ConsoleRunTest, DebugWatermarkLinesEndAtTheirCheck) {
    const std::string picture = path("none.png");
    // Only the last lines are compared, so whatever is listed before "Watermark: " does not affect
    // the result.
    struct Case {
        std::string option;
        Lines tail; // from "Watermark: " to the error
    } cases[] = {
        {"--wm-text=Hi",
         {"Watermark: TEXT", "Watermark text: Hi", "Watermark font: Arial", "Watermark font size: 14",
          "Watermark font leading: 0", "Watermark font color: FFFFFF", "Watermark font style: REGULAR",
          "Watermark font effect: NONE", "Watermark text antialiasing: 0", "Watermark text alignment: LEFT",
          "Watermark text padding: 0", "Watermark text opacity: 255", "Watermark background color: 000000",
          "Watermark background opacity: 1", "Watermark boundary: IMAGE", "Watermark position: BOTTOMRIGHT",
          "Watermark offset (x/y): 10/10", "Watermark rotation: 0", "Watermark size/mode: FIXED",
          // No drawing layer is attached in this process, so no font can be made.
          "Error: Invalid watermark font"}},
        {"--wm-image=" + picture,
         {"Watermark: IMAGE", "Watermark image: " + picture, "Watermark greyscale: 0",
          "Watermark opacity: 255", "Watermark boundary: IMAGE", "Watermark position: BOTTOMRIGHT",
          "Watermark offset (x/y): 10/10", "Watermark rotation: 0", "Watermark size/mode: FIXED",
          "Error: Invalid watermark image"}},
    };
    for (const Case& c : cases) {
        // Both cases end with status error at their watermark check, after the listing has printed
        // that watermark's settings.
        const Outcome o = run({"-q", "-d", "-i", path("a.tga"), c.option});
        ASSERT_GE(o.lines.size(), c.tail.size()) << c.option;
        // Takes the last tail.size() lines; the cast keeps the iterator arithmetic signed.
        EXPECT_EQ(Lines(o.lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()), o.lines.end()), c.tail)
            << c.option;
        EXPECT_EQ(o.status, kExitError) << c.option;
    }
}

TEST_F(ConsoleRunTest, SummaryLinesAndStatus) {
    // The list names two good pictures, the broken one and a missing one. The import reports 3 new
    // files, so the missing one is not counted; the broken one then fails, which gives "2 of 3"
    // and kExitIncomplete.
    std::ofstream(dir / "list.txt") << path("a.tga") << "\n"
                                    << path("broken.tga") << "\n"
                                    << path("b.tga") << "\n"
                                    << path("missing.tga") << "\n";
    struct Case {
        std::vector<std::string> params;
        int status;
        Lines lines;
    } cases[] = {
        {{"-i", path("list.txt"), "-o", path("out")},
         kExitIncomplete,
         {"Preparing...", "Importing...", "Import complete, new files added: 3", "Converting...",
          "Conversion complete", "Files converted: 2 of 3"}},
        {{"-i", path("empty"), "-q"},
         kExitIncomplete,
         {"Conversion stopped", "No input file(s) found. Please, add valid file(s) and try again!"}},
        {{"-i", path("empty")},
         kExitIncomplete,
         {"Preparing...", "Importing...", "Import complete, new files added: 0", "Conversion stopped",
          "No input file(s) found. Please, add valid file(s) and try again!"}},
        {{"-i", path("broken.tga"), "-q"}, kExitIncomplete, {"Conversion stopped"}},
        {{"-i", path("b.tga"), "-q", "-o", path("out")}, kExitOk, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> params = c.params;
        const Outcome o = run(params);
        // Without -q the run prints four banner lines before its own; they are dropped so each
        // case lists only the run's own lines.
        const Lines printed(o.lines.begin() +
                                (o.lines.size() > 4 && o.lines[0].starts_with("Velmoran") ? 4 : 0),
                            o.lines.end());
        EXPECT_EQ(printed, c.lines) << c.params[1];
        EXPECT_EQ(o.status, c.status) << c.params[1];
    }
    // a.jpg and b.jpg come from the list run, and b.jpg also from the last case; broken.tga never
    // yields an output file.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "broken.jpg"));
}

TEST(ConsolePaths, FolderNormalisation) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "sub");
    const std::string cwd = std::filesystem::current_path().string();
    // Relative names in the cases resolve against the temporary folder, so the working folder is
    // switched there and restored at the end.
    std::filesystem::current_path(dir.path());
    struct Case {
        std::string folder;
        FolderCheck check;
        std::string result;
    } cases[] = {
        {"sub", FolderCheck::Ok, dir.path().string() + "/sub/"},
        {"./sub/", FolderCheck::Ok, dir.path().string() + "/sub/"},
        {"", FolderCheck::Ok, dir.path().string() + "/"},
        {dir.path().string(), FolderCheck::Ok, dir.path().string() + "/"},
        {"..", FolderCheck::Incorrect, ".."},
        {"../sub", FolderCheck::Incorrect, "../sub"},
        {"missing", FolderCheck::Invalid, dir.path().string() + "/missing/"},
    };
    // normaliseFolder rewrites its argument in place. Accepted and missing folders become absolute
    // with a trailing slash, an empty name means the working folder, and names climbing with ".."
    // are reported Incorrect and left as given.
    for (Case c : cases) {
        std::string folder = c.folder;
        EXPECT_EQ(normaliseFolder(folder), c.check) << c.folder;
        EXPECT_EQ(folder, c.result) << c.folder;
    }
    // Restores the old working folder before dir is removed, so later tests do not run inside a
    // deleted folder.
    std::filesystem::current_path(cwd);
}

} // namespace
} // namespace quorlin
