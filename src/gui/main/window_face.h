// The window face from start to end: the application object, the configuration loaded at start
// and saved whole at exit, the theme, the main window and its event loop; the uninstall window.
// Each entry returns the process exit status; none of them throws.
#pragma once

#include "run/session.h"

#include <QSize>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin::gui {

class MainWindow;
class ThemeImages;

struct WindowFaceStart : Session {
    std::vector<std::string> addPaths; // "--add": handled as if dropped once the window shows
    std::string socketName;            // the abstract socket a second start finds this window by; "" for none
};

// Start-up steps from the configuration path on, the event loop, and the shutdown.
int runWindowFace(WindowFaceStart& start, int argc, char** argv);
int runUninstallWindow(const TextTable& texts, int argc, char** argv);
// Shutdown's record: the window state, "Recent Out Folders" emptied when the history is off,
// and config.ini written whole. False when the file could not be written.
bool saveAtExit(const MainWindow& window, Settings& settings, const std::filesystem::path& configFile);
// The place in the settings ("X", "Y", "Width", "Height") brought wholly onto the screen it
// would open on, at least minimum in size: what the window opens with is what is saved back.
void fitSavedPlace(Settings& settings, QSize minimum);

// Start-up steps every window start shares: the application's name, maker, version, desktop
// file and icon; the theme's images at the size "UI Size" asks for.
void describeApplication();
// One "quorlin: TEXT" line on standard error.
void sayOnStandardError(std::string_view text);
void loadThemeImages(Settings& settings, ThemeImages& images);

} // namespace quorlin::gui
