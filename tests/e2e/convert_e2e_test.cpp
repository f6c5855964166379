// Conversion runs of the real binary on real files: what is written, what is printed, and the
// exit status.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

// With -q a successful run prints nothing. The output folder mirrors the input's subfolders, and
// filesBelow returns sorted relative paths of regular files, so the expected list is written in
// sorted order.
TEST(Convert, SampleImagesKeepTheirFolderTree) {
    TempFolder out;
    const Result r = runQuorlin({"-q", "-i", QUORLIN_EXAMPLES, "-o", out.path().string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const std::vector<fs::path> expected = {"alpha-32bit.jpg", "flat-24bit.jpg", "grey-8bit.jpg",
                                            "nested/colormap-8bit.jpg", "nested/deeper/rle-24bit.jpg"};
    EXPECT_EQ(filesBelow(out.path()), expected);
    // Flat colour blocks survive the encoder within a small tolerance, whatever the Targa variant.
    const Rgb topLeft{220, 40, 40}, topRight{40, 180, 60}, bottomLeft{40, 80, 220};
    // grey-8bit.jpg is left out here because the 24-bit check would fail for it; its depth is
    // checked on its own below. The sample points lie well away from the middle lines of the 96×64
    // image: columns 10 and 85 against 48, and rows 5 and 40 against 32.
    for (const char* name :
         {"alpha-32bit.jpg", "flat-24bit.jpg", "nested/colormap-8bit.jpg", "nested/deeper/rle-24bit.jpg"}) {
        const Bitmap jpg = loadJpeg(out / name);
        ASSERT_TRUE(jpg) << name;
        EXPECT_EQ(FreeImage_GetWidth(jpg.get()), 96u);
        EXPECT_EQ(FreeImage_GetHeight(jpg.get()), 64u);
        EXPECT_EQ(FreeImage_GetBPP(jpg.get()), 24u) << name;
        EXPECT_TRUE(near(pixelAt(jpg.get(), 10, 5), topLeft, 6)) << name;
        EXPECT_TRUE(near(pixelAt(jpg.get(), 85, 5), topRight, 6)) << name;
        EXPECT_TRUE(near(pixelAt(jpg.get(), 10, 40), bottomLeft, 6)) << name;
    }
    // An 8-bit grey source stays an 8-bit (grey) JPEG in automatic depth.
    const Bitmap grey = loadJpeg(out / "grey-8bit.jpg");
    ASSERT_TRUE(grey);
    EXPECT_EQ(FreeImage_GetBPP(grey.get()), 8u);
}

// With -d each file prints three lines: Processing, Saving As, and OK or Not OK. The expected
// order a.TGA, b.tga, c.tga shows the files are taken by sorted name and that an upper-case
// extension is still picked up. c.tga holds no image, so it fails and makes the status 1.
TEST(Convert, DebugRunPrintsEveryFileInOrder) {
    TempFolder dir;
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "b.tga"));
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "a.TGA"));
    std::ofstream(dir / "c.tga") << "junk";
    const Result r = runQuorlin(
        {"-d", "-q", "-i", dir.path().string(), "--filename-mask=%n%_%filename%.%ext%", "--no-subfolders"});
    const std::vector<std::string> lines = linesOf(r);
    // The printed paths join the folder and the file name with "/", so the prefix carries it.
    const std::string d = dir.path().string() + "/";
    // Only the last nine lines, three per file, are compared; anything printed before them is
    // ignored.
    const std::vector<std::string> tail(lines.end() - 9, lines.end());
    const std::vector<std::string> expected = {
        "Processing: " + d + "a.TGA", "Saving As: " + d + "00001_a.jpg", "OK",
        "Processing: " + d + "b.tga", "Saving As: " + d + "00002_b.jpg", "OK",
        "Processing: " + d + "c.tga", "Saving As: " + d + "00002_b.jpg", "Not OK",
    };
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(r.status, 1);
}

