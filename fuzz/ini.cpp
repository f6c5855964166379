// The INI reader and what reads through it: config.ini loading with its upgrades, profiles and
// language files. Besides not failing, config.ini must settle after one save: what a save of a
// loaded file loads back saves to the same bytes.
#include "support.h"

#include "i18n/texts.h"
#include "persist/config.h"
#include "persist/ini.h"
#include "persist/profile.h"
#include "settings/settings.h"

#include <cmath>

namespace {

using namespace quorlin;

bool sameContent(const IniFile& a, const IniFile& b) {
    if (a.groups().size() != b.groups().size()) return false;
    for (std::size_t g = 0; g < a.groups().size(); ++g) {
        const IniGroup& x = a.groups()[g];
        const IniGroup& y = b.groups()[g];
        if (x.name != y.name || x.lines.size() != y.lines.size()) return false;
        for (std::size_t i = 0; i < x.lines.size(); ++i)
            if (x.lines[i].key != y.lines[i].key || x.lines[i].value != y.lines[i].value) return false;
    }
    return true;
}

// config.ini writes reals in fixed notation, which has no form for infinity or NaN.
bool realsAreFinite(const Settings& s) {
    for (const FieldInfo& f : settingsTable())
        if (f.kind == Kind::Real && !std::isfinite(numericValue(s, f))) return false;
    return true;
}

Settings loaded(const IniFile& ini) {
    Settings s;
    loadConfig(s, ini);
    upgradeConfig(s);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    static const fuzz::ScratchFolder scratch("ini");
    const std::string_view bytes = fuzz::asText({data, size});

    const IniFile ini = IniFile::parse(bytes);
    // A few keys of each group: every lookup scans the file, so all of them would cost the
    // square of its length and slow the search down.
    for (const IniGroup& g : ini.groups())
        for (std::size_t i = 0; i < g.lines.size() && i < 4; ++i) {
            (void)ini.readInt(g.name, g.lines[i].key, 0);
            (void)ini.readReal(g.name, g.lines[i].key, 0.0f);
            (void)ini.readText(g.name, g.lines[i].key, "");
        }

    // The same bytes read from a file.
    const std::filesystem::path file = scratch / "input.ini";
    fuzz::writeFile(file, bytes);
    const std::optional<IniFile> fromFile = IniFile::load(file);
    fuzz::check(fromFile.has_value(), "a regular file did not load");
    // Past the size a file is read to, loading keeps only the start of it.
    if (size <= IniFile::kMaxFileBytes)
        fuzz::check(sameContent(ini, *fromFile), "loading a file differs from parsing its bytes");
    std::size_t kept = 0;
    for (const IniGroup& g : fromFile->groups())
        kept += g.lines.size();
    fuzz::check(fromFile->groups().size() <= IniFile::kMaxGroups && kept <= IniFile::kMaxKeys,
                "the reader kept more than its limits");

    const Settings config = loaded(ini);
    const std::string saved = configBytes(config);
    const std::string again = configBytes(loaded(IniFile::parse(saved)));
    if (realsAreFinite(config)) fuzz::check(again == saved, "a saved config.ini does not load back the same");

    Settings profiled;
    resetToDefaults(profiled, true);
    applyProfile(profiled, ini);
    fuzz::check(applyProfile(profiled, file), "a profile file did not load");

    TextTable texts;
    texts.load(file);
    (void)texts.lookup("General", "Preparing");
    return 0;
}
