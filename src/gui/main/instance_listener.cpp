#include "gui/main/instance_listener.h"

#include "gui/main/main_window.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace quorlin::gui {
namespace {

constexpr qsizetype kMaxHandOver = 16 * 1024 * 1024; // paths of one later start
constexpr int kModalRetryMs = 300;

bool peerIsThisUser(qintptr fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

InstanceListener::InstanceListener(const std::string& socketName, MainWindow& window)
    : server_(new QLocalServer(this)), window_(window) {
    // An abstract socket: no file to leave behind, and no folder whose length could keep the
    // address from fitting. It has no access rights, so each caller's user is checked instead.
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    server_->listen(QString::fromStdString(socketName));
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
                received->append(socket->readAll());
                if (received->size() > kMaxHandOver) socket->abort();
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
                if (received->size() <= kMaxHandOver) received->append(socket->readAll());
                // Only NUL-terminated pieces count: a cut-off message adds no half path. The
                // pieces are the file system's bytes, whatever their encoding.
                std::vector<std::string> paths;
                qsizetype start = 0;
                for (qsizetype end; (end = received->indexOf('\0', start)) >= 0; start = end + 1)
                    if (end > start) paths.push_back(received->mid(start, end - start).toStdString());
                socket->deleteLater();
                deliver(paths, true);
            });
        }
    });
}

InstanceListener::~InstanceListener() { server_->close(); }

bool InstanceListener::listening() const { return server_->isListening(); }

void InstanceListener::deliver(std::vector<std::string> paths, bool toFront) {
    if (toFront) {
        if (window_.isMinimized()) window_.showNormal();
        window_.raise();
        window_.activateWindow();
    }
    pending_.insert(pending_.end(), std::make_move_iterator(paths.begin()),
                    std::make_move_iterator(paths.end()));
    if (pending_.empty()) return;
    // While a modal window (a progress window, a dialog) is open the paths wait for it to close.
    if (QApplication::activeModalWidget() != nullptr || !window_.isEnabled()) {
        QTimer::singleShot(kModalRetryMs, this, [this] { deliver({}, false); });
        return;
    }
    window_.addPaths(std::exchange(pending_, {}));
}

} // namespace quorlin::gui
