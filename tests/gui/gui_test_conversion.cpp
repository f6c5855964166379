// The window's conversion run: the checks before it in their order, the progress window through
// its end states, the break question, the failed-files list and the worker pool.
#include "gui/tasks/progress_windows.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <fstream>
#include <iterator>
#include <span>

namespace quorlin::test {
namespace {

// What the progress window showed when its OK button became enabled.
struct EndState {
    // Set only when a window with an enabled OK button is met, so tests can assert that a finished
    // window appeared, or with EXPECT_EQ(end.seen, false) that none did.
    bool seen = false;
    QString title;
    QString label;
    // -1 means the bar was never read; a one-file run ends with both the value and the maximum at
    // 2.
    int bar = -1;
    int barMaximum = -1;
    // Read while the finished window is still open; OneFileEndsWithTheBarFull expects false here
    // and true once the run has returned.
    bool mainWindowEnabled = true;
    QStringList failed; // "name|folder|reason"
    QString skipped;    // the skipped files' line, when there is one
};

// Adds one helper to the fixture: a modal handler that waits for the progress window's end state,
// records it, and closes the window.
class ConversionWindowTest : public ActionWindowTest {
protected:
    // Reads the finished window, then closes it with OK.
    void closeWhenFinished(EndState& end) {
        // As the handlers below show, returning false leaves a window to later calls and to other
        // handlers, while true marks it handled.
        whenModal([this, &end](QWidget* w) {
            auto* ok = w->findChild<QPushButton*>("okButton");
            // The progress window is met several times during a run; only its finished state has
            // OK enabled, so earlier states are let through untouched.
            if (ok == nullptr || !ok->isEnabled()) return false;
            end.seen = true;
            end.title = w->windowTitle();
            end.label = w->findChild<QLabel*>("progressLabel")->text();
            end.bar = w->findChild<QProgressBar*>("progressBar")->value();
            end.barMaximum = w->findChild<QProgressBar*>("progressBar")->maximum();
            // fileList belongs to the main window, so this records whether the main window is
            // disabled while the finished window is up.
            end.mainWindowEnabled = fileList.isEnabled();
            // The skipped line and the failed list exist only in some end states; when they are
            // absent, skipped and failed stay empty.
            if (auto* line = w->findChild<QLabel*>("skippedFilesLabel")) end.skipped = line->text();
            // Each row of columns 0, 1 and 2 is flattened into one "name|folder|reason" string, so
            // a whole list compares as one QStringList.
            if (auto* list = w->findChild<QTreeWidget*>("failedFiles"))
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    end.failed << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1) +
                                      "|" + list->topLevelItem(i)->text(2);
            // OK is clicked only after every read, because closing the window lets
            // runWindowConversion return.
            ok->click();
            return true;
        });
    }
};

// Each case fails exactly one check, so the warning shown tells which check runs first; for
// example, the first case has both an empty list and a blank folder, and the empty-list message
// must win.
TEST_F(ConversionWindowTest, ChecksRunInOrderAndOpenNoProgressWindow) {
    struct Case {
        const char* name;
        int files;
        std::string outputBox; // "<out>": the output folder, "<missing>": one that does not exist
        // Copied into settings.doResize and settings.doWatermark; watermark value 1 pairs with the
        // font message and 2 with the picture message.
        std::int8_t doResize;
        std::int32_t width, height;
        std::int8_t doWatermark;
        std::string expectedText;
        std::string expectedStatus;
    };
    // Status for a refused run that counts as stopped; the empty-list case and the missing-folder
    // case answered No end on "Ready" instead.
    const std::string stopped = "Conversion stopped";
    const std::vector<Case> cases = {
        // Nothing was started, so nothing was stopped.
        {"empty list before empty folder", 0, "", 0, 0, 0, 0,
         "No input file(s) found. Please, add valid file(s) and try again!", "Ready"},
        {"blank output folder", 1, "   ", 0, 0, 0, 0,
         "The output folder's field is empty. Please, select existed output folder and try again!", stopped},
        // A missing folder is offered for creation; No starts nothing and makes nothing.
        {"missing folder before resize", 1, "<missing>", 1, 0, 0, 0, "<missing>", "Ready"},
        {"folder below a file", 1, "<below file>", 0, 0, 0, 0, "<below file>", stopped},
        {"width before height", 1, "<out>", 1, 0, 0, 0, "Invalid resize width value!", stopped},
        {"height 0", 1, "<out>", 1, 500, 0, 0, "Invalid resize height value!", stopped},
        // A refused run never leaves "Preparing..." behind.
        {"font", 1, "<out>", 0, 0, 0, 1, "Unable to load selected font for a watermark: NoSuchFont", stopped},
        {"empty picture", 1, "<out>", 0, 0, 0, 2, "Selected watermark image is invalid/empty!", stopped},
    };
    // Never created; the end of every case checks that it still does not exist, which covers the
    // No answer too.
    const std::string missing = (dir / "nope").string();
    // A folder path whose parent is an input file, so the folder can never be made.
    const std::string belowFile = (in() / "img100.tga" / "sub").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list and adds c.files Targa files, which is zero for the
        // first case.
        inputs.clear();
        addTargas(c.files);
        // Placeholders become real paths; any other text, such as the blank "   ", is used as
        // typed.
        outputBox = c.outputBox == "<missing>"      ? missing
                    : c.outputBox == "<below file>" ? belowFile
                    : c.outputBox == "<out>"        ? out().string()
                                                    : c.outputBox;
        settings.doResize = c.doResize;
        settings.imageWidth = c.width;
        settings.imageHeight = c.height;
        settings.doWatermark = c.doWatermark;
        // Both the font and the picture are made to fail, so doWatermark alone picks which
        // watermark message appears.
        settings.wmFont = "NoSuchFont";
        settings.wmImage = "";
        status.clear();
        QString box;
        bool progressWindow = false;
        // Any modal that is not a message box counts as a progress window, which these cases must
        // never open; it is closed and the case fails at the end.
        whenModal([&](QWidget* w) {
            if (qobject_cast<QMessageBox*>(w) == nullptr) {
                progressWindow = true;
                w->close();
                return false;
            }
            // The text is captured before the box is answered, because answering closes it.
            box = qobject_cast<QMessageBox*>(w)->text();
            EXPECT_EQ(w->windowTitle(), "Warning");
            EXPECT_EQ(qobject_cast<QMessageBox*>(w)->icon(), QMessageBox::Warning);
            // A warning is acknowledged; the question to create a folder is answered No.
            auto* box = qobject_cast<QMessageBox*>(w);
            (box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::No))
                ->click();
            return true;
        });
        // Returns only after the handlers have closed every modal window that the run opened.
        gui::runWindowConversion(ctx, main, progress);
        // The missing folder is shown with its final "/" on a line of its own.
        const std::string expected = c.expectedText == "<missing>"      ? "\n" + missing + "/\n"
                                     : c.expectedText == "<below file>" ? "\n" + belowFile + "/\n"
                                                                        : c.expectedText;
        EXPECT_TRUE(box.contains(QString::fromStdString(expected))) << box.toStdString();
        // Even a refused run first shows "Preparing..."; the last status then tells whether it
        // reads as stopped.
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.front(), "Preparing...");
        EXPECT_EQ(status.back(), c.expectedStatus);
        EXPECT_FALSE(progressWindow);
        // A refused run remembers no folder and writes no file.
        EXPECT_TRUE(recent.empty());
        EXPECT_TRUE(outputs().empty());
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

