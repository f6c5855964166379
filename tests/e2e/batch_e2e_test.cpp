// Batch features of the console: parallel workers that change nothing observable, dry runs,
// reports, live progress and the collision guard.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

// Compares decoded pixels, not file bytes. Both JPEGs must load, share width, height and scan-line
// pitch, and match row by row over that pitch. A file that fails to load counts as different.
bool samePixels(const fs::path& a, const fs::path& b) {
    const Bitmap x = loadJpeg(a), y = loadJpeg(b);
    if (!x || !y) return false;
    const unsigned w = FreeImage_GetWidth(x.get()), h = FreeImage_GetHeight(x.get());
    if (w != FreeImage_GetWidth(y.get()) || h != FreeImage_GetHeight(y.get())) return false;
    const unsigned bytes = FreeImage_GetLine(x.get());
    if (bytes != FreeImage_GetLine(y.get())) return false;
    for (unsigned row = 0; row < h; ++row)
        if (std::memcmp(FreeImage_GetScanLine(x.get(), row), FreeImage_GetScanLine(y.get(), row), bytes) != 0)
            return false;
    return true;
}

class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "in" / "sub" / "deep");
        const char* names[] = {"a.tga",     "b.tga", "sub/c.tga", "sub/deep/d.tga",
                               "sub/e.tga", "f.tga", "g.tga"};
        // Widths run 8, 16, … 56 with heights three quarters of that. Multiples of 16 (16, 32, 48)
        // get 32 bits per pixel and the rest 24, so both depths occur in every batch. For example,
        // size 8 gives a.tga at 8 x 6 and 24 bits, the numbers the report test expects.
        int size = 8;
        for (const char* name : names) {
            ASSERT_TRUE(
                writeTarga(quadrants(size, size * 3 / 4, size % 16 == 0 ? 32 : 24), dir / "in" / name));
            size += 8;
        }
        std::ofstream(dir / "in" / "broken.tga") << "not an image"; // fails between good files
    }
    // Creates the folder when needed and returns its path. The worker test relies on this to
    // recreate "one" and "four" after removing them at the end of each pass.
    fs::path outFolder(const std::string& name) {
        fs::create_directories(dir / name);
        return dir / name;
    }
    TempFolder dir;
};

TEST_F(Batch, WorkersChangeNothingObservable) {
    // The first mask and the watermark both use %n%. The file names and pixels that depend on it
    // must come out the same with one worker and with four.
    const std::vector<std::string> masks = {"%n%_%filename%_%width%.%ext%", "%filename%.%ext%"};
    for (const std::string& mask : masks) {
        const fs::path one = outFolder("one"), four = outFolder("four");
        const std::vector<std::string> common = {"-d", "-i", (dir / "in").string(), "--filename-mask=" + mask,
                                                 "--wm-text=%n%"};
        auto args = [&](const fs::path& out, const char* jobs) {
            std::vector<std::string> a = common;
            a.insert(a.end(), {"-o", out.string(), jobs});
            return a;
        };
        const Result r1 = runQuorlin(args(one, "--jobs=1"));
        const Result r4 = runQuorlin(args(four, "--jobs=4"));
        EXPECT_EQ(r1.status, 1) << mask;
        EXPECT_EQ(r4.status, r1.status) << mask;
        // Byte-identical output apart from the output folder's name.
        std::string lines1 = fromUtf16le(r1.out), lines4 = fromUtf16le(r4.out);
        // Each run prints its own output folder. Replacing every occurrence of either path with
        // OUT makes the two logs comparable. The search restarts from the start after each
        // replacement, which ends as long as OUT contains neither path.
        for (std::string* text : {&lines1, &lines4}) {
            for (const std::string& folder : {one.string(), four.string()})
                for (std::size_t at; (at = text->find(folder)) != std::string::npos;)
                    text->replace(at, folder.size(), "OUT");
        }
        EXPECT_EQ(lines1, lines4) << mask;
        const std::vector<fs::path> files = filesBelow(one);
        EXPECT_EQ(files, filesBelow(four)) << mask;
        // Seven good inputs give seven outputs; broken.tga gives none.
        EXPECT_EQ(files.size(), 7u) << mask;
        for (const fs::path& f : files)
            EXPECT_TRUE(samePixels(one / f, four / f)) << f;
        // Clearing both folders lets the next mask start from empty folders.
        fs::remove_all(one);
        fs::remove_all(four);
    }
}

