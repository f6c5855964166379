#include "gui/prefs/preferences.h"

#include "gui/prefs/preferences_bindings.h"
#include "persist/config.h"
#include "quorlin_config.h"
#include "settings/formats.h"
#include "settings/text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace quorlin::gui {
namespace {

using prefs::Binding;
using prefs::Control;
using prefs::Panel;
using prefs::Scale;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string str(const QString& text) { return text.toStdString(); }

// An integer spin box whose typed text is held to its range at once: 150 in 1..100 reads 100.
class IntSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    QValidator::State validate(QString& input, int& pos) const override {
        const QString t = input.trimmed();
        if (t.isEmpty() || (t == "-" && minimum() < 0)) return QValidator::Intermediate;
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok) return QValidator::Invalid;
        if (v < minimum() || v > maximum()) {
            input = QString::number(std::clamp<qlonglong>(v, minimum(), maximum()));
            pos = static_cast<int>(input.size());
        }
        return QValidator::Acceptable;
    }
};

// The gamma spin box: two decimals; a typed number is taken in hundredths, rounded and held to
// 0.01..9.99 when the text is interpreted (Enter, leaving the box), so 0.004 reads 0.01.
class GammaSpin : public QDoubleSpinBox {
public:
    explicit GammaSpin(QWidget* parent) : QDoubleSpinBox(parent) {
        setDecimals(2);
        setRange(0.01, 9.99);
        setSingleStep(0.01);
    }

    QValidator::State validate(QString& input, int&) const override {
        static const QRegularExpression kNumber(QStringLiteral("^\\s*\\d*([.]\\d*)?\\s*$"));
        if (!kNumber.match(input).hasMatch()) return QValidator::Invalid;
        const std::optional<int> h = prefs::gammaHundredths(str(input));
        if (!h) return QValidator::Intermediate;
        return textFromValue(*h / 100.0) == input.trimmed() ? QValidator::Acceptable
                                                            : QValidator::Intermediate;
    }
    void fixup(QString& input) const override {
        if (const std::optional<int> h = prefs::gammaHundredths(str(input)))
            input = textFromValue(*h / 100.0);
    }
    double valueFromText(const QString& text) const override {
        return prefs::gammaHundredths(str(text)).value_or(100) / 100.0;
    }
    QString textFromValue(double value) const override { return QString::asprintf("%.2f", value); }
};

QIcon swatch(prefs::Rgb c, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(c.r, c.g, c.b));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

// The widgets of one row; only those of its control kind are set.
struct Row {
    const Binding* binding = nullptr;
    QLabel* label = nullptr;
    QWidget* main = nullptr;
    QSpinBox* spin = nullptr;
    GammaSpin* gamma = nullptr;
    QComboBox* unit = nullptr;
    QToolButton* choose = nullptr;
    QLineEdit* hex = nullptr;
    std::vector<int> bpp; // Bpp lists: the numbers after "Auto"

    std::vector<QWidget*> widgets() const {
        std::vector<QWidget*> all;
        for (QWidget* w :
             {static_cast<QWidget*>(label), main, static_cast<QWidget*>(spin), static_cast<QWidget*>(gamma),
              static_cast<QWidget*>(unit), static_cast<QWidget*>(choose), static_cast<QWidget*>(hex)})
            if (w != nullptr) all.push_back(w);
        return all;
    }
};

// A place rows go: a page or a panel of a page.
struct Container {
    QWidget* inner = nullptr; // the rows' parent
    QWidget* outer = nullptr; // what is shown and hidden
    int rows = 0;
};

} // namespace

bool rowOffered(const prefs::Binding& b) {
    return QUORLIN_UPDATE_CHECK != 0 || !(b.group == "General" && b.key == "Update Range");
}

PreferencesChoosers standardChoosers() {
    PreferencesChoosers c;
    c.colour = [](QWidget* parent, QColor initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, parent);
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    };
    c.font = [](QWidget* parent, QFont initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
        if (!ok) return std::nullopt;
        return chosen;
    };
    c.file = [](QWidget* parent, const QString& title, const QString& start,
                const QString& filters) -> std::optional<QString> {
        const QString chosen = QFileDialog::getOpenFileName(parent, title, start, filters);
        if (chosen.isEmpty()) return std::nullopt;
        return chosen;
    };
    return c;
}

