// Sending, posting, thread queues, timers and command routing, all headless.
#include "platform/win/Messages.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace win;
using wintest::RecordingWindow;

namespace {

// Checks the message layer without real windows: direct sends, posted messages, per-thread queues,
// timers, and command and accelerator routing. The fixture makes the running thread the user
// interface thread and empties its queue, so that the counts PumpMessages returns belong to the
// test alone. A typical test puts a window over a RecordingWindow, causes messages, and reads the
// handler's log; replies let it act from inside a message. The timer tests also switch to a manual
// clock, which outlives the fixture object and must be given back. Router tests need a window only
// where an accelerator has to deliver WM_COMMAND.
class UserInterfaceThread : public ::testing::Test {
protected:
    void SetUp() override {
        SetUserInterfaceThread();
        PumpMessages();   // nothing left over from an earlier test
    }
};

using Sending = UserInterfaceThread;

TEST_F(Sending, SendRunsAtOncePostsWaitForThePumpInOrder) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    // Creating the window already sent messages to the handler; without this they would head the
    // lists compared below.
    handler.log.clear();
    PostMessage(hwnd, WM_USER + 1, 1, 0);
    PostMessage(hwnd, WM_USER + 2, 2, 0);
    // Sent last but seen first: a send on the window's own thread calls the handler before
    // returning and passes by the two posts still in the queue.
    SendMessage(hwnd, WM_USER + 3, 3, 0);
    EXPECT_EQ(handler.Messages(), std::vector<UINT>{WM_USER + 3});
    EXPECT_EQ(PumpMessages(), 2);
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
    DestroyWindow(hwnd);
}

TEST_F(Sending, SendIsReentrant) {
    RecordingWindow a, b;
    HWND wa = CreateHandlerWindow(&a, kNoWindow, 0);
    HWND wb = CreateHandlerWindow(&b, kNoWindow, 0);
    // a asks b, b asks a back for a number, a answers it from inside its first call.
    a.replies[WM_USER] = [&](HWND, WPARAM, LPARAM) -> LRESULT { return SendMessage(wb, WM_USER) + 1; };
    b.replies[WM_USER] = [&](HWND, WPARAM, LPARAM) -> LRESULT { return SendMessage(wa, WM_USER + 1) * 10; };
    a.replies[WM_USER + 1] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 4; };
    // The innermost call returns 4, b turns it into 4 * 10 = 40, and a adds 1. The value must
    // travel back through three nested sends across two windows.
    EXPECT_EQ(SendMessage(wa, WM_USER), 41);
    DestroyWindow(wa);
    DestroyWindow(wb);
}

TEST_F(Sending, PostToAWindowDestroyedBeforeThePumpIsDropped) {
    RecordingWindow handler, other;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    // The surviving window shows that only the dead window's message is dropped, not whatever else
    // is in the queue.
    HWND stays = CreateHandlerWindow(&other, kNoWindow, 0);
    EXPECT_TRUE(PostMessage(hwnd, WM_USER));
    EXPECT_TRUE(PostMessage(stays, WM_USER));
    DestroyWindow(hwnd);
    // Destruction has its own messages, so the log is emptied after it; anything found later must
    // come from the pump.
    handler.log.clear();
    PumpMessages();
    EXPECT_TRUE(handler.log.empty());
    EXPECT_EQ(other.Of(WM_USER).size(), 1u);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER)) << "posting to a dead window fails at once";
    DestroyWindow(stays);
}

TEST_F(Sending, MessagesPostedWhilePumpingWaitForTheNextPump) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    // Each WM_USER posts the next one, so a pump that ran until the queue was empty would never
    // return. A pump takes just what was queued when it began, hence one message per call below.
    handler.replies[WM_USER] = [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        PostMessage(h, WM_USER, w + 1);
        return 0;
    };
    PostMessage(hwnd, WM_USER, 0);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(handler.Of(WM_USER).size(), 2u);
    DestroyWindow(hwnd);
    // The second round left one more message behind; this pump takes it out now that its window is
    // gone.
    PumpMessages();
}

