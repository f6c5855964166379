// The window's update check against a server on 127.0.0.1 in the test: the boxes for each
// answer, Yes opening the home page, the window handling events and repainting while the server
// is silent, and the start-up question with the dates it leaves behind.
#include "gui/tasks/update_check.h"
#include "support/loopback_server.h"
#include "update/http_client.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace quorlin::gui {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;

// Status line and header ending in the blank line that separates it from the body; the cases
// append the body after it.
const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
// Seconds in a day; the start-up tests move settings dates by multiples of it.
constexpr std::int32_t kDay = 86400;

// Null when no modal widget is active or when it is not a message box.
QMessageBox* modalBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Runs the event loop until a message box is up; null when none comes within ten seconds.
QMessageBox* waitForBox() {
    return QTest::qWaitFor([] { return modalBox() != nullptr; }, 10000) ? modalBox() : nullptr;
}

// ASSERT_NE returns only from this helper, not from the calling test. After the click it waits up
// to ten seconds for the modal box to close.
void answer(QMessageBox* box, QMessageBox::StandardButton button) {
    ASSERT_NE(box->button(button), nullptr);
    box->button(button)->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return modalBox() == nullptr; }, 10000));
}

// Only direct children carrying the check's object name are counted, so 0 means no check is
// running for this owner.
int checksInProgress(const QObject& owner) {
    return static_cast<int>(
        owner.findChildren<QObject*>(kUpdateCheckObjectName, Qt::FindDirectChildrenOnly).size());
}

class UpdateCheckWindow : public ::testing::Test {
protected:
    void SetUp() override { texts.load(); }
    // Clears the address that the silent-server test puts in the environment, so it does not reach
    // later tests.
    void TearDown() override { ::unsetenv("QUORLIN_UPDATE_URL"); }

    // An empty timeout leaves the default in place. The opener records each address and reports
    // success, so tests can see what Yes would open without anything being opened.
    UpdateCheckOptions options(const std::string& url,
                               std::optional<std::chrono::milliseconds> timeout = {}) {
        return {url, timeout, [this](const QUrl& u) {
                    opened.push_back(u);
                    return true;
                }};
    }

    TextTable texts;
    QWidget window;
    std::vector<QUrl> opened;
};

TEST_F(UpdateCheckWindow, EachAnswerShowsItsBox) {
    struct Case {
        const char* name;
        LoopbackServer::Script script;
        const char* title;
        const char* text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const char* newText =
        "A new version of Velmoran Tarvelin is available! Are you ready to download it right now?";
    const char* noText = "There is no update of Velmoran Tarvelin yet. You're using the most recent version.";
    const char* problem = "Internet connection problems!";
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    // As these cases show, body 271 leads to the question, 270 and -12 lead to the no-update box,
    // and an unreadable body, a reply without the blank line or a silent server lead to the error
    // box.
    Case cases[] = {
        {"271", {{{kHead + "271"}}}, "New Update", newText, QMessageBox::Question, yesNo},
        {"270", {{{kHead + "270"}}}, "No Update", noText, QMessageBox::Information, QMessageBox::Ok},
        {"-12", {{{kHead + "-12"}}}, "No Update", noText, QMessageBox::Information, QMessageBox::Ok},
        {"abc", {{{kHead + "abc"}}}, "Error", problem, QMessageBox::Critical, QMessageBox::Ok},
        {"no blank line",
         {{{"HTTP/1.0 200 OK\r\n271"}}},
         "Error",
         problem,
         QMessageBox::Critical,
         QMessageBox::Ok},
        {"silence", {{}, false}, "Error", problem, QMessageBox::Critical, QMessageBox::Ok},
    };
    for (Case& c : cases) {
        LoopbackServer server(std::move(c.script));
        // The 200 ms timeout keeps the silence case short.
        checkForUpdatesInteractive(&window, texts, options(server.url(), 200ms));
        QMessageBox* box = waitForBox();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->windowTitle().toStdString(), c.title) << c.name;
        EXPECT_EQ(box->text().toStdString(), c.text) << c.name;
        EXPECT_EQ(box->icon(), c.icon) << c.name;
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.name;
        EXPECT_EQ(box->parentWidget(), &window) << c.name;
        // Boxes with a No button are answered No and the others Ok, so Yes is never clicked and
        // opened stays empty.
        answer(box, c.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
        EXPECT_EQ(checksInProgress(window), 0) << c.name;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckWindow, RefusedConnectionShowsTheErrorBox) {
    std::string url;
    {
        // The server lives only inside this block, so the address left behind has no server
        // answering on it.
        LoopbackServer closed(LoopbackServer::Script{});
        url = closed.url();
    }
    checkForUpdatesInteractive(&window, texts, options(url));
    QMessageBox* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->text(), "Internet connection problems!");
    answer(box, QMessageBox::Ok);
}

TEST_F(UpdateCheckWindow, YesOpensTheHomePage) {
    // Leading spaces and trailing text around the number still give the new-update box.
    auto server = LoopbackServer::answering(kHead + "   300 and more");
    checkForUpdatesInteractive(&window, texts, options(server.url()));
    QMessageBox* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "New Update");
    answer(box, QMessageBox::Yes);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://velmoran.example.org/quorlin/"));
}

