#include "settings/unicode_case.h"

#include "settings/text.h"
#include "settings/unicode_case_table.h"

#include <algorithm>
#include <span>

namespace quorlin {
namespace {

using unicode_case::CaseRow;

// One character read from UTF-8: its code point and its length in bytes, or a length of 1 and
// no code point for a byte that does not start a well-formed sequence (overlong forms,
// surrogates and values above U+10FFFF included).
struct Decoded {
    char32_t cp = 0;
    std::size_t length = 1;
    bool valid = false;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t cp = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length, true};
}

// Maps the characters of text[from, to) through the table and appends them.
void mapRange(std::string& out, std::string_view text, std::size_t from, std::size_t to,
              std::span<const CaseRow> table) {
    for (std::size_t at = from; at < to;) {
        const Decoded d = decode(text, at);
        if (!d.valid) {
            out.push_back(text[at]);
        } else {
            const auto row = std::lower_bound(table.begin(), table.end(), d.cp,
                                              [](const CaseRow& r, char32_t cp) { return r.from < cp; });
            if (row == table.end() || row->from != d.cp) {
                out.append(text.substr(at, d.length));
            } else {
                for (char32_t c : row->to)
                    if (c != 0) appendUtf8(out, c);
            }
        }
        at += d.length;
    }
}

std::string mapped(std::string_view text, std::span<const CaseRow> table) {
    std::string out;
    out.reserve(text.size());
    mapRange(out, text, 0, text.size(), table);
    return out;
}

} // namespace

std::string upperCase(std::string_view utf8) { return mapped(utf8, unicode_case::kUpper); }

std::string lowerCase(std::string_view utf8) { return mapped(utf8, unicode_case::kLower); }

std::string titleCase(std::string_view utf8) {
    std::string out;
    if (utf8.empty()) return out;
    out.reserve(utf8.size());
    const std::size_t first = decode(utf8, 0).length;
    mapRange(out, utf8, 0, first, unicode_case::kUpper);
    mapRange(out, utf8, first, utf8.size(), unicode_case::kLower);
    return out;
}

} // namespace quorlin
