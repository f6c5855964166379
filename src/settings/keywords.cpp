/*
 * Defines the keyword sets that tie a setting's stored small integer to an upper-case word for
 * text and to a label for the window, and answers lookups on them. Each set is a constexpr row
 * array registered in kSets under its KeywordSet id, and findSet scans kSets for that id. Turning
 * words into values goes through readableSet, so sets marked unreadable only turn values into
 * words. Window lists filter rows by their label and by the space-separated format list a row may
 * carry.
 */
#include "settings/keywords.h"

#include "settings/text.h"

#include <array>
#include <string>

namespace quorlin {
namespace {

using enum KeywordSet;

// Joins a KeywordSet id to its rows; findSet returns only the first entry with a given id.
struct Set {
    KeywordSet id;
    std::span<const Keyword> rows;
    bool readable = true; // frame and watermark types only turn numbers into words
};

// clang-format off
constexpr Keyword kDdsLoadAs[] = {
    {.word = "AUTO", .value = 0, .windowText = "Auto"},
    {.word = "BGRA", .value = 1, .windowText = "BGRA"},
    {.word = "RGBA", .value = 2, .windowText = "RGBA"},
};
// Some words here are digits, but the stored value is the row's value, not the number in the word,
// so "16" reads as 2.
constexpr Keyword kRawLoadAs[] = {
    {.word = "AUTO", .value = 0, .windowText = "Auto"},
    {.word = "8", .value = 1, .windowText = "RGB8"},
    {.word = "16", .value = 2, .windowText = "RGB16"},
    {.word = "24", .value = 3, .windowText = "RGB24"},
    {.word = "48HS", .value = 4, .windowText = "RGB48HS"},
    {.word = "48", .value = 5, .windowText = "RGB48"},
};
constexpr Keyword kFrameLoading[] = {
    {.word = "ALL", .value = 0, .windowText = "All Frames"},
    {.word = "FIRST", .value = 1, .windowText = "First Frame"},
    {.word = "MIDDLE", .value = 2, .windowText = "Middle Frame"},
    {.word = "LAST", .value = 3, .windowText = "Last Frame"},
    {.word = "RANDOM", .value = 4, .windowText = "Random Frame"},
};
constexpr Keyword kToneMapping[] = {
    {.word = "NONE", .value = 0, .windowText = "None"},
    {.word = "LINEAR", .value = 1, .windowText = "Linear"},
    {.word = "AL", .value = 2, .windowText = "Adaptive Logarithmic"},
    {.word = "DRR", .value = 3, .windowText = "DR Reduction"},
    {.word = "GD", .value = 4, .windowText = "Gradient Domain"},
};
// Values restart for each format, so one value names several words: 1 is RLE for bmp and tga, ZIP
// for exr, ZLIB1 for png and CCITTFAX3 for tiff. Each format's values match positions in the
// save-flag arrays of formats.cpp; for example, exr's 0 to 4 line up with kExrCompression. NONE
// carries no formats and so belongs to every format's slice.
constexpr Keyword kCompression[] = {
    {.word = "NONE", .value = 0, .windowText = "None"},
    {.word = "RLE", .value = 1, .windowText = "RLE", .formats = "bmp tga"},
    {.word = "ZIP", .value = 1, .windowText = "ZIP", .formats = "exr"},
    {.word = "PIZ", .value = 2, .windowText = "PIZ", .formats = "exr"},
    {.word = "PXR24", .value = 3, .windowText = "PXR24", .formats = "exr"},
    {.word = "B44", .value = 4, .windowText = "B44", .formats = "exr"},
    {.word = "ZLIB1", .value = 1, .windowText = "ZLIB1", .formats = "png"},
    {.word = "ZLIB6", .value = 2, .windowText = "ZLIB6", .formats = "png"},
    {.word = "ZLIB9", .value = 3, .windowText = "ZLIB9", .formats = "png"},
    {.word = "CCITTFAX3", .value = 1, .windowText = "CCITTFAX3", .formats = "tiff"},
    {.word = "CCITTFAX4", .value = 2, .windowText = "CCITTFAX4", .formats = "tiff"},
    {.word = "PACKBITS", .value = 3, .windowText = "PACKBITS", .formats = "tiff"},
    {.word = "DEFLATE", .value = 4, .windowText = "DEFLATE", .formats = "tiff"},
    {.word = "ADOBEDEFLATE", .value = 5, .windowText = "ADOBEDEFLATE", .formats = "tiff"},
    {.word = "LZW", .value = 6, .windowText = "LZW", .formats = "tiff"},
    {.word = "JPEG", .value = 7, .windowText = "JPEG", .formats = "tiff"},
    {.word = "LOGLUV", .value = 8, .windowText = "LOGLUV", .formats = "tiff"},
};
constexpr Keyword kColorTable[] = {
    {.word = "AUTO", .value = 0, .windowText = "Auto"},
    {.word = "EXACT", .value = 1, .windowText = "Exact"},
};
// LAB is a console choice only.
constexpr Keyword kColorModel[] = {
    {.word = "RGB", .value = 0, .windowText = "RGB"},
    {.word = "CMYK", .value = 1, .windowText = "CMYK"},
    {.word = "LAB", .value = 2},
};
// Values 0 to 3 are positions in kJpgChroma, from JPEG_SUBSAMPLING_444 for NONE to
// JPEG_SUBSAMPLING_411 for HIGH.
constexpr Keyword kChroma[] = {
    {.word = "NONE", .value = 0, .windowText = "None"},
    {.word = "LOW", .value = 1, .windowText = "Low"},
    {.word = "MEDIUM", .value = 2, .windowText = "Medium"},
    {.word = "HIGH", .value = 3, .windowText = "High"},
};
// Values index kJpgSaveAs, so STANDARD adds no flag and the other three add JPEG_BASELINE,
// JPEG_OPTIMIZE and JPEG_PROGRESSIVE.
constexpr Keyword kJpgSaveAs[] = {
    {.word = "STANDARD", .value = 0, .windowText = "Baseline Standard"},
    {.word = "SIMPLE", .value = 1, .windowText = "Baseline Simple"},
    {.word = "OPTIMIZED", .value = 2, .windowText = "Baseline Optimized"},
    {.word = "PROGRESSIVE", .value = 3, .windowText = "Progressive"},
};
constexpr Keyword kRotationType[] = {
    {.word = "SIMPLE", .value = 0, .windowText = "Simple Rotation"},
    {.word = "ADVANCED", .value = 1, .windowText = "Advanced Rotation"},
};
constexpr Keyword kSizeUnit[] = {
    {.word = "PIXELS", .value = 0, .windowText = "Pixels"},
    {.word = "PERCENT", .value = 1, .windowText = "Percent"},
};
constexpr Keyword kResizeType[] = {
    {.word = "ALLIMAGES", .value = 0, .windowText = "All Images"},
    {.word = "LARGEIMAGES", .value = 1, .windowText = "Large Images"},
};
constexpr Keyword kResizeAlgorithm[] = {
    {.word = "BOX", .value = 0, .windowText = "Box"},
    {.word = "BILINEAR", .value = 1, .windowText = "Bilinear"},
    {.word = "BSPLINE", .value = 2, .windowText = "Bspline"},
    {.word = "BICUBIC", .value = 3, .windowText = "Bicubic"},
    {.word = "CATMULLROM", .value = 4, .windowText = "Catmullrom"},
    {.word = "LANCZOS", .value = 5, .windowText = "Lanczos"},
};
// Marked unreadable in kSets, so keywordValue never turns these words back into values.
constexpr Keyword kFrameType[] = {
    {.word = "NONE", .value = 0, .windowText = "None"},
    {.word = "SOLID", .value = 1, .windowText = "Frame Solid"},
};
constexpr Keyword kWatermarkType[] = {
    {.word = "NONE", .value = 0, .windowText = "None"},
    {.word = "TEXT", .value = 1, .windowText = "Watermark Text"},
    {.word = "IMAGE", .value = 2, .windowText = "Watermark Image"},
};
constexpr Keyword kFontStyle[] = {
    {.word = "REGULAR", .value = 0, .windowText = "Regular"},
    {.word = "BOLD", .value = 1, .windowText = "Bold"},
    {.word = "ITALIC", .value = 2, .windowText = "Italic"},
    {.word = "BOLDITALIC", .value = 3, .windowText = "Bold Italic"},
};
constexpr Keyword kFontEffect[] = {
    {.word = "NONE", .value = 0, .windowText = "None"},
    {.word = "UNDERLINE", .value = 1, .windowText = "Underline"},
    {.word = "STRIKETHROUGHT", .value = 2, .windowText = "Strikeout"},
};
constexpr Keyword kTextAlignment[] = {
    {.word = "LEFT", .value = 0, .windowText = "Align Left"},
    {.word = "CENTER", .value = 1, .windowText = "Align Center"},
    {.word = "RIGHT", .value = 2, .windowText = "Align Right"},
};
constexpr Keyword kBoundary[] = {
    {.word = "IMAGE", .value = 0, .windowText = "Bound Image"},
    {.word = "FRAME", .value = 1, .windowText = "Bound Frame"},
};
// The values run across a three-by-three grid row by row, top row first.
constexpr Keyword kPosition[] = {
    {.word = "TOPLEFT", .value = 0, .windowText = "Top-Left"},
    {.word = "TOPCENTER", .value = 1, .windowText = "Top-Center"},
    {.word = "TOPRIGHT", .value = 2, .windowText = "Top-Right"},
    {.word = "MIDDLELEFT", .value = 3, .windowText = "Middle-Left"},
    {.word = "MIDDLECENTER", .value = 4, .windowText = "Middle-Center"},
    {.word = "MIDDLERIGHT", .value = 5, .windowText = "Middle-Right"},
    {.word = "BOTTOMLEFT", .value = 6, .windowText = "Bottom-Left"},
    {.word = "BOTTOMCENTER", .value = 7, .windowText = "Bottom-Center"},
    {.word = "BOTTOMRIGHT", .value = 8, .windowText = "Bottom-Right"},
};
constexpr Keyword kSizeMode[] = {
    {.word = "FIXED", .value = 0, .windowText = "Fixed"},
    {.word = "SCALE", .value = 1, .windowText = "Scale Size"},
};
// These values match the modes applyFileTimestamp reads: 1 copies the input's time, 2 sets the
// custom one, and 0 leaves the file time as it is.
constexpr Keyword kTimestamp[] = {
    {.word = "CURRENT", .value = 0, .windowText = "Current"},
    {.word = "ORIGINAL", .value = 1, .windowText = "Original"},
    {.word = "CUSTOM", .value = 2, .windowText = "Custom"},
};

// This order sets the order keywordSets returns. An id with no entry here gives empty rows and 0
// values.
constexpr Set kSets[] = {
    {.id = DdsLoadAs, .rows = kDdsLoadAs},
    {.id = RawLoadAs, .rows = kRawLoadAs},
    {.id = FrameLoading, .rows = kFrameLoading},
    {.id = ToneMapping, .rows = kToneMapping},
    {.id = Compression, .rows = kCompression},
    {.id = ColorTable, .rows = kColorTable},
    {.id = ColorModel, .rows = kColorModel},
    {.id = Chroma, .rows = kChroma},
    {.id = JpgSaveAs, .rows = kJpgSaveAs},
    {.id = RotationType, .rows = kRotationType},
    {.id = SizeUnit, .rows = kSizeUnit},
    {.id = ResizeType, .rows = kResizeType},
    {.id = ResizeAlgorithm, .rows = kResizeAlgorithm},
    {.id = FrameType, .rows = kFrameType, .readable = false},
    {.id = WatermarkType, .rows = kWatermarkType, .readable = false},
    {.id = FontStyle, .rows = kFontStyle},
    {.id = FontEffect, .rows = kFontEffect},
    {.id = TextAlignment, .rows = kTextAlignment},
    {.id = Boundary, .rows = kBoundary},
    {.id = Position, .rows = kPosition},
    {.id = SizeMode, .rows = kSizeMode},
    {.id = Timestamp, .rows = kTimestamp},
};
// clang-format on

constexpr auto kSetIds = [] {
    // Evaluated at compile time, copying each id in kSets order so that keywordSets can return a
    // span over static storage.
    std::array<KeywordSet, std::size(kSets)> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = kSets[i].id;
    return ids;
}();

// Linear scan in which the first entry with the id wins; null means the id has no set.
const Set* findSet(KeywordSet set) {
    for (const Set& s : kSets)
        if (s.id == set) return &s;
    return nullptr;
}

// Null for unreadable sets as well as unknown ones, which is how keywordValue and keywordWords
// leave out the frame and watermark types.
const Set* readableSet(KeywordSet set) {
    const Set* s = findSet(set);
    return s != nullptr && s->readable ? s : nullptr;
}

// Whether a row belongs to the slice of the given format: rows without formats belong to all.
bool inSlice(const Keyword& k, std::string_view format) {
    if (k.formats.empty()) return true;
    // Tokens are split on single spaces and compared exactly. For "bmp tga" and format "tga", the
    // first token fails and the second matches, while "tg" matches neither.
    std::string_view rest = k.formats;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        if (rest.substr(0, blank) == format) return true;
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    return false;
}

} // namespace

// Returns the rows of every known set, readable or not, and an empty span for an unknown id.
std::span<const Keyword> keywordRows(KeywordSet set) {
    const Set* s = findSet(set);
    return s != nullptr ? s->rows : std::span<const Keyword>{};
}

// Upper-cases the text and returns the value of the first row whose word equals it. An unknown
// word, an unreadable set and an unknown set all give 0, which is also the first row's value in
// every set here, so an unrecognised word reads as the first choice.
std::int8_t keywordValue(KeywordSet set, std::string_view text) {
    const Set* s = readableSet(set);
    if (s == nullptr) return 0;
    const std::string upper = toUpper(text);
    for (const Keyword& row : s->rows)
        if (row.word == upper) return row.value;
    return 0;
}

// Uses keywordRows, so it also works on unreadable sets. The first row with the value wins, so in
// the compression set 1 gives "RLE" whatever format the setting belongs to.
std::string_view keywordText(KeywordSet set, int value) {
    for (const Keyword& row : keywordRows(set))
        if (row.value == value) return row.word;
    return {};
}

// Words in row order; empty for unreadable or unknown sets.
std::vector<std::string_view> keywordWords(KeywordSet set) {
    std::vector<std::string_view> words;
    if (const Set* s = readableSet(set))
        for (const Keyword& row : s->rows)
            words.push_back(row.word);
    return words;
}

// Returns pointers into the static rows, so they stay valid. Rows without a label are dropped,
// which leaves LAB out of the colour model list. With format "png", the compression set gives
// NONE, ZLIB1, ZLIB6 and ZLIB9.
std::vector<const Keyword*> windowKeywords(KeywordSet set, std::string_view format) {
    std::vector<const Keyword*> entries;
    for (const Keyword& row : keywordRows(set))
        if (!row.windowText.empty() && inSlice(row, format)) entries.push_back(&row);
    return entries;
}

// Ids in kSets order, including the unreadable sets.
std::span<const KeywordSet> keywordSets() { return kSetIds; }

} // namespace quorlin
