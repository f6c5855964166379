// The main window: layout, Delete / Copy / Select All with their selection and focus rules,
// the recent output folders, the output folder taken from the first file, drops, dialogs' start
// folders and filters, and rows arriving in batches from a worker.
#include "main_window_fixture.h"

#include "gui/main/commands.h"
#include "gui/main/window_rules.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <thread>

namespace quorlin::gui::test {
namespace {

TEST_F(WindowTest, LayoutTableAtEverySize) {
    MainWindow& w = open();
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{510, 330}, Case{800, 600}, Case{1200, 500}}) {
        w.resize(c.width, c.height);
        QApplication::processEvents();
        const int a = w.centralWidget()->height();
        EXPECT_EQ(w.fileList()->geometry(), QRect(10, 10, c.width - 130, a - 109)) << c.width;
        EXPECT_EQ(w.fileList()->columnWidth(0), c.width - 160);
        EXPECT_EQ(w.folderBox()->geometry(), QRect(10, a - 79, c.width - 130, 21));
        EXPECT_EQ(w.formatBox()->geometry(), QRect(10, a - 39, c.width - 130, 21));
        EXPECT_EQ(w.convertButton()->geometry(), QRect(c.width - 110, 10, 100, 100));
    }
    // At the minimum size the list is 380 wide and Convert starts at 400.
    w.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(510, 330));
    EXPECT_EQ(w.fileList()->width(), 380);
    EXPECT_EQ(w.convertButton()->x(), 400);
}

TEST_F(WindowTest, WindowShowsTitleFormatAndReadyStatus) {
    MainWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmoran Tarvelin 2.7"));
    ASSERT_EQ(w.formatBox()->count(), 20);
    EXPECT_EQ(w.formatBox()->currentText(), QStringLiteral("JPG (JPEG File Format)"));
    EXPECT_EQ(w.formatBox()->currentData().toInt(), 0);
    EXPECT_EQ(w.statusText(), QStringLiteral("Ready"));
    EXPECT_TRUE(w.folderBox()->currentText().isEmpty());
}