struct PreferencesDialog::Impl {
    PreferencesContext ctx;
    Settings copy; // what the controls were filled from; OK stores into it
    QListWidget* pages = nullptr;
    QLabel* header = nullptr;
    std::vector<QWidget*> pageWidgets;
    std::map<std::tuple<int, Panel, std::string_view>, Container> containers;
    std::vector<Row> rows;
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> byKey;
    PreviewWindow* preview = nullptr;
    bool loading = false;

    explicit Impl(PreferencesContext c) : ctx(std::move(c)), copy(ctx.settings) {}

    QString text(std::string_view key) const { return qs(ctx.texts.lookup("Preferences", key)); }
    QString dialogText(std::string_view key) const { return qs(ctx.texts.lookup("Dialog", key)); }

    const Row* find(std::string_view group, std::string_view key) const {
        const auto it = byKey.find({group, key});
        return it == byKey.end() ? nullptr : &rows[it->second];
    }

    // A check box's 0 or 1, a list's chosen index; -1 for anything else.
    int valueOf(std::string_view group, std::string_view key) const {
        const Row* r = find(group, key);
        if (r == nullptr) return -1;
        if (auto* check = qobject_cast<QCheckBox*>(r->main)) return check->isChecked() ? 1 : 0;
        if (auto* list = qobject_cast<QComboBox*>(r->main)) return list->currentIndex();
        return -1;
    }

    std::string chosenExtension(std::string_view group) const {
        const Row* r = find(group, "Format");
        auto* list = r != nullptr ? qobject_cast<QComboBox*>(r->main) : nullptr;
        if (list == nullptr || list->currentIndex() < 0) return {};
        return str(list->currentData().toString());
    }

    std::string chosenTheme() const {
        const Row* r = find("Interface", "UI Theme");
        auto* list = qobject_cast<QComboBox*>(r->main);
        return list->currentIndex() < 0 ? std::string() : str(list->currentData().toString());
    }

    ThemeReload reloadFor(const std::string& theme, int iconSize) const {
        const int chosenSize = valueOf("Interface", "UI Size");
        if (chosenTheme() != theme) return ThemeReload::Theme;
        if (chosenSize != iconSize) return ThemeReload::IconSize;
        return ThemeReload::None;
    }

    Container& container(QWidget* owner, const Binding& b);
    void build(PreferencesDialog* dialog);
    void buildRow(PreferencesDialog* dialog, const Binding& b);
    void load();
    void loadRow(Row& r);
    void store(Settings& s) const;
    void storeRow(const Row& r, Settings& s) const;
    void applyRules();
    void chooseColour(Row& r, PreferencesDialog* dialog);
    void chooseHistoryColour(Row& r, PreferencesDialog* dialog);
    void chooseFont(Row& r, PreferencesDialog* dialog);
    void chooseImage(Row& r, PreferencesDialog* dialog);
    void fillHistory(Row& r, const std::string& history, const std::string& selected);
    void appendToHistory(const Row& r, const std::string& entry);
};

Container& PreferencesDialog::Impl::container(QWidget* owner, const Binding& b) {
    const auto id = std::make_tuple(b.page, b.panel, b.format);
    if (auto it = containers.find(id); it != containers.end()) return it->second;
    Container c;
    QWidget* page = b.panel == Panel::Page
                        ? nullptr
                        : containers.at(std::make_tuple(b.page, Panel::Page, std::string_view())).inner;
    int innerHeight = 0;
    switch (b.panel) {
    case Panel::Page: break;
    case Panel::Frame:
    case Panel::WatermarkImage: innerHeight = 310; break;
    case Panel::WatermarkText: innerHeight = 610; break;
    case Panel::InputFormat:
    case Panel::OutputFormat: break;
    }
    if (b.panel == Panel::Page) {
        // Transform is the one page that scrolls.
        if (b.page == 4) {
            auto* area = new QScrollArea(owner);
            area->setFrameShape(QFrame::NoFrame);
            area->setFocusPolicy(Qt::NoFocus);
            area->setGeometry(140, 50, 450, 255);
            auto* inner = new QWidget;
            inner->setFixedSize(420, 375);
            area->setWidget(inner);
            area->verticalScrollBar()->setSingleStep(10);
            c = {inner, area, 0};
        } else {
            auto* panel = new QWidget(owner);
            panel->setGeometry(140, 50, 450, 255);
            c = {panel, panel, 0};
        }
        pageWidgets.push_back(c.outer);
    } else if (innerHeight > 0) {
        auto* area = new QScrollArea(page);
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);
        area->setGeometry(0, 40, 450, 215);
        auto* inner = new QWidget;
        inner->setFixedSize(420, innerHeight);
        area->setWidget(inner);
        area->verticalScrollBar()->setSingleStep(10);
        c = {inner, area, 0};
    } else {
        auto* panel = new QWidget(page);
        panel->setGeometry(0, 40, 450, 215);
        c = {panel, panel, 0};
    }
    c.outer->setObjectName(
        QStringLiteral("panel:%1:%2:%3").arg(b.page).arg(static_cast<int>(b.panel)).arg(qs(b.format)));
    return containers.emplace(id, c).first->second;
}

