#include "input/input_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorlin {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

struct Row {
    std::string path;
    std::string relativeSubfolder;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.path << ", \"" << r.relativeSubfolder << "\"}";
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quorlin-input-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl + "/";
        run.consoleRun = true;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Entries with the temporary folder cut off their paths, in list order.
    std::vector<Row> rows() const {
        std::vector<Row> out;
        for (const InputEntry& e : list.entries())
            out.push_back(
                {e.path.starts_with(dir) ? e.path.substr(dir.size()) : e.path, e.relativeSubfolder});
        return out;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const Row& r : rows())
            out.push_back(r.path);
        return out;
    }

    ProgressState::Snapshot importFolder() {
        runWorkerHere(progress, [&](ProgressState& p) { list.importFolder(run, p); });
        return progress.snapshot();
    }
    ProgressState::Snapshot importList(const std::string& listFile) {
        run.inputPath = listFile;
        runWorkerHere(progress, [&](ProgressState& p) { list.importList(run, p); });
        return progress.snapshot();
    }

    std::string dir; // ends in "/"
    RunState run;
    ProgressState progress;
    InputList list;
};

TEST_F(InputTest, AdmissionTakesNonEmptyRegularFilesWithAcceptedExtensionsOnce) {
    writeFile(dir + "a.TGA", "x");
    writeFile(dir + "A.tga", "x");
    writeFile(dir + "empty.tga", "");
    writeFile(dir + "picture.targa", "x");
    writeFile(dir + "readme.txt", "x");
    writeFile(dir + "photo.jpg", "x");
    writeFile(dir + ".tga", "x");
    fs::create_directory(dir + "x.tga");
    ASSERT_EQ(::mkfifo((dir + "f.tga").c_str(), 0600), 0);
    fs::create_symlink(dir + "a.TGA", dir + "link.tga");
    fs::create_directory_symlink(dir + "x.tga", dir + "folderlink.tga");

    struct Case {
        std::string name;
        bool admitted;
        std::string_view why;
    };
    const std::vector<Case> cases = {
        {"a.TGA", true, "a file with an accepted extension in upper case"},
        {"a.TGA", false, "the exact path is listed already"},
        {"A.tga", true, "paths compare with case"},
        {"empty.tga", false, "an empty file"},
        {"picture.targa", true, "the second extension of the format"},
        {"readme.txt", false, "not an image extension"},
        {"photo.jpg", false, "not an input format"},
        {".tga", false, "the dot starts the name, so there is no extension"},
        {"x.tga", false, "a folder"},
        {"f.tga", false, "a FIFO, refused without opening it"},
        {"link.tga", true, "a symbolic link to a file"},
        {"folderlink.tga", false, "a symbolic link to a folder"},
        {"missing.tga", false, "no such file"},
    };
    run.consoleRun = false;
    run.inputFolder = dir;
    std::vector<std::string> hooked;
    list.setAdmitHook([&](const std::string& path, RunState&) { hooked.push_back(path); });
    for (const Case& c : cases)
        EXPECT_EQ(list.addInputFile(dir + c.name, run), c.admitted) << c.name << ": " << c.why;
    EXPECT_FALSE(list.addInputFile("", run));

    const std::vector<Row> expected = {{"a.TGA", ""}, {"A.tga", ""}, {"picture.targa", ""}, {"link.tga", ""}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(hooked, (std::vector<std::string>{dir + "a.TGA", dir + "A.tga", dir + "picture.targa",
                                                dir + "link.tga"}));

    // A console run leaves the window alone.
    run.consoleRun = true;
    writeFile(dir + "b.tga", "x");
    EXPECT_TRUE(list.addInputFile(dir + "b.tga", run));
    EXPECT_EQ(hooked.size(), 4u);
}

TEST(RelativeSubfolder, FolderPartBelowTheBase) {
    struct Case {
        std::string_view path, base, expected;
    };
    const std::vector<Case> cases = {
        {"/in/2019/May/a.tga", "/in/", "2019/May/"},
        {"/in/a.tga", "/in/", ""},
        {"/out/a.tga", "/in/", ""},
        {"/IN/sub/a.tga", "/in/", ""},       // case-sensitive
        {"/data/in/a.tga", "/in/", ""},      // the base text elsewhere is not "below the base"
        {"/in/x/in/a.tga", "/in/", "x/in/"}, // only the leading base goes
        {"/home/me/a.tga", "/", "home/me/"}, // the root folder as base keeps its separators
        {"/in/sub\\a.tga", "/in/", "sub\\"}, // a backslash ends the folder part too
        {"a.tga", "/in/", ""},
        {"", "/in/", ""},
        {"/in/sub/a.tga", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeSubfolder(c.path, c.base), c.expected) << c.path << " " << c.base;
}

TEST_F(InputTest, FolderImportTakesTheWholeTreeAndCountsTopLevelEntries) {
    writeFile(dir + "in/1.tga", "x");
    writeFile(dir + "in/sub/2.tga", "x");
    writeFile(dir + "in/sub/deep/3.tga", "x");
    writeFile(dir + "in/sub/deep/notes.txt", "x");
    run.inputFolder = dir + "in/";

    const auto snap = importFolder();
    const std::vector<Row> expected = {
        {"in/1.tga", ""}, {"in/sub/2.tga", "sub/"}, {"in/sub/deep/3.tga", "sub/deep/"}};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(snap.progressIndex, 2);
    EXPECT_EQ(snap.resultCount, 3);
    EXPECT_EQ(snap.currentItem, "");

    // An unreadable input folder adds nothing.
    run.inputFolder = dir + "missing/";
    EXPECT_EQ(importFolder().resultCount, 0);
}

TEST_F(InputTest, FolderTreeIsTakenInNameOrderAndDoesNotFollowFolderLinks) {
    // Created out of order, so that a listing in creation or hash order shows up.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("f" + std::to_string((i * 17) % 40 + 10) + ".tga");
    for (const std::string& n : names)
        writeFile(dir + "t/" + n, "x");
    writeFile(dir + "t/a0/z.tga", "x");
    writeFile(dir + "t/a.tga", "x");
    writeFile(dir + "t/C.tga", "x");
    fs::create_directory_symlink(dir + "t", dir + "t/loop");
    fs::create_directory_symlink("..", dir + "t/a0/up");
    fs::create_symlink(dir + "t/a.tga", dir + "t/z-link.tga");

    EXPECT_EQ(list.addFolderTree(dir + "t/", run), 44);
    std::vector<Row> expected = {{"t/C.tga", ""}, {"t/a.tga", ""}, {"t/a0/z.tga", ""}};
    for (int i = 10; i < 50; ++i)
        expected.push_back({"t/f" + std::to_string(i) + ".tga", ""});
    expected.push_back({"t/z-link.tga", ""});
    EXPECT_EQ(rows(), expected);

    // A second pass finds only duplicates; a folder without its separator is read the same way.
    EXPECT_EQ(list.addFolderTree(dir + "t", run), 0);
    EXPECT_EQ(list.addFolderTree(dir + "missing/", run), 0);
}

TEST_F(InputTest, ListImportReadingRules) {
    writeFile(dir + "in/a.tga", "x");
    writeFile(dir + "in/sub/b.tga", "x");
    writeFile(dir + "in/sub/c.txt", "x");
    writeFile(dir + "in/sub/deep/d.tga", "x");
    const std::string a = dir + "in/a.tga";
    const std::string sub = dir + "in/sub";

    struct Case {
        std::string label;
        std::string content;
        std::vector<std::string> admitted; // below dir, in order
        int progressIndex;
    };
    const std::vector<Case> cases = {
        {"blanks, empty line, missing path, folder without line end",
         "\xEF\xBB\xBF  " + a + " \t\r\n\r\n" + dir + "missing.tga\n" + sub,
         {"in/a.tga", "in/sub/b.tga", "in/sub/deep/d.tga"},
         2},
        {"LF line ends, folder with its separator",
         sub + "/\n" + a + "\n",
         {"in/sub/b.tga", "in/sub/deep/d.tga", "in/a.tga"},
         2},
        {"a line far longer than one read",
         std::string(1 << 20, 'x') + "\n" + std::string(1000, ' ') + a,
         {"in/a.tga"},
         1},
        {"the same path twice", a + "\r\n" + a + "\r\n", {"in/a.tga"}, 2},
        {"a lone CR stays in the line", a + "\r" + a + "\n", {}, 0},
        {"empty file", "", {}, 0},
        {"only a mark", "\xEF\xBB\xBF", {}, 0},
    };
    run.inputFolder = dir + "in/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        list.clear();
        writeFile(dir + "list.txt", c.content);
        const auto snap = importList(dir + "list.txt");
        EXPECT_EQ(paths(), c.admitted);
        EXPECT_EQ(snap.progressIndex, c.progressIndex);
        EXPECT_EQ(snap.resultCount, static_cast<int>(c.admitted.size()));
    }

    // Relative subfolders are taken against the input folder as it stands.
    list.clear();
    writeFile(dir + "list.txt", sub + "\n");
    importList(dir + "list.txt");
    EXPECT_EQ(rows(), (std::vector<Row>{{"in/sub/b.tga", "sub/"}, {"in/sub/deep/d.tga", "sub/deep/"}}));
}

// The UTF-16 of text, little or big endian, after its byte-order mark.
std::string utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        const auto lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        bytes += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A list in UTF-16 is read as UTF-16, whatever its byte order and wherever a block cuts a code
// unit or a surrogate pair; it is never read as UTF-8 (a first line "/\0t\0m\0p..." cut at its
// NUL to "/" would import the whole file system).
TEST_F(InputTest, ListsWithAUtf16MarkAreReadAsUtf16) {
    const std::string name = "h\xC3\xA9 \xF0\x9F\x98\x80.tga"; // "hé 😀.tga"
    writeFile(dir + "in/a.tga", "x");
    writeFile(dir + "in/" + name, "x");
    writeFile(dir + "in/sub/b.tga", "x");
    const std::u16string first = widen(dir + "in/a.tga\r\n");
    const std::u16string lines = first + widen(dir) + u"in/h\u00E9 \U0001F600.tga\n" + widen(dir + "in/sub");
    // Empty lines before the first path put the emoji's pair across the end of the first 64 KiB read:
    // its high half is the read's last code unit, after the mark's 2 bytes and 32766 units.
    const std::size_t before = first.size() + widen(dir).size() + 6; // "in/hé " up to the pair
    const std::u16string padded = std::u16string(32766 - before, u'\n') + lines;
    const std::vector<std::string> all = {"in/a.tga", "in/" + name, "in/sub/b.tga"};
    struct Case {
        std::string label;
        std::string bytes;
        std::vector<std::string> admitted;
    };
    const std::vector<Case> cases = {
        {"little endian", utf16(lines, true), all},
        {"big endian", utf16(lines, false), all},
        {"a surrogate pair across two reads", utf16(padded, true), all},
        {"a lone surrogate and half a code unit at the end",
         utf16(widen(dir + "in/a.tga\n") + u"\xD800", true) + "x",
         {"in/a.tga"}},
    };
    run.inputFolder = dir + "in/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        list.clear();
        writeFile(dir + "utf16.txt", c.bytes);
        const auto snap = importList(dir + "utf16.txt");
        EXPECT_EQ(paths(), c.admitted);
        EXPECT_EQ(snap.resultCount, static_cast<int>(c.admitted.size()));
        EXPECT_EQ(snap.skipped, 0);
    }
}