class FileRows : public WindowTest {
protected:
    MainWindow& openWithRows(int n) {
        MainWindow& w = open();
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i)
            paths.push_back(file("rows/" + std::to_string(i) + ".tga"));
        w.addPaths(paths);
        w.fileList()->setFocus();
        QApplication::processEvents();
        return w;
    }
    void select(MainWindow& w, std::initializer_list<int> rows) {
        w.fileList()->clearSelection();
        for (int r : rows)
            w.fileList()->selectionModel()->select(w.fileModel().index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::vector<int> selected(MainWindow& w) {
        std::vector<int> rows;
        for (const QModelIndex& i : w.fileList()->selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(FileRows, DeleteRemovesTheSelectedRowsAndSelectsTheNextOne) {
    struct Case {
        std::vector<int> selectedRows;
        int rowsLeft;
        int selectedAfter;
    };
    const Case cases[] = {
        {{2, 5}, 6, 4}, // both go; the row now at index 4 is selected
        {{7}, 7, 6},    // the last row: the new last row
        {{}, 8, 0},     // nothing selected: only the first row gets selected
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0, -1},
    };
    for (const Case& c : cases) {
        MainWindow& w = openWithRows(8);
        const std::vector<std::string> before = w.fileModel().paths();
        w.fileList()->clearSelection();
        for (int r : c.selectedRows)
            w.fileList()->selectionModel()->select(w.fileModel().index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.action(cmd::Delete)->trigger();
        EXPECT_EQ(w.fileModel().rowCount(), c.rowsLeft);
        EXPECT_EQ(inputs.size(), std::size_t(c.rowsLeft));
        for (int r : c.selectedRows)
            EXPECT_FALSE(inputs.contains(before[std::size_t(r)]));
        EXPECT_EQ(selected(w), c.selectedAfter < 0 ? std::vector<int>{} : std::vector<int>{c.selectedAfter});
        window.reset();
        inputs.clear();
    }
    // The rule itself, for the rows of the description and an empty list.
    EXPECT_EQ(rowAfterDelete(std::vector<int>{2, 5}, 8), 4);
    EXPECT_EQ(rowAfterDelete(std::vector<int>{}, 0), -1);
}

// A row shows the name before its folder; after a run its icon and tooltip tell what became of the
// file, rows added later or not reached know nothing, and the statuses follow rows removed.
TEST_F(FileRows, RowsShowTheNameFirstAndWhatTheLastRunMadeOfThem) {
    MainWindow& w = openWithRows(4);
    const std::vector<std::string> paths = w.fileModel().paths();
    const QString folder = QString::fromStdString((dir / "rows").string());
    EXPECT_EQ(w.fileModel().index(1).data().toString(), "1.tga \u2014 " + folder);
    EXPECT_EQ(w.fileModel().index(1).data(Qt::ToolTipRole).toString(), QString::fromStdString(paths[1]));

    std::vector<FileReport> report(4);
    for (int r = 0; r < 3; ++r)
        report[std::size_t(r)].input = paths[std::size_t(r)];
    report[0].converted = true;
    report[1].problem = {Problem::CutShort, "truncated RLE data", 0};
    report[2].converted = report[2].skipped = true;
    w.access().showOutcomes(report); // the fourth file was not reached
    const QString prefix = folder + "/";
    struct Row {
        FileStatus status;
        QString tooltip;
    };
    const Row rows[] = {
        {FileStatus::Converted, prefix + "0.tga\nconverted"},
        {FileStatus::Failed, prefix + "1.tga\ncut short (truncated RLE data)"},
        {FileStatus::Skipped, prefix + "2.tga\nskipped, the output already exists"},
        {FileStatus::Unknown, prefix + "3.tga"},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const QModelIndex index = w.fileModel().index(r);
        EXPECT_EQ(w.fileModel().status(r), rows[r].status);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), rows[r].tooltip);
        EXPECT_EQ(index.data(Qt::DecorationRole).isValid(), rows[r].status != FileStatus::Unknown);
    }

    w.addPaths({file("rows/later.tga")});
    QApplication::processEvents();
    w.access().removePaths(std::vector<std::string>{paths[0], paths[2]});
    EXPECT_EQ(inputs.size(), 3u);
    ASSERT_EQ(w.fileModel().rowCount(), 3);
    EXPECT_EQ(w.fileModel().paths()[0], paths[1]);
    EXPECT_EQ(w.fileModel().status(0), FileStatus::Failed);
    EXPECT_EQ(w.fileModel().status(1), FileStatus::Unknown);
    EXPECT_EQ(w.fileModel().status(2), FileStatus::Unknown);
}

TEST_F(FileRows, CopyPutsTheSelectedRowsOnTheClipboard) {
    MainWindow& w = openWithRows(3);
    const auto& rows = w.fileModel().paths();
    select(w, {1});
    w.action(cmd::Copy)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), rows[1]);
    select(w, {2, 0});
    w.action(cmd::Copy)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), rows[0] + "\r\n" + rows[2]);
}

TEST_F(FileRows, EditCommandsNeedTheFileListFocus) {
    MainWindow& w = openWithRows(4);
    select(w, {1});
    w.formatBox()->setFocus();
    QApplication::processEvents();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (int id : {cmd::Copy, cmd::Delete, cmd::SelectAll})
        w.action(id)->trigger();
    EXPECT_EQ(w.fileModel().rowCount(), 4);
    EXPECT_EQ(selected(w), std::vector<int>{1});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    w.fileList()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.fileList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(w), (std::vector<int>{0, 1, 2, 3}));
    QTest::keyClick(w.fileList(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.fileModel().rowCount(), 0);
}

TEST_F(FileRows, PopupMenuOnlyWithASelection) {
    MainWindow& w = openWithRows(2);
    QWidget* viewport = w.fileList()->viewport();
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
    };
    w.fileList()->clearSelection();
    rightClick();
    EXPECT_FALSE(w.popupMenu()->isVisible());
    select(w, {0});
    rightClick();
    EXPECT_TRUE(w.popupMenu()->isVisible());
    w.popupMenu()->hide();
}

