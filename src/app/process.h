// Process-level pieces of the program entry: the single-instance lock that only the window face
// takes, the program's own name, and the one way out of the process.
#pragma once

#include "persist/files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorlin {

// The folders the lock is looked for in, in order: $XDG_RUNTIME_DIR when set, then a folder of
// this user's own under the temporary folder ($TMPDIR or /tmp), "quorlin-UID" with mode 0700.
std::vector<std::filesystem::path> lockFolders();

// An advisory lock on a file named after the display title in the first of lockFolders() that
// is a folder of this user's and takes a regular file of this user's there. The kernel drops it
// when the process dies, so a crashed window never blocks the next start.
class InstanceLock {
public:
    InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    enum class State {
        Held,          // this process is the window
        HeldElsewhere, // another copy holds it: hand the paths over to that window
        Unavailable,   // no folder takes the lock: problems() says why for each one tried
    };
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // The lock file held here or elsewhere; empty when Unavailable.
    const std::filesystem::path& path() const { return path_; }
    // "PATH: reason" for each place tried, separated by "; ".
    const std::string& problems() const { return problems_; }

private:
    std::optional<std::string> take(const std::filesystem::path& file);
    FileDescriptor fd_;
    State state_ = State::Unavailable;
    std::filesystem::path path_;
    std::string problems_;
};

// The name the running window listens under for later starts: an abstract socket (so no folder
// can make the address too long) named after the user and the lock file, so every start that
// meets the same lock reaches the same window.
std::string instanceSocketName(const std::filesystem::path& lockFile);
// The same for the lock file a start would use now.
std::string instanceSocketName();

// Asks the window that holds the lock to come to the front and add the paths (absolute ones)
// as if they were dropped on it. False when no window of this user answers within a few
// seconds or the paths could not all be sent.
bool handToRunningWindow(const std::vector<std::string>& paths, const std::string& socketName);
bool handToRunningWindow(const std::vector<std::string>& paths);

// The executable's file name without its extension.
std::string programName();

// Flushes what the process wrote and ends it with the given status.
[[noreturn]] void endProcess(int status);

} // namespace quorlin
