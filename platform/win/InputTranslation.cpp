// wx input events as Win32 message parameters.
#include "platform/win/InputTranslation.h"

#include "platform/win/Messages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace win::detail {
namespace {

// GDK key values of the right-hand Ctrl and Alt, which Win32 marks as extended keys.
constexpr long kGdkControlRight = 0xffe4;
constexpr long kGdkAltRight = 0xffea;
// X11 key codes are PC scan codes plus 8, up to the end of the classic keyboard.
constexpr unsigned kX11KeycodeOffset = 8;
constexpr unsigned kLastClassicScanCode = 0x58;

struct KeyEntry {
    int wxKey;
    int virtualKey;
    bool extended;
};

// wx special keys. The main block's navigation keys are extended; their numeric-pad twins are not.
constexpr std::array kSpecialKeys = {
    KeyEntry{WXK_BACK, VK_BACK, false}, KeyEntry{WXK_TAB, VK_TAB, false},
    KeyEntry{WXK_RETURN, VK_RETURN, false}, KeyEntry{WXK_ESCAPE, VK_ESCAPE, false},
    KeyEntry{WXK_SPACE, VK_SPACE, false}, KeyEntry{WXK_DELETE, VK_DELETE, true},
    KeyEntry{WXK_CANCEL, VK_CANCEL, true}, KeyEntry{WXK_CLEAR, VK_CLEAR, false},
    KeyEntry{WXK_SHIFT, VK_SHIFT, false}, KeyEntry{WXK_ALT, VK_MENU, false},
    KeyEntry{WXK_CONTROL, VK_CONTROL, false}, KeyEntry{WXK_MENU, VK_APPS, true},
    KeyEntry{WXK_PAUSE, VK_PAUSE, false}, KeyEntry{WXK_CAPITAL, VK_CAPITAL, false},
    KeyEntry{WXK_END, VK_END, true}, KeyEntry{WXK_HOME, VK_HOME, true},
    KeyEntry{WXK_LEFT, VK_LEFT, true}, KeyEntry{WXK_UP, VK_UP, true},
    KeyEntry{WXK_RIGHT, VK_RIGHT, true}, KeyEntry{WXK_DOWN, VK_DOWN, true},
    KeyEntry{WXK_SELECT, VK_SELECT, false}, KeyEntry{WXK_PRINT, VK_PRINT, false},
    KeyEntry{WXK_EXECUTE, VK_EXECUTE, false}, KeyEntry{WXK_SNAPSHOT, VK_SNAPSHOT, true},
    KeyEntry{WXK_INSERT, VK_INSERT, true}, KeyEntry{WXK_HELP, VK_HELP, false},
    KeyEntry{WXK_PAGEUP, VK_PRIOR, true}, KeyEntry{WXK_PAGEDOWN, VK_NEXT, true},
    KeyEntry{WXK_NUMLOCK, VK_NUMLOCK, true}, KeyEntry{WXK_SCROLL, VK_SCROLL, false},
    KeyEntry{WXK_MULTIPLY, VK_MULTIPLY, false}, KeyEntry{WXK_ADD, VK_ADD, false},
    KeyEntry{WXK_SEPARATOR, VK_SEPARATOR, false}, KeyEntry{WXK_SUBTRACT, VK_SUBTRACT, false},
    KeyEntry{WXK_DECIMAL, VK_DECIMAL, false}, KeyEntry{WXK_DIVIDE, VK_DIVIDE, true},
    KeyEntry{WXK_NUMPAD_SPACE, VK_SPACE, false}, KeyEntry{WXK_NUMPAD_TAB, VK_TAB, false},
    KeyEntry{WXK_NUMPAD_ENTER, VK_RETURN, true}, KeyEntry{WXK_NUMPAD_HOME, VK_HOME, false},
    KeyEntry{WXK_NUMPAD_LEFT, VK_LEFT, false}, KeyEntry{WXK_NUMPAD_UP, VK_UP, false},
    KeyEntry{WXK_NUMPAD_RIGHT, VK_RIGHT, false}, KeyEntry{WXK_NUMPAD_DOWN, VK_DOWN, false},
    KeyEntry{WXK_NUMPAD_PAGEUP, VK_PRIOR, false}, KeyEntry{WXK_NUMPAD_PAGEDOWN, VK_NEXT, false},
    KeyEntry{WXK_NUMPAD_END, VK_END, false}, KeyEntry{WXK_NUMPAD_BEGIN, VK_CLEAR, false},
    KeyEntry{WXK_NUMPAD_INSERT, VK_INSERT, false}, KeyEntry{WXK_NUMPAD_DELETE, VK_DELETE, false},
    KeyEntry{WXK_NUMPAD_EQUAL, VK_OEM_PLUS, false}, KeyEntry{WXK_NUMPAD_MULTIPLY, VK_MULTIPLY, false},
    KeyEntry{WXK_NUMPAD_ADD, VK_ADD, false}, KeyEntry{WXK_NUMPAD_SEPARATOR, VK_SEPARATOR, false},
    KeyEntry{WXK_NUMPAD_SUBTRACT, VK_SUBTRACT, false}, KeyEntry{WXK_NUMPAD_DECIMAL, VK_DECIMAL, false},
    KeyEntry{WXK_NUMPAD_DIVIDE, VK_DIVIDE, true}, KeyEntry{WXK_WINDOWS_LEFT, VK_LWIN, true},
    KeyEntry{WXK_WINDOWS_RIGHT, VK_RWIN, true}, KeyEntry{WXK_WINDOWS_MENU, VK_APPS, true},
};

// Punctuation keys by the character wx reports for them (US layout).
constexpr std::array<std::pair<int, int>, 11> kPunctuation = {{
    {';', VK_OEM_1}, {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2}, {'`', VK_OEM_3}, {'[', VK_OEM_4},
    {'\\', VK_OEM_5}, {']', VK_OEM_6}, {'\'', VK_OEM_7},
}};

// Letter and digit keys by scan code, for layouts (Cyrillic) where wx has no Latin key code: the
// virtual key follows the key's place on the keyboard, as on the original platform.
int VirtualKeyForScanCode(unsigned scan) {
    static constexpr const char kDigits[] = "1234567890";   // 0x02 .. 0x0B
    static constexpr const char kTop[] = "QWERTYUIOP";     // 0x10 .. 0x19
    static constexpr const char kMiddle[] = "ASDFGHJKL";   // 0x1E .. 0x26
    static constexpr const char kBottom[] = "ZXCVBNM";     // 0x2C .. 0x32
    if (scan >= 0x02 && scan <= 0x0B) return kDigits[scan - 0x02];
    if (scan >= 0x10 && scan <= 0x19) return kTop[scan - 0x10];
    if (scan >= 0x1E && scan <= 0x26) return kMiddle[scan - 0x1E];
    if (scan >= 0x2C && scan <= 0x32) return kBottom[scan - 0x2C];
    return 0;
}

unsigned ClassicScanCode(const wxKeyEvent& event) {
    const unsigned keycode = static_cast<unsigned>(event.GetRawKeyFlags());
    if (keycode < kX11KeycodeOffset || keycode - kX11KeycodeOffset > kLastClassicScanCode) return 0;
    return keycode - kX11KeycodeOffset;
}

// Extended keys have scan codes of their own (behind the E0 prefix), not the X11 key code's.
unsigned ExtendedScanCode(int virtualKey) {
    switch (virtualKey) {
    case VK_UP: return 0x48;
    case VK_DOWN: return 0x50;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_HOME: return 0x47;
    case VK_END: return 0x4F;
    case VK_PRIOR: return 0x49;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_RETURN: return 0x1C;
    case VK_DIVIDE: return 0x35;
    case VK_CONTROL: return 0x1D;
    case VK_MENU: return 0x38;
    default: return 0;
    }
}

const KeyEntry* SpecialKey(int wxKey) {
    auto it = std::find_if(kSpecialKeys.begin(), kSpecialKeys.end(), [&](const KeyEntry& e) { return e.wxKey == wxKey; });
    return it == kSpecialKeys.end() ? nullptr : &*it;
}

bool IsExtended(const wxKeyEvent& event) {
    const long raw = static_cast<long>(event.GetRawKeyCode());
    if (raw == kGdkControlRight || raw == kGdkAltRight) return true;
    const KeyEntry* entry = SpecialKey(event.GetKeyCode());
    return entry && entry->extended;
}

}  // namespace

