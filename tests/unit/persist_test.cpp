/*
 * Tests the persistence code: the INI reader (parse and load) with its encodings and size limits,
 * the config.ini writer and loader with the layout upgrades, atomic file replacement, and the
 * [CLI] profile reader and writer. Tests that touch the disk use the TempDir fixture, which gives
 * each test a new folder and removes it afterwards. The profile writer is checked by round trips
 * through readBack: profileText is parsed again and applied to fresh console defaults, and the
 * result is compared with the record that was written.
 */
#include "persist/config.h"
#include "persist/ini.h"
#include "persist/paths.h"
#include "persist/profile.h"

#include <gtest/gtest.h>

#include "settings/options.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. The default-constructed iterator marks the end.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode keeps CR LF and every other byte exactly as the test gives them.
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Each test gets a folder of its own under the system temporary directory, so tests never see each
// other's files.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing XXXXXX in place, which is why the template is a mutable
        // string passed through data(). A null result means no folder was made, and the test stops
        // there.
        std::string tmpl = (fs::temp_directory_path() / "quorlin-persist-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// A single parse that exercises the line rules. Section and key names match without regard to
// case, and blanks around keys and values are trimmed. A CR on its own ends a line just as LF and
// CR LF do. A key that appears twice keeps both lines, and value() returns the first one.
TEST(IniReader, ReadingRules) {
    const IniFile ini = IniFile::parse("; comment\r\n"
                                       "[General]\n"
                                       "  Key = value with blanks \t\r"
                                       "key = second occurrence\n"
                                       "\t\n"
                                       "NoEquals\n"
                                       "Empty =\n"
                                       "Number = -42abc\n"
                                       "Plus = +7\n"
                                       "Junk = x9\n"
                                       "Real = 2.5e1xyz\n"
                                       "  ; indented comment = 1\n"
                                       "[  Spaced ]\n"
                                       "a=b=c\n"
                                       "[Last");
    EXPECT_EQ(ini.value("general", "KEY"), "value with blanks");
    // A line with no "=" is stored as a key with an empty value, unlike a missing key, which gives
    // nullopt.
    EXPECT_EQ(ini.value("General", "NoEquals"), "");
    // readInt takes the leading number. An empty value gives 0 rather than the fallback, "-42abc"
    // gives -42, "+7" gives 7, and "x9" gives 0. Only a missing key returns the fallback.
    EXPECT_EQ(ini.readInt("General", "Empty", 5), 0);
    EXPECT_EQ(ini.readInt("General", "Missing", 5), 5);
    EXPECT_EQ(ini.readInt("General", "Number", 0), -42);
    EXPECT_EQ(ini.readInt("General", "Plus", 0), 7);
    EXPECT_EQ(ini.readInt("General", "Junk", 3), 0);
    // readReal also reads the longest leading number, so "2.5e1xyz" gives 25.
    EXPECT_FLOAT_EQ(ini.readReal("General", "Real", 0), 25.0f);
    // A line whose first non-blank is ";" stays a comment even when it is indented and holds "=".
    EXPECT_EQ(ini.value("General", "; indented comment"), std::nullopt);
    // Blanks inside the brackets are part of the section name, so "[  Spaced ]" is found only
    // under that exact spelling. A value keeps every "=" after the first one.
    EXPECT_EQ(ini.value("  Spaced ", "a"), "b=c");
    EXPECT_EQ(ini.value("Spaced", "a"), std::nullopt);
    // A section line with no closing bracket still opens a group, named by the rest of the line.
    EXPECT_NE(ini.group("last"), nullptr);
    EXPECT_EQ(ini.readText("Nowhere", "Key", "fallback"), "fallback");
    ASSERT_NE(ini.group("GENERAL"), nullptr);
    // The blank line and the comment lines are not stored, which leaves eight key lines in
    // General.
    EXPECT_EQ(ini.group("GENERAL")->lines.size(), 8u); // both occurrences of "key" are kept
}

TEST(IniReader, Encodings) {
    // Without a byte-order mark every byte is one Latin-1 character.
    EXPECT_EQ(IniFile::parse("[W]\nText = caf\xE9\n").value("W", "Text"), "caf\xC3\xA9");
    EXPECT_EQ(IniFile::parse("\xEF\xBB\xBF\r\n[W]\r\nText = caf\xC3\xA9\r\n").value("W", "Text"),
              "caf\xC3\xA9");
}

// Language files are read as UTF-8 without a byte-order mark when their bytes are UTF-8; any
// byte that breaks UTF-8 makes the whole file Latin-1, as config.ini always is.
TEST(IniReader, UnmarkedUtf8WhenValid) {
    struct Case {
        std::string_view value;
        std::string_view read;
    };
    // Only a file whose bytes are all valid UTF-8 is kept as it is. A cut sequence, an overlong
    // form, a surrogate, a value past U+10FFFF and a stray continuation byte each make the whole
    // file read as Latin-1. Every byte of 80 or more then becomes two bytes; for example, C3 alone
    // becomes C3 83.
    const std::vector<Case> cases = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf\xC3\xA9"},                               // Latin-1
        {"\xC3", "\xC3\x83"},                                     // cut at the end
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                         // overlong "/"
        {"\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},             // overlong "/" in three bytes
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},             // a surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"}, // past U+10FFFF
        {"\x80", "\xC2\x80"},                                     // a lone continuation byte
    };
    for (const Case& c : cases) {
        // Each value is wrapped in a small file of its own, so the UTF-8 check decides the whole
        // file on that value alone.
        const std::string bytes = "[W]\nText = " + std::string(c.value) + "\n";
        EXPECT_EQ(IniFile::parse(bytes, Unmarked::Utf8WhenValid).value("W", "Text"), c.read) << c.value;
    }
    // The default stays Latin-1, byte for byte.
    EXPECT_EQ(IniFile::parse("[W]\nText = caf\xC3\xA9\n").value("W", "Text"), "caf\xC3\x83\xC2\xA9");
}

