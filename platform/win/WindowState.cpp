// Parent, z-order, enable, show, position, focus, capture, painting and scroll bars of a window.
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

#include <algorithm>
#include <utility>

namespace win {

using detail::Find;
using detail::Window;

namespace {

// The focus and the capture are kept as handles, not as Window pointers, so SetFocus, SetCapture
// and ReleaseCapture look the old holder up again before they touch it. Zero means that no window
// holds it.
HWND g_focus;
HWND g_capture;

// One paint that is under way: the window, the HDC to draw with and the rectangle to redraw.
// PushPaint adds it and BeginPaint finds it by its handle.
struct PaintTarget {
    HWND hwnd;
    HDC hdc;
    RECT rect;
};
std::vector<PaintTarget>& PaintsInProgress() {
    static std::vector<PaintTarget> paints;
    return paints;
}

// Walks up from hwnd through GetParent, so the cost is the depth of the tree and the walk ends
// only because parents form no cycle. No window as hwnd gives false.
bool IsAncestorOrSelf(HWND ancestor, HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h))
        if (h == ancestor) return true;
    return false;
}

// Screen position of the parent's client corner, where the window's rect is measured from.
POINT ParentOrigin(const Window& window) {
    // Stays 0,0 for a window without a parent, whose rect is then already in screen coordinates.
    POINT origin;
    if (window.parent) ClientToScreen(window.parent, &origin);
    return origin;
}

// Without a peer this recurses through ParentOrigin and ClientToScreen up to the first ancestor
// with a peer, or to the top. Headless, a top window at 100,50 with a child at 10,20 gives 110,70
// for the child. Such a window has no border: its client corner is its window corner.
POINT ClientOrigin(const Window& window) {
    if (window.peer) return window.peer->ClientOrigin();
    const POINT parent = ParentOrigin(window);
    return POINT{parent.x + window.rect.left, parent.y + window.rect.top};
}

SIZE ClientSize(const Window& window) {
    if (window.peer) return window.peer->ClientSize();
    return SIZE{window.rect.Width(), window.rect.Height()};
}

// Hands the peers of the children to the parent's peer in z-order, top first. Children without a
// peer are left out, and a parent without a peer has nothing to restack.
void RestackPeers(HWND parent) {
    Window* p = Find(parent);
    if (!p || !p->peer) return;
    std::vector<detail::WindowPeer*> peers;
    for (HWND child : p->children)
        if (Window* c = Find(child); c && c->peer) peers.push_back(c->peer.get());
    p->peer->Restack(peers);
}

// Moves hwnd within its siblings: to the top, the bottom, or just below insertAfter.
BOOL Reorder(const Window& window, HWND insertAfter) {
    // Every window must stand in the sibling list of its parent: the erase below relies on finding
    // it there.
    std::vector<HWND>& siblings = detail::SiblingList(window.parent);
    if (insertAfter == window.handle) return TRUE;
    const bool toBottom = insertAfter == HWND_BOTTOM;
    const bool toTop = insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
    // An unknown sibling is refused before anything is erased, so a failed call leaves the order
    // as it was.
    if (!toTop && !toBottom && std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end())
        return FALSE;
    siblings.erase(std::find(siblings.begin(), siblings.end(), window.handle));
    // The position of insertAfter is searched again because the erase shifted the list. With
    // siblings 5, 6, 7, moving 5 below 7 first leaves 6, 7 and then gives 6, 7, 5.
    if (toTop) siblings.insert(siblings.begin(), window.handle);
    else if (toBottom) siblings.push_back(window.handle);
    else siblings.insert(std::find(siblings.begin(), siblings.end(), insertAfter) + 1, window.handle);
    RestackPeers(window.parent);
    return TRUE;
}

// Sends WM_MOVE and then the size message, each only when that part differs from old. The window
// must be alive on entry. The new rect is copied first, so a WM_MOVE handler that moves the window
// again does not change the size comparison here.
void SendMoveAndSize(HWND hwnd, const RECT& old) {
    const RECT now = Find(hwnd)->rect;
    if (now.left != old.left || now.top != old.top) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
    if (now.Width() != old.Width() || now.Height() != old.Height()) detail::SendSize(hwnd, SIZE_RESTORED);
}

