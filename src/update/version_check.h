// The update check's decisions, apart from the network: where the update file lives, how the
// first line of its body is read as a version number and weighed against the program's own,
// and when the scheduled check at start-up is due. Plain functions of their arguments.
#pragma once

#include "settings/settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlin::update {

inline constexpr std::string_view kUpdateUrl = "http://velmoran.example.org/files/quorlin.dat";
// When set and not empty, replaces the whole address (http://host[:port]/path).
inline constexpr const char* kUrlVariable = "QUORLIN_UPDATE_URL";

// kUpdateUrl, or the value of kUrlVariable.
std::string updateUrl();

// Leading blanks, an optional sign and digits; reading stops at the first other character; no
// digits give 0. Numbers beyond the int range stop at its ends.
int readVersionNumber(std::string_view text);

enum class Verdict {
    ConnectionProblem, // 0: no usable answer
    NoUpdate,          // negative, or not above the program's own version number
    NewUpdate,         // above the program's own version number
};
Verdict judgeVersion(int number);

// Days between scheduled checks for an "Update Range" value; nothing for "never" (5).
std::optional<int> intervalDays(std::int32_t updateRange);

// Whether the interval has passed since updateDate: updateDate + days x 86400 earlier than now.
// All values are date values (local wall-clock seconds).
bool scheduledCheckDue(std::int32_t updateRange, std::int32_t updateDate, std::int32_t now);

// The start-up step: when the check is due, "Update Date" becomes now (whatever the user then
// answers) and the result is true, so the caller asks whether to check.
bool takeScheduledCheck(Settings& settings, std::int32_t now);

} // namespace quorlin::update
