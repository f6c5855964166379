// Convert: the checks of what the user entered, the run values, and the progress window that
// follows the conversion worker pool until the user closes it.
#include "gui/dialogs/warning.h"
#include "gui/tasks/file_outcome.h"
#include "gui/tasks/output_names.h"
#include "gui/tasks/progress_common.h"
#include "gui/tasks/progress_windows.h"
#include "gui/tasks/run_problems.h"

#include "draw/drawing_layer.h"
#include "run/run_setup.h"
#include "run/worker.h"
#include "settings/formats.h"
#include "settings/text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace quorlin::gui {

namespace {

constexpr int kLabelWidth = 280;
constexpr int kFolderWidth = 240; // the failed files' folder column at first

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString pathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The width of an average character of the default window font, in pixels.
int characterWidth() {
    const int b = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("abc123:\\-")) / 9;
    return b > 0 ? b : 7;
}

std::int64_t characterCount(std::string_view text) {
    std::int64_t n = 0;
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// The files of a finished run by what became of them.
struct RunCounts {
    std::int32_t converted = 0;
    std::int32_t failed = 0;
    std::int32_t skipped = 0;
};

RunCounts countOutcomes(const std::vector<FileReport>& report) {
    RunCounts c;
    for (const FileReport& row : report) {
        switch (statusOf(row)) {
        case FileStatus::Converted: ++c.converted; break;
        case FileStatus::Failed: ++c.failed; break;
        case FileStatus::Skipped: ++c.skipped; break;
        case FileStatus::Unknown: break;
        }
    }
    return c;
}

// The columns of the failed files' list, with the text of a row in each.
struct FailedColumn {
    std::string_view key; // in the group "Dialog"
    QString (*text)(const QFileInfo& file, const QString& reason);
};
constexpr FailedColumn kFailedColumns[] = {
    {"Name", [](const QFileInfo& f, const QString&) { return f.fileName(); }},
    {"Folder", [](const QFileInfo& f, const QString&) { return QDir::toNativeSeparators(f.path()); }},
    {"Reason", [](const QFileInfo&, const QString& reason) { return reason; }},
};

// What a window run's workers work on, copied from the window's records when the run starts and
// shared with the worker: a worker stuck in a read can be left behind (FollowingDialog) and still
// holds everything it uses, while the window's own records stay the window's.
struct RunShare {
    RunShare(const GuiContext& ctx, OnExist onExist)
        : settings(ctx.settings), run(ctx.run),
          inputs(ctx.inputs), job{settings, run, inputs, {}, workerCount(ctx.run.jobs), onExist, &report} {
        inputs.setAdmitHook({});
    }
    RunShare(const RunShare&) = delete;
    RunShare& operator=(const RunShare&) = delete;

    Settings settings;
    RunState run;
    InputList inputs;
    std::vector<FileReport> report;
    ProgressState progress;
    const ConversionJob job;
};

class ConversionWindow : public FollowingDialog {
public:
    ConversionWindow(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress,
                     std::shared_ptr<RunShare> share)
        : FollowingDialog(main, ctx.texts, share->progress), ctx_(ctx), main_(main), result_(progress),
          share_(std::move(share)), progress_(share_->progress), report_(share_->report),
          n_(static_cast<std::int32_t>(share_->inputs.size())), label_(this), bar_(this),
          ok_(uiText(ctx.texts.lookup("Dialog", "OK")), this),
          stop_(uiText(ctx.texts.lookup("Dialog", "Stop")), this) {
        setObjectName("conversionProgressWindow");
        setWindowTitle(text("Dialog", "Convert Progress"));
        setModal(true);
        // While the run goes on the window keeps the size of its contents; at the end it grows
        // and can be resized.
        layout_->setSizeConstraint(QLayout::SetFixedSize);
        label_.setObjectName("progressLabel");
        label_.setFixedWidth(kLabelWidth);
        label_.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        bar_.setObjectName("progressBar");
        bar_.setAccessibleName(windowTitle());
        bar_.setTextVisible(false);
        bar_.setRange(0, n_ + 1);
        bar_.setValue(0);
        ok_.setObjectName("okButton");
        ok_.setAccessibleName(ok_.text());
        ok_.setDefault(true);
        ok_.setEnabled(false);
        connect(&ok_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        // Beside OK: stops at once, while Esc and the close box ask first.
        stop_.setObjectName("stopButton");
        stop_.setAccessibleName(stop_.text());
        stop_.setAutoDefault(false);
        connect(&stop_, &QPushButton::clicked, this, [this] {
            stopNow();
            stop_.setEnabled(false);
        });
        layout_->addWidget(&label_);
        layout_->addWidget(&bar_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(&ok_);
        buttons->addWidget(&stop_);
        buttons->addStretch();
        layout_->addLayout(buttons);
        allowLeavingBehind();
    }
    ~ConversionWindow() override { endFollowing(); }

    void run() {
        b_ = characterWidth();
        c_ = kLabelWidth / b_;
        result_.resetResults();
        progress_.resetResults();
        followWorker([share = share_](ProgressState& p) { conversionWorker(share->job, p); });
    }

private:
    QString text(std::string_view group, std::string_view key) const {
        return uiText(ctx_.texts.lookup(group, key));
    }
    QString counter(std::int32_t f) const {
        return uiText(
            fillMessage(ctx_.texts.lookup("Msg", "Progress"), std::to_string(f), std::to_string(n_)));
    }

    QString breakQuestion() const override { return text("Msg", "Ask break conversion"); }
    // After the end a close request is the OK button.
    void closeAfterEnd() override { done(QDialog::Accepted); }

    void showProgress() override {
        const ProgressState::Snapshot snap = progress_.snapshot();
        if (snap.finished > shown_) {
            setWindowTitle(text("Dialog", "Convert Progress") + ' ' + counter(snap.finished));
            bar_.setValue(snap.finished);
            shown_ = snap.finished;
        }
        if (snap.currentItem != shownItem_) {
            shownItem_ = snap.currentItem;
            const bool tooWide = b_ * characterCount(shownItem_) > kLabelWidth;
            label_.setText(pathText(tooWide ? shortenLabel(shownItem_, c_) : shownItem_));
        }
    }

    // The worker may still write its report and run state: only the progress state is read.
    void showLeftBehind() override {
        result_.setResults(progress_.resultCount());
        setStatus(main_, text("Msg", "Conversion is not complete"));
    }

    void showEnd() override {
        // Counted again at the end, so a run shorter than one poll still shows its files.
        const ProgressState::Snapshot snap = progress_.snapshot();
        // The run state moves on as the worker converts (the file counter, the last names).
        ctx_.run = share_->run;
        result_.setResults(snap.resultCount);
        const RunCounts counts = countOutcomes(report_);
        const bool complete = !stopped() && !snap.failed;
        const QString ended = text("Msg", complete ? "Conversion complete" : "Conversion is not complete");
        // The status bar keeps the counts once the window is closed.
        setStatus(main_, snap.failed ? text("Msg", "Task failed") : titleText(ended, counts));
        setWindowTitle(titleText(ended, counts));
        if (!complete) {
            label_.setText(ended);
            written_ = snap.resultCount - counts.skipped;
        } else {
            // The worker counts a file whose output was left alone among its results; it was
            // not converted.
            label_.setText(
                uiText(fillMessage(ctx_.texts.lookup("Msg", "Files converted"),
                                   std::to_string(snap.resultCount - counts.skipped), std::to_string(n_))));
            bar_.setValue(n_ + 1);
        }
        if (main_.showOutcomes) main_.showOutcomes(report_);
        addFinishedGadgets(counts);
        stop_.setEnabled(false);
        ok_.setEnabled(true);
        ok_.setFocus();
    }

    QString titleText(const QString& ended, const RunCounts& c) const {
        const std::string e = ended.toStdString();
        if (c.skipped == 0)
            return uiText(fillMessage(ctx_.texts.lookup("Msg", "Title counts"), e,
                                      std::to_string(c.converted), std::to_string(c.failed)));
        return uiText(fillMessage(ctx_.texts.lookup("Msg", "Title counts skipped"), e,
                                  std::to_string(c.converted), std::to_string(c.failed),
                                  std::to_string(c.skipped)));
    }

    QLabel* addLine(QBoxLayout& to, const char* name, const QString& line) {
        auto* label = new QLabel(line, this);
        label->setObjectName(name);
        label->setAccessibleName(line);
        label->setWordWrap(true);
        to.addWidget(label, 1);
        return label;
    }

    QPushButton* addButton(QBoxLayout& to, const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAccessibleName(caption);
        button->setAutoDefault(false);
        to.addWidget(button);
        return button;
    }

    // Between the bar and OK: the counts, with a warning sign when a file failed; after a stop,
    // how many files were written; how many were skipped, when any were; the files that failed
    // with their reasons, when any did; and the buttons that copy that list, take the files that
    // need no retry off the main list and open the output folder.
    void addFinishedGadgets(const RunCounts& counts) {
        int at = layout_->indexOf(&bar_) + 1;
        auto* countsRow = new QHBoxLayout;
        if (counts.failed > 0) {
            auto* sign = new QLabel(this);
            sign->setObjectName("warningIcon");
            sign->setAccessibleName(text("Msg", "Warning"));
            const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            sign->setPixmap(
                style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
            countsRow->addWidget(sign);
        }
        addLine(*countsRow, "countsLabel",
                uiText(fillMessage(ctx_.texts.lookup("Msg", "Run counts"), std::to_string(counts.converted),
                                   std::to_string(counts.failed), std::to_string(counts.skipped))));
        layout_->insertLayout(at++, countsRow);
        if (written_ >= 0) {
            // A stop never leaves a half-written file: each output is committed whole or not at all.
            auto* row = new QHBoxLayout;
            addLine(*row, "writtenFilesLabel",
                    uiText(fillMessage(ctx_.texts.lookup("Msg", "Files written after stop"),
                                       std::to_string(written_), std::to_string(n_))));
            layout_->insertLayout(at++, row);
        }
        if (counts.skipped > 0) {
            auto* row = new QHBoxLayout;
            addLine(*row, "skippedFilesLabel",
                    uiText(fillMessage(ctx_.texts.lookup("Msg", "Files skipped"),
                                       std::to_string(counts.skipped))));
            layout_->insertLayout(at++, row);
        }
        // The list takes the room a larger window gives; without it the buttons stay below the lines.
        if (counts.failed > 0)
            at = addFailedList(at);
        else
            layout_->insertStretch(at++, 1);

        auto* actions = new QHBoxLayout;
        QPushButton* copy = nullptr;
        if (counts.failed > 0) {
            copy = addButton(*actions, "copyFailedList", text("Dialog", "Copy list"));
            connect(copy, &QPushButton::clicked, this, [this] {
                if (QClipboard* clipboard = QGuiApplication::clipboard())
                    clipboard->setText(failedListText());
            });
        }
        QPushButton* remove = addButton(*actions, "removeConverted", text("Dialog", "Remove converted"));
        remove->setEnabled(main_.removePaths && counts.converted + counts.skipped > 0);
        connect(remove, &QPushButton::clicked, this, [this, remove] {
            removeConverted();
            remove->setEnabled(false);
        });
        QPushButton* open = addButton(*actions, "openOutputFolder", text("Dialog", "Open Output Folder"));
        connect(open, &QPushButton::clicked, this,
                [openUrl = main_.desktop.openUrl, folder = pathText(ctx_.run.outputFolder)] {
                    openUrl(QUrl::fromLocalFile(folder));
                });
        actions->addStretch();
        layout_->insertLayout(at++, actions);
        // Tab goes down the window and ends on OK.
        QWidget* previous = nullptr;
        for (QWidget* w :
             {static_cast<QWidget*>(failed_), static_cast<QWidget*>(copy), static_cast<QWidget*>(remove),
              static_cast<QWidget*>(open), static_cast<QWidget*>(&ok_)}) {
            if (w == nullptr) continue;
            if (previous != nullptr) setTabOrder(previous, w);
            previous = w;
        }

        layout_->setSizeConstraint(QLayout::SetMinimumSize);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        label_.setMinimumWidth(0);
        label_.setMaximumWidth(QWIDGETSIZE_MAX);
        setSizeGripEnabled(true);
        if (failed_ != nullptr) {
            const int wanted = listWidth_ + 60;
            resize(std::clamp(wanted, std::max(width(), 560), 960), std::max(height(), 380));
        }
    }

    // The failed files: name, folder (shortened in the middle) and reason, the full path as
    // the tooltip of the first two.
    int addFailedList(int at) {
        auto* heading = new QLabel(text("Msg", "Files not converted"), this);
        heading->setObjectName("failedFilesLabel");
        heading->setAccessibleName(heading->text());
        layout_->insertWidget(at++, heading);
        failed_ = new QTreeWidget(this);
        failed_->setObjectName("failedFiles");
        failed_->setAccessibleName(heading->text());
        heading->setBuddy(failed_);
        failed_->setRootIsDecorated(false);
        failed_->setUniformRowHeights(true);
        failed_->setTextElideMode(Qt::ElideMiddle);
        failed_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        QStringList headers;
        for (const FailedColumn& column : kFailedColumns)
            headers << text("Dialog", column.key);
        failed_->setHeaderLabels(headers);
        failed_->header()->setSectionResizeMode(QHeaderView::Interactive);
        failed_->header()->setStretchLastSection(true);
        for (const FileReport& row : report_) {
            if (statusOf(row) != FileStatus::Failed) continue;
            const QString path = pathText(row.input);
            const QFileInfo file(path);
            const QString reason = outcomeText(ctx_.texts, FileStatus::Failed, row.problem);
            auto* item = new QTreeWidgetItem(failed_);
            for (int c = 0; c < int(std::size(kFailedColumns)); ++c) {
                item->setText(c, kFailedColumns[c].text(file, reason));
                item->setToolTip(c, c == 2 ? reason : path);
            }
        }
        // Names and reasons whole, the folder in what is left (shortened in its middle).
        failed_->resizeColumnToContents(0);
        failed_->resizeColumnToContents(2);
        listWidth_ = failed_->columnWidth(0) + kFolderWidth + failed_->columnWidth(2);
        failed_->setColumnWidth(1, kFolderWidth);
        layout_->insertWidget(at++, failed_, 1);
        return at;
    }

    // Each failed file on a line: name, folder and reason, separated by tabs.
    QString failedListText() const {
        QString lines;
        for (int i = 0; i < failed_->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = failed_->topLevelItem(i);
            QStringList cells;
            for (int c = 0; c < int(std::size(kFailedColumns)); ++c)
                cells << item->text(c);
            lines += cells.join('\t') + '\n';
        }
        return lines;
    }

    // A retry then converts only the files that failed (and those the run did not reach).
    void removeConverted() {
        std::vector<std::string> done;
        for (const FileReport& row : report_)
            if (const FileStatus s = statusOf(row); s == FileStatus::Converted || s == FileStatus::Skipped)
                done.push_back(row.input);
        if (main_.removePaths) main_.removePaths(done);
    }

    GuiContext& ctx_;
    const MainWindowAccess& main_;
    ProgressState& result_; // the caller's: the count converted, once the run has ended
    const std::shared_ptr<RunShare> share_;
    ProgressState& progress_;
    std::vector<FileReport>& report_;
    const std::int32_t n_;
    QVBoxLayout* layout_ = new QVBoxLayout(this); // owned by the window
    QLabel label_;
    QProgressBar bar_;
    QPushButton ok_;
    QPushButton stop_;
    QTreeWidget* failed_ = nullptr; // the failed files, once the run has ended with any
    int listWidth_ = 0;             // the width its columns want
    std::int32_t written_ = -1;     // after a stop: the files written
    std::int32_t shown_ = 0;
    std::string shownItem_;
    int b_ = 7;
    int c_ = kLabelWidth / 7;
};

} // namespace

namespace {

// An absolute folder that does not exist yet and whose nearest existing ancestor is a folder.
bool canBeCreated(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!folder.is_absolute() || std::filesystem::exists(folder, ec)) return false;
    for (std::filesystem::path p = folder; p.has_relative_path();) {
        p = p.parent_path();
        if (std::filesystem::exists(p, ec)) return std::filesystem::is_directory(p, ec);
    }
    return false;
}

} // namespace

void runWindowConversion(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress) {
    const Settings& s = ctx.settings;
    RunState& run = ctx.run;
    auto text = [&](std::string_view group, std::string_view key) { return ctx.texts.lookup(group, key); };
    auto warn = [&](const QString& message) { showWarning(main.window, ctx.texts, message); };
    auto stop = [&](const QString& message) {
        setStatus(main, uiText(text("Msg", "Conversion is not complete")));
        warn(message);
    };

    const QString folderText = main.outputFolderText ? main.outputFolderText() : QString();
    std::string folder(trimBlanks(QFile::encodeName(folderText).toStdString()));
    run.outputFolder = folder;
    const auto formats = outputFormatList();
    const int index = main.conversionTypeIndex ? main.conversionTypeIndex() : 0;
    run.conversionType = std::string(formats[index >= 0 && static_cast<std::size_t>(index) < formats.size()
                                                 ? static_cast<std::size_t>(index)
                                                 : 0]);
    setStatus(main, uiText(text("General", "Preparing")));

    // Nothing was started: the status bar goes back to Ready.
    if (ctx.inputs.empty()) {
        setStatus(main, uiText(text("General", "Ready")));
        return warn(uiText(text("Msg", "Empty input files")));
    }
    if (folder.empty()) return stop(uiText(text("Msg", "Empty output folder")));
    if (folder.back() != '/') folder += '/';
    run.outputFolder = folder;
    if (!isDirectory(folder)) {
        // A folder that is not there yet is offered for creation; anything else standing at that
        // path, a relative path or a folder that cannot be made is refused as before.
        if (!canBeCreated(folder))
            return stop(uiText(fillMessage(text("Msg", "Invalid output folder"), folder)));
        if (!askWarningQuestion(main.window, ctx.texts,
                                uiText(fillMessage(text("Msg", "Ask create output folder"), folder))))
            return setStatus(main, uiText(text("General", "Ready")));
        std::error_code ec;
        if (!std::filesystem::create_directories(folder, ec) && !isDirectory(folder))
            return stop(uiText(fillMessage(text("Msg", "Invalid output folder"), folder)));
    }

    // The window face has its application object, so the drawing layer is always at hand.
    const PreparedRun prepared = prepareRun(s, run, &draw::drawingSteps());
    if (const RunProblem problem = firstProblem(windowSettingChecks(), s, run); problem != RunProblem::None)
        return stop(windowProblemText(ctx.texts, problem, s, run));

    // Taken output names are settled before the first file is written; a cancel starts nothing.
    const std::optional<OnExist> onExist = chooseOnExist(ctx, main);
    if (!onExist) return setStatus(main, uiText(text("General", "Ready")));

    if (main.addRecentOutputFolder) main.addRecentOutputFolder(folder);
    setStatus(main, uiText(text("General", "Converting")));
    ConversionWindow window(ctx, main, progress, std::make_shared<RunShare>(ctx, *onExist));
    window.run();
}

} // namespace quorlin::gui
