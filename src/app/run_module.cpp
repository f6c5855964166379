// The console conversion run as a loadable module.
#include "app/modules.h"
#include "cli/run.h"
#include "engine/drawing.h"
#include "engine/save.h"
#include "input/input_list.h"

#include <optional>

extern "C" __attribute__((visibility("default"))) int
quorlin_run_console(const quorlin::ConsoleRunHandles* h) {
    // An interrupt removes the output being written; the files already written stay.
    quorlin::installInterruptCleanup();
    // Fonts and text need Qt's application object; only a run that draws starts it, offscreen.
    std::optional<quorlin::draw::DrawingPlatform> drawing;
    if (quorlin::draw::needsDrawing(*h->settings)) drawing.emplace();
    quorlin::InputList inputs;
    return quorlin::runConsoleConversion(h->quiet, {*h->settings, *h->run, *h->texts, *h->console, inputs});
}
