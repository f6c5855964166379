/*
 * Builds the preferences dialog from the binding table and moves values between its controls and
 * Settings. Each offered binding becomes a Row in a container: a page, or a panel on a page,
 * either of which may scroll. Rows are indexed by group and key so binders, rules and callers can
 * find them. Controls are filled from copy, a snapshot of the live settings. Every change reruns
 * the show and enable rules, the mask example and the preview, except while load runs. OK and
 * Defaults write the live settings, save the config and record the outcome before closing.
 */
#include "gui/prefs/preferences.h"

#include "gui/prefs/mask_help.h"
#include "gui/prefs/preferences_bindings.h"
#include "gui/prefs/preferences_controls.h"
#include "i18n/languages.h"
#include "persist/config.h"
#include "quorlin_config.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <map>

namespace quorlin::gui {
namespace {

using prefs::Binding;
using prefs::Page;
using prefs::Panel;
using prefs::Row;

// Uses the view's length, so the text need not end in a null character.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string str(const QString& text) { return text.toStdString(); }

// The window's layout, in device-independent pixels. The rows' label column (kRowLayout) and the
// buttons are as wide as the longest texts of the shipped languages ask ("Predeterminados").
struct Layout {
    QSize window{660, 350};
    QRect pageList{10, 10, 120, 295};
    QRect headerPanel{140, 10, 510, 30};
    QRect header{150, 17, 390, 20};
    int headerPointSize = 10;
    QRect page{140, 50, 510, 255}; // a page, on the window
    QRect panel{0, 40, 510, 215};  // a panel, below its page's first row
    int scrolledWidth = 480;       // the rows' width inside a scroll area
    int scrollStep = 10;
    QRect button{0, 315, 110, 25};            // a button below the pages, at its left edge
    // Cancel at 540 plus its width of 110 ends at 650, ten pixels short of the 660-pixel window.
    int buttonLefts[4] = {10, 130, 420, 540}; // Defaults, Preview, OK, Cancel
};
const Layout kLayout;

// A place rows go: a page or a panel of a page.
struct Container {
    QWidget* inner = nullptr; // the rows' parent
    QWidget* outer = nullptr; // what is shown and hidden
    // Rows placed so far, plus the room the mask help takes; addRow reads it to place the next
    // row.
    int rows = 0;
};

using ContainerId = std::tuple<Page, Panel, std::string_view>;

// A box for rows at geometry on parent; one that scrolls when its rows are scrollHeight high.
Container newContainer(QWidget* parent, const QRect& geometry, int scrollHeight) {
    // 0 means the rows fit, so no scroll area is made and inner and outer are the same widget.
    if (scrollHeight == 0) {
        auto* panel = new QWidget(parent);
        panel->setGeometry(geometry);
        return {panel, panel, 0};
    }
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setGeometry(geometry);
    // Made without a parent; setWidget makes the scroll area its owner.
    auto* inner = new QWidget;
    // The fixed height sets how far the area can scroll: scrollHeight minus the area's visible
    // height.
    inner->setFixedSize(kLayout.scrolledWidth, scrollHeight);
    area->setWidget(inner);
    area->verticalScrollBar()->setSingleStep(kLayout.scrollStep);
    return {inner, area, 0};
}

// The row the mask help goes below.
constexpr std::pair<std::string_view, std::string_view> kMaskRow{"Advanced", "Filename Mask"};

// A wheel turned over a list, slider or spin box without the focus is passed on to the widgets
// around it, so that the page scrolls and the value stays.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

    // Watches the widget when it is one whose value the wheel changes; such a widget takes the
    // focus by click and Tab only, never by the wheel.
    void guard(QWidget* w) {
        if (qobject_cast<QComboBox*>(w) == nullptr && qobject_cast<QAbstractSlider*>(w) == nullptr &&
            qobject_cast<QAbstractSpinBox*>(w) == nullptr)
            return;
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only wheel events are handled here; every other event goes through.
        if (event->type() != QEvent::Wheel) return false;
        const auto* w = static_cast<QWidget*>(watched);
        // A focused control takes the wheel as usual and changes its value.
        if (w->hasFocus()) return false;
        // Ignored and filtered: the application hands it on to the parent widgets.
        event->ignore();
        return true;
    }
};

} // namespace

