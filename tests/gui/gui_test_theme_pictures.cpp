// The built-in pictures: every image name draws something of its own at every size, at device
// pixel ratio 2 with twice the pixels, and greyed when disabled.
#include "theme/theme.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quorlin::gui;

// Counts pixels with alpha above 128, so only pixels more than half opaque count as drawn. The
// tests compare this count with a fraction of the image area, so faint antialiased fringes cannot
// make a blank picture pass.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// For each side and ratio, every menu icon and then every button picture is rendered and checked.
// The check covers its pixel size, its device-independent size and how much of it is covered, and
// requires it to differ from every picture drawn before it in the same pass.
TEST(BuiltinPictures, EveryNameIsDrawnDistinctlyAtEverySizeAndRatio) {
    const ThemeImages images;
    for (int side : {16, 32, 64}) {
        for (qreal ratio : {1.0, 2.0}) {
            // Rebuilt for each side and ratio pair, so images are only ever compared with others
            // of the same size.
            std::vector<std::pair<std::string, QImage>> drawn;
            auto check = [&](const std::string& what, const QIcon& icon) {
                const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
                // Converted to ARGB32 so that qAlpha and the equality test below see one pixel
                // format whatever the pixmap held.
                const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
                // For example, side 32 at ratio 2 must give a 64 by 64 image while the
                // device-independent size stays 32 by 32.
                EXPECT_EQ(image.size(), QSize(side, side) * ratio) << what << " " << side << " @" << ratio;
                EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(side, side)) << what;
                // More than an eighth of the pixels must be solid: at 16 by 16 and ratio 1, that
                // is more than 32 of the 256 pixels.
                EXPECT_GT(opaquePixels(image), image.width() * image.height() / 8) << what << " " << side;
                for (const auto& [other, picture] : drawn)
                    EXPECT_NE(image, picture) << what << " looks like " << other << " at " << side;
                drawn.emplace_back(what, image);
            };
            for (auto name : iconNames())
                check(std::string(name), images.menuIcon(name));
            // The button pictures are the icons' drawings; they only need to differ among themselves.
            drawn.clear();
            // After the clear, button pictures are compared only with each other, never with the
            // menu icons.
            for (auto name : buttonImageNames())
                check("button " + std::string(name), images.button(name));
        }
    }
}

// The mean lightness of the solid pixels that touch a transparent one: what the eye sees against
// the window colour.
double edgeLightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    // The outermost rows and columns are skipped so that all four neighbours exist. An image
    // smaller than 3 by 3 has no pixels to check and yields 0.
    for (int y = 1; y + 1 < image.height(); ++y)
        for (int x = 1; x + 1 < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) < 128) continue;
            const bool edge = qAlpha(image.pixel(x - 1, y)) < 128 || qAlpha(image.pixel(x + 1, y)) < 128 ||
                              qAlpha(image.pixel(x, y - 1)) < 128 || qAlpha(image.pixel(x, y + 1)) < 128;
            if (!edge) continue;
            sum += QColor(image.pixel(x, y)).lightness();
            ++count;
        }
    return count == 0 ? 0 : sum / count;
}

// On a dark palette every picture keeps an outline that stands out from the window colour, at
// both ratios; on a light one the dark outline itself does.
TEST(BuiltinPictures, OutlinesContrastWithTheWindowColour) {
    // The application palette is saved and restored after both windows. The checks use EXPECT, so
    // a failure never skips the restore.
    const QPalette before = QGuiApplication::palette();
    const ThemeImages images;
    for (const QColor window : {QColor(0x20, 0x22, 0x26), QColor(0xef, 0xef, 0xef)}) {
        QPalette palette = before;
        palette.setColor(QPalette::Window, window);
        // The text colour is chosen against the window colour: near white on the dark window,
        // whose lightness is below 128, and black on the light one.
        palette.setColor(QPalette::WindowText,
                         window.lightness() < 128 ? QColor(0xee, 0xee, 0xee) : Qt::black);
        QGuiApplication::setPalette(palette);
        for (qreal ratio : {1.0, 2.0})
            for (auto name : iconNames()) {
                const QImage image = images.menuIcon(name)
                                         .pixmap(QSize(16, 16), ratio)
                                         .toImage()
                                         .convertToFormat(QImage::Format_ARGB32);
                // QColor lightness runs from 0 to 255. The light window (0xef grey) has lightness
                // 239, so its edges must average below 149. The dark one has lightness 35, so its
                // edges must average above 125.
                EXPECT_GT(std::abs(edgeLightness(image) - window.lightness()), 90)
                    << name << " on " << window.name().toStdString() << " @" << ratio;
            }
    }
    QGuiApplication::setPalette(before);
}

// The 2x rendering must differ from the 1x rendering smoothly scaled up to 32 by 32, which would
// be equal if the larger picture were only an upscale.
TEST(BuiltinPictures, RatioTwoIsDrawnNotScaled) {
    const ThemeImages images;
    for (auto name : iconNames()) {
        const QImage sharp = images.toolbarIcon(name).pixmap(QSize(16, 16), 2.0).toImage();
        const QImage blown = images.toolbarIcon(name)
                                 .pixmap(QSize(16, 16), 1.0)
                                 .toImage()
                                 .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_NE(sharp.convertToFormat(QImage::Format_ARGB32), blown.convertToFormat(QImage::Format_ARGB32))
            << name;
    }
}

// Every pixel of the disabled 32 by 32 picture, transparent ones included, must have equal red,
// green and blue. anyVisible stops a fully transparent image from passing.
TEST(BuiltinPictures, DisabledIconsAreGrey) {
    const ThemeImages images;
    const QImage image = images.toolbarIcon("Help")
                             .pixmap(QSize(32, 32), 1.0, QIcon::Disabled)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    bool anyVisible = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
            anyVisible |= qAlpha(c) > 0;
        }
    EXPECT_TRUE(anyVisible);
}

TEST(BuiltinPictures, BannerIs360By40) {
    const QPixmap banner = ThemeImages().banner();
    EXPECT_EQ(banner.deviceIndependentSize(), QSizeF(360, 40));
    const QImage image = banner.toImage().convertToFormat(QImage::Format_ARGB32);
    // Every pixel must be more than half opaque, so the banner has no transparent holes.
    EXPECT_EQ(opaquePixels(image), image.width() * image.height());
}

} // namespace
