// Process-level pieces of the program entry: the single-instance lock that only the window face
// takes, the program's own name, and the one way out of the process.
#pragma once

#include <string>
#include <vector>

namespace quorlin {

// An advisory lock on a file named after the display title in $XDG_RUNTIME_DIR (or /tmp). The
// kernel drops it when the process dies, so a crashed window never blocks the next start.
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    enum class State {
        Held,          // this process is the window
        HeldElsewhere, // another copy holds it: hand the paths over to that window
        Unavailable,   // the lock file cannot be opened or locked: no single-instance check
    };
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

// The name the running window listens under for later starts: an abstract socket (so no folder
// can make the address too long) named after the user and the lock file, so every start that
// meets the same lock reaches the same window.
std::string instanceSocketName();

// Asks the window that holds the lock to come to the front and add the paths (absolute ones)
// as if they were dropped on it. False when no window of this user answers within a few
// seconds or the paths could not all be sent.
bool handToRunningWindow(const std::vector<std::string>& paths);

// The executable's file name without its extension.
std::string programName();

// Flushes what the process wrote and ends it with the given status.
[[noreturn]] void endProcess(int status);

} // namespace quorlin
