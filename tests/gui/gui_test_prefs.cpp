// The Preferences window: control scaling and clamping, the theme list, the colour history, the
// enabling and visibility rules, OK, Defaults and Cancel, and a round trip of every setting its
// pages show through config.ini.
#include "engine/naming.h"
#include "gui/prefs/mask_help.h"
#include "gui/prefs/preferences.h"
#include "gui/prefs/preferences_bindings.h"
#include "persist/config.h"
#include "settings/formats.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace quorlin::gui {
namespace {

// Fixture holding the live settings, run state and texts a dialog edits, plus a temporary folder
// for config.ini, so no test reads or writes a real configuration; the three next members script
// what the stubbed choosers answer.
class Prefs : public ::testing::Test {
protected:
    // Each test begins from default settings, so the values a test body sets are the only
    // departures the dialog sees.
    void SetUp() override {
        // Stopping when the temporary folder could not be made keeps config() from naming an
        // unusable path.
        ASSERT_TRUE(dir.isValid());
        resetToDefaults(live, false);
        texts.load();
    }

    // Builds a fresh context for each dialog; themes are copied when it is called, so a test sets
    // them before constructing the dialog.
    PreferencesContext context() {
        PreferencesContext ctx({live, run, texts});
        ctx.themes = themes;
        ctx.languageFolders = {QUORLIN_LANG_DIR};
        ctx.configPath = config();
        // The chooser lambdas capture this and read the optional only when the button is clicked,
        // so a test can change nextColour between clicks within one dialog; an unset optional
        // stands for a cancelled chooser.
        ctx.choosers.chooseColour = [this](QWidget*, QColor) { return nextColour; };
        ctx.choosers.chooseFont = [this](QWidget*, QFont) { return nextFont; };
        ctx.choosers.chooseFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            // With no file scripted, the chooser answers with an empty QString.
            return nextFile.value_or(QString());
        };
        return ctx;
    }
    // The file lives inside the temporary folder, so its absence after a test shows that the
    // dialog saved nothing.
    std::filesystem::path config() const {
        return std::filesystem::path(dir.path().toStdString()) / "config.ini";
    }

    // Finds a control by object name, which the dialog builds as Group/Key, with a #suffix such as
    // #spin, #unit, #choose or #hex for companion widgets. EXPECT rather than ASSERT records a
    // missing control but lets the test go on with null.
    template <class W> static W* child(PreferencesDialog& d, const QString& name) {
        W* w = d.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    QTemporaryDir dir;
    Settings live;
    RunState run;
    TextTable texts;
    std::vector<ThemePack> themes;
    // Unset means the colour chooser was cancelled.
    std::optional<QColor> nextColour;
    std::optional<QFont> nextFont;
    std::optional<QString> nextFile;
};

// Answers the next modal message box with the given button.
void answerNextBox(QMessageBox::StandardButton answer) {
    // Clicking a button that opens a QMessageBox blocks in the box's own event loop, so the answer
    // must be queued first; the zero-delay timer fires once that loop runs and the box is the
    // active modal widget.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(answer)->click();
    });
}

TEST_F(Prefs, QualitySpinHoldsTypedValuesToItsRangeInBothControls) {
    PreferencesDialog d(nullptr, context());
    auto* spin = child<QSpinBox>(d, "Output/JPG Quality#spin");
    auto* slider = child<QSlider>(d, "Output/JPG Quality");
    EXPECT_EQ(spin->value(), 95);
    spin->selectAll();
    // Typing 150 into the 1..100 box is held at the maximum, and the slider follows the spin box.
    QTest::keyClicks(spin, "150");
    EXPECT_EQ(spin->value(), 100);
    EXPECT_EQ(spin->text(), "100");
    EXPECT_EQ(slider->value(), 100);
    spin->selectAll();
    // Zero is below the range, so the value lands on the minimum, 1.
    QTest::keyClicks(spin, "0");
    EXPECT_EQ(spin->value(), 1);
    // The coupling runs both ways: moving the slider updates the spin box, and OK stores the
    // slider's 42.
    slider->setValue(42);
    EXPECT_EQ(spin->value(), 42);
    child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(live.jpgQuality, 42);
}

TEST_F(Prefs, BitsPerPixelOutsideTheListOpensWithNoEntryAndStoresZero) {
    live.jpgBpp = 32;
    {
        PreferencesDialog d(nullptr, context());
        // 32 is not among Auto, 8 and 24, so no entry is selected, and OK with index -1 stores 0.
        EXPECT_EQ(child<QComboBox>(d, "Output/JPG BPP")->currentIndex(), -1);
        child<QPushButton>(d, "okButton")->click();
    }
    // The first dialog is destroyed with its scope before a second one opens on 24.
    EXPECT_EQ(live.jpgBpp, 0);
    live.jpgBpp = 24;
    PreferencesDialog d(nullptr, context());
    auto* list = child<QComboBox>(d, "Output/JPG BPP");
    EXPECT_EQ(list->currentText(), "24");
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    EXPECT_EQ(entries, QStringList({"Auto", "8", "24"}));
    // Index 1 is "8" in the list checked above.
    list->setCurrentIndex(1);
    child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(live.jpgBpp, 8);
}

