// Handles bound to real wx windows under the X server: input, paint, size, scroll bars, z-order.
#include "platform/win/WxBinding.h"

#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "tests/platform/win/RecordingWindow.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <list>
#include <thread>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

using namespace win;
using testsupport::PumpEvents;
using testsupport::PumpUntil;
using wintest::RecordingWindow;

namespace {

// Checks that handles tied to real wx windows stay in step with them in both directions: input,
// painting, size, scroll bars, focus and z-order. The fixture shows a frame, Host puts a bound
// window in it and waits until it is on screen, and ClickAt drives the pointer through wx's
// simulator. Events arrive later through the event loop, so tests pump until a condition holds
// before they read a handler's log. Handlers belong to the fixture and outlive the frame, whose
// destruction still sends them messages. The tests after the fixture cover delivery by wx's own
// loop and the labels of message boxes.
class BoundWindow : public ::testing::Test {
protected:
    void SetUp() override { frame = testsupport::ShowTestFrame(); }
    void TearDown() override {
        frame->Destroy();
        // wx deletes a top-level window later, from its event loop; pumping completes this while
        // the handlers still exist.
        PumpEvents();
    }

    HWND Host(RecordingWindow& handler, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE) {
        HWND hwnd = CreateHostWindow(frame, &handler, 1, style, rect);
        PumpUntil([hwnd] { return WindowFromHandle(hwnd)->IsShownOnScreen(); });
        // Lets the events of the first showing pass, so that they do not mix with those a test
        // causes.
        PumpEvents();
        return hwnd;
    }

    // Clicks the left button at a point of the window's client area, once the pointer's moves
    // reach the window that should get the click (a newly shown window may not get them at once).
    void ClickAt(HWND hwnd, POINT point, const RecordingWindow& receiver) {
        ClientToScreen(hwnd, &point);
        wxUIActionSimulator simulator;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::size_t moves = receiver.Of(WM_MOUSEMOVE).size();
            // Moving to a nearby point first makes the second move a real one even if the pointer
            // already rests on the target; otherwise no motion would be reported.
            simulator.MouseMove(point.x + 3, point.y + 3);
            PumpEvents();
            simulator.MouseMove(point.x, point.y);
            // Waits up to 250 ms for a new move to reach the receiver. After 20 vain attempts the
            // click is made anyway, and the test's own checks decide.
            if (PumpUntil([&] { return receiver.Of(WM_MOUSEMOVE).size() > moves; }, 250)) break;
        }
        simulator.MouseClick();
    }

    bool Got(const RecordingWindow& handler, UINT msg) {
        return PumpUntil([&] { return !handler.Of(msg).empty(); });
    }

    // Handlers live as long as the fixture, so that the windows that the frame takes down with it
    // still have someone to tell.
    RecordingWindow& Handler() { return handlers_.emplace_back(); }

    wxFrame* frame = nullptr;

private:
    // A list, because windows keep the address of their handler: adding another must not move
    // those already there, as a growing vector would.
    std::list<RecordingWindow> handlers_;
};

TEST_F(BoundWindow, ChildOfABoundParentGetsAVisibleWxPeer) {
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    wxWindow* peer = WindowFromHandle(host);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(HandleFromWindow(peer), host);
    EXPECT_TRUE(peer->IsShownOnScreen());
    // RECT holds edges and wxRect a size: 220 - 20 = 200 and 180 - 30 = 150.
    EXPECT_EQ(peer->GetRect(), wxRect(20, 30, 200, 150));
    RecordingWindow& childHandler = Handler();
    HWND child = CreateHandlerWindow(&childHandler, host, 2, WS_CHILD | WS_VISIBLE, RECT{1, 2, 11, 12});
    ASSERT_NE(WindowFromHandle(child), nullptr);
    EXPECT_EQ(WindowFromHandle(child)->GetParent(), peer);
    HWND headless = CreateHandlerWindow(&childHandler, kNoWindow, 3);
    HWND underHeadless = CreateHandlerWindow(&childHandler, headless, 4, WS_CHILD);
    // A peer is made only under a parent that has one, and headless was created without any.
    EXPECT_EQ(WindowFromHandle(underHeadless), nullptr) << "no wx parent: stays headless";
    DestroyWindow(headless);
    DestroyWindow(host);
    EXPECT_FALSE(IsWindow(child));
    // The peer is gone by now; its address serves just as a key to show that the binding was
    // removed.
    EXPECT_EQ(HandleFromWindow(peer), kNoWindow);
}

