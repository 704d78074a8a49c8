// Handles bound to wx windows: the wx side of platform/win.
//
// A HostWindow is a plain wx window that belongs to a handle: its mouse, wheel, key, char, paint,
// size, scroll, focus and set-cursor events become the handle's Win32 messages with their
// wParam/lParam packing, so that a window procedure cannot tell a real window from a test. A child
// created with CreateWindowEx or CreateHandlerWindow under a bound parent gets a HostWindow of its
// own; a handle without a bound parent stays headless. BindWindow gives an existing wx window (a
// frame, a pane) a handle, so that handle children can live in it; of its events only size, move
// and destruction reach the handle.
//
// Mouse input to a disabled window goes to its nearest enabled ancestor, in that window's client
// coordinates; a hidden window gets none (wx does not deliver to it). A double click gives down,
// up, WM_xBUTTONDBLCLK, up to windows with CS_DBLCLKS, and down, up, down, up to the others.
//
// Paint: inside WM_PAINT from a HostWindow, BeginPaint gives an HDC for the wx paint DC;
// DCFromHandle turns any HDC back into its wxDC. AttachDC lends other DCs (a bitmap, in tests) an
// HDC, to be passed in WM_PAINT's wParam.
#pragma once

#include "platform/win/Win.h"

#include <wx/window.h>

class wxDC;

namespace win {

// Makes wx's loop the program's message loop: posted messages and due timers are delivered from it.
// Called once the wx application exists; tests that pump by themselves do not call it.
void AttachToWxLoop();
void DetachFromWxLoop();

class HostWindow : public wxWindow {
public:
    HostWindow(wxWindow* parent, HWND hwnd, const RECT& rect, DWORD style, bool scrollBars);
    ~HostWindow() override;
    HWND Handle() const { return hwnd_; }
    bool AcceptsFocus() const override;
    // A project holds thousands of component windows, most of them off the screen.
    bool SendIdleEvents(wxIdleEvent& event) override;
    // The handle has gone first: nothing is sent to it any more.
    void ForgetHandle() { hwnd_ = kNoWindow; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    HWND hwnd_;
    bool scrollBars_;
    LPARAM lastKeyFlags_ = 0;   // the lParam of the key that a char comes from
};

// A new handle under an existing wx window, with a HostWindow of its own.
HWND CreateHostWindow(wxWindow* parent, MessageHandler* handler, UINT id, DWORD style, const RECT& rect);
// A handle for an existing wx window; messages go to the handler (DefWindowProc when null). The
// parent handle is the nearest bound wx ancestor's. The window stays the caller's: destroying the
// handle leaves it, destroying the window destroys the handle.
HWND BindWindow(wxWindow* window, MessageHandler* handler, UINT id = 0);

wxWindow* WindowFromHandle(HWND hwnd);   // null for a headless handle
HWND HandleFromWindow(const wxWindow* window);

HDC AttachDC(wxDC* dc);
void DetachDC(HDC hdc);
wxDC* DCFromHandle(HDC hdc);   // null for an unknown or null HDC

}  // namespace win
