// Keyboard and mouse: keys, characters and the incremental search, presses, releases, double
// clicks (also synthesized), drag start, and scrolling by bar, wheel and keys.
#include "treelist/TreeListData.h"

#include <algorithm>
#include <cwchar>

namespace treelist {
namespace {

// Joined to the TreeListSelectItem flags by plain caret moves, search hits and mouse presses
// without Ctrl. Moves that extend a range leave it out.
constexpr UINT kReplace = 0x8000;
constexpr int kLineScrollPixels = 16;
constexpr std::uint64_t kDoubleClickMs = 700;
// Compared with dx + dy, not with a straight-line distance: a second press 4 across and 2 down
// still counts, 4 across and 3 down does not.
constexpr int kDoubleClickDistance = 6;

// The incremental search string is shared by every tree-list of the process.
struct SearchState {
    // Holds characters already folded by FoldSearchChar, so RunSearch folds only the cell text it
    // compares with.
    std::wstring text;
    std::uint64_t lastTime = 0;
    // False until the first character is typed; until then lastTime means nothing.
    bool any = false;
};
SearchState& Search() {
    static SearchState search;
    return search;
}

// GetKeyState sets the high bit of a SHORT while the key is down, which makes the value negative.
bool KeyDown(int vk) { return win::GetKeyState(vk) < 0; }

// One full row less than fits, so a row of the old page stays in sight: 10 full rows give a step
// of 9. The minimum of 1 keeps paging moving in a very low window.
int PageStep(const TreeListData* d) { return std::max(1, d->fullRows - 1); }

// Returns whether the focus really arrived; key and press handlers drop their input when it did
// not. SetFocus sends its messages before it returns, so it runs inside the ReleasedLock scope,
// and the focus is asked again only after that scope has ended.
bool TakeFocus(TreeListData* d) {
    if (win::GetFocus() == d->window) return true;
    {
        ReleasedLock released(d);
        win::SetFocus(d->window);
    }
    return win::GetFocus() == d->window;
}

void ScrollHorizontally(TreeListData* d, int scroll) {
    // With columns the scroll ends where the last column's edge meets the client width rounded
    // down to even: edges 500, client 301 give 500 - 300 = 200. Without columns it may go on until
    // the content fills just half the window: content 400, client 300 give 250.
    const int limit = d->columnCount ? std::max(0, d->edges[d->columnCount] - 2 * (d->clientWidth / 2))
                                     : std::max(0, d->contentWidth - d->clientWidth / 2);
    scroll = std::clamp(scroll, 0, limit);
    if (scroll == d->scrollX) return;
    d->scrollX = scroll;
    TreeListUpdateHScroll(d);
    TreeListInvalidateAll(d);
    MoveHeader(d);
}

// Zero-based row of the caret, else of the focus item, or -1 if neither leads to a row. An item's
// row field counts from 1 and is 0 while the item has no row, so the loop climbs from an item
// inside a collapsed branch to its nearest ancestor that has one.
int CaretRow(TreeListData* d) {
    HTREEITEM h = d->caretItem;
    if (!h) h = d->focusItem;
    while (h && Item(d, h) && !d->items[h]->row) h = d->items[h]->parent;
    const TreeListItem* item = Item(d, h);
    return item && item->row ? item->row - 1 : -1;
}

// Works on display positions, which d->order maps to column numbers, and skips columns of zero
// width. With no visible column in that direction the start position comes back, so the caller
// sees no move.
int NeighbourPosition(const TreeListData* d, int position, int step) {
    for (int p = position + step; p >= 0 && p < d->columnCount; p += step)
        if (d->columns[d->order[p]].headerWidth > 0) return p;
    return position;
}

void SelectRange(TreeListData* d, int fromRow, int toRow, bool select) {
    if (fromRow > toRow) std::swap(fromRow, toRow);
    // The row count and each handle are looked up again on every pass, because a toggle notifies
    // and the rows may have changed by then.
    for (int r = fromRow; r <= toRow && r < static_cast<int>(d->rowCount); ++r) {
        const HTREEITEM h = d->rows[r];
        const TreeListItem* item = Item(d, h);
        if (item && static_cast<bool>(item->state & TVIS_SELECTED) != select) TreeListToggleSelect(d, h, TVC_BYKEYBOARD);
    }
}

void SetSelection(TreeListData* d, HTREEITEM h, bool select) {
    const TreeListItem* item = Item(d, h);
    // TreeListToggleSelect only flips the state, so it is called just when the state differs from
    // the wanted one.
    if (item && static_cast<bool>(item->state & TVIS_SELECTED) != select) TreeListToggleSelect(d, h, TVC_BYKEYBOARD);
}

// An item passed by a Shift move, with the hidden descendants of a collapsed one.
void SetPassed(TreeListData* d, HTREEITEM h, bool select) {
    SetSelection(d, h, select);
    const TreeListItem* item = Item(d, h);
    // Children of an expanded item have rows of their own and are passed as such. The item is
    // looked up only after SetSelection, whose notification may have removed it.
    if (!item || (item->state & TVIS_EXPANDED)) return;
    std::vector<HTREEITEM> hidden;
    for (HTREEITEM c = item->firstChild; c; c = d->items[c]->nextSibling) hidden.push_back(c);
    // A work list instead of recursion: each item taken off is set and its children are put on,
    // whatever its own expanded state, so the whole hidden subtree is reached. Handles that no
    // longer lead to an item by then are skipped.
    while (!hidden.empty()) {
        const HTREEITEM c = hidden.back();
        hidden.pop_back();
        if (!Item(d, c)) continue;
        SetSelection(d, c, select);
        for (HTREEITEM g = d->items[c]->firstChild; g; g = d->items[g]->nextSibling) hidden.push_back(g);
    }
}

// The rows a Shift move passed, the anchor's row and the new row excepted: those between the
// anchor and the new row join the range, the others leave it, so the range grows away from the
// anchor and shrinks towards it. Handles are taken first, since every change notifies.
void UpdatePassedRows(TreeListData* d, int oldRow, int row, int anchorRow) {
    std::vector<std::pair<HTREEITEM, bool>> passed;
    const int step = row > oldRow ? 1 : -1;
    // Both tests together ask whether r lies strictly between the anchor and the new row. Anchor
    // 3, move 5 to 8: rows 5, 6 and 7 join. Back from 8 to 5: rows 8, 7 and 6 leave. Anchor 5,
    // move 7 to 3: rows 7 and 6 leave, 5 is skipped, 4 joins.
    for (int r = oldRow; r != row; r += step)
        if (r != anchorRow) passed.emplace_back(d->rows[r], (r - anchorRow) * (row - anchorRow) > 0 &&
                                                               std::abs(r - anchorRow) < std::abs(row - anchorRow));
    for (const auto& [h, select] : passed) SetPassed(d, h, select);
}

// Both rows are zero-based and oldRow may be -1 for no caret; position is a display position,
// turned into a column number through d->order. Without cell selection the caret column is 0.
void MoveCaret(TreeListData* d, int oldRow, int row, int position) {
    const HTREEITEM h = row >= 0 && row < static_cast<int>(d->rowCount) ? d->rows[row] : 0;
    if (!h) return;
    const bool multi = d->exStyle & TLX_MULTISELECT;
    const bool shift = KeyDown(win::VK_SHIFT);
    const int column = (d->exStyle & TLX_CELLSELECT) && d->columnCount ? d->order[position] : 0;
    const HTREEITEM oldCaret = d->caretItem;
    // The anchor is taken while at most one item is selected: the caret the range starts from.
    if (multi && d->selectedCount < 2) d->anchor = oldCaret ? oldCaret : h;
    const TreeListItem* anchorItem = Item(d, d->anchor);
    // An anchor that is gone or has no row is replaced by the row the move started from.
    const int anchorRow = anchorItem && anchorItem->row ? anchorItem->row - 1 : oldRow;
    const bool range = multi && shift;
    // A Ctrl click leaves rangePending set. The first Shift move after it fills the whole stretch
    // from the anchor to the new row; later moves need only adjust the rows they pass.
    if (range && d->rangePending) {
        SelectRange(d, anchorRow, row, true);
        d->rangePending = false;
    }
    UINT flags = TVC_BYKEYBOARD;
    if (!range) flags |= kReplace;
    // Read before the select call, which may itself change the state.
    if (Item(d, h)->state & TVIS_SELECTED) flags |= TVC_WASSELECTED;
    TreeListSelectItem(d, h, column, flags);
    if (range && oldRow >= 0 && row != oldRow) UpdatePassedRows(d, oldRow, row, anchorRow);
    // Uses the caret as it stands after the selection, not h, since the select call need not have
    // left the caret there.
    if (!(d->style & TVS_NOSCROLL) && Item(d, d->caretItem)) TreeListEnsureVisible(d, d->caretItem, d->caretColumn);
    if (multi && d->selectedCount >= 2) TreeListSetFocusItem(d, 0, 0);
}

// Ctrl with a key: scroll only, the caret stays.
bool ControlScroll(TreeListData* d, UINT key) {
    // Without scrolling the keys still count as handled, so Navigate does not move the caret for
    // them. Space is the exception: it goes on to Navigate, which may toggle the check box.
    if (d->style & TVS_NOSCROLL) return key != win::VK_SPACE;
    switch (key) {
    case win::VK_SPACE: {
        const TreeListItem* caret = Item(d, d->caretItem);
        if (caret && HasButton(caret)) TreeListExpand(d, d->caretItem, 0);
        return true;
    }
    case win::VK_PRIOR: ScrollToRow(d, d->topRow - PageStep(d)); return true;
    case win::VK_NEXT: ScrollToRow(d, d->topRow + PageStep(d)); return true;
    case win::VK_HOME: ScrollToRow(d, 0); return true;
    // ScrollToRow clamps its argument, so the cases here may ask for rows before the first or past
    // the last.
    case win::VK_END: ScrollToRow(d, MaxTopRow(d)); return true;
    case win::VK_UP: ScrollToRow(d, d->topRow - 1); return true;
    case win::VK_DOWN: ScrollToRow(d, d->topRow + 1); return true;
    case win::VK_LEFT: ScrollHorizontally(d, d->scrollX - kLineScrollPixels); return true;
    case win::VK_RIGHT: ScrollHorizontally(d, d->scrollX + kLineScrollPixels); return true;
    default: return false;
    }
}

// The switch works out a target row and position, or expands, collapses or toggles a check
// directly. MoveCaret then runs only if the clamped target differs from the start.
void Navigate(TreeListData* d, UINT key) {
    const int oldRow = CaretRow(d);
    // With no caret row, oldRow stays -1 while row starts at 0, so Home or Up still counts as a
    // change and puts the caret on the first row.
    int row = std::max(oldRow, 0);
    const int oldPosition = d->columnCount ? d->columns[d->caretColumn].position : 0;
    int position = oldPosition;
    const bool cells = (d->exStyle & TLX_CELLSELECT) && d->columnCount > 1;
    const HTREEITEM h = oldRow >= 0 ? d->rows[oldRow] : 0;
    TreeListItem* item = Item(d, h);
    switch (key) {
    case win::VK_BACK: {
        const TreeListItem* parent = item ? Item(d, item->parent) : nullptr;
        // An item whose parent has no row, such as one at the top level, sends the caret to the
        // first row.
        row = parent && parent->row ? parent->row - 1 : 0;
        break;
    }
    case win::VK_HOME: row = 0; break;
    case win::VK_END: row = static_cast<int>(d->rowCount) - 1; break;
    case win::VK_PRIOR: row -= PageStep(d); break;
    case win::VK_NEXT: row += PageStep(d); break;
    case win::VK_UP: row -= 1; break;
    case win::VK_DOWN: row += 1; break;
    case win::VK_LEFT:
        // With several selectable cells, Left and Right walk the columns. Otherwise Left first
        // collapses an open item and, if there is nothing to collapse, goes to the parent; Right
        // opens a closed item and goes to the first child of an open one.
        if (cells) position = NeighbourPosition(d, position, -1);
        else if (item && (item->state & TVIS_EXPANDED) && item->firstChild && HasButton(item)) TreeListExpand(d, h, TVE_COLLAPSE);
        else if (item && Item(d, item->parent) && d->items[item->parent]->row) row = d->items[item->parent]->row - 1;
        break;
    case win::VK_RIGHT:
        if (cells) position = NeighbourPosition(d, position, 1);
        else if (item && (item->state & TVIS_EXPANDED) && item->firstChild) row = d->items[item->firstChild]->row - 1;
        else if (item && HasButton(item)) TreeListExpand(d, h, TVE_EXPAND);
        break;
    case win::VK_SPACE:
        // Only at the first display position, whichever column is shown there. Space never moves
        // the caret, hence the return past the clamping.
        if ((d->style & TVS_CHECKBOXES) && position == 0 && item) TreeListToggleCheck(d, h, win::POINT());
        return;
    default: return;
    }
    // Paging down 9 from row 15 of 20 gives 24, clamped to 19. An empty list gives row 0, which is
    // why rowCount is tested before the move.
    row = std::clamp(row, 0, std::max(0, static_cast<int>(d->rowCount) - 1));
    position = std::clamp(position, 0, std::max(0, d->columnCount - 1));
    if (d->rowCount && (row != oldRow || position != oldPosition)) MoveCaret(d, oldRow, row, position);
}

bool RunSearch(TreeListData* d, const std::wstring& prefix, bool extending) {
    if (d->rowCount == 0) return false;
    const int caret = CaretRow(d);
    // A growing prefix starts at the caret row, so the current hit is kept while it still matches.
    // A new search starts one row further on, so that it leaves the current item.
    const int start = extending ? std::max(caret, 0) : caret + 1;
    const int column = d->caretColumn;
    for (std::uint32_t i = 0; i < d->rowCount; ++i) {
        // The walk wraps and visits each row once: with 10 rows and the caret on row 9, a new
        // search starts at 10 % 10 = 0 and tries the caret's row last.
        const int r = static_cast<int>((start + i) % d->rowCount);
        const HTREEITEM h = d->rows[r];
        const std::wstring text = CellText(d, h, column);
        if (text.size() < prefix.size()) continue;
        bool match = true;
        for (std::size_t k = 0; k < prefix.size() && match; ++k) match = FoldSearchChar(text[k]) == prefix[k];
        if (!match) continue;
        TreeListSelectItem(d, h, column, TVC_BYKEYBOARD | kReplace);
        // The selection notifies, so the item may be gone before it can be scrolled into view.
        if (Item(d, h)) TreeListEnsureVisible(d, h, column);
        return true;
    }
    return false;
}

void IncrementalSearch(TreeListData* d, wchar_t ch) {
    SearchState& s = Search();
    const wchar_t folded = FoldSearchChar(ch);
    const std::uint64_t now = win::TimerClock::NowMs();
    const std::uint64_t age = now - s.lastTime;
    // The longer the string, the longer the pause allowed before the next character: 750 ms after
    // one or two characters, 1000 ms after more.
    const std::uint64_t limit = s.text.empty() ? 500 : (s.text.size() <= 2 ? 750 : 1000);
    // Typing the same single character again restarts the search, so "a", "a" steps from one item
    // beginning with A to the next instead of looking for "AA". The length test keeps the text
    // within kSearchMax.
    bool restart = !s.any || age > limit || s.text.size() >= kSearchMax || (s.text.size() == 1 && s.text[0] == folded);
    if (restart) s.text.clear();
    const bool extending = !s.text.empty();
    s.text.push_back(folded);
    s.lastTime = now;
    s.any = true;
    // If no row matches the longer string, the new character alone becomes the search: "ab" then
    // "c" with no match for "ABC" looks for "C" after the caret.
    if (!RunSearch(d, s.text, extending) && extending) {
        s.text.assign(1, folded);
        RunSearch(d, s.text, false);
    }
}

// Icons and labels count in every column. The empty space beside them counts only with
// TVS_FULLROWSELECT.
bool IsItemPart(const TreeListData* d, UINT flags) {
    if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) return true;
    if ((flags & TVHT_ONITEMRIGHT) && (d->style & TVS_FULLROWSELECT)) return true;
    if (flags & (TVHT_ONSUBLABEL | TVHT_ONSUBICON)) return true;
    return (flags & TVHT_ONSUBITEM) && (d->style & TVS_FULLROWSELECT);
}

int HitColumn(UINT flags) { return (flags & TVHT_ONSUBMASK) ? TVHT_COLUMN(flags) : 0; }

// Runs its own hit test, so the notification reports what lies under the point after the press has
// been acted on, not before.
LRESULT SendMouseNotify(TreeListData* d, UINT code, LPARAM pos) {
    const win::POINT pt{win::GET_X_LPARAM(pos), win::GET_Y_LPARAM(pos)};
    UINT flags = 0;
    const HTREEITEM h = TreeListHitTest(d, pt, &flags);
    NMTREEVIEWW nm;
    FillItemRecord(d, h, 0, TVIF_MOUSECOLUMN, &nm.itemNew);
    nm.itemNew.mask = TVIF_MOUSECOLUMN;
    nm.itemNew.hItem = h;
    // For mouse notifications cChildren carries the column that was hit, as the TVIF_MOUSECOLUMN
    // mask marks. It has to be set after FillItemRecord, which fills the same record.
    nm.itemNew.cChildren = HitColumn(flags);
    if (!h) nm.itemNew.stateMask = 0;
    nm.ptDrag = pt;
    return TreeListSendNotify(d, &nm.hdr, code);
}

// Step 2 of a press on an item or cell part (also a deferred click or armed edit on release).
bool PressOnItem(TreeListData* d, UINT msg, WPARAM keys, HTREEITEM h, UINT flags, win::POINT pt) {
    const int column = HitColumn(flags);
    const bool multi = d->exStyle & TLX_MULTISELECT;
    const bool left = msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONUP;
    const bool dbl = msg == win::WM_LBUTTONDBLCLK;
    const bool ctrl = keys & win::MK_CONTROL;
    const bool shift = keys & win::MK_SHIFT;
    TreeListItem* item = d->items[h];
    if (msg != win::WM_LBUTTONUP && !(d->style & TVS_DISABLEDRAGDROP)) {
        // Bit 1 stands for the left button, bit 2 for the right. TreeListOnMouseMove starts a drag
        // from these fields, so with TVS_DISABLEDRAGDROP they are not set.
        d->pressedButtons |= (msg == win::WM_RBUTTONDOWN || msg == win::WM_RBUTTONDBLCLK) ? 2u : 1u;
        d->pressedItem = h;
        d->pressedColumn = column;
    }
    const int selectColumn = (d->exStyle & TLX_CELLSELECT) ? column : 0;
    // A right press on one of several selected items returns before any select call, so the
    // selection stays whole.
    if (multi && msg == win::WM_RBUTTONDOWN && (item->state & TVIS_SELECTED) && d->selectedCount > 1) return false;
    if (multi && msg == win::WM_LBUTTONDOWN && !ctrl && !shift && (item->state & TVIS_SELECTED) && d->selectedCount > 0) {
        // Selecting now would reduce the selection to this item before a drag could take all of
        // it. The click is finished on release instead, unless TreeListOnMouseMove has started a
        // drag and cleared the flag.
        d->deferredClick = true;
        return false;
    }
    if (multi && left && ctrl) {
        d->anchor = h;
        d->rangePending = true;
        // Ctrl on a selected item takes it out of the selection and ends here. An unselected one
        // goes on below and is added, because Ctrl leaves kReplace out.
        if (item->state & TVIS_SELECTED) {
            if (h == d->caretItem) {
                d->caretItem = 0;
                d->caretColumn = 0;
            }
            TreeListToggleSelect(d, h, TVC_BYMOUSE);
            TreeListSetFocusItem(d, h, selectColumn);
            return false;
        }
    }
    if (multi && left && shift) {
        // After a Ctrl click the range starts from the focus item, if there is one, otherwise from
        // the caret. Rows are only added; those outside the range keep their state.
        const TreeListItem* from = Item(d, d->rangePending && d->focusItem ? d->focusItem : d->caretItem);
        if (from && from->row && item->row) SelectRange(d, from->row - 1, item->row - 1, true);
        TreeListSelectItem(d, h, selectColumn, TVC_BYMOUSE);
        TreeListSetFocusItem(d, h, selectColumn);
        return false;
    }
    // Must be read before TreeListSelectItem moves the caret. It tells a press on the current
    // cell, which may start an edit, from one that only selects.
    const bool wasCaret = h == d->caretItem && selectColumn == d->caretColumn;
    if (multi) TreeListSetFocusItem(d, 0, 0);
    UINT selectFlags = TVC_BYMOUSE | (ctrl ? 0 : kReplace);
    if (item->state & TVIS_SELECTED) selectFlags |= TVC_WASSELECTED;
    TreeListSelectItem(d, h, selectColumn, selectFlags);
    // The select call notifies and may have removed the item; the older item pointer is not used
    // from here on.
    if (!Item(d, h)) return false;
    TreeListEnsureVisible(d, h, selectColumn);
    const TreeListColumn& col = d->columns[column];
    const bool onImage = flags & TVHT_ONSUBICON;
    if (msg == win::WM_LBUTTONDOWN && onImage && col.editMode && (col.editFlags & TVAE_ICONCLICK)) {
        TreeListColumnEdit(d, column, TVEC_ICONCLICK, pt);
        return false;
    }
    if (msg == win::WM_LBUTTONDOWN && (d->exStyle & TLX_EDITONCLICK) && wasCaret && !onImage && !ctrl && !shift) {
        // Only arms the edit. It opens when the button comes up over an item part, and a drag
        // begun in between disarms it.
        d->editOnRelease = true;
        return false;
    }
    if (msg == win::WM_LBUTTONUP && d->editOnRelease) {
        if (col.editMode) TreeListColumnEdit(d, column, TVEC_CLICKRELEASE, pt);
        else TreeListRequestEdit(d, h, column, TVEC_CLICKRELEASE, pt);
        return false;
    }
    if (dbl) {
        bool started = false;
        if (col.editMode && ((col.editFlags & TVAE_DBLCLICK) || (onImage && (col.editFlags & TVAE_ICONCLICK))))
            started = TreeListColumnEdit(d, column, TVEC_DBLCLICK | (onImage ? 1 : 0), pt) != 0;
        else
            started = TreeListRequestEdit(d, h, column, TVEC_DBLCLICK, pt) != 0;
        // A double click opens either an editor or the branch, not both.
        return !started;
    }
    return false;
}

}  // namespace

