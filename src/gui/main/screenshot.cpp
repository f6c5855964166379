/*
 * Builds the main window at a fixed place and size, fills it with sample rows and a sample output
 * folder, and waits for it to be drawn. It then grabs the window with its frame, stamps the site
 * address, and saves the picture and a thumbnail as JPEG files. saveScreenshots does this inside
 * an existing application object and returns a message; runScreenshotMode creates that object and
 * turns the message into an exit status.
 */
#include "gui/main/screenshot.h"

#include "gui/main/main_window.h"
#include "gui/main/window_face.h"
#include "input/input_list.h"
#include "persist/ini.h"
#include "run/exit_status.h"
#include "settings/formats.h"
#include "settings/product.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

namespace quorlin::gui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// How long the event loop runs before the grab, so the window is painted and framed first.
constexpr int kScreenshotWaitMs = 500;
constexpr int kScreenshotQuality = 90; // 9 on a scale of 0 to 10
constexpr int kThumbnailWidth = 180;

QPixmap grabWithFrame(const QWidget& window) {
    // The screen holds the frame the window manager drew; platforms without one give the inside.
    if (QScreen* screen = window.screen()) {
        const QRect frame = window.frameGeometry();
        // Window id 0 takes the screen's pixels, cut to the frame rectangle; a null or empty
        // result falls back to rendering the widget alone, without a frame.
        QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (!shot.isNull() && shot.width() > 0 && shot.height() > 0) return shot;
    }
    return const_cast<QWidget&>(window).grab();
}

// The list's sample names, each with an input extension drawn at random.
std::vector<std::string> sampleNames() {
    // Empty entries of the format list are skipped; with none left, each name ends in a bare dot,
    // as in /images/summer.
    std::vector<std::string_view> extensions;
    for (std::string_view e : inputFormatList())
        if (!e.empty()) extensions.push_back(e);
    std::mt19937 random{std::random_device{}()};
    std::vector<std::string> samples;
    for (const char* stem :
         {"pic0102", "picture_a", "picture_b", "velmoran", "layout-haus", "summer", "winter"}) {
        const std::string_view ext =
            extensions.empty()
                ? std::string_view()
                : extensions[std::uniform_int_distribution<std::size_t>(0, extensions.size() - 1)(random)];
        samples.push_back(std::string("/images/") + stem + "." + std::string(ext));
    }
    return samples;
}

// The site's address in the bottom right corner.
void stampSiteAddress(QImage& shot) {
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleStrategy(QFont::PreferQuality);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString site = qs(product::kSiteAddress);
    // On a high-density grab the painter works in device-independent units, so the size is read in
    // those units. Example: a width of 600 and text 120 wide give left 445, so the text ends 35
    // units from the right, in a box 26 high at the bottom.
    const int w = shot.deviceIndependentSize().toSize().width();
    const int h = shot.deviceIndependentSize().toSize().height();
    const int left = w - QFontMetrics(font).horizontalAdvance(site) - 35;
    painter.drawText(QRect(left, h - 26, w, 26), Qt::AlignLeft | Qt::AlignTop, site);
}

// The JPEG bytes of a picture at quality 90; empty when it cannot be encoded.
std::string jpegBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPG", kScreenshotQuality)) return {};
    return bytes.toStdString();
}

// The picture and its thumbnail. Each goes through a temporary file renamed over the old one:
// a full disk leaves the old picture, and a link of that name is replaced, not written through.
// The name that could not be written, or "" when both were.
std::string savePictures(QImage shot, const std::string& dir) {
    // With the ratio reset, sizes are the image's real pixels. Example: an 800 by 600 shot has a
    // ratio of 1.333, which gives a 180 by 135 thumbnail.
    shot.setDevicePixelRatio(1.0);
    const double ratio = double(shot.width()) / double(shot.height());
    const QImage thumb = shot.scaled(kThumbnailWidth, int(std::lround(kThumbnailWidth / ratio)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::pair<const QImage*, const char*> pictures[] = {{&shot, "quorlin1.jpg"},
                                                              {&thumb, "quorlin1x.jpg"}};
    for (const auto& [picture, name] : pictures) {
        const std::string bytes = jpegBytes(*picture);
        // The first failure ends the loop, so a failed full picture leaves the thumbnail unwritten
        // and is the only name reported.
        if (bytes.empty() || !writeFileAtomically(dir + name, bytes, AtLink::ReplaceLink)) return dir + name;
    }
    return {};
}

} // namespace

std::string saveScreenshots(Settings& settings, RunState& run, TextTable& texts, const std::string& folder) {
    // The trailing slash lets file names be joined straight onto dir.
    std::string dir = folder.empty() ? programFolder() : folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return fillMessage(texts.lookup("Msg", "Screenshot no folder"), dir);

    ThemeImages images;
    loadThemeImages(settings, images);
    run.runMode.assign(1, 'T');
    // A fixed, unmaximised place and the default size keep the pictures independent of the saved
    // window state; the caller's settings are changed.
    settings.x = 400;
    settings.y = 400;
    settings.width = kDefaultWindowWidth;
    settings.height = kDefaultWindowHeight;
    settings.isMaximized = 0;
    InputList inputs;
    // The input list is local and empty; showSamples shows its rows without adding them to it.
    GuiContext ctx{{settings, run, texts}, inputs};
    MainWindow window(ctx, images);
    window.showMainWindow();
    window.activateWindow();
    window.showSamples(sampleNames(), "/converted/");

    QEventLoop wait;
    QTimer::singleShot(kScreenshotWaitMs, &wait, &QEventLoop::quit);
    wait.exec();

    // RGB32 gives an opaque image that the painter can draw on and JPEG can store.
    QImage shot = grabWithFrame(window).toImage().convertToFormat(QImage::Format_RGB32);
    stampSiteAddress(shot);
    const std::string unsaved = savePictures(std::move(shot), dir);
    return unsaved.empty() ? std::string()
                           : fillMessage(texts.lookup("Msg", "Screenshot not saved"), unsaved);
}

int runScreenshotMode(Settings& settings, RunState& run, TextTable& texts, const std::string& folder,
                      int argc, char** argv) {
    QApplication app(argc, argv);
    describeApplication();
    const std::string problem = saveScreenshots(settings, run, texts, folder);
    if (problem.empty()) return kExitOk;
    sayOnStandardError(problem);
    return kExitError;
}

} // namespace quorlin::gui
