// List import and export and the folder import, each with its progress window: the list-file
// bytes, the dialogs' titles and filters, the overwrite question, the break question and the
// window that stays a moment after the end.
#include "gui/tasks/progress_windows.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorlin::test {
namespace {

// Reads the whole file in binary mode, so the "\r\n" line ends and the leading bytes reach the
// comparison unchanged.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ListWindowTest : public ActionWindowTest {
protected:
    ListWindowTest() {
        // Both choosers stand in for the desktop's dialogs. They log each call into the one shared
        // requests list, so a test can check the order of dialogs and tell open from save. They
        // return whatever answer holds, and an empty answer acts as a cancelled dialog.
        main.desktop.chooseFile = [this](QWidget*, const QString& title, const QString& start,
                                         const QString& filter) {
            requests.push_back({false, title, start, filter});
            return answer;
        };
        main.desktop.chooseSaveFile = [this](QWidget*, const QString& title, const QString& start,
                                             const QString& filter) {
            requests.push_back({true, title, start, filter});
            return answer;
        };
    }

    // A file chooser the task opened.
    struct Request {
        // True for the save chooser that export opens, false for the open chooser that import
        // uses.
        bool save;
        QString title;
        QString startPath;
        QString filter;
    };

    // Records the largest bar value and maximum the progress window showed.
    void watchBar() {
        // The handler only reads the bar and returns false, unlike the handlers below that close a
        // window themselves and return true.
        whenModal([this](QWidget* w) {
            if (auto* bar = w->findChild<QProgressBar*>("progressBar")) {
                barMaximum = bar->maximum();
                barValue = std::max(barValue, bar->value());
                // The isValid check keeps the first moment the bar was full. A test can then read
                // how long the finished window stayed once the task has returned.
                if (barValue == barMaximum && !fullBar.isValid()) fullBar.start();
            }
            return false;
        });
    }

    QString answer;
    std::vector<Request> requests;
    // -1 means no progress window has been seen yet. Reset both to -1 before a second watchBar, or
    // the max from the first task carries over.
    int barMaximum = -1;
    int barValue = -1;
    QElapsedTimer fullBar;
};

TEST_F(ListWindowTest, ExportWritesTheListFileAndImportReadsItBack) {
    addTargas(3);
    const std::vector<std::string> rows = main.rows();
    // The answer has no extension, and the file is expected as mylist.txt, so export adds ".txt".
    answer = QString::fromStdString((dir / "mylist").string());
    watchBar();
    gui::exportInputFiles(ctx, main, progress);

    const auto file = dir / "mylist.txt";
    // The file starts with these three bytes, then one row per line, each ended by "\r\n": three
    // rows give three lines.
    std::string expected = "\xEF\xBB\xBF";
    for (const std::string& row : rows)
        expected += row + "\r\n";
    EXPECT_EQ(fileBytes(file), expected);
    EXPECT_EQ(status, std::vector<std::string>{"Export complete, entries saved: 3"});
    // Export moves the bar one step per entry, so three entries give a maximum of 3.
    EXPECT_EQ(barMaximum, 3);
    EXPECT_EQ(barValue, 3);
    // Export remembers the written file as run.inputPath. The import below then starts its chooser
    // at that file's folder joined with "list.txt" (the expected start path).
    EXPECT_EQ(run.inputPath, file.string());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Export Input Files");
    EXPECT_EQ(requests[0].startPath, "list.txt");
    EXPECT_EQ(requests[0].filter, "Text Files (*.txt *.lst);;All Files (*)");

    // Emptying the list makes all three read-back paths count as new files.
    inputs.clear();
    answer = QString::fromStdString(file.string());
    barMaximum = barValue = -1;
    watchBar();
    gui::importInputFiles(ctx, main, progress);
    std::vector<std::string> imported;
    for (const InputEntry& e : inputs.entries())
        imported.push_back(e.path);
    EXPECT_EQ(imported, rows);
    EXPECT_EQ(status.back(), "Import complete, new files added: 3");
    // Three line feeds plus one.
    EXPECT_EQ(barMaximum, 4);
    EXPECT_EQ(barValue, 4);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(requests[1].title, "Import Input Files From A List");
    EXPECT_EQ(requests[1].startPath, QString::fromStdString((dir / "list.txt").string()));
}