// Yes to the question makes the whole missing path and converts into it.
TEST_F(ConversionWindowTest, AMissingOutputFolderIsCreatedAfterTheQuestion) {
    addTargas(1);
    // Two levels are missing, so the Yes answer must create the whole chain.
    const std::filesystem::path target = dir / "new" / "deeper";
    outputBox = target.string();
    QString asked;
    // Only the question with a Yes button is answered; every other modal is left to
    // closeWhenFinished.
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || box->button(QMessageBox::Yes) == nullptr) return false;
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
        return true;
    });
    EndState end;
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    // The question shows the path without the trailing "/" that the refusal boxes add.
    EXPECT_TRUE(
        asked.startsWith("The output folder does not exist:\n" + QString::fromStdString(target.string())))
        << asked.toStdString();
    ASSERT_TRUE(end.seen);
    EXPECT_TRUE(std::filesystem::exists(target / "img100.jpg"));
}

TEST_F(ConversionWindowTest, OneFileEndsWithTheBarFull) {
    addTargas(1);
    // The spaces around the path are trimmed: the recent entry at the end has none.
    outputBox = "  " + out().string() + "  ";
    EndState end;
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(end.seen);
    EXPECT_EQ(end.title, "Conversion complete: 1 converted, 0 failed");
    EXPECT_EQ(end.label, "Files converted: 1 of 1");
    EXPECT_EQ(end.barMaximum, 2);
    // The bar ends at its maximum, so the bar is full.
    EXPECT_EQ(end.bar, 2);
    EXPECT_FALSE(end.mainWindowEnabled);
    EXPECT_TRUE(end.failed.isEmpty());
    EXPECT_TRUE(fileList.isEnabled());
    // Exactly three status steps for a successful run, ending on the same text as the finished
    // window's title.
    EXPECT_EQ(status, (std::vector<std::string>{"Preparing...", "Converting...",
                                                "Conversion complete: 1 converted, 0 failed"}));
    // The remembered folder carries a trailing "/".
    EXPECT_EQ(recent, std::vector<std::string>{out().string() + "/"});
    EXPECT_EQ(outputs(), std::vector<std::string>{"img100.jpg"});
    EXPECT_EQ(inputs.size(), 1u);
}