TEST_F(Prefs, ThemeListSortsByFileNameSkipsUnnamedPacksAndStoresTheKey) {
    {
        // No packs: the single entry None, stored as an empty theme, which is a theme change.
        PreferencesDialog d(nullptr, context());
        auto* list = child<QComboBox>(d, "Interface/UI Theme");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->itemText(0), "None");
        child<QPushButton>(d, "okButton")->click();
        ASSERT_TRUE(d.outcome());
        EXPECT_EQ(d.outcome()->reload, ThemeReload::Theme);
        EXPECT_EQ(live.uiTheme, "");
    }
    // Sorted by file name, the packs run a.zip, b.zip, c.zip; b has no name and is left out,
    // leaving Beta then Alpha.
    themes = {{"c", "Alpha", "c.zip"}, {"a", "Beta", "a.zip"}, {"b", "", "b.zip"}};
    live.uiTheme = "a";
    PreferencesDialog d(nullptr, context());
    auto* list = child<QComboBox>(d, "Interface/UI Theme");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Beta");
    EXPECT_EQ(list->itemText(1), "Alpha");
    EXPECT_EQ(list->currentIndex(), 0);
    // Index 1 is Alpha, and OK stores its key, c, rather than its display name.
    list->setCurrentIndex(1);
    child<QComboBox>(d, "Interface/UI Size")->setCurrentIndex(4);
    child<QPushButton>(d, "okButton")->click();
    ASSERT_TRUE(d.outcome());
    EXPECT_EQ(live.uiTheme, "c");
    EXPECT_EQ(live.uiSize, 4);
    EXPECT_EQ(d.outcome()->reload, ThemeReload::Theme); // the theme wins over the icon size
}

TEST_F(Prefs, ReloadRequestFollowsWhatChanged) {
    themes = {{"a", "A", "a.zip"}, {"b", "B", "b.zip"}};
    live.uiTheme = "a";
    live.uiSize = 2;
    const struct {
        int theme, size;
        ThemeReload want;
    } cases[] = {{0, 2, ThemeReload::None}, {0, 3, ThemeReload::IconSize}, {1, 2, ThemeReload::Theme}};
    for (const auto& c : cases) {
        // OK writes into live, so the copy restores it before the next case.
        Settings before = live;
        PreferencesDialog d(nullptr, context());
        child<QComboBox>(d, "Interface/UI Theme")->setCurrentIndex(c.theme);
        child<QComboBox>(d, "Interface/UI Size")->setCurrentIndex(c.size);
        child<QPushButton>(d, "okButton")->click();
        ASSERT_TRUE(d.outcome());
        EXPECT_EQ(d.outcome()->reload, c.want) << c.theme << " " << c.size;
        live = before;
    }
}

TEST_F(Prefs, GammaAndBrightnessMapOntoTrackBarAndSpinBox) {
    live.gamma = 2.2f;
    live.brightness = -40;
    PreferencesDialog d(nullptr, context());
    auto* gammaTrack = child<QSlider>(d, "Adjustment/Image Gamma");
    auto* gammaSpin = child<QDoubleSpinBox>(d, "Adjustment/Image Gamma#spin");
    // Gamma sits on the track in hundredths: 2.2 becomes 220 and shows as 2.20 in the two-decimal
    // box.
    EXPECT_EQ(gammaTrack->value(), 220);
    EXPECT_EQ(gammaSpin->text(), "2.20");
    gammaSpin->selectAll();
    // 0.004 is below the smallest gamma the box takes, so it is held at 0.01, which the track
    // shows as its minimum, 1.
    QTest::keyClicks(gammaSpin, "0.004");
    // interpretText commits the typed text at once, as Enter or losing focus would.
    gammaSpin->interpretText();
    EXPECT_EQ(gammaSpin->text(), "0.01");
    EXPECT_EQ(gammaTrack->value(), 1);
    gammaTrack->setValue(345);
    EXPECT_EQ(gammaSpin->text(), "3.45");

    auto* brightTrack = child<QSlider>(d, "Adjustment/Image Brightness");
    auto* brightSpin = child<QSpinBox>(d, "Adjustment/Image Brightness#spin");
    // Brightness runs from -100 to 100 on a 0..200 track, offset by 100: -40 sits at 60, and track
    // position 150 gives 50.
    EXPECT_EQ(brightTrack->value(), 60);
    EXPECT_EQ(brightSpin->value(), -40);
    EXPECT_EQ(brightTrack->minimum(), 0);
    EXPECT_EQ(brightTrack->maximum(), 200);
    brightTrack->setValue(150);
    EXPECT_EQ(brightSpin->value(), 50);
    child<QPushButton>(d, "okButton")->click();
    EXPECT_FLOAT_EQ(live.gamma, 3.45f);
    EXPECT_EQ(live.brightness, 50);
}

TEST_F(Prefs, OkSetsColourCorrectionFromTheAdjustmentValues) {
    const struct {
        const char* name;
        std::function<void(PreferencesDialog&)> change;
        std::int8_t want;
    } cases[] = {
        {"neutral", [](PreferencesDialog&) {}, 0},
        {"brightness",
         [](PreferencesDialog& d) { d.findChild<QSlider*>("Adjustment/Image Brightness")->setValue(101); },
         1},
        {"contrast",
         [](PreferencesDialog& d) { d.findChild<QSlider*>("Adjustment/Image Contrast")->setValue(90); }, 1},
        {"gamma",
         [](PreferencesDialog& d) { d.findChild<QSlider*>("Adjustment/Image Gamma")->setValue(101); }, 1},
        {"invert",
         [](PreferencesDialog& d) { d.findChild<QCheckBox*>("Adjustment/Image Invert")->setChecked(true); },
         1},
    };
    for (const auto& c : cases) {
        resetToDefaults(live, false);
        live.doColorCorrection = 1; // left on by an earlier change: neutral values turn it off
        PreferencesDialog d(nullptr, context());
        // Each case moves one adjustment off its default or ticks invert; the neutral case changes
        // nothing.
        c.change(d);
        child<QPushButton>(d, "okButton")->click();
        // The flag follows the values on OK: any one adjustment off neutral, or invert, turns it
        // on, and all-neutral values give 0.
        EXPECT_EQ(live.doColorCorrection, c.want) << c.name;
    }
}