// The mask "%filename%.tga" makes the output path the input's own path. The run must then report
// Not OK and end with "Conversion stopped" and status 1, leaving the source bytes and the folder's
// file list as they were.
TEST(Convert, TheInputFileIsNeverOverwritten) {
    TempFolder dir;
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "a.tga"));
    const std::string before = readFile(dir / "a.tga");
    const Result r =
        runQuorlin({"-d", "-q", "-i", (dir / "a.tga").string(), "--filename-mask=%filename%.tga"});
    const std::vector<std::string> lines = linesOf(r);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Not OK");
    EXPECT_EQ(lines.back(), "Conversion stopped");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir / "a.tga"), before);
    EXPECT_EQ(filesBelow(dir.path()), std::vector<fs::path>{"a.tga"});
}

// A folder already named a.jpg makes the save fail. filesBelow lists only regular files, so the
// check also shows that no temporary or partial file is left beside the source.
TEST(Convert, AFailedSaveLeavesNoPartialFile) {
    TempFolder dir;
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "a.tga"));
    fs::create_directory(dir / "a.jpg"); // the output name is taken by a folder
    const Result r = runQuorlin({"-q", "-i", (dir / "a.tga").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r), std::vector<std::string>{"Conversion stopped"});
    EXPECT_EQ(filesBelow(dir.path()), std::vector<fs::path>{"a.tga"});
    // A mask naming a missing folder fails the same way.
    const Result r2 =
        runQuorlin({"-q", "-i", (dir / "a.tga").string(), "--filename-mask=no/%filename%.%ext%"});
    EXPECT_EQ(r2.status, 1);
    EXPECT_EQ(filesBelow(dir.path()), std::vector<fs::path>{"a.tga"});
}

TEST(Convert, ExistingOutputIsReplaced) {
    TempFolder dir;
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "a.tga"));
    // "old" is not a JPEG, so loadJpeg succeeding shows the content was replaced rather than kept.
    std::ofstream(dir / "a.jpg") << "old";
    ::chmod((dir / "a.jpg").c_str(), 0600);
    EXPECT_EQ(runQuorlin({"-q", "-i", (dir / "a.tga").string()}).status, 0);
    EXPECT_TRUE(loadJpeg(dir / "a.jpg"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.jpg").c_str(), &st), 0);
    // The umask can only be read by setting it. Setting 0 and restoring the returned value reads
    // it without changing it for later steps.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(Convert, RelativeFoldersFollowTheCurrentDirectory) {
    TempFolder dir;
    fs::create_directories(dir / "in" / "sub");
    fs::create_directory(dir / "out");
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "in" / "sub" / "a.tga"));
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "b.tga"));
    Options here;
    here.cwd = dir.path().string();
    // here.cwd makes the child change into dir before exec, so "in" and "./out" resolve below it,
    // and the subfolder sub is recreated under out.
    EXPECT_EQ(runQuorlin({"-q", "-i", "in", "-o", "./out"}, here).status, 0);
    EXPECT_TRUE(fs::exists(dir / "out" / "sub" / "a.jpg"));
    // A bare file name is read from and written to the current directory.
    EXPECT_EQ(runQuorlin({"-q", "-i", "b.tga"}, here).status, 0);
    EXPECT_TRUE(fs::exists(dir / "b.jpg"));
    // From dir, "../in" names a folder in dir's parent, which this test never creates. The run is
    // rejected with status 2 and the folder error.
    const Result up = runQuorlin({"-q", "-i", "../in"}, here);
    EXPECT_EQ(up.status, 2);
    EXPECT_EQ(linesOf(up), std::vector<std::string>{"Error: Incorrect input folder"});
}

// A path ending in a dot has an (empty) extension, so it names a file; a folder there has no size.
TEST(Convert, PathsEndingInADotAreFiles) {
    TempFolder dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "shots.");
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "in" / "a.tga"));
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "shots." / "b.tga"));
    Options here;
    here.cwd = (dir / "in").string();
    // From dir/in, "..", "./.." and "../in/.." all name dir itself, and dir/"shots." is a real
    // folder. Each one ends in a dot and must be rejected as an invalid input file, so neither
    // folder's Targa is converted.
    for (const std::string& input :
         std::vector<std::string>{"..", "./..", "../in/..", (dir / "shots.").string()}) {
        const Result r = runQuorlin({"-q", "-i", input}, here);
        EXPECT_EQ(r.status, 2) << input;
        EXPECT_EQ(linesOf(r), std::vector<std::string>{"Error: Invalid input file"}) << input;
    }
    EXPECT_FALSE(fs::exists(dir / "shots." / "b.jpg"));
    EXPECT_FALSE(fs::exists(dir / "in" / "a.jpg"));
}

