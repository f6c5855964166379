// The language files we ship, the escapes of their values, and which file a locale or a saved
// code chooses.
#include "i18n/languages.h"
#include "i18n/texts.h"
#include "persist/ini.h"
#include "settings/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// The folder is fixed when the tests are built, so the two ShippedLanguages tests read the real
// language files rather than copies.
const fs::path kShipped = QUORLIN_LANG_DIR;

// The placeholders "%sN%" of a text, the "s" in either case.
std::multiset<char> placeholders(std::string_view text) {
    std::multiset<char> found;
    // The bound i + 3 < size keeps all four characters of a placeholder inside the text. For
    // "%s1%", size 4, only i = 0 is tried. For "%s10%", text[i+3] is '0', so nothing is found:
    // only one digit from 1 to 9 counts.
    for (std::size_t i = 0; i + 3 < text.size(); ++i)
        if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'S') && text[i + 2] >= '1' &&
            text[i + 2] <= '9' && text[i + 3] == '%')
            found.insert(text[i + 2]);
    return found;
}
// Repeats are dropped, so a translation may use a placeholder more or fewer times than the
// English. "%s1% and %s1%" matches "%s1%"; only which digits appear must agree.
std::set<char> placeholderSet(std::string_view text) {
    const std::multiset<char> all = placeholders(text);
    return {all.begin(), all.end()};
}

// Group names compare without case. The first match wins, and nullptr reports a group that is
// missing from the built-in table.
const TextGroup* findGroup(std::string_view name) {
    for (const TextGroup& g : builtinTexts())
        if (equalsIgnoreCase(g.name, name)) return &g;
    return nullptr;
}

// A linear search without case, the same rule the text table uses to find keys.
bool groupHasKey(const TextGroup& group, std::string_view key) {
    for (const TextEntry& e : group.entries)
        if (equalsIgnoreCase(e.key, key)) return true;
    return false;
}

TEST(ShippedLanguages, AreTheFourWeTranslated) {
    std::vector<std::string> codes;
    // The list must equal these four codes in exactly this order, so adding a shipped file means
    // changing this test.
    for (const InstalledLanguage& l : installedLanguages(std::vector{kShipped}))
        codes.push_back(l.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"de", "es", "fr", "pt_BR"}));
}

// Every file gives every text of the table and nothing else, with the placeholders of the
// English text, and names its language in its own words under its own code.
TEST(ShippedLanguages, TranslateEveryTextWithItsPlaceholders) {
    // at() throws for a code that is not in this map, so a new shipped file fails here too until
    // its own name is added.
    const std::map<std::string, std::string> ownNames = {
        {"de", "Deutsch"}, {"es", "Español"}, {"fr", "Français"}, {"pt_BR", "Português (Brasil)"}};
    for (const InstalledLanguage& language : installedLanguages(std::vector{kShipped})) {
        SCOPED_TRACE(language.code);
        const std::optional<IniFile> ini = IniFile::load(language.file, Unmarked::Utf8WhenValid);
        ASSERT_TRUE(ini);
        EXPECT_FALSE(ini->leftOut());
        EXPECT_EQ(ini->value("Language", "Code"), language.code);
        EXPECT_EQ(languageName(language), ownNames.at(language.code));

        // This first pass goes from file to table and catches stray or misspelled groups and keys.
        // The loop after it goes from table to file and catches missing ones.
        for (const IniGroup& group : ini->groups()) {
            if (equalsIgnoreCase(group.name, "Language")) continue;
            const TextGroup* known = findGroup(group.name);
            ASSERT_NE(known, nullptr) << "unknown group [" << group.name << "]";
            for (const IniLine& line : group.lines)
                EXPECT_TRUE(groupHasKey(*known, line.key)) << "unknown key " << group.name << "/" << line.key;
        }

        // The table gives each text as it is shown, after unescaping, while ini->value gives the
        // raw written value. The placeholder and line-break checks need the shown form; the
        // missing and empty checks need the raw one.
        TextTable table;
        table.load(language.file);
        for (const TextGroup& group : builtinTexts()) {
            for (const TextEntry& entry : group.entries) {
                const std::string where = std::string(group.name) + "/" + std::string(entry.key);
                const auto value = ini->value(group.name, entry.key);
                ASSERT_TRUE(value.has_value()) << "missing " << where;
                // A translation may be empty only where the English text is empty too.
                EXPECT_FALSE(value->empty() && !entry.text.empty()) << "empty " << where;
                const std::string_view shown = table.lookup(group.name, entry.key);
                EXPECT_EQ(placeholderSet(shown), placeholderSet(entry.text)) << where << ": " << shown;
                // A carriage return left in a shown text would mean a CRLF file leaked into the
                // value.
                EXPECT_EQ(shown.find('\r'), std::string_view::npos) << where;
                // A line break of the English text is one in the translation too, written "\n".
                EXPECT_EQ(shown.find('\n') != std::string_view::npos,
                          entry.text.find('\n') != std::string_view::npos)
                    << where << ": " << shown;
            }
        }
    }
}