void PreferencesDialog::Impl::build(PreferencesDialog* dialog) {
    dialog->setWindowTitle(qs(ctx.texts.lookup("Preferences", "Title")));
    dialog->setFixedSize(600, 350);

    pages = new QListWidget(dialog);
    pages->setObjectName("pageList");
    pages->setGeometry(10, 10, 120, 295);
    for (std::string_view name : prefs::pageNames())
        pages->addItem(text(name));
    pages->setAccessibleName(dialog->windowTitle().remove('.'));

    auto* headerPanel = new QFrame(dialog);
    headerPanel->setGeometry(140, 10, 450, 30);
    headerPanel->setFrameShape(QFrame::Box);
    headerPanel->setAutoFillBackground(true);
    QPalette white = headerPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    headerPanel->setPalette(white);
    header = new QLabel(dialog);
    header->setObjectName("header");
    header->setGeometry(150, 17, 330, 20);
    QFont bold = header->font();
    bold.setPointSize(10);
    bold.setBold(true);
    header->setFont(bold);
    header->setPalette(white);

    for (const Binding& b : prefs::bindings())
        if (rowOffered(b)) buildRow(dialog, b);
}

void PreferencesDialog::Impl::buildRow(PreferencesDialog* dialog, const Binding& b) {
    // A panel lives on its page, which is made first.
    if (b.panel != Panel::Page &&
        !containers.contains(std::make_tuple(b.page, Panel::Page, std::string_view())))
        container(dialog, Binding{b.page, Panel::Page, {}, {}, Control::Check, {}, {}});
    Container& c = container(dialog, b);
    QWidget* parent = c.inner;
    const int n = c.rows++;
    const int top = 10 + 30 * n;
    const QString name = qs(b.group) + "/" + qs(b.key);
    QString accessible = text(b.label);
    while (accessible.endsWith(':'))
        accessible.chop(1);

    Row r;
    r.binding = &b;
    r.label = new QLabel(text(b.label), parent);
    r.label->setGeometry(10, 13 + 30 * n, 160, 20);

    const auto list = [&](int width) {
        auto* box = new QComboBox(parent);
        box->setGeometry(170, top, width, 21);
        QObject::connect(box, &QComboBox::currentIndexChanged, dialog, &PreferencesDialog::controlsChanged);
        return box;
    };
    const auto chooseButton = [&] {
        auto* button = new QToolButton(parent);
        button->setText("...");
        button->setGeometry(389, top - 1, 22, 22);
        return button;
    };

    switch (b.control) {
    case Control::Check: {
        auto* check = new QCheckBox(parent);
        check->setGeometry(170, top, 240, 20);
        QObject::connect(check, &QCheckBox::toggled, dialog, &PreferencesDialog::controlsChanged);
        r.main = check;
        break;
    }
    case Control::List:
    case Control::Bpp:
    case Control::Theme:
    case Control::Language:
    case Control::InputFormat:
    case Control::OutputFormat: r.main = list(240); break;
    case Control::Number: {
        auto* edit = new QLineEdit(parent);
        edit->setGeometry(170, top, 160, 20);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?\\d{0,10}"), edit));
        QObject::connect(edit, &QLineEdit::textChanged, dialog, &PreferencesDialog::controlsChanged);
        r.main = edit;
        r.unit = new QComboBox(parent);
        r.unit->setGeometry(340, top, 70, 21);
        if (b.unitKey.empty()) {
            r.unit->addItem(text(b.unit));
        } else {
            for (std::string_view unit : prefs::resizeUnits())
                r.unit->addItem(text(unit));
            QObject::connect(r.unit, &QComboBox::currentIndexChanged, dialog,
                             &PreferencesDialog::controlsChanged);
        }
        break;
    }
    case Control::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setGeometry(170, top, 170, 20);
        slider->setRange(prefs::trackMin(b), prefs::trackMax(b));
        r.main = slider;
        if (b.scale == Scale::Hundredths) {
            r.gamma = new GammaSpin(parent);
            r.gamma->setGeometry(340, top, 70, 20);
            QObject::connect(slider, &QSlider::valueChanged, r.gamma, [spin = r.gamma](int track) {
                const QSignalBlocker block(spin);
                spin->setValue(track / 100.0);
            });
            QObject::connect(r.gamma, &QDoubleSpinBox::valueChanged, slider, [slider](double value) {
                const QSignalBlocker block(slider);
                slider->setValue(static_cast<int>(std::lround(value * 100)));
            });
            QObject::connect(r.gamma, &QDoubleSpinBox::valueChanged, dialog,
                             &PreferencesDialog::controlsChanged);
        } else {
            r.spin = new IntSpin(parent);
            r.spin->setGeometry(340, top, 70, 20);
            r.spin->setRange(b.min, b.max);
            const Scale scale = b.scale;
            QObject::connect(slider, &QSlider::valueChanged, r.spin, [spin = r.spin, scale](int track) {
                const QSignalBlocker block(spin);
                spin->setValue(static_cast<int>(prefs::valueFromTrack(scale, track)));
            });
            QObject::connect(r.spin, &QSpinBox::valueChanged, slider, [slider, scale](int value) {
                const QSignalBlocker block(slider);
                slider->setValue(prefs::trackFromValue(scale, value));
            });
            QObject::connect(r.spin, &QSpinBox::valueChanged, dialog, &PreferencesDialog::controlsChanged);
        }
        QObject::connect(slider, &QSlider::valueChanged, dialog, &PreferencesDialog::controlsChanged);
        break;
    }
    case Control::Colour: {
        auto* button = new QToolButton(parent);
        button->setGeometry(170, top - 1, 44, 22);
        button->setIconSize(QSize(34, 12));
        r.main = button;
        r.hex = new QLineEdit(parent);
        r.hex->setGeometry(220, top, 190, 20);
        r.hex->setReadOnly(true);
        QObject::connect(r.hex, &QLineEdit::textChanged, dialog, &PreferencesDialog::controlsChanged);
        break;
    }
    case Control::History:
    case Control::Font: {
        r.main = list(214);
        r.choose = chooseButton();
        break;
    }
    case Control::Image:
    case Control::Text: {
        auto* edit = new QLineEdit(parent);
        edit->setGeometry(170, top, b.control == Control::Image ? 214 : 240, 20);
        QObject::connect(edit, &QLineEdit::textChanged, dialog, &PreferencesDialog::controlsChanged);
        r.main = edit;
        if (b.control == Control::Image) r.choose = chooseButton();
        break;
    }
    case Control::Date: {
        auto* date = new QDateTimeEdit(parent);
        date->setGeometry(170, top, 240, 21);
        date->setTimeSpec(Qt::UTC);
        date->setDisplayFormat("yyyy/MM/dd HH:mm");
        date->setDateTimeRange(
            QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
            QDateTime::fromSecsSinceEpoch(std::numeric_limits<std::int32_t>::max(), Qt::UTC));
        QObject::connect(date, &QDateTimeEdit::dateTimeChanged, dialog, &PreferencesDialog::controlsChanged);
        r.main = date;
        break;
    }
    }

    r.label->setBuddy(r.main);
    r.main->setObjectName(name);
    if (r.spin != nullptr) r.spin->setObjectName(name + "#spin");
    if (r.gamma != nullptr) r.gamma->setObjectName(name + "#spin");
    if (r.unit != nullptr) r.unit->setObjectName(name + "#unit");
    if (r.hex != nullptr) r.hex->setObjectName(name + "#hex");
    if (r.choose != nullptr) r.choose->setObjectName(name + "#choose");
    for (QWidget* w : r.widgets())
        if (w != r.label) w->setAccessibleName(accessible);

    const std::size_t index = rows.size();
    byKey.emplace(std::make_pair(b.group, b.key), index);
    if (r.choose != nullptr || b.control == Control::Colour) {
        QAbstractButton* button = r.choose != nullptr ? r.choose : static_cast<QAbstractButton*>(r.main);
        QObject::connect(button, &QAbstractButton::clicked, dialog, [this, dialog, index] {
            Row& row = rows[index];
            switch (row.binding->control) {
            case Control::Colour: chooseColour(row, dialog); break;
            case Control::History: chooseHistoryColour(row, dialog); break;
            case Control::Font: chooseFont(row, dialog); break;
            case Control::Image: chooseImage(row, dialog); break;
            default: break;
            }
        });
    }
    rows.push_back(r);
}

