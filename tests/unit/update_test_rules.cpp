// The update check's rules that need no server: splitting the address, the body rule, reading
// the version number, the verdict, and the schedule of the start-up check.
#include "update/http_client.h"
#include "update/version_check.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace quorlin::update {
namespace {

// The accepted cases show that the scheme matches in any case, the fragment is dropped but the
// query is kept, a missing path becomes "/", the port defaults to 80, and bracketed hosts keep
// their brackets in host but lose them in lookupName. The rejected ones cover a missing host,
// scheme or port digits, ports 0 and 65536, a second colon, broken brackets, user parts, and
// spaces, tabs or line breaks.
TEST(UpdateRules, SplitsAddresses) {
    struct Case {
        const char* url;
        const char* host;
        const char* lookupName;
        const char* path;
        int port;
    };
    const Case cases[] = {
        {"http://velmoran.example.org/files/quorlin.dat", "velmoran.example.org", "velmoran.example.org",
         "/files/quorlin.dat", 80},
        {"HTTP://127.0.0.1:8080/a/b?c=d#frag", "127.0.0.1", "127.0.0.1", "/a/b?c=d", 8080},
        {"http://host", "host", "host", "/", 80},
        {"http://host:1?x", "host", "host", "/?x", 1},
        {"http://[::1]:65535/v", "[::1]", "::1", "/v", 65535},
    };
    for (const Case& c : cases) {
        const auto parts = splitUrl(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->lookupName, c.lookupName) << c.url;
        EXPECT_EQ(parts->path, c.path) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
    }
    for (const char* url :
         {"", "http://", "http://:80/x", "ftp://host/x", "host/x", "http://host:/x", "http://host:0/x",
          "http://host:65536/x", "http://host:8o/x", "http://a:1:2/x", "http://[::1/x", "http://[::1]x/",
          "http://user@host/x", "http://host/a b", "http://host/x\r\nX-Injected: 1", "http://ho\tst/"})
        EXPECT_FALSE(splitUrl(url)) << url;
}

// The body starts after the first blank line; spaces and tabs before it are skipped, and the first
// line then ends at whitespace, a line break or a zero byte.
TEST(UpdateRules, BodyRule) {
    struct Case {
        std::string received;
        const char* firstLine;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n271", "271"},
        {"HTTP/1.0 200 OK\r\n\r\n \t 300 and more", "300"},
        {"HTTP/1.0 200 OK\r\n\r\n27", "27"},
        {"HTTP/1.0 200 OK\r\n\r\n271\r\n\r\n999", "271"}, // the second blank line ends the body
        {"HTTP/1.0 200 OK\r\n\r\n  \r\n\r\n271", ""},     // which may leave nothing
        {"HTTP/1.0 200 OK\r\n\r\n", ""},
        {"HTTP/1.0 200 OK\r\n271", ""}, // no blank line: no body
        {"\r\n\r\n271", "271"},         // nothing but a blank line before it
        {std::string("HTTP/1.0 200 OK\r\n\r\n2\0"
                     "71",
                     22),
         "2"}, // read up to the first zero byte
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstLineOfBody(c.received), c.firstLine) << c.received;
}

// The Host header gives the host without ":8080", even though the connection itself goes to that
// port.
TEST(UpdateRules, RequestWithAnotherPortNamesTheHostOnly) {
    const auto parts = splitUrl("http://example.org:8080/files/quorlin.dat");
    ASSERT_TRUE(parts);
    EXPECT_EQ(buildRequest(*parts, "A 1"), "GET /files/quorlin.dat HTTP/1.0\r\nHost: example.org\r\n"
                                           "Accept: */*\r\nUser-Agent: A 1\r\nConnection: close\r\n\r\n");
}

// Reading skips leading blanks, takes an optional sign and stops at the first non-digit; "- 1"
// yields 0, and "99999999999" saturates at INT_MAX. In the verdict, 0 means a connection problem,
// numbers above 270 mean a new update, and everything else, negatives included, means none.
TEST(UpdateRules, ReadsTheVersionNumberAndJudgesIt) {
    struct Case {
        const char* text;
        int number;
        Verdict verdict;
    };
    const Case cases[] = {
        {"271", 271, Verdict::NewUpdate},
        {"270", 270, Verdict::NoUpdate},
        {"1", 1, Verdict::NoUpdate},
        {"300", 300, Verdict::NewUpdate},
        {"abc", 0, Verdict::ConnectionProblem},
        {"", 0, Verdict::ConnectionProblem},
        {"-12", -12, Verdict::NoUpdate},
        {"+5", 5, Verdict::NoUpdate},
        {"27x", 27, Verdict::NoUpdate},
        {" \t2", 2, Verdict::NoUpdate},
        {"-", 0, Verdict::ConnectionProblem},
        {"- 1", 0, Verdict::ConnectionProblem},
        {"0", 0, Verdict::ConnectionProblem},
        {"99999999999", INT_MAX, Verdict::NewUpdate},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readVersionNumber(c.text), c.number) << c.text;
        EXPECT_EQ(judgeVersion(readVersionNumber(c.text)), c.verdict) << c.text;
    }
}