TEST_F(BoundWindow, DestroyingTheWxParentDestroysTheHandles) {
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{0, 0, 50, 50});
    HWND frameHandle = HandleFromWindow(frame);
    ASSERT_TRUE(frameHandle);
    EXPECT_EQ(GetParent(host), frameHandle);
    frame->Destroy();
    // Destroying the frame is deferred, so the handles disappear during pumping rather than in the
    // call above.
    PumpUntil([&] { return !IsWindow(host); });
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(IsWindow(frameHandle));
    EXPECT_EQ(handler.Messages().back(), WM_NCDESTROY);
    // TearDown destroys the frame once more and needs a living one.
    frame = testsupport::ShowTestFrame();
}

TEST_F(BoundWindow, SyntheticClickReportsClientCoordinatesAndButtons) {
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    ClickAt(host, POINT{15, 25}, handler);
    ASSERT_TRUE(Got(handler, WM_LBUTTONUP));
    const auto down = handler.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 15);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 25);
    // The mask leaves out other state bits; among these four only the pressed button may be set.
    EXPECT_EQ(down[0].wParam & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL), MK_LBUTTON);
    EXPECT_EQ(handler.Of(WM_LBUTTONUP)[0].wParam & MK_LBUTTON, 0u) << "released: the button is up";
    POINT cursor;
    GetCursorPos(&cursor);
    // GetCursorPos answers in screen coordinates, so the clicked point has to be converted before
    // comparing.
    POINT expected{15, 25};
    ClientToScreen(host, &expected);
    EXPECT_EQ(cursor, expected);
}

TEST_F(BoundWindow, DisabledAndHiddenChildrenLetTheMouseThroughToTheirParent) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        RecordingWindow& parentHandler = Handler();
        RecordingWindow& childHandler = Handler();
        HWND parent = Host(parentHandler, RECT{10, 10, 310, 210});
        HWND child = CreateHandlerWindow(&childHandler, parent, 2, WS_CHILD | WS_VISIBLE, RECT{100, 50, 200, 150});
        PumpUntil([child] { return WindowFromHandle(child)->IsShownOnScreen(); });
        if (hide) ShowWindow(child, SW_HIDE);
        else EnableWindow(child, FALSE);
        // The point lies within the child's rectangle. If the child took the click it would report
        // (5, 6), so the coordinates below also show who received it.
        ClickAt(parent, POINT{105, 56}, parentHandler);
        ASSERT_TRUE(Got(parentHandler, WM_LBUTTONUP));
        EXPECT_TRUE(childHandler.Of(WM_LBUTTONDOWN).empty());
        const auto down = parentHandler.Of(WM_LBUTTONDOWN);
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 105) << "in the parent's client coordinates";
        EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 56);
        // Removed before the next round, which puts its windows in the same place of the same
        // frame.
        DestroyWindow(parent);
        PumpEvents();
    }
}

TEST_F(BoundWindow, ADisabledSiblingLetsTheClickThroughToTheEnabledOneUnderIt) {
    RecordingWindow& parentHandler = Handler();
    RecordingWindow& lower = Handler();
    RecordingWindow& upper = Handler();
    HWND parent = Host(parentHandler, RECT{10, 10, 310, 210});
    CreateHandlerWindow(&lower, parent, 2, WS_CHILD | WS_VISIBLE, RECT{20, 20, 120, 120});
    HWND second = CreateHandlerWindow(&upper, parent, 3, WS_CHILD | WS_VISIBLE, RECT{60, 60, 160, 160});
    PumpUntil([&] { return WindowFromHandle(second)->IsShownOnScreen(); });
    EnableWindow(second, FALSE);
    PumpEvents();
    // The point is in the parent's coordinates, but the moves are awaited at lower, the window
    // that should get the click. In lower's own coordinates 80 becomes 80 - 20 = 60.
    ClickAt(parent, POINT{80, 80}, lower);
    ASSERT_TRUE(Got(lower, WM_LBUTTONUP));
    EXPECT_TRUE(parentHandler.Of(WM_LBUTTONDOWN).empty());
    const auto down = lower.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 60) << "in the lower window's client coordinates";
}

