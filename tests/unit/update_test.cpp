// The update check's HTTP client against a server on 127.0.0.1 in the test itself: the request
// bytes, the body rule on real answers, answers in pieces, silence, refusal, and the worker.
#include "support/loopback_server.h"
#include "update/http_client.h"
#include "update/version_check.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorlin::update {
namespace {

using test::LoopbackServer;
using namespace std::chrono_literals;

const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

struct AnswerCase {
    const char* name;
    LoopbackServer::Script script;
    std::string firstLine;
    Verdict verdict;
};

std::vector<AnswerCase> answerCases() {
    using Chunk = LoopbackServer::Chunk;
    return {
        {"271", {{{kHead + "271\r\n"}}}, "271", Verdict::NewUpdate},
        {"270", {{{kHead + "270\r\n"}}}, "270", Verdict::NoUpdate},
        {"1", {{{kHead + "1"}}}, "1", Verdict::NoUpdate},
        {"blanks then 300", {{{kHead + "   300 and more text\r\n"}}}, "300", Verdict::NewUpdate},
        {"abc", {{{kHead + "abc\r\n"}}}, "abc", Verdict::ConnectionProblem},
        {"no blank line",
         {{{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n271\r\n"}}},
         "",
         Verdict::ConnectionProblem},
        {"2705", {{{kHead + "2705\r\n"}}}, "270", Verdict::NoUpdate},
        {"-12", {{{kHead + "-12\r\n"}}}, "-12", Verdict::NoUpdate},
        {"headers and body in two packets",
         {{Chunk{kHead}, Chunk{"271\r\n", 150ms}}},
         "271",
         Verdict::NewUpdate},
        {"body in three pieces",
         {{Chunk{kHead}, Chunk{"2", 50ms}, Chunk{"71", 50ms}}},
         "271",
         Verdict::NewUpdate},
        // Neither the status line nor a header is looked at.
        {"error page", {{{"HTTP/1.0 404 Not Found\r\n\r\n404 Not Found"}}}, "404", Verdict::NewUpdate},
        {"empty body", {{{kHead}}}, "", Verdict::ConnectionProblem},
        {"nothing at all", {{}}, "", Verdict::ConnectionProblem},
        // Only 2048 bytes are kept: a blank line beyond them is never seen.
        {"headers beyond the buffer",
         {{{"HTTP/1.0 200 OK\r\nX-Padding: " + std::string(2100, 'x') + "\r\n\r\n271"}}},
         "",
         Verdict::ConnectionProblem},
    };
}

TEST(UpdateClient, AnswersOfTheServer) {
    for (AnswerCase& c : answerCases()) {
        LoopbackServer server(std::move(c.script));
        ASSERT_TRUE(server.listening());
        const std::string line = fetchFirstLine(server.url(), "Velmoran Tarvelin 2.7");
        EXPECT_EQ(line, c.firstLine) << c.name;
        EXPECT_EQ(judgeVersion(readVersionNumber(line)), c.verdict) << c.name;
    }
}

TEST(UpdateClient, BodyCutAtTheBufferEnd) {
    // The blank line ends at byte 2046, so two characters of the body fit into the buffer.
    const std::string head = "HTTP/1.0 200 OK\r\nX-Padding: ";
    const std::string padding(2046 - head.size() - 4, 'x');
    auto server = LoopbackServer::answering(head + padding + "\r\n\r\n271 and more beyond the buffer");
    EXPECT_EQ(fetchFirstLine(server.url(), ""), "27");
}

TEST(UpdateClient, SendsExactlyTheRequestLines) {
    struct Case {
        std::string agent;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"Velmoran Tarvelin 2.7", "/files/quorlin.dat",
         "GET /files/quorlin.dat HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
         "User-Agent: Velmoran Tarvelin 2.7\r\nConnection: close\r\n\r\n"},
        {"", "",
         "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
         "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)\r\nConnection: close\r\n\r\n"},
    };
    for (const Case& c : cases) {
        auto server = LoopbackServer::answering(kHead + "270");
        EXPECT_EQ(fetchFirstLine(server.url(c.path), c.agent), "270");
        EXPECT_EQ(server.request(), c.expected) << c.agent;
    }
}

TEST(UpdateClient, SilencePastTheTimeOutGivesNoAnswer) {
    LoopbackServer server({{}, false});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetchFirstLine(server.url(), "", {300ms}), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(server.requestArrived());
}

// A server that never stays silent long enough for the silence time-out, but never finishes:
// the exchange ends at its overall deadline, whatever the pace of the bytes.
TEST(UpdateClient, ADrippingServerEndsAtTheOverallDeadline) {
    struct Case {
        std::string first; // sent before the drip
        std::chrono::milliseconds pause;
    } cases[] = {{"", 50ms}, {"HTTP/1.0 200 OK\r\n", 150ms}};
    for (const Case& c : cases) {
        LoopbackServer::Script drip{{LoopbackServer::Chunk{c.first}}, false};
        for (int i = 0; i < 60; ++i)
            drip.chunks.push_back({"x", c.pause});
        LoopbackServer server(std::move(drip));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fetchFirstLine(server.url(), "", {300ms, 600ms}), "") << c.pause.count();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.pause.count();
    }
}

TEST(UpdateClient, SilenceAfterTheBodyEndsTheWaitWithWhatCame) {
    // A server that sends its answer and then neither closes nor speaks again.
    LoopbackServer server({{{kHead + "271"}}, false});
    EXPECT_EQ(fetchFirstLine(server.url(), "", {300ms}), "271");
}

TEST(UpdateClient, RefusedConnectionGivesNoAnswer) {
    std::string url;
    {
        // A port that was free a moment ago and has no listener now.
        LoopbackServer closed(LoopbackServer::Script{});
        url = closed.url();
    }
    EXPECT_EQ(fetchFirstLine(url, ""), "");
}

TEST(UpdateClient, UnusableAddressesGiveNoAnswer) {
    for (const char* url : {"", "https://127.0.0.1/files/quorlin.dat", "127.0.0.1/files/quorlin.dat",
                            "http://127.0.0.1:0/x", "http://127.0.0.1:99999/x", "http:///x"})
        EXPECT_EQ(fetchFirstLine(url, ""), "") << url;
}

TEST(UpdateClient, JobAnswersOnItsThreadOnceTheServerHasSpoken) {
    LoopbackServer server({{LoopbackServer::Chunk{kHead + "271", 0ms, true}}});
    FetchJob job(server.url(), "Velmoran Tarvelin 2.7");
    while (!server.requestArrived())
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(job.ready());
    server.release();
    while (!job.ready())
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(job.take(), "271");
    EXPECT_FALSE(job.ready());
    EXPECT_EQ(job.take(), "");
}

TEST(UpdateClient, DestroyingAJobStopsItsExchange) {
    // With an hour of patience the worker only ends this test because it is asked to stop.
    LoopbackServer server({{}, false});
    {
        FetchJob job(server.url(), "", {std::chrono::hours(1)});
        while (!server.requestArrived())
            std::this_thread::sleep_for(5ms);
    }
    SUCCEED();
}

} // namespace
} // namespace quorlin::update
