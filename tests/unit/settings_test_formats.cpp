/*
 * Unit tests for the format tables, read only through their accessor functions. They cover the
 * twenty-row output table and its lookups by extension, and the conversion list with jpg first.
 * They also cover allowed bits-per-pixel lists, the save-flag word built from format settings, and
 * the input extension table with the narrower set of extensions the program accepts. Tests that
 * need settings start from defaults(), so one case's changes never reach the next.
 */
#include "settings/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quorlin {
namespace {

// Builds console-mode defaults on a 1920x1080 desktop and returns a fresh copy each time, so a
// caller may change it freely.
Settings defaults() {
    Settings s;
    resetToDefaults(s, true, {1920, 1080});
    return s;
}

// Each output row must be found by its own extension, and the pointer compare proves lookup
// returns the table row itself. Each row must also own a BPP setting that no other row shares.
TEST(OutputFormats, TableHasTwentyRowsWithUniqueExtensionsAndTheirOwnBppSetting) {
    const auto table = outputFormatTable();
    ASSERT_EQ(table.size(), 20u);
    std::set<std::string_view> extensions;
    for (const OutputFormat& f : table) {
        extensions.insert(f.extension);
        EXPECT_EQ(findOutputFormat(f.extension), &f);
        EXPECT_NE(f.bppSetting, nullptr) << f.extension;
        // Member pointers have no order, so compare every pair.
        for (const OutputFormat& g : table)
            EXPECT_TRUE(&f == &g || f.bppSetting != g.bppSetting) << f.extension << " " << g.extension;
    }
    // A set size of 20 against 20 rows proves the extensions are distinct.
    EXPECT_EQ(extensions.size(), 20u);
}

// Extensions with an output row give the identifier, description, BPP list and setting.
// Stored-only BPP names, input-only names, other case and empty text give kFifUnknown, empty
// strings and a null member pointer, so lookup is case-sensitive.
TEST(OutputFormats, RowLookups) {
    struct Case {
        std::string_view ext;
        int fif;
        std::string_view description;
        std::string_view bpp;
        std::int32_t Settings::*setting;
    };
    const std::vector<Case> cases = {
        {"bmp", 0, "Windows or OS/2 Bitmap", "1,4,8,16,24,32", &Settings::bmpBpp},
        {"jpg", 2, "JPEG File Format", "8,24", &Settings::jpgBpp},
        {"tga", 17, "Truevision Targa", "8,16,24,32", &Settings::tgaBpp},
        {"jxr", 36, "JPEG XR Image Format", "1,8,16,24,32,48,96", &Settings::jxrBpp},
        {"xpm", 23, "X11 Pixmap Format", "24", &Settings::xpmBpp},
        // No output row: the stored-only BPP settings, other case, and the input-only names.
        {"dds", kFifUnknown, "", "", nullptr},
        {"pcx", kFifUnknown, "", "", nullptr},
        {"psd", kFifUnknown, "", "", nullptr},
        {"JPG", kFifUnknown, "", "", nullptr},
        {"tif", kFifUnknown, "", "", nullptr},
        {"", kFifUnknown, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext));
        EXPECT_EQ(formatIdentifier(c.ext), c.fif);
        EXPECT_EQ(formatDescription(c.ext), c.description);
        EXPECT_EQ(allowedBpp(c.ext), c.bpp);
        EXPECT_EQ(bppSetting(c.ext), c.setting);
    }
}

// Every row of the table, jpg first, then in the table's order; compared exactly.
TEST(OutputFormats, EveryRowIsAValidConversionTypeJpgFirst) {
    // The list holds every table row once, which is why its size must equal the table's.
    const auto list = outputFormatList();
    ASSERT_EQ(list.size(), outputFormatTable().size());
    EXPECT_EQ(list.front(), "jpg");
    std::vector<std::string_view> rest;
    for (const OutputFormat& f : outputFormatTable()) {
        EXPECT_TRUE(isValidConversionType(f.extension)) << f.extension;
        if (f.extension != "jpg") rest.push_back(f.extension);
    }
    // subspan(1) skips the leading jpg; what remains must match the table without jpg, in table
    // order.
    EXPECT_TRUE(std::ranges::equal(list.subspan(1), rest));
    // Conversion types match exactly. Other case, aliases such as jpeg or tif, a trailing blank,
    // empty text and input-only names are all rejected.
    for (std::string_view ext : {"PNG", "JPG", "Jpg", "jpeg", "tif", "jpg ", "", "dds", "psd"})
        EXPECT_FALSE(isValidConversionType(ext)) << ext;
}

