// A one-connection HTTP server on 127.0.0.1 for the update check's tests. It listens on a port
// of the system's choosing, accepts one connection on its own thread, reads the request up to
// its blank line, then plays a script: chunks of bytes, each after an optional pause or after
// the test has released it, and at the end either closes the connection or stays silent until
// the client goes or the server is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin::test {

class LoopbackServer {
public:
    struct Chunk {
        std::string bytes;
        std::chrono::milliseconds pause{0}; // waited before sending
        bool afterRelease = false;          // sent only once release() was called
    };
    struct Script {
        std::vector<Chunk> chunks;
        bool closeAtEnd = true; // false: stay silent with the connection open
    };

    explicit LoopbackServer(Script script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t size = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    // A reply in one piece, the connection closed after it.
    static LoopbackServer answering(std::string reply) {
        return LoopbackServer(Script{{{std::move(reply)}}, true});
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    ~LoopbackServer() {
        stop_ = true;
        release();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }

    bool listening() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path = "/files/quorlin.dat") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Lets the chunks marked afterRelease go.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

    // The request as received (up to and with its blank line), once the server has read it.
    std::string request() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return requestRead_; });
        return request_;
    }

    // Whether the client has connected and its request has been read.
    bool requestArrived() {
        std::lock_guard lock(mutex_);
        return requestRead_;
    }

private:
    // Waits for fd to report events; false when the server is being destroyed.
    bool waitFor(int fd, short events) {
        while (!stop_) {
            pollfd p{fd, events, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    void serve() {
        if (!waitFor(listener_, POLLIN)) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        play(fd);
        ::close(fd);
    }

    void play(int fd) {
        std::string request;
        char buffer[512];
        while (request.find("\r\n\r\n") == std::string::npos && waitFor(fd, POLLIN)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            request_ = request;
            requestRead_ = true;
        }
        changed_.notify_all();

        for (const Chunk& chunk : script_.chunks) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, chunk.pause, [this] { return stop_.load(); });
            if (chunk.afterRelease) changed_.wait(lock, [this] { return released_ || stop_; });
            lock.unlock();
            if (stop_) return;
            // A client that stopped reading must not end the test with SIGPIPE.
            if (::send(fd, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL) < 0) return;
        }
        if (script_.closeAtEnd) return;
        // Silence until the client closes its side or the server goes.
        while (waitFor(fd, POLLIN)) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool requestRead_ = false;
    std::string request_;
    std::thread thread_; // last: started after everything it uses
};

} // namespace quorlin::test
