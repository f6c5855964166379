/*
 * The program's main window: it builds one action per entry of the command table, then the menus,
 * the toolbar and a panel holding the file list, the output folder and format boxes and the
 * convert button, which are placed by a layout table on every size change. Paths come in through
 * the choosers, drops and addPaths (also called by the instance listener); the input set reports
 * each admitted path through the admit hook into admitted_, which a 50 ms timer and each entry
 * point drain into the list model on this thread. Tasks such as import, export and conversion
 * reach the window only through the callbacks built by access(). statusText_ keeps a function that
 * remakes the status text, so that applyTexts can show it again in a new language.
 */
#include "gui/main/main_window.h"

#include "gui/dialogs/dialogs.h"
#include "gui/main/commands.h"
#include "gui/main/window_language.h"
#include "gui/main/window_rules.h"
#include "gui/tasks/profile_actions.h"
#include "gui/tasks/update_check.h"
#include "persist/config.h"
#include "persist/paths.h"
#include "quorlin_config.h"
#include "settings/formats.h"
#include "settings/product.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace quorlin::gui {
namespace {

// The length is passed explicitly, so the view need not be NUL-terminated and may hold embedded
// NULs.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Keeps everything up to and including the last '/' or '\': "pics/old/a.tga" gives "pics/old/",
// and a bare name such as "a.tga" gives an empty string.
std::string folderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Only a non-empty folder gets the slash, so "out" becomes "out/", "out/" stays as it is, and an
// empty string stays empty.
std::string withTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// The manual installed beside the program's data, else the copy in the source tree.
QString manualFile() {
    // The installed location is relative to the program's own folder; the source-tree path
    // returned below is used without checking that it exists.
    const std::filesystem::path installed =
        std::filesystem::path(programFolder()) / QUORLIN_DOC_DIR_FROM_BIN / "manual.html";
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed, ec)) return QString::fromStdString(installed.string());
    return QStringLiteral(QUORLIN_SOURCE_DOC_DIR "/manual.html");
}

constexpr int kDrainMs = 50; // well inside the 100 ms in which new rows must show

// More paths than this in one drop or hand-over are admitted with a progress window.
constexpr std::size_t kPathsAdmittedAtOnce = 200;

// The path of a local file's URL as the file system's bytes: percent escapes are decoded to bytes,
// so a name that is not UTF-8 keeps them.
std::string localFileBytes(const QUrl& url) {
    // FullyEncoded keeps every non-ASCII byte as a percent escape, so toLatin1 loses nothing, and
    // fromPercentEncoding turns each escape back into one raw byte: "%E9" becomes the single byte
    // 0xE9 rather than a UTF-8 character.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// The file list; while it is empty it says how files come in.
class FileListView final : public QTreeView {
public:
    explicit FileListView(QWidget* parent) : QTreeView(parent) {}
    // The viewport is repainted at once because an empty list changes nothing else that would
    // trigger a repaint.
    void setHint(QString hint) {
        hint_ = std::move(hint);
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QTreeView::paintEvent(event);
        // The hint is drawn over the normal painting, and only when a model is set and it has no
        // rows.
        if (model() == nullptr || model()->rowCount() > 0) return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // The text is inset by 12 pixels on every side, centred and wrapped to the viewport's
        // width.
        painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                         hint_);
    }

private:
    QString hint_;
};

} // namespace

// The order matters: buildCommands must come first because the menus, the toolbar and the panel
// look up actions by id, and model_ only exists after buildPanel, so the model's signals are
// connected after it.
MainWindow::MainWindow(GuiContext ctx, ThemeImages& images, Desktop desktop, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), images_(images), desktop_(std::move(desktop)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(qs(displayTitle()));
    setMinimumSize(kDefaultWindowWidth, kDefaultWindowHeight);
    setAcceptDrops(true);
    // Every address the window opens says so in a box when no program takes it.
    desktop_.openUrl = sayingWhenUnopened(this, ctx_.texts, std::move(desktop_.openUrl));

    // Admissions arrive from import workers too: only queue them there.
    ctx_.inputs.setAdmitHook([this](const std::string& path, RunState& run) {
        // Each queued entry pairs the path with its automatic output folder: the run's input
        // folder during a folder import, otherwise the path's own folder, so "/pics/a.tga" added
        // on its own gives "/pics/".
        admitted_.push({path, run.inputFolder.empty() ? folderPart(path) : run.inputFolder});
    });
    // The timer drains the queue on the window's thread, so rows queued by workers reach the model
    // within about one interval even when no entry point drains them.
    drainTimer_ = new QTimer(this);
    drainTimer_->setInterval(kDrainMs);
    connect(drainTimer_, &QTimer::timeout, this, &MainWindow::drainAdmitted);
    drainTimer_->start();

    buildCommands();
    buildMenus();
    buildToolbars();
    buildPanel();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(status_, 1);
    fileCount_ = new QLabel(this);
    fileCount_->setObjectName(QStringLiteral("fileCount"));
    statusBar()->addPermanentWidget(fileCount_);
    // Inserts, removals and resets all refresh the file count in the status bar.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &MainWindow::updateFileCount);
    connect(model_, &QAbstractItemModel::modelReset, this, &MainWindow::updateFileCount);
    updateFileCount();
    statusBar()->setSizeGripEnabled(true);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Menus take the focus while they are used from the keyboard; that does not count.
        if (now == nullptr || now->window() != this || qobject_cast<QMenuBar*>(now) ||
            qobject_cast<QMenu*>(now))
            return;
        // listFocused_ remembers whether the list was the last widget of this window to take the
        // focus, so the list-only commands stay enabled while a menu is being used from the
        // keyboard.
        listFocused_ = now == fileList_;
        updateEditCommands();
    });
    updateEditCommands();
}

