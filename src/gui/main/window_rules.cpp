/*
 * Main-window rules that need no widget, each a plain function over values. They cover control
 * rectangles computed from the panel's size, a saved window place fitted onto a screen, the
 * TAB-joined list of recent output folders, Copy's text, the row selected after Delete, and the
 * open dialog's filters. tabEntries splits the recent-folder string, and sameIgnoringCase compares
 * its entries. inputFileFilters builds FileFilter entries, and qtFilter turns them into the single
 * string a Qt file dialog takes.
 */
#include "gui/main/window_rules.h"

#include "settings/formats.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace quorlin::gui {
namespace {

// Splits at every TAB and keeps empty pieces: "" gives one empty entry, and "a\t" gives "a" and
// "". The views point into list, which must outlive them.
std::vector<std::string_view> tabEntries(std::string_view list) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = list.find('\t', start);
        out.push_back(
            list.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

// Strips spaces only; tabs and other whitespace stay.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Both sides are decoded from UTF-8 into QString, so the case-insensitive comparison also covers
// letters beyond ASCII.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

std::string text(const TextTable& texts, std::string_view group, std::string_view key) {
    return std::string(texts.lookup(group, key));
}

} // namespace

// Every place is fixed to the left or top edge, or hangs from the right edge (w) or the bottom
// (a). For w = 640 and a = 400, the list is 510 by 291 at (10, 10), the folder box starts at y
// 321, the format box at y 361 and the convert button at x 530.
MainLayout mainLayout(int w, int a) {
    MainLayout l;
    l.fileList = QRect(10, 10, w - 130, a - 109);
    // 30 less than the list's own width.
    l.fileListColumn = w - 160;
    l.folderLabel = QRect(10, a - 94, 380, 20);
    l.folderBox = QRect(10, a - 79, w - 130, 21);
    l.folderButton = QRect(w - 114, a - 80, 24, 24);
    l.formatLabel = QRect(10, a - 54, 380, 20);
    l.formatBox = QRect(10, a - 39, w - 130, 21);
    l.formatButton = QRect(w - 114, a - 40, 24, 24);
    l.convertButton = QRect(w - 110, 10, 100, 100);
    return l;
}

QRect fitToScreen(QRect wanted, QRect available, QSize minimum) {
    if (available.isEmpty()) return wanted;
    // Each size is first capped by the area and then raised to the minimum, so the minimum wins
    // when the two conflict.
    const int w = std::max(minimum.width(), std::min(wanted.width(), available.width()));
    const int h = std::max(minimum.height(), std::min(wanted.height(), available.height()));
    // Too large for the area even at its smallest: keep its top left corner on the area.
    const int x = std::max(available.left(), std::min(wanted.x(), available.x() + available.width() - w));
    const int y = std::max(available.top(), std::min(wanted.y(), available.y() + available.height() - h));
    // For available (0, 0, 1920, 1040) and wanted (1800, 100, 400, 300), x becomes min(1800, 1920
    // - 400) = 1520 and y stays 100.
    return {x, y, w, h};
}

QRect placeOnScreen(int x, int y, int width, int height, QSize minimum) {
    // Positions are clamped to ±65536 and sizes to 1..65536, so the center and the sums in
    // fitToScreen stay small enough for int arithmetic.
    constexpr int kLargest = 1 << 16;
    const QRect place(std::clamp(x, -kLargest, kLargest), std::clamp(y, -kLargest, kLargest),
                      std::clamp(width, 1, kLargest), std::clamp(height, 1, kLargest));
    const QScreen* screen = QGuiApplication::screenAt(place.center());
    // The screen under the place's center is used if there is one; otherwise the primary screen.
    // With no screen at all, the clamped place is returned unfitted.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? place : fitToScreen(place, screen->availableGeometry(), minimum);
}

std::string addRecentFolder(std::string_view recent, std::string_view folder, int number) {
    // Returns recent as it is, without cutting it to number entries.
    if (folder.empty()) return std::string(recent);
    std::vector<std::string_view> kept{folder};
    const std::vector<std::string_view> old = tabEntries(recent);
    // Both the index into old and the kept count stop at number. With number 3, recent "A\tB\tC"
    // and folder "b", B is dropped as the same folder and the result is "b\tA\tC".
    for (int i = 0; i < number && i < int(old.size()) && int(kept.size()) < number; ++i)
        if (!old[i].empty() && !sameIgnoringCase(old[i], folder)) kept.push_back(old[i]);
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) joined += '\t';
        joined += kept[i];
    }
    return joined;
}

