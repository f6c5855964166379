// Small text helpers shared by every layer: case folding for option names, keywords and INI
// names, blank trimming, and the conversions between the encodings the program meets.
// All texts are UTF-8 in memory.
#pragma once

#include <string>
#include <string_view>

namespace quorlin {

// Upper case for comparisons with the program's ASCII names. Besides a-z it folds the two
// letters whose upper case is ASCII (dotless i to I, long s to S); other text is left as is.
std::string toUpper(std::string_view utf8);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Removes blanks and tabs at both ends.
std::string_view trimBlanks(std::string_view text);
std::string_view trimBlanksRight(std::string_view text);

std::string latin1ToUtf8(std::string_view latin1);
// UTF-16 code units of a UTF-8 text; malformed bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

} // namespace quorlin

namespace quorlin {
// A double narrowed to float without undefined behaviour: beyond the float range gives infinity.
float toFloat(double value);
} // namespace quorlin
