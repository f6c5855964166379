// The listener through which a later start of the program hands its paths to the running window.
#pragma once

#include <QObject>

#include <string>
#include <vector>

class QLocalServer;

namespace quorlin::gui {

class MainWindow;

// Listens for later starts on an abstract socket of the given name: each connection from the
// same user sends NUL-terminated paths as the file system's bytes (maybe none); the window comes to the front
// and the paths are added as if dropped. Connections from other users are dropped unread.
class InstanceListener final : public QObject {
    Q_OBJECT
public:
    InstanceListener(const std::string& socketName, MainWindow& window);
    ~InstanceListener() override;
    bool listening() const;

private:
    void deliver(std::vector<std::string> paths, bool toFront);
    QLocalServer* server_;
    MainWindow& window_;
    std::vector<std::string> pending_;
};

} // namespace quorlin::gui
