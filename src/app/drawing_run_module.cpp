// The console conversion run as a loadable module, for runs that stamp a watermark: the same run
// with the drawing layer attached to the run state.
#include "app/modules.h"
#include "cli/run.h"
#include "draw/drawing.h"
#include "draw/drawing_layer.h"
#include "engine/save.h"
#include "input/input_list.h"

#include <optional>

extern "C" __attribute__((visibility("default"))) int
quorlin_run_console(const quorlin::ConsoleRunHandles* h) {
    // An interrupt removes the output being written; the files already written stay.
    quorlin::installInterruptCleanup();
    // Fonts and text need Qt's application object, started offscreen for the run.
    std::optional<quorlin::draw::DrawingPlatform> platform;
    if (h->settings->doWatermark != 0) platform.emplace();
    h->run->drawing = &quorlin::draw::drawingSteps();
    quorlin::InputList inputs;
    return quorlin::runConsoleConversion(h->quiet, {{*h->settings, *h->run, *h->texts}, *h->console, inputs});
}
