/*
 * Renders the manual page in roff. renderPage copies the template line by line, puts in the
 * version and expands two marker lines into generated sections. The options section is built from
 * the run-option, first-switch and setting tables: each entry becomes a .TP item whose head names
 * the option in bold, with its value in italic, and whose body is its help sentence, any accepted
 * words and, for settings, the default. Text from the tables passes through escape so that
 * backslashes, hyphens and leading dots print as written. undocumentedOptions and allOptionNames
 * walk the same tables.
 */
#include "doc/manpage.h"

#include "cli/options.h"
#include "settings/formats.h"
#include "settings/keywords.h"
#include "settings/option_help.h"
#include "settings/product.h"
#include "settings/settings.h"
#include "settings/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>

namespace quorlin::manpage {
namespace {

// Section titles of the settings groups, in the order of the settings table.
struct GroupTitle {
    std::string_view group;
    std::string_view title;
};

// Only maps names to titles; the order of sections follows each group's first appearance in
// settingOptions.
constexpr GroupTitle kGroupTitles[] = {
    {"Input", "Loading"},
    {"Output", "JPEG output"},
    {"Transform", "Rotation, resizing and flipping"},
    {"Adjustment", "Tone and colour"},
    {"Frame", "Frame"},
    {"Watermark", "Watermarks"},
    {"Advanced", "Output names and times"},
};

constexpr std::string_view kOtherFormatsTitle = "Settings of formats this build neither reads nor writes";

std::string_view groupTitle(std::string_view group) {
    for (const GroupTitle& g : kGroupTitles)
        if (g.group == group) return g.title;
    // A group not in kGroupTitles keeps its own name as the section title.
    return group;
}

// Lowers ASCII A-Z only; every other byte, UTF-8 included, is copied unchanged.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return out;
}

// Joins pieces into one string. GCC 12 misreads "literal" + temporary string chains in
// optimised builds as overlapping copies (-Wrestrict), so the longer chains use this.
std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view p : pieces)
        out += p;
    return out;
}

// The text is escaped before the font change; \fP returns to the previous font, so these pieces
// sit inside plain text.
std::string bold(std::string_view text) { return "\\fB" + escape(text) + "\\fP"; }
std::string italic(std::string_view text) { return "\\fI" + escape(text) + "\\fP"; }

// "one of a, b or c" with every word in bold.
std::string wordList(std::span<const std::string_view> words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // For three words A, B, C this gives "a, b or c": i=1 adds ", ", i=2 adds " or ". A single
        // word gets no separator.
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += bold(lower(words[i]));
    }
    return out;
}

// Whether the build reads (for a setting of the "Input" group) or writes (for any other) the
// format a per-format setting belongs to.
bool formatOffered(const FieldInfo& f) {
    // A setting tied to no format counts as offered and is listed with its group.
    if (f.format.empty()) return true;
    const auto list = f.group == "Input" ? inputFormatList() : outputFormatList();
    return std::find(list.begin(), list.end(), f.format) != list.end();
}

std::string_view valueName(OptionValue value) {
    switch (value) {
    // An empty name makes settingItem write the head without "=VALUE".
    case OptionValue::Flag: return "";
    case OptionValue::Num: return "NUM";
    case OptionValue::Real: return "REAL";
    case OptionValue::Word: return "WORD";
    case OptionValue::Text: return "TEXT";
    }
    return "";
}

