#include "input/input_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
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
         std::string(1 << 20, 'x') + "\n" + std::string(100000, ' ') + a,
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

TEST_F(InputTest, ListFilesThatCannotBeReadAsUtf8ListsAddNothing) {
    writeFile(dir + "in/a.tga", "x");
    // UTF-16 with a mark: read as UTF-8 the first line is "/\0t\0m\0p..." and must not be cut
    // at its first NUL to "/", which would import the whole file system.
    std::string utf16 = "\xFF\xFE";
    for (char c : dir + "in/a.tga\r\n" + dir + "in\r\n")
        utf16 += std::string{c, '\0'};
    writeFile(dir + "utf16.txt", utf16);
    EXPECT_EQ(importList(dir + "utf16.txt").progressIndex, 0);

    ASSERT_EQ(::mkfifo((dir + "fifo.txt").c_str(), 0600), 0);
    fs::create_directory(dir + "folder.txt");
    for (const char* name : {"fifo.txt", "folder.txt", "missing.txt"}) {
        const auto snap = importList(dir + name);
        EXPECT_EQ(snap.progressIndex, 0) << name;
        EXPECT_EQ(snap.resultCount, 0) << name;
    }
    EXPECT_TRUE(list.empty());
}

TEST_F(InputTest, StopRequestFinishesTheEnteredSubtreeOnly) {
    writeFile(dir + "in/a/1.tga", "x");
    writeFile(dir + "in/a/2.tga", "x");
    writeFile(dir + "in/b.tga", "x");
    writeFile(dir + "list.txt", dir + "in/a\n" + dir + "in/b.tga\n");
    run.consoleRun = false;
    run.inputFolder = dir + "in/";
    // The first admission asks the worker to stop, as the progress window's break does.
    list.setAdmitHook([&](const std::string&, RunState&) { progress.requestStop(); });

    const std::vector<std::string> expected = {"in/a/1.tga", "in/a/2.tga"};
    for (bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "list import" : "folder import");
        list.clear();
        const auto snap = fromList ? importList(dir + "list.txt") : importFolder();
        EXPECT_EQ(paths(), expected);
        EXPECT_EQ(snap.progressIndex, 1);
        EXPECT_EQ(snap.resultCount, 2);
    }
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
