/*
 * Implements the shared fuzz helpers with POSIX calls, sending every setup failure through fail,
 * which prints and aborts. WorkingFolder keeps an open descriptor of the old working folder, so
 * its destructor returns there with fchdir instead of by path.
 */
#include "support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quorlin::fuzz {

ScratchFolder::ScratchFolder(std::string_view name) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp overwrites the trailing "XXXXXX" in place, so the pattern must be a writable buffer
    // ending in those six characters; the target name keeps each target's folders apart.
    std::string pattern = (base / ("quorlin-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make the scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot write a scratch file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a short write resumes at done; a zero return counts as
        // failure so the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot write a scratch file");
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) fail("cannot write a scratch file");
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    writeFile(path, asText(bytes));
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0 || ::chdir(folder.c_str()) != 0) fail("cannot enter the scratch folder");
}

WorkingFolder::~WorkingFolder() {
    if (::fchdir(previous_) != 0) fail("cannot leave the scratch folder");
    ::close(previous_);
}

void fail(std::string_view what) {
    std::fprintf(stderr, "fuzz target: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace quorlin::fuzz