std::string numberText(double value) {
    // Whole numbers print without a point, so 95.0 gives "95"; others use %g, so 0.5 gives "0.5",
    // to six significant digits.
    if (value == std::floor(value)) return std::to_string(static_cast<long long>(value));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// The value a console run starts with; "" where it is not fixed or not worth showing.
std::string defaultText(const SettingOption& option) {
    const FieldInfo& f = *option.target;
    // Flags and settings marked Dynamic::Now get no default; the others read a freshly reset
    // Settings on each call.
    if (option.value == OptionValue::Flag || f.dynamic == Dynamic::Now) return {};
    Settings s;
    resetToDefaults(s, true);
    if (isTextKind(f.kind)) {
        const std::string& text = textField(s, f);
        // Text defaults are set in roff curly quotes; an empty text shows no default.
        return text.empty() ? std::string() : "\\(lq" + escape(text) + "\\(rq";
    }
    const double value = numericValue(s, f);
    if (option.value == OptionValue::Word) {
        const std::string_view word = keywordText(f.keywords, static_cast<int>(value));
        // The keyword is shown lowercase and bold; a value with no keyword falls back to its
        // number.
        return word.empty() ? numberText(value) : bold(lower(word));
    }
    return numberText(value);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // searched text is not expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string sentenceText(std::string_view name) {
    // The sentence is escaped before the version goes in, so the version text is not escaped.
    return replaceAll(escape(optionHelpText(name)), "@VERSION@", versionText(product::kVersionNumber));
}

std::string runItem(const RunOption& option) {
    const OptionHelp* s = findOptionHelp(option.longName);
    // The help entry's value name is used when it has one; otherwise the item says VALUE.
    const std::string_view value = s != nullptr && !s->value.empty() ? s->value : "VALUE";
    std::string head;
    switch (option.value) {
    case RunValue::None:
        if (!option.shortName.empty()) head = bold(userName(option.shortName)) + ", ";
        head += bold(userName(option.longName));
        break;
    // Both spellings are listed: the short one with a space before the value, the long one joined
    // by "=".
    case RunValue::ShortOrLong:
        head = bold(userName(option.shortName)) + " " + italic(value) + ", " +
               bold(userName(option.longName) + "=") + italic(value);
        break;
    case RunValue::Long: head = bold(userName(option.longName) + "=") + italic(value); break;
    }
    std::string body = sentenceText(option.longName);
    // For options that take fixed words, the allowed words follow the sentence, e.g. "VALUE is a
    // or b."
    if (!option.words.empty()) body += concat({" ", italic(value), " is ", wordList(option.words), "."});
    return ".TP\n" + head + "\n" + body + "\n";
}

// Switches sharing an action make one item: its head lists every switch of that action, each
// followed by the value name, while the sentence and value name come from the first switch of the
// action.
std::string switchItems() {
    std::string out;
    const auto switches = firstSwitches();
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const auto first = std::find_if(switches.begin(), switches.end(),
                                        [&](const FirstSwitch& s) { return s.action == switches[i].action; });
        // A later switch of an action already written is skipped, since its item came out with the
        // first one.
        if (first != switches.begin() + static_cast<std::ptrdiff_t>(i)) continue;
        const OptionHelp* s = findOptionHelp(switches[i].name);
        std::string head;
        for (const FirstSwitch& other : switches)
            if (other.action == switches[i].action) {
                if (!head.empty()) head += ", ";
                head += bold(userName(other.name));
                if (s != nullptr && !s->value.empty()) head += concat({" ", italic(s->value)});
            }
        out += ".TP\n" + head + "\n" + sentenceText(switches[i].name) + "\n";
    }
    return out;
}

} // namespace

// A backslash becomes \e and a hyphen \-, so roff prints them as written rather than reading an
// escape.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A line starting with "." or "'" would be a roff request, so \& goes in front. This looks at
    // the escaped text, so a leading hyphen, now "\-", is left alone.
    if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
    return out;
}

std::string userName(std::string_view upperName) { return lower(upperName); }

std::string settingItem(const SettingOption& option) {
    const FieldInfo& f = *option.target;
    const std::string_view value = valueName(option.value);
    std::string head =
        value.empty() ? bold(userName(option.name)) : bold(userName(option.name) + "=") + italic(value);
    std::string body = sentenceText(option.name);
    if (body.empty()) {
        // Without a help sentence the item names the settings key it sets.
        body = "Sets \\(lq" + escape(f.key) + "\\(rq.";
    }
    if (option.value == OptionValue::Word)
        body += concat({" ", italic(value), " is ", wordList(keywordWords(f.keywords)), "."});
    const std::string def = defaultText(option);
    if (!def.empty()) body += " Default: " + def + ".";
    return ".TP\n" + head + "\n" + body + "\n";
}

