// Headless windows: handles, the window tree, z-order, geometry, window words and painting.
#include "platform/win/Messages.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>

#include <set>

using namespace win;
using wintest::RecordingWindow;

namespace {

// Checks the window layer with no toolkit window behind it: handle lifetime, creation and
// destruction messages, the parent tree, z-order, geometry, state, window words, painting and
// scroll bars. Tests build small trees, often through Child, which makes a visible child window,
// then change them and compare both the queried state and the messages the handler logged.
// Handlers are passed in by pointer, so they have to outlive their windows. Most tests end by
// destroying the topmost window, which takes its children along.
HWND Child(RecordingWindow& handler, HWND parent, UINT id = 0, const RECT& rect = {}) {
    return CreateHandlerWindow(&handler, parent, id, WS_CHILD | WS_VISIBLE, rect);
}

TEST(Handles, AreNeverReusedAndFit32Bits) {
    RecordingWindow handler;
    std::set<std::uint32_t> seen;
    std::vector<HWND> living, dead;
    for (int i = 0; i < 400; ++i) {
        HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
        ASSERT_TRUE(hwnd);
        // insert reports false for a value already in the set, so one repeated handle among the
        // 400 is enough to fail.
        EXPECT_TRUE(seen.insert(hwnd.value).second) << "handle " << hwnd.value << " given twice";
        // A handle must survive the trip through its 32-bit integer form unchanged.
        EXPECT_EQ(HWND::FromI4(hwnd.ToI4()), hwnd);
        // HWND_BOTTOM is a position marker for SetWindowPos; a window with the same value could
        // not be told from it.
        EXPECT_NE(hwnd, HWND_BOTTOM);
        // Destroying every other window frees slots that a reusing table would hand out again.
        if (i % 2) {
            DestroyWindow(hwnd);
            dead.push_back(hwnd);
        } else {
            living.push_back(hwnd);
        }
    }
    // Checked after the last creation, so a dead handle that a later window had revived would show
    // up here.
    for (HWND hwnd : dead) EXPECT_FALSE(IsWindow(hwnd));
    for (HWND hwnd : living) EXPECT_TRUE(IsWindow(hwnd));
    for (HWND hwnd : living) DestroyWindow(hwnd);
}

TEST(Handles, DeadAndUnknownHandlesAnswerNothing) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 7);
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(HWND(12345)));
    // Sending to a dead window simply answers 0, while posting and destroying report failure.
    EXPECT_EQ(SendMessage(hwnd, WM_USER), 0);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER));
    EXPECT_EQ(GetDlgCtrlID(hwnd), 0u);
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST(Creation, SendsItsMessagesAndCanBeRefused) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 5, WS_VISIBLE, RECT{1, 2, 31, 42});
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(handler.Messages(),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    // WM_SIZE carries width and height, not the corner: 31 - 1 = 30 and 42 - 2 = 40.
    EXPECT_EQ(handler.Of(WM_SIZE)[0].lParam, MAKELPARAM(30, 40));
    DestroyWindow(hwnd);

    RecordingWindow refusing;
    // Returning -1 from WM_CREATE refuses the window, and the caller gets a null handle.
    refusing.replies[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    HWND refused = CreateHandlerWindow(&refusing, kNoWindow, 5);
    EXPECT_FALSE(refused);
    // The refused window still gets its final message, so a handler that frees itself at
    // WM_NCDESTROY is cleaned up on this path too.
    EXPECT_EQ(refusing.Messages().back(), WM_NCDESTROY);
}

// Keeps the creation parameter in the window word at offset 0 and returns it for WM_USER, so a
// test can read through a message what the window stored.
LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        // The structure is only valid during the message, so the pointer inside it is taken out at
        // once.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    if (msg == WM_USER) return GetWindowLongPtr(hwnd, 0);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(Creation, RegisteredClassGetsItsWindowWordAndCreateParams) {
    EXPECT_TRUE(RegisterClass(WNDCLASS{L"WordsTest", CountingProc, 4, CS_DBLCLKS}));
    // Registering the same class a second time also reports success.
    EXPECT_TRUE(RegisterClass(WNDCLASS{L"WordsTest", CountingProc, 4, CS_DBLCLKS}));
    int data = 0;
    HWND hwnd = CreateWindowEx(0, L"WordsTest", L"title", WS_CHILD, 0, 0, 10, 10, kNoWindow, 3, &data);
    ASSERT_TRUE(hwnd);
    // The address passed as the last creation argument has gone through WM_CREATE into the window
    // word and comes back here unchanged.
    EXPECT_EQ(SendMessage(hwnd, WM_USER), reinterpret_cast<LRESULT>(&data));
    EXPECT_EQ(GetClassName(hwnd), L"WordsTest");
    EXPECT_EQ(GetWindowText(hwnd), L"title");
    EXPECT_EQ(GetWindowLongPtr(hwnd, 8), 0) << "beyond the class's words";
    EXPECT_FALSE(CreateWindowEx(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, kNoWindow, 0));
    DestroyWindow(hwnd);
}

