/*
 * Checks file-name generation: expandMask turns a mask and a NamingContext (run state plus a time)
 * into a name, and fiveCharacters formats counters. outputPath joins the folder, the optional
 * subfolder and the name, and expandPlaceholder replaces one placeholder.
 */
#include "engine/naming.h"

#include <gtest/gtest.h>

namespace quorlin {
namespace {

// Shifts the year by 1900 and makes the month 0-based, so at(2026, 3, 3, ...) stores tm_year 126
// and tm_mon 2. Other fields stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

struct NamingCase {
    const char* mask;
    const char* input;
    const char* expected;
};

// An empty mask acts like %filename%.%ext%. Literal text is lower-cased (IMG_ becomes img_). The
// name stops at its last dot, and [U], [l] and [t] set the case.
TEST(Naming, MaskExpansion) {
    RunState run;
    run.conversionType = "jpg";
    run.bpp = 24;
    run.outputWidth = 320;
    run.outputHeight = 240;
    run.randomNumber = 4711;
    run.fileCounter = 1;
    const NamingCase cases[] = {
        {"%filename%.%ext%", "/in/Photo.TGA", "Photo.jpg"},
        {"", "/in/Photo.TGA", "Photo.jpg"},
        {"%FILENAME[U]%_%Ext[T]%.%ext%", "/in/Photo.TGA", "PHOTO_Jpg.jpg"},
        {"%filename[l]%.%EXT[U]%", "/in/Photo.TGA", "photo.JPG"},
        {"%filename[t]%.%ext%", "/in/mY PHOTO.tga", "My photo.jpg"},
        {"%filename[t]%.%ext%", "/in/\xC3\xA9t\xC3\x89.tga", "\xC3\x89t\xC3\xA9.jpg"},
        {"%filename[t]%.%ext%", "/in/q.tga", "Q.jpg"},
        {"%yyyy%-%mm%-%dd%_%hh%%ii%%ss%.%ext%", "/in/a.tga", "2026-03-03_090507.jpg"},
        {"%n%_%rnd%.%ext%", "/in/a.tga", "00001_04711.jpg"},
        {"%width%x%height%_%bpp%.%ext%", "/in/a.tga", "320x240_24.jpg"},
        {"IMG_%n%.%ext%", "/in/a.tga", "img_00001.jpg"},
        {"\xC3\x89T\xC3\x89_%filename%", "/in/A.tga", "\xC3\xA9t\xC3\xA9_A"},
        {"%filename%", "/in/my.photo.tga", "my.photo"},
        {"%filename%.%ext%", "/in/noext", "noext.jpg"},
        {"%filename%.%ext%", "/in/trailing.", "trailing.jpg"},
        // The inserted name is expanded by a later placeholder.
        {"%filename%.%ext%", "/in/a%n%.tga", "a00001.jpg"},
        // Only an exact (lower-case) occurrence starts an expansion.
        {"%filename%.%ext%", "/in/a%N%.tga", "a%N%.jpg"},
        // An earlier placeholder is not expanded again.
        {"%filename%.%ext%", "/in/a%filename%.tga", "a%filename%.jpg"},
        {"sub/%filename%", "/in/a.tga", "sub/a"},
    };
    // One RunState is reused, so only inputPath changes between cases, and every case gets the
    // same time.
    for (const NamingCase& c : cases) {
        run.inputPath = c.input;
        EXPECT_EQ(expandMask(c.mask, {run, at(2026, 3, 3, 9, 5, 7)}), c.expected) << c.mask << " " << c.input;
    }
}

TEST(Naming, FiveCharacters) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "00001"}, {99999, "99999"}, {123456, "12345"}, {0, "00000"}, {-5, "000-5"}};
    // Shorter numbers get leading zeros, and longer ones keep their first five characters. For
    // example, 123456 gives 12345, and -5 gives 000-5, with the minus sign counting as one of the
    // five.
    for (const auto& [number, text] : cases)
        EXPECT_EQ(fiveCharacters(number), text) << number;
}

TEST(Naming, OutputPathWithSubfolders) {
    Settings s;
    resetToDefaults(s, true);
    RunState run;
    run.conversionType = "jpg";
    run.outputFolder = "/out/";
    run.relativeSubfolder = "2019/May/";
    run.inputPath = "/in/2019/May/a.tga";
    EXPECT_EQ(outputPath(s, {run, localTimeNow()}), "/out/2019/May/a.jpg");
    // With the defaults, relativeSubfolder goes after outputFolder. Clearing keepSubfolders drops
    // it, so the name lands directly in /out/.
    s.keepSubfolders = 0;
    EXPECT_EQ(outputPath(s, {run, localTimeNow()}), "/out/a.jpg");
}

TEST(Naming, ExpandPlaceholderForWatermarkText) {
    RunState run;
    run.outputWidth = 320;
    run.outputHeight = 240;
    const NamingContext ctx{run, localTimeNow()};
    // Both spellings of the named placeholder are replaced. Naming a placeholder the text lacks
    // leaves the text untouched.
    EXPECT_EQ(expandPlaceholder("%WIDTH%x%width%", "%width%", ctx), "320x320");
    EXPECT_EQ(expandPlaceholder("size %width%", "%nosuch%", ctx), "size %width%");
    EXPECT_EQ(placeholders().size(), 18u);
}

} // namespace
} // namespace quorlin
