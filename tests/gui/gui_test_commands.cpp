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
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace quorlin::gui::test {
namespace {

QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

QStringList menuTexts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator()
                    ? QStringLiteral("-")
                    : a->text() + (a->shortcut().isEmpty() ? QString() : u'\t' + a->shortcut().toString()));
    return out;
}

TEST_F(WindowTest, MenuBarPopupAndToolbarsComeFromTheCommandTable) {
    MainWindow& w = open();
    const QList<QAction*> titles = w.menuBar()->actions();
    ASSERT_EQ(titles.size(), 4);
    const QStringList expected[] = {
        {"New\tCtrl+N", "-", "Add Input Files...", "Select Output Folder...", "-", "Import Files...",
         "Export Files...", "-", "Exit\tAlt+X"},
        {"Copy\tCtrl+C", "Delete\tCtrl+Del", "-", "Select All\tCtrl+A"},
        {"Convert\tF5", "-", "Find a File Converter...", "-", "Preferences..."},
        {"User Manual...\tF1", "-", "Send Feedback", "Visit the Program's Homepage",
         "Check For a New Version", "-", "About..."},
    };
    const QString titleTexts[] = {"File", "Edit", "Converter", "Help"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(titles[i]->text(), titleTexts[i]);
        EXPECT_EQ(menuTexts(titles[i]->menu()), expected[i]) << i;
    }
    EXPECT_EQ(menuTexts(w.popupMenu()),
              (QStringList{"Copy\tCtrl+C", "Delete\tCtrl+Del", "-", "Select All\tCtrl+A"}));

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

} // namespace
} // namespace quorlin::gui::test
