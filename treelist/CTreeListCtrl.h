// CTreeListCtrl: the thin class through which the program's windows use a tree-list control. It
// registers the class and creates the window, wraps column insert and cell texts, sends the
// standard tree-view messages, and turns the Delete key into WM_APP_WATCH_REMOVE to the parent.
#pragma once

#include "treelist/TreeListMessages.h"

namespace treelist {

class CTreeListCtrl {
public:
    BOOL Create(DWORD style, const win::RECT& rect, HWND parent, UINT id);
    HWND GetSafeHwnd() const { return m_hWnd; }

    // width < 0: a proportional column of weight -width; format < 0: none; minWidth 0x8000: none.
    int InsertColumn(int column, const wchar_t* text, int format, int width, int minWidth);
    HTREEITEM InsertItem(UINT mask, const wchar_t* text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter);
    HTREEITEM InsertItem(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    // The control's own copy, valid until the cell's text changes or the item goes; null on failure.
    const wchar_t* GetItemText(HTREEITEM item, int column) const;
    BOOL SetItemText(HTREEITEM item, const wchar_t* text, int column);

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetSelectedItem() const { return GetNextItem(0, TVGN_CARET); }
    HTREEITEM GetRootItem() const { return GetNextItem(0, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != 0; }
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item);
    LPARAM GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, LPARAM data);
    DWORD SetExtendedStyle(DWORD mask, DWORD style);
    UINT GetCount() const;

    // The owner's WM_NOTIFY hands the control's notifications here first (reflection); true
    // when handled, with the result stored.
    bool ReflectNotify(const win::NMHDR* hdr, LRESULT* result);
    void OnKeyDown(const win::NMHDR* hdr, LRESULT* result);

private:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const { return win::SendMessage(m_hWnd, msg, wParam, lParam); }
    HWND m_hWnd;
};

}  // namespace treelist
