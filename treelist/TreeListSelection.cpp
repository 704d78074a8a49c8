// Caret, selection and focus mark, expanding and collapsing, hit testing and item rectangles,
// scrolling into view, hot tracking and check boxes. The geometry helpers here are the ones
// painting uses too, so that what is hit is what is drawn.
#include "treelist/TreeListData.h"

#include <algorithm>
#include <cstdlib>

namespace treelist {
namespace {

// Keeps the caret, focus, track and check marks in TreeListData and changes them only through the
// functions below, which address items by handle, with 0 for no item. A change of selection or
// expansion runs in a fixed order: fill a record, send the asking notification, stop if the answer
// is non-zero, check by serial that the handle still names the same item, change the state, then
// send the notification of the finished change. Handlers may delete items, so pointers are looked
// up again after a notification. An item's row is one-based, and 0 means that it has no row at
// present.
constexpr UINT kReplaceSelection = 0x8000;
// Makes the target the caret but leaves it unselected. Like kReplaceSelection, it is for
// TreeListSelectItem alone and is stripped before the flags reach the owner as the action.
constexpr UINT kDeselect = 0x4000;
constexpr UINT kRecordMask = 0x801C;

// Column 0 without TLX_ROWMARK needs only its own cell repainted; in the other cases the whole row
// is invalidated.
void RepaintSelection(TreeListData* d, HTREEITEM h, int column) {
    if ((d->exStyle & TLX_ROWMARK) || column != 0) TreeListInvalidateRow(d, h);
    else TreeListInvalidateCell(d, h, 0);
}

// Keeps selectedCount in step with the TVIS_SELECTED bits by counting only real changes. Code that
// flips the bit directly would make the count wrong, and TreeListSelectItem relies on it to decide
// whether there is anything to deselect.
void SetSelected(TreeListData* d, HTREEITEM h, bool on) {
    TreeListItem* item = Item(d, h);
    // The cast turns the masked bit into true or false; without it the bit's integer value would
    // be compared with 0 or 1. Since equal states return here, the xor below always moves the bit
    // to the wanted state.
    if (!item || static_cast<bool>(item->state & TVIS_SELECTED) == on) return;
    item->state ^= TVIS_SELECTED;
    if (on) ++d->selectedCount; else --d->selectedCount;
}

// Taken before a notification and given to SameItem afterwards, so that a handle reused for a new
// item is not taken for the old one. No item gives 0.
std::uint64_t SerialOf(const TreeListData* d, HTREEITEM h) {
    const TreeListItem* item = Item(d, h);
    return item ? item->serial : 0;
}

// The chain starts with h itself and ends with its root item; h = 0 gives an empty chain. The
// handles are indexed without a check, so h must be valid.
std::vector<HTREEITEM> Ancestors(const TreeListData* d, HTREEITEM h) {
    std::vector<HTREEITEM> chain;
    for (; h; h = d->items[h]->parent) chain.push_back(h);
    return chain;
}

// An item without children still counts as expandable when its child count comes from a callback
// or it shows a button, because the owner may add the children while it expands.
bool CanExpand(const TreeListItem* item) {
    return item->firstChild || (item->callback & CB_CHILDREN) || (item->flags & TF_HASBUTTON);
}

// Closes the old branch and opens the new one, leaving shared ancestors alone. With the old item
// at A>B>C and the new one at A>D, the chains are {C,B,A} and {D,A}; A is dropped from both, C and
// B are collapsed, and D is expanded. The owner's answer can suppress either half.
void SingleExpand(TreeListData* d, HTREEITEM newItem, HTREEITEM oldItem) {
    NMTREEVIEWW nm;
    FillItemRecord(d, newItem, 0, 0x1C, &nm.itemNew);
    FillItemRecord(d, oldItem, 0, 0x1C, &nm.itemOld);
    const LRESULT answer = TreeListSendNotify(d, &nm.hdr, TVN_SINGLEEXPAND);
    // The chains are built after the notification, and only for items that survived it, because
    // Ancestors does not check its handles.
    std::vector<HTREEITEM> newSide = Ancestors(d, Item(d, newItem) ? newItem : 0);
    std::vector<HTREEITEM> oldSide = Ancestors(d, Item(d, oldItem) ? oldItem : 0);
    while (!newSide.empty() && !oldSide.empty() && newSide.back() == oldSide.back()) {
        newSide.pop_back();
        oldSide.pop_back();
    }
    if (!(answer & TVNRET_SKIPOLD))
        for (HTREEITEM h : oldSide)
            if (TreeListItem* item = Item(d, h); item && (item->state & TVIS_EXPANDED)) TreeListExpand(d, h, TVE_COLLAPSE);
    if (!(answer & TVNRET_SKIPNEW))
        for (auto it = newSide.rbegin(); it != newSide.rend(); ++it)
            if (TreeListItem* item = Item(d, *it); item && !(item->state & TVIS_EXPANDED) && CanExpand(item))
                TreeListExpand(d, *it, TVE_EXPAND);
}

// Goes to the first child, else to the next sibling, else climbs until an ancestor has a next
// sibling. Climbing ends with 0 on reaching within, which confines the walk to that subtree;
// within = 0 walks on to the end of the tree. Expansion state plays no part, so collapsed items
// are visited too.
HTREEITEM NextDepthFirst(const TreeListData* d, HTREEITEM h, HTREEITEM within = 0) {
    const TreeListItem* item = Item(d, h);
    if (!item) return 0;
    if (item->firstChild) return item->firstChild;
    while (h && h != within) {
        if (d->items[h]->nextSibling) return d->items[h]->nextSibling;
        h = d->items[h]->parent;
    }
    return 0;
}

// The search starts after h, so a caller that cares about h itself must test it first.
HTREEITEM NextSelected(const TreeListData* d, HTREEITEM h, HTREEITEM within) {
    for (h = NextDepthFirst(d, h, within); h; h = NextDepthFirst(d, h, within))
        if (d->items[h]->state & TVIS_SELECTED) return h;
    return 0;
}

// Takes a zero-based row, while item->row is one-based. Rows outside the list give 0, so callers
// need no range check.
HTREEITEM RowItem(const TreeListData* d, int row) {
    return row >= 0 && row < static_cast<int>(d->rowCount) ? d->rows[row] : 0;
}

ExpandResult ExpandAndCheck(TreeListData* d, HTREEITEM h, UINT action) { return TreeListExpand(d, h, action); }

}  // namespace

bool HasButton(const TreeListItem* item) { return item->flags & TF_HASBUTTON; }

int ItemImageIndex(const TreeListItem* item) {
    return (item->state & TVIS_SELECTED) ? item->selectedImage : item->image;
}

bool ItemDrawsImage(const TreeListData* d, const TreeListItem* item) {
    return d->normalList && ItemImageIndex(item) != I_IMAGENONE;
}

// In check columns the image depends only on the check list, so a missing cell still draws one.
// Other columns need a stored cell, the second image list and an image index of at least -1.
bool CellDrawsImage(const TreeListData* d, const TreeListCell* cell, int column) {
    const int mode = d->columns[column].editMode;
    if (mode == TVAE_CHECK || mode == TVAE_CHECKED) return d->checkList != nullptr;
    return cell && d->secondList && cell->image >= -1;
}

// The hit test and the label rectangle both take the start of a cell's text from this width, so a
// change here moves both.
int ImageZoneWidth(const TreeListData* d, const TreeListCell* cell, int column) {
    const int mode = d->columns[column].editMode;
    if (mode == TVAE_CHECK || mode == TVAE_CHECKED) return d->checkWidth;
    return CellDrawsImage(d, cell, column) ? (d->secondDistinct ? d->secondWidth : d->imageWidth) : 0;
}

// With level 2, lines at the root, an indent of 19 and grid lines, this gives 3 * 19 + 1 = 58,
// before any scrolling is subtracted.
int TreeContentLeft(const TreeListData* d, const TreeListItem* item) {
    const int steps = item->level + (d->linesAtRoot ? 1 : 0);
    return steps * d->indent + ((d->exStyle & TLX_GRIDLINES) ? 1 : 0);
}

// With two or more columns, the tree column ends where the column at display position 1 begins.
// With no columns it covers the wider of the window and the content.
int TreeColumnRight(const TreeListData* d) {
    if (d->columnCount == 0) return std::max(d->clientWidth, d->contentWidth);
    if (d->columnCount == 1) return d->edges[1];
    return d->edges[d->order[1]];
}

// Caches the width in the item or cell, with 0 meaning not measured yet. Callback text is measured
// on every call, since the owner may return a different string each time.
int MeasuredTextWidth(TreeListData* d, HTREEITEM h, int column) {
    TreeListItem* item = Item(d, h);
    if (!item) return 0;
    if (column == 0) {
        if (item->textWidth == 0 || (item->callback & CB_TEXT)) {
            const bool bold = item->state & TVIS_BOLD;
            const std::wstring text = CellText(d, h, 0);
            // Fetching the text may involve the owner, so the pointer is looked up again before
            // the width is stored through it.
            item = Item(d, h);
            if (!item) return 0;
            item->textWidth = TextWidth(d, text, bold);
        }
        return item->textWidth;
    }
    TreeListCell* cell = Cell(d, h, column);
    if (!cell) return 0;
    if (cell->textWidth == 0 || (cell->callback & CB_TEXT)) {
        const bool bold = cell->state & TVIS_BOLD;
        const std::wstring text = CellText(d, h, column);
        cell = Cell(d, h, column);
        if (!cell) return 0;
        cell->textWidth = TextWidth(d, text, bold);
    }
    return cell->textWidth;
}

// Clears the record first, so a missing item leaves it all zero. State, parameter and column are
// filled whatever the mask says; only the text depends on it. The column travels in cChildren,
// which is therefore not a child count. pszText points into the item's own string and is valid
// only while that string is unchanged.
void FillItemRecord(const TreeListData* d, HTREEITEM h, int column, UINT mask, TVITEMW* tv) {
    *tv = TVITEMW();
    const TreeListItem* item = Item(d, h);
    if (!item) return;
    tv->mask = mask;
    tv->hItem = h;
    tv->state = item->state;
    // For a stored cell, the bits in TVIS_ITEMBITS still come from the item and the cell's state
    // is added to them.
    if (const TreeListCell* cell = Cell(d, h, column)) tv->state = (item->state & TVIS_ITEMBITS) | cell->state;
    tv->stateMask = 0xFFFFFFFF;
    tv->lParam = item->lParam;
    tv->cChildren = column;
    if (mask & TVIF_TEXT) {
        const std::wstring* text = &item->text;
        if (const TreeListCell* cell = Cell(d, h, column)) text = &cell->text;
        else if (column > 0) text = nullptr;
        static wchar_t empty[1] = {0};
        tv->pszText = text ? const_cast<wchar_t*>(text->c_str()) : empty;
        tv->cchTextMax = text ? static_cast<int>(text->size()) : 0;
    }
}

// Moves the caret to h, or clears it when h is 0. Returns 0 when the arguments are invalid or the
// owner refuses, 2 when the single-expand step has run, and 1 otherwise, including when nothing
// had to change.
int TreeListSelectItem(TreeListData* d, HTREEITEM h, int column, UINT flags) {
    if (column < 0 || (column > 0 && column >= d->columnCount)) return 0;
    if (h && !Item(d, h)) return 0;
    const bool multi = d->exStyle & TLX_MULTISELECT;
    // No notification is sent when the caret is already there, unless several items are selected
    // in multiselect mode, where the others may still have to be deselected.
    if (h == d->caretItem && column == d->caretColumn && (d->selectedCount <= 1 || !multi)) return 1;
    bool replace = true;
    if (multi) {
        // Deselects the other items one at a time, so the owner is asked about each and may keep
        // some selected. The old caret is left out, since TreeListToggleSelect rejects it; it
        // loses its mark further down. The loop ends early once a single selected item remains.
        if ((flags & kReplaceSelection) && d->selectedCount > 1) {
            for (HTREEITEM s = d->capacity; s >= 1 && d->selectedCount > 1; --s)
                if (s != d->caretItem && Item(d, s) && (d->items[s]->state & TVIS_SELECTED))
                    TreeListToggleSelect(d, s, flags & 0xFF);
        }
        // Without kReplaceSelection, a multiselect list leaves the old caret item selected and
        // only moves the caret.
        replace = flags & kReplaceSelection;
        if (!replace && d->caretItem) RepaintSelection(d, d->caretItem, d->caretColumn);
    } else {
        flags &= ~TVC_WASSELECTED;
    }
    // Read after the loop above, whose notifications may have deleted the caret item.
    const HTREEITEM oldItem = Item(d, d->caretItem) ? d->caretItem : 0;
    const int oldColumn = d->caretColumn;
    const std::uint64_t serial = SerialOf(d, h);
    NMTREEVIEWW nm;
    nm.action = flags & ~(kReplaceSelection | kDeselect);
    FillItemRecord(d, oldItem, oldColumn, kRecordMask, &nm.itemOld);
    FillItemRecord(d, h, column, kRecordMask, &nm.itemNew);
    if (TreeListSendNotify(d, &nm.hdr, TVN_SELCHANGINGW)) return 0;
    // The handler may have deleted the target or reused its handle; going on would select a
    // different item.
    if (h && !SameItem(d, h, serial)) return 0;

    // The old item loses its selection only when the caret moves to another item. A move between
    // two cells of one item falls to the else branch, which just repaints.
    if (replace && Item(d, oldItem) && oldItem != h) {
        SetSelected(d, oldItem, false);
        RepaintSelection(d, oldItem, oldColumn);
    } else if (Item(d, oldItem)) {
        RepaintSelection(d, oldItem, oldColumn);
    }
    if (h) {
        SetSelected(d, h, !(flags & kDeselect));
        // Creates the cell if it has none yet, so that the repaint and the records below find one
        // for the new caret column.
        if (column > 0) MakeCell(d, h, column);
        RepaintSelection(d, h, column);
    }
    d->caretItem = h;
    d->caretColumn = h ? column : 0;
    // Filled a second time so that the final notification reports the states after the change, not
    // those the owner was asked about.
    FillItemRecord(d, oldItem, oldColumn, kRecordMask, &nm.itemOld);
    FillItemRecord(d, h, column, kRecordMask, &nm.itemNew);
    TreeListSendNotify(d, &nm.hdr, TVN_SELCHANGEDW);

    if (d->style & TVS_SINGLEEXPAND) {
        SingleExpand(d, h, oldItem);
        return 2;
    }
    // The handler of the final notification may have deleted the caret item, hence the new lookup.
    if ((d->style & TVS_SHOWSELALWAYS) && Item(d, d->caretItem)) TreeListEnsureVisible(d, d->caretItem, d->caretColumn);
    return 1;
}

// Flips one item without moving the caret. The caret item itself is rejected with 0; its selection
// changes only through TreeListSelectItem. The owner is asked first, and itemOld stays empty
// because no other item is involved.
int TreeListToggleSelect(TreeListData* d, HTREEITEM h, UINT cause) {
    if (!Item(d, h) || h == d->caretItem) return 0;
    const std::uint64_t serial = SerialOf(d, h);
    NMTREEVIEWW nm;
    nm.action = cause;
    FillItemRecord(d, h, 0, kRecordMask, &nm.itemNew);
    if (TreeListSendNotify(d, &nm.hdr, TVN_SELCHANGINGW)) return 0;
    if (!SameItem(d, h, serial)) return 0;
    SetSelected(d, h, !(d->items[h]->state & TVIS_SELECTED));
    TreeListInvalidateRow(d, h);
    FillItemRecord(d, h, 0, kRecordMask, &nm.itemNew);
    TreeListSendNotify(d, &nm.hdr, TVN_SELCHANGEDW);
    return 1;
}

// A value of -1 for the item or the column stands for the current one, taken from the focus if it
// is set and from the caret otherwise. An item of 0 removes the focus mark and returns 1.
int TreeListSetFocusItem(TreeListData* d, HTREEITEM h, int column) {
    const HTREEITEM current = d->focusItem ? d->focusItem : d->caretItem;
    if (h == static_cast<HTREEITEM>(-1)) h = current;
    if (column == -1) column = d->focusItem ? d->focusColumn : d->caretColumn;
    if (h && !Item(d, h)) return 0;
    if (column < 0 || (column > 0 && column >= d->columnCount)) return 0;
    // Without multiselect there is no separate focus, so the request becomes an ordinary caret
    // move, with its notifications and the owner's right to refuse.
    if (!(d->exStyle & TLX_MULTISELECT))
        return TreeListSelectItem(d, h, (d->exStyle & TLX_CELLSELECT) ? column : 0, TVC_UNKNOWN) ? 1 : 0;
    // The mark sits on the item for column 0 and on the cell for the others, so both places are
    // cleared.
    if (TreeListItem* old = Item(d, d->focusItem)) {
        old->flags &= ~TF_FOCUSMARK;
        if (TreeListCell* cell = Cell(d, d->focusItem, d->focusColumn)) cell->flags &= ~TF_FOCUSMARK;
        TreeListInvalidateRow(d, d->focusItem);
    }
    d->focusItem = 0;
    d->focusColumn = 0;
    if (!h) return 1;
    if (column > 0) MakeCell(d, h, column)->flags |= TF_FOCUSMARK;
    else d->items[h]->flags |= TF_FOCUSMARK;
    d->focusItem = h;
    d->focusColumn = column;
    // Focusing an item that is already selected also makes it the caret. This happens without a
    // notification, as the selection itself does not change.
    if (d->items[h]->state & TVIS_SELECTED) {
        if (d->caretItem) RepaintSelection(d, d->caretItem, d->caretColumn);
        d->caretItem = h;
        d->caretColumn = column;
    }
    TreeListInvalidateRow(d, h);
    return 1;
}

// Starts at h itself and runs on through its following siblings; TVI_ROOT starts at the first root
// item. Bit 1 of the flags (value 2) deselects instead of selecting, and bit 0 (value 1) includes
// the items below.
int TreeListSelectChildren(TreeListData* d, HTREEITEM h, UINT flags) {
    if (!(d->exStyle & TLX_MULTISELECT)) return 0;
    if (h == TVI_ROOT) h = d->firstRoot;
    if (!Item(d, h)) return 0;
    const bool wantSelected = !(flags & 2);
    // Using the parent as the limit keeps the depth-first walk among h, its later siblings and
    // their subtrees.
    const HTREEITEM within = d->items[h]->parent;
    for (HTREEITEM c = h; c;) {
        const TreeListItem* item = Item(d, c);
        if (!item) break;
        // The caret item keeps its state in either direction.
        if (static_cast<bool>(item->state & TVIS_SELECTED) != wantSelected && c != d->caretItem)
            TreeListToggleSelect(d, c, TVC_UNKNOWN);
        // The toggle may have led the owner to delete c, and the walk cannot go on from a deleted
        // item.
        if (!Item(d, c)) break;
        if (flags & 1) c = NextDepthFirst(d, c, within);
        else c = d->items[c]->nextSibling;
        if (c == within) break;
    }
    return 1;
}

// Gone means that the item does not exist or was deleted by a handler, so callers must not touch h
// again without a lookup. Refused means that the owner said no and nothing was changed.
ExpandResult TreeListExpand(TreeListData* d, HTREEITEM h, UINT action) {
    TreeListItem* item = Item(d, h);
    if (!item) return ExpandResult::Gone;
    const std::uint64_t serial = item->serial;
    UINT what = action & 3;
    // Action 0 toggles. A partially expanded item counts as not yet open, so toggling it expands
    // it fully instead of collapsing it.
    if (what == 0) what = (!(item->state & TVIS_EXPANDED) || (item->state & TVIS_EXPANDPARTIAL)) ? TVE_EXPAND : TVE_COLLAPSE;
    const bool expand = what == TVE_EXPAND;
    NMTREEVIEWW nm;
    nm.action = what;
    FillItemRecord(d, h, 0, 0x1C, &nm.itemNew);
    if (TreeListSendNotify(d, &nm.hdr, TVN_ITEMEXPANDINGW)) return ExpandResult::Refused;
    if (!SameItem(d, h, serial)) return ExpandResult::Gone;
    item = d->items[h];
    const bool changed = static_cast<bool>(item->state & TVIS_EXPANDED) != expand;
    // Both bits are cleared before either is set, so a full expansion also removes an earlier
    // partial mark.
    item->state &= ~(TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
    if (expand) item->state |= TVIS_EXPANDED | ((action & 0x80) ? TVIS_EXPANDPARTIAL : 0);
    // An item without a row lies under a collapsed ancestor, so its children gain or lose no rows
    // now.
    if (changed && item->row) TreeListUpdateSubtreeRows(d, h);
    FillItemRecord(d, h, 0, 0x1C, &nm.itemNew);
    TreeListSendNotify(d, &nm.hdr, TVN_ITEMEXPANDEDW);
    if (!SameItem(d, h, serial)) return ExpandResult::Gone;
    // Set only after the notification, so at the first expansion the owner still sees this bit
    // clear in the record.
    if (expand) d->items[h]->state |= TVIS_EXPANDEDONCE;
    // A caret that has lost its row moves to the nearest ancestor that has one. With the caret on
    // C in A>B>C, collapsing A takes the rows of B and C, so the search passes B and selects A.
    if (TreeListItem* caret = Item(d, d->caretItem); caret && !caret->row) {
        HTREEITEM up = caret->parent;
        while (up && !d->items[up]->row) up = d->items[up]->parent;
        if (up) TreeListSelectItem(d, up, d->caretColumn, TVC_UNKNOWN);
    }
    // The rows stayed as they were, so repainting the tree cell is enough.
    if (!changed) TreeListInvalidateCell(d, h, 0);
    return ExpandResult::Done;
}

namespace {

// One level of TVM_EXPAND; returns the message result and the item last handled.
LRESULT ExpandStep(TreeListData* d, UINT code, HTREEITEM& h) {
    // The parent replaces h for the caller too, since h is a reference. A root item has no parent
    // to act on, which counts as success.
    if (code & TVE_ONLYPARENT) {
        const TreeListItem* item = Item(d, h);
        if (!item) return 0;
        if (!item->parent) return 1;
        h = item->parent;
    }
    for (;;) {
        TreeListItem* item = Item(d, h);
        if (!item) return 0;
        const UINT what = code & 0xF;
        if (what == TVE_COLLAPSE) {
            if (item->state & TVIS_EXPANDED) {
                if (ExpandAndCheck(d, h, TVE_COLLAPSE) == ExpandResult::Refused) return 0;
            } else {
                // An item that is already closed only loses its partial mark, and the owner is not
                // notified.
                item->state &= ~TVIS_EXPANDPARTIAL;
            }
            // The collapse may have deleted the item, hence the lookup. Clearing TVIS_EXPANDEDONCE
            // makes the next expansion count as a first one again.
            if ((code & TVE_COLLAPSERESET) && Item(d, h)) {
                d->items[h]->state &= ~TVIS_EXPANDEDONCE;
                TreeListDeleteItem(d, h, 2);
            }
        } else if (what == TVE_EXPAND) {
            const bool partial = code & TVE_EXPANDPARTIAL;
            if (!(item->state & TVIS_EXPANDED)) {
                if (ExpandAndCheck(d, h, TVE_EXPAND | (partial ? 0x80 : 0)) == ExpandResult::Refused) return 0;
            } else if (partial) {
                // An open item is expanded partially again, with new notifications, unless
                // TVE_NOREPARTIAL is given or it is already both partial and once expanded.
                const bool both = (item->state & TVIS_EXPANDEDONCE) && (item->state & TVIS_EXPANDPARTIAL);
                if (!(code & TVE_NOREPARTIAL) && !both &&
                    ExpandAndCheck(d, h, TVE_EXPAND | 0x80) == ExpandResult::Refused)
                    return 0;
            } else if (item->state & TVIS_EXPANDPARTIAL) {
                // Turns a partial expansion into a full one; a fully open item is left alone
                // without a notification.
                if (ExpandAndCheck(d, h, TVE_EXPAND) == ExpandResult::Refused) return 0;
            }
        } else if (what == TVE_TOGGLE) {
            // Returns at once, so TVE_ALLPARENTS has no effect on a toggle.
            return ExpandAndCheck(d, h, 0) == ExpandResult::Refused ? 0 : 1;
        } else {
            return 0;
        }
        // Repeats the same action on one ancestor after another up to the root. A refusal on the
        // way ends the climb with 0, but the levels already handled stay changed.
        if (!(code & TVE_ALLPARENTS)) return 1;
        const TreeListItem* after = Item(d, h);
        if (!after || !after->parent) return 1;
        h = after->parent;
    }
}

}  // namespace

// The subtree walk starts at the item the first step ended on, which is the parent with
// TVE_ONLYPARENT and the topmost ancestor with TVE_ALLPARENTS. The result is that of the first
// step; refusals further down do not alter it.
LRESULT OnExpandMessage(TreeListData* d, UINT code, HTREEITEM h) {
    HTREEITEM last = h;
    const LRESULT result = ExpandStep(d, code, last);
    if (!(code & TVE_ALLCHILDREN) || !Item(d, last)) return result;
    // The subtree with an explicit stack, in the order a message per child would take.
    const UINT childCode = code & ~(TVE_ONLYPARENT | TVE_ALLPARENTS | TVE_ALLCHILDREN | 0x8u);
    std::vector<HTREEITEM> stack;
    // Pushed in reverse, so the first child is popped first. The sibling links are read before any
    // notification for these children can change them.
    auto pushChildren = [&](HTREEITEM parent) {
        std::vector<HTREEITEM> children;
        if (const TreeListItem* p = Item(d, parent))
            for (HTREEITEM c = p->firstChild; c; c = d->items[c]->nextSibling) children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    };
    pushChildren(last);
    while (!stack.empty()) {
        HTREEITEM c = stack.back();
        stack.pop_back();
        // A handle may have waited on the stack while handlers deleted its item.
        if (!Item(d, c)) continue;
        ExpandStep(d, childCode, c);
        // Read after the step, so children the owner adds during the expansion are visited as
        // well. The step leaves c unchanged because childCode has no parent flags.
        pushChildren(c);
    }
    return result;
}

// Takes a point in client coordinates and narrows it from window to row, column and part of the
// cell. Points outside the data area or below the last row give 0, with only the flags to tell
// why. For columns after the tree column, the top byte of the flags holds the column.
HTREEITEM TreeListHitTest(TreeListData* d, win::POINT pt, UINT* flags) {
    *flags = 0;
    if (pt.x < 0 || pt.x >= d->clientWidth) {
        *flags = pt.x < 0 ? TVHT_TOLEFT : TVHT_TORIGHT;
        return 0;
    }
    const int y = pt.y - d->headerHeight;
    if (y < 0 || y >= d->dataHeight) {
        *flags = y < 0 ? TVHT_ABOVE : TVHT_BELOW;
        return 0;
    }
    // With a header of 25, rows of 20 and topRow 3, a point at y = 70 gives 45 / 20 + 3 = row 5.
    const int row = y / d->itemHeight + d->topRow;
    const HTREEITEM h = RowItem(d, row);
    TreeListItem* item = Item(d, h);
    if (!item) {
        *flags = TVHT_NOWHERE;
        return 0;
    }
    const int x = pt.x + d->scrollX;
    if (x < TreeColumnRight(d)) {
        // Measures from the start of the item's own indent step. At level 1 with an indent of 19,
        // that step covers x = 19 to 37 with lines at the root and 0 to 18 without. A root item
        // without root lines has no such step, as xi is then at least 19.
        int xi = x + (d->linesAtRoot ? 0 : d->indent) - item->level * d->indent;
        if (xi < d->indent) {
            // Distance from the vertical middle of the row; the button reacts in a square of 14
            // pixels, from -6 to 7.
            const int middle = y - (row - d->topRow) * d->itemHeight - d->itemHeight / 2;
            const bool onButton = (d->style & TVS_HASBUTTONS) && HasButton(item) && xi >= d->buttonCentre - 6 &&
                                  xi <= d->buttonCentre + 7 && middle >= -6 && middle <= 7;
            *flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
            return h;
        }
        // From here each zone subtracts its width once passed, so the next test starts at 0. The
        // order of state icon, image and text must match the order in TreeListGetItemRect.
        xi -= d->indent + ((d->exStyle & TLX_GRIDLINES) ? 1 : 0);
        if (d->stateList) {
            if (xi < d->stateWidth) {
                *flags = TVHT_ONITEMSTATEICON;
                return h;
            }
            xi -= d->stateWidth;
        }
        if (ItemDrawsImage(d, item)) {
            const int width = d->imageWidth + ((d->exStyle & TLX_GRIDLINES) ? 1 : 0);
            if (xi < width) {
                *flags = TVHT_ONITEMICON;
                return h;
            }
            xi -= width;
        }
        // The label reaches 5 pixels past the text. An item with no measured width counts as label
        // throughout, so empty text can still be hit.
        const int textWidth = MeasuredTextWidth(d, h, 0);
        *flags = (textWidth > 0 && xi >= textWidth + 5) ? TVHT_ONITEMRIGHT : TVHT_ONITEMLABEL;
        return h;
    }
    const int column = ColumnAt(d, x);
    if (column < 0) {
        *flags = TVHT_ONRIGHTSPACE;
        return h;
    }
    const TreeListCell* cell = Cell(d, h, column);
    const int xc = x - d->edges[column];
    const int zone = ImageZoneWidth(d, cell, column);
    const UINT base = static_cast<UINT>(column) << 24;
    if (xc < zone) {
        *flags = base | TVHT_ONSUBICON;
        return h;
    }
    *flags = base | TVHT_ONSUBLABEL;
    // In a cell without text the whole remaining width stays a label hit.
    if (cell && !CellText(d, h, column).empty()) {
        const int textWidth = MeasuredTextWidth(d, h, column);
        const int width = ColumnRightEdge(d, column) - d->edges[column];
        bool outside = false;
        switch (d->columns[column].align) {
        // For centred text the middle of the area after the image counts. With width 100, zone 20
        // and text 30 wide, that is 60, and hits from 42 to 78 are on the label.
        case 1: outside = std::abs(xc - (zone + (width - zone) / 2)) > textWidth / 2 + 3; break;
        case 2: outside = width - xc > textWidth + 5; break;
        default: outside = xc - zone >= textWidth + 5; break;
        }
        if (outside) *flags = base | TVHT_ONSUBITEM;
    }
    return h;
}

// Succeeds only for rows on the current page, including one cut off at the bottom; otherwise the
// rectangle is zeroed and the result is FALSE. The low byte of the code selects the kind, and the
// top byte the column for cell kinds.
BOOL TreeListGetItemRect(TreeListData* d, HTREEITEM h, UINT code, win::RECT* rect) {
    TreeListItem* item = Item(d, h);
    const int row = item ? item->row - 1 : -1;
    if (!item || row < d->topRow || row >= d->topRow + d->pageRows) {
        *rect = win::RECT();
        return FALSE;
    }
    rect->top = d->headerHeight + (row - d->topRow) * d->itemHeight;
    rect->bottom = rect->top + d->itemHeight;
    const UINT kind = code & 0xFF;
    int column = 0;
    if (kind == TVIR_CELL || kind == TVIR_CELLLABEL) {
        column = static_cast<int>(code >> 24);
        if (column >= d->columnCount) column = 0;
        rect->left = (d->columnCount ? d->edges[column] : 0) - d->scrollX;
        rect->right = (column == 0 ? TreeColumnRight(d) : ColumnRightEdge(d, column)) - d->scrollX;
    } else {
        rect->left = -d->scrollX;
        rect->right = d->clientWidth;
    }
    // Bit 0 asks for the label only, so the left edge moves past indent, state icon and image, or
    // past the cell's image zone.
    if (code & 1) {
        if (column > 0) {
            rect->left += ImageZoneWidth(d, Cell(d, h, column), column);
        } else {
            int left = TreeContentLeft(d, item) - ((d->exStyle & TLX_GRIDLINES) ? 1 : 0);
            if (d->stateList) left += d->stateWidth;
            if (!(d->style & TVS_HASLINES)) left -= 1;
            if (d->exStyle & TLX_GRIDLINES) left += 1;
            if (ItemDrawsImage(d, item)) left += d->imageWidth + ((d->exStyle & TLX_GRIDLINES) ? 1 : 0);
            rect->left = left - d->scrollX + (kind == TVIR_CELLLABEL || kind == TVIR_CELL ? 0 : 0);
        }
        // In a column narrower than its images the rectangle becomes empty instead of turning
        // inside out.
        rect->left = std::min(rect->left, rect->right);
    }
    return TRUE;
}

// Returns -1 without an item, 1 if the item already had a row, and 0 if ancestors had to be
// expanded, whether or not that succeeded. Column -2 puts the item at the top of the view;
// negative columns skip horizontal scrolling.
int TreeListEnsureVisible(TreeListData* d, HTREEITEM h, int column) {
    TreeListItem* item = Item(d, h);
    if (!item) return -1;
    int result = 1;
    const std::uint64_t serial = item->serial;
    if (!item->row) {
        result = 0;
        // Collected before the first expansion, because handlers may change the parent links. The
        // innermost ancestor opens first, so the rows appear once the outermost one opens.
        std::vector<HTREEITEM> collapsed;
        for (HTREEITEM up = item->parent; up; up = d->items[up]->parent)
            if (!(d->items[up]->state & TVIS_EXPANDED)) collapsed.push_back(up);
        for (HTREEITEM up : collapsed) {
            if (!Item(d, up)) return 0;
            if (TreeListExpand(d, up, TVE_EXPAND) != ExpandResult::Done) return 0;
        }
        if (!SameItem(d, h, serial) || !d->items[h]->row) return 0;
        item = d->items[h];
    }
    const int row = item->row - 1;
    int top = d->topRow;
    // Scrolls by the least amount needed. With top 10 and 5 full rows, row 17 gives 17 - 5 + 1 =
    // 13, so it becomes the last full row.
    if (row < top || column == -2) top = row;
    else if (row >= top + d->fullRows) top = row - d->fullRows + 1;
    top = std::clamp(top, 0, MaxTopRow(d));
    if (top != d->topRow) ScrollToRow(d, top);
    if (column >= 0 && column < d->columnCount) {
        const int left = d->edges[column];
        const int right = column == 0 ? TreeColumnRight(d) : ColumnRightEdge(d, column);
        int scroll = d->scrollX;
        // The left edge is tested last and wins. For a column from 100 to 500 in a window 300
        // wide, the first test gives 200 and the second takes it back to 100, showing the column's
        // start.
        if (right - scroll > d->clientWidth) scroll = right - d->clientWidth;
        if (left < scroll) scroll = left;
        // Lets the end of the last column scroll in as far as the middle of the window, but no
        // further.
        const int limit = std::max(0, d->edges[d->columnCount] - d->clientWidth / 2);
        scroll = std::clamp(scroll, 0, limit);
        if (scroll != d->scrollX) {
            d->scrollX = scroll;
            TreeListUpdateHScroll(d);
            TreeListInvalidateAll(d);
            MoveHeader(d);
        }
    }
    return result;
}

// Moves the hot-tracking mark, of which there is at most one. An invalid target removes it and
// returns 0. Without TLX_CELLSELECT the mark belongs to the item as a whole, so the column becomes
// 0.
int TreeListSetTrackItem(TreeListData* d, HTREEITEM h, int column) {
    if (!(d->exStyle & TLX_CELLSELECT)) column = 0;
    auto clear = [&] {
        if (TreeListItem* old = Item(d, d->trackItem)) {
            old->flags &= ~TF_TRACKED;
            if (TreeListCell* cell = Cell(d, d->trackItem, d->trackColumn)) cell->flags &= ~TF_TRACKED;
            TreeListInvalidateCell(d, d->trackItem, d->trackColumn);
        }
        d->trackItem = 0;
        d->trackColumn = 0;
    };
    if (!Item(d, h) || column < 0 || (column > 0 && column >= d->columnCount)) {
        clear();
        return 0;
    }
    // Leaves early when nothing changed, which avoids a repaint on every mouse move within one
    // cell.
    if (h == d->trackItem && column == d->trackColumn) return 1;
    clear();
    if (column > 0) MakeCell(d, h, column)->flags |= TF_TRACKED;
    else d->items[h]->flags |= TF_TRACKED;
    d->trackItem = h;
    d->trackColumn = column;
    TreeListInvalidateCell(d, h, column);
    return 1;
}

// Changes the check first and notifies afterwards, so the owner cannot refuse. In single-check
// mode the item that loses its check is reported in itemOld, and the point is passed on in ptDrag.
void TreeListToggleCheck(TreeListData* d, HTREEITEM h, win::POINT pt) {
    TreeListItem* item = Item(d, h);
    if (!item) return;
    const bool single = d->exStyle & TLX_SINGLECHECK;
    HTREEITEM previous = 0;
    if (single) {
        if (d->checkedItem == h && IsChecked(d, item->state)) return;   // cannot be unchecked by the user
        if (TreeListItem* other = Item(d, d->checkedItem); other && d->checkedItem != h) {
            previous = d->checkedItem;
            other->state = (other->state & ~TVIS_STATEIMAGEMASK) |
                           ((d->exStyle & TLX_CHECKBIT) ? 0 : INDEXTOSTATEIMAGEMASK(1));
            TreeListInvalidateCell(d, previous, 0);
        }
    }
    if (d->exStyle & TLX_CHECKBIT) item->state ^= TVIS_CHECKBIT;
    else {
        // The present check bit picks the next state image: 2 if it is set, 1 if it is clear.
        const UINT image = (item->state & TVIS_CHECKBIT) ? 2 : 1;
        item->state = (item->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(image);
    }
    // Stored in both modes, but only single-check mode reads it here, to find the item to uncheck
    // next time.
    d->checkedItem = h;
    TreeListInvalidateCell(d, h, 0);
    NMTREEVIEWW nm;
    nm.action = TVCHECK_ACTION;
    FillItemRecord(d, h, 0, 0x1D, &nm.itemNew);
    if (previous) FillItemRecord(d, previous, 0, 0x1D, &nm.itemOld);
    nm.ptDrag = pt;
    TreeListSendNotify(d, &nm.hdr, TVN_CHECKCHANGED);
}

// Returns -1 without an item, 0 without a row, 1 when outside the view, 2 when the row is cut off
// at the bottom, 3 when the column is cut off at a side, and 4 when fully visible. An invalid
// column limits the answer to the row.
int GetItemVisibility(TreeListData* d, HTREEITEM h, int column) {
    const TreeListItem* item = Item(d, h);
    if (!item) return -1;
    if (!item->row) return 0;
    const int row = item->row - 1;
    if (row < d->topRow || row >= d->topRow + d->pageRows) return 1;
    if (row >= d->topRow + d->fullRows) return 2;
    if (column < 0 || column >= d->columnCount) return 4;
    const int left = d->edges[column] - d->scrollX;
    const int right = (column == 0 ? TreeColumnRight(d) : ColumnRightEdge(d, column)) - d->scrollX;
    if (right <= 0 || left >= d->clientWidth) return 1;
    if (left < 0 || right > d->clientWidth) return 3;
    return 4;
}

HTREEITEM GetNextItem(TreeListData* d, UINT code, HTREEITEM h) {
    const TreeListItem* item = (h == TVI_ROOT) ? nullptr : Item(d, h);
    switch (code) {
    case TVGN_ROOT: return d->firstRoot;
    case TVGN_NEXT: return item ? item->nextSibling : 0;
    case TVGN_PREVIOUS: return item ? item->prevSibling : 0;
    case TVGN_PARENT: return item ? item->parent : 0;
    case TVGN_CHILD: return h == TVI_ROOT || h == 0 ? d->firstRoot : (item ? item->firstChild : 0);
    case TVGN_LASTCHILD: return h == TVI_ROOT || h == 0 ? d->lastRoot : (item ? item->lastChild : 0);
    case TVGN_FIRSTVISIBLE: return RowItem(d, d->topRow);
    case TVGN_NEXTVISIBLE:
        if (!item || !item->row || item->row >= d->topRow + d->fullRows) return 0;
        // The one-based row of this item equals the zero-based row of the next. For item->row = 5
        // the next is RowItem(5), and the previous below is RowItem(3).
        return RowItem(d, item->row);
    case TVGN_PREVIOUSVISIBLE:
        if (!item || !item->row || item->row - 2 < d->topRow) return 0;
        return RowItem(d, item->row - 2);
    case TVGN_DROPHILITE: return d->trackItem;
    case TVGN_CARET: return d->caretItem;
    case TVGN_LASTVISIBLE: return RowItem(d, static_cast<int>(d->rowCount) - 1);
    case TVGN_NEXTSELECTED:
        if (h == TVI_ROOT || h == 0) {
            // The first root item is tested here because NextSelected never reports its starting
            // item.
            if (const TreeListItem* first = Item(d, d->firstRoot); first && (first->state & TVIS_SELECTED)) return d->firstRoot;
            return NextSelected(d, d->firstRoot, 0);
        }
        return item ? NextSelected(d, h, 0) : 0;
    // The column codes return a plain number in the handle type, so 0 means column 0 and not a
    // missing item.
    case TVGN_TRACKCOLUMN: return static_cast<HTREEITEM>(d->trackColumn);
    case TVGN_CARETCOLUMN: return static_cast<HTREEITEM>(d->caretColumn);
    case TVGN_FOCUS: return d->focusItem ? d->focusItem : d->caretItem;
    case TVGN_FOCUSCOLUMN: return static_cast<HTREEITEM>(d->focusItem ? d->focusColumn : d->caretColumn);
    case TVGN_NEXTSELECTEDCHILD:
        if (h == TVI_ROOT || h == 0) return GetNextItem(d, TVGN_NEXTSELECTED, TVI_ROOT);
        // Passing h as the limit too keeps the search inside its own subtree.
        return item ? NextSelected(d, h, h) : 0;
    case TVGN_NEXTITEM:
        if (h == TVI_ROOT || h == 0) return d->firstRoot;
        return item ? NextDepthFirst(d, h) : 0;
    default: return 0;
    }
}

}  // namespace treelist
