// One table of settings that no run may take (config.ini edited by hand, a profile, an option),
// tried on the three places that prepare a run: the console run, the window run and the preview
// each refuse every row before anything is converted, each in its own words.
#include "cli/console.h"
#include "cli/options.h"
#include "cli/run.h"
#include "draw/drawing_layer.h"
#include "draw/preview_render.h"
#include "gui/prefs/preview.h"
#include "gui/tasks/run_problems.h"
#include "window_fixture.h"

#include <QImage>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <functional>

namespace quorlin::test {
namespace {

// One row of the table. spoil is applied to a fresh copy of the good settings, so each row changes
// only what it sets. console must equal the console's last line exactly. window need only appear
// inside the window's warning and inside the text built from the preview's problem.
struct BadSettings {
    const char* name;
    // Most rows also switch on the feature whose value they spoil (doResize, doColorCorrection,
    // doWatermark) along with the bad value itself.
    std::function<void(Settings&)> spoil;
    std::string console; // the console's last line
    std::string window;  // part of the window's warning, and of the preview's text
};

// The missing picture's path comes from the caller because it lies in the test's own folder. The
// last row captures it by value, and the expected window text is built from it.
std::vector<BadSettings> badSettings(const std::string& missingPicture) {
    return {
        {"depth the format does not offer", [](Settings& s) { s.jpgBpp = 16; },
         "Error: Invalid jpg-bpp value", "\"JPG BPP\" holds a value that is not allowed: 16"},
        {"quality 0", [](Settings& s) { s.jpgQuality = 0; }, "Error: Invalid jpg-quality value",
         "\"JPG Quality\" holds a value that is not allowed: 0"},
        {"quality 101", [](Settings& s) { s.jpgQuality = 101; }, "Error: Invalid jpg-quality value",
         "\"JPG Quality\" holds a value that is not allowed: 101"},
        {"width 0",
         [](Settings& s) {
             // The width is 0 but the height of 10 is valid, so the only value at fault is the
             // width. The next row is the mirror case for the height.
             s.doResize = 1;
             s.imageWidth = 0;
             s.imageHeight = 10;
         },
         "Error: Invalid width value", "Invalid resize width value!"},
        {"height 0",
         [](Settings& s) {
             s.doResize = 1;
             s.imageWidth = 10;
             s.imageHeight = 0;
         },
         "Error: Invalid height value", "Invalid resize height value!"},
        {"brightness 101",
         [](Settings& s) {
             s.doColorCorrection = 1;
             s.brightness = 101;
         },
         "Error: Invalid brightness value", "\"Image Brightness\" holds a value that is not allowed: 101"},
        {"contrast -101",
         [](Settings& s) {
             s.doColorCorrection = 1;
             s.contrast = -101;
         },
         "Error: Invalid contrast value", "\"Image Contrast\" holds a value that is not allowed: -101"},
        {"gamma not a number",
         [](Settings& s) {
             s.doColorCorrection = 1;
             // A NaN gamma is compared only up to the colon, with no value after it.
             s.gamma = std::nanf("");
         },
         "Error: Invalid gamma value", "\"Image Gamma\" holds a value that is not allowed"},
        {"font that does not exist",
         [](Settings& s) {
             s.doWatermark = 1;
             s.wmFont = "NoSuchFont";
         },
         "Error: Invalid watermark font", "Unable to load selected font for a watermark: NoSuchFont"},
        {"transparency background that is no colour", [](Settings& s) { s.alphaBackground = "12345"; },
         "Error: Invalid alpha-background value",
         "\"Alpha Background\" holds a value that is not allowed: 12345"},
        {"text scaled by 0 percent",
         [](Settings& s) {
             s.doWatermark = 1;
             // Watermark mode 1 is paired with the text fields and mode 2 with the picture fields,
             // as the "Text Scale" and "Image Scale" messages show.
             s.wmTextSize = 1;
             s.wmTextScale = 0;
         },
         "Error: Invalid wm-text-scale value", "\"Text Scale\" holds a value that is not allowed: 0"},
        {"picture scaled by 201 percent",
         [](Settings& s) {
             s.doWatermark = 2;
             s.wmImageSize = 1;
             s.wmImageScale = 201;
         },
         "Error: Invalid wm-image-scale value", "\"Image Scale\" holds a value that is not allowed: 201"},
        {"picture that does not exist",
         [missingPicture](Settings& s) {
             s.doWatermark = 2;
             // This path is never created, so loading the watermark picture fails.
             s.wmImage = missingPicture;
         },
         "Error: Invalid watermark image",
         "Unable to load selected file as a watermark image: " + missingPicture},
    };
}

// The fixture supplies settings, texts, the input and output folders, whenModal and the window
// run's context.
class RunSetupTest : public ActionWindowTest {
protected:
    // The console run of one file into the output folder, with the drawing layer attached as the
    // drawing run module attaches it.
    std::pair<int, std::string> console(Settings s) {
        // The state is reset before it is filled, so nothing is left over from an earlier call.
        // img100.tga is the one file that addTargas(1) gives.
        RunState state;
        resetRunState(state);
        state.inputPath = (in() / "img100.tga").string();
        state.outputFolder = out().string();
        state.drawing = &draw::drawingSteps();
        InputList list;
        BufferConsole lines;
        // The call returns the exit status and the last console line. With no lines it returns an
        // empty string, which makes the comparison fail rather than calling back() on an empty
        // list.
        const int status = runConsoleConversion(true, {{s, state, texts}, lines, list});
        return {status, lines.lines.empty() ? std::string() : lines.lines.back()};
    }

