// The window's words for the problems the run preparation finds, and the order in which the
// window and its preview check the settings. The words come from the text table; nothing here
// fails.
#pragma once

#include "i18n/texts.h"
#include "run/run_setup.h"

#include <QString>

#include <span>

namespace quorlin::gui {

// The checks of the settings that the window run and the preview make, in their order; the
// window run checks its input list and output folder before them.
std::span<const RunCheck> windowSettingChecks();

// The warning text for a problem, filled with the setting it is about.
QString windowProblemText(const TextTable& texts, RunProblem problem, const Settings& s, const RunState& run);

} // namespace quorlin::gui