void PreferencesDialog::Impl::fillHistory(Row& r, const std::string& history, const std::string& selected) {
    auto* list = static_cast<QComboBox*>(r.main);
    list->clear();
    const prefs::Rgb want = prefs::colourFromText(selected);
    int chosen = -1;
    for (const std::string& entry : prefs::splitList(history)) {
        const prefs::Rgb c = prefs::colourFromText(entry);
        const std::string_view nameKey = prefs::colourNameKey(c);
        const QString name =
            nameKey.empty() ? text("Color") + " #" + qs(prefs::colourText(c)) : text(nameKey);
        if (c == want && chosen < 0) chosen = list->count();
        list->addItem(swatch(c, QSize(16, 16)), name, qs(prefs::colourText(c)));
    }
    list->setCurrentIndex(list->count() > 0 ? std::max(chosen, 0) : -1);
}

void PreferencesDialog::Impl::loadRow(Row& r) {
    const Binding& b = *r.binding;
    const FieldInfo& f = prefs::fieldOf(b);
    const double value = isTextKind(f.kind) ? 0 : numericValue(copy, f);
    auto* list = qobject_cast<QComboBox*>(r.main);

    switch (b.control) {
    case Control::Check: static_cast<QCheckBox*>(r.main)->setChecked(value != 0); break;
    case Control::List:
        list->clear();
        for (std::string_view choice : b.choices)
            list->addItem(text(choice));
        list->setCurrentIndex(value >= 0 && value < list->count() ? static_cast<int>(value) : -1);
        break;
    case Control::Number:
        static_cast<QLineEdit*>(r.main)->setText(QString::number(static_cast<qlonglong>(value)));
        if (!b.unitKey.empty()) {
            const double unit = numericValue(copy, prefs::unitFieldOf(b));
            r.unit->setCurrentIndex(unit >= 0 && unit < r.unit->count() ? static_cast<int>(unit) : -1);
        }
        break;
    case Control::Slider: {
        auto* slider = static_cast<QSlider*>(r.main);
        slider->setValue(prefs::trackFromValue(b.scale, value));
        if (r.gamma != nullptr) r.gamma->setValue(slider->value() / 100.0);
        if (r.spin != nullptr) r.spin->setValue(static_cast<int>(std::clamp<double>(value, b.min, b.max)));
        break;
    }
    case Control::Colour: {
        const prefs::Rgb c = prefs::colourFromText(textField(copy, f));
        static_cast<QToolButton*>(r.main)->setIcon(swatch(c, QSize(34, 12)));
        r.hex->setText(qs(prefs::colourText(c)));
        break;
    }
    case Control::History:
        fillHistory(r, textField(copy, prefs::historyFieldOf(b)), textField(copy, f));
        break;
    case Control::Font: {
        std::string& fonts = textField(copy, prefs::historyFieldOf(b));
        if (fonts.empty()) fonts = textField(copy, f);
        list->clear();
        int chosen = -1;
        for (const std::string& font : prefs::splitList(fonts)) {
            if (font == textField(copy, f) && chosen < 0) chosen = list->count();
            list->addItem(qs(font));
        }
        list->setCurrentIndex(list->count() > 0 ? std::max(chosen, 0) : -1);
        break;
    }
    case Control::Image:
    case Control::Text: static_cast<QLineEdit*>(r.main)->setText(qs(textField(copy, f))); break;
    case Control::Date:
        static_cast<QDateTimeEdit*>(r.main)->setDateTime(
            QDateTime::fromSecsSinceEpoch(static_cast<qint64>(value), Qt::UTC));
        break;
    case Control::Bpp: {
        list->clear();
        list->addItem(text("Auto"));
        r.bpp = prefs::bppEntries(b.format);
        for (int n : r.bpp)
            list->addItem(QString::number(n));
        const auto it = std::ranges::find(r.bpp, static_cast<int>(value));
        list->setCurrentIndex(value == 0          ? 0
                              : it == r.bpp.end() ? -1
                                                  : 1 + static_cast<int>(it - r.bpp.begin()));
        break;
    }
    case Control::Theme: {
        list->clear();
        for (const ThemePack* pack : prefs::themeEntries(ctx.themes))
            list->addItem(qs(pack->displayName), qs(pack->key));
        if (list->count() == 0) list->addItem(text("None"), QString());
        const int found = list->findData(qs(copy.uiTheme));
        list->setCurrentIndex(found >= 0 ? found : 0);
        break;
    }
    case Control::Language:
        list->clear();
        list->addItem("English", QStringLiteral("en"));
        list->setCurrentIndex(0);
        break;
    case Control::InputFormat:
    case Control::OutputFormat: {
        list->clear();
        const auto formats = b.control == Control::InputFormat ? inputFormatList() : outputFormatList();
        int chosen = 0;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (formats[i].empty()) continue;
            if (formats[i] == textField(copy, f)) chosen = list->count();
            list->addItem(ctx.formatIcon, qs(toUpper(formats[i])), qs(formats[i]));
        }
        list->setCurrentIndex(list->count() > 0 ? chosen : -1);
        break;
    }
    }
}