// Gives the style bit that goes with a show command. The 0 for other commands matters: ShowWindow
// clears both bits first, so SW_RESTORE ends with neither.
DWORD ShowStateBits(int command) {
    switch (command) {
    case SW_SHOWMAXIMIZED: return WS_MAXIMIZE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: return WS_MINIMIZE;
    default: return 0;
    }
}

// Gives null for a dead window and for any bar but SB_HORZ and SB_VERT. SB_BOTH is 3 and must not
// index the array, so ShowScrollBar splits it beforehand. The pointer leads into the Window and
// lives no longer than it.
detail::ScrollBarState* ScrollBar(HWND hwnd, int bar) {
    Window* window = Find(hwnd);
    if (!window || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &window->scroll[bar];
}

// The last position still shows a full page: range 0 to 99 with page 10 ends at 99 - 9 = 90. With
// page 200 the sum is 99 - 199 = -100, and the max lifts it to nMin, since std::clamp needs its
// low bound not above its high one.
int ClampScrollPos(const SCROLLINFO& info, int pos) {
    const int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
    const int highest = std::max(info.nMin, info.nMax - page);
    return std::clamp(pos, info.nMin, highest);
}

// A bar is needed when the range holds more than one page: 0 to 99 is 100 units, so page 10 needs
// a bar and page 100 does not. Page 0 means no page size, and then a range above one unit is
// enough. The count is 64-bit because a full int range would overflow.
bool ScrollBarNeeded(const SCROLLINFO& info) {
    const long long range = static_cast<long long>(info.nMax) - info.nMin + 1;
    return info.nMax > info.nMin && (info.nPage == 0 || range > info.nPage);
}

// Brings the style bit and the peer in line with the kept state, so call it after each change to
// that state. The window must exist and bar must be SB_HORZ or SB_VERT. The style is written
// directly, without the WM_STYLECHANGING and WM_STYLECHANGED messages of SetWindowLongPtr.
void ApplyScrollBar(HWND hwnd, int bar, bool redraw) {
    Window* window = Find(hwnd);
    const DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    window->style = window->scroll[bar].shown ? (window->style | bit) : (window->style & ~bit);
    if (window->peer) window->peer->SetScrollBar(bar, window->scroll[bar].info, window->scroll[bar].shown, redraw);
}

}  // namespace

namespace detail {

// Must be paired with PopPaint, which removes the newest entry whatever its window, so nested
// paints have to end in reverse order.
void PushPaint(HWND hwnd, HDC hdc, const RECT& updateRect) {
    PaintsInProgress().push_back(PaintTarget{hwnd, hdc, updateRect});
}

void PopPaint() {
    if (!PaintsInProgress().empty()) PaintsInProgress().pop_back();
}

// Stored unclamped and apart from nPos. SetScrollInfo leaves it alone, and GetScrollInfo returns
// it under SIF_TRACKPOS.
void SetScrollTrackPos(HWND hwnd, int bar, int pos) {
    if (ScrollBarState* state = ScrollBar(hwnd, bar)) state->info.nTrackPos = pos;
}

}  // namespace detail

// ---- Rectangles ----------------------------------------------------------------------------

bool PtInRect(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

bool IsRectEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
    // Built in a local first, so out may be one of the inputs. Rectangles that only touch, such as
    // one ending at 10 and one starting at 10, do not intersect and give an all-zero result.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    *out = IsRectEmpty(r) ? RECT{} : r;
    return !IsRectEmpty(r);
}

bool UnionRect(RECT* out, const RECT& a, const RECT& b) {
    // An empty input is skipped rather than merged; otherwise the zero rect of a validated window
    // would stretch each new update area to 0,0.
    if (IsRectEmpty(a)) *out = b;
    else if (IsRectEmpty(b)) *out = a;
    else *out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    return !IsRectEmpty(*out);
}

