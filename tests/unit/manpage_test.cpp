/*
 * Checks the manual page against the option tables. The built page, read from QUORLIN_MANPAGE, is
 * searched for every setting option, run option, keyword and mask placeholder in roff bold markup.
 * settingItem renders a single setting's item, so its head line, its default text and its value
 * words are checked apart from the rest of the page. escape and renderPage are also tested
 * directly on short inputs. Every search builds its needle with escape and userName, so each name
 * is expected in its escaped roff form.
 */
#include "cli/options.h"
#include "doc/manpage.h"
#include "engine/naming.h"
#include "settings/formats.h"
#include "settings/keywords.h"
#include "settings/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quorlin::manpage {
namespace {

// A page that is missing or cannot be opened comes back as an empty string, which the first test
// stops on.
std::string builtPage() {
    std::ifstream in(QUORLIN_MANPAGE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An option's name as an item or the text shows it: bold, then "=" or the end of the bold run.
bool showsOption(const std::string& page, std::string_view upperName) {
    // Example: "--JPG-QUALITY" is looked for as "\fB" plus its escaped lower-case user name,
    // followed either by "\fP" for a switch or by "=\fP" for an option that takes a value.
    const std::string name = "\\fB" + escape(userName(upperName));
    return page.find(name + "\\fP") != std::string::npos || page.find(name + "=\\fP") != std::string::npos;
}

TEST(ManPage, ShowsEveryOptionOfTheTablesWithASentence) {
    const std::string page = builtPage();
    ASSERT_FALSE(page.empty()) << QUORLIN_MANPAGE;
    for (std::string_view name : allOptionNames())
        EXPECT_TRUE(showsOption(page, name)) << name;
    // Google Test streams the failure message only when the check fails, so front() is read only
    // from a list that is not empty. Both template markers must also be gone from the built page.
    EXPECT_TRUE(undocumentedOptions().empty()) << undocumentedOptions().front();
    EXPECT_EQ(page.find("@OPTIONS@"), std::string::npos);
    EXPECT_EQ(page.find("@VERSION@"), std::string::npos);
}

// Each keyword of a word-valued setting must appear in bold inside that setting's own item, not
// just somewhere on the page. An empty keyword list stops the test, because the loop would
// otherwise pass without checking anything.
TEST(ManPage, ListsTheWordsOfEveryWordValue) {
    for (const SettingOption& option : settingOptions()) {
        if (option.value != OptionValue::Word) continue;
        const std::string item = settingItem(option);
        ASSERT_FALSE(keywordWords(option.target->keywords).empty()) << option.name;
        for (std::string_view word : keywordWords(option.target->keywords))
            EXPECT_NE(item.find("\\fB" + userName(word) + "\\fP"), std::string::npos)
                << option.name << " " << word;
    }
    // Run options have no separate item, so their words are searched across the whole built page.
    const std::string page = builtPage();
    for (const RunOption& option : runOptions())
        for (std::string_view word : option.words)
            EXPECT_NE(page.find("\\fB" + userName(word) + "\\fP"), std::string::npos) << option.longName;
}

// head must be the item's first line, directly after ".TP". text must appear somewhere in the item
// and absent must not. For example, --JPG-QUALITY must show "Default: 95." while the switch
// --KEEP-ASPECT-RATIO shows no default.
TEST(ManPage, ItemsTellTheValueRuleAndTheConsoleDefault) {
    struct Case {
        std::string_view option;
        std::string_view head; // the item's first line
        std::string_view text; // a part of its body; "" for none
        std::string_view absent;
    };
    const Case cases[] = {
        {"--JPG-QUALITY", "\\fB\\-\\-jpg\\-quality=\\fP\\fINUM\\fP", "Default: 95.", ""},
        {"--GAMMA", "\\fB\\-\\-gamma=\\fP\\fIREAL\\fP", "Default: 1.", ""},
        {"--RESIZE-ALGORITHM", "\\fB\\-\\-resize\\-algorithm=\\fP\\fIWORD\\fP", "Default: \\fBbicubic\\fP.",
         ""},
        {"--FILENAME-MASK", "\\fB\\-\\-filename\\-mask=\\fP\\fITEXT\\fP",
         "Default: \\(lq%filename%.%ext%\\(rq.", ""},
        // Console runs start with the aspect ratio off: a switch shows no default.
        {"--KEEP-ASPECT-RATIO", "\\fB\\-\\-keep\\-aspect\\-ratio\\fP", "", "Default"},
        {"--JPG-BPP", "\\fB\\-\\-jpg\\-bpp=\\fP\\fINUM\\fP", "one of 8, 24.", ""},
        // The custom time defaults to the start of the run, not to a number.
        {"--FILE-TIMESTAMP-CUSTOM", "\\fB\\-\\-file\\-timestamp\\-custom=\\fP\\fINUM\\fP", "", "Default: 1"},
    };
    for (const Case& c : cases) {
        const SettingOption* option = findSettingOption(c.option);
        ASSERT_NE(option, nullptr) << c.option;
        const std::string item = settingItem(*option);
        // The item must start with ".TP", a newline, the head and another newline, so the option's
        // name and value placeholder are the whole first line.
        EXPECT_TRUE(item.starts_with(".TP\n" + std::string(c.head) + "\n")) << item;
        if (!c.text.empty()) {
            EXPECT_NE(item.find(c.text), std::string::npos) << item;
        }
        if (!c.absent.empty()) {
            EXPECT_EQ(item.find(c.absent), std::string::npos) << item;
        }
    }
    const std::string page = builtPage();
    // Run options put their short and long forms on one head line, such as "-i FILE,
    // --input=FILE". Help lists all three of its spellings.
    EXPECT_NE(page.find("\\fB\\-i\\fP \\fIFILE\\fP, \\fB\\-\\-input=\\fP\\fIFILE\\fP"), std::string::npos);
    EXPECT_NE(page.find("\\fB\\-\\-jobs=\\fP\\fIN\\fP"), std::string::npos);
    EXPECT_NE(page.find("\\fB\\-h\\fP, \\fB\\-?\\fP, \\fB\\-\\-help\\fP"), std::string::npos);
}

// A setting whose format is in neither the input nor the output format list must come after the
// "neither reads nor writes" section, and every other setting must come before it.
TEST(ManPage, SettingsOfFormatsNotOfferedComeLast) {
    const std::string page = builtPage();
    const std::size_t others = page.find("neither reads nor writes");
    ASSERT_NE(others, std::string::npos);
    for (const SettingOption& option : settingOptions()) {
        const std::string_view format = option.target->format;
        const auto list = option.target->group == "Input" ? inputFormatList() : outputFormatList();
        // A setting with no format counts as offered. The input list applies only to the Input
        // group, and every other group is checked against the output list.
        const bool offered = format.empty() || std::find(list.begin(), list.end(), format) != list.end();
        const std::size_t at = page.find("\\fB" + escape(userName(option.name)) + "\\fP\n");
        const std::size_t atValued = page.find("\\fB" + escape(userName(option.name)) + "=\\fP");
        // A switch item ends its bold name at the line end, while a valued item ends it with "=".
        // Because npos is the largest size_t, min picks whichever form was found.
        const std::size_t item = std::min(at, atValued);
        ASSERT_NE(item, std::string::npos) << option.name;
        EXPECT_EQ(item > others, !offered) << option.name;
    }
}

// Placeholders are looked up in escaped form, because the page holds their escaped text.
TEST(ManPage, NamesEveryPlaceholderOfTheMask) {
    const std::string page = builtPage();
    for (std::string_view placeholder : placeholders())
        EXPECT_NE(page.find(escape(placeholder)), std::string::npos) << placeholder;
}

// escape turns each hyphen into "\-" and a backslash into "\e". It puts "\&" in front of a leading
// dot or apostrophe, so roff does not read the line as a request. Dots and quotes anywhere else,
// and percent signs, stay as they are.
TEST(ManPage, EscapesRoffText) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain text", "plain text"},
        {"--jpg-quality", "\\-\\-jpg\\-quality"},
        {"C:\\tmp", "C:\\etmp"},
        {".hidden", "\\&.hidden"},
        {"'quoted'", "\\&'quoted'"},
        {"a.b 'c'", "a.b 'c'"},
        {"%filename%.%ext%", "%filename%.%ext%"},
    };
    for (const auto& [text, roff] : cases)
        EXPECT_EQ(escape(text), roff) << text;
}

// The template's version marker is replaced and its options marker line becomes the generated
// sections, starting with Run options. Text before and after the markers stays unchanged, and no
// "@" is left.
TEST(ManPage, RenderFillsTheTemplate) {
    const std::string page = renderPage(".TH Q 1 x \"quorlin @VERSION@\"\n.SH OPTIONS\n@OPTIONS@\n.SH END\n");
    EXPECT_TRUE(page.starts_with(".TH Q 1 x \"quorlin 2.7\"\n.SH OPTIONS\n.SS Run options\n"))
        << page.substr(0, 80);
    EXPECT_TRUE(page.ends_with("\n.SH END\n"));
    EXPECT_EQ(page.find('@'), std::string::npos);
    // Only a line of its own is the options marker.
    EXPECT_EQ(renderPage("x @OPTIONS@\n"), "x @OPTIONS@\n");
}

} // namespace
} // namespace quorlin::manpage
