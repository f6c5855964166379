// Following a worker thread from the window's thread: poll while it runs, end once after it, and
// a worker still running when its owner goes is stopped and joined, without its end.
#include "gui/tasks/follow.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace quorlin::gui {
namespace {

using namespace std::chrono_literals;

constexpr int kWait = 10000;

TEST(Follow, PollsWhileTheWorkerRunsThenEndsOnceOnTheWindowThread) {
    QObject owner;
    std::atomic<bool> release{false};
    std::atomic<bool> workerDone{false};
    int polls = 0;
    int ends = 0;
    bool pollsOnWindowThread = true;
    bool endOnWindowThread = false;
    bool workerDoneAtEnd = false;
    bool endedAtEnd = false;
    Following* following = nullptr;
    following = follow(
        &owner,
        [&](std::stop_token) {
            while (!release.load())
                std::this_thread::sleep_for(1ms);
            workerDone.store(true);
        },
        [&] {
            ++polls;
            pollsOnWindowThread = pollsOnWindowThread && QThread::currentThread() == owner.thread();
            if (polls == 3) release.store(true);
        },
        [&] {
            ++ends;
            endOnWindowThread = QThread::currentThread() == owner.thread();
            workerDoneAtEnd = workerDone.load();
            endedAtEnd = following->ended();
        },
        5ms);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->parent(), &owner);
    EXPECT_FALSE(following->ended());

    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, kWait));
    const int pollsAtEnd = polls;
    QTest::qWait(50); // more timer turns: neither a second end nor another poll
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(polls, pollsAtEnd);
    EXPECT_GE(polls, 3);
    EXPECT_TRUE(pollsOnWindowThread);
    EXPECT_TRUE(endOnWindowThread);
    EXPECT_TRUE(workerDoneAtEnd);
    EXPECT_TRUE(endedAtEnd);
}

TEST(Follow, AnOwnerThatGoesStopsAndJoinsItsWorkerWithoutItsEnd) {
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    bool ended = false;
    auto owner = std::make_unique<QObject>();
    follow(
        owner.get(),
        [&](std::stop_token stop) {
            started.store(true);
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(20ms); // still busy after the request: the owner waits
            returned.store(true);
        },
        {}, [&] { ended = true; }, 5ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, kWait));
    owner.reset();
    EXPECT_TRUE(returned.load());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

TEST(Follow, AProgressWorkerHeldBetweenItemsIsStoppedWhenItsOwnerGoes) {
    ProgressState progress;
    std::atomic<int> items{0};
    std::atomic<bool> returned{false};
    auto owner = std::make_unique<QObject>();
    follow(
        owner.get(), progress,
        [&](ProgressState& p) {
            while (p.proceed()) {
                items.fetch_add(1);
                std::this_thread::sleep_for(1ms);
            }
            returned.store(true);
        },
        {}, {}, 5ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return items.load() > 0; }, kWait));
    // A hold the owner never releases itself: the worker waits in proceed() until the owner goes.
    progress.hold();
    owner.reset();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(progress.running());
}

TEST(Follow, TheEndMayHandItsOwnerToDeleteLater) {
    auto* owner = new QObject;
    bool destroyed = false;
    QObject::connect(owner, &QObject::destroyed, [&] { destroyed = true; });
    follow(
        owner, [](std::stop_token) {}, {}, [owner] { owner->deleteLater(); }, 1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return destroyed; }, kWait));
}

// Whatever a worker throws stays on its thread: the worker ends as any other, and a progress
// worker's task is failed.
TEST(Follow, AWorkerThatThrowsEndsAsAnyOtherAndFailsItsTask) {
    QObject owner;
    int ends = 0;
    follow(
        &owner, [](std::stop_token) { throw std::bad_alloc(); }, {}, [&] { ++ends; }, 1ms);
    ProgressState progress;
    follow(
        &owner, progress, [](ProgressState&) { throw std::runtime_error("broken"); }, {}, [&] { ++ends; },
        1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, kWait));
    EXPECT_TRUE(progress.snapshot().failed);
}

// A worker that owns what it uses may be left behind where no stop reaches it: the owner goes at
// once, and the worker ends by itself later.
TEST(Follow, AnAbandonedWorkerEndsByItselfAfterItsOwnerWent) {
    struct Stuck {
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<bool> returned{false};
    };
    const auto stuck = std::make_shared<Stuck>();
    bool ended = false;
    auto owner = std::make_unique<QObject>();
    Following* following = follow(
        owner.get(),
        [stuck](std::stop_token) {
            stuck->entered.store(true);
            while (!stuck->release.load()) // no stop reaches it
                std::this_thread::sleep_for(1ms);
            stuck->returned.store(true);
        },
        {}, [&] { ended = true; }, 5ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck->entered.load(); }, kWait));
    EXPECT_TRUE(following->stopWithin(20ms)) << "a stuck worker is abandoned";
    owner.reset();
    EXPECT_FALSE(stuck->returned.load());
    stuck->release.store(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stuck->returned.load(); }, kWait));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);

    // A worker that ends within the wait is joined, not abandoned.
    QObject other;
    Following* quick = follow(
        &other,
        [](std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
        },
        {}, {}, 5ms);
    EXPECT_FALSE(quick->stopWithin(std::chrono::milliseconds(kWait)));
}

} // namespace
} // namespace quorlin::gui
