/*
 * Turns one preferences binding into a row of Qt widgets, then moves its value between those
 * widgets and a Settings object. Each control kind has one Binder in a table indexed by the kind.
 * A Binder gives the widget boxes and the build, load, store and optional choose functions.
 * buildRow creates the label and calls the kind's build. The load, store and choose functions then
 * cast r.main and the companion widgets back to the types that build created, so they must only
 * run on a row built for the same kind. Every user edit reaches the window through
 * ControlContext::changed. Choosing a new colour or font also appends it to the history in both
 * the edited values and the program's record.
 */
#include "gui/prefs/preferences_controls.h"

#include "draw/font.h"
#include "engine/colour.h"
#include "i18n/languages.h"
#include "settings/formats.h"
#include "settings/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorlin::gui::prefs {
namespace {

// Passes the length explicitly, so a view that is not null-terminated converts correctly.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string str(const QString& text) { return text.toStdString(); }

constexpr QSize kSwatchButton(34, 12); // the colour button's swatch
constexpr QSize kSwatchEntry(16, 16);  // a colour list entry's swatch

// An integer spin box whose typed text is held to its range at once: 150 in 1..100 reads 100.
class IntSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // Empty text, or a lone "-" when negatives are allowed, is Intermediate so typing can go on. A
    // "-" with a non-negative minimum fails to parse and is Invalid. An out-of-range number is
    // replaced by its nearest bound, with the caret moved to the end, and then accepted. For
    // example, "-5" in 1..100 becomes "1".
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
// the setting's range when the text is interpreted (Enter, leaving the box), so 0.004 reads 0.01.
class GammaSpin : public QDoubleSpinBox {
public:
    // The single step is the value one hundredths track unit stands for, so arrow keys move the
    // box in the same steps as its slider.
    GammaSpin(QWidget* parent, Range range) : QDoubleSpinBox(parent) {
        setDecimals(2);
        setRange(range.min, range.max);
        setSingleStep(valueFromTrack(Scale::Hundredths, 1)); // one track step
    }