TEST_F(Prefs, ColourHistoryAdditionSurvivesCancelAndKnownColoursAreOnlySelected) {
    const std::string history = live.wmFontColors;
    const std::string colour = live.wmFontColor;
    {
        PreferencesDialog d(nullptr, context());
        auto* list = child<QComboBox>(d, "Watermark/Font Color");
        const int count = list->count();
        nextColour = QColor(0xFF, 0x00, 0x00); // Red, already in the history
        child<QToolButton>(d, "Watermark/Font Color#choose")->click();
        // A colour already in the history is only selected: the entry count and the stored history
        // stay as they were.
        EXPECT_EQ(list->count(), count);
        EXPECT_EQ(list->currentText(), "Red");
        EXPECT_EQ(live.wmFontColors, history);

        nextColour = QColor(0x12, 0x34, 0x56);
        child<QToolButton>(d, "Watermark/Font Color#choose")->click();
        // A new colour is appended to the list and to live.wmFontColors at once, as six hex digits
        // behind a comma, before any OK.
        EXPECT_EQ(list->count(), count + 1);
        EXPECT_EQ(list->currentText(), "Color #123456");
        EXPECT_EQ(live.wmFontColors, history + ",123456");

        nextColour.reset(); // a cancelled chooser changes nothing
        child<QToolButton>(d, "Watermark/Font Color#choose")->click();
        EXPECT_EQ(list->currentText(), "Color #123456");
        // Escape rejects the dialog: no outcome and nothing saved.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.outcome());
    }
    // The history grew in live while the dialog was open and Cancel keeps that growth, while the
    // selected colour stays as it was and no config.ini was written.
    EXPECT_EQ(live.wmFontColors, history + ",123456");
    EXPECT_EQ(live.wmFontColor, colour);
    EXPECT_FALSE(std::filesystem::exists(config()));

    // Opened again, the new entry is there and OK stores the chosen colour.
    PreferencesDialog d(nullptr, context());
    auto* list = child<QComboBox>(d, "Watermark/Font Color");
    // findText locates the appended entry by its label.
    list->setCurrentIndex(list->findText("Color #123456"));
    child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(live.wmFontColor, "123456");
}

TEST_F(Prefs, FontChooserAddsTheFontOnceAndSetsSizeAndStyle) {
    live.wmFonts = "";
    live.wmFont = "Arial";
    PreferencesDialog d(nullptr, context());
    auto* list = child<QComboBox>(d, "Watermark/Font");
    ASSERT_EQ(list->count(), 1); // an empty history starts with the current font
    QFont chosen;
    // The family holds a comma, which a comma-separated history could not keep; the dialog records
    // it as DejaVu.
    chosen.setFamilies({"Deja,Vu"});
    chosen.setPointSize(21);
    chosen.setBold(true);
    chosen.setItalic(true);
    nextFont = chosen;
    // Choosing the same font twice must add only one entry.
    for (int i = 0; i < 2; ++i)
        child<QToolButton>(d, "Watermark/Font#choose")->click();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentData().toString(), "DejaVu");
    EXPECT_EQ(live.wmFonts, ",DejaVu"); // the history as the record holds it, kept on Cancel
    EXPECT_EQ(child<QLineEdit>(d, "Watermark/Font Size")->text(), "21");
    // Bold and italic together select index 3 of the style list.
    EXPECT_EQ(child<QComboBox>(d, "Watermark/Font Style")->currentIndex(), 3);
    child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(live.wmFont, "DejaVu");
    // OK writes the history with Arial, the font the list started with, as its first entry.
    EXPECT_EQ(live.wmFonts, "Arial,DejaVu");
    EXPECT_EQ(live.wmFontSize, 21);
}

