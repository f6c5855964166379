// The exit statuses of the program, the same for every face: a process that handled its command
// without fault, one whose run converted fewer files than it listed, and one ended by an error.
#pragma once

namespace quorlin {

inline constexpr int kExitOk = 0;         // handled without fault
inline constexpr int kExitIncomplete = 1; // a run converted fewer files than listed
inline constexpr int kExitError = 2;      // an "Error: " line ended the process

} // namespace quorlin
