/*
 * Unit tests for the settings layer. They cover the field table and its lookup by group and key,
 * mode-dependent defaults and window centring, and keyword sets mapped between words, values and
 * window entries. They also cover number and real parsing, command-line setting options and the
 * switch fields they turn on, option help text and the version string. Tests that touch state
 * build a fresh Settings through resetToDefaults, so no case sees another's changes. Tables are
 * checked both by sampled rows and by whole-table rules such as unique keys and entry index equal
 * to value.
 */
#include "settings/keywords.h"
#include "settings/option_help.h"
#include "settings/options.h"
#include "settings/product.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace quorlin {
namespace {

// Walks the whole table once. Group/key pairs must be unique and non-empty option names must be
// unique. A field counts as text exactly when its member pointer targets a std::string, so kind
// and pointer cannot disagree.
TEST(SettingsTable, EveryFieldHasOneRowAndUniqueOptions) {
    std::set<std::string> keys;
    std::set<std::string_view> options;
    for (const FieldInfo& f : settingsTable()) {
        // The key is joined with its group because one key may appear in two groups; a failed
        // insert means a duplicate row, and the key is printed.
        EXPECT_TRUE(keys.insert(std::string(f.group) + "/" + std::string(f.key)).second) << f.key;
        if (!f.option.empty()) {
            EXPECT_TRUE(options.insert(f.option).second) << f.option;
        }
        EXPECT_EQ(isTextKind(f.kind), std::holds_alternative<std::string Settings::*>(f.field)) << f.key;
    }
    // "Image Rotation" names two settings in two groups.
    EXPECT_NE(findField("Transform", "Image Rotation"), findField("Watermark", "Image Rotation"));
    // Lookup ignores case: a lower-case group and key still find the Transform row and its option
    // name.
    EXPECT_EQ(findField("transform", "image rotation")->option, "--ROTATION");
    // An unknown key in a known group yields a null pointer, not some default row.
    EXPECT_EQ(findField("Watermark", "No Such Key"), nullptr);
}

// Console and window mode differ in the aspect-ratio default; in window mode the position is
// centred on the given 1920x1080 desktop.
TEST(SettingsReset, DefaultsDependOnMode) {
    Settings console;
    resetToDefaults(console, true, {1920, 1080});
    Settings window;
    resetToDefaults(window, false, {1920, 1080});
    EXPECT_EQ(console.keepAspectRatio, 0);
    EXPECT_EQ(window.keepAspectRatio, 1);
    // A 510-wide window on a 1920 desktop gives (1920 - 510) / 2 = 705; the 330 height on 1080
    // gives (1080 - 330) / 2 = 375.
    EXPECT_EQ(window.x, (1920 - 510) / 2);
    EXPECT_EQ(window.y, (1080 - 330) / 2);
    EXPECT_EQ(window.cfg, 17);
    EXPECT_FLOAT_EQ(window.gamma, 1.0f);
    EXPECT_EQ(window.jpgQuality, 95);
    EXPECT_EQ(window.resizeAlgorithm, 3);
    EXPECT_EQ(window.wmTextPosition, 8);
    EXPECT_EQ(window.wmBackOpacity, 1);
    EXPECT_EQ(window.keepSubfolders, 1);
    EXPECT_EQ(window.filenameMask, "%filename%.%ext%");
    EXPECT_EQ(window.wmFont, "Arial");
    // Background colours must equal the font colours, whatever value those take, so no literal is
    // needed here.
    EXPECT_EQ(window.wmBackColors, window.wmFontColors);
    EXPECT_EQ(window.inputFormat, "tga");
    EXPECT_EQ(window.outputFormat, "jpg");
    EXPECT_EQ(window.wmText, product::kDefaultWatermarkText);
    // The update date comes from the clock during reset, so it is compared to localNowDate within
    // 5; the custom timestamp must copy it exactly.
    EXPECT_NEAR(window.updateDate, localNowDate(), 5);
    EXPECT_EQ(window.customTimestamp, window.updateDate);
}

// centreCoordinate(size, desktop, fallback) gives (desktop - size) / 2 when the desktop is larger
// than the window, so 511 against 510 gives 0. Equal, smaller or zero desktops give the fallback
// 100.
TEST(SettingsReset, CentreCoordinate) {
    struct Case {
        int size, desktop, expected;
    } cases[] = {{510, 1920, 705}, {510, 511, 0}, {510, 510, 100}, {510, 400, 100}, {330, 0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(centreCoordinate(c.size, c.desktop, 100), c.expected) << c.desktop;
    Settings narrow;
    // A 400x300 desktop is smaller than the 510x330 window on both axes, so both coordinates take
    // the fallback 100.
    resetToDefaults(narrow, false, {400, 300});
    EXPECT_EQ(narrow.x, 100);
    EXPECT_EQ(narrow.y, 100);
}

// Word lookup ignores case but otherwise matches whole words exactly. A trailing space, an empty
// string, a prefix such as "4" against "48", the None set and an out-of-range set number all give
// 0. Words are compared as the table spells them, so STRIKETHROUGHT matches and STRIKETHROUGH does
// not. SizeMode shows that 0 is also a real value: FIXED and an unknown word give the same result.
TEST(Keywords, WordToValue) {
    using enum KeywordSet;
    struct Case {
        KeywordSet set;
        const char* text;
        int value;
    } cases[] = {
        {ResizeAlgorithm, "bicubic", 3},
        {ResizeAlgorithm, "Bicubic", 3},
        {ResizeAlgorithm, "BICUBIC", 3},
        {ResizeAlgorithm, "BICUBIC ", 0},
        {Position, "BOTTOMRIGT", 0},
        {Boundary, "FRAMES", 0},
        {FontEffect, "STRIKETHROUGHT", 2},
        {FontEffect, "STRIKETHROUGH", 0},
        {RawLoadAs, "48", 5},
        {RawLoadAs, "48HS", 4},
        {RawLoadAs, "4", 0},
        {Compression, "ZIP", 1},
        {Compression, "lzw", 6},
        {SizeMode, "FIXED", 0},
        {SizeMode, "scale", 1},
        {SizeMode, "ANYTHING", 0},
        {FrameType, "SOLID", 0},
        {WatermarkType, "IMAGE", 0},
        {None, "AUTO", 0},
        {static_cast<KeywordSet>(200), "AUTO", 0},
        {Timestamp, "custom", 2},
        {DdsLoadAs, "", 0},
        {JpgSaveAs, "progressive", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keywordValue(c.set, c.text), c.value) << static_cast<int>(c.set) << " " << c.text;
}

// Unknown values, the None set and an out-of-range set number give an empty word, not an error.
TEST(Keywords, ValueToWordRoundTrips) {
    EXPECT_EQ(keywordText(KeywordSet::Compression, 2), "PIZ"); // the first row with the value wins
    // FrameType and WatermarkType still turn values into words here, though keywordWords lists
    // none for them; the loop below handles that separately.
    EXPECT_EQ(keywordText(KeywordSet::FrameType, 1), "SOLID");
    EXPECT_EQ(keywordText(KeywordSet::WatermarkType, 2), "IMAGE");
    EXPECT_EQ(keywordText(KeywordSet::SizeMode, 1), "SCALE");
    EXPECT_EQ(keywordText(KeywordSet::SizeMode, 2), "");
    EXPECT_EQ(keywordText(KeywordSet::None, 0), "");
    EXPECT_EQ(keywordText(static_cast<KeywordSet>(200), 0), "");
    // For every set with a word list, the list is as long as the row list. Each value 0..9 that
    // has a word maps back to the same value through keywordValue.
    for (KeywordSet set : keywordSets()) {
        if (set == KeywordSet::FrameType || set == KeywordSet::WatermarkType) {
            EXPECT_TRUE(keywordWords(set).empty()) << static_cast<int>(set);
            continue;
        }
        EXPECT_EQ(keywordWords(set).size(), keywordRows(set).size()) << static_cast<int>(set);
        for (int value = 0; value < 10; ++value) {
            const std::string_view word = keywordText(set, value);
            if (!word.empty()) {
                EXPECT_EQ(keywordValue(set, word), value) << static_cast<int>(set) << " " << word;
            }
        }
    }
}

// The window lists a set's entries by index and stores the index: entry i must stand for value i.
TEST(Keywords, WindowEntryIndexIsTheValue) {
    // format picks the format-specific Compression entries; sets that do not depend on a format
    // use an empty one. last is the windowText of the final entry.
    const struct {
        KeywordSet set;
        std::string_view format;
        std::size_t entries;
        std::string_view last;
    } cases[] = {
        {KeywordSet::Compression, "bmp", 2, "RLE"},
        {KeywordSet::Compression, "tga", 2, "RLE"},
        {KeywordSet::Compression, "exr", 5, "B44"},
        {KeywordSet::Compression, "png", 4, "ZLIB9"},
        {KeywordSet::Compression, "tiff", 9, "LOGLUV"},
        {KeywordSet::ColorModel, {}, 2, "CMYK"}, // LAB only from the console
        {KeywordSet::FontEffect, {}, 3, "Strikeout"},
        {KeywordSet::None, {}, 0, {}},
    };
    for (const auto& c : cases) {
        const auto entries = windowKeywords(c.set, c.format);
        // ASSERT ends this case on a wrong count, so entries.back() below is never read from an
        // empty list.
        ASSERT_EQ(entries.size(), c.entries) << c.format;
        if (!entries.empty()) {
            EXPECT_EQ(entries.back()->windowText, c.last) << c.format;
        }
    }
    // Across every set and every listed format, including the empty one, entry i must carry value
    // i.
    for (KeywordSet set : keywordSets())
        for (std::string_view format : {"", "bmp", "exr", "png", "tga", "tiff"}) {
            const auto entries = windowKeywords(set, format);
            for (std::size_t i = 0; i < entries.size(); ++i)
                EXPECT_EQ(entries[i]->value, static_cast<int>(i)) << static_cast<int>(set) << " " << format;
        }
}

// Every ranged field must have min <= max, be numeric, and hold its own default number inside the
// range.
TEST(SettingsTable, RangesBoundTheDefaultsAndTheChecks) {
    for (const FieldInfo& f : settingsTable()) {
        if (!f.range) continue;
        EXPECT_LE(f.range->min, f.range->max) << f.key;
        EXPECT_FALSE(isTextKind(f.kind)) << f.key;
        EXPECT_TRUE(inRange(f, f.number)) << f.key;
    }
    const FieldInfo& gamma = fieldFor(&Settings::gamma);
    // Gamma accepts 9.99 but rejects 10.0 and NaN.
    EXPECT_TRUE(inRange(gamma, 9.99f));
    EXPECT_FALSE(inRange(gamma, 10.0));
    EXPECT_FALSE(inRange(gamma, std::nan("")));
    // A field without a range accepts any number, even a negative width.
    EXPECT_TRUE(inRange(fieldFor(&Settings::imageWidth), -5)) << "no range: any value";
    EXPECT_EQ(fieldFor(&Settings::jpgChroma).keywords, KeywordSet::Chroma);
    EXPECT_EQ(fieldFor(&Settings::imageWidth).keywords, KeywordSet::None);
}

// parseNumber skips leading blanks, takes a sign, $ for hexadecimal and % for binary, stops at the
// first non-digit, and gives 0 when no digit follows. So $50 = 80, %101 = 5, -$10 = -16, and "%2"
// is 0 because 2 is not a binary digit. It saturates at the int32 limits: 4294967391 clamps to
// 2147483647 instead of wrapping to 95.
TEST(OptionValues, Numbers) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"80", 80},
        {"  \t-40", -40},
        {"+7", 7},
        {"$50", 80},
        {"$ff", 255},
        {"%101", 5},
        {"-$10", -16},
        {"9x", 9},
        {"high", 0},
        {"", 0},
        {"$", 0},
        {"%2", 0},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"$100000005F", 2147483647},
        {"4294967391", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

// Decimal reads a leading decimal number and ignores trailing text. Hexadecimal, inf and NaN words
// give 0, an underflow gives 0, and a value too large for float gives infinity. DecimalOrSpecial
// also reads signed infinity words and nan.
TEST(OptionValues, Reals) {
    struct Case {
        const char* text;
        RealSyntax syntax;
        float value;
    } cases[] = {
        {"2.2", RealSyntax::Decimal, 2.2f},    {" 1.5e1", RealSyntax::Decimal, 15.0f},
        {".5", RealSyntax::Decimal, 0.5f},     {"-0.25x", RealSyntax::Decimal, -0.25f},
        {"abc", RealSyntax::Decimal, 0.0f},    {"0x10", RealSyntax::Decimal, 0.0f},
        {"1e-999", RealSyntax::Decimal, 0.0f}, {"inf", RealSyntax::Decimal, 0.0f},
        {"NaN", RealSyntax::Decimal, 0.0f},    {"3", RealSyntax::DecimalOrSpecial, 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(parseReal(c.text, c.syntax), c.value) << c.text;
    EXPECT_TRUE(std::isinf(parseReal("1e99", RealSyntax::Decimal)));
    EXPECT_TRUE(std::isinf(parseReal("1e999", RealSyntax::Decimal)));
    EXPECT_EQ(parseReal("+Infinity", RealSyntax::DecimalOrSpecial), std::numeric_limits<float>::infinity());
    EXPECT_EQ(parseReal("-infinity", RealSyntax::DecimalOrSpecial), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(parseReal("nan", RealSyntax::DecimalOrSpecial)));
}

// Each case starts from console defaults, applies one option with its text, and checks the target
// field plus any switch it turns on. A colour option sets its text but leaves doFrame at 0.
// --INVERT sets 1 whatever its value. Keyword values are trimmed and read without case, while
// watermark text keeps its blanks. A leading $ makes the BPP value 0x18 = 24.
TEST(SettingOptions, SideEffectsAndFlags) {
    struct Case {
        const char* option;
        const char* value;
        bool (*check)(const Settings&);
    } cases[] = {
        {"--ROTATION", "90", [](const Settings& s) { return s.doRotation == 1 && s.rotation == 90; }},
        {"--WIDTH", "10", [](const Settings& s) { return s.doResize == 1 && s.imageWidth == 10; }},
        {"--HEIGHT", "20", [](const Settings& s) { return s.doResize == 1 && s.imageHeight == 20; }},
        {"--GAMMA", "2.2", [](const Settings& s) { return s.doColorCorrection == 1 && s.gamma == 2.2f; }},
        {"--INVERT", "0", [](const Settings& s) { return s.doColorCorrection == 1 && s.invert == 1; }},
        {"--THRESHOLD", "7", [](const Settings& s) { return s.doThreshold == 1 && s.threshold == 7; }},
        {"--FR-SOLID-TOP", "3", [](const Settings& s) { return s.doFrame == 1 && s.solidTop == 3; }},
        {"--FR-SOLID-TOP-COLOR", "FF0000",
         [](const Settings& s) { return s.doFrame == 0 && s.solidTopColor == "FF0000"; }},
        {"--WM-IMAGE", "a.png", [](const Settings& s) { return s.doWatermark == 2 && s.wmImage == "a.png"; }},
        {"--WM-TEXT", " x ", [](const Settings& s) { return s.doWatermark == 1 && s.wmText == " x "; }},
        {"--NO-SUBFOLDERS", "", [](const Settings& s) { return s.keepSubfolders == 0; }},
        {"--WEBP-LOSSY", "", [](const Settings& s) { return s.webpLossless == 0; }},
        {"--KEEP-ASPECT-RATIO", "", [](const Settings& s) { return s.keepAspectRatio == 1; }},
        {"--RESIZE-ALGORITHM", " lanczos ", [](const Settings& s) { return s.resizeAlgorithm == 5; }},
        {"--PNG-COMPRESSION", "zip", [](const Settings& s) { return s.pngCompression == 1; }},
        {"--FILE-TIMESTAMP-CUSTOM", "1000", [](const Settings& s) { return s.customTimestamp == 1000; }},
        {"--JPG-BPP", "$18", [](const Settings& s) { return s.jpgBpp == 24; }},
    };
    for (const Case& c : cases) {
        Settings s;
        resetToDefaults(s, true);
        const SettingOption* option = findSettingOption(c.option);
        // ASSERT stops the case before a null option could be dereferenced below.
        ASSERT_NE(option, nullptr) << c.option;
        applySettingOption(s, *option, c.value, RealSyntax::DecimalOrSpecial);
        EXPECT_TRUE(c.check(s)) << c.option;
    }
    // Run options and the switches of the first parameter are not setting options.
    for (const char* name : {"--INPUT", "-I", "--PROFILE", "--HELP", "--DEBUG", "--GREYSCALE=1"})
        EXPECT_EQ(findSettingOption(name), nullptr) << name;
}

// doWatermark holds one kind at a time: the image option sets 2, then the text option overwrites
// it with 1, so the option applied last decides.
TEST(SettingOptions, LastWatermarkKindWins) {
    Settings s;
    resetToDefaults(s, true);
    applySettingOption(s, *findSettingOption("--WM-IMAGE"), "a.png", RealSyntax::Decimal);
    EXPECT_EQ(s.doWatermark, 2);
    applySettingOption(s, *findSettingOption("--WM-TEXT"), "hello", RealSyntax::Decimal);
    EXPECT_EQ(s.doWatermark, 1);
}

// A full stop ends the sentence only when a blank or the end of text follows it. The stops in
// .tga, 0.01 and (2).jpg are followed by other characters, so they stay inside. Text without such
// a stop comes back whole, and empty text comes back empty.
TEST(OptionHelp, FirstSentenceEndsAtAStopBeforeABlankOrTheEnd) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"One. Two.", "One."},
        {"Reads .tga files (.targa too). More.", "Reads .tga files (.targa too)."},
        {"Gamma, 0.01 to 9.99; 1 changes nothing. Switches it on.",
         "Gamma, 0.01 to 9.99; 1 changes nothing."},
        {"Renames to \"name (2).jpg\" and so on. Or fails.", "Renames to \"name (2).jpg\" and so on."},
        {"Ends.", "Ends."},
        {"No stop at all", "No stop at all"},
        {"", ""},
    };
    for (const auto& [text, first] : cases)
        EXPECT_EQ(firstSentence(text), first) << text;
}

// Every setting option yields help text, but some of it is generated. --JPG-BPP has text although
// findOptionHelp has no written entry for it, while a run option like --INPUT has a written entry
// with a value placeholder. An unknown name gives empty text.
TEST(OptionHelp, EverySettingOptionHasItsTextAndUnknownNamesNone) {
    for (const SettingOption& option : settingOptions())
        EXPECT_FALSE(optionHelpText(option.name).empty()) << option.name;
    EXPECT_EQ(optionHelpText("--JPG-BPP"),
              "Bits per pixel of JPG output: 0 (chosen from the image) or one of 8, 24.");
    EXPECT_EQ(optionHelpText("--NO-SUCH-OPTION"), "");
    EXPECT_EQ(findOptionHelp("--JPG-BPP"), nullptr); // made, not written
    ASSERT_NE(findOptionHelp("--INPUT"), nullptr);
    EXPECT_EQ(findOptionHelp("--INPUT")->value, "FILE");
}

// versionText reads hundreds as the major number and tens as the minor. The units digit is
// appended only when it is non-zero: 270 gives 2.7, 271 gives 2.7.1, and 300 gives 3.0.
TEST(Product, VersionText) {
    EXPECT_EQ(versionText(270), "2.7");
    EXPECT_EQ(versionText(271), "2.7.1");
    EXPECT_EQ(versionText(300), "3.0");
    EXPECT_EQ(displayTitle(), "Velmoran Tarvelin 2.7");
}

} // namespace
} // namespace quorlin