TEST(Convert, FileTimestamps) {
    TempFolder dir;
    ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "a.tga"));
    // UTIME_OMIT in the first entry leaves the access time alone, so only the modification time is
    // set, to 1500000000 seconds.
    timespec old[2] = {{0, UTIME_OMIT}, {1500000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.tga").c_str(), old, 0), 0);
    // Only whole seconds are compared. If stat fails, st stays zeroed and the lambda returns 0,
    // which fails the check.
    auto mtime = [](const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mtim.tv_sec;
    };
    EXPECT_EQ(runQuorlin({"-q", "-i", (dir / "a.tga").string(), "--file-timestamp=original"}).status, 0);
    EXPECT_EQ(mtime(dir / "a.jpg"), 1500000000);
    // A custom date is local wall-clock time: with TZ at UTC+2 it is two hours earlier in real time.
    Options tz;
    // In a POSIX TZ string the offset sign is inverted, so "EET-2" means two hours ahead of UTC.
    tz.env = {"TZ=EET-2"};
    EXPECT_EQ(runQuorlin({"-q", "-i", (dir / "a.tga").string(), "--file-timestamp=CUSTOM",
                          "--file-timestamp-custom=1600000000"},
                         tz)
                  .status,
              0);
    // 1600000000 read as UTC+2 wall-clock time equals 1600000000 − 7200 seconds of real time.
    EXPECT_EQ(mtime(dir / "a.jpg"), 1600000000 - 7200);
}

// The progress and summary lines follow the locale (LC_ALL, then LC_MESSAGES, then LANG), English
// for C and for a language without a file; help and "Error: ..." lines stay English.
TEST(Convert, SummaryLinesFollowTheLocale) {
    struct Case {
        std::vector<std::string> env;
        std::vector<std::string> lines; // the run's last three lines
    };
    const std::vector<std::string> english = {"Converting...", "Conversion complete",
                                              "Files converted: 1 of 1"};
    const std::vector<std::string> german = {"Wird konvertiert...", "Konvertierung abgeschlossen",
                                             "Konvertierte Dateien: 1 von 1"};
    // The cases cover precedence and fallback. LC_ALL=C or POSIX overrides a German LANG,
    // LC_MESSAGES overrides LANG, Italian is expected in English, and a LANG shaped like a path
    // also gives English.
    const std::vector<Case> cases = {
        {{"LANG=de_DE.UTF-8"}, german},
        {{"LANG=C"}, english},
        {{"LANG=de_DE.UTF-8", "LC_ALL=C"}, english},
        {{"LANG=de_DE.UTF-8", "LC_ALL=POSIX"}, english},
        {{"LANG=de_DE.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"},
         {"Conversion...",
          "Conversion termin\xC3\xA9"
          "e",
          "Fichiers convertis: 1 sur 1"}},
        {{"LANG=pt_BR.UTF-8"},
         {"Convertendo...",
          "Convers\xC3\xA3o conclu\xC3\xAD"
          "da",
          "Arquivos convertidos: 1 de 1"}},
        {{"LANG=it_IT.UTF-8"}, english},
        {{"LANG=../../../etc/de"}, english},
    };
    for (const Case& c : cases) {
        TempFolder out;
        Options options;
        options.env = c.env;
        const Result r = runQuorlin(
            {"-i", std::string(QUORLIN_EXAMPLES) + "/flat-24bit.tga", "-o", out.path().string()}, options);
        EXPECT_EQ(r.status, 0) << c.env.front();
        const std::vector<std::string> lines = linesOf(r);
        ASSERT_GE(lines.size(), 3u) << c.env.front();
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), c.lines) << c.env.back();
    }
    Options germanRun;
    germanRun.env = {"LANG=de_DE.UTF-8"};
    // Even under a German locale, the "Error: ..." line stays English.
    const Result failed = runQuorlin({"-i", "/nonexistent/a.tga"}, germanRun);
    EXPECT_EQ(linesOf(failed).back(), "Error: Invalid input file");
    // The help output is compared byte for byte with a run under the default C locale.
    EXPECT_EQ(runQuorlin({"--help"}, germanRun).out, runQuorlin({"--help"}).out);
}

} // namespace
} // namespace quorlin::test