    // The pattern allows only digits with an optional dot and fraction, so a sign or letter is
    // Invalid outright. Text that gammaHundredths cannot read, or that differs from the
    // two-decimal text of the value it reads, is Intermediate. That leaves the rewrite to fixup
    // instead of rejecting the keystroke.
    QValidator::State validate(QString& input, int&) const override {
        static const QRegularExpression kNumber(QStringLiteral("^\\s*\\d*([.]\\d*)?\\s*$"));
        if (!kNumber.match(input).hasMatch()) return QValidator::Invalid;
        const std::optional<int> h = gammaHundredths(str(input));
        if (!h) return QValidator::Intermediate;
        return textFromValue(valueFromTrack(Scale::Hundredths, *h)) == input.trimmed()
                   ? QValidator::Acceptable
                   : QValidator::Intermediate;
    }
    // Text that cannot be read is left as typed.
    void fixup(QString& input) const override {
        if (const std::optional<int> h = gammaHundredths(str(input)))
            input = textFromValue(valueFromTrack(Scale::Hundredths, *h));
    }
    // Unreadable text falls back to 1.0.
    double valueFromText(const QString& text) const override {
        const std::optional<int> h = gammaHundredths(str(text));
        return h ? valueFromTrack(Scale::Hundredths, *h) : 1.0;
    }
    // Always two decimals, matching setDecimals(2). validate compares typed text against exactly
    // this form.
    QString textFromValue(double value) const override { return QString::asprintf("%.2f", value); }
};

// Draws the one-pixel black outline at width-1 and height-1 so it lands on the last pixel column
// and row rather than outside the pixmap.
QIcon swatch(Rgb c, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(c.r, c.g, c.b));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

// The alpha channel is dropped.
Rgb rgbOf(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// A colour list entry's text: its name, or "Color #RRGGBB".
QString colourEntryText(const ControlContext& ctx, Rgb c) {
    // An empty key means the colour has no name of its own.
    const std::string_view nameKey = colourNameKey(c);
    return nameKey.empty() ? ctx.text("Color") + " #" + qs(colourText(c)) : ctx.text(nameKey);
}

// Box positions are relative to the row's top. box.top adds a per-control nudge, such as -1 for
// the 22-pixel buttons in 20-pixel rows.
void place(QWidget* w, const Box& box, int top) {
    w->setGeometry(box.left, top + box.top, box.width, box.height);
}

// Every change of the widget's value tells the window.
template <class Widget, class Signal> void notify(Widget* w, Signal signal, const ControlContext& ctx) {
    // Using the window as the context object ends the connection when the window is destroyed.
    // changed is copied into the lambda so it does not refer to ctx, and the signal's arguments
    // are ignored.
    QObject::connect(w, signal, ctx.window, [changed = ctx.changed] { changed(); });
}

const FieldInfo& fieldOfRow(const Row& r) { return fieldOf(*r.binding); }
double numberOf(const Row& r, const Settings& s) { return numericValue(s, fieldOfRow(r)); }
// These casts assume the row's binder built a QComboBox or QLineEdit as main.
QComboBox* listOf(const Row& r) { return static_cast<QComboBox*>(r.main); }
QLineEdit* editOf(const Row& r) { return static_cast<QLineEdit*>(r.main); }
int indexOf(const Row& r) { return listOf(r)->currentIndex(); }

// Build

void buildCheck(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    auto* check = new QCheckBox(parent);
    place(check, binderFor(Control::Check).main, top);
    notify(check, &QCheckBox::toggled, ctx);
    r.main = check;
}

QComboBox* newList(QWidget* parent, const Box& box, int top, const ControlContext& ctx) {
    auto* list = new QComboBox(parent);
    place(list, box, top);
    notify(list, &QComboBox::currentIndexChanged, ctx);
    return list;
}

QToolButton* newChooseButton(QWidget* parent, const Box& box, int top) {
    auto* button = new QToolButton(parent);
    button->setText("...");
    place(button, box, top);
    return button;
}

void buildList(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    // The box comes from the binding's own kind because many list kinds share this builder.
    r.main = newList(parent, binderFor(r.binding->control).main, top, ctx);
}

void buildChooserList(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(r.binding->control);
    r.main = newList(parent, binder.main, top, ctx);
    // The "..." button takes the side box, to the right of the list.
    r.choose = newChooseButton(parent, binder.side, top);
}

void buildNumber(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(Control::Number);
    auto* edit = new QLineEdit(parent);
    place(edit, binder.main, top);
    // Allows an optional minus and at most ten digits. Empty text also matches, so the field can
    // be cleared while typing.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?\\d{0,10}"), edit));
    notify(edit, &QLineEdit::textChanged, ctx);
    r.main = edit;
    // A number whose label names its unit ("Compression Rate (N:1)") has no unit list.
    if (r.binding->unit.empty() && r.binding->unitKey.empty()) return;
    // The unit list takes its entries from unitEntries, in that order.
    r.unit = new QComboBox(parent);
    place(r.unit, binder.side, top);
    for (std::string_view unit : unitEntries(*r.binding))
        r.unit->addItem(ctx.text(unit));
    // Only a unit backed by a setting reports changes. With just a unit name, the list is display
    // only and store writes nothing for it.
    if (!r.binding->unitKey.empty()) notify(r.unit, &QComboBox::currentIndexChanged, ctx);
}

// The track bar and its spin box follow each other without echoing back.
template <class Spin, class Value> void couple(QSlider* slider, Spin* spin, Scale scale) {
    // The blocker stops the spin box's valueChanged, so its own change notification does not fire
    // for slider moves. The slider's notification covers them instead.
    QObject::connect(slider, &QSlider::valueChanged, spin, [spin, scale](int track) {
        const QSignalBlocker block(spin);
        spin->setValue(static_cast<Value>(valueFromTrack(scale, track)));
    });
    // Blocking the slider keeps its valueChanged from bouncing the value back into the spin box
    // and rounding what was typed.
    QObject::connect(spin, &Spin::valueChanged, slider, [slider, scale](Value value) {
        const QSignalBlocker block(slider);
        slider->setValue(trackFromValue(scale, value));
    });
}

void buildSlider(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(Control::Slider);
    const Binding& b = *r.binding;
    auto* slider = new QSlider(Qt::Horizontal, parent);
    place(slider, binder.main, top);
    slider->setRange(trackMin(b), trackMax(b));
    r.main = slider;
    // Exactly one of r.gamma and r.spin is set. loadSlider and storeSlider rely on that.
    if (b.scale == Scale::Hundredths) {
        r.gamma = new GammaSpin(parent, sliderRange(b));
        place(r.gamma, binder.side, top);
        couple<QDoubleSpinBox, double>(slider, r.gamma, b.scale);
        notify(r.gamma, &QDoubleSpinBox::valueChanged, ctx);
    } else {
        r.spin = new IntSpin(parent);
        place(r.spin, binder.side, top);
        const Range range = sliderRange(b);
        // The range limits are cast to int, which drops any fraction.
        r.spin->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
        couple<QSpinBox, int>(slider, r.spin, b.scale);
        notify(r.spin, &QSpinBox::valueChanged, ctx);
    }
    // Needed because slider-driven spin box updates are blocked and would otherwise never reach
    // the window.
    notify(slider, &QSlider::valueChanged, ctx);
}

void buildSpin(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(Control::Spin);
    auto* spin = new IntSpin(parent);
    place(spin, binder.main, top);
    const Range range = sliderRange(*r.binding);
    spin->setRange(static_cast<int>(range.min), static_cast<int>(range.max));
    notify(spin, &QSpinBox::valueChanged, ctx);
    r.main = spin;
    // A spin row's unit list holds the single unit text. It is not notified, and nothing is stored
    // from it.
    r.unit = new QComboBox(parent);
    place(r.unit, binder.side, top);
    r.unit->addItem(ctx.text(r.binding->unit));
}

void buildColour(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(Control::Colour);
    auto* button = new QToolButton(parent);
    place(button, binder.main, top);
    button->setIconSize(kSwatchButton);
    r.main = button;
    // The hex edit is read-only, so it changes only through chooseColour. Its textChanged is how a
    // chosen colour reaches the window, since the button itself is not notified.
    r.hex = new QLineEdit(parent);
    place(r.hex, binder.side, top);
    r.hex->setReadOnly(true);
    notify(r.hex, &QLineEdit::textChanged, ctx);
}

// The hexadecimal edit of a transparency background row, beside its swatch.
constexpr Box kBackdropHex{kControlsLeft + 170, 0, 70, 20};

void buildBackdrop(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(Control::Backdrop);
    // Index 0 is "None" and index 1 is "Color". The enable lambda, loadBackdrop and storeBackdrop
    // all depend on these positions.
    QComboBox* list = newList(parent, binder.main, top, ctx);
    list->addItem(ctx.text("None"));
    list->addItem(ctx.text("Color"));
    r.main = list;
    auto* button = new QToolButton(parent);
    place(button, binder.side, top);
    button->setIconSize(kSwatchButton);
    r.choose = button;
    r.hex = new QLineEdit(parent);
    place(r.hex, kBackdropHex, top);
    r.hex->setReadOnly(true);
    notify(r.hex, &QLineEdit::textChanged, ctx);
    // The colour shows, and can be chosen, only while the list says "Color".
    QObject::connect(list, &QComboBox::currentIndexChanged, button, [button, hex = r.hex](int index) {
        button->setEnabled(index == 1);
        hex->setEnabled(index == 1);
    });
}

void buildEdit(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    const Binder& binder = binderFor(r.binding->control);
    auto* edit = new QLineEdit(parent);
    place(edit, binder.main, top);
    notify(edit, &QLineEdit::textChanged, ctx);
    r.main = edit;
    // Only kinds whose binder has a choose function get the "..." button: Image does, Text does
    // not.
    if (binder.choose != nullptr) r.choose = newChooseButton(parent, binder.side, top);
}

void buildDate(Row& r, QWidget* parent, int top, const ControlContext& ctx) {
    auto* date = new QDateTimeEdit(parent);
    place(date, binderFor(Control::Date).main, top);
    // UTC keeps the shown time equal to the stored seconds, with no local offset applied.
    date->setTimeSpec(Qt::UTC);
    date->setDisplayFormat("yyyy/MM/dd HH:mm");
    // The picker's limits match the clamp in storeDate, 0 to the largest 32-bit signed seconds.
    date->setDateTimeRange(QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                           QDateTime::fromSecsSinceEpoch(std::numeric_limits<std::int32_t>::max(), Qt::UTC));
    notify(date, &QDateTimeEdit::dateTimeChanged, ctx);
    r.main = date;
}

// Load

// The index of a value in a list of count entries; -1 (no entry) when outside.
int entryIndex(double value, int count) { return value >= 0 && value < count ? static_cast<int>(value) : -1; }

void loadCheck(Row& r, ControlContext& ctx) {
    // Any non-zero stored value shows as checked.
    static_cast<QCheckBox*>(r.main)->setChecked(numberOf(r, ctx.values) != 0);
}

void loadList(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    for (std::string_view entry : listEntries(*r.binding))
        list->addItem(ctx.text(entry));
    // The list is refilled on each load. For example, a stored 2 with three entries selects the
    // third, while 3 or -1 leaves nothing selected.
    list->setCurrentIndex(entryIndex(numberOf(r, ctx.values), list->count()));
}

// A text setting with a fixed set of words: the entries show the words' texts and carry the
// words; a stored word in any letter case selects its entry, anything else the first.
void loadWords(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    const std::string& stored = textField(ctx.values, fieldOfRow(r));
    int selected = 0;
    for (std::string_view word : r.binding->choices) {
        // Each entry's data is the declared word itself, so storeListData writes the word in its
        // declared case whatever case was stored.
        if (equalsIgnoreCase(stored, word)) selected = list->count();
        list->addItem(ctx.text(word), qs(word));
    }
    list->setCurrentIndex(selected);
}

void loadNumber(Row& r, ControlContext& ctx) {
    // The cast drops any fraction, so a stored 12.7 shows as 12.
    editOf(r)->setText(QString::number(static_cast<qlonglong>(numberOf(r, ctx.values))));
    if (!r.binding->unitKey.empty())
        r.unit->setCurrentIndex(
            entryIndex(numericValue(ctx.values, unitFieldOf(*r.binding)), r.unit->count()));
}

// The slider is set through its scale. The gamma box then takes the slider's track value, so it
// shows only a value the slider can reach.
void loadSlider(Row& r, ControlContext& ctx) {
    const double value = numberOf(r, ctx.values);
    auto* slider = static_cast<QSlider*>(r.main);
    slider->setValue(trackFromValue(r.binding->scale, value));
    if (r.gamma != nullptr) r.gamma->setValue(valueFromTrack(Scale::Hundredths, slider->value()));
    if (r.spin != nullptr) {
        const Range range = sliderRange(*r.binding);
        // An out-of-range stored value shows at the nearest bound and is cast to int: 250 in
        // 0..100 shows 100.
        r.spin->setValue(static_cast<int>(std::clamp(value, range.min, range.max)));
    }
}

void loadSpin(Row& r, ControlContext& ctx) {
    const Range range = sliderRange(*r.binding);
    // The same clamp as the slider's spin box, so an out-of-range stored value shows at its bound.
    static_cast<QSpinBox*>(r.main)->setValue(
        static_cast<int>(std::clamp(numberOf(r, ctx.values), range.min, range.max)));
}

void loadColour(Row& r, ControlContext& ctx) {
    const Rgb c = colourFromText(textField(ctx.values, fieldOfRow(r)));
    static_cast<QToolButton*>(r.main)->setIcon(swatch(c, kSwatchButton));
    // The hex shows the re-rendered text of the parsed colour, so a later store writes it in that
    // normal form.
    r.hex->setText(qs(colourText(c)));
}

// "none" (or a value that is no colour) shows "None" with white ready to be chosen.
void loadBackdrop(Row& r, ControlContext& ctx) {
    const Backdrop backdrop = parseBackdrop(textField(ctx.values, fieldOfRow(r)));
    const Rgb c = backdrop.colour ? Rgb{backdrop.colour->red, backdrop.colour->green, backdrop.colour->blue}
                                  : Rgb{255, 255, 255};
    r.choose->setIcon(swatch(c, kSwatchButton));
    r.hex->setText(qs(colourText(c)));
    // An unchanged index emits no signal, so the enable state is set here directly rather than
    // left to the list's lambda.
    listOf(r)->setCurrentIndex(backdrop.colour ? 1 : 0);
    r.choose->setEnabled(backdrop.colour.has_value());
    r.hex->setEnabled(backdrop.colour.has_value());
}

void loadHistory(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    const Rgb want = colourFromText(textField(ctx.values, fieldOfRow(r)));
    int chosen = -1;
    for (const std::string& entry : splitList(textField(ctx.values, historyFieldOf(*r.binding)))) {
        const Rgb c = colourFromText(entry);
        // Only the first matching entry is chosen; duplicates in the history still appear. No
        // match selects the first entry, and an empty history selects none. Each entry carries
        // colourText, so storeListData writes normal hex.
        if (c == want && chosen < 0) chosen = list->count();
        list->addItem(swatch(c, kSwatchEntry), colourEntryText(ctx, c), qs(colourText(c)));
    }
    list->setCurrentIndex(list->count() > 0 ? std::max(chosen, 0) : -1);
}

// A font list entry's text: the name, marked when the run would find no such font (the run
// resolves the name the same way when it makes the watermark font).
QString fontEntryText(const ControlContext& ctx, const std::string& name) {
    // A name the lookup resolves is shown unmarked.
    if (resolveFontFamily(name)) return qs(name);
    return qs(fillMessage(ctx.texts.lookup("Preferences", "Font not installed"), name));
}

void loadFont(Row& r, ControlContext& ctx) {
    const std::string& font = textField(ctx.values, fieldOfRow(r));
    std::string& fonts = textField(ctx.values, historyFieldOf(*r.binding));
    // fonts refers into ctx.values, so seeding an empty history with the current font changes the
    // edited settings as well as the list.
    if (fonts.empty()) fonts = font;
    QComboBox* list = listOf(r);
    list->clear();
    int chosen = -1;
    for (const std::string& entry : splitList(fonts)) {
        // As with colours, the first entry equal to the stored font wins, and with no match the
        // first entry is selected.
        if (entry == font && chosen < 0) chosen = list->count();
        list->addItem(fontEntryText(ctx, entry), qs(entry));
    }
    list->setCurrentIndex(list->count() > 0 ? std::max(chosen, 0) : -1);
}

void loadText(Row& r, ControlContext& ctx) { editOf(r)->setText(qs(textField(ctx.values, fieldOfRow(r)))); }

void loadDate(Row& r, ControlContext& ctx) {
    static_cast<QDateTimeEdit*>(r.main)->setDateTime(
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(numberOf(r, ctx.values)), Qt::UTC));
}

void loadBpp(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    // "Auto" at index 0 stands for 0, and bit depths follow from index 1. For example, with r.bpp
    // {8, 24}, a stored 24 selects index 2 and a stored 16 selects nothing.
    list->addItem(ctx.text("Auto"));
    // The entries are kept on the row so storeBpp can map an index back to its depth.
    r.bpp = bppEntries(r.binding->format);
    for (int n : r.bpp)
        list->addItem(QString::number(n));
    const double value = numberOf(r, ctx.values);
    const auto it = std::ranges::find(r.bpp, static_cast<int>(value));
    list->setCurrentIndex(value == 0 ? 0 : it == r.bpp.end() ? -1 : 1 + static_cast<int>(it - r.bpp.begin()));
}

void loadTheme(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    for (const ThemePack* pack : themeEntries(ctx.themes))
        list->addItem(qs(pack->displayName), qs(pack->key));
    // With no theme packs, a single "None" entry carries an empty key, so storing writes an empty
    // text.
    if (list->count() == 0) list->addItem(ctx.text("None"), QString());
    const int found = list->findData(qs(textField(ctx.values, fieldOfRow(r))));
    // A stored key no entry carries selects the first entry.
    list->setCurrentIndex(found >= 0 ? found : 0);
}

// English, then every installed language by its own name; the entries carry the codes. A
// saved code without its file selects English, which the window shows for it.
void loadLanguage(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    list->addItem(qs(kEnglishName), qs(kEnglishCode));
    // The other languages are sorted by shown name, ignoring case, while English stays first.
    std::vector<std::pair<QString, QString>> others;
    for (const InstalledLanguage& language : installedLanguages(ctx.languageFolders))
        others.emplace_back(qs(languageName(language)), qs(language.code));
    std::ranges::sort(others, [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, code] : others)
        list->addItem(name, code);
    const int found = list->findData(qs(textField(ctx.values, fieldOfRow(r))));
    list->setCurrentIndex(found >= 0 ? found : 0);
}

void loadFormats(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    list->clear();
    // Input and output format rows share this loader; the control kind picks the list.
    const auto formats = r.binding->control == Control::InputFormat ? inputFormatList() : outputFormatList();
    const std::string& current = textField(ctx.values, fieldOfRow(r));
    int chosen = 0;
    for (std::string_view format : formats) {
        // Empty names are skipped. Entries show upper case but carry the original text, so "png"
        // shows "PNG" and stores "png". An unmatched current format selects the first entry.
        if (format.empty()) continue;
        if (format == current) chosen = list->count();
        list->addItem(ctx.formatIcon, qs(toUpper(format)), qs(format));
    }
    list->setCurrentIndex(list->count() > 0 ? chosen : -1);
}

// Store

void storeCheck(const Row& r, Settings& s) {
    setNumeric(s, fieldOfRow(r), static_cast<QCheckBox*>(r.main)->isChecked() ? 1 : 0);
}

void storeList(const Row& r, Settings& s) {
    // A setting no entry stands for stays as it was.
    if (indexOf(r) >= 0) setNumeric(s, fieldOfRow(r), indexOf(r));
}

void storeNumber(const Row& r, Settings& s) {
    // The edit's validator keeps this text to an optional sign and at most ten digits.
    setNumeric(s, fieldOfRow(r), numberFromText(str(editOf(r)->text())));
    // The unit is written only when it is a setting and an entry is selected.
    if (!r.binding->unitKey.empty() && r.unit->currentIndex() >= 0)
        setNumeric(s, unitFieldOf(*r.binding), r.unit->currentIndex());
}

void storeSlider(const Row& r, Settings& s) {
    if (r.gamma != nullptr) {
        // The value is rounded through the track and back, so the stored float is a whole number
        // of hundredths, as the slider sees it.
        const int hundredths = trackFromValue(Scale::Hundredths, r.gamma->value());
        setReal(s, fieldOfRow(r), static_cast<float>(valueFromTrack(Scale::Hundredths, hundredths)));
    } else {
        // Relies on buildSlider having set r.spin whenever r.gamma is null.
        setNumeric(s, fieldOfRow(r), r.spin->value());
    }
}

void storeSpin(const Row& r, Settings& s) {
    setNumeric(s, fieldOfRow(r), static_cast<QSpinBox*>(r.main)->value());
}

void storeColour(const Row& r, Settings& s) {
    // The hex is parsed and re-rendered, so the stored text is always in colourText's form.
    textField(s, fieldOfRow(r)) = colourText(colourFromText(str(r.hex->text())));
}

void storeBackdrop(const Row& r, Settings& s) {
    // Only "Color" at index 1 writes the hex. "None" or no selection writes "none".
    textField(s, fieldOfRow(r)) = indexOf(r) == 1 ? colourText(colourFromText(str(r.hex->text()))) : "none";
}

// Lists whose entries carry the stored text as their data.
void storeListData(const Row& r, Settings& s) {
    // With no selection, the stored text stays as it was.
    if (indexOf(r) >= 0) textField(s, fieldOfRow(r)) = str(listOf(r)->currentData().toString());
}

void storeText(const Row& r, Settings& s) { textField(s, fieldOfRow(r)) = cleanText(str(editOf(r)->text())); }

void storeDate(const Row& r, Settings& s) {
    const FieldInfo& f = fieldOfRow(r);
    const qint64 secs = static_cast<QDateTimeEdit*>(r.main)->dateTime().toSecsSinceEpoch();
    // The picker shows minutes: an untouched value keeps its seconds.
    const qint64 old = static_cast<qint64>(numericValue(s, f));
    // Seconds are compared only by whole minutes. Stored 90 shown as 00:01 gives 60, and 60/60
    // equals 90/60, so 90 is kept. A negative stored value is always replaced, and the write is
    // clamped to the picker's range.
    if (secs / 60 != old / 60 || old < 0)
        setNumeric(s, f, std::clamp<qint64>(secs, 0, std::numeric_limits<std::int32_t>::max()));
}

void storeBpp(const Row& r, Settings& s) {
    const int index = indexOf(r);
    // Index 0 ("Auto") or -1 stores 0. Otherwise r.bpp[index-1] is stored, which needs loadBpp to
    // have filled r.bpp: index 2 with {8, 24} stores 24.
    setNumeric(s, fieldOfRow(r), index <= 0 ? 0 : r.bpp[static_cast<std::size_t>(index - 1)]);
}

void storeTheme(const Row& r, Settings& s) {
    // With no selection, an empty key is stored.
    textField(s, fieldOfRow(r)) = indexOf(r) < 0 ? std::string() : str(listOf(r)->currentData().toString());
}

void storeLanguage(const Row& r, Settings& s) {
    // With no selection, the English code is stored.
    textField(s, fieldOfRow(r)) =
        indexOf(r) < 0 ? std::string(kEnglishCode) : str(listOf(r)->currentData().toString());
}

// Choose

// Kept even when the window is cancelled: written into the program's record as well.
void addToHistory(const Row& r, ControlContext& ctx, const std::string& entry) {
    // The entry is appended after a comma to the same history field in both the record and the
    // edited values.
    const FieldInfo& history = historyFieldOf(*r.binding);
    for (Settings* s : {&ctx.record, &ctx.values})
        textField(*s, history) += "," + entry;
}

void chooseColour(Row& r, ControlContext& ctx) {
    const Rgb old = colourFromText(str(r.hex->text()));
    const std::optional<QColor> chosen = ctx.choosers.chooseColour(ctx.window, QColor(old.r, old.g, old.b));
    if (!chosen) return;
    const Rgb c = rgbOf(*chosen);
    // Cancelling, or picking the same colour, leaves the swatch and hex untouched.
    if (c == old) return;
    static_cast<QToolButton*>(r.main)->setIcon(swatch(c, kSwatchButton));
    r.hex->setText(qs(colourText(c)));
}

void chooseBackdrop(Row& r, ControlContext& ctx) {
    const Rgb old = colourFromText(str(r.hex->text()));
    const std::optional<QColor> chosen = ctx.choosers.chooseColour(ctx.window, QColor(old.r, old.g, old.b));
    if (!chosen) return;
    const Rgb c = rgbOf(*chosen);
    // Unlike chooseColour, any pick is written even if unchanged. The hex edit's notification
    // reports a real change.
    r.choose->setIcon(swatch(c, kSwatchButton));
    r.hex->setText(qs(colourText(c)));
}

void chooseHistoryColour(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    const Rgb old = colourFromText(str(list->currentData().toString()));
    const std::optional<QColor> chosen = ctx.choosers.chooseColour(ctx.window, QColor(old.r, old.g, old.b));
    if (!chosen) return;
    const Rgb c = rgbOf(*chosen);
    const QString hex = qs(colourText(c));
    // A colour already in the list is selected rather than added twice. A new one goes into both
    // histories and the list.
    int found = list->findData(hex);
    if (found < 0) {
        addToHistory(r, ctx, str(hex));
        list->addItem(swatch(c, kSwatchEntry), colourEntryText(ctx, c), hex);
        found = list->count() - 1;
    }
    list->setCurrentIndex(found);
}

void chooseFont(Row& r, ControlContext& ctx) {
    QComboBox* list = listOf(r);
    // Assumes a "Font Size" row with a line edit exists in the same group; the result of find is
    // used without a null check.
    auto* sizeEdit = static_cast<QLineEdit*>(ctx.find(r.binding->group, "Font Size")->main);
    QFont initial(list->currentData().toString());
    const std::int64_t points = numberFromText(str(sizeEdit->text()));
    // Only sizes from 1 to 999 are passed to the dialog; others keep the default size.
    if (points > 0 && points < 1000) initial.setPointSize(static_cast<int>(points));
    const std::optional<QFont> chosen = ctx.choosers.chooseFont(ctx.window, initial);
    if (!chosen) return;
    // Commas are removed because the history is a comma-separated list, so "A,B" becomes "AB". A
    // name left empty is ignored.
    const QString name = chosen->family().remove(',');
    if (name.isEmpty()) return;
    const auto known = splitList(textField(ctx.values, historyFieldOf(*r.binding)));
    // A family not yet in the history is appended to both histories and to the list.
    if (std::ranges::find(known, str(name)) == known.end()) {
        addToHistory(r, ctx, str(name));
        list->addItem(fontEntryText(ctx, str(name)), name);
    }
    list->setCurrentIndex(list->findData(name));
    // pointSize can be non-positive (for example, -1 when the font has a pixel size instead), and
    // then the size edit is left alone.
    if (chosen->pointSize() > 0) sizeEdit->setText(QString::number(chosen->pointSize()));
    // The style row is optional. Its index adds 1 for bold and 2 for italic, so bold italic
    // selects 3.
    if (const Row* style = ctx.find(r.binding->group, "Font Style"))
        listOf(*style)->setCurrentIndex((chosen->bold() ? 1 : 0) + (chosen->italic() ? 2 : 0));
}

void chooseImage(Row& r, ControlContext& ctx) {
    QLineEdit* edit = editOf(r);
    // Each group of patterns is used twice: in the combined filter and in its own. Qt separates
    // filters in the string with ";;".
    const QString patterns[] = {"*.jpg *.jpeg *.jpe *.jif", "*.png", "*.bmp *.rle *.dib"};
    const QString filters = ctx.dialogText("All Supported Files") + " (" + patterns[0] + " " + patterns[1] +
                            " " + patterns[2] + ");;JPEG File (" + patterns[0] +
                            ");;Portable Network Graphics (" + patterns[1] + ");;Windows or OS/2 Bitmap (" +
                            patterns[2] + ");;" + ctx.dialogText("All Files") + " (*)";
    const QString chosen = ctx.choosers.chooseFile(ctx.window, ctx.dialogText("Select Watermark Image"),
                                                   edit->text().trimmed(), filters);
    // A cancelled dialog returns empty text, so the current path is kept.
    if (!chosen.isEmpty()) edit->setText(chosen);
}

constexpr int kL = kControlsLeft;
constexpr Box kWide{kL, 0, kControlsWidth, 20};     // check boxes and edits
constexpr Box kWideList{kL, 0, kControlsWidth, 21}; // lists and the date picker
// Lists and edits with a "..." button are 214 wide. The button starts at 219, 5 pixels further on.
constexpr Box kChooserList{kL, 0, 214, 21};
constexpr Box kChooserEdit{kL, 0, 214, 20};
// The 22-pixel button sits one pixel above the row so it centres on the 20- and 21-pixel controls
// beside it.
constexpr Box kChooseButton{kL + 219, -1, 22, 22};
// A number and its unit list; the list is wide enough for "por ciento" beside its arrow.
constexpr Box kNumber{kL, 0, 135, 20};
// The unit list starts 10 pixels after the 135-wide number box.
constexpr Box kUnit{kL + 145, 0, 95, 21};

// clang-format off
constexpr Binder kBinders[] = {
    {.kind = Control::Check, .main = kWide, .build = buildCheck, .load = loadCheck, .store = storeCheck},
    {.kind = Control::List, .main = kWideList, .build = buildList, .load = loadList, .store = storeList},
    {.kind = Control::Number, .main = kNumber, .side = kUnit, .build = buildNumber, .load = loadNumber, .store = storeNumber},
    {.kind = Control::Slider, .main = {kL, 0, 170, 20}, .side = {kL + 170, 0, 70, 20}, .build = buildSlider, .load = loadSlider, .store = storeSlider},
    {.kind = Control::Colour, .main = {kL, -1, 44, 22}, .side = {kL + 50, 0, 190, 20}, .build = buildColour, .load = loadColour, .store = storeColour, .choose = chooseColour},
    {.kind = Control::History, .main = kChooserList, .side = kChooseButton, .build = buildChooserList, .load = loadHistory, .store = storeListData, .choose = chooseHistoryColour},
    {.kind = Control::Font, .main = kChooserList, .side = kChooseButton, .build = buildChooserList, .load = loadFont, .store = storeListData, .choose = chooseFont},
    {.kind = Control::Image, .main = kChooserEdit, .side = kChooseButton, .build = buildEdit, .load = loadText, .store = storeText, .choose = chooseImage},
    {.kind = Control::Text, .main = kWide, .build = buildEdit, .load = loadText, .store = storeText},
    {.kind = Control::Date, .main = kWideList, .build = buildDate, .load = loadDate, .store = storeDate},
    {.kind = Control::Bpp, .main = kWideList, .build = buildList, .load = loadBpp, .store = storeBpp},
    {.kind = Control::Theme, .main = kWideList, .build = buildList, .load = loadTheme, .store = storeTheme},
    {.kind = Control::Language, .main = kWideList, .build = buildList, .load = loadLanguage, .store = storeLanguage},
    {.kind = Control::InputFormat, .main = kWideList, .build = buildList, .load = loadFormats, .store = storeListData},
    {.kind = Control::OutputFormat, .main = kWideList, .build = buildList, .load = loadFormats, .store = storeListData},
    {.kind = Control::Words, .main = kWideList, .build = buildList, .load = loadWords, .store = storeListData},
    {.kind = Control::Spin, .main = kNumber, .side = kUnit, .build = buildSpin, .load = loadSpin, .store = storeSpin},
    {.kind = Control::Backdrop, .main = {kL, 0, 110, 21}, .side = {kL + 120, -1, 44, 22}, .build = buildBackdrop, .load = loadBackdrop, .store = storeBackdrop, .choose = chooseBackdrop},
};
// clang-format on

constexpr bool inKindOrder() {
    // binderFor indexes kBinders by the kind's value, so entry i must hold kind i. The count must
    // also reach Backdrop, the last kind this check covers.
    for (std::size_t i = 0; i < std::size(kBinders); ++i)
        if (kBinders[i].kind != static_cast<Control>(i)) return false;
    return std::size(kBinders) == static_cast<std::size_t>(Control::Backdrop) + 1;
}
// Adding or reordering a kind without updating the table stops the build here.
static_assert(inKindOrder(), "one binder per control kind, in the kinds' order");

} // namespace

