#include "gui/main/window_face.h"

#include "gui/dialogs/dialogs.h"
#include "gui/main/main_window.h"
#include "gui/tasks/update_check.h"
#include "input/input_list.h"
#include "persist/config.h"
#include "quorlin_config.h"
#include "settings/formats.h"
#include "settings/product.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <memory>
#include <random>

namespace quorlin::gui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

constexpr qsizetype kMaxHandOver = 16 * 1024 * 1024; // paths of one later start
constexpr int kScreenshotWaitMs = 500;
constexpr int kScreenshotQuality = 90; // 9 on a scale of 0 to 10
constexpr int kThumbnailWidth = 180;
constexpr int kModalRetryMs = 300;

void describeApplication() {
    QApplication::setApplicationName(qs(product::kShortName));
    QApplication::setOrganizationName(qs(product::kMaker));
    QApplication::setApplicationVersion(qs(versionText(product::kVersionNumber)));
    QGuiApplication::setDesktopFileName(qs(product::kAppId));
    // The program's icon from the desktop's icon theme (installed under hicolor by that id).
    QApplication::setWindowIcon(QIcon::fromTheme(qs(product::kAppId)));
}

DesktopSize desktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

void loadImages(Settings& settings, ThemeImages& images) {
    images.load(settings.uiTheme, scanThemes(themeFolders()), kAllImageSets,
                toolbarIconSize(settings.uiSize));
}

QPixmap grabWithFrame(const QWidget& window) {
    // The screen holds the frame the window manager drew; platforms without one give the inside.
    if (QScreen* screen = window.screen()) {
        const QRect frame = window.frameGeometry();
        QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (!shot.isNull() && shot.width() > 0 && shot.height() > 0) return shot;
    }
    return const_cast<QWidget&>(window).grab();
}

} // namespace

bool saveAtExit(const MainWindow& window, Settings& settings, const std::filesystem::path& configFile) {
    window.recordGeometry(settings);
    if (settings.outFoldersHistory == 0) settings.recentOutFolders.clear();
    return saveConfig(settings, configFile);
}

int runWindowFace(WindowFaceStart& start, int argc, char** argv) {
    QApplication app(argc, argv);
    describeApplication();

    const std::filesystem::path configFile = buildConfigPath();
    loadConfig(start.settings, configFile, desktopSize());
    start.texts.load();
    ThemeImages images;
    loadImages(start.settings, images);

    InputList inputs;
    GuiContext ctx{start, inputs};
    MainWindow window(ctx, images);
    window.setConfigFile(configFile);
    window.showMainWindow();
#if QUORLIN_UPDATE_CHECK
    // Asks first, and only when the interval chosen in "Update Range" has passed.
    scheduledUpdateCheck(&window, start.settings, start.texts);
#endif
    std::unique_ptr<InstanceListener> listener;
    if (!start.socketPath.empty()) listener = std::make_unique<InstanceListener>(start.socketPath, window);
    if (!start.addPaths.empty()) {
        QStringList paths;
        for (const std::string& p : start.addPaths)
            paths << QString::fromStdString(p);
        QTimer::singleShot(0, &window, [&window, paths] { window.addPaths(paths); });
    }

    app.exec();
    listener.reset();
    // An unwritable configuration folder is not reported; the next start has the defaults.
    saveAtExit(window, start.settings, configFile);
    return 0;
}

int runUninstallWindow(const TextTable& texts, int argc, char** argv) {
    QApplication app(argc, argv);
    describeApplication();
    UninstallWindow window(texts, systemDesktop().openUrl);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), window.size());
        place.moveCenter(screen->availableGeometry().center());
        window.move(place.topLeft());
    }
    window.exec();
    return 0;
}

bool saveScreenshots(Settings& settings, RunState& run, TextTable& texts, const std::string& folder) {
    std::string dir = folder.empty() ? programFolder() : folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return false;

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

    ThemeImages images;
    loadImages(settings, images);
    run.runMode.assign(1, 'T');
    settings.x = 400;
    settings.y = 400;
    settings.width = kDefaultWindowWidth;
    settings.height = kDefaultWindowHeight;
    settings.isMaximized = 0;
    InputList inputs;
    GuiContext ctx{settings, run, texts, inputs};
    MainWindow window(ctx, images);
    window.showMainWindow();
    window.activateWindow();
    window.showSamples(samples, "/converted/");

    QEventLoop wait;
    QTimer::singleShot(kScreenshotWaitMs, &wait, &QEventLoop::quit);
    wait.exec();

    QImage shot = grabWithFrame(window).toImage().convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&shot);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(8);
        font.setStyleStrategy(QFont::PreferQuality);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString site = qs(product::kSiteAddress);
        const int w = shot.deviceIndependentSize().toSize().width();
        const int h = shot.deviceIndependentSize().toSize().height();
        const int left = w - QFontMetrics(font).horizontalAdvance(site) - 35;
        painter.drawText(QRect(left, h - 26, w, 26), Qt::AlignLeft | Qt::AlignTop, site);
    }
    shot.setDevicePixelRatio(1.0);
    if (!shot.save(QString::fromStdString(dir + "quorlin1.jpg"), "JPG", kScreenshotQuality)) return false;
    const double ratio = double(shot.width()) / double(shot.height());
    const QImage thumb = shot.scaled(kThumbnailWidth, int(std::lround(kThumbnailWidth / ratio)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return thumb.save(QString::fromStdString(dir + "quorlin1x.jpg"), "JPG", kScreenshotQuality);
}

int runScreenshotMode(Settings& settings, RunState& run, TextTable& texts, const std::string& folder,
                      int argc, char** argv) {
    QApplication app(argc, argv);
    describeApplication();
    saveScreenshots(settings, run, texts, folder);
    return 0;
}

InstanceListener::InstanceListener(const std::string& socketPath, MainWindow& window)
    : server_(new QLocalServer(this)), window_(window) {
    const QString path = QString::fromStdString(socketPath);
    // The caller holds the single-instance lock, so a socket left there is from a dead copy.
    QLocalServer::removeServer(path);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(path);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
                received->append(socket->readAll());
                if (received->size() > kMaxHandOver) socket->abort();
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
                if (received->size() <= kMaxHandOver) received->append(socket->readAll());
                QStringList paths;
                // Only NUL-terminated pieces count: a cut-off message adds no half path.
                qsizetype start = 0;
                for (qsizetype end; (end = received->indexOf('\0', start)) >= 0; start = end + 1)
                    if (end > start) paths << QString::fromUtf8(received->mid(start, end - start));
                socket->deleteLater();
                deliver(paths, true);
            });
        }
    });
}

InstanceListener::~InstanceListener() { server_->close(); }

bool InstanceListener::listening() const { return server_->isListening(); }

void InstanceListener::deliver(const QStringList& paths, bool toFront) {
    if (toFront) {
        if (window_.isMinimized()) window_.showNormal();
        window_.raise();
        window_.activateWindow();
    }
    pending_ << paths;
    if (pending_.isEmpty()) return;
    // While a modal window (a progress window, a dialog) is open the paths wait for it to close.
    if (QApplication::activeModalWidget() != nullptr || !window_.isEnabled()) {
        QTimer::singleShot(kModalRetryMs, this, [this] { deliver({}, false); });
        return;
    }
    window_.addPaths(std::exchange(pending_, {}));
}

} // namespace quorlin::gui