// UTF-16 with its byte-order mark, as an editor saves it: read as such, not as empty.
TEST(IniReader, Utf16WithByteOrderMark) {
    // Writes the mark FF FE for little endian or FE FF for big endian, then each UTF-16 code unit
    // as two bytes in that order. A character past U+FFFF arrives as two units from the u""
    // literal.
    auto utf16 = [](std::u16string_view text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t c : text) {
            const char hi = char(c >> 8), lo = char(c & 0xFF);
            bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return bytes;
    };
    for (const bool bigEndian : {false, true}) {
        // In a u"" literal, "\xD800" is one unpaired high surrogate unit. It reads back as the
        // replacement character followed by "x", and the characters around it are not affected.
        const IniFile ini =
            IniFile::parse(utf16(u"[W]\r\nText = caf\u00E9 \U0001F600\r\nLone = \xD800x\r\n", bigEndian));
        EXPECT_EQ(ini.value("W", "Text"), "caf\xC3\xA9 \xF0\x9F\x98\x80") << bigEndian;
        EXPECT_EQ(ini.value("W", "Lone"), "\xEF\xBF\xBDx") << bigEndian;
        // A file read whole in UTF-16 is not flagged as having anything left out.
        EXPECT_FALSE(ini.leftOut());
    }
}

// What one file may make the reader keep is bounded, whatever its shape; what comes before the
// limit is kept, and the file says that something was left out.
TEST(IniReader, KeepsBoundedAmounts) {
    // Each case goes one past a single limit: a line kMaxLineBytes + 1 bytes long, kMaxGroups + 1
    // sections, or kMaxKeys + 1 keys in one section.
    const std::string longLine(IniFile::kMaxLineBytes + 1, 'x');
    std::string sections, keys = "[K]\n";
    for (std::size_t i = 0; i <= IniFile::kMaxGroups; ++i)
        sections += "[S" + std::to_string(i) + "]\nA = 1\n";
    for (std::size_t i = 0; i <= IniFile::kMaxKeys; ++i)
        keys += "A" + std::to_string(i) + " = 1\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t groups;
    } cases[] = {
        {"a line too long", "[W]\nA = 1\nB = " + longLine + "\nC = 3\n", 1},
        {"a section line too long", "[W]\nA = 1\n[" + longLine + "]\nC = 3\n", 1},
        {"too many sections", sections, IniFile::kMaxGroups},
        {"too many keys", keys, 1},
    };
    // In every case the file reports that something was left out, the total of kept lines stays
    // within kMaxKeys, and the first key of the first group survives. Together these show that the
    // part before the limit is kept.
    for (const Case& c : cases) {
        const IniFile ini = IniFile::parse(c.bytes);
        EXPECT_TRUE(ini.leftOut()) << c.what;
        EXPECT_EQ(ini.groups().size(), c.groups) << c.what;
        std::size_t lines = 0;
        for (const IniGroup& g : ini.groups())
            lines += g.lines.size();
        EXPECT_LE(lines, IniFile::kMaxKeys) << c.what;
        EXPECT_EQ(ini.groups().front().lines.front().value, "1") << c.what;
    }
    // An overlong line does not end reading, so the key after it is still read.
    EXPECT_EQ(IniFile::parse(cases[0].bytes).value("W", "C"), "3");
    // "A = " plus kMaxLineBytes - 4 x's makes a line of exactly kMaxLineBytes bytes, and a line of
    // that length is kept without anything being flagged.
    EXPECT_FALSE(IniFile::parse("[W]\nA = " + std::string(IniFile::kMaxLineBytes - 4, 'x') + "\n").leftOut());
}

// leadingInt skips leading blanks, takes an optional sign and digits, gives 0 when no digit
// follows, and clamps to the 32-bit range. Eleven nines become 2147483647, and their negative
// becomes INT32_MIN.
TEST(IniReader, Numbers) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12", 12}, {" -3", -3}, {"$10", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(leadingInt(c.text), c.value) << c.text;
}

TEST_F(TempDir, IniLoadRefusesWhatIsNoRegularFile) {
    // load returns nothing for a missing path or for a folder, but an empty regular file loads as
    // an empty INI.
    EXPECT_FALSE(IniFile::load(dir / "missing.ini"));
    EXPECT_FALSE(IniFile::load(dir));
    writeFile(dir / "empty.ini", "");
    EXPECT_TRUE(IniFile::load(dir / "empty.ini"));
}

// A file larger than the reader reads: its start up to the last whole line is kept.
TEST_F(TempDir, IniLoadReadsABoundedStart) {
    // Each comment line is 1003 bytes, and lines are added until the text is past kMaxFileBytes. B
    // comes only after that point, so A is read, B is not, and the file reports that something was
    // left out.
    std::string big = "[W]\nA = 1\n";
    while (big.size() <= IniFile::kMaxFileBytes)
        big += "; " + std::string(1000, 'c') + "\n";
    big += "B = 2\n";
    writeFile(dir / "big.ini", big);
    const auto ini = IniFile::load(dir / "big.ini");
    ASSERT_TRUE(ini);
    EXPECT_TRUE(ini->leftOut());
    EXPECT_EQ(ini->value("W", "A"), "1");
    EXPECT_FALSE(ini->value("W", "B"));
    writeFile(dir / "small.ini", "[W]\nA = 1\n");
    EXPECT_FALSE(IniFile::load(dir / "small.ini")->leftOut());
}

