// The live preview: it shows the controls' current values on the picture, follows changes on a
// worker, and a newer change wins over a slower older one.
#include "draw/preview_render.h"
#include "gui/prefs/preferences.h"
#include "gui/prefs/preview.h"
#include "gui/tasks/run_problems.h"
#include "support/images.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorlin::gui {
namespace {

// kWait is in milliseconds and feeds QTest::qWaitFor, which returns as soon as its condition
// holds, so a large value only lengthens a run that is failing anyway.
constexpr int kWait = 20000; // generous: the sanitizer builds are slow

// Each test starts from default Settings plus a 10-pixel blue left frame band, a loaded text table
// and a temporary folder for the config file.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // Defaults come first so that the band set below is the only difference from a fresh
        // configuration.
        resetToDefaults(live, false);
        // The table is loaded before any dialog is built, because context() hands it to the dialog
        // and the tests compare exact wording such as the title and the info line.
        texts.load();
        // A blue band 10 pixels wide on the left of the built-in 320 x 240 sample.
        live.doFrame = 1;
        live.solidLeft = 10;
        live.solidLeftColor = "0000FF";
    }
    // The context wraps the fixture's live settings, run state and texts, and its config path
    // points into the temporary folder, so anything the dialog writes stays there.
    PreferencesContext context() {
        PreferencesContext ctx({live, run, texts});
        ctx.configPath = std::filesystem::path(dir.path().toStdString()) / "config.ini";
        return ctx;
    }
    // Blue means blue above 200 with red and green both below 60, which leaves room for encoding
    // noise around the band's 0000FF; for example (12, 8, 240) passes and (120, 120, 240) does
    // not.
    static bool blue(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
    }
    // Settled means at least atLeast changes have been requested and the image on screen belongs
    // to the newest one; a window that still shows generation 1 while 2 is requested is not
    // settled.
    static bool settled(PreviewWindow* w, std::uint64_t atLeast) {
        return w->requestedGeneration() >= atLeast && w->shownGeneration() == w->requestedGeneration();
    }

    QTemporaryDir dir;
    Settings live;
    RunState run;
    TextTable texts;
};

TEST_F(Preview, FrameWidthChangeShowsInThePreviewWithSizes) {
    PreferencesDialog d(nullptr, context());
    d.findChild<QPushButton*>("previewButton")->click();
    PreviewWindow* w = d.previewWindow();
    ASSERT_NE(w, nullptr);
    // Generation 1 is the render made when the preview opens, from the settings the dialog started
    // with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 1); }, kWait));
    ASSERT_EQ(w->convertedImage().size(), QSize(320, 240));
    // With the 10-pixel band, x 5 lies inside it and x 20 outside it.
    EXPECT_TRUE(blue(w->convertedImage(), 5, 60));
    EXPECT_FALSE(blue(w->convertedImage(), 20, 60));
    // The size must print with exactly one decimal and be over 1.0 KiB, which shows that a real
    // encoded size was measured.
    const QRegularExpressionMatch m =
        QRegularExpression("^Output: 320 x 240 pixels, about (\\d+\\.\\d) KiB$").match(w->infoText());
    ASSERT_TRUE(m.hasMatch()) << w->infoText().toStdString();
    EXPECT_GT(m.captured(1).toDouble(), 1.0);

    // Not yet stored: the preview reads the controls.
    qobject_cast<QLineEdit*>(d.control("Frame", "Solid Left"))->setText("30");
    // The edit requests generation 2, and waiting for it to settle makes sure the image checked
    // next is that render and not the first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 2); }, kWait));
    // With the band now 30 pixels wide, x 25 falls inside it and x 35 outside it.
    EXPECT_TRUE(blue(w->convertedImage(), 25, 60));
    EXPECT_FALSE(blue(w->convertedImage(), 35, 60));
    // The stored setting keeps 10, so the preview took its value from the control and not from
    // live.
    EXPECT_EQ(live.solidLeft, 10);
}

TEST_F(Preview, NewerChangeWinsOverASlowerOlderOne) {
    PreferencesDialog d(nullptr, context());
    d.openPreview();
    PreviewWindow* w = d.previewWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 1); }, kWait));
    std::vector<quint64> shown;
    // The listener is connected only after generation 1 has settled, so shown records only the
    // generations that follow.
    QObject::connect(w, &PreviewWindow::resultShown, [&](quint64 g) { shown.push_back(g); });
    // The first change converts slowly; the window keeps taking changes meanwhile.
    w->setBeforeConvert([](std::uint64_t generation) {
        if (generation == 2) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    });

    auto* left = qobject_cast<QLineEdit*>(d.control("Frame", "Solid Left"));
    left->setText("20");
    // Waiting until 2 has been requested makes the second edit a separate generation, number 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->requestedGeneration() == 2; }, kWait));
    left->setText("40");
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 3); }, kWait));
    EXPECT_EQ(w->shownGeneration(), 3u);
    // Only generation 3 reached the screen, so the slow result for 2 was thrown away, and the
    // dropped counter below counts it.
    EXPECT_EQ(shown, std::vector<quint64>{3});
    EXPECT_GE(w->droppedResults(), 1);
    // x 35 lies inside a 40-pixel band but outside a 20-pixel one, so the image shows the newer
    // value.
    EXPECT_TRUE(blue(w->convertedImage(), 35, 60));
}