// Receives the URLs the desktop would open.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // URLs are appended in the order the handler receives them.
    QList<QUrl> urls;
public slots:
    // The slot name must match the "open" string given to setUrlHandler, and Q_OBJECT with the moc
    // include at the end of the file makes it callable by name.
    void open(const QUrl& url) { urls << url; }
};

TEST_F(ConversionWindowTest, TheFinishedWindowOpensTheOutputFolder) {
    addTargas(1);
    UrlSink sink;
    // Routes file: URLs to the sink so that no folder opens on the desktop; the handler is unset
    // after the run so later tests are not affected.
    QDesktopServices::setUrlHandler("file", &sink, "open");
    whenModal([](QWidget* w) {
        // Only the finished window has this button; the handler clicks it, then OK, in one pass.
        auto* open = w->findChild<QPushButton*>("openOutputFolder");
        if (open == nullptr) return false;
        EXPECT_FALSE(open->accessibleName().isEmpty());
        open->click();
        w->findChild<QPushButton*>("okButton")->click();
        return true;
    });
    gui::runWindowConversion(ctx, main, progress);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(sink.urls.size(), 1);
    EXPECT_EQ(sink.urls.front(), QUrl::fromLocalFile(QString::fromStdString(out().string() + "/")));
}

TEST_F(ConversionWindowTest, FailedFilesAreListedWithTheirReasons) {
    addTargas(1);
    const auto broken = in() / "broken.tga";
    // Text rather than image data, so the file is refused during the run.
    std::ofstream(broken) << "this is no picture";
    // The list takes the file when it is added, so the failure shows only in the finished window.
    ASSERT_TRUE(inputs.addInputFile(broken.string(), run));
    addTargas(1, "last");
    EndState end;
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(end.seen);
    EXPECT_EQ(end.title, "Conversion complete: 2 converted, 1 failed");
    // Three files were listed (img100, broken, last100), and two converted.
    EXPECT_EQ(end.label, "Files converted: 2 of 3");
    EXPECT_EQ(end.failed, QStringList{"broken.tga|" + QString::fromStdString(in().string()) +
                                      "|not a valid Targa image (unsupported image type)"});
    EXPECT_EQ(outputs(), (std::vector<std::string>{"img100.jpg", "last100.jpg"}));
}

