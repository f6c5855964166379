#include "gui/main/window_face.h"

#include "engine/save.h"
#include "gui/dialogs/dialogs.h"
#include "gui/main/instance_listener.h"
#include "gui/main/main_window.h"
#include "gui/main/window_language.h"
#include "gui/main/window_rules.h"
#include "gui/tasks/update_check.h"
#include "input/input_list.h"
#include "persist/config.h"
#include "persist/ini.h"
#include "quorlin_config.h"
#include "settings/product.h"
#include "theme/theme.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace quorlin::gui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

DesktopSize desktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

// The write end of the pipe through which the signal handler reaches the event loop.
std::atomic<int> quitSignalPipe{-1};

extern "C" void noteQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t put = ::write(quitSignalPipe.load(), &byte, 1);
    errno = saved;
}

// Ctrl+C, SIGTERM and SIGHUP end the window face as Exit does: the event loops end (a run in
// progress is asked to stop and finishes the files in hand, its temporary files go), and
// config.ini is saved. A second signal, while that is under way, removes the temporary files
// in flight and ends the process at once, as it does in a console run.
class QuitOnSignals {
public:
    QuitOnSignals() {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        quitSignalPipe.store(fds_[1]);
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char bytes[16];
            while (::read(fds_[0], bytes, sizeof bytes) > 0) {
            }
            installInterruptCleanup();
            QCoreApplication::exit(0);
        });
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &action, &old_[i]);
    }
    ~QuitOnSignals() {
        if (!notifier_) return;
        // The second signal's handler stays when a signal came; otherwise the old ones return.
        struct sigaction current {};
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            if (::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == noteQuitSignal)
                ::sigaction(kSignals[i], &old_[i], nullptr);
        notifier_.reset();
        quitSignalPipe.store(-1);
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, 3> old_{};
};

} // namespace

void fitSavedPlace(Settings& s, QSize minimum) {
    const QRect place = placeOnScreen(s.x, s.y, s.width, s.height, minimum);
    s.x = place.x();
    s.y = place.y();
    s.width = place.width();
    s.height = place.height();
}

void sayOnStandardError(std::string_view text) {
    std::fprintf(stderr, "%s: %.*s\n", std::string(product::kShortName).c_str(), int(text.size()),
                 text.data());
    std::fflush(stderr);
}

void describeApplication() {
    QApplication::setApplicationName(qs(product::kShortName));
    QApplication::setOrganizationName(qs(product::kMaker));
    QApplication::setApplicationVersion(qs(versionText(product::kVersionNumber)));
    QGuiApplication::setDesktopFileName(qs(product::kAppId));
    // The program's icon from the desktop's icon theme (installed under hicolor by that id).
    QApplication::setWindowIcon(QIcon::fromTheme(qs(product::kAppId)));
}

void loadThemeImages(Settings& settings, ThemeImages& images) {
    images.load(settings.uiTheme, scanThemes(themeFolders()), kAllImageSets,
                toolbarIconSize(settings.uiSize));
}

bool saveAtExit(const MainWindow& window, Settings& settings, const std::filesystem::path& configFile) {
    window.recordGeometry(settings);
    // Maximised or minimised, the window keeps the place it was started with: fitted too.
    fitSavedPlace(settings, window.minimumSize());
    if (settings.outFoldersHistory == 0) settings.recentOutFolders.clear();
    return saveConfig(settings, configFile);
}

int runWindowFace(WindowFaceStart& start, int argc, char** argv) {
    QApplication app(argc, argv);
    describeApplication();
    const QuitOnSignals quitOnSignals;

    const std::filesystem::path configFile = buildConfigPath();
    // Only one window runs (it holds the lock), so no other save is under way.
    removeLeftoverTemporaries(configFile);
    const ConfigLoad loaded = loadConfigFile(start.settings, configFile, desktopSize());
    // The first start follows the locale and keeps what it found; later starts show the saved
    // language.
    WindowLanguage language(start.texts);
    start.settings.language = startLanguage(loaded.languageSaved ? &start.settings.language : nullptr,
                                            environmentLocale(), language.folders());
    language.show(start.settings.language);
    if (!loaded.whole)
        sayOnStandardError(fillMessage(start.texts.lookup("Msg", "Settings left out"), configFile.string(),
                                       std::to_string(IniFile::kMaxFileBytes),
                                       std::to_string(IniFile::kMaxLineBytes)));
    ThemeImages images;
    loadThemeImages(start.settings, images);

    InputList inputs;
    GuiContext ctx{start, inputs};
    MainWindow window(ctx, images);
    window.setLanguage(&language);
    fitSavedPlace(start.settings, window.minimumSize());
    window.setConfigFile(configFile);
    window.showMainWindow();
#if QUORLIN_UPDATE_CHECK
    // Asks first, and only when the interval chosen in "Update Range" has passed.
    scheduledUpdateCheck(&window, start.settings, start.texts);
#endif
    std::unique_ptr<InstanceListener> listener;
    if (!start.socketName.empty()) listener = std::make_unique<InstanceListener>(start.socketName, window);
    if (!start.addPaths.empty())
        QTimer::singleShot(0, &window, [&window, paths = start.addPaths] { window.addPaths(paths); });

    app.exec();
    listener.reset();
    // An unwritable configuration folder is not reported; the next start has the defaults.
    saveAtExit(window, start.settings, configFile);
    return 0;
}

int runUninstallWindow(const TextTable& texts, int argc, char** argv) {
    QApplication app(argc, argv);
    describeApplication();
    UninstallWindow window(texts, sayingWhenUnopened(nullptr, texts, systemDesktop().openUrl));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), window.size());
        place.moveCenter(screen->availableGeometry().center());
        window.move(place.topLeft());
    }
    window.exec();
    return 0;
}

} // namespace quorlin::gui
