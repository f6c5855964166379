#include "app/process.h"

#include "settings/product.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quorlin {
namespace {

std::filesystem::path runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' ? runtime : "/tmp";
}

std::filesystem::path lockFile() { return runtimeFolder() / (displayTitle() + ".lock"); }

// FNV-1a: a short, stable digest of the lock file's path for the socket name.
std::uint64_t digest(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The peer of a connected Unix socket runs as this user.
bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

constexpr int kConnectTries = 30; // the first copy may still be starting its window
constexpr auto kConnectPause = std::chrono::milliseconds(100);

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

InstanceLock::InstanceLock() {
    const std::filesystem::path file = lockFile();
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        state_ = State::Unavailable;
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string instanceSocketName() {
    char name[64];
    std::snprintf(name, sizeof(name), "/%s-%u-%016llx", std::string(product::kShortName).c_str(),
                  unsigned(::getuid()), static_cast<unsigned long long>(digest(lockFile().string())));
    return name;
}

bool handToRunningWindow(const std::vector<std::string>& paths) {
    const std::string name = instanceSocketName();
    // An abstract address: a NUL, then the name without a terminating NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto addressSize = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    std::string message;
    for (const std::string& p : paths)
        message.append(p).push_back('\0');

    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kConnectPause);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), addressSize) != 0) {
            ::close(fd);
            continue;
        }
        // Anyone may bind an abstract name: hand paths only to a window of this user.
        const bool sent = peerIsThisUser(fd) && writeAll(fd, message);
        ::close(fd);
        return sent;
    }
    return false;
}

std::string programName() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(product::kShortName) : exe.stem().string();
}

void endProcess(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace quorlin
