/*
 * Free text functions sharing no state. toUpper and equalsIgnoreCase fold only ASCII letters plus
 * dotless i and long s, so equalsIgnoreCase tries a cheap byte-wise fold first and builds
 * upper-case copies only when a C4 or C5 byte is present. The encoders end in appendUtf8 or emit
 * UTF-16 directly and turn malformed input into U+FFFD instead of failing. appendUtf16AsUtf8
 * streams: the caller keeps the tail it did not take and sets atEnd on the last chunk.
 */
#include "settings/text.h"

namespace quorlin {

std::string toUpper(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (i + 1 < utf8.size() && c == 0xC4 && static_cast<unsigned char>(utf8[i + 1]) == 0xB1) {
            out.push_back('I'); // U+0131 dotless i
            ++i;
        } else if (i + 1 < utf8.size() && c == 0xC5 && static_cast<unsigned char>(utf8[i + 1]) == 0xBF) {
            out.push_back('S'); // U+017F long s
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool same = true;
        for (std::size_t i = 0; i < a.size() && same; ++i) {
            auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
            same = fold(a[i]) == fold(b[i]);
        }
        if (same) return true;
    }
    // Only the two special letters fold to a different byte length; without them the bytes
    // have been compared already.
    auto special = [](std::string_view s) { return s.find_first_of("\xC4\xC5") != std::string_view::npos; };
    if (!special(a) && !special(b)) return false;
    return toUpper(a) == toUpper(b);
}

std::string_view trimBlanksRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view trimBlanks(std::string_view text) {
    // Only space and tab count as blanks; CR and LF stay.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return trimBlanksRight(text);
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // Each Latin-1 byte is its own code point below U+0100, so two UTF-8 bytes suffice:
            // 0xE9 gives C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    // No range check: a surrogate or a value above U+10FFFF is encoded as given.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t appendUtf16AsUtf8(std::string& out, std::string_view bytes, bool bigEndian, bool atEnd) {
    const auto unit = [&](std::size_t at) {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : a | (b << 8));
    };
    const auto isHigh = [](char32_t u) { return u >= 0xD800 && u < 0xDC00; };
    const auto isLow = [](char32_t u) { return u >= 0xDC00 && u < 0xE000; };
    std::size_t at = 0;
    while (at + 2 <= bytes.size()) {
        const char32_t u = unit(at);
        if (isHigh(u) && at + 4 > bytes.size() && !atEnd) break; // the low half comes next time
        // Big-endian D8 3D DE 00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and takes four
        // bytes.
        if (isHigh(u) && at + 4 <= bytes.size() && isLow(unit(at + 2))) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(at + 2) - 0xDC00));
            at += 4;
            continue;
        }
        // A high half before a non-low unit, or a lone low half, becomes U+FFFD and takes only two
        // bytes, so the next unit is read afresh.
        appendUtf8(out, isHigh(u) || isLow(u) ? char32_t{0xFFFD} : u);
        at += 2;
    }
    return atEnd ? bytes.size() : at;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    auto cont = [&](std::size_t k) { return k < n && (byte(k) & 0xC0) == 0x80; };
    // A bad lead byte or a missing continuation byte yields one U+FFFD and advances one byte, so
    // the next byte is tried as a lead.
    while (i < n) {
        const unsigned char c = byte(i);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            cp = ((c & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
            len = 3;
            // An overlong or surrogate 3-byte sequence still consumes all three bytes for one
            // U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) | ((byte(i + 2) & 0x3Fu) << 6) |
                 (byte(i + 3) & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        // U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

} // namespace quorlin

#include <cmath>
#include <limits>

namespace quorlin {
float toFloat(double value) {
    // Converting a double beyond float's finite range is undefined, so NaN and values past ±kMax
    // are mapped explicitly.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::uint64_t fnv1a(std::string_view bytes) {
    // Empty input returns this starting value; each byte is XORed in before the multiply.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace quorlin