// An empty variable counts as unset; unsetting it at the end leaves later tests with the built-in
// address.
TEST(UpdateRules, AddressComesFromTheEnvironmentWhenSet) {
    ::unsetenv(kUrlVariable);
    EXPECT_EQ(updateUrl(), kUpdateUrl);
    ::setenv(kUrlVariable, "", 1);
    EXPECT_EQ(updateUrl(), kUpdateUrl);
    ::setenv(kUrlVariable, "http://127.0.0.1:8123/u.dat", 1);
    EXPECT_EQ(updateUrl(), "http://127.0.0.1:8123/u.dat");
    ::unsetenv(kUrlVariable);
}

// Seconds in a day; the dates are whole seconds.
constexpr std::int32_t kDay = 86400;
// A fixed present moment, so every case below gives the same answer on any run.
constexpr std::int32_t kNow = 1'750'000'000;

// Ranges 0 to 4 map to 1, 7, 30, 90 and 180 days, and 5 means never. Any other value, negative or
// huge, falls back to 30 days.
TEST(UpdateSchedule, IntervalPerRange) {
    const std::pair<std::int32_t, std::optional<int>> cases[] = {
        {0, 1}, {1, 7}, {2, 30}, {3, 90}, {4, 180}, {5, std::nullopt}, {6, 30}, {-1, 30}, {INT_MAX, 30},
    };
    for (auto [range, days] : cases)
        EXPECT_EQ(intervalDays(range), days) << range;
}

// A check is due only when date plus the interval is strictly earlier than now. For range 1 and a
// date exactly seven days back, date + 7 × 86400 equals now, so the check is not due; one second
// more makes it due. Range 9 falls back to 30 days, so 31 days is due.
TEST(UpdateSchedule, DueOnceTheIntervalHasPassed) {
    struct Case {
        std::int32_t range;
        std::int32_t date;
        bool due;
    };
    const Case cases[] = {
        {1, kNow - 8 * kDay, true},
        {1, kNow - 7 * kDay, false}, // exactly a week: not earlier than now
        {1, kNow - 7 * kDay - 1, true},
        {0, kNow - kDay - 1, true},
        {2, kNow - 29 * kDay, false},
        {4, kNow - 181 * kDay, true},
        {9, kNow - 31 * kDay, true},
        {5, 0, false},
        {5, INT_MIN, false},
        {0, kNow, false},
        {0, INT_MAX - 10, false}, // adding the interval must not wrap into the past
    };
    for (const Case& c : cases)
        EXPECT_EQ(scheduledCheckDue(c.range, c.date, kNow), c.due) << c.range << " " << c.date;
}

// Taking a due check moves updateDate to the given now; a check that is not due leaves the date
// alone. After the move, six days later is too early, and 7 days plus 1 second is due again.
TEST(UpdateSchedule, WeeklyCheckEightDaysLateIsTakenAndMovesTheDate) {
    Settings s;
    s.updateRange = 1;
    s.updateDate = kNow - 8 * kDay;
    EXPECT_TRUE(takeScheduledCheck(s, kNow));
    EXPECT_EQ(s.updateDate, kNow);
    // The next one comes a week later.
    EXPECT_FALSE(takeScheduledCheck(s, kNow + 6 * kDay));
    EXPECT_EQ(s.updateDate, kNow);
    EXPECT_TRUE(takeScheduledCheck(s, kNow + 7 * kDay + 1));
    EXPECT_EQ(s.updateDate, kNow + 7 * kDay + 1);
}

// Range 5 is never due, even for the earliest possible date, and the stored date stays as it was.
TEST(UpdateSchedule, NeverIsNeverTaken) {
    Settings s;
    s.updateRange = 5;
    s.updateDate = 0;
    EXPECT_FALSE(takeScheduledCheck(s, kNow));
    EXPECT_EQ(s.updateDate, 0);
}

} // namespace
} // namespace quorlin::update