void PreferencesDialog::Impl::load() {
    loading = true;
    for (Row& r : rows)
        loadRow(r);
    loading = false;
    applyRules();
}

void PreferencesDialog::Impl::storeRow(const Row& r, Settings& s) const {
    const Binding& b = *r.binding;
    const FieldInfo& f = prefs::fieldOf(b);
    auto* list = qobject_cast<QComboBox*>(r.main);
    const int index = list != nullptr ? list->currentIndex() : -1;

    switch (b.control) {
    case Control::Check: setNumeric(s, f, static_cast<QCheckBox*>(r.main)->isChecked() ? 1 : 0); break;
    case Control::List:
        // A setting no entry stands for stays as it was.
        if (index >= 0) setNumeric(s, f, index);
        break;
    case Control::Number:
        setNumeric(s, f, prefs::numberFromText(str(static_cast<QLineEdit*>(r.main)->text())));
        if (!b.unitKey.empty() && r.unit->currentIndex() >= 0)
            setNumeric(s, prefs::unitFieldOf(b), r.unit->currentIndex());
        break;
    case Control::Slider:
        if (r.gamma != nullptr)
            setReal(s, f, static_cast<float>(std::lround(r.gamma->value() * 100) / 100.0));
        else
            setNumeric(s, f, r.spin->value());
        break;
    case Control::Colour:
        textField(s, f) = prefs::colourText(prefs::colourFromText(str(r.hex->text())));
        break;
    case Control::History:
        if (index >= 0) textField(s, f) = str(list->currentData().toString());
        break;
    case Control::Font:
        if (index >= 0) textField(s, f) = str(list->currentText());
        break;
    case Control::Image:
    case Control::Text:
        textField(s, f) = prefs::cleanText(str(static_cast<QLineEdit*>(r.main)->text()));
        break;
    case Control::Date: {
        const qint64 secs = static_cast<QDateTimeEdit*>(r.main)->dateTime().toSecsSinceEpoch();
        // The picker shows minutes: an untouched value keeps its seconds.
        const qint64 old = static_cast<qint64>(numericValue(s, f));
        if (secs / 60 != old / 60 || old < 0)
            setNumeric(s, f, std::clamp<qint64>(secs, 0, std::numeric_limits<std::int32_t>::max()));
        break;
    }
    case Control::Bpp: setNumeric(s, f, index <= 0 ? 0 : r.bpp[static_cast<std::size_t>(index - 1)]); break;
    case Control::Theme:
        textField(s, f) = index < 0 ? std::string() : str(list->currentData().toString());
        break;
    case Control::Language: textField(s, f) = "en"; break;
    case Control::InputFormat:
    case Control::OutputFormat:
        if (index >= 0) textField(s, f) = str(list->currentData().toString());
        break;
    }
}

