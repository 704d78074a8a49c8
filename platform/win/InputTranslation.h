// Implementation detail of platform/win: how wx input events pack into Win32 message parameters.
#pragma once

#include "platform/win/Win.h"

#include <wx/cursor.h>
#include <wx/event.h>

namespace win::detail {

// MK_ flags of the buttons and modifiers down.
WPARAM MouseKeyFlags(const wxMouseEvent& event);
// The WM_ message of a mouse button or move event, 0 for none. A double click becomes
// WM_xBUTTONDBLCLK for a window that takes double clicks, else a second button-down.
UINT MouseMessageFor(const wxMouseEvent& event, bool takesDoubleClicks);

// The virtual key of a key event, 0 when it has none.
int VirtualKeyFor(const wxKeyEvent& event);
// The lParam of WM_KEYDOWN / WM_KEYUP and their WM_SYS forms.
LPARAM KeyFlags(const wxKeyEvent& event, int virtualKey, bool released, bool wasDown);
// Alt without Ctrl makes the WM_SYS forms (Alt+letter, F10 too).
bool IsSystemKey(const wxKeyEvent& event, int virtualKey);
// The character of a char event, 0 when it produces none.
WPARAM CharCodeFor(const wxKeyEvent& event);

// WM_HSCROLL / WM_VSCROLL wParam of a scroll event; the thumb in the high word is measured from
// the bar's nMin.
WPARAM ScrollRequestFor(const wxScrollWinEvent& event, int minimum);

wxCursor CursorFor(HCURSOR cursor);

}  // namespace win::detail
