// In-place editing (column edit modes, the parent's edit request, the editor and its begin and
// end notifications) and the hover tip's state.
#include "treelist/TreeListData.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace treelist {
namespace {

const std::wstring kEditorClassName = L"TreeListEditor";
constexpr UINT kRecordMask = 0x801D;

// The in-place editor: text kept in the handle; Enter and Escape end the edit, typing changes it.
LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND control = win::GetParent(hwnd);
    switch (msg) {
    case win::WM_GETDLGCODE: return win::DLGC_WANTALLKEYS;
    case win::WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(win::VK_RETURN) || wParam == static_cast<WPARAM>(win::VK_ESCAPE)) {
            const UINT code = wParam == static_cast<WPARAM>(win::VK_RETURN) ? TVEN_COMMIT : TVEN_ESCAPE;
            win::SendMessage(control, win::WM_COMMAND, win::MAKEWPARAM(TVID_EDITOR, static_cast<int>(code)), 0);
            return 0;
        }
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    case win::WM_CHAR: {
        if (wParam == L'\r' || wParam == 27) return 0;
        std::wstring text = win::GetWindowText(hwnd);
        if (wParam == 8) {
            if (!text.empty()) text.pop_back();
        } else if (text.size() < static_cast<std::size_t>(kEditTextLimit)) {
            text.push_back(static_cast<wchar_t>(wParam));
        }
        win::SetWindowText(hwnd, text);
        win::SendMessage(control, win::WM_COMMAND, win::MAKEWPARAM(TVID_EDITOR, win::EN_CHANGE), 0);
        return 0;
    }
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterEditorClass() {
    if (win::IsClassRegistered(kEditorClassName)) return;
    win::WNDCLASS wc;
    wc.name = kEditorClassName;
    wc.proc = EditorProc;
    win::RegisterClass(wc);
}

std::vector<std::wstring> ColumnList(const TreeListColumn& col) {
    std::vector<std::wstring> entries;
    if (!col.listData) return entries;
    const int limit = col.entryLimit ? col.entryLimit : 1024;
    if (col.editFlags & TVAE_PTRLIST) {
        const auto* const* array = static_cast<const wchar_t* const*>(col.listData);
        for (int i = 0; i < limit && array[i]; ++i) entries.emplace_back(array[i]);
        return entries;
    }
    std::wstring_view all = static_cast<const wchar_t*>(col.listData);
    while (!all.empty() && static_cast<int>(entries.size()) < limit) {
        const std::size_t end = all.find(col.delimiter);
        entries.emplace_back(all.substr(0, std::min<std::size_t>(end, 255)));
        if (end == std::wstring_view::npos) break;
        all.remove_prefix(end + 1);
    }
    return entries;
}

int ListIndex(const std::vector<std::wstring>& list, const std::wstring& text) {
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void StoreCellText(TreeListData* d, HTREEITEM h, int column, const wchar_t* text) {
    TVITEMW tv;
    tv.mask = TVIF_TEXT | TVIF_CELL;
    tv.hItem = h;
    tv.cChildren = column;
    tv.pszText = const_cast<wchar_t*>(text);
    TreeListSetItem(d, &tv);
}

void StoreImages(TreeListData* d, HTREEITEM h, int column, int image) {
    TVITEMW tv;
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CELL;
    tv.hItem = h;
    tv.cChildren = column;
    tv.iImage = tv.iSelectedImage = image;
    TreeListSetItem(d, &tv);
}

UINT CellState(const TreeListData* d, HTREEITEM h, int column) {
    const TreeListItem* item = Item(d, h);
    if (!item) return 0;
    if (column == 0) return item->state;
    const TreeListCell* cell = Cell(d, h, column);
    return (item->state & TVIS_ITEMBITS) | (cell ? cell->state : 0);
}

// Stepping and check modes: the next list value, the check toggled, and the notification.
int StepValue(TreeListData* d, int column, UINT code, win::POINT pt) {
    const HTREEITEM h = d->caretItem;
    TreeListColumn& col = d->columns[column];
    const bool check = col.editMode == TVAE_CHECK || col.editMode == TVAE_CHECKED;
    const std::vector<std::wstring> list = ColumnList(col);
    if (list.empty() && !check) return 0;
    TreeListCell* cell = column ? MakeCell(d, h, column) : nullptr;
    const std::wstring current = CellText(d, h, column);
    std::wstring next = current;
    if (!list.empty()) {
        const int at = ListIndex(list, current);
        next = list[at < 0 || at + 1 >= static_cast<int>(list.size()) ? 0 : at + 1];
    }
    if (check) {
        UINT state = cell ? cell->state : d->items[h]->state;
        const UINT mask = (col.editFlags & TVAE_STATEENABLE) ? 0x7000 : TVIS_STATEIMAGEMASK;
        UINT image = (d->exStyle & TLX_CHECKBIT) ? ((state ^ TVIS_CHECKBIT) & mask)
                                                 : INDEXTOSTATEIMAGEMASK((state & TVIS_CHECKBIT) ? 2 : 1);
        state = (state & ~mask) | (image & mask);
        if (cell) cell->state = state; else d->items[h]->state = state;
    }
    StoreCellText(d, h, column, next.c_str());
    if (col.baseImage >= 0) StoreImages(d, h, column, col.baseImage + std::max(0, ListIndex(list, next)));
    NMTREEVIEWW nm;
    nm.action = code;
    FillItemRecord(d, h, column, kRecordMask, &nm.itemNew);
    nm.itemNew.cchTextMax = 256;
    nm.ptDrag = pt;
    TreeListSendNotify(d, &nm.hdr, check ? TVN_CHECKCHANGED : TVN_VALUESTEPPED);
    return 1;
}

}  // namespace

HWND TreeListStartEdit(TreeListData* d, HTREEITEM h, UINT request) {
    const int column = static_cast<int>(request & 0xFF);
    if (!Item(d, h) || column >= std::max(1, d->columnCount)) return HWND();
    const std::uint64_t serial = d->items[h]->serial;
    const int selectColumn = (d->exStyle & TLX_CELLSELECT) ? column : 0;
    if (h != d->caretItem || selectColumn != d->caretColumn) TreeListSelectItem(d, h, selectColumn, TVC_UNKNOWN);
    if (!SameItem(d, h, serial)) return HWND();
    TreeListEnsureVisible(d, h, column);
    if (d->editor) {
        ReleasedLock released(d);
        win::DestroyWindow(d->editor);
    }
    RegisterEditorClass();
    HWND editor;
    {
        ReleasedLock released(d);
        editor = win::CreateWindowEx(0, kEditorClassName, L"", win::WS_CHILD | win::WS_BORDER, 0, 0, 0, 0, d->window,
                                     TVID_EDITOR);
    }
    d->editor = editor;
    d->editorKind = static_cast<int>((request >> 29) & 3);
    const TreeListCell* cell = Cell(d, h, column);
    d->textFromParent = column ? (cell && (cell->callback & CB_TEXT)) : (d->items[h]->callback & CB_TEXT);
    const std::wstring text = CellText(d, h, column);
    if (!SameItem(d, h, serial)) return HWND();

    NMTVDISPINFOW nm;
    FillItemRecord(d, h, column, kRecordMask, &nm.item);
    nm.item.pszText = const_cast<wchar_t*>(text.c_str());
    nm.item.cchTextMax = static_cast<int>(text.size());
    if (TreeListSendNotify(d, &nm.hdr, TVN_BEGINLABELEDITW)) return HWND();
    if (!SameItem(d, h, serial) || !d->editor) return HWND();
    HideTooltip(d);
    win::RECT r;
    TreeListGetItemRect(d, h, TVIR_CELLLABEL | (static_cast<UINT>(column) << 24), &r);
    const int width = std::max(d->editorKind ? 60 : 48, TextWidth(d, text, false) + 10);
    {
        ReleasedLock released(d);
        win::SetWindowText(editor, text);
        win::MoveWindow(editor, r.left + 2, r.top + 1, width, d->editorKind ? 260 : d->textHeight + 4, TRUE);
        win::ShowWindow(editor, win::SW_SHOW);
        win::SetFocus(editor);
    }
    d->editorChanged = false;
    d->editItem = h;
    d->editColumn = column;
    d->editorSelection = (request >> 8) & 0xFFFFF;
    return editor;
}

int TreeListEndEdit(TreeListData* d, int how) {
    const HTREEITEM h = d->editItem;
    const int column = d->editColumn;
    const bool fromParent = d->textFromParent;
    d->editItem = 0;
    d->editColumn = 0;
    d->textFromParent = false;
    if (!Item(d, h)) return 0;
    const std::uint64_t serial = d->items[h]->serial;
    NMTVDISPINFOW nm;
    FillItemRecord(d, h, column, kRecordMask, &nm.item);
    const bool accept = how != 0;
    if (accept) {
        // The editor's text goes into a buffer of its own, never into the 260-character ones.
        const std::wstring text = win::GetWindowText(d->editor);
        const std::size_t n = std::min<std::size_t>(text.size(), kEditTextCapacity - 1);
        std::wmemcpy(d->editBuffer.data(), text.data(), n);
        d->editBuffer[n] = 0;
        nm.item.mask = kRecordMask | (d->editorChanged ? TVIF_TEXTCHANGED : 0) | (how == 2 ? TVIF_COMMIT : 0);
        nm.item.pszText = d->editBuffer.data();
        nm.item.cchTextMax = kEditTextCapacity - 1;
    } else {
        nm.item.mask = TVIF_DISCARD | 0x801C;
        nm.item.pszText = nullptr;
        nm.item.cchTextMax = 0;
    }
    {
        ReleasedLock released(d);
        win::ShowWindow(d->editor, win::SW_HIDE);
    }
    if (TreeListSendNotify(d, &nm.hdr, TVN_ENDLABELEDITW) || !accept) return 0;
    if (!SameItem(d, h, serial)) return 0;
    if (fromParent) {
        NMTVDISPINFOW set;
        FillItemRecord(d, h, column, kRecordMask, &set.item);
        set.item.stateMask = ~TVIS_ITEMBITS;
        set.item.pszText = d->editBuffer.data();
        set.item.cchTextMax = kEditTextCapacity - 1;
        TreeListSendNotify(d, &set.hdr, TVN_SETDISPINFOW);
        return 1;
    }
    const TreeListColumn& col = d->columns[column];
    const std::wstring stored = CellText(d, h, column);
    const bool unchanged = !d->editorChanged && stored == d->editBuffer.data();
    const bool moveDown = (col.editFlags & TVAE_NEXTLINE) && how == 2 && col.editMode != 0 && col.editMode != TVAE_STEP;
    if (!(moveDown && unchanged)) StoreCellText(d, h, column, d->editBuffer.data());
    if (col.editMode && col.baseImage >= 0)
        StoreImages(d, h, column, col.baseImage + ListIndex(ColumnList(col), d->editBuffer.data()));
    if (moveDown && !unchanged && Item(d, h) && d->items[h]->row &&
        static_cast<std::uint32_t>(d->items[h]->row) < d->rowCount)
        TreeListSelectItem(d, d->rows[d->items[h]->row], d->caretColumn, TVC_BYKEYBOARD);
    return 1;
}

LRESULT OnEditorCommand(TreeListData* d, WPARAM wParam) {
    if (win::LOWORD(wParam) != TVID_EDITOR) return 0;
    const UINT code = win::HIWORD(wParam);
    if (code == win::EN_CHANGE || code == win::CBN_SELCHANGE || code == win::CBN_EDITCHANGE || code == TVEN_CHANGED) {
        d->editorChanged = true;
    } else if (code == win::EN_KILLFOCUS || code == win::CBN_KILLFOCUS) {
        TreeListEndEdit(d, 1);
    } else if (code == TVEN_COMMIT) {
        TreeListEndEdit(d, 2);
    } else if (code == TVEN_ESCAPE) {
        TreeListEndEdit(d, 0);
    }
    return 0;
}

int TreeListColumnEdit(TreeListData* d, int column, UINT code, win::POINT pt) {
    if (d->editItem || column < 0 || column >= std::max(1, d->columnCount) || !(d->style & TVS_EDITLABELS)) return 0;
    const TreeListColumn& col = d->columns[column];
    if (col.editMode == 0 || !d->caretItem) return 0;
    if ((col.editFlags & TVAE_STATEENABLE) && (CellState(d, d->caretItem, column) & TVIS_EDITLOCK)) return 0;
    const bool typed = code != 13 && code < TVEC_DBLCLICK;
    if (typed) {
        const int mode = col.editMode;
        if (!(mode == TVAE_EDIT || mode == TVAE_COMBO_MODE || mode == TVAE_STEPED || mode == TVAE_CHECKED) ||
            (col.editFlags & TVAE_NOTYPING) || code < 33)
            return 0;
    }
    if (col.editMode >= TVAE_STEP && (col.editMode % 2 == 0 || code == TVEC_ICONCLICK)) return StepValue(d, column, code, pt);
    const int kind = col.editMode >= TVAE_STEP ? 0 : col.editMode - 1;
    UINT request = static_cast<UINT>(column) | (static_cast<UINT>(kind) << 29) | ((col.editFlags & TVAE_FULLWIDTH) ? 0x80000000u : 0);
    const HWND editor = TreeListStartEdit(d, d->caretItem, request);
    if (!editor) return 0;
    d->editorChanged = typed;
    if (typed) {
        ReleasedLock released(d);
        win::SetWindowText(editor, L"");
        win::SendMessage(editor, win::WM_CHAR, code, 1);
    }
    return 1;
}

int TreeListRequestEdit(TreeListData* d, HTREEITEM h, int column, UINT code, win::POINT pt) {
    if (!(d->style & TVS_EDITLABELS) || !Item(d, h) || column >= std::max(1, d->columnCount)) return 0;
    const UINT ch = code & ~TVEC_CHARREQUEST;
    if (code != 13 && code < TVEC_DBLCLICK) {
        if (ch < 32 || win::GetKeyState(win::VK_MENU) < 0 || win::GetKeyState(win::VK_CONTROL) < 0) return 0;
    }
    const std::wstring text = CellText(d, h, column);
    TreeListEditRequest rq;
    FillItemRecord(d, h, column, 0x801C, &rq.item);
    rq.item.pszText = const_cast<wchar_t*>(text.c_str());
    rq.item.cchTextMax = static_cast<int>(text.size());
    rq.code = code;
    rq.clickX = pt.x;
    rq.clickY = pt.y;
    const LRESULT answer = TreeListSendNotify(d, &rq.hdr, TVN_STARTEDIT);
    // A list the parent allocated is freed on every path once it asked for that.
    struct ListGuard {
        TreeListEditRequest& rq; bool owned;
        ~ListGuard() { if (owned) std::free(rq.delimitedList); }
    } guard{rq, (answer & TVAE_FREELIST) != 0};
    if (!answer || !Item(d, h)) return 0;
    UINT kind = (answer & TVAE_COMBO) ? ((answer & TVAE_DROPLIST) ? 2u : 1u) : 0u;
    const UINT request = static_cast<UINT>(column) | (kind << 29) | ((answer & TVAE_FULLCELL) ? 0x80000000u : 0);
    const HWND editor = TreeListStartEdit(d, h, request);
    if (!editor) return 0;
    if (code & TVEC_CHARREQUEST) {
        ReleasedLock released(d);
        win::SetWindowText(editor, L"");
        win::SendMessage(editor, win::WM_CHAR, ch, 1);
    } else {
        d->editorChanged = false;
    }
    return 1;
}

LRESULT SetColumnAutoEdit(TreeListData* d, WPARAM packed, LPARAM list) {
    const int column = static_cast<int>((packed >> 11) & 0x3F);
    const int mode = static_cast<int>((packed >> 8) & 7);
    if (column >= std::max(1, d->columnCount)) return 0;
    if (column == 0 && (mode == TVAE_CHECK || mode == TVAE_CHECKED)) return 0;
    TreeListColumn& col = d->columns[column];
    col.editFlags = static_cast<UINT>(packed & 0xFF);
    col.editMode = mode;
    col.delimiter = static_cast<wchar_t>((packed >> 17) & 0xFF);
    col.entryLimit = static_cast<int>((packed >> 25) & 0x7F);
    col.listData = reinterpret_cast<const void*>(list);
    col.baseImage = -1;
    if ((mode == TVAE_CHECK || mode == TVAE_CHECKED) && !d->checkList) {
        d->checkList = kBuiltInChecks;
        d->checkListBuilt = true;
        d->checkWidth = d->checkHeight = kCheckImageSize;
    }
    return 1;
}

LRESULT SetColumnEditParam(TreeListData* d, int column, int baseImage) {
    if (column < 0 || column >= std::max(1, d->columnCount) || d->columns[column].editMode == 0) return 0;
    d->columns[column].baseImage = baseImage;
    return 1;
}

void TreeListCreateTooltip(TreeListData*) {
    // The tip shows through the binding's own tooltip; the control keeps its state only.
}

void HideTooltip(TreeListData* d) {
    if (!d->tipItem) return;
    d->tipItem = 0;
    d->tipColumn = 0;
    d->tipCountdown = 0;
    ReleasedLock released(d);
    win::KillTimer(d->window, TVTIMER_TOOLTIP);
}

void TreeListUpdateToolTip(TreeListData* d, HTREEITEM h, UINT hitFlags) {
    const bool onLabel = hitFlags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON | TVHT_ONSUBMASK);
    const int column = (hitFlags & TVHT_ONSUBMASK) ? TVHT_COLUMN(hitFlags) : 0;
    if (!h || !onLabel || (h == d->editItem && column == d->editColumn)) return HideTooltip(d);
    if (h == d->tipItem && column == d->tipColumn && d->tipCountdown == 0) return;
    std::wstring text;
    bool show = false;
    if (d->exStyle & TLX_TIPNOTIFY) {
        const std::wstring cellText = CellText(d, h, column);
        NMTREEVIEWW nm;
        FillItemRecord(d, h, column, 0x801C, &nm.itemNew);
        nm.itemNew.pszText = const_cast<wchar_t*>(cellText.c_str());
        nm.itemNew.cchTextMax = static_cast<int>(cellText.size());
        if (TreeListSendNotify(d, &nm.hdr, TVN_GETTOOLTIP) && nm.itemNew.pszText) {
            text = nm.itemNew.pszText;
            show = true;
            if ((nm.itemNew.mask & TVIF_TIPDELAY) && nm.itemNew.lParam > 0)
                d->tipCountdown = static_cast<int>((nm.itemNew.lParam + 499) / 500);
        }
        if (!Item(d, h)) return;
    }
    if (!show) {
        win::RECT r;
        TreeListGetItemRect(d, h, TVIR_CELLLABEL | (static_cast<UINT>(column) << 24), &r);
        const int visibleRight = std::min<int>(r.right, d->clientWidth);
        show = r.left + MeasuredTextWidth(d, h, column) + 4 >= visibleRight;
        text = CellText(d, h, column);
    }
    if (!show) return HideTooltip(d);
    // Capacity leaves room for the terminator, in steps of 256 characters.
    d->tipCapacity = static_cast<std::uint32_t>((text.size() + 1 + kTipBufferStep - 1) / kTipBufferStep * kTipBufferStep);
    d->tipText = text;
    d->tipItem = h;
    d->tipColumn = column;
    ReleasedLock released(d);
    win::SetTimer(d->window, TVTIMER_TOOLTIP, 1500);
}

void OnTipTimer(TreeListData* d) {
    if (d->tipCountdown > 0 && --d->tipCountdown > 0) return;
    win::POINT pt;
    win::GetCursorPos(&pt);
    win::ScreenToClient(d->window, &pt);
    UINT flags = 0;
    const HTREEITEM h = TreeListHitTest(d, pt, &flags);
    TreeListUpdateToolTip(d, h, flags);
}

LRESULT OnTipGetDispInfo(TreeListData* d, win::NMHDR*) { return reinterpret_cast<LRESULT>(d->tipText.c_str()); }

}  // namespace treelist
