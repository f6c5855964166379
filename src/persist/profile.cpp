#include "persist/profile.h"

#include "persist/ini.h"
#include "settings/options.h"
#include "settings/product.h"
#include "settings/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace quorlin {
namespace {

// A setting that counts only while another one has a given value: its line is written then, and
// only then. The custom file date defaults to the moment of the run, so no saved date equals
// its default; it matters only while the file date is Custom.
struct InUseWhen {
    std::string_view option;
    std::string_view group;
    std::string_view key;
    int value;
};
constexpr InUseWhen kInUseWhen[] = {
    {"--FILE-TIMESTAMP-CUSTOM", "Advanced", "File Timestamp", 2},
};

std::string lineText(const IniLine& line) {
    return line.value.empty() ? line.key : line.key + " = " + line.value;
}

bool differs(const Settings& a, const Settings& b, const FieldInfo& f) {
    if (isTextKind(f.kind)) return textField(a, f) != textField(b, f);
    const double x = numericValue(a, f);
    const double y = numericValue(b, f);
    return !(x == y); // NaN differs from everything
}

// Whether the row's step (the switch it also turns on) is set the way the row would set it.
bool stepAgrees(const Settings& s, const SettingOption& row) {
    return row.enable == nullptr || numericValue(s, *row.enable) == row.enableValue;
}

bool inSlice(const Keyword& k, std::string_view format) {
    if (k.formats.empty() || format.empty()) return true;
    for (std::string_view rest = k.formats; !rest.empty();) {
        const std::size_t blank = rest.find(' ');
        if (rest.substr(0, blank) == format) return true;
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    return false;
}

// The first word of the set for the value: from the format's own slice of a shared set when it
// has one (EXR's 1 is ZIP, not RLE), else any word the reader takes for it.
std::optional<std::string_view> wordFor(const FieldInfo& f, int value) {
    std::optional<std::string_view> any;
    for (const Keyword& k : keywordRows(f.keywords)) {
        if (k.value != value) continue;
        if (inSlice(k, f.format)) return k.word;
        if (!any) any = k.word;
    }
    return any;
}

std::string realText(float value) {
    char buf[64];
    // The shortest text that reads back as the same float; nine digits always do.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, ec == std::errc{} ? end : buf);
    if (text.empty() || parseReal(text, RealSyntax::Decimal) != value) {
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
        text = buf;
    }
    return text;
}

// The line that gives the row's target its value in s, or nothing with the reason.
std::optional<std::string> renderLine(const Settings& s, const Settings& base, const SettingOption& row,
                                      std::string& reason) {
    const FieldInfo& f = *row.target;
    std::string value;
    switch (row.value) {
    case OptionValue::Flag:
        if (numericValue(s, f) != row.flagValue) {
            reason = "no option sets it to " + std::to_string(static_cast<long long>(numericValue(s, f)));
            return std::nullopt;
        }
        break;
    case OptionValue::Num: value = std::to_string(static_cast<long long>(numericValue(s, f))); break;
    case OptionValue::Real: {
        const auto v = static_cast<float>(numericValue(s, f));
        if (!std::isfinite(v)) {
            reason = "not a finite number";
            return std::nullopt;
        }
        value = realText(v);
        break;
    }
    case OptionValue::Word: {
        const int v = static_cast<int>(numericValue(s, f));
        const auto word = wordFor(f, v);
        if (!word) {
            reason = "no word stands for " + std::to_string(v);
            return std::nullopt;
        }
        value = std::string(*word);
        break;
    }
    case OptionValue::Text:
        value = textField(s, f);
        if (value != trimBlanks(value) || value.find_first_of("\r\n") != std::string::npos) {
            reason = "the text begins or ends with a blank or holds a line break, which a profile line "
                     "cannot keep";
            return std::nullopt;
        }
        break;
    }
    std::string line(row.name);
    if (row.value != OptionValue::Flag) line += " = " + value;
    if (line.size() > IniFile::kMaxLineBytes) {
        reason = "longer than a profile line may be";
        return std::nullopt;
    }
    // Read back the way a profile is read, onto the defaults it will be read onto.
    Settings back = base;
    applyProfile(back, IniFile::parse("\xEF\xBB\xBF[CLI]\r\n" + line + "\r\n"));
    if (differs(back, s, f)) {
        reason = "its value does not read back the same";
        return std::nullopt;
    }
    return line;
}

const InUseWhen* inUseWhen(std::string_view option) {
    for (const InUseWhen& u : kInUseWhen)
        if (u.option == option) return &u;
    return nullptr;
}

} // namespace

std::vector<std::string> applyProfile(Settings& s, const IniFile& ini) {
    std::vector<std::string> unused;
    const IniGroup* cli = ini.group("CLI");
    for (const IniGroup& group : ini.groups()) {
        if (&group == cli) {
            // Every line counts, in order: a key given twice is applied twice.
            for (const IniLine& line : group.lines) {
                if (const SettingOption* option = findSettingOption(toUpper(line.key)))
                    applySettingOption(s, *option, line.value, RealSyntax::Decimal);
                else
                    unused.push_back(lineText(line));
            }
            continue;
        }
        for (const IniLine& line : group.lines)
            unused.push_back("[" + group.name + "] " + lineText(line));
    }
    return unused;
}

bool applyProfile(Settings& s, const std::filesystem::path& path, std::vector<std::string>* unused) {
    if (path.empty()) return false;
    auto ini = IniFile::load(path);
    if (!ini) return false;
    std::vector<std::string> left = applyProfile(s, *ini);
    if (unused != nullptr) *unused = std::move(left);
    return true;
}

ProfileLines profileLines(const Settings& s) {
    Settings base;
    resetToDefaults(base, true);
    const auto table = settingsTable();
    const auto options = settingOptions();
    ProfileLines out;
    // The line chosen for each row of the settings table.
    std::vector<std::optional<std::string>> chosen(table.size());

    for (std::size_t i = 0; i < table.size(); ++i) {
        const FieldInfo& f = table[i];
        bool wanted = differs(s, base, f);
        bool reached = false;
        if (const InUseWhen* u = inUseWhen(f.option)) {
            const FieldInfo* gate = findField(u->group, u->key);
            wanted = gate != nullptr && numericValue(s, *gate) == u->value;
        }
        std::string reason;
        std::string_view name;
        for (const SettingOption& row : options) {
            if (row.target != &f) continue;
            reached = true;
            // The value does not count while its step is off; its line would switch the step on.
            if (!wanted || chosen[i] || !stepAgrees(s, row)) continue;
            if (name.empty()) name = row.name;
            chosen[i] = renderLine(s, base, row, reason);
        }
        if (reached && wanted && !chosen[i] && !name.empty()) out.leftOut.push_back({name, reason});
    }

    // A step that is on needs one of the lines that switch it on, even when all its values are
    // the defaults: the first of its options that can hold its current value.
    for (const FieldInfo& step : table) {
        bool isStep = false;
        bool switchedOn = false;
        for (const SettingOption& row : options)
            if (row.enable == &step) {
                isStep = true;
                switchedOn = switchedOn || chosen[std::size_t(row.target - table.data())].has_value();
            }
        if (!isStep || switchedOn || !differs(s, base, step)) continue;
        std::string reason = "no option sets " + std::string(step.key) + " to " +
                             std::to_string(static_cast<long long>(numericValue(s, step)));
        bool done = false;
        std::string candidates;
        for (const SettingOption& row : options) {
            if (row.enable != &step || !stepAgrees(s, row)) continue;
            const std::size_t i = std::size_t(row.target - table.data());
            std::string unused;
            if ((chosen[i] = renderLine(s, base, row, unused))) {
                done = true;
                break;
            }
            candidates += (candidates.empty() ? "" : ", ") + std::string(row.name);
        }
        if (!candidates.empty()) reason = "switched on only by " + candidates + ", which cannot be written";
        if (!done) out.leftOut.push_back({step.key, reason});
    }

    for (auto& line : chosen)
        if (line) out.lines.push_back(std::move(*line));
    return out;
}

std::string profileText(const Settings& s) {
    const ProfileLines p = profileLines(s);
    IniWriter w;
    w.comment(displayTitle() + " profile: the settings that differ from the console's defaults");
    for (const ProfileLeftOut& left : p.leftOut)
        w.comment("left out: " + std::string(left.option) + " (" + left.reason + ")");
    w.group("CLI");
    for (const std::string& line : p.lines)
        w.line(line);
    return w.bytes();
}

} // namespace quorlin
