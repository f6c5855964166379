#include "gui/tasks/progress_windows.h"

#include "gui/dialogs/warning.h"
#include "gui/tasks/progress_common.h"
#include "input/list_file.h"
#include "persist/files.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace quorlin::gui {

namespace {

// The texts of one kind of list task: window title (group "Dialog"), break question and the
// status bar texts of its two ends (group "Msg").
struct TaskTexts {
    std::string_view title;
    std::string_view askBreak;
    std::string_view complete;
    std::string_view stopped;
};
constexpr TaskTexts kImportTexts{"Import Progress", "Ask break import", "Import complete",
                                 "Import is not complete"};
constexpr TaskTexts kExportTexts{"Export Progress", "Ask break export", "Export complete",
                                 "Export is not complete"};

// How long a finished list task's window stays on screen.
constexpr int kLingerMilliseconds = 700;

// A progress window of 300 x 40 with one smooth bar that follows an import or export worker,
// asks the break question on a close request and lingers briefly after the end.
class TaskProgressWindow : public FollowingDialog {
public:
    TaskProgressWindow(const GuiContext& ctx, const MainWindowAccess& main, const TaskTexts& texts,
                       ProgressState& progress, std::int64_t maximum)
        : FollowingDialog(main, ctx.texts, progress), ctx_(ctx), main_(main), texts_(texts),
          progress_(progress), maximum_(static_cast<int>(std::clamp<std::int64_t>(maximum, 0, INT_MAX))),
          bar_(this) {
        setObjectName("taskProgressWindow");
        setWindowTitle(uiText(ctx.texts.lookup("Dialog", texts.title)));
        setModal(true);
        setFixedSize(300, 40);
        bar_.setObjectName("progressBar");
        bar_.setAccessibleName(windowTitle());
        bar_.setGeometry(10, 10, 280, 20);
        bar_.setTextVisible(false);
        bar_.setRange(0, 1);
        // An empty bar rather than the busy animation when there is nothing to count.
        bar_.setMaximum(std::max(1, maximum_));
        bar_.setValue(0);
    }

    void run(Worker work) { followWorker(std::move(work)); }

private:
    QString breakQuestion() const override { return uiText(ctx_.texts.lookup("Msg", texts_.askBreak)); }

    void showProgress() override {
        const std::int32_t index = progress_.snapshot().progressIndex;
        if (index > shown_) {
            bar_.setValue(std::min(index, bar_.maximum()));
            shown_ = index;
        }
    }

    // The status bar says how the task ended, and how many entries it left out because their
    // paths are too long, when it did.
    void showEnd() override {
        const ProgressState::Snapshot snap = progress_.snapshot();
        std::string line;
        if (snap.failed) {
            line = std::string(ctx_.texts.lookup("Msg", "Task failed"));
        } else if (stopped()) {
            line = std::string(ctx_.texts.lookup("Msg", texts_.stopped));
        } else {
            line = fillMessage(ctx_.texts.lookup("Msg", texts_.complete), std::to_string(snap.resultCount));
            bar_.setValue(bar_.maximum());
        }
        if (snap.skipped > 0)
            line.append(" ").append(
                fillMessage(ctx_.texts.lookup("Msg", "Paths too long"), std::to_string(snap.skipped)));
        setStatus(main_, uiText(line));
        QTimer::singleShot(kLingerMilliseconds, this, [this] { done(QDialog::Accepted); });
    }

    const GuiContext& ctx_;
    const MainWindowAccess& main_;
    const TaskTexts& texts_;
    ProgressState& progress_;
    int maximum_;
    QProgressBar bar_;
    std::int32_t shown_ = 0;
};

void runTask(const GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress,
             const TaskTexts& texts, std::int64_t maximum, Worker work) {
    TaskProgressWindow window(ctx, main, texts, progress, maximum);
    window.run(std::move(work));
}

// The list-file dialogs' filter: text files, selected, then all files.
QString listFileFilter(const TextTable& texts) {
    return uiText(texts.lookup("Dialog", "Text Files")) + QStringLiteral(" (*.txt *.lst);;") +
           uiText(texts.lookup("Dialog", "All Files")) + QStringLiteral(" (*)");
}

// The folder of the last file converted or list file used, followed by "list.txt".
QString defaultListFile(const RunState& run) {
    const std::size_t slash = run.inputPath.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : run.inputPath.substr(0, slash + 1);
    return QFile::decodeName(QByteArray::fromStdString(folder + "list.txt"));
}

// The list file the chooser answered, as the file system's bytes; empty when it was cancelled.
std::string chooseListFile(const Desktop::ChooseFile& chooser, const MainWindowAccess& main,
                           const GuiContext& ctx, std::string_view title) {
    const QString path = chooser(main.window, uiText(ctx.texts.lookup("Dialog", title)),
                                 defaultListFile(ctx.run), listFileFilter(ctx.texts));
    return QFile::encodeName(path).toStdString();
}

// Entries directly in the folder, "." and ".." left out; 0 when it cannot be listed.
std::int64_t countFolderEntries(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) return 0;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return 0;
    std::int64_t count = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") ++count;
    }
    return count;
}