using Threads = UserInterfaceThread;

TEST_F(Threads, PostFromAWorkerArrivesOnTheUserInterfaceThread) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    handler.log.clear();
    std::thread worker([hwnd] {
        EXPECT_FALSE(IsUserInterfaceThread());
        for (WPARAM i = 0; i < 100; ++i) PostMessage(hwnd, WM_USER, i);
    });
    // Joining first means that the 100 posts are queued before pumping starts, so a single
    // PumpMessages has to deliver them together.
    worker.join();
    PumpMessages();
    const auto received = handler.Of(WM_USER);
    ASSERT_EQ(received.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i) {
        // wParam holds the loop index, so this proves that one sender's messages keep their order.
        EXPECT_EQ(received[i].wParam, i);
        EXPECT_TRUE(received[i].onUserInterfaceThread);
    }
    DestroyWindow(hwnd);
}

TEST_F(Threads, SendFromAWorkerWaitsForTheUserInterfaceThread) {
    RecordingWindow handler;
    handler.replies[WM_USER] = [](HWND, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) * 2; };
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    // The worker stays blocked in SendMessage until this thread runs the handler. Joining it
    // before the pump loop would therefore deadlock.
    std::thread worker([&] {
        answer = SendMessage(hwnd, WM_USER, 21);
        // Set after the answer, so once the loop below sees done, the result has been stored.
        done = true;
    });
    while (!done) PumpMessages();
    worker.join();
    EXPECT_EQ(answer, 42);
    ASSERT_EQ(handler.Of(WM_USER).size(), 1u);
    EXPECT_TRUE(handler.Of(WM_USER)[0].onUserInterfaceThread);
    DestroyWindow(hwnd);
}

TEST_F(Threads, WorkerQueueEndsItsLoopOnQuit) {
    std::atomic<ThreadId> id{0};
    std::vector<UINT> got;
    std::thread worker([&] {
        MSG msg;
        PeekMessage(&msg, PM_NOREMOVE);   // makes the queue, as the OPC host threads do
        // Published after the peek has made the queue. The main thread waits for a nonzero id, so
        // its posts cannot arrive before there is a queue to take them.
        id = GetCurrentThreadId();
        while (GetMessage(&msg)) got.push_back(msg.message);
    });
    while (!id) std::this_thread::yield();
    EXPECT_TRUE(PostThreadMessage(id, WM_OPC_DA_TICK, 0, 0));
    EXPECT_TRUE(PostThreadMessage(id, WM_OPC_DA_CHECK, 0, 0));
    // WM_QUIT makes GetMessage return false, which ends the loop without adding the message to
    // got.
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
    worker.join();
    EXPECT_EQ(got, (std::vector<UINT>{WM_OPC_DA_TICK, WM_OPC_DA_CHECK}));
    EXPECT_FALSE(PostThreadMessage(id, WM_OPC_DA_TICK, 0, 0)) << "the thread and its queue are gone";
}

TEST_F(Threads, PostQuitMessageEndsTheOwnLoop) {
    std::thread worker([] {
        PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
        // The quit is requested after the post, and GetMessage still hands out WM_USER first. The
        // next call returns false and carries the exit code 3 in wParam.
        PostQuitMessage(3);
        MSG msg;
        EXPECT_TRUE(GetMessage(&msg));
        EXPECT_EQ(msg.message, WM_USER);
        EXPECT_FALSE(GetMessage(&msg));
        EXPECT_EQ(msg.wParam, 3u);
        // The quit is reported once and then gone, so the queue is empty here.
        EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
    });
    worker.join();
}

// Steps time with TimerClock::Advance instead of waiting, which makes tick times exact and
// repeatable.
class Timers : public UserInterfaceThread {
protected:
    void SetUp() override {
        UserInterfaceThread::SetUp();
        TimerClock::UseManualClock();
    }
    // The clock setting is not tied to the fixture object; left on manual, it would stop time for
    // later tests that wait for real timers.
    void TearDown() override { TimerClock::UseRealClock(); }

