#include "update/http_client.h"

#include "persist/files.h"
#include "settings/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace quorlin::update {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kBlankLine = "\r\n\r\n";

// Digits only, 1..65535.
std::optional<int> readPort(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

enum class Wait { Ready, TimedOut, Stopped, Failed };

// Waits in polling steps until fd reports one of events, the deadline passes or stop is asked.
Wait waitFor(int fd, short events, Clock::time_point deadline, const std::stop_token& stop) {
    for (;;) {
        if (stop.stop_requested()) return Wait::Stopped;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(kPollInterval.count()));
        if (r > 0) return Wait::Ready;
        if (r < 0 && errno != EINTR) return Wait::Failed;
        if (stop.stop_requested()) return Wait::Stopped;
        if (Clock::now() > deadline) return Wait::TimedOut;
    }
}

struct AddrinfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// What a name lookup gives back to the one who asked, if it is still waiting.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo* list = nullptr;
    ~Lookup() {
        if (list != nullptr) ::freeaddrinfo(list);
    }
};

// The addresses of the host. The lookup runs on a thread of its own that nobody waits for: a
// stop or the deadline ends the wait at once, and the lookup ends (and frees its answer) on its
// own, so a name server that never answers holds neither the check nor the program's end.
std::unique_ptr<addrinfo, AddrinfoFree> lookUp(const UrlParts& url, Clock::time_point deadline,
                                               const std::stop_token& stop) {
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, name = url.lookupName, port = std::to_string(url.port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* found = nullptr;
            if (::getaddrinfo(name.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
            const std::lock_guard lock(lookup->mutex);
            lookup->list = found;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished) {
        if (stop.stop_requested() || Clock::now() > deadline) return nullptr;
        lookup->done.wait_for(lock, kPollInterval);
    }
    return std::unique_ptr<addrinfo, AddrinfoFree>(std::exchange(lookup->list, nullptr));
}

// A connected, non-blocking socket to the first address of the host that accepts; empty when
// the name is unknown, every address refuses, the deadline passes or stop is asked.
FileDescriptor connectTo(const UrlParts& url, Clock::time_point deadline, const std::stop_token& stop) {
    const std::unique_ptr<addrinfo, AddrinfoFree> list = lookUp(url, deadline, stop);
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        if (stop.stop_requested()) return {};
        FileDescriptor fd(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) continue;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0) return fd;
        if (errno != EINPROGRESS) continue;
        if (waitFor(fd.get(), POLLOUT, deadline, stop) != Wait::Ready) continue;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return fd;
    }
    return {};
}

bool sendAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout, Clock::time_point deadline,
             const std::stop_token& stop) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a server that has already gone must not end the program with SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(fd, POLLOUT, std::min(Clock::now() + timeout, deadline), stop) != Wait::Ready)
                return false;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Fills buffer with what the server sends, each chunk after the previous one, until it closes
// the connection, an error occurs, the buffer is full or it stays silent for longer than the
// time-out or the deadline passes. Returns the number of bytes received.
std::size_t receiveAnswer(int fd, std::span<char> buffer, std::chrono::milliseconds silence,
                          Clock::time_point deadline, const std::stop_token& stop) {
    std::size_t filled = 0;
    auto lastHeard = Clock::now();
    while (filled < buffer.size()) {
        const Wait w = waitFor(fd, POLLIN, std::min(lastHeard + silence, deadline), stop);
        if (w != Wait::Ready) break;
        const ssize_t n = ::recv(fd, buffer.data() + filled, buffer.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
            lastHeard = Clock::now();
        } else if (n == 0) {
            break; // the server closed the connection
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
    }
    return filled;
}

} // namespace

std::optional<UrlParts> splitUrl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    if (url.size() < kScheme.size() || !equalsIgnoreCase(url.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    url.remove_prefix(kScheme.size());
    url = url.substr(0, url.find('#'));

    const std::size_t authorityEnd = url.find_first_of("/?");
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest =
        authorityEnd == std::string_view::npos ? std::string_view{} : url.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    UrlParts parts;
    std::string_view portText;
    bool hasPort = false;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = std::string(authority.substr(0, close + 1));
        parts.lookupName = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
            authority = authority.substr(0, colon);
        }
        parts.host = std::string(authority);
        parts.lookupName = parts.host;
    }
    if (parts.lookupName.empty()) return std::nullopt;
    if (hasPort) {
        const std::optional<int> port = readPort(portText);
        if (!port) return std::nullopt;
        parts.port = *port;
    }
    if (rest.starts_with('/')) rest.remove_prefix(1);
    parts.path = std::string("/").append(rest);
    return parts;
}

std::string buildRequest(const UrlParts& url, std::string_view agent) {
    if (agent.empty()) agent = kDefaultAgent;
    std::string request;
    request.append("GET ").append(url.path).append(" HTTP/1.0\r\n");
    request.append("Host: ").append(url.host).append("\r\n");
    request.append("Accept: */*\r\n");
    request.append("User-Agent: ").append(agent).append("\r\n");
    request.append("Connection: close\r\n");
    request.append("\r\n");
    return request;
}

std::string firstLineOfBody(std::string_view received) {
    const std::string_view text = received.substr(0, received.find('\0'));
    const std::size_t start = text.find(kBlankLine);
    if (start == std::string_view::npos) return {};
    std::string_view body = text.substr(start + kBlankLine.size());
    body = body.substr(0, body.find(kBlankLine));
    return std::string(trimBlanks(body).substr(0, 3));
}

std::string fetchFirstLine(std::string_view url, std::string_view agent, const FetchOptions& options,
                           std::stop_token stop) {
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts) return {};
    std::array<char, kReceiveBufferSize> buffer{};
    std::size_t received = 0;
    {
        const Clock::time_point deadline = Clock::now() + options.overallTimeout;
        const FileDescriptor connection = connectTo(*parts, deadline, stop);
        if (!connection) return {};
        if (!sendAll(connection.get(), buildRequest(*parts, agent), options.silenceTimeout, deadline, stop))
            return {};
        received = receiveAnswer(connection.get(), buffer, options.silenceTimeout, deadline, stop);
    }
    if (stop.stop_requested()) return {};
    return firstLineOfBody({buffer.data(), received});
}

FetchJob::FetchJob(std::string url, std::string agent, FetchOptions options) {
    std::promise<std::string> promise;
    answer_ = promise.get_future();
    try {
        worker_ = std::jthread([promise = std::move(promise), url = std::move(url), agent = std::move(agent),
                                options](std::stop_token stop) mutable {
            std::string answer;
            try {
                answer = fetchFirstLine(url, agent, options, stop);
            } catch (...) {
                answer.clear(); // out of memory: no usable answer
            }
            promise.set_value(std::move(answer));
        });
    } catch (const std::system_error&) {
        // No thread: the promise went unfulfilled, which take() reads as no answer.
    }
}

FetchJob::~FetchJob() = default;

bool FetchJob::ready() const {
    return answer_.valid() && answer_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::string FetchJob::take() {
    if (!answer_.valid()) return {};
    try {
        return answer_.get();
    } catch (const std::future_error&) {
        return {};
    }
}

} // namespace quorlin::update
