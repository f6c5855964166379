// The console conversion run as a loadable module, for runs that need no toolkit: it links the
// engine and the painting layer without the drawing layer, so a plain or framed conversion, or
// one whose text watermark comes from the cache, loads FreeImage and not the toolkit.
#include "app/modules.h"
#include "cli/run.h"
#include "engine/save.h"
#include "input/input_list.h"
#include "paint/paint_steps.h"

extern "C" __attribute__((visibility("default"))) int
quorlin_run_console(const quorlin::ConsoleRunHandles* h) {
    // An interrupt removes the output being written; the files already written stay.
    quorlin::installInterruptCleanup();
    if (quorlin::needsDrawing(*h->settings)) h->run->drawing = &quorlin::paint::paintSteps();
    quorlin::InputList inputs;
    return quorlin::runConsoleConversion(h->quiet, {{*h->settings, *h->run, *h->texts}, *h->console, inputs});
}