TEST_F(WindowTest, RecentOutputFoldersWithNumberThree) {
    settings.outFoldersNumber = 3;
    const std::string a = folder("A"), b = folder("B"), c = folder("C"), bOther = folder("b");
    settings.recentOutFolders = b + "\t" + a + "\t" + c;
    MainWindow& w = open();
    ASSERT_EQ(w.folderBox()->count(), 3);
    EXPECT_TRUE(w.folderBox()->currentText().isEmpty()); // nothing chosen after New

    settings.recentOutFolders = a + "\t" + b + "\t" + c;
    folderToChoose = QString::fromStdString(bOther); // B spelled in another case
    w.selectOutputFolder();
    EXPECT_EQ(settings.recentOutFolders, bOther + "\t" + a + "\t" + c);
    EXPECT_EQ(w.folderBox()->currentText().toStdString(), bOther);
    EXPECT_EQ(run.outputFolder, bOther);

    // A fourth folder pushes the oldest one out; a cancelled requester changes nothing.
    const std::string d = folder("D");
    folderToChoose = QString::fromStdString(d);
    w.selectOutputFolder();
    EXPECT_EQ(settings.recentOutFolders, d + "\t" + bOther + "\t" + a);
    folderToChoose.clear();
    w.selectOutputFolder();
    EXPECT_EQ(settings.recentOutFolders, d + "\t" + bOther + "\t" + a);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select Output Folder"));
    EXPECT_EQ(asked[2].start.toStdString(), dir.string() + "/"); // the folder part of the box's text
}

// A place saved at another scale or on another screen comes back wholly on the screen.
TEST(WindowPlace, FittedToTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize minimum(600, 400);
    const struct {
        QRect saved, placed;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},     // fits: unchanged
        {{900, 500, 800, 600}, {480, 200, 800, 600}},     // half off the right and bottom edges
        {{-400, -50, 800, 600}, {0, 0, 800, 600}},        // off the left and top edges
        {{40000, 40000, 800, 600}, {480, 200, 800, 600}}, // far away
        {{0, 0, 3000, 2000}, {0, 0, 1280, 800}},          // larger than the screen
        {{10, 10, 100, 100}, {10, 10, 600, 400}},         // below the smallest size
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitToScreen(c.saved, screen, minimum), c.placed) << c.saved.x() << ',' << c.saved.y();
    // Any numbers a hand-edited file may hold come out as a place on the primary screen.
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    for (const auto& [x, y, w, h] : {std::array{kMax, kMin, kMax, kMax}, std::array{kMin, kMax, 1, kMin}})
        EXPECT_TRUE(primary.contains(placeOnScreen(x, y, w, h, {100, 100}))) << x << ',' << y;
    // On a second screen to the right, the area's own origin counts.
    EXPECT_EQ(fitToScreen({2500, 100, 800, 600}, {1280, 0, 1920, 1080}, minimum), QRect(2400, 100, 800, 600));
}

TEST_F(WindowTest, ASavedPlaceOffTheScreenOpensOnIt) {
    settings.x = 30000;
    settings.y = -30000;
    settings.width = 100000;
    settings.height = 600;
    MainWindow& w = open();
    // The frame's place and the window's size (the decoration is the window manager's).
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.pos())) << w.x() << ',' << w.y();
    EXPECT_LE(w.width(), area.width());
    EXPECT_LE(w.height(), area.height());
}

TEST(RecentFolders, Rules) {
    EXPECT_EQ(addRecentFolder("A\tB\tC", "b", 3), "b\tA\tC");
    EXPECT_EQ(addRecentFolder("A\t\tB\tC", "D", 3), "D\tA\tB");
    EXPECT_EQ(addRecentFolder("A\tB", "", 3), "A\tB");
    EXPECT_EQ(addRecentFolder("", "A", 5), "A");
    EXPECT_EQ(recentFolderEntries(" A \t\tB\tC\tD", 3), (std::vector<std::string>{"A", "B"}));
}

TEST_F(WindowTest, FirstFileChoosesTheOutputFolder) {
    MainWindow& w = open();
    const std::string first = file("one/a.tga");
    const std::string second = file("two/b.tga");
    w.addPaths({first, second});
    EXPECT_EQ(w.folderBox()->currentText().toStdString(), (dir / "one").string() + "/");
    // Taken without the user's choice, the folder is offered but kept out of the recent folders,
    // and a run into it leaves them as they were.
    EXPECT_EQ(settings.recentOutFolders, "");
    w.access().addRecentOutputFolder((dir / "one").string() + "/");
    EXPECT_EQ(settings.recentOutFolders, "");
    EXPECT_EQ(w.fileModel().paths(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(w.statusText(), QStringLiteral("Files added: 2"));

    // New asks before it empties a list of more than one file: No keeps the list.
    auto answer = [](QMessageBox::StandardButton choice, QString& asked, int tries = 300) {
        answerModal(
            [choice, &asked](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box == nullptr) {
                    modal->close();
                    return;
                }
                asked = box->text();
                box->button(choice)->click();
            },
            tries);
    };
    QString asked;
    answer(QMessageBox::No, asked);
    w.newList();
    EXPECT_EQ(asked, QStringLiteral("The list holds 2 files. Remove them all and start a new list?"));
    EXPECT_EQ(w.fileModel().rowCount(), 2);

    // Yes empties the list and the choice, and keeps the recent folders.
    answer(QMessageBox::Yes, asked);
    w.newList();
    EXPECT_EQ(w.fileModel().rowCount(), 0);
    EXPECT_TRUE(inputs.empty());
    EXPECT_TRUE(w.folderBox()->currentText().isEmpty());
    EXPECT_EQ(w.folderBox()->count(), 1);

    // A single file goes without a question.
    w.addPaths({first});
    asked.clear();
    answer(QMessageBox::No, asked, 0);
    w.newList();
    QTest::qWait(100);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w.fileModel().rowCount(), 0);
}

