/*
 * Turns the settings table into the command-line setting options, and reads and applies their
 * values. buildOptions makes one row per field that names an option, plus two switches that turn a
 * field off, and attaches from kEnabling the step field that an option also switches on.
 * settingOptions builds the rows once, on its first call, and findSettingOption searches them.
 * applySettingOption reads the value text as the row's kind asks, stores it in the target field
 * and then sets the enabling field. The readers never fail: text they cannot read gives 0.
 */
#include "settings/options.h"

#include "settings/keywords.h"
#include "settings/text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace quorlin {
namespace {

// Passing option sets the field named by group and key to value; --WM-TEXT and --WM-IMAGE write 1
// and 2 into the same Do Watermark field.
struct Enabling {
    std::string_view option;
    std::string_view group;
    std::string_view key;
    std::int8_t value;
};

// Options that also switch their step on.
constexpr Enabling kEnabling[] = {
    {"--ROTATION", "Transform", "Do Image Rotation", 1},
    {"--WIDTH", "Transform", "Do Image Resize", 1},
    {"--HEIGHT", "Transform", "Do Image Resize", 1},
    {"--BRIGHTNESS", "Adjustment", "Do Image Color Correction", 1},
    {"--CONTRAST", "Adjustment", "Do Image Color Correction", 1},
    {"--GAMMA", "Adjustment", "Do Image Color Correction", 1},
    {"--INVERT", "Adjustment", "Do Image Color Correction", 1},
    {"--THRESHOLD", "Adjustment", "Do Image Threshold", 1},
    {"--FR-SOLID-LEFT", "Frame", "Do Frame", 1},
    {"--FR-SOLID-RIGHT", "Frame", "Do Frame", 1},
    {"--FR-SOLID-TOP", "Frame", "Do Frame", 1},
    {"--FR-SOLID-BOTTOM", "Frame", "Do Frame", 1},
    {"--WM-TEXT", "Watermark", "Do Watermark", 1},
    {"--WM-IMAGE", "Watermark", "Do Watermark", 2},
};

// Choice fields read a word when they have a keyword set and a number when not, and colours and
// colour lists are stored as text.
OptionValue valueOf(const FieldInfo& f) {
    switch (f.kind) {
    case Kind::Flag: return OptionValue::Flag;
    case Kind::Real: return OptionValue::Real;
    case Kind::Text:
    case Kind::Colour:
    case Kind::ColourList: return OptionValue::Text;
    case Kind::Choice8:
    case Kind::Choice32: return f.keywords == KeywordSet::None ? OptionValue::Num : OptionValue::Word;
    case Kind::Int:
    case Kind::Int8:
    case Kind::Date:
    case Kind::Bpp: return OptionValue::Num;
    }
    return OptionValue::Num;
}

std::vector<SettingOption> buildOptions() {
    std::vector<SettingOption> rows;
    for (const FieldInfo& f : settingsTable()) {
        if (f.option.empty()) continue;
        SettingOption row{f.option, &f, valueOf(f)};
        // There is no break, so a later kEnabling entry for the same option would replace an
        // earlier one.
        for (const Enabling& e : kEnabling)
            if (e.option == f.option) {
                row.enable = findField(e.group, e.key);
                row.enableValue = e.value;
            }
        rows.push_back(row);
    }
    // The switches that turn a setting off.
    rows.push_back(
        SettingOption{"--NO-SUBFOLDERS", findField("Advanced", "Keep Subfolders"), OptionValue::Flag, 0});
    // These rows are appended after the table rows, and findSettingOption returns the first match,
    // so they are reached only when no table row bears the same name.
    rows.push_back(SettingOption{"--WEBP-LOSSY", findField("Output", "WEBP Lossless"), OptionValue::Flag, 0});
    return rows;
}

// Digits of one base; returns the value saturated above 2^32 and how many digits were read.
std::int64_t readDigits(std::string_view text, int base) {
    // 2^32 lies above every int32, so the clamp in parseNumber still saturates, and value*16+15
    // stays well inside int64.
    constexpr std::int64_t kLimit = std::int64_t{1} << 32;
    std::int64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Reading stops at the first character that is not a digit of the base: "12ab" in base 10
        // gives 12, "%102" gives binary 10 = 2, and no digits give 0.
        if (digit < 0 || digit >= base) break;
        value = std::min(value * base + digit, kLimit);
    }
    return value;
}

} // namespace

std::span<const SettingOption> settingOptions() {
    static const std::vector<SettingOption> rows = buildOptions();
    return rows;
}

const SettingOption* findSettingOption(std::string_view upperName) {
    for (const SettingOption& row : settingOptions())
        if (row.name == upperName) return &row;
    return nullptr;
}

std::int32_t parseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    // The sign comes before the base mark: "-$FF" gives -255, while "$-FF" gives 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (!text.empty() && text.front() == '%') {
        base = 2;
        text.remove_prefix(1);
    }
    std::int64_t value = readDigits(text, base);
    if (negative) value = -value;
    // Saturates: "4294967296" reads as 2^32 and becomes 2147483647, and "-99999999999" becomes
    // -2147483648.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

float parseReal(std::string_view text, RealSyntax syntax) {
    text = trimBlanks(text);
    // Only this syntax knows infinity and NaN, matched as a case-blind prefix ("Infinity", "nan");
    // a NaN's sign is dropped.
    if (syntax == RealSyntax::DecimalOrSpecial) {
        std::string_view rest = text;
        bool negative = false;
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            negative = rest.front() == '-';
            rest.remove_prefix(1);
        }
        const std::string upper = toUpper(rest);
        if (upper.starts_with("INF"))
            return negative ? -std::numeric_limits<float>::infinity()
                            : std::numeric_limits<float>::infinity();
        if (upper.starts_with("NAN")) return std::numeric_limits<float>::quiet_NaN();
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits, point and exponent only: no hexadecimal notation.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return 0.0f;
    double value = 0;
    const char* first = text.data();
    // The first-character test keeps from_chars away from its own inf and nan forms. It reads the
    // longest number and ignores the rest, so "2.5px" gives 2.5.
    auto [ptr, ec] = std::from_chars(first, first + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, like the C library.
        const std::string_view number(first, static_cast<std::size_t>(ptr - first));
        const std::size_t e = number.find_first_of("eE");
        // The exponent's sign picks the side: "1e-999" gives 0 and "1e999" gives infinity.
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc{}) {
        // Nothing readable, such as "." alone, gives 0.
        value = 0;
    }
    return toFloat(negative ? -value : value);
}

void applySettingOption(Settings& s, const SettingOption& option, std::string_view valueText,
                        RealSyntax syntax) {
    const FieldInfo& f = *option.target;
    switch (option.value) {
    // A flag ignores the value text and stores the row's flagValue.
    case OptionValue::Flag: setNumeric(s, f, option.flagValue); break;
    case OptionValue::Num: setNumeric(s, f, parseNumber(valueText)); break;
    case OptionValue::Real: setReal(s, f, parseReal(valueText, syntax)); break;
    case OptionValue::Word: setNumeric(s, f, keywordValue(f.keywords, trimBlanks(valueText))); break;
    // Text is copied untrimmed, with its blanks; only Word values are trimmed.
    case OptionValue::Text: textField(s, f) = std::string(valueText); break;
    }
    // This runs after the value is stored, so a --ROTATION value of 0 still switches the rotation
    // step on.
    if (option.enable != nullptr) setNumeric(s, *option.enable, option.enableValue);
}

} // namespace quorlin
