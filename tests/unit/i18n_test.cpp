/*
 * Tests the text table: the built-in English groups, lookups that ignore case and miss exactly,
 * concurrent reads, and language files laid over the built-in texts. The language files come in
 * UTF-8 with and without a byte-order mark, in Latin-1 and with escaped line breaks, and the tests
 * also cover unopenable files and reloading. loadedTable loads a table, optionally from a file,
 * and expects the load to report success. The LanguageFile fixture gives each test its own
 * temporary folder and writes raw bytes into lang.ini there. The last test covers fillMessage,
 * which fills %s1% to %s4% placeholders.
 */
#include "i18n/texts.h"
#include "settings/product.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quorlin {
namespace {

// An empty path loads the built-in texts only. EXPECT is used rather than ASSERT because gtest's
// fatal assertions need a void function.
TextTable loadedTable(const std::filesystem::path& languageFile = {}) {
    TextTable table;
    EXPECT_TRUE(table.load(languageFile));
    return table;
}

// Order and entry count are both pinned, so adding or removing a built-in entry means changing
// this list. The counts total 381.
TEST(BuiltinTexts, GroupsInOrderWithTheirEntryCounts) {
    struct Expected {
        std::string_view name;
        std::size_t entries;
    };
    const std::vector<Expected> expected = {
        {"Menu", 28}, {"General", 11},         {"Msg", 75},      {"Dialog", 30},  {"Preferences", 214},
        {"About", 3}, {"Custom-Converter", 4}, {"Uninstall", 3}, {"Preview", 13},
    };
    const auto groups = builtinTexts();
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(groups[i].name, expected[i].name);
        EXPECT_EQ(groups[i].entries.size(), expected[i].entries) << expected[i].name;
    }
}

// The product title from product::kTitle must appear somewhere inside both update messages.
TEST(BuiltinTexts, ProductTextsNameTheProductTitle) {
    const TextTable table = loadedTable();
    for (std::string_view key : {"New Update Text", "No Update Text"})
        EXPECT_NE(table.lookup("Msg", key).find(product::kTitle), std::string_view::npos) << key;
}

// Shared by the lookup tests. In the miss cases the text stays empty, because kNoStringError is
// the expected value there.
struct LookupCase {
    std::string_view group;
    std::string_view key;
    std::string_view text;
};

// Texts come back exactly as stored, with "\r\n" and %s1% placeholders left in place for
// fillMessage.
TEST(TextTableLookup, ReturnsTheEnglishTexts) {
    const std::vector<LookupCase> cases = {
        {"Menu", "Select Input File", "Add Input File..."},
        {"Menu", "Custom Converter", "Find a File Converter..."},
        {"Menu", "About", "About..."},
        {"General", "Output Folder", "Output Folder:"},
        {"General", "Converting", "Converting..."},
        {"Msg", "Invalid output folder",
         "The following output folder is invalid or doesn't exist:\r\n%s1%\r\n\r\n"
         "Please, correct the output path and try again!"},
        {"Msg", "Progress", "(%s1%/%s2%)"},
        {"Msg", "Empty extensions", "Please, fill all required fields and try again!"},
        {"Dialog", "Import Input Files", "Import Input Files From A List"},
        {"Dialog", "Defaults", "Defaults"},
        {"Preferences", "Title", "Preferences..."},
        {"Preferences", "RGB48HS", "RGB 48-bit (HS)"},
        {"Preferences", "Strikeout", "Strikethrough"},
        {"Preferences", "Keep Subfolders", "Keep Subfolders:"},
        {"About", "Email", "E-mail:"},
        {"Custom-Converter", "Title", "Find a File Converter"},
        {"Uninstall", "Uninstall Text", "Full Uninstall - Visit Uninstall Center"},
        // Case is ignored in both parts.
        {"msg", "warning", "Warning"},
        {"CUSTOM-CONVERTER", "SEARCH", "Search"},
        {"pReFeReNcEs", "bspline", "B-Spline"},
        // A key that is a prefix of another key is found as itself, and the longer one too.
        {"Preferences", "Image", "Image:"},
        {"Preferences", "Image Width", "Image Width:"},
        {"Preferences", "Bold", "Bold"},
        {"Preferences", "Bold Italic", "Bold Italic"},
        // The same key in several groups gives each group's own text.
        {"General", "Output Format", "Output Format:"},
        {"Menu", "Select Input Files", "Add Input Files..."},
        {"Dialog", "Select Input Files", "Select Input Files"},
        {"About", "Title", "About..."},
        {"Uninstall", "Title", "Uninstall"},
        // Listed twice in its group.
        {"Preferences", "Medium", "Medium"},
    };
    const TextTable table = loadedTable();
    for (const LookupCase& c : cases)
        EXPECT_EQ(table.lookup(c.group, c.key), c.text) << c.group << "/" << c.key;
}

