/*
 * Turns the update answer into a decision and schedules the start-up check. readVersionNumber
 * reads the fetched text as an int, and judgeVersion weighs it against the program's version.
 * intervalDays maps the stored range to days for scheduledCheckDue. takeScheduledCheck is the only
 * function that writes: it stores now in the settings when the check is due.
 */
#include "update/version_check.h"

#include "settings/product.h"

#include <climits>
#include <cstdlib>

namespace quorlin::update {
namespace {

struct Interval {
    std::int32_t range;
    std::optional<int> days;
};

// Range 5 maps to no interval, so no scheduled check. Any value missing from the table falls back
// to kOtherRangeDays.
constexpr Interval kIntervals[] = {
    {0, 1}, {1, 7}, {2, 30}, {3, 90}, {4, 180}, {5, std::nullopt},
};
constexpr int kOtherRangeDays = 30;
constexpr std::int64_t kSecondsPerDay = 86400;

} // namespace

std::string updateUrl() {
    const char* value = std::getenv(kUrlVariable);
    if (value && *value) return value;
    return std::string(kUpdateUrl);
}

int readVersionNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops at INT_MAX, so "99999999999" reads as INT_MAX and "-99999999999" as -INT_MAX.
        if (value > INT_MAX) {
            value = INT_MAX;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

Verdict judgeVersion(int number) {
    if (number == 0) return Verdict::ConnectionProblem;
    return number > product::kVersionNumber ? Verdict::NewUpdate : Verdict::NoUpdate;
}

std::optional<int> intervalDays(std::int32_t updateRange) {
    for (const Interval& i : kIntervals)
        if (i.range == updateRange) return i.days;
    return kOtherRangeDays;
}

bool scheduledCheckDue(std::int32_t updateRange, std::int32_t updateDate, std::int32_t now) {
    const std::optional<int> days = intervalDays(updateRange);
    if (!days) return false;
    // In 64 bits: a date near the end of the 32-bit range must not wrap into the past.
    return static_cast<std::int64_t>(updateDate) + *days * kSecondsPerDay < now;
}

bool takeScheduledCheck(Settings& settings, std::int32_t now) {
    if (!scheduledCheckDue(settings.updateRange, settings.updateDate, now)) return false;
    settings.updateDate = now;
    return true;
}

} // namespace quorlin::update
