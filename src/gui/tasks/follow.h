// The one way the window face follows work on another thread. follow() starts the worker on a
// thread of its own and returns the Following, a child of the owner: its timer calls poll on the
// window's thread every interval while the worker runs, and once the worker has ended the thread
// is joined and end is called, once, on the window's thread. When the owner goes (or stop() is
// called first) a worker still running is asked to stop and waited for, and end is not called.
//
// The Following goes with the owner's QObject part, after the owner's own members: a worker that
// uses members of the owner is stopped in the owner's destructor. end may delete the owner with
// deleteLater(), not at once.
//
// Whatever a worker throws is caught at its thread's edge: a progress worker's task then counts
// as failed (ProgressState::fail), and the worker counts as ended either way.
#pragma once

#include "progress/progress.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace quorlin::gui {

// A worker that honours the stop token it is given.
using StoppableWork = std::function<void(std::stop_token)>;

class Following final : public QObject {
public:
    ~Following() override;
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

    // The worker has ended and end was called.
    bool ended() const { return ended_; }
    // Asks a worker still running to stop and waits for it; poll and end are not called again.
    void stop();
    // The last resort for a worker stuck where no stop reaches it (a read from a file system that
    // does not answer): asks it to stop and no longer waits for it. Its thread is detached and
    // ends on its own whenever the read returns, so the worker must own (share) everything it
    // uses; poll and end are not called again. False when the worker had ended anyway and was
    // joined.
    bool abandon();
    // Asks a worker still running to stop and waits for it at most this long, then abandons it.
    // True when it was abandoned.
    bool stopWithin(std::chrono::milliseconds wait);

private:
    friend Following* follow(QObject*, StoppableWork, std::function<void()>, std::function<void()>,
                             std::chrono::milliseconds);
    friend Following* follow(QObject*, ProgressState&, Worker, std::function<void()>, std::function<void()>,
                             std::chrono::milliseconds);

    Following(QObject* owner, std::function<void()> poll, std::function<void()> end,
              std::chrono::milliseconds interval, std::function<void()> askStop);
    // Starts the thread that start makes (given the call that marks the worker's end) and the
    // timer. A thread that cannot be started counts as a worker that ended at once.
    void begin(const std::function<std::jthread(std::function<void()> markEnded)>& start);
    void tick();

    std::function<void()> poll_;
    std::function<void()> end_;
    std::function<void()> askStop_; // besides the thread's stop token
    QTimer timer_;
    // Shared with the thread, which may outlive this when abandoned.
    std::shared_ptr<std::atomic<bool>> workerEnded_ = std::make_shared<std::atomic<bool>>(false);
    bool ended_ = false;
    std::jthread thread_;
};

// A worker that honours its stop token (a stop is requested when the owner goes).
Following* follow(QObject* owner, StoppableWork worker, std::function<void()> poll, std::function<void()> end,
                  std::chrono::milliseconds interval);

// A worker that reports into a progress state, started by startWorkerThread; when the owner goes
// a stop is requested of the progress state and a hold on it is released.
Following* follow(QObject* owner, ProgressState& progress, Worker worker, std::function<void()> poll,
                  std::function<void()> end, std::chrono::milliseconds interval);

} // namespace quorlin::gui