bool rowOffered(const prefs::Binding& b) {
    // When QUORLIN_UPDATE_CHECK is 0, the General/Update Range row is left off the dialog; every
    // other binding is offered.
    return QUORLIN_UPDATE_CHECK != 0 || !(b.group == "General" && b.key == "Update Range");
}

namespace {

// Rows of a page that has panels, after its first row: they sit below the panels, which give up
// their height to them.
int rowsBelowPanels(Page page) {
    int pageRows = 0;
    bool panels = false;
    // Only offered rows count, so a row left off takes no room.
    for (const prefs::Binding& b : prefs::bindings()) {
        if (b.page != page || !rowOffered(b)) continue;
        if (b.panel == Panel::None)
            ++pageRows;
        else
            panels = true;
    }
    // The first page row stays above the panels. A page with 4 rows of its own and panels has 3
    // rows below them, and a page without panels has 0.
    return panels ? std::max(pageRows - 1, 0) : 0;
}

QRect panelGeometry(Page page) {
    // Panels shrink from the bottom by one row pitch per row below them, so those rows still fit
    // on the page.
    return kLayout.panel.adjusted(0, 0, 0, -prefs::kRowLayout.pitch * rowsBelowPanels(page));
}

} // namespace

struct PreferencesDialog::Impl {
    PreferencesContext ctx;
    Settings copy; // what the controls were filled from; OK stores into it
    // Binds the controls to copy for their values and to the live settings as record.
    prefs::ControlContext controls;
    QListWidget* pages = nullptr;
    QLabel* header = nullptr;
    std::array<QWidget*, prefs::kPageCount> pageWidgets{};
    std::map<ContainerId, Container> containers;
    std::vector<Row> rows;
    // Maps group and key to an index in rows; the indices stay valid as rows grows.
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> byKey;
    PreviewWindow* preview = nullptr;
    WheelGuard* wheelGuard = nullptr;
    prefs::MaskHelp maskHelp;
    bool loading = false;

    // ctx, copy and controls are declared in that order, so copy exists before controls binds to
    // it. find's lambda reaches rows only when it is called, after build has begun.
    Impl(PreferencesContext c, PreferencesDialog* dialog)
        : ctx(std::move(c)),
          copy(ctx.settings), controls{.texts = ctx.texts,
                                       .values = copy,
                                       .record = ctx.settings,
                                       .themes = ctx.themes,
                                       .languageFolders = ctx.languageFolders,
                                       .formatIcon = ctx.formatIcon,
                                       .choosers = ctx.choosers,
                                       .window = dialog,
                                       .changed = [dialog] { dialog->controlsChanged(); },
                                       .find = [this](std::string_view group,
                                                      std::string_view key) { return find(group, key); }} {}

    std::optional<std::size_t> rowIndex(std::string_view group, std::string_view key) const {
        const auto it = byKey.find({group, key});
        return it == byKey.end() ? std::nullopt : std::optional(it->second);
    }
    // Returns a pointer into rows, which stays valid only until the next row is added.
    Row* find(std::string_view group, std::string_view key) {
        const auto i = rowIndex(group, key);
        return i ? &rows[*i] : nullptr;
    }
    const Row* find(std::string_view group, std::string_view key) const {
        const auto i = rowIndex(group, key);
        return i ? &rows[*i] : nullptr;
    }

    // A check box's 0 or 1, a list's chosen index; -1 for anything else.
    int valueOf(std::string_view group, std::string_view key) const {
        const Row* r = find(group, key);
        if (r == nullptr) return -1;
        if (auto* check = qobject_cast<QCheckBox*>(r->main)) return check->isChecked() ? 1 : 0;
        if (auto* list = qobject_cast<QComboBox*>(r->main)) return list->currentIndex();
        return -1;
    }

    // The entry data of a group's Format or Theme list; "" when none is chosen.
    std::string chosenData(std::string_view group, std::string_view key) const {
        const Row* r = find(group, key);
        auto* list = r != nullptr ? qobject_cast<QComboBox*>(r->main) : nullptr;
        if (list == nullptr || list->currentIndex() < 0) return {};
        return str(list->currentData().toString());
    }

    ThemeReload reloadFor(const std::string& theme, int iconSize) const {
        // The theme is checked first, so a changed theme and a changed size together report Theme.
        // The values compared come from the controls, not from copy.
        if (chosenData("Interface", "UI Theme") != theme) return ThemeReload::Theme;
        if (valueOf("Interface", "UI Size") != iconSize) return ThemeReload::IconSize;
        return ThemeReload::None;
    }