void PreferencesDialog::Impl::store(Settings& s) const {
    for (const Row& r : rows)
        storeRow(r, s);
    s.doColorCorrection = prefs::needsColourCorrection(s) ? 1 : 0;
}

void PreferencesDialog::Impl::applyRules() {
    const std::string input = chosenExtension("Input");
    const std::string output = chosenExtension("Output");
    for (auto& [id, c] : containers) {
        const auto& [page, panel, format] = id;
        bool shown = true;
        switch (panel) {
        case Panel::Page: continue;
        case Panel::InputFormat: shown = format == input; break;
        case Panel::OutputFormat: shown = format == output; break;
        case Panel::Frame: shown = valueOf("Frame", "Do Frame") == 1; break;
        case Panel::WatermarkText: shown = valueOf("Watermark", "Do Watermark") == 1; break;
        case Panel::WatermarkImage: shown = valueOf("Watermark", "Do Watermark") == 2; break;
        }
        c.outer->setVisible(shown);
    }
    for (const Row& r : rows) {
        const Binding& b = *r.binding;
        if (!b.enabledWhen.key.empty()) {
            const bool on = prefs::holds(b.enabledWhen, valueOf(b.enabledWhen.group, b.enabledWhen.key));
            for (QWidget* w : r.widgets())
                w->setEnabled(on);
        }
        if (!b.shownWhen.key.empty()) {
            const bool on = prefs::holds(b.shownWhen, valueOf(b.shownWhen.group, b.shownWhen.key));
            for (QWidget* w : r.widgets())
                w->setVisible(on);
        }
    }
}