// The value is matched against whole comma-separated entries, so 2 fails for jpg although 24
// starts with 2, and negatives fail. 0 passes for jpg and dds even though it is in neither list.
// dds rejects 8 and an unknown extension rejects 24.
TEST(OutputFormats, AllowedBpp) {
    struct Case {
        std::string_view ext;
        std::int32_t value;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"jpg", 0, true},   {"jpg", 8, true},   {"jpg", 24, true},   {"jpg", 16, false},
        {"jpg", 32, false}, {"jpg", -8, false}, {"jpg", 2, false}, // "2" is part of "24" only
        {"bmp", 1, true},   {"bmp", 32, true},  {"bmp", 48, false},  {"exr", 96, true},
        {"exr", 9, false},  {"tiff", 96, true}, {"pbm", 1, true},    {"pbm", 8, false},
        {"dds", 0, true},   {"dds", 8, false},  {"nope", 24, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAllowedBpp(c.ext, c.value), c.allowed) << c.ext << " " << c.value;
}

// Each case changes some defaults and compares the whole flag word for one extension. The JPEG
// word is the quality held to 1..100, so 0x8032 gives 100 and -1 gives 1, instead of spilling into
// the higher bits. A chroma bit and a save-mode bit are then ORed in.
TEST(SaveFlags, FollowTheFormatSettings) {
    struct Case {
        const char* name;
        std::string_view ext;
        std::function<void(Settings&)> set;
        std::int32_t flags;
    };
    const std::vector<Case> cases = {
        {"jpg defaults", "jpg", [](Settings&) {}, 95 | 0x10000},
        {"jpg medium progressive", "jpg",
         [](Settings& s) {
             s.jpgQuality = 80;
             s.jpgChroma = 2;
             s.jpgSaveAs = 3;
         },
         80 | 0x4000 | 0x2000},
        {"jpg low simple", "jpg",
         [](Settings& s) {
             s.jpgQuality = 1;
             s.jpgChroma = 1;
             s.jpgSaveAs = 1;
         },
         1 | 0x8000 | 0x40000},
        {"jpg high optimized", "jpg",
         [](Settings& s) {
             s.jpgQuality = 100;
             s.jpgChroma = 3;
             s.jpgSaveAs = 2;
         },
         100 | 0x1000 | 0x20000},
        {"jpg unknown choices add nothing", "jpg",
         [](Settings& s) {
             // Chroma 4 and save mode -1 add no bit, leaving the default quality 95 alone.
             s.jpgChroma = 4;
             s.jpgSaveAs = -1;
         },
         95},
        // A quality outside 1..100 must not spill into the subsampling and mode bits.
        {"jpg quality above range", "jpg", [](Settings& s) { s.jpgQuality = 0x8000 | 50; }, 100 | 0x10000},
        {"jpg quality below range", "jpg", [](Settings& s) { s.jpgQuality = -1; }, 1 | 0x10000},

        {"png none", "png", [](Settings&) {}, 0x100},
        {"png none interlaced", "png", [](Settings& s) { s.pngInterlaced = 1; }, 0x300},
        {"png zlib1", "png", [](Settings& s) { s.pngCompression = 1; }, 1},
        {"png zlib6", "png", [](Settings& s) { s.pngCompression = 2; }, 6},
        {"png zlib9 interlaced any non-zero", "png",
         [](Settings& s) {
             // PNG level 3 gives 9, and any non-zero interlace value, even -5, adds 0x200. The
             // default is 0x100, and an unknown level 4 gives 0.
             s.pngCompression = 3;
             s.pngInterlaced = -5;
         },
         9 | 0x200},
        {"png other value", "png", [](Settings& s) { s.pngCompression = 4; }, 0},

        {"tiff none", "tiff", [](Settings&) {}, 0x800},
        {"tiff ccittfax3", "tiff", [](Settings& s) { s.tiffCompression = 1; }, 0x1000},
        {"tiff ccittfax4", "tiff", [](Settings& s) { s.tiffCompression = 2; }, 0x2000},
        {"tiff packbits", "tiff", [](Settings& s) { s.tiffCompression = 3; }, 0x100},
        {"tiff deflate", "tiff", [](Settings& s) { s.tiffCompression = 4; }, 0x200},
        {"tiff adobe deflate", "tiff", [](Settings& s) { s.tiffCompression = 5; }, 0x400},
        {"tiff jpeg", "tiff", [](Settings& s) { s.tiffCompression = 7; }, 0x8000},
        {"tiff logluv", "tiff", [](Settings& s) { s.tiffCompression = 8; }, 0x10000},
        {"tiff lzw lab", "tiff",
         [](Settings& s) {
             // With LZW, colour model 2 adds nothing while model 1 adds 0x1.
             s.tiffCompression = 6;
             s.tiffColorModel = 2;
         },
         0x4000},
        {"tiff lzw cmyk", "tiff",
         [](Settings& s) {
             s.tiffCompression = 6;
             s.tiffColorModel = 1;
         },
         0x4000 | 0x1},
        {"tiff other value cmyk", "tiff",
         [](Settings& s) {
             // Compression 9 adds no bit of its own, yet the CMYK bit 0x1 is still added.
             s.tiffCompression = 9;
             s.tiffColorModel = 1;
         },
         0x1},

        {"bmp none", "bmp", [](Settings&) {}, 0},
        {"bmp rle", "bmp", [](Settings& s) { s.bmpCompression = 1; }, 1},
        {"bmp other value", "bmp", [](Settings& s) { s.bmpCompression = 2; }, 0},
        {"bmp colour table ignored", "bmp", [](Settings& s) { s.bmpColorTable = 1; }, 0},

        {"exr none", "exr", [](Settings&) {}, 0x2},
        {"exr zip", "exr", [](Settings& s) { s.exrCompression = 1; }, 0x4},
        {"exr piz", "exr", [](Settings& s) { s.exrCompression = 2; }, 0x8},
        {"exr pxr24", "exr", [](Settings& s) { s.exrCompression = 3; }, 0x10},
        {"exr b44", "exr", [](Settings& s) { s.exrCompression = 4; }, 0x20},
        {"exr other value", "exr", [](Settings& s) { s.exrCompression = 5; }, 0},

        {"tga none", "tga", [](Settings&) {}, 0},
        {"tga rle", "tga", [](Settings& s) { s.tgaCompression = 1; }, 2},
        {"tga other value", "tga", [](Settings& s) { s.tgaCompression = 2; }, 0},

        // The default JPEG XR quality is JXR_LOSSLESS itself.
        {"jxr default", "jxr", [](Settings& s) { s.jpgQuality = 50; }, 0x64},
        {"jxr quality", "jxr", [](Settings& s) { s.jxrQuality = 80; }, 80},
        // Lossless WebP ignores the quality bits that come with it.
        {"webp default", "webp", [](Settings& s) { s.pngCompression = 3; }, 0x100 | 90},
        {"webp lossy", "webp", [](Settings& s) { s.webpLossless = 0, s.webpQuality = 60; }, 60},
        {"webp quality held to its range", "webp",
         [](Settings& s) { s.webpLossless = 0, s.webpQuality = 300; }, 100},
        {"j2k default rate", "j2k", [](Settings&) {}, 16},
        {"jp2 rate", "jp2", [](Settings& s) { s.jp2Rate = 512; }, 512},
        {"jng default quality", "jng", [](Settings&) {}, 75},
        {"gif has no flags", "gif", [](Settings&) {}, 0},
        {"unknown extension", "dds", [](Settings&) {}, 0},
        {"extension in other case", "JPG", [](Settings&) {}, 0},
    };
    // Each case starts from its own defaults() copy before its setter runs, so settings changed in
    // one case never reach the next.
    for (const Case& c : cases) {
        Settings s = defaults();
        c.set(s);
        EXPECT_EQ(saveFlags(s, c.ext), c.flags) << c.name;
    }
}

