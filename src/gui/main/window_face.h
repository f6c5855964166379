// The window face from start to end: the application object, the configuration loaded at start
// and saved whole at exit, the theme, the main window and its event loop; the listener through
// which a second start hands its paths to the running window; the uninstall window and
// screenshot mode. Each entry returns the process exit status; none of them throws.
#pragma once

#include "run/session.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

class QLocalServer;

namespace quorlin::gui {

class MainWindow;

struct WindowFaceStart : Session {
    std::vector<std::string> addPaths; // "--add": handled as if dropped once the window shows
    std::string socketPath;            // where a second start finds this window; "" for none
};

// Start-up steps from the configuration path on, the event loop, and the shutdown.
int runWindowFace(WindowFaceStart& start, int argc, char** argv);
int runUninstallWindow(const TextTable& texts, int argc, char** argv);
// "-T": quorlin1.jpg and its 180-pixel-wide thumbnail quorlin1x.jpg in the folder (the program
// folder when empty); nothing when the folder does not exist.
int runScreenshotMode(Settings& settings, RunState& run, TextTable& texts, const std::string& folder,
                      int argc, char** argv);

// Shutdown's record: the window state, "Recent Out Folders" emptied when the history is off,
// and config.ini written whole. False when the file could not be written.
bool saveAtExit(const MainWindow& window, Settings& settings, const std::filesystem::path& configFile);

// Inside an application object: builds the main window and saves the screenshot pictures.
bool saveScreenshots(Settings& settings, RunState& run, TextTable& texts, const std::string& folder);

// Listens for later starts: each connection sends NUL-terminated UTF-8 paths (maybe none);
// the window comes to the front and the paths are added as if dropped.
class InstanceListener final : public QObject {
    Q_OBJECT
public:
    InstanceListener(const std::string& socketPath, MainWindow& window);
    ~InstanceListener() override;
    bool listening() const;

private:
    void deliver(const QStringList& paths, bool toFront);
    QLocalServer* server_;
    MainWindow& window_;
    QStringList pending_;
};

} // namespace quorlin::gui