// Good and broken Targa files: the finished window counts them, lists each failure by name,
// folder and the reason found where it was refused, copies that list, and takes the converted
// files off the list so that a retry converts only the failures.
TEST_F(ConversionWindowTest, TheFinishedWindowSaysWhatBecameOfEachFile) {
    // The fixture is read whole in binary, so every variant below is built from the same valid
    // bytes.
    std::ifstream fixture(std::filesystem::path(QUORLIN_TGA_DIR) / "tv-utc16.tga", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(fixture)), {});
    // It must be longer than 20000 bytes, or the 20000-byte cut would not truncate it.
    ASSERT_GT(whole.size(), 20000u);
    std::string badDepth = whole;
    badDepth[16] = 12; // bits per pixel
    struct File {
        std::string name;
        std::string bytes; // empty: gone before the run
        QString reason;    // empty: converted
    };
    const std::vector<File> files = {
        {"good.tga", whole, ""},
        {"cut.tga", whole.substr(0, 20000), "cut short (truncated image data)"},
        {"header.tga", whole.substr(0, 18), "header only, no pixels"},
        {"depth.tga", badDepth, "unsupported depth (unsupported pixel depth)"},
        {"gone.tga", "", "no longer exists: No such file or directory"},
    };
    // Two good files come first, so with good.tga that makes 3 converted, and cut, header, depth
    // and gone make 4 failed.
    addTargas(2);
    for (const File& f : files) {
        // gone.tga is written in full so it can be listed, then removed before the run, leaving a
        // listed path that no longer exists.
        std::ofstream(in() / f.name, std::ios::binary) << (f.bytes.empty() ? whole : f.bytes);
        ASSERT_TRUE(inputs.addInputFile((in() / f.name).string(), run));
    }
    std::filesystem::remove(in() / "gone.tga");
    std::vector<FileReport> shown;
    // Each file's outcome reaches the main list through this callback; the removeConverted button
    // reaches it through removePaths.
    main.showOutcomes = [&shown](const std::vector<FileReport>& report) { shown = report; };
    main.removePaths = [this](std::span<const std::string> paths) { inputs.remove(paths); };

    struct Seen {
        QString title, counts, copied;
        QStringList headers, tooltips;
        bool warningIcon = false, resizable = false, allNamed = true;
    } seen;
    EndState end;
    // Registered before closeWhenFinished, so this handler sees the finished window first; it
    // returns false, which lets closeWhenFinished read the end state and click OK.
    whenModal([&seen](QWidget* w) {
        auto* ok = w->findChild<QPushButton*>("okButton");
        auto* list = w->findChild<QTreeWidget*>("failedFiles");
        if (ok == nullptr || !ok->isEnabled() || list == nullptr) return false;
        seen.counts = w->findChild<QLabel*>("countsLabel")->text();
        seen.warningIcon = w->findChild<QLabel*>("warningIcon") != nullptr;
        // The window counts as resizable when its minimum and maximum sizes differ.
        seen.resizable = w->minimumSize() != w->maximumSize();
        for (int c = 0; c < list->columnCount(); ++c)
            seen.headers << list->headerItem()->text(c);
        // The first failed row is cut.tga; both its name and its folder cell carry the full path
        // as a tooltip.
        seen.tooltips << list->topLevelItem(0)->toolTip(0) << list->topLevelItem(0)->toolTip(1);
        // Every control reachable with Tab must have an accessible name; a single empty one makes
        // allNamed false.
        for (const auto* control : w->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus)
                seen.allNamed = seen.allNamed && !control->accessibleName().isEmpty();
        // Both buttons are clicked before OK, so the clipboard holds the copied list and the
        // converted files are already off the main list.
        w->findChild<QPushButton*>("copyFailedList")->click();
        seen.copied = QGuiApplication::clipboard()->text();
        w->findChild<QPushButton*>("removeConverted")->click();
        return false; // closeWhenFinished reads the rest and clicks OK
    });
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(end.seen);

    const QString folder = QString::fromStdString(in().string());
    EXPECT_EQ(end.title, "Conversion complete: 3 converted, 4 failed");
    EXPECT_EQ(seen.counts, "Converted: 3, failed: 4, skipped: 0");
    EXPECT_TRUE(seen.warningIcon);
    EXPECT_TRUE(seen.resizable);
    EXPECT_TRUE(seen.allNamed);
    EXPECT_EQ(seen.headers, (QStringList{"Name", "Folder", "Reason"}));
    EXPECT_EQ(seen.tooltips, (QStringList{folder + "/cut.tga", folder + "/cut.tga"}));
    // Built from the rows with a reason, in table order: the shown list joins columns with "|",
    // the copied text with tabs, one line each ending in "\n".
    QStringList expected;
    QString copied;
    for (const File& f : files) {
        if (f.reason.isEmpty()) continue;
        expected << QString::fromStdString(f.name) + "|" + folder + "|" + f.reason;
        copied += QString::fromStdString(f.name) + "\t" + folder + "\t" + f.reason + "\n";
    }
    EXPECT_EQ(end.failed, expected);
    EXPECT_EQ(seen.copied, copied);
    EXPECT_EQ(outputs(), (std::vector<std::string>{"good.jpg", "img100.jpg", "img101.jpg"}));
    // The main list learnt every file's fate, and only the failures are left for a retry.
    ASSERT_EQ(shown.size(), 7u);
    std::vector<std::string> left;
    // After removeConverted, only the four failures remain, in the order they were added.
    for (const InputEntry& e : inputs.entries())
        left.push_back(std::filesystem::path(e.path).filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"cut.tga", "header.tga", "depth.tga", "gone.tga"}));
}

