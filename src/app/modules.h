// The parts of the program that the executable loads only when it needs them. The conversion
// run and the window face live in modules of their own so that help, version and option errors
// start neither the image library nor the toolkit, and console runs never load Qt Widgets. The
// run comes in two builds: the plain run, which loads FreeImage and not the toolkit (it paints
// frames itself), and the run with the drawing layer for a watermark.
#pragma once

#include "cli/console.h"
#include "i18n/texts.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <string>
#include <vector>

namespace quorlin {

struct ConsoleRunHandles {
    Settings* settings;
    RunState* run;
    TextTable* texts;
    Console* console;
    bool quiet;
};

// The run modules' files and the entry point both export.
inline constexpr const char* kPlainRunModule = "quorlin-run.so";
inline constexpr const char* kDrawingRunModule = "quorlin-run-drawing.so";
inline constexpr const char* kRunEntry = "quorlin_run_console";
using RunEntry = int (*)(const ConsoleRunHandles*);

struct WindowHandles {
    enum class Mode { Window, Uninstall, Screenshot };
    Mode mode;
    Settings* settings;
    RunState* run;
    TextTable* texts;
    Console* console;
    std::vector<std::string> addPaths; // window mode: paths to add as if dropped
    std::string folder;                // screenshot mode: where the pictures go
    std::string socketName;            // window mode: the abstract socket later starts reach this window by
    char* argv0;                       // the program's own path, for the application object
};

// The entry point the window module exports.
inline constexpr const char* kWindowEntry = "quorlin_window_face";
using WindowEntry = int (*)(const WindowHandles*);

// Loads the run module the settings need (the drawing one when the run draws) from beside the
// executable (or below its library folder when installed) and runs the console conversion; an
// "Error: " line and status 2 when the module cannot be loaded.
int runConversionModule(const ConsoleRunHandles& handles);

// Loads the window module the same way and runs the requested window.
int runWindowModule(const WindowHandles& handles);

} // namespace quorlin
