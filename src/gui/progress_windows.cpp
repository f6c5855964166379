/*
 * Each entry point here returns at once without doing anything, and shortenLabel returns its text
 * whole whatever width it is given.
 */
#include "gui/progress_windows.h"

namespace quorlin::gui {

void runWindowConversion(GuiContext&, const MainWindowAccess&) {}
void importInputFiles(GuiContext&, const MainWindowAccess&) {}
void exportInputFiles(GuiContext&, const MainWindowAccess&) {}
void importFolderWithProgress(GuiContext&, const MainWindowAccess&) {}
std::string shortenLabel(std::string_view text, int) { return std::string(text); }

} // namespace quorlin::gui