// The hook captures this, so it is cleared before the window goes away; an admission arriving
// later no longer reaches the destroyed window.
MainWindow::~MainWindow() { ctx_.inputs.setAdmitHook({}); }

QString MainWindow::text(std::string_view group, std::string_view key) const {
    return qs(ctx_.texts.lookup(group, key));
}

namespace {

// Empty shortcut strings are skipped; PortableText parses the same written form, such as "Ctrl+C",
// on every platform.
QList<QKeySequence> commandKeys(const Command& c) {
    QList<QKeySequence> keys;
    for (std::string_view k : c.shortcuts)
        if (!k.empty()) keys << QKeySequence(qs(k), QKeySequence::PortableText);
    return keys;
}

} // namespace

// Makes one QAction for each command and stores it in actions_ under the command's id;
// WindowShortcut makes its keys work anywhere in this window.
void MainWindow::buildCommands() {
    for (const Command& c : commandTable()) {
        const QList<QKeySequence> keys = commandKeys(c);
        auto* a = new QAction(this);
        a->setObjectName(QStringLiteral("command%1").arg(c.id));
        if (!c.icon.empty()) a->setIcon(images_.menuIcon(c.icon));
        if (!keys.isEmpty()) {
            a->setShortcuts(keys);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // Only update-check commands depend on kUpdateCheckBuilt; every other command starts out
        // enabled.
        a->setEnabled(c.enabled != Enabled::UpdateCheck || kUpdateCheckBuilt);
        // A build without the update check offers no way to start one.
        if (c.enabled == Enabled::UpdateCheck && !kUpdateCheckBuilt) a->setVisible(false);
        const int id = c.id;
        // The id is captured by value, and runCommand looks the command up again each time it is
        // triggered.
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
        addAction(a); // shortcuts work with the menu bar hidden too
        actions_[c.id] = a;
    }
    setCommandTexts();
}

// Called both at construction and by applyTexts: the menu text gets the mnemonic and a tab
// followed by every key, while the icon text and the tooltip keep the plain text.
void MainWindow::setCommandTexts() {
    for (const Command& c : commandTable()) {
        // action() finds every id here, because buildCommands made an action for each entry of the
        // same table.
        QAction* a = action(c.id);
        const QString plain = text("Menu", c.textKey);
        QString menuText = qs(withMnemonic(ctx_.texts.lookup("Menu", c.textKey), c.mnemonic));
        const QList<QKeySequence> keys = commandKeys(c);
        // The menus show every key of a command, not only the first one.
        if (!keys.isEmpty()) menuText += u'\t' + QKeySequence::listToString(keys, QKeySequence::NativeText);
        a->setText(menuText);
        a->setIconText(plain); // buttons keep the full text ("...") as their name
        a->setToolTip(plain);
    }
}

// Unknown ids and commands without a handler do nothing.
void MainWindow::runCommand(int id) {
    const Command* c = findCommand(id);
    if (c == nullptr || c->run == nullptr) return;
    // List-only commands are checked here as well as through their enabled state, so a trigger
    // that arrives while the list lacks the focus is ignored.
    if (c->enabled == Enabled::FileListFocus && !fileListHasFocus()) return;
    (this->*(c->run))();
}

// Returns nullptr for an id with no action.
QAction* MainWindow::action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Each menu is kept in menus_ with a pointer to its layout entry so that applyTexts can set its
// title again later; separator ids add separators instead of actions.
void MainWindow::buildMenus() {
    for (const MenuLayout& m : menuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(qs(withMnemonic(ctx_.texts.lookup("Menu", m.titleKey), m.mnemonic)));
        menu->setObjectName(QStringLiteral("menu") + qs(m.titleKey));
        // The open menu's window carries its title, for screen readers and window tools.
        menu->setWindowTitle(text("Menu", m.titleKey));
        menus_.emplace_back(menu, &m);
        for (int id : m.items)
            id == cmd::Separator ? (void)menu->addSeparator() : menu->addAction(action(id));
    }
    // The context menu for the file list is built the same way from its own layout.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("popupMenu"));
    for (int id : popupMenuLayout())
        id == cmd::Separator ? (void)popup_->addSeparator() : popup_->addAction(action(id));
}

// Builds a fixed toolbar whose buttons are separate actions owned by the toolbar: each one
// forwards its trigger to the main action and follows that action's enabled state. Deleting the
// toolbar therefore removes only these copies, which is how applyTexts and reapplyImages rebuild
// it.
void MainWindow::buildToolbars() {
    toolbar_ = addToolBar(QString());
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    // Hiding the toggle action keeps the toolbar from being switched off through a context menu.
    toolbar_->toggleViewAction()->setVisible(false);
    const int size = toolbarIconSize(ctx_.settings.uiSize);
    toolbar_->setIconSize(QSize(size, size));
    for (int id : toolbarLayout()) {
        if (id == cmd::Separator) {
            toolbar_->addSeparator();
            continue;
        }
        // The toolbar shows the toolbar picture; the menus keep the menu icon.
        const Command* c = findCommand(id);
        // The text is copied now, so a later change of language needs the toolbar to be rebuilt.
        const QString plain = action(id)->iconText();
        auto* a = new QAction(images_.toolbarIcon(c->icon), plain, toolbar_);
        a->setIconText(plain);
        a->setToolTip(plain);
        a->setEnabled(action(id)->isEnabled());
        connect(a, &QAction::triggered, action(id), &QAction::trigger);
        connect(action(id), &QAction::enabledChanged, a, &QAction::setEnabled);
        toolbar_->addAction(a);
    }
}

// Widgets in the panel are placed by hand from the layout table rather than by a QLayout;
// applyLayout sets their geometry.
void MainWindow::buildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    setCentralWidget(panel);
    panel->installEventFilter(this); // the layout table runs on every size change

    model_ = new FileListModel(text("General", "Filename"), &ctx_.texts, this);
    fileList_ = new FileListView(panel);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileList_->setModel(model_);
    fileList_->setItemDelegate(new FileNameDelegate(fileList_));
    // A flat list of whole rows, several of which can be selected, and which is never edited in
    // place.
    fileList_->setRootIsDecorated(false);
    fileList_->setItemsExpandable(false);
    fileList_->setUniformRowHeights(true);
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    fileList_->header()->setStretchLastSection(false);
    // The viewport filter turns a double click into the input chooser; see eventFilter.
    fileList_->viewport()->installEventFilter(this);
    connect(fileList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The context menu opens only while at least one row is selected.
        if (!fileList_->selectionModel()->hasSelection()) return;
        popup_->popup(fileList_->viewport()->mapToGlobal(at));
    });

    // Each small toolbar holds one flat button; a bare tool button cannot hide it in an overflow.
    auto smallToolbar = [&](int id, const char* name) {
        // setDefaultAction gives the button its icon, tooltip and enabled state from the action
        // and lets a click trigger it.
        auto* button = new QToolButton(panel);
        button->setObjectName(QLatin1String(name));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setDefaultAction(action(id));
        return button;
    };
    auto box = [&](const char* name, QLabel*& label) {
        // The label is handed back through the reference parameter; as the buddy, its mnemonic
        // moves the focus to the box.
        label = new QLabel(panel);
        auto* combo = new QComboBox(panel);
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(false);
        combo->setIconSize(QSize(16, 16));
        label->setBuddy(combo);
        return combo;
    };
    folderBox_ = box("outputFolderBox", folderLabel_);
    // A folder may be typed or pasted as well as picked from the recent ones.
    folderBox_->setEditable(true);
    folderBox_->setInsertPolicy(QComboBox::NoInsert);
    folderTools_ = smallToolbar(cmd::SelectOutputFolder, "outputFolderTools");
    formatBox_ = box("outputFormatBox", formatLabel_);
    formatTools_ = smallToolbar(cmd::OutputFormatOptions, "outputFormatTools");
    // activated fires only on a choice by the user, so setting the current index from code never
    // writes the run's output folder.
    connect(folderBox_, &QComboBox::activated, this,
            [this] { ctx_.run.outputFolder = folderBox_->currentText().toStdString(); });
    connect(formatBox_, &QComboBox::activated, this, [this] {
        // The item's data holds the index into outputFormatList rather than the box row, because
        // fillFormatBox skips empty names; the index is range-checked before use.
        const int index = formatBox_->currentData().toInt();
        const auto list = outputFormatList();
        if (index >= 0 && index < int(list.size()))
            ctx_.settings.outputFormat = std::string(list[std::size_t(index)]);
    });

    convertButton_ = new QPushButton(panel);
    convertButton_->setObjectName(QStringLiteral("convertButton"));
    const QIcon picture = images_.button("Convert");
    convertButton_->setIcon(picture);
    convertButton_->setIconSize(QSize(64, 64));
    // A click goes through the Convert action, so it takes the same runCommand path as the menu
    // and the keys.
    connect(convertButton_, &QPushButton::clicked, action(cmd::Convert), &QAction::trigger);
    // Enter presses the focused button, as Space does.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{convertButton_, folderTools_, formatTools_})
        button->installEventFilter(this);
    setPanelTexts();
    applyLayout();
}

