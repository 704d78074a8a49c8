// Items and cells: insert, delete, move, read and write, find, sort, values asked from the parent,
// the row list, the insert mark and own colours.
#include "treelist/TreeListData.h"

#include <algorithm>
#include <cwchar>

namespace treelist {
namespace {

// Keeps a tree of items in a table indexed by handle, with parent, child and sibling links stored
// as handles, and columns from 1 on in separate per-column tables. Inserts, deletes, moves and
// sorts edit the links first and then refresh the row list, where a shown item holds its 1-based
// row number and 0 means it is not shown. Texts, images and child flags marked as callbacks are
// asked from the parent window when needed. Such messages can run code that deletes items, so
// functions remember an item's serial and test it again afterwards. While sort comparisons run,
// the busy flag makes insert, delete and move refuse.
enum DeleteMode { kInner = 0, kMessage = 1, kChildrenOnly = 2 };
// Decides how the sort record is read: text sorting ignores it, the other two cast it to TVSORTCB
// or TVSORTEX.
enum SortKind { kSortText = 0, kSortCallback = 1, kSortEx = 2 };

// Both spellings of the root are accepted from callers; inside this code the root is parent 0, so
// callers of this test convert to 0.
bool IsRootHandle(HTREEITEM h) { return h == 0 || h == TVI_ROOT; }

// Case folding of the sort and find comparisons: Latin, Latin-1 and Cyrillic letters.
wchar_t FoldLower(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capital letters but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // This Cyrillic block lies 80 below its small letters, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Compares folded character values, not by the rules of a language. When one text is the start of
// the other, the shorter comes first, so "ab" sorts before "ABC".
int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t x = FoldLower(a[i]), y = FoldLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool Grow(TreeListData* d) {
    // Grows by half plus 64, so the capacity goes 0, 64, 160, 304. The fixed part lets an empty
    // list grow too.
    const std::uint32_t capacity = d->capacity + d->capacity / 2 + 64;
    // One slot more than the capacity, because handles run from 1 to capacity and slot 0 stays
    // empty as the "no item" handle.
    d->items.resize(capacity + 1, nullptr);
    d->rows.resize(capacity, 0);
    for (int column = 1; column < d->columnCount; ++column) d->cells[column - 1].resize(capacity + 1, nullptr);
    d->capacity = capacity;
    return true;
}

// Searches onward from the last handle given out and wraps to 1 after the capacity. A freed handle
// is therefore not handed out again at once, which gives stale handles time to fail instead of
// naming a new item. Returns 0 when no slot is free.
HTREEITEM FreeHandle(TreeListData* d) {
    std::uint32_t h = d->lastHandle;
    for (std::uint32_t step = 0; step < d->capacity; ++step) {
        h = h >= d->capacity ? 1 : h + 1;
        if (!d->items[h]) return h;
    }
    return 0;
}

// Returns a reference, so callers can assign the head of the list through it whether it lives in
// the parent item or in the list data. The parent must be 0 or a live handle.
HTREEITEM& FirstChildOf(TreeListData* d, HTREEITEM parent) {
    return parent ? d->items[parent]->firstChild : d->firstRoot;
}
HTREEITEM& LastChildOf(TreeListData* d, HTREEITEM parent) {
    return parent ? d->items[parent]->lastChild : d->lastRoot;
}

// Links h into its parent's children right after `after` (0: first).
void LinkAfter(TreeListData* d, HTREEITEM h, HTREEITEM after) {
    // item->parent must be set before the call, as it picks the child list that is changed.
    TreeListItem* item = d->items[h];
    HTREEITEM& first = FirstChildOf(d, item->parent);
    HTREEITEM& last = LastChildOf(d, item->parent);
    // Read before the links below are overwritten; afterwards the old successor could no longer be
    // found.
    const HTREEITEM next = after ? d->items[after]->nextSibling : first;
    item->prevSibling = after;
    item->nextSibling = next;
    if (after) d->items[after]->nextSibling = h; else first = h;
    if (next) d->items[next]->prevSibling = h; else last = h;
}

// Takes h out of its sibling list but leaves its parent and its own children alone, so a move can
// link it again with LinkAfter under the same parent.
void Unlink(TreeListData* d, HTREEITEM h) {
    TreeListItem* item = d->items[h];
    if (item->prevSibling) d->items[item->prevSibling]->nextSibling = item->nextSibling;
    else FirstChildOf(d, item->parent) = item->nextSibling;
    if (item->nextSibling) d->items[item->nextSibling]->prevSibling = item->prevSibling;
    else LastChildOf(d, item->parent) = item->prevSibling;
    item->prevSibling = item->nextSibling = 0;
}

int ChildCount(const TreeListData* d, HTREEITEM parent) {
    int n = 0;
    for (HTREEITEM c = parent ? d->items[parent]->firstChild : d->firstRoot; c; c = d->items[c]->nextSibling) ++n;
    return n;
}

// Returns 0 when the siblings end before the steps are used up, and h itself for zero steps.
HTREEITEM Advance(const TreeListData* d, HTREEITEM h, int steps) {
    while (steps-- > 0 && h) h = d->items[h]->nextSibling;
    return h;
}

std::wstring ItemTextForCompare(TreeListData* d, HTREEITEM h) { return CellText(d, h, 0); }

// The halving walk over the sibling list of sorted inserts; returns the sibling to insert
// after (0: first). compare < 0 puts the new item before the probe, 0 right before it.
template <typename Compare>
HTREEITEM SortedPosition(TreeListData* d, HTREEITEM parent, Compare compare) {
    // The siblings must already be in the order the comparison gives. The search covers the
    // `count` siblings from `start`: with 5 it probes the third, then goes on with the first 2 or
    // the last 2.
    HTREEITEM start = FirstChildOf(d, parent);
    HTREEITEM after = 0;
    int count = ChildCount(d, parent);
    // Comparisons can run the parent's code. The busy flag keeps it from inserting, deleting or
    // moving items while probe handles are in use.
    d->busy = true;
    const bool wasLocked = d->locked;
    // The lock is let go while outside code may run and is taken again below only if it was held
    // on entry.
    if (wasLocked) Unlock(d);
    while (count > 0 && start) {
        const int half = count / 2;
        const HTREEITEM probe = Advance(d, start, half);
        if (!probe) break;
        const int result = compare(probe);
        if (result == 0) {
            // An equal item goes in front of the probe; a probe with no previous sibling gives 0,
            // which means first place.
            after = d->items[probe]->prevSibling;
            break;
        }
        if (result < 0) {
            count = half;
        } else {
            after = probe;
            start = d->items[probe]->nextSibling;
            // The probe and the half before it drop out: 5 siblings with half 2 leave 5 - 2 - 1 =
            // 2.
            count = count - half - 1;
        }
    }
    if (wasLocked) Lock(d);
    d->busy = false;
    return after;
}

// Turns an insert position into the sibling to link after, where 0 means first. Sorted positions
// search by comparison, numbered ones count siblings, and a handle counts only if it is a child of
// this parent. Whatever matches none of these is appended at the end.
HTREEITEM PlaceAfter(TreeListData* d, HTREEITEM parent, HTREEITEM insertAfter, const TVINSERTSTRUCTW* ins,
                     const std::wstring& newText) {
    if (insertAfter == TVI_FIRST) return 0;
    if (insertAfter == TVI_SORT) {
        return SortedPosition(d, parent, [&](HTREEITEM probe) {
            return CompareNoCase(newText, ItemTextForCompare(d, probe));
        });
    }
    if (insertAfter == TVI_SORTCB) {
        // With TVI_SORTCB the item's handle field carries the comparison function, since a new
        // item has no handle yet.
        const auto compare = reinterpret_cast<PFNTVSORTINSERT>(ins->item.hItem);
        if (!compare) return LastChildOf(d, parent);
        return SortedPosition(d, parent, [&](HTREEITEM probe) {
            const std::wstring text = ItemTextForCompare(d, probe);
            return compare(d->window, probe, text.c_str(), newText.c_str(), d->items[probe]->lParam,
                           ins->item.lParam);
        });
    }
    if (insertAfter >= TVI_CHILDFIRST && insertAfter <= TVI_CHILDLAST) {
        // The low 20 bits hold the place: 0 is first, 3 puts the item after the third child by two
        // steps from the first. A number beyond the last child appends.
        const int n = static_cast<int>(insertAfter & 0xFFFFF);
        if (n == 0) return 0;
        const HTREEITEM nth = Advance(d, FirstChildOf(d, parent), n - 1);
        return nth ? nth : LastChildOf(d, parent);
    }
    const TreeListItem* sibling = Item(d, insertAfter);
    if (sibling && sibling->parent == parent) return insertAfter;
    return LastChildOf(d, parent);
}

// Clears the old answer first, so one of the cases holds at a time. A value of 1 shows the button
// at once; another non-zero value only lets the button appear when a first child is inserted; 0
// does neither.
void ApplyChildrenField(TreeListItem* item, int children) {
    item->callback &= ~CB_CHILDREN;
    item->flags &= ~(TF_HASCHILDREN | TF_HASBUTTON);
    if (children == I_CHILDRENCALLBACK) item->callback |= CB_CHILDREN;
    else if (children == 1) item->flags |= TF_HASBUTTON;
    else if (children != 0) item->flags |= TF_HASCHILDREN;
}

void StoreText(std::wstring& target, std::uint8_t& callback, const wchar_t* text) {
    // The marker is a special pointer value, not a string, so it must be recognised before
    // anything reads through it.
    if (text == LPSTR_TEXTCALLBACKW) {
        target.clear();
        callback |= CB_TEXT;
        return;
    }
    target.assign(text ? text : L"");   // a null text is empty text
    callback &= ~CB_TEXT;
}

// Rows are rebuilt from the earliest shown place an item change affects.
void RebuildAround(TreeListData* d, HTREEITEM prev, HTREEITEM parent) {
    // A shown previous sibling is the nearest start, as its own shown subtree is walked again
    // before the changed place. Without one the parent's row serves. If neither is shown under a
    // real parent, no visible row changes; at root level the whole list is rebuilt.
    const TreeListItem* p = Item(d, prev);
    if (p && p->row) return TreeListUpdateRows(d, prev);
    const TreeListItem* up = Item(d, parent);
    if (up && up->row) return TreeListUpdateRows(d, parent);
    if (!parent) TreeListUpdateRows(d, 0);
}

void FreeCells(TreeListData* d, HTREEITEM h) {
    for (int column = 1; column < d->columnCount; ++column) {
        auto& table = d->cells[column - 1];
        // A column's table may be shorter than the item table, so the handle is checked against
        // its size before the slot is touched.
        if (h < table.size()) {
            delete table[h];
            table[h] = nullptr;
        }
    }
}

// Handles are used again later, so a mark left behind would come to point at an unrelated new
// item. The caret is not handled here, because losing it must be reported and DeleteOne does that
// first.
void ForgetItemMarks(TreeListData* d, HTREEITEM h) {
    if (d->trackItem == h) d->trackItem = 0;
    if (d->insertMark == h) d->insertMark = 0;
    if (d->checkedItem == h) d->checkedItem = 0;
    if (d->focusItem == h) d->focusItem = 0;
    if (d->anchor == h) d->anchor = 0;
    if (d->tipItem == h) d->tipItem = 0;
    if (d->pressedItem == h) d->pressedItem = 0;
}

// Deletes the children first, then the item, telling the parent window about each one. Returns 0
// if the item is gone already, also when a message handler deleted it in the meantime. With kInner
// the row list is left as it is, and the caller must refresh it once at the end.
int DeleteOne(TreeListData* d, HTREEITEM h, int mode) {
    TreeListItem* item = Item(d, h);
    if (!item) return 0;
    // Taken before the first message goes out, as it is the only way to tell this item from a
    // later one with the same handle.
    const std::uint64_t serial = item->serial;
    while (item->firstChild) {
        DeleteOne(d, item->firstChild, kInner);
        if (!SameItem(d, h, serial)) return 0;
    }
    if (d->caretItem == h) {
        NMTREEVIEWW nm;
        // The record is filled while the item still exists and is still the caret.
        FillItemRecord(d, h, d->caretColumn, 0x801C, &nm.itemOld);
        nm.itemOld.state &= ~TVIS_SELECTED;
        // Cleared before sending, so that a handler asking for the caret no longer finds the item
        // that is going away.
        d->caretItem = 0;
        d->caretColumn = 0;
        TreeListSendNotify(d, &nm.hdr, TVN_SELCHANGEDW);
        if (!SameItem(d, h, serial)) return 0;
    }
    NMTREEVIEWW nm;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    nm.itemOld.hItem = h;
    nm.itemOld.state = item->state;
    nm.itemOld.lParam = item->lParam;
    TreeListSendNotify(d, &nm.hdr, TVN_DELETEITEMW);
    // Fetched again after the message; the test below decides whether the pointer may be used.
    item = Item(d, h);
    if (!SameItem(d, h, serial)) return 0;
    // Ending the edit can also run outside code, so the serial is tested once more after it.
    if (d->editItem == h) TreeListEndEdit(d, kEditDiscard);
    if (!SameItem(d, h, serial)) return 0;
    ForgetItemMarks(d, h);
    // Saved now, because Unlink resets the sibling links and the item itself is freed before
    // RebuildAround needs them.
    const HTREEITEM prev = item->prevSibling, parent = item->parent;
    // The row is redrawn while its number is still known.
    if (item->row) TreeListInvalidateRow(d, h);
    Unlink(d, h);
    if (TreeListItem* p = Item(d, parent); p && !p->firstChild) {
        // A parent that lost its last child has nothing to open, so its button goes.
        p->flags &= ~TF_HASBUTTON;
        TreeListInvalidateRow(d, parent);
    }
    FreeCells(d, h);
    if (item->state & TVIS_SELECTED) --d->selectedCount;
    // An empty slot is what FreeHandle looks for, so from here on the handle can be given out
    // again.
    d->items[h] = nullptr;
    delete item;
    --d->itemCount;
    // For inner deletes d->rows still names handles without an item until the outer caller
    // refreshes it.
    if (mode != kInner) RebuildAround(d, prev, parent);
    const int top = d->topRow;
    // Fewer rows may leave the top row past its limit; the scroll bar and window are touched only
    // if it really moved.
    ClampTopRow(d);
    if (top != d->topRow) {
        TreeListUpdateVScroll(d);
        TreeListInvalidateAll(d);
    }
    return 1;
}

}  // namespace

// Gives null for handle 0, for an empty slot and for a handle above the capacity, which must be
// caught before the table is read. Other functions rely on this to pass unchecked handles.
TreeListItem* Item(const TreeListData* d, HTREEITEM h) {
    if (h == 0 || h > d->capacity) return nullptr;
    return d->items[h];
}

// A live handle alone proves nothing, as its number may have been reused. If item 7 is deleted and
// a new one gets handle 7, the new one has another serial and the test fails.
bool SameItem(const TreeListData* d, HTREEITEM h, std::uint64_t serial) {
    const TreeListItem* item = Item(d, h);
    return item && item->serial == serial;
}

// Only looks; a cell that was not made yet gives null. Column 0 has no cell, since its values are
// in the item.
TreeListCell* Cell(const TreeListData* d, HTREEITEM h, int column) {
    if (column < 1 || column >= d->columnCount) return nullptr;
    const auto& table = d->cells[column - 1];
    return h < table.size() ? table[h] : nullptr;
}

// Cells are made on first use. Returns null only for a missing item or a column outside 1 to
// columnCount - 1, so callers that have checked both may use the result directly.
TreeListCell* MakeCell(TreeListData* d, HTREEITEM h, int column) {
    if (TreeListCell* cell = Cell(d, h, column)) return cell;
    TreeListItem* item = Item(d, h);
    if (!item || column < 1 || column >= d->columnCount) return nullptr;
    auto& table = d->cells[column - 1];
    // Brings a shorter column table up to the item table's size, so that every valid handle has a
    // slot.
    if (table.size() < d->capacity + 1) table.resize(d->capacity + 1, nullptr);
    auto* cell = new TreeListCell;
    // A new cell starts with the item's focus and bold bits and no others.
    cell->state = item->state & (TVIS_FOCUSED | TVIS_BOLD);
    table[h] = cell;
    return cell;
}

bool IsChecked(const TreeListData* d, UINT state) {
    if (d->exStyle & TLX_CHECKBIT) return state & TVIS_CHECKBIT;
    // The state image number sits in bits 12 to 15 and 2 means checked: 0x2000 >> 12 is 2, while
    // 0x1000 gives 1, unchecked.
    return ((state & TVIS_STATEIMAGEMASK) >> 12) == 2;
}

int MaxTopRow(const TreeListData* d) {
    // One more than a full page needs: 100 rows with 20 fitting give 81. A list shorter than the
    // page would go negative and is held at 0.
    return std::max(0, static_cast<int>(d->rowCount) - d->fullRows + 1);
}

void ClampTopRow(TreeListData* d) {
    d->topRow = std::clamp(d->topRow, 0, MaxTopRow(d));
    // With no rows and no full row fitting, MaxTopRow still gives 1, so the empty list is set
    // apart.
    if (d->rowCount == 0) d->topRow = 0;
}

// Resolves parent and place, gets a handle, fills the item, links it, and only then refreshes rows
// and selects. Returns 0 without adding anything if the list is busy or the parent is unknown.
HTREEITEM TreeListInsertItem(TreeListData* d, const TVINSERTSTRUCTW* ins) {
    if (d->busy || !ins) return 0;
    HTREEITEM parent = IsRootHandle(ins->hParent) ? 0 : ins->hParent;
    if (parent && !Item(d, parent)) return 0;
    HTREEITEM insertAfter = ins->hInsertAfter;
    // TVI_ROOT as the place overrides the parent: the item is appended at root level.
    if (insertAfter == TVI_ROOT) {
        parent = 0;
        insertAfter = TVI_LAST;
    }
    // For these two places the parent field names the neighbour, not the parent; the real parent
    // is taken from that neighbour.
    if (insertAfter == TVI_AFTER || insertAfter == TVI_BEFORE) {
        const TreeListItem* anchorItem = Item(d, parent);
        if (!anchorItem) return 0;
        const HTREEITEM anchorHandle = parent;
        parent = anchorItem->parent;
        insertAfter = insertAfter == TVI_AFTER ? anchorHandle : anchorItem->prevSibling;
        // The neighbour is the first child, so "after nothing" must be spelled TVI_FIRST; a plain
        // 0 would be no known sibling and append.
        if (!insertAfter) insertAfter = TVI_FIRST;
    }
    const TVITEMW& tv = ins->item;
    std::wstring newText;
    const bool textCallback = (tv.mask & TVIF_TEXT) && tv.pszText == LPSTR_TEXTCALLBACKW;
    if ((tv.mask & TVIF_TEXT) && !textCallback && tv.pszText) newText = tv.pszText;

    std::wstring sortText = newText;
    if (textCallback && insertAfter == TVI_SORT) {
        // The new item does not exist yet: its text cannot be asked for, it sorts as empty.
        sortText.clear();
    }
    const HTREEITEM after = PlaceAfter(d, parent, insertAfter, ins, sortText);
    // Sorted placing can run the parent's code, so both handles are checked again before they are
    // used.
    if (parent && !Item(d, parent)) return 0;
    if (after && !Item(d, after)) return 0;

    // Growing here ensures that FreeHandle finds a slot. Item pointers stay valid, as the table
    // holds pointers and only it is resized.
    if (d->itemCount + 1 > d->capacity && !Grow(d)) return 0;
    const HTREEITEM h = FreeHandle(d);
    if (!h) return 0;
    d->lastHandle = static_cast<std::uint32_t>(h);

    auto* item = new TreeListItem;
    item->serial = d->nextSerial++;
    item->userData.assign(d->userDataSize, 0);
    if (tv.mask & TVIF_STATE) item->state = tv.state & tv.stateMask;
    else if ((d->style & TVS_CHECKBOXES) && !(d->exStyle & TLX_CHECKBIT)) item->state = INDEXTOSTATEIMAGEMASK(1);
    const UINT wantSelected = item->state & TVIS_SELECTED;
    // Selection is held back and applied at the end through TreeListSelectItem, when the item is
    // linked and can be found by its handle.
    item->state &= ~TVIS_SELECTED;
    if (tv.mask & TVIF_PARAM) item->lParam = tv.lParam;
    if (tv.mask & TVIF_IMAGE) {
        item->image = tv.iImage;
        if (tv.iImage == I_IMAGECALLBACK) item->callback |= CB_IMAGE;
    }
    if (tv.mask & TVIF_SELECTEDIMAGE) {
        item->selectedImage = tv.iSelectedImage;
        if (tv.iSelectedImage == I_IMAGECALLBACK) item->callback |= CB_SELIMAGE;
    }
    if (tv.mask & TVIF_CHILDREN) ApplyChildrenField(item, tv.cChildren);
    else item->flags |= TF_HASCHILDREN;
    if (d->style & TVS_SINGLEEXPAND) item->state &= ~TVIS_EXPANDED;
    if (tv.mask & TVIF_TEXT) StoreText(item->text, item->callback, tv.pszText);
    if (d->checkedItem == 0 && IsChecked(d, item->state) && (d->style & TVS_CHECKBOXES)) d->checkedItem = h;

    item->parent = parent;
    bool parentHadChildren = false;
    bool parentCollapsed = false;
    if (TreeListItem* p = Item(d, parent)) {
        item->level = p->level + 1;
        parentHadChildren = p->firstChild != 0;
        parentCollapsed = !(p->state & TVIS_EXPANDED);
        // This is where that waiting flag turns into a visible button.
        if (p->flags & TF_HASCHILDREN) p->flags |= TF_HASBUTTON;
    }
    d->items[h] = item;
    LinkAfter(d, h, after);
    ++d->itemCount;

    // Under a collapsed parent that already had children nothing visible changes. A first child
    // still goes through, because the parent's button may have to appear.
    if (!(parentHadChildren && parentCollapsed)) {
        RebuildAround(d, item->prevSibling, parent);
        if (parent) TreeListInvalidateRow(d, parent);
    }
    if (wantSelected) TreeListSelectItem(d, h, 0, TVC_UNKNOWN);
    return h;
}

// The root handle empties the list, kChildrenOnly keeps the item and deletes what is below it, and
// other modes delete the item with its subtree. Returns 0 if there was nothing to delete.
int TreeListDeleteItem(TreeListData* d, HTREEITEM h, int mode) {
    if (d->busy) return 0;
    if (IsRootHandle(h)) {
        if (!d->firstRoot) return 0;
        while (d->firstRoot) {
            // Inner deletes skip the row refresh, which would otherwise be repeated for each root
            // item; the rows are reset once below.
            if (!DeleteOne(d, d->firstRoot, kInner)) break;
        }
        for (std::uint32_t r = 0; r < d->rowCount; ++r)
            if (TreeListItem* item = Item(d, d->rows[r])) item->row = 0;
        d->rowCount = 0;
        d->topRow = 0;
        TreeListUpdateVScroll(d);
        win::InvalidateRect(d->window, nullptr, TRUE);
        return 1;
    }
    TreeListItem* item = Item(d, h);
    if (!item) return 0;
    if (mode != kChildrenOnly) return DeleteOne(d, h, kMessage);
    if (!item->firstChild) return 0;
    const std::uint64_t serial = item->serial;
    // The item is tested on each turn, since a handler for a child's deletion may delete the item
    // itself.
    while (SameItem(d, h, serial) && d->items[h]->firstChild) {
        if (!DeleteOne(d, d->items[h]->firstChild, kInner)) break;
    }
    if (SameItem(d, h, serial) && d->items[h]->row) TreeListUpdateRows(d, h);
    return 1;
}

// Puts h before the given sibling, or at the end for 0. The subtree moves along, as only h's own
// sibling links change.
int TreeListMoveItemBefore(TreeListData* d, HTREEITEM h, HTREEITEM sibling) {
    if (d->busy) return 0;
    TreeListItem* item = Item(d, h);
    if (!item) return 0;
    if (sibling == h) return 1;
    TreeListItem* s = Item(d, sibling);
    if (sibling && (!s || s->parent != item->parent)) return 0;   // only among siblings
    // Already in the wanted place: this counts as success, and nothing is linked or redrawn.
    if (sibling ? item->nextSibling == sibling : item->nextSibling == 0) return 1;
    const HTREEITEM oldPrev = item->prevSibling;
    Unlink(d, h);
    const HTREEITEM after = sibling ? s->prevSibling : LastChildOf(d, item->parent);
    LinkAfter(d, h, after);
    // The earlier of the two places: whichever row comes first.
    const TreeListItem* a = Item(d, oldPrev);
    const TreeListItem* b = Item(d, item->prevSibling);
    HTREEITEM from = oldPrev;
    if (!a || (b && b->row && (!a->row || b->row < a->row))) from = item->prevSibling;
    if (!Item(d, from) || !Item(d, from)->row) from = 0;
    if (from) TreeListUpdateRows(d, from);
    else RebuildAround(d, 0, item->parent);
    return 1;
}

// Copies the fields named in the mask. Nothing is asked from the parent here: callback text reads
// as empty and a callback child count as -1.
int TreeListGetItem(TreeListData* d, TVITEMW* tv) {
    if (!tv) return 0;
    TreeListItem* item = Item(d, tv->hItem);
    if (!item) return 0;
    // With TVIF_CELL the child count field carries the column on the way in.
    const int column = (tv->mask & TVIF_CELL) ? tv->cChildren : 0;
    if (column < 0 || (column > 0 && column >= d->columnCount)) return 0;
    const std::wstring* text = &item->text;
    bool textCallback = item->callback & CB_TEXT;
    if (column > 0) {
        // Reading a column creates its cell, so the result is never null after the checks above.
        TreeListCell* cell = MakeCell(d, tv->hItem, column);
        if (tv->mask & TVIF_PARAM) tv->lParam = item->lParam;
        if (tv->mask & TVIF_IMAGE) tv->iImage = cell->image;
        // Bits that belong to the whole item are left out of a cell's state.
        if (tv->mask & TVIF_STATE) tv->state = cell->state & ~TVIS_ITEMBITS & tv->stateMask;
        text = &cell->text;
        textCallback = cell->callback & CB_TEXT;
    } else {
        const int children = (item->callback & CB_CHILDREN) ? -1 : (item->firstChild ? 1 : 0);
        // For column 0 the field that brought the column in is overwritten with the child count.
        if (tv->mask & TVIF_CELL) tv->cChildren = children;
        if (tv->mask & TVIF_PARAM) tv->lParam = item->lParam;
        if (tv->mask & TVIF_IMAGE) tv->iImage = item->image;
        if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = item->selectedImage;
        if (tv->mask & TVIF_CHILDREN) tv->cChildren = children;
        if (tv->mask & TVIF_STATE) tv->state = item->state & tv->stateMask;
    }
    if (tv->mask & TVIF_TEXT) {
        static wchar_t empty[1] = {0};
        if (tv->mask & TVIF_TEXTPTR) {
            // A text asked from the parent is handed out as empty text, never as the marker.
            tv->pszText = textCallback ? empty : const_cast<wchar_t*>(text->c_str());
            // The size includes the closing zero. The pointer leads into the item's own string, so
            // it holds only until that text changes or the item is deleted.
            tv->cchTextMax = static_cast<int>(textCallback ? 1 : text->size() + 1);
        } else if (tv->pszText && tv->cchTextMax > 0) {
            // One place is kept for the closing zero: "Hello" into a buffer of 4 gives "Hel".
            const std::size_t n = std::min<std::size_t>(text->size(), static_cast<std::size_t>(tv->cchTextMax - 1));
            std::wmemcpy(tv->pszText, text->data(), n);
            tv->pszText[n] = 0;
        }
    }
    return 1;
}

namespace {

// The state part of a set: returns false when an expansion was refused.
bool ApplyState(TreeListData* d, HTREEITEM h, int column, const TVITEMW* tv) {
    // For a column above 0 the cell must exist already; TreeListSetItem makes it before calling.
    TreeListItem* item = d->items[h];
    const std::uint64_t serial = item->serial;
    UINT mask = tv->stateMask;
    if (d->style & TVS_SINGLEEXPAND) mask &= ~TVIS_EXPANDED;
    // A state set on a cell is split: bits in TVIS_ITEMBITS go to the item, the rest stay in the
    // cell.
    const UINT itemMask = column > 0 ? (mask & TVIS_ITEMBITS) : mask;
    // Bits outside the mask keep their value: state 0x12 with mask 0x10 and new value 0 gives
    // 0x02.
    const UINT wanted = (item->state & ~itemMask) | (tv->state & itemMask);
    if (column > 0) {
        TreeListCell* cell = Cell(d, h, column);
        const UINT cellMask = mask & ~TVIS_ITEMBITS;
        const UINT newCell = (cell->state & ~cellMask) | (tv->state & cellMask);
        // Bold text measures differently, so the stored width no longer holds.
        if ((newCell ^ cell->state) & (TVIS_DROPHILITED | TVIS_BOLD)) cell->textWidth = 0;
        if (newCell != cell->state) TreeListInvalidateCell(d, h, column);
        cell->state = newCell;
    }
    const UINT changed = wanted ^ item->state;
    // Selection and expansion are kept apart, because they go through their own functions, which
    // may refuse or run outside code. The remaining bits are simply written.
    const UINT plain = changed & ~(TVIS_SELECTED | TVIS_EXPANDED);
    if (plain) {
        if (plain & (TVIS_DROPHILITED | TVIS_BOLD)) item->textWidth = 0;
        item->state = (item->state & ~plain) | (wanted & plain);
        if ((plain & TVIS_STATEIMAGEMASK) && column == 0) {
            if (IsChecked(d, item->state)) d->checkedItem = h;
            else if (d->checkedItem == h) d->checkedItem = 0;
        }
        TreeListInvalidateRow(d, h);
    }
    // Only a real change gets here, so with multiple selection a toggle can only mean deselecting.
    // With single selection, deselecting matters only for the caret item and clears the caret.
    if (changed & TVIS_SELECTED) {
        const int selColumn = (d->exStyle & TLX_CELLSELECT) ? column : 0;
        if (wanted & TVIS_SELECTED) TreeListSelectItem(d, h, selColumn, TVC_UNKNOWN);
        else if (d->exStyle & TLX_MULTISELECT) TreeListToggleSelect(d, h, TVC_UNKNOWN);
        else if (d->caretItem == h) TreeListSelectItem(d, 0, 0, TVC_UNKNOWN);
        // Selecting may have led to the item's deletion. That is no refused expansion, so the
        // result is still true.
        if (!SameItem(d, h, serial)) return true;
    }
    if (changed & TVIS_EXPANDED) {
        item = d->items[h];
        if (item->firstChild) {
            UINT action = (wanted & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE;
            if ((mask & TVIS_EXPANDPARTIAL) && (tv->state & TVIS_EXPANDPARTIAL)) action |= 0x80;
            return TreeListExpand(d, h, action) != ExpandResult::Refused;
        }
        // With no children there is nothing to open or close; flipping the bit is enough, as it is
        // known to differ.
        item->state ^= TVIS_EXPANDED;
    }
    return true;
}

}  // namespace

// Writes plain values first and the state last, since selecting or expanding can run code that
// deletes the item. A refused expansion returns 0, but the other fields stay written.
int TreeListSetItem(TreeListData* d, const TVITEMW* tv) {
    if (!tv) return 0;
    TreeListItem* item = Item(d, tv->hItem);
    if (!item) return 0;
    const HTREEITEM h = tv->hItem;
    const int column = (tv->mask & TVIF_CELL) ? tv->cChildren : 0;
    if (column < 0 || (column > 0 && column >= d->columnCount)) return 0;
    // The parameter belongs to the item, even when a cell is addressed.
    if (tv->mask & TVIF_PARAM) item->lParam = tv->lParam;
    if (column > 0) {
        TreeListCell* cell = MakeCell(d, h, column);
        if (tv->mask & TVIF_IMAGE) {
            cell->image = tv->iImage;
            if (tv->iImage == I_IMAGECALLBACK) cell->callback |= CB_IMAGE; else cell->callback &= ~CB_IMAGE;
        }
        if (tv->mask & TVIF_TEXT) {
            StoreText(cell->text, cell->callback, tv->pszText);
            cell->textWidth = 0;
        }
        if (tv->mask & (TVIF_IMAGE | TVIF_TEXT)) TreeListInvalidateCell(d, h, column);
    } else {
        if (tv->mask & TVIF_IMAGE) {
            item->image = tv->iImage;
            if (tv->iImage == I_IMAGECALLBACK) item->callback |= CB_IMAGE; else item->callback &= ~CB_IMAGE;
        }
        if (tv->mask & TVIF_SELECTEDIMAGE) {
            item->selectedImage = tv->iSelectedImage;
            if (tv->iSelectedImage == I_IMAGECALLBACK) item->callback |= CB_SELIMAGE;
            else item->callback &= ~CB_SELIMAGE;
        }
        if (tv->mask & TVIF_CHILDREN) {
            item->callback &= ~CB_CHILDREN;
            item->flags &= ~(TF_HASCHILDREN | TF_HASBUTTON);
            if (tv->cChildren == I_CHILDRENCALLBACK) item->callback |= CB_CHILDREN;
            else if (tv->cChildren == 1) item->flags |= TF_HASBUTTON;
            else {
                // Unlike on insert, 0 also sets this flag, so a child added later brings the
                // button back. Other values show it now if a child exists.
                item->flags |= TF_HASCHILDREN;
                if (tv->cChildren != 0 && item->firstChild) item->flags |= TF_HASBUTTON;
            }
        }
        if (tv->mask & TVIF_TEXT) {
            StoreText(item->text, item->callback, tv->pszText);
            item->textWidth = 0;
        }
        if (tv->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_TEXT)) TreeListInvalidateCell(d, h, 0);
    }
    if ((tv->mask & TVIF_STATE) && !ApplyState(d, h, column, tv)) return 0;
    return 1;
}

// Walks one sibling list and does not go down into children. The walk begins at the first child of
// start, at its next sibling, or at start itself, depending on the mask. An item must pass each
// test in the mask; the first that does is returned.
HTREEITEM TreeListFindItem(TreeListData* d, HTREEITEM start, const TVITEMW* p) {
    if (!p) return 0;
    HTREEITEM h = 0;
    if (p->mask & TVIF_FINDCHILDREN) {
        if (start == TVI_ROOT || start == 0) h = d->firstRoot;
        else if (const TreeListItem* w = Item(d, start)) h = w->firstChild;
    } else if (const TreeListItem* w = Item(d, start)) {
        h = (p->mask & TVIF_FINDNEXT) ? w->nextSibling : start;
    }
    // The handle field of the pattern carries the column whose text is compared.
    const int column = static_cast<int>(p->hItem);
    // Getting a text may run the parent's code, so the item is looked up again before its link is
    // followed.
    for (; h; h = Item(d, h) ? d->items[h]->nextSibling : 0) {
        const TreeListItem* item = Item(d, h);
        if (!item) return 0;
        if ((p->mask & TVIF_PARAM) && item->lParam != p->lParam) continue;
        // XOR marks the differing bits, and only those in the mask count.
        if ((p->mask & TVIF_STATE) && ((item->state ^ p->state) & p->stateMask)) continue;
        if (p->mask & TVIF_TEXT) {
            const std::wstring text = CellText(d, h, column);
            // A null text or the callback marker searches for empty text.
            const std::wstring_view wanted = p->pszText && p->pszText != LPSTR_TEXTCALLBACKW ? p->pszText : L"";
            const bool equal = (p->mask & TVIF_FINDNOCASE) ? CompareNoCase(text, wanted) == 0 : text == wanted;
            if (!equal) continue;
        }
        return h;
    }
    return 0;
}

namespace {

// Merge sort of the handle array: any comparator the parent supplies is safe.
template <typename Less>
void SortHandles(std::vector<HTREEITEM>& v, Less before) {
    std::vector<HTREEITEM> tmp(v.size());
    // Merges runs of 1, 2, 4 and so on; five handles take three passes. The index bounds do not
    // depend on the answers, so contradictory comparisons still end, just in some arbitrary order.
    // Equal items keep their order, since the right one is taken only if it is strictly before the
    // left.
    for (std::size_t width = 1; width < v.size(); width *= 2) {
        for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            std::size_t a = lo, b = mid, o = lo;
            while (a < mid && b < hi) tmp[o++] = before(v[b], v[a]) ? v[b++] : v[a++];
            while (a < mid) tmp[o++] = v[a++];
            while (b < hi) tmp[o++] = v[b++];
        }
        // Each pass has copied the leftover end of the array too, so the buffers can be swapped
        // whole.
        v.swap(tmp);
    }
}

int SortLevel(TreeListData* d, HTREEITEM parent, bool recurse, int kind, LPARAM record, bool outer) {
    HTREEITEM first = FirstChildOf(d, parent);
    if (!first) return 1;
    // Deeper levels are sorted first, each setting and clearing the busy flag itself, so this must
    // be done before the flag is set for this level.
    if (recurse) {
        for (HTREEITEM c = first; c; c = d->items[c]->nextSibling)
            if (d->items[c]->firstChild) SortLevel(d, c, true, kind, record, false);
    }
    if (!d->items[first]->nextSibling) return 1;
    std::vector<HTREEITEM> handles;
    // Sorting works on a copy of the handles, so the links stay intact while comparisons read the
    // tree.
    for (HTREEITEM c = first; c; c = d->items[c]->nextSibling) handles.push_back(c);

    d->busy = true;
    const bool wasLocked = d->locked;
    if (wasLocked) Unlock(d);
    if (kind == kSortText) {
        SortHandles(handles, [&](HTREEITEM a, HTREEITEM b) {
            // Two buffers are used so that the parent's answer for the second item cannot
            // overwrite the first.
            const std::wstring ta = CellText(d, a, 0, d->bufferA.data());   // copied before B is asked
            return CompareNoCase(ta, CellText(d, b, 0, d->bufferB.data())) < 0;
        });
    } else if (kind == kSortCallback) {
        const auto* cb = reinterpret_cast<const TVSORTCB*>(record);
        SortHandles(handles, [&](HTREEITEM a, HTREEITEM b) {
            return cb->lpfnCompare(d->items[a]->lParam, d->items[b]->lParam, cb->lParam) < 0;
        });
    } else {
        const auto* ex = reinterpret_cast<const TVSORTEX*>(record);
        SortHandles(handles, [&](HTREEITEM a, HTREEITEM b) {
            return ex->lpfnCompare(d->window, a, b, d->items[a]->lParam, d->items[b]->lParam, ex->lParam) < 0;
        });
    }
    if (wasLocked) Lock(d);
    d->busy = false;

    // Both ends are emptied before relinking. LinkAfter then finds no successor for the first
    // handle, and each next one is appended, so the old sibling links are overwritten one by one.
    FirstChildOf(d, parent) = 0;
    LastChildOf(d, parent) = 0;
    HTREEITEM after = 0;
    for (HTREEITEM h : handles) {
        LinkAfter(d, h, after);
        after = h;
    }
    // Inner levels leave the rows alone. The outermost refreshes them, and only if its children
    // are on display.
    if (outer) {
        const TreeListItem* p = Item(d, parent);
        if (!parent || (p->row && (p->state & TVIS_EXPANDED))) {
            TreeListUpdateRows(d, parent);
            if (d->style & TVS_SHOWSELALWAYS && d->caretItem) TreeListEnsureVisible(d, d->caretItem, d->caretColumn);
        }
    }
    return 1;
}

}  // namespace

int TreeListSortChildren(TreeListData* d, HTREEITEM parent, bool recurse, int kind, LPARAM record) {
    if (IsRootHandle(parent)) parent = 0;
    else if (!Item(d, parent)) return 0;
    if (kind != kSortText) {
        // The record is a pointer passed as a number; it and its function are checked here, as
        // SortLevel calls them without a test.
        if (!record) return 0;
        const bool hasCompare = kind == kSortCallback ? reinterpret_cast<const TVSORTCB*>(record)->lpfnCompare != nullptr
                                                      : reinterpret_cast<const TVSORTEX*>(record)->lpfnCompare != nullptr;
        if (!hasCompare) return 0;
    }
    return SortLevel(d, parent, recurse, kind, record, true);
}

// Asks the parent window for the wanted values with TVN_GETDISPINFOW and returns them without
// storing text or image. A given buffer must hold kParentTextCapacity characters. If the item is
// missing or goes away during the message, the default result is returned.
DispInfo TreeListGetDispInfo(TreeListData* d, HTREEITEM h, int column, UINT wanted, wchar_t* buffer) {
    DispInfo out;
    TreeListItem* item = Item(d, h);
    if (!item) return out;
    const std::uint64_t serial = item->serial;
    NMTVDISPINFOW nm;
    nm.item.mask = wanted | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    nm.item.hItem = h;
    nm.item.state = item->state;
    if (column > 0) {
        nm.item.mask |= TVIF_CELL;
        nm.item.cChildren = column;
        // A cell is described with the item-wide bits of its item and its own remaining bits.
        if (const TreeListCell* cell = Cell(d, h, column)) nm.item.state = (item->state & TVIS_ITEMBITS) | cell->state;
    }
    nm.item.stateMask = 0xFFFFFFFF;
    nm.item.lParam = item->lParam;
    nm.item.iImage = nm.item.iSelectedImage = -1;
    if (wanted & TVIF_TEXT) {
        if (!buffer) buffer = d->bufferA.data();
        buffer[0] = 0;
        buffer[kParentTextCapacity - 1] = 0;
        nm.item.pszText = buffer;
        // The parent is told one character less than there is, so the zero in the last place still
        // closes a text that fills the stated size.
        nm.item.cchTextMax = kParentTextCapacity - 1;
        if (column == 0) item->textWidth = 0;
    }
    // Remembered before the message, so the choice between normal and selected image fits the
    // state that was sent.
    const bool selected = item->state & TVIS_SELECTED;
    TreeListSendNotify(d, &nm.hdr, TVN_GETDISPINFOW);
    if (!SameItem(d, h, serial)) return out;
    if (wanted & TVIF_TEXT)
        out.text = nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACKW ? nm.item.pszText : L"";
    if ((wanted & TVIF_IMAGE) && !selected) out.image = nm.item.iImage;
    if ((wanted & TVIF_SELECTEDIMAGE) && selected) out.image = nm.item.iSelectedImage;
    if (wanted & TVIF_CHILDREN) {
        out.children = nm.item.cChildren;
        item->flags &= ~TF_HASBUTTON;
        // A count of 1 shows the button by itself; another non-zero answer needs an existing
        // child.
        if (nm.item.cChildren == 1 || (nm.item.cChildren != 0 && item->firstChild)) item->flags |= TF_HASBUTTON;
    }
    return out;
}

// Returns a copy, and asks the parent only when the text is marked as callback. An unknown item or
// a cell not made yet gives empty text.
std::wstring CellText(TreeListData* d, HTREEITEM h, int column, wchar_t* buffer) {
    const TreeListItem* item = Item(d, h);
    if (!item) return {};
    if (column == 0) {
        if (!(item->callback & CB_TEXT)) return item->text;
        return TreeListGetDispInfo(d, h, 0, TVIF_TEXT, buffer).text;
    }
    const TreeListCell* cell = Cell(d, h, column);
    if (!cell) return {};
    if (!(cell->callback & CB_TEXT)) return cell->text;
    return TreeListGetDispInfo(d, h, column, TVIF_TEXT, buffer).text;
}

// Rebuilds the row list from a shown item to the end, or from the top for 0. Rows above the start
// are kept, so nothing above it may have changed.
void TreeListUpdateRows(TreeListData* d, HTREEITEM from) {
    std::uint32_t row = 0;
    HTREEITEM h = d->firstRoot;
    if (const TreeListItem* start = Item(d, from); start && start->row) {
        // Row numbers count from 1 and the array from 0: an item on row 5 restarts at index 4.
        row = static_cast<std::uint32_t>(start->row - 1);
        h = from;
    }
    const std::uint32_t oldCount = d->rowCount;
    // Old numbers are cleared first, so items that are no longer shown end with row 0. The list
    // may still name deleted items, hence the lookup through Item.
    for (std::uint32_t r = row; r < d->rowCount; ++r)
        if (TreeListItem* item = Item(d, d->rows[r])) item->row = 0;
    if (d->rows.size() < d->capacity) d->rows.resize(d->capacity, 0);
    while (h) {
        TreeListItem* item = d->items[h];
        d->rows[row] = h;
        item->row = static_cast<int>(++row);
        // Goes down into an expanded item before its siblings; at the end of a level the walk
        // climbs until an ancestor has a next sibling, or ends at the root.
        if ((item->state & TVIS_EXPANDED) && item->firstChild) {
            h = item->firstChild;
            continue;
        }
        while (h && !d->items[h]->nextSibling) h = d->items[h]->parent;
        if (h) h = d->items[h]->nextSibling;
    }
    d->rowCount = row;
    if (d->rowCount == 0) {
        d->topRow = 0;
        win::InvalidateRect(d->window, nullptr, TRUE);
    } else {
        InvalidateFromRow(d, from ? static_cast<int>(Item(d, from)->row - 1) : 0);
    }
    if (oldCount != d->rowCount) TreeListUpdateVScroll(d);
}

namespace {

// The rows h's subtree shows now, in display order.
std::vector<HTREEITEM> ShownDescendants(const TreeListData* d, HTREEITEM h) {
    // The same walk as in TreeListUpdateRows, but bounded by h: climbing back to h ends it, so h's
    // own siblings are not reached. h itself is not in the result.
    std::vector<HTREEITEM> shown;
    if (!(d->items[h]->state & TVIS_EXPANDED)) return shown;
    HTREEITEM c = d->items[h]->firstChild;
    while (c) {
        shown.push_back(c);
        const TreeListItem* item = d->items[c];
        if ((item->state & TVIS_EXPANDED) && item->firstChild) {
            c = item->firstChild;
            continue;
        }
        while (c != h && !d->items[c]->nextSibling) c = d->items[c]->parent;
        c = c == h ? 0 : d->items[c]->nextSibling;
    }
    return shown;
}

}  // namespace

// Replaces only the rows below h and shifts the rest, for changes that stay within its subtree.
// Unlike TreeListUpdateRows it needs every listed row to name a live item.
void TreeListUpdateSubtreeRows(TreeListData* d, HTREEITEM h) {
    const TreeListItem* top = Item(d, h);
    if (!top || !top->row) return;
    // The rows after h that belong to its subtree are the deeper ones right below it.
    const std::uint32_t first = static_cast<std::uint32_t>(top->row);
    std::uint32_t oldEnd = first;
    while (oldEnd < d->rowCount && d->items[d->rows[oldEnd]]->level > top->level) d->items[d->rows[oldEnd++]]->row = 0;
    const std::vector<HTREEITEM> shown = ShownDescendants(d, h);
    const std::uint32_t oldCount = d->rowCount;
    // With h on row 3, 10 rows, 2 old rows below it and 4 new ones: oldEnd is 5, newCount is 10 -
    // 2 + 4 = 12, and the rest moves from index 5 to 7.
    const std::uint32_t newCount = oldCount - (oldEnd - first) + static_cast<std::uint32_t>(shown.size());
    if (d->rows.size() < newCount) d->rows.resize(newCount, 0);
    const auto rows = d->rows.begin();
    const std::uint32_t tail = first + static_cast<std::uint32_t>(shown.size());
    // Source and target overlap, so a shift to the right must copy from the back, and one to the
    // left from the front.
    if (tail > oldEnd) std::copy_backward(rows + oldEnd, rows + oldCount, rows + newCount);
    else if (tail < oldEnd) std::copy(rows + oldEnd, rows + oldCount, rows + tail);
    std::copy(shown.begin(), shown.end(), rows + first);
    d->rowCount = newCount;
    // Rows are kept in the items too: the shifted tail is renumbered, nothing else is walked.
    const std::uint32_t renumberEnd = tail == oldEnd ? tail : newCount;
    for (std::uint32_t r = first; r < renumberEnd; ++r) d->items[d->rows[r]]->row = static_cast<int>(r + 1);
    InvalidateFromRow(d, static_cast<int>(first) - 1);
    if (oldCount != newCount) TreeListUpdateVScroll(d);
}

// The mark is a real item with empty text in the insert colour, so moving it means deleting the
// old one and inserting another. Returns the mark's handle, or 0 on failure; for target 0 it
// returns the result of the delete.
HTREEITEM TreeListSetInsertMark(TreeListData* d, HTREEITEM target, bool before) {
    int result = 0;
    if (d->insertMark) {
        if (target == d->insertMark) return d->insertMark;   // a drag over the mark keeps it
        // Deleting the old mark sends messages that may remove the target, so its serial is kept
        // for the test after it.
        const std::uint64_t serial = target && Item(d, target) ? d->items[target]->serial : 0;
        result = TreeListDeleteItem(d, d->insertMark, kMessage);
        d->insertMark = 0;
        if (target && !SameItem(d, target, serial)) return 0;   // gone while the old mark went
    }
    if (!target) return static_cast<HTREEITEM>(result);
    const TreeListItem* t = Item(d, target);
    if (!t) return 0;
    TVINSERTSTRUCTW ins;
    ins.hParent = t->parent ? t->parent : TVI_ROOT;
    // Read after the old mark is gone, so the previous sibling cannot be that mark.
    ins.hInsertAfter = before ? (t->prevSibling ? t->prevSibling : TVI_FIRST) : target;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<wchar_t*>(L"");
    ins.item.iImage = ins.item.iSelectedImage = I_IMAGENONE;
    const HTREEITEM mark = TreeListInsertItem(d, &ins);
    if (!mark) return 0;
    // Column 0 exists even when no columns are defined, so the loop runs at least once.
    for (int column = 0; column < std::max(1, d->columnCount); ++column)
        TreeListSetCellColor(d, mark, column, d->colors[TVC_INSERT], false);
    d->insertMark = mark;
    return mark;
}

// The flag bit, not the stored value, tells whether a colour was set. A cell without its own
// colour gives TV_NOCOLOR and does not fall back to the item's.
COLORREF TreeListGetCellColor(TreeListData* d, HTREEITEM h, int column, bool text) {
    const TreeListItem* item = Item(d, h);
    if (!item) return TV_NOCOLOR;
    const std::uint8_t bit = text ? TF_TXTCOLOR : TF_BKCOLOR;
    if (column == 0) return (item->flags & bit) ? (text ? item->textColor : item->bkColor) : TV_NOCOLOR;
    const TreeListCell* cell = Cell(d, h, column);
    if (!cell || !(cell->flags & bit)) return TV_NOCOLOR;
    return text ? cell->textColor : cell->bkColor;
}

// Sets or, with TV_NOCOLOR, removes an own colour and returns the former one, so a caller can put
// it back later. TV_NOCOLOR is also the answer for an unknown item or column.
COLORREF TreeListSetCellColor(TreeListData* d, HTREEITEM h, int column, COLORREF color, bool text) {
    TreeListItem* item = Item(d, h);
    if (!item || column < 0 || (column > 0 && column >= d->columnCount)) return TV_NOCOLOR;
    std::uint8_t* flags = &item->flags;
    COLORREF* slot = text ? &item->textColor : &item->bkColor;
    if (column > 0) {
        TreeListCell* cell = MakeCell(d, h, column);
        flags = &cell->flags;
        slot = text ? &cell->textColor : &cell->bkColor;
    }
    const std::uint8_t bit = text ? TF_TXTCOLOR : TF_BKCOLOR;
    const COLORREF previous = (*flags & bit) ? *slot : TV_NOCOLOR;
    if (color == TV_NOCOLOR) *flags &= ~bit;
    else {
        *flags |= bit;
        *slot = color;
    }
    // An unchanged colour causes no redraw.
    if (previous != color) TreeListInvalidateCell(d, h, column);
    return previous;
}

}  // namespace treelist
