#include "app/process.h"

#include "settings/product.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
    const std::filesystem::path file = runtimeFolder() / (displayTitle() + ".lock");
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string instanceSocketPath() { return (runtimeFolder() / (displayTitle() + ".socket")).string(); }

bool handToRunningWindow(const std::vector<std::string>& paths) {
    const std::string socketPath = instanceSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    std::string message;
    for (const std::string& p : paths)
        message.append(p).push_back('\0');

    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kConnectPause);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            continue;
        }
        const bool sent = writeAll(fd, message);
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