    // (timer id, clock time) of every WM_TIMER the handler gets.
    void Record(RecordingWindow& handler) {
        handler.replies[WM_TIMER] = [this](HWND, WPARAM id, LPARAM) -> LRESULT {
            ticks.push_back({static_cast<UINT>(id), TimerClock::NowMs() - start});
            return 0;
        };
        // Tick times are counted from here, so a timer of 100 set before the first Advance is
        // expected at exactly 100.
        start = TimerClock::NowMs();
    }
    std::vector<std::pair<UINT, std::uint64_t>> ticks;
    std::uint64_t start = 0;
};

TEST_F(Timers, FireInOrderOnTheDrivenClock) {
    RecordingWindow handler;
    Record(handler);
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    SetTimer(hwnd, 33, 100);
    SetTimer(hwnd, 34, 250);
    SetTimer(hwnd, 18, 100);   // same period, set later: fires after 33
    // One millisecond short of the shortest period, so nothing may fire yet.
    TimerClock::Advance(99);
    EXPECT_TRUE(ticks.empty());
    // One step from 99 to 500, yet each tick must run with the clock at its own due time, not at
    // 500. Timers due together fire in the order they were set: at 500 that is 33, 34, 18.
    TimerClock::Advance(401);
    const std::vector<std::pair<UINT, std::uint64_t>> expected = {
        {33, 100}, {18, 100}, {33, 200}, {18, 200}, {34, 250}, {33, 300}, {18, 300},
        {33, 400}, {18, 400}, {33, 500}, {34, 500}, {18, 500}};
    EXPECT_EQ(ticks, expected);
    DestroyWindow(hwnd);
}

TEST_F(Timers, StopWhenKilledRestartWhenSetAgainAndDieWithTheWindow) {
    RecordingWindow handler;
    Record(handler);
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    SetTimer(hwnd, 1, 100);
    SetTimer(hwnd, 2, 100);
    TimerClock::Advance(100);
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    TimerClock::Advance(50);
    SetTimer(hwnd, 2, 100);   // restarts from now: next at 250, not 200
    TimerClock::Advance(150);
    // The clock stands at 150 when timer 2 is set again and at 300 here, so 250 is its single
    // further tick; the following one would come at 350.
    EXPECT_EQ(ticks, (std::vector<std::pair<UINT, std::uint64_t>>{{1, 100}, {2, 100}, {2, 250}}));
    DestroyWindow(hwnd);
    TimerClock::Advance(1000);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(SetTimer(hwnd, 3, 10), 0u) << "no timer for a dead window";
}

TEST_F(Timers, ATickThatKillsAnotherDueTimerStopsIt) {
    RecordingWindow handler;
    Record(handler);
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    // A copy is needed because the assignment below replaces this very map entry; the new reply
    // then calls the copy to do the recording.
    auto record = handler.replies[WM_TIMER];
    handler.replies[WM_TIMER] = [&, record](HWND h, WPARAM id, LPARAM l) -> LRESULT {
        // Both timers are due at 100 and timer 1 runs first. Killing timer 2 must also cancel the
        // tick that is already due, not just the later ones.
        if (id == 1) KillTimer(h, 2);
        return record(h, id, l);
    };
    SetTimer(hwnd, 1, 100);
    SetTimer(hwnd, 2, 100);
    TimerClock::Advance(300);
    EXPECT_EQ(ticks, (std::vector<std::pair<UINT, std::uint64_t>>{{1, 100}, {1, 200}, {1, 300}}));
    DestroyWindow(hwnd);
}