    Container& container(QWidget* owner, Page page, Panel panel, std::string_view format);
    void build(PreferencesDialog* dialog);
    void addRow(PreferencesDialog* dialog, const Binding& b);
    void load();
    void store(Settings& s) const;
    void applyRules();
    // Stores the controls into a copy of copy, so the example follows edits that aren't saved yet.
    void showMaskExample() const {
        if (maskHelp.example == nullptr) return;
        Settings s = copy;
        store(s);
        prefs::showFirstFileName(maskHelp, ctx.texts, s, ctx.run, ctx.firstFile);
    }
};

Container& PreferencesDialog::Impl::container(QWidget* owner, Page page, Panel panel,
                                              std::string_view format) {
    // Only panels are told apart by format; pages always use an empty one, so each page has
    // exactly one container.
    const ContainerId id{page, panel, panel == Panel::None ? std::string_view() : format};
    if (auto it = containers.find(id); it != containers.end()) return it->second;
    Container c;
    if (panel == Panel::None) {
        c = newContainer(owner, kLayout.page, prefs::pageInfo(page).scrollHeight);
        // Recorded so the page list can show and hide the page.
        pageWidgets[static_cast<std::size_t>(page)] = c.outer;
    } else {
        // A panel lives on its page, which is made first.
        QWidget* onPage = container(owner, page, Panel::None, {}).inner;
        c = newContainer(onPage, panelGeometry(page), prefs::panelInfo(panel).scrollHeight);
    }
    // Names follow "panel:page:panel:format", with each enum written as its number, so containers
    // can be found by name.
    c.outer->setObjectName(QStringLiteral("panel:%1:%2:%3")
                               .arg(static_cast<int>(page))
                               .arg(static_cast<int>(panel))
                               .arg(qs(std::get<2>(id))));
    // Emplaced after the recursive call, which may add the page first; std::map keeps earlier
    // references valid.
    return containers.emplace(id, c).first->second;
}

void PreferencesDialog::Impl::build(PreferencesDialog* dialog) {
    dialog->setWindowTitle(qs(ctx.texts.lookup("Preferences", "Title")));
    dialog->setFixedSize(kLayout.window);

    pages = new QListWidget(dialog);
    pages->setObjectName("pageList");
    pages->setGeometry(kLayout.pageList);
    for (const prefs::PageInfo& p : prefs::pages())
        pages->addItem(controls.text(p.title));
    // The window title without its dots names the list for accessibility.
    pages->setAccessibleName(dialog->windowTitle().remove('.'));

    auto* headerPanel = new QFrame(dialog);
    headerPanel->setGeometry(kLayout.headerPanel);
    headerPanel->setFrameShape(QFrame::Box);
    // The header stands out as the palette's text field does: white and black on a light palette,
    // the dark palette's own colours on a dark one.
    headerPanel->setObjectName("headerPanel");
    headerPanel->setAutoFillBackground(true);
    headerPanel->setBackgroundRole(QPalette::Base);
    headerPanel->setForegroundRole(QPalette::Text);
    header = new QLabel(dialog);
    header->setObjectName("header");
    header->setGeometry(kLayout.header);
    QFont bold = header->font();
    bold.setPointSize(kLayout.headerPointSize);
    bold.setBold(true);
    header->setFont(bold);
    header->setForegroundRole(QPalette::Text);

    // Made before the rows, because addRow guards each row's widgets.
    wheelGuard = new WheelGuard(dialog);
    for (const Binding& b : prefs::bindings())
        if (rowOffered(b)) addRow(dialog, b);
}

