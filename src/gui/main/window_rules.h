// The main window's rules that need no widget: the layout table, the recent output folders,
// Copy's text, the row Delete selects and the input file filter.
// Plain functions over values, so the window and its tests share one statement of each rule.
#pragma once

#include "i18n/texts.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin::gui {

// Places of the controls inside the panel below the toolbar, in device-independent pixels, for
// the inner width w and the height a left between the bars.
struct MainLayout {
    QRect fileList;
    int fileListColumn = 0;
    QRect folderLabel, folderBox, folderButton;
    QRect formatLabel, formatBox, formatButton;
    QRect convertButton;
};
MainLayout mainLayout(int w, int a);

// A saved window place fitted to the available area of a screen: no larger than the area (but
// never below minimum), moved the least distance that brings it wholly inside.
QRect fitToScreen(QRect wanted, QRect available, QSize minimum);
// A saved place (any numbers, as a hand-edited config.ini may hold) fitted to the screen it lies on,
// or the primary screen: coordinates and sizes past any screen are brought down first, so that the
// place's corners stay numbers.
QRect placeOnScreen(int x, int y, int width, int height, QSize minimum);

// "Recent Out Folders" with folder put first: the old entries follow in order, without empty
// ones and without the folder itself (compared regardless of letter case), up to number
// entries in all, joined by TAB. An empty folder leaves the list as it was.
std::string addRecentFolder(std::string_view recent, std::string_view folder, int number);
// The entries the output folder box shows: the first number TAB-separated entries, trimmed of
// blanks, empty ones left out.
std::vector<std::string> recentFolderEntries(std::string_view recent, int number);

// Copy: the rows joined by CR LF, without a line break after the last.
std::string copyText(std::span<const std::string> rows);

// Delete: the row to select after removing the selected rows (ascending) from rowCount rows;
// -1 when nothing is left to select.
int rowAfterDelete(std::span<const int> selectedRows, int rowCount);

// One entry of an open-file filter: what the dialog shows and the patterns it matches.
struct FileFilter {
    std::string label;
    std::string pattern; // "*.tga;*.targa"
};
// All Supported Files, one entry per description of the input format list, All Files (*.*).
std::vector<FileFilter> inputFileFilters(const TextTable& texts);
// The filter text a Qt file dialog takes: "label (patterns);;...".
QString qtFilter(std::span<const FileFilter> filters);

} // namespace quorlin::gui
