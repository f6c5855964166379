// The text that documents each option, one entry per option name: the run options, the
// first-parameter switches and the setting options. The manual page is made from it, and the
// Preferences window shows the first sentence of a setting's text as the tooltip of its row, so
// both say the same. Plain text (no markup); "@VERSION@" stands for the version text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorlin {

struct OptionHelp {
    std::string_view name;  // upper case; for a first-parameter switch the first of its names
    std::string_view value; // the value's name for run options and switches that take one
    std::string_view text;
};

std::span<const OptionHelp> optionHelpTable();
// The entry of an upper-case option name; null when it has none.
const OptionHelp* findOptionHelp(std::string_view upperName);

// The text of an option: its entry's, or for a bits-per-pixel setting option (which has no entry)
// the one made from the format's allowed depths; "" when there is none.
std::string optionHelpText(std::string_view upperName);

// The text of a window setting that no option sets, by its config.ini group and key. The manual
// page lists them under WINDOW SETTINGS, and the Preferences window shows the first sentence as
// the tooltip of the row.
struct SettingHelp {
    std::string_view group;
    std::string_view key;
    std::string_view text;
};
std::span<const SettingHelp> windowSettingHelpTable();
// "" when the setting has no entry.
std::string_view windowSettingHelp(std::string_view group, std::string_view key);

// The text up to and including the first full stop that a blank or the end follows; the whole
// text when there is none.
std::string_view firstSentence(std::string_view text);

} // namespace quorlin