TEST_F(BoundWindow, ZOrderDecidesWhichSiblingGetsTheClick) {
    RecordingWindow& parentHandler = Handler();
    RecordingWindow& lower = Handler();
    RecordingWindow& upper = Handler();
    HWND parent = Host(parentHandler, RECT{10, 10, 310, 210});
    HWND first = CreateHandlerWindow(&lower, parent, 2, WS_CHILD | WS_VISIBLE, RECT{20, 20, 120, 120});
    HWND second = CreateHandlerWindow(&upper, parent, 3, WS_CHILD | WS_VISIBLE, RECT{60, 60, 160, 160});
    PumpUntil([&] { return WindowFromHandle(second)->IsShownOnScreen(); });
    PumpEvents();
    ClickAt(parent, POINT{80, 80}, upper);   // where the two overlap
    ASSERT_TRUE(Got(upper, WM_LBUTTONUP)) << "the window created last is on top";
    EXPECT_TRUE(lower.Of(WM_LBUTTONDOWN).empty());
    // Raising the first window must also restack the wx peers, since the X server decides where
    // the click goes.
    SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpEvents();
    ClickAt(parent, POINT{100, 100}, lower);   // far enough from the first click not to be a double click
    ASSERT_TRUE(Got(lower, WM_LBUTTONUP));
    // Still the one press from the first click; the second went to the raised window.
    EXPECT_EQ(upper.Of(WM_LBUTTONDOWN).size(), 1u);
}

// A key press given to the simulator and the message, key code, flags and character it should
// arrive as.
struct KeyCase {
    const char* name;
    int key;            // wx key code given to the simulator
    int modifiers;
    UINT downMessage;
    WPARAM virtualKey;
    bool extended;
    WPARAM character;   // 0: no char message
};

TEST_F(BoundWindow, SyntheticKeysReportVirtualKeysAndKeyFlags) {
    const std::vector<KeyCase> cases = {
        {"letter", 'a', wxMOD_NONE, WM_KEYDOWN, 'A', false, 'a'},
        {"shifted letter", 'a', wxMOD_SHIFT, WM_KEYDOWN, 'A', false, 'A'},
        {"arrow", WXK_LEFT, wxMOD_NONE, WM_KEYDOWN, VK_LEFT, true, 0},
        {"enter", WXK_RETURN, wxMOD_NONE, WM_KEYDOWN, VK_RETURN, false, 13},
        {"function key", WXK_F5, wxMOD_NONE, WM_KEYDOWN, VK_F5, false, 0},
        {"alt letter", 'x', wxMOD_ALT, WM_SYSKEYDOWN, 'X', false, 0},
    };
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    SetFocus(host);
    // Simulated keys go to whichever window holds the keyboard focus, so typing has to wait until
    // wx reports it.
    PumpUntil([&] { return WindowFromHandle(host)->HasFocus(); });
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        handler.log.clear();
        wxUIActionSimulator simulator;
        simulator.Char(c.key, c.modifiers);
        const UINT upMessage = c.downMessage == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
        // The wait looks for the release of this very key. A modifier such as Shift sends key
        // messages of its own, and they must not end the wait.
        ASSERT_TRUE(PumpUntil([&] {
            for (const auto& r : handler.Of(upMessage))
                if (r.wParam == c.virtualKey) return true;
            return false;
        }));
        std::vector<wintest::Received> downs;
        for (const auto& r : handler.Of(c.downMessage))
            if (r.wParam == c.virtualKey) downs.push_back(r);
        ASSERT_EQ(downs.size(), 1u);
        // The high word of lParam holds the scan code in its low byte and the key flags above it;
        // the low word is the repeat count.
        const WORD high = HIWORD(static_cast<std::uintptr_t>(downs[0].lParam));
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(downs[0].lParam)), 1) << "repeat count";
        EXPECT_EQ(bool(high & KF_EXTENDED), c.extended);
        EXPECT_EQ(high & (KF_REPEAT | KF_UP), 0) << "a fresh press";
        EXPECT_EQ(bool(high & KF_ALTDOWN), c.downMessage == WM_SYSKEYDOWN);
        EXPECT_NE(high & 0xFF, 0) << "scan code";
        for (const auto& up : handler.Of(upMessage)) {
            if (up.wParam != c.virtualKey) continue;
            const WORD upHigh = HIWORD(static_cast<std::uintptr_t>(up.lParam));
            // A release carries both flags: the key was down before, and it is now going up.
            EXPECT_EQ(upHigh & (KF_REPEAT | KF_UP), KF_REPEAT | KF_UP);
            EXPECT_EQ(upHigh & 0xFF, high & 0xFF) << "same scan code up and down";
        }
        const auto chars = handler.Of(WM_CHAR);
        if (c.character) {
            ASSERT_EQ(chars.size(), 1u);
            EXPECT_EQ(chars[0].wParam, c.character);
        } else {
            EXPECT_TRUE(chars.empty());
        }
        // GetKeyState marks a pressed key with its top bit, which makes the value negative.
        EXPECT_GE(GetKeyState(static_cast<int>(c.virtualKey)), 0) << "released again";
    }
}

