// Handles bound to wx windows: the peers, the HostWindow's event translation, DCs and the loop.
#include "platform/win/WxBinding.h"

#include "platform/win/InputTranslation.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace win {
namespace {

using detail::Find;
using detail::Window;

// wx windows with a handle. User-interface thread only, like the windows themselves.
std::unordered_map<const wxWindow*, HWND>& Bindings() {
    // A function-local static is built on first use, so no start-up order matters. The keys are
    // raw addresses: an entry has to go before its window's memory can be reused, or a later
    // window at that address would inherit a dead handle. That is why Detach, HandleWindowGone and
    // ~HostWindow all erase, and erasing twice is harmless.
    static std::unordered_map<const wxWindow*, HWND> bindings;
    return bindings;
}

// Top-level windows are measured on the screen, the others in their parent, which matches
// Window::rect. The right and bottom edges are exclusive: x 10 with width 30 gives left 10, right
// 40.
RECT RectOf(const wxWindow& window) {
    const wxRect r = window.IsTopLevel() ? window.GetScreenRect() : window.GetRect();
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// A HostWindow's scroll bars put its drawing area in a window of its own, which Raise restacks
// only inside the HostWindow. Taking the window out of its parent and putting it back makes it
// the newest, topmost child instead; the parking place is a hidden sibling for the moment.
void RaiseInOrder(wxWindow* parent, const std::vector<wxWindow*>& bottomFirst) {
    // The parking window is destroyed at the end of this function and wx destroys children with
    // their parent, so each window must be moved back out before then; the loop does both moves in
    // one pass.
    wxWindow parking(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
    parking.Hide();
    // Each pass puts its window above those handled before, so for bottomFirst {C, B, A} the last
    // one, A, ends on top.
    for (wxWindow* window : bottomFirst) {
        if (!dynamic_cast<HostWindow*>(window)) {
            window->Raise();
            continue;
        }
        window->Reparent(&parking);
        window->Reparent(parent);
    }
}

// Bridges a handle's record to its wx window. An owned window is a HostWindow made by CreateChild
// and dies with the handle; any other was bound by BindWindow and outlives it. The pointer turns
// null as soon as either side has gone, so each call tests it first and then does nothing or
// returns zeros.
class WxPeer : public detail::WindowPeer {
public:
    WxPeer(wxWindow* window, bool owned) : window_(window), owned_(owned) {}

    wxWindow* Window() const { return window_; }
    // wx destroyed the window on its own; the handle follows without touching it again.
    void WindowGone() { window_ = nullptr; }

    void Move(const RECT& r) override {
        // wx normally reads -1 as "leave this value alone"; the flag makes it a real coordinate,
        // so a window can be placed at x = -1.
        if (window_) window_->SetSize(r.left, r.top, r.Width(), r.Height(), wxSIZE_ALLOW_MINUS_ONE);
    }

    void Show(int command) override {
        if (!window_) return;
        auto* top = dynamic_cast<wxTopLevelWindow*>(window_);
        // Only a top-level window can be maximized, iconized or restored; for a child the cast
        // gives null and just the show or hide below applies.
        if (top && command == SW_SHOWMAXIMIZED) top->Maximize();
        else if (top && (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)) top->Iconize();
        else if (top && (command == SW_RESTORE || command == SW_SHOWNORMAL)) top->Restore();
        window_->Show(command != SW_HIDE);
    }

    // Our own windows stay enabled for wx, so that their mouse input can be passed on to the parent.
    void Enable(bool enable) override {
        if (window_ && !owned_) window_->Enable(enable);
    }

    void SetText(const std::wstring& text) override {
        if (window_) window_->SetLabel(wxString(text));
    }

    void Refresh(const RECT* rect, bool erase) override {
        if (!window_) return;
        // A null rectangle means the whole window.
        if (!rect) return window_->Refresh(erase);
        const wxRect area(rect->left, rect->top, rect->Width(), rect->Height());
        window_->Refresh(erase, &area);
    }

    void Update() override {
        if (window_) window_->Update();
    }
    void SetFocus() override {
        if (window_) window_->SetFocus();
    }

    void Capture(bool capture) override {
        if (!window_) return;
        // The HasCapture tests keep wx's captures and releases paired: a repeated capture would
        // stack up, and releasing without holding it is an error in wx.
        if (capture && !window_->HasCapture()) window_->CaptureMouse();
        if (!capture && window_->HasCapture()) window_->ReleaseMouse();
    }

    void SetCursor(HCURSOR cursor) override {
        if (window_) window_->SetCursor(detail::CursorFor(cursor));
    }

    POINT ClientOrigin() const override {
        const wxPoint p = window_ ? window_->ClientToScreen(wxPoint(0, 0)) : wxPoint();
        return POINT{p.x, p.y};
    }

    SIZE ClientSize() const override {
        const wxSize s = window_ ? window_->GetClientSize() : wxSize();
        return SIZE{s.x, s.y};
    }

    void SetScrollBar(int bar, const SCROLLINFO& info, bool shown, bool redraw) override {
        if (!window_) return;
        const int orient = bar == SB_HORZ ? wxHORIZONTAL : wxVERTICAL;
        // A window created without the scroll style for this direction has no bar to set.
        if (!window_->HasFlag(bar == SB_HORZ ? wxHSCROLL : wxVSCROLL)) return;
        // A range of 0 is how wx takes a scroll bar away.
        if (!shown) return window_->SetScrollbar(orient, 0, 0, 0, redraw);
        // Win32 ranges include both ends and may start anywhere, while wx counts from 0. With nMin
        // 10, nMax 109, nPage 20 and nPos 30, wx gets position 20, thumb 20 and range 100.
        // OnScroll adds nMin back on the way in.
        const int range = info.nMax - info.nMin + 1;
        const int thumb = std::max(1, static_cast<int>(info.nPage));
        // The range is kept above the thumb even when one page covers everything: 0 to 9 with
        // nPage 10 has a range of 10 but is passed as 11, so a bar that was asked for still has a
        // step to scroll.
        window_->SetScrollbar(orient, info.nPos - info.nMin, thumb, std::max(range, thumb + 1), redraw);
    }

    void Restack(const std::vector<WindowPeer*>& topFirst) override {
        if (!window_) return;
        std::vector<wxWindow*> bottomFirst;
        // Reversed because RaiseInOrder lifts windows one after another, starting with the lowest.
        // Peers whose wx window has gone are left out. The cast relies on the list holding WxPeer
        // objects only.
        for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it)
            if (wxWindow* w = static_cast<WxPeer*>(*it)->window_) bottomFirst.push_back(w);
        RaiseInOrder(window_, bottomFirst);
    }

    void Reparent(WindowPeer* newParent) override {
        auto* parent = static_cast<WxPeer*>(newParent);
        // Without a new parent window the wx window stays under its present one.
        if (window_ && parent && parent->window_) window_->Reparent(parent->window_);
    }

    std::unique_ptr<WindowPeer> CreateChild(HWND child, const RECT& rect, DWORD style, bool scrollBars) override {
        if (!window_) return nullptr;
        // The wx parent owns the new HostWindow and the peer keeps a plain pointer to it. Passing
        // true marks it for destruction in Detach, which also relies on owned windows being
        // HostWindows for its cast.
        return std::make_unique<WxPeer>(new HostWindow(window_, child, rect, style, scrollBars), true);
    }

    void Detach() override {
        if (!window_) return;
        Bindings().erase(window_);
        if (owned_) {
            // Forgetting the handle comes before Destroy, since ~HostWindow would otherwise find
            // the handle and start destroying it a second time.
            static_cast<HostWindow*>(window_)->ForgetHandle();
            window_->Destroy();
        }
        window_ = nullptr;
    }

private:
    wxWindow* window_;
    bool owned_;
};

// Null covers both a dead handle and a live headless one.
WxPeer* PeerOf(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? static_cast<WxPeer*>(window->peer.get()) : nullptr;
}

// wx destroyed a bound window: the handle goes too, leaving the window alone.
void HandleWindowGone(HWND hwnd) {
    // The peer must lose its window before DestroyWindow runs. Whatever the destruction then asks
    // of the peer does nothing, and Detach returns at once instead of destroying a wx window that
    // is already on its way out.
    if (WxPeer* peer = PeerOf(hwnd)) {
        Bindings().erase(peer->Window());
        peer->WindowGone();
    }
    DestroyWindow(hwnd);
}

// The window that gets the mouse: a disabled window passes it on to the topmost enabled window
// under the point within its nearest enabled ancestor.
HWND MouseTarget(HWND hwnd, POINT* point) {
    HWND target = hwnd;
    // An enabled window keeps its own input and its point is left untouched. Otherwise the search
    // climbs to the first enabled ancestor and looks down again from there; with no such ancestor
    // the result is kNoWindow and the callers drop the event.
    if (!IsWindowEnabled(hwnd)) {
        HWND ancestor = GetParent(hwnd);
        while (ancestor && !IsWindowEnabled(ancestor)) ancestor = GetParent(ancestor);
        POINT screen = *point;
        ClientToScreen(hwnd, &screen);
        target = ancestor ? MouseWindowFromPoint(ancestor, screen) : kNoWindow;
    }
    if (target && target != hwnd) {
        // The point is converted in place by way of the screen. If the disabled window sits at
        // (50, 20) in the client area of the target, (5, 5) becomes (55, 25).
        ClientToScreen(hwnd, point);
        ScreenToClient(target, point);
    }
    return target;
}

// Callers run this before sending the message, so that a procedure asking for key state or cursor
// position sees what the event reported. Taking the modifiers from the mouse event also corrects
// keys that changed while another window had the keyboard.
void NoteMouseState(const wxMouseEvent& event, POINT screen, HWND target) {
    detail::SetKeyDown(VK_LBUTTON, event.LeftIsDown());
    detail::SetKeyDown(VK_RBUTTON, event.RightIsDown());
    detail::SetKeyDown(VK_MBUTTON, event.MiddleIsDown());
    detail::SetKeyDown(VK_SHIFT, event.ShiftDown());
    detail::SetKeyDown(VK_CONTROL, event.ControlDown());
    detail::SetKeyDown(VK_MENU, event.AltDown());
    detail::SetCursorPos(screen);
    detail::SetHoverWindow(target);
}

// Iconized is tested first, so it wins over maximized. A window that is not top-level reports
// SIZE_RESTORED.
WPARAM SizeType(const wxWindow& window) {
    auto* top = dynamic_cast<const wxTopLevelWindow*>(&window);
    if (top && top->IsIconized()) return SIZE_MINIMIZED;
    if (top && top->IsMaximized()) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// wx moved or resized a bound window: the handle learns it, unless it asked for it itself.
void FollowWxGeometry(HWND hwnd, const wxWindow& wx) {
    Window* window = Find(hwnd);
    if (!window || window->movingPeer) return;
    const RECT rect = RectOf(wx);
    // The new rectangle is stored before any message goes out, so a handler that asks for the
    // position gets the current one.
    const RECT old = std::exchange(window->rect, rect);
    const wxSize client = wx.GetClientSize();
    // Compared with the size last told, not with the old rectangle, so repeated size and move
    // events for the same geometry send nothing. It is worked out before WM_MOVE because that
    // message may destroy the window and leave the record pointer dangling; after it, only the
    // handle is used.
    const bool resized = client.x != window->reportedClient.cx || client.y != window->reportedClient.cy;
    if (rect.left != old.left || rect.top != old.top) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    if (resized) detail::SendSize(hwnd, SizeType(wx));
}

// The DCs are borrowed: an entry must be detached before its wxDC goes out of scope.
std::map<std::uint32_t, wxDC*>& DeviceContexts() {
    static std::map<std::uint32_t, wxDC*> dcs;
    return dcs;
}
// Numbers count up instead of being reused on detach, so an HDC kept too long finds no entry
// rather than someone else's DC.
std::uint32_t g_nextDC = 1;

// A record for a handle made for an existing wx window: no creation messages, as when the
// framework subclasses a window it did not create.
HWND AddBoundRecord(wxWindow* wx, MessageHandler* handler, UINT id) {
    detail::EnsureUserInterfaceThread();
    Window* window = detail::AddWindow();
    if (!window) return kNoWindow;
    window->parent = wx->GetParent() ? HandleFromWindow(wx->GetParent()) : kNoWindow;
    window->id = id;
    // The style is read off the wx window's present state: a shown, enabled pane gets WS_VISIBLE
    // and WS_CHILD, a hidden frame gets neither.
    window->style = (wx->IsShown() ? WS_VISIBLE : 0) | (wx->IsEnabled() ? 0 : WS_DISABLED) |
                    (wx->IsTopLevel() ? 0 : WS_CHILD);
    window->classStyle = CS_DBLCLKS;
    window->proc = handler ? detail::HandlerProcedure() : nullptr;
    window->handler = handler;
    window->rect = RectOf(*wx);
    const wxSize client = wx->GetClientSize();
    // Starting from the present client size means that a first wx event without a change sends no
    // WM_SIZE.
    window->reportedClient = SIZE{client.x, client.y};
    window->peer = std::make_unique<WxPeer>(wx, false);
    // The front of the list is the top of the z-order, so a newly bound window counts as topmost
    // among its siblings.
    std::vector<HWND>& siblings = detail::SiblingList(window->parent);
    siblings.insert(siblings.begin(), window->handle);
    Bindings()[wx] = window->handle;
    return window->handle;
}

class LoopTimer : public wxTimer {
public:
    void Notify() override { detail::OnLoopTimer(); }
};
// Exists only between AttachToWxLoop and DetachFromWxLoop; while it is null, ArmFromLoop does
// nothing.
LoopTimer* g_loopTimer = nullptr;

void WakeFromLoop() {
    // Messages may be posted from any thread. CallAfter queues the call for the loop's thread, so
    // OnLoopWake runs there later and not inside the caller.
    if (wxTheApp) wxTheApp->CallAfter([] { detail::OnLoopWake(); });
}

void ArmFromLoop(long long delayMs) {
    // An overdue timer, with a delay of 0 or less, is raised to 1 ms: wx takes -1 as "use the
    // previous interval". The upper bound keeps the cast to int from overflowing. Starting a
    // running timer again replaces its earlier deadline.
    if (g_loopTimer) g_loopTimer->StartOnce(static_cast<int>(std::clamp<long long>(delayMs, 1, 0x7FFFFFFF)));
}

}  // namespace

// ---- HostWindow -----------------------------------------------------------------------------

HostWindow::HostWindow(wxWindow* parent, HWND hwnd, const RECT& rect, DWORD style, bool scrollBars)
    : hwnd_(hwnd), scrollBars_(scrollBars) {
    if (!(style & WS_VISIBLE)) Hide();   // before Create, so that it never flashes up
    // wxWANTS_CHARS makes keys such as Tab, Enter and the arrows arrive as key events instead of
    // being used up by dialog navigation.
    Create(parent, wxID_ANY, wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()),
           wxWANTS_CHARS | wxBORDER_NONE | (scrollBars ? wxHSCROLL | wxVSCROLL : 0));
    if (scrollBars) {
        // Both bars start with an empty range and stay away until SetScrollBar gives them one.
        SetScrollbar(wxHORIZONTAL, 0, 0, 0);
        SetScrollbar(wxVERTICAL, 0, 0, 0);
    }
    // From here on HandleFromWindow finds this window. The event handlers are bound only after
    // Create, so events raised while the window is being made do not reach the handle.
    Bindings()[this] = hwnd;
    for (const auto& type : std::initializer_list<wxEventTypeTag<wxMouseEvent>>{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
                             wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
                             wxEVT_AUX2_DCLICK, wxEVT_MOTION})
        Bind(type, &HostWindow::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &HostWindow::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &HostWindow::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &HostWindow::OnKeyUp, this);
    Bind(wxEVT_CHAR, &HostWindow::OnChar, this);
    Bind(wxEVT_PAINT, &HostWindow::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &HostWindow::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &HostWindow::OnSize, this);
    for (const auto& type : std::initializer_list<wxEventTypeTag<wxScrollWinEvent>>{
             wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                             wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                             wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &HostWindow::OnScroll, this);
    Bind(wxEVT_SET_FOCUS, &HostWindow::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &HostWindow::OnKillFocus, this);
    Bind(wxEVT_SET_CURSOR, &HostWindow::OnSetCursor, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &HostWindow::OnCaptureLost, this);
}

HostWindow::~HostWindow() {
    // Two ways lead here. After Detach the handle is already forgotten and only the erase runs;
    // when wx destroys the window itself, for instance along with its parent, the handle is still
    // live and is destroyed from here.
    Bindings().erase(this);
    if (IsWindow(hwnd_)) HandleWindowGone(hwnd_);
}

bool HostWindow::SendIdleEvents(wxIdleEvent& event) {
    // Off the screen only a show waits for idle time; a hidden view's thousands of component
    // windows are not walked until it shows.
    if (!m_showOnIdle && !IsShownOnScreen()) return false;
    // Only a window with scroll bars takes the full wx route, which also walks its children.
    if (scrollBars_) return wxWindow::SendIdleEvents(event);
    // A component's window has no children and binds no idle event.
    OnInternalIdle();
    return false;
}

// Owned windows stay enabled for wx, so the handle's own state has to be asked here; without that
// a disabled window could still take the focus by click or Tab.
bool HostWindow::AcceptsFocus() const { return IsWindowEnabled(hwnd_) && wxWindow::AcceptsFocus(); }

void HostWindow::OnMouse(wxMouseEvent& event) {
    POINT point{event.GetX(), event.GetY()};
    POINT screen = point;
    // The screen position is taken first, because MouseTarget may rewrite the point into another
    // window's coordinates.
    win::ClientToScreen(hwnd_, &screen);
    const HWND target = MouseTarget(hwnd_, &point);
    Window* window = Find(target);
    if (!window) return;
    // The record is used here for the last time: setting the focus or sending the message below
    // can destroy the window.
    const UINT msg = detail::MouseMessageFor(event, window->classStyle & CS_DBLCLKS);
    NoteMouseState(event, screen, target);
    // A click passed on from a disabled window gives the focus to the window that takes it.
    if (target != hwnd_ && event.ButtonDown()) win::SetFocus(target);
    if (msg) SendMessage(target, msg, detail::MouseKeyFlags(event), MAKELPARAM(point.x, point.y));
    event.Skip();   // lets wx give the focus on a click
}

void HostWindow::OnWheel(wxMouseEvent& event) {
    POINT point{event.GetX(), event.GetY()};
    POINT screen = point;
    win::ClientToScreen(hwnd_, &screen);
    const HWND target = MouseTarget(hwnd_, &point);
    if (!target) return;
    NoteMouseState(event, screen, target);
    // Multiplying before dividing keeps partial notches: with a wheel delta of 120, a rotation of
    // 60 gives half of WHEEL_DELTA instead of 0. A device that reports a delta of 0 gives 0 rather
    // than a division by zero.
    const int delta = event.GetWheelDelta() ? event.GetWheelRotation() * WHEEL_DELTA / event.GetWheelDelta() : 0;
    const UINT msg = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
    // Wheel messages carry screen coordinates.
    SendMessage(target, msg, MAKEWPARAM(static_cast<int>(detail::MouseKeyFlags(event)), delta),
                MAKELPARAM(screen.x, screen.y));
}

void HostWindow::OnKeyDown(wxKeyEvent& event) {
    const int key = detail::VirtualKeyFor(event);
    if (!key) return event.Skip();
    // Must be read before SetKeyDown below: it tells a first press (false) from auto-repeat
    // (true), and afterwards it would be true each time.
    const bool wasDown = GetKeyState(key) < 0;
    // Kept for OnChar, whose event follows this one and carries the same flags in its message.
    lastKeyFlags_ = detail::KeyFlags(event, key, false, wasDown);
    detail::SetKeyDown(key, true);
    const UINT msg = detail::IsSystemKey(event, key) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    SendMessage(hwnd_, msg, static_cast<WPARAM>(key), lastKeyFlags_);
    event.Skip();   // wx makes the char event only from a skipped key-down
}

void HostWindow::OnKeyUp(wxKeyEvent& event) {
    const int key = detail::VirtualKeyFor(event);
    if (!key) return event.Skip();
    // The state changes before the message goes out, so the procedure already sees the key as up.
    detail::SetKeyDown(key, false);
    const UINT msg = detail::IsSystemKey(event, key) ? WM_SYSKEYUP : WM_KEYUP;
    SendMessage(hwnd_, msg, static_cast<WPARAM>(key), detail::KeyFlags(event, key, true, true));
}

void HostWindow::OnChar(wxKeyEvent& event) {
    const WPARAM code = detail::CharCodeFor(event);
    if (!code) return;
    // Alt with Ctrl is how AltGr arrives, and its characters are ordinary text, so only Alt
    // without Ctrl makes a WM_SYSCHAR.
    const bool system = event.AltDown() && !event.ControlDown();
    SendMessage(hwnd_, system ? WM_SYSCHAR : WM_CHAR, code, lastKeyFlags_);
}

void HostWindow::OnPaint(wxPaintEvent&) {
    // wx requires a paint DC in each paint handler, even if the procedure draws nothing; without
    // one the area could stay invalid and be painted again and again.
    wxPaintDC dc(this);
    const HDC hdc = AttachDC(&dc);
    const wxRect box = GetUpdateRegion().GetBox();
    const RECT area{box.x, box.y, box.x + box.width, box.y + box.height};
    // BeginPaint finds the HDC and the rectangle through this entry, so it must be in place before
    // WM_PAINT. Both the entry and the HDC are withdrawn before the DC is destroyed at the end of
    // the function.
    detail::PushPaint(hwnd_, hdc, area);
    SendMessage(hwnd_, WM_PAINT);
    detail::PopPaint();
    DetachDC(hdc);
}

void HostWindow::OnEraseBackground(wxEraseEvent& event) {
    const HDC hdc = AttachDC(event.GetDC());
    const LRESULT erased = SendMessage(hwnd_, WM_ERASEBKGND, hdc.ToWParam());
    DetachDC(hdc);
    // A result of 0 means that the procedure did not erase, so wx fills the background itself.
    if (!erased) event.Skip();
}

void HostWindow::OnSize(wxSizeEvent& event) {
    FollowWxGeometry(hwnd_, *this);
    event.Skip();
}

void HostWindow::OnScroll(wxScrollWinEvent& event) {
    const int bar = event.GetOrientation() == wxHORIZONTAL ? SB_HORZ : SB_VERT;
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(hwnd_, bar, &info);
    const WPARAM request = detail::ScrollRequestFor(event, info.nMin);
    // Stored before the message so that the handler can read the thumb's full position with
    // SIF_TRACKPOS; the message has only 16 bits for it. nMin turns the position from wx, counted
    // from 0, back into the handle's range: 20 with nMin 10 is 30.
    if (LOWORD(request) == SB_THUMBTRACK) detail::SetScrollTrackPos(hwnd_, bar, event.GetPosition() + info.nMin);
    const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(hwnd_, msg, request);
    // Letting go of the thumb also ends the scroll, so handlers that wait for SB_ENDSCROLL get it
    // after the final position.
    if (LOWORD(request) == SB_THUMBPOSITION) SendMessage(hwnd_, msg, SB_ENDSCROLL);
}

void HostWindow::OnSetFocus(wxFocusEvent& event) {
    // A wx event that merely confirms the focus the handle already has changes nothing.
    if (win::GetFocus() != hwnd_) win::SetFocus(hwnd_);
    event.Skip();
}

void HostWindow::OnKillFocus(wxFocusEvent& event) {
    // Only a handle that still has the focus gives it up; if it has moved on already, that choice
    // stands. A receiving window that is null or not bound gives kNoWindow.
    if (win::GetFocus() == hwnd_) win::SetFocus(HandleFromWindow(event.GetWindow()));
    event.Skip();
}

void HostWindow::OnSetCursor(wxSetCursorEvent& event) {
    detail::SetHoverWindow(hwnd_);
    // Drops any choice left over from earlier, so that the second call returns only what this
    // WM_SETCURSOR chose. If nothing was chosen, wx falls back to the window's own cursor.
    detail::TakeChosenCursor();
    SendMessage(hwnd_, WM_SETCURSOR, hwnd_.value, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (const HCURSOR chosen = detail::TakeChosenCursor()) event.SetCursor(detail::CursorFor(chosen));
    else event.Skip();
}

void HostWindow::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // wx has already taken the capture away and wants this event handled; only the handle's side
    // is left to bring in line.
    if (win::GetCapture() == hwnd_) win::ReleaseCapture();
}

// ---- Binding and lookup -----------------------------------------------------------------------

HWND CreateHostWindow(wxWindow* parent, MessageHandler* handler, UINT id, DWORD style, const RECT& rect) {
    if (!parent || !handler) return kNoWindow;
    HWND parentHandle = HandleFromWindow(parent);
    // An unbound parent is given a handle without a handler first, because under a parent without
    // a peer the child would be headless.
    if (!parentHandle) parentHandle = BindWindow(parent, nullptr);
    return CreateHandlerWindow(handler, parentHandle, id, style, rect);
}

HWND BindWindow(wxWindow* window, MessageHandler* handler, UINT id) {
    if (!window) return kNoWindow;
    // A window has one handle at most. Binding it again returns the first, and the new handler and
    // id are not used.
    if (HWND existing = HandleFromWindow(window)) return existing;
    const HWND hwnd = AddBoundRecord(window, handler, id);
    if (!hwnd) return kNoWindow;
    window->Bind(wxEVT_DESTROY, [window, hwnd](wxWindowDestroyEvent& event) {
        // Destroy events of child windows travel up to their parents, so the source is checked.
        // IsWindow covers a handle destroyed earlier: this binding outlives it, and its number is
        // not given again.
        if (event.GetEventObject() == window && IsWindow(hwnd)) HandleWindowGone(hwnd);
        event.Skip();
    });
    // Skipping lets the window's own size and move handling carry on. After the handle has gone,
    // FollowWxGeometry finds no record and does nothing.
    auto follow = [window, hwnd](wxEvent& event) {
        if (event.GetEventObject() == window) FollowWxGeometry(hwnd, *window);
        event.Skip();
    };
    window->Bind(wxEVT_SIZE, follow);
    window->Bind(wxEVT_MOVE, follow);
    return hwnd;
}

wxWindow* WindowFromHandle(HWND hwnd) {
    WxPeer* peer = PeerOf(hwnd);
    return peer ? peer->Window() : nullptr;
}

HWND HandleFromWindow(const wxWindow* window) {
    auto it = Bindings().find(window);
    return it == Bindings().end() ? kNoWindow : it->second;
}

// ---- Device contexts --------------------------------------------------------------------------

HDC AttachDC(wxDC* dc) {
    if (!dc) return HDC();
    const HDC hdc(g_nextDC++);
    DeviceContexts()[hdc.value] = dc;
    return hdc;
}

void DetachDC(HDC hdc) { DeviceContexts().erase(hdc.value); }

wxDC* DCFromHandle(HDC hdc) {
    auto it = DeviceContexts().find(hdc.value);
    return it == DeviceContexts().end() ? nullptr : it->second;
}

// ---- The loop ---------------------------------------------------------------------------------

void AttachToWxLoop() {
    // The order matters: the timer exists before the hooks that use it, and the hooks are in place
    // before the two calls at the end, which take care of messages and timers that were waiting
    // before the loop was attached. Attaching again keeps the same timer.
    if (!g_loopTimer) g_loopTimer = new LoopTimer;
    detail::SetLoopHooks(detail::LoopHooks{WakeFromLoop, ArmFromLoop});
    SetUserInterfaceThread();
    detail::WakeUserInterface();
    detail::OnLoopTimer();
}

void DetachFromWxLoop() {
    // The hooks go first so that nothing can arm the timer once it is deleted; deleting a running
    // wxTimer stops it.
    detail::SetLoopHooks({});
    delete g_loopTimer;
    g_loopTimer = nullptr;
}

}  // namespace win