// These nine formats return 0 even when quality, compression, interlace and colour settings all
// differ from the defaults.
TEST(SaveFlags, FormatsWithoutRulesIgnoreEverySetting) {
    Settings s = defaults();
    s.jpgQuality = 80;
    s.pngCompression = 3;
    s.pngInterlaced = 1;
    s.tiffCompression = 6;
    s.tiffColorModel = 1;
    s.bmpCompression = s.tgaCompression = s.exrCompression = 1;
    for (std::string_view ext : {"gif", "hdr", "ico", "pbm", "pfm", "pgm", "ppm", "wbmp", "xpm"})
        EXPECT_EQ(saveFlags(s, ext), 0) << ext;
}

// The input table must have 79 rows, each with a description and an extension without upper-case
// letters. A set size of 79 proves no duplicates.
TEST(InputFormats, TableHasSeventyNineUniqueLowerCaseExtensions) {
    const auto table = inputFormatTable();
    ASSERT_EQ(table.size(), 79u);
    std::set<std::string_view> extensions;
    for (const InputExtension& row : table) {
        extensions.insert(row.extension);
        EXPECT_FALSE(row.description.empty()) << row.extension;
        for (char ch : row.extension)
            EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << row.extension;
    }
    EXPECT_EQ(extensions.size(), 79u);

    std::size_t raw = 0;
    for (const InputExtension& row : table)
        raw += row.formatKey == "raw";
    EXPECT_EQ(raw, 48u);
}

