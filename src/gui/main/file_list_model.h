// The main window's file list: one row per admitted path in the order of adding, and the queue
// through which admissions reach it. The input list stays the source of truth; the model only
// mirrors it. The queue is the one piece shared with import workers: they push under its mutex,
// the window takes whole batches on its own thread.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quorlin::gui {

class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QString header, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void appendRows(std::vector<std::string> paths); // one insertion for the whole batch
    void removeRowsAt(std::span<const int> ascendingRows);
    void clear();

    const std::vector<std::string>& paths() const { return rows_; }

private:
    QString header_;
    std::vector<std::string> rows_;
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