TEST_F(Prefs, RulesEnableAndShowRowsFromTheirControls) {
    PreferencesDialog d(nullptr, context());
    d.show();
    const auto shown = [&](const char* name) { return d.findChild<QWidget*>(name)->isVisibleTo(&d); };
    const auto enabled = [&](const char* name) { return d.findChild<QWidget*>(name)->isEnabled(); };
    // Selecting a row of the page list switches the page shown.
    const auto page = [&](int p) { d.findChild<QListWidget*>("pageList")->setCurrentRow(p); };

    page(8);
    auto* timestamp = child<QComboBox>(d, "Advanced/File Timestamp");
    // Only index 2 of the timestamp list enables the custom timestamp; the sequence ends on 0 to
    // see it disabled again.
    for (int i : {0, 1, 2, 0}) {
        timestamp->setCurrentIndex(i);
        EXPECT_EQ(enabled("Advanced/Custom Timestamp"), i == 2) << i;
    }
    // The label is found through its buddy, since it carries no object name to look up; it follows
    // its control's state, which is disabled after the loop ended on 0.
    const QLabel* timestampLabel = nullptr;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->buddy() == d.control("Advanced", "Custom Timestamp")) timestampLabel = l;
    ASSERT_NE(timestampLabel, nullptr);
    EXPECT_FALSE(timestampLabel->isEnabled());

    page(4);
    auto* rotation = child<QCheckBox>(d, "Transform/Do Image Rotation");
    // Turning rotation on and off switches every rotation row together, the spin box and the hex
    // field included.
    for (bool on : {true, false}) {
        rotation->setChecked(on);
        for (const char* row : {"Transform/Image Rotation Type", "Transform/Image Rotation",
                                "Transform/Image Rotation#spin", "Transform/Image Rotation Back Color#hex"})
            EXPECT_EQ(enabled(row), on) << row;
    }
    // Resizing gates its unit lists and its algorithm in the same way.
    auto* resize = child<QCheckBox>(d, "Transform/Do Image Resize");
    resize->setChecked(true);
    EXPECT_TRUE(enabled("Transform/Image Width#unit"));
    resize->setChecked(false);
    EXPECT_FALSE(enabled("Transform/Image Resize Algorithm"));

    page(5);
    auto* threshold = child<QCheckBox>(d, "Adjustment/Do Image Threshold");
    threshold->setChecked(true);
    EXPECT_TRUE(enabled("Adjustment/Image Threshold#spin"));
    threshold->setChecked(false);
    EXPECT_FALSE(enabled("Adjustment/Image Threshold"));

    page(6);
    auto* frameType = child<QComboBox>(d, "Frame/Do Frame");
    // Frame type 1 shows the solid frame rows and type 0 hides them.
    frameType->setCurrentIndex(1);
    EXPECT_TRUE(shown("Frame/Solid Left"));
    frameType->setCurrentIndex(0);
    EXPECT_FALSE(shown("Frame/Solid Left"));

    page(7);
    auto* watermark = child<QComboBox>(d, "Watermark/Do Watermark");
    const struct {
        int type;
        bool text, image;
    } kinds[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& k : kinds) {
        watermark->setCurrentIndex(k.type);
        EXPECT_EQ(shown("Watermark/Text"), k.text) << k.type;
        EXPECT_EQ(shown("Watermark/Image"), k.image) << k.type;
        EXPECT_EQ(shown("Watermark/Text Scale"), k.text) << k.type;
        EXPECT_EQ(shown("Watermark/Image Scale#unit"), k.image) << k.type;
    }
    // Scale, in percent, can be edited only while its Size says Scale.
    for (const char* kind : {"Text", "Image"}) {
        const std::string size = std::string("Watermark/") + kind + " Size";
        const std::string scale = std::string("Watermark/") + kind + " Scale";
        auto* sizeList = child<QComboBox>(d, size.c_str());
        ASSERT_EQ(sizeList->count(), 2) << kind;
        EXPECT_EQ(sizeList->itemText(1), "Scale");
        EXPECT_EQ(child<QComboBox>(d, (scale + "#unit").c_str())->currentText(), "percent");
        // Size index 1, Scale, enables both the percent field and its unit list; index 0 disables
        // both.
        for (int i : {1, 0, 1}) {
            sizeList->setCurrentIndex(i);
            EXPECT_EQ(enabled(scale.c_str()), i == 1) << kind << " " << i;
            EXPECT_EQ(enabled((scale + "#unit").c_str()), i == 1) << kind << " " << i;
        }
        // The scale field's accessible name is "Scale" for both kinds.
        EXPECT_EQ(child<QSpinBox>(d, scale.c_str())->accessibleName(), "Scale") << kind;
    }

    // Of the output panels only the chosen format's shows; of the input panels none (TGA has none).
    page(3);
    EXPECT_TRUE(shown("Output/JPG Quality"));
    for (const char* other : {"Output/PNG BPP", "Output/BMP Compression", "Output/TIFF Color Model"})
        EXPECT_FALSE(shown(other)) << other;
    page(2);
    EXPECT_FALSE(shown("Input/RAW Load As"));
    auto* rawLoadAs = child<QComboBox>(d, "Input/RAW Load As");
    // Load-as entries 1 and 2 enable the size rows, 4 and 5 enable tone mapping, and 0 and 3
    // enable neither.
    const struct {
        int loadAs;
        bool sizes, tone;
    } raw[] = {{0, false, false}, {1, true, false}, {2, true, false},
               {3, false, false}, {4, false, true}, {5, false, true}};
    for (const auto& r : raw) {
        rawLoadAs->setCurrentIndex(r.loadAs);
        EXPECT_EQ(enabled("Input/RAW Header Size"), r.sizes) << r.loadAs;
        EXPECT_EQ(enabled("Input/RAW Image Height#unit"), r.sizes) << r.loadAs;
        EXPECT_EQ(enabled("Input/RAW Tone Mapping"), r.tone) << r.loadAs;
    }
}

TEST_F(Prefs, DefaultsAsksFirstAndResetsAndSavesOnlyOnYes) {
    live.jpgQuality = 50;
    live.wmText = "mine";
    PreferencesDialog d(nullptr, context());
    child<QSlider>(d, "Output/JPG Quality")->setValue(60);

    // No leaves everything alone: live, the controls and the disk are untouched, and the dialog
    // stays open with result 0.
    answerNextBox(QMessageBox::No);
    child<QPushButton>(d, "defaultsButton")->click();
    EXPECT_FALSE(d.outcome());
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(live.jpgQuality, 50);
    EXPECT_EQ(child<QSlider>(d, "Output/JPG Quality")->value(), 60);
    EXPECT_FALSE(std::filesystem::exists(config()));

    // The default language is the one a first start would choose from the locale.
    live.language = "fr";
    // The environment is saved so it can be put back; LC_ALL and LC_MESSAGES are removed because
    // they take precedence over LANG, leaving de_DE.UTF-8 to decide the language.
    const QByteArray lcAll = qgetenv("LC_ALL"), lcMessages = qgetenv("LC_MESSAGES"), lang = qgetenv("LANG");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", "de_DE.UTF-8");
    answerNextBox(QMessageBox::Yes);
    child<QPushButton>(d, "defaultsButton")->click();
    // Restored right after the click, which returns only once the queued Yes has closed the box; a
    // null value means the variable was not set, so it is unset again rather than set empty.
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}})
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    // The language is taken from the part of LANG before the underscore, de.
    EXPECT_EQ(live.language, "de");
    ASSERT_TRUE(d.outcome());
    EXPECT_TRUE(d.outcome()->defaults);
    EXPECT_TRUE(d.outcome()->saved);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(live.jpgQuality, 95); // the controls' values are not stored
    EXPECT_EQ(live.wmText, Settings{live}.wmText);
    Settings loaded;
    // The saved file holds the defaults as well.
    loadConfig(loaded, config(), {});
    EXPECT_EQ(loaded.jpgQuality, 95);
    EXPECT_NE(loaded.wmText, "mine");
}