TEST_F(BoundWindow, WheelCarriesScreenCoordinatesAndTheDelta) {
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(WindowFromHandle(host));
    wheel.m_x = 7;
    wheel.m_y = 9;
    wheel.m_wheelRotation = -240;
    wheel.m_wheelDelta = 120;
    wheel.m_controlDown = true;
    // Handing the event straight to the peer's handler allows an exact rotation and position,
    // independent of the pointer.
    WindowFromHandle(host)->GetEventHandler()->ProcessEvent(wheel);
    const auto got = handler.Of(WM_MOUSEWHEEL);
    ASSERT_EQ(got.size(), 1u);
    // The rotation arrives whole: two notches of 120 down give -240 in one message, not two
    // messages.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), -240);
    EXPECT_EQ(LOWORD(got[0].wParam), MK_CONTROL);
    POINT screen{7, 9};
    ClientToScreen(host, &screen);
    // The event was given (7, 9) in window coordinates; wheel messages, unlike clicks, report the
    // point on the screen.
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), screen.x);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), screen.y);
}

TEST_F(BoundWindow, PaintGivesTheWxDcThroughBeginPaint) {
    RecordingWindow& handler = Handler();
    wxDC* painted = nullptr;
    RECT area;
    handler.replies[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        painted = DCFromHandle(hdc);
        area = ps.rcPaint;
        EndPaint(h, &ps);
        return 0;
    };
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    // Showing the window may have painted it already; the reset makes sure that the wait below
    // sees a new paint.
    painted = nullptr;
    RECT part{10, 10, 50, 40};
    InvalidateRect(host, &part, FALSE);
    UpdateWindow(host);
    PumpUntil([&] { return painted != nullptr; });
    ASSERT_NE(painted, nullptr);
    EXPECT_FALSE(IsRectEmpty(area));
    EXPECT_FALSE(GetUpdateRect(host, nullptr, FALSE));
    DestroyWindow(host);   // before the locals its paint handler writes to
}

TEST_F(BoundWindow, MoveResizesThePeerAndSizeIsReportedOnce) {
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    handler.log.clear();
    MoveWindow(host, 5, 6, 120, 80);
    PumpEvents();
    // A second round gives a late size event from wx the chance to show up as a duplicate WM_SIZE.
    PumpEvents();
    EXPECT_EQ(WindowFromHandle(host)->GetRect(), wxRect(5, 6, 120, 80));
    const auto sizes = handler.Of(WM_SIZE);
    // The move reaches the handle directly and again as the peer's own size event, and the handler
    // must hear of it once.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(120, 80));
    // wx resizing the window by itself is news for the handle.
    WindowFromHandle(host)->SetSize(5, 6, 90, 70);
    PumpUntil([&] { return handler.Of(WM_SIZE).size() == 2; });
    ASSERT_EQ(handler.Of(WM_SIZE).size(), 2u);
    EXPECT_EQ(handler.Of(WM_SIZE)[1].lParam, MAKELPARAM(90, 70));
    RECT rect;
    GetClientRect(host, &rect);
    EXPECT_EQ(rect, (RECT{0, 0, 90, 70}));
}

TEST_F(BoundWindow, ScrollInfoReachesTheWxScrollBar) {
    RecordingWindow& handler = Handler();
    HWND host = Host(handler, RECT{20, 30, 220, 180});
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 30;
    SetScrollInfo(host, SB_VERT, &info);
    wxWindow* peer = WindowFromHandle(host);
    // nMax is inclusive while wx counts units: 99 - 0 + 1 = 100.
    EXPECT_EQ(peer->GetScrollRange(wxVERTICAL), 100);
    EXPECT_EQ(peer->GetScrollThumb(wxVERTICAL), 10);
    EXPECT_EQ(peer->GetScrollPos(wxVERTICAL), 30);
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 42, wxVERTICAL);
    track.SetEventObject(peer);
    // A drag started on the wx side must come back as WM_VSCROLL, with the action in the low word
    // and the position in the high word.
    peer->GetEventHandler()->ProcessEvent(track);
    const auto scrolls = handler.Of(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBTRACK);
    EXPECT_EQ(HIWORD(scrolls[0].wParam), 42);
    SCROLLINFO read;
    read.fMask = SIF_TRACKPOS;
    GetScrollInfo(host, SB_VERT, &read);
    // The position under the dragged thumb is kept apart from nPos and is read with its own mask.
    EXPECT_EQ(read.nTrackPos, 42);
}

