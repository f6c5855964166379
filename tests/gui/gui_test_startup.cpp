// Shutdown's record in config.ini (window state, recent folders and the history switch), and
// the listener through which a later start hands its paths to the running window.
#include "main_window_fixture.h"

#include "app/process.h"
#include "gui/main/instance_listener.h"
#include "gui/main/window_face.h"
#include "persist/config.h"
#include "settings/product.h"

#include <QLocalSocket>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin::gui::test {
namespace {

TEST_F(WindowTest, ShutdownSavesGeometryAndRecentFolders) {
    const fs::path config = dir / "config.ini";
    settings.recentOutFolders = "/a/\t/b/";
    MainWindow& w = open();
    w.resize(640, 420);
    w.move(30, 40);
    QApplication::processEvents();
    const QPoint at = w.pos();
    ASSERT_TRUE(saveAtExit(w, settings, config));

    Settings loaded;
    loadConfig(loaded, config, {1280, 1024});
    EXPECT_EQ(loaded.isMaximized, 0);
    EXPECT_EQ(loaded.width, 640);
    EXPECT_EQ(loaded.height, 420);
    EXPECT_EQ(loaded.x, at.x());
    EXPECT_EQ(loaded.y, at.y());
    EXPECT_EQ(loaded.recentOutFolders, "/a/\t/b/");

    // Maximised: the flag, and the last normal size stays; history off empties the folders.
    w.showMaximized();
    QApplication::processEvents();
    settings.outFoldersHistory = 0;
    ASSERT_TRUE(saveAtExit(w, settings, config));
    loadConfig(loaded, config, {1280, 1024});
    EXPECT_EQ(loaded.isMaximized, 1);
    EXPECT_EQ(loaded.width, 640);
    EXPECT_EQ(loaded.height, 420);
    EXPECT_EQ(loaded.recentOutFolders, "");
}

// Places no screen can hold, read from config.ini: the window opens on the screen, and what is
// saved back is that place, maximised or not, so a later start does not meet the same place.
TEST_F(WindowTest, ShutdownSavesAPlaceOnTheScreen) {
    const fs::path config = dir / "config.ini";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int x, y, width, height;
        bool maximised;
    } cases[] = {
        {0, 0, 2147483647, 2147483647, true},
        {-40000, 40000, 640, 420, true},
        {2147483647, -2147483647 - 1, 2147483647, 5, false},
        {-40000, -40000, 640, 420, false},
    };
    for (const Case& c : cases) {
        settings.x = c.x;
        settings.y = c.y;
        settings.width = c.width;
        settings.height = c.height;
        settings.isMaximized = c.maximised ? 1 : 0;
        MainWindow& w = open();
        ASSERT_TRUE(saveAtExit(w, settings, config));
        Settings loaded;
        loadConfig(loaded, config, {1280, 1024});
        const QRect saved(loaded.x, loaded.y, loaded.width, loaded.height);
        EXPECT_TRUE(area.contains(saved)) << c.x << "," << c.y << " " << c.width << "x" << c.height;
        EXPECT_EQ(loaded.isMaximized, c.maximised ? 1 : 0);
    }
}