TEST_F(ConversionWindowTest, OneWorkerAndThePoolWriteTheSameFiles) {
    // A numbered mask, so the two passes can be compared for the same numbering as well as the
    // same files.
    settings.filenameMask = "%n%_%filename%";
    addTargas(7);
    std::vector<std::vector<std::string>> names;
    // The first pass uses one worker; the second sets jobs to 0, the pool run in the test's name.
    for (int jobs : {1, 0}) {
        SCOPED_TRACE(jobs);
        // Each pass writes into an emptied folder, so outputs() sees only that pass's files.
        std::filesystem::remove_all(out());
        std::filesystem::create_directory(out());
        run.jobs = jobs;
        // The counter restarts at 1 for each pass; otherwise the second pass would number on from
        // the first.
        run.fileCounter = 1;
        EndState end;
        closeWhenFinished(end);
        gui::runWindowConversion(ctx, main, progress);
        EXPECT_EQ(end.title, "Conversion complete: 7 converted, 0 failed");
        names.push_back(outputs());
    }
    EXPECT_EQ(names[0].size(), 7u);
    // With the counter at 1, the first file's name is "00001_img100".
    EXPECT_EQ(names[0].front(), "00001_img100");
    // Identical lists show that the worker count changes neither the names nor the numbering.
    EXPECT_EQ(names[0], names[1]);
}

