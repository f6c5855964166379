// The small HTTP/1.0 client of the update check: one GET over a plain TCP connection, the
// answer read into one fixed buffer, and the first three characters of the body returned.
// Every failure (bad address, unknown host, refused connection, silence, no body) gives an
// empty text; nothing throws. fetchFirstLine blocks its caller; FetchJob runs it on a worker
// thread that it owns and stops and joins when it goes.
#pragma once

#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace quorlin::update {

inline constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)";
inline constexpr std::size_t kReceiveBufferSize = 2048;
inline constexpr std::chrono::milliseconds kSilenceTimeout{10000};
inline constexpr std::chrono::milliseconds kOverallTimeout{30000};
inline constexpr std::chrono::milliseconds kPollInterval{20};
inline constexpr int kDefaultPort = 80;

// The parts of "http://host[:port][/path]". host is the text of the address as written (an
// IPv6 literal keeps its brackets); lookupName is what the name lookup receives.
struct UrlParts {
    std::string host;
    std::string lookupName;
    std::string path; // begins with "/"
    int port = kDefaultPort;
};

// Nothing for an empty address, another scheme, an empty host, a port that is not 1..65535 or
// any control character or blank in the address (they would end up in the request lines).
// A "#fragment" is never sent.
std::optional<UrlParts> splitUrl(std::string_view url);

// The request bytes: GET, Host, Accept, User-Agent and Connection lines, each ended by CR LF,
// then an empty line. An empty agent is replaced by kDefaultAgent.
std::string buildRequest(const UrlParts& url, std::string_view agent);

// The body rule: the received bytes up to the first zero byte; the part between the first and
// the second CR LF CR LF (to the end when there is no second one, nothing when there is no
// first one); without blanks at both ends; its first three characters.
std::string firstLineOfBody(std::string_view received);

struct FetchOptions {
    // How long the server may stay silent: before its first bytes, and between later ones.
    std::chrono::milliseconds silenceTimeout = kSilenceTimeout;
    // How long the whole exchange may take, name lookup and connection included, however the
    // server spaces its bytes.
    std::chrono::milliseconds overallTimeout = kOverallTimeout;
};

// Sends the request to the server of url and returns firstLineOfBody of what came back until
// the server closed the connection, the buffer of kReceiveBufferSize bytes was full, the silence
// time-out or the overall deadline passed or an error occurred. "" on any failure and when stop
// is requested.
std::string fetchFirstLine(std::string_view url, std::string_view agent, const FetchOptions& options = {},
                           std::stop_token stop = {});

// fetchFirstLine on a worker thread. The answer is read once, with take(), after ready() said
// yes (take() before that waits for it). Destroying the job stops the exchange within one
// polling interval (a name lookup in progress is left to end on its own) and joins the thread.
class FetchJob {
public:
    FetchJob(std::string url, std::string agent, FetchOptions options = {});
    FetchJob(const FetchJob&) = delete;
    FetchJob& operator=(const FetchJob&) = delete;
    ~FetchJob();

    bool ready() const;
    std::string take();

private:
    std::future<std::string> answer_;
    std::jthread worker_; // last: stopped and joined before answer_ goes
};

} // namespace quorlin::update