// A widget that counts how often it was painted.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(UpdateCheckWindow, WindowKeepsWorkingWhileTheServerIsSilent) {
    // The address comes from the environment, as it does for the program.
    LoopbackServer server({{LoopbackServer::Chunk{kHead + "271", 0ms, true}}});
    ::setenv("QUORLIN_UPDATE_URL", server.url().c_str(), 1);
    PaintCounter view;
    view.resize(64, 64);
    view.show();
    int ticks = 0;
    bool boxTooEarly = false;
    // Every 10 ms the timer repaints the view and notes whether any box appeared before the server
    // was released.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        view.update();
        boxTooEarly = boxTooEarly || modalBox() != nullptr;
    });
    timer.start(10);

    // No address and no timeout are given, so the check takes its address from the environment
    // variable set above.
    checkForUpdatesInteractive(&window, texts, {{}, {}, [this](const QUrl& u) {
                                                    opened.push_back(u);
                                                    return true;
                                                }});
    EXPECT_EQ(checksInProgress(window), 1);
    // The server has the request and says nothing until released: meanwhile timers fire, the
    // view repaints, and no box is up.
    const int paintsBefore = view.paints;
    // About 250 ms of ticks and five fresh paints must pass after the request arrived, which shows
    // the event loop kept running.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server.requestArrived() && ticks >= 25 && view.paints >= paintsBefore + 5; }, 10000));
    EXPECT_FALSE(boxTooEarly);
    EXPECT_EQ(checksInProgress(window), 1);
    // A second request while the first is under way is not a second check.
    checkForUpdatesInteractive(&window, texts);
    EXPECT_EQ(checksInProgress(window), 1);

    server.release();
    QMessageBox* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "New Update");
    answer(box, QMessageBox::No);
    EXPECT_EQ(checksInProgress(window), 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckWindow, ClosingTheWindowStopsItsCheck) {
    // With an hour of patience, only the window's end can end this check.
    LoopbackServer server({{}, false});
    auto owner = std::make_unique<QWidget>();
    checkForUpdatesInteractive(owner.get(), texts, options(server.url(), std::chrono::hours(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestArrived(); }, 10000));
    // Destroying the owner is the only way this check can end within the test. Fifty milliseconds
    // later, no box may have appeared.
    owner.reset();
    QTest::qWait(50);
    EXPECT_EQ(modalBox(), nullptr);
}

TEST_F(UpdateCheckWindow, StartUpAsksAfterAWeekAndNoStillMovesTheDate) {
    Settings settings;
    settings.updateRange = 1;
    // With range 1 and a date eight days back, the check is due. The date is moved to the present
    // during the call, before any answer is given.
    settings.updateDate = localNowDate() - 8 * kDay;
    const std::int32_t before = localNowDate();
    // The port 9 address is never contacted, because the question is answered No.
    scheduledUpdateCheck(&window, settings, texts, options("http://127.0.0.1:9/unused"));
    EXPECT_GE(settings.updateDate, before);
    EXPECT_LE(settings.updateDate, localNowDate());

    QMessageBox* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Check for Updates");
    EXPECT_EQ(box->text(), "Do you want to check for updates?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    answer(box, QMessageBox::No);
    EXPECT_EQ(checksInProgress(window), 0);

    // Asked again at once, it is not due.
    const std::int32_t moved = settings.updateDate;
    // The date now holds today, so the check is no longer due and nothing changes.
    scheduledUpdateCheck(&window, settings, texts, options("http://127.0.0.1:9/unused"));
    EXPECT_EQ(modalBox(), nullptr);
    EXPECT_EQ(settings.updateDate, moved);
}

TEST_F(UpdateCheckWindow, StartUpYesRunsTheCheck) {
    auto server = LoopbackServer::answering(kHead + "270");
    Settings settings;
    // Range 0 with a date two days back is also due, and Yes goes on to query the server.
    settings.updateRange = 0;
    settings.updateDate = localNowDate() - 2 * kDay;
    scheduledUpdateCheck(&window, settings, texts, options(server.url()));
    QMessageBox* question = waitForBox();
    ASSERT_NE(question, nullptr);
    answer(question, QMessageBox::Yes);
    QMessageBox* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "No Update");
    EXPECT_TRUE(server.requestArrived());
    answer(box, QMessageBox::Ok);
}

TEST_F(UpdateCheckWindow, StartUpNeverAsksWithRangeNever) {
    Settings settings;
    // Range 5 never asks, even for date 0 or a date 400 days back, and it leaves the date as it
    // was.
    settings.updateRange = 5;
    for (std::int32_t date : {0, localNowDate() - 400 * kDay}) {
        settings.updateDate = date;
        scheduledUpdateCheck(&window, settings, texts, options("http://127.0.0.1:9/unused"));
        EXPECT_EQ(modalBox(), nullptr);
        EXPECT_EQ(checksInProgress(window), 0);
        EXPECT_EQ(settings.updateDate, date);
    }
}

} // namespace
} // namespace quorlin::gui
