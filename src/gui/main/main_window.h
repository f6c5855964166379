// The main window: the file list, the output folder and format boxes, the Convert button, the
// menu bar, pop-up menu and toolbars built from the command table, and the status bar. It owns
// its widgets and works on the records of a GuiContext that the window face owns. The input list
// is the source of truth for the rows; admissions (also those of import workers) reach the list
// through an AdmitQueue that a timer drains on the window's thread.
#pragma once

#include "gui/dialogs/desktop.h"
#include "gui/main/file_list_model.h"
#include "gui/prefs/preferences.h"
#include "gui/tasks/progress_windows.h"
#include "progress/progress.h"
#include "theme/theme.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace quorlin::gui {

class WindowLanguage;
struct MenuLayout;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // desktop: the choosers and the address handler, which tests replace.
    MainWindow(GuiContext ctx, ThemeImages& images, Desktop desktop = systemDesktop(),
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Places the window from the "Window" settings, fills the boxes, runs New and shows it.
    void showMainWindow();

    // Command handlers (the command table names them).
    void newList(); // asks first when the list holds more than one file
    void quit();
    void openMenuBar();   // the first menu, for Left, Right and the arrows to go on from
    void openPopupMenu(); // the file list's pop-up menu at the selected row
    void openInputChooser();
    void selectInputFilesCommand() { selectInputFiles(); }
    void selectInputFolderCommand() { selectInputFolder(); }
    void selectOutputFolder();
    void importList();
    void exportList();
    void copyRows();
    void deleteRows();
    void selectAllRows();
    void convert();
    void findConverter();
    void openManual();
    void sendFeedback();
    void visitHomepage();
    void openAbout();
    void openPreferences();         // on the General page
    void openOutputFormatOptions(); // on the Output page
    void checkForUpdates();
    void saveProfile(); // the window's settings as a profile file
    void loadProfile(); // a profile file's options applied to the settings, saved in config.ini

    // After OK or Defaults in the Preferences window: the texts in the language "Language" asks
    // for when it changed, new pictures when the theme or the icon size changed, the chosen output
    // format, and the folder box at its new length.
    void applyPreferences(ThemeReload reload);
    // What changes the language the window shows; without one a change of "Language" waits for
    // the next start.
    void setLanguage(WindowLanguage* language) { language_ = language; }
    // Sets every text of the window from the text table again: menus and their commands, toolbar,
    // labels, the file list's header and hint, the Convert button, the status bar.
    void applyTexts();
    // Where the Preferences window saves config.ini.
    void setConfigFile(std::filesystem::path file) { configFile_ = std::move(file); }

    // True when any file was added / a folder was taken.
    bool selectInputFiles();
    bool selectInputFolder();

    // Local paths as the file system's bytes, each handled as a dropped file or folder (also --add and a
    // second start).
    void addPaths(std::vector<std::string> paths);
    // Urls of a drop: local files go to addPaths, any other is reported in the status bar.
    void dropUrls(const QList<QUrl>& urls);

    void addRecentOutputFolder(const std::string& folder);
    void refillOutputFolderBox();
    void setStatus(const QString& text);
    QString statusText() const;

    // Shows rows that were admitted and not shown yet; sets the output folder from the first.
    void drainAdmitted();
    // The window's state into the "Window" settings, as recorded at exit.
    void recordGeometry(Settings& s) const;
    // Screenshot mode: sample rows (not in the input list) and a sample output folder.
    void showSamples(const std::vector<std::string>& rows, const std::string& outputFolder);

    MainWindowAccess access();
    QAction* action(int id) const;
    const FileListModel& fileModel() const { return *model_; }
    QTreeView* fileList() const { return fileList_; }
    QComboBox* folderBox() const { return folderBox_; }
    QComboBox* formatBox() const { return formatBox_; }
    QPushButton* convertButton() const { return convertButton_; }
    QToolBar* toolbar() const { return toolbar_; }
    QMenu* popupMenu() const { return popup_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text(std::string_view group, std::string_view key) const;
    void buildCommands();
    void setCommandTexts();
    void buildMenus();
    void buildToolbars();
    void buildPanel();
    void setPanelTexts();
    void applyLayout();
    void openPreferencesAt(prefs::Page page);
    void reapplyImages();
    void fillFormatBox();
    void updateEditCommands();
    std::vector<int> selectedRows() const;
    bool fileListHasFocus() const;
    void runCommand(int id);
    // The status line after an add: the rows it added, and the files refused as not Targa.
    void reportAdded(int added, int notTarga);
    void updateFileCount();

    GuiContext ctx_;
    ThemeImages& images_;
    std::filesystem::path configFile_;
    Desktop desktop_;
    ProgressState progress_; // the progress windows' workers report into it
    AdmitQueue admitted_;
    FileListModel* model_ = nullptr;
    QTreeView* fileList_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QComboBox* folderBox_ = nullptr;
    QToolButton* folderTools_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    QToolButton* formatTools_ = nullptr;
    QPushButton* convertButton_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* popup_ = nullptr;
    QLabel* status_ = nullptr;
    // Remakes the status line's text from the table after a language change; empty when the
    // text came from elsewhere (the Ready text then takes its place).
    std::function<QString()> statusText_;
    QLabel* fileCount_ = nullptr; // "Files: N" at the right of the status bar
    // The output folder taken from the first file added while none was shown. It is offered in
    // the folder box but kept out of the recent folders, so it never pushes the user's own
    // choices out; choosing it or typing a folder makes it the user's.
    std::string autoFolder_;
    QTimer* drainTimer_ = nullptr;
    std::map<int, QAction*> actions_;
    std::vector<std::pair<QMenu*, const MenuLayout*>> menus_;
    WindowLanguage* language_ = nullptr;
    bool listFocused_ = false;
};

} // namespace quorlin::gui