TEST(LanguageText, Unescapes) {
    struct Case {
        std::string_view written;
        std::string_view text;
    };
    // Only "\n" and "\\" are escapes here. Any other backslash, and a backslash that ends the
    // text, is kept as written.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"a\\nb", "a\nb"},
        {"a\\n\\nb", "a\n\nb"},
        {"C:\\\\temp", "C:\\temp"},
        {"\\\\n", "\\n"}, // an escaped backslash before "n" is no line break
        {"\\t and \\x", "\\t and \\x"},
        {"end\\", "end\\"},
        {"%s1%\\n%s2%", "%s1%\n%s2%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unescapeLanguageText(c.written), c.text) << c.written;
}

// Each test gets its own root under the temporary folder, named after the test. The two folders
// copy the layout of a program folder next to a share tree.
class LanguageFolders : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / (std::string("quorlin_lang_") + info->name());
        // Removing first clears anything a crashed earlier run left behind, which would otherwise
        // add stray files to the listings.
        fs::remove_all(root_);
        folders_ = {root_ / "bin" / "lang", root_ / "share" / "quorlin" / "lang"};
        for (const fs::path& f : folders_)
            fs::create_directories(f);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const fs::path& file, std::string_view bytes) const {
        // Binary mode keeps byte-order marks, CRLF and Latin-1 bytes exactly as written.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path root_;
    std::vector<fs::path> folders_;
};

TEST_F(LanguageFolders, BesideTheProgramThenShare) {
    EXPECT_EQ(languageFolders(root_ / "bin"),
              (std::vector<fs::path>{root_ / "bin" / "lang", root_ / "share" / "quorlin" / "lang"}));
}

// Files are listed from both folders, the one beside the program first; names that are no
// language code and other files are passed over, and English has no file.
TEST_F(LanguageFolders, ListsAndFindsFiles) {
    write(folders_[0] / "de.ini", "[Language]\nName = Deutsch (build)\n");
    // German exists in both folders; the listing below expects the name "Deutsch (build)", so the
    // file beside the program wins.
    write(folders_[1] / "de.ini", "[Language]\nName = Deutsch\n");
    // A UTF-8 mark with CRLF line ends; the expected name comes out without the mark and without
    // the "\r".
    write(folders_[1] / "pt_BR.ini", "\xEF\xBB\xBF[Language]\r\nName = Portugu\xC3\xAAs\r\n");
    // The byte E7 alone is not valid UTF-8, and the expected listing shows it converted to the
    // UTF-8 pair C3 A7.
    write(folders_[1] / "fr.ini", "[Language]\nName = Fran\xE7"
                                  "ais\n");                // Latin-1
    write(folders_[1] / "xx.ini", "[Msg]\nWarning = x\n"); // no name: its code
    // This file is expected to be left out of the listing, because English has no file.
    write(folders_[1] / "en.ini", "[Language]\nName = English\n");
    write(folders_[1] / "not a code.ini", "");
    write(folders_[1] / "de.txt", "");
    // A folder named like a language file is passed over, and languageFile finds no file for "es".
    fs::create_directories(folders_[1] / "es.ini");

    std::vector<std::pair<std::string, std::string>> listed;
    for (const InstalledLanguage& l : installedLanguages(folders_))
        listed.emplace_back(l.code, languageName(l));
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"de", "Deutsch (build)"},
                                                                        {"fr", "Fran\xC3\xA7"
                                                                               "ais"},
                                                                        {"pt_BR", "Portugu\xC3\xAAs"},
                                                                        {"xx", "xx"}}));

    EXPECT_EQ(languageFile("de", folders_), folders_[0] / "de.ini");
    EXPECT_EQ(languageFile("pt_BR", folders_), folders_[1] / "pt_BR.ini");
    // Codes that look like paths or file names find nothing, the same as codes with no file.
    for (std::string_view none : {"en", "es", "it", "", "../lang/de", "de.ini", "pt_BR/../de"})
        EXPECT_TRUE(languageFile(none, folders_).empty()) << none;
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(installedLanguages(std::vector{root_ / "missing"}).empty());
}