void PreferencesDialog::Impl::appendToHistory(const Row& r, const std::string& entry) {
    // Kept even when the window is cancelled: written into the program's record as well.
    const FieldInfo& history = prefs::historyFieldOf(*r.binding);
    for (Settings* s : {&ctx.settings, &copy})
        textField(*s, history) += "," + entry;
}

void PreferencesDialog::Impl::chooseColour(Row& r, PreferencesDialog* dialog) {
    const prefs::Rgb old = prefs::colourFromText(str(r.hex->text()));
    const std::optional<QColor> chosen = ctx.choosers.colour(dialog, QColor(old.r, old.g, old.b));
    if (!chosen) return;
    const prefs::Rgb c{static_cast<std::uint8_t>(chosen->red()), static_cast<std::uint8_t>(chosen->green()),
                       static_cast<std::uint8_t>(chosen->blue())};
    if (c == old) return;
    static_cast<QToolButton*>(r.main)->setIcon(swatch(c, QSize(34, 12)));
    r.hex->setText(qs(prefs::colourText(c)));
}

void PreferencesDialog::Impl::chooseHistoryColour(Row& r, PreferencesDialog* dialog) {
    auto* list = static_cast<QComboBox*>(r.main);
    const prefs::Rgb old = prefs::colourFromText(str(list->currentData().toString()));
    const std::optional<QColor> chosen = ctx.choosers.colour(dialog, QColor(old.r, old.g, old.b));
    if (!chosen) return;
    const std::string hex = prefs::colourText({static_cast<std::uint8_t>(chosen->red()),
                                               static_cast<std::uint8_t>(chosen->green()),
                                               static_cast<std::uint8_t>(chosen->blue())});
    int found = list->findData(qs(hex));
    if (found < 0) {
        appendToHistory(r, hex);
        const prefs::Rgb c = prefs::colourFromText(hex);
        const std::string_view nameKey = prefs::colourNameKey(c);
        list->addItem(swatch(c, QSize(16, 16)),
                      nameKey.empty() ? text("Color") + " #" + qs(hex) : text(nameKey), qs(hex));
        found = list->count() - 1;
    }
    list->setCurrentIndex(found);
}

void PreferencesDialog::Impl::chooseFont(Row& r, PreferencesDialog* dialog) {
    auto* list = static_cast<QComboBox*>(r.main);
    const Row* size = find(r.binding->group, "Font Size");
    auto* sizeEdit = static_cast<QLineEdit*>(size->main);
    QFont initial(list->currentText());
    const std::int64_t points = prefs::numberFromText(str(sizeEdit->text()));
    if (points > 0 && points < 1000) initial.setPointSize(static_cast<int>(points));
    const std::optional<QFont> chosen = ctx.choosers.font(dialog, initial);
    if (!chosen) return;
    const QString name = chosen->family().remove(',');
    if (name.isEmpty()) return;
    const auto known = prefs::splitList(textField(copy, prefs::historyFieldOf(*r.binding)));
    if (std::ranges::find(known, str(name)) == known.end()) {
        appendToHistory(r, str(name));
        list->addItem(name);
    }
    list->setCurrentIndex(list->findText(name));
    if (chosen->pointSize() > 0) sizeEdit->setText(QString::number(chosen->pointSize()));
    if (const Row* style = find(r.binding->group, "Font Style"))
        static_cast<QComboBox*>(style->main)
            ->setCurrentIndex((chosen->bold() ? 1 : 0) + (chosen->italic() ? 2 : 0));
}

void PreferencesDialog::Impl::chooseImage(Row& r, PreferencesDialog* dialog) {
    auto* edit = static_cast<QLineEdit*>(r.main);
    const QString patterns[] = {"*.jpg *.jpeg *.jpe *.jif", "*.png", "*.bmp *.rle *.dib"};
    const QString filters = dialogText("All Supported Files") + " (" + patterns[0] + " " + patterns[1] + " " +
                            patterns[2] + ");;JPEG File (" + patterns[0] + ");;Portable Network Graphics (" +
                            patterns[1] + ");;Windows or OS/2 Bitmap (" + patterns[2] + ");;" +
                            dialogText("All Files") + " (*)";
    const std::optional<QString> chosen =
        ctx.choosers.file(dialog, dialogText("Select Watermark Image"), edit->text().trimmed(), filters);
    if (chosen) edit->setText(*chosen);
}

