// The column header the tree-list creates with its first column.
#include "treelist/TreeListHeader.h"

#include "platform/win/Messages.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace treelist {
namespace {

struct HeaderItem {
    int width = 0;
    std::wstring text;
    int fmt = 0;
    int image = -1;
    win::LPARAM lParam = 0;
};

struct HeaderData {
    std::vector<HeaderItem> items;
    std::vector<int> order;   // item index at each display position
    win::LPARAM imageList = 0;
    win::WPARAM font = 0;
};

HeaderData* Data(win::HWND hwnd) { return reinterpret_cast<HeaderData*>(win::GetWindowLongPtr(hwnd, 0)); }

win::LRESULT NotifyParent(win::HWND hwnd, win::UINT code, int index, win::HDITEMW* item) {
    win::NMHEADERW nm;
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = win::GetDlgCtrlID(hwnd);
    nm.hdr.code = code;
    nm.iItem = index;
    nm.pitem = item;
    return win::SendMessage(win::GetParent(hwnd), win::WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<win::LPARAM>(&nm));
}

void CopyOut(const HeaderItem& from, int position, win::HDITEMW* to) {
    if (to->mask & win::HDI_WIDTH) to->cxy = from.width;
    if (to->mask & win::HDI_FORMAT) to->fmt = from.fmt;
    if (to->mask & win::HDI_IMAGE) to->iImage = from.image;
    if (to->mask & win::HDI_LPARAM) to->lParam = from.lParam;
    if (to->mask & win::HDI_ORDER) to->iOrder = position;
    if ((to->mask & win::HDI_TEXT) && to->pszText && to->cchTextMax > 0) {
        const std::size_t n = std::min<std::size_t>(from.text.size(), static_cast<std::size_t>(to->cchTextMax - 1));
        std::wmemcpy(to->pszText, from.text.data(), n);
        to->pszText[n] = 0;
    }
}

void CopyIn(const win::HDITEMW& from, HeaderItem* to) {
    if (from.mask & win::HDI_WIDTH) to->width = std::max(0, from.cxy);
    if (from.mask & win::HDI_FORMAT) to->fmt = from.fmt;
    if (from.mask & win::HDI_IMAGE) to->image = from.iImage;
    if (from.mask & win::HDI_LPARAM) to->lParam = from.lParam;
    if (from.mask & win::HDI_TEXT) to->text = from.pszText ? from.pszText : L"";
}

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
    for (int& i : h->order)
        if (i >= index) ++i;
    h->order.insert(h->order.begin() + std::min<std::size_t>(index, h->order.size()), index);
    return index;
}

win::LRESULT DeleteItem(HeaderData* h, int index) {
    if (index < 0 || index >= static_cast<int>(h->items.size())) return win::FALSE;
    h->items.erase(h->items.begin() + index);
    h->order.erase(h->order.begin() + PositionOf(h, index));
    for (int& i : h->order)
        if (i > index) --i;
    return win::TRUE;
}

win::LRESULT SetItem(win::HWND hwnd, HeaderData* h, int index, win::HDITEMW* item) {
    if (!item || index < 0 || index >= static_cast<int>(h->items.size())) return win::FALSE;
    if (NotifyParent(hwnd, win::HDN_ITEMCHANGINGW, index, item)) return win::FALSE;
    h = Data(hwnd);
    if (!h || index >= static_cast<int>(h->items.size())) return win::FALSE;
    CopyIn(*item, &h->items[index]);
    NotifyParent(hwnd, win::HDN_ITEMCHANGEDW, index, item);
    win::InvalidateRect(hwnd, nullptr, win::FALSE);
    return win::TRUE;
}

win::LRESULT SetOrder(HeaderData* h, int count, const int* order) {
    if (!order || count != static_cast<int>(h->items.size())) return win::FALSE;
    std::vector<int> next(order, order + count);
    std::vector<int> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[i] != i) return win::FALSE;
    h->order = next;
    return win::TRUE;
}

win::LRESULT HeaderProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    HeaderData* h = Data(hwnd);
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
        if (!item || index < 0 || index >= static_cast<int>(h->items.size())) return win::FALSE;
        CopyOut(h->items[index], PositionOf(h, index), item);
        return win::TRUE;
    }
    case win::HDM_SETITEMW:
        return SetItem(hwnd, h, static_cast<int>(wParam), reinterpret_cast<win::HDITEMW*>(lParam));
    case win::HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out || wParam != h->order.size()) return win::FALSE;
        std::copy(h->order.begin(), h->order.end(), out);
        return win::TRUE;
    }
    case win::HDM_SETORDERARRAY:
        return SetOrder(h, static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    case win::HDM_SETIMAGELIST: {
        const win::LPARAM previous = h->imageList;
        h->imageList = lParam;
        return previous;
    }
    case win::HDM_GETIMAGELIST: return h->imageList;
    case win::WM_SETFONT: h->font = wParam; return 0;
    case win::WM_GETFONT: return static_cast<win::LRESULT>(h->font);
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterHeaderClass() {
    if (win::IsClassRegistered(kHeaderClassName)) return;
    win::WNDCLASS wc;
    wc.name = kHeaderClassName;
    wc.proc = HeaderProc;
    wc.windowBytes = sizeof(void*);
    wc.style = win::CS_DBLCLKS;
    win::RegisterClass(wc);
}

}  // namespace treelist