WPARAM MouseKeyFlags(const wxMouseEvent& event) {
    WPARAM flags = 0;
    if (event.LeftIsDown()) flags |= MK_LBUTTON;
    if (event.RightIsDown()) flags |= MK_RBUTTON;
    if (event.MiddleIsDown()) flags |= MK_MBUTTON;
    if (event.Aux1IsDown()) flags |= MK_XBUTTON1;
    if (event.Aux2IsDown()) flags |= MK_XBUTTON2;
    if (event.ShiftDown()) flags |= MK_SHIFT;
    if (event.ControlDown()) flags |= MK_CONTROL;
    return flags;
}

UINT MouseMessageFor(const wxMouseEvent& event, bool takesDoubleClicks) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) return WM_MOUSEMOVE;
    struct Button {
        wxEventType down, up, doubleClick;
        UINT downMsg, upMsg, doubleMsg;
    };
    static const Button buttons[] = {
        {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
        {wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK},
        {wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK},
    };
    for (const Button& b : buttons) {
        if (type == b.down) return b.downMsg;
        if (type == b.up) return b.upMsg;
        // wx reports the second press only as the double click.
        if (type == b.doubleClick) return takesDoubleClicks ? b.doubleMsg : b.downMsg;
    }
    return 0;
}

int VirtualKeyFor(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (const KeyEntry* entry = SpecialKey(key)) return entry->virtualKey;
    if (key >= WXK_F1 && key <= WXK_F24) return VK_F1 + (key - WXK_F1);
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) return VK_NUMPAD0 + (key - WXK_NUMPAD0);
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    for (const auto& [character, virtualKey] : kPunctuation)
        if (key == character) return virtualKey;
    return VirtualKeyForScanCode(ClassicScanCode(event));
}