// These are the window defaults for a 1920 by 1080 screen, with both dates fixed. The loader
// otherwise takes updateDate from the current time, so byte comparisons would vary from run to
// run.
Settings fixedDefaults() {
    Settings s;
    resetToDefaults(s, false, {1920, 1080});
    s.updateDate = 1700000000;
    s.customTimestamp = 1700000001;
    return s;
}

TEST(Config, WritesTheExactBytes) {
    const std::string golden = readFile(fs::path(QUORLIN_TEST_DATA) / "config_default.ini");
    ASSERT_FALSE(golden.empty());
    // The defaults must match the stored file byte for byte, so any change in key order, spacing
    // or number format fails here.
    EXPECT_EQ(configBytes(fixedDefaults()), golden);
}

TEST(Config, WindowGroupEmptyWithoutSavedPosition) {
    Settings s = fixedDefaults();
    s.saveWindowPosition = 0;
    s.gamma = 2.2f;
    s.cfg = 3; // always written as the current layout
    // With no saved position, the Window group holds only "; " and CR LF. Reals are written with
    // six decimals, so 2.2 gives 2.200000, and the record's cfg of 3 comes out as 17.
    const std::string bytes = configBytes(s);
    EXPECT_NE(bytes.find("[Window]\r\n; \r\n[Interface]"), std::string::npos);
    EXPECT_NE(bytes.find("Image Gamma = 2.200000\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("CFG = 17\r\n"), std::string::npos);
}

TEST_F(TempDir, SaveAndLoadRoundTrip) {
    Settings s = fixedDefaults();
    s.gamma = 2.2f;
    s.jpgQuality = 80;
    s.wmText = "caf\xC3\xA9 %eol% line";
    s.saveWindowPosition = 1;
    s.isMaximized = 1;
    s.x = -5;
    const fs::path file = dir / "config.ini";
    // The record mixes a changed real and integer, UTF-8 text holding a placeholder, a maximized
    // window and a negative position. It is loaded again with the same screen size as
    // fixedDefaults.
    ASSERT_TRUE(saveConfig(s, file));
    Settings loaded;
    loadConfig(loaded, file, {1920, 1080});
    // Keys the writer leaves out (formats this build does not offer) read their defaults.
    EXPECT_EQ(loaded, s);
    // Saving again replaces the file whole and leaves no temporary file behind.
    ASSERT_TRUE(saveConfig(loaded, file));
    // Only config.ini is left in the folder, so the second save left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TempDir, SaveFailureKeepsTheOldFile) {
    const fs::path sub = dir / "ro";
    fs::create_directory(sub);
    writeFile(sub / "config.ini", "old");
    ::chmod(sub.c_str(), 0555);
    // A process that can still write to the folder, as access reports for a privileged user, would
    // let the save succeed, so the refusal is checked only when writing is really denied.
    const bool rootCanWrite = ::access(sub.c_str(), W_OK) == 0;
    if (!rootCanWrite) {
        EXPECT_FALSE(saveConfig(fixedDefaults(), sub / "config.ini"));
        EXPECT_EQ(readFile(sub / "config.ini"), "old");
    }
    ::chmod(sub.c_str(), 0755);
    EXPECT_FALSE(saveConfig(fixedDefaults(), dir / "missing" / "config.ini"));
}

// A save over a link writes the file it leads to and keeps the link; the file keeps its mode.
// A save told to replace the link leaves the link's target alone.
TEST_F(TempDir, SaveKeepsLinksAndModes) {
    struct Case {
        const char* what;
        int links; // links in a chain before the file
        mode_t mode;
        AtLink atLink;
    } cases[] = {
        {"a plain file", 0, 0600, AtLink::WriteTarget},
        {"a link", 1, 0640, AtLink::WriteTarget},
        {"a chain of relative links", 3, 0604, AtLink::WriteTarget},
        {"a link replaced", 1, 0644, AtLink::ReplaceLink},
    };
    // Each case builds a chain of links in front of a real file with a known mode, saves through
    // the last link, and then checks four things: whether the name is still a link, the bytes
    // under both names, the target's mode, and that "real" still holds one file and no temporary.
    for (const Case& c : cases) {
        const fs::path folder = dir / c.what;
        fs::create_directories(folder / "real");
        const fs::path target = folder / "real" / "config.ini";
        writeFile(target, "old");
        ::chmod(target.c_str(), c.mode);
        fs::path name = target;
        for (int i = 0; i < c.links; ++i) {
            const fs::path link = folder / ("link" + std::to_string(i));
            // A relative link target is resolved from the folder that holds the link, here the
            // case folder, so each link leads to the previous name.
            fs::create_symlink(fs::relative(name, folder), link);
            name = link;
        }
        ASSERT_TRUE(writeFileAtomically(name, "new", c.atLink)) << c.what;
        const bool replaced = c.atLink == AtLink::ReplaceLink;
        // Under ReplaceLink the name becomes a regular file holding "new", while the old target
        // keeps "old".
        EXPECT_EQ(fs::is_symlink(name), c.links > 0 && !replaced) << c.what;
        EXPECT_EQ(readFile(name), "new") << c.what;
        EXPECT_EQ(readFile(target), replaced ? "old" : "new") << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mode is read from the target. With WriteTarget it must survive being rewritten, and
        // with ReplaceLink it must be left untouched.
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), {}), 1) << c.what;
    }
    // A loop of links is no file to write: the save fails and leaves nothing behind.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_FALSE(writeFileAtomically(dir / "loop-a", "x"));
}

