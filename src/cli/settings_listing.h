// The console run's view of its settings: the debug listing, one line per setting in a fixed
// order with the run's checks standing between the lines they guard, and the console's words for
// each problem a check can find. Printing goes through the caller's line function; nothing here
// fails.
#pragma once

#include "run/run_setup.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorlin {

// Walks the listing: hands each line that applies to these settings to line (only when it is
// set: a run outside debug mode passes an empty function) and runs each check where it stands.
// Stops at the first problem and returns it; None when every check passed.
RunProblem listAndCheckSettings(const Settings& s, const RunState& run,
                                const std::function<void(std::string_view)>& line);

// The text after "Error: " for a problem ("Invalid jpg-bpp value").
std::string consoleProblemText(RunProblem problem, const RunState& run);

} // namespace quorlin
