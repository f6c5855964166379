// What the progress windows share: the poll interval, the status bar through the main window's
// access, the main window disabled for as long as a progress window is open, and the window that
// follows one worker and asks the break question.
#pragma once

#include "gui/dialogs/warning.h"
#include "gui/tasks/follow.h"
#include "gui/tasks/progress_windows.h"
#include "i18n/texts.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <utility>
#include <vector>

namespace quorlin::gui {

// The longest a progress window waits before it looks at its worker again.
inline constexpr std::chrono::milliseconds kPollInterval{15};
// How long a stopped worker may go on before the window may leave it behind (see
// FollowingDialog::allowLeavingBehind).
inline constexpr std::chrono::milliseconds kLeaveBehindAfter{2000};

inline void setStatus(const MainWindowAccess& main, const QString& text) {
    if (main.setStatus) main.setStatus(text);
}

// Disables the main window's own controls (its child widgets that are not windows themselves:
// a disabled window would disable the progress window it owns too) for its lifetime, then
// enables them and gives the main window the focus again.
class MainWindowDisabled {
public:
    explicit MainWindowDisabled(QWidget* window) : window_(window) {
        if (!window_) return;
        for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isEnabled()) continue;
            child->setEnabled(false);
            disabled_.push_back(child);
        }
    }
    ~MainWindowDisabled() {
        for (const QPointer<QWidget>& child : disabled_)
            if (child) child->setEnabled(true);
        if (window_) window_->activateWindow();
    }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    QPointer<QWidget> window_;
    std::vector<QPointer<QWidget>> disabled_;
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

// A modal progress window over the main window that follows one worker from its timer. A close
// request while the worker runs asks the break question with the worker held between items; Yes
// stops it, and a stop cannot be taken back. The window itself shows the progress and the end.
//
// A worker that owns what it works on may be left behind: once it was stopped and has not ended
// for kLeaveBehindAfter (it is stuck in a read that does not return, say), a close request closes
// the window without it, and so does the window's going. Its thread is detached and ends by
// itself when the read returns, starting no further item. This is the last resort that keeps
// the program usable; a worker that ends as it should is always waited for.
class FollowingDialog : public QDialog {
public:
    FollowingDialog(const MainWindowAccess& main, const TextTable& texts, ProgressState& progress)
        : QDialog(main.window), owner_(main.window), texts_(texts), progress_(progress) {}
    ~FollowingDialog() override { endFollowing(); }

protected:
    // Shows the window with the main window's controls disabled, starts the worker and follows
    // it until the window is done.
    void followWorker(Worker work) {
        show();
        MainWindowDisabled disabled(owner_);
        activateWindow();
        running_ = true;
        following_ = follow(
            this, progress_, std::move(work),
            [this] {
                if (!asking_) showProgress();
            },
            [this] {
                // An end while the question is open is shown once it is answered.
                if (asking_)
                    endWaiting_ = true;
                else
                    finish();
            },
            kPollInterval);
        exec();
    }
    // Stops and joins a worker still running (one that may be left behind is waited for
    // kLeaveBehindAfter at most); a window whose worker uses its members calls this in its own
    // destructor, before those members go.
    void endFollowing() {
        if (following_ && leaveBehind_ && running_) following_->stopWithin(kLeaveBehindAfter);
        delete following_.data();
    }
    // The worker shares ownership of all it uses, so the window may leave it behind.
    void allowLeavingBehind() { leaveBehind_ = true; }

    // Every poll while the worker runs.
    virtual void showProgress() = 0;
    // Once, after the worker has ended and been joined.
    virtual void showEnd() = 0;
    // A close request after the end; by default the window closes by its own timer only.
    virtual void closeAfterEnd() {}
    virtual QString breakQuestion() const = 0;
    // Once, instead of showEnd, when the window closes without its stuck worker.
    virtual void showLeftBehind() {}

    bool stopped() const { return stopped_; }
    bool running() const { return running_; }

    // A deliberate stop (the window's Stop button), without the question: no further item is
    // started, the items in hand finish.
    void stopNow() {
        if (!running_ || stopped_) return;
        progress_.requestStop();
        markStopped();
    }

    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        requestClose();
    }
    void reject() override { requestClose(); }

private:
    void requestClose() {
        if (asking_) return;
        if (!running_) {
            closeAfterEnd();
            return;
        }
        if (stopped_ && leaveBehind_) {
            if (std::chrono::steady_clock::now() - stoppedAt_ >= kLeaveBehindAfter) leaveWorkerBehind();
            return;
        }
        asking_ = true;
        bool yes = false;
        {
            // The stop comes before the hold ends, so no further item is started; the items in
            // hand may finish.
            const WorkerHold hold(progress_);
            yes = askWarningQuestion(this, texts_, breakQuestion());
            if (yes) progress_.requestStop();
        }
        asking_ = false;
        if (yes) markStopped();
        if (std::exchange(endWaiting_, false)) finish();
    }

    void markStopped() {
        stopped_ = true;
        stoppedAt_ = std::chrono::steady_clock::now();
    }

    // The worker did not end after its stop: the window goes on without it.
    void leaveWorkerBehind() {
        if (!following_ || !following_->abandon()) {
            // It ended just now after all and was joined.
            finish();
            return;
        }
        running_ = false;
        showLeftBehind();
        done(QDialog::Rejected);
    }

    void finish() {
        running_ = false;
        showEnd();
    }

    QPointer<QWidget> owner_;
    const TextTable& texts_;
    ProgressState& progress_;
    QPointer<Following> following_;
    bool running_ = false;
    bool stopped_ = false;
    bool asking_ = false;
    bool endWaiting_ = false;
    bool leaveBehind_ = false;
    std::chrono::steady_clock::time_point stoppedAt_;
};

} // namespace quorlin::gui