// Sets every text of the panel that depends on the language, including the accessible names taken
// from the label texts.
void MainWindow::setPanelTexts() {
    const QString filename = text("General", "Filename");
    model_->setHeader(filename);
    fileList_->setAccessibleName(filename);
    fileList_->header()->setAccessibleName(filename);
    static_cast<FileListView*>(fileList_)->setHint(text("General", "List hint"));
    for (auto [label, box, key] : {std::tuple{folderLabel_, folderBox_, "Output Folder"},
                                   std::tuple{formatLabel_, formatBox_, "Output Format"}}) {
        label->setText(text("General", key));
        box->setAccessibleName(label->text());
    }
    folderBox_->lineEdit()->setAccessibleName(folderBox_->accessibleName());
    const QString convertText = action(cmd::Convert)->iconText();
    // The button shows its text only when no image was loaded, but it always gets the accessible
    // name and the tooltip.
    if (convertButton_->icon().isNull()) convertButton_->setText(convertText);
    convertButton_->setAccessibleName(convertText);
    convertButton_->setToolTip(convertText);
}

// setCommandTexts must run first: the rebuilt toolbar and setPanelTexts both copy the Convert
// action's new icon text.
void MainWindow::applyTexts() {
    setCommandTexts();
    for (const auto& [menu, layout] : menus_) {
        menu->setTitle(qs(withMnemonic(ctx_.texts.lookup("Menu", layout->titleKey), layout->mnemonic)));
        menu->setWindowTitle(text("Menu", layout->titleKey));
    }
    // The toolbar's buttons took their texts when they were made.
    removeToolBar(toolbar_);
    delete toolbar_;
    buildToolbars();
    setPanelTexts();
    // When nothing can remake the current status, it becomes "Ready".
    if (!statusText_) statusText_ = [this] { return text("General", "Ready"); };
    // setStatus clears statusText_, so the function is copied first and put back afterwards to
    // keep following later changes of language.
    const std::function<QString()> remake = statusText_;
    setStatus(remake());
    statusText_ = remake;
    updateFileCount();
    applyLayout();
}

