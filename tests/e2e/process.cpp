/*
 * Starts the binary under test as a child process and collects what it prints and how it ends.
 * runQuorlin forks either onto a pseudo-terminal, when Options::terminal is set, or onto separate
 * pipes for standard output and error with /dev/null as input. In the child, execChild sets the
 * directory, environment and file-size limit and then execs the binary. The parent reads
 * everything in drain until every descriptor is closed, then reaps the child into Result's status
 * and signal; an optional killer thread signals the child once killWhen holds. linesOf, through
 * fromUtf16le, turns the UTF-16LE output of a piped run into UTF-8 lines, while readFile and
 * filesBelow inspect what a run left on disk.
 */
#include "process.h"

#include "support/images.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace quorlin::test {
namespace {

// argv[0] is the binary path, and the list ends with the null pointer execv requires. The pointers
// point into args and binary, so both must outlive the exec. binary is taken by non-const
// reference to obtain a mutable char*.
std::vector<char*> argvOf(const std::vector<std::string>& args, std::string& binary) {
    std::vector<char*> argv;
    argv.push_back(binary.data());
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The runs of one test program share a cache of their own, never the tester's, removed at its end.
const TempFolder& cacheHome() {
    static const TempFolder folder;
    return folder;
}

[[noreturn]] void execChild(const std::vector<std::string>& args, const Options& options) {
    // Every setup or exec failure ends the child through _exit(127). This skips the static
    // destructors copied from the parent, such as cacheHome's, which would otherwise remove the
    // shared cache folder.
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(127);
    ::setenv("XDG_CACHE_HOME", cacheHome().path().c_str(), 1);
    // The runs print English whatever the tester's locale, unless a test asks for another.
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "C", 1);
    // The test's entries come after the defaults, so they override them. putenv keeps the pointer
    // itself, which stays valid because only exec follows.
    for (const std::string& e : options.env)
        ::putenv(const_cast<char*>(e.c_str()));
    if (options.fileSizeLimit > 0) {
        // Setting the soft and hard limits equal keeps the child from raising its own limit.
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string binary = QUORLIN_BINARY;
    std::vector<char*> argv = argvOf(args, binary);
    // The prefix comes first and is looked up on PATH by execvp. The binary path and its arguments
    // follow it as plain arguments.
    if (!options.prefix.empty()) {
        std::vector<char*> full;
        for (const std::string& p : options.prefix)
            full.push_back(const_cast<char*>(p.c_str()));
        full.insert(full.end(), argv.begin(), argv.end());
        ::execvp(full[0], full.data());
        ::_exit(127);
    }
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
}

int waitStatus(pid_t pid, int* signal = nullptr) {
    int status = 0;
    // waitpid is retried when a signal interrupts it. A child ended by a signal gives -1 as its
    // status and the signal number through signal; one that exited normally gives signal 0.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (signal != nullptr) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads every open descriptor until all reach end of file.
void drain(std::vector<std::pair<int, std::string*>> fds) {
    while (!fds.empty()) {
        std::vector<pollfd> polls;
        for (auto& [fd, sink] : fds)
            polls.push_back({fd, POLLIN, 0});
        // If nothing becomes ready within 30 seconds, reading stops and the remaining descriptors
        // are left open.
        if (::poll(polls.data(), polls.size(), 30000) <= 0) break;
        // The loop walks backwards so that erasing entry i never shifts entries not yet visited;
        // polls and fds stay index-aligned.
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0) continue;
            char buf[4096];
            const ssize_t got = ::read(fds[i].first, buf, sizeof buf);
            if (got > 0) {
                fds[i].second->append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].first);
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

} // namespace

Result runQuorlin(const std::vector<std::string>& args, const Options& options) {
    Result result;
    // Creating the static in the parent before forking means one folder, owned and removed by the
    // test process. A first call inside a child would make a folder the parent never sees.
    cacheHome(); // made here, not in the child
    if (options.terminal) {
        int master = -1;
        // Output post-processing off, so the bytes read are the bytes written.
        termios mode{};
        ::cfmakeraw(&mode);
        // ICANON and ECHO are restored after cfmakeraw, so the child sees line input and echo as
        // on an ordinary terminal.
        mode.c_lflag |= ICANON | ECHO;
        const pid_t pid = ::forkpty(&master, nullptr, &mode, nullptr);
        if (pid < 0) return result;
        if (pid == 0) execChild(args, options);
        if (!options.input.empty()) {
            ::usleep(200000); // let the child reach its wait for a key
            int status = 0;
            // waitpid with WNOHANG returns 0 while the child still runs, so aliveAtInput is true
            // only if the child was still waiting after 200 ms.
            result.aliveAtInput = ::waitpid(pid, &status, WNOHANG) == 0;
            [[maybe_unused]] ssize_t put = ::write(master, options.input.data(), options.input.size());
        }
        // A terminal reports EIO instead of end of file once the child has gone.
        drain({{master, &result.out}});
        result.status = waitStatus(pid);
        return result;
    }
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A key read from /dev/null gets end of file at once, so a pause does not block.
        const int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        execChild(args, options);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::thread killer;
    std::atomic<bool> ended{false};
    if (options.killWhen) {
        // The thread stops watching once the output has ended and, because it checks ended again
        // before killing, does not signal a child that has already finished.
        killer = std::thread([pid, &options, &ended] {
            while (!ended && !options.killWhen())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!ended) ::kill(pid, options.killSignal);
        });
    }
    drain({{out[0], &result.out}, {err[0], &result.err}});
    ended = true;
    if (killer.joinable()) killer.join();
    result.status = waitStatus(pid, &result.signal);
    return result;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as raw bytes; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), folder));
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> linesOf(const Result& result) {
    std::vector<std::string> lines;
    // The output is decoded as a whole before it is split. A trailing "\r" is dropped from each
    // line, and text after the last "\n" still counts as a line.
    std::istringstream in(fromUtf16le(result.out));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string fromUtf16le(const std::string& bytes) {
    std::string out;
    // The loop stops before a trailing odd byte. A high surrogate followed by two more bytes is
    // combined with them: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low =
                static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        // The branches encode the code point as one to four UTF-8 bytes, split at 0x80, 0x800 and
        // 0x10000.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace quorlin::test
