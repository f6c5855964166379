// The live preview: it shows the controls' current values on the picture, follows changes on a
// worker, and a newer change wins over a slower older one.
#include "draw/preview_render.h"
#include "gui/prefs/preferences.h"
#include "gui/prefs/preview.h"
#include "gui/tasks/run_problems.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorlin::gui {
namespace {

constexpr int kWait = 20000; // generous: the sanitizer builds are slow

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        resetToDefaults(live, false);
        texts.load();
        // A blue band 10 pixels wide on the left of the built-in 320 x 240 sample.
        live.doFrame = 1;
        live.solidLeft = 10;
        live.solidLeftColor = "0000FF";
    }
    PreferencesContext context() {
        PreferencesContext ctx({live, run, texts});
        ctx.configPath = std::filesystem::path(dir.path().toStdString()) / "config.ini";
        return ctx;
    }
    static bool blue(const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
    }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 1); }, kWait));
    ASSERT_EQ(w->convertedImage().size(), QSize(320, 240));
    EXPECT_TRUE(blue(w->convertedImage(), 5, 60));
    EXPECT_FALSE(blue(w->convertedImage(), 20, 60));
    const QRegularExpressionMatch m =
        QRegularExpression("^Output: 320 x 240 pixels, about (\\d+) bytes$").match(w->infoText());
    ASSERT_TRUE(m.hasMatch()) << w->infoText().toStdString();
    EXPECT_GT(m.captured(1).toLongLong(), 100);

    // Not yet stored: the preview reads the controls.
    qobject_cast<QLineEdit*>(d.control("Frame", "Solid Left"))->setText("30");
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 2); }, kWait));
    EXPECT_TRUE(blue(w->convertedImage(), 25, 60));
    EXPECT_FALSE(blue(w->convertedImage(), 35, 60));
    EXPECT_EQ(live.solidLeft, 10);
}

TEST_F(Preview, NewerChangeWinsOverASlowerOlderOne) {
    PreferencesDialog d(nullptr, context());
    d.openPreview();
    PreviewWindow* w = d.previewWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 1); }, kWait));
    std::vector<quint64> shown;
    QObject::connect(w, &PreviewWindow::resultShown, [&](quint64 g) { shown.push_back(g); });
    // The first change converts slowly; the window keeps taking changes meanwhile.
    w->setBeforeConvert([](std::uint64_t generation) {
        if (generation == 2) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    });

    auto* left = qobject_cast<QLineEdit*>(d.control("Frame", "Solid Left"));
    left->setText("20");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->requestedGeneration() == 2; }, kWait));
    left->setText("40");
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(w, 3); }, kWait));
    EXPECT_EQ(w->shownGeneration(), 3u);
    EXPECT_EQ(shown, std::vector<quint64>{3});
    EXPECT_GE(w->droppedResults(), 1);
    EXPECT_TRUE(blue(w->convertedImage(), 35, 60));
}

TEST(PreviewRender, EncodedSizeFollowsQualityAndTheStepsRunInOrder) {
    Settings s;
    resetToDefaults(s, false);
    const Bitmap sample = draw::previewSample();
    s.jpgQuality = 100;
    const PreviewResult high = draw::renderPreview(sample.get(), s, windowSettingChecks());
    s.jpgQuality = 5;
    const PreviewResult low = draw::renderPreview(sample.get(), s, windowSettingChecks());
    ASSERT_GT(low.encodedBytes, 0);
    EXPECT_LT(low.encodedBytes, high.encodedBytes);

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
    EXPECT_EQ(turned.original.size(), QSize(320, 240));

    EXPECT_TRUE(draw::renderPreview(nullptr, s, windowSettingChecks()).converted.isNull());
    // A file that is no Targa image falls back to the sample.
    EXPECT_EQ(FreeImage_GetWidth(draw::loadPreviewSource({"/nonexistent.tga"}).get()), 320u);
}

} // namespace
} // namespace quorlin::gui
