// The manual page quorlin.1: its OPTIONS section is made from the program's own option tables
// (the run options, the first-parameter switches and the setting options) with each option's text
// from the option help table (settings/option_help.h), and the rest of the page comes from a roff
// template. Pure text work: a missing text falls back to the setting's name, and
// undocumentedOptions() names it.
#pragma once

#include "settings/options.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorlin::manpage {

// Roff text for a plain text: "-" as "\-", a backslash as "\e", and a leading "." or "'"
// guarded so that the line is not taken for a request.
std::string escape(std::string_view text);

// An option name as users write it ("--JPG-QUALITY" gives "--jpg-quality").
std::string userName(std::string_view upperName);

// The ".TP" item of one setting option: name, value rule, sentence, keyword list, default.
std::string settingItem(const SettingOption& option);

// The whole OPTIONS body: run options, first-parameter switches and the settings by group.
std::string optionsSection();
// The WINDOW SETTINGS section: the window's settings that no option sets, with their texts.
std::string windowSettingsSection();

// The template with the line "@OPTIONS@" replaced by optionsSection(), "@WINDOW-SETTINGS@" by
// windowSettingsSection() and every "@VERSION@"
// by the program's version text.
std::string renderPage(std::string_view pageTemplate);

// Every option name of the three tables, upper case, in table order.
std::vector<std::string_view> allOptionNames();

// The option names that have no hand-written sentence.
std::vector<std::string_view> undocumentedOptions();

} // namespace quorlin::manpage
