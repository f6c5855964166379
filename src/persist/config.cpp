#include "persist/config.h"

#include "persist/ini.h"
#include "settings/formats.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sys/stat.h>

namespace quorlin {
namespace {

std::filesystem::path configHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / ".config";
}

std::string formatReal(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return ec == std::errc{} ? std::string(buf, end) : std::string("0.000000");
}

// Fields of one group in the order they are written: per-format fields only for the formats
// this build offers, in the order of its format list.
template <typename Visit> void forEachWritten(std::string_view group, Visit visit) {
    auto table = settingsTable();
    for (const FieldInfo& f : table)
        if (f.group == group && f.format.empty()) visit(f);
    const auto formats = group == "Input" ? inputFormatList() : outputFormatList();
    if (group != "Input" && group != "Output") return;
    for (std::string_view format : formats)
        for (const FieldInfo& f : table)
            if (f.group == group && f.format == format) visit(f);
}

} // namespace

std::string configValueText(const Settings& s, const FieldInfo& f) {
    if (isTextKind(f.kind)) return textField(s, f);
    if (f.kind == Kind::Real) return formatReal(static_cast<float>(numericValue(s, f)));
    if (&f == findField("General", "CFG")) return std::to_string(kConfigLayout);
    return std::to_string(static_cast<std::int64_t>(numericValue(s, f)));
}

std::filesystem::path buildConfigPath() {
    std::filesystem::path path = configHome();
    // A new account may have no configuration folder yet; it is private to its user.
    ::mkdir(path.c_str(), 0700);
    for (const char* folder : {"Velmoran", "quorlin"}) {
        path /= folder;
        ::mkdir(path.c_str(), 0777);
    }
    return path / "config.ini";
}

void loadConfig(Settings& s, const IniFile& ini) {
    const std::int32_t now = localNowDate();
    for (const FieldInfo& f : settingsTable()) {
        const auto value = ini.value(f.group, f.key);
        if (isTextKind(f.kind)) {
            std::string fallback(f.text);
            if (f.dynamic == Dynamic::FirstInput) fallback = inputFormatList().front();
            if (f.dynamic == Dynamic::FirstOutput) fallback = outputFormatList().front();
            textField(s, f) = value ? std::string(*value) : fallback;
        } else if (f.kind == Kind::Real) {
            setReal(s, f, value ? leadingReal(*value) : static_cast<float>(f.number));
        } else if (value) {
            setNumeric(s, f, leadingInt(*value));
        } else {
            // What a missing key reads: mostly the reset default, with a few differences.
            std::int64_t fallback = static_cast<std::int64_t>(f.number);
            switch (f.dynamic) {
            case Dynamic::Now: fallback = now; break;
            case Dynamic::CentreX:
            case Dynamic::CentreY: fallback = kCentreFallback; break;
            case Dynamic::AspectByMode: fallback = 1; break;
            default: break;
            }
            if (&f == findField("General", "CFG")) fallback = 0;
            setNumeric(s, f, fallback);
        }
    }
}

void upgradeConfig(Settings& s) {
    if (s.cfg < 11 && s.filenameMask.find("%ext%") == std::string::npos) s.filenameMask += ".%ext%";
    // Added in 32 bits as the field stores numbers (their low bits), so that a corrupt value near
    // the maximum wraps instead of overflowing.
    if (s.cfg < 14 && s.rawLoadAs != 0)
        s.rawLoadAs = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.rawLoadAs) + 2u);
}

ConfigLoad loadConfigFile(Settings& s, const std::filesystem::path& file, DesktopSize desktop) {
    const std::optional<IniFile> ini = IniFile::load(file);
    if (ini)
        loadConfig(s, *ini);
    else
        resetToDefaults(s, false, desktop);
    upgradeConfig(s);
    // An empty value is a choice too, of no language file: it shows English.
    return {.whole = !ini || !ini->leftOut(),
            .languageSaved = ini && ini->value("General", "Language").has_value()};
}

bool loadConfig(Settings& s, const std::filesystem::path& file, DesktopSize desktop) {
    return loadConfigFile(s, file, desktop).whole;
}

std::string configBytes(const Settings& s) {
    IniWriter out;
    std::vector<std::string_view> groups;
    for (const FieldInfo& f : settingsTable())
        if (std::find(groups.begin(), groups.end(), f.group) == groups.end()) groups.push_back(f.group);
    for (std::string_view group : groups) {
        out.group(group);
        if (group != "Window" || s.saveWindowPosition != 0)
            forEachWritten(group, [&](const FieldInfo& f) { out.key(f.key, configValueText(s, f)); });
        out.endGroup();
    }
    return out.bytes();
}

bool saveConfig(const Settings& s, const std::filesystem::path& file) {
    return writeFileAtomically(file, configBytes(s));
}

} // namespace quorlin