void MainWindow::applyLayout() {
    QWidget* panel = centralWidget();
    // Does nothing before buildPanel has made the list.
    if (panel == nullptr || fileList_ == nullptr) return;
    const MainLayout l = mainLayout(panel->width(), panel->height());
    fileList_->setGeometry(l.fileList);
    // A negative column width from the table is clamped to 0.
    fileList_->setColumnWidth(0, std::max(0, l.fileListColumn));
    folderLabel_->setGeometry(l.folderLabel);
    folderBox_->setGeometry(l.folderBox);
    folderTools_->setGeometry(l.folderButton);
    formatLabel_->setGeometry(l.formatLabel);
    formatBox_->setGeometry(l.formatBox);
    formatTools_->setGeometry(l.formatButton);
    convertButton_->setGeometry(l.convertButton);
}

void MainWindow::showMainWindow() {
    const Settings& s = ctx_.settings;
    // A place saved on another screen or at another scale is brought wholly onto the screen it
    // opens on.
    const QRect place = placeOnScreen(s.x, s.y, std::max(s.width, int(kDefaultWindowWidth)),
                                      std::max(s.height, int(kDefaultWindowHeight)), minimumSize());
    move(place.topLeft());
    resize(place.size());
    // With no recent folders, the folder box gets one blank entry, since refillOutputFolderBox
    // leaves an empty box untouched.
    if (s.recentOutFolders.empty()) folderBox_->addItem(QString());
    fillFormatBox();
    // The list is still empty here, so newList asks no question and only sets up the empty state.
    newList();
    if (s.isMaximized != 0)
        showMaximized();
    else
        show();
    // The panel's size changes once the window is shown or maximized, so the layout is applied
    // again.
    applyLayout();
}

// Adds one entry per non-empty format name, with the list index as its data: {"tga", "", "png"}
// gives "TGA (…)" with data 0 and "PNG (…)" with data 2. The entry matching the saved format is
// selected, otherwise the first one, and none when the box is empty.
void MainWindow::fillFormatBox() {
    formatBox_->clear();
    const auto list = outputFormatList();
    int selected = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].empty()) continue;
        const QString item =
            qs(list[i]).toUpper() + QStringLiteral(" (") + qs(formatDescription(list[i])) + u')';
        formatBox_->addItem(images_.menuIcon("New"), item, int(i));
        if (list[i] == ctx_.settings.outputFormat) selected = formatBox_->count() - 1;
    }
    formatBox_->setCurrentIndex(formatBox_->count() > 0 ? selected : -1);
}

void MainWindow::newList() {
    // One file is quickly added again; a longer list is only dropped after a question.
    if (model_->rowCount() > 1) {
        QMessageBox box(
            QMessageBox::Question, text("Menu", "New"),
            qs(fillMessage(ctx_.texts.lookup("Msg", "Ask new list"), std::to_string(model_->rowCount()))),
            QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("newListQuestion"));
        box.setDefaultButton(QMessageBox::No);
        // The default answer is No, so Enter or closing the question keeps the list.
        if (box.exec() != QMessageBox::Yes) return;
    }
    autoFolder_.clear();
    refillOutputFolderBox();
    // The queued admissions are thrown away, so rows from before the reset cannot come back at the
    // next drain.
    admitted_.take();
    resetRunState(ctx_.run);
    ctx_.inputs.clear();
    model_->clear();
    folderBox_->setCurrentIndex(-1);
    folderBox_->clearEditText();
    setStatus(text("General", "Ready"));
    // Set after setStatus, which clears it, so "Ready" follows later changes of language.
    statusText_ = [this] { return text("General", "Ready"); };
    fileList_->setFocus();
}