TEST_F(BoundWindow, FocusFollowsWxBothWays) {
    RecordingWindow& a = Handler();
    RecordingWindow& b = Handler();
    HWND wa = Host(a, RECT{0, 0, 50, 50});
    HWND wb = Host(b, RECT{60, 0, 110, 50});
    SetFocus(wa);
    ASSERT_TRUE(PumpUntil([&] { return WindowFromHandle(wa)->HasFocus(); }));
    // Moves the focus from the wx side this time; the handle side has to learn of it through
    // events.
    WindowFromHandle(wb)->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == wb; }));
    PumpEvents();
    ASSERT_EQ(a.Of(WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(a.Of(WM_KILLFOCUS)[0].wParam, wb.value);
    EXPECT_EQ(b.Of(WM_SETFOCUS).size(), 1u) << "told once, though both sides moved it";
}

}  // namespace

namespace {

// Runs only wx's own event handling, as the program's main loop does.
bool RunWxLoopUntil(const std::function<bool()>& condition) {
    // Needs a running event loop: the active one is used directly in each round.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Gives up after 2000 rounds. With 2 ms of sleep in each, that is at least 4 seconds for a
    // condition that never comes true.
    for (int round = 0; round < 2000 && !condition(); ++round) {
        while (loop->Pending()) loop->Dispatch();
        loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(2);
    }
    // Asked once more, so a condition met in the last round still counts.
    return condition();
}

TEST(WxLoop, DeliversWorkerPostsAndRealTimersWithoutPumping) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    // From here on wx's loop has to deliver queued messages and timers by itself; the test never
    // calls PumpMessages.
    AttachToWxLoop();
    std::thread worker([hwnd] { PostMessage(hwnd, WM_APP_OPEN_PROJECT, 0, 0); });
    worker.join();
    EXPECT_TRUE(RunWxLoopUntil([&] { return !handler.Of(WM_APP_OPEN_PROJECT).empty(); }));
    EXPECT_TRUE(handler.Of(WM_APP_OPEN_PROJECT)[0].onUserInterfaceThread);
    SetTimer(hwnd, 29, 20);
    // Waiting for two ticks shows that the timer repeats and did not merely fire once.
    EXPECT_TRUE(RunWxLoopUntil([&] { return handler.Of(WM_TIMER).size() >= 2; }));
    KillTimer(hwnd, 29);
    // Undone at the end, so that later tests pump for themselves again.
    DetachFromWxLoop();
    DestroyWindow(hwnd);
}

}  // namespace

namespace {

// The real box's buttons speak the program's language, whatever the toolkit's locale.
TEST(RealMessageBox, ButtonsCarryTheProgramsLabels) {
    const struct {
        UINT type;
        // A null label means that the button is not checked for this type of box.
        const wchar_t *yes, *no, *ok, *cancel;
    } cases[] = {
        {MB_OK, nullptr, nullptr, L"ОК", nullptr},
        {MB_OKCANCEL, nullptr, nullptr, L"ОК", L"Отмена"},
        {MB_YESNO, L"Да", L"Нет", nullptr, nullptr},
        {MB_YESNOCANCEL, L"Да", L"Нет", nullptr, L"Отмена"},
        {MB_RETRYCANCEL, nullptr, nullptr, L"Повторить", L"Отмена"},
        {MB_ABORTRETRYIGNORE, L"Прервать", L"Повторить", nullptr, L"Пропустить"},
    };
    auto expect = [](const wxString& shown, const wchar_t* wanted, UINT type) {
        if (wanted) {
            EXPECT_EQ(shown.ToStdWstring(), wanted) << type;
        }
    };
    for (const auto& c : cases) {
        wxMessageDialog dialog(nullptr, "text", "caption");
        // The dialog is never shown; the labels are set and read back on the object. A box of
        // three choices uses the yes, no and cancel buttons, so for MB_ABORTRETRYIGNORE they carry
        // abort, retry and ignore.
        LabelMessageBoxButtons(dialog, c.type);
        expect(dialog.GetYesLabel(), c.yes, c.type);
        expect(dialog.GetNoLabel(), c.no, c.type);
        expect(dialog.GetOKLabel(), c.ok, c.type);
        expect(dialog.GetCancelLabel(), c.cancel, c.type);
    }
}

}  // namespace
