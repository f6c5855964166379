#include "settings/keywords.h"

#include "settings/text.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string>

namespace quorlin {
namespace {

struct Row {
    std::string_view word;
    std::int8_t value;
};

struct Set {
    std::span<const Row> rows;
    bool readable = true; // sets 13 and 14 only turn numbers into words
};

constexpr Row kSet0[] = {{"AUTO", 0}, {"BGRA", 1}, {"RGBA", 2}};
constexpr Row kSet1[] = {{"AUTO", 0}, {"8", 1}, {"16", 2}, {"24", 3}, {"48HS", 4}, {"48", 5}};
constexpr Row kSet2[] = {{"ALL", 0}, {"FIRST", 1}, {"MIDDLE", 2}, {"LAST", 3}, {"RANDOM", 4}};
constexpr Row kSet3[] = {{"NONE", 0}, {"LINEAR", 1}, {"AL", 2}, {"DRR", 3}, {"GD", 4}};
// One set serves five compression settings; each reads its own slice of the numbers.
constexpr Row kSet4[] = {
    {"NONE", 0},    {"RLE", 1},          {"ZIP", 1},   {"PIZ", 2},       {"PXR24", 3},     {"B44", 4},
    {"ZLIB1", 1},   {"ZLIB6", 2},        {"ZLIB9", 3}, {"CCITTFAX3", 1}, {"CCITTFAX4", 2}, {"PACKBITS", 3},
    {"DEFLATE", 4}, {"ADOBEDEFLATE", 5}, {"LZW", 6},   {"JPEG", 7},      {"LOGLUV", 8}};
constexpr Row kSet5[] = {{"AUTO", 0}, {"EXACT", 1}};
constexpr Row kSet6[] = {{"RGB", 0}, {"CMYK", 1}, {"LAB", 2}};
constexpr Row kSet7[] = {{"NONE", 0}, {"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}};
constexpr Row kSet8[] = {{"STANDARD", 0}, {"SIMPLE", 1}, {"OPTIMIZED", 2}, {"PROGRESSIVE", 3}};
constexpr Row kSet9[] = {{"SIMPLE", 0}, {"ADVANCED", 1}};
constexpr Row kSet10[] = {{"PIXELS", 0}, {"PERCENT", 1}};
constexpr Row kSet11[] = {{"ALLIMAGES", 0}, {"LARGEIMAGES", 1}};
constexpr Row kSet12[] = {{"BOX", 0},     {"BILINEAR", 1},   {"BSPLINE", 2},
                          {"BICUBIC", 3}, {"CATMULLROM", 4}, {"LANCZOS", 5}};
constexpr Row kSet13[] = {{"NONE", 0}, {"SOLID", 1}};
constexpr Row kSet14[] = {{"NONE", 0}, {"TEXT", 1}, {"IMAGE", 2}};
constexpr Row kSet15[] = {{"REGULAR", 0}, {"BOLD", 1}, {"ITALIC", 2}, {"BOLDITALIC", 3}};
constexpr Row kSet16[] = {{"NONE", 0}, {"UNDERLINE", 1}, {"STRIKETHROUGHT", 2}};
constexpr Row kSet17[] = {{"LEFT", 0}, {"CENTER", 1}, {"RIGHT", 2}};
constexpr Row kSet18[] = {{"IMAGE", 0}, {"FRAME", 1}};
constexpr Row kSet19[] = {{"TOPLEFT", 0},    {"TOPCENTER", 1},    {"TOPRIGHT", 2},
                          {"MIDDLELEFT", 3}, {"MIDDLECENTER", 4}, {"MIDDLERIGHT", 5},
                          {"BOTTOMLEFT", 6}, {"BOTTOMCENTER", 7}, {"BOTTOMRIGHT", 8}};
constexpr Row kSet20[] = {{"FIXED", 0}};
constexpr Row kSet21[] = {{"CURRENT", 0}, {"ORIGINAL", 1}, {"CUSTOM", 2}};

constexpr std::array<Set, kKeywordSetCount> kSets = {{
    {kSet0},  {kSet1},  {kSet2},  {kSet3},  {kSet4},  {kSet5},         {kSet6},         {kSet7},
    {kSet8},  {kSet9},  {kSet10}, {kSet11}, {kSet12}, {kSet13, false}, {kSet14, false}, {kSet15},
    {kSet16}, {kSet17}, {kSet18}, {kSet19}, {kSet20}, {kSet21},
}};

} // namespace

std::int8_t keywordValue(int set, std::string_view text) {
    if (set < 0 || set >= kKeywordSetCount || !kSets[set].readable) return 0;
    const std::string upper = toUpper(text);
    for (const Row& row : kSets[set].rows)
        if (row.word == upper) return row.value;
    return 0;
}

std::string_view keywordText(int set, int value) {
    if (set < 0 || set >= kKeywordSetCount) return {};
    for (const Row& row : kSets[set].rows)
        if (row.value == value) return row.word;
    return {};
}

std::vector<std::string_view> keywordWords(int set) {
    std::vector<std::string_view> words;
    if (set < 0 || set >= kKeywordSetCount || !kSets[set].readable) return words;
    for (const Row& row : kSets[set].rows)
        words.push_back(row.word);
    return words;
}

} // namespace quorlin
