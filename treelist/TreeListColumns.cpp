// Columns: insert and delete, fixed and proportional widths and their sharing of the client
// width, the edges, the display order, locking and marking, and the header's notifications.
#include "treelist/TreeListData.h"

#include "treelist/TreeListHeader.h"

#include <algorithm>
#include <cstdlib>

namespace treelist {

namespace {

constexpr int kHeaderHeight = 17;   // the height of a horizontal scroll bar

}  // namespace

// With TLX_NOHEADER the header window is still created, at height 0, because column texts, widths
// and order are kept in it.
int HeaderHeight(const TreeListData* d) { return (d->exStyle & TLX_NOHEADER) ? 0 : kHeaderHeight; }

namespace {

// Remembered for a column locked at width 0. A savedWidth of 0 means "not locked", so a locked
// column needs some other number.
constexpr int kLockedDefaultWidth = 100;

// Rebuilds position and next from the display order; call it after each change to order or
// columnCount. The order {0, 2, 1} links column 0 to 2, 2 to 1 and 1 to 3, where 3 is the column
// count and the slot in edges for the right end of the last column.
void RefreshNextLinks(TreeListData* d) {
    for (int p = 0; p < d->columnCount; ++p) {
        TreeListColumn& c = d->columns[d->order[p]];
        c.position = p;
        c.next = p + 1 < d->columnCount ? d->order[p + 1] : d->columnCount;
    }
}

// A weight of 0 marks a fixed column. The sums use width and not headerWidth, so a proportional
// column held up by its minimum counts with its smaller share.
void RecomputeTotals(TreeListData* d) {
    d->weightTotal = d->propWidth = d->fixedWidth = d->propCount = 0;
    for (int i = 0; i < d->columnCount; ++i) {
        const TreeListColumn& c = d->columns[i];
        if (c.weight) {
            d->weightTotal += c.weight;
            d->propWidth += c.width;
            ++d->propCount;
        } else {
            d->fixedWidth += c.width;
        }
    }
}

// Reads left from edges, so callers that have moved columns update the edges first.
void NotifyColumnChanged(TreeListData* d, int column) {
    if (!(d->exStyle & TLX_COLUMNNOTIFY)) return;
    TreeListColumnNotify nm;
    nm.column = column;
    nm.position = d->columns[column].position;
    nm.left = d->edges[column];
    nm.width = d->columns[column].headerWidth;
    TreeListSendNotify(d, &nm.hdr, TVN_COLUMNCHANGED);
}

// The header answers a width change with a notification that comes back through OnHeaderNotify, so
// the new headerWidth must already be stored when this is called.
void SendHeaderWidth(TreeListData* d, int column) {
    win::HDITEMW hd;
    hd.mask = win::HDI_WIDTH;
    hd.cxy = d->columns[column].headerWidth;
    SendUnlocked(d, d->header, win::HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
}

// Stores a new header width first, so that the header's echo is not taken for tracking.
void ApplyHeaderWidth(TreeListData* d, int column, int width) {
    TreeListColumn& c = d->columns[column];
    if (c.headerWidth == width) return;
    c.headerWidth = width;
    SendHeaderWidth(d, column);
    NotifyColumnChanged(d, column);
}

// Index 0 stays, since the tree column does not move. Any other stored index at or past the new
// column follows its column: with from 2 and by 1, a stored 2 becomes 3 and a stored 1 stays.
void ShiftColumnIndex(int& stored, int from, int by) {
    if (stored != 0 && stored >= from) stored += by;
}

// Runs when a column is inserted while there is no header, so a control without columns has none.
// On failure the stored state is unchanged and the insertion gives up.
bool CreateHeader(TreeListData* d) {
    RegisterHeaderClass();
    const int height = HeaderHeight(d);
    HWND header;
    {
        // Creating a child window sends messages to the parent, whose procedure must be able to
        // take the lock.
        ReleasedLock released(d);
        header = win::CreateWindowEx(0, kHeaderClassName, L"",
                                     win::WS_CHILD | win::WS_VISIBLE | win::HDS_BUTTONS | win::HDS_DRAGDROP, 0, 0,
                                     d->clientWidth, height, d->window, TVID_HEADER);
    }
    if (!header) return false;
    d->header = header;
    d->headerHeight = height;
    // Both depend on the height just stored, so they follow it; deleting the last column repeats
    // them in the same order.
    UpdateItemHeight(d);
    UpdatePageRows(d);
    SendUnlocked(d, header, win::HDM_SETIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(d->headerList ? d->headerList : d->normalList));
    SendUnlocked(d, header, win::WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(false)), 0);
    return true;
}

// Gives a new proportional column its share of the width the proportional ones now hold: 300
// pixels at total weight 2 and a new weight of 1 give 300 * 1 / 3 = 100. If there is none yet, it
// takes what the fixed columns leave of the client width, at least 0.
int InitialWidth(const TreeListData* d, int weight) {
    if (d->propCount > 0) return d->propWidth * weight / (d->weightTotal + weight);
    return std::max(0, d->clientWidth - d->fixedWidth - d->propWidth);
}

// Opens room for a new column record and cell table at index p.
void OpenColumnSlot(TreeListData* d, int p) {
    // columnCount is still the old count here and the caller raises it afterwards. Records move
    // from the end downwards, so that none is overwritten before it is copied.
    for (int i = d->columnCount; i > p; --i) d->columns[i] = d->columns[i - 1];
    d->columns[p] = TreeListColumn();
    // The cell table of column p is cells[p - 1], as the texts of column 0 live in the items. The
    // swaps move the tables up without copying and leave an unused one at the slot, which is
    // filled with null cells.
    if (p >= 1) {
        for (int i = d->columnCount; i > p; --i) d->cells[i - 1].swap(d->cells[i - 2]);
        d->cells[p - 1].assign(d->capacity + 1, nullptr);
    }
    // Old indices are renumbered before the new one goes in, and the new column is displayed at
    // the position equal to its index. For p = 1 the order {0, 2, 1} first becomes {0, 3, 2} and
    // then {0, 1, 3, 2}.
    for (int pos = 0; pos < d->columnCount; ++pos)
        if (d->order[pos] >= p) ++d->order[pos];
    for (int pos = d->columnCount; pos > p; --pos) d->order[pos] = d->order[pos - 1];
    d->order[p] = static_cast<std::uint8_t>(p);
}

// The reverse of OpenColumnSlot, except that it lowers columnCount itself. It relies on the
// column's position being current and leaves position and next stale, so RefreshNextLinks must
// follow. Deleting column 1 from the order {0, 2, 1} leaves {0, 2}, renumbered to {0, 1}.
void CloseColumnSlot(TreeListData* d, int c) {
    int position = d->columns[c].position;
    for (int pos = position; pos + 1 < d->columnCount; ++pos) d->order[pos] = d->order[pos + 1];
    for (int pos = 0; pos + 1 < d->columnCount; ++pos)
        if (d->order[pos] > c) --d->order[pos];
    for (int i = c; i + 1 < d->columnCount; ++i) d->columns[i] = d->columns[i + 1];
    if (c >= 1) {
        // The table owns its cells, so they are deleted before it is cleared; the swaps below
        // carry the emptied table to the end.
        for (TreeListCell* cell : d->cells[c - 1]) delete cell;
        d->cells[c - 1].clear();
        for (int i = c; i + 1 < d->columnCount; ++i) d->cells[i - 1].swap(d->cells[i]);
    }
    --d->columnCount;
    d->columns[d->columnCount] = TreeListColumn();
}

// Only an enforced minimum limits tracking. With a minimum of 50, a width of 30 becomes 50 if it
// is enforced and stays 30 if not; a negative width becomes 0.
int ClampedTrackWidth(const TreeListColumn& c, int width) {
    if (c.minEnforced && width < c.minWidth) width = c.minWidth;
    return std::max(0, width);
}

// Searches to the right in display order, not by index. A savedWidth other than 0 means locked,
// and -1 means that no column can give or take width.
int NextUnlockedDisplayed(const TreeListData* d, int column) {
    for (int p = d->columns[column].position + 1; p < d->columnCount; ++p)
        if (d->columns[d->order[p]].savedWidth == 0) return d->order[p];
    return -1;
}

// Keeps two widths: width is the column's share and headerWidth what is shown. A proportional
// column with share 25 and minimum 40 is shown at 40, while a fixed one is shown at its width. The
// header is not told here; the callers do that.
void SetColumnWidthValue(TreeListData* d, int column, int width) {
    TreeListColumn& c = d->columns[column];
    c.width = width;
    c.headerWidth = c.weight ? std::max(width, c.minWidth) : width;
    RecomputeTotals(d);
}

void AfterWidthChange(TreeListData* d) {
    const int moved = TreeListUpdateEdges(d);
    // 0x10000 is the answer for "no edge moved". Otherwise only the part from the first moved edge
    // to the right is repainted: an edge at 180 with scrollX 50 starts the rectangle at 130.
    if (moved != 0x10000) {
        win::RECT r{moved - d->scrollX, d->headerHeight, d->clientWidth, d->clientHeight};
        win::InvalidateRect(d->window, &r, FALSE);
    }
    TreeListUpdateHScroll(d);
    MoveHeader(d);
}

// Tracking and end of tracking of a header divider; returns the header notification's answer.
LRESULT Track(TreeListData* d, int column, win::HDITEMW* item) {
    if (column < 0 || column >= d->columnCount || !item) return 0;
    TreeListColumn& c = d->columns[column];
    int w = ClampedTrackWidth(c, item->cxy);
    // Written back so that the header's own item carries the limited width.
    item->cxy = w;
    // Also ends the recursion: the widths sent below come back as notifications that carry the
    // stored value.
    if (w == c.headerWidth) return 0;
    // In this mode the next unlocked column pays for the change, so the total stays the same.
    // Growing from 100 to 150 beside a neighbour of 70 with an enforced minimum of 40 would leave
    // it 20, so delta is cut from 50 to 30: the column gets 130 and the neighbour 40.
    if (d->exStyle & TLX_KEEPTOTAL) {
        if (column == 0) w = std::max(w, 1);
        const int neighbour = NextUnlockedDisplayed(d, column);
        if (neighbour < 0) return 0;
        TreeListColumn& n = d->columns[neighbour];
        const int floor = n.minEnforced ? n.minWidth : 0;
        int delta = w - c.headerWidth;
        if (n.width - delta < floor) delta = n.width - floor;
        if (delta == 0) return 0;
        w = c.headerWidth + delta;
        item->cxy = w;
        SetColumnWidthValue(d, neighbour, n.width - delta);
        SendHeaderWidth(d, neighbour);
        NotifyColumnChanged(d, neighbour);
    }
    const int oldHeader = c.headerWidth;
    // Both widths take the tracked value, so a proportional column may be dragged below a minimum
    // that is not enforced. It keeps its weight and still shares in later changes.
    c.width = w;
    c.headerWidth = w;
    RecomputeTotals(d);
    SendHeaderWidth(d, column);
    AfterWidthChange(d);
    if (oldHeader != c.headerWidth) NotifyColumnChanged(d, column);
    return 0;
}

// Answers the header's question whether a drag may begin: 0 allows it, 1 refuses it. A locked
// column with a visible width is refused, as is one without a neighbour to trade with under
// TLX_KEEPTOTAL.
LRESULT BeginTrack(TreeListData* d, int column) {
    if (column < 0 || column >= d->columnCount) return 1;
    if (d->exStyle & TLX_NOCOLUMNSIZE) return 1;
    if ((d->exStyle & TLX_KEEPTOTAL) && NextUnlockedDisplayed(d, column) < 0) return 1;
    const TreeListColumn& c = d->columns[column];
    if (c.savedWidth == 0) return 0;
    if (c.width > 0) return 1;
    // A hidden locked column: drag the divider on its left instead.
    const LPARAM at = win::MAKELPARAM(d->edges[column] - d->scrollX - 2, d->headerHeight / 2);
    // Posted, so that they run after the refused drag has returned: the release ends the current
    // press, and the new press falls two pixels left of the column's edge, on the divider before
    // it.
    win::PostMessage(d->header, win::WM_LBUTTONUP, 0, at);
    win::PostMessage(d->header, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    return 1;
}

void DividerDoubleClick(TreeListData* d, int column) {
    if (column < 0 || column >= d->columnCount || (d->exStyle & TLX_NOCOLUMNSIZE)) return;
    const TreeListColumn& c = d->columns[column];
    if (c.savedWidth) return;
    int width = TreeListColumnContentWidth(d, column);
    if (c.minEnforced) width = std::max(width, c.minWidth);
    win::HDITEMW item;
    item.mask = win::HDI_WIDTH;
    item.cxy = width;
    // Passing the content width through Track as if it had been dragged applies the same limits
    // and, under TLX_KEEPTOTAL, the same trade with the neighbour.
    Track(d, column, &item);
}

}  // namespace

// edges[c] is the left edge of column c, so the right edge is the left edge of the next displayed
// column, or the end slot for the last one. Without columns the control acts as one column as wide
// as the client area.
int ColumnRightEdge(const TreeListData* d, int column) {
    if (d->columnCount == 0) return d->clientWidth;
    return d->edges[d->columns[column].next];
}

// x is measured like the edges, without the scroll offset, so a caller with a client coordinate
// adds scrollX first. Ranges are half open, so a column of no width is never hit; -1 means right
// of the last column.
int ColumnAt(const TreeListData* d, int x) {
    if (d->columnCount == 0) return x < d->clientWidth ? 0 : -1;
    for (int p = 0; p < d->columnCount; ++p) {
        const int c = d->order[p];
        if (x >= d->edges[c] && x < ColumnRightEdge(d, c)) return c;
    }
    return -1;
}

// Recomputes the edges from the header widths in display order and returns where the first changed
// edge was or is, whichever is further left, or 0x10000 if none changed. It needs current next
// links. Widths 100, 50 and 0 in a client width of 300 give the edges 0, 99, 149 and 149.
int TreeListUpdateEdges(TreeListData* d) {
    int moved = 0x10000;
    int sum = 0;
    int previous = 0;
    auto store = [&](int index, int value) {
        // Only the first change is kept; the walk goes from left to right, so a repaint from there
        // covers the later ones.
        if (d->edges[index] != value && moved == 0x10000) moved = std::min(d->edges[index], value);
        d->edges[index] = value;
    };
    store(0, 0);
    for (int p = 0; p < d->columnCount; ++p) {
        const TreeListColumn& c = d->columns[d->order[p]];
        sum += c.headerWidth;
        // An edge lies one pixel before the sum of the widths. The maximum keeps a leading column
        // of width 0 from getting the edge -1.
        const int edge = std::max(previous, sum - 1);
        previous = edge;
        store(c.next, edge);
    }
    // When the columns reach the client's right side, the end edge gets its last pixel back:
    // widths 100 and 50 in a client width of 150 end at 150 instead of 149.
    if (d->columnCount > 0 && d->edges[d->columnCount] >= d->clientWidth - 1) store(d->columnCount, d->edges[d->columnCount] + 1);
    return moved;
}

// Builds the record first, lets the header insert its item and only then changes the column
// tables, so a refusal by the header leaves them as they were. Returns the index the column really
// got, or -1.
int TreeListInsertColumn(TreeListData* d, int index, const TreeListColumnInfo* info) {
    if (!info) return -1;
    if (!d->header && !CreateHeader(d)) return -1;
    if (d->columnCount >= kMaxColumns) return -1;
    TreeListColumn column;
    int fmt = 0;
    if (info->mask & LVCF_FMT) {
        fmt = info->fmt;
        // The format has 1 for right and 2 for centre, while align stores 2 for right and 1 for
        // centre; SetColumn converts in the same way.
        column.align = (fmt & 3) == 1 ? 2 : ((fmt & 3) == 2 ? 1 : 0);
    }
    if (info->mask & LVCF_MINWIDTH) {
        // The sign of iOrder tells whether the minimum binds the user: 40 is enforced, -40 stores
        // 40 and limits only the shown width of a proportional column.
        column.minWidth = std::abs(info->iOrder);
        column.minEnforced = info->iOrder >= 0;   // a minimum of 0 is enforced too
    }
    if (info->mask & LVCF_WIDTH) {
        column.width = std::max(0, info->cx);
    } else {
        // Without a width the column is proportional, with weight 1 if none is given. The clamp
        // keeps the weight from becoming 0, which would mean fixed.
        column.weight = (info->mask & LVCF_WEIGHT) ? std::clamp(info->cx, 1, 255) : 1;
        column.width = InitialWidth(d, column.weight);
    }
    column.headerWidth = column.weight ? std::max(column.width, column.minWidth) : column.width;
    if ((info->mask & LVCF_LOCK) && (fmt & TVCFMT_LOCK))
        column.savedWidth = column.headerWidth > 0 ? column.headerWidth : kLockedDefaultWidth;
    column.marked = (info->mask & LVCF_MARK) && (fmt & TVCFMT_MARK);

    // The tree column's data lives in the items: it stays at index 0.
    if (d->columnCount > 0 && index <= 0) index = 1;
    win::HDITEMW hd;
    hd.mask = win::HDI_WIDTH | win::HDI_FORMAT;
    hd.cxy = column.headerWidth;
    hd.fmt = (fmt & 3) | win::HDF_STRING;
    if (info->mask & LVCF_TEXT) {
        hd.mask |= win::HDI_TEXT;
        hd.pszText = info->pszText;
    }
    if (info->mask & LVCF_IMAGE) {
        hd.mask |= win::HDI_IMAGE;
        hd.iImage = info->iImage;
    }
    // An index past the end appends. The header's answer, not the requested index, decides where
    // the slot is opened.
    const LRESULT answer = SendUnlocked(d, d->header, win::HDM_INSERTITEMW,
                                        static_cast<WPARAM>(std::min(index, d->columnCount)),
                                        reinterpret_cast<LPARAM>(&hd));
    if (answer < 0) return -1;
    const int p = static_cast<int>(answer);

    // Both are noted before the slot opens, because they describe the columns the new one joins.
    const bool hadColumns = d->columnCount > 0;
    const bool hadProportional = d->propCount > 0;
    OpenColumnSlot(d, p);
    ++d->columnCount;
    column.position = p;
    d->columns[p] = column;
    if (column.marked) ++d->markedCount;
    RefreshNextLinks(d);
    if (hadProportional && column.width > 0) {
        // The new column's width comes from the others: it takes no part in the sharing.
        d->columns[p].weight = 0;
        // The totals are still those from before the insertion, which matches the new column's
        // temporary weight of 0. If two columns of weight 1 hold 300 and the new one gets 100,
        // each gives up 50.
        TreeListShareWidth(d, -column.width);
        d->columns[p].weight = column.weight;
    }
    RecomputeTotals(d);
    // The first column has nothing to shift; later ones move the stored caret, tracking, focus and
    // edit columns along with their columns.
    if (hadColumns) {
        ShiftColumnIndex(d->caretColumn, p, 1);
        ShiftColumnIndex(d->trackColumn, p, 1);
        ShiftColumnIndex(d->focusColumn, p, 1);
        ShiftColumnIndex(d->editColumn, p, 1);
    }
    TreeListUpdateEdges(d);
    TreeListInvalidateAll(d);
    TreeListUpdateHScroll(d);
    // The row used as insert mark must show its colour in the new column too.
    if (d->insertMark && p > 0) TreeListSetCellColor(d, d->insertMark, p, d->colors[TVC_INSERT], false);
    NotifyColumnChanged(d, p);
    return p;
}

int TreeListDeleteColumn(TreeListData* d, int c) {
    if (c < 0 || c >= d->columnCount) return 0;
    // The tree column goes only with the last column: the items hold its data.
    if (c == 0 && d->columnCount > 1) return 0;
    // Caret, edit and focus are taken off the column while its index is still valid. The caret
    // item stays selected and only its column changes to 0.
    if (c > 0) {
        if (d->caretColumn == c && d->caretItem) TreeListSelectItem(d, d->caretItem, 0, TVC_UNKNOWN);
        if (d->editItem && d->editColumn == c) TreeListEndEdit(d, kEditDiscard);
        if (d->focusColumn == c && d->focusItem) TreeListSetFocusItem(d, 0, 0);
    }
    if (d->trackColumn == c) TreeListSetTrackItem(d, 0, 0);
    SendUnlocked(d, d->header, win::HDM_DELETEITEM, static_cast<WPARAM>(c), 0);
    // A copy, because closing the slot overwrites the record while its mark and width are still
    // needed.
    const TreeListColumn removed = d->columns[c];
    if (removed.marked) --d->markedCount;
    CloseColumnSlot(d, c);
    RefreshNextLinks(d);
    RecomputeTotals(d);
    // The sharing reads propCount and weightTotal, so they are recomputed without the removed
    // column first. The freed width then goes to the remaining proportional columns.
    if (d->propCount > 0 && removed.width > 0) TreeListShareWidth(d, removed.width);
    RecomputeTotals(d);
    // Indices equal to c were handled above; the larger ones move down with their columns.
    for (int* stored : {&d->caretColumn, &d->trackColumn, &d->focusColumn, &d->editColumn})
        if (*stored > c) --*stored;
    if (d->columnCount == 0) {
        const HWND header = d->header;
        // The handle is cleared before the window is destroyed, so that code reached during the
        // destruction sees no header. The next insertion creates a new one.
        d->header = HWND();
        {
            ReleasedLock released(d);
            win::DestroyWindow(header);
        }
        d->headerHeight = 0;
        UpdateItemHeight(d);
        UpdatePageRows(d);
        d->edges.fill(0);
    }
    TreeListUpdateEdges(d);
    TreeListInvalidateAll(d);
    TreeListUpdateHScroll(d);
    return 1;
}

// Adds difference, which may be negative, to the proportional columns by weight so that the parts
// sum up to it exactly. Each gets weight * q, and the remainder r is spread by carrying fractions
// from column to column. Weights 1, 2, 1 with a difference of 10 at client width 400 give q = 2, r
// = 2 and the parts 2, 5 and 3.
void TreeListShareWidth(TreeListData* d, int difference) {
    const int n = d->propCount;
    const int total = d->weightTotal;
    if (n == 0 || total == 0 || difference == 0) return;
    std::vector<int> props;
    for (int i = 0; i < d->columnCount; ++i)
        if (d->columns[i].weight) props.push_back(i);
    if (n == 1) {
        TreeListColumn& c = d->columns[props[0]];
        // A single proportional column takes the whole difference; width may fall below the
        // minimum while the shown width does not.
        c.width += difference;
        ApplyHeaderWidth(d, props[0], std::max(c.width, c.minWidth));
        RecomputeTotals(d);
        return;
    }
    const int q = difference / total;
    const int r = difference % total;
    // The start depends on the client width, so the odd pixels do not always go to the same
    // column. Growing by 1 at width 401 and shrinking by 1 at 400 both use 401, so the second
    // takes the pixel back from the column that got it.
    const int offset = (d->clientWidth + (difference < 1 ? -difference : 0)) % total;
    // The column at which the running weight first passes the offset starts the walk.
    int running = 0;
    std::size_t k = 0;
    for (; k < props.size(); ++k) {
        running += d->columns[props[k]].weight;
        if (running > offset) break;
    }
    if (k == props.size()) k = 0;
    const int weightK = d->columns[props[k]].weight;
    // The walk may start inside a column's weight. With weights 1, 2, 1 and offset 2, column 1 is
    // entered halfway: w1 is 1, and its other unit is visited last.
    const int w1 = std::min(running - offset, weightK);
    const int e = r * w1;
    int carry = e % total;
    int rest = r - e / total;
    d->columns[props[k]].width += q * w1 + e / total;
    struct Visit { int column; int weight; };
    std::vector<Visit> visits;
    for (std::size_t i = 1; i < props.size(); ++i) {
        const int column = props[(k + i) % props.size()];
        visits.push_back({column, d->columns[column].weight});
    }
    if (w1 < weightK) visits.push_back({props[k], weightK - w1});
    for (std::size_t i = 0; i < visits.size(); ++i) {
        TreeListColumn& c = d->columns[visits[i].column];
        if (i + 1 < visits.size()) {
            // v / total is the whole pixels due so far and carry the fraction passed on. Division
            // and remainder both truncate toward zero, so negative differences work the same way.
            const int v = carry + visits[i].weight * r;
            carry = v % total;
            rest -= v / total;
            c.width += visits[i].weight * q + v / total;
        } else {
            // The last visit takes whatever is left of the remainder, which makes the sum exact.
            c.width += visits[i].weight * q + rest;
        }
    }
    // Header widths follow after all shares are final, since each change sends messages that can
    // lead back into this code.
    for (int column : props) {
        TreeListColumn& c = d->columns[column];
        ApplyHeaderWidth(d, column, std::max(c.width, c.minWidth));
    }
    RecomputeTotals(d);
    if (difference >= 1 && d->header) win::InvalidateRect(d->header, nullptr, FALSE);
}

// Takes the order from one of three sources: the caller's array, the header's present order for
// TVCO_HEADERORDER, or, for another count without an array, the plain index order. Returns 0 if
// the order is refused and 1 if it holds, even when nothing had to change.
int TreeListSetColumnOrder(TreeListData* d, WPARAM count, const int* order) {
    std::vector<int> wanted;
    if (order) {
        if (count == 0 || count != static_cast<WPARAM>(d->columnCount)) return 0;
        wanted.assign(order, order + count);
    } else if (count == TVCO_HEADERORDER) {
        if (!d->header || d->columnCount == 0) return 0;
        wanted.resize(d->columnCount);
        if (!SendUnlocked(d, d->header, win::HDM_GETORDERARRAY, wanted.size(), reinterpret_cast<LPARAM>(wanted.data())))
            return 0;
    } else {
        if (d->columnCount == 0) return 0;
        for (int i = 0; i < d->columnCount; ++i) wanted.push_back(i);
    }
    // The tree column must be displayed first. The check below accepts only a full permutation:
    // {0, 2, 1} passes, {0, 1, 1} does not.
    if (wanted[0] != 0) return 0;
    std::vector<bool> seen(d->columnCount, false);
    for (int c : wanted) {
        if (c < 0 || c >= d->columnCount || seen[c]) return 0;
        seen[c] = true;
    }
    bool same = true;
    for (int p = 0; p < d->columnCount; ++p) same = same && d->order[p] == wanted[p];
    if (same) return 1;
    for (int p = 0; p < d->columnCount; ++p) d->order[p] = static_cast<std::uint8_t>(wanted[p]);
    RefreshNextLinks(d);
    // The header gets the order even when it came from there, so both agree whatever the source
    // was.
    SendUnlocked(d, d->header, win::HDM_SETORDERARRAY, wanted.size(), reinterpret_cast<LPARAM>(wanted.data()));
    TreeListUpdateEdges(d);
    TreeListInvalidateAll(d);
    // Sent after the edges are updated, so that position and left are the new ones.
    for (int c = 0; c < d->columnCount; ++c) NotifyColumnChanged(d, c);
    return 1;
}

// Finds the widest row by measuring each listed one. For column 0, an image of 16, level 2 at
// indent 16 and a text of 50 give 16 + 32 + 50 + 8 = 106, plus another indent with lines at the
// root. An empty cell counts 8, so the result is 0 only without rows or for an invalid column.
int TreeListColumnContentWidth(TreeListData* d, int column) {
    if (column < 0 || column >= d->columnCount) return 0;
    int widest = 0;
    for (std::uint32_t r = 0; r < d->rowCount; ++r) {
        const HTREEITEM h = d->rows[r];
        const TreeListItem* item = Item(d, h);
        if (!item) continue;
        int width;
        if (column == 0) {
            width = (ItemDrawsImage(d, item) ? d->imageWidth : 0) + item->level * d->indent + MeasuredTextWidth(d, h, 0) + 8;
            if (d->exStyle & TLX_GRIDLINES) ++width;
            if (d->linesAtRoot) width += d->indent;
            if (d->stateList) width += d->stateWidth;
        } else {
            const TreeListCell* cell = Cell(d, h, column);
            width = cell ? MeasuredTextWidth(d, h, column) + (CellDrawsImage(d, cell, column) ? d->secondWidth : 0) + 8 : 8;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

void TreeListInvalidateColumn(TreeListData* d, int column) {
    if (column < 0 || column >= d->columnCount) return;
    win::RECT r{d->edges[column] - d->scrollX, d->headerHeight, ColumnRightEdge(d, column) - d->scrollX, d->clientHeight};
    // A column scrolled wholly out of view needs no repaint.
    if (r.right > 0 && r.left < d->clientWidth) win::InvalidateRect(d->window, &r, FALSE);
}

void MoveHeader(TreeListData* d) {
    if (!d->header) return;
    {
        ReleasedLock released(d);
        // The header scrolls by being moved left and grows by the same amount, so that its right
        // end stays at the client's edge: with scrollX 50 and a client width of 300 it lies at -50
        // and is 350 wide.
        win::MoveWindow(d->header, -d->scrollX, 0, d->clientWidth + d->scrollX, d->headerHeight, TRUE);
    }
}

// Turns the header's notifications into column changes; the return value goes back to the header,
// where 1 refuses a drag or a track. The focus moves to the tree with the lock released, because
// WM_SETFOCUS and WM_KILLFOCUS are delivered during the call.
LRESULT OnHeaderNotify(TreeListData* d, win::NMHDR* hdr) {
    auto* nm = reinterpret_cast<win::NMHEADERW*>(hdr);
    const int column = nm->iItem;
    switch (hdr->code) {
    case win::HDN_BEGINDRAG:
        return ((d->exStyle & TLX_COLUMNDRAG) && column != 0) ? 0 : 1;
    case win::HDN_ENDDRAG: {
        const int position = nm->pitem ? nm->pitem->iOrder : 0;
        if ((d->exStyle & TLX_COLUMNDRAG) && column != 0 && position != 0) {
            // The header takes over the dropped order only after this notification returns 0, so
            // reading it is posted for later. Column 0 cannot be moved, nor can another column
            // take its place.
            win::PostMessage(d->window, TVM_SETCOLUMNORDERARRAY, TVCO_HEADERORDER, 0);
            return 0;
        }
        return 1;
    }
    case win::HDN_BEGINTRACKW:
        {
            ReleasedLock released(d);
            win::SetFocus(d->window);
        }
        return BeginTrack(d, column);
    case win::HDN_DIVIDERDBLCLICKW:
        {
            ReleasedLock released(d);
            win::SetFocus(d->window);
        }
        DividerDoubleClick(d, column);
        return 0;
    case win::HDN_ITEMCHANGEDW:
        // A width equal to the stored one is the echo of our own message. A different one was set
        // from outside, as by SetColumnWidth, and is treated like tracking.
        if (nm->pitem && (nm->pitem->mask & win::HDI_WIDTH) && column >= 0 && column < d->columnCount &&
            nm->pitem->cxy != d->columns[column].headerWidth)
            return Track(d, column, nm->pitem);
        return 0;
    case win::HDN_ENDTRACKW:
        {
            ReleasedLock released(d);
            win::SetFocus(d->window);
        }
        return Track(d, column, nm->pitem);
    case win::HDN_TRACKW:
        return Track(d, column, nm->pitem);
    case win::HDN_ITEMCLICKW:
    case win::HDN_ITEMDBLCLICKW: {
        {
            ReleasedLock released(d);
            win::SetFocus(d->window);
        }
        // The parent gets a copy, so sending it on does not change the header's own structure.
        win::NMHEADERW copy = *nm;
        return TreeListSendNotify(d, &copy.hdr, hdr->code);
    }
    default:
        return 0;
    }
}

LRESULT SetColumn(TreeListData* d, int column, TreeListColumnInfo* info) {
    if (!d->header || !info || column < 0 || column >= d->columnCount) return 0;
    TreeListColumn& c = d->columns[column];
    int cx = info->cx;
    // Resolved before the lock flags are applied, because unlocking in the same call clears
    // savedWidth. Unlocking with TVCX_SAVEDWIDTH thus restores the width from before the lock.
    if ((info->mask & LVCF_WIDTH) && cx == TVCX_SAVEDWIDTH) cx = c.savedWidth ? c.savedWidth : c.headerWidth;
    if (info->mask & LVCF_LOCK) {
        if (info->fmt & TVCFMT_LOCK) {
            // Locking a column that is already locked keeps the first saved width.
            if (!c.savedWidth) c.savedWidth = c.headerWidth > 0 ? c.headerWidth : kLockedDefaultWidth;
        } else {
            c.savedWidth = 0;
        }
    }
    LRESULT result = 1;
    win::HDITEMW hd;
    if (info->mask & LVCF_FMT) {
        hd.mask |= win::HDI_FORMAT;
        hd.fmt = (info->fmt & 3) | win::HDF_STRING;
    }
    if (info->mask & LVCF_IMAGE) {
        hd.mask |= win::HDI_IMAGE;
        hd.iImage = info->iImage;
    }
    if (info->mask & LVCF_TEXT) {
        hd.mask |= win::HDI_TEXT;
        hd.pszText = info->pszText;
    }
    if (info->mask & LVCF_WIDTH) {
        hd.mask |= win::HDI_WIDTH;
        hd.cxy = std::max(0, cx);
        // Stored before the message goes out, so the header's echo matches and is ignored. The
        // header is sent the shown width, which may be a proportional column's minimum.
        SetColumnWidthValue(d, column, hd.cxy);
        hd.cxy = d->columns[column].headerWidth;
    }
    if (hd.mask) {
        result = SendUnlocked(d, d->header, win::HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
        // If the header refuses, alignment and mark stay as they were.
        if (!result) return 0;
        if (info->mask & LVCF_WIDTH) AfterWidthChange(d);
    }
    if (info->mask & LVCF_FMT) {
        const int align = (info->fmt & 3) == 1 ? 2 : ((info->fmt & 3) == 2 ? 1 : 0);
        if (align != c.align) {
            c.align = align;
            TreeListInvalidateColumn(d, column);
        }
    }
    if (info->mask & LVCF_MARK) {
        const bool marked = info->fmt & TVCFMT_MARK;
        if (marked != c.marked) {
            c.marked = marked;
            // markedCount changes only when the flag really flips, so setting the same mark twice
            // counts once.
            d->markedCount += marked ? 1 : -1;
            TreeListInvalidateColumn(d, column);
        }
    }
    return result;
}

LRESULT GetColumn(TreeListData* d, int column, TreeListColumnInfo* info) {
    if (!d->header || !info || column < 0 || column >= d->columnCount) return 0;
    win::HDITEMW hd;
    if (info->mask & LVCF_FMT) hd.mask |= win::HDI_FORMAT;
    if (info->mask & LVCF_WIDTH) hd.mask |= win::HDI_WIDTH;
    if (info->mask & LVCF_IMAGE) hd.mask |= win::HDI_IMAGE;
    if (info->mask & LVCF_TEXT) {
        hd.mask |= win::HDI_TEXT;
        hd.pszText = info->pszText;
        hd.cchTextMax = info->cchTextMax;
    }
    const LRESULT answer = SendUnlocked(d, d->header, win::HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
    if (!answer) return 0;
    UINT got = 0;
    if (hd.mask & win::HDI_FORMAT) { info->fmt = hd.fmt; got |= LVCF_FMT; }
    if (hd.mask & win::HDI_WIDTH) { info->cx = hd.cxy; got |= LVCF_WIDTH; }
    if (hd.mask & win::HDI_IMAGE) { info->iImage = hd.iImage; got |= LVCF_IMAGE; }
    if (hd.mask & win::HDI_TEXT) got |= LVCF_TEXT;
    // The mask is replaced by what was filled in, so bits this function does not serve, such as
    // the minimum or the weight, come back cleared.
    info->mask = got;
    return answer;
}

// Asks the header, so the answer is the shown width and not the share; it stays 0 without a header
// or when the header does not answer.
LRESULT GetColumnWidth(TreeListData* d, int column) {
    if (!d->header) return 0;
    win::HDITEMW hd;
    hd.mask = win::HDI_WIDTH;
    hd.cxy = 0;
    SendUnlocked(d, d->header, win::HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
    return hd.cxy;
}

// Changes only the header and leaves the column record alone: the header's change notification
// differs from the stored width and so runs Track, which applies the minimum and the TLX_KEEPTOTAL
// trade. Storing the width here first would make that notification look like an echo.
LRESULT SetColumnWidth(TreeListData* d, int column, int width) {
    if (!d->header || column < 0 || column >= d->columnCount || width < 0) return 0;
    win::HDITEMW hd;
    hd.mask = win::HDI_WIDTH;
    hd.cxy = width;
    return SendUnlocked(d, d->header, win::HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
}

}  // namespace treelist