void OffsetRect(RECT* rect, int dx, int dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

// Each side moves, so the width grows by twice dx: 10 to 20 inflated by 2 becomes 8 to 22.
// Negative values shrink, and can leave right below left, which IsRectEmpty counts as empty.
void InflateRect(RECT* rect, int dx, int dy) {
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
}

// ---- Parent and z-order ---------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* window = Find(hwnd);
    return window ? window->parent : kNoWindow;
}

HWND SetParent(HWND hwnd, HWND parent) {
    Window* window = Find(hwnd);
    // A parent that is the window itself or one of its descendants is refused, as it would close a
    // loop that the walks through GetParent never leave. No window is returned here, but also on
    // success for a window that had no parent.
    if (!window || (parent && !IsWindow(parent)) || IsAncestorOrSelf(hwnd, parent)) return kNoWindow;
    const HWND old = window->parent;
    std::vector<HWND>& oldSiblings = detail::SiblingList(old);
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), hwnd));
    window->parent = parent;
    // The window enters its new parent's list at the top of the z-order.
    detail::SiblingList(parent).insert(detail::SiblingList(parent).begin(), hwnd);
    if (window->peer) {
        Window* p = Find(parent);
        window->peer->Reparent(p ? p->peer.get() : nullptr);
    }
    return old;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    // The z-order comes first: when insertAfter is not a sibling, the call fails before position
    // or visibility change.
    if (!(flags & SWP_NOZORDER) && !Reorder(*window, insertAfter)) return FALSE;
    const RECT r = window->rect;
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        // A part that its flag excludes is filled from the current rect, so MoveWindow sees no
        // change there and sends no message for it.
        const POINT at = (flags & SWP_NOMOVE) ? POINT{r.left, r.top} : POINT{x, y};
        const SIZE size = (flags & SWP_NOSIZE) ? SIZE{r.Width(), r.Height()} : SIZE{cx, cy};
        MoveWindow(hwnd, at.x, at.y, size.cx, size.cy, !(flags & SWP_NOREDRAW));
    }
    // MoveWindow may have run handlers that destroyed the window. ShowWindow takes the handle and
    // looks it up again, so the old pointer is not used from here on.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* window = Find(hwnd);
    if (!window) return kNoWindow;
    if (relation == GW_CHILD) return window->children.empty() ? kNoWindow : window->children.front();
    // The list holds at least hwnd itself, so front and back exist. Next means lower in the
    // z-order and previous means higher.
    const std::vector<HWND>& siblings = detail::SiblingList(window->parent);
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? kNoWindow : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? kNoWindow : *(it - 1);
    default: return kNoWindow;
    }
}

// Returns a copy, so a caller may go on iterating while the real list changes.
std::vector<HWND> GetChildren(HWND parent) {
    Window* window = Find(parent);
    return window ? window->children : std::vector<HWND>{};
}

// Takes the first child from the top that contains the point and descends into it, without coming
// back to the siblings below. A grandchild sticking out of its parent is not hit outside that
// parent. The starting window itself is not tested.
HWND MouseWindowFromPoint(HWND window, POINT screen) {
    for (HWND child : GetChildren(window)) {
        RECT rect;
        if (!IsWindowVisible(child) || !IsWindowEnabled(child) || !GetWindowRect(child, &rect)) continue;
        if (PtInRect(rect, screen)) return MouseWindowFromPoint(child, screen);
    }
    return window;
}

// ---- Enable and show ------------------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    const bool wasDisabled = window->style & WS_DISABLED;
    // Nothing is sent when the window is already in the wanted state. Past this line the states
    // differ, so the XOR below sets the right bit.
    if (wasDisabled == !enable) return wasDisabled;
    window->style ^= WS_DISABLED;
    if (window->peer) window->peer->Enable(enable);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    Window* window = Find(hwnd);
    return window && !(window->style & WS_DISABLED);
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    const bool wasVisible = window->style & WS_VISIBLE;
    const bool show = command != SW_HIDE;
    window->style = (window->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | ShowStateBits(command);
    if (window->peer) window->peer->Show(command);
    // WM_SHOWWINDOW goes out only when visibility really changes; a change from normal to
    // maximized alone does not send it.
    if (wasVisible != show) {
        window->style ^= WS_VISIBLE;
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE);
    }
    // A hidden window takes no keys: the focus goes back to its parent.
    if (!show && detail::IsInTree(hwnd, GetFocus())) {
        // Looked up again because the WM_SHOWWINDOW handler may have destroyed the window; the
        // focus then goes to no window.
        window = Find(hwnd);
        SetFocus(window ? window->parent : kNoWindow);
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    for (HWND h = hwnd; h; h = GetParent(h))
        if (!(Find(h)->style & WS_VISIBLE)) return false;
    return true;
}