std::string optionsSection() {
    std::ostringstream out;
    out << ".SS Run options\n";
    for (const RunOption& o : runOptions())
        out << runItem(o);
    out << ".SS First-parameter switches\n"
           "These are recognised only as the first parameter; anywhere else they are ignored.\n";
    out << switchItems();

    // Settings by group in table order; settings of formats the build does not offer last.
    std::vector<std::string_view> groups;
    for (const SettingOption& o : settingOptions())
        if (formatOffered(*o.target) &&
            std::find(groups.begin(), groups.end(), o.target->group) == groups.end())
            groups.push_back(o.target->group);
    for (std::string_view group : groups) {
        out << ".SS " << escape(groupTitle(group)) << "\n";
        for (const SettingOption& o : settingOptions())
            if (o.target->group == group && formatOffered(*o.target)) out << settingItem(o);
    }
    out << ".SS " << kOtherFormatsTitle << "\n"
        << "These are read and stored like the others but change no conversion of this build.\n";
    // Settings of formats that are not offered are listed together here, in table order, each with
    // its usual item.
    for (const SettingOption& o : settingOptions())
        if (!formatOffered(*o.target)) out << settingItem(o);
    return out.str();
}

std::string windowSettingsSection() {
    std::string out = ".SH WINDOW SETTINGS\n"
                      "Settings of the window face that no option sets, named by their section and key in\n"
                      "its settings file (see FILES); the Preferences window shows each with the first\n"
                      "sentence below as its tooltip.\n";
    // Each item's head is "[group] key" in bold, followed by the escaped help text.
    for (const SettingHelp& h : windowSettingHelpTable())
        out.append(".TP\n")
            .append(bold(std::string("[").append(h.group).append("] ").append(h.key)))
            .append("\n")
            .append(escape(h.text))
            .append("\n");
    return out;
}

std::string renderPage(std::string_view pageTemplate) {
    std::string out;
    std::istringstream in{std::string(pageTemplate)};
    for (std::string line; std::getline(in, line);) {
        // Markers must fill the whole line; a line with extra spaces or a trailing carriage return
        // is copied as ordinary text. getline drops the newline, so each line gets one back, and a
        // template without a final newline gains one.
        if (line == "@OPTIONS@")
            out += optionsSection();
        else if (line == "@WINDOW-SETTINGS@")
            out += windowSettingsSection();
        else
            out += replaceAll(line, "@VERSION@", versionText(product::kVersionNumber)) + "\n";
    }
    return out;
}

// Lists every spelling: short and long run options, each first switch including those sharing an
// action, and each setting name.
std::vector<std::string_view> allOptionNames() {
    std::vector<std::string_view> names;
    for (const RunOption& o : runOptions()) {
        if (!o.shortName.empty()) names.push_back(o.shortName);
        names.push_back(o.longName);
    }
    for (const FirstSwitch& s : firstSwitches())
        names.push_back(s.name);
    for (const SettingOption& o : settingOptions())
        names.push_back(o.name);
    return names;
}

std::vector<std::string_view> undocumentedOptions() {
    std::vector<std::string_view> missing;
    for (const RunOption& o : runOptions())
        if (findOptionHelp(o.longName) == nullptr) missing.push_back(o.longName);
    for (const FirstSwitch& s : firstSwitches()) {
        const auto first = std::find_if(firstSwitches().begin(), firstSwitches().end(),
                                        [&](const FirstSwitch& f) { return f.action == s.action; });
        // Only the first switch of each action is checked, matching switchItems, which takes its
        // sentence from that switch.
        if (first->name == s.name && findOptionHelp(s.name) == nullptr) missing.push_back(s.name);
    }
    for (const SettingOption& o : settingOptions())
        if (optionHelpText(o.name).empty()) missing.push_back(o.name);
    return missing;
}

} // namespace quorlin::manpage