TEST_F(ListWindowTest, AnExistingNonEmptyFileIsOverwrittenOnlyAfterYes) {
    addTargas(1);
    const std::string listed = "\xEF\xBB\xBF" + inputs.entries()[0].path + "\r\n";
    struct Case {
        const char* name;
        std::string before;
        bool asked;
        QMessageBox::StandardButton answer;
        bool written;
    };
    // An existing but empty file is overwritten without a question. A non-empty one is kept unless
    // the answer is Yes.
    const std::vector<Case> cases = {
        {"empty file", "", false, QMessageBox::No, true},
        {"No", "keep me", true, QMessageBox::No, false},
        {"Yes", "keep me", true, QMessageBox::Yes, true},
    };
    const auto file = dir / "old.lst";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first restores the file's old content, so every round starts from a known
        // file.
        std::ofstream(file, std::ios::binary) << c.before;
        status.clear();
        QString question;
        answerBox("overwrite", c.answer, &question);
        answer = QString::fromStdString(file.string());
        gui::exportInputFiles(ctx, main, progress);
        EXPECT_EQ(question, c.asked ? "The file already exist. Do you want to overwrite it?" : "");
        EXPECT_EQ(fileBytes(file), c.written ? listed : c.before);
        // A status line appears only when the file was written.
        EXPECT_EQ(status.empty(), !c.written);
        // Stops the timers of this round's finished window, so none of them fires during the next
        // case.
        for (QTimer* t : timers.findChildren<QTimer*>())
            t->stop();
    }
}

// A name with a line feed would read back as two paths: the
// export says so and writes the others only after Yes; a list of nothing but such names is not
// written at all.
TEST_F(ListWindowTest, NamesALineCannotHoldAreLeftOutWithAQuestion) {
    // Two of the three names hold a line feed, so the question counts 2 names.
    addTargas(1, "a line\nbreak");
    addTargas(1, "plain");
    addTargas(1, "two\nlines");
    const std::vector<std::string> all = main.rows();
    ASSERT_EQ(all.size(), 3u);
    const auto file = dir / "out.txt";
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool written;
    };
    // No comes first, so the file must not exist yet. Yes then writes only the name without a line
    // feed.
    for (const Case& c : {Case{"No", QMessageBox::No, false}, Case{"Yes", QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.name);
        QString question;
        answerBox("cannot be written", c.answer, &question);
        answer = QString::fromStdString(file.string());
        gui::exportInputFiles(ctx, main, progress);
        EXPECT_TRUE(question.startsWith("A list file holds one name a line, so 2 names cannot be written"))
            << question.toStdString();
        // The question shows a line feed as a backslash and n; "100.tga" is the file name
        // addTargas gave this entry.
        EXPECT_TRUE(question.contains("a line\\nbreak100.tga")) << question.toStdString();
        EXPECT_EQ(std::filesystem::exists(file), c.written);
    }
    // After Yes the file holds only all[1], the "plain" entry.
    EXPECT_EQ(fileBytes(file), "\xEF\xBB\xBF" + all[1] + "\r\n");

    inputs.clear();
    // The only entry has a line feed, so there is nothing to write. Export warns and opens no
    // chooser, and the request count stays unchanged.
    addTargas(1, "only\n");
    QString warning;
    answerBox("no name of the list", QMessageBox::Ok, &warning);
    const std::size_t asked = requests.size();
    gui::exportInputFiles(ctx, main, progress);
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_EQ(requests.size(), asked);
}

TEST_F(ListWindowTest, ExportOfAnEmptyListWarnsAndAsksForNoFile) {
    QString box;
    answerBox("No input file(s) found", QMessageBox::Ok, &box);
    gui::exportInputFiles(ctx, main, progress);
    EXPECT_EQ(box, "No input file(s) found. Please, add valid file(s) and try again!");
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(status.empty());
}

TEST_F(ListWindowTest, ACancelledDialogOrAnEmptyListFileDoesNothing) {
    const auto empty = dir / "empty.txt";
    // Creates the empty list file for the second round.
    std::ofstream{empty};
    // First round: a null string, meaning the chooser was cancelled. Second round: a list file
    // with no bytes.
    for (const QString& chosen : {QString(), QString::fromStdString(empty.string())}) {
        answer = chosen;
        gui::importInputFiles(ctx, main, progress);
    }
    // Both rounds opened a chooser, yet neither set a status or remembered run.inputPath.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(run.inputPath.empty());
}

// What an import left out because the system cannot take its paths is said with its end.
TEST_F(ListWindowTest, AnImportSaysHowManyPathsWereTooLong) {
    addTargas(1);
    const std::string good = inputs.entries()[0].path;
    inputs.clear();
    const auto list = dir / "long.txt";
    // Three lines: a 5000-character path, one good path, and a last line of 100000 characters with
    // no line feed. The two long ones are left out and counted, and only the good path is added.
    std::ofstream(list, std::ios::binary) << "/" << std::string(5000, 'x') << ".tga\n"
                                          << good << "\n"
                                          << std::string(100000, 'y');
    answer = QString::fromStdString(list.string());
    gui::importInputFiles(ctx, main, progress);
    EXPECT_EQ(status.back(),
              "Import complete, new files added: 1 Left out, their paths are too long for the system: 2");
    EXPECT_EQ(inputs.size(), 1u);
}