// ---- Position ---------------------------------------------------------------------------------

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    const RECT old = window->rect;
    window->rect = detail::ClampedRect(x, y, cx, cy);
    if (window->peer) {
        // The flag is up only during the peer's own move, so code that runs inside that call can
        // tell that the move came from here.
        window->movingPeer = true;
        window->peer->Move(window->rect);
        window->movingPeer = false;
    }
    // The rect and the peer are both up to date before the messages go out, so handlers that ask
    // for the position get the new one.
    SendMoveAndSize(hwnd, old);
    if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* window = Find(hwnd);
    if (!window || !rect) return FALSE;
    // The rect is relative to the parent's client corner, so the parent's origin is added, not the
    // window's own.
    const POINT origin = ParentOrigin(*window);
    *rect = window->rect;
    OffsetRect(rect, origin.x, origin.y);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* window = Find(hwnd);
    if (!window || !rect) return FALSE;
    const SIZE size = ClientSize(*window);
    *rect = RECT{0, 0, size.cx, size.cy};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Window* window = Find(hwnd);
    if (!window || !point) return FALSE;
    const POINT origin = ClientOrigin(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Window* window = Find(hwnd);
    if (!window || !point) return FALSE;
    const POINT origin = ClientOrigin(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// ---- Focus and capture ------------------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return kNoWindow;
    const HWND old = g_focus;
    if (old == hwnd) return old;
    // Set before any message, so a WM_KILLFOCUS handler that calls GetFocus already sees the new
    // window, and a nested SetFocus to the same window returns at once.
    g_focus = hwnd;
    if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd.value);
    // The WM_KILLFOCUS handler may have destroyed the new window or moved the focus elsewhere. In
    // both cases it must not get WM_SETFOCUS.
    if (Window* window = Find(hwnd); window && g_focus == hwnd) {
        if (window->peer) window->peer->SetFocus();
        SendMessage(hwnd, WM_SETFOCUS, old.value);
    }
    return old;
}

HWND GetFocus() { return g_focus; }

HWND SetCapture(HWND hwnd) {
    Window* window = Find(hwnd);
    if (!window) return kNoWindow;
    const HWND old = g_capture;
    if (old == hwnd) return old;
    // The new holder is recorded and its peer captures before the old one is told, so GetCapture
    // inside WM_CAPTURECHANGED gives the new window.
    g_capture = hwnd;
    if (window->peer) window->peer->Capture(true);
    if (Window* previous = Find(old)) {
        if (previous->peer) previous->peer->Capture(false);
        SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd.value));
    }
    return old;
}

