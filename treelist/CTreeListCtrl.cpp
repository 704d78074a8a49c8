// The wrapper's members: each is one message to the control.
#include "treelist/CTreeListCtrl.h"

#include "treelist/TreeList.h"

namespace treelist {

namespace {
// Marks "no minimum" for InsertColumn. It cannot be 0 or a negative number, since both have a
// meaning of their own as a minimum.
constexpr int kNoMinimum = 0x8000;
constexpr int kWrapperTextMax = 256;
}  // namespace

// The class has to be registered before a window of it can be created; repeated calls are cheap
// because registration happens once per process.
BOOL CTreeListCtrl::Create(DWORD style, const win::RECT& rect, HWND parent, UINT id) {
    RegisterTreeListClass();
    m_hWnd = win::CreateWindowEx(0, kTreeListClassName, L"", style, rect.left, rect.top, rect.Width(), rect.Height(),
                                 parent, id);
    return m_hWnd ? TRUE : FALSE;
}

// Sets a mask bit only for what the caller supplied, since the control reads a field only when its
// bit is set. Width 120 makes a fixed column of 120 pixels, width -3 a proportional one of weight
// 3.
int CTreeListCtrl::InsertColumn(int column, const wchar_t* text, int format, int width, int minWidth) {
    TreeListColumnInfo info;
    if (text) {
        info.mask |= LVCF_TEXT;
        info.pszText = const_cast<wchar_t*>(text);
        info.cchTextMax = kWrapperTextMax;
    }
    if (format >= 0) {
        // With the mark bit a TVCFMT_MARK in the format takes effect. The lock bit is not set, so
        // a lock flag in the format is ignored on this path.
        info.mask |= LVCF_FMT | LVCF_MARK;
        info.fmt = format;
    }
    if (minWidth != kNoMinimum) {
        info.mask |= LVCF_MINWIDTH;
        // The minimum travels in iOrder. A negative one is stored as its absolute value but not
        // enforced while the user drags the divider.
        info.iOrder = minWidth;
    }
    if (width >= 0) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    } else {
        info.mask |= LVCF_WEIGHT;
        info.cx = -width;
    }
    return static_cast<int>(Send(TVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
}

HTREEITEM CTreeListCtrl::InsertItem(UINT mask, const wchar_t* text, int image, int selectedImage, UINT state,
                                    UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter) {
    TVINSERTSTRUCTW ins;
    ins.hParent = parent;
    ins.hInsertAfter = insertAfter;
    ins.item.mask = mask;
    ins.item.pszText = const_cast<wchar_t*>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM CTreeListCtrl::InsertItem(const wchar_t* text, HTREEITEM parent, HTREEITEM insertAfter) {
    // Only the text bit is set, so the zeros for image, state and data are placeholders and not
    // values to store.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, insertAfter);
}

const wchar_t* CTreeListCtrl::GetItemText(HTREEITEM item, int column) const {
    TVITEMW tv;
    // TVIF_TEXTPTR asks for a pointer to the control's text, so no buffer is passed. With
    // TVIF_CELL the cChildren field carries the column instead of a child count.
    tv.mask = TVIF_TEXT | TVIF_CELL | TVIF_TEXTPTR;
    tv.hItem = item;
    tv.cChildren = column;
    if (!Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    return tv.pszText;
}

BOOL CTreeListCtrl::SetItemText(HTREEITEM item, const wchar_t* text, int column) {
    TVITEMW tv;
    tv.mask = TVIF_TEXT | TVIF_CELL;
    tv.hItem = item;
    tv.cChildren = column;
    tv.pszText = const_cast<wchar_t*>(text);
    tv.cchTextMax = text ? kWrapperTextMax : 0;
    return static_cast<BOOL>(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

HTREEITEM CTreeListCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    return static_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, static_cast<LPARAM>(item)));
}

BOOL CTreeListCtrl::DeleteItem(HTREEITEM item) { return static_cast<BOOL>(Send(TVM_DELETEITEM, 0, static_cast<LPARAM>(item))); }
BOOL CTreeListCtrl::Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(Send(TVM_EXPAND, code, static_cast<LPARAM>(item))); }
BOOL CTreeListCtrl::SelectItem(HTREEITEM item) { return static_cast<BOOL>(Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item))); }
UINT CTreeListCtrl::GetCount() const { return static_cast<UINT>(Send(TVM_GETCOUNT)); }
DWORD CTreeListCtrl::SetExtendedStyle(DWORD mask, DWORD style) { return static_cast<DWORD>(Send(TVM_SETEXTENDEDSTYLE, mask, style)); }

LPARAM CTreeListCtrl::GetItemData(HTREEITEM item) const {
    TVITEMW tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    // A failed request also gives 0, so the caller cannot tell it from an item whose data is 0.
    return Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) ? tv.lParam : 0;
}

BOOL CTreeListCtrl::SetItemData(HTREEITEM item, LPARAM data) {
    TVITEMW tv;
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    tv.lParam = data;
    return static_cast<BOOL>(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
}

bool CTreeListCtrl::ReflectNotify(const win::NMHDR* hdr, LRESULT* result) {
    // Other notifications are left to the owner, with the result untouched. The code check also
    // makes the cast in OnKeyDown valid.
    if (!hdr || hdr->hwndFrom != m_hWnd || hdr->code != TVN_KEYDOWN) return false;
    OnKeyDown(hdr, result);
    return true;
}

void CTreeListCtrl::OnKeyDown(const win::NMHDR* hdr, LRESULT* result) {
    const auto* key = reinterpret_cast<const NMTVKEYDOWN*>(hdr);
    const HTREEITEM caret = GetSelectedItem();
    // Posted and not sent, so the parent acts after the control has finished with the key. The
    // item is the selected one at the moment of the key press, or 0 when none is selected.
    if (key->wVKey == win::VK_DELETE)
        win::PostMessage(win::GetParent(m_hWnd), win::WM_APP_WATCH_REMOVE, static_cast<WPARAM>(caret), 0);
    *result = 0;
}

}  // namespace treelist