void MainWindow::quit() { close(); }

void MainWindow::openMenuBar() {
    const QList<QAction*> menus = menuBar()->actions();
    // Only when the bar is visible and has menus does the first menu become active.
    if (menuBar()->isVisible() && !menus.isEmpty()) menuBar()->setActiveAction(menus.front());
}

void MainWindow::openPopupMenu() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    // At the current row when it is selected, else at the first selected one.
    QModelIndex at = fileList_->currentIndex();
    if (!at.isValid() || !fileList_->selectionModel()->isRowSelected(at.row(), QModelIndex()))
        at = model_->index(rows.front(), 0);
    fileList_->scrollTo(at);
    const QRect place = fileList_->visualRect(at);
    // The menu opens at the lower-left corner of that row, after the row has been scrolled into
    // view.
    popup_->popup(fileList_->viewport()->mapToGlobal(QPoint(place.left(), place.bottom())));
}

void MainWindow::setStatus(const QString& text) {
    // Plain text has nothing to remake it; callers whose text should follow the language set
    // statusText_ after this call.
    statusText_ = nullptr;
    status_->setText(text);
    status_->setAccessibleName(text);
}

QString MainWindow::statusText() const { return status_->text(); }

// Lists the recent folders, up to the number set, with the automatic folder in front when it is
// not already among them: recent {"/a/", "/b/"} and auto "/c/" give "/c/", "/a/", "/b/". The entry
// equal to the run's output folder is selected, otherwise the first one. With no entries at all,
// the box is left as it is.
void MainWindow::refillOutputFolderBox() {
    const Settings& s = ctx_.settings;
    std::vector<std::string> entries = recentFolderEntries(s.recentOutFolders, s.outFoldersNumber);
    // The automatic folder comes first while it is not one of the user's own.
    if (!autoFolder_.empty() && std::find(entries.begin(), entries.end(), autoFolder_) == entries.end())
        entries.insert(entries.begin(), autoFolder_);
    if (entries.empty()) return;
    folderBox_->clear();
    int selected = 0;
    for (const std::string& folder : entries) {
        if (folder == ctx_.run.outputFolder) selected = folderBox_->count();
        folderBox_->addItem(images_.menuIcon("FavFolder"), QString::fromStdString(folder));
    }
    folderBox_->setCurrentIndex(folderBox_->count() > 0 ? selected : -1);
}

void MainWindow::addRecentOutputFolder(const std::string& folder) {
    // Taking the automatic folder on purpose makes it one of the user's own.
    if (withTrailingSlash(folder) == autoFolder_) autoFolder_.clear();
    ctx_.settings.recentOutFolders =
        addRecentFolder(ctx_.settings.recentOutFolders, folder, ctx_.settings.outFoldersNumber);
}

// Refreshes the count on every change to the model's rows.
void MainWindow::updateFileCount() {
    const int rows = model_->rowCount();
    fileCount_->setText(qs(fillMessage(ctx_.texts.lookup("General", "File count"), std::to_string(rows))));
    fileCount_->setAccessibleName(fileCount_->text());
    // The hint painted on an empty list, for screen readers too.
    fileList_->setAccessibleDescription(rows == 0 ? text("General", "List hint") : QString());
}

void MainWindow::reportAdded(int added, int notTarga) {
    // Negative counts show as 0.
    const std::string count = std::to_string(std::max(0, added));
    const std::string passedOver = std::to_string(notTarga);
    // The counts are captured as strings, so the message can be built again in a new language
    // through statusText_.
    auto make = [this, count, passedOver, notTarga] {
        return notTarga > 0 ? qs(fillMessage(ctx_.texts.lookup("General", "Files added, some not Targa"),
                                             count, passedOver))
                            : qs(fillMessage(ctx_.texts.lookup("General", "Files added"), count));
    };
    setStatus(make());
    statusText_ = make;
}

// Takes everything queued so far. When the folder box is empty and the first entry has a folder,
// that folder becomes the automatic output folder, so a first drop of "/pics/a.tga" sends output
// to "/pics/". Rows are appended in the order they were queued.
void MainWindow::drainAdmitted() {
    std::vector<AdmitQueue::Admitted> batch = admitted_.take();
    if (batch.empty()) return;
    if (folderBox_->currentText().isEmpty() && !batch.front().outputFolder.empty()) {
        autoFolder_ = withTrailingSlash(batch.front().outputFolder);
        ctx_.run.outputFolder = autoFolder_;
        refillOutputFolderBox();
    }
    std::vector<std::string> rows;
    rows.reserve(batch.size());
    for (AdmitQueue::Admitted& a : batch)
        rows.push_back(std::move(a.path));
    model_->appendRows(std::move(rows));
}

