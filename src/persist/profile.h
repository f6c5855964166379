// Profile files: the [CLI] section of an INI file holding "--OPTION = value" lines, applied to
// the settings record in file order. Fails only when the path is empty or the file cannot be
// opened; then nothing changes.
#pragma once

#include "settings/settings.h"

#include <filesystem>

namespace quorlin {

class IniFile;

bool applyProfile(Settings& s, const std::filesystem::path& path);
void applyProfile(Settings& s, const IniFile& ini);

} // namespace quorlin