TEST(InputFormats, RowsCarryTheirFormatAndDescription) {
    struct Case {
        std::string_view ext;
        std::string_view key;
        std::string_view description;
    };
    const std::vector<Case> cases = {
        {"tga", "tga", "Truevision Targa"},
        {"targa", "tga", "Truevision Targa"},
        {"dib", "bmp", "Windows or OS/2 Bitmap"},
        {"jif", "jpg", "JPEG File"},
        {"tif", "tiff", "Tagged Image File Format"},
        {"wmz", "wmf", "Windows Metafile Format"},
        {"apm", "wmf", "Aldus Placeable Metafile"},
        {"raw2", "raw", "Camera RAW Image"},
        {"crw", "raw", "Canon Camera RAW Image"},
        {"nrw", "raw", "Nikon Camera RAW Image"},
        {"dng", "raw", "Adobe Digital Negative Image"},
        {"rwl", "raw", "Leica Camera RAW Image"},
    };
    const auto table = inputFormatTable();
    for (const Case& c : cases) {
        // The projection compares c.ext with each row's extension field; ASSERT then keeps a
        // missing row from being dereferenced.
        const auto it = std::ranges::find(table, c.ext, &InputExtension::extension);
        ASSERT_NE(it, table.end()) << c.ext;
        EXPECT_EQ(it->formatKey, c.key) << c.ext;
        EXPECT_EQ(it->description, c.description) << c.ext;
    }
}

// Only tga is offered for input, and acceptedExtensions holds tga then targa. Acceptance ignores
// case but rejects other formats, empty text, prefixes, longer names, a leading dot and a trailing
// blank.
TEST(InputFormats, OnlyTargaExtensionsAreAccepted) {
    ASSERT_EQ(inputFormatList().size(), 1u);
    EXPECT_EQ(inputFormatList()[0], "tga");

    const auto accepted = acceptedExtensions();
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0].extension, "tga");
    EXPECT_EQ(accepted[1].extension, "targa");
    EXPECT_EQ(accepted[1].description, "Truevision Targa");

    for (std::string_view ext : {"tga", "TGA", "Tga", "targa", "Targa", "TARGA"})
        EXPECT_TRUE(isAcceptedExtension(ext)) << ext;
    for (std::string_view ext : {"tif", "jpg", "png", "raw", "", "tg", "tgaa", ".tga", "tga "})
        EXPECT_FALSE(isAcceptedExtension(ext)) << ext;
}

} // namespace
} // namespace quorlin
