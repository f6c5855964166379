// Screenshot mode ("-T"): the main window with sample names in its list, saved as pictures for
// the program's web pages.
#pragma once

#include "i18n/texts.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <string>

namespace quorlin::gui {

// quorlin1.jpg and its 180-pixel-wide thumbnail quorlin1x.jpg in the folder (the program folder
// when empty); nothing when the folder does not exist.
int runScreenshotMode(Settings& settings, RunState& run, TextTable& texts, const std::string& folder,
                      int argc, char** argv);

// Inside an application object: builds the main window and saves the screenshot pictures.
bool saveScreenshots(Settings& settings, RunState& run, TextTable& texts, const std::string& folder);

} // namespace quorlin::gui
