// Implementation detail of the tree-list control, shared by its source files; not for users.
//
// One TreeListData per window, reached through the window's pointer-sized word 0. Items live in
// an item table indexed by handle (entry 0 always empty); each column above 0 has a cell table
// indexed the same way, its cells created on first use. The row table lists the shown items
// (those whose ancestors are all expanded) in display order; painting, scrolling and hit testing
// work from it and never walk the tree. Column records sit in column-index order; the display
// order maps positions to column indexes, position 0 always showing the tree column.
//
// Every message handler holds the data lock; notifications and sends that may come back release
// it around the send (SendUnlocked). After such a send an item is looked up again and compared
// by serial number, since its handle may meanwhile belong to another item.
#pragma once

#include "treelist/TreeListMessages.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class wxFont;
class wxImageList;
class wxDC;

namespace treelist {

using HIMAGELIST = wxImageList*;
// The value that stands for built-in check boxes in the state and check list fields.
inline HIMAGELIST const kBuiltInChecks = reinterpret_cast<HIMAGELIST>(std::intptr_t{1});

inline constexpr int kMaxColumns = 32;
inline constexpr int kMaxItemHeight = 256;
inline constexpr int kDefaultIndent = 19;
inline constexpr int kMinIndent = 5;
inline constexpr int kMaxIndent = 64;
inline constexpr int kButtonCentre = 7;
inline constexpr int kParentTextCapacity = 260;   // text buffers A and B
inline constexpr int kEditTextCapacity = 2052;    // the editor's own buffer, terminator included
inline constexpr int kEditTextLimit = 2048;
inline constexpr std::uint32_t kMaxUserDataSize = 0x1000000;
inline constexpr int kSearchMax = 16;
inline constexpr int kDefaultMinWidth = 16;
inline constexpr int kCheckImageSize = 16;

// Callback bits of items and cells.
inline constexpr std::uint8_t CB_TEXT = 0x01;
inline constexpr std::uint8_t CB_IMAGE = 0x02;
inline constexpr std::uint8_t CB_SELIMAGE = 0x20;
inline constexpr std::uint8_t CB_CHILDREN = 0x40;
// Flag bits of items and cells.
inline constexpr std::uint8_t TF_HASCHILDREN = 0x01;   // the button follows the real children
inline constexpr std::uint8_t TF_HASBUTTON = 0x02;
inline constexpr std::uint8_t TF_HASIMAGE = 0x04;
inline constexpr std::uint8_t TF_TRACKED = 0x08;
inline constexpr std::uint8_t TF_TXTCOLOR = 0x10;
inline constexpr std::uint8_t TF_BKCOLOR = 0x20;
inline constexpr std::uint8_t TF_FOCUSMARK = 0x40;
// System colours the slot defaults follow.
enum SysColor { SYS_SCROLLBAR, SYS_WINDOW, SYS_WINDOWTEXT, SYS_HIGHLIGHT, SYS_HIGHLIGHTTEXT,
                SYS_BTNFACE, SYS_BTNSHADOW, SYS_INFOBK };
inline constexpr int kImageSecondList = 0x40000000;
inline constexpr int kImageNoOffset = 0x20000000;

struct TreeListItem {
    LPARAM lParam = 0;
    std::wstring text;
    UINT state = 0;
    int image = I_IMAGENONE;
    int selectedImage = I_IMAGENONE;
    int row = 0;   // 1-based, 0 = not shown
    HTREEITEM firstChild = 0, lastChild = 0, prevSibling = 0, nextSibling = 0, parent = 0;
    int level = 0;
    int textWidth = 0;
    std::uint8_t callback = 0;
    std::uint8_t flags = 0;
    COLORREF textColor = 0, bkColor = 0;
    std::uint64_t serial = 0;
    std::vector<std::uint8_t> userData;
};

struct TreeListCell {
    std::wstring text;
    UINT state = 0;
    int image = I_IMAGENONE;
    int textWidth = 0;
    std::uint8_t callback = 0;
    std::uint8_t flags = 0;
    COLORREF textColor = 0, bkColor = 0;
};

struct TreeListColumn {
    const void* listData = nullptr;
    int baseImage = -1;
    int width = 0;
    int headerWidth = 0;
    int minWidth = kDefaultMinWidth;
    int savedWidth = 0;
    bool minEnforced = false;
    int weight = 0;
    int next = 0;
    int position = 0;
    int align = 0;   // 0 left, 1 centre, 2 right
    int editMode = 0;
    UINT editFlags = 0;
    int entryLimit = 0;
    wchar_t delimiter = 0;
    bool marked = false;
};

// What a value asked from the parent came back as.
struct DispInfo {
    const wchar_t* text = L"";
    int image = I_IMAGENONE;
    int children = 0;
};

struct TreeListData {
    HWND window;
    std::mutex mutex;
    bool locked = false;

