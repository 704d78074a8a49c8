// Implementation detail of platform/win: the window records behind the handles.
//
// One table maps each live handle number to its Window record. Numbers are handed out upwards and
// never given again, so a stale handle simply finds nothing. The table's lock guards only the map
// itself (PostMessage, SendMessage and IsWindow look handles up from any thread); a record's fields
// belong to the user-interface thread. Each record keeps its parent and its children in z-order
// (top first). A record may have a peer, the wx side of a bound window (WxBinding.cpp); without one
// the window is headless and all its state lives here.
#pragma once

#include "platform/win/Win.h"

#include <memory>

namespace win::detail {

// The wx side of a bound window, as the core sees it.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void Move(const RECT& rect) = 0;   // parent client coordinates
    virtual void Show(int command) = 0;   // SW_ command
    virtual void Enable(bool enable) = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void Refresh(const RECT* rect, bool erase) = 0;
    virtual void Update() = 0;
    virtual void SetFocus() = 0;
    virtual void Capture(bool capture) = 0;
    virtual void SetCursor(HCURSOR cursor) = 0;
    virtual POINT ClientOrigin() const = 0;   // screen coordinates of the client area's corner
    virtual SIZE ClientSize() const = 0;
    virtual void SetScrollBar(int bar, const SCROLLINFO& info, bool shown, bool redraw) = 0;
    // Puts the children's peers in the given z-order (top first).
    virtual void Restack(const std::vector<WindowPeer*>& topFirst) = 0;
    // Moves the wx window under another peer (null: the handle became headless-parented).
    virtual void Reparent(WindowPeer* newParent) = 0;
    // A peer for a new child window, or null when children of this peer stay headless.
    virtual std::unique_ptr<WindowPeer> CreateChild(HWND child, const RECT& rect, DWORD style, bool scrollBars) = 0;
    // The handle is gone: forget it, and destroy the wx window when it belongs to the handle.
    virtual void Detach() = 0;
};

struct ScrollBarState {
    SCROLLINFO info;
    bool shown = false;
};

struct Window {
    HWND handle;
    HWND parent;
    std::vector<HWND> children;   // z-order, top first
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT classStyle = 0;
    std::wstring className;
    std::wstring text;
    WNDPROC proc = nullptr;
    MessageHandler* handler = nullptr;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extraWords;
    HCURSOR cursor = 0;
    RECT rect;   // parent client coordinates (screen coordinates without a parent)
    RECT updateRect;
    bool needsPaint = false;
    bool eraseOnPaint = false;
    bool destroying = false;
    bool finalMessageSent = false;   // WM_NCDESTROY went out: the procedure's object may be gone
    SIZE reportedClient;   // the client size the last WM_SIZE told
    bool movingPeer = false;   // MoveWindow is moving the peer: its wx size event is no news
    ScrollBarState scroll[2];
    std::unique_ptr<WindowPeer> peer;
};

// The record of a live handle, or null. User-interface thread only: the pointer is valid until the
// next call that can destroy windows (any SendMessage).
Window* Find(HWND hwnd);
// The window is the root or one of its descendants.
bool IsInTree(HWND root, HWND window);
// The children of a parent in z-order, top first; for no window, the top-level windows.
std::vector<HWND>& SiblingList(HWND parent);
// Makes a new record with a fresh handle; no message is sent. Null when handles ran out.
Window* AddWindow();
// Thread-safe liveness test.
bool IsLive(HWND hwnd);
// Calls the window procedure of a live window (0 when it is gone).
LRESULT CallProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The window procedure of windows whose messages go to a MessageHandler.
WNDPROC HandlerProcedure();
// Sends WM_SIZE with the client size, and remembers it.
void SendSize(HWND hwnd, WPARAM type);
// A window rectangle at x, y; negative sizes clamp to 0.
RECT ClampedRect(int x, int y, int cx, int cy);

// Called by the message queue on first use from the user-interface thread.
void EnsureUserInterfaceThread();

// A wx paint in progress: BeginPaint on this window gives its HDC and update rectangle.
void PushPaint(HWND hwnd, HDC hdc, const RECT& updateRect);
void PopPaint();
// The thumb position while the user drags a scroll bar (SIF_TRACKPOS).
void SetScrollTrackPos(HWND hwnd, int bar, int pos);

// Input state kept by the binding.
void SetKeyDown(int virtualKey, bool down);
void SetCursorPos(POINT point);
// The window that last had the mouse over it: SetCursor shows the cursor there.
void SetHoverWindow(HWND hwnd);
// The cursor that a WM_SETCURSOR handler chose through SetCursor, 0 when none (and clears it).
HCURSOR TakeChosenCursor();

// Timers of a window that is being destroyed.
void KillWindowTimers(HWND hwnd);
// Wakes the loop of the user-interface thread: a message was queued or the next timer moved.
void WakeUserInterface();
// Delivers due timers on the real clock; returns the milliseconds until the next one (or -1).
long long FireDueTimers();

// The binding's hooks into the wx loop (installed by AttachToWxLoop).
struct LoopHooks {
    void (*wake)() = nullptr;                    // call PumpMessages soon, from the loop
    void (*armTimer)(long long delayMs) = nullptr;   // call FireDueTimers after the delay
};
void SetLoopHooks(const LoopHooks& hooks);
const LoopHooks& CurrentLoopHooks();
// The loop's answers to the hooks.
void OnLoopWake();
void OnLoopTimer();

}  // namespace win::detail
