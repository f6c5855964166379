// Screenshot mode ("-T"): the main window with sample names in its list, saved as pictures for
// the program's web pages.
#pragma once

#include "i18n/texts.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <string>

namespace quorlin::gui {

// quorlin1.jpg and its 180-pixel-wide thumbnail quorlin1x.jpg in the folder (the program folder
// when empty), each written whole or not at all. Status 0 when both were saved; otherwise a
// "quorlin: " line on standard error saying what was not saved, and status 2.
int runScreenshotMode(Settings& settings, RunState& run, TextTable& texts, const std::string& folder,
                      int argc, char** argv);

// Inside an application object: builds the main window and saves the screenshot pictures.
// "" when both were saved, otherwise the message saying what was not.
std::string saveScreenshots(Settings& settings, RunState& run, TextTable& texts, const std::string& folder);

} // namespace quorlin::gui