    // The window run: the warning it shows, or "<converted>" once its progress window ended.
    QString window() {
        QString shown;
        // A message box has its text recorded and is dismissed with Ok. Any other modal counts as
        // the progress window only once its okButton exists and is enabled; until then the handler
        // returns false.
        whenModal([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                shown = box->text();
                box->button(QMessageBox::Ok)->click();
                return true;
            }
            auto* ok = w->findChild<QPushButton*>("okButton");
            if (ok == nullptr || !ok->isEnabled()) return false;
            shown = "<converted>";
            ok->click();
            return true;
        });
        // If neither a warning nor a finished progress window appeared, shown stays empty and the
        // caller's check fails.
        gui::runWindowConversion(ctx, main, progress);
        return shown;
    }
};

TEST_F(RunSetupTest, TheThreeFacesRefuseTheSameSettings) {
    addTargas(1);
    const std::string missingPicture = (dir / "no-such-picture.png").string();
    const Bitmap sample = draw::previewSample();
    // good is kept so that every row, and the final mended run, starts from the same unspoiled
    // settings.
    const Settings good = settings;
    for (const BadSettings& c : badSettings(missingPicture)) {
        // Any failure is tagged with the row's name.
        SCOPED_TRACE(c.name);
        settings = good;
        c.spoil(settings);

        const auto [status, line] = console(settings);
        EXPECT_EQ(status, kExitError);
        EXPECT_EQ(line, c.console);

        EXPECT_TRUE(window().contains(QString::fromStdString(c.window)));

        // The preview renders a sample bitmap with the window's checks. A refused setting must set
        // a problem and leave converted null.
        const gui::PreviewResult preview =
            draw::renderPreview(sample.get(), settings, gui::windowSettingChecks());
        EXPECT_NE(preview.problem, RunProblem::None);
        EXPECT_TRUE(preview.converted.isNull());
        // Only the conversion type chosen by the preview is carried over into the state used to
        // build the text.
        RunState previewRun;
        previewRun.conversionType = preview.conversionType;
        EXPECT_TRUE(gui::windowProblemText(texts, preview.problem, settings, previewRun)
                        .contains(QString::fromStdString(c.window)));

        // A refusal from any of the three faces writes no output.
        EXPECT_TRUE(outputs().empty());
    }

    // The same settings mended are taken by all three.
    settings = good;
    EXPECT_EQ(console(settings).first, kExitOk);
    // The window would ask about the console's output of the same name.
    std::filesystem::remove(out() / "img100.jpg");
    // The window run must reach its finished progress window, not a warning.
    EXPECT_EQ(window(), "<converted>");
    EXPECT_FALSE(draw::renderPreview(sample.get(), settings, gui::windowSettingChecks()).converted.isNull());
}

// prepareRun fills the run state's drawing layer, format id and watermark font or picture.
// Destroying the returned PreparedRun resets the font and picture to null.
TEST(RunSetup, APreparedRunDropsItsFontAndPictureWhenItGoes) {
    test::TempFolder dir;
    const auto picture = dir / "mark.png";
    QImage mark(8, 8, QImage::Format_ARGB32);
    mark.fill(Qt::red);
    ASSERT_TRUE(mark.save(QString::fromStdString(picture.string())));
    Settings s;
    resetToDefaults(s, false);
    s.wmImage = picture.string();
    RunState run;
    run.conversionType = "jpg";
    // Mode 1 loads only the font and mode 2 only the picture.
    for (const std::int8_t mark : {1, 2}) {
        s.doWatermark = mark;
        {
            // The inner block makes prepared go out of scope, and so be destroyed, before the
            // checks below it.
            const PreparedRun prepared = prepareRun(s, run, &draw::drawingSteps());
            EXPECT_EQ(run.drawing, &draw::drawingSteps());
            EXPECT_EQ(run.formatId, 2); // FIF_JPEG
            EXPECT_EQ(mark == 1, run.watermarkFont != nullptr);
            EXPECT_EQ(mark == 2, run.watermarkPicture != nullptr);
        }
        EXPECT_EQ(run.watermarkFont, nullptr);
        EXPECT_EQ(run.watermarkPicture, nullptr);
    }
}

} // namespace
} // namespace quorlin::test