TEST(PreviewRender, EncodedSizeFollowsQualityAndTheStepsRunInOrder) {
    Settings s;
    resetToDefaults(s, false);
    const Bitmap sample = draw::previewSample();
    // JPEG XR's size comes from the program's own writer, the others' from FreeImage's.
    const struct {
        const char* format;
        std::int32_t Settings::*quality;
    } formats[] = {{"jpg", &Settings::jpgQuality}, {"jxr", &Settings::jxrQuality}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        s.outputFormat = f.format;
        // The same sample is encoded at quality 100 and at 5, and the lower quality must give
        // strictly fewer bytes.
        s.*f.quality = 100;
        const PreviewResult high = draw::renderPreview(sample.get(), s, windowSettingChecks());
        s.*f.quality = 5;
        const PreviewResult low = draw::renderPreview(sample.get(), s, windowSettingChecks());
        EXPECT_EQ(low.conversionType, f.format);
        ASSERT_GT(low.encodedBytes, 0);
        EXPECT_LT(low.encodedBytes, high.encodedBytes);
    }
    // The checks that follow encode as jpg.
    s.outputFormat = "jpg";

    // Turned a quarter and halved: 240 x 320 becomes 120 x 160.
    s.doRotation = 1;
    s.rotation = 90;
    s.doResize = 1;
    s.imageWidth = s.imageHeight = 50;
    s.widthUnit = s.heightUnit = 1;
    const PreviewResult turned = draw::renderPreview(sample.get(), s, windowSettingChecks());
    EXPECT_EQ(turned.width, 120);
    EXPECT_EQ(turned.height, 160);
    EXPECT_EQ(turned.converted.size(), QSize(120, 160));
    // The original stays 320 x 240, because only the converted image goes through rotation and
    // resize.
    EXPECT_EQ(turned.original.size(), QSize(320, 240));

    // A null bitmap yields a null converted image instead of a failure.
    EXPECT_TRUE(draw::renderPreview(nullptr, s, windowSettingChecks()).converted.isNull());
    // A file that is no Targa image falls back to the sample, and says so.
    const draw::LoadedSource missing = draw::loadPreviewSource({"/nonexistent.tga"});
    // A width of 320 is the built-in sample's, and the sample flag marks that the fallback was
    // used.
    EXPECT_EQ(FreeImage_GetWidth(missing.bitmap.get()), 320u);
    EXPECT_TRUE(missing.sample);
}

TEST_F(Preview, StaysAboveItsWindowNamesItsFileAndScalesBothPicturesAlike) {
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "Holiday.tga";
    ASSERT_TRUE(test::writeTarga(test::quadrants(64, 32, 24), file));
    // The frame is off, so the converted size comes from rotation and resize alone: 64 x 32 turned
    // is 32 x 64, and halved is 16 x 32.
    live.doFrame = 0;
    // Turned a quarter and halved: 64 x 32 becomes 16 x 32.
    live.doRotation = 1;
    live.rotation = 90;
    live.doResize = 1;
    live.imageWidth = live.imageHeight = 50;
    live.widthUnit = live.heightUnit = 1;
    PreferencesContext ctx = context();
    ctx.preview.file = file;
    PreferencesDialog d(nullptr, std::move(ctx));
    // The dialog is shown so that it has a window handle for the preview to name as its transient
    // parent.
    d.show();
    d.openPreview();
    PreviewWindow* w = d.previewWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 1); }, kWait));
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), d.windowHandle());
    EXPECT_EQ(w->windowTitle(), "Preview - Holiday.tga");

    // The static_cast relies on the widgets with these object names being ImageViews.
    const auto* original = static_cast<ImageView*>(w->findChild<QWidget*>("previewOriginal"));
    const auto* converted = static_cast<ImageView*>(w->findChild<QWidget*>("previewConverted"));
    ASSERT_EQ(converted->image().size(), QSize(16, 32));
    ASSERT_GT(original->scale(), 0.0);
    // Both views share one scale, so their drawn sizes can be compared directly.
    EXPECT_DOUBLE_EQ(original->scale(), converted->scale());
    // Half the width of the original, and as high (rounded to whole pixels).
    EXPECT_NEAR(converted->shownRect().width() * 4.0, original->shownRect().width(), 4.0);
    EXPECT_NEAR(converted->shownRect().height(), original->shownRect().height(), 1.0);
}

TEST_F(Preview, NamesTheSampleAndAMissingFont) {
    live.doWatermark = 1;
    // Both font fields name the same font, which cannot be found.
    live.wmFont = live.wmFonts = "NoSuchFontAnywhere";
    PreferencesContext ctx = context();
    ctx.preview.file = "/nonexistent/photo.tga"; // cannot be read: the sample stands in
    PreferencesDialog d(nullptr, std::move(ctx));
    d.openPreview();
    PreviewWindow* w = d.previewWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 1); }, kWait));
    EXPECT_EQ(w->windowTitle(), "Preview - built-in sample");
    // The font problem replaces the usual size line in the info text.
    EXPECT_EQ(w->infoText(), "Font not found: NoSuchFontAnywhere");
}

TEST(PreviewSizes, BytesInKiBAndMiB) {
    TextTable texts;
    texts.load();
    // Below 1024 the size is shown in whole bytes, and from there with one decimal; 1048524 / 1024
    // = 1023.95 would print 1024.0 KiB, so it is shown as 1.0 MiB instead. 3 << 30 is 3221225472
    // bytes, which stays in MiB as 3072.0.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 bytes"},       {1023, "1023 bytes"}, {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},    {1048524, "1.0 MiB"}, // 1023.95 KiB would read 1024.0 KiB
        {1048576, "1.0 MiB"}, {5767168, "5.5 MiB"}, {std::int64_t{3} << 30, "3072.0 MiB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(byteSizeText(texts, bytes), expected) << bytes;
}

} // namespace
} // namespace quorlin::gui
