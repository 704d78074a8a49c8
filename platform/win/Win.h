// The window, message and timer layer: the program's handles and messages on Linux.
//
// A window handle is a 32-bit number from one handle table, never reused while the program runs,
// so that it can travel as I4 in dispatch calls. A handle is bound to a wx window (in the program)
// or to no window at all (in headless tests). Every handle has a window procedure; SendMessage calls
// it at once on the user-interface thread, PostMessage queues from any thread and is dropped when
// the target is gone. Message numbers are the Win32 ones (Messages.h).
//
// Threads: IsWindow, SendMessage, PostMessage, PostThreadMessage, GetCurrentThreadId,
// IsUserInterfaceThread, GetKeyState and a thread's own GetMessage / PeekMessage /
// PostQuitMessage may be called from any thread; everything else belongs to the user-interface
// thread, which owns every window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win {

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using COLORREF = std::uint32_t;
// GLib defines these as macros with the same values; either way they mean 1 and 0.
#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

// A window handle: 0 is no window.
struct HWND {
    std::uint32_t value = 0;
    constexpr HWND() = default;
    constexpr explicit HWND(std::uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const HWND&) const = default;
    constexpr auto operator<=>(const HWND&) const = default;
    // The I4 form used in dispatch calls and events.
    constexpr std::int32_t ToI4() const { return static_cast<std::int32_t>(value); }
    static constexpr HWND FromI4(std::int32_t v) { return HWND(static_cast<std::uint32_t>(v)); }
};
inline constexpr HWND kNoWindow{};

struct POINT { LONG x = 0; LONG y = 0; bool operator==(const POINT&) const = default; };
struct SIZE { LONG cx = 0; LONG cy = 0; bool operator==(const SIZE&) const = default; };
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
};

// Right and bottom edges are exclusive, as everywhere in the program.
bool PtInRect(const RECT& rect, POINT point);
bool IsRectEmpty(const RECT& rect);
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
bool UnionRect(RECT* out, const RECT& a, const RECT& b);
void OffsetRect(RECT* rect, int dx, int dy);
void InflateRect(RECT* rect, int dx, int dy);

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr short GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))); }
constexpr short GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp))); }
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<short>(HIWORD(wp)); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<std::int32_t>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi))));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)); }
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// A window procedure that is an object (frames and views of the program).
class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// ---- Window classes and windows -----------------------------------------------------------

// A cursor: the IDC_ number of a stock cursor (WxBinding.h), 0 for none.
using HCURSOR = std::uint32_t;

struct WNDCLASS {
    std::wstring name;
    WNDPROC proc = nullptr;
    int windowBytes = 0;   // extra window words, read with GetWindowLongPtr at offsets >= 0
    UINT style = 0;        // CS_DBLCLKS and friends
    HCURSOR cursor = 0;    // set by DefWindowProc on WM_SETCURSOR over the client area
};
BOOL RegisterClass(const WNDCLASS& windowClass);   // registering again returns TRUE
BOOL UnregisterClass(const std::wstring& name);
bool IsClassRegistered(const std::wstring& name);

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent;
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring className;
    std::wstring windowName;
};

// Creates a window of a registered class. WM_NCCREATE and WM_CREATE are sent with a CREATESTRUCT*;
// -1 from WM_CREATE (or 0 from WM_NCCREATE) destroys it again and returns no window. When the
// parent is bound to a wx window, the new window gets a wx peer of its own (WxBinding.h).
HWND CreateWindowEx(DWORD exStyle, const std::wstring& className, const std::wstring& windowName,
                    DWORD style, int x, int y, int cx, int cy, HWND parent, UINT id,
                    void* createParams = nullptr);
// A handle with a handler object and no class (frames, views, hidden controls). It takes double
// clicks (CS_DBLCLKS).
HWND CreateHandlerWindow(MessageHandler* handler, HWND parent, UINT id, DWORD style = 0,
                         const RECT& rect = {});