TEST(Destruction, ChildrenGoFirstAndTheirHandlesDie) {
    std::vector<std::pair<HWND, UINT>> order;
    struct Logger : MessageHandler {
        std::vector<std::pair<HWND, UINT>>* order;
        LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) override {
            if (m == WM_DESTROY || m == WM_NCDESTROY) order->push_back({h, m});
            return DefWindowProc(h, m, w, l);
        }
    } logger;
    // One logger serves the three windows, so their messages land in a single list and the order
    // between windows can be compared.
    logger.order = &order;
    HWND parent = CreateHandlerWindow(&logger, kNoWindow, 0);
    HWND child = CreateHandlerWindow(&logger, parent, 1, WS_CHILD);
    HWND grandChild = CreateHandlerWindow(&logger, child, 2, WS_CHILD);
    DestroyWindow(parent);
    // Destruction works from the deepest window upwards, and a window finishes both of its
    // messages before its parent gets the first. A parent's WM_DESTROY handler can therefore no
    // longer use its children.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{grandChild, WM_DESTROY}, {grandChild, WM_NCDESTROY},
                                                         {child, WM_DESTROY}, {child, WM_NCDESTROY},
                                                         {parent, WM_DESTROY}, {parent, WM_NCDESTROY}}));
    for (HWND h : {parent, child, grandChild}) EXPECT_FALSE(IsWindow(h));
}

// A handler deleted at WM_NCDESTROY, as a page frame's is: whatever reaches it afterwards would
// run on freed memory. The focus and the capture leave the tree before its destruction begins.
TEST(Destruction, NothingReachesAWindowAfterItsFinalMessage) {
    struct SelfDeleting : MessageHandler {
        std::vector<std::pair<HWND, UINT>>* log;
        LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) override {
            // The log lives outside the handler because it is read after the handler has deleted
            // itself.
            log->push_back({h, m});
            if (m == WM_NCDESTROY) {
                // Nothing may touch a member after this line, and the default handling is skipped
                // by returning at once.
                delete this;
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        }
    };
    // Covers the focus on the window being destroyed and on one of its children, which is reached
    // only while the tree is taken down.
    for (const bool focusOnChild : {false, true}) {
        std::vector<std::pair<HWND, UINT>> log;
        auto* parentHandler = new SelfDeleting;
        auto* childHandler = new SelfDeleting;
        // Both handlers share one log, which shows the order across parent and child.
        parentHandler->log = childHandler->log = &log;
        const HWND parent = CreateHandlerWindow(parentHandler, kNoWindow, 0, WS_VISIBLE);
        const HWND child = CreateHandlerWindow(childHandler, parent, 1, WS_CHILD | WS_VISIBLE);
        const HWND focused = focusOnChild ? child : parent;
        SetFocus(focused);
        SetCapture(focused);
        // Drops the creation and focus messages, so that the first entry belongs to the
        // destruction.
        log.clear();
        DestroyWindow(parent);
        EXPECT_FALSE(GetFocus());
        EXPECT_FALSE(GetCapture());
        std::set<HWND> finished;
        for (const auto& [hwnd, msg] : log) {
            EXPECT_FALSE(finished.count(hwnd)) << "message " << msg << " after WM_NCDESTROY, focus on child " << focusOnChild;
            // Inserted after the check, so WM_NCDESTROY itself passes and any later message to the
            // same window fails.
            if (msg == WM_NCDESTROY) finished.insert(hwnd);
        }
        // The loss of focus is announced before the first destruction message, while the handlers
        // are still alive to receive it.
        EXPECT_EQ(log.front(), std::make_pair(focused, UINT(WM_KILLFOCUS))) << focusOnChild;
    }
}

