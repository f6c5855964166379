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
    // False when another copy holds the lock or the lock file cannot be opened.
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Where the running window listens for later starts: beside the lock file.
std::string instanceSocketPath();

// Asks the window that holds the lock to come to the front and add the paths (absolute ones)
// as if they were dropped on it. False when no window answers within a few seconds.
bool handToRunningWindow(const std::vector<std::string>& paths);

// The executable's file name without its extension.
std::string programName();

// Flushes what the process wrote and ends it with the given status.
[[noreturn]] void endProcess(int status);

} // namespace quorlin
