// The window's commands, described once: id, text key (group "Menu"), mnemonic, shortcuts, icon
// name, the rule that enables it and the main window's handler. The menu bar, the pop-up menu of the file
// list, the toolbar and the two small toolbars are lists of command ids built from this table.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorlin::gui {

class MainWindow;

enum class Enabled {
    Always,
    FileListFocus, // only while the file list has the keyboard focus
    UpdateCheck,   // only in a build with the update check; hidden otherwise
};

// A command's keys: the first is the one the window has always had, the others are the usual
// keys for the same thing elsewhere. All of them work and all are shown beside the menu entry.
inline constexpr std::size_t kMaxShortcuts = 2;

struct Command {
    int id;
    std::string_view textKey;
    char mnemonic; // the letter underlined in the menus (Alt+letter), 0 for none
    std::array<std::string_view, kMaxShortcuts> shortcuts; // portable QKeySequence texts, "" for none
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
// Keys without a menu entry: F10 opens the menu bar, the Menu key the file list's pop-up menu.
inline constexpr int MenuBar = 25, PopupMenu = 26;
inline constexpr int SaveProfile = 27, LoadProfile = 28;
inline constexpr int Separator = -1;
} // namespace cmd

std::span<const Command> commandTable();
const Command* findCommand(int id);

struct MenuLayout {
    std::string_view titleKey; // group "Menu"
    char mnemonic;
    std::span<const int> items;
};
std::span<const MenuLayout> menuBarLayout();
std::span<const int> popupMenuLayout();
std::span<const int> toolbarLayout();

// The menu text with its mnemonic marked: "&" before the first word that starts with the letter,
// else before the letter's first place; a text without the letter (a translation) gets no mark.
// A "&" of the text itself is doubled so that it shows.
std::string withMnemonic(std::string_view text, char mnemonic);

} // namespace quorlin::gui
