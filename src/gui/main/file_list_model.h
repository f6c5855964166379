// The main window's file list: one row per admitted path in the order of adding, and the queue
// through which admissions reach it. The input list stays the source of truth; the model only
// mirrors it. The queue is the one piece shared with import workers: they push under its mutex,
// the window takes whole batches on its own thread.
#pragma once

#include "gui/tasks/file_outcome.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>

#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quorlin {
class TextTable;
struct FileReport;
} // namespace quorlin

namespace quorlin::gui {

// A row shows the file name first and its folder after it ("name.tga — /path/to"), an icon for
// what the last run made of it, and as its tooltip the full path with that outcome. Texts are
// made when asked for, so a long list holds nothing per row but its path and, after a run, its
// outcome.
class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, FolderRole, StatusRole };

    FileListModel(QString header, const TextTable* texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void appendRows(std::vector<std::string> paths); // one insertion for the whole batch
    void removeRowsAt(std::span<const int> ascendingRows);
    void clear();

    // What a run made of each file; the report is in list order. Rows it does not name (added
    // since, or not reached) are unknown.
    void setOutcomes(const std::vector<FileReport>& report);
    FileStatus status(int row) const;
    // After the texts changed language: the new header, and every row's texts made again.
    void setHeader(QString header);

    const std::vector<std::string>& paths() const { return rows_; }

private:
    struct Outcome {
        FileStatus status = FileStatus::Unknown;
        FileProblem problem;
    };

    QString header_;
    const TextTable* texts_;
    std::vector<std::string> rows_;
    std::vector<Outcome> outcomes_; // empty before the first run; rows past its end are unknown
    QIcon icons_[4];                // by FileStatus
};

// Draws a row's text as the name followed by its folder shortened in the middle, so the name
// stays whole in a narrow column.
class FileNameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Paths admitted to the input list and not yet shown, with the output folder each would supply.
class AdmitQueue {
public:
    struct Admitted {
        std::string path;
        std::string outputFolder; // the input folder, or the path's own folder when there is none
    };
    void push(Admitted item) {
        std::lock_guard guard(mutex_);
        items_.push_back(std::move(item));
    }
    std::vector<Admitted> take() {
        std::lock_guard guard(mutex_);
        return std::exchange(items_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Admitted> items_;
};

} // namespace quorlin::gui
