// Unicode case mapping of names: full mappings character by character, the first character of
// a title, and bytes that are not UTF-8 kept as they are.
#include "settings/unicode_case.h"

#include <gtest/gtest.h>

#include <string>

namespace quorlin {
namespace {

TEST(UnicodeCase, FullMappingsOfEachCharacter) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
        const char* title;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"mY Photo_1", "MY PHOTO_1", "my photo_1", "My photo_1"},
        // Two-byte letters, and one that becomes two letters in upper case.
        {"\xC3\xA9t\xC3\x89", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
        {"stra\u00DFe", "STRASSE", "stra\u00DFe", "Stra\u00DFe"},
        {"\u00DFA", "SSA", "\u00DFa", "SSa"},
        // Capital I with dot above lowers to i and a combining dot; the ligature fi uppers to FI.
        {"\xC4\xB0", "\xC4\xB0", "i\xCC\x87", "\xC4\xB0"},
        {"\xEF\xAC\x81x", "FIX", "\xEF\xAC\x81x", "FIx"},
        // No context rules: a final capital sigma lowers to the ordinary small sigma.
        {"\xCE\x9F\xCE\xA3", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x83", "\xCE\x9F\xCF\x83"},
        // A four-byte letter (Deseret) and a three-byte one without case.
        {"\xF0\x90\x90\x80\xE2\x82\xAC", "\xF0\x90\x90\x80\xE2\x82\xAC", "\xF0\x90\x90\xA8\xE2\x82\xAC",
         "\xF0\x90\x90\x80\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCase(c.text), c.upper) << c.text;
        EXPECT_EQ(lowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(titleCase(c.text), c.title) << c.text;
    }
}

TEST(UnicodeCase, BytesThatAreNotUtf8StayAsTheyAre) {
    // Latin-1 e acute, a lone continuation byte, a cut sequence, an overlong slash, an encoded
    // surrogate and a value beyond U+10FFFF, each between letters that still change case.
    const std::string cases[] = {
        "caf\xE9", "a\x80z", "a\xC3", "a\xE2\x82", "a\xC0\xAFz", "a\xED\xA0\x80z", "a\xF4\x90\x80\x80z",
    };
    for (const std::string& text : cases) {
        std::string upper = text, lower = text;
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(upperCase(text), upper) << testing::PrintToString(text);
        EXPECT_EQ(lowerCase(upper), text) << testing::PrintToString(text);
    }
    EXPECT_EQ(titleCase("\xE9t\xC3\x89"), "\xE9t\xC3\xA9");
}

} // namespace
} // namespace quorlin
