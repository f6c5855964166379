#include "persist/profile.h"

#include "persist/ini.h"
#include "settings/options.h"
#include "settings/text.h"

namespace quorlin {

void applyProfile(Settings& s, const IniFile& ini) {
    const IniGroup* cli = ini.group("CLI");
    if (cli == nullptr) return;
    // Every line counts, in order: a key given twice is applied twice.
    for (const IniLine& line : cli->lines)
        if (const SettingOption* option = findSettingOption(toUpper(line.key)))
            applySettingOption(s, *option, line.value, RealSyntax::Decimal);
}

bool applyProfile(Settings& s, const std::filesystem::path& path) {
    if (path.empty()) return false;
    auto ini = IniFile::load(path);
    if (!ini) return false;
    applyProfile(s, *ini);
    return true;
}

} // namespace quorlin
