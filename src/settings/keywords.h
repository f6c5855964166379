// Keyword sets: the words that stand for enumerated setting values on the command line, in
// profile files and in the debug listing, and the entries the Preferences window lists for them.
// Unknown words and sets give 0 or "", never an error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorlin {

// The keyword sets, one per kind of enumerated value; None for a setting without words.
enum class KeywordSet : std::uint8_t {
    None,
    DdsLoadAs,
    RawLoadAs,
    FrameLoading,
    ToneMapping,
    Compression, // one set for every format's compression; each format reads its own slice
    ColorTable,
    ColorModel,
    Chroma,
    JpgSaveAs,
    RotationType,
    SizeUnit,
    ResizeType,
    ResizeAlgorithm,
    FrameType,     // turns numbers into words only
    WatermarkType, // turns numbers into words only
    FontStyle,
    FontEffect,
    TextAlignment,
    Boundary,
    Position,
    SizeMode,
    Timestamp,
};

// One word of a set.
struct Keyword {
    std::string_view word; // upper case
    std::int8_t value;
    // The text key (group "Preferences") of the window's list entry for the value; "" when the
    // window does not offer it.
    std::string_view windowText{};
    // The output formats whose slice of a shared set the word belongs to ("bmp tga"); "" for all.
    std::string_view formats{};
};

// The rows of a set in table order; empty for None and unknown sets.
std::span<const Keyword> keywordRows(KeywordSet set);

// Keyword to value: the text is upper-cased and compared whole with the set's rows in order;
// no match, an empty text, None and the sets that only turn numbers into words give 0.
std::int8_t keywordValue(KeywordSet set, std::string_view text);
// Value to keyword: the first row of the set holding the value; "" when none.
std::string_view keywordText(KeywordSet set, int value);

// The words keywordValue reads for a set, in table order; empty for None and for the sets that
// only turn numbers into words.
std::vector<std::string_view> keywordWords(KeywordSet set);

// The entries the Preferences window lists for a set (for a shared set, the given output
// format's slice): the rows it offers, in table order, so entry i stands for value i.
std::vector<const Keyword*> windowKeywords(KeywordSet set, std::string_view format = {});

// Every set but None, for walking them all.
std::span<const KeywordSet> keywordSets();

} // namespace quorlin
