// A conversion whose worker is stuck in a read that never returns (a file system that does not
// answer): after Stop the window can still be closed, and the worker, left behind, ends by itself
// once the read returns, starting no further file.
#include "gui/tasks/progress_windows.h"
#include "window_fixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads of the file with this inode wait until released, as a hung file system makes them.
std::atomic<ino_t> stuckInode{0};
std::atomic<bool> released{false};
std::atomic<int> readersStuck{0};

} // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t bytes, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const auto next = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread"));
    struct stat st {};
    if (const ino_t inode = stuckInode.load(); inode != 0 && ::fstat(fd, &st) == 0 && st.st_ino == inode) {
        readersStuck.fetch_add(1);
        while (!released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        readersStuck.fetch_sub(1);
    }
    return next(fd, buffer, bytes, offset);
}

namespace quorlin::test {
namespace {

TEST_F(ActionWindowTest, AWindowRunStuckInAReadCanStillBeClosed) {
    run.jobs = 1;
    addTargas(2);
    struct stat st {};
    ASSERT_EQ(::stat(inputs.entries()[0].path.c_str(), &st), 0);
    released.store(false);
    stuckInode.store(st.st_ino);

    // Stop once the worker is stuck, then keep asking the window to close (and say Yes, should
    // it ask to break the run).
    whenModal([](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Yes)->click();
        return false;
    });
    bool stopped = false;
    whenModal([&](QWidget* w) {
        if (w->objectName() != "conversionProgressWindow" || (!stopped && readersStuck.load() == 0))
            return false;
        if (!stopped) {
            w->findChild<QPushButton*>("stopButton")->click();
            stopped = true;
        }
        w->close();
        return false;
    });
    // Without a way out the window would wait for ever: the test lets the read go after a while.
    bool letGo = false;
    QTimer::singleShot(15000, &timers, [&] {
        letGo = true;
        released.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    gui::runWindowConversion(ctx, main, progress);
    const auto closedAfter = std::chrono::steady_clock::now() - start;
    const bool stillStuck = readersStuck.load() > 0;
    released.store(true);

    EXPECT_FALSE(letGo) << "the window closed only once the read returned";
    EXPECT_TRUE(stillStuck);
    EXPECT_LT(closedAfter, std::chrono::seconds(10));
    EXPECT_EQ(status.back(), "Conversion stopped");
    EXPECT_TRUE(fileList.isEnabled());

    // The worker left behind ends by itself and starts no further file.
    EXPECT_TRUE(QTest::qWaitFor([] { return readersStuck.load() == 0; }, 10000));
    QTest::qWait(300);
    stuckInode.store(0);
    for (const std::string& name : outputs())
        EXPECT_NE(name, "img101.jpg");
}

} // namespace
} // namespace quorlin::test
