// The window's commands, described once: id, text key (group "Menu"), shortcut, icon name, the
// rule that enables it and the main window's handler. The menu bar, the pop-up menu of the file
// list, the toolbar and the two small toolbars are lists of command ids built from this table.
#pragma once

#include <span>
#include <string_view>

namespace quorlin::gui {

class MainWindow;

enum class Enabled {
    Always,
    FileListFocus, // only while the file list has the keyboard focus
    UpdateCheck,   // only in a build with the update check; hidden otherwise
};

struct Command {
    int id;
    std::string_view textKey;
    std::string_view shortcut; // portable QKeySequence text, "" for none
    std::string_view icon;
    Enabled enabled;
    void (MainWindow::*run)();
};

namespace cmd {
inline constexpr int New = 0, Exit = 3, SelectInputFiles = 4, SelectInputFile = 5, SelectInputFolder = 6,
                     SelectOutputFolder = 7, OutputFormatOptions = 8, ImportInputFiles = 9,
                     ExportInputFiles = 10, Copy = 11, Delete = 12, SelectAll = 13, Convert = 14,
                     CustomConverter = 16, Preferences = 17, Manual = 18, SendFeedback = 21,
                     VisitHomepage = 22, CheckForNewVersion = 23, About = 24;
inline constexpr int Separator = -1;
} // namespace cmd

std::span<const Command> commandTable();
const Command* findCommand(int id);

struct MenuLayout {
    std::string_view titleKey; // group "Menu"
    std::span<const int> items;
};
std::span<const MenuLayout> menuBarLayout();
std::span<const int> popupMenuLayout();
std::span<const int> toolbarLayout();

} // namespace quorlin::gui