// What a save cut short by a kill leaves beside config.ini goes at the next start; other files
// of similar names stay.
TEST_F(TempDir, LeftoverSaveFilesAreRemoved) {
    const fs::path config = dir / "config.ini";
    writeFile(config, "kept");
    for (const char* name : {"config.ini.a1B2c3", "config.ini.XXXXXX"})
        writeFile(dir / name, "partial");
    const char* kept[] = {"config.ini.bak", "config.ini.a1B2c3d", "config.ini.a1-2c3", "other.ini.a1B2c3"};
    for (const char* name : kept)
        writeFile(dir / name, "x");
    fs::create_directory(dir / "config.ini.Folder");
    fs::create_symlink(config, dir / "link.ini");
    // Given a link, the cleanup works beside the file the link leads to. It removes the two files
    // named "config.ini." plus exactly six letters or digits. It keeps a name with seven
    // characters or a hyphen, another base name, ".bak", and a folder, even one whose name would
    // otherwise match.
    EXPECT_EQ(removeLeftoverTemporaries(dir / "link.ini"), 2u);
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / "config.ini.Folder"));
    EXPECT_EQ(readFile(config), "kept");
    // Nothing is left to remove on a second pass, so the count is zero.
    EXPECT_EQ(removeLeftoverTemporaries(dir / "config.ini"), 0u);
}

TEST(Config, MissingKeysReadTheLoaderDefaults) {
    Settings s;
    // With no keys, each field takes the loader's own default. These differ from the reset
    // defaults for a missing file: cfg is 0 and the position is a fixed 100, 100, where a missing
    // file gives 17 and a centred window. updateDate becomes the current local date, within five
    // seconds.
    loadConfig(s, IniFile::parse(""));
    EXPECT_EQ(s.cfg, 0);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 100);
    EXPECT_EQ(s.keepAspectRatio, 1);
    EXPECT_EQ(s.width, 510);
    EXPECT_EQ(s.inputFormat, "tga");
    EXPECT_EQ(s.outputFormat, "jpg");
    EXPECT_FLOAT_EQ(s.gamma, 1.0f);
    EXPECT_NEAR(s.updateDate, localNowDate(), 5);
    // A key present but empty reads 0 or "", not its default.
    loadConfig(s, IniFile::parse("[Output]\nJPG Quality =\n[Watermark]\nFont =\n"));
    EXPECT_EQ(s.jpgQuality, 0);
    EXPECT_EQ(s.wmFont, "");
}

