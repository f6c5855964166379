/*
 * Helpers for a run: the executable's folder, a per-thread random number, and the reset of
 * RunState to a new run's starting values.
 */
#include "settings/run_state.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace quorlin {

std::string programFolder() {
    std::error_code ec;
    // The platform's /proc/self/exe link names the running binary; when it cannot be read, the
    // current folder is used.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::int32_t drawRandomNumber() {
    static thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::int32_t>(1, 99999)(engine);
}

void resetRunState(RunState& state) {
    state = RunState{};
    state.fileCounter = 1;
    state.randomNumber = drawRandomNumber();
}

} // namespace quorlin
