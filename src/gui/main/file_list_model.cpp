#include "gui/main/file_list_model.h"

namespace quorlin::gui {

FileListModel::FileListModel(QString header, QObject* parent)
    : QAbstractListModel(parent), header_(std::move(header)) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(rows_[std::size_t(index.row())]);
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return header_;
    return {};
}

void FileListModel::appendRows(std::vector<std::string> paths) {
    if (paths.empty()) return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(paths.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    endInsertRows();
}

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
        endRemoveRows();
        end = start;
    }
}

void FileListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace quorlin::gui