TEST_F(InputTest, ListFilesThatAreNoRegularFilesAddNothing) {
    ASSERT_EQ(::mkfifo((dir + "fifo.txt").c_str(), 0600), 0);
    fs::create_directory(dir + "folder.txt");
    for (const char* name : {"fifo.txt", "folder.txt", "missing.txt"}) {
        const auto snap = importList(dir + name);
        EXPECT_EQ(snap.progressIndex, 0) << name;
        EXPECT_EQ(snap.resultCount, 0) << name;
    }
    EXPECT_TRUE(list.empty());
}

// A path the system would refuse as too long is no path: the line is skipped and counted, the
// next line read, and a line without end costs no more memory than a short one.
TEST_F(InputTest, OverlongListLinesAreCountedAndSkippedInBoundedMemory) {
    writeFile(dir + "in/a.tga", "x");
    const std::string a = dir + "in/a.tga";
    const std::string tooLong = "/" + std::string(PATH_MAX, 'x') + ".tga";
    writeFile(dir + "list.txt", tooLong + "\n" + a + "\r\n  " + std::string(PATH_MAX - 1, 'y') + "\n" +
                                    std::string(5 * PATH_MAX, 'z'));
    const auto snap = importList(dir + "list.txt");
    EXPECT_EQ(paths(), std::vector<std::string>{"in/a.tga"});
    EXPECT_EQ(snap.skipped, 2) << "the first and the last line (no line end) reach PATH_MAX, the third not";
    EXPECT_EQ(snap.resultCount, 1);

    // 1 GiB without a line feed (a sparse file), then a path, under a memory limit far below it.
    const std::string huge = dir + "huge.txt";
    writeFile(huge, "");
    ASSERT_EQ(::truncate(huge.c_str(), std::int64_t{1} << 30), 0);
    {
        std::ofstream out(huge, std::ios::binary | std::ios::app);
        out << "\n" << a << "\n";
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(3);
        list.clear();
        const auto got = importList(huge);
        ::_exit(got.failed ? 4 : got.skipped == 1 && got.resultCount == 1 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the import died under the memory limit";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no limit, 4: the import failed, 5: wrong counts";
}

TEST_F(InputTest, StopRequestStopsInsideAFolderAsBetweenLines) {
    writeFile(dir + "in/a/1.tga", "x");
    writeFile(dir + "in/a/2.tga", "x");
    writeFile(dir + "in/a/b/3.tga", "x");
    writeFile(dir + "in/b.tga", "x");
    writeFile(dir + "list.txt", dir + "in/a\n" + dir + "in/b.tga\n");
    run.consoleRun = false;
    run.inputFolder = dir + "in/";
    // The first admission asks the worker to stop, as the progress window's break does: a large
    // subfolder is not read to its end.
    list.setAdmitHook([&](const std::string&, RunState&) { progress.requestStop(); });

    const std::vector<std::string> expected = {"in/a/1.tga"};
    for (bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "list import" : "folder import");
        list.clear();
        const auto snap = fromList ? importList(dir + "list.txt") : importFolder();
        EXPECT_EQ(paths(), expected);
        EXPECT_EQ(snap.progressIndex, 1);
        EXPECT_EQ(snap.resultCount, 1);
    }
}

// Makes a folder in an open folder and returns it, open.
int makeFolderAt(int parent, const std::string& name) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0) return -1;
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool writeFileAt(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, "x", 1) == 1;
    ::close(fd);
    return written;
}

