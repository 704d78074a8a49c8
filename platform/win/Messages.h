// Every message number the program uses, with the flags and codes that travel with them.
//
// The Win32 numbers are the public Win32 values, so that handlers read as they do everywhere; the
// program's own messages follow at the end. Numbers from WM_USER (0x400) up carry no meaning of
// their own: each belongs to the window class that receives it. The tree-list control keeps its own
// TVM_/TVN_ numbers in treelist/.
#pragma once

#include "platform/win/Win.h"

namespace win {

// ---- Window messages ----------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
// A handler that has painted the background answers non-zero. Zero leaves the background marked as
// still to be erased when painting begins.
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
// The position in lParam is in screen coordinates. Both halves are -1 when the menu was asked for
// from the keyboard, so a handler has to choose a place itself in that case.
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCCREATE = 0x0081;
// The last message a window receives, after WM_DESTROY and after its children are gone. State
// attached to the window is released here, because a handler may still need it during WM_DESTROY.
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
// lParam holds screen coordinates as two signed 16-bit halves. On a monitor left of the primary
// one x is negative, so reading it as an unsigned word would turn -5 into 65531.
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// FireDueTimers and TimerClock::Advance post this with the timer id in wParam and 0 in lParam. An
// id of 0 is valid, although SetTimer then answers 1, so handlers compare wParam with the id they
// passed in and not with SetTimer's answer. KillTimer erases the timer's entry but does not touch
// the message queue, so a handler must tolerate a tick that was posted just before the kill.
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// Arrives in place of the second WM_LBUTTONDOWN, and only for window classes with CS_DBLCLKS. A
// full double click reads down, up, double click, up, so the action for a single click has already
// run by the time this comes.
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is the signed distance, in units of WHEEL_DELTA, and the low word holds
// the MK_ flags. Unlike the button and move messages, the position in lParam is in screen
// coordinates and must be converted before it is compared with client rectangles.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
// Comes only after it was asked for with TrackMouseEvent, and each request is used up by one
// message. A window that follows the pointer has to ask again after the pointer returns.
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_THEMECHANGED = 0x031A;
// Base of the class-private numbers. TTM_ACTIVATE is WM_USER + 1 = 0x401, the same number as
// WM_APP_EDIT_ENTER; the two stay apart because one goes to a tooltip and the other to the parent
// of an edit control. Before adding a number, check it against what the receiving window already
// handles.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
// The client size in lParam is 0 by 0 in this case, so layout code should leave early and not
// shrink its children to nothing.
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SIZING wParam: the edge being dragged.
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
// The corners are sums, not bit combinations: top 3 + left 1 = 4, and bottom 6 + right 2 = 8.
// Since WMSZ_TOP (3) has the bits of both left and right, handlers compare whole values and do not
// mask.
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// Mouse message wParam: buttons and modifiers down.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;
// One notch of a common wheel. Finer devices send fractions, so a handler adds them up: two
// messages of 60 make one step, and dividing each by 120 on its own would give zero both times.
constexpr int WHEEL_DELTA = 120;

// Key message lParam: repeat count in bits 0-15, scan code in bits 16-23, and these flags in the
// high word (HIWORD(lParam) & KF_...).
constexpr WORD KF_EXTENDED = 0x0100;
// These flags fit the high word only: 0x2000 here is 0x20000000 in the full lParam. Testing lParam
// without HIWORD would read bits of the repeat count instead.
constexpr WORD KF_ALTDOWN = 0x2000;
constexpr WORD KF_REPEAT = 0x4000;   // the key was down before
constexpr WORD KF_UP = 0x8000;       // released

// Hit-test codes (WM_NCHITTEST answers, the low word of WM_SETCURSOR's lParam).
constexpr int HTERROR = -2;
// The window passes the hit on to a window beneath it in the same thread. The codes are signed, so
// one taken from a message word has to be sign-extended: 0xFFFF must become -1, or it matches
// neither this constant nor HTERROR.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTGROWBOX = 4;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The eight sizing codes from here to HTBOTTOMRIGHT run in the same order as the WMSZ_ values, 9
// higher: HTLEFT 10 is WMSZ_LEFT 1, and HTBOTTOMRIGHT 17 is WMSZ_BOTTOMRIGHT 8. Keep both lists in
// step if either is touched.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;
constexpr int HTHELP = 21;

// WM_HSCROLL / WM_VSCROLL request codes (low word of wParam; the high word carries the thumb).
constexpr int SB_LINEUP = 0;
// The horizontal names repeat the vertical values, so one handler can serve both directions. A
// switch cannot list both names of a pair, since duplicate case labels do not compile.
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION comes once on release. The
// position beside it has 16 bits, so a range above 65535 needs the position read from the scroll
// bar's own information.
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
// Not a request code: it tells the scroll bar functions that the handle is a scroll bar control
// and not a window with a built-in bar. That it equals SB_PAGEUP has no meaning.
constexpr int SB_CTL = 2;

// WM_ACTIVATE wParam.
constexpr WPARAM WA_INACTIVE = 0;
// Only the low word of wParam holds these values. The high word is non-zero for a minimized
// window, so comparing the whole wParam would miss a match there.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS under a second name. A control that answers it gets keys such
// as Enter and Escape, which the dialog would otherwise use for its buttons.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Window and class styles ----------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits together: WS_BORDER 0x00800000 | WS_DLGFRAME 0x00400000. A test for a caption must
// compare (style & WS_CAPTION) == WS_CAPTION, because a plain non-zero test is also true for a
// window with just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The box meaning holds for
// windows with a caption and system menu, the group and tab stop meaning for controls in a dialog,
// so look at the kind of window before reading either bit.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing because it is zero, which also means that its
// presence cannot be tested with a mask.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// Without this the window gets two ordinary button-down messages and none of the DBLCLK ones.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;
// The window layer's own: windows of the class never show scroll bars, so their peers are made
// without them (a scrolled window costs the toolkit far more than a plain one).
constexpr UINT CS_NOSCROLLBARS = 0x10000000;

// Stock cursors (LoadCursor).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;

// ---- Virtual keys -------------------------------------------------------------------------
// Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
// The main Enter key and the one on the keypad share this code. KF_EXTENDED tells them apart, as
// it is set for the keypad key.
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key. Keys pressed while it is held arrive as WM_SYSKEYDOWN, not WM_KEYDOWN, so a handler
// for Alt combinations belongs there.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
// The ten digits are consecutive, so the digit is the code minus VK_NUMPAD0: 0x67 - 0x60 = 7. With
// Num Lock off the same keys give navigation codes such as VK_HOME, without KF_EXTENDED.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
// Function keys are consecutive, key n being VK_F1 + n - 1: 0x70 + 23 = 0x87 for F24. The keys
// between F12 and F24 have no constant here but follow the same rule.
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// The sided codes are for asking about key state. Key messages carry the plain VK_SHIFT,
// VK_CONTROL and VK_MENU, so a handler that switches on wParam does not see these.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
// The numbered OEM keys depend on the keyboard layout, and the characters noted beside them are
// those of the US layout. Text input should therefore come from WM_CHAR and not from these codes.
constexpr int VK_OEM_1 = 0xBA;        // ;:
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;        // /?
constexpr int VK_OEM_3 = 0xC0;        // `~
constexpr int VK_OEM_4 = 0xDB;        // [{
constexpr int VK_OEM_5 = 0xDC;        // \|
constexpr int VK_OEM_6 = 0xDD;        // ]}
constexpr int VK_OEM_7 = 0xDE;        // '"

// ---- Common controls: notifications -------------------------------------------------------

// The record every WM_NOTIFY points to (lParam); wParam is the sender's control id.
struct NMHDR {
    HWND hwndFrom;
    std::uintptr_t idFrom = 0;
    // Decides which larger record the pointer really refers to, so it is read before lParam is
    // cast to anything beyond NMHDR. Codes can coincide between control classes, so the sender is
    // checked as well.
    UINT code = 0;
};
// NM_RETURN and keyboard notifications.
struct NMKEY {
    // Must stay the first member. A WM_NOTIFY handler first reads lParam as an NMHDR and then
    // casts the same pointer to the full record, which works only while the header sits at offset
    // 0.
    NMHDR hdr;
    UINT nVKey = 0;
    UINT uFlags = 0;
};

// Notification codes are negative numbers carried as UINT.
constexpr UINT NotifyCode(int code) { return static_cast<UINT>(code); }
constexpr UINT NM_OUTOFMEMORY = NotifyCode(-1);
constexpr UINT NM_CLICK = NotifyCode(-2);
constexpr UINT NM_DBLCLK = NotifyCode(-3);
constexpr UINT NM_RETURN = NotifyCode(-4);
constexpr UINT NM_RCLICK = NotifyCode(-5);
constexpr UINT NM_RDBLCLK = NotifyCode(-6);
constexpr UINT NM_SETFOCUS = NotifyCode(-7);
constexpr UINT NM_KILLFOCUS = NotifyCode(-8);
constexpr UINT NM_CUSTOMDRAW = NotifyCode(-12);
constexpr UINT NM_HOVER = NotifyCode(-13);
constexpr UINT NM_NCHITTEST = NotifyCode(-14);
constexpr UINT NM_KEYDOWN = NotifyCode(-15);
constexpr UINT NM_RELEASEDCAPTURE = NotifyCode(-16);
constexpr UINT NM_SETCURSOR = NotifyCode(-17);
constexpr UINT NM_CHAR = NotifyCode(-18);
constexpr UINT NM_TOOLTIPSCREATED = NotifyCode(-19);

constexpr UINT CCM_FIRST = 0x2000;
constexpr UINT CCM_SETUNICODEFORMAT = CCM_FIRST + 5;
constexpr UINT CCM_GETUNICODEFORMAT = CCM_FIRST + 6;

// ---- Header control ("SysHeader32") ----------------------------------------------------------

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
constexpr UINT HDM_INSERTITEMW = HDM_FIRST + 10;
constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;
constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;
constexpr UINT HDM_ORDERTOINDEX = HDM_FIRST + 15;
constexpr UINT HDM_GETORDERARRAY = HDM_FIRST + 17;
constexpr UINT HDM_SETORDERARRAY = HDM_FIRST + 18;
constexpr UINT HDM_SETHOTDIVIDER = HDM_FIRST + 19;

// Stays a signed int so that the codes below can count down from it before they are converted:
// -300 - 22 = -322, which HDN_ITEMCLICKW carries as 0xFFFFFEBE.
constexpr int HDN_FIRST = -300;
constexpr UINT HDN_BEGINDRAG = NotifyCode(HDN_FIRST - 10);
constexpr UINT HDN_ENDDRAG = NotifyCode(HDN_FIRST - 11);
// Sent before the change takes effect, and a TRUE answer refuses it. HDN_ITEMCHANGEDW follows once
// the change is made, so code that mirrors column widths belongs there.
constexpr UINT HDN_ITEMCHANGINGW = NotifyCode(HDN_FIRST - 20);
constexpr UINT HDN_ITEMCHANGEDW = NotifyCode(HDN_FIRST - 21);
constexpr UINT HDN_ITEMCLICKW = NotifyCode(HDN_FIRST - 22);
constexpr UINT HDN_ITEMDBLCLICKW = NotifyCode(HDN_FIRST - 23);
constexpr UINT HDN_DIVIDERDBLCLICKW = NotifyCode(HDN_FIRST - 25);
constexpr UINT HDN_BEGINTRACKW = NotifyCode(HDN_FIRST - 26);
constexpr UINT HDN_ENDTRACKW = NotifyCode(HDN_FIRST - 27);
constexpr UINT HDN_TRACKW = NotifyCode(HDN_FIRST - 28);
constexpr UINT HDN_GETDISPINFOW = NotifyCode(HDN_FIRST - 29);

constexpr UINT HDI_WIDTH = 0x0001;
// Same bit as HDI_WIDTH, because both describe the single field cxy. The direction of the header
// decides which it is.
constexpr UINT HDI_HEIGHT = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_BITMAP = 0x0010;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr UINT HDI_DI_SETITEM = 0x0040;
constexpr UINT HDI_ORDER = 0x0080;

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
// Alignment is a two-bit value, and HDF_LEFT is zero, so it is read as fmt & HDF_JUSTIFYMASK and
// compared. When changing it, clear the mask first: setting center (2) over right (1) would
// otherwise give 3.
constexpr int HDF_JUSTIFYMASK = 0x0003;
// An item shows one arrow, so clear both sort flags before setting either. The remaining bits of
// fmt, such as HDF_STRING, must be kept, or the item loses its text.
constexpr int HDF_SORTDOWN = 0x0200;
constexpr int HDF_SORTUP = 0x0400;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
constexpr int HDF_BITMAP = 0x2000;
constexpr int HDF_STRING = 0x4000;
constexpr int HDF_OWNERDRAW = 0x8000;

constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;
constexpr DWORD HDS_HOTTRACK = 0x0004;
constexpr DWORD HDS_HIDDEN = 0x0008;
constexpr DWORD HDS_DRAGDROP = 0x0040;
constexpr DWORD HDS_FULLDRAG = 0x0080;

constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;

// A header item (HDM_INSERTITEMW, HDM_GETITEMW, HDM_SETITEMW).
struct HDITEMW {
    // Names the fields that count, for reading and writing alike; the others are ignored.
    // HDI_WIDTH | HDI_TEXT = 0x0003 covers cxy and pszText. The default 0 selects nothing, so a
    // record sent without setting it changes nothing.
    UINT mask = 0;
    int cxy = 0;
    // Memory of the caller. For HDM_GETITEMW it must point to a buffer whose size is given in
    // cchTextMax, counted in characters and not bytes.
    wchar_t* pszText = nullptr;
    void* hbm = nullptr;
    int cchTextMax = 0;
    int fmt = 0;
    LPARAM lParam = 0;
    int iImage = 0;
    // Position on screen from the left, which differs from the item's index once columns have been
    // dragged. HDM_ORDERTOINDEX leads from this back to the index.
    int iOrder = 0;
};
// HDN_ notifications.
struct NMHEADERW {
    NMHDR hdr;
    int iItem = 0;
    int iButton = 0;
    // Can be null when a notification has no item data, so check it first and then its mask before
    // reading a field.
    HDITEMW* pitem = nullptr;
};

// ---- Tooltip control ("tooltips_class32") ----------------------------------------------------

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
// Also what makes a tip use several lines: until a width is set, line breaks in the text do not
// start a new line.
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

constexpr int TTN_FIRST = -520;
constexpr UINT TTN_SHOW = NotifyCode(TTN_FIRST - 1);
constexpr UINT TTN_POP = NotifyCode(TTN_FIRST - 2);
constexpr UINT TTN_GETDISPINFOW = NotifyCode(TTN_FIRST - 10);

// The tool's id is then a window handle and not a number of the program's choosing, and the tool
// covers that whole window instead of a rectangle.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
// Lets the tooltip watch the tool window's mouse messages itself. Without it the owner has to pass
// them on through TTM_RELAYEVENT, or the tip does not appear.
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

// ---- Edit, combo box, button and static controls ------------------------------------------

constexpr UINT EM_GETSEL = 0x00B0;
// Takes start and end as character positions; 0 and -1 select everything, and a start of -1
// removes the selection.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
// Expects a character position, not a line number. To measure line n, first turn it into a
// position with EM_LINEINDEX.
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
// The first word of the buffer must hold its size in characters before the call, and the copied
// text is not null-terminated. The answer gives the number of characters to use.
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
// Like the other EN_, CBN_ and BN_ codes, this arrives in the high word of WM_COMMAND's wParam,
// with the control id in the low word. It follows text set by the program too, so a handler that
// writes to the same control needs a guard against calling itself again.
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
// Takes no buffer size, so ask CB_GETLBTEXTLEN first and allocate one character more for the
// terminator.
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
// An index of -1 clears the selection. The program's own call does not raise CBN_SELCHANGE, so
// whatever depends on the choice has to be updated by the caller.
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
// CB_GETCURSEL also gives this when nothing is selected, so it has to be ruled out before the
// answer is used as an index.
constexpr LRESULT CB_ERR = -1;

constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// The kind of combo box is a value in the low two bits: 3 is not a simple box and a drop-down at
// once. Compare style & 3 with the constant instead of testing single bits.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
// A menu command also has 0 in the high word of wParam. The two differ in lParam, which is the
// button's window for a click and 0 for a menu.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
// Button kinds are values in the low four bits, not flags: 3 has the bits of both BS_DEFPUSHBUTTON
// and BS_CHECKBOX. Mask with 0x0F and compare.
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
// Without this style a static control reports no clicks or double clicks to its parent.
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;

// ---- The program's own messages -----------------------------------------------------------

// Posted by the small control subclasses to their parents.
constexpr UINT WM_APP_STATIC_DBLCLK = 0x400;     // CMyStatic double-clicked
constexpr UINT WM_APP_EDIT_ENTER = 0x401;        // Enter in a CMyEdit
constexpr UINT WM_APP_EDIT_ESCAPE = 0x402;       // Escape in a CMyEdit
// Posted to a configuration tab page by a row whose height changed.
constexpr UINT WM_APP_RELAYOUT = 0x40A;

// Received by the main frame.
constexpr UINT WM_APP_STORE_VALUE = 0x464;            // a value, 0; sent by components, answers 1
constexpr UINT WM_APP_OPEN_PROJECT = 0x4DA;           // open the current project path
constexpr UINT WM_APP_SHOW_PROPERTIES = 0x4FB;        // component index, mode 0 / 1 / 2
constexpr UINT WM_APP_COPY_SELECTION = 0x4FE;
constexpr UINT WM_APP_PASTE = 0x4FF;                  // x, y of the paste point
// Its sender lives outside the program, so the number is part of an external interface and cannot
// be changed on this side alone.
constexpr UINT WM_APP_CLOSE_BY_AUTOMATION = 0x501;    // sent from outside the program
constexpr UINT WM_OPC_DA_VALUE = 0x504;               // OPC DA item record
constexpr UINT WM_APP_SERVE_CHANNEL_USERS = 0x508;    // sent by components, answers 0
constexpr UINT WM_APP_SORT_ZORDER = 0x50B;
constexpr UINT WM_APP_PROJECT_CHANGED = 0x50E;        // rebuild the project pane
constexpr UINT WM_OPC_UA_VALUE = 0x511;               // OPC UA node value record
constexpr UINT WM_APP_IGNORED = 0x592;                // answered 0, no effect
// Posted to the frame's parent by the compiled-project timer 31.
constexpr UINT WM_APP_AFTER_OPEN = 1000;

// Received by the properties pane.
constexpr UINT WM_APP_PROPERTY_CHANGED = 0x4FA;       // 0, or an alignment command id
constexpr UINT WM_APP_RESELECT_PROPERTY = 0x500;

// Received by the views.
constexpr UINT WM_APP_SELECT_COMPONENT = 0x4D6;          // component index
constexpr UINT WM_APP_COMPONENT_NAME_CHANGED = 0x4E4;    // component window, code
constexpr UINT WM_APP_PAGE_NAME_CHANGED = 0x4F9;

// Received by the debug window: posted by the tree-list wrapper on Delete, wParam the row item.
constexpr UINT WM_APP_WATCH_REMOVE = 0x1000;

// Thread messages of an OPC DA host thread.
constexpr UINT WM_OPC_DA_TICK = 0x7E8;     // plain tick: post the next one
// Thread messages have no window, so DispatchMessage delivers them nowhere. The thread's own loop
// has to recognise both numbers before it dispatches.
constexpr UINT WM_OPC_DA_CHECK = 0x7E9;    // check the host and write pending items

// Sent or posted to component windows.
constexpr UINT WM_KYN_REFRESH = 0x4D3;        // after create, update or load
constexpr UINT WM_KYN_RUN_STATE = 0x4D7;      // 1, 1 run; 0, 0 stop
constexpr UINT WM_KYN_WATCH = 0x4D9;          // debug watch on or off
constexpr UINT WM_KYN_EDIT = 0x4E2;           // open the component's own editor
constexpr UINT WM_KYN_UNLINK = 0x4E3;         // the other end's window, the receiver's contact
constexpr UINT WM_KYN_SET_BKCOLOR = 0x4FC;    // page colour, operate instances only
constexpr UINT WM_KYN_INITIALIZE = 0x509;     // only "KYN.Initialization.1"
constexpr UINT WM_KYN_SERVICE_MODE = 0x50D;
constexpr UINT WM_KYN_BROADCAST = 0x52C;

// WM_KYN_REFRESH's wParam: after a create, update or load the component registers its
// contacts; after a flash it only redraws. lParam is always kRefreshRedraw.
constexpr WPARAM kRefreshAfterUpdate = 0;
constexpr WPARAM kRefreshAfterFlash = 1;
constexpr LPARAM kRefreshRedraw = 1;
// WM_KYN_WATCH and WM_KYN_RUN_STATE carry their state in both parameters.
constexpr WPARAM kStateOff = 0;
// Running is sent as kStateOn in wParam and again in lParam, stopping as kStateOff in both.
// Senders keep the two equal so that a receiver may read either.
constexpr WPARAM kStateOn = 1;

}  // namespace win