void MainWindow::showSamples(const std::vector<std::string>& rows, const std::string& outputFolder) {
    model_->appendRows(rows);
    // With more than five rows, the sixth row is scrolled into view.
    if (model_->rowCount() > 5) fileList_->scrollTo(model_->index(5, 0));
    folderBox_->addItem(images_.menuIcon("FavFolder"), QString::fromStdString(outputFolder));
    folderBox_->setCurrentIndex(folderBox_->count() - 1);
    ctx_.run.outputFolder = outputFolder;
    formatBox_->setFocus();
    folderBox_->setFocus();
    // Of these focus calls, the last one wins, so the convert button ends up with the focus.
    convertButton_->setFocus();
}

// Returns the selected rows in ascending order; the deletion and copy code rely on this.
std::vector<int> MainWindow::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : fileList_->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// listFocused_ covers the case where the focus has moved into a menu opened from the list.
bool MainWindow::fileListHasFocus() const { return listFocused_ || fileList_->hasFocus(); }

void MainWindow::updateEditCommands() {
    for (const Command& c : commandTable())
        if (c.enabled == Enabled::FileListFocus) action(c.id)->setEnabled(fileListHasFocus());
}

// Copies the selected paths in row order; copyText joins them, and when that gives an empty string
// the clipboard is left as it was.
void MainWindow::copyRows() {
    std::vector<std::string> rows;
    for (int r : selectedRows())
        rows.push_back(model_->paths()[std::size_t(r)]);
    const std::string joined = copyText(rows);
    if (joined.empty()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(joined));
}

void MainWindow::deleteRows() {
    const int before = model_->rowCount();
    if (before == 0) return;
    const std::vector<int> rows = selectedRows();
    // The row to select next is computed from the row count before anything is removed.
    const int next = rowAfterDelete(rows, before);
    std::vector<std::string> paths;
    // The paths are collected before the removal, while the row numbers still point at them.
    for (int r : rows)
        paths.push_back(model_->paths()[std::size_t(r)]);
    // Rows leave both the input set and the model, so the two stay in step.
    ctx_.inputs.remove(paths);
    model_->removeRowsAt(rows);
    if (next < 0) return;
    const QModelIndex index = model_->index(next, 0);
    fileList_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    fileList_->scrollTo(index);
}

void MainWindow::selectAllRows() {
    // The selection is cleared first, so selectAll starts from nothing.
    fileList_->clearSelection();
    fileList_->selectAll();
}

void MainWindow::openInputChooser() {
    InputChooser chooser(this, ctx_.texts, images_);
    chooser.exec();
    if (chooser.choice() == InputChooser::Choice::Files)
        selectInputFiles();
    else if (chooser.choice() == InputChooser::Choice::Folder)
        selectInputFolder();
}

bool MainWindow::selectInputFiles() {
    const QStringList chosen = desktop_.chooseFiles(this, text("Dialog", "Select Input Files"),
                                                    QString::fromStdString(ctx_.run.inputPath),
                                                    qtFilter(inputFileFilters(ctx_.texts)));
    // A cancelled choice also forgets the remembered input path and reports false.
    if (chosen.isEmpty()) {
        ctx_.run.inputPath.clear();
        return false;
    }
    // Draining before the count keeps rows queued earlier out of this pick's total.
    drainAdmitted();
    const int before = model_->rowCount();
    bool added = false;
    for (const QString& file : chosen) {
        added = ctx_.inputs.addInputFile(file.toStdString(), ctx_.run) || added;
        // Lets the window repaint for up to 2 ms between files without handling the user's input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 2);
    }
    // Draining again after the loop makes the count include every file added by this pick.
    drainAdmitted();
    reportAdded(model_->rowCount() - before, 0);
    ctx_.run.inputPath.clear();
    applyLayout();
    return added;
}

bool MainWindow::selectInputFolder() {
    std::string start = ctx_.run.inputFolder;
    // The chooser starts in the last input folder, otherwise in the folder of the last input path.
    if (start.empty() && !ctx_.run.inputPath.empty()) start = folderPart(ctx_.run.inputPath);
    const QString chosen =
        desktop_.chooseFolder(this, text("Dialog", "Select Input Folder"), QString::fromStdString(start));
    // A name that is not an existing folder is refused, as is a cancelled choice.
    if (chosen.isEmpty() || !isFolder(chosen.toStdString())) return false;
    ctx_.run.inputFolder = withTrailingSlash(chosen.toStdString());
    // The results are reset first, so the count shown covers only this folder's import.
    progress_.resetResults();
    importFolderWithProgress(ctx_, access(), progress_);
    drainAdmitted();
    return true;
}

void MainWindow::selectOutputFolder() {
    // The chooser starts in the folder part of the typed text, so "/out/x" gives "/out/"; an empty
    // box starts in the run's output folder instead.
    std::string start = folderPart(folderBox_->currentText().toStdString());
    if (folderBox_->currentText().isEmpty()) start = ctx_.run.outputFolder;
    const QString chosen =
        desktop_.chooseFolder(this, text("Dialog", "Select Output Folder"), QString::fromStdString(start));
    if (!chosen.isEmpty() && isFolder(chosen.toStdString())) {
        // A picked folder joins the recent folders and becomes the output folder before the box is
        // filled again.
        addRecentOutputFolder(chosen.toStdString());
        ctx_.run.outputFolder = chosen.toStdString();
        refillOutputFolderBox();
    }
    applyLayout();
}

