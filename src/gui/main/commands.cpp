#include "gui/main/commands.h"

#include "gui/main/main_window.h"

#include <algorithm>

namespace quorlin::gui {
namespace {

using M = MainWindow;
using E = Enabled;

constexpr Command kCommands[] = {
    {cmd::New, "New", "Ctrl+N", "New", E::Always, &M::newList},
    {cmd::Exit, "Exit", "Alt+X", "Exit", E::Always, &M::quit},
    {cmd::SelectInputFiles, "Select Input Files", "", "Add", E::Always, &M::openInputChooser},
    {cmd::SelectInputFile, "Select Input File", "", "InFiles", E::Always, &M::selectInputFilesCommand},
    {cmd::SelectInputFolder, "Select Input Folder", "", "InFolder", E::Always, &M::selectInputFolderCommand},
    {cmd::SelectOutputFolder, "Select Output Folder", "", "OutFolder", E::Always, &M::selectOutputFolder},
    {cmd::OutputFormatOptions, "Output Format Options", "", "OutFormat", E::Always,
     &M::openOutputFormatOptions},
    {cmd::ImportInputFiles, "Import Input Files", "", "ImportFiles", E::Always, &M::importList},
    {cmd::ExportInputFiles, "Export Input Files", "", "ExportFiles", E::Always, &M::exportList},
    {cmd::Copy, "Copy", "Ctrl+C", "Copy", E::FileListFocus, &M::copyRows},
    {cmd::Delete, "Delete", "Ctrl+Del", "Delete", E::FileListFocus, &M::deleteRows},
    {cmd::SelectAll, "Select All", "Ctrl+A", "SelectAll", E::FileListFocus, &M::selectAllRows},
    {cmd::Convert, "Convert", "F5", "Convert", E::Always, &M::convert},
    {cmd::CustomConverter, "Custom Converter", "", "CustomConverter", E::Always, &M::findConverter},
    {cmd::Preferences, "Preferences", "", "Preferences", E::Always, &M::openPreferences},
    {cmd::Manual, "Manual", "F1", "Help", E::Always, &M::openManual},
    {cmd::SendFeedback, "Send Feedback", "", "Email", E::Always, &M::sendFeedback},
    {cmd::VisitHomepage, "Visit Homepage", "", "Web", E::Always, &M::visitHomepage},
    {cmd::CheckForNewVersion, "Check For New Version", "", "Updates", E::UpdateCheck, &M::checkForUpdates},
    {cmd::About, "About", "", "About", E::Always, &M::openAbout},
};

constexpr int S = cmd::Separator;
constexpr int kFileMenu[] = {cmd::New,
                             S,
                             cmd::SelectInputFiles,
                             cmd::SelectOutputFolder,
                             S,
                             cmd::ImportInputFiles,
                             cmd::ExportInputFiles,
                             S,
                             cmd::Exit};
constexpr int kEditMenu[] = {cmd::Copy, cmd::Delete, S, cmd::SelectAll};
constexpr int kConverterMenu[] = {cmd::Convert, S, cmd::CustomConverter, S, cmd::Preferences};
constexpr int kHelpMenu[] = {
    cmd::Manual, S, cmd::SendFeedback, cmd::VisitHomepage, cmd::CheckForNewVersion, S, cmd::About};
constexpr MenuLayout kMenuBar[] = {
    {"File", kFileMenu}, {"Edit", kEditMenu}, {"Converter", kConverterMenu}, {"Help", kHelpMenu}};
constexpr int kPopup[] = {cmd::Copy, cmd::Delete, S, cmd::SelectAll};
constexpr int kToolbar[] = {cmd::New,
                            cmd::SelectInputFiles,
                            cmd::SelectOutputFolder,
                            S,
                            cmd::Preferences,
                            S,
                            cmd::Convert,
                            S,
                            cmd::Manual,
                            cmd::SendFeedback,
                            cmd::VisitHomepage,
                            cmd::CheckForNewVersion};

} // namespace

std::span<const Command> commandTable() { return kCommands; }

const Command* findCommand(int id) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const Command& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuLayout> menuBarLayout() { return kMenuBar; }
std::span<const int> popupMenuLayout() { return kPopup; }
std::span<const int> toolbarLayout() { return kToolbar; }

} // namespace quorlin::gui