std::vector<std::string> recentFolderEntries(std::string_view recent, int number) {
    std::vector<std::string> out;
    const std::vector<std::string_view> entries = tabEntries(recent);
    // Only the first number raw entries are looked at, so an empty one among them still uses up a
    // place.
    for (int i = 0; i < number && i < int(entries.size()); ++i)
        if (const std::string_view e = trimBlanks(entries[i]); !e.empty()) out.emplace_back(e);
    return out;
}

std::string copyText(std::span<const std::string> rows) {
    std::string out;
    for (const std::string& row : rows)
        out += row + "\r\n";
    // Every row gets CR LF and the last two characters are cut. So {"a", "b"} gives "a\r\nb", and
    // no rows give an empty string.
    if (!out.empty()) out.resize(out.size() - 2);
    return out;
}

int rowAfterDelete(std::span<const int> selectedRows, int rowCount) {
    // No rows at all means nothing can be selected.
    if (rowCount <= 0) return -1;
    const int removed = int(selectedRows.size());
    // Each removal shifts the later selected rows up by one; the last removal's index counts.
    int row = removed == 0 ? 0 : selectedRows.back() - (removed - 1);
    const int left = rowCount - removed;
    if (left <= 0) return -1;
    // With rows 2 and 5 of 10 selected, the row is 5 - 1 = 4. With rows 8 and 9 selected it would
    // be 8, past the 8 rows left, so it becomes 7.
    if (row >= left) row = left - 1;
    return row;
}

std::vector<FileFilter> inputFileFilters(const TextTable& texts) {
    std::vector<FileFilter> byDescription;
    std::string all;
    for (std::string_view ext : inputFormatList()) {
        if (ext.empty()) continue;
        const std::string pattern = "*." + std::string(ext);
        all += (all.empty() ? "" : ";") + pattern;
        std::string_view description = ext;
        // The description comes from the last matching table row, or is the extension itself when
        // no row names it.
        for (const InputExtension& row : inputFormatTable())
            if (row.extension == ext) description = row.description;
        // Extensions with the same description merge into one entry, kept in order of first
        // appearance, e.g. "*.tga;*.targa".
        auto same = std::find_if(byDescription.begin(), byDescription.end(),
                                 [&](const FileFilter& f) { return f.label == description; });
        if (same == byDescription.end())
            byDescription.push_back({std::string(description), pattern});
        else
            same->pattern += ";" + pattern;
    }
    // All Supported Files comes first and carries every pattern; All Files comes last.
    std::vector<FileFilter> filters{{text(texts, "Dialog", "All Supported Files"), all}};
    filters.insert(filters.end(), byDescription.begin(), byDescription.end());
    filters.push_back({text(texts, "Dialog", "All Files") + " (*.*)", "*.*"});
    return filters;
}

QString qtFilter(std::span<const FileFilter> filters) {
    QStringList parts;
    for (const FileFilter& f : filters) {
        QString label = QString::fromStdString(f.label);
        QString patterns = QString::fromStdString(f.pattern);
        // Qt separates a filter's patterns with spaces, while FileFilter stores them with
        // semicolons.
        patterns.replace(u';', u' ');
        // A label that already shows its patterns ("All Files (*.*)") is taken as it stands.
        if (!label.endsWith(u')')) label += QStringLiteral(" (") + patterns + u')';
        parts << label;
    }
    // For example, "Targa (*.tga *.targa);;All Files (*.*)".
    return parts.join(QStringLiteral(";;"));
}

} // namespace quorlin::gui