void MainWindow::importList() {
    // Draining after the import shows its rows at once instead of at the next tick of the timer.
    importInputFiles(ctx_, access(), progress_);
    drainAdmitted();
}

void MainWindow::exportList() {
    // Draining first gives the task every queued path through access().rows.
    drainAdmitted();
    exportInputFiles(ctx_, access(), progress_);
}

void MainWindow::convert() {
    drainAdmitted();
    runWindowConversion(ctx_, access(), progress_);
}

void MainWindow::findConverter() {
    FindConverterDialog dialog(this, ctx_.texts, desktop_.openUrl);
    dialog.exec();
}

void MainWindow::openManual() { desktop_.openUrl(QUrl::fromLocalFile(manualFile())); }

// The subject line is the display title followed by " Feedback".
void MainWindow::sendFeedback() { desktop_.openUrl(supportMailUrl(displayTitle() + " Feedback")); }

void MainWindow::visitHomepage() { desktop_.openUrl(homePageUrl()); }

void MainWindow::openPreferences() { openPreferencesAt(prefs::Page::General); }

void MainWindow::openOutputFormatOptions() { openPreferencesAt(prefs::Page::Output); }

void MainWindow::openPreferencesAt(prefs::Page page) {
    drainAdmitted();
    PreferencesContext prefs(ctx_);
    prefs.themes = scanThemes(themeFolders());
    if (language_ != nullptr) prefs.languageFolders = language_->folders();
    prefs.configPath = configFile_;
    prefs.choosers = desktop_;
    // The preview shows the first selected row, else the first row, else its own sample.
    const std::vector<int> rows = selectedRows();
    const auto& paths = model_->paths();
    if (!rows.empty())
        prefs.preview.file = paths[std::size_t(rows.front())];
    else if (!paths.empty())
        prefs.preview.file = paths.front();
    if (!paths.empty()) prefs.firstFile = paths.front();
    prefs.startPage = page;
    prefs.formatIcon = images_.menuIcon("New");
    if (const QScreen* screen = this->screen())
        prefs.desktop = {screen->availableGeometry().width(), screen->availableGeometry().height()};
    // The changes are applied only when the dialog returns a result.
    if (const auto result = showPreferences(this, std::move(prefs))) applyPreferences(result->reload);
}

void MainWindow::saveProfile() { saveSettingsAsProfile(ctx_, access()); }

void MainWindow::loadProfile() {
    // Kept at once, as the Preferences window keeps its changes.
    if (loadProfileIntoSettings(ctx_, access()) && !configFile_.empty())
        saveConfig(ctx_.settings, configFile_);
}

void MainWindow::checkForUpdates() {
#if QUORLIN_UPDATE_CHECK
    // In a build without the update check, this does nothing.
    UpdateCheckOptions options;
    options.openUrl = desktop_.openUrl;
    checkForUpdatesInteractive(this, ctx_.texts, options);
#endif
}

void MainWindow::applyPreferences(ThemeReload reload) {
    // Preferences and the progress windows are modal, so no task is under way here; and workers
    // never read the texts, so the table may be loaded again at once.
    const bool newTexts = language_ != nullptr && language_->show(ctx_.settings.language);
    if (reload != ThemeReload::None) {
        // A theme change reloads every image set; any other reload only reloads the toolbar icons.
        const unsigned sets = reload == ThemeReload::Theme ? kAllImageSets : kToolbarIcons;
        images_.load(ctx_.settings.uiTheme, scanThemes(themeFolders()), sets,
                     toolbarIconSize(ctx_.settings.uiSize));
        reapplyImages();
    }
    fillFormatBox();
    // The folder box is refilled when its entry count differs from the number of recent folders
    // that are set.
    if (folderBox_->count() != ctx_.settings.outFoldersNumber) refillOutputFolderBox();
    // applyTexts runs only when a language was actually loaded.
    if (newTexts) applyTexts();
    applyLayout();
}

// Puts the newly loaded pictures on every action, rebuilds the toolbar because its actions hold
// copies of the old icons, and sets the button and folder icons again.
void MainWindow::reapplyImages() {
    for (const Command& c : commandTable())
        if (QAction* a = action(c.id)) a->setIcon(images_.menuIcon(c.icon));
    removeToolBar(toolbar_);
    delete toolbar_;
    buildToolbars();
    convertButton_->setIcon(images_.button("Convert"));
    for (int i = 0; i < folderBox_->count(); ++i)
        folderBox_->setItemIcon(i, images_.menuIcon("FavFolder"));
}

void MainWindow::openAbout() {
    AboutDialog dialog(this, ctx_.texts, images_, desktop_.openUrl);
    dialog.exec();
}

