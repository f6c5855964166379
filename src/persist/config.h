// config.ini: where it lives, loading it into the settings record (with the defaults of a
// missing key and the upgrades of older layouts) and saving it whole. Load never fails (a
// missing file gives the defaults); save reports failure as false and leaves the old file.
#pragma once

#include "settings/settings.h"

#include <filesystem>
#include <string>

namespace quorlin {

// <$XDG_CONFIG_HOME or ~/.config>/Velmoran/quorlin/config.ini; the two program folders are
// created one level at a time when missing (failures are left to the load and save).
std::filesystem::path buildConfigPath();

// What a load of config.ini found besides the settings.
struct ConfigLoad {
    bool whole = true;          // false when the file held more than the reader keeps
    bool languageSaved = false; // the file names a language ("Language" in "General")
};
ConfigLoad loadConfigFile(Settings& s, const std::filesystem::path& file, DesktopSize desktop);
// False when the file held more than the reader keeps and parts of it were left out.
bool loadConfig(Settings& s, const std::filesystem::path& file, DesktopSize desktop);
// Fills the record from an already-read file (missing keys take the loader's defaults).
void loadConfig(Settings& s, const class IniFile& ini);
// Raises values written by older layouts, judged by "CFG".
void upgradeConfig(Settings& s);

// A field's value as config.ini writes it.
std::string configValueText(const Settings& s, const FieldInfo& f);
std::string configBytes(const Settings& s);
bool saveConfig(const Settings& s, const std::filesystem::path& file);

} // namespace quorlin