// "Medium" is listed twice in Preferences but lookup returns one text, so this only passes while
// both entries hold the same text.
TEST(TextTableLookup, FindsEveryBuiltinEntry) {
    const TextTable table = loadedTable();
    for (const TextGroup& group : builtinTexts())
        for (const TextEntry& entry : group.entries)
            EXPECT_EQ(table.lookup(group.name, entry.key), entry.text) << group.name << "/" << entry.key;
}

// Keys must match whole. A prefix, a trailing space, a longer word, an empty part, a key from
// another group, and a group with the key appended after a \x01 byte all miss.
TEST(TextTableLookup, MissingGroupOrKeyGivesTheErrorText) {
    const std::vector<LookupCase> cases = {
        {"Msg", "No such key", {}}, {"Nowhere", "Warning", {}}, {"Msg", "", {}},
        {"", "Warning", {}},        {"Msg", "Warn", {}},        {"Msg", "Warning ", {}},
        {"Msg", "Warnings", {}},    {"Menu", "Warning", {}},    {"Msg\x01Warning", "", {}},
    };
    const TextTable table = loadedTable();
    for (const LookupCase& c : cases)
        EXPECT_EQ(table.lookup(c.group, c.key), kNoStringError) << c.group << "/" << c.key;
    // A table that was never loaded answers every lookup with the error text.
    EXPECT_EQ(TextTable{}.lookup("Msg", "Warning"), kNoStringError);
}

