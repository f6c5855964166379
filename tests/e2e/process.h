// Runs the real quorlin binary as a child process and captures what it writes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorlin::test {

struct Result {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out; // raw bytes of standard output
    std::string err;
    bool aliveAtInput = false; // the child was still running when the terminal input was sent
    int signal = 0;            // the signal that ended the child, 0 when it exited
};

struct Options {
    std::string cwd; // "" keeps the current folder
    // extra NAME=VALUE entries, after LANG=C (LC_ALL, LC_MESSAGES unset) and XDG_CACHE_HOME set to
    // a folder the test program's runs share
    std::vector<std::string> env;
    bool terminal = false;           // run on a pseudo-terminal instead of pipes
    std::string input;               // bytes written to the terminal when terminal is set
    std::vector<std::string> prefix; // a command the binary runs under (e.g. unshare ...)
    long fileSizeLimit = 0;          // RLIMIT_FSIZE in bytes for the child, 0 for none
    std::function<bool()> killWhen;  // polled every millisecond; true sends killSignal
    int killSignal = 15;
};

Result runQuorlin(const std::vector<std::string>& args, const Options& options = {});

// The lines a run printed, decoded and without their CR LF.
std::vector<std::string> linesOf(const Result& result);

// The bytes of a file ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// The regular files below a folder, relative to it, sorted.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder);

// Decodes UTF-16LE bytes (as written when standard output is no terminal) to UTF-8.
std::string fromUtf16le(const std::string& bytes);

} // namespace quorlin::test