void PreferencesDialog::Impl::addRow(PreferencesDialog* dialog, const Binding& b) {
    Container& c = container(dialog, b.page, b.panel, b.format);
    // The count is bumped before the check below, so c.rows > 1 means the page's second row
    // onward.
    int top = prefs::kRowLayout.firstTop + prefs::kRowLayout.pitch * c.rows++;
    if (b.panel == Panel::None && c.rows > 1 && rowsBelowPanels(b.page) > 0)
        top = panelGeometry(b.page).bottom() + 1 + prefs::kRowLayout.pitch * (c.rows - 2);
    const std::size_t index = rows.size();
    rows.push_back(prefs::buildRow(b, c.inner, top, controls));
    // emplace keeps the first index if the same group and key come twice.
    byKey.emplace(std::make_pair(b.group, b.key), index);
    for (QWidget* w : rows.back().widgets())
        wheelGuard->guard(w);
    if (std::make_pair(b.group, b.key) == kMaskRow) {
        // The mask row's main control is taken as a QLineEdit. The help goes below it, and c.rows
        // grows by kMaskHelpRows so later rows land under the help.
        maskHelp = prefs::buildMaskHelp(static_cast<QLineEdit*>(rows.back().main), c.inner, top, ctx.texts);
        c.rows += prefs::kMaskHelpRows;
    }

    const prefs::Binder& binder = prefs::binderFor(b.control);
    // Only controls whose binder has a chooser get a click handler.
    if (binder.choose == nullptr) return;
    const Row& r = rows.back();
    // Uses the row's separate choose button if it has one; otherwise the main control itself is
    // the button.
    auto* button = r.choose != nullptr ? r.choose : static_cast<QAbstractButton*>(r.main);
    QObject::connect(button, &QAbstractButton::clicked, dialog,
                     [this, index, choose = binder.choose] { choose(rows[index], controls); });
}

void PreferencesDialog::Impl::load() {
    // While loading is set, controlsChanged returns at once, so filling each control doesn't rerun
    // the rules, example or preview; they run once at the end.
    loading = true;
    for (Row& r : rows)
        prefs::binderFor(r.binding->control).load(r, controls);
    loading = false;
    applyRules();
    showMaskExample();
}

void PreferencesDialog::Impl::store(Settings& s) const {
    for (const Row& r : rows)
        prefs::binderFor(r.binding->control).store(r, s);
    // Derived from the other stored values, not read from a control.
    s.doColorCorrection = prefs::needsColourCorrection(s) ? 1 : 0;
}

void PreferencesDialog::Impl::applyRules() {
    const auto holds = [this](const prefs::When& w) { return prefs::holds(w, valueOf(w.group, w.key)); };
    // Only panels have visibility rules here; page containers are skipped.
    for (auto& [id, c] : containers) {
        const auto& [page, panel, format] = id;
        if (panel == Panel::None) continue;
        const prefs::PanelInfo& info = prefs::panelInfo(panel);
        // A panel tied to a format list shows only while that group's Format list has its format
        // chosen. Other panels follow their shownWhen condition.
        c.outer->setVisible(info.formatOf.empty() ? holds(info.shownWhen)
                                                  : format == chosenData(info.formatOf, "Format"));
    }
    for (const Row& r : rows) {
        const Binding& b = *r.binding;
        // An empty key means the row has no such rule, and its widgets keep their state.
        if (!b.enabledWhen.key.empty()) {
            const bool on = holds(b.enabledWhen);
            for (QWidget* w : r.widgets())
                w->setEnabled(on);
        }
        if (!b.shownWhen.key.empty()) {
            const bool on = holds(b.shownWhen);
            for (QWidget* w : r.widgets())
                w->setVisible(on);
        }
    }
}

