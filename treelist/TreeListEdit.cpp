// In-place editing (column edit modes, the parent's edit request, the editor and its begin and
// end notifications) and the hover tip's state.
#include "treelist/TreeListData.h"

#include "treelist/TreeListEditor.h"
#include "treelist/TreeListTip.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <utility>

namespace treelist {
namespace {

constexpr UINT kRecordMask = 0x801D;
// These values are also the editor kind packed into bits 29 and 30 of a start request, and the
// column edit modes below TVAE_STEP equal them plus one, so renumbering breaks both.
constexpr int kEditorKindEdit = 0;
constexpr int kEditorKindDropDown = 1;
constexpr int kEditorKindDropList = 2;
constexpr LPARAM kArrowKeyFlags = 0x500001;
constexpr std::size_t kRequestEntryMax = 1023;
constexpr int kTipMaxWidth = 10000;
constexpr UINT kTipShownMs = 1500;
constexpr int kTipTickMs = 500;

bool IsKey(WPARAM wParam, int vk) { return wParam == static_cast<WPARAM>(vk); }

// Arrow keys at the edge of the text under TLX_EDITARROWS: true when the key leaves the editor.
bool ArrowLeavesEditor(HWND editor, int kind, WPARAM key) {
    // With Shift held an arrow extends the selection, so it stays in the editor.
    if (win::GetKeyState(win::VK_SHIFT) < 0) return false;
    // Up and Down mean nothing to a single-line edit, while both combo kinds need them to walk
    // their list.
    if (IsKey(key, win::VK_UP) || IsKey(key, win::VK_DOWN)) return kind == kEditorKindEdit;
    if (kind == kEditorKindDropList) return false;
    win::DWORD start = 0, end = 0;
    win::SendMessage(editor, kind == kEditorKindEdit ? win::EM_GETSEL : win::CB_GETEDITSEL,
                     reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Left needs an empty selection at the very start, but Right only looks at where the selection
    // ends. With "abc" fully selected (0 to 3), Left stays in the editor and Right leaves it.
    if (IsKey(key, win::VK_LEFT)) return start == 0 && end == 0;
    if (IsKey(key, win::VK_RIGHT)) return end == win::GetWindowText(editor).size();
    return false;
}

}  // namespace

// The editor's subclass: Enter, Escape and the edge arrows end the edit through the control.
LRESULT TreeListEditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND control = win::GetParent(hwnd);
    TreeListData* d = GetData(control);
    const win::WNDPROC former = d ? d->editorProc : nullptr;
    // Once the control's data is gone the former procedure can't be looked up either, so the
    // default one has to serve.
    if (!d) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    const int kind = d->editorKind;
    switch (msg) {
    // The text is set first and the change reported afterwards, so the control never hears of a
    // change that has not happened yet. Code that fills the editor itself must therefore clear
    // editorChanged afterwards, as TreeListStartEdit does.
    case win::WM_SETTEXT: {
        const LRESULT result = win::CallWindowProc(former, hwnd, msg, wParam, lParam);
        win::SendMessage(control, win::WM_COMMAND, win::MAKEWPARAM(TVID_EDITOR, static_cast<int>(TVEN_CHANGED)), 0);
        return result;
    }
    // Keeps a surrounding dialog from taking Enter, Escape and the arrows before they get here as
    // key messages.
    case win::WM_GETDLGCODE: return win::DLGC_WANTALLKEYS;
    case win::WM_KEYDOWN:
        if (IsKey(wParam, win::VK_RETURN) || IsKey(wParam, win::VK_ESCAPE)) {
            const UINT code = IsKey(wParam, win::VK_RETURN) ? TVEN_COMMIT : TVEN_ESCAPE;
            win::SendMessage(control, win::WM_COMMAND, win::MAKEWPARAM(TVID_EDITOR, static_cast<int>(code)), 0);
            return 0;
        }
        if ((d->exStyle & TLX_EDITARROWS) && ArrowLeavesEditor(hwnd, kind, wParam)) {
            // Posted, not sent: the commit is handled after this procedure has returned, and queue
            // order puts it before the arrow key. The control thus moves its caret only once the
            // edit has ended.
            win::PostMessage(control, win::WM_COMMAND, win::MAKEWPARAM(TVID_EDITOR, static_cast<int>(TVEN_COMMIT)), 0);
            win::PostMessage(control, win::WM_KEYDOWN, wParam, kArrowKeyFlags);
            win::PostMessage(control, win::WM_KEYUP, wParam, kArrowKeyFlags);
            return 0;
        }
        if (kind != kEditorKindEdit && IsKey(wParam, win::VK_DOWN) && !win::SendMessage(hwnd, win::CB_GETDROPPEDSTATE)) {
            win::SendMessage(hwnd, win::CB_SHOWDROPDOWN, TRUE);
            return 0;
        }
        break;
    case win::WM_CHAR:
        // Enter and Escape were already acted on as key downs; their character messages must not
        // reach the edit as input.
        if (wParam == L'\r' || wParam == 27) return 0;
        break;
    case win::WM_MOUSEWHEEL:
        if (kind != kEditorKindEdit && win::SendMessage(hwnd, win::CB_GETDROPPEDSTATE)) {
            // One full notch moves the open list by one entry, and turning the wheel up gives a
            // positive count. With the top entry at 5, a delta of two notches up makes it 3, and
            // one notch down makes it 6. Less than a full notch divides to 0 and moves nothing.
            const int notches = win::GET_WHEEL_DELTA_WPARAM(wParam) / win::WHEEL_DELTA;
            const LRESULT top = win::SendMessage(hwnd, win::CB_GETTOPINDEX);
            win::SendMessage(hwnd, win::CB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(0, top - notches)));
            return 0;
        }
        break;
    default: break;
    }
    return win::CallWindowProc(former, hwnd, msg, wParam, lParam);
}

