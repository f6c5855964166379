#include "engine/colour.h"

#include "settings/text.h"

#include <string>

namespace quorlin {
namespace {

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Leading hexadecimal digits only: no blanks, signs or "0x" prefix are skipped, so "+F" is 0.
std::uint8_t readPair(char16_t first, char16_t second) {
    const int high = hexDigit(first);
    if (high < 0) return 0;
    const int low = hexDigit(second);
    return static_cast<std::uint8_t>(low < 0 ? high : high * 16 + low);
}

} // namespace

Colour parseColour(std::string_view text) {
    // Lengths count characters as the settings' wide texts do, not UTF-8 bytes.
    const std::u16string units = utf8ToUtf16(text);
    if (units.size() != 6) return {};
    return {readPair(units[0], units[1]), readPair(units[2], units[3]), readPair(units[4], units[5])};
}

Backdrop parseBackdrop(std::string_view text) {
    text = trimBlanks(text);
    // Empty is what a hand-edited settings file may leave; it means no background, as "none" does.
    if (text.empty() || equalsIgnoreCase(text, "none")) return {true, std::nullopt};
    if (text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return {};
    for (char c : text)
        if (hexDigit(static_cast<unsigned char>(c)) < 0) return {};
    return {true, parseColour(text)};
}

} // namespace quorlin