TEST_F(Prefs, CancelStoresNothing) {
    const Settings before = live;
    PreferencesDialog d(nullptr, context());
    child<QSlider>(d, "Output/JPG Quality")->setValue(10);
    child<QLineEdit>(d, "Advanced/Filename Mask")->setText("x");
    child<QPushButton>(d, "cancelButton")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.outcome());
    // Whole settings are compared, so any field a control wrote into live before Cancel fails
    // here.
    EXPECT_EQ(live, before);
    EXPECT_FALSE(std::filesystem::exists(config()));
}

// The remembered answer to taken output names can be seen and changed: a word in any letter case
// selects its entry, an unknown one "Ask Each Time", and OK stores the word the run reads back.
TEST_F(Prefs, OnExistingOutputShowsAndStoresItsWord) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"Ask", "Ask Each Time"},
                 {"skip", "Skip Existing"},
                 {"RENAME", "Rename"},
                 {"later", "Ask Each Time"}};
    // Words match in any letter case: skip and RENAME select their entries, and the unknown later
    // shows Ask Each Time.
    for (const auto& c : cases) {
        live.onExistingOutput = c.stored;
        PreferencesDialog d(nullptr, context());
        auto* list = child<QComboBox>(d, "Output/On Existing Output");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText().toStdString(), c.shown) << c.stored;
        EXPECT_EQ(list->count(), 4);
    }
    PreferencesDialog d(nullptr, context());
    // Index 1 stores the word Overwrite.
    child<QComboBox>(d, "Output/On Existing Output")->setCurrentIndex(1);
    child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(live.onExistingOutput, "Overwrite");
}

// The header follows the palette: on a dark one it is not a white box.
TEST_F(Prefs, HeaderTakesThePalettesColours) {
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2c, 0x30));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    // The dialog built next takes its colours from this application palette.
    QGuiApplication::setPalette(dark);
    {
        PreferencesDialog d(nullptr, context());
        auto* panel = d.findChild<QWidget*>("headerPanel");
        auto* header = d.findChild<QLabel*>("header");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(header, nullptr);
        // The header panel paints with the palette's Base colour, and the label writes with its
        // Text colour.
        EXPECT_EQ(panel->palette().color(panel->backgroundRole()), QColor(0x2a, 0x2c, 0x30));
        EXPECT_EQ(header->palette().color(header->foregroundRole()), QColor(0xee, 0xee, 0xee));
    }
    // Restored after the dialog's scope has closed, so later tests build under the original
    // palette.
    QGuiApplication::setPalette(before);
}

