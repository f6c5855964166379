// The setting options: one row per "--NAME" that writes into the settings record, shared by the
// command line and profile files. Each row knows its target field, how its value text is read
// and which enabling switch it turns on. Reading a value never fails: bad text gives 0.
#pragma once

#include "settings/settings.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quorlin {

enum class OptionValue : std::uint8_t {
    Flag, // takes no value; stores flagValue
    Num,  // integer: blanks, sign, decimal or "$" hexadecimal or "%" binary
    Real, // decimal number
    Word, // keyword of the target's keyword set
    Text, // the value as given
};

struct SettingOption {
    std::string_view name; // upper case, with its dashes
    const FieldInfo* target;
    OptionValue value;
    std::int8_t flagValue = 1;
    const FieldInfo* enable = nullptr; // switch turned on besides the target
    std::int8_t enableValue = 1;
};

std::span<const SettingOption> settingOptions();
// Looks up an upper-case option name.
const SettingOption* findSettingOption(std::string_view upperName);

// How real values are read: the command line also takes infinity and NaN.
enum class RealSyntax : std::uint8_t { Decimal, DecimalOrSpecial };

// Stores the option's value (text as it reaches the reader) and its enabling switch.
void applySettingOption(Settings& s, const SettingOption& option, std::string_view valueText,
                        RealSyntax syntax);

// Integer value text: leading blanks and tabs skipped, optional sign, then decimal digits, "$"
// and hexadecimal digits or "%" and binary digits; stops at the first other character. Values
// beyond 32 bits saturate so that they cannot wrap back into a checked range.
std::int32_t parseNumber(std::string_view text);
float parseReal(std::string_view text, RealSyntax syntax);

} // namespace quorlin
