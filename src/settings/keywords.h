// Keyword sets: the words that stand for enumerated setting values on the command line, in
// profile files and in the debug listing. Unknown words and sets give 0 or "", never an error.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorlin {

// Keyword to value: the text is upper-cased and compared whole with the set's rows in order;
// no match, an empty text and unknown sets (13 and 14 included) give 0.
std::int8_t keywordValue(int set, std::string_view text);
// Value to keyword: the first row of the set holding the value; "" when none.
std::string_view keywordText(int set, int value);

// The words keywordValue reads for a set, in table order; empty for unknown sets and for the
// sets that only turn numbers into words.
std::vector<std::string_view> keywordWords(int set);

inline constexpr int kKeywordSetCount = 22;

} // namespace quorlin
