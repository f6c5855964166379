#include "app/process.h"

#include "persist/files.h"
#include "settings/product.h"
#include "settings/text.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quorlin {
namespace {

std::string errnoText(int error) { return std::strerror(error); }

// A folder the lock may live in: a folder of this user's own. The private one under the
// temporary folder is made when missing, and refused when it is a link or another user's.
std::optional<std::string> folderProblem(const std::filesystem::path& folder, bool own) {
    if (own && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errnoText(errno);
    struct stat st {};
    if ((own ? ::lstat(folder.c_str(), &st) : ::stat(folder.c_str(), &st)) != 0) return errnoText(errno);
    if (!S_ISDIR(st.st_mode)) return errnoText(ENOTDIR);
    if (st.st_uid != ::getuid()) return errnoText(EPERM);
    // Ours, but open to others: nobody else may place or swap the lock in it.
    if (own && (st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return errnoText(errno);
    return std::nullopt;
}

} // namespace

std::vector<std::filesystem::path> lockFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
        folders.emplace_back(runtime);
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    folders.push_back(base / (std::string(product::kShortName) + "-" + std::to_string(::getuid())));
    return folders;
}

namespace {

std::filesystem::path lockFile() {
    const std::vector<std::filesystem::path> folders = lockFolders();
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (!folderProblem(folders[i], i + 1 == folders.size()))
            return folders[i] / (displayTitle() + ".lock");
    return folders.back() / (displayTitle() + ".lock");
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
    // The first folder that takes a lock file of this user's own; what stood in the way of each
    // one tried is kept for the message when none does.
    const std::vector<std::filesystem::path> folders = lockFolders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::filesystem::path file = folders[i] / (displayTitle() + ".lock");
        std::optional<std::string> problem = folderProblem(folders[i], i + 1 == folders.size());
        if (!problem) problem = take(file);
        if (!problem) return;
        problems_ += (problems_.empty() ? "" : "; ") + file.string() + ": " + *problem;
    }
}

std::optional<std::string> InstanceLock::take(const std::filesystem::path& file) {
    // Never through a link, never blocking on something that is no file, and only a file of
    // this user's own (another user's file in a shared folder is not our lock).
    FileDescriptor fd(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
    if (!fd) return errnoText(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errnoText(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_uid != ::getuid()) return "owned by another user";
    path_ = file;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        fd_ = std::move(fd);
        return std::nullopt;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        return std::nullopt;
    }
    path_.clear();
    return errnoText(errno);
}

std::string instanceSocketName() { return instanceSocketName(lockFile()); }

std::string instanceSocketName(const std::filesystem::path& lockFile) {
    char name[64];
    std::snprintf(name, sizeof(name), "/%s-%u-%016llx", std::string(product::kShortName).c_str(),
                  unsigned(::getuid()), static_cast<unsigned long long>(fnv1a(lockFile.string())));
    return name;
}

bool handToRunningWindow(const std::vector<std::string>& paths) {
    return handToRunningWindow(paths, instanceSocketName());
}

bool handToRunningWindow(const std::vector<std::string>& paths, const std::string& name) {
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