TEST_F(Prefs, EveryControlHasItsRowLabelAsNameAndFocusRunsDownThePage) {
    PreferencesDialog d(nullptr, context());
    d.show();
    for (const prefs::Binding& b : prefs::bindings()) {
        // Rows that are not offered build no control.
        if (!rowOffered(b)) continue;
        const QString name = QString::fromUtf8(b.group.data(), b.group.size()) + "/" +
                             QString::fromUtf8(b.key.data(), b.key.size());
        // The translated row label, with a trailing colon dropped, is the name every widget of the
        // row must carry.
        QString label = QString::fromUtf8(texts.lookup("Preferences", b.label).data());
        label.chop(label.endsWith(':') ? 1 : 0);
        // The pattern catches the control and each companion named with a #suffix, all of which
        // share the row's label.
        const auto widgets =
            d.findChildren<QWidget*>(QRegularExpression("^" + QRegularExpression::escape(name) + "(#.*)?$"));
        ASSERT_FALSE(widgets.empty()) << name.toStdString();
        for (QWidget* w : widgets)
            EXPECT_EQ(w->accessibleName(), label) << w->objectName().toStdString();
    }

    // On each page, the focus chain is walked from the page list up to the Defaults button.
    for (int page = 0; page < prefs::kPageCount; ++page) {
        d.findChild<QListWidget*>("pageList")->setCurrentRow(page);
        QPoint last(-1, -1);
        int seen = 0;
        for (QWidget* w = d.findChild<QListWidget*>("pageList")->nextInFocusChain();
             w->objectName() != "defaultsButton"; w = w->nextInFocusChain()) {
            // Hidden, non-tab-focusable and unnamed widgets are skipped, such as other pages'
            // controls and containers.
            if (!w->isVisibleTo(&d) || !(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty())
                continue;
            const QPoint at = w->mapTo(&d, QPoint(0, 0));
            // Each next control must sit more than 5 px lower, or on the same line within 5 px and
            // further right: after (10,40), (120,42) passes, while (5,43) fails.
            EXPECT_TRUE(at.y() > last.y() + 5 || (std::abs(at.y() - last.y()) <= 5 && at.x() > last.x()))
                << "page " << page << ": " << w->objectName().toStdString();
            last = at;
            ++seen;
        }
        // A page with no tab-reachable control would pass the order check without checking
        // anything, so at least one must be seen.
        EXPECT_GT(seen, 0) << page;
    }
}

TEST_F(Prefs, HistoryListsTrimTheirEntriesAndSelectTheSetting) {
    // Blanks around entries are trimmed and the repeated FF0000 kept, giving 3 entries; 00ff00
    // matches 00FF00 regardless of case; the empty entry between two commas is dropped, leaving 2.
    const struct {
        const char* history;
        const char* colour;
        int index;
        int count;
    } cases[] = {
        {"FF0000, 00FF00 ,FF0000", "FF0000", 0, 3},
        {"FF0000, 00ff00 ,FF0000", "00FF00", 1, 3},
        {"FF0000,,123456", "123456", 1, 2},
        {"FF0000,00FF00", "0000FF", 0, 2}, // not listed: the first entry
    };
    for (const auto& c : cases) {
        live.wmBackColors = c.history;
        live.wmBackColor = c.colour;
        PreferencesDialog d(nullptr, context());
        auto* list = child<QComboBox>(d, "Watermark/Back Color");
        EXPECT_EQ(list->count(), c.count) << c.history;
        EXPECT_EQ(list->currentIndex(), c.index) << c.history;
    }
}

// A notch of the mouse wheel down over the widget's middle, as the application delivers it.
bool turnWheel(QWidget* w) {
    // The widget's centre in its own coordinates; the global position is derived from it.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // An angle delta of -120 is one standard wheel notch, turned down.
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    // Accepted means the widget used the wheel; left unaccepted, the event goes on to the page
    // around it.
    return wheel.isAccepted();
}

TEST_F(Prefs, WheelChangesOnlyTheFocusedControlAndOtherwiseGoesToThePage) {
    live.rotation = 90;
    PreferencesDialog d(nullptr, context());
    d.show();
    // The window must be active before setFocus can give a control focus, which the second half of
    // each case needs.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    using P = prefs::Page;
    // Wraps each reader in one std::function type so the different lambdas fit one tuple column.
    auto number = [](auto read) { return std::function<double(QWidget*)>(read); };
    // One list, slider and spin box of each kind, with its value as a number.
    const std::tuple<P, const char*, std::function<double(QWidget*)>> cases[] = {
        {P::Transform, "Transform/Image Resize Algorithm",
         number([](QWidget* w) { return qobject_cast<QComboBox*>(w)->currentIndex(); })},
        {P::Transform, "Transform/Image Rotation",
         number([](QWidget* w) { return qobject_cast<QSlider*>(w)->value(); })},
        {P::Transform, "Transform/Image Rotation#spin",
         number([](QWidget* w) { return qobject_cast<QSpinBox*>(w)->value(); })},
        {P::Adjustment, "Adjustment/Image Gamma#spin",
         number([](QWidget* w) { return qobject_cast<QDoubleSpinBox*>(w)->value(); })},
        {P::Advanced, "Advanced/Custom Timestamp",
         number([](QWidget* w) { return qobject_cast<QDateTimeEdit*>(w)->dateTime().toSecsSinceEpoch(); })},
    };
    for (const auto& [page, name, value] : cases) {
        SCOPED_TRACE(name);
        child<QListWidget>(d, "pageList")->setCurrentRow(static_cast<int>(page));
        // Focus is parked on the page list, so the control under the wheel does not have it.
        child<QListWidget>(d, "pageList")->setFocus();
        auto* w = child<QWidget>(d, name);
        // StrongFocus leaves out wheel focus, so turning the wheel over the control cannot focus
        // it first.
        EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus);
        // The rotation and custom timestamp rows start disabled by their rules; enabling them lets
        // the control take focus and events.
        w->setEnabled(true);
        const double before = value(w);
        // Left to the page around it, which scrolls.
        EXPECT_FALSE(turnWheel(w));
        EXPECT_EQ(value(w), before);
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        // With focus, the same notch changes the value; its direction is not checked.
        turnWheel(w);
        EXPECT_NE(value(w), before);
    }
}

TEST_F(Prefs, FontListMarksFontsThatAreNotInstalledAndStoresTheirName) {
    live.wmFonts = "DejaVu Sans,NoSuchFontAnywhere";
    live.wmFont = "NoSuchFontAnywhere";
    PreferencesDialog d(nullptr, context());
    auto* list = child<QComboBox>(d, "Watermark/Font");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "DejaVu Sans");
    // A font not found on the system gets the suffix only in the list text; controlValues and OK
    // carry the bare name.
    EXPECT_EQ(list->itemText(1), "NoSuchFontAnywhere (not installed)");
    EXPECT_EQ(list->currentIndex(), 1);
    // controlValues reads the controls without storing anything in live.
    EXPECT_EQ(d.controlValues().wmFont, "NoSuchFontAnywhere");
    list->setCurrentIndex(0);
    child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(live.wmFont, "DejaVu Sans");
}

