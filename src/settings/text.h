// Small text helpers shared by every layer: case folding for option names, keywords and INI
// names, blank trimming, and the conversions between the encodings the program meets.
// All texts are UTF-8 in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {

// Upper case for comparisons with the program's ASCII names. Besides a-z it folds the two
// letters whose upper case is ASCII (dotless i to I, long s to S); other text is left as is.
std::string toUpper(std::string_view utf8);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// FNV-1a, 64 bits: a short, stable digest of bytes, for names made from a text (never for
// security).
std::uint64_t fnv1a(std::string_view bytes);

// Removes blanks and tabs at both ends.
std::string_view trimBlanks(std::string_view text);
std::string_view trimBlanksRight(std::string_view text);

std::string latin1ToUtf8(std::string_view latin1);
// Appends one code point (at most U+10FFFF, not a surrogate) as UTF-8.
void appendUtf8(std::string& out, char32_t cp);
// Appends the UTF-16 code units of bytes, in the given byte order, as UTF-8 and returns how many
// bytes it took. An unpaired surrogate becomes U+FFFD. Unless atEnd, a high surrogate whose low
// half is not in bytes yet and an odd last byte are left for the next call; at the end the
// surrogate becomes U+FFFD and the odd byte is taken and dropped.
std::size_t appendUtf16AsUtf8(std::string& out, std::string_view bytes, bool bigEndian, bool atEnd);
// UTF-16 code units of a UTF-8 text; malformed bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

} // namespace quorlin

namespace quorlin {
// A double narrowed to float without undefined behaviour: beyond the float range gives infinity.
float toFloat(double value);
} // namespace quorlin