namespace {

// Builds the column's choices afresh on each call from the caller's memory, which is either an
// array of string pointers ended by null or one delimited string. An entry limit of 0 stands for
// 1024.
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
    // Empty entries in the middle are kept, but a trailing delimiter adds none: with ';' the
    // string "a;b;;c;" gives a, b, an empty entry and c. Entries are cut at 255 characters, and a
    // string without the delimiter is a single entry.
    while (!all.empty() && static_cast<int>(entries.size()) < limit) {
        const std::size_t end = all.find(col.delimiter);
        entries.emplace_back(all.substr(0, std::min<std::size_t>(end, 255)));
        if (end == std::wstring_view::npos) break;
        all.remove_prefix(end + 1);
    }
    return entries;
}

// The comparison is exact, case included. The first of equal entries wins, and -1 means the text
// is not in the list.
int ListIndex(const std::vector<std::wstring>& list, const std::wstring& text) {
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Under TVIF_CELL the cChildren field carries the column index, so the one record form serves the
// tree column and the cells alike.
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
    // Both images are set alike so the picture does not change when the item is selected.
    tv.iImage = tv.iSelectedImage = image;
    TreeListSetItem(d, &tv);
}

// The item-wide bits come from the item even for other columns, and the rest from the cell. A cell
// that was never created adds nothing.
UINT CellState(const TreeListData* d, HTREEITEM h, int column) {
    const TreeListItem* item = Item(d, h);
    if (!item) return 0;
    if (column == 0) return item->state;
    const TreeListCell* cell = Cell(d, h, column);
    return (item->state & TVIS_ITEMBITS) | (cell ? cell->state : 0);
}

// Stepping and check modes: the next list value, the check toggled, and the notification.
int StepValue(TreeListData* d, int column, UINT code, win::POINT pt) {
    // Works on the caret item; TreeListColumnEdit has made sure that there is one before it calls
    // here.
    const HTREEITEM h = d->caretItem;
    TreeListColumn& col = d->columns[column];
    const bool check = col.editMode == TVAE_CHECK || col.editMode == TVAE_CHECKED;
    const std::vector<std::wstring> list = ColumnList(col);
    // Without a list there is no next value, but a check mode can still toggle its box and leave
    // the text as it is.
    if (list.empty() && !check) return 0;
    TreeListCell* cell = column ? MakeCell(d, h, column) : nullptr;
    const std::wstring current = CellText(d, h, column);
    std::wstring next = current;
    if (!list.empty()) {
        const int at = ListIndex(list, current);
        // Steps forward and wraps. With the list a, b, c, the text b becomes c, c becomes a, and a
        // text that is not in the list also becomes a.
        next = list[at < 0 || at + 1 >= static_cast<int>(list.size()) ? 0 : at + 1];
    }
    if (check) {
        UINT state = cell ? cell->state : d->items[h]->state;
        // The narrower mask leaves the state's 0x8000 bit alone, which would otherwise be
        // rewritten as part of the state image index.
        const UINT mask = (col.editFlags & TVAE_STATEENABLE) ? 0x7000 : TVIS_STATEIMAGEMASK;
        // Under TLX_CHECKBIT only the check bit flips and the other masked bits keep their value.
        // Otherwise the whole state image index is replaced, by 2 when the check bit was set and
        // by 1 when it was not.
        UINT image = (d->exStyle & TLX_CHECKBIT) ? ((state ^ TVIS_CHECKBIT) & mask)
                                                 : INDEXTOSTATEIMAGEMASK((state & TVIS_CHECKBIT) ? 2 : 1);
        state = (state & ~mask) | (image & mask);
        if (cell) cell->state = state; else d->items[h]->state = state;
    }
    StoreCellText(d, h, column, next.c_str());
    // A negative base means the column has no images of its own. With base 10 the second list
    // entry shows image 11; a text outside the list, or an empty list, shows image 10.
    if (col.baseImage >= 0) StoreImages(d, h, column, col.baseImage + std::max(0, ListIndex(list, next)));
    NMTREEVIEWW nm;
    // Sent after the value, check and image are stored, so the record filled here already
    // describes the new state. The action field tells the parent which key or click caused the
    // step.
    nm.action = code;
    FillItemRecord(d, h, column, kRecordMask, &nm.itemNew);
    nm.itemNew.cchTextMax = 256;
    nm.ptDrag = pt;
    TreeListSendNotify(d, &nm.hdr, check ? TVN_CHECKCHANGED : TVN_VALUESTEPPED);
    return 1;
}

}  // namespace