// Folds Latin and Cyrillic small letters to capitals by fixed offsets: 233 becomes 201, 0x451
// becomes 0x401. 247 is the division sign and 255 has no capital 32 places below, so both stay as
// they are.
wchar_t FoldSearchChar(wchar_t c) {
    if (c >= L'a' && c <= L'z') return c - 32;
    if (c >= 224 && c <= 254 && c != 247) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

// Without a buffer the answer is the length of the text; with one the text is copied and the
// answer is 1. No buffer size is passed, so the caller must provide room for the text and its
// terminating zero. A text older than 750 ms counts as empty.
LRESULT GetSearchString(TreeListData* d, wchar_t* buffer) {
    const SearchState& s = Search();
    const bool fresh = s.any && win::TimerClock::NowMs() - s.lastTime <= 750;
    if (!buffer) return fresh ? static_cast<LRESULT>(s.text.size()) : 0;
    if (!fresh) {
        buffer[0] = 0;
        return 0;
    }
    std::wmemcpy(buffer, s.text.c_str(), s.text.size() + 1);
    return 1;
}

// Common end of key, bar and wheel scrolling: it clamps the row, does nothing if the top row stays
// the same, and stores the new one before the scroll bar is told.
void ScrollToRow(TreeListData* d, int top) {
    top = std::clamp(top, 0, MaxTopRow(d));
    if (top == d->topRow) return;
    d->topRow = top;
    win::SCROLLINFO si;
    si.fMask = win::SIF_POS;
    si.nPos = top;
    {
        ReleasedLock released(d);
        win::SetScrollInfo(d->window, win::SB_VERT, &si, TRUE);
    }
    TreeListInvalidateAll(d);
}

void TreeListOnKeyDown(TreeListData* d, UINT key, LPARAM flags) {
    if (!d->enabled || !TakeFocus(d)) return;
    if (key == static_cast<UINT>(win::VK_RETURN)) {
        win::NMKEY nm;
        nm.nVKey = win::VK_RETURN;
        nm.uFlags = static_cast<UINT>(flags);
        TreeListSendNotify(d, &nm.hdr, win::NM_RETURN);
        // The parent hears of the key first, then the edit is tried: in the column's own editor if
        // it has a mode, otherwise by asking the parent for the caret item. Return sends no
        // TVN_KEYDOWN.
        if (d->columns[d->caretColumn].editMode)
            TreeListColumnEdit(d, d->caretColumn, KeyDown(win::VK_CONTROL) ? TVEC_ICONCLICK : 13, win::POINT());
        else if (d->caretItem)
            TreeListRequestEdit(d, d->caretItem, d->caretColumn, 13, win::POINT());
        return;
    }
    // Ctrl together with Shift is not a scroll key; it goes to Navigate, where Shift extends the
    // range.
    const bool ctrl = KeyDown(win::VK_CONTROL) && !KeyDown(win::VK_SHIFT);
    const bool homeEnd = key == static_cast<UINT>(win::VK_HOME) || key == static_cast<UINT>(win::VK_END);
    // ControlScroll runs first and Navigate gets what it does not handle. With TLX_HOMEENDCARET,
    // Ctrl+Home and Ctrl+End do both: they scroll and move the caret.
    if (!(ctrl && ControlScroll(d, key) && !(homeEnd && (d->exStyle & TLX_HOMEENDCARET)))) Navigate(d, key);
    NMTVKEYDOWN nm;
    nm.wVKey = static_cast<win::WORD>(key);
    nm.flags = static_cast<UINT>(flags);
    // A nonzero answer makes TreeListOnChar ignore the characters that follow from this key.
    d->keyHandled = TreeListSendNotify(d, &nm.hdr, TVN_KEYDOWN) != 0;
}

// A character is offered to the column's editor or to the parent as an edit request, and reaches
// the incremental search only if neither takes it. Control characters below 32 are dropped.
void TreeListOnChar(TreeListData* d, wchar_t ch, LPARAM flags) {
    if (ch < 32 || d->keyHandled) return;
    const TreeListColumn& col = d->columns[d->caretColumn];
    const int mode = col.editMode;
    if ((mode == TVAE_EDIT || mode == TVAE_COMBO_MODE || mode == TVAE_STEPED || mode == TVAE_CHECKED) &&
        !(col.editFlags & TVAE_NOTYPING)) {
        if (TreeListColumnEdit(d, d->caretColumn, ch, win::POINT())) return;   // a space falls through
    } else if (d->caretItem &&
               TreeListRequestEdit(d, d->caretItem, d->caretColumn, ch | TVEC_CHARREQUEST, win::POINT())) {
        return;
    }
    if (!(d->exStyle & TLX_NOSEARCH)) IncrementalSearch(d, ch);
}

void TreeListNotifyClick(TreeListData* d, UINT code, LPARAM pos) { SendMouseNotify(d, code, pos); }

void TreeListOnMouseButton(TreeListData* d, UINT msg, WPARAM keys, LPARAM pos) {
    if (msg == win::WM_LBUTTONUP) {
        d->pressedButtons &= ~1u;
        const bool act = d->deferredClick || d->editOnRelease;
        if (act) {
            const win::POINT pt{win::GET_X_LPARAM(pos), win::GET_Y_LPARAM(pos)};
            UINT flags = 0;
            const HTREEITEM h = TreeListHitTest(d, pt, &flags);
            if (h && IsItemPart(d, flags)) {
                // Cleared first, while editOnRelease must stay set, because PressOnItem tests it
                // to open the edit. Both are cleared afterwards, even if the button came up
                // elsewhere.
                d->deferredClick = false;
                // Ctrl and Shift are removed so that the release acts as a plain click, not as a
                // toggle or a range.
                PressOnItem(d, win::WM_LBUTTONUP, keys & ~static_cast<WPARAM>(win::MK_CONTROL | win::MK_SHIFT), h, flags, pt);
            }
            d->deferredClick = d->editOnRelease = false;
        }
        SendMouseNotify(d, TVN_LBUTTONUP, pos);
        return;
    }
    if (!d->enabled || !TakeFocus(d)) return;
    const std::uint64_t now = win::TimerClock::NowMs();
    if (msg == win::WM_LBUTTONDOWN) {
        const int dx = std::abs(win::GET_X_LPARAM(pos) - win::GET_X_LPARAM(d->lastPressPos));
        const int dy = std::abs(win::GET_Y_LPARAM(pos) - win::GET_Y_LPARAM(d->lastPressPos));
        // Two left presses close in time and place are turned into a double click while a tip item
        // is set. Clearing pendingPress makes a third press start a new pair.
        if (d->pendingPress && d->tipItem && now - d->lastPressTime < kDoubleClickMs && dx + dy <= kDoubleClickDistance) {
            msg = win::WM_LBUTTONDBLCLK;
            d->pendingPress = false;
        } else {
            d->pendingPress = true;
            d->lastPressTime = now;
            d->lastPressPos = pos;
        }
    } else {
        d->pendingPress = false;
    }
    const win::POINT pt{win::GET_X_LPARAM(pos), win::GET_Y_LPARAM(pos)};
    UINT flags = 0;
    const HTREEITEM h = TreeListHitTest(d, pt, &flags);
    bool toggleAfterNotify = false;
    if (h && IsItemPart(d, flags)) {
        toggleAfterNotify = PressOnItem(d, msg, keys, h, flags, pt);
    } else if (h && (flags & TVHT_ONITEMSTATEICON) && (d->style & TVS_CHECKBOXES) &&
               (msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONDBLCLK)) {
        TreeListToggleCheck(d, h, pt);
    } else if (h && (flags & TVHT_ONITEMBUTTON) && (msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONDBLCLK)) {
        const TreeListItem* item = d->items[h];
        // A partly expanded item is expanded at once; for others the parent is notified first and
        // can prevent it with a nonzero answer.
        if ((item->state & TVIS_EXPANDED) && (item->state & TVIS_EXPANDPARTIAL)) TreeListExpand(d, h, 0);
        else toggleAfterNotify = true;
    }
    UINT code = win::NM_CLICK;
    if (msg == win::WM_LBUTTONDBLCLK) code = win::NM_DBLCLK;
    else if (msg == win::WM_RBUTTONDOWN) code = win::NM_RCLICK;
    else if (msg == win::WM_RBUTTONDBLCLK) code = win::NM_RDBLCLK;
    // The parent may delete the item while it handles the notification. The serial lets SameItem
    // tell whether h still means the item that was pressed.
    const std::uint64_t serial = Item(d, h) ? d->items[h]->serial : 0;
    const LRESULT answer = SendMouseNotify(d, code, pos);
    if (toggleAfterNotify && !answer && SameItem(d, h, serial)) TreeListExpand(d, h, 0);
}

void TreeListOnMouseMove(TreeListData* d, WPARAM keys, LPARAM pos) {
    const win::POINT pt{win::GET_X_LPARAM(pos), win::GET_Y_LPARAM(pos)};
    UINT flags = 0;
    const HTREEITEM h = TreeListHitTest(d, pt, &flags);
    if (!(d->style & TVS_NOTOOLTIPS) && d->enabled) TreeListUpdateToolTip(d, h, flags);
    if ((d->style & TVS_TRACKSELECT) && h && IsItemPart(d, flags)) TreeListSetTrackItem(d, h, HitColumn(flags));
    if (d->pressedButtons && d->pressedItem) {
        const int dx = std::abs(pt.x - win::GET_X_LPARAM(d->lastMousePos));
        const int dy = std::abs(pt.y - win::GET_Y_LPARAM(d->lastMousePos));
        // lastMousePos is not updated on this return, so slow small moves add up until they pass
        // the limit: 2 across and 2 down is ignored, 3 in either direction starts the drag.
        if (dx <= 2 && dy < 3) return;   // small moves are not accepted
        if (Item(d, d->pressedItem)) {
            NMTREEVIEWW nm;
            FillItemRecord(d, d->pressedItem, d->pressedColumn, 0x401C, &nm.itemNew);
            nm.action = (d->items[d->pressedItem]->state & TVIS_EXPANDED) ? 1 : 2;
            nm.itemNew.pszText = LPSTR_TEXTCALLBACKW;
            nm.itemNew.cchTextMax = -1;
            nm.ptDrag = pt;
            // Reset before the notification, so that moves arriving while the parent handles it do
            // not start a second drag and the release does not act as a click.
            d->pressedButtons = 0;
            d->deferredClick = d->editOnRelease = false;
            if (!(d->style & TVS_DISABLEDRAGDROP)) TreeListSendNotify(d, &nm.hdr, TVN_BEGINDRAGW);
        }
        d->pressedButtons = 0;
    }
    d->lastMousePos = pos;
}

LRESULT OnVScroll(TreeListData* d, WPARAM wParam) {
    // The view does not scroll while an item is being edited.
    if (d->editItem) return 0;
    int top = d->topRow;
    switch (static_cast<int>(win::LOWORD(wParam))) {
    case win::SB_LINEUP: --top; break;
    case win::SB_LINEDOWN: ++top; break;
    case win::SB_PAGEUP: top -= PageStep(d); break;
    case win::SB_PAGEDOWN: top += PageStep(d); break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK:
        // The message carries the thumb position in 16 bits only, so for long lists the full
        // position is read from the scroll bar.
        if (d->rowCount > 32511) {
            win::SCROLLINFO si;
            si.fMask = win::SIF_TRACKPOS;
            win::GetScrollInfo(d->window, win::SB_VERT, &si);
            top = si.nTrackPos;
        } else {
            top = win::HIWORD(wParam);
        }
        break;
    default: return 0;
    }
    ScrollToRow(d, top);
    return 0;
}

LRESULT OnHScroll(TreeListData* d, WPARAM wParam) {
    if (d->editItem) return 0;
    int scroll = d->scrollX;
    switch (static_cast<int>(win::LOWORD(wParam))) {
    case win::SB_LINELEFT: scroll -= kLineScrollPixels; break;
    case win::SB_LINERIGHT: scroll += kLineScrollPixels; break;
    case win::SB_PAGELEFT: scroll -= d->clientWidth; break;
    case win::SB_PAGERIGHT: scroll += d->clientWidth; break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK: scroll = win::HIWORD(wParam); break;
    default: return 0;
    }
    // Pages and lines may overshoot here; ScrollHorizontally clamps to its limit.
    ScrollHorizontally(d, scroll);
    return 0;
}

LRESULT OnMouseWheel(TreeListData* d, WPARAM wParam) {
    const UINT keys = win::LOWORD(wParam);
    if ((keys & (win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON)) || d->editItem) return 0;
    // A usual notch of 120 gives 2 rows, 6 with Shift and 18 with Ctrl. Deltas below 60 give none,
    // and a positive delta scrolls up, hence the subtraction below.
    int rows = win::GET_WHEEL_DELTA_WPARAM(wParam) / 60;
    if (keys & win::MK_CONTROL) rows *= 9;
    else if (keys & win::MK_SHIFT) rows *= 3;
    ScrollToRow(d, d->topRow - rows);
    return 1;
}

}  // namespace treelist
