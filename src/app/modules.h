// The parts of the program that the executable loads only when it needs them. The conversion
// run lives in a module of its own so that help, version and option errors start neither the
// image library nor the toolkit; it comes in two builds: the plain run, which loads FreeImage
// and not the toolkit, and the run with the drawing layer for a frame or a watermark.
#pragma once

#include "cli/console.h"
#include "i18n/texts.h"
#include "settings/run_state.h"
#include "settings/settings.h"

namespace quorlin {

struct ConsoleRunHandles {
    const Settings* settings;
    RunState* run;
    const TextTable* texts;
    Console* console;
    bool quiet;
};

// The run modules' files and the entry point both export.
inline constexpr const char* kPlainRunModule = "quorlin-run.so";
inline constexpr const char* kDrawingRunModule = "quorlin-run-drawing.so";
inline constexpr const char* kRunEntry = "quorlin_run_console";
using RunEntry = int (*)(const ConsoleRunHandles*);

// Loads the run module the settings need (the drawing one when the run draws) from beside the
// executable (or below its library folder when installed) and runs the console conversion; an
// "Error: " line and status 2 when the module cannot be loaded.
int runConversionModule(const ConsoleRunHandles& handles);

} // namespace quorlin
