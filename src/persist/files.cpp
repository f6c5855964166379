/*
 * Wraps POSIX descriptors so each is closed once by its owner, and opens or reads a path only when
 * it is a regular file both before and after opening; readRegularFile builds on openRegularFile
 * and reads until end of file.
 */
#include "persist/files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorlin {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

bool hasSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

FileDescriptor openRegularFile(const std::filesystem::path& path, struct stat* info) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return {};
    // O_NONBLOCK keeps open from waiting on a FIFO swapped in after the stat; the fstat check
    // below then turns it away.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return {};
    if (info != nullptr) *info = opened;
    return fd;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    const FileDescriptor fd = openRegularFile(path, &st);
    if (!fd) return std::nullopt;
    std::string data;
    // st_size only sizes the reservation; the loop reads on to end of file, so a file that grows
    // or shrinks meanwhile is read as it then is.
    data.reserve(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buf, sizeof buf);
        // A read cut short by a signal is retried; any other error discards everything read.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        data.append(buf, static_cast<std::size_t>(got));
    }
    return data;
}

} // namespace quorlin