    HIMAGELIST stateList = nullptr, normalList = nullptr, checkList = nullptr;
    HIMAGELIST secondList = nullptr, headerList = nullptr;
    const wxFont* font = nullptr;   // null: the shared normal font
    const wxFont* boldFont = nullptr;
    const wxFont* measuredFont = nullptr;
    bool measured = false;
    HWND editor, header, tip;
    win::WNDPROC editorProc = nullptr;   // the editor's own procedure, under the subclass

    std::array<COLORREF, TVC_SLOTS> colors{};
    std::array<bool, TVC_SLOTS> colorSet{};
    int textHeight = 0, underlineOffset = 0, textShift = 0;
    bool stateListBuilt = false, checkListBuilt = false, secondDistinct = false;
    int stateWidth = 0, stateHeight = 0, checkWidth = 0, checkHeight = 0;
    int imageWidth = 0, imageHeight = 0, secondWidth = 0, secondHeight = 0;
    int itemHeight = 1;
    int weightTotal = 0, propWidth = 0, fixedWidth = 0;
    int indent = kDefaultIndent;
    int buttonCentre = kButtonCentre;
    int expandedImageOffset = 1;
    int contentWidth = 0;

    std::vector<HTREEITEM> rows;   // rowCount entries in use
    std::uint32_t rowCount = 0;
    std::vector<TreeListItem*> items;                      // capacity + 1
    std::array<std::vector<TreeListCell*>, kMaxColumns - 1> cells;   // columns 1..31
    std::uint32_t capacity = 0, itemCount = 0, lastHandle = 0, userDataSize = 0;
    std::uint64_t nextSerial = 1;
    HTREEITEM firstRoot = 0, lastRoot = 0, checkedItem = 0;

