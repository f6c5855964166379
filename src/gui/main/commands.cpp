/*
 * Holds the command table and the id lists that lay out the menu bar, the file list's pop-up menu
 * and the toolbar, all compile-time arrays handed out as spans. Lookups go by id, not position,
 * and Separator (-1) entries in the lists name no command. withMnemonic turns a command's
 * looked-up text and its letter into the &-marked text Qt menus use.
 */
#include "gui/main/commands.h"

#include "gui/main/main_window.h"

#include <algorithm>
#include <cctype>

namespace quorlin::gui {
namespace {

using M = MainWindow;
using E = Enabled;

// Ids are not contiguous (1, 2, 15, 19 and 20 are unused) and the table's order differs from the
// menus', so entries are found through findCommand rather than by index. An empty icon name, as
// for Save Profile, means no picture.
constexpr Command kCommands[] = {
    {cmd::New, "New", 'N', {"Ctrl+N"}, "New", E::Always, &M::newList},
    {cmd::Exit, "Exit", 'X', {"Alt+X", "Ctrl+Q"}, "Exit", E::Always, &M::quit},
    {cmd::SelectInputFiles, "Select Input Files", 'A', {}, "Add", E::Always, &M::openInputChooser},
    {cmd::SelectInputFile,
     "Select Input File",
     'L',
     {"Ctrl+O"},
     "InFiles",
     E::Always,
     &M::selectInputFilesCommand},
    {cmd::SelectInputFolder,
     "Select Input Folder",
     'F',
     {"Ctrl+Shift+O"},
     "InFolder",
     E::Always,
     &M::selectInputFolderCommand},
    {cmd::SelectOutputFolder,
     "Select Output Folder",
     'O',
     {},
     "OutFolder",
     E::Always,
     &M::selectOutputFolder},
    {cmd::OutputFormatOptions,
     "Output Format Options",
     0,
     {},
     "OutFormat",
     E::Always,
     &M::openOutputFormatOptions},
    {cmd::ImportInputFiles, "Import Input Files", 'I', {}, "ImportFiles", E::Always, &M::importList},
    {cmd::ExportInputFiles, "Export Input Files", 'E', {}, "ExportFiles", E::Always, &M::exportList},
    {cmd::Copy, "Copy", 'C', {"Ctrl+C"}, "Copy", E::FileListFocus, &M::copyRows},
    {cmd::Delete, "Delete", 'D', {"Ctrl+Del", "Del"}, "Delete", E::FileListFocus, &M::deleteRows},
    {cmd::SelectAll, "Select All", 'A', {"Ctrl+A"}, "SelectAll", E::FileListFocus, &M::selectAllRows},
    {cmd::Convert, "Convert", 'C', {"F5"}, "Convert", E::Always, &M::convert},
    {cmd::CustomConverter, "Custom Converter", 'F', {}, "CustomConverter", E::Always, &M::findConverter},
    {cmd::Preferences, "Preferences", 'P', {}, "Preferences", E::Always, &M::openPreferences},
    {cmd::SaveProfile, "Save Profile", 'S', {}, "", E::Always, &M::saveProfile},
    {cmd::LoadProfile, "Load Profile", 'L', {}, "", E::Always, &M::loadProfile},
    {cmd::Manual, "Manual", 'M', {"F1"}, "Help", E::Always, &M::openManual},
    {cmd::SendFeedback, "Send Feedback", 'F', {}, "Email", E::Always, &M::sendFeedback},
    {cmd::VisitHomepage, "Visit Homepage", 'H', {}, "Web", E::Always, &M::visitHomepage},
    {cmd::CheckForNewVersion,
     "Check For New Version",
     'V',
     {},
     "Updates",
     E::UpdateCheck,
     &M::checkForUpdates},
    {cmd::About, "About", 'A', {}, "About", E::Always, &M::openAbout},
    {cmd::MenuBar, "Menu Bar", 0, {"F10"}, "", E::Always, &M::openMenuBar},
    {cmd::PopupMenu, "Pop-up Menu", 0, {"Menu", "Shift+F10"}, "", E::FileListFocus, &M::openPopupMenu},
};

// Shorthand for the separator id inside the layout lists below.
constexpr int S = cmd::Separator;
constexpr int kFileMenu[] = {cmd::New,
                             S,
                             cmd::SelectInputFiles,
                             cmd::SelectInputFile,
                             cmd::SelectInputFolder,
                             cmd::SelectOutputFolder,
                             S,
                             cmd::ImportInputFiles,
                             cmd::ExportInputFiles,
                             S,
                             cmd::Exit};
constexpr int kEditMenu[] = {cmd::Copy, cmd::Delete, S, cmd::SelectAll};
constexpr int kConverterMenu[] = {cmd::Convert,         S, cmd::SaveProfile, cmd::LoadProfile, S,
                                  cmd::CustomConverter, S, cmd::Preferences};
constexpr int kHelpMenu[] = {
    cmd::Manual, S, cmd::SendFeedback, cmd::VisitHomepage, cmd::CheckForNewVersion, S, cmd::About};
// Each menu pairs its title key and mnemonic with one of the item lists above.
constexpr MenuLayout kMenuBar[] = {{"File", 'F', kFileMenu},
                                   {"Edit", 'E', kEditMenu},
                                   {"Converter", 'C', kConverterMenu},
                                   {"Help", 'H', kHelpMenu}};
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

// Linear search over the table; an unknown id, Separator included, gives nullptr, so a caller
// walking a layout has to handle that.
const Command* findCommand(int id) {
    const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                 [id](const Command& c) { return c.id == id; });
    return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuLayout> menuBarLayout() { return kMenuBar; }
std::span<const int> popupMenuLayout() { return kPopup; }
std::span<const int> toolbarLayout() { return kToolbar; }

// Three passes choose the marked position, each running only while none is found: a word start
// matching the letter case-insensitively, then any matching character, then the first character
// std::isalpha accepts. "Exit" with 'X' has no word starting with x, so the second pass marks
// index 1, "E&xit"; "Datei" with 'F' reaches the third pass, "&Datei".
std::string withMnemonic(std::string_view text, char mnemonic) {
    const auto same = [mnemonic](char c) {
        return std::tolower(static_cast<unsigned char>(c)) ==
               std::tolower(static_cast<unsigned char>(mnemonic));
    };
    std::size_t at = std::string_view::npos;
    // A mnemonic of 0 stops every pass at once, so the text only has its own & characters doubled.
    for (std::size_t i = 0; mnemonic != 0 && i < text.size() && at == std::string_view::npos; ++i)
        if (same(text[i]) && (i == 0 || text[i - 1] == ' ')) at = i;
    for (std::size_t i = 0; mnemonic != 0 && i < text.size() && at == std::string_view::npos; ++i)
        if (same(text[i])) at = i;
    // A translation without the letter takes its own first letter, so that its menu still opens
    // with Alt and a letter ("Datei", "Konverter"); letters a menu shares are cycled by Qt.
    for (std::size_t i = 0; mnemonic != 0 && i < text.size() && at == std::string_view::npos; ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i]))) at = i;
    // Copies the text, putting & before the chosen position and before each literal &: "Save &
    // Load" with no mark becomes "Save && Load".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == at || text[i] == '&') out += '&';
        out += text[i];
    }
    return out;
}

} // namespace quorlin::gui