TEST(Destruction, WmCloseByDefaultDestroys) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    SendMessage(hwnd, WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(Tree, ParentChildIdAndLookup) {
    RecordingWindow handler;
    HWND parent = CreateHandlerWindow(&handler, kNoWindow, 0);
    HWND a = Child(handler, parent, 34000);
    HWND b = Child(handler, parent, 34001);
    EXPECT_EQ(GetParent(a), parent);
    EXPECT_EQ(GetDlgCtrlID(b), 34001u);
    EXPECT_EQ(GetDlgItem(parent, 34000), a);
    EXPECT_FALSE(GetDlgItem(parent, 1));
    RecordingWindow other;
    HWND newParent = CreateHandlerWindow(&other, kNoWindow, 0);
    // SetParent returns the previous parent, as the tests for focus and window words also expect
    // of their setters.
    EXPECT_EQ(SetParent(a, newParent), parent);
    EXPECT_EQ(GetChildren(parent), std::vector<HWND>{b});
    EXPECT_EQ(GetChildren(newParent), std::vector<HWND>{a});
    // Here a is already a child of newParent, so the move would close a loop in the tree; it is
    // refused.
    EXPECT_FALSE(SetParent(newParent, a)) << "a window cannot go under its own child";
    DestroyWindow(parent);
    DestroyWindow(newParent);
}

// Z-order: each case moves one window and expects the children top first.
struct ZOrderCase {
    const char* name;
    // A value of -1 moves nothing and checks the order that creation left.
    int moved;        // index into the created windows a, b, c (created in that order)
    int insertAfter;  // -1 HWND_TOP, -2 HWND_BOTTOM, else an index
    std::vector<int> expected;
};

TEST(ZOrder, MovesWithinTheParent) {
    const std::vector<ZOrderCase> cases = {
        {"new windows start on top", -1, 0, {2, 1, 0}},
        {"bottom to top", 0, -1, {0, 2, 1}},
        {"top to bottom", 2, -2, {1, 0, 2}},
        {"below a sibling", 2, 0, {1, 0, 2}},
        {"below the one it is under already", 1, 2, {2, 1, 0}},
    };
    for (const ZOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow handler;
        HWND parent = CreateHandlerWindow(&handler, kNoWindow, 0);
        // A braced list is evaluated from left to right, so the windows are surely created in the
        // order a, b, c. Each new one goes on top, which reads as {2, 1, 0} from the top.
        std::vector<HWND> w = {Child(handler, parent, 1), Child(handler, parent, 2), Child(handler, parent, 3)};
        if (c.moved >= 0) {
            // Inserting after a sibling means directly below it: moving 2 after 0 turns {2, 1, 0}
            // into {1, 0, 2}.
            HWND after = c.insertAfter == -1 ? HWND_TOP : c.insertAfter == -2 ? HWND_BOTTOM : w[c.insertAfter];
            // The two flags keep position and size, so the four zeros are ignored.
            EXPECT_TRUE(SetWindowPos(w[c.moved], after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        }
        std::vector<HWND> expected;
        for (int i : c.expected) expected.push_back(w[i]);
        EXPECT_EQ(GetChildren(parent), expected);
        // GW_CHILD gives the topmost child, and GW_HWNDNEXT goes down from there until it returns
        // a null handle below the last one.
        EXPECT_EQ(GetWindow(parent, GW_CHILD), expected.front());
        EXPECT_EQ(GetWindow(expected.front(), GW_HWNDNEXT), expected[1]);
        EXPECT_EQ(GetWindow(expected[1], GW_HWNDPREV), expected.front());
        EXPECT_EQ(GetWindow(expected[1], GW_HWNDLAST), expected.back());
        EXPECT_FALSE(GetWindow(expected.back(), GW_HWNDNEXT));
        DestroyWindow(parent);
    }
}

TEST(ZOrder, BringToTopAndForeignInsertAfter) {
    RecordingWindow handler;
    HWND parent = CreateHandlerWindow(&handler, kNoWindow, 0);
    HWND a = Child(handler, parent, 1);
    HWND b = Child(handler, parent, 2);
    BringWindowToTop(a);
    EXPECT_EQ(GetChildren(parent), (std::vector<HWND>{a, b}));
    // A top-level window is no sibling of b, so it cannot serve as a position; the call fails and
    // must leave the order alone.
    HWND stranger = CreateHandlerWindow(&handler, kNoWindow, 0);
    EXPECT_FALSE(SetWindowPos(b, stranger, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetChildren(parent), (std::vector<HWND>{a, b}));
    DestroyWindow(parent);
    DestroyWindow(stranger);
}

// The expected rectangle is in the parent's client coordinates; the test moves it to the screen
// itself.
struct MoveCase {
    int x, y, cx, cy;
    RECT expected;
};

TEST(Geometry, MoveClampsNegativeSizesAndReportsScreenRects) {
    RecordingWindow handler;
    HWND top = CreateHandlerWindow(&handler, kNoWindow, 0, 0, RECT{100, 50, 500, 450});
    HWND child = Child(handler, top, 1, RECT{10, 20, 110, 70});
    // A negative size counts as 0 and leaves the position alone: x 5 with width -30 gives left 5
    // and right 5.
    const std::vector<MoveCase> cases = {
        {5, 6, 30, 40, RECT{5, 6, 35, 46}},
        {5, 6, -30, 40, RECT{5, 6, 5, 46}},
        {-5, -6, 30, -1, RECT{-5, -6, 25, -6}},
    };
    for (const MoveCase& c : cases) {
        MoveWindow(child, c.x, c.y, c.cx, c.cy);
        RECT rect;
        GetWindowRect(child, &rect);
        RECT expected = c.expected;
        // GetWindowRect answers in screen coordinates, and the parent's corner lies at (100, 50).
        OffsetRect(&expected, 100, 50);
        EXPECT_EQ(rect, expected);
        GetClientRect(child, &rect);
        // The client rectangle starts at its own origin, so only the size is left to compare.
        EXPECT_EQ(rect, (RECT{0, 0, c.expected.Width(), c.expected.Height()}));
    }
    POINT point{3, 4};
    ClientToScreen(child, &point);
    // The last case left the child at (-5, -6) in its parent, so the point becomes (98, 48) on the
    // screen.
    EXPECT_EQ(point, (POINT{100 - 5 + 3, 50 - 6 + 4}));
    ScreenToClient(child, &point);
    EXPECT_EQ(point, (POINT{3, 4}));
    DestroyWindow(top);
}

TEST(Geometry, MoveSendsSizeOnlyWhenTheSizeChanges) {
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0, 0, RECT{0, 0, 10, 10});
    handler.log.clear();
    MoveWindow(hwnd, 5, 5, 10, 10);
    MoveWindow(hwnd, 5, 5, 20, 30);
    // The first move changes only the position and the second only the size, so each sends one
    // message, not a pair.
    EXPECT_EQ(handler.Messages(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    EXPECT_EQ(handler.log.back().lParam, MAKELPARAM(20, 30));
    DestroyWindow(hwnd);
}

TEST(State, EnableAndShowReportThePreviousStateAndInherit) {
    RecordingWindow handler;
    HWND parent = CreateHandlerWindow(&handler, kNoWindow, 0, WS_VISIBLE);
    HWND child = Child(handler, parent, 1);
    EXPECT_TRUE(IsWindowEnabled(child));
    // The return value tells whether the window was disabled before: false for the first call,
    // true for the second.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(GetWindowLongPtr(child, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowVisible(child));
    // ShowWindow likewise returns whether the window was visible before the call.
    EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child)) << "a hidden parent hides its children";
    EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    const auto enables = handler.Of(WM_ENABLE);
    // Three calls but two messages: disabling a window that is already disabled changes nothing
    // and announces nothing.
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].wParam, 0u);
    EXPECT_EQ(enables[1].wParam, 1u);
    DestroyWindow(parent);
}

// Two overlapping children, the upper one created last, and a grandchild inside the lower one.
TEST(State, TheMouseGoesToTheTopmostEnabledVisibleWindowUnderThePoint) {
    RecordingWindow handler;
    const struct {
        const char* what;
        bool upperDisabled;
        bool upperHidden;
        bool innerDisabled;
        POINT at;
        int expected;   // 0 parent, 1 lower, 2 upper, 3 inner
    } cases[] = {
        {"the upper sibling", false, false, false, {70, 70}, 2},
        {"through a disabled sibling", true, false, false, {70, 70}, 3},
        {"through a hidden sibling", false, true, false, {70, 70}, 3},
        {"through a disabled grandchild", true, false, true, {70, 70}, 1},
        {"outside every child", true, false, false, {190, 190}, 0},
    };
    for (const auto& c : cases) {
        HWND parent = CreateHandlerWindow(&handler, kNoWindow, 0, WS_VISIBLE, RECT{0, 0, 200, 200});
        HWND lower = Child(handler, parent, 1, RECT{10, 10, 110, 110});
        // Placed relative to lower, so in the parent it covers 60 to 100 in both directions. The
        // point (70, 70) therefore lies in lower, inner and upper at once.
        HWND inner = Child(handler, lower, 2, RECT{50, 50, 90, 90});
        HWND upper = Child(handler, parent, 3, RECT{40, 40, 140, 140});
        EnableWindow(upper, !c.upperDisabled);
        if (c.upperHidden) ShowWindow(upper, SW_HIDE);
        EnableWindow(inner, !c.innerDisabled);
        // Listed in the order of the case's expected index. Taking upper out of play uncovers
        // inner, and disabling inner as well leaves lower.
        const HWND windows[] = {parent, lower, upper, inner};
        EXPECT_EQ(MouseWindowFromPoint(parent, c.at), windows[c.expected]) << c.what;
        DestroyWindow(parent);
    }
}

TEST(State, FocusAndCaptureMoveWithTheirMessages) {
    RecordingWindow a, b;
    HWND wa = CreateHandlerWindow(&a, kNoWindow, 0);
    HWND wb = CreateHandlerWindow(&b, kNoWindow, 0);
    SetFocus(wa);
    EXPECT_EQ(SetFocus(wb), wa);
    EXPECT_EQ(GetFocus(), wb);
    ASSERT_EQ(a.Of(WM_KILLFOCUS).size(), 1u);
    // Each focus message names the other window: the loser learns who gets the focus, the winner
    // who had it.
    EXPECT_EQ(a.Of(WM_KILLFOCUS)[0].wParam, wb.value);
    EXPECT_EQ(b.Of(WM_SETFOCUS)[0].wParam, wa.value);
    SetCapture(wa);
    EXPECT_EQ(GetCapture(), wa);
    // The capture belongs to wa, so the death of the focused window must not disturb it; the
    // single WM_CAPTURECHANGED comes from ReleaseCapture.
    DestroyWindow(wb);
    EXPECT_FALSE(GetFocus()) << "the focus goes with its window";
    ReleaseCapture();
    EXPECT_FALSE(GetCapture());
    EXPECT_EQ(a.Of(WM_CAPTURECHANGED).size(), 1u);
    DestroyWindow(wa);
}

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The procedure that SubclassProc passes other messages on to. A plain function pointer carries no
// state of its own, so this has to be a global.
WNDPROC g_before = nullptr;
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) return 42;
    return CallWindowProc(g_before, hwnd, msg, wParam, lParam);
}

