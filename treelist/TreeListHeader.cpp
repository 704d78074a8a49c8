// The column header the tree-list creates with its first column.
#include "treelist/TreeListHeader.h"

#include "treelist/TreeListMessages.h"

#include "platform/win/WxBinding.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace treelist {
namespace {

// Implements the column header window: it stores the columns, paints them and turns mouse input
// into HDN_ notifications. HeaderProc is the entry point; it finds the window's HeaderData and
// passes HDM_ messages to the item functions and mouse messages to the press handlers. Items are
// stored by index, and a separate order list maps display positions to those indexes, so moving a
// column leaves its index alone. Press, move and release share a small state machine in
// HeaderData. The parent can refuse several actions from its notification handler, and it may
// change or destroy the header there, so the code fetches the data again before using it
// afterwards.
struct HeaderItem {
    int width = 0;
    std::wstring text;
    int fmt = 0;
    int image = -1;
    win::LPARAM lParam = 0;
};

constexpr int kDividerGrip = 4;     // pixels either side of a divider that grab it
constexpr int kDragThreshold = 4;   // a press moves this far before it drags the item

// A press on a divider goes straight to Tracking. A press on an item goes to Item and becomes
// Dragging once the pointer has moved far enough and the parent agrees. Release returns to None
// from each state.
enum class Press { None, Item, Dragging, Tracking };

struct HeaderData {
    std::vector<HeaderItem> items;
    // Holds each index from 0 to items.size() - 1 exactly once. Insert, delete, move and set-order
    // keep it so, and the functions that look items up through it rely on that.
    std::vector<int> order;   // item index at each display position
    win::LPARAM imageList = 0;
    win::WPARAM font = 0;
    Press press = Press::None;
    // Keeps its old value after release, so it has meaning only while press is not None.
    int pressed = -1;          // the item pressed, dragged or whose divider is tracked
    int pressX = 0;
    int trackLeft = 0;         // left edge of the tracked item
};

HeaderData* Data(win::HWND hwnd) { return reinterpret_cast<HeaderData*>(win::GetWindowLongPtr(hwnd, 0)); }

// The call is synchronous, so nm can live on the stack. The result is the parent's answer; for the
// codes where callers test it, nonzero means refuse.
win::LRESULT NotifyParent(win::HWND hwnd, win::UINT code, int index, win::HDITEMW* item) {
    win::NMHEADERW nm;
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = win::GetDlgCtrlID(hwnd);
    nm.hdr.code = code;
    nm.iItem = index;
    nm.pitem = item;
    return win::SendMessage(win::GetParent(hwnd), win::WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<win::LPARAM>(&nm));
}

// Fills just the fields named in the caller's mask; position is passed in because the item does
// not know where it is displayed.
void CopyOut(const HeaderItem& from, int position, win::HDITEMW* to) {
    if (to->mask & win::HDI_WIDTH) to->cxy = from.width;
    if (to->mask & win::HDI_FORMAT) to->fmt = from.fmt;
    if (to->mask & win::HDI_IMAGE) to->iImage = from.image;
    if (to->mask & win::HDI_LPARAM) to->lParam = from.lParam;
    if (to->mask & win::HDI_ORDER) to->iOrder = position;
    if ((to->mask & win::HDI_TEXT) && to->pszText && to->cchTextMax > 0) {
        // cchTextMax counts the terminator, so one place is held back: with a buffer of 4, "Width"
        // is cut to "Wid" and a zero.
        const std::size_t n = std::min<std::size_t>(from.text.size(), static_cast<std::size_t>(to->cchTextMax - 1));
        std::wmemcpy(to->pszText, from.text.data(), n);
        to->pszText[n] = 0;
    }
}

// Fields outside the mask keep their values, so a width change does not touch the text. Widths are
// held at 0 or more, since the hit tests add them up from left to right and need edges that never
// step back.
void CopyIn(const win::HDITEMW& from, HeaderItem* to) {
    if (from.mask & win::HDI_WIDTH) to->width = std::max(0, from.cxy);
    if (from.mask & win::HDI_FORMAT) to->fmt = from.fmt;
    if (from.mask & win::HDI_IMAGE) to->image = from.iImage;
    if (from.mask & win::HDI_LPARAM) to->lParam = from.lParam;
    if (from.mask & win::HDI_TEXT) to->text = from.pszText ? from.pszText : L"";
}

// An index that is not in the list yields order.size(), which must not be erased; callers check
// the index first.
int PositionOf(const HeaderData* h, int index) {
    const auto it = std::find(h->order.begin(), h->order.end(), index);
    return static_cast<int>(it - h->order.begin());
}

win::LRESULT InsertItem(HeaderData* h, int index, const win::HDITEMW* item) {
    if (!item) return -1;
    index = std::clamp(index, 0, static_cast<int>(h->items.size()));
    HeaderItem entry;
    CopyIn(*item, &entry);
    h->items.insert(h->items.begin() + index, entry);
    // Indexes at or above the new one shift up before it is added to the order. With order {1, 0},
    // inserting at 1 first gives {2, 0} and then {2, 1, 0}; the new item's display position equals
    // its index.
    for (int& i : h->order)
        if (i >= index) ++i;
    h->order.insert(h->order.begin() + std::min<std::size_t>(index, h->order.size()), index);
    return index;
}

win::LRESULT DeleteItem(HeaderData* h, int index) {
    if (index < 0 || index >= static_cast<int>(h->items.size())) return FALSE;
    h->items.erase(h->items.begin() + index);
    // The position must be looked up before the renumbering below. With order {2, 0, 1}, deleting
    // 0 leaves {2, 1}, which then becomes {1, 0}.
    h->order.erase(h->order.begin() + PositionOf(h, index));
    for (int& i : h->order)
        if (i > index) --i;
    return TRUE;
}

win::LRESULT SetItem(win::HWND hwnd, HeaderData* h, int index, win::HDITEMW* item) {
    if (!item || index < 0 || index >= static_cast<int>(h->items.size())) return FALSE;
    // The parent sees the change before it is applied: a nonzero answer cancels it, and edits it
    // makes to the structure are what CopyIn then stores.
    if (NotifyParent(hwnd, win::HDN_ITEMCHANGINGW, index, item)) return FALSE;
    // The handler may have destroyed the header or deleted items, so both the data and the index
    // are checked again.
    h = Data(hwnd);
    if (!h || index >= static_cast<int>(h->items.size())) return FALSE;
    CopyIn(*item, &h->items[index]);
    NotifyParent(hwnd, win::HDN_ITEMCHANGEDW, index, item);
    win::InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

win::LRESULT SetOrder(HeaderData* h, int count, const int* order) {
    if (!order || count != static_cast<int>(h->items.size())) return FALSE;
    std::vector<int> next(order, order + count);
    // A sorted copy must read 0, 1, 2 and so on. {0, 0, 2} fails at the second place, so
    // duplicates, gaps and out-of-range values are refused and the old order stays.
    std::vector<int> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[i] != i) return FALSE;
    h->order = next;
    return TRUE;
}

// Adds up the widths of the items displayed before this one, so the result follows display order
// and not index order.
int LeftOf(const HeaderData* h, int index) {
    int x = 0;
    for (int i : h->order) {
        if (i == index) return x;
        x += h->items[i].width;
    }
    return x;
}

// The item whose right divider lies within the grip of x; a hidden item's divider wins over the
// one on its left, as the grip on the right edge is the one the user sees.
int DividerAt(const HeaderData* h, int x) {
    int right = 0;
    int found = -1;
    for (int i : h->order) {
        right += h->items[i].width;
        // The loop goes on after a match so that the last divider in reach wins. With widths 100
        // and 0 both dividers lie at 100, and x = 102 returns the second item, which lets the user
        // pull a hidden column open again.
        if (std::abs(x - right) <= kDividerGrip) found = i;
        else if (right > x + kDividerGrip) break;
    }
    return found;
}

int ItemAt(const HeaderData* h, int x) {
    int left = 0;
    for (int i : h->order) {
        // The right edge belongs to the next item, and an item of width 0 can never be hit.
        if (x >= left && x < left + h->items[i].width) return i;
        left += h->items[i].width;
    }
    return -1;
}

// The display position an item dropped at x takes.
int DropPosition(const HeaderData* h, int x) {
    int left = 0;
    for (std::size_t p = 0; p < h->order.size(); ++p) {
        const int width = h->items[h->order[p]].width;
        // The middle of each item is the boundary. With widths 100 and 60, x = 40 gives position 0
        // and x = 120 gives 1, as 120 is left of 130; beyond the last middle the last position is
        // returned.
        if (x < left + width / 2) return static_cast<int>(p);
        left += width;
    }
    return static_cast<int>(h->order.size()) - 1;
}

win::LRESULT NotifyWidth(win::HWND hwnd, win::UINT code, int index, int width) {
    win::HDITEMW item;
    item.mask = win::HDI_WIDTH;
    item.cxy = width;
    return NotifyParent(hwnd, code, index, &item);
}

void MoveToPosition(HeaderData* h, int index, int position) {
    // The item is taken out first, so position counts in the list without it: moving 0 to position
    // 2 in {0, 1, 2} goes through {1, 2} to {1, 2, 0}.
    h->order.erase(h->order.begin() + PositionOf(h, index));
    h->order.insert(h->order.begin() + std::clamp<int>(position, 0, static_cast<int>(h->order.size())), index);
}

void OnPress(win::HWND hwnd, HeaderData* h, int x) {
    // Dividers are tested before items, because the grip overlaps the items on both sides and
    // would otherwise never be reached.
    const int divider = DividerAt(h, x);
    if (divider >= 0) {
        if (NotifyWidth(hwnd, win::HDN_BEGINTRACKW, divider, h->items[divider].width)) return;
        h = Data(hwnd);
        if (!h || divider >= static_cast<int>(h->items.size())) return;
        h->press = Press::Tracking;
        h->pressed = divider;
        // The left edge is kept so that each later width is simply the pointer's x minus this
        // value.
        h->trackLeft = LeftOf(h, divider);
        // Capture keeps moves and the release coming here when the pointer leaves the header.
        win::SetCapture(hwnd);
        return;
    }
    h->pressed = ItemAt(h, x);
    if (h->pressed < 0) return;
    h->press = Press::Item;
    h->pressX = x;
    win::SetCapture(hwnd);
}

void OnMove(win::HWND hwnd, HeaderData* h, int x) {
    if (h->press == Press::Tracking) {
        // The new width is only reported; the stored one changes when the parent sends
        // HDM_SETITEMW. With the left edge at 100, x = 150 reports 50 and x = 80 reports 0.
        NotifyWidth(hwnd, win::HDN_TRACKW, h->pressed, std::max(0, x - h->trackLeft));
        return;
    }
    if (h->press != Press::Item || std::abs(x - h->pressX) < kDragThreshold) return;
    const bool dragging = (win::GetWindowLongPtr(hwnd, win::GWL_STYLE) & win::HDS_DRAGDROP) &&
                          !NotifyParent(hwnd, win::HDN_BEGINDRAG, h->pressed, nullptr);
    // Read again because the HDN_BEGINDRAG handler may have destroyed the header.
    if (HeaderData* now = Data(hwnd)) now->press = dragging ? Press::Dragging : Press::None;
}

void OnRelease(win::HWND hwnd, HeaderData* h, int x) {
    // The state is reset before capture is released and the parent is told, so messages sent from
    // those calls find no press in progress. The index is copied for the same reason.
    const Press press = std::exchange(h->press, Press::None);
    const int index = h->pressed;
    if (press != Press::None) win::ReleaseCapture();
    if (press == Press::Tracking) {
        NotifyWidth(hwnd, win::HDN_ENDTRACKW, index, std::max(0, x - h->trackLeft));
    } else if (press == Press::Item) {
        NotifyParent(hwnd, win::HDN_ITEMCLICKW, index, nullptr);
    } else if (press == Press::Dragging) {
        win::HDITEMW drop;
        drop.mask = win::HDI_ORDER;
        drop.iOrder = DropPosition(h, x);
        // The parent may refuse the drop or change iOrder, which is read again below;
        // MoveToPosition clamps the value.
        if (NotifyParent(hwnd, win::HDN_ENDDRAG, index, &drop)) return;
        h = Data(hwnd);
        if (!h || index >= static_cast<int>(h->items.size())) return;
        MoveToPosition(h, index, drop.iOrder);
        win::InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void OnDoubleClick(win::HWND hwnd, HeaderData* h, int x) {
    const int divider = DividerAt(h, x);
    if (divider >= 0) NotifyParent(hwnd, win::HDN_DIVIDERDBLCLICKW, divider, nullptr);
    else if (const int item = ItemAt(h, x); item >= 0) NotifyParent(hwnd, win::HDN_ITEMDBLCLICKW, item, nullptr);
}

// wParam may carry an HDC to paint into instead of beginning a paint.
void Paint(win::HWND hwnd, const HeaderData* h, win::WPARAM wParam) {
    win::PAINTSTRUCT ps;
    const win::HDC given = win::HDC::FromWParam(wParam);
    const win::HDC hdc = given ? given : win::BeginPaint(hwnd, &ps);
    wxDC* dc = win::DCFromHandle(hdc);
    wxWindow* window = win::WindowFromHandle(hwnd);
    if (dc && window) {
        win::RECT client;
        win::GetClientRect(hwnd, &client);
        wxRendererNative& renderer = wxRendererNative::Get();
        int left = 0;
        for (int i : h->order) {
            const HeaderItem& item = h->items[i];
            // A hidden item takes no room and would give the renderer an empty rectangle.
            if (item.width <= 0) continue;
            wxHeaderButtonParams params;
            params.m_labelText = wxString(item.text);
            const int justify = item.fmt & win::HDF_JUSTIFYMASK;
            params.m_labelAlignment = justify == win::HDF_RIGHT    ? wxALIGN_RIGHT
                                      : justify == win::HDF_CENTER ? wxALIGN_CENTER
                                                                   : wxALIGN_LEFT;
            const int flags = (h->press == Press::Item || h->press == Press::Dragging) && h->pressed == i ? static_cast<int>(wxCONTROL_PRESSED) : 0;
            renderer.DrawHeaderButton(window, *dc, wxRect(left, 0, item.width, client.Height()), flags,
                                      wxHDR_SORT_ICON_NONE, &params);
            left += item.width;
        }
        // The strip right of the last column is drawn as one blank button so that the header fills
        // its full width.
        if (left < client.right) renderer.DrawHeaderButton(window, *dc, wxRect(left, 0, client.right - left, client.Height()));
    }
    // A paint is ended only if it was begun here; a DC passed in belongs to the caller.
    if (!given) win::EndPaint(hwnd, &ps);
}

win::LRESULT MouseMessage(win::HWND hwnd, HeaderData* h, win::UINT msg, win::LPARAM lParam) {
    const int x = win::GET_X_LPARAM(lParam);
    switch (msg) {
    case win::WM_LBUTTONDOWN: OnPress(hwnd, h, x); break;
    case win::WM_MOUSEMOVE: OnMove(hwnd, h, x); break;
    case win::WM_LBUTTONUP: OnRelease(hwnd, h, x); break;
    case win::WM_LBUTTONDBLCLK: OnDoubleClick(hwnd, h, x); break;
    default: break;
    }
    // Presses and releases change how an item looks, so they repaint; plain moves do not. h is not
    // used here, as the handlers above may have led to its deletion.
    if (msg != win::WM_MOUSEMOVE) win::InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

win::LRESULT HeaderProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    HeaderData* h = Data(hwnd);
    // Creation and destruction are handled ahead of the null check, since on WM_CREATE there is no
    // data yet.
    switch (msg) {
    case win::WM_CREATE:
        win::SetWindowLongPtr(hwnd, 0, reinterpret_cast<win::LONG_PTR>(new HeaderData));
        return 0;
    case win::WM_NCDESTROY:
        delete h;
        win::SetWindowLongPtr(hwnd, 0, 0);
        return 0;
    default: break;
    }
    if (!h) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case win::HDM_GETITEMCOUNT: return static_cast<win::LRESULT>(h->items.size());
    case win::HDM_INSERTITEMW:
        return InsertItem(h, static_cast<int>(wParam), reinterpret_cast<const win::HDITEMW*>(lParam));
    case win::HDM_DELETEITEM: return DeleteItem(h, static_cast<int>(wParam));
    case win::HDM_GETITEMW: {
        auto* item = reinterpret_cast<win::HDITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (!item || index < 0 || index >= static_cast<int>(h->items.size())) return FALSE;
        CopyOut(h->items[index], PositionOf(h, index), item);
        return TRUE;
    }
    case win::HDM_SETITEMW:
        return SetItem(hwnd, h, static_cast<int>(wParam), reinterpret_cast<win::HDITEMW*>(lParam));
    case win::HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        // The caller's count must match exactly, because the copy below writes one int per item.
        if (!out || wParam != h->order.size()) return FALSE;
        std::copy(h->order.begin(), h->order.end(), out);
        return TRUE;
    }
    case win::HDM_SETORDERARRAY:
        return SetOrder(h, static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    case win::HDM_SETIMAGELIST: {
        const win::LPARAM previous = h->imageList;
        h->imageList = lParam;
        return previous;
    }
    case win::HDM_GETIMAGELIST: return h->imageList;
    case win::WM_PAINT: Paint(hwnd, h, wParam); return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_MOUSEMOVE:
    case win::WM_LBUTTONUP:
    case win::WM_LBUTTONDBLCLK:
        return MouseMessage(hwnd, h, msg, lParam);
    case win::WM_SETCURSOR: {
        win::POINT pt;
        win::GetCursorPos(&pt);
        win::ScreenToClient(hwnd, &pt);
        // While a divider is tracked the resize cursor stays, even where the pointer has left the
        // grip.
        if (h->press != Press::Tracking && DividerAt(h, pt.x) < 0) return win::DefWindowProc(hwnd, msg, wParam, lParam);
        win::SetCursor(win::LoadCursor(win::IDC_SIZEWE));
        return TRUE;
    }
    case win::WM_SETFONT: h->font = wParam; return 0;
    case win::WM_GETFONT: return static_cast<win::LRESULT>(h->font);
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterHeaderClass() {
    win::WNDCLASS wc;
    wc.name = kHeaderClassName;
    wc.proc = HeaderProc;
    wc.windowBytes = sizeof(void*);
    // Without this class style Windows sends no WM_LBUTTONDBLCLK, and OnDoubleClick would not run.
    wc.style = win::CS_DBLCLKS;
    win::RegisterClass(wc);
}

}  // namespace treelist