TEST_F(ListWindowTest, AListNamingAFolderFillsTheBarAndLingers) {
    addTargas(2);
    std::filesystem::create_directory(in() / "deep");
    ASSERT_TRUE(writeTarga(quadrants(8, 8, 24), in() / "deep" / "x.tga"));
    inputs.clear();
    const auto list = dir / "folders.txt";
    // The folder's line is padded with spaces on both sides and is still read as the folder.
    std::ofstream(list, std::ios::binary) << "  " << in().string() << "  \n";
    answer = QString::fromStdString(list.string());
    watchBar();
    gui::importInputFiles(ctx, main, progress);
    // Measured right after the import returns, so the value is the time the full bar stayed on
    // screen.
    const qint64 shown = fullBar.elapsed();
    // A list with one line feed gives 1 + 1 = 2 steps, the same rule as in the first test.
    EXPECT_EQ(barMaximum, 2);
    EXPECT_EQ(barValue, 2);
    // Three files come in: the two at the top and deep/x.tga, so the folder is walked into its
    // subfolders.
    EXPECT_EQ(status.back(), "Import complete, new files added: 3");
    EXPECT_EQ(inputs.size(), 3u);
    // The finished window stays on screen for 700 ms.
    EXPECT_GE(shown, 650);
}

TEST_F(ListWindowTest, YesStopsTheImportAfterTheLineInHand) {
    addTargas(3);
    std::string listText;
    for (const InputEntry& e : inputs.entries())
        listText += e.path + "\n";
    inputs.clear();
    const auto list = dir / "three.txt";
    std::ofstream(list, std::ios::binary) << listText;

    // The first admission waits until the break question is open, so the stop comes mid-import.
    // The window is closed only once that admission is in hand: a close before it would hold the
    // worker ahead of the first line, and nothing would be added.
    std::atomic<bool> inHand{false};
    std::atomic<bool> asked{false};
    // The hook runs on the import's worker for each path. It flags the first admission, then waits
    // up to 500 × 10 ms = 5 s for the break question to be answered.
    inputs.setAdmitHook([&inHand, &asked](const std::string&, RunState&) {
        inHand = true;
        for (int i = 0; i < 500 && !asked.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // Closing the progress window is what raises the break question.
    whenModal([&inHand](QWidget* w) {
        if (!inHand.load() || w->findChild<QProgressBar*>("progressBar") == nullptr) return false;
        w->close();
        return true;
    });
    // Answers Yes and sets asked, which releases the waiting hook.
    whenModal([&asked](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) return false;
        EXPECT_EQ(box->text(), "Do you want to break the import?");
        asked = true;
        box->button(QMessageBox::Yes)->click();
        return true;
    });
    answer = QString::fromStdString(list.string());
    gui::importInputFiles(ctx, main, progress);
    EXPECT_EQ(status.back(), "Import stopped");
    // Only the line the worker already held when Yes came was added.
    EXPECT_EQ(inputs.size(), 1u);
}

TEST_F(ListWindowTest, FolderImportsAddUpUntilTheCountIsCleared) {
    addTargas(2);
    std::filesystem::create_directories(dir / "second" / "sub");
    for (const char* name : {"second/a.tga", "second/sub/b.tga", "second/sub/c.tga"})
        ASSERT_TRUE(writeTarga(quadrants(8, 8, 24), dir / name));
    // A file that is not an image. It counts as an entry of the folder but is not added.
    std::ofstream(dir / "second" / "notes.txt") << "not an image";
    inputs.clear();

    // One drop of two folders: the count is cleared once, before the first.
    progress.resetResults();
    run.inputFolder = in().string() + "/";
    // The first folder adds its two files.
    gui::importFolderWithProgress(ctx, main, progress);
    EXPECT_EQ(status.back(), "Import complete, new files added: 2");
    run.inputFolder = (dir / "second").string() + "/";
    watchBar();
    gui::importFolderWithProgress(ctx, main, progress);
    // The second import reports 5 rather than 3, so the count kept the first folder's 2.
    EXPECT_EQ(status.back(), "Import complete, new files added: 5");
    // Entries directly in the folder: a.tga, notes.txt and sub.
    EXPECT_EQ(barMaximum, 3);
    EXPECT_EQ(inputs.size(), 5u);
    // Index 2 is second/a.tga and index 3 is sub/b.tga, the first entry from the subfolder.
    EXPECT_EQ(inputs.entries()[3].relativeSubfolder, "sub/");
}

} // namespace
} // namespace quorlin::test