TEST(Words, SubclassingAHandlerWindowKeepsTheHandlerBehind) {
    RecordingWindow handler;
    handler.replies[WM_USER + 1] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 7; };
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    g_before = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(SendMessage(hwnd, WM_USER), 42);
    // WM_USER + 1 is not handled by SubclassProc and has to travel through the former procedure to
    // the handler's reply.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1), 7);
    // Setting a word returns its former value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), 99);
    DestroyWindow(hwnd);
}

TEST(Words, StyleChangeIsAnnouncedWithOldAndNew) {
    RecordingWindow handler;
    std::vector<STYLESTRUCT> seen;
    handler.replies[WM_STYLECHANGED] = [&](HWND, WPARAM w, LPARAM l) -> LRESULT {
        // The structure is read through a pointer during the message, so it is copied here. The
        // index in wParam keeps out changes of other words.
        if (w == static_cast<WPARAM>(GWL_STYLE)) seen.push_back(*reinterpret_cast<STYLESTRUCT*>(l));
        return 0;
    };
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0, WS_CHILD);
    EXPECT_EQ(SetWindowLongPtr(hwnd, GWL_STYLE, WS_CHILD | WS_DISABLED), static_cast<LONG_PTR>(WS_CHILD));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].styleOld, WS_CHILD);
    EXPECT_EQ(seen[0].styleNew, WS_CHILD | WS_DISABLED);
    // Writing the style bit directly has the same effect on the state as calling EnableWindow.
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    DestroyWindow(hwnd);
}

