// The help below the Filename Mask row: the placeholders as links that insert themselves into
// the mask, and the name the mask gives the first file of the list, made by the run's own naming
// code and following the values the controls hold. Nothing here fails.
#pragma once

#include "i18n/texts.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QWidget;

namespace quorlin::gui::prefs {

// The file the name is shown for when the file list is empty.
inline constexpr std::string_view kSampleFileName = "example.tga";

// The name the settings' mask gives the file in a run of the settings' output format (the first
// of the output format list when it names none), expanded as the run expands it, with the run's
// counter and random number and the time now. The placeholders read from the converted image
// stay as they are: nothing is loaded to show the name. An empty file stands for the sample name.
std::string firstFileName(const Settings& s, const RunState& run, const std::filesystem::path& file);

// The placeholders line: its caption, then every placeholder as a link whose target is its index
// in the naming code's placeholder list.
QString placeholderLinks(const TextTable& texts);

// The two labels below the mask edit, from top down on parent: the placeholders, whose links
// insert their placeholder into the edit at its cursor, and the first file's name.
struct MaskHelp {
    QLabel* placeholders = nullptr;
    QLabel* example = nullptr;
};
inline constexpr int kMaskHelpRows = 3; // the rows of room they take below the mask row
MaskHelp buildMaskHelp(QLineEdit* mask, QWidget* parent, int top, const TextTable& texts);

// Shows the name firstFileName gives.
void showFirstFileName(const MaskHelp& help, const TextTable& texts, const Settings& s, const RunState& run,
                       const std::filesystem::path& file);

} // namespace quorlin::gui::prefs