TEST_F(Batch, DryRunPrintsNamesAndWritesNothing) {
    const fs::path out = outFolder("out");
    // This existing b.jpg turns that row's action into "overwrite". It must also remain the only
    // file after the dry run.
    std::ofstream(out / "b.jpg") << "old";
    const Result r = runQuorlin({"-q", "--dry-run", "-i", (dir / "in").string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0);
    const std::string in = (dir / "in").string() + "/", o = out.string() + "/";
    // Each row holds input, output and action separated by tabs, in path order. broken.tga is
    // listed as new like the good files.
    const std::vector<std::string> expected = {
        in + "a.tga\t" + o + "a.jpg\tnew",
        in + "b.tga\t" + o + "b.jpg\toverwrite",
        in + "broken.tga\t" + o + "broken.jpg\tnew",
        in + "f.tga\t" + o + "f.jpg\tnew",
        in + "g.tga\t" + o + "g.jpg\tnew",
        in + "sub/c.tga\t" + o + "sub/c.jpg\tnew",
        in + "sub/deep/d.tga\t" + o + "sub/deep/d.jpg\tnew",
        in + "sub/e.tga\t" + o + "sub/e.jpg\tnew",
    };
    EXPECT_EQ(linesOf(r), expected);
    EXPECT_EQ(filesBelow(out), std::vector<fs::path>{"b.jpg"});
    EXPECT_FALSE(fs::exists(out / "sub"));
}

TEST_F(Batch, ReportHasARowPerListedFile) {
    const fs::path out = outFolder("out");
    // With a mask that keeps the .tga extension, this copy's output path equals its input path.
    // The third row reports it as refused.
    fs::copy_file(dir / "in" / "b.tga", out / "b.tga");
    std::ofstream(out / "list.txt") << (dir / "in" / "a.tga").string() << "\n"
                                    << (dir / "in" / "broken.tga").string() << "\n"
                                    << (out / "b.tga").string() << "\n";
    const fs::path report = dir / "report.tsv";
    // The list file drives the run: the report has one row per listed path, in list order.
    const Result r = runQuorlin({"-q", "-i", (out / "list.txt").string(), "-o", out.string(),
                                 "--filename-mask=%filename%.tga", "--report=" + report.string()});
    EXPECT_EQ(r.status, 1);
    std::vector<std::vector<std::string>> rows;
    std::istringstream text(readFile(report));
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], (dir / "in" / "a.tga").string());
    EXPECT_EQ(rows[0][1], (out / "a.tga").string());
    EXPECT_EQ(rows[0][2], "converted");
    // Columns 5 and 6 hold the size of the first SetUp image: width 8, and height 8 * 3 / 4 = 6.
    EXPECT_EQ(rows[0][5], "8");
    EXPECT_EQ(rows[0][6], "6");
    EXPECT_EQ(rows[1][2], "failed");
    EXPECT_EQ(rows[1][3], "cannot be loaded");
    EXPECT_EQ(rows[2][2], "failed");
    EXPECT_EQ(rows[2][3], "refused as the input itself");
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 7u);
}

TEST_F(Batch, CollisionGuard) {
    fs::create_directories(dir / "two" / "a");
    fs::create_directories(dir / "two" / "b");
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "two" / "a" / "x.tga"));
    ASSERT_TRUE(writeTarga(quadrants(16, 12, 24), dir / "two" / "b" / "x.tga"));
    // With --no-subfolders, both x.tga files map to x.jpg. a is 8 wide and b is 16, so the width
    // of x.jpg tells which input it holds. overwrite leaves b's picture and skip leaves a's.
    // rename keeps a's in x.jpg and adds x (2).jpg. FAIL ends with status 2 and writes nothing.
    struct Case {
        const char* onExist;
        int status;
        std::vector<std::string> lines;
        std::vector<fs::path> files;
        unsigned xWidth; // width of x.jpg: whose file it holds
    } cases[] = {
        {"overwrite", 0, {}, {"x.jpg"}, 16},
        {"skip", 0, {}, {"x.jpg"}, 8},
        {"rename", 0, {}, {"x (2).jpg", "x.jpg"}, 8},
        {"FAIL", 2, {"Error: Output name collision"}, {}, 0},
    };
    for (const Case& c : cases) {
        const fs::path out = outFolder(std::string("out-") + c.onExist);
        const Result r = runQuorlin({"-q", "-i", (dir / "two").string(), "-o", out.string(),
                                     "--no-subfolders", std::string("--on-exist=") + c.onExist});
        EXPECT_EQ(r.status, c.status) << c.onExist;
        EXPECT_EQ(linesOf(r), c.lines) << c.onExist;
        EXPECT_EQ(filesBelow(out), c.files) << c.onExist;
        if (c.xWidth != 0) {
            const Bitmap x = loadJpeg(out / "x.jpg");
            ASSERT_TRUE(x);
            EXPECT_EQ(FreeImage_GetWidth(x.get()), c.xWidth) << c.onExist;
        }
    }
    // Debug mode names the shared output; an unknown word is an error.
    const Result d = runQuorlin({"-d", "-q", "--dry-run", "-i", (dir / "two").string(), "--no-subfolders"});
    const auto lines = linesOf(d);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Same output name for 2 files: " + (dir / "two").string() + "/x.jpg"),
              lines.end());
    EXPECT_EQ(linesOf(runQuorlin({"-i", "x.tga", "--on-exist=sometimes"})),
              std::vector<std::string>{"Error: Invalid on-exist value"});
    EXPECT_EQ(linesOf(runQuorlin({"-i", "x.tga", "--jobs=0"})),
              std::vector<std::string>{"Error: Invalid jobs value"});
}

TEST_F(Batch, LiveProgressOnlyOnATerminal) {
    const fs::path out = outFolder("out");
    // Piped, the run writes nothing to the error stream.
    const Result piped = runQuorlin({"-i", (dir / "in").string(), "-o", out.string()});
    EXPECT_EQ(piped.err, "");
    Options tty;
    tty.terminal = true;
    const Result shown = runQuorlin({"-i", (dir / "in").string(), "-o", out.string(), "--jobs=1"}, tty);
    // On a terminal, the progress line in the standard output shows a file count and a files/s
    // rate.
    EXPECT_NE(shown.out.find(" files, "), std::string::npos);
    EXPECT_NE(shown.out.find(" files/s, "), std::string::npos);
    // The line is cleared before the summary.
    const std::size_t cleared = shown.out.rfind("\r\x1b[K");
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_LT(cleared, shown.out.find("Conversion complete"));
    // -q suppresses the progress line even on a terminal.
    const Result quiet = runQuorlin({"-q", "-i", (dir / "in").string(), "-o", out.string()}, tty);
    EXPECT_EQ(quiet.out.find("files/s"), std::string::npos);
}

} // namespace
} // namespace quorlin::test
