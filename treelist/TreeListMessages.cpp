// TreeListWndProc: every message the control answers, each handed to its operation.
#include "treelist/TreeList.h"
#include "treelist/TreeListData.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace treelist {
namespace {

// Routes each message sent to the control to its operation and turns the outcome into an LRESULT.
// TreeListWndProc first deals with creation, teardown, painting and a few messages that need
// special lock handling. It then takes the lock and tries the group handlers, or WindowMessage for
// numbers outside the control's range. A handler answers std::nullopt for a message it does not
// know, which is distinct from an answer of 0, and what nobody takes goes to DefWindowProc after
// the lock is dropped. The handlers share the TreeListData record, so a setter also has to refresh
// whatever depends on the changed field: row height, scroll bars, header position or the painted
// area.
template <typename T>
T* Ptr(LPARAM lParam) { return reinterpret_cast<T*>(lParam); }

// Width and height are handled apart, so a change in one does not redo the work for the other. The
// scroll bars are updated last, because they depend on column widths, page rows and topRow, which
// the steps before may have changed.
LRESULT OnSize(TreeListData* d, int width, int height) {
    const int oldWidth = d->clientWidth;
    const int oldHeight = d->clientHeight;
    d->clientWidth = width;
    d->clientHeight = height;
    if (width != oldWidth) {
        // The columns receive the difference, which is negative when the window shrinks. This
        // comes before the edges are recomputed and the header is moved, as both follow from the
        // column widths.
        if (d->propCount > 0) TreeListShareWidth(d, width - oldWidth);
        TreeListUpdateEdges(d);
        MoveHeader(d);
    }
    if (height != oldHeight) {
        UpdatePageRows(d);
        const int rows = static_cast<int>(d->rowCount);
        // After growing, the window could show blank space below the last row while rows are still
        // hidden above, so topRow is pulled back. With fullRows 10, 20 rows and topRow 15, only 5
        // rows remain, so topRow becomes 20 - 10 + 1 = 11, which leaves one free line at the
        // bottom. With 8 rows everything fits and topRow becomes 0.
        if (height > oldHeight && d->fullRows > 2 && rows - d->topRow < d->fullRows)
            d->topRow = rows < d->fullRows - 1 ? 0 : std::max(0, rows - d->fullRows + 1);
    }
    TreeListUpdateVScroll(d);
    TreeListUpdateHScroll(d);
    TreeListInvalidateAll(d);
    return 0;
}

// A repeated focus message changes nothing and sends no second notification. With several items
// selected the whole control is redrawn, since the change of focus affects more than the caret
// cell. The parent is told last, when hasFocus already holds the new value.
LRESULT OnFocus(TreeListData* d, bool gained) {
    if (d->hasFocus == gained) return 0;
    d->hasFocus = gained;
    if (d->selectedCount > 1) TreeListInvalidateAll(d);
    else if (d->caretItem) TreeListInvalidateCell(d, d->caretItem, d->caretColumn);
    win::NMHDR hdr;
    TreeListSendNotify(d, &hdr, gained ? win::NM_SETFOCUS : win::NM_KILLFOCUS);
    return 0;
}

// Returns the style word after the change, not the previous one, so a caller that wants to restore
// the old bits must read them beforehand.
LRESULT SetExtendedStyle(TreeListData* d, DWORD mask, DWORD bits) {
    // A mask of 0 means that all bits are replaced. Otherwise bits outside the mask survive: old
    // 0x00010002 with mask 0x00010000 and bits 0 gives 0x00000002.
    if (mask == 0) mask = 0xFFFFFFFF;
    const DWORD old = d->exStyle;
    d->exStyle = (old & ~mask) | (bits & mask);
    // The XOR keeps just the bits that really differ, so setting a style that is already on
    // triggers no work below.
    const DWORD changed = old ^ d->exStyle;
    if (changed & TLX_NOHSCROLL) {
        // A computed total is not negative, so -1 keeps the remembered value from matching the new
        // one when the bar is updated. lastVRange is reset in the same way wherever the vertical
        // range may need renewing.
        d->lastHTotal = -1;
        TreeListUpdateHScroll(d);
    }
    if (changed & (TLX_KEEPVSCROLL | TLX_GRIDLINES)) {
        UpdateItemHeight(d);
        d->lastVRange = -1;
        TreeListUpdateVScroll(d);
    }
    if (changed & (TLX_MULTISELECT | TLX_ALTROWS | TLX_ROWMARK | TLX_DIMDISABLED | TLX_ROWINDENT | TLX_GRIDLINES))
        TreeListInvalidateAll(d);
    // Without cell selection the caret belongs in column 0, so when the style is switched off the
    // caret item is selected again there.
    if ((changed & TLX_CELLSELECT) && !(d->exStyle & TLX_CELLSELECT) && d->caretItem)
        TreeListSelectItem(d, d->caretItem, 0, TVC_UNKNOWN);
    if ((changed & TLX_NOHEADER) && d->header) {
        // The header height must be renewed first, because the page rows and the header's position
        // are worked out from it.
        d->headerHeight = HeaderHeight(d);
        UpdatePageRows(d);
        MoveHeader(d);
        TreeListInvalidateAll(d);
    }
    return d->exStyle;
}

// Stores the list together with its cached image size and returns the list that was set before. An
// unknown type returns 0 and changes nothing. Types that can influence the row height fall through
// to the common end, while the header type leaves early with a plain repaint.
LRESULT SetImageList(TreeListData* d, UINT type, HIMAGELIST list) {
    HIMAGELIST previous = nullptr;
    switch (type) {
    case TVSIL_NORMAL:
        previous = d->normalList;
        d->normalList = list;
        d->imageWidth = ImageWidth(list);
        d->imageHeight = ImageHeight(list);
        // As long as no separate second list is set, the second list mirrors the normal one. Its
        // handle and size must therefore move together with the normal list.
        if (!d->secondDistinct) {
            d->secondList = list;
            d->secondWidth = d->imageWidth;
            d->secondHeight = d->imageHeight;
        }
        // A header without its own list shows the normal images, so it has to hear about the new
        // list too. TVSIL_HEADER applies the same fallback when its list is set to null.
        if (d->header && !d->headerList)
            SendUnlocked(d, d->header, win::HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
        break;
    case TVSIL_STATE:
    case TVSIL_CHECK: {
        // The references bind to either the state or the check fields, so one body serves both
        // types and handle, flag, width and height stay matched.
        HIMAGELIST& field = type == TVSIL_STATE ? d->stateList : d->checkList;
        bool& built = type == TVSIL_STATE ? d->stateListBuilt : d->checkListBuilt;
        int& width = type == TVSIL_STATE ? d->stateWidth : d->checkWidth;
        int& height = type == TVSIL_STATE ? d->stateHeight : d->checkHeight;
        previous = field;
        // The built flag marks a list that came from the control itself. Just such a list is
        // destroyed here; one supplied by a caller is merely replaced.
        if (built) {
            DestroyOwnedImageList(d, field, true);
            field = nullptr;
            built = false;
        }
        // Clearing the state list under TVS_CHECKBOXES brings back the built-in check images,
        // since the check boxes still need something to draw. Clearing the check list really
        // leaves it empty.
        const bool rebuild = list == nullptr && type == TVSIL_STATE && (d->style & TVS_CHECKBOXES);
        if (list == kBuiltInChecks || rebuild) {
            field = kBuiltInChecks;
            built = true;
            width = height = kCheckImageSize;
        } else {
            field = list;
            width = ImageWidth(list);
            height = ImageHeight(list);
        }
        break;
    }
    case TVSIL_SECOND:
        previous = d->secondList;
        if (d->secondDistinct) DestroyOwnedImageList(d, d->secondList, false);
        // Null and the normal list itself both count as "no separate list". The flag decides later
        // whether the second list follows the normal one and whether it is released on
        // replacement.
        d->secondDistinct = list && list != d->normalList;
        d->secondList = d->secondDistinct ? list : d->normalList;
        d->secondWidth = ImageWidth(d->secondList);
        d->secondHeight = ImageHeight(d->secondList);
        break;
    case TVSIL_HEADER:
        previous = d->headerList;
        d->headerList = list;
        if (d->header)
            SendUnlocked(d, d->header, win::HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list : d->normalList));
        TreeListInvalidateAll(d);
        return reinterpret_cast<LRESULT>(previous);
    default:
        return 0;
    }
    // A height fixed through TVM_SETITEMHEIGHT is kept whatever the image size, so repainting is
    // enough. An automatic height may change with the images and brings the vertical scroll range
    // along.
    if (d->heightSet) TreeListInvalidateAll(d);
    else {
        UpdateItemHeight(d);
        d->lastVRange = -1;
        TreeListUpdateVScroll(d);
    }
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT GetImageList(const TreeListData* d, UINT type) {
    switch (type) {
    case TVSIL_NORMAL: return reinterpret_cast<LRESULT>(d->normalList);
    case TVSIL_STATE: return reinterpret_cast<LRESULT>(d->stateList);
    case TVSIL_CHECK: return reinterpret_cast<LRESULT>(d->checkList);
    case TVSIL_SECOND: return reinterpret_cast<LRESULT>(d->secondList);
    case TVSIL_HEADER: return reinterpret_cast<LRESULT>(d->headerList);
    default: return 0;
    }
}

// Returns the previous height. A value of -1 gives up the fixed height and goes back to the
// computed one; any other value is forced into the allowed range and then stays until it is set
// anew.
LRESULT SetItemHeight(TreeListData* d, WPARAM wParam) {
    const int previous = d->itemHeight;
    const int wanted = static_cast<int>(static_cast<std::intptr_t>(wParam));
    if (wanted == -1) {
        d->heightSet = false;
        UpdateItemHeight(d);
    } else {
        int height = std::clamp(wanted, 1, kMaxItemHeight);
        // Odd heights are rounded down to even ones unless TLX_EDITARROWS is set, so 17 becomes
        // 16. A height of 1 is left alone, because rounding it would give 0.
        if ((height & 1) && height > 1 && !(d->exStyle & TLX_EDITARROWS)) --height;
        d->heightSet = true;
        d->itemHeight = height;
        UpdatePageRows(d);
        TreeListInvalidateAll(d);
    }
    d->lastVRange = -1;
    TreeListUpdateVScroll(d);
    return previous;
}

// Returns the colour used before. The slot is unsigned, so a negative value passed by a caller is
// also caught by the upper bound check.
LRESULT SetColor(TreeListData* d, WPARAM slot, COLORREF color) {
    if (slot >= TVC_SLOTS) return static_cast<LRESULT>(TV_NOCOLOR);
    const COLORREF previous = d->colors[slot];
    // The flag must be written before UpdateDefaultColors runs, so that a slot given TV_NOCOLOR
    // already counts as unset and can take its default again.
    d->colorSet[slot] = color != TV_NOCOLOR;
    if (color != TV_NOCOLOR) d->colors[slot] = color;
    else UpdateDefaultColors(d);
    TreeListInvalidateAll(d);
    return static_cast<LRESULT>(previous);
}

LRESULT GetColor(const TreeListData* d, WPARAM slot) {
    return slot < TVC_SLOTS ? static_cast<LRESULT>(d->colors[slot]) : static_cast<LRESULT>(TV_NOCOLOR);
}

// The item sits in the low 24 bits of packed and the column in the next 8. For example, 0x02000005
// addresses column 2 of item 5, and 0xFF000005 addresses all columns of item 5.
LRESULT SetItemColor(TreeListData* d, WPARAM packed, COLORREF color, bool text) {
    const HTREEITEM h = packed & 0xFFFFFF;
    const int column = static_cast<int>((packed >> 24) & 0xFF);
    if (column != TVC_ALLCOLUMNS) return static_cast<LRESULT>(TreeListSetCellColor(d, h, column, color, text));
    // Column 0 is left for the end, because its result is the answer for the whole row. That also
    // colours column 0 when columnCount is 0 and the loop does not run.
    for (int c = 1; c < d->columnCount; ++c) TreeListSetCellColor(d, h, c, color, text);
    return static_cast<LRESULT>(TreeListSetCellColor(d, h, 0, color, text));
}

// The rectangle is input and output at once: its first bytes carry the item handle. The handle
// must be copied out before the call, which gets the same memory to fill in.
LRESULT GetItemRect(TreeListData* d, WPARAM code, win::RECT* rect) {
    if (!rect) return FALSE;
    HTREEITEM h = 0;
    std::memcpy(&h, rect, sizeof(h));   // pointer-sized, as tree-view callers store it
    return TreeListGetItemRect(d, h, static_cast<UINT>(code), rect);
}

// For TVGN_FIRSTVISIBLE the answer tells whether the item exists, not whether anything scrolled.
// The other codes pass on the result of their operation.
LRESULT SelectItemMessage(TreeListData* d, WPARAM code, HTREEITEM h) {
    switch (code) {
    case TVGN_CARET: return TreeListSelectItem(d, h, 0, TVC_UNKNOWN) ? 1 : 0;
    case TVGN_FIRSTVISIBLE: {
        if (!Item(d, h)) return 0;
        TreeListEnsureVisible(d, h, -2);
        return 1;
    }
    case TVGN_DROPHILITE: return TreeListSetTrackItem(d, h, 0);
    default: return 0;
    }
}

// Answers -1 for a size out of range, 0 when items already exist, and the size itself when
// accepted. The size is fixed while there are items, so they all share one userDataSize. Setting 0
// successfully also answers 0.
LRESULT SetUserDataSize(TreeListData* d, LPARAM size) {
    // Negative sizes are rejected before the cast, which would otherwise turn them into huge
    // unsigned values.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxUserDataSize) return -1;
    if (d->itemCount > 0) return 0;
    d->userDataSize = static_cast<std::uint32_t>(size);
    return size;
}

LRESULT SetOption(TreeListData* d, WPARAM option, LPARAM value) {
    // The top bit says whether to store and the rest selects the option. 0x00000001 thus reads the
    // offset, while 0x80000001 replaces it and returns the old one.
    if ((option & 0x7FFFFFFF) != TVOPT_EXPANDEDIMAGEOFFSET) return 0;
    const int previous = d->expandedImageOffset;
    if (option & TVOPT_STORE) {
        d->expandedImageOffset = static_cast<int>(value);
        TreeListInvalidateAll(d);
    }
    return previous;
}

// Both bars are first set from a fresh SCROLLINFO. The scroll caches then no longer describe the
// bars, so they are cleared before the real ranges are computed and applied.
LRESULT OnShowWindow(TreeListData* d) {
    for (int bar : {win::SB_HORZ, win::SB_VERT}) {
        win::SCROLLINFO si;
        si.fMask = win::SIF_ALL | ((bar == win::SB_VERT && (d->exStyle & TLX_KEEPVSCROLL)) ? win::SIF_DISABLENOSCROLL : 0);
        {
            // Setting a scroll bar can send messages back to this window, so the lock is given up
            // for the call.
            ReleasedLock released(d);
            win::SetScrollInfo(d->window, bar, &si, TRUE);
        }
    }
    ResetScrollCaches(d);
    TreeListUpdateVScroll(d);
    TreeListUpdateHScroll(d);
    return 0;
}

LRESULT OnEnable(TreeListData* d, bool enable) {
    if (d->enabled == enable) return 0;
    const DWORD style = static_cast<DWORD>(win::GetWindowLongPtr(d->window, win::GWL_STYLE));
    const DWORD wanted = enable ? (style & ~win::WS_DISABLED) : (style | win::WS_DISABLED);
    {
        ReleasedLock released(d);
        // Changing the style can send WM_STYLECHANGED back into TreeListWndProc while the lock is
        // released. That message may already have updated d->enabled, so the flag is tested again
        // below and OnStyleChanged is not run twice.
        win::SetWindowLongPtr(d->window, win::GWL_STYLE, static_cast<win::LONG_PTR>(wanted));
    }
    if (d->enabled != enable) OnStyleChanged(d, wanted);
    return 0;
}

std::optional<LRESULT> ItemMessage(TreeListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_INSERTITEMW: return static_cast<LRESULT>(TreeListInsertItem(d, Ptr<TVINSERTSTRUCTW>(lParam)));
    case TVM_DELETEITEM:
        return TreeListDeleteItem(d, static_cast<HTREEITEM>(lParam), wParam == TVDEL_CHILDRENONLY ? 2 : 1);
    case TVM_MOVEITEMBEFORE: return TreeListMoveItemBefore(d, static_cast<HTREEITEM>(lParam), static_cast<HTREEITEM>(wParam));
    case TVM_GETITEMW: return TreeListGetItem(d, Ptr<TVITEMW>(lParam));
    case TVM_SETITEMW: return TreeListSetItem(d, Ptr<TVITEMW>(lParam));
    case TVM_FINDITEM: return static_cast<LRESULT>(TreeListFindItem(d, static_cast<HTREEITEM>(wParam), Ptr<TVITEMW>(lParam)));
    case TVM_SORTCHILDREN: return TreeListSortChildren(d, static_cast<HTREEITEM>(lParam), wParam != 0, 0, 0);
    case TVM_SORTCHILDRENCB: {
        const auto* cb = Ptr<TVSORTCB>(lParam);
        // The whole record travels on as lParam, and the number before it says how to read it: 0
        // for no record, 1 for TVSORTCB, 2 for TVSORTEX.
        return cb ? TreeListSortChildren(d, cb->hParent, wParam != 0, 1, lParam) : 0;
    }
    case TVM_SORTCHILDRENEX: {
        const auto* ex = Ptr<TVSORTEX>(lParam);
        return ex ? TreeListSortChildren(d, ex->hParent, wParam != 0, 2, lParam) : 0;
    }
    case TVM_SETINSERTMARK: return static_cast<LRESULT>(TreeListSetInsertMark(d, static_cast<HTREEITEM>(lParam), wParam != 0));
    case TVM_GETITEMSTATE: {
        const TreeListItem* item = Item(d, static_cast<HTREEITEM>(wParam));
        return item ? static_cast<LRESULT>(item->state) : 0;
    }
    case TVM_GETUSERDATA: {
        TreeListItem* item = Item(d, static_cast<HTREEITEM>(lParam));
        // Hands out a pointer into the item's own storage, not a copy, so it must not be used once
        // the item is gone. With a user data size of 0 the answer is null.
        return item && d->userDataSize ? reinterpret_cast<LRESULT>(item->userData.data()) : 0;
    }
    // The two colour getters take the plain handle in wParam and the column in lParam. The setters
    // need lParam for the colour and therefore pack handle and column into wParam.
    case TVM_GETITEMTEXTCOLOR: return static_cast<LRESULT>(TreeListGetCellColor(d, wParam, static_cast<int>(lParam), true));
    case TVM_GETITEMBKCOLOR: return static_cast<LRESULT>(TreeListGetCellColor(d, wParam, static_cast<int>(lParam), false));
    case TVM_SETITEMTEXTCOLOR: return SetItemColor(d, wParam, static_cast<COLORREF>(lParam), true);
    case TVM_SETITEMBKCOLOR: return SetItemColor(d, wParam, static_cast<COLORREF>(lParam), false);
    case TVM_GETITEMROW: {
        const TreeListItem* item = Item(d, static_cast<HTREEITEM>(lParam));
        // The stored row counts from 1, with 0 meaning that the item has no row. Callers get a
        // zero-based number: row 1 answers 0, and no row answers -1.
        return item && item->row ? item->row - 1 : -1;
    }
    case TVM_GETROWITEM:
        // The sign is tested first, since a negative index would turn into a large number in the
        // unsigned comparison. An index outside the rows answers 0, which is no item.
        return lParam >= 0 && static_cast<std::uint32_t>(lParam) < d->rowCount ? static_cast<LRESULT>(d->rows[lParam]) : 0;
    default: return std::nullopt;
    }
}

std::optional<LRESULT> SelectionMessage(TreeListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_EXPAND: return OnExpandMessage(d, static_cast<UINT>(wParam), static_cast<HTREEITEM>(lParam));
    case TVM_GETITEMRECT: return GetItemRect(d, wParam, Ptr<win::RECT>(lParam));
    case TVM_GETNEXTITEM: return static_cast<LRESULT>(GetNextItem(d, static_cast<UINT>(wParam), static_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: return SelectItemMessage(d, wParam, static_cast<HTREEITEM>(lParam));
    case TVM_HITTEST: {
        auto* info = Ptr<TVHITTESTINFO>(lParam);
        if (!info) return 0;
        info->hItem = TreeListHitTest(d, info->pt, &info->flags);
        return static_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: return TreeListEnsureVisible(d, static_cast<HTREEITEM>(lParam), static_cast<int>(wParam));
    case TVM_SETFOCUSITEM:
        return TreeListSetFocusItem(d, static_cast<HTREEITEM>(lParam), static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case TVM_GETITEMVISIBILITY: return GetItemVisibility(d, static_cast<HTREEITEM>(lParam), static_cast<int>(wParam));
    case TVM_SELECTCHILDREN: return TreeListSelectChildren(d, static_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam));
    case TVM_SETTRACKITEM: return TreeListSetTrackItem(d, static_cast<HTREEITEM>(lParam), static_cast<int>(wParam));
    case TVM_SELECTCELL: {
        // Without TLX_CELLSELECT the requested column is ignored and the whole item is addressed
        // through column 0.
        const int column = (d->exStyle & TLX_CELLSELECT) ? static_cast<int>(wParam) : 0;
        return TreeListSelectItem(d, static_cast<HTREEITEM>(lParam), column, TVC_UNKNOWN | 0x8000) ? 1 : 0;
    }
    default: return std::nullopt;
    }
}

std::optional<LRESULT> ColumnMessage(TreeListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_INSERTCOLUMN: return TreeListInsertColumn(d, static_cast<int>(wParam), Ptr<TreeListColumnInfo>(lParam));
    case TVM_DELETECOLUMN: return TreeListDeleteColumn(d, static_cast<int>(wParam));
    case TVM_GETCOLUMNCOUNT: return d->columnCount;
    case TVM_GETHEADER: return d->header.value;
    case TVM_SETCOLUMNORDERARRAY: return TreeListSetColumnOrder(d, wParam, Ptr<const int>(lParam));
    case TVM_GETCOLUMNORDERARRAY:
        // The order is kept by the header window, so without a header or a target array there is
        // nothing to copy and the answer is 0.
        if (!d->header || !lParam) return 0;
        return SendUnlocked(d, d->header, win::HDM_GETORDERARRAY, wParam, lParam);
    case TVM_GETCOLUMNWIDTH: return GetColumnWidth(d, static_cast<int>(wParam));
    case TVM_SETCOLUMNWIDTH: return SetColumnWidth(d, static_cast<int>(wParam), static_cast<int>(lParam));
    case TVM_GETCOLUMN: return GetColumn(d, static_cast<int>(wParam), Ptr<TreeListColumnInfo>(lParam));
    case TVM_SETCOLUMN: return SetColumn(d, static_cast<int>(wParam), Ptr<TreeListColumnInfo>(lParam));
    case TVM_SETCOLUMNEDITPARAM: return SetColumnEditParam(d, static_cast<int>(wParam), static_cast<int>(lParam));
    case TVM_SETCOLUMNAUTOEDIT: return SetColumnAutoEdit(d, wParam, lParam);
    default: return std::nullopt;
    }
}

std::optional<LRESULT> ControlMessage(TreeListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_GETCOUNT: return d->itemCount;
    case TVM_GETINDENT: return d->indent;
    case TVM_SETINDENT: {
        const int previous = d->indent;
        d->indent = std::clamp(static_cast<int>(wParam), kMinIndent, kMaxIndent);
        TreeListInvalidateAll(d);
        return previous;
    }
    case TVM_GETIMAGELIST: return GetImageList(d, static_cast<UINT>(wParam));
    case TVM_SETIMAGELIST: return SetImageList(d, static_cast<UINT>(wParam), reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETEDITCONTROL: return d->editor.value;
    case TVM_GETVISIBLECOUNT: return d->fullRows;
    case TVM_GETPAGEROWCOUNT: return d->pageRows;
    case TVM_GETROWCOUNT: return d->rowCount;
    case TVM_SETITEMHEIGHT: return SetItemHeight(d, wParam);
    case TVM_GETITEMHEIGHT: return d->itemHeight;
    // wParam chooses the colour slot for the background messages, which makes them the general way
    // to reach any slot. The text, line and insert mark messages below are fixed to one slot each.
    case TVM_SETBKCOLOR: return SetColor(d, wParam, static_cast<COLORREF>(lParam));
    case TVM_GETBKCOLOR: return GetColor(d, wParam);
    case TVM_SETTEXTCOLOR: return SetColor(d, TVC_TEXT, static_cast<COLORREF>(lParam));
    case TVM_GETTEXTCOLOR: return GetColor(d, TVC_TEXT);
    case TVM_SETLINECOLOR: return SetColor(d, TVC_BOXSIGN, static_cast<COLORREF>(lParam));
    case TVM_GETLINECOLOR: return GetColor(d, TVC_BOXSIGN);
    case TVM_SETINSERTMARKCOLOR: return SetColor(d, TVC_INSERT, static_cast<COLORREF>(lParam));
    case TVM_GETINSERTMARKCOLOR: return GetColor(d, TVC_INSERT);
    case TVM_SETEXTENDEDSTYLE: return SetExtendedStyle(d, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case TVM_GETEXTENDEDSTYLE: return d->exStyle;
    case TVM_SETTOOLTIPS: {
        const HWND previous = d->tip;
        d->tip = HWND(static_cast<std::uint32_t>(wParam));
        return previous.value;
    }
    case TVM_GETTOOLTIPS: return d->tip.value;
    case TVM_GETUSERDATASIZE: return d->userDataSize;
    case TVM_SETUSERDATASIZE: return SetUserDataSize(d, lParam);
    case TVM_SETOPTION: return SetOption(d, wParam, lParam);
    case TVM_GETISEARCHSTRINGW: return GetSearchString(d, Ptr<wchar_t>(lParam));
    case TVM_EDITLABELW: {
        if (!(d->style & TVS_EDITLABELS)) return 0;
        const HTREEITEM h = static_cast<HTREEITEM>(lParam);
        // The upper 24 bits must match the marker and the low byte then holds the column, so
        // 0xF5A5A502 asks for column 2. Any other wParam goes to TreeListStartEdit instead.
        if ((wParam & 0xFFFFFF00) == TVEL_ASKPARENT) {
            const int column = static_cast<int>(wParam & 0xFF);
            // A control without columns still has column 0, hence the lower limit of 1.
            if (!Item(d, h) || column >= std::max(1, d->columnCount)) return 0;
            return TreeListRequestEdit(d, h, column, 13, win::POINT());
        }
        return TreeListStartEdit(d, h, static_cast<UINT>(wParam)).value;
    }
    case TVM_ENDEDITLABELNOW: TreeListEndEdit(d, wParam ? kEditDiscard : kEditAccept); return 0;
    case TVM_CREATEDRAGIMAGE:
        return reinterpret_cast<LRESULT>(TreeListCreateDragImage(d, static_cast<HTREEITEM>(lParam), static_cast<int>(wParam)));
    default: return std::nullopt;
    }
}

std::optional<LRESULT> WindowMessage(HWND hwnd, TreeListData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case win::WM_DESTROY: OnDestroy(d); return 0;
    case win::WM_STYLECHANGED:
        if (static_cast<int>(wParam) == win::GWL_STYLE) OnStyleChanged(d, Ptr<win::STYLESTRUCT>(lParam)->styleNew);
        return 0;
    case win::WM_SIZE: return OnSize(d, win::LOWORD(static_cast<std::uintptr_t>(lParam)), win::HIWORD(static_cast<std::uintptr_t>(lParam)));
    case win::WM_SETFOCUS: return OnFocus(d, true);
    case win::WM_KILLFOCUS: return OnFocus(d, false);
    case win::WM_ENABLE: return OnEnable(d, wParam != 0);
    case win::WM_SYSCOLORCHANGE:
        UpdateDefaultColors(d);
        // The system sends this message to top-level windows, and the header is a child, so it
        // learns of new colours only if they are passed down.
        if (d->header) SendUnlocked(d, d->header, msg, wParam, lParam);
        TreeListInvalidateAll(d);
        return 0;
    case win::WM_SHOWWINDOW: return wParam ? OnShowWindow(d) : 0;
    case win::WM_DRAWITEM:
        if (wParam != TVID_HEADER) return 0;
        // The header asks its parent, this control, to draw its items. The request moves one level
        // up with the control's own id, so the outer window sees it as coming from the control.
        return SendUnlocked(d, win::GetParent(hwnd), msg, win::GetDlgCtrlID(hwnd), lParam);
    case win::WM_SETFONT:
        if (SetFont(d, reinterpret_cast<const wxFont*>(wParam))) {
            UpdateItemHeight(d);
            TreeListInvalidateAll(d);
        }
        return 0;
    case win::WM_GETFONT: return reinterpret_cast<LRESULT>(d->font ? d->font : SharedFont(false));
    case win::WM_NOTIFY: {
        auto* hdr = Ptr<win::NMHDR>(lParam);
        if (!hdr) return 0;
        // Both id and handle must match, because another window's notification could carry the
        // same id. Tooltip requests are recognised by their code instead.
        if (hdr->idFrom == TVID_HEADER && hdr->hwndFrom == d->header) return OnHeaderNotify(d, hdr);
        if (hdr->code == win::TTN_GETDISPINFOW) return OnTipGetDispInfo(d, hdr);
        return 0;
    }
    case win::WM_GETDLGCODE: {
        const auto* m = Ptr<win::MSG>(lParam);
        // Enter is claimed just while that very key is being asked about, so a dialog does not use
        // it for its default button. For other queries the control wants arrows and characters and
        // leaves keys such as Tab to the dialog.
        if (m && m->message == win::WM_KEYDOWN && m->wParam == static_cast<WPARAM>(win::VK_RETURN)) return win::DLGC_WANTALLKEYS;
        return win::DLGC_WANTARROWS | win::DLGC_WANTCHARS;
    }
    case win::WM_KEYDOWN: TreeListOnKeyDown(d, static_cast<UINT>(wParam), lParam); return 0;
    case win::WM_CHAR:
        // The low word of lParam is the repeat count of a held key, and each repeat is handled as
        // its own character. A count of 0, as in a message sent by hand, still yields one.
        for (int i = 0; i < std::max(1, static_cast<int>(lParam & 0xFFFF)); ++i) TreeListOnChar(d, static_cast<wchar_t>(wParam), lParam);
        return 0;
    case win::WM_COMMAND: return OnEditorCommand(d, wParam);
    case win::WM_TIMER: if (wParam == TVTIMER_TOOLTIP) OnTipTimer(d); return 0;
    case win::WM_HSCROLL: return OnHScroll(d, wParam);
    case win::WM_VSCROLL: return OnVScroll(d, wParam);
    case win::WM_MOUSEMOVE: TreeListOnMouseMove(d, wParam, lParam); return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONDBLCLK:
    case win::WM_LBUTTONUP:
        TreeListOnMouseButton(d, msg, wParam, lParam);
        return 0;
    case win::WM_MOUSEWHEEL: return OnMouseWheel(d, wParam);
    case win::CCM_GETUNICODEFORMAT: return 1;
    default: return std::nullopt;
    }
}

}  // namespace

// The order of the tests matters. WM_CREATE comes before GetData because the record is not there
// yet, and messages arriving without a record get default handling. WM_NCDESTROY runs before any
// ScopedLock is made, so no guard still refers to the record during teardown.
LRESULT TreeListWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == win::WM_CREATE) return OnCreate(hwnd, Ptr<win::CREATESTRUCT>(lParam));
    TreeListData* d = GetData(hwnd);
    if (!d) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == win::WM_NCDESTROY) {
        OnNcDestroy(hwnd);
        return 0;
    }
    if (msg == win::WM_PAINT) {
        win::PAINTSTRUCT ps;
        const win::HDC given = win::HDC::FromWParam(wParam);
        const win::HDC hdc = given ? given : win::BeginPaint(hwnd, &ps);
        // A device context passed in wParam is painted without an update rectangle and without
        // BeginPaint and EndPaint, which belong to a real paint request and must stay paired.
        if (wxDC* dc = PaintTarget(hdc)) TreeListPaint(hwnd, *dc, given ? nullptr : &ps.rcPaint);
        if (!given) win::EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == win::WM_RBUTTONUP) {
        {
            // The inner block ends the lock before DefWindowProc, which answers a right button
            // release by sending WM_CONTEXTMENU. Its handler may well call back into the control.
            ScopedLock lock(d);
            d->pressedButtons &= ~2u;
            TreeListNotifyClick(d, TVN_RBUTTONUP, lParam);
        }
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (msg == win::WM_KEYUP) {
        win::DefWindowProc(hwnd, msg, wParam, lParam);
        return 1;
    }
    if (msg == win::WM_CUT || msg == win::WM_COPY || msg == win::WM_PASTE || msg == win::WM_CLEAR) {
        // Clipboard commands concern the text being edited, so they go to the open editor. Posting
        // them lets this call return before the editor acts.
        if (d->editor) {
            win::PostMessage(d->editor, msg, 0, 0);
            return 0;
        }
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    std::optional<LRESULT> result;
    {
        ScopedLock lock(d);
        // The control's messages lie in 0x1100 to 0x11FF. The four groups are tried in turn until
        // one gives a value; a value of 0 also ends the search, since just an empty optional means
        // "not mine".
        if (msg >= TV_FIRST && msg < TV_FIRST + 0x100) {
            result = ItemMessage(d, msg, wParam, lParam);
            if (!result) result = SelectionMessage(d, msg, wParam, lParam);
            if (!result) result = ColumnMessage(d, msg, wParam, lParam);
            if (!result) result = ControlMessage(d, msg, wParam, lParam);
        } else {
            result = WindowMessage(hwnd, d, msg, wParam, lParam);
        }
    }
    return result ? *result : win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace treelist