// Children first, then WM_DESTROY and WM_NCDESTROY to the window itself; its handle is then dead.
BOOL DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Window words. Negative indexes are the standard ones below; 0 and up are the class's extra
// bytes (pointer-sized access).
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value. A style change sends WM_STYLECHANGING and WM_STYLECHANGED (wParam
// GWL_STYLE or GWL_EXSTYLE, lParam STYLESTRUCT*); WS_VISIBLE and WS_DISABLED reach the wx peer.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
struct STYLESTRUCT {
    DWORD styleOld = 0;
    DWORD styleNew = 0;
};
// The class cursor, kept per window here (SetClassLongPtr changes only the window it is given).
constexpr int GCLP_HCURSOR = -12;
LONG_PTR GetClassLongPtr(HWND hwnd, int index);
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
UINT GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, UINT id);
std::wstring GetClassName(HWND hwnd);
std::wstring GetWindowText(HWND hwnd);
BOOL SetWindowText(HWND hwnd, const std::wstring& text);

BOOL EnableWindow(HWND hwnd, BOOL enable);   // returns TRUE when it was disabled before
bool IsWindowEnabled(HWND hwnd);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND hwnd, int command);   // returns TRUE when it was visible before
bool IsWindowVisible(HWND hwnd);           // visible itself and every parent

// Positions are in the parent's client coordinates; negative sizes clamp to 0.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint = TRUE);
BOOL GetWindowRect(HWND hwnd, RECT* rect);   // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);   // 0,0 to the size
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// Z-order within the parent: the first child is the top.
inline const HWND HWND_TOP{0};
inline const HWND HWND_BOTTOM{1};
inline const HWND HWND_TOPMOST{0xFFFFFFFFu};
inline const HWND HWND_NOTOPMOST{0xFFFFFFFEu};
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_CHILD = 5;
HWND GetWindow(HWND hwnd, UINT relation);
std::vector<HWND> GetChildren(HWND parent);   // in z-order, top first
// The window that takes the mouse at a screen point over the window: its deepest, topmost
// visible and enabled descendant there, or the window itself. Disabled and hidden windows let
// the mouse through to what lies under them.
HWND MouseWindowFromPoint(HWND window, POINT screen);

HWND SetFocus(HWND hwnd);   // returns the window that had the focus
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Painting. A headless window collects its update rectangle; UpdateWindow then sends WM_PAINT.
// A bound window repaints through wx, and BeginPaint inside that WM_PAINT gives the HDC of the
// wx paint (WxBinding.h maps an HDC to its wxDC). Elsewhere BeginPaint gives a null HDC and the
// painter has nothing to draw on.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);   // FALSE when nothing waits to be painted
BOOL UpdateWindow(HWND hwnd);

// A device context: a number that stands for a wxDC of the binding; 0 is none.
struct HDC {
    std::uint32_t value = 0;
    constexpr HDC() = default;
    constexpr explicit HDC(std::uint32_t v) : value(v) {}
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const HDC&) const = default;
    // WM_PAINT may carry an HDC in wParam: paint into it instead of beginning a paint.
    constexpr WPARAM ToWParam() const { return value; }
    static constexpr HDC FromWParam(WPARAM v) { return HDC(static_cast<std::uint32_t>(v)); }
};
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);   // validates the window
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// Scroll bars of a window: kept in the handle, and shown on the wx peer when there is one.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
// The position is kept within nMin .. nMax - max(nPage - 1, 0); returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw = TRUE);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw = TRUE);   // returns the previous position
int GetScrollPos(HWND hwnd, int bar);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- Messages -----------------------------------------------------------------------------

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Re-entrant. From a worker thread the call is queued with the posted messages and the worker
// waits until the user-interface thread has handled it; a user-interface thread that waits for
// that worker without pumping deadlocks, as on the original platform. A dead target answers 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Safe from any thread; a message to a window that is gone by the time it is handled is dropped.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Handles everything queued for the user-interface thread when it is called, in order; messages
// posted meanwhile wait for the next call. Returns how many were handled.
int PumpMessages();
// Delivers a message that GetMessage or PeekMessage returned to its window (0 when it is gone).
LRESULT DispatchMessage(const MSG* msg);