    int scrollX = 0, topRow = 0;
    int clientWidth = 0, clientHeight = 0, dataHeight = 0;
    DWORD style = 0, exStyle = 0;
    int headerHeight = 0, pageRows = 0, fullRows = 0;
    int columnCount = 0, propCount = 0;
    std::uint32_t selectedCount = 0;
    HTREEITEM anchor = 0;
    HTREEITEM caretItem = 0; int caretColumn = 0;
    HTREEITEM focusItem = 0; int focusColumn = 0;
    HTREEITEM tipItem = 0; int tipCountdown = 0, tipColumn = 0;
    int editorKind = 0;
    HTREEITEM editItem = 0; int editColumn = 0;
    int lastVRange = -1, lastVPage = -1, lastHWidth = -1, lastHTotal = -1;
    int ellipsisBold = 0, ellipsisNormal = 0;
    HTREEITEM trackItem = 0; int trackColumn = 0;
    HTREEITEM insertMark = 0;
    int markedCount = 0;
    UINT pressedButtons = 0;
    HTREEITEM pressedItem = 0; int pressedColumn = 0;
    UINT editorSelection = 0;
    LPARAM lastMousePos = 0;
    LPARAM lastPressPos = 0; std::uint64_t lastPressTime = 0;
    std::wstring tipText;
    std::array<wchar_t, kParentTextCapacity> bufferA{}, bufferB{};
    std::array<wchar_t, kEditTextCapacity> editBuffer{};
    std::array<TreeListColumn, kMaxColumns> columns{};
    std::array<int, kMaxColumns + 1> edges{};          // sentinel at [columnCount]
    std::array<std::uint8_t, kMaxColumns + 2> order{};
    bool editorChanged = false, heightSet = false, busy = false, linesAtRoot = false;
    bool keyHandled = false, deferredClick = false, editOnRelease = false;
    bool enabled = true, hasFocus = false, rangePending = false;
    bool textFromParent = false, pendingPress = false;
};

// ---- TreeListData.cpp: record, lock, notifications, fonts, colours ---------------------------

TreeListData* GetData(HWND hwnd);
void Lock(TreeListData* d);
void Unlock(TreeListData* d);
struct ScopedLock {
    explicit ScopedLock(TreeListData* d) : data(d) { Lock(d); }
    ~ScopedLock() { Unlock(data); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    TreeListData* data;
};
// Releases the lock for its lifetime when it is held.
struct ReleasedLock {
    explicit ReleasedLock(TreeListData* d) : data(d), was(d->locked) { if (was) Unlock(d); }
    ~ReleasedLock() { if (was) Lock(data); }
    ReleasedLock(const ReleasedLock&) = delete;
    ReleasedLock& operator=(const ReleasedLock&) = delete;
    TreeListData* data;
    bool was;
};
// Sends with the data lock released (the receiver may send back).
LRESULT SendUnlocked(TreeListData* d, HWND target, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TreeListSendNotify(TreeListData* d, win::NMHDR* hdr, UINT code);

LRESULT OnCreate(HWND hwnd, const win::CREATESTRUCT* cs);
void OnDestroy(TreeListData* d);
void OnNcDestroy(HWND hwnd);
void OnStyleChanged(TreeListData* d, DWORD newStyle);
bool SetFont(TreeListData* d, const wxFont* font);
void UpdateItemHeight(TreeListData* d);
void UpdatePageRows(TreeListData* d);
void UpdateDefaultColors(TreeListData* d);
COLORREF SystemColor(int index);
bool HasWxDisplay();
const wxFont* SharedFont(bool bold);
const wxFont* ItemFont(const TreeListData* d, bool bold);
int TextWidth(const TreeListData* d, std::wstring_view text, bool bold);
// How many leading characters of text fit into maxWidth pixels.
int FitCharacters(const TreeListData* d, std::wstring_view text, int maxWidth, bool bold);
int ImageWidth(HIMAGELIST list);
int ImageHeight(HIMAGELIST list);
void DestroyOwnedImageList(TreeListData* d, HIMAGELIST list, bool built);

// ---- TreeListItems.cpp --------------------------------------------------------------------

TreeListItem* Item(const TreeListData* d, HTREEITEM h);
bool SameItem(const TreeListData* d, HTREEITEM h, std::uint64_t serial);
TreeListCell* Cell(const TreeListData* d, HTREEITEM h, int column);
TreeListCell* MakeCell(TreeListData* d, HTREEITEM h, int column);
HTREEITEM TreeListInsertItem(TreeListData* d, const TVINSERTSTRUCTW* ins);
int TreeListDeleteItem(TreeListData* d, HTREEITEM h, int mode);
int TreeListMoveItemBefore(TreeListData* d, HTREEITEM item, HTREEITEM sibling);
int TreeListGetItem(TreeListData* d, TVITEMW* tv);
int TreeListSetItem(TreeListData* d, const TVITEMW* tv);
HTREEITEM TreeListFindItem(TreeListData* d, HTREEITEM start, const TVITEMW* pattern);
int TreeListSortChildren(TreeListData* d, HTREEITEM parent, bool recurse, int kind, LPARAM record);
DispInfo TreeListGetDispInfo(TreeListData* d, HTREEITEM h, int column, UINT wanted, wchar_t* buffer);
// The text of an item (column 0) or cell, asked from the parent when so marked.
std::wstring CellText(TreeListData* d, HTREEITEM h, int column, wchar_t* buffer = nullptr);
void TreeListUpdateRows(TreeListData* d, HTREEITEM from);
// The same result as TreeListUpdateRows(h) when only h's subtree changed (expanded or
// collapsed): its rows are replaced and the rows below move, without walking the tree.
void TreeListUpdateSubtreeRows(TreeListData* d, HTREEITEM h);
HTREEITEM TreeListSetInsertMark(TreeListData* d, HTREEITEM target, bool before);
COLORREF TreeListGetCellColor(TreeListData* d, HTREEITEM h, int column, bool text);
COLORREF TreeListSetCellColor(TreeListData* d, HTREEITEM h, int column, COLORREF color, bool text);
bool IsChecked(const TreeListData* d, UINT state);
void ClampTopRow(TreeListData* d);
int MaxTopRow(const TreeListData* d);

// ---- TreeListSelection.cpp ----------------------------------------------------------------

enum class ExpandResult { Done, Refused, Gone };
int TreeListSelectItem(TreeListData* d, HTREEITEM h, int column, UINT flags);
int TreeListToggleSelect(TreeListData* d, HTREEITEM h, UINT cause);
int TreeListSetFocusItem(TreeListData* d, HTREEITEM h, int column);
int TreeListSelectChildren(TreeListData* d, HTREEITEM h, UINT flags);
ExpandResult TreeListExpand(TreeListData* d, HTREEITEM h, UINT action);
LRESULT OnExpandMessage(TreeListData* d, UINT action, HTREEITEM h);
HTREEITEM TreeListHitTest(TreeListData* d, win::POINT pt, UINT* flags);
BOOL TreeListGetItemRect(TreeListData* d, HTREEITEM h, UINT code, win::RECT* rect);
int TreeListEnsureVisible(TreeListData* d, HTREEITEM h, int column);
int TreeListSetTrackItem(TreeListData* d, HTREEITEM h, int column);
void TreeListToggleCheck(TreeListData* d, HTREEITEM h, win::POINT pt);
void FillItemRecord(const TreeListData* d, HTREEITEM h, int column, UINT mask, TVITEMW* tv);
bool HasButton(const TreeListItem* item);
// Geometry of the tree column shared by painting and hit testing: x of the content start
// (after indent steps) in content coordinates.
int TreeContentLeft(const TreeListData* d, const TreeListItem* item);
bool ItemDrawsImage(const TreeListData* d, const TreeListItem* item);
bool CellDrawsImage(const TreeListData* d, const TreeListCell* cell, int column);
int ImageZoneWidth(const TreeListData* d, const TreeListCell* cell, int column);
int TreeColumnRight(const TreeListData* d);
// The cached pixel width of an item's (column 0) or cell's text, measured when unknown.
int MeasuredTextWidth(TreeListData* d, HTREEITEM h, int column);
int ItemImageIndex(const TreeListItem* item);
int GetItemVisibility(TreeListData* d, HTREEITEM h, int column);
HTREEITEM GetNextItem(TreeListData* d, UINT code, HTREEITEM h);

// ---- TreeListColumns.cpp ------------------------------------------------------------------

// The header's height: none without a header.
int HeaderHeight(const TreeListData* d);
int TreeListInsertColumn(TreeListData* d, int index, const TreeListColumnInfo* info);
int TreeListDeleteColumn(TreeListData* d, int column);
int TreeListSetColumnOrder(TreeListData* d, WPARAM count, const int* order);
void TreeListShareWidth(TreeListData* d, int difference);
int TreeListUpdateEdges(TreeListData* d);
int TreeListColumnContentWidth(TreeListData* d, int column);
void TreeListInvalidateColumn(TreeListData* d, int column);
LRESULT OnHeaderNotify(TreeListData* d, win::NMHDR* hdr);
LRESULT SetColumn(TreeListData* d, int column, TreeListColumnInfo* info);
LRESULT GetColumn(TreeListData* d, int column, TreeListColumnInfo* info);
LRESULT GetColumnWidth(TreeListData* d, int column);
LRESULT SetColumnWidth(TreeListData* d, int column, int width);
void MoveHeader(TreeListData* d);
int ColumnRightEdge(const TreeListData* d, int column);
int ColumnAt(const TreeListData* d, int contentX);

// ---- TreeListPaint.cpp --------------------------------------------------------------------

void TreeListPaintData(TreeListData* d, wxDC& dc, const win::RECT* update);
// The cell's image and text on a bitmap, in a new one-image list the caller owns; null without
// a display or for an invalid item or column.
HIMAGELIST TreeListCreateDragImage(TreeListData* d, HTREEITEM h, int column);
// The wxDC behind a paint's HDC, null when there is none (headless).
wxDC* PaintTarget(win::HDC hdc);
int TreeListInvalidateCell(TreeListData* d, HTREEITEM h, int column);
int TreeListInvalidateRow(TreeListData* d, HTREEITEM h);
void TreeListInvalidateAll(TreeListData* d);
void InvalidateFromRow(TreeListData* d, int row, bool erase = false);
void TreeListUpdateVScroll(TreeListData* d);
void TreeListUpdateHScroll(TreeListData* d);
void ResetScrollCaches(TreeListData* d);

// ---- TreeListInput.cpp --------------------------------------------------------------------

void TreeListOnKeyDown(TreeListData* d, UINT key, LPARAM flags);
void TreeListOnChar(TreeListData* d, wchar_t ch, LPARAM flags);
void TreeListOnMouseButton(TreeListData* d, UINT msg, WPARAM keys, LPARAM pos);
void TreeListNotifyClick(TreeListData* d, UINT code, LPARAM pos);
void TreeListOnMouseMove(TreeListData* d, WPARAM keys, LPARAM pos);
LRESULT OnVScroll(TreeListData* d, WPARAM wParam);
LRESULT OnHScroll(TreeListData* d, WPARAM wParam);
LRESULT OnMouseWheel(TreeListData* d, WPARAM wParam);
void ScrollToRow(TreeListData* d, int top);
LRESULT GetSearchString(TreeListData* d, wchar_t* buffer);
wchar_t FoldSearchChar(wchar_t ch);

// ---- TreeListEdit.cpp ---------------------------------------------------------------------

HWND TreeListStartEdit(TreeListData* d, HTREEITEM h, UINT request);
LRESULT TreeListEditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// How an edit ends: the text thrown away, taken (focus loss, TVM_ENDEDITLABELNOW), or
// committed with Enter.
enum EditEnd : int { kEditDiscard = 0, kEditAccept = 1, kEditCommit = 2 };
int TreeListEndEdit(TreeListData* d, int how);
int TreeListColumnEdit(TreeListData* d, int column, UINT code, win::POINT pt);
int TreeListRequestEdit(TreeListData* d, HTREEITEM h, int column, UINT code, win::POINT pt);
LRESULT OnEditorCommand(TreeListData* d, WPARAM wParam);
LRESULT SetColumnAutoEdit(TreeListData* d, WPARAM packed, LPARAM list);
LRESULT SetColumnEditParam(TreeListData* d, int column, int baseImage);
void TreeListCreateTooltip(TreeListData* d);
void TreeListUpdateToolTip(TreeListData* d, HTREEITEM h, UINT hitFlags);
void HideTooltip(TreeListData* d);
void OnTipTimer(TreeListData* d);
LRESULT OnTipGetDispInfo(TreeListData* d, win::NMHDR* hdr);

}  // namespace treelist