TEST(Commands, UpdateHandlersDecideBeforeACommandRuns) {
    CommandRouter router;
    std::vector<UINT> ran;
    bool running = false;
    router.On(32776, [&](UINT id) { ran.push_back(id); });
    router.OnRange(32857, 32866, [&](UINT id) { ran.push_back(id); });
    router.OnUpdate(32776, [&](UINT, CommandState& s) { s.checked = running; });
    // Captures running by reference, so the state is worked out anew at each query or execution:
    // 32860 runs while running is false and is refused once it is true.
    router.OnUpdateRange(32857, 32866, [&](UINT, CommandState& s) { s.enabled = !running; });
    EXPECT_TRUE(router.Execute(32860));
    running = true;
    EXPECT_FALSE(router.Execute(32860)) << "disabled by its update handler";
    EXPECT_TRUE(router.QueryState(32776).checked);
    // Its update handler sets only the check mark and leaves the enabled state at its default, so
    // the command still runs.
    EXPECT_TRUE(router.Execute(32776));
    EXPECT_FALSE(router.Execute(40000));
    EXPECT_FALSE(router.QueryState(40000).enabled) << "no handler: disabled";
    // 32860 appears once although it was executed twice: the refused call never reached its
    // handler.
    EXPECT_EQ(ran, (std::vector<UINT>{32860, 32776}));
}

// One key press with its modifiers; an expected command of 0 means that no table entry matches.
struct AccelCase {
    const char* name;
    UINT key;
    bool shift, control, alt;
    WORD expected;
};

TEST(Commands, AcceleratorsMatchKeyAndExactModifiers) {
    const AcceleratorTable table({{FVIRTKEY, VK_F5, 32776},
                                  {FVIRTKEY | FCONTROL, 'S', 57603},
                                  {FVIRTKEY | FCONTROL | FSHIFT, 'S', 57604}});
    const std::vector<AccelCase> cases = {
        {"plain F5", VK_F5, false, false, false, 32776},
        {"Ctrl+F5 is not F5", VK_F5, false, true, false, 0},
        {"Ctrl+S", 'S', false, true, false, 57603},
        {"Ctrl+Shift+S", 'S', true, true, false, 57604},
        {"S alone", 'S', false, false, false, 0},
        {"Alt+Ctrl+S", 'S', false, true, true, 0},
    };
    // A modifier too many rules an entry out just as a missing one does: Ctrl+Shift+S gives 57604,
    // not the 57603 of Ctrl+S, and adding Alt gives 0.
    for (const AccelCase& c : cases) EXPECT_EQ(table.Translate(c.key, c.shift, c.control, c.alt), c.expected) << c.name;
}

TEST_F(Sending, DisabledCommandNeverRunsFromAnAccelerator) {
    RecordingWindow frame;
    HWND hwnd = CreateHandlerWindow(&frame, kNoWindow, 0);
    CommandRouter router;
    bool enabled = false;
    router.On(32776, [](UINT) {});
    router.OnUpdate(32776, [&](UINT, CommandState& s) { s.enabled = enabled; });
    const AcceleratorTable table({{FVIRTKEY, VK_F5, 32776}});
    const MSG f5{hwnd, WM_KEYDOWN, VK_F5, 0};
    EXPECT_FALSE(table.TranslateAccelerator(hwnd, f5, router));
    EXPECT_TRUE(frame.Of(WM_COMMAND).empty());
    enabled = true;
    EXPECT_TRUE(table.TranslateAccelerator(hwnd, f5, router));
    ASSERT_EQ(frame.Of(WM_COMMAND).size(), 1u);
    // The command reaches the window as a message. The high word 1 marks it as coming from an
    // accelerator rather than a menu.
    EXPECT_EQ(frame.Of(WM_COMMAND)[0].wParam, MAKEWPARAM(32776, 1));
    // The key message carries no modifiers, so they are taken from the key state. It is set back
    // below so that later tests do not find Ctrl held down.
    SetKeyStateForTest(VK_CONTROL, true);
    EXPECT_FALSE(table.TranslateAccelerator(hwnd, f5, router)) << "Ctrl+F5 has no entry";
    SetKeyStateForTest(VK_CONTROL, false);
    DestroyWindow(hwnd);
}

}  // namespace
