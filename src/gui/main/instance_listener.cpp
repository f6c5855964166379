#include "gui/main/instance_listener.h"

#include "gui/main/main_window.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace quorlin::gui {
namespace {

constexpr qsizetype kMaxHandOver = 16 * 1024 * 1024; // paths of one later start
constexpr int kModalRetryMs = 300;

} // namespace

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
