// Program entry: the console face when there are arguments, otherwise the window face.
#include "app/modules.h"
#include "app/process.h"
#include "cli/console.h"
#include "cli/options.h"
#include "i18n/languages.h"
#include "i18n/texts.h"
#include "settings/product.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// "--add PATHS": the desktop's "Open With" starts the window face with files to add.
constexpr std::string_view kAddSwitch = "--add";

std::vector<std::string> absolutePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(p, ec);
        out.push_back(ec ? p : full.lexically_normal().string());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorlin;
    static Settings settings;
    static RunState run;
    static TextTable texts;
    TerminalConsole console;

    std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> addPaths;
    if (!params.empty() && params.front() == kAddSwitch) {
        addPaths = absolutePaths({params.begin() + 1, params.end()});
        params.clear();
    }

    auto convert = [&](bool quiet) {
        return runConversionModule({&settings, &run, &texts, &console, quiet});
    };
    // The console's lines follow the locale, as other command-line tools do; a start without
    // arguments looks at no language file here.
    const std::filesystem::path consoleLanguage =
        params.empty() ? std::filesystem::path() : consoleLanguageFile();
    const ConsoleOutcome outcome =
        runConsole(params, {{settings, run, texts}, console, convert, programName(), consoleLanguage});
    if (outcome.next == ConsoleOutcome::Next::Exit) endProcess(outcome.status);

    WindowHandles window{WindowHandles::Mode::Window, &settings, &run, &texts, &console, {}, {}, {},
                         argc > 0 ? argv[0] : nullptr};
    if (outcome.next == ConsoleOutcome::Next::UninstallWindow) {
        window.mode = WindowHandles::Mode::Uninstall;
        endProcess(runWindowModule(window));
    }
    if (outcome.next == ConsoleOutcome::Next::ScreenshotMode) {
        window.mode = WindowHandles::Mode::Screenshot;
        window.folder = outcome.folder;
        endProcess(runWindowModule(window));
    }

    // Only the window face is single: a later start hands its paths over and ends. When the
    // window cannot be reached it says so: the paths would otherwise be lost without a word.
    InstanceLock lock;
    if (lock.state() == InstanceLock::State::HeldElsewhere) {
        if (handToRunningWindow(addPaths, instanceSocketName(lock.path()))) endProcess(kExitOk);
        texts.load(consoleLanguageFile());
        console.warn(programName() + ": " +
                     fillMessage(texts.lookup("Msg", "Hand-over failed"), std::to_string(addPaths.size())));
        endProcess(kExitError);
    }
    // No folder takes the lock: a window opened anyway could not be found by later starts, and
    // every start would open one more.
    if (!lock.held()) {
        texts.load(consoleLanguageFile());
        console.warn(programName() + ": " +
                     fillMessage(texts.lookup("Msg", "Lock unavailable"), lock.problems()));
        endProcess(kExitError);
    }
    // The toolkit makes a missing runtime folder; later starts would then take their lock there
    // and miss this window. It uses the lock's folder instead, which is this user's own.
    if (lock.path().parent_path() != lockFolders().front())
        ::setenv("XDG_RUNTIME_DIR", lock.path().parent_path().c_str(), 1);
    window.addPaths = std::move(addPaths);
    window.socketName = instanceSocketName(lock.path());
    endProcess(runWindowModule(window));
}