// The non-null widgets are returned in a fixed order, label first.
std::vector<QWidget*> Row::widgets() const {
    std::vector<QWidget*> all;
    for (QWidget* w : std::initializer_list<QWidget*>{label, main, spin, gamma, unit, choose, hex})
        if (w != nullptr) all.push_back(w);
    return all;
}

// Window texts come from the "Preferences" section, and dialog texts from "Dialog".
QString ControlContext::text(std::string_view key) const { return qs(texts.lookup("Preferences", key)); }
QString ControlContext::dialogText(std::string_view key) const { return qs(texts.lookup("Dialog", key)); }

// There is no bounds check. The static_assert above makes the table cover every kind up to
// Backdrop.
const Binder& binderFor(Control kind) { return kBinders[static_cast<std::size_t>(kind)]; }

// The buddy is set only after build, because r.main exists only once the kind's builder has run.
Row buildRow(const Binding& b, QWidget* parent, int top, const ControlContext& ctx) {
    Row r;
    r.binding = &b;
    r.label = new QLabel(ctx.text(b.label), parent);
    place(r.label, kRowLayout.label, top);
    binderFor(b.control).build(r, parent, top, ctx);
    r.label->setBuddy(r.main);

    // Widgets are named "group/key", with companions suffixed. spin and gamma share "#spin"
    // because a row has only one of them.
    const QString name = qs(b.group) + "/" + qs(b.key);
    r.main->setObjectName(name);
    const std::pair<QWidget*, const char*> companions[] = {
        {r.spin, "#spin"}, {r.gamma, "#spin"}, {r.unit, "#unit"}, {r.hex, "#hex"}, {r.choose, "#choose"}};
    for (const auto& [w, suffix] : companions)
        if (w != nullptr) w->setObjectName(name + suffix);
    QString accessible = ctx.text(b.label);
    // Trailing colons are removed, so a label text "Quality:" gives the accessible name "Quality".
    while (accessible.endsWith(':'))
        accessible.chop(1);
    const QString tooltip = qs(tooltipOf(b));
    for (QWidget* w : r.widgets()) {
        // The label is left out because it shows its text itself. Every widget, the label
        // included, gets the tooltip.
        if (w != r.label) w->setAccessibleName(accessible);
        w->setToolTip(tooltip);
    }
    return r;
}

} // namespace quorlin::gui::prefs
