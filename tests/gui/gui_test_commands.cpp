// The command table builds the menu bar, the pop-up menu and the toolbars; every entry has an
// accessible name, the not-yet-built commands are disabled, and the Help commands open the
// right addresses.
#include "main_window_fixture.h"

#include "gui/main/commands.h"
#include "gui/prefs/preferences.h"
#include "gui/tasks/update_check.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <map>

namespace quorlin::gui::test {
namespace {

QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

QStringList menuTexts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(WindowTest, MenuBarPopupAndToolbarsComeFromTheCommandTable) {
    MainWindow& w = open();
    const QList<QAction*> titles = w.menuBar()->actions();
    ASSERT_EQ(titles.size(), 4);
    // Mnemonics marked, every key of a command after the tab.
    const QStringList expected[] = {
        {"&New\tCtrl+N", "-", "&Add Input Files...", "Add Input Fi&le...\tCtrl+O",
         "Add Input &Folder...\tCtrl+Shift+O", "Select &Output Folder...", "-", "&Import Files...",
         "&Export Files...", "-", "E&xit\tAlt+X; Ctrl+Q"},
        {"&Copy\tCtrl+C", "&Delete\tCtrl+Del; Del", "-", "Select &All\tCtrl+A"},
        {"&Convert\tF5", "-", "&Save Settings as Profile...", "&Load Profile...", "-",
         "&Find a File Converter...", "-", "&Preferences..."},
        {"User &Manual...\tF1", "-", "Send &Feedback", "Visit the Program's &Homepage",
         "Check For a New &Version", "-", "&About..."},
    };
    const QString titleTexts[] = {"&File", "&Edit", "&Converter", "&Help"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(titles[i]->text(), titleTexts[i]);
        EXPECT_EQ(menuTexts(titles[i]->menu()), expected[i]) << i;
    }
    EXPECT_EQ(menuTexts(w.popupMenu()),
              (QStringList{"&Copy\tCtrl+C", "&Delete\tCtrl+Del; Del", "-", "Select &All\tCtrl+A"}));

    // Toolbar buttons in order, each named and tipped with its command's menu text.
    QStringList tips;
    for (QAction* a : w.toolbar()->actions()) {
        if (a->isSeparator()) {
            tips << QStringLiteral("-");
            continue;
        }
        QWidget* button = w.toolbar()->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(accessibleName(button), a->text());
        tips << a->toolTip();
    }
    EXPECT_EQ(tips, (QStringList{"New", "Add Input Files...", "Select Output Folder...", "-",
                                 "Preferences...", "-", "Convert", "-", "User Manual...", "Send Feedback",
                                 "Visit the Program's Homepage", "Check For a New Version"}));
    EXPECT_EQ(w.toolbar()->iconSize(), QSize(32, 32)); // "UI Size" 2 by default
}

TEST(Mnemonics, MarkTheLetterAndKeepTheText) {
    const struct {
        const char* text;
        char letter;
        const char* marked;
    } cases[] = {
        {"Visit the Program's Homepage", 'H', "Visit the Program's &Homepage"}, // a word's first letter
        {"Exit", 'X', "E&xit"},                                                 // else its first place
        {"Select All", 'a', "Select &All"},
        {"Tom & Jerry", 'J', "Tom && &Jerry"}, // the text's own "&" still shows
        {"Beenden", 'X', "&Beenden"},          // a translation without the letter: its first
        {"\xC3\x9C"
         "ber...",
         'A',
         "\xC3\x9C"
         "&ber..."}, // ASCII letter (German "About...")
        {"Options...", 0, "Options..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withMnemonic(c.text, c.letter), c.marked) << c.text;
}

// Every key of the command table runs its command from the file list, and only that one.
TEST_F(WindowTest, ShortcutsRunTheirCommands) {
    const struct {
        QKeySequence keys;
        int command;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::SelectInputFile},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), cmd::SelectInputFolder},
        {QKeySequence(Qt::Key_Delete), cmd::Delete},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), cmd::Delete},
        {QKeySequence(Qt::CTRL | Qt::Key_A), cmd::SelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_C), cmd::Copy},
        {QKeySequence(Qt::CTRL | Qt::Key_N), cmd::New},
        {QKeySequence(Qt::Key_F1), cmd::Manual},
        {QKeySequence(Qt::Key_F10), cmd::MenuBar},
        {QKeySequence(Qt::Key_Menu), cmd::PopupMenu},
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), cmd::PopupMenu},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), cmd::Exit},
        {QKeySequence(Qt::ALT | Qt::Key_X), cmd::Exit},
    };
    for (const auto& c : cases) {
        MainWindow& w = open();
        w.addPaths({file("keys/a.tga")});
        w.fileList()->setFocus();
        w.fileList()->selectAll();
        QApplication::processEvents();
        std::map<int, int> ran;
        for (const Command& command : commandTable())
            QObject::connect(w.action(command.id), &QAction::triggered, &w,
                             [&ran, id = command.id] { ++ran[id]; });
        QTest::keyClick(w.fileList(), c.keys[0].key(), c.keys[0].keyboardModifiers());
        EXPECT_EQ(ran, (std::map<int, int>{{c.command, 1}})) << c.keys.toString().toStdString();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        window.reset();
    }
}