// Output names taken by another file of the batch or by a file on disk: one question before the
// first file is written, and each answer's result on disk and in the end counts.
TEST_F(ConversionWindowTest, TakenOutputNamesAreAskedAboutOnce) {
    struct Case {
        const char* name;
        bool collide;           // a second img100.tga (32 pixels wide) and an earlier img101.jpg
        std::string remembered; // the setting before the run
        const char* button;     // the answer; nullptr: no question may appear
        bool remember;          // the check box is ticked
        std::vector<std::string> outputs;
        int img100Width;  // 16: the first img100.tga's output, 32: the second's
        bool earlierKept; // img101.jpg still holds the earlier run's bytes
        QString label;    // "": no progress window
        QString skipped;  // the skipped line; "": none
        std::string rememberedAfter;
    };
    const std::vector<std::string> two = {"img100.jpg", "img101.jpg"};
    const std::vector<std::string> renamed = {"img100 (2).jpg", "img100.jpg", "img101 (2).jpg", "img101.jpg"};
    const QString skipped2 = "Files skipped, their output already existed: 2";
    // With collide, three files are listed and two names are taken: the second img100.tga clashes
    // with the first, and img101 clashes with the earlier img101.jpg, hence "2 of 3". Skip
    // therefore converts 1 of 3 and skips 2, while cancel starts nothing and leaves only the
    // earlier file.
    const std::vector<Case> cases = {
        {"overwrite", true, "Ask", "overwriteButton", false, two, 32, false, "Files converted: 3 of 3", "",
         "Ask"},
        {"skip", true, "Ask", "skipButton", false, two, 16, true, "Files converted: 1 of 3", skipped2, "Ask"},
        {"rename", true, "Ask", "renameButton", false, renamed, 16, true, "Files converted: 3 of 3", "",
         "Ask"},
        {"cancel", true, "Ask", "cancelButton", true, {"img101.jpg"}, 0, true, "", "", "Ask"},
        {"skip remembered", true, "Ask", "skipButton", true, two, 16, true, "Files converted: 1 of 3",
         skipped2, "Skip"},
        {"remembered answer", true, "rename", nullptr, false, renamed, 16, true, "Files converted: 3 of 3",
         "", "rename"},
        {"no name taken", false, "Ask", nullptr, false, two, 16, false, "Files converted: 2 of 2", "", "Ask"},
    };
    // Kept in a subfolder so it has the same name as the first img100.tga, and 32 pixels wide so
    // its output can be told apart.
    const auto second = in() / "b" / "img100.tga";
    std::filesystem::create_directories(second.parent_path());
    ASSERT_TRUE(writeTarga(quadrants(32, 32, 24), second));
    const auto earlier = out() / "img101.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every child of timers left by the previous case is deleted, so nothing from that case
        // acts in this one.
        qDeleteAll(timers.children());
        inputs.clear();
        std::filesystem::remove_all(out());
        std::filesystem::create_directory(out());
        addTargas(2);
        if (c.collide) {
            ASSERT_TRUE(inputs.addInputFile(second.string(), run));
            // The marker text shows later whether the run overwrote this file.
            std::ofstream(earlier) << "earlier";
        }
        settings.onExistingOutput = c.remembered;
        status.clear();
        recent.clear();

        int asked = 0;
        QString count;
        // Only the window named outputNamesQuestion is answered; in a case with no button, cancel
        // is clicked so that an unwanted question still ends, and asked counts it.
        whenModal([&](QWidget* w) {
            if (w->objectName() != "outputNamesQuestion") return false;
            auto* box = qobject_cast<QMessageBox*>(w);
            ++asked;
            count = box->informativeText();
            box->checkBox()->setChecked(c.remember);
            box->findChild<QPushButton*>(c.button != nullptr ? c.button : "cancelButton")->click();
            return false; // a second question would be counted too
        });
        EndState end;
        closeWhenFinished(end);
        gui::runWindowConversion(ctx, main, progress);

        EXPECT_EQ(asked, c.button != nullptr ? 1 : 0);
        if (c.button != nullptr) {
            EXPECT_EQ(count, "Files concerned: 2 of 3");
        }
        EXPECT_EQ(end.seen, !c.label.isEmpty());
        EXPECT_EQ(end.label, c.label);
        EXPECT_EQ(end.skipped, c.skipped);
        EXPECT_TRUE(end.failed.isEmpty());
        EXPECT_EQ(outputs(), c.outputs);
        // The width is checked only when an img100.jpg is expected; the cancel case expects none.
        if (c.img100Width != 0) {
            EXPECT_EQ(QImageReader(QString::fromStdString((out() / "img100.jpg").string())).size().width(),
                      c.img100Width);
        }
        if (c.collide) {
            std::ifstream kept(earlier);
            const std::string bytes((std::istreambuf_iterator<char>(kept)), {});
            EXPECT_EQ(bytes == "earlier", c.earlierKept);
        }
        EXPECT_EQ(settings.onExistingOutput, c.rememberedAfter);
        // A cancel starts nothing: the folder is not remembered and nothing reads as stopped.
        EXPECT_EQ(status.back().rfind(c.label.isEmpty() ? "Ready" : "Conversion complete: ", 0), 0u)
            << status.back();
        // The folder is remembered exactly when a run took place.
        EXPECT_EQ(recent.empty(), c.label.isEmpty());
    }
}

