// Key state, cursor position and the cursor shown, as the translated input leaves them.
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

#include <array>
#include <atomic>
#include <utility>

namespace win {
namespace {

constexpr short kDownBit = static_cast<short>(0x8000);
constexpr short kToggledBit = 0x0001;

std::array<std::atomic<short>, 256> g_keys{};
POINT g_cursorPos;
HCURSOR g_cursor = 0;
HCURSOR g_chosenCursor = 0;
HWND g_hoverWindow;

bool IsValidKey(int key) { return key >= 0 && key < static_cast<int>(g_keys.size()); }

}  // namespace

namespace detail {

void SetKeyDown(int virtualKey, bool down) {
    if (!IsValidKey(virtualKey)) return;
    std::atomic<short>& key = g_keys[virtualKey];
    const short old = key;
    // Each press flips the toggle bit, as Caps Lock shows it.
    const short toggled = static_cast<short>(down && !(old & kDownBit) ? (old ^ kToggledBit) & kToggledBit
                                                                       : old & kToggledBit);
    key = static_cast<short>((down ? kDownBit : 0) | toggled);
}

void SetCursorPos(POINT point) { g_cursorPos = point; }

void SetHoverWindow(HWND hwnd) { g_hoverWindow = hwnd; }

HCURSOR TakeChosenCursor() { return std::exchange(g_chosenCursor, 0); }

}  // namespace detail

short GetKeyState(int virtualKey) { return IsValidKey(virtualKey) ? g_keys[virtualKey].load() : 0; }

void SetKeyStateForTest(int virtualKey, bool down) { detail::SetKeyDown(virtualKey, down); }

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = g_cursorPos;
    return TRUE;
}

void SetCursorPosForTest(POINT point) { g_cursorPos = point; }

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR old = std::exchange(g_cursor, cursor);
    g_chosenCursor = cursor;
    if (detail::Window* window = detail::Find(g_hoverWindow); window && window->peer) window->peer->SetCursor(cursor);
    return old;
}

HCURSOR LoadCursor(int stockId) { return static_cast<HCURSOR>(stockId); }

}  // namespace win