// Four threads read the same const table 50 times over all entries. Each counts mismatches in its
// own slot, so no two threads write the same int.
TEST(TextTableLookup, ConcurrentLookupsAgree) {
    const TextTable table = loadedTable();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([&table, &mismatches, t] {
            for (int round = 0; round < 50; ++round)
                for (const TextGroup& group : builtinTexts())
                    for (const TextEntry& entry : group.entries)
                        if (table.lookup(group.name, entry.key) != entry.text) ++mismatches[t];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}

class LanguageFile : public ::testing::Test {
protected:
    // The folder name carries the test name, so tests do not share files, and remove_all clears
    // anything an earlier run left behind.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / (std::string("quorlin_i18n_") + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps "\r\n" and non-ASCII bytes unchanged. The temporary stream closes at the
    // end of the statement, so the file is complete before the path is returned, and each call
    // overwrites the same lang.ini.
    std::filesystem::path write(std::string_view bytes) const {
        const auto path = dir_ / "lang.ini";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir_;
};

// The file opens with a UTF-8 byte-order mark and a blank line, and section and key names match
// regardless of case. The first occurrence of a key wins, so "second occurrence" is ignored. An
// empty value replaces the text with "", and spaces around "=" are trimmed. Unknown keys and
// sections are skipped, and keys the file leaves out keep their English text.
TEST_F(LanguageFile, OverlaysOnlyTheKeysItGives) {
    const auto path = write("\xEF\xBB\xBF\r\n"
                            "[msg]\r\n"
                            "warning = Achtung\r\n"
                            "Not A Key = ignored\r\n"
                            "Warning = second occurrence\r\n"
                            "[General]\r\n"
                            "Ready =\r\n"
                            "[PREFERENCES]\r\n"
                            "medium = Mittel \xC3\xA9\r\n"
                            "[Nowhere]\r\n"
                            "Title = ignored\r\n");
    const std::vector<LookupCase> cases = {
        {"Msg", "Warning", "Achtung"},
        {"Msg", "Error", "Error"},
        {"General", "Ready", ""},
        {"General", "Filename", "Filename"},
        {"Preferences", "Medium", "Mittel \xC3\xA9"},
        {"Preferences", "Image", "Image:"},
        {"Menu", "File", "File"},
        {"About", "Title", "About..."},
        {"Msg", "Not A Key", kNoStringError},
        {"Nowhere", "Title", kNoStringError},
    };
    const TextTable table = loadedTable(path);
    for (const LookupCase& c : cases)
        EXPECT_EQ(table.lookup(c.group, c.key), c.text) << c.group << "/" << c.key;
}

// The byte 0xE9 is not valid UTF-8 here, so the file is read as Latin-1 and the byte becomes the
// two bytes C3 A9.
TEST_F(LanguageFile, Latin1FileIsDecoded) {
    const TextTable table = loadedTable(write("[Dialog]\nCancel = Annul\xE9\n"));
    EXPECT_EQ(table.lookup("Dialog", "Cancel"), "Annul\xC3\xA9");
}

// As translators' editors save it: UTF-8 without a byte-order mark, "\n" for a line break.
TEST_F(LanguageFile, Utf8WithoutMarkAndEscapedLineBreaks) {
    // In a value, backslash-n becomes a real newline and a doubled backslash becomes one.
    // fillMessage then puts "/x" into %s1%.
    const TextTable table = loadedTable(write("[Dialog]\nCancel = Abbruch \xE2\x80\x93 \xC3\xBC\n"
                                              "[Msg]\nNo handler = Kein Programm:\\n%s1%\n"
                                              "Warning = C:\\\\temp\n"));
    EXPECT_EQ(table.lookup("Dialog", "Cancel"), "Abbruch \xE2\x80\x93 \xC3\xBC");
    EXPECT_EQ(fillMessage(table.lookup("Msg", "No handler"), "/x"), "Kein Programm:\n/x");
    EXPECT_EQ(table.lookup("Msg", "Warning"), "C:\\temp");
}

// Both a missing file and a folder path still load successfully, as loadedTable expects, and leave
// the built-in texts in place.
TEST_F(LanguageFile, UnopenableFileKeepsTheBuiltinTexts) {
    for (const auto& path : {dir_ / "missing.ini", dir_}) {
        const TextTable table = loadedTable(path);
        EXPECT_EQ(table.lookup("Msg", "Warning"), "Warning") << path;
    }
}

// Loading again without a path drops the earlier overlay.
TEST_F(LanguageFile, ReloadStartsFromTheBuiltinTexts) {
    TextTable table;
    ASSERT_TRUE(table.load(write("[Msg]\nWarning = Achtung\n")));
    ASSERT_EQ(table.lookup("Msg", "Warning"), "Achtung");
    ASSERT_TRUE(table.load());
    EXPECT_EQ(table.lookup("Msg", "Warning"), "Warning");
}

// Placeholders run from %s1% to %s4%, either case of s. Every occurrence is replaced, an empty
// value leaves its placeholder untouched, and malformed ones stay as written. Values are filled in
// order over the text so far: "[%s1%]" with "%s2%" gives "[%s2%]", and "b" then gives "[b]".
TEST(FillMessage, FillsPlaceholders) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> values;
        std::string_view expected;
    };
    const std::vector<Case> cases = {
        {"", {"x"}, ""},
        {"(%s1%/%s2%)", {"3"}, "(3/%s2%)"},
        {"(%s1%/%s2%)", {"3", "5"}, "(3/5)"},
        {"(%s1%/%s2%)", {"", "5"}, "(%s1%/5)"},
        {"(%S1%/%S2%)", {"3", "5"}, "(3/5)"},
        {"%s1%, %S1% and %s1%", {"a"}, "a, a and a"},
        {"%s1%%s2%%s3%%s4%", {"a", "b", "c", "d"}, "abcd"},
        {"%s4% %s3%", {"", "", "c", "d"}, "d c"},
        {"%s1 %s5% s1% %%s1%%", {"x"}, "%s1 %s5% s1% %x%"},
        {"no placeholder", {"x", "y"}, "no placeholder"},
        // An inserted value is not searched again for its own placeholder.
        {"[%s1%]", {"%s1%%s1%"}, "[%s1%%s1%]"},
        // Later placeholders are filled in the text produced so far.
        {"[%s1%]", {"%s2%", "b"}, "[b]"},
        {"The following output folder is invalid or doesn't exist:\r\n%s1%\r\n\r\nPlease!",
         {"/tmp/out"},
         "The following output folder is invalid or doesn't exist:\r\n/tmp/out\r\n\r\nPlease!"},
    };
    for (const Case& c : cases) {
        // Missing values are padded with empty views, which fillMessage treats as leaving the
        // placeholder untouched.
        std::vector<std::string_view> v = c.values;
        v.resize(4);
        EXPECT_EQ(fillMessage(c.text, v[0], v[1], v[2], v[3]), c.expected) << c.text;
    }
}

} // namespace
} // namespace quorlin