PreferencesDialog::PreferencesDialog(QWidget* parent, PreferencesContext ctx)
    : QDialog(parent), impl_(std::make_unique<Impl>(std::move(ctx), this)) {
    setObjectName("preferencesWindow");
    impl_->build(this);

    auto button = [&](const QString& text, const char* name, int column) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(kLayout.button.translated(kLayout.buttonLefts[column], 0));
        // Not auto-default, so Enter triggers only OK.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* defaults = button(impl_->controls.dialogText("Defaults"), "defaultsButton", 0);
    QPushButton* preview = button(qs(impl_->ctx.texts.lookup("Preview", "Button")), "previewButton", 1);
    QPushButton* okButton = button(impl_->controls.dialogText("OK"), "okButton", 2);
    QPushButton* cancel = button(impl_->controls.dialogText("Cancel"), "cancelButton", 3);
    okButton->setDefault(true);
    connect(defaults, &QPushButton::clicked, this, &PreferencesDialog::askDefaults);
    connect(preview, &QPushButton::clicked, this, &PreferencesDialog::openPreview);
    connect(okButton, &QPushButton::clicked, this, &PreferencesDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(impl_->pages, &QListWidget::currentRowChanged, this, [this](int page) {
        // Shows only the chosen page, using the list row as the page index.
        for (int i = 0; i < prefs::kPageCount; ++i)
            impl_->pageWidgets[static_cast<std::size_t>(i)]->setVisible(i == page);
        // The row is -1 when the list has no current row; the header then keeps its text.
        if (page >= 0) impl_->header->setText(impl_->pages->item(page)->text());
    });

    // Controls are filled while every page is still hidden; setCurrentRow then shows just the
    // start page through the handler above.
    impl_->load();
    for (QWidget* page : impl_->pageWidgets)
        page->hide();
    // A start page out of range falls to the first or last page.
    const int start = std::clamp(static_cast<int>(impl_->ctx.startPage), 0, prefs::kPageCount - 1);
    impl_->pages->setCurrentRow(start);
    impl_->pages->setFocus();
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::controlsChanged() {
    if (impl_->loading) return;
    impl_->applyRules();
    impl_->showMaskExample();
    // An open preview is only told to update; controlsChanged hands it no values.
    if (impl_->preview != nullptr) impl_->preview->scheduleUpdate();
}

Settings PreferencesDialog::controlValues() const {
    // Unlike ok, this leaves the live settings untouched.
    Settings s = impl_->copy;
    impl_->store(s);
    return s;
}

PreviewWindow* PreferencesDialog::previewWindow() const { return impl_->preview; }

void PreferencesDialog::openPreview() {
    // Made on first use and reused afterwards; its callback returns controlValues at the moment it
    // is called.
    if (impl_->preview == nullptr)
        impl_->preview =
            new PreviewWindow(this, impl_->ctx.texts, impl_->ctx.preview, [this] { return controlValues(); });
    impl_->preview->show();
    // Kept above this window, never buried under it.
    if (QWindow* own = windowHandle(); own != nullptr && impl_->preview->windowHandle() != nullptr)
        impl_->preview->windowHandle()->setTransientParent(own);
    impl_->preview->raise();
}

QWidget* PreferencesDialog::control(std::string_view group, std::string_view key) const {
    const Row* r = impl_->find(group, key);
    return r != nullptr ? r->main : nullptr;
}

int PreferencesDialog::currentPage() const { return impl_->pages->currentRow(); }

void PreferencesDialog::ok() {
    Settings& live = impl_->ctx.settings;
    // Starts from copy, so settings without a row keep the values the dialog opened with.
    Settings result = impl_->copy;
    // Computed before live is overwritten, so it compares the old theme and size with the
    // controls' values.
    const ThemeReload reload = impl_->reloadFor(live.uiTheme, live.uiSize);
    impl_->store(result);
    live = result;
    // The first member is false here and true in askDefaults, and saveConfig's result is recorded
    // rather than acted on here.
    outcome_ = PreferencesResult{false, reload, saveConfig(live, impl_->ctx.configPath)};
    accept();
}

void PreferencesDialog::askDefaults() {
    QMessageBox box(QMessageBox::Question, qs(impl_->ctx.texts.lookup("Msg", "Reset to Defaults")),
                    qs(impl_->ctx.texts.lookup("Msg", "Ask reset to defaults")),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("resetQuestion");
    // Any answer but Yes returns and leaves the dialog open and unchanged.
    if (box.exec() != QMessageBox::Yes) return;
    Settings& live = impl_->ctx.settings;
    // Resets the live settings directly; the controls aren't refilled, since the dialog closes
    // right after.
    resetToDefaults(live, false, impl_->ctx.desktop);
    // The default language is the one a first start chooses: the locale's, when it is installed.
    live.language = startLanguage(nullptr, environmentLocale(), impl_->ctx.languageFolders);
    // Compares the reset theme and size with the values the controls hold.
    const ThemeReload reload = impl_->reloadFor(live.uiTheme, live.uiSize);
    outcome_ = PreferencesResult{true, reload, saveConfig(live, impl_->ctx.configPath)};
    accept();
}

std::optional<PreferencesResult> showPreferences(QWidget* parent, PreferencesContext ctx) {
    PreferencesDialog dialog(parent, std::move(ctx));
    // Modal; ok and askDefaults are the paths in this dialog that set the outcome before closing
    // it.
    dialog.exec();
    return dialog.outcome();
}

} // namespace quorlin::gui
