/*
 * Implements the file list model and its name delegate. rows_ holds only paths, and outcomes_
 * holds a run's status and problem per row, aligned by index with rows_ and possibly shorter;
 * every display text, icon and tooltip is built in data() on request. Row changes go through Qt's
 * begin/end insert, remove and reset calls so views stay in step, and setOutcomes and setHeader
 * report every row changed. The delegate reads the name and folder roles to redraw the text with
 * the folder elided.
 */
#include "gui/main/file_list_model.h"

#include "run/worker.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

#include <unordered_map>

namespace quorlin::gui {

namespace {

// The separator between a row's name and its folder.
const QString kBetween = QStringLiteral(" \u2014 ");

// Decodes with QFile's file-name decoding, the toolkit's own conversion for paths from the file
// system.
QString pathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The path's last part and the folder before it ("" for a path without a slash).
std::pair<QString, QString> nameAndFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {pathText(path), {}};
    // A path directly under the root keeps "/" as its folder: "/a/b.tga" gives ("b.tga", "/a"),
    // "/b.tga" gives ("b.tga", "/").
    return {pathText(path.substr(slash + 1)), pathText(path.substr(0, slash == 0 ? 1 : slash))};
}

struct StatusIcon {
    FileStatus status;
    QStyle::StandardPixmap picture;
};
// Unknown has no entry, so its slot in icons_ stays a null icon.
constexpr StatusIcon kStatusIcons[] = {
    {FileStatus::Converted, QStyle::SP_DialogApplyButton},
    {FileStatus::Failed, QStyle::SP_MessageBoxWarning},
    {FileStatus::Skipped, QStyle::SP_ArrowRight},
};

} // namespace

FileListModel::FileListModel(QString header, const TextTable* texts, QObject* parent)
    : QAbstractListModel(parent), header_(std::move(header)), texts_(texts) {
    // Without an application style all icons stay null.
    if (QStyle* style = QApplication::style())
        for (const StatusIcon& s : kStatusIcons)
            icons_[int(s.status)] = style->standardIcon(s.picture);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

FileStatus FileListModel::status(int row) const {
    // Rows past the end of outcomes_, such as those added after the last run, read as Unknown.
    return row >= 0 && std::size_t(row) < outcomes_.size() ? outcomes_[std::size_t(row)].status
                                                           : FileStatus::Unknown;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const std::string& path = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        const auto [name, folder] = nameAndFolder(path);
        return folder.isEmpty() ? name : name + kBetween + folder;
    }
    case NameRole: return nameAndFolder(path).first;
    case FolderRole: return nameAndFolder(path).second;
    case StatusRole: return int(status(index.row()));
    case Qt::AccessibleTextRole: return pathText(path);
    case Qt::DecorationRole: {
        const FileStatus s = status(index.row());
        // Unknown rows give no decoration at all rather than the null icon.
        return s == FileStatus::Unknown ? QVariant() : QVariant(icons_[int(s)]);
    }
    case Qt::ToolTipRole: {
        const FileStatus s = status(index.row());
        // Without a text table, or with no outcome, the tooltip is just the full path; otherwise
        // the outcome text follows on a second line.
        if (s == FileStatus::Unknown || texts_ == nullptr) return pathText(path);
        return pathText(path) + '\n' + outcomeText(*texts_, s, outcomes_[std::size_t(index.row())].problem);
    }
    default: return {};
    }
}

void FileListModel::setHeader(QString header) {
    header_ = std::move(header);
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    // Every row is reported changed so views ask again for texts built from the table.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return header_;
    return {};
}

void FileListModel::appendRows(std::vector<std::string> paths) {
    if (paths.empty()) return;
    const int first = int(rows_.size());
    // One insertion for the batch: with 3 rows and 2 paths it announces rows 3 to 4.
    beginInsertRows({}, first, first + int(paths.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    endInsertRows();
}

// Expects strictly ascending, in-range rows: [1, 2, 5, 7, 8] is removed as 7–8, then 5, then 1–2,
// one begin/end pair per run.
void FileListModel::removeRowsAt(std::span<const int> ascendingRows) {
    // Contiguous runs from the end, so earlier row numbers stay valid.
    for (std::size_t end = ascendingRows.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && ascendingRows[start - 1] == ascendingRows[start] - 1)
            --start;
        const int first = ascendingRows[start];
        const int last = ascendingRows[end - 1];
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        // outcomes_ may be shorter than rows_, so only the part of the run it covers is erased.
        if (std::size_t(first) < outcomes_.size())
            outcomes_.erase(outcomes_.begin() + first,
                            outcomes_.begin() +
                                std::min<std::size_t>(outcomes_.size(), std::size_t(last) + 1));
        endRemoveRows();
        end = start;
    }
}

void FileListModel::clear() {
    beginResetModel();
    rows_.clear();
    outcomes_.clear();
    endResetModel();
}

void FileListModel::setOutcomes(const std::vector<FileReport>& report) {
    // Every row starts Unknown at the current row count, so rows the report does not reach stay
    // Unknown.
    outcomes_.assign(rows_.size(), Outcome{});
    // The list mirrors the run's input list, so row i is report row i; should they differ, the
    // rows are found by path.
    std::unordered_map<std::string_view, std::size_t> byPath;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const FileReport& r = report[i];
        if (r.input.empty()) continue;
        std::size_t row = i;
        if (row >= rows_.size() || rows_[row] != r.input) {
            // The path map is built only at the first mismatch; its string_view keys point into
            // rows_, which this call does not change, and with duplicate paths emplace keeps the
            // first row.
            if (byPath.empty())
                for (std::size_t k = 0; k < rows_.size(); ++k)
                    byPath.emplace(rows_[k], k);
            const auto it = byPath.find(r.input);
            // A report entry whose path is not in the list is dropped.
            if (it == byPath.end()) continue;
            row = it->second;
        }
        outcomes_[row] = {statusOf(r), r.problem};
    }
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void FileNameDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString folder = index.data(FileListModel::FolderRole).toString();
    if (folder.isEmpty()) return;
    const QString name = index.data(FileListModel::NameRole).toString() + kBetween;
    const QStyle* style = option->widget != nullptr ? option->widget->style() : QApplication::style();
    // Room is the style's text rectangle less 8 pixels; the folder gets what remains after the
    // name and separator, never below zero, elided in the middle.
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, option, option->widget).width() - 8;
    const int left = room - option->fontMetrics.horizontalAdvance(name);
    option->text = name + option->fontMetrics.elidedText(folder, Qt::ElideMiddle, std::max(left, 0));
}

} // namespace quorlin::gui