// A run long enough to be broken: long file names, so the label is shortened too.
class BreakTest : public ConversionWindowTest {
protected:
    // One worker makes files finish one at a time, so a break lands in the middle; each name holds
    // 100 "n" characters.
    void SetUp() override {
        run.jobs = 1;
        addTargas(kFiles, std::string(100, 'n'), 500);
    }
    static constexpr int kFiles = 60;
};

TEST_F(BreakTest, YesStopsAfterTheFileInHand) {
    QString labelWhileAsked; // the file being converted when the window was closed
    // Closing the progress window once it names a file is what raises the break question.
    whenModal([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>("progressLabel");
        if (label == nullptr || label->text().isEmpty()) return false;
        labelWhileAsked = label->text();
        w->close();
        return true;
    });
    // Yes ends the run after the file being converted; closeWhenFinished then reads the stopped
    // state.
    answerBox("Do you want to break the conversion?", QMessageBox::Yes);
    EndState end;
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(end.seen);
    EXPECT_EQ(end.label, "Conversion stopped");
    EXPECT_TRUE(end.title.startsWith("Conversion stopped: ")) << end.title.toStdString();
    EXPECT_EQ(status.back(), end.title.toStdString()); // the counts stay in the status bar
    // The bar stops short of the bound kFiles + 1.
    EXPECT_LT(end.bar, kFiles + 1);
    const std::size_t written = outputs().size();
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, static_cast<std::size_t>(kFiles));
    // The title's count equals the files actually on disk.
    EXPECT_EQ(end.title, QString("Conversion stopped: %1 converted, 0 failed").arg(written));
    // The long path is shown by its two ends.
    EXPECT_TRUE(labelWhileAsked.contains("...")) << labelWhileAsked.toStdString();
    EXPECT_TRUE(labelWhileAsked.endsWith(".tga")) << labelWhileAsked.toStdString();
    // The shortened label keeps both ends, so it is far shorter than the 100-character name.
    EXPECT_LT(labelWhileAsked.size(), 100);
}

TEST_F(BreakTest, StopButtonStopsWithoutAskingAndCountsTheWrittenFiles) {
    // Stop must not ask; if a question appears anyway, No lets the run go on and asked makes the
    // test fail.
    bool asked = false;
    whenModal([&asked](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            asked = true;
            box->button(QMessageBox::No)->click();
            return false;
        }
        // Stop is clicked once the label names a file; returning false keeps the handler for later
        // passes of the window.
        auto* stop = w->findChild<QPushButton*>("stopButton");
        auto* label = w->findChild<QLabel*>("progressLabel");
        if (stop == nullptr || label == nullptr || label->text().isEmpty()) return false;
        EXPECT_TRUE(stop->isVisible());
        EXPECT_EQ(stop->accessibleName(), "Stop");
        stop->click();
        return false;
    });
    QString written;
    bool stopEnabledAtEnd = true;
    // Records the written-files line and the Stop button's state from the first window that has
    // the line.
    whenModal([&](QWidget* w) {
        auto* line = w->findChild<QLabel*>("writtenFilesLabel");
        if (line == nullptr) return false;
        written = line->text();
        stopEnabledAtEnd = w->findChild<QPushButton*>("stopButton")->isEnabled();
        return true;
    });
    EndState end;
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(end.seen);
    EXPECT_FALSE(asked);
    EXPECT_EQ(end.label, "Conversion stopped");
    EXPECT_FALSE(stopEnabledAtEnd);
    // Every file in the folder is a finished output; none is left half written.
    const std::size_t files = outputs().size();
    EXPECT_LT(files, static_cast<std::size_t>(kFiles));
    // For example, 12 outputs on disk give "Files written: 12 of 60. Each of them is whole."
    EXPECT_EQ(written, QString("Files written: %1 of %2. Each of them is whole.").arg(files).arg(kFiles));
    // Each output must open as an image; a half-written file would fail here.
    for (const std::string& name : outputs())
        EXPECT_TRUE(QImageReader(QString::fromStdString((out() / name).string())).canRead()) << name;
}

