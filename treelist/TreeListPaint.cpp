// Painting through a wxDC (unthemed and unbuffered), the invalidation helpers and the scroll bars.
#include "treelist/TreeList.h"
#include "treelist/TreeListData.h"

#include "platform/win/WxBinding.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>

#include <algorithm>

namespace treelist {
namespace {

// Draws the visible rows of the tree list straight onto a wxDC, then covers whatever client area
// lies below them. Painting runs row by row from the top row: the indent and tree column first,
// then the other columns in display order, with one label routine serving both. Text and image
// lookups can call back into the owner, so items are looked up again by handle before painting
// goes on. Label drawing also records the content width, which the horizontal scroll bar uses when
// there are no columns. The rest computes areas to invalidate, keeps scroll bars in step and
// builds drag images.
constexpr COLORREF kDragMaskColor = 0x5B4D7B;
constexpr int kDragImageMaxWidth = 240;
constexpr int kDragImageMaxHeight = 32;

wxColour Wx(COLORREF c) { return wxColour(win::GetRValue(c), win::GetGValue(c), win::GetBValue(c)); }

// The transparent pen makes the brush alone cover exactly w by h pixels. Empty or negative sizes
// are dropped here, so callers can pass computed extents without testing them first.
void Fill(wxDC& dc, int x, int y, int w, int h, COLORREF color) {
    if (w <= 0 || h <= 0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Wx(color)));
    dc.DrawRectangle(x, y, w, h);
}

// Starting at y0 | 1 puts dots on odd window coordinates only: y0 = 20 and y0 = 21 both begin at
// 21. Line pieces drawn for neighbouring rows therefore join without a break in the pattern,
// whatever the row height.
void DottedVertical(wxDC& dc, int x, int y0, int y1, COLORREF color) {
    dc.SetPen(wxPen(Wx(color)));
    for (int y = y0 | 1; y < y1; y += 2) dc.DrawPoint(x, y);
}

void DottedHorizontal(wxDC& dc, int x0, int x1, int y, COLORREF color) {
    dc.SetPen(wxPen(Wx(color)));
    for (int x = x0 | 1; x < x1; x += 2) dc.DrawPoint(x, y);
}

// Colours and geometry settled once per row by TreeListPaintData and shared by the cell painters.
// The height leaves out the grid line, so y + height is the line's own pixel row when the grid is
// on. When rowMarked is set, the row colour wins over item, cell and column colours.
struct RowPaint {
    int y = 0;
    int height = 0;     // content height
    int rowIndex = 0;
    COLORREF background = 0;
    COLORREF markedBackground = 0;
    bool rowMarked = false;
};

// Centred on cx, cy: a 9x9 frame, a 7x7 face and a 5 pixel bar. The upright stroke turns the minus
// into a plus, and a partially expanded item still gets the plus.
void DrawButton(TreeListData* d, wxDC& dc, int cx, int cy, const TreeListItem* item) {
    Fill(dc, cx - 4, cy - 4, 9, 9, d->colors[TVC_BOXFRAME]);
    Fill(dc, cx - 3, cy - 3, 7, 7, d->colors[TVC_BOXFACE]);
    Fill(dc, cx - 2, cy, 5, 1, d->colors[TVC_BOXSIGN]);
    const bool fullyExpanded = (item->state & TVIS_EXPANDED) && !(item->state & TVIS_EXPANDPARTIAL);
    if (!fullyExpanded) Fill(dc, cx, cy - 2, 1, 5, d->colors[TVC_BOXSIGN]);
}

// Fills the indent and draws the connecting lines and button of one row. The item's own lines and
// button take the last indent step. With level 2 and linesAtRoot set, steps is 3 and ownStep is 2,
// leaving steps 1 and 0 for the parent and grandparent.
void DrawIndent(TreeListData* d, wxDC& dc, const RowPaint& row, HTREEITEM h, int x0) {
    const TreeListItem* item = d->items[h];
    const int steps = item->level + (d->linesAtRoot ? 1 : 0);
    const COLORREF indentColor = (d->exStyle & TLX_ROWINDENT) ? row.background
                                 : (d->columns[0].marked ? d->colors[TVC_COLBK] : d->colors[TVC_BK]);
    Fill(dc, x0, row.y, steps * d->indent, row.height, indentColor);
    const COLORREF lineColor = SystemColor(SYS_BTNSHADOW);
    const int middle = row.y + row.height / 2;
    const bool own = d->style & (TVS_HASBUTTONS | TVS_HASLINES);
    const int ownStep = own && steps > 0 ? steps - 1 : steps;
    if (d->style & TVS_HASLINES) {
        // Ancestors with a next sibling carry a line through the row.
        HTREEITEM up = item->parent;
        // Walks outwards, one ancestor per step to the left. The test on up ends the walk if the
        // parents run out before the steps do.
        for (int step = ownStep - 1; step >= 0 && up; --step, up = d->items[up]->parent)
            if (d->items[up]->nextSibling) DottedVertical(dc, x0 + step * d->indent + d->buttonCentre, row.y, row.y + row.height, lineColor);
    }
    if (!own || steps == 0) return;
    const int left = x0 + ownStep * d->indent;
    const int cx = left + d->buttonCentre;
    if (d->style & TVS_HASLINES) {
        // With a next sibling the line crosses the full row to meet the row below; without one it
        // stops at the middle, forming an elbow. The end is exclusive, hence middle + 1.
        DottedVertical(dc, cx, row.y, item->nextSibling ? row.y + row.height : middle + 1, lineColor);
        DottedHorizontal(dc, cx, left + d->indent, middle, lineColor);
    }
    // The button comes last so that it covers the point where the dotted lines meet.
    if ((d->style & TVS_HASBUTTONS) && HasButton(item)) DrawButton(d, dc, cx, middle, item);
}

void DrawCheck(wxDC& dc, int x, int y, bool checked) {
    Fill(dc, x + 1, y + 1, 13, 13, win::RGB(255, 255, 255));
    dc.SetPen(wxPen(wxColour(0, 0, 0)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x + 1, y + 1, 13, 13);
    if (checked) {
        dc.DrawLine(x + 4, y + 7, x + 7, y + 10);
        dc.DrawLine(x + 7, y + 10, x + 12, y + 4);
    }
}

void DrawImage(wxDC& dc, HIMAGELIST list, int index, int x, int y) {
    // kBuiltInChecks is a marker value rather than a real list, so it must be ruled out before the
    // pointer is used. An index outside the list draws nothing.
    if (!list || list == kBuiltInChecks || index < 0 || index >= list->GetImageCount()) return;
    list->Draw(index, dc, x, y, wxIMAGELIST_DRAW_TRANSPARENT);
}

// The label: plain, or decorated with the selection and focus colours; clipped with "...".
void DrawLabel(TreeListData* d, wxDC& dc, const RowPaint& row, HTREEITEM h, int column, int x, int right,
               COLORREF background, bool drawSelected) {
    const TreeListItem* item = d->items[h];
    const TreeListCell* cell = Cell(d, h, column);
    // Column 0 uses the item's state alone. Another column merges its cell's state with the
    // item-wide bits, or falls back to the item's state if it has no cell.
    const UINT state = column ? (cell ? (cell->state | (item->state & TVIS_ITEMBITS)) : item->state) : item->state;
    // A missing cell yields no flags, and this is what keeps the cell->textColor access below from
    // being reached with a null cell.
    const std::uint8_t flags = column ? (cell ? cell->flags : 0) : item->flags;
    const bool bold = state & TVIS_BOLD;
    std::wstring text = CellText(d, h, column);
    // Fetching the text may have removed the item, so the handle is checked again before drawing.
    if (!Item(d, h)) return;
    const int area = right - x;
    if (area <= 0) return;
    const int align = d->columns[column].align;
    const bool selected = drawSelected && (state & TVIS_SELECTED);
    COLORREF textColor = (flags & TF_TXTCOLOR) ? (column ? cell->textColor : item->textColor) : d->colors[TVC_TEXT];
    bool fill = false;
    COLORREF fillColor = background;
    // Selection outranks the drop highlight, which outranks hot tracking. Without focus, a
    // selected label gets a button-face box and keeps its text colour, unless TLX_ROWMARK is on,
    // where the row background already shows the selection.
    if (selected) {
        if (d->hasFocus) {
            textColor = SystemColor(SYS_HIGHLIGHTTEXT);
            fill = true;
            fillColor = SystemColor(SYS_HIGHLIGHT);
        } else if (!(d->exStyle & TLX_ROWMARK)) {
            fill = true;
            fillColor = SystemColor(SYS_BTNFACE);
        }
    } else if (state & TVIS_DROPHILITED) {
        textColor = SystemColor(SYS_HIGHLIGHTTEXT);
        fill = true;
        fillColor = SystemColor(SYS_HIGHLIGHT);
    } else if (flags & TF_TRACKED) {
        textColor = d->colors[TVC_TRACK];
    }
    // The whole label area is filled first, which wipes earlier text because invalidation here
    // asks for no background erase.
    Fill(dc, x, row.y, area, row.height, background);
    const int ellipsis = bold ? d->ellipsisBold : d->ellipsisNormal;
    int width = TextWidth(d, text, bold);
    // The label needs 2 pixels of padding on each side. With an area of 100 and text 97 wide, 101
    // exceeds 100, so the text is cut. If the ellipsis is 12 wide, 82 pixels remain for
    // characters, and the width is measured again for alignment and the highlight box.
    if (width + 4 > area) {
        const int fit = FitCharacters(d, text, area - ellipsis - 2 - 4, bold);
        text = text.substr(0, static_cast<std::size_t>(fit)) + L"...";
        width = TextWidth(d, text, bold);
    }
    // Alignment 1 centres, 2 aligns right and other values align left. In an area of 100, text 60
    // wide starts at x + 20 when centred and at x + 38 when right-aligned.
    int tx = x + 2;
    if (align == 1) tx = x + (area - width) / 2;
    else if (align == 2) tx = right - 2 - width;
    const int ty = row.y + (row.height - d->textHeight) / 2;
    // The highlight hugs the text instead of filling the cell; the focus frame below uses the same
    // rectangle.
    if (fill) Fill(dc, tx - 2, ty - 1, width + 4, d->textHeight + 2, fillColor);
    if (const wxFont* font = ItemFont(d, bold)) dc.SetFont(*font);
    dc.SetTextForeground(Wx(textColor));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(wxString(text.data(), text.size()), tx, ty + d->textShift);
    if ((flags & TF_TRACKED) || (state & TVIS_FOCUSED)) Fill(dc, tx, ty + d->underlineOffset, width, 1, textColor);
    if ((flags & TF_FOCUSMARK) || (selected && d->hasFocus && h == d->caretItem)) {
        dc.SetPen(wxPen(Wx(d->colors[TVC_TEXT]), 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(tx - 2, ty - 1, width + 4, d->textHeight + 2);
    }
    // Adding scrollX turns a window position into a content position, so the result doesn't depend
    // on scrolling: tx 100, width 50 and scrollX 30 give 185. Painting only ever raises this
    // value.
    if (column == 0) d->contentWidth = std::max(d->contentWidth, tx + width + 5 + d->scrollX);
}

// Paints the tree column from left to right: indent, state image, item image, label. Each part
// fills its own background and moves x on, so the label gets the space that is left.
void PaintTreeCell(TreeListData* d, wxDC& dc, RowPaint& row, HTREEITEM h) {
    const int x0 = -d->scrollX;
    const int right = TreeColumnRight(d) - d->scrollX;
    // The clip spans itemHeight, not row.height, so that the grid line under the row can still be
    // drawn.
    dc.SetClippingRegion(x0, row.y, right - x0, d->itemHeight);
    DrawIndent(d, dc, row, h, x0);
    TreeListItem* item = d->items[h];
    int x = x0 + TreeContentLeft(d, item);
    const bool grid = d->exStyle & TLX_GRIDLINES;
    if (grid) Fill(dc, x - 1, row.y, 1, d->itemHeight, d->colors[TVC_GRID]);
    COLORREF background = row.background;
    if ((item->flags & TF_BKCOLOR) && !row.rowMarked) background = item->bkColor;
    if (d->stateList) {
        Fill(dc, x, row.y, d->stateWidth, row.height, background);
        const UINT image = (item->state & TVIS_STATEIMAGEMASK) >> 12;
        const int top = row.y + (row.height - d->stateHeight) / 2;
        if (d->stateList == kBuiltInChecks) {
            // Without TLX_CHECKBIT, state image 1 is an empty box, 2 is a ticked one and 0 gives
            // -1, which draws no box. With it, only the lowest bit counts, so 0 is empty and 1 is
            // ticked.
            const int k = (d->exStyle & TLX_CHECKBIT) ? static_cast<int>(image & 1) : static_cast<int>(image) - 1;
            if (k == 0 || k == 1) DrawCheck(dc, x, top, k == 1);
        } else {
            DrawImage(dc, d->stateList, static_cast<int>(image), x, top);
        }
        x += d->stateWidth;
    }
    // Cleared on each paint and set again only when the image area is drawn, so the flag reflects
    // the latest paint.
    item->flags &= ~TF_HASIMAGE;
    if (ItemDrawsImage(d, item)) {
        int index = ItemImageIndex(item);
        if (item->callback & ((item->state & TVIS_SELECTED) ? CB_SELIMAGE : CB_IMAGE))
            index = TreeListGetDispInfo(d, h, 0, (item->state & TVIS_SELECTED) ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, nullptr).image;
        // The callback may have deleted the item, so the pointer is fetched anew before its state
        // is read.
        item = Item(d, h);
        if (!item) return;
        HIMAGELIST list = d->normalList;
        const bool offset = (d->exStyle & TLX_EXPANDEDIMAGE) && (item->state & TVIS_EXPANDED) && item->firstChild;
        // The index carries two flag bits beside the image number, and both must be stripped
        // before drawing. For an expanded item with children under TLX_EXPANDEDIMAGE, index 5
        // becomes 5 + expandedImageOffset in the normal list or 6 in the second list;
        // kImageNoOffset keeps it at 5.
        if (index & kImageSecondList) {
            list = d->secondList;
            index &= ~kImageSecondList;
        }
        if (index & kImageNoOffset) index &= ~kImageNoOffset;
        else if (offset) index += list == d->normalList ? d->expandedImageOffset : 1;
        Fill(dc, x, row.y, d->imageWidth + (grid ? 1 : 0), row.height, background);
        DrawImage(dc, list, index, x, row.y + (row.height - d->imageHeight) / 2);
        item->flags |= TF_HASIMAGE;
        x += d->imageWidth + (grid ? 1 : 0);
    }
    // When the caret sits in another column of this item, the tree label is drawn unselected so
    // that the highlight appears in that column. With TLX_CELLSELECT and several items selected,
    // the tree label keeps its highlight.
    const bool caretElsewhere = h == d->caretItem && d->caretColumn != 0 &&
                                (d->selectedCount <= 1 || !(d->exStyle & TLX_CELLSELECT));
    DrawLabel(d, dc, row, h, 0, x, right, background, !caretElsewhere);
    if (grid) Fill(dc, x0, row.y + row.height, right - x0, 1, d->colors[TVC_GRID]);
    dc.DestroyClippingRegion();
}

// Paints display positions from 1 upwards; position 0 is left to PaintTreeCell. The order table
// maps a position to the column index used for data and edges.
void PaintCells(TreeListData* d, wxDC& dc, RowPaint& row, HTREEITEM h) {
    const bool grid = d->exStyle & TLX_GRIDLINES;
    COLORREF last = row.background;
    for (int p = 1; p < d->columnCount; ++p) {
        const int column = d->order[p];
        const TreeListColumn& col = d->columns[column];
        if (col.headerWidth == 0) continue;
        const int left = d->edges[column] - d->scrollX;
        const int right = ColumnRightEdge(d, column) - d->scrollX;
        // Stopping here relies on left edges growing with display position: once one column starts
        // beyond the window, so do those after it.
        if (left >= d->clientWidth) break;
        COLORREF background = (col.marked && !row.rowMarked) ? row.markedBackground : row.background;
        dc.SetClippingRegion(left, row.y, right - left, d->itemHeight);
        if (grid) {
            Fill(dc, left, row.y, 1, d->itemHeight, d->colors[TVC_GRID]);
            Fill(dc, left, row.y + row.height, right - left, 1, d->colors[TVC_GRID]);
        }
        const int x = left + (grid ? 1 : 0);
        TreeListCell* cell = Cell(d, h, column);
        if (!cell) {
            Fill(dc, x, row.y, right - x, row.height, background);
        } else {
            if ((cell->flags & TF_BKCOLOR) && !row.rowMarked) background = cell->bkColor;
            int textLeft = x;
            cell->flags &= ~TF_HASIMAGE;
            if (CellDrawsImage(d, cell, column)) {
                const int zone = ImageZoneWidth(d, cell, column);
                Fill(dc, x, row.y, zone, row.height, background);
                if (col.editMode == TVAE_CHECK || col.editMode == TVAE_CHECKED) {
                    UINT image = (cell->state & TVIS_STATEIMAGEMASK) >> 12;
                    // With TVAE_STATEENABLE only the low three bits choose the picture, so state
                    // image 10 is shown like 2, which is the ticked box.
                    if (col.editFlags & TVAE_STATEENABLE) image &= 7;
                    if (d->checkList == kBuiltInChecks) DrawCheck(dc, x, row.y + (row.height - kCheckImageSize) / 2, image == 2);
                    else DrawImage(dc, d->checkList, static_cast<int>(image), x + 1, row.y);
                } else {
                    DrawImage(dc, d->secondList, cell->image, x + 1, row.y + (row.height - d->secondHeight) / 2);
                }
                cell->flags |= TF_HASIMAGE;
                textLeft += zone;
            }
            const bool inCaretColumn = column == d->caretColumn;
            DrawLabel(d, dc, row, h, column, textLeft, right, background, inCaretColumn);
        }
        // Remembers the colour of the last painted cell, including its own background if it has
        // one, so that the strip right of the columns continues it.
        last = background;
        dc.DestroyClippingRegion();
        // Drawing the label may have run a callback that deleted the item. The clip is removed
        // first, so leaving here doesn't restrict later drawing.
        if (!Item(d, h)) return;
    }
    // The entry after the last column holds the right end of all columns. With an end of 500,
    // scrollX 100 and a client width of 600, the strip covers 400 to 599.
    const int end = (d->columnCount ? d->edges[d->columnCount] : d->clientWidth) - d->scrollX;
    if (d->columnCount && end < d->clientWidth) Fill(dc, end, row.y, d->clientWidth - end, d->itemHeight, last);
}

}  // namespace

wxDC* PaintTarget(win::HDC hdc) { return win::DCFromHandle(hdc); }

void TreeListPaint(HWND hwnd, wxDC& dc, const win::RECT* update) {
    TreeListData* d = GetData(hwnd);
    if (!d) return;
    // Held for the whole paint, apart from the moment when the scroll bar update at the end
    // releases it around the system call.
    ScopedLock lock(d);
    TreeListPaintData(d, dc, update);
}

// Expects the caller to hold the lock. Each row gets its colours first, then the tree column, then
// the cells; if the item vanishes in between, the loop ends.
void TreeListPaintData(TreeListData* d, wxDC& dc, const win::RECT*) {
    const bool dim = !d->enabled && (d->exStyle & TLX_DIMDISABLED);
    const COLORREF empty = dim ? d->colors[TVC_GRAYED] : d->colors[TVC_BK];
    if (const wxFont* font = ItemFont(d, false)) dc.SetFont(*font);
    int y = d->headerHeight;
    // With grid lines on, one pixel of each row is kept for the line: an item height of 20 leaves
    // 19 for content.
    const int contentHeight = d->itemHeight - ((d->exStyle & TLX_GRIDLINES) ? 1 : 0);
    for (int r = d->topRow; r < static_cast<int>(d->rowCount) && y < d->clientHeight; ++r, y += d->itemHeight) {
        const HTREEITEM h = d->rows[r];   // read again by index: callbacks may reallocate the table
        TreeListItem* item = Item(d, h);
        if (!item) break;
        RowPaint row;
        row.y = y;
        row.height = contentHeight;
        row.rowIndex = r;
        const bool alt = d->exStyle & TLX_ALTROWS;
        const bool even = (r & 1) == 0;
        row.background = alt ? d->colors[even ? TVC_EVEN : TVC_ODD] : d->colors[TVC_BK];
        row.markedBackground = alt ? d->colors[even ? TVC_COLEVEN : TVC_COLODD] : d->colors[TVC_COLBK];
        if (dim) row.background = row.markedBackground;
        if ((item->state & TVIS_SELECTED) && (d->exStyle & TLX_ROWMARK)) {
            row.rowMarked = true;
            // Only even rows under TLX_ALTROWS use TVC_MARKEVEN; other marked rows use
            // TVC_MARKROW.
            row.background = d->colors[alt && even ? TVC_MARKEVEN : TVC_MARKROW];
        } else if (d->columns[0].marked) {
            row.background = row.markedBackground;
        }
        PaintTreeCell(d, dc, row, h);
        if (!Item(d, h)) break;
        PaintCells(d, dc, row, h);
    }
    // After an early break y still points at the row that couldn't be finished, so the fill starts
    // there.
    if (y < d->clientHeight) Fill(dc, 0, y, d->clientWidth, d->clientHeight - y, empty);
    // Without columns the scroll range comes from contentWidth, which DrawLabel may just have
    // raised, so the update has to follow the rows.
    if (d->columnCount == 0) TreeListUpdateHScroll(d);
}

// Returns 1 if an area was invalidated and 0 if the cell has no rectangle. The column travels in
// the top byte of the flags: column 3 adds 0x03000000.
int TreeListInvalidateCell(TreeListData* d, HTREEITEM h, int column) {
    win::RECT r;
    if (!TreeListGetItemRect(d, h, TVIR_CELL | (static_cast<UINT>(column) << 24), &r)) return 0;
    win::InvalidateRect(d->window, &r, FALSE);
    return 1;
}

// Takes only the vertical extent from the item and widens it to the full client width, so the
// cells and the strip beyond them are repainted too.
int TreeListInvalidateRow(TreeListData* d, HTREEITEM h) {
    win::RECT r;
    if (!TreeListGetItemRect(d, h, 0, &r)) return 0;
    r.left = 0;
    r.right = d->clientWidth;
    win::InvalidateRect(d->window, &r, FALSE);
    return 1;
}

void TreeListInvalidateAll(TreeListData* d) {
    win::RECT r{0, d->headerHeight, d->clientWidth, d->clientHeight};
    win::InvalidateRect(d->window, &r, FALSE);
}

void InvalidateFromRow(TreeListData* d, int row, bool erase) {
    // Rows above the top row count as the top row. With a header of 24, item height 20 and topRow
    // 5, row 8 starts at 84, while row 2 gives 24 and repaints everything below the header.
    const int top = d->headerHeight + std::max(0, row - d->topRow) * d->itemHeight;
    if (top >= d->clientHeight) return;
    win::RECT r{0, top, d->clientWidth, d->clientHeight};
    win::InvalidateRect(d->window, &r, erase ? TRUE : FALSE);
}

// No row count or client width equals -1, so the next scroll updates can't return early. Call this
// after changing a style bit that affects the bars, because the cached values cover sizes only.
void ResetScrollCaches(TreeListData* d) { d->lastVRange = d->lastVPage = d->lastHWidth = d->lastHTotal = -1; }

void TreeListUpdateVScroll(TreeListData* d) {
    if (static_cast<int>(d->rowCount) == d->lastVRange && d->fullRows == d->lastVPage) return;
    // Stored before the system call, so a nested call with the same sizes returns at once.
    d->lastVRange = static_cast<int>(d->rowCount);
    d->lastVPage = d->fullRows;
    win::SCROLLINFO si;
    // SIF_DISABLENOSCROLL keeps an unneeded bar visible but disabled instead of hiding it.
    si.fMask = win::SIF_ALL | ((d->exStyle & TLX_KEEPVSCROLL) ? win::SIF_DISABLENOSCROLL : 0);
    si.nMax = (d->style & TVS_NOSCROLL) ? 0 : static_cast<int>(d->rowCount);
    si.nPage = static_cast<UINT>(std::max(0, d->fullRows));
    // If all rows fit, no scroll offset may remain: 10 rows with room for 12 force topRow back to
    // 0. TVS_NOSCROLL sets the range to 0 and so always ends up here when scrolled.
    if (static_cast<int>(si.nPage) >= si.nMax && d->topRow != 0) {
        d->topRow = 0;
        TreeListInvalidateAll(d);
    }
    si.nPos = d->topRow;
    {
        // SetScrollInfo can send messages back to this window, so the lock is given up for the
        // duration of the call.
        ReleasedLock released(d);
        win::SetScrollInfo(d->window, win::SB_VERT, &si, TRUE);
    }
}

void TreeListUpdateHScroll(TreeListData* d) {
    // With columns the total is their right end; without them it is the widest label painted so
    // far.
    const int total = d->columnCount ? d->edges[d->columnCount] : d->contentWidth;
    if (d->clientWidth == d->lastHWidth && total == d->lastHTotal) return;
    d->lastHWidth = d->clientWidth;
    d->lastHTotal = total;
    win::SCROLLINFO si;
    si.fMask = win::SIF_ALL;
    si.nMax = (d->style & TVS_NOSCROLL) || (d->exStyle & TLX_NOHSCROLL) ? 0 : std::max(0, total - 2);
    si.nPage = static_cast<UINT>(std::max(0, d->clientWidth));
    if (static_cast<int>(si.nPage) >= si.nMax && d->scrollX != 0) {
        d->scrollX = 0;
        TreeListInvalidateAll(d);
        // The header has to follow the reset offset, or its sections would no longer line up with
        // the cells.
        MoveHeader(d);
    }
    si.nPos = d->scrollX;
    {
        ReleasedLock released(d);
        win::SetScrollInfo(d->window, win::SB_HORZ, &si, TRUE);
    }
}

// Builds a one-image list showing the label and, if present, its icon. The caller owns the
// returned list. The result is null for an unknown item, a column out of range or no display;
// column 0 is accepted even when no columns exist.
HIMAGELIST TreeListCreateDragImage(TreeListData* d, HTREEITEM h, int column) {
    if (!Item(d, h) || column < 0 || column >= std::max(1, d->columnCount) || !HasWxDisplay()) return nullptr;
    const bool missing = column > 0 && !Cell(d, h, column);
    const std::wstring text = missing ? L"????" : CellText(d, h, column);
    // Looked up only after CellText, since fetching the text may have removed the item.
    const TreeListItem* item = Item(d, h);
    if (!item) return nullptr;
    const TreeListCell* cell = Cell(d, h, column);
    const bool bold = (column ? (cell ? cell->state : 0) : item->state) & TVIS_BOLD;
    const int image = column ? (cell ? cell->image : I_IMAGENONE) : ItemImageIndex(item);
    const bool drawsImage = d->normalList && image >= 0;
    const int textLeft = drawsImage ? d->imageWidth + 2 : 0;
    // The placeholder for a missing cell isn't measured; its width is estimated as four text
    // heights.
    const int textWidth = missing ? 4 * d->textHeight : TextWidth(d, text, bold);
    // The lower bound of 1 keeps the bitmap valid for empty text, and the upper bound cuts long
    // labels at 240 pixels.
    const int width = std::clamp(textLeft + textWidth, 1, kDragImageMaxWidth);
    const int height = std::clamp(std::max(d->textHeight, drawsImage ? d->imageHeight : 0), 1, kDragImageMaxHeight);
    wxBitmap bitmap(width, height);
    {
        // The inner block ends the memory DC's life, which releases the bitmap before it is added
        // to the image list.
        wxMemoryDC dc(bitmap);
        Fill(dc, 0, 0, width, height, kDragMaskColor);
        if (drawsImage) {
            // Puts the window colour behind the icon, so its transparent parts don't show the mask
            // colour and vanish from the drag image.
            Fill(dc, 0, 0, d->imageWidth, d->imageHeight, SystemColor(SYS_WINDOW));
            DrawImage(dc, d->normalList, image & ~(kImageSecondList | kImageNoOffset), 0, 0);
        }
        if (const wxFont* font = ItemFont(d, bold)) dc.SetFont(*font);
        dc.SetTextForeground(Wx(d->colors[TVC_TEXT]));
        dc.DrawText(wxString(text.data(), text.size()), textLeft, (height - d->textHeight) / 2);
    }
    auto* list = new wxImageList(width, height, true, 1);
    // Pixels still in the mask colour become transparent, leaving the text and the icon box.
    list->Add(bitmap, Wx(kDragMaskColor));
    return list;
}

// Gives 0 without a list and kCheckImageSize for the built-in marker, which must not be
// dereferenced. For a real list, image 0 stands for all images, and an empty list yields 0.
int ImageWidth(HIMAGELIST list) {
    if (!list || list == kBuiltInChecks) return list ? kCheckImageSize : 0;
    int w = 0, h = 0;
    list->GetSize(0, w, h);
    return w;
}

int ImageHeight(HIMAGELIST list) {
    if (!list || list == kBuiltInChecks) return list ? kCheckImageSize : 0;
    int w = 0, h = 0;
    list->GetSize(0, w, h);
    return h;
}

}  // namespace treelist