// F10 and Alt+F open the File menu; the Menu key opens the pop-up menu beside the selected row,
// and only while the list has the focus.
TEST_F(WindowTest, MenuKeysOpenTheirMenus) {
    MainWindow& w = open();
    QMenu* fileMenu = w.menuBar()->actions().front()->menu();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F10), QKeySequence(Qt::ALT | Qt::Key_F)}) {
        QTest::keyClick(&w, keys[0].key(), keys[0].keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == fileMenu; }, 2000))
            << keys.toString().toStdString();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    for (const char* name : {"m/a.tga", "m/b.tga", "m/c.tga"})
        w.addPaths({file(name)});
    const QModelIndex third = w.fileModel().index(2, 0);
    w.activateWindow();
    w.fileList()->setFocus();
    QApplication::processEvents();
    w.fileList()->selectionModel()->setCurrentIndex(third, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    QTest::keyClick(w.fileList(), Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == w.popupMenu(); }, 2000));
    const QRect row = w.fileList()->visualRect(third);
    EXPECT_EQ(w.popupMenu()->pos().y(),
              w.fileList()->viewport()->mapToGlobal(QPoint(row.left(), row.bottom())).y());
    w.popupMenu()->close();

    // Elsewhere the key is left to the focused control.
    w.folderBox()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.folderBox(), Qt::Key_Menu);
    QApplication::processEvents();
    EXPECT_NE(QApplication::activePopupWidget(), w.popupMenu());
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// Enter presses the focused button of the window, as Space does.
TEST_F(WindowTest, EnterPressesTheFocusedButton) {
    MainWindow& w = open();
    folderToChoose = QString();
    auto* folderButton = w.findChild<QToolButton*>(QStringLiteral("outputFolderTools"));
    ASSERT_NE(folderButton, nullptr);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(folderButton), static_cast<QAbstractButton*>(w.convertButton())}) {
        int clicked = 0;
        const auto link = QObject::connect(button, &QAbstractButton::clicked, &w, [&clicked] { ++clicked; });
        if (button == w.convertButton())
            answerModal([](QWidget* modal) { modal->close(); }); // the empty list's warning
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked == 1; }, 2000))
            << button->objectName().toStdString();
        QObject::disconnect(link);
    }
}

