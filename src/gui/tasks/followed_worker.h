// A worker thread that a progress window follows from its timer: started on construction, seen
// to end through ended(), and at the latest stopped and joined when the object goes. The holder
// keeps the worker between two items while a question is open.
#pragma once

#include "progress/progress.h"

#include <atomic>
#include <thread>

namespace quorlin::gui {

class FollowedWorker {
public:
    FollowedWorker(ProgressState& progress, Worker work)
        : progress_(&progress),
          thread_(startWorkerForWindow(progress, [this, work = std::move(work)](ProgressState& p) {
              work(p);
              ended_.store(true, std::memory_order_release);
          })) {}
    ~FollowedWorker() {
        progress_->requestStop();
        progress_->release();
        join();
    }
    FollowedWorker(const FollowedWorker&) = delete;
    FollowedWorker& operator=(const FollowedWorker&) = delete;

    bool ended() const { return ended_.load(std::memory_order_acquire); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    ProgressState* progress_;
    std::atomic<bool> ended_{false};
    std::jthread thread_;
};

// Holds the workers of a progress state for as long as it lives.
class WorkerHold {
public:
    explicit WorkerHold(ProgressState& progress) : progress_(progress) { progress_.hold(); }
    ~WorkerHold() { progress_.release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

private:
    ProgressState& progress_;
};

} // namespace quorlin::gui