TEST_F(BreakTest, NoLetsTheRunGoOnAndNoFileStartsWhileAsked) {
    // Closing the window while a file is named raises the question that the next handler answers.
    whenModal([](QWidget* w) {
        auto* label = w->findChild<QLabel*>("progressLabel");
        if (label == nullptr || label->text().isEmpty()) return false;
        w->close();
        return true;
    });
    std::size_t startedWhenAsked = 0, startedLater = 0;
    // Two counts taken 150 ms apart while the question is open; equal counts show that no new file
    // was written meanwhile.
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) return false;
        // The file in hand may finish; none is started while the question is open.
        QTest::qWait(150);
        startedWhenAsked = outputs().size();
        QTest::qWait(150);
        startedLater = outputs().size();
        box->button(QMessageBox::No)->click();
        return true;
    });
    // The title counts finished files while the run goes on.
    QStringList counters;
    // Collects each distinct title while converting; returning false keeps it watching to the end.
    whenModal([&counters](QWidget* w) {
        if (w->windowTitle().startsWith("Converting (") && !counters.contains(w->windowTitle()))
            counters << w->windowTitle();
        return false;
    });
    EndState end;
    closeWhenFinished(end);
    gui::runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(end.seen);
    ASSERT_FALSE(counters.isEmpty());
    // Each title must read "Converting (k/60)".
    for (const QString& title : counters)
        EXPECT_TRUE(
            QRegularExpression(QString("^Converting \\((\\d+)/%1\\)$").arg(kFiles)).match(title).hasMatch())
            << title.toStdString();
    // Equal counts show the run paused while asked; the later assertions show that No still let it
    // convert all 60 files.
    EXPECT_EQ(startedLater, startedWhenAsked);
    EXPECT_LT(startedWhenAsked, static_cast<std::size_t>(kFiles));
    EXPECT_EQ(end.title, QString("Conversion complete: %1 converted, 0 failed").arg(kFiles));
    EXPECT_EQ(end.label, QString("Files converted: %1 of %1").arg(kFiles));
    EXPECT_EQ(outputs().size(), static_cast<std::size_t>(kFiles));
}

TEST(ShortenLabel, KeepsBothEndsOfALongText) {
    // 1 + 50 + 1 + 64 + 4 = 120 characters.
    const std::string path120 = "/" + std::string(50, 'a') + "/" + std::string(64, 'b') + ".tga";
    ASSERT_EQ(path120.size(), 120u);
    struct Case {
        std::string text;
        int c;
        std::string expected;
    };
    // Each end keeps (c - 3) / 2 characters around "...": for 40 that is 18 + 3 + 18 = 39; for 9
    // it is 3 + 3 + 3, with a text of exactly c characters left whole.
    const std::vector<Case> cases = {
        {path120, 40, path120.substr(0, 18) + "..." + path120.substr(102)},
        {"short.tga", 40, "short.tga"},
        {std::string(40, 'x'), 40, std::string(40, 'x')},
        {std::string(41, 'x'), 40, std::string(18, 'x') + "..." + std::string(18, 'x')},
        {"", 0, ""},
        // Characters, not bytes: "é" is two bytes and is never cut in half.
        {"/é/é/é/é/é/é/é/é/é/é", 9, "/é/..." + std::string("é/é")},
    };
    // The second argument is the character limit, so "é" counts as one character.
    for (const Case& c : cases)
        EXPECT_EQ(gui::shortenLabel(c.text, c.c), c.expected) << c.text;
}

} // namespace
} // namespace quorlin::test

#include "gui_test_conversion.moc"
