// The window face as a loadable module.
#include "app/modules.h"
#include "gui/main/screenshot.h"
#include "gui/main/window_face.h"
#include "run/exit_status.h"

#include <cstdlib>

namespace {

// Without a display the toolkit would abort; screenshot mode can still draw offscreen.
bool haveDisplay() {
    // A display counts as present when any of these is set and non-empty; a platform named in
    // QT_QPA_PLATFORM is taken as usable too.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0') return true;
    return false;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int quorlin_window_face(const quorlin::WindowHandles* h) {
    using Mode = quorlin::WindowHandles::Mode;
    if (!haveDisplay()) {
        if (h->mode != Mode::Screenshot) {
            h->console->printLine("Error: No display to open the window on (DISPLAY is not set).");
            return quorlin::kExitError;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // The toolkit sees only the program name, so no command-line option reaches it.
    int argc = 1;
    char* argv[] = {h->argv0, nullptr};
    switch (h->mode) {
    case Mode::Uninstall: return quorlin::gui::runUninstallWindow(*h->texts, argc, argv);
    case Mode::Screenshot:
        return quorlin::gui::runScreenshotMode(*h->settings, *h->run, *h->texts, h->folder, argc, argv);
    case Mode::Window: break;
    }
    // Window mode leaves the switch and reaches this point with the paths to add.
    quorlin::gui::WindowFaceStart start{{*h->settings, *h->run, *h->texts}, h->addPaths, h->socketName};
    return quorlin::gui::runWindowFace(start, argc, argv);
}