TEST_F(Prefs, MaskHelpNamesTheFirstFileAsTheMaskIsTypedAndInsertsPlaceholders) {
    PreferencesContext ctx = context();
    ctx.firstFile = "/photos/2024/Holiday Beach.tga";
    PreferencesDialog d(nullptr, std::move(ctx));
    auto* mask = child<QLineEdit>(d, "Advanced/Filename Mask");
    auto* example = child<QLabel>(d, "maskExample");
    // With the default mask, the example is the first file's base name with the output extension
    // jpg.
    EXPECT_EQ(example->text(), "First file: Holiday Beach.jpg");
    mask->setText("%FILENAME[U]%_%n%");
    // [U] upper-cases the name, and %n% is the file counter padded to five digits.
    EXPECT_EQ(example->text(), "First file: HOLIDAY BEACH_00001");

    auto* links = child<QLabel>(d, "maskPlaceholders");
    for (std::string_view p : placeholders())
        EXPECT_TRUE(links->text().contains(QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size()))));
    mask->setText("a");
    mask->setCursorPosition(0);
    // The link text is the placeholder's index in placeholders(); activating it inserts that
    // placeholder at the cursor, here before a.
    emit links->linkActivated("4"); // %ext%
    EXPECT_EQ(mask->text(), "%ext%a");
    // An index with no placeholder leaves the mask alone.
    emit links->linkActivated("99"); // no such placeholder
    EXPECT_EQ(mask->text(), "%ext%a");
    // With no file name in the mask, %ext% resolves to jpg, so the mask %ext%a gives jpga.
    EXPECT_EQ(example->text(), "First file: jpga");
}

TEST(PrefsMask, FirstFileNameIsTheRunsNameWithoutLoadingTheImage) {
    struct Case {
        const char* mask;
        const char* format;
        const char* file;
        std::string expected;
    };
    // The size and depth placeholders stay as typed because no image is read; [t] capitalises the
    // first letter, turning img cat into Img cat; an unknown format falls back to the list's
    // first, JPG.
    const std::vector<Case> cases = {
        {"%filename%.%ext%", "jpg", "/a/b/Photo One.tga", "Photo One.jpg"},
        {"", "jpg", "", "example.jpg"},                                     // an empty mask and an empty list
        {"%Filename[t]%-%EXT[U]%", "nope", "x/img cat.TGA", "Img cat-JPG"}, // no such format: the first
        {"%width%x%height%-%bpp%_%n%", "jpg", "a.tga", "%width%x%height%-%bpp%_00007"},
        {"%rnd%", "jpg", "a.tga", "00042"},
    };
    // The counter and random number feed %n% and %rnd%, padded to five digits: 7 gives 00007 and
    // 42 gives 00042.
    RunState run;
    run.fileCounter = 7;
    run.randomNumber = 42;
    for (const Case& c : cases) {
        Settings s;
        resetToDefaults(s, false);
        s.filenameMask = c.mask;
        s.outputFormat = c.format;
        EXPECT_EQ(prefs::firstFileName(s, run, c.file), c.expected) << c.mask;
    }
}

TEST(PrefsValues, NumbersColoursAndTextsReadAsTheControlsStoreThem) {
    // Reading takes the leading digits (12px gives 12), gives 0 for text without them, and
    // saturates at the 32-bit int limits.
    const std::pair<const char*, std::int64_t> numbers[] = {{"", 0},
                                                            {"abc", 0},
                                                            {"42", 42},
                                                            {"-7", -7},
                                                            {"12px", 12},
                                                            {"99999999999", 2147483647},
                                                            {"-99999999999", -2147483648}};
    for (auto [text, want] : numbers)
        EXPECT_EQ(prefs::numberFromText(text), want) << text;
    // Six hex digits round-trip upper-cased; anything shorter, longer or not hex reads as black.
    EXPECT_EQ(prefs::colourText(prefs::colourFromText("12ab9F")), "12AB9F");
    for (const char* black : {"", "FFF", "FFFFFFF", "GG0000"})
        EXPECT_EQ(prefs::colourText(prefs::colourFromText(black)), "000000") << black;
    // Tabs and line breaks are removed everywhere and blanks at both ends, so the pieces join as
    // abc.
    EXPECT_EQ(prefs::cleanText("  a\tb\r\nc  "), "abc");
    // Gamma text becomes hundredths held to 1..999: 2.2 gives 220, 0.004 and 0.006 give 1, and 12
    // gives 999; text that is no number gives nullopt.
    const std::pair<const char*, std::optional<int>> gammas[] = {
        {"2.2", 220},   {"0.004", 1},       {"0.006", 1},       {"12", 999},
        {"1.005", 100}, {"", std::nullopt}, {"x", std::nullopt}};
    for (auto [text, want] : gammas)
        EXPECT_EQ(prefs::gammaHundredths(text), want) << text;
}

// Every control's value as text, by object name, for the rows the pages show.
std::map<QString, QString> controlStates(PreferencesDialog& d) {
    std::map<QString, QString> states;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Only widgets named Group/Key, with or without a #suffix, belong to a row.
        if (!name.contains('/')) continue;
        // A list records its index, text and count, so an appended history entry shows as a change
        // even when the selected text is unchanged.
        if (auto* c = qobject_cast<QCheckBox*>(w))
            states[name] = c->isChecked() ? "1" : "0";
        else if (auto* c = qobject_cast<QComboBox*>(w))
            states[name] = QString::number(c->currentIndex()) + ":" + c->currentText() + ":" +
                           QString::number(c->count());
        else if (auto* c = qobject_cast<QDateTimeEdit*>(w))
            states[name] = c->text();
        else if (auto* c = qobject_cast<QAbstractSpinBox*>(w))
            states[name] = c->text();
        else if (auto* c = qobject_cast<QLineEdit*>(w))
            states[name] = c->text();
        else if (auto* c = qobject_cast<QSlider*>(w))
            states[name] = QString::number(c->value());
    }
    return states;
}

// Rows of format panels are kept in config.ini only for the formats this build offers.
bool offeredFormat(const prefs::Binding& b) {
    // Rows without a format belong to every build.
    if (b.format.empty()) return true;
    const auto list = b.panel == prefs::Panel::OutputFormat ? outputFormatList() : inputFormatList();
    return std::ranges::find(list, b.format) != list.end();
}

