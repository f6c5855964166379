// Converter > Save Settings as Profile... and Load Profile...: the window's settings written as
// a profile file that the command line's --profile reads, and such a file applied to them. Both
// are small files read or written at once on the window's thread. Problems are shown in warning
// boxes, never thrown.
#pragma once

#include "gui/tasks/progress_windows.h"

namespace quorlin::gui {

// Asks for a file (profile.ini in the home folder to start with; ".ini" added to a name without
// an extension; an existing file only after a question) and writes the profile of ctx.settings
// there, whole or not at all. True when it was written.
bool saveSettingsAsProfile(GuiContext& ctx, const MainWindowAccess& main);

// Asks for a profile file and applies its [CLI] section to ctx.settings (what it does not name
// stays), then lists the lines it did not use. True when the file was read.
bool loadProfileIntoSettings(GuiContext& ctx, const MainWindowAccess& main);

} // namespace quorlin::gui