TEST_F(WindowTest, EveryControlAndCommandHasAnAccessibleName) {
    MainWindow& w = open();
    for (const Command& c : commandTable()) {
        QAction* a = w.action(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_FALSE(a->text().isEmpty()) << c.id;
        EXPECT_FALSE(a->text().contains(QStringLiteral("NO_STRING"))) << c.id;
        const bool offered = c.enabled != Enabled::UpdateCheck || kUpdateCheckBuilt;
        EXPECT_EQ(a->isEnabled() || c.enabled == Enabled::FileListFocus, offered) << c.id;
    }
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        // Qt's own overflow arrow of a toolbar that does not fit is not one of our controls.
        if (!widget->isVisible() || qobject_cast<QMenu*>(widget) != nullptr ||
            widget->objectName() == QStringLiteral("qt_toolbar_ext_button"))
            continue;
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractItemView*>(widget)) {
            EXPECT_FALSE(accessibleName(widget).isEmpty()) << widget->metaObject()->className();
        }
    }
    EXPECT_EQ(accessibleName(w.convertButton()), QStringLiteral("Convert"));
    EXPECT_EQ(accessibleName(w.folderBox()), QStringLiteral("Output Folder:"));
    // The small toolbars: Select Output Folder and Options.
    auto* folderButton = w.findChild<QToolButton*>(QStringLiteral("outputFolderTools"));
    ASSERT_NE(folderButton, nullptr);
    EXPECT_EQ(accessibleName(folderButton), QStringLiteral("Select Output Folder..."));
    for (int id : {cmd::OutputFormatOptions, cmd::Preferences})
        EXPECT_TRUE(w.action(id)->isEnabled()) << id;
    // The update check is offered only by a build that has it.
    EXPECT_EQ(w.action(cmd::CheckForNewVersion)->isEnabled(), kUpdateCheckBuilt);
    EXPECT_EQ(w.action(cmd::CheckForNewVersion)->isVisible(), kUpdateCheckBuilt);
}

// Options... opens the Preferences window on its Output page, Preferences... on General; Cancel
// changes nothing.
TEST_F(WindowTest, PreferencesOpenOnTheirPage) {
    MainWindow& w = open();
    const std::string format = settings.outputFormat;
    for (auto [id, page] : {std::pair{cmd::OutputFormatOptions, 3}, std::pair{cmd::Preferences, 0}}) {
        int seen = -1;
        answerModal([&seen](QWidget* modal) {
            auto* prefs = qobject_cast<PreferencesDialog*>(modal);
            if (prefs == nullptr) return;
            seen = prefs->currentPage();
            prefs->reject();
        });
        w.action(id)->trigger();
        EXPECT_EQ(seen, page) << id;
    }
    EXPECT_EQ(settings.outputFormat, format);
}

TEST_F(WindowTest, HelpCommandsOpenTheirAddresses) {
    MainWindow& w = open();
    for (int id : {cmd::Manual, cmd::SendFeedback, cmd::VisitHomepage})
        w.action(id)->trigger();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/manual.html")));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[1].path(), QStringLiteral("support@velmoran.example.org"));
    EXPECT_EQ(opened[1].query(QUrl::FullyDecoded), QStringLiteral("subject=Velmoran Tarvelin 2.7 Feedback"));
    EXPECT_EQ(opened[2].toString(), QStringLiteral("https://velmoran.example.org/quorlin/"));
}

// With no program for an address, each command says so in a box that names the address, and the
// end-of-run button to the output folder does too.
TEST_F(WindowTest, AddressesWithoutAHandlerAreReportedInABox) {
    handlerInstalled = false;
    MainWindow& w = open();
    for (int id : {cmd::Manual, cmd::SendFeedback, cmd::VisitHomepage}) {
        QString said;
        answerModal([&said](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                said = box->text();
                box->accept();
            }
        });
        w.action(id)->trigger();
        ASSERT_FALSE(opened.empty());
        const QUrl& url = opened.back();
        EXPECT_TRUE(said.startsWith(QStringLiteral("No program is set up to open this:\n"))) << id;
        EXPECT_TRUE(said.endsWith(url.isLocalFile() ? url.toLocalFile() : url.toDisplayString())) << said;
    }
    EXPECT_EQ(opened.size(), 3u);
}

} // namespace
} // namespace quorlin::gui::test
