// How wx key and mouse events pack into Win32 parameters; wx events are made here, no display.
#include "platform/win/InputTranslation.h"

#include "platform/win/Messages.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// X11 key codes of the Xorg keyboard (PC scan code + 8) and GDK key values.
constexpr unsigned kX11KeyA = 38;      // scan 0x1E
// The offset of 8 gives the scan code: 24 - 8 = 16, which is 0x10.
constexpr unsigned kX11KeyQ = 24;      // scan 0x10
constexpr unsigned kX11KeyKp4 = 83;    // scan 0x4B
// 113 - 8 would give 0x69, but the table below expects 0x4B with the extended bit, so this key
// cannot be handled by the subtraction.
constexpr unsigned kX11KeyLeft = 113;  // beyond the classic scan codes
// Another key outside the subtraction: 105 - 8 is 0x61, while right Ctrl has to come out as 0x1D,
// extended.
constexpr unsigned kX11KeyRCtrl = 105;
constexpr long kGdkControlRight = 0xffe4;
constexpr long kGdkCyrillicShortI = 0x6ca;

// Writes wx's public event fields directly. The hardware key code goes into m_rawFlags and the key
// value into m_rawCode, where the translation looks for them.
wxKeyEvent Key(int wxKey, unsigned x11Keycode, long gdkValue = 0, bool alt = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = wxKey;
    event.m_rawFlags = x11Keycode;
    event.m_rawCode = static_cast<wxUint32>(gdkValue);
    event.m_altDown = alt;
    return event;
}

struct KeyCase {
    const char* name;
    wxKeyEvent event;
    int virtualKey;
    unsigned scan;
    bool extended;
};

// Both left arrows give VK_LEFT and scan code 0x4B, so only the extended bit tells them apart. The
// Cyrillic letter has no wx key code; its place on the keyboard, scan 0x10, makes it 'Q'.
TEST(KeyTranslation, VirtualKeyScanCodeAndExtendedBit) {
    const std::vector<KeyCase> cases = {
        {"letter", Key('A', kX11KeyA), 'A', 0x1E, false},
        {"main-block arrow", Key(WXK_LEFT, kX11KeyLeft), VK_LEFT, 0x4B, true},
        {"numeric-pad arrow", Key(WXK_NUMPAD_LEFT, kX11KeyKp4), VK_LEFT, 0x4B, false},
        {"right Ctrl", Key(WXK_CONTROL, kX11KeyRCtrl, kGdkControlRight), VK_CONTROL, 0x1D, true},
        {"Cyrillic letter on the Q key", Key(WXK_NONE, kX11KeyQ, kGdkCyrillicShortI), 'Q', 0x10, false},
        {"function key", Key(WXK_F10, 76), VK_F10, 0x44, false},
        {"punctuation", Key(';', 47), VK_OEM_1, 0x27, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int key = detail::VirtualKeyFor(c.event);
        EXPECT_EQ(key, c.virtualKey);
        // The last two arguments say whether the key is being released and whether it was already
        // down; both are false for a first press.
        const auto flags = static_cast<std::uint32_t>(detail::KeyFlags(c.event, key, false, false));
        // The low word is the repeat count, bits 16 to 23 the scan code and bit 24 the extended
        // mark. Bits 30 and 31 stay clear for a first press.
        EXPECT_EQ(flags & 0xFFFF, 1u);
        EXPECT_EQ((flags >> 16) & 0xFF, c.scan);
        EXPECT_EQ(bool(flags & (1u << 24)), c.extended);
        EXPECT_EQ(flags >> 30, 0u);
    }
}

TEST(KeyTranslation, RepeatReleaseAndAltBits) {
    const wxKeyEvent plain = Key('A', kX11KeyA);
    const auto repeat = static_cast<std::uint32_t>(detail::KeyFlags(plain, 'A', false, true));
    // Shifting by 30 leaves the two top bits: 1 means only bit 30 is set, 3 means bit 31 is set as
    // well.
    EXPECT_EQ(repeat >> 30, 1u) << "previous state: down";
    const auto up = static_cast<std::uint32_t>(detail::KeyFlags(plain, 'A', true, true));
    EXPECT_EQ(up >> 30, 3u) << "previous state and transition";
    const wxKeyEvent alt = Key('X', 53, 0, true);
    EXPECT_TRUE(detail::IsSystemKey(alt, 'X'));
    // Bit 29 tells that Alt was held.
    EXPECT_TRUE(static_cast<std::uint32_t>(detail::KeyFlags(alt, 'X', false, false)) & (1u << 29));
    // F10 counts as a system key even without Alt, while a plain letter does not.
    EXPECT_TRUE(detail::IsSystemKey(plain, VK_F10));
    EXPECT_FALSE(detail::IsSystemKey(plain, 'A'));
}

struct MouseCase {
    wxEventType type;
    bool doubleClicks;
    // 0 means that the event has no message, as for the mouse entering the window.
    UINT expected;
};

// Where double clicks are not wanted, the second press has to arrive as an ordinary button-down;
// otherwise a window would lose every second click of a fast series.
TEST(MouseTranslation, MessagesAndFlags) {
    const std::vector<MouseCase> cases = {
        {wxEVT_LEFT_DOWN, false, WM_LBUTTONDOWN},    {wxEVT_RIGHT_UP, false, WM_RBUTTONUP},
        {wxEVT_LEFT_DCLICK, true, WM_LBUTTONDBLCLK}, {wxEVT_LEFT_DCLICK, false, WM_LBUTTONDOWN},
        {wxEVT_MIDDLE_DCLICK, true, WM_MBUTTONDBLCLK}, {wxEVT_MOTION, false, WM_MOUSEMOVE},
        {wxEVT_ENTER_WINDOW, false, 0},
    };
    for (const MouseCase& c : cases) {
        wxMouseEvent event(c.type);
        EXPECT_EQ(detail::MouseMessageFor(event, c.doubleClicks), c.expected) << c.type;
    }
    // Two buttons and two modifiers are held at once, so the flags have to be combined, not chosen
    // one at a time.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetLeftDown(true);
    down.SetRightDown(true);
    down.SetShiftDown(true);
    down.SetControlDown(true);
    EXPECT_EQ(detail::MouseKeyFlags(down), MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL);
}

TEST(ScrollTranslation, ThumbPositionCountsFromTheMinimum) {
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 30, wxVERTICAL);
    // The event's position is added to the range's minimum: 30 + 10 = 40 in the high word.
    EXPECT_EQ(detail::ScrollRequestFor(track, 10), MAKEWPARAM(SB_THUMBTRACK, 40));
    wxScrollWinEvent page(wxEVT_SCROLLWIN_PAGEDOWN, 30, wxVERTICAL);
    // The same 30 is left out here, since the high word carries a position only for thumb
    // requests.
    EXPECT_EQ(detail::ScrollRequestFor(page, 10), MAKEWPARAM(SB_PAGEDOWN, 0));
}

}  // namespace