TEST_F(WindowTest, DropAddsLocalFilesAndReportsOtherUrls) {
    MainWindow& w = open();
    auto* count = w.findChild<QLabel*>(QStringLiteral("fileCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("Files: 0"));
    // The empty list says how files come in.
    EXPECT_EQ(w.fileList()->accessibleDescription(),
              QStringLiteral("Drop Targa files or folders here, or press Ctrl+O"));
    const std::string picture = file("drop/p.tga");
    const std::string text = file("drop/readme.txt");
    w.dropUrls({QUrl::fromLocalFile(QString::fromStdString(picture)),
                QUrl::fromLocalFile(QString::fromStdString(text)),
                QUrl(QStringLiteral("https://example.org/remote.tga"))});
    EXPECT_EQ(w.fileModel().paths(), std::vector<std::string>{picture});
    EXPECT_EQ(w.statusText(),
              QStringLiteral("Files added: 1. Files not added, not Targa images: 1; Not a local "
                             "file, not added: https://example.org/remote.tga"));
    EXPECT_EQ(count->text(), QStringLiteral("Files: 1"));
    EXPECT_TRUE(w.fileList()->accessibleDescription().isEmpty());
    w.dropUrls({QUrl::fromLocalFile(QString::fromStdString(text))});
    EXPECT_EQ(w.statusText(), QStringLiteral("Files added: 0. Files not added, not Targa images: 1"));
}

// Names that are not UTF-8 come in with their bytes, from a drop's percent-encoded URL as from
// a hand-over; a file URL naming another host is not taken as a local path.
TEST_F(WindowTest, NamesThatAreNotUtf8KeepTheirBytes) {
    MainWindow& w = open();
    const std::string latin1 = file("bytes/caf\xE9.tga");
    const std::string cut = file("bytes/half\xC3.tga");
    const std::string dropped = file("bytes/\xFF\xFE drop.tga");
    w.addPaths({latin1, cut});
    QByteArray encoded = QByteArray::fromStdString(dropped).toPercentEncoding("/");
    w.dropUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded), QUrl::StrictMode),
                QUrl(QStringLiteral("file://elsewhere/srv/x.tga"))});
    EXPECT_EQ(w.fileModel().paths(), (std::vector<std::string>{latin1, cut, dropped}));
    EXPECT_TRUE(w.statusText().startsWith(QStringLiteral("Files added: 1; Not a local file")))
        << w.statusText().toStdString();
}

// The folder box takes a typed or pasted folder; Enter does not turn it into a recent folder.
TEST_F(WindowTest, TypedOutputFolderIsTheRunsFolder) {
    MainWindow& w = open();
    ASSERT_NE(w.folderBox()->lineEdit(), nullptr);
    EXPECT_FALSE(w.folderBox()->lineEdit()->accessibleName().isEmpty());
    w.folderBox()->setFocus();
    QTest::keyClicks(w.folderBox()->lineEdit(), QString::fromStdString(dir.string() + "/typed"));
    QTest::keyClick(w.folderBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.access().outputFolderText().toStdString(), dir.string() + "/typed");
    EXPECT_EQ(settings.recentOutFolders, "");
}

