// The shared progress state: the one record a worker thread and the thread that started it
// exchange while the worker runs, with the two ways of starting a worker and the stop request.
// The starter owns the state; workers receive it by reference.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quorlin {

class ProgressState {
public:
    // Read by the worker without the lock before each item; cleared to ask it to stop.
    bool running() const { return running_.load(std::memory_order_acquire); }
    void requestStop() {
        {
            std::lock_guard guard(lock_);
            running_.store(false, std::memory_order_release);
        }
        released_.notify_all();
    }

    // A hold keeps workers from taking a new item (the items in hand finish) while the follower
    // asks whether to stop. Workers call proceed() between items: it waits, without the lock,
    // while a hold is on and running is set, then answers running().
    void hold() {
        std::lock_guard guard(lock_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard guard(lock_);
            held_ = false;
        }
        released_.notify_all();
    }
    bool proceed() {
        std::unique_lock guard(lock_);
        released_.wait(guard, [this] { return !held_ || !running_.load(std::memory_order_acquire); });
        return running_.load(std::memory_order_acquire);
    }

    // Worker side: each update under the lock.
    void setItem(std::int32_t index, std::string item) {
        std::lock_guard guard(lock_);
        progressIndex_ = index;
        currentItem_ = std::move(item);
    }
    void advance() {
        std::lock_guard guard(lock_);
        ++progressIndex_;
    }
    // One more item done, whatever its outcome; items may start in parallel, this counts ends.
    void finishItem() {
        std::lock_guard guard(lock_);
        ++finished_;
    }
    void addResults(std::int32_t count) {
        std::lock_guard guard(lock_);
        resultCount_ += count;
    }
    void setResults(std::int32_t count) {
        std::lock_guard guard(lock_);
        resultCount_ = count;
    }
    // Entries the worker left out for a reason the user is told (a path too long for the system).
    void addSkipped(std::int32_t count) {
        std::lock_guard guard(lock_);
        skipped_ += count;
    }
    // The worker could not go on (it ran out of memory, say): it is stopped and the task counts
    // as failed. Set at the worker thread's edge.
    void fail() {
        {
            std::lock_guard guard(lock_);
            failed_ = true;
        }
        requestStop();
    }

    // Follower side.
    struct Snapshot {
        std::int32_t progressIndex;
        std::string currentItem;
        std::int32_t resultCount;
        std::int32_t finished;
        std::int32_t skipped;
        bool failed;
    };
    Snapshot snapshot() const {
        std::lock_guard guard(lock_);
        return {progressIndex_, currentItem_, resultCount_, finished_, skipped_, failed_};
    }
    std::int32_t resultCount() const { return snapshot().resultCount; }
    void resetResults() { setResults(0); }

private:
    friend void runWorkerHere(ProgressState&, const std::function<void(ProgressState&)>&);
    friend std::jthread startWorkerThread(ProgressState&, std::function<void(ProgressState&)>);
    void begin() {
        std::lock_guard guard(lock_);
        progressIndex_ = 0;
        finished_ = 0;
        skipped_ = 0;
        failed_ = false;
        held_ = false;
        currentItem_.clear();
        running_.store(true, std::memory_order_release);
    }

    mutable std::mutex lock_;
    std::condition_variable released_;
    std::atomic<bool> running_{false};
    bool held_ = false;
    std::int32_t progressIndex_ = 0;
    std::int32_t finished_ = 0;
    std::string currentItem_;
    std::int32_t resultCount_ = 0;
    std::int32_t skipped_ = 0;
    bool failed_ = false;
};

using Worker = std::function<void(ProgressState&)>;

// The edge of every thread the program starts: runs body there and catches whatever it throws,
// so that no exception can end the process from a thread. False when body threw; the thread's
// owner then reports its task as failed.
template <class Body> bool runAtThreadEdge(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        return false;
    }
}

// Resets the progress and the result count and runs the worker on the calling thread, to its end;
// a worker that throws leaves the progress state failed.
void runWorkerHere(ProgressState& progress, const Worker& worker);

// Resets the progress (not the result count: the command that starts a task sets it) and
// starts the worker on a thread of its own; the caller follows it through snapshot() and joins
// the returned thread. A worker that throws ends its thread with the progress state failed.
std::jthread startWorkerThread(ProgressState& progress, Worker worker);

} // namespace quorlin
