// The Preferences window against the settings table: sliders and spin boxes span their setting's
// range, lists show their setting's keyword entries with entry i standing for value i, and the
// pages scroll as their table says.
#include "gui/prefs/preferences.h"
#include "gui/prefs/preferences_bindings.h"
#include "gui/prefs/preferences_controls.h"
#include "settings/keywords.h"
#include "settings/option_help.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

namespace quorlin::gui {
namespace {

// Each test starts from default live settings and a loaded text table, which are handed to a
// freshly built dialog.
class PrefsTable : public ::testing::Test {
protected:
    void SetUp() override {
        resetToDefaults(live, false);
        texts.load();
    }
    PreferencesContext context() { return PreferencesContext({live, run, texts}); }

    // Gives failure messages a label such as "group/key (format)" that identifies the row in the
    // bindings table.
    static std::string rowName(const prefs::Binding& b) {
        return std::string(b.group) + "/" + std::string(b.key) + " (" + std::string(b.format) + ")";
    }

    Settings live;
    RunState run;
    TextTable texts;
};

TEST_F(PrefsTable, SlidersAndSpinBoxesSpanTheSettingsRange) {
    PreferencesDialog d(nullptr, context());
    int sliders = 0;
    for (const prefs::Binding& b : prefs::bindings()) {
        // Slider rows and spin rows are both counted in sliders.
        if (b.control != prefs::Control::Slider && b.control != prefs::Control::Spin) continue;
        ++sliders;
        const FieldInfo& f = prefs::fieldOf(b);
        ASSERT_TRUE(f.range.has_value()) << rowName(b);
        // Controls are found by the object name "group/key", and a slider's number box by the same
        // name followed by "#spin".
        const QString name = QString::fromStdString(std::string(b.group) + "/" + std::string(b.key));
        if (b.control == prefs::Control::Spin) {
            auto* spin = d.findChild<QSpinBox*>(name);
            ASSERT_NE(spin, nullptr) << rowName(b);
            EXPECT_EQ(spin->minimum(), f.range->min) << rowName(b);
            EXPECT_EQ(spin->maximum(), f.range->max) << rowName(b);
            continue;
        }
        auto* slider = d.findChild<QSlider*>(name);
        ASSERT_NE(slider, nullptr) << rowName(b);
        // The slider's ends are the range ends converted through trackFromValue with the binding's
        // scale, while the number box holds the setting's own values.
        EXPECT_EQ(slider->minimum(), prefs::trackFromValue(b.scale, f.range->min)) << rowName(b);
        EXPECT_EQ(slider->maximum(), prefs::trackFromValue(b.scale, f.range->max)) << rowName(b);
        // The number box is either an integer or a floating spin box, and a row that has neither
        // fails.
        if (auto* spin = d.findChild<QSpinBox*>(name + "#spin")) {
            EXPECT_EQ(spin->minimum(), f.range->min) << rowName(b);
            EXPECT_EQ(spin->maximum(), f.range->max) << rowName(b);
        } else {
            auto* real = d.findChild<QDoubleSpinBox*>(name + "#spin");
            ASSERT_NE(real, nullptr) << rowName(b);
            EXPECT_DOUBLE_EQ(real->minimum(), f.range->min) << rowName(b);
            EXPECT_DOUBLE_EQ(real->maximum(), f.range->max) << rowName(b);
        }
    }
    // Requiring more than 10 rows keeps an empty bindings table from passing without checking
    // anything.
    EXPECT_GT(sliders, 10);
}

// Words of the console the window does not offer.
bool consoleOnly(const Keyword& k) { return k.word == "LAB"; }

// Whether a word of a shared set belongs to a format's slice ("bmp tga" holds "tga").
bool inSlice(const Keyword& k, std::string_view format) {
    // A word with no format list belongs to every slice.
    if (k.formats.empty()) return true;
    // Padding both sides with spaces matches whole words only: " bmp tga " contains " tga ", but a
    // format "tg" would not match.
    const std::string padded = " " + std::string(k.formats) + " ";
    return padded.find(" " + std::string(format) + " ") != std::string::npos;
}

TEST_F(PrefsTable, KeywordListsHaveOneEntryPerKeywordAtItsValue) {
    PreferencesDialog d(nullptr, context());
    int lists = 0;
    for (const prefs::Binding& b : prefs::bindings()) {
        const bool list = b.control == prefs::Control::List;
        // A Number row with a unit key carries a unit list, which is named with the suffix
        // "#unit".
        const bool unit = b.control == prefs::Control::Number && !b.unitKey.empty();
        if (!list && !unit) continue;
        const FieldInfo& f = list ? prefs::fieldOf(b) : prefs::unitFieldOf(b);
        // A field without a keyword set takes its entries from the binding's own choices.
        if (f.keywords == KeywordSet::None) {
            EXPECT_FALSE(b.choices.empty()) << rowName(b) << ": a list without keywords lists its choices";
            continue;
        }
        ++lists;
        EXPECT_TRUE(b.choices.empty()) << rowName(b) << ": the keyword set gives the entries";
        // The expected count is worked out separately from keywordRows, dropping console-only
        // words and words outside the format's slice, and it must equal what windowKeywords gives.
        const auto entries = windowKeywords(f.keywords, b.format);
        std::size_t offered = 0;
        for (const Keyword& k : keywordRows(f.keywords))
            if (!consoleOnly(k) && inSlice(k, b.format)) ++offered;
        EXPECT_EQ(entries.size(), offered) << rowName(b);

        const QString name =
            QString::fromStdString(std::string(b.group) + "/" + std::string(b.key)) + (unit ? "#unit" : "");
        auto* box = d.findChild<QComboBox*>(name);
        ASSERT_NE(box, nullptr) << rowName(b);
        ASSERT_EQ(box->count(), static_cast<int>(entries.size())) << rowName(b);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Entry i must have value i, so a list's index and the stored setting are the same
            // number.
            EXPECT_EQ(entries[i]->value, static_cast<int>(i)) << rowName(b) << " " << entries[i]->word;
            EXPECT_EQ(box->itemText(static_cast<int>(i)).toStdString(),
                      texts.lookup("Preferences", entries[i]->windowText))
                << rowName(b);
        }
    }
    EXPECT_GT(lists, 20);
}

TEST_F(PrefsTable, PagesScrollAsTheirTableSays) {
    PreferencesDialog d(nullptr, context());
    // The pages table has exactly one entry per page.
    ASSERT_EQ(prefs::pages().size(), static_cast<std::size_t>(prefs::kPageCount));
    for (const prefs::PageInfo& p : prefs::pages()) {
        // Looking up a page must return that very table entry, not a copy.
        EXPECT_EQ(&prefs::pageInfo(p.page), &p) << p.title;
        auto* outer = d.findChild<QWidget*>(QStringLiteral("panel:%1:0:").arg(static_cast<int>(p.page)));
        ASSERT_NE(outer, nullptr) << p.title;
        // A page's outer panel, named "panel:<page number>:0:", is a scroll area exactly when its
        // scrollHeight is above zero.
        EXPECT_EQ(qobject_cast<QScrollArea*>(outer) != nullptr, p.scrollHeight > 0) << p.title;
    }
    // At least one page, Transform, must scroll, so the check above is not met only by pages that
    // do not scroll.
    EXPECT_GT(prefs::pageInfo(prefs::Page::Transform).scrollHeight, 0);
}

TEST_F(PrefsTable, RowsWithAnOptionShowTheFirstSentenceOfItsHelpAsTooltip) {
    PreferencesDialog d(nullptr, context());
    int explained = 0;
    for (const prefs::Binding& b : prefs::bindings()) {
        if (!rowOffered(b)) continue;
        auto* main = d.control(b.group, b.key);
        ASSERT_NE(main, nullptr) << rowName(b);
        const std::string_view option = prefs::optionOf(b);
        // A row tied to no option takes its tooltip from the window's own help for that setting.
        if (option.empty()) {
            // A window setting no option sets: the first sentence of its own help.
            const std::string_view help = windowSettingHelp(b.group, b.key);
            EXPECT_FALSE(help.empty()) << rowName(b);
            EXPECT_EQ(main->toolTip().toStdString(), firstSentence(help)) << rowName(b);
            continue;
        }
        ++explained;
        const std::string help = optionHelpText(option);
        ASSERT_FALSE(help.empty()) << rowName(b) << " " << option;
        const std::string sentence(firstSentence(help));
        EXPECT_EQ(main->toolTip().toStdString(), sentence) << rowName(b);
        EXPECT_TRUE(sentence.ends_with('.')) << rowName(b);
        // The tooltip is the first sentence of the help: it ends in a period and begins the help
        // text.
        EXPECT_TRUE(help.starts_with(sentence)) << rowName(b);
        // The label and the row's other controls explain the same.
        for (QWidget* w : main->parentWidget()->findChildren<QWidget*>()) {
            if (!w->objectName().startsWith(main->objectName() + "#")) continue;
            EXPECT_EQ(w->toolTip(), main->toolTip()) << w->objectName().toStdString();
        }
    }
    // Every setting row but the window's own and the on/off switches of the steps.
    EXPECT_GT(explained, 60);
    // These two rows pin the exact first-sentence wording, including a list of values that
    // continues past commas.
    EXPECT_EQ(d.control("Output", "Format")->toolTip(),
              "The output format, named by its extension in lower case and compared exactly: jpg (the "
              "default), bmp, exr, gif, hdr, ico, j2k, jng, jp2, jxr, pbm, pfm, pgm, png, ppm, tga, tiff, "
              "wbmp, webp or xpm.");
    EXPECT_EQ(d.control("Output", "JPG BPP")->toolTip(),
              "Bits per pixel of JPG output: 0 (chosen from the image) or one of 8, 24.");
}

TEST(PrefsBinders, EveryKindHasItsFunctionsAndAChooserWhereItHasAButton) {
    using prefs::Control;
    // Each Control value from 0 through Backdrop must map to a binder of its own kind.
    for (int i = 0; i <= static_cast<int>(Control::Backdrop); ++i) {
        const prefs::Binder& binder = prefs::binderFor(static_cast<Control>(i));
        EXPECT_EQ(binder.kind, static_cast<Control>(i));
        EXPECT_TRUE(binder.build != nullptr && binder.load != nullptr && binder.store != nullptr) << i;
        EXPECT_GT(binder.main.width, 0) << i;
    }
    // The kinds that have a chooser button need a choose function.
    for (Control c : {Control::Colour, Control::History, Control::Font, Control::Image, Control::Backdrop})
        EXPECT_NE(prefs::binderFor(c).choose, nullptr) << static_cast<int>(c);
}

} // namespace
} // namespace quorlin::gui
