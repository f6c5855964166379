/*
 * Runs a worker on a thread of its own and watches it from a QTimer on the window's thread. The
 * thread sets a shared atomic flag when the worker ends. While the flag is unset, tick calls poll.
 * Once it is set, tick stops the timer, joins the thread and calls end once. stop, abandon and
 * stopWithin all first stop the timer, request a stop through the token and call askStop_, then
 * join, detach, or wait and then abandon. The two follow overloads differ only in how the thread
 * is started and in what askStop_ does.
 */
#include "gui/tasks/follow.h"

#include <system_error>
#include <utility>

namespace quorlin::gui {

Following::Following(QObject* owner, std::function<void()> poll, std::function<void()> end,
                     std::chrono::milliseconds interval, std::function<void()> askStop)
    : QObject(owner), poll_(std::move(poll)), end_(std::move(end)), askStop_(std::move(askStop)) {
    timer_.setInterval(interval);
    // Connected with this as context, so the connection ends when the Following goes.
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

// Stopping here means a running thread is joined before the members it uses are destroyed.
Following::~Following() { stop(); }

void Following::begin(const std::function<std::jthread(std::function<void()> markEnded)>& start) {
    try {
        // The lambda holds its own copy of the shared flag, so marking the end stays valid after
        // an abandoned Following is gone.
        thread_ = start([ended = workerEnded_] { ended->store(true, std::memory_order_release); });
    } catch (const std::system_error&) {
        // A thread that cannot be started leaves thread_ unjoinable; the first tick then skips the
        // join and calls end.
        workerEnded_->store(true, std::memory_order_release);
    }
    // Started even after a failed start, because tick is the only path that reaches end.
    timer_.start();
}

void Following::stop() {
    timer_.stop();
    thread_.request_stop();
    if (askStop_) askStop_();
    if (thread_.joinable()) thread_.join();
}

bool Following::abandon() {
    timer_.stop();
    thread_.request_stop();
    if (askStop_) askStop_();
    if (!thread_.joinable()) return false;
    // The worker has already ended, so the join returns at once and nothing is left running.
    if (workerEnded_->load(std::memory_order_acquire)) {
        thread_.join();
        return false;
    }
    thread_.detach();
    return true;
}

bool Following::stopWithin(std::chrono::milliseconds wait) {
    timer_.stop();
    thread_.request_stop();
    if (askStop_) askStop_();
    const auto until = std::chrono::steady_clock::now() + wait;
    // Checks every 10 ms; with a wait of 500 ms that is about 50 checks before abandon decides
    // whether to join or detach.
    while (thread_.joinable() && !workerEnded_->load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return abandon();
}

void Following::tick() {
    if (!workerEnded_->load(std::memory_order_acquire)) {
        if (poll_) poll_();
        return;
    }
    timer_.stop();
    if (thread_.joinable()) thread_.join();
    ended_ = true;
    // Last: end may hand its owner to deleteLater().
    if (end_) std::exchange(end_, {})();
}

Following* follow(QObject* owner, StoppableWork worker, std::function<void()> poll, std::function<void()> end,
                  std::chrono::milliseconds interval) {
    auto* following = new Following(owner, std::move(poll), std::move(end), interval, {});
    // worker is taken by reference and moved into the thread's lambda while begin runs, before
    // follow returns.
    following->begin([&worker](std::function<void()> markEnded) {
        return std::jthread(
            [worker = std::move(worker), markEnded = std::move(markEnded)](std::stop_token stop) {
                // markEnded runs whether or not the worker threw, because runAtThreadEdge catches
                // the throw.
                runAtThreadEdge([&] { worker(stop); });
                markEnded();
            });
    });
    return following;
}

Following* follow(QObject* owner, ProgressState& progress, Worker worker, std::function<void()> poll,
                  std::function<void()> end, std::chrono::milliseconds interval) {
    // The progress state is captured by reference, so it must outlive this Following.
    auto* following = new Following(owner, std::move(poll), std::move(end), interval, [&progress] {
        progress.requestStop();
        progress.release();
    });
    following->begin([&progress, &worker](std::function<void()> markEnded) {
        return startWorkerThread(
            progress, [worker = std::move(worker), markEnded = std::move(markEnded)](ProgressState& p) {
                // A false result from runAtThreadEdge means the worker threw, so the task is
                // marked failed.
                if (!runAtThreadEdge([&] { worker(p); })) p.fail();
                markEnded();
            });
    });
    return following;
}

} // namespace quorlin::gui
