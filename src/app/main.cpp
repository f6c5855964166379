// Program entry: the console face when there are arguments, otherwise the window face.
#include "app/modules.h"
#include "app/process.h"
#include "cli/console.h"
#include "cli/options.h"
#include "i18n/texts.h"
#include "settings/product.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quorlin;
    static Settings settings;
    static RunState run;
    static TextTable texts;
    TerminalConsole console;

    const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto convert = [&](bool quiet) {
        return runConversionModule({&settings, &run, &texts, &console, quiet});
    };
    const ConsoleOutcome outcome =
        runConsole(params, {settings, run, texts, console, convert, programName()});
    if (outcome.next == ConsoleOutcome::Next::Exit) endProcess(outcome.status);

    // The window face, the uninstall window and screenshot mode are not part of this build yet.
    InstanceLock lock;
    if (!lock.held()) endProcess(kExitOk);
    console.printLine("The window face of " + displayTitle() +
                      " is not available in this build yet; "
                      "run it with -i to convert files, or with --help.");
    endProcess(kExitOk);
}