// Removes what a folder holds through descriptors: paths below it may be too long to name.
void emptyFolderAt(int folder) {
    DIR* listing = ::fdopendir(::dup(folder));
    if (listing == nullptr) return;
    while (const dirent* e = ::readdir(listing)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const int sub = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            emptyFolderAt(sub);
            ::close(sub);
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

// Entries whose paths reach PATH_MAX cannot be taken; they are counted, not left out in silence.
TEST_F(InputTest, EntriesTooDeepForTheSystemAreCounted) {
    const int top = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    std::string path = dir + "in/";
    int folder = makeFolderAt(top, "in");
    ASSERT_GE(folder, 0);
    ASSERT_TRUE(writeFileAt(folder, "a.tga"));
    const std::string level(100, 'd');
    while (path.size() + level.size() + 1 < PATH_MAX - 60) {
        const int next = makeFolderAt(folder, level);
        ASSERT_GE(next, 0);
        ::close(folder);
        folder = next;
        path += level + "/";
    }
    // The deepest folder: a file that fits, an input and a folder that do not, and a file too
    // long that would be no input anyway.
    const std::size_t room = PATH_MAX - path.size();
    ASSERT_TRUE(writeFileAt(folder, "x.tga"));
    ASSERT_TRUE(writeFileAt(folder, std::string(room - 4, 'f') + ".tga"));
    ASSERT_TRUE(writeFileAt(folder, std::string(room - 4, 'f') + ".txt"));
    const int beyond = makeFolderAt(folder, std::string(room - 1, 'g'));
    ASSERT_GE(beyond, 0);
    ASSERT_TRUE(writeFileAt(beyond, "y.tga"));
    ::close(beyond);
    ::close(folder);

    run.inputFolder = dir + "in/";
    writeFile(dir + "list.txt", dir + "in\n");
    for (bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "list import" : "folder import");
        list.clear();
        const auto snap = fromList ? importList(dir + "list.txt") : importFolder();
        EXPECT_EQ(paths(), (std::vector<std::string>{"in/a.tga", path.substr(dir.size()) + "x.tga"}));
        EXPECT_EQ(snap.skipped, 2);
    }
    emptyFolderAt(top);
    ::close(top);
}

TEST_F(InputTest, RemoveKeepsTheOrderOfAddingAndClearForgetsEverything) {
    for (const char* n : {"1.tga", "2.tga", "3.tga", "4.tga", "5.tga"})
        writeFile(dir + n, "x");
    for (const char* n : {"1.tga", "2.tga", "3.tga", "4.tga", "5.tga"})
        ASSERT_TRUE(list.addInputFile(dir + n, run));

    EXPECT_TRUE(list.remove(dir + "2.tga"));
    EXPECT_FALSE(list.remove(dir + "2.tga"));
    EXPECT_FALSE(list.remove(dir + "3.TGA")); // exact path only
    const std::vector<std::string> several = {dir + "1.tga", dir + "4.tga", dir + "missing.tga",
                                              dir + "1.tga"};
    EXPECT_EQ(list.remove(several), 2u);
    EXPECT_EQ(rows(), (std::vector<Row>{{"3.tga", ""}, {"5.tga", ""}}));

    // A removed path can be added again and goes to the end; the index follows the moves.
    EXPECT_TRUE(list.addInputFile(dir + "2.tga", run));
    EXPECT_FALSE(list.addInputFile(dir + "5.tga", run));
    EXPECT_TRUE(list.remove(dir + "3.tga"));
    EXPECT_TRUE(list.remove(dir + "2.tga"));
    EXPECT_EQ(rows(), (std::vector<Row>{{"5.tga", ""}}));

    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_FALSE(list.contains(dir + "5.tga"));
    EXPECT_TRUE(list.addInputFile(dir + "5.tga", run));
}

} // namespace
} // namespace quorlin