// Takes dropped and handed-over paths, including those from the instance listener. Above 200
// paths, the whole batch goes to a task with a progress window, which returns the count of paths
// passed over. Otherwise each folder is imported with a progress window, each path with an input
// name is added, and every other path counts as not Targa. The status line reports only when at
// least one path was given.
void MainWindow::addPaths(std::vector<std::string> paths) {
    // One count for the whole drop, however many folders it holds.
    progress_.resetResults();
    drainAdmitted();
    const int before = model_->rowCount();
    const bool any = !paths.empty();
    int notTarga = 0;
    if (paths.size() > kPathsAdmittedAtOnce) {
        // Not even a stat call on this thread: thousands of them, or one on a hung file system,
        // would hold back keys and close requests.
        notTarga = importPathsWithProgress(ctx_, access(), progress_, std::move(paths));
        drainAdmitted();
    } else {
        for (const std::string& path : paths) {
            if (isFolder(path)) {
                ctx_.run.inputFolder = withTrailingSlash(path);
                importFolderWithProgress(ctx_, access(), progress_);
                // Draining after each folder keeps the rows in order and lets the next folder's
                // automatic output folder see the box as already filled.
                drainAdmitted();
            } else if (hasInputName(path)) {
                ctx_.inputs.addInputFile(path, ctx_.run);
            } else {
                ++notTarga;
            }
        }
        drainAdmitted();
    }
    if (any) reportAdded(model_->rowCount() - before, notTarga);
}

// Only file URLs with no host or with "localhost" are taken, as raw bytes; every other URL is
// listed by its display text.
void MainWindow::dropUrls(const QList<QUrl>& urls) {
    std::vector<std::string> local;
    QStringList refused;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && (url.host().isEmpty() || url.host() == QStringLiteral("localhost")))
            local.push_back(localFileBytes(url));
        else
            refused << url.toDisplayString();
    }
    const bool anyLocal = !local.empty();
    // Called even with no local paths, in which case addPaths reports nothing.
    addPaths(std::move(local));
    // The count of what came in stays in front of the addresses that were not taken.
    if (!refused.isEmpty())
        setStatus((anyLocal ? statusText() + QStringLiteral("; ") : QString()) +
                  qs(fillMessage(ctx_.texts.lookup("Msg", "Not a local file"),
                                 refused.join(QStringLiteral(", ")).toStdString())));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted; the URLs are checked when they are dropped.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    // Imports open progress windows: leave the drop handler before they run.
    const QList<QUrl> urls = event->mimeData()->urls();
    // The URLs are copied into the lambda, because the drag's mime data does not outlive the
    // event.
    QTimer::singleShot(0, this, [this, urls] { dropUrls(urls); });
}

// A double click on the list is consumed and opens the chooser once the event has been handled. A
// resize of the panel applies the layout and still passes the event on. Return or Enter on a
// watched button clicks it visibly and is consumed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (fileList_ != nullptr && watched == fileList_->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        QTimer::singleShot(0, this, [this] { openInputChooser(); });
        return true;
    }
    if (watched == centralWidget() && event->type() == QEvent::Resize) applyLayout();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->animateClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::recordGeometry(Settings& s) const {
    // A minimized window records nothing; a maximized one records only the flag, keeping the last
    // normal size and place.
    if (isMinimized()) return;
    if (isMaximized()) {
        s.isMaximized = 1;
        return;
    }
    s.isMaximized = 0;
    s.width = width();
    s.height = height();
    s.x = x();
    s.y = y();
}

// Builds the callbacks through which the tasks reach the window; every one captures this, so they
// are valid only while the window exists.
MainWindowAccess MainWindow::access() {
    MainWindowAccess a;
    a.window = this;
    a.setStatus = [this](const QString& t) { setStatus(t); };
    a.rows = [this] { return model_->paths(); };
    a.outputFolderText = [this] { return folderBox_->currentText(); };
    a.conversionTypeIndex = [this] {
        // Returns the list index stored in the item's data, not the box row, or -1 when nothing is
        // selected.
        return formatBox_->currentIndex() < 0 ? -1 : formatBox_->currentData().toInt();
    };
    a.addRecentOutputFolder = [this](const std::string& folder) {
        // A run in the automatic folder leaves the recent folders as the user made them.
        if (withTrailingSlash(folder) != autoFolder_) addRecentOutputFolder(folder);
        refillOutputFolderBox();
    };
    a.desktop = desktop_;
    a.showOutcomes = [this](const std::vector<FileReport>& report) { model_->setOutcomes(report); };
    a.removePaths = [this](std::span<const std::string> paths) {
        // The set holds views into the given strings, which live for the length of this call; each
        // model row whose path is in the set is removed from both the input set and the model.
        const std::unordered_set<std::string_view> gone(paths.begin(), paths.end());
        std::vector<int> rows;
        for (std::size_t r = 0; r < model_->paths().size(); ++r)
            if (gone.contains(model_->paths()[r])) rows.push_back(int(r));
        ctx_.inputs.remove(paths);
        model_->removeRowsAt(rows);
    };
    return a;
}

} // namespace quorlin::gui
