// The console conversion run: checks the run state and the settings (printing them in debug
// mode), builds the input list on a worker, converts it on another and prints the summary.
// Returns the exit status: 0 every listed file converted, 1 fewer, 2 after an "Error: " line.
#pragma once

#include "cli/console.h"
#include "input/input_list.h"
#include "run/session.h"

#include <string>
#include <string_view>

namespace quorlin {

struct ConsoleRunContext : Session {
    Console& console;
    InputList& inputs;
};

int runConsoleConversion(bool quiet, ConsoleRunContext ctx);

// Makes a folder absolute (relative ones against the current directory) and ends it in "/".
// Nothing for a folder beginning with ".."; the caller checks that the result exists.
enum class FolderCheck { Ok, Incorrect, Invalid };
FolderCheck normaliseFolder(std::string& folder);

} // namespace quorlin