TEST(LanguageCode, LettersAndARegionOnly) {
    for (std::string_view code : {"de", "pt_BR", "es_419", "ast", "zh_Hant", "sr_Latn"})
        EXPECT_TRUE(isLanguageCode(code)) << code;
    // These fail: too few or too many letters, a region that is empty, too short or too long, a
    // hyphen, path characters, a blank, a digit in the language part, a second region, "C",
    // "POSIX" and non-ASCII letters.
    for (std::string_view code : {"", "d", "deut", "de_", "de_D", "de-DE", "../de", "de/..", ".de", "de ",
                                  "d3", "de_DE_x", "de_DEUTSCHLAND", "C", "POSIX", "\xC3\xA9s"})
        EXPECT_FALSE(isLanguageCode(code)) << code;
}

// Which code a locale shows, with German, Spanish, French and Brazilian Portuguese installed.
TEST(LocaleChoice, FirstInstalledCodeElseEnglish) {
    struct Case {
        std::string_view locale;
        std::vector<std::string> codes;
        std::string_view chosen;
    };
    // localeCodes drops the encoding after "." and the modifier after "@", then gives the full
    // code and the language alone. chooseLanguage takes the first installed code, else "en". For
    // "pt_PT" neither "pt_PT" nor "pt" is installed, so the result is "en".
    const std::vector<Case> cases = {
        {"de_DE.UTF-8", {"de_DE", "de"}, "de"},
        {"de_AT", {"de_AT", "de"}, "de"},
        {"de", {"de"}, "de"},
        {"fr_CA.ISO-8859-1", {"fr_CA", "fr"}, "fr"},
        {"es_ES@euro", {"es_ES", "es"}, "es"},
        {"pt_BR.UTF-8@x", {"pt_BR", "pt"}, "pt_BR"},
        {"pt_BR", {"pt_BR", "pt"}, "pt_BR"},
        {"pt_PT.UTF-8", {"pt_PT", "pt"}, "en"},
        {"pt", {"pt"}, "en"},
        {"en_US.UTF-8", {"en_US", "en"}, "en"},
        {"it_IT.UTF-8", {"it_IT", "it"}, "en"},
        {"C", {}, "en"},
        {"C.UTF-8", {}, "en"},
        {"POSIX", {}, "en"},
        {"", {}, "en"},
        {"../../etc/de", {}, "en"},
        {"de/../fr", {}, "en"},
    };
    // The transparent comparator lets contains() take the string_view as it is.
    const std::set<std::string, std::less<>> installed = {"de", "es", "fr", "pt_BR"};
    for (const Case& c : cases) {
        EXPECT_EQ(localeCodes(c.locale), c.codes) << c.locale;
        EXPECT_EQ(chooseLanguage(c.locale, [&](std::string_view code) { return installed.contains(code); }),
                  c.chosen)
            << c.locale;
    }
}

TEST(LocaleChoice, LcAllThenLcMessagesThenLang) {
    // As in the cases here, the first non-empty value is chosen in the order LC_ALL, LC_MESSAGES,
    // LANG.
    EXPECT_EQ(messagesLocale("fr_FR", "de_DE", "es_ES"), "fr_FR");
    EXPECT_EQ(messagesLocale("", "de_DE", "es_ES"), "de_DE");
    EXPECT_EQ(messagesLocale("", "", "es_ES"), "es_ES");
    EXPECT_EQ(messagesLocale("", "", ""), "");
    // LC_ALL=C overrides a LANG that names a language.
    EXPECT_EQ(messagesLocale("C", "", "de_DE.UTF-8"), "C");
}

// A window start: the saved code wins, even without its file (the window then shows English);
// without one the locale chooses among the files.
TEST_F(LanguageFolders, StartLanguage) {
    // Only German has a file here, so a French locale falls back to English.
    write(folders_[1] / "de.ini", "[Language]\nName = Deutsch\n");
    const std::string en = "en", fr = "fr", empty;
    // A null pointer means no saved code, so the locale chooses.
    EXPECT_EQ(startLanguage(nullptr, "de_DE.UTF-8", folders_), "de");
    EXPECT_EQ(startLanguage(nullptr, "fr_FR.UTF-8", folders_), "en");
    EXPECT_EQ(startLanguage(nullptr, "C", folders_), "en");
    EXPECT_EQ(startLanguage(&en, "de_DE.UTF-8", folders_), "en");
    // A saved "fr" is returned although no French file exists.
    EXPECT_EQ(startLanguage(&fr, "de_DE.UTF-8", folders_), "fr");
    // A saved empty code is also returned unchanged, without consulting the locale.
    EXPECT_EQ(startLanguage(&empty, "de_DE.UTF-8", folders_), "");
}

} // namespace
} // namespace quorlin