TEST_F(WindowTest, SelectInputFilesUsesFilterStartAndAddsOnlyNewFiles) {
    MainWindow& w = open();
    const std::string a = file("in/a.tga"), b = file("in/b.TGA"), c = file("in/c.targa");
    w.addPaths({a});
    run.inputPath = a;
    filesToChoose = {QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)};
    EXPECT_TRUE(w.selectInputFiles());
    EXPECT_EQ(w.fileModel().paths(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(w.statusText(), QStringLiteral("Files added: 2"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select Input Files"));
    EXPECT_EQ(asked[0].start.toStdString(), a);
    EXPECT_EQ(asked[0].filter,
              QStringLiteral("All Supported Files (*.tga);;Truevision Targa (*.tga);;All Files (*.*)"));
    EXPECT_TRUE(run.inputPath.empty());
    EXPECT_FALSE(w.selectInputFiles()); // all listed already
}

TEST_F(WindowTest, SelectInputFolderStartsAtTheInputFolderOrTheCurrentInputPath) {
    MainWindow& w = open();
    struct Case {
        std::string inputFolder, inputPath, start;
    };
    const Case cases[] = {
        {"", "", ""},
        {"/in/", "/list/files.txt", "/in/"},
        {"", "/list/files.txt", "/list/"},
    };
    for (const Case& c : cases) {
        run.inputFolder = c.inputFolder;
        run.inputPath = c.inputPath;
        asked.clear();
        EXPECT_FALSE(w.selectInputFolder()); // cancelled
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, QStringLiteral("Select Input Folder"));
        EXPECT_EQ(asked[0].start.toStdString(), c.start);
        EXPECT_EQ(run.inputFolder, c.inputFolder);
    }
    folderToChoose = QString::fromStdString(folder("chosen"));
    EXPECT_TRUE(w.selectInputFolder());
    EXPECT_EQ(run.inputFolder, (dir / "chosen").string() + "/");
}

TEST_F(WindowTest, WorkerAdmissionsArriveInOrderInBatches) {
    MainWindow& w = open();
    constexpr int kFiles = 3000;
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i)
        expected.push_back(file("many/" + std::to_string(100000 + i) + ".tga"));
    QSignalSpy inserted(&w.fileModel(), &QAbstractItemModel::rowsInserted);
    run.inputFolder = (dir / "many").string() + "/";
    std::thread worker([&] { inputs.addFolderTree(run.inputFolder, run); });
    // The window keeps handling events while the worker admits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.fileModel().rowCount() >= kFiles; }, 20000));
    worker.join();
    w.drainAdmitted();
    EXPECT_EQ(w.fileModel().paths(), expected);
    EXPECT_LT(inserted.count(), kFiles); // batches, not a signal per row
    EXPECT_EQ(w.folderBox()->currentText().toStdString(), run.inputFolder);
}

// A dropped folder of 100 000 files goes through the import's progress window: the window's own
// timers keep running while the worker admits, and the rows appear in batches as they come.
TEST_F(WindowTest, AHugeDroppedFolderFillsTheListWhileTheWindowRuns) {
    MainWindow& w = open();
    constexpr int kFiles = 100000;
    const fs::path big = dir / "big";
    fs::create_directories(big);
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(big / (std::to_string(100000 + i) + ".tga")) << 't';
    std::vector<int> seen; // row counts a timer of the window saw during the import
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { seen.push_back(w.fileModel().rowCount()); });
    tick.start(10);
    w.addPaths({big.string()});
    tick.stop();
    w.drainAdmitted();
    EXPECT_EQ(w.fileModel().rowCount(), kFiles);
    EXPECT_TRUE(std::ranges::any_of(seen, [](int rows) { return rows > 0 && rows < kFiles; }))
        << "no partial list was seen; ticks: " << seen.size();
}

// A long hand-over of files shows the import's progress window; files and folders keep the order
// they were given in, and non-Targa names are counted.
TEST_F(WindowTest, ALongHandOverShowsItsProgressAndKeepsTheOrder) {
    MainWindow& w = open();
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        expected.push_back(file("many/" + std::to_string(1000 + i) + ".tga"));
        paths.push_back(expected.back());
    }
    const std::string inFolder = file("folder/x.tga");
    paths.push_back((dir / "folder").string());
    paths.push_back(file("notes.txt"));
    expected.push_back(inFolder);
    expected.push_back(file("last.tga"));
    paths.push_back(expected.back());
    QStringList windows;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && !windows.contains(modal->objectName()))
            windows << modal->objectName();
    });
    watch.start(1);
    w.addPaths(paths);
    watch.stop();
    EXPECT_TRUE(windows.contains(QStringLiteral("taskProgressWindow"))) << windows.join(',').toStdString();
    EXPECT_EQ(w.fileModel().paths(), expected);
    EXPECT_EQ(w.statusText(), QStringLiteral("Files added: 302. Files not added, not Targa images: 1"));
}

} // namespace
} // namespace quorlin::gui::test