LPARAM KeyFlags(const wxKeyEvent& event, int virtualKey, bool released, bool wasDown) {
    const bool extended = IsExtended(event);
    const unsigned scan = extended ? ExtendedScanCode(virtualKey) : ClassicScanCode(event);
    std::uint32_t flags = 1 | ((scan & 0xFF) << 16);
    if (extended) flags |= static_cast<std::uint32_t>(KF_EXTENDED) << 16;
    if (event.AltDown()) flags |= static_cast<std::uint32_t>(KF_ALTDOWN) << 16;
    if (wasDown || released) flags |= static_cast<std::uint32_t>(KF_REPEAT) << 16;
    if (released) flags |= static_cast<std::uint32_t>(KF_UP) << 16;
    return static_cast<LPARAM>(static_cast<std::int32_t>(flags));
}

bool IsSystemKey(const wxKeyEvent& event, int virtualKey) {
    return (event.AltDown() && !event.ControlDown()) || virtualKey == VK_F10;
}

WPARAM CharCodeFor(const wxKeyEvent& event) {
    const wxChar unicode = event.GetUnicodeKey();
    if (unicode != WXK_NONE) return static_cast<WPARAM>(unicode);
    const int key = event.GetKeyCode();
    return key > 0 && key < 32 ? static_cast<WPARAM>(key) : 0;
}

WPARAM ScrollRequestFor(const wxScrollWinEvent& event, int minimum) {
    const wxEventType type = event.GetEventType();
    int request = SB_ENDSCROLL;
    if (type == wxEVT_SCROLLWIN_TOP) request = SB_TOP;
    else if (type == wxEVT_SCROLLWIN_BOTTOM) request = SB_BOTTOM;
    else if (type == wxEVT_SCROLLWIN_LINEUP) request = SB_LINEUP;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN) request = SB_LINEDOWN;
    else if (type == wxEVT_SCROLLWIN_PAGEUP) request = SB_PAGEUP;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN) request = SB_PAGEDOWN;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK) request = SB_THUMBTRACK;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE) request = SB_THUMBPOSITION;
    const bool thumb = request == SB_THUMBTRACK || request == SB_THUMBPOSITION;
    return MAKEWPARAM(request, thumb ? event.GetPosition() + minimum : 0);
}

wxCursor CursorFor(HCURSOR cursor) {
    switch (static_cast<int>(cursor)) {
    case IDC_IBEAM: return wxCursor(wxCURSOR_IBEAM);
    case IDC_WAIT: return wxCursor(wxCURSOR_WAIT);
    case IDC_CROSS: return wxCursor(wxCURSOR_CROSS);
    case IDC_SIZENWSE: return wxCursor(wxCURSOR_SIZENWSE);
    case IDC_SIZENESW: return wxCursor(wxCURSOR_SIZENESW);
    case IDC_SIZEWE: return wxCursor(wxCURSOR_SIZEWE);
    case IDC_SIZENS: return wxCursor(wxCURSOR_SIZENS);
    case IDC_SIZEALL: return wxCursor(wxCURSOR_SIZING);
    case IDC_NO: return wxCursor(wxCURSOR_NO_ENTRY);
    case IDC_HAND: return wxCursor(wxCURSOR_HAND);
    case IDC_APPSTARTING: return wxCursor(wxCURSOR_ARROWWAIT);
    case IDC_HELP: return wxCursor(wxCURSOR_QUESTION_ARROW);
    default: return wxCursor(wxCURSOR_ARROW);   // the arrow and the program's own cursors
    }
}

}  // namespace win::detail