TEST_F(Prefs, EverySettingAPageShowsSurvivesOkAndARestart) {
    // Two themes give the theme list a second entry to advance to.
    themes = {{"a", "A", "a.zip"}, {"b", "B", "b.zip"}};
    live.uiTheme = "a";
    std::map<QString, QString> changed;
    int colours = 0;
    {
        PreferencesDialog d(nullptr, context());
        for (const prefs::Binding& b : prefs::bindings()) {
            // Rows outside this build's formats, or not offered, have no control.
            if (!offeredFormat(b) || !rowOffered(b)) continue;
            QWidget* w = d.control(b.group, b.key);
            ASSERT_NE(w, nullptr) << b.key;
            // A snapshot before each change lets the test check that the change reached this row.
            const auto before = controlStates(d);
            using prefs::Control;
            switch (b.control) {
            case Control::Check: static_cast<QCheckBox*>(w)->toggle(); break;
            case Control::List:
            case Control::Bpp:
            case Control::Theme:
            case Control::Words: {
                auto* list = static_cast<QComboBox*>(w);
                // Advances one entry, wrapping at the end: index 2 of 3 becomes 0.
                list->setCurrentIndex((list->currentIndex() + 1) % list->count());
                break;
            }
            case Control::Number: {
                auto* edit = static_cast<QLineEdit*>(w);
                // Adding 7 always changes the number, and text that is not a number reads as 0 and
                // becomes 7; where a unit list has two or more entries, 1 minus the index swaps
                // between its first two.
                edit->setText(QString::number(edit->text().toInt() + 7));
                // A number whose label names its unit has no unit list.
                if (auto* unit = d.findChild<QComboBox*>(w->objectName() + "#unit");
                    unit && unit->count() > 1)
                    unit->setCurrentIndex(1 - unit->currentIndex());
                break;
            }
            case Control::Slider: {
                auto* slider = static_cast<QSlider*>(w);
                // Moves to one below the maximum, or to the minimum when already at the top, so
                // the value always differs.
                slider->setValue(slider->value() == slider->maximum() ? slider->minimum()
                                                                      : slider->maximum() - 1);
                break;
            }
            case Control::Spin: {
                auto* spin = static_cast<QSpinBox*>(w);
                spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->maximum() - 1);
                break;
            }
            case Control::Colour:
            case Control::History:
                // A different green for each row gives each colour row a colour no earlier row
                // added.
                nextColour = QColor(0x10, 0x20 + colours++, 0x30); // a new colour for every row
                // A plain colour row's control is itself the button; history rows open the chooser
                // from a separate #choose button.
                d.findChild<QToolButton*>(w->objectName() + (b.control == Control::Colour ? "" : "#choose"))
                    ->click();
                break;
            case Control::Backdrop:
                // "Color", then a colour from the chooser.
                static_cast<QComboBox*>(w)->setCurrentIndex(1);
                nextColour = QColor(0x40, 0x50 + colours++, 0x60);
                d.findChild<QToolButton*>(w->objectName() + "#choose")->click();
                break;
            case Control::Font:
                nextFont = QFont("Liberation Serif", 17);
                d.findChild<QToolButton*>(w->objectName() + "#choose")->click();
                break;
            case Control::Image:
                nextFile = "/tmp/mark.png";
                d.findChild<QToolButton*>(w->objectName() + "#choose")->click();
                break;
            // The blanks and tab exercise the cleaning applied when the text is stored.
            case Control::Text: static_cast<QLineEdit*>(w)->setText(" changed\t%n% "); break;
            case Control::Date:
                static_cast<QDateTimeEdit*>(w)->setDateTime(
                    QDateTime(QDate(2021, 3, 4), QTime(5, 6), Qt::UTC));
                break;
            case Control::OutputFormat:
            case Control::Language: static_cast<QComboBox*>(w)->setCurrentIndex(1); break;
            case Control::InputFormat: break; // a single entry
            }
            // A row counts as changed if any of its widgets, control or companion, now shows a
            // different state.
            bool rowChanged = false;
            for (const auto& [key, value] : controlStates(d))
                if (key == w->objectName() || key.startsWith(w->objectName() + "#"))
                    rowChanged = rowChanged || before.at(key) != value;
            auto* list = qobject_cast<QComboBox*>(w);
            // A list with one entry has nowhere else to go.
            EXPECT_TRUE(rowChanged || (list != nullptr && list->count() == 1)) << b.key;
        }
        // The states just before OK are what the reopened dialog must reproduce.
        changed = controlStates(d);
        child<QPushButton>(d, "okButton")->click();
        ASSERT_TRUE(d.outcome());
        EXPECT_TRUE(d.outcome()->saved);
    }

    Settings restarted;
    // A fresh Settings filled from the saved file stands for a restart.
    loadConfig(restarted, config(), {});
    live = restarted;
    PreferencesDialog d(nullptr, context());
    const auto reopened = controlStates(d);
    for (const prefs::Binding& b : prefs::bindings()) {
        if (!offeredFormat(b) || !rowOffered(b)) continue;
        const QString name = d.control(b.group, b.key)->objectName();
        // Each changed state of this row, companions included, must come back as it was when OK
        // was clicked.
        for (const auto& [key, value] : changed)
            if (key == name || key.startsWith(name + "#")) {
                // Text rows store their text cleaned: blanks at the ends and tabs removed.
                const QString want = b.control == prefs::Control::Text ? "changed%n%" : value;
                EXPECT_EQ(reopened.at(key), want) << key.toStdString();
            }
    }
}

} // namespace
} // namespace quorlin::gui