namespace {

// Creates the editor hidden and without a size; TreeListStartEdit places and shows it once the
// parent has agreed to the edit. The caller must store the returned handle in the data.
HWND CreateEditor(TreeListData* d, int kind, int column, bool wholeCell) {
    RegisterEditorClasses();
    DWORD style = win::WS_CHILD | win::WS_BORDER;
    std::wstring className = kEditClassName;
    if (kind == kEditorKindEdit) {
        style |= win::ES_AUTOHSCROLL;
        // The column's alignment is followed only when the edit was requested for the whole cell;
        // otherwise the text is left-aligned.
        if (wholeCell) style |= d->columns[column].align == 1 ? win::ES_CENTER : (d->columns[column].align == 2 ? win::ES_RIGHT : 0);
    } else {
        className = kComboClassName;
        style |= win::WS_VSCROLL | win::CBS_AUTOHSCROLL | (kind == kEditorKindDropList ? win::CBS_DROPDOWNLIST : win::CBS_DROPDOWN);
    }
    // Creating a window and sending to it can bring messages back to the control, and its handlers
    // take the data lock themselves.
    ReleasedLock released(d);
    const HWND editor = win::CreateWindowEx(0, className, L"", style, 0, 0, 0, 0, d->window, TVID_EDITOR);
    if (!editor) return editor;
    // The limit of 2048 characters stays below the 2052 of editBuffer, so a typed text fits there
    // whole with its terminator.
    win::SendMessage(editor, kind == kEditorKindEdit ? win::EM_LIMITTEXT : win::CB_LIMITTEXT, kEditTextLimit);
    // The replaced procedure is kept because the subclass forwards to it what it does not handle
    // itself.
    d->editorProc = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtr(editor, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&TreeListEditSubclassProc)));
    return editor;
}

// The character boundary nearest to a pixel offset into the text; -1 beyond the text.
int CharacterAt(const TreeListData* d, const std::wstring& text, int offset, bool bold) {
    // Measures growing prefixes of the text and moves on to a boundary once the offset passes the
    // middle of the character before it. With characters 10 pixels wide, offset 14 in "abc" gives
    // boundary 1, offset 16 gives 2, and anything above 30 gives -1. Zero and negative offsets
    // give 0.
    if (offset > TextWidth(d, text, bold)) return -1;
    int best = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        const int left = TextWidth(d, std::wstring_view(text).substr(0, i - 1), bold);
        const int right = TextWidth(d, std::wstring_view(text).substr(0, i), bold);
        if (offset >= right) best = static_cast<int>(i);
        else if (offset > (left + right) / 2) best = static_cast<int>(i);
    }
    return best;
}

// The request's initial selection: the whole text, the character under a pixel offset, a
// character, or a range.
std::pair<UINT, UINT> InitialSelection(const TreeListData* d, UINT request, const std::wstring& text, bool bold) {
    // Bits 8 to 27 of the request hold the selection: the upper two choose the form, the lower 18
    // carry its value. Form 0 selects the whole text.
    const UINT field = (request >> 8) & 0xFFFFF;
    const UINT value = field & 0x3FFFF;
    const UINT length = static_cast<UINT>(text.size());
    switch (field >> 18) {
    case 1: {
        // The value counts pixels from the label's left edge, so 4 are taken off before it is
        // compared with the text. A click beyond the text's end selects all of it instead of
        // placing the caret.
        const int at = CharacterAt(d, text, static_cast<int>(value) - 4, bold);
        return at < 0 ? std::pair<UINT, UINT>{0, length} : std::pair<UINT, UINT>{static_cast<UINT>(at), static_cast<UINT>(at)};
    }
    case 2: return {std::min(value, length), std::min(value, length)};
    // Start and end take nine bits each and are clamped to the text's length. The value 2562,
    // which is 2 + 5 * 512, selects from character 2 up to 5.
    case 3: return {std::min(value & 0x1FF, length), std::min((value >> 9) & 0x1FF, length)};
    default: return {0, length};
    }
}

// A drop list has no edit field, so nothing is sent to it. The messages go out directly, which is
// why the caller must have released the lock.
void ApplySelection(HWND editor, int kind, std::pair<UINT, UINT> selection) {
    if (kind == kEditorKindEdit)
        win::SendMessage(editor, win::EM_SETSEL, selection.first, static_cast<LPARAM>(selection.second));
    else if (kind == kEditorKindDropDown)
        win::SendMessage(editor, win::CB_SETEDITSEL, 0,
                         win::MAKELPARAM(static_cast<int>(selection.first), static_cast<int>(selection.second)));
}