BOOL ReleaseCapture() {
    // Cleared before the message, so a WM_CAPTURECHANGED handler that releases again finds no
    // holder and causes no second message.
    const HWND old = std::exchange(g_capture, kNoWindow);
    if (Window* window = Find(old)) {
        if (window->peer) window->peer->Capture(false);
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() { return g_capture; }

// ---- Painting -------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT area = client;
    // Clipped to the client area, so a rectangle wholly outside it leaves nothing to paint.
    if (rect) IntersectRect(&area, *rect, client);
    if (IsRectEmpty(area)) return TRUE;
    // One bounding rectangle is kept: 0,0 to 10,10 joined with 20,20 to 30,30 becomes 0,0 to
    // 30,30, including the gap.
    UnionRect(&window->updateRect, window->updateRect, area);
    window->needsPaint = true;
    // Once asked for, the erase stays due until the window is validated, even if later calls do
    // not ask for it.
    window->eraseOnPaint = window->eraseOnPaint || erase;
    if (window->peer) window->peer->Refresh(rect, erase);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    // Only a rectangle covering the whole update area validates it; a part leaves it as it is.
    const RECT& area = window->updateRect;
    const bool covered = !rect || (rect->left <= area.left && rect->top <= area.top &&
                                   rect->right >= area.right && rect->bottom >= area.bottom);
    if (covered) {
        window->needsPaint = false;
        window->eraseOnPaint = false;
        window->updateRect = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    if (rect) *rect = window->needsPaint ? window->updateRect : RECT{};
    return window->needsPaint ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* window = Find(hwnd);
    if (!window) return FALSE;
    // needsPaint is not cleared here but by BeginPaint or ValidateRect inside the WM_PAINT
    // handler.
    if (window->peer) window->peer->Update();
    else if (window->needsPaint) SendMessage(hwnd, WM_PAINT);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* window = Find(hwnd);
    if (!window || !paint) return HDC();
    *paint = PAINTSTRUCT{HDC(), window->eraseOnPaint ? TRUE : FALSE, window->updateRect};
    auto& paints = PaintsInProgress();
    // Searched from the newest entry, so in nested paints of one window the innermost gives the
    // HDC. Its rectangle then replaces the one collected in the window.
    auto it = std::find_if(paints.rbegin(), paints.rend(), [&](const PaintTarget& p) { return p.hwnd == hwnd; });
    if (it != paints.rend()) {
        paint->hdc = it->hdc;
        paint->rcPaint = it->rect;
    }
    // Must come after the PAINTSTRUCT is filled, because it resets the erase flag and the update
    // rectangle.
    ValidateRect(hwnd, nullptr);
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) { return IsWindow(hwnd) && paint ? TRUE : FALSE; }

// ---- Scroll bars ------------------------------------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    detail::ScrollBarState* state = ScrollBar(hwnd, bar);
    if (!state || !info) return 0;
    SCROLLINFO& kept = state->info;
    if (info->fMask & SIF_RANGE) {
        kept.nMin = info->nMin;
        kept.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) kept.nPage = info->nPage;
    if (info->fMask & SIF_POS) kept.nPos = info->nPos;
    // Clamped even when only the range or page was given, since a smaller range can leave the old
    // position outside it. Position 90 becomes 40 when nMax drops from 99 to 49 with page 10.
    kept.nPos = ClampScrollPos(kept, kept.nPos);
    // Worked out on every call, also from SetScrollPos, so it replaces what ShowScrollBar set
    // before.
    state->shown = ScrollBarNeeded(kept) || (info->fMask & SIF_DISABLENOSCROLL);
    ApplyScrollBar(hwnd, bar, redraw);
    return kept.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    detail::ScrollBarState* state = ScrollBar(hwnd, bar);
    if (!state || !info) return FALSE;
    const SCROLLINFO& kept = state->info;
    // Only the fields named in fMask are written; the others keep the caller's values.
    if (info->fMask & SIF_RANGE) {
        info->nMin = kept.nMin;
        info->nMax = kept.nMax;
    }
    if (info->fMask & SIF_PAGE) info->nPage = kept.nPage;
    if (info->fMask & SIF_POS) info->nPos = kept.nPos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = kept.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    detail::ScrollBarState* state = ScrollBar(hwnd, bar);
    if (!state) return 0;
    // Read before the call, because SetScrollInfo overwrites it and returns the new, clamped
    // position instead.
    const int old = state->info.nPos;
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    detail::ScrollBarState* state = ScrollBar(hwnd, bar);
    return state ? state->info.nPos : 0;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (bar == SB_BOTH) return ShowScrollBar(hwnd, SB_HORZ, show) && ShowScrollBar(hwnd, SB_VERT, show);
    detail::ScrollBarState* state = ScrollBar(hwnd, bar);
    if (!state) return FALSE;
    state->shown = show;
    ApplyScrollBar(hwnd, bar, true);
    return TRUE;
}

}  // namespace win
