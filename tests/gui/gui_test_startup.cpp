// Shutdown's record in config.ini (window state, recent folders and the history switch), and
// the listener through which a later start hands its paths to the running window.
#include "main_window_fixture.h"

#include "app/process.h"
#include "gui/main/instance_listener.h"
#include "gui/main/window_face.h"
#include "persist/config.h"

#include <QLocalSocket>
#include <QTest>

#include <cstdlib>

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