TEST(Painting, HeadlessInvalidationPaintsOnUpdate) {
    RecordingWindow handler;
    int paints = 0;
    handler.replies[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        // Without a device BeginPaint returns a null handle, yet it still fills in the area to
        // paint.
        EXPECT_FALSE(BeginPaint(h, &ps)) << "no wx paint: nothing to draw on";
        EXPECT_EQ(ps.rcPaint, (RECT{0, 0, 20, 10}));
        EndPaint(h, &ps);
        ++paints;
        return 0;
    };
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0, 0, RECT{0, 0, 50, 50});
    RECT rect{0, 0, 20, 10};
    InvalidateRect(hwnd, &rect, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update, rect);
    UpdateWindow(hwnd);
    // The first update has painted and thereby cleared the invalid area, so the second finds
    // nothing to do and paints stays at 1.
    UpdateWindow(hwnd);
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    DestroyWindow(hwnd);
}

struct ScrollCase {
    const char* name;
    int min, max;
    UINT page;
    int pos;
    int expectedPos;
    bool shown;
};

TEST(ScrollBars, PositionStaysInRangeAndBarShowsWhenNeeded) {
    // The highest position is max - page + 1, here 99 - 10 + 1 = 90, so 95 is pulled back to 90.
    // Without a page it is max itself. With 0 to 9 and a page of 10 it is 0, and the bar
    // disappears.
    const std::vector<ScrollCase> cases = {
        {"inside", 0, 99, 10, 50, 50, true},
        {"past the last page", 0, 99, 10, 95, 90, true},
        {"below the start", 10, 99, 10, 3, 10, true},
        {"no page: up to max", 0, 99, 0, 120, 99, true},
        {"everything fits", 0, 9, 10, 5, 0, false},
    };
    RecordingWindow handler;
    HWND hwnd = CreateHandlerWindow(&handler, kNoWindow, 0);
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = c.min;
        info.nMax = c.max;
        info.nPage = c.page;
        info.nPos = c.pos;
        // The call returns the position after clamping, not the one asked for.
        EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &info), c.expectedPos);
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), c.expectedPos);
        // Whether the bar is shown can be read from the window's style bit.
        EXPECT_EQ(bool(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VSCROLL), c.shown);
    }
    SCROLLINFO read;
    read.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(hwnd, SB_VERT, &read));
    // The same window went through the cases in turn, so these are the values of the last one.
    EXPECT_EQ(read.nMax, 9);
    EXPECT_EQ(read.nPage, 10u);
    // SB_CTL means a scroll bar control, not one of the window's own bars, so there is nothing to
    // report.
    EXPECT_FALSE(GetScrollInfo(hwnd, SB_CTL, &read));
    DestroyWindow(hwnd);
}

TEST(Rects, EdgesAreExclusive) {
    const RECT r{0, 0, 10, 10};
    EXPECT_TRUE(PtInRect(r, POINT{0, 0}));
    // Right and bottom edges lie outside: x 10 is no longer in a rectangle from 0 to 10.
    EXPECT_FALSE(PtInRect(r, POINT{10, 5}));
    RECT out;
    // The two rectangles touch at x 10 but share no point, so the intersection fails and leaves an
    // empty result.
    EXPECT_FALSE(IntersectRect(&out, r, RECT{10, 0, 20, 10}));
    EXPECT_TRUE(IsRectEmpty(out));
    EXPECT_TRUE(UnionRect(&out, r, RECT{5, 5, 20, 30}));
    EXPECT_EQ(out, (RECT{0, 0, 20, 30}));
    // An empty rectangle adds nothing, so the union is just the other one.
    EXPECT_TRUE(UnionRect(&out, RECT{}, r));
    EXPECT_EQ(out, r);
}

}  // namespace