PreferencesDialog::PreferencesDialog(QWidget* parent, PreferencesContext ctx)
    : QDialog(parent), impl_(std::make_unique<Impl>(std::move(ctx))) {
    setObjectName("preferencesWindow");
    impl_->build(this);

    auto button = [&](std::string_view key, const char* name, int left) {
        auto* b = new QPushButton(impl_->dialogText(key), this);
        b->setObjectName(name);
        b->setGeometry(left, 315, 80, 25);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* defaults = button("Defaults", "defaultsButton", 10);
    auto* preview = new QPushButton(qs(impl_->ctx.texts.lookup("Preview", "Button")), this);
    preview->setObjectName("previewButton");
    preview->setGeometry(100, 315, 80, 25);
    preview->setAutoDefault(false);
    QPushButton* okButton = button("OK", "okButton", 420);
    QPushButton* cancel = button("Cancel", "cancelButton", 510);
    okButton->setDefault(true);
    connect(defaults, &QPushButton::clicked, this, &PreferencesDialog::askDefaults);
    connect(preview, &QPushButton::clicked, this, &PreferencesDialog::openPreview);
    connect(okButton, &QPushButton::clicked, this, &PreferencesDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(impl_->pages, &QListWidget::currentRowChanged, this, [this](int page) {
        for (int i = 0; i < static_cast<int>(impl_->pageWidgets.size()); ++i)
            impl_->pageWidgets[static_cast<std::size_t>(i)]->setVisible(i == page);
        if (page >= 0) impl_->header->setText(impl_->pages->item(page)->text());
    });

    impl_->load();
    for (QWidget* page : impl_->pageWidgets)
        page->hide();
    const int start = std::clamp(impl_->ctx.startPage, 0, prefs::kPageCount - 1);
    impl_->pages->setCurrentRow(start);
    impl_->pages->setFocus();
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::controlsChanged() {
    if (impl_->loading) return;
    impl_->applyRules();
    if (impl_->preview != nullptr) impl_->preview->scheduleUpdate();
}

Settings PreferencesDialog::controlValues() const {
    Settings s = impl_->copy;
    impl_->store(s);
    return s;
}

PreviewWindow* PreferencesDialog::previewWindow() const { return impl_->preview; }

void PreferencesDialog::openPreview() {
    if (impl_->preview == nullptr)
        impl_->preview =
            new PreviewWindow(this, impl_->ctx.texts, impl_->ctx.preview, [this] { return controlValues(); });
    impl_->preview->show();
    impl_->preview->raise();
}

QWidget* PreferencesDialog::control(std::string_view group, std::string_view key) const {
    const Row* r = impl_->find(group, key);
    return r != nullptr ? r->main : nullptr;
}

int PreferencesDialog::currentPage() const { return impl_->pages->currentRow(); }

void PreferencesDialog::ok() {
    Settings& live = impl_->ctx.settings;
    Settings result = impl_->copy;
    const ThemeReload reload = impl_->reloadFor(live.uiTheme, live.uiSize);
    impl_->store(result);
    live = result;
    outcome_ = PreferencesResult{false, reload, saveConfig(live, impl_->ctx.configPath)};
    accept();
}

void PreferencesDialog::askDefaults() {
    QMessageBox box(QMessageBox::Question, qs(impl_->ctx.texts.lookup("Msg", "Reset to Defaults")),
                    qs(impl_->ctx.texts.lookup("Msg", "Ask reset to defaults")),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("resetQuestion");
    if (box.exec() != QMessageBox::Yes) return;
    Settings& live = impl_->ctx.settings;
    resetToDefaults(live, false, impl_->ctx.desktop);
    const ThemeReload reload = impl_->reloadFor(live.uiTheme, live.uiSize);
    outcome_ = PreferencesResult{true, reload, saveConfig(live, impl_->ctx.configPath)};
    accept();
}

std::optional<PreferencesResult> showPreferences(QWidget* parent, PreferencesContext ctx) {
    PreferencesDialog dialog(parent, std::move(ctx));
    dialog.exec();
    return dialog.outcome();
}

} // namespace quorlin::gui