// A window start follows the locale only when config.ini names no language.
TEST_F(TempDir, LoadTellsWhetherALanguageIsSaved) {
    struct Case {
        std::string_view bytes; // nothing: no file
        bool saved;
        std::string_view language;
    };
    // A language counts as saved only when General holds a Language key, in any case, even with an
    // empty value. No file, a file without that key, or the key in another group all leave "en"
    // and report it as not saved. Every case reports a whole load.
    const std::vector<Case> cases = {
        {{}, false, "en"},
        {"[General]\nCFG = 17\n", false, "en"},
        {"[General]\nLanguage = de\n", true, "de"},
        {"[general]\nlanguage =\n", true, ""},
        {"[Interface]\nLanguage = de\n", false, "en"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "config.ini";
        fs::remove(file);
        if (!c.bytes.empty()) writeFile(file, c.bytes);
        Settings s;
        const ConfigLoad loaded = loadConfigFile(s, file, {1920, 1080});
        EXPECT_EQ(loaded.languageSaved, c.saved) << c.bytes;
        EXPECT_TRUE(loaded.whole);
        EXPECT_EQ(s.language, c.language) << c.bytes;
    }
}

TEST_F(TempDir, MissingFileResetsAndCentres) {
    Settings s;
    // A missing file resets to the window defaults for the given screen size. x is 705 for a
    // 1920-wide screen, not the loader's 100.
    loadConfig(s, dir / "none.ini", {1920, 1080});
    EXPECT_EQ(s.cfg, 17);
    EXPECT_EQ(s.x, 705);
    EXPECT_EQ(s.keepAspectRatio, 1);
}

TEST(Config, Upgrades) {
    struct Case {
        const char* file;
        const char* mask;
        std::int32_t rawLoadAs;
    } cases[] = {
        {"[General]\nCFG = 10\n[Advanced]\nFilename Mask = %filename%\n", "%filename%.%ext%", 0},
        {"[General]\nCFG = 17\n[Advanced]\nFilename Mask = %filename%\n", "%filename%", 0},
        {"[Advanced]\nFilename Mask = %filename%\n[Input]\nRAW Load As = 1\n", "%filename%.%ext%", 3},
        {"[General]\nCFG = 5\n[Advanced]\nFilename Mask = a%EXT%\n", "a%EXT%.%ext%", 0},
        {"[General]\nCFG = 12\n[Advanced]\nFilename Mask = a\n[Input]\nRAW Load As = 2\n", "a", 4},
        {"[General]\nCFG = 14\n[Input]\nRAW Load As = 2\n", "%filename%.%ext%", 2},
        // The largest value read wraps around like every stored number.
        {"[General]\nCFG = 13\n[Input]\nRAW Load As = 99999999999\n", "%filename%.%ext%", INT32_MIN + 1},
    };
    // From the cases: a mask in a file of layout 10 or lower, or with no layout, gains ".%ext%",
    // and "%EXT%" in upper case does not count as already present. A layout-12 mask stays as it
    // is. A RAW Load As of 1 or 2 gains 2 below layout 14. Eleven nines are clamped to 2147483647
    // and then wrap to INT32_MIN + 1.
    for (const Case& c : cases) {
        Settings s;
        loadConfig(s, IniFile::parse(c.file));
        upgradeConfig(s);
        EXPECT_EQ(s.filenameMask, c.mask) << c.file;
        EXPECT_EQ(s.rawLoadAs, c.rawLoadAs) << c.file;
    }
}

TEST(Config, KeysInOtherCase) {
    Settings s;
    // Both the group name and the key name are matched without regard to case.
    loadConfig(s, IniFile::parse("[output]\njpg quality = 77\n"));
    EXPECT_EQ(s.jpgQuality, 77);
}

TEST_F(TempDir, BuildConfigPathCreatesTheProgramFolders) {
    // The variable is saved, as a string, and restored at the end so later tests see the
    // environment they started with. The copy is taken because setenv may invalidate the pointer
    // that getenv returned.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // The path is built under XDG_CONFIG_HOME, and the program folders beneath it are created.
    EXPECT_EQ(buildConfigPath(), dir / "Velmoran" / "quorlin" / "config.ini");
    EXPECT_TRUE(fs::is_directory(dir / "Velmoran" / "quorlin"));
    // A configuration folder that does not exist yet (a new account) is made too.
    const fs::path fresh = dir / "fresh";
    ::setenv("XDG_CONFIG_HOME", fresh.c_str(), 1);
    EXPECT_EQ(buildConfigPath(), fresh / "Velmoran" / "quorlin" / "config.ini");
    EXPECT_TRUE(fs::is_directory(fresh / "Velmoran" / "quorlin"));
    if (old != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// A profile text and a check on the settings it produces. A plain function pointer is enough
// because none of the lambdas capture anything.
struct ProfileCase {
    const char* name;
    const char* file;
    bool (*check)(const Settings&);
};

TEST(Profile, AppliesTheCliSection) {
    // From the cases: only a [CLI] group is read, its name in any case. "$50" gives 80, read as
    // hexadecimal 50. "9x" gives 9. An option that is only present turns its switch on, whatever
    // the value. A value for a step switches that step on. A later line overrides an earlier one.
    // Run options change nothing. Gamma accepts only decimal syntax, so "nan" gives 0. A misspelt
    // keyword gives 0.
    const ProfileCase cases[] = {
        {"keywords and numbers", "[CLI]\n--JPG-QUALITY = 80\n--RESIZE-ALGORITHM = lanczos\n",
         [](const Settings& s) { return s.jpgQuality == 80 && s.resizeAlgorithm == 5; }},
        {"section in lower case", "[cli]\n--jpg-quality=$50\n",
         [](const Settings& s) { return s.jpgQuality == 80; }},
        {"trailing junk", "[CLI]\n--JPG-QUALITY = 9x\n", [](const Settings& s) { return s.jpgQuality == 9; }},
        {"presence only", "[CLI]\n--INVERT = 0\n--GREYSCALE\n",
         [](const Settings& s) { return s.invert == 1 && s.doColorCorrection == 1 && s.doGreyscale == 1; }},
        {"quotes kept", "[CLI]\n--WM-TEXT = \"Sample\"  \n",
         [](const Settings& s) { return s.wmText == "\"Sample\"" && s.doWatermark == 1; }},
        {"later line wins", "[CLI]\n--JPG-QUALITY = 10\n--JPG-QUALITY = 20\n",
         [](const Settings& s) { return s.jpgQuality == 20; }},
        {"other sections ignored", "[CLI]\n--WIDTH = 5\n[Other]\n--JPG-QUALITY = 10\n",
         [](const Settings& s) { return s.jpgQuality == 95 && s.imageWidth == 5 && s.doResize == 1; }},
        {"run options ignored", "[CLI]\n--INPUT = x.tga\n--PROFILE = p.ini\n--OUTPUT = o\n",
         [](const Settings& s) {
             // The record must equal fresh console defaults, apart from the two dates that the
             // reset takes from the clock.
             Settings d;
             resetToDefaults(d, true);
             d.updateDate = s.updateDate;
             d.customTimestamp = s.customTimestamp;
             return s == d;
         }},
        {"no section", "--JPG-QUALITY = 10\n", [](const Settings& s) { return s.jpgQuality == 95; }},
        {"gamma decimal only", "[CLI]\n--GAMMA = nan\n--BRIGHTNESS = -40\n",
         [](const Settings& s) { return s.gamma == 0.0f && s.brightness == -40; }},
        {"no subfolders", "[CLI]\n--NO-SUBFOLDERS = 1\n",
         [](const Settings& s) { return s.keepSubfolders == 0; }},
        {"unknown keyword", "[CLI]\n--WM-TEXT-POSITION = BOTTOMRIGT\n",
         [](const Settings& s) { return s.wmTextPosition == 0; }},
    };
    for (const ProfileCase& c : cases) {
        Settings s;
        resetToDefaults(s, true);
        applyProfile(s, IniFile::parse(c.file));
        EXPECT_TRUE(c.check(s)) << c.name;
    }
}

TEST_F(TempDir, ProfileFailsOnlyWhenItCannotBeOpened) {
    Settings s;
    resetToDefaults(s, true);
    const Settings before = s;
    // An empty path, a missing file and a folder each make the call fail, and the settings stay
    // untouched. An empty file succeeds. A file that starts with the mark is read as UTF-8, so the
    // font name keeps its bytes.
    EXPECT_FALSE(applyProfile(s, ""));
    EXPECT_FALSE(applyProfile(s, dir / "missing.ini"));
    EXPECT_FALSE(applyProfile(s, dir));
    EXPECT_EQ(s, before);
    writeFile(dir / "empty.ini", "");
    EXPECT_TRUE(applyProfile(s, dir / "empty.ini"));
    writeFile(dir / "p.ini", "\xEF\xBB\xBF[CLI]\r\n--WM-FONT = Caf\xC3\xA9\r\n");
    EXPECT_TRUE(applyProfile(s, dir / "p.ini"));
    EXPECT_EQ(s.wmFont, "Caf\xC3\xA9");
}

TEST(Profile, TellsTheLinesNoSettingTook) {
    Settings s;
    resetToDefaults(s, true);
    // The result lists, in file order, every line no setting took. A line outside [CLI] is
    // prefixed with its group name, while run options and unknown options inside [CLI] appear as
    // they were written.
    const auto unused = applyProfile(
        s, IniFile::parse("[Top]\nx = 1\n[CLI]\n--INPUT = a.tga\n--JPG-QUALITY = 80\n--BOGUS\n[Other]\nk\n"));
    EXPECT_EQ(s.jpgQuality, 80);
    EXPECT_EQ(unused, (std::vector<std::string>{"[Top] x = 1", "--INPUT = a.tga", "--BOGUS", "[Other] k"}));
}

// The console's defaults with a profile's text applied, as --profile reads it. The dates that
// default to the moment of the run are taken from s where the profile does not carry them.
Settings readBack(const Settings& s, std::vector<std::string>* unused = nullptr) {
    Settings back;
    resetToDefaults(back, true);
    // The profile text goes through the full parser, just as a file read by --profile would.
    const auto left = applyProfile(back, IniFile::parse(profileText(s)));
    if (unused != nullptr) *unused = left;
    // A profile never carries updateDate. The custom timestamp is carried only while fileTimestamp
    // is 2, so in every other case it is copied from s.
    back.updateDate = s.updateDate;
    if (s.fileTimestamp != 2) back.customTimestamp = s.customTimestamp;
    return back;
}

Settings consoleDefaults() {
    Settings s;
    // These are the console defaults, which differ from the window defaults at least in the
    // aspect-ratio switch.
    resetToDefaults(s, true);
    return s;
}

TEST(ProfileWriter, DefaultsGiveAnEmptySection) {
    const Settings s = consoleDefaults();
    // Defaults write no option lines and leave nothing out. The text still begins with the mark
    // and a header comment and ends with an empty [CLI] group.
    EXPECT_TRUE(profileLines(s).lines.empty());
    EXPECT_TRUE(profileLines(s).leftOut.empty());
    const std::string text = profileText(s);
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF")) << "the reader takes a file without the mark for Latin-1";
    EXPECT_TRUE(text.ends_with("\r\n[CLI]\r\n")) << text;
    EXPECT_NE(text.find("; Velmoran Tarvelin "), std::string::npos);
}

TEST(ProfileWriter, EachKindReadsBackTheSame) {
    struct Case {
        const char* name;
        void (*change)(Settings&);
        std::vector<std::string> lines; // exactly the profile's lines
    };
    // A step's value lines switch the step on when read, so no separate line is written for the
    // step. A step switched on with default values still writes one value line, such as
    // "--BRIGHTNESS = 0". Reals use their shortest form, so 1.1f gives "1.1". Keywords are written
    // in upper case, and the RAW load choice 3 is written as its word "24". A setting turned off,
    // such as webpLossless 0, is written as its switch.
    const std::vector<Case> cases = {
        {"integer", [](Settings& s) { s.jpgQuality = 80; }, {"--JPG-QUALITY = 80"}},
        {"negative integer with its step",
         [](Settings& s) {
             s.doColorCorrection = 1;
             s.brightness = -40;
         },
         {"--BRIGHTNESS = -40"}},
        {"real",
         [](Settings& s) {
             s.doColorCorrection = 1;
             s.gamma = 1.1f;
         },
         {"--GAMMA = 1.1"}},
        {"real at the end of its range",
         [](Settings& s) {
             s.doColorCorrection = 1;
             s.gamma = 0.01f;
         },
         {"--GAMMA = 0.01"}},
        {"keyword", [](Settings& s) { s.resizeAlgorithm = 5; }, {"--RESIZE-ALGORITHM = LANCZOS"}},
        {"keyword of a shared set, in the format's own words",
         [](Settings& s) {
             s.exrCompression = 1;
             s.tgaCompression = 1;
         },
         {"--EXR-COMPRESSION = ZIP", "--TGA-COMPRESSION = RLE"}},
        {"keyword that is a number", [](Settings& s) { s.rawLoadAs = 3; }, {"--RAW-LOAD-AS = 24"}},
        {"switch on", [](Settings& s) { s.flipHorizontal = 1; }, {"--FLIP-HORIZONTAL"}},
        {"switches that turn a setting off",
         [](Settings& s) {
             s.webpLossless = 0;
             s.keepSubfolders = 0;
         },
         {"--WEBP-LOSSY", "--NO-SUBFOLDERS"}},
        {"text in UTF-8 with inner blanks and quotes",
         [](Settings& s) { s.wmFont = "Caf\xC3\xA9 \"Sans\""; },
         {"--WM-FONT = Caf\xC3\xA9 \"Sans\""}},
        {"colour", [](Settings& s) { s.solidLeftColor = "FF0000"; }, {"--FR-SOLID-LEFT-COLOR = FF0000"}},
        {"path of an image watermark",
         [](Settings& s) {
             s.doWatermark = 2;
             s.wmImage = "/tmp/a b/mark=1.png";
         },
         {"--WM-IMAGE = /tmp/a b/mark=1.png"}},
        {"mask with placeholders",
         [](Settings& s) { s.filenameMask = "%filename%_%n%"; },
         {"--FILENAME-MASK = %filename%_%n%"}},
        {"custom file date while it is in use",
         [](Settings& s) {
             s.fileTimestamp = 2;
             s.customTimestamp = 1000000000;
         },
         {"--FILE-TIMESTAMP = CUSTOM", "--FILE-TIMESTAMP-CUSTOM = 1000000000"}},
        {"custom file date not in use", [](Settings& s) { s.customTimestamp = 1000000000; }, {}},
        {"step on with its values at their defaults",
         [](Settings& s) { s.doColorCorrection = 1; },
         {"--BRIGHTNESS = 0"}},
        {"frame on: its sizes switch it on",
         [](Settings& s) {
             s.doFrame = 1;
             s.solidTop = 4;
         },
         {"--FR-SOLID-TOP = 4"}},
        {"text watermark on with its default text",
         [](Settings& s) { s.doWatermark = 1; },
         {"--WM-TEXT = Velmoran Tarvelin (c) 2024-2026 Velmoran"}},
        // Values of a step that is off do nothing; their lines would switch the step on.
        {"values of steps that are off",
         [](Settings& s) {
             s.imageWidth = 800;
             s.rotation = 90;
             s.threshold = 7;
             s.invert = 1;
             s.solidLeft = 3;
             s.wmImage = "/tmp/mark.png";
         },
         {}},
        {"image of a text watermark",
         [](Settings& s) {
             s.doWatermark = 1;
             s.wmText = "T";
             s.wmImage = "/tmp/mark.png";
         },
         {"--WM-TEXT = T"}},
        {"settings without an option",
         [](Settings& s) {
             s.uiTheme = "dark";
             s.outputFormat = "png";
             s.x = 5;
             s.recentFiles = "a";
         },
         {}},
    };
    // Each case changes the console defaults, expects exactly the listed lines with nothing left
    // out, and then requires the read-back record to match once the fields a profile does not
    // carry are copied over.
    for (const Case& c : cases) {
        Settings s = consoleDefaults();
        c.change(s);
        const ProfileLines p = profileLines(s);
        EXPECT_EQ(p.lines, c.lines) << c.name;
        EXPECT_TRUE(p.leftOut.empty()) << c.name;
        std::vector<std::string> unused;
        Settings back = readBack(s, &unused);
        EXPECT_TRUE(unused.empty()) << c.name;
        // What the profile does not carry: the window-only settings and the values of steps
        // that are off.
        for (const FieldInfo& f : settingsTable()) {
            // Step flags (keys starting with "Do ") and Keep Subfolders have no option row of
            // their own, but they still travel: the step flags through their values' lines, and
            // Keep Subfolders through --NO-SUBFOLDERS.
            const bool carried = !f.option.empty() || f.key == "Keep Subfolders" || f.key.starts_with("Do ");
            // A step that is off drops its values from the profile. For example, an imageWidth of
            // 800 with doResize 0 writes nothing and would read back as the default, so such
            // fields are copied from s as well.
            const bool stepOff = (f.key == "Image Width" && s.doResize == 0) ||
                                 (f.key == "Image Rotation" && s.doRotation == 0) ||
                                 (f.key == "Image Threshold" && s.doThreshold == 0) ||
                                 (f.key == "Image Invert" && s.doColorCorrection == 0) ||
                                 (f.key == "Solid Left" && s.doFrame == 0) ||
                                 (f.key == "Image" && s.doWatermark != 2);
            // Copies by kind: text is assigned directly, reals go through setReal, and every other
            // field goes through setNumeric with numericValue cast to an integer.
            if (!carried || stepOff) {
                if (isTextKind(f.kind))
                    textField(back, f) = textField(s, f);
                else if (f.kind == Kind::Real)
                    setReal(back, f, static_cast<float>(numericValue(s, f)));
                else
                    setNumeric(back, f, static_cast<std::int64_t>(numericValue(s, f)));
            }
        }
        EXPECT_EQ(back, s) << c.name;
    }
}

TEST(ProfileWriter, WindowDefaultsKeepTheAspectRatio) {
    Settings s;
    resetToDefaults(s, false);
    // Window defaults keep the aspect ratio, while the console starts with it off, so their
    // profile holds that one switch.
    EXPECT_EQ(profileLines(s).lines, std::vector<std::string>{"--KEEP-ASPECT-RATIO"});
}

TEST(ProfileWriter, ValuesNoLineCanHoldAreLeftOutAndNamed) {
    struct Case {
        const char* name;
        void (*change)(Settings&);
        std::vector<std::string_view> leftOut;
    };
    const std::vector<Case> cases = {
        {"leading blank", [](Settings& s) { s.wmFont = " Arial"; }, {"--WM-FONT"}},
        {"trailing tab", [](Settings& s) { s.filenameMask = "%filename%\t"; }, {"--FILENAME-MASK"}},
        {"line break", [](Settings& s) { s.filenameMask = "a\nb"; }, {"--FILENAME-MASK"}},
        {"longer than a line",
         [](Settings& s) { s.wmFont = std::string(IniFile::kMaxLineBytes, 'x'); },
         {"--WM-FONT"}},
        // Without its text the watermark cannot be switched on either.
        {"watermark text with a blank at its end",
         [](Settings& s) {
             s.doWatermark = 1;
             s.wmText = "mark ";
         },
         {"--WM-TEXT", "Do Watermark"}},
        {"gamma that is no number",
         [](Settings& s) {
             s.doColorCorrection = 1;
             s.gamma = std::numeric_limits<float>::infinity();
         },
         {"--GAMMA"}},
        {"choice without a word", [](Settings& s) { s.resizeAlgorithm = 9; }, {"--RESIZE-ALGORITHM"}},
        {"switch at a value no option sets", [](Settings& s) { s.flipVertical = 2; }, {"--FLIP-VERTICAL"}},
        {"step at a value no option sets", [](Settings& s) { s.doFrame = 3; }, {"Do Frame"}},
    };
    // A line cannot hold leading or trailing blanks or tabs, a line break, or a value that makes
    // it longer than kMaxLineBytes. Such values are left out, each with a reason, and the text
    // names them in a "; left out:" comment. Dropping the watermark text also drops Do Watermark,
    // because no other line would switch it on. A gamma of infinity, a choice with no keyword, and
    // a switch or step value that no option produces are left out as well.
    for (const Case& c : cases) {
        Settings s = consoleDefaults();
        c.change(s);
        const ProfileLines p = profileLines(s);
        std::vector<std::string_view> names;
        for (const ProfileLeftOut& left : p.leftOut) {
            names.push_back(left.option);
            EXPECT_FALSE(left.reason.empty()) << c.name;
        }
        EXPECT_EQ(names, c.leftOut) << c.name;
        const std::string text = profileText(s);
        EXPECT_NE(text.find("; left out: " + std::string(c.leftOut.front())), std::string::npos) << c.name;
        // What is written still reads back: the rest of the record is the defaults'.
        EXPECT_TRUE(readBack(s).jpgQuality == 95) << c.name;
    }
}

// Every option, set to a value other than the default, comes back from the profile: a row the
// writer forgets fails here.
TEST(ProfileWriter, EveryOptionRoundTrips) {
    Settings base = consoleDefaults();
    base.fileTimestamp = 2; // the custom date counts only then
    // A value other than the default is chosen for each kind. Num adds 7, or, when a range is set,
    // takes its max, or its min if it is already at max. Real uses 2.25. Word takes the last
    // keyword whose value differs. Text uses "x y", which has a blank inside. Flags take no value.
    for (const SettingOption& row : settingOptions()) {
        const FieldInfo& f = *row.target;
        std::string value;
        switch (row.value) {
        case OptionValue::Flag: break;
        case OptionValue::Num: {
            double v = numericValue(base, f) + 7;
            if (f.range) v = numericValue(base, f) == f.range->max ? f.range->min : f.range->max;
            value = std::to_string(static_cast<long long>(v));
            break;
        }
        case OptionValue::Real: value = "2.25"; break;
        case OptionValue::Word:
            for (std::string_view word : keywordWords(f.keywords))
                if (keywordValue(f.keywords, word) != numericValue(base, f)) value = std::string(word);
            break;
        case OptionValue::Text: value = "x y"; break;
        }
        Settings s = base;
        // The value is applied just as the console would apply the option, with decimal real
        // syntax.
        applySettingOption(s, row, value, RealSyntax::Decimal);
        if (row.value != OptionValue::Flag) {
            EXPECT_FALSE(s == base) << row.name;
        }
        std::vector<std::string> unused;
        // The changed record must come back whole, with no unused lines and nothing left out.
        EXPECT_EQ(readBack(s, &unused), s) << row.name;
        EXPECT_TRUE(unused.empty()) << row.name;
        EXPECT_TRUE(profileLines(s).leftOut.empty()) << row.name;
    }
}

} // namespace
} // namespace quorlin

// One rule decides file or folder, list file or image, and whether the export adds ".txt".
TEST(PathExtension, OneRuleForEveryPath) {
    struct Case {
        std::string_view path;
        std::optional<std::string_view> extension; // nullopt: no extension at all
    };
    // The extension is the text after the last dot of the last path component. There is none when
    // that component has no dot, or when its only dot comes first. A blank after the dot also
    // means none. A trailing dot and ".." give an empty extension, and a trailing slash gives
    // none. Per the cases, a backslash splits components just as a slash does, and a quote ends
    // the extension.
    const std::vector<Case> cases = {
        {"a.tga", "tga"},
        {"a.", ""},
        {".hidden", std::nullopt},
        {"dir/.x", std::nullopt},
        {"..", ""},
        {"in/..", ""},
        {"./..", ""},
        {"my photos.d/x y", std::nullopt},
        {"a.b/c", std::nullopt},
        {"/a/b.TXT", "TXT"},
        {"/in/x.tar.gz", "gz"},
        {"/photos.2019", "2019"},
        {"/photos.2019/", std::nullopt},
        {"a b", std::nullopt},
        {"a.b c", std::nullopt},
        {"my file.tga\"x", "tga"},
        {"/in\\.tga", std::nullopt},
        {"/in\\a.tga", "tga"},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorlin::pathExtension(c.path), c.extension) << c.path;
}
