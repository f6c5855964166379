// The command-line front end: the first-parameter switches (version, help, uninstall,
// screenshot), the option loop that writes the settings record and the run state, and the
// outcome the program continues with. It prints through a Console and never exits itself;
// the caller ends the process with the status it returns.
#pragma once

#include "cli/console.h"
#include "run/exit_status.h"
#include "run/session.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorlin {

struct ConsoleOutcome {
    enum class Next { Exit, WindowMode, UninstallWindow, ScreenshotMode };
    Next next = Next::Exit;
    int status = kExitOk;
    std::string folder; // screenshot mode's target folder

    static ConsoleOutcome exit(int status) { return {Next::Exit, status, {}}; }
    static ConsoleOutcome then(Next next, std::string folder = {}) {
        return {next, kExitOk, std::move(folder)};
    }
};

struct ConsoleContext : Session {
    Console& console;
    // Runs the conversion once the options are read; returns the exit status.
    std::function<int(bool quiet)> convert;
    std::string programName; // the executable's file name without extension
    // The language file of the text-table lines (progress, summary); empty for English. Help,
    // "Error: ..." lines and the debug listing are English whatever it says.
    std::filesystem::path languageFile = {};
};

// Options that steer the run rather than a setting.
enum class RunAction {
    Input,
    Output,
    Conversion,
    Profile,
    Debug,
    Quiet,
    Pause,
    Jobs,
    DryRun,
    Report,
    OnExist,
    Shard,
    PrintProfile
};

// How a run option takes its value.
enum class RunValue {
    None,        // a switch
    ShortOrLong, // "-i FILE" or "--input=FILE"; a value beginning with "-" is refused
    Long,        // "--jobs=N" only; a value beginning with "--" is refused
};

struct RunOption {
    std::string_view shortName; // upper case; "" when the option has only the long form
    std::string_view longName;  // upper case
    RunAction action;
    RunValue value;
    std::span<const std::string_view> words{}; // the words the value may be, in the order of their numbers
};

// The run options in the order the help and the manual list them.
std::span<const RunOption> runOptions();

// Switches recognised only as the first parameter.
enum class Switch { Uninstall, Screenshot, Version, Help };

struct FirstSwitch {
    std::string_view name; // upper case
    Switch action;
};

std::span<const FirstSwitch> firstSwitches();

// The parameters are the program's arguments, without the program's own path.
ConsoleOutcome runConsole(std::span<const std::string> params, ConsoleContext ctx);

// The text of parameter k, or "" when there is none.
std::string parameterText(std::span<const std::string> params, std::size_t k);
// The value parameter k carries: after the first "=" of a "--" parameter, else the parameter.
std::string optionValue(std::span<const std::string> params, std::size_t k);
// The upper-case option name of a parameter; "" when it does not begin with "-".
std::string optionName(std::string_view parameter);

// The help lines, filled in for a program name.
std::vector<std::string> helpLines(std::string_view programName);

} // namespace quorlin
