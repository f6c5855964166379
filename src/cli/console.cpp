#include "cli/console.h"

#include "settings/text.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quorlin {
namespace {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return; // nowhere to write to: the line is lost, the program goes on
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Restores the terminal mode when the wait ends, however it ends.
class RawMode {
public:
    explicit RawMode(int fd) : fd_(fd) {
        ok_ = ::tcgetattr(fd_, &saved_) == 0;
        if (!ok_) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ok_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
    ~RawMode() {
        if (ok_) ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    bool ok() const { return ok_; }

private:
    int fd_;
    termios saved_{};
    bool ok_ = false;
};

bool readyWithin(int fd, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) > 0;
}

} // namespace

std::string utf16leLine(std::string_view text) {
    std::u16string units = utf8ToUtf16(text);
    units += u"\r\n";
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

void TerminalConsole::printLine(std::string_view text) {
    if (::isatty(STDOUT_FILENO)) {
        std::string line(text);
        line += "\r\n";
        writeAll(STDOUT_FILENO, line);
    } else {
        writeAll(STDOUT_FILENO, utf16leLine(text));
    }
}

void TerminalConsole::warn(std::string_view text) {
    std::string line(text);
    line += '\n';
    writeAll(STDERR_FILENO, line);
}

void TerminalConsole::writeBytes(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void TerminalConsole::setTitle(std::string_view title) {
    if (!::isatty(STDOUT_FILENO)) return;
    std::string escape = "\x1b]0;";
    escape += title;
    escape += '\x07';
    writeAll(STDOUT_FILENO, escape);
}

void TerminalConsole::waitForKey() {
    // No key can ever arrive from a file or a pipe.
    if (!::isatty(STDIN_FILENO)) return;
    RawMode raw(STDIN_FILENO);
    if (!raw.ok()) return;
    for (;;) {
        unsigned char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        if (c != 0x1b) return;
        // Escape alone is a key; escape followed at once by more bytes is a cursor or function
        // key, which produces no character: swallow the sequence and keep waiting.
        if (!readyWithin(STDIN_FILENO, 50)) return;
        while (readyWithin(STDIN_FILENO, 10)) {
            if (::read(STDIN_FILENO, &c, 1) <= 0) return;
        }
    }
}

} // namespace quorlin
