// Shutdown's record in config.ini (window state, recent folders and the history switch), and
// the listener through which a later start hands its paths to the running window.
#include "main_window_fixture.h"

#include "gui/main/instance_listener.h"
#include "gui/main/window_face.h"
#include "persist/config.h"

#include <QLocalSocket>
#include <QTest>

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
    client.connectToServer(QString::fromStdString(socket));
    ASSERT_TRUE(client.waitForConnected(2000));
    // A message cut off after the last NUL adds no half path.
    client.write(QByteArray::fromStdString(a + '\0' + b + '\0' + "/half"));
    client.flush();
    client.disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.fileModel().rowCount() == 2; }, 5000));
    EXPECT_EQ(w.fileModel().paths(), (std::vector<std::string>{a, b}));
}

} // namespace
} // namespace quorlin::gui::test