// Entries are appended in order to a combo created without sorting, so an index from ListIndex is
// also the combo's index for CB_SETCURSEL and CB_GETCURSEL. The lock stays released for the whole
// loop.
void FillCombo(TreeListData* d, const std::vector<std::wstring>& entries) {
    ReleasedLock released(d);
    for (const std::wstring& entry : entries)
        win::SendMessage(d->editor, win::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

LRESULT SendEditor(TreeListData* d, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendUnlocked(d, d->editor, msg, wParam, lParam);
}

// Splits like ColumnList, with a trailing delimiter adding no entry, but a limit of 0 here means
// no entries at all. Longer entries are cut to entryMax characters.
std::vector<std::wstring> SplitList(const wchar_t* list, wchar_t delimiter, std::size_t entryMax, int limit) {
    std::vector<std::wstring> entries;
    if (!list) return entries;
    std::wstring_view all = list;
    while (!all.empty() && static_cast<int>(entries.size()) < limit) {
        const std::size_t end = all.find(delimiter);
        entries.emplace_back(all.substr(0, std::min(end, entryMax)));
        if (end == std::wstring_view::npos) break;
        all.remove_prefix(end + 1);
    }
    return entries;
}

// Selection form 1 of a request: the caret under a click, by its offset from the label's left.
UINT CaretUnderClick(TreeListData* d, HTREEITEM h, int column, win::POINT pt) {
    win::RECT r;
    TreeListGetItemRect(d, h, TVIR_CELLLABEL | (static_cast<UINT>(column) << 24), &r);
    // Clicks left of the label count as offset 0. A click 30 pixels into the label yields
    // 0x04001E00: form 1 in bit 26 and 30 from bit 8 on, which InitialSelection unpacks again.
    const UINT offset = static_cast<UINT>(std::max(0, static_cast<int>(pt.x - r.left))) & 0x3FFFF;
    return ((1u << 18) | offset) << 8;
}

}  // namespace

// The request packs the column in bits 0 to 7, the selection in 8 to 27, the editor kind in 29 and
// 30, and the whole-cell flag in 31. The caret moves to the cell, a new editor replaces the old
// one, and the parent may still refuse before anything is shown. An empty handle means that no
// edit started.
HWND TreeListStartEdit(TreeListData* d, HTREEITEM h, UINT request) {
    const int column = static_cast<int>(request & 0xFF);
    // A list without columns still has its tree column 0, hence the minimum of one.
    if (!Item(d, h) || column >= std::max(1, d->columnCount)) return HWND();
    // Selecting, creating the editor, asking for text and notifying can all let the parent run and
    // delete the item. The serial is compared after each of them before the item is used again.
    const std::uint64_t serial = d->items[h]->serial;
    const int selectColumn = (d->exStyle & TLX_CELLSELECT) ? column : 0;
    if (h != d->caretItem || selectColumn != d->caretColumn) TreeListSelectItem(d, h, selectColumn, TVC_UNKNOWN);
    if (!SameItem(d, h, serial)) return HWND();
    TreeListEnsureVisible(d, h, column);
    if (d->editor) {
        // The stored handle is emptied before the window is destroyed, so messages that arrive
        // meanwhile don't find a dying editor there.
        const HWND old = std::exchange(d->editor, HWND());
        ReleasedLock released(d);
        win::DestroyWindow(old);
    }
    // Only the value 2 means a drop list. Otherwise bit 29 alone decides, so 3 is treated as 1, a
    // drop-down.
    const int kind = static_cast<int>((request >> 29) & 3) == kEditorKindDropList ? kEditorKindDropList
                                                                                   : static_cast<int>((request >> 29) & 1);
    d->editorKind = kind;
    const HWND editor = CreateEditor(d, kind, column, request & 0x80000000u);
    d->editor = editor;
    if (!editor || !SameItem(d, h, serial)) return HWND();
    const TreeListCell* cell = Cell(d, h, column);
    // Remembered for TreeListEndEdit, which hands the new text back to the parent instead of
    // storing it when the parent supplies this text.
    d->textFromParent = column ? (cell && (cell->callback & CB_TEXT)) : (d->items[h]->callback & CB_TEXT);
    const std::wstring text = CellText(d, h, column);
    if (!SameItem(d, h, serial)) return HWND();
    const bool bold = (column ? (cell ? cell->state : 0) : d->items[h]->state) & TVIS_BOLD;

    NMTVDISPINFOW nm;
    FillItemRecord(d, h, column, kRecordMask, &nm.item);
    nm.item.pszText = const_cast<wchar_t*>(text.c_str());
    nm.item.cchTextMax = static_cast<int>(text.size());
    // A nonzero answer refuses the edit. The editor stays hidden in the data, and the next start
    // destroys it.
    if (TreeListSendNotify(d, &nm.hdr, TVN_BEGINLABELEDITW)) return HWND();
    // The parent may have deleted the item or started another edit from inside the notification;
    // in either case this one must not go on.
    if (!SameItem(d, h, serial) || d->editor != editor) return HWND();
    HideTooltip(d);
    win::RECT r;
    TreeListGetItemRect(d, h, TVIR_CELLLABEL | (static_cast<UINT>(column) << 24), &r);
    const int minimum = kind == kEditorKindEdit ? 48 : 60;
    // Leaves 10 pixels beyond the text but keeps a minimum: in a plain edit a text of 100 pixels
    // gets 110, and one of 20 pixels gets 48.
    const int width = std::max(minimum, TextWidth(d, text, bold) + 10);
    const std::pair<UINT, UINT> selection = InitialSelection(d, request, text, bold);
    {
        ReleasedLock released(d);
        win::SetFocus(editor);
        // For a combo the height of 260 includes its opened list; the closed field sets its own
        // height.
        win::MoveWindow(editor, r.left + 2, r.top + 1, width, kind == kEditorKindEdit ? d->textHeight + 4 : 260, TRUE);
        win::ShowWindow(editor, win::SW_SHOW);
        // A drop list has no field to write into; its caller selects an entry after filling the
        // list.
        if (kind != kEditorKindDropList) win::SetWindowText(editor, text);
        ApplySelection(editor, kind, selection);
    }
    d->editorChanged = false;   // setting the text is no change
    // From here on the edit counts as running: TreeListColumnEdit refuses another while editItem
    // is set, and TreeListEndEdit takes the item from it.
    d->editItem = h;
    d->editColumn = column;
    // Kept so that TreeListRequestEdit can set the selection again after filling the combo has
    // disturbed it.
    d->editorSelection = win::MAKELONG(static_cast<win::WORD>(selection.first), static_cast<win::WORD>(selection.second));
    return editor;
}

int TreeListEndEdit(TreeListData* d, int how) {
    const HTREEITEM h = d->editItem;
    const int column = d->editColumn;
    const bool fromParent = d->textFromParent;
    // Cleared before anything is sent. Hiding the editor below makes it lose the focus, which
    // reports back and calls this method again; that second call finds item 0, whose entry is
    // always empty, and returns at once.
    d->editItem = 0;
    d->editColumn = 0;
    d->textFromParent = false;
    if (!Item(d, h)) return 0;
    const std::uint64_t serial = d->items[h]->serial;
    NMTVDISPINFOW nm;
    FillItemRecord(d, h, column, kRecordMask, &nm.item);
    const bool accept = how != kEditDiscard;
    // Decided before anything is stored: an untyped commit of the stored text stores nothing.
    const bool changed = d->editorChanged;
    int chosen = -1;
    if (accept) {
        // The editor's text goes into a buffer of its own, never into the 260-character ones.
        const std::wstring text = win::GetWindowText(d->editor);
        // A longer text is cut to 2051 characters, leaving room for the terminator.
        const std::size_t n = std::min<std::size_t>(text.size(), kEditTextCapacity - 1);
        std::wmemcpy(d->editBuffer.data(), text.data(), n);
        d->editBuffer[n] = 0;
        // Tells the parent whether the text was touched and whether Enter ended the edit, which
        // the text alone can't show.
        nm.item.mask = kRecordMask | (changed ? TVIF_TEXTCHANGED : 0) | (how == kEditCommit ? TVIF_COMMIT : 0);
        nm.item.pszText = d->editBuffer.data();
        nm.item.cchTextMax = kEditTextCapacity - 1;
        // Read while the combo still holds its selection. It stays -1 for a plain edit or when no
        // entry is chosen.
        if (d->editorKind != kEditorKindEdit) chosen = static_cast<int>(SendEditor(d, win::CB_GETCURSEL));
    } else {
        // A discarded edit is still announced, but without a text, so the parent can finish
        // whatever it began with the edit.
        nm.item.mask = TVIF_DISCARD | 0x801C;
        nm.item.pszText = nullptr;
        nm.item.cchTextMax = 0;
    }
    {
        ReleasedLock released(d);
        win::ShowWindow(d->editor, win::SW_HIDE);
    }
    // A nonzero answer rejects the new text. After a discard the answer makes no difference.
    if (TreeListSendNotify(d, &nm.hdr, TVN_ENDLABELEDITW) || !accept) return 0;
    if (!SameItem(d, h, serial)) return 0;
    // The text belongs to the parent, so it is sent there and no copy is stored in the item or
    // cell.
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
    // Only an edit that reported no change can count as unchanged, and then only if the stored
    // text still matches the editor's.
    const bool unchanged = !changed && CellText(d, h, column) == d->editBuffer.data();
    const bool moveDown = (col.editFlags & TVAE_NEXTLINE) && how == kEditCommit && col.editMode != TVAE_NONE &&
                          col.editMode != TVAE_STEP;
    // An untouched Enter in a next-line column neither stores nor moves on. Everywhere else the
    // text is stored even if it is the same.
    if (!(moveDown && unchanged)) {
        StoreCellText(d, h, column, d->editBuffer.data());
        if (col.editMode && col.baseImage >= 0) {
            // The combo's own index is preferred because it tells equal entries apart; typed text
            // has to be searched for in the list.
            const int index = chosen >= 0 ? chosen : ListIndex(ColumnList(col), d->editBuffer.data());
            StoreImages(d, h, column, col.baseImage + index);
        }
    }
    // Rows are numbered from 1 while the table starts at 0, so rows[row] is the row below: for row
    // 3 it is the fourth. The test excludes hidden items, whose row is 0, and the last row, which
    // has none below it.
    if (moveDown && !unchanged && Item(d, h) && d->items[h]->row &&
        static_cast<std::uint32_t>(d->items[h]->row) < d->rowCount)
        TreeListSelectItem(d, d->rows[d->items[h]->row], d->caretColumn, TVC_BYKEYBOARD);
    return 1;
}

LRESULT OnEditorCommand(TreeListData* d, WPARAM wParam) {
    if (win::LOWORD(wParam) != TVID_EDITOR) return 0;
    const UINT code = win::HIWORD(wParam);
    // The edit and the combo report changes with different codes, and the subclass adds its own
    // for a text that was set. All of them only raise the flag that TreeListEndEdit reads.
    if (code == win::EN_CHANGE || code == win::CBN_SELCHANGE || code == win::CBN_EDITCHANGE || code == TVEN_CHANGED) {
        d->editorChanged = true;
    } else if (code == win::EN_KILLFOCUS || code == win::CBN_KILLFOCUS) {
        // Losing the focus takes the text like Enter does, but without the commit mark, so the
        // caret does not move to the next line.
        TreeListEndEdit(d, kEditAccept);
    } else if (code == TVEN_COMMIT) {
        TreeListEndEdit(d, kEditCommit);
    } else if (code == TVEN_ESCAPE) {
        TreeListEndEdit(d, kEditDiscard);
    }
    return 0;
}

// Starts what the column's own edit mode asks for on the caret item, either a step of the value or
// an editor. Returns 1 when something was done and 0 when the mode, a lock or an edit already
// running forbids it.
int TreeListColumnEdit(TreeListData* d, int column, UINT code, win::POINT pt) {
    if (d->editItem || column < 0 || column >= std::max(1, d->columnCount) || !(d->style & TVS_EDITLABELS)) return 0;
    const TreeListColumn& col = d->columns[column];
    if (col.editMode == TVAE_NONE || !d->caretItem) return 0;
    // The item's or cell's edit lock counts only in columns that opted in with TVAE_STATEENABLE.
    if ((col.editFlags & TVAE_STATEENABLE) && (CellState(d, d->caretItem, column) & TVIS_EDITLOCK)) return 0;
    // Codes below TVEC_DBLCLICK are typed characters, except 13, which is Enter and opens the
    // editor without typing anything.
    const bool typed = code != 13 && code < TVEC_DBLCLICK;
    if (typed) {
        const int mode = col.editMode;
        // Typing starts only modes that accept free text. Codes below 33 are left out, so the
        // space bar never opens an editor here.
        if (!(mode == TVAE_EDIT || mode == TVAE_COMBO_MODE || mode == TVAE_STEPED || mode == TVAE_CHECKED) ||
            (col.editFlags & TVAE_NOTYPING) || code < 33)
            return 0;
    }
    // Among the modes from TVAE_STEP upward the even ones only ever step. The odd ones step on an
    // icon click and open a plain edit for any other cause.
    if (col.editMode >= TVAE_STEP && (col.editMode % 2 == 0 || code == TVEC_ICONCLICK)) return StepValue(d, column, code, pt);
    const int kind = col.editMode >= TVAE_STEP ? kEditorKindEdit : col.editMode - 1;
    UINT request = static_cast<UINT>(column) | (static_cast<UINT>(kind) << 29) | ((col.editFlags & TVAE_FULLWIDTH) ? 0x80000000u : 0);
    const HTREEITEM h = d->caretItem;
    if (code == TVEC_CLICKRELEASE && !(d->exStyle & TLX_NOCARETCLICK)) request |= CaretUnderClick(d, h, column, pt);
    // Read before the editor starts, since starting it lets the parent run; it is matched against
    // the list below.
    const std::wstring text = CellText(d, h, column);
    const HWND editor = TreeListStartEdit(d, h, request);
    if (!editor) return 0;
    if (kind != kEditorKindEdit) {
        const std::vector<std::wstring> list = ColumnList(col);
        FillCombo(d, list);
        const int match = ListIndex(list, text);
        // A drop list can show nothing but an entry, so it falls back to the first one. A
        // drop-down without a match keeps the cell's text.
        if (match >= 0 || kind == kEditorKindDropList) SendEditor(d, win::CB_SETCURSEL, static_cast<WPARAM>(std::max(match, 0)));
        if (col.editFlags & TVAE_DROPDOWN) SendEditor(d, win::CB_SHOWDROPDOWN, TRUE);
    }
    // Set after TreeListStartEdit has cleared the flag. The character sent next goes into a plain
    // edit whose whole text is selected, so it replaces the old text.
    d->editorChanged = typed;
    if (typed) SendEditor(d, win::WM_CHAR, code, 1);
    return 1;
}

// Asks the parent whether and how to edit this cell, whatever the column's own mode says. The
// answer's bits choose the editor and the request record brings the choices.
int TreeListRequestEdit(TreeListData* d, HTREEITEM h, int column, UINT code, win::POINT pt) {
    if (!(d->style & TVS_EDITLABELS) || !Item(d, h) || column >= std::max(1, d->columnCount)) return 0;
    const UINT ch = code & ~TVEC_CHARREQUEST;
    if (code != 13 && code < TVEC_DBLCLICK) {
        // Control characters and keys pressed with Alt or Ctrl are commands, not text. Space
        // passes here, unlike in TreeListColumnEdit.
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
        // The list is released with std::free, so the parent must have allocated it with malloc or
        // a relative of it. The guard stands before the first return and lives until the entries
        // have been copied out.
        TreeListEditRequest& rq; bool owned;
        ~ListGuard() { if (owned) std::free(rq.delimitedList); }
    } guard{rq, (answer & TVAE_FREELIST) != 0};
    if (!answer || !Item(d, h)) return 0;
    const int kind = (answer & TVAE_COMBO) ? ((answer & TVAE_DROPLIST) ? kEditorKindDropList : kEditorKindDropDown)
                                           : kEditorKindEdit;
    UINT request = static_cast<UINT>(column) | (static_cast<UINT>(kind) << 29) | ((answer & TVAE_FULLCELL) ? 0x80000000u : 0);
    if (code == TVEC_CLICKRELEASE && !(d->exStyle & TLX_NOCARETCLICK)) request |= CaretUnderClick(d, h, column, pt);
    const HWND editor = TreeListStartEdit(d, h, request);
    if (!editor) return 0;
    if (kind != kEditorKindEdit) {
        // Zero or a negative limit gives an empty list, for the array as well as for the delimited
        // string, so the parent has to state a count.
        const int limit = rq.entryLimit > 0 ? rq.entryLimit : 0;
        std::vector<std::wstring> entries;
        if (rq.listArray) {
            for (int i = 0; i < limit && rq.listArray[i]; ++i) entries.emplace_back(rq.listArray[i]);
        } else {
            // The delimiter comes from bits 8 to 15 of the answer, which limits it to character
            // codes up to 255.
            entries = SplitList(rq.delimitedList, static_cast<wchar_t>((answer >> 8) & 0xFF), kRequestEntryMax, limit);
        }
        FillCombo(d, entries);
        const int match = ListIndex(entries, text);
        // While the user is typing, a match in a delimited list is not selected; a match in a
        // pointer array is.
        if (match >= 0 && (rq.listArray || code >= TVEC_DBLCLICK)) SendEditor(d, win::CB_SETCURSEL, static_cast<WPARAM>(match));
        if (rq.droppedWidth) SendEditor(d, win::CB_SETDROPPEDWIDTH, static_cast<WPARAM>(rq.droppedWidth));
        if (answer & TVAE_OPENLIST) SendEditor(d, win::CB_SHOWDROPDOWN, TRUE);
        if (kind == kEditorKindDropDown) {
            // Selecting an entry replaces the text in the combo's field, so the cell's text and
            // the first selection are put back. The subclass reports this as a change, which is
            // why the flag is cleared afterwards.
            SendEditor(d, win::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendEditor(d, win::CB_SETEDITSEL, 0, static_cast<LPARAM>(d->editorSelection));
        }
    }
    d->editorChanged = false;
    if (code & TVEC_CHARREQUEST) SendEditor(d, win::WM_CHAR, ch, 1);   // the editor's change notice marks it
    return 1;
}

// Bits 0 to 7 hold the flags, 8 to 10 the mode, 11 to 16 the column, 17 to 24 the delimiter and 25
// to 31 the entry limit. Column 2 with mode 1, delimiter ';' and limit 10 is 0x14761100. Returns 0
// and changes nothing for a bad column or a check mode on the tree column.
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
    // Only the pointer is kept. ColumnList reads through it at every edit, so the caller's list
    // must outlive the setting.
    col.listData = reinterpret_cast<const void*>(list);
    // Each new mode drops the image base, so SetColumnEditParam has to be called after this one.
    col.baseImage = -1;
    // A check mode needs boxes to draw. The built-in ones step in only when no check list was set,
    // and are marked as built along with their size.
    if ((mode == TVAE_CHECK || mode == TVAE_CHECKED) && !d->checkList) {
        d->checkList = kBuiltInChecks;
        d->checkListBuilt = true;
        d->checkWidth = d->checkHeight = kCheckImageSize;
    }
    return 1;
}

LRESULT SetColumnEditParam(TreeListData* d, int column, int baseImage) {
    // The image base belongs to an edit mode, so a column without one refuses it. A negative base
    // switches the images off again.
    if (column < 0 || column >= std::max(1, d->columnCount) || d->columns[column].editMode == TVAE_NONE) return 0;
    d->columns[column].baseImage = baseImage;
    return 1;
}

void TreeListCreateTooltip(TreeListData* d) {
    RegisterTipClass();
    HWND tip;
    {
        ReleasedLock released(d);
        tip = win::CreateWindowEx(0, kTipClassName, L"", win::WS_POPUP, 0, 0, 0, 0, HWND(), TVID_TOOLTIP);
        if (!tip) return;
        // The tip is created without a parent window, so the control it serves is recorded in its
        // user data.
        win::SetWindowLongPtr(tip, win::GWLP_USERDATA, static_cast<win::LONG_PTR>(d->window.value));
        win::SendMessage(tip, win::TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
    }
    // Stored only once the lock is held again; if creation fails the data keeps its former value.
    d->tip = tip;
}

// Does nothing when no tip is shown or pending. The state is cleared before the sends, so a call
// that comes back in finds no tip and ends at once.
void HideTooltip(TreeListData* d) {
    if (!d->tipItem) return;
    d->tipItem = 0;
    d->tipColumn = 0;
    d->tipCountdown = 0;
    ReleasedLock released(d);
    if (d->tip) win::SendMessage(d->tip, win::TTM_TRACKACTIVATE, FALSE);
    win::KillTimer(d->window, TVTIMER_TOOLTIP);
}

namespace {

// Shows the tip at the label's top-left, and keeps the timer running that takes it away.
void ShowTip(TreeListData* d) {
    win::RECT r;
    TreeListGetItemRect(d, d->tipItem, TVIR_CELLLABEL | (static_cast<UINT>(d->tipColumn) << 24), &r);
    win::POINT at{r.left, r.top};
    ReleasedLock released(d);
    // The tip is a popup and takes screen coordinates, while the label's rectangle is relative to
    // the control.
    win::ClientToScreen(d->window, &at);
    if (d->tip) {
        win::SendMessage(d->tip, win::TTM_TRACKPOSITION, 0, win::MAKELPARAM(at.x, at.y));
        win::SendMessage(d->tip, win::TTM_TRACKACTIVATE, TRUE);
    }
    // Replaces the shorter waiting timer, which has the same id. When it fires, OnTipTimer tests
    // the pointer again and the tip goes if the pointer has left the cell.
    win::SetTimer(d->window, TVTIMER_TOOLTIP, kTipShownMs);
}

}  // namespace

void TreeListUpdateToolTip(TreeListData* d, HTREEITEM h, UINT hitFlags) {
    const bool onLabel = hitFlags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON | TVHT_ONSUBMASK);
    const int column = (hitFlags & TVHT_ONSUBMASK) ? TVHT_COLUMN(hitFlags) : 0;
    // The cell being edited gets no tip, since the editor covers its label.
    if (!h || !onLabel || (h == d->editItem && column == d->editColumn)) return HideTooltip(d);
    // The tip for this cell is already up. A tip still waiting has a countdown above 0 and passes
    // on, so its wait starts again.
    if (h == d->tipItem && column == d->tipColumn && d->tipCountdown == 0) return;
    std::wstring text;
    bool show = false;
    int countdown = 0;
    // The parent is asked first and may supply the text and a delay. If it declines, the check for
    // cut-off text below decides.
    if (d->exStyle & TLX_TIPNOTIFY) {
        const std::wstring cellText = CellText(d, h, column);
        NMTREEVIEWW nm;
        FillItemRecord(d, h, column, 0x801C, &nm.itemNew);
        nm.itemNew.pszText = const_cast<wchar_t*>(cellText.c_str());
        nm.itemNew.cchTextMax = static_cast<int>(cellText.size());
        win::RECT label;
        TreeListGetItemRect(d, h, TVIR_CELLLABEL | (static_cast<UINT>(column) << 24), &label);
        nm.ptDrag = {label.left, label.top};
        if (TreeListSendNotify(d, &nm.hdr, TVN_GETTOOLTIP) && nm.itemNew.pszText) {
            text = nm.itemNew.pszText;
            show = true;
            // Milliseconds are rounded up to ticks of 500: a delay of 1200 gives 3 ticks and a
            // delay of 1 gives 1. Without a positive delay the tip appears at once.
            if ((nm.itemNew.mask & TVIF_TIPDELAY) && nm.itemNew.lParam > 0)
                countdown = static_cast<int>((nm.itemNew.lParam + kTipTickMs - 1) / kTipTickMs);
        }
        if (!Item(d, h)) return;
    }
    if (!show) {
        win::RECT r;
        TreeListGetItemRect(d, h, TVIR_CELLLABEL | (static_cast<UINT>(column) << 24), &r);
        const int visibleRight = std::min<int>(r.right, d->clientWidth);
        // The cell's own text is shown only when it is cut off by the label or the window's edge.
        // With the label from 10 to 100, a text 86 pixels wide reaches 100 and gets a tip; one of
        // 85 does not.
        show = r.left + MeasuredTextWidth(d, h, column) + 4 >= visibleRight;
        text = CellText(d, h, column);
    }
    if (!show) return HideTooltip(d);
    // Kept in the data because the tip fetches its text later, through OnTipGetDispInfo.
    d->tipText = text;
    d->tipItem = h;
    d->tipColumn = column;
    d->tipCountdown = countdown;
    if (countdown == 0) return ShowTip(d);
    ReleasedLock released(d);
    if (d->tip) win::SendMessage(d->tip, win::TTM_TRACKACTIVATE, FALSE);   // the last cell's tip goes while this one waits
    win::SetTimer(d->window, TVTIMER_TOOLTIP, kTipTickMs);
}

void OnTipTimer(TreeListData* d) {
    win::POINT pt;
    win::GetCursorPos(&pt);
    win::ScreenToClient(d->window, &pt);
    UINT flags = 0;
    const HTREEITEM h = TreeListHitTest(d, pt, &flags);
    if (d->tipCountdown > 0) {
        // Counts the delay down, one tick at a time: from 3, the first two ticks only wait and the
        // third can show the tip.
        if (--d->tipCountdown > 0) return;
        const int column = (flags & TVHT_ONSUBMASK) ? TVHT_COLUMN(flags) : 0;
        // The pointer may have moved during the wait, so the tip appears only if it is still over
        // the same cell. Otherwise the cell now under it is handled as a new one.
        if (h && h == d->tipItem && column == d->tipColumn) return ShowTip(d);
    }
    TreeListUpdateToolTip(d, h, flags);
}

// The pointer leads into the data's own string and holds only until tipText is next assigned.
LRESULT OnTipGetDispInfo(TreeListData* d, win::NMHDR*) { return reinterpret_cast<LRESULT>(d->tipText.c_str()); }

}  // namespace treelist