// Up to ten names, one a line, as the user reads them: line breaks shown as \\n, and a count of
// the rest.
std::string shownNames(std::span<const std::string> names) {
    constexpr std::size_t kShown = 10;
    std::string text;
    for (std::size_t i = 0; i < std::min(kShown, names.size()); ++i) {
        if (i > 0) text += '\n';
        QString shown = QFile::decodeName(QByteArray::fromStdString(names[i]));
        shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        text.append("\"").append(shown.toStdString()).append("\"");
    }
    if (names.size() > kShown)
        text.append("\n... (+").append(std::to_string(names.size() - kShown)).append(")");
    return text;
}

} // namespace

void importInputFiles(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress) {
    const std::string path = chooseListFile(main.desktop.chooseFile, main, ctx, "Import Input Files");
    if (path.empty() || !hasSize(path)) return;
    progress.resetResults();
    ctx.run.inputPath = path;
    runTask(ctx, main, progress, kImportTexts, lineCount(path) + 1,
            [&ctx](ProgressState& p) { ctx.inputs.importList(ctx.run, p); });
}

void exportInputFiles(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress) {
    std::vector<std::string> rows;
    if (main.rows) {
        rows = main.rows();
    } else {
        for (const InputEntry& entry : ctx.inputs.entries())
            rows.push_back(entry.path);
    }
    if (rows.empty()) {
        showWarning(main.window, ctx.texts, uiText(ctx.texts.lookup("Msg", "Empty input files")));
        return;
    }
    // A name a list line cannot hold would read back as another path, or as none: it is left out,
    // and said so, rather than written.
    const auto unlistable = std::ranges::stable_partition(rows, listLineHolds);
    if (!unlistable.empty()) {
        const std::string names = shownNames(unlistable);
        if (unlistable.size() == rows.size()) {
            showWarning(main.window, ctx.texts,
                        uiText(fillMessage(ctx.texts.lookup("Msg", "No name listable"), names)));
            return;
        }
        if (!askWarningQuestion(main.window, ctx.texts,
                                uiText(fillMessage(ctx.texts.lookup("Msg", "Names not listable"),
                                                   std::to_string(unlistable.size()), names))))
            return;
        rows.erase(unlistable.begin(), unlistable.end());
    }
    std::string path = chooseListFile(main.desktop.chooseSaveFile, main, ctx, "Export Input Files");
    if (path.empty()) return;
    if (!pathExtension(path)) path += ".txt";
    if (hasSize(path) &&
        !askWarningQuestion(main.window, ctx.texts, uiText(ctx.texts.lookup("Msg", "Ask overwrite file"))))
        return;
    progress.resetResults();
    ctx.run.inputPath = path;
    const auto count = static_cast<std::int64_t>(rows.size());
    runTask(ctx, main, progress, kExportTexts, count,
            [path, rows = std::move(rows)](ProgressState& p) { exportList(path, rows, p); });
}

void importFolderWithProgress(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress) {
    runTask(ctx, main, progress, kImportTexts, countFolderEntries(ctx.run.inputFolder),
            [&ctx](ProgressState& p) { ctx.inputs.importFolder(ctx.run, p); });
}

int importPathsWithProgress(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress,
                            std::vector<std::string> paths) {
    const auto count = static_cast<std::int64_t>(paths.size());
    // Shared: a worker stuck on a hung file system may outlive its window.
    const auto passedOver = std::make_shared<std::atomic<int>>(0);
    runTask(ctx, main, progress, kImportTexts, count,
            [&ctx, passedOver, paths = std::move(paths)](ProgressState& p) {
                std::int32_t added = 0;
                for (const std::string& path : paths) {
                    if (!p.proceed()) break;
                    p.advance();
                    struct stat st {};
                    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                        ctx.run.inputFolder = path.ends_with('/') ? path : path + '/';
                        added += ctx.inputs.addFolderTree(ctx.run.inputFolder, ctx.run, &p);
                    } else if (hasInputName(path)) {
                        added += ctx.inputs.addInputFile(path, ctx.run) ? 1 : 0;
                    } else {
                        passedOver->fetch_add(1, std::memory_order_relaxed);
                    }
                }
                p.addResults(added);
            });
    return passedOver->load(std::memory_order_relaxed);
}

std::string shortenLabel(std::string_view text, int c) {
    // Counted in characters, so a name is never cut inside a UTF-8 sequence.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    const auto length = static_cast<std::int64_t>(starts.size());
    if (text.empty() || length <= c) return std::string(text);
    const auto k = static_cast<std::size_t>(std::max(0, (c - 3) / 2));
    const std::size_t headEnd = k < starts.size() ? starts[k] : text.size();
    const std::size_t tailStart = k == 0 ? text.size() : starts[starts.size() - k];
    return std::string(text.substr(0, headEnd)) + "..." + std::string(text.substr(tailStart));
}

} // namespace quorlin::gui
