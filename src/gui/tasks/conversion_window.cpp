// Convert: the checks of what the user entered, the run values, and the progress window that
// follows the conversion worker pool until the user closes it.
#include "gui/dialogs/warning.h"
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
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace quorlin::gui {

namespace {

// Texts of the gadgets the finished window adds below the OK button.
constexpr std::string_view kFailedFilesText = "Files not converted:";
constexpr std::string_view kOpenOutputFolderText = "Open Output Folder";

constexpr int kLabelWidth = 280;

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

class ConversionWindow : public FollowingDialog {
public:
    ConversionWindow(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress, OnExist onExist)
        : FollowingDialog(main, ctx.texts, progress), ctx_(ctx), main_(main), progress_(progress),
          n_(static_cast<std::int32_t>(ctx.inputs.size())),
          job_{ctx.settings, ctx.run, ctx.inputs, {}, workerCount(ctx.run.jobs), onExist, &report_},
          label_(this), bar_(this), ok_(uiText(ctx.texts.lookup("Dialog", "OK")), this),
          stop_(uiText(ctx.texts.lookup("Dialog", "Stop")), this) {
        setObjectName("conversionProgressWindow");
        setWindowTitle(text("Dialog", "Convert Progress"));
        setModal(true);
        setFixedSize(300, 110);
        label_.setObjectName("progressLabel");
        label_.setGeometry(10, 13, kLabelWidth, 20);
        bar_.setObjectName("progressBar");
        bar_.setAccessibleName(windowTitle());
        bar_.setGeometry(10, 40, 280, 20);
        bar_.setTextVisible(false);
        bar_.setRange(0, n_ + 1);
        bar_.setValue(0);
        ok_.setObjectName("okButton");
        ok_.setAccessibleName(ok_.text());
        ok_.setGeometry(110, 75, 80, 25);
        ok_.setDefault(true);
        ok_.setEnabled(false);
        connect(&ok_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        // Beside OK: stops at once, while Esc and the close box ask first.
        stop_.setObjectName("stopButton");
        stop_.setAccessibleName(stop_.text());
        stop_.setGeometry(200, 75, 80, 25);
        stop_.setAutoDefault(false);
        connect(&stop_, &QPushButton::clicked, this, [this] {
            stopNow();
            stop_.setEnabled(false);
        });
    }
    // The worker uses the job and the report.
    ~ConversionWindow() override { endFollowing(); }

    void run() {
        b_ = characterWidth();
        c_ = kLabelWidth / b_;
        progress_.resetResults();
        followWorker([this](ProgressState& p) { conversionWorker(job_, p); });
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

    void showEnd() override {
        // Counted again at the end, so a run shorter than one poll still shows its files.
        const ProgressState::Snapshot snap = progress_.snapshot();
        if (stopped()) {
            const QString notComplete = text("Msg", "Conversion is not complete");
            setStatus(main_, notComplete);
            setWindowTitle(notComplete + ' ' + counter(snap.finished));
            label_.setText(notComplete);
            written_ = snap.resultCount - skippedCount();
        } else {
            const QString complete = text("Msg", "Conversion complete");
            setStatus(main_, complete);
            setWindowTitle(complete + ' ' + counter(snap.finished));
            // The worker counts a file whose output was left alone among its results; it was
            // not converted.
            label_.setText(
                uiText(fillMessage(ctx_.texts.lookup("Msg", "Files converted"),
                                   std::to_string(snap.resultCount - skippedCount()), std::to_string(n_))));
            bar_.setValue(n_ + 1);
        }
        addFinishedGadgets();
        stop_.setEnabled(false);
        ok_.setEnabled(true);
        ok_.setFocus();
    }

    std::int32_t skippedCount() const {
        return static_cast<std::int32_t>(
            std::count_if(report_.begin(), report_.end(), [](const FileReport& row) { return row.skipped; }));
    }

    // Below the OK button: after a stop, how many files were written; how many were skipped,
    // when any were; the files that failed with their reasons, when any did; and the button that
    // opens the output folder.
    void addFinishedGadgets() {
        int y = 110;
        if (written_ >= 0) {
            // A stop never leaves a half-written file: each output is committed whole or not at all.
            auto* label = new QLabel(uiText(fillMessage(ctx_.texts.lookup("Msg", "Files written after stop"),
                                                        std::to_string(written_), std::to_string(n_))),
                                     this);
            label->setObjectName("writtenFilesLabel");
            label->setWordWrap(true);
            label->setGeometry(10, y, 280, 40);
            label->show();
            y += 45;
        }
        if (const std::int32_t skipped = skippedCount(); skipped > 0) {
            auto* label = new QLabel(
                uiText(fillMessage(ctx_.texts.lookup("Msg", "Files skipped"), std::to_string(skipped))),
                this);
            label->setObjectName("skippedFilesLabel");
            label->setWordWrap(true);
            label->setGeometry(10, y, 280, 40);
            label->show();
            y += 45;
        }
        std::vector<const FileReport*> failed;
        for (const FileReport& row : report_)
            if (!row.input.empty() && !row.converted) failed.push_back(&row);
        if (!failed.empty()) {
            auto* heading = new QLabel(uiText(kFailedFilesText), this);
            heading->setObjectName("failedFilesLabel");
            heading->setGeometry(10, y, 280, 20);
            heading->show();
            y += 20;
            auto* list = new QTreeWidget(this);
            list->setObjectName("failedFiles");
            list->setAccessibleName(heading->text());
            list->setColumnCount(2);
            list->setHeaderHidden(true);
            list->setRootIsDecorated(false);
            list->setTextElideMode(Qt::ElideMiddle);
            list->header()->setStretchLastSection(false);
            list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
            list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
            for (const FileReport* row : failed) {
                auto* item = new QTreeWidgetItem(list, {pathText(row->input), uiText(row->reason)});
                item->setToolTip(0, item->text(0));
            }
            list->setGeometry(10, y, 280, 120);
            list->show();
            y += 130;
        }
        auto* open = new QPushButton(uiText(kOpenOutputFolderText), this);
        open->setObjectName("openOutputFolder");
        open->setAccessibleName(open->text());
        open->setGeometry(75, y, 150, 25);
        connect(open, &QPushButton::clicked, this,
                [openUrl = main_.desktop.openUrl, folder = pathText(ctx_.run.outputFolder)] {
                    openUrl(QUrl::fromLocalFile(folder));
                });
        open->show();
        setFixedSize(300, y + 35);
    }

    GuiContext& ctx_;
    const MainWindowAccess& main_;
    ProgressState& progress_;
    const std::int32_t n_;
    std::vector<FileReport> report_;
    const ConversionJob job_;
    QLabel label_;
    QProgressBar bar_;
    QPushButton ok_;
    QPushButton stop_;
    std::int32_t written_ = -1; // after a stop: the files written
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
    ConversionWindow window(ctx, main, progress, *onExist);
    window.run();
}

} // namespace quorlin::gui
