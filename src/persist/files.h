// Opening files the program reads (inputs, list files, profiles, config.ini): only regular
// files are ever opened, so a FIFO, socket or device named like one can neither block the
// program nor be disturbed by it. Failure is an empty descriptor.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace quorlin {

// An owned file descriptor, closed when the object goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Only a regular file has a size; FIFOs, sockets, devices and folders count as empty, so they are
// never taken for an input and never opened. A path holding a NUL byte names no file (passing it
// on would silently cut it at the NUL).
bool hasSize(const std::string& path);

// Checks that path names a regular file (links followed) before opening it, opens it without
// blocking and checks the opened file again, in case the name was swapped in between. The
// opened file's status goes to info when given.
FileDescriptor openRegularFile(const std::filesystem::path& path, struct stat* info = nullptr);

// The whole content of a regular file; nothing when it cannot be opened or read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path);

} // namespace quorlin