// The single-instance lock lives in a folder of this user's own: the runtime folder when it
// takes the lock, otherwise a private folder under the temporary folder; when no folder takes
// it, the reason for each one tried is kept for the message.
TEST_F(WindowTest, TheLockFindsAFolderOfItsOwnOrSaysWhy) {
    const fs::path runtime = dir / "runtime", tmp = dir / "tmp";
    const fs::path own = tmp / ("quorlin-" + std::to_string(::getuid()));
    const std::string lockName = displayTitle() + ".lock";
    struct Env {
        const char* name;
        std::string saved;
        bool was;
    } env[] = {{"XDG_RUNTIME_DIR", {}, false}, {"TMPDIR", {}, false}};
    for (Env& e : env)
        if (const char* v = std::getenv(e.name)) e.saved = v, e.was = true;
    ::setenv("TMPDIR", tmp.c_str(), 1);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        fs::path expected; // the lock file; empty when no folder takes it
    } cases[] = {
        {"a usable runtime folder", [&] { fs::create_directories(runtime); }, runtime / lockName},
        {"a missing runtime folder", [] {}, own / lockName},
        {"a folder at the lock path", [&] { fs::create_directories(runtime / lockName); }, own / lockName},
        {"no runtime folder given", [] { ::unsetenv("XDG_RUNTIME_DIR"); }, own / lockName},
        {"a private folder open to others",
         [&] {
             fs::create_directories(own);
             ::chmod(own.c_str(), 0777);
         },
         own / lockName},
        {"a link at the private folder's name",
         [&] {
             fs::create_directories(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", own);
         },
         {}},
        {"a file at the private folder's name", [&] { std::ofstream(own) << "x"; }, {}},
    };
    for (const Case& c : cases) {
        fs::remove_all(runtime);
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        c.arrange();
        InstanceLock lock;
        EXPECT_EQ(lock.held(), !c.expected.empty()) << c.what << ": " << lock.problems();
        EXPECT_EQ(lock.path(), c.expected) << c.what;
        if (c.expected.empty()) {
            EXPECT_NE(lock.problems().find(own.string()), std::string::npos) << c.what;
            continue;
        }
        struct stat st {};
        ASSERT_EQ(::stat(c.expected.parent_path().c_str(), &st), 0);
        if (c.expected.parent_path() == own) {
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        }
        // A second start meets the same lock held, and finds the first by the same name.
        InstanceLock second;
        EXPECT_EQ(second.state(), InstanceLock::State::HeldElsewhere) << c.what;
        EXPECT_EQ(instanceSocketName(second.path()), instanceSocketName(lock.path())) << c.what;
    }
    for (const Env& e : env)
        e.was ? ::setenv(e.name, e.saved.c_str(), 1) : ::unsetenv(e.name);
}

TEST_F(WindowTest, ALaterStartHandsItsPathsToTheWindow) {
    MainWindow& w = open();
    const std::string socket = (dir / "s").string();
    InstanceListener listener(socket, w);
    ASSERT_TRUE(listener.listening());
    const std::string a = file("given/a.tga"), b = file("given/b.tga");

    QLocalSocket client;
    client.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    client.connectToServer(QString::fromStdString(socket));
    ASSERT_TRUE(client.waitForConnected(2000));
    // A message cut off after the last NUL adds no half path.
    client.write(QByteArray::fromStdString(a + '\0' + b + '\0' + "/half"));
    client.flush();
    client.disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.fileModel().rowCount() == 2; }, 5000));
    EXPECT_EQ(w.fileModel().paths(), (std::vector<std::string>{a, b}));
}

// A runtime folder so deep that a socket file in it could not be addressed (108 bytes): the
// window still listens, and a later start's paths still arrive.
TEST_F(WindowTest, HandOverWorksUnderADeepRuntimeFolder) {
    MainWindow& w = open();
    const fs::path runtime = dir / std::string(120, 'r') / "run";
    fs::create_directories(runtime);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string name = instanceSocketName();
    EXPECT_LT(name.size(), 100u);
    {
        InstanceListener listener(name, w);
        ASSERT_TRUE(listener.listening());
        const std::string a = file("given/deep.tga");
        EXPECT_TRUE(handToRunningWindow({a}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.fileModel().rowCount() == 1; }, 5000));
        EXPECT_EQ(w.fileModel().paths(), std::vector<std::string>{a});
    }
    // Another runtime folder belongs to another lock, so to another window: nobody answers.
    ::setenv("XDG_RUNTIME_DIR", (dir / "elsewhere").c_str(), 1);
    EXPECT_NE(instanceSocketName(), name);
    EXPECT_FALSE(handToRunningWindow({"/tmp/x.tga"}));
    before != nullptr ? ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace quorlin::gui::test