// Worker-thread queues. A thread's queue exists once the thread asks for it (GetMessage,
// PeekMessage or GetCurrentThreadId).
using ThreadId = std::uint32_t;
ThreadId GetCurrentThreadId();
BOOL PostThreadMessage(ThreadId thread, UINT msg, WPARAM wParam, LPARAM lParam);
// Waits for the next message of this thread's queue; returns 0 on WM_QUIT, else 1.
BOOL GetMessage(MSG* msg);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* msg, UINT removeFlags);
void PostQuitMessage(int exitCode);
// The user-interface thread is the one that first used the layer, or the one named here.
void SetUserInterfaceThread();
bool IsUserInterfaceThread();

// ---- Timers -------------------------------------------------------------------------------

// WM_TIMER (wParam = id) is posted to the window when the timer is due on the layer's clock.
// Setting an existing (window, id) again restarts it with the new period.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT id);

// The clock the timers run on. The program runs a real clock; tests drive a manual one.
class TimerClock {
public:
    static void UseManualClock();    // time then moves only through Advance
    static void UseRealClock();
    static void Advance(std::uint64_t ms);   // manual clock: fires due timers in order
    static std::uint64_t NowMs();
};

// ---- Commands -----------------------------------------------------------------------------

// Update state asked of a command before it runs, as an update handler answers it.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    std::wstring text;
};

// WM_COMMAND routing for one window: handlers by id or id range, update handlers asked first,
// so that a disabled command never runs from an accelerator.
class CommandRouter {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(UINT id, CommandState& state)>;
    void On(UINT id, Handler handler);
    void OnRange(UINT firstId, UINT lastId, Handler handler);
    void OnUpdate(UINT id, UpdateHandler handler);
    void OnUpdateRange(UINT firstId, UINT lastId, UpdateHandler handler);
    CommandState QueryState(UINT id) const;
    // Runs the command when it has a handler and is enabled; true when it ran.
    bool Execute(UINT id) const;
    bool HasHandler(UINT id) const;

private:
    struct Entry {
        UINT first = 0;
        UINT last = 0;
        Handler handler;
        UpdateHandler update;
        bool Covers(UINT id) const { return id >= first && id <= last; }
    };
    std::vector<Entry> handlers_;
    std::vector<Entry> updates_;
};

// Accelerator table: a key with modifiers to a command id.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt = FVIRTKEY;
    WORD key = 0;
    WORD cmd = 0;
};
class AcceleratorTable {
public:
    explicit AcceleratorTable(std::vector<ACCEL> entries = {});
    // The command id for a WM_KEYDOWN / WM_SYSKEYDOWN with the current modifier state, or 0.
    WORD Translate(UINT virtualKey, bool shift, bool control, bool alt) const;
    // Translates and sends WM_COMMAND (HIWORD 1) to the target; true when a command was sent.
    bool TranslateAccelerator(HWND target, const MSG& msg, const CommandRouter& router) const;

private:
    std::vector<ACCEL> entries_;
};

// ---- Modifier and key state ---------------------------------------------------------------

// The cursor shown over the window under the mouse; returns the previous one. Inside WM_SETCURSOR
// it is the handler's answer. LoadCursor gives the stock cursor of an IDC_ number (Messages.h).
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR LoadCursor(int stockId);

// GetKeyState: high bit set while down. Kept from the translated input (and settable by tests).
short GetKeyState(int virtualKey);
void SetKeyStateForTest(int virtualKey, bool down);
BOOL GetCursorPos(POINT* point);
void SetCursorPosForTest(POINT point);

}  // namespace win
