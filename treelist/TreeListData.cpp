// The control record: creation and destruction, the lock, notifications, fonts and metrics,
// item height and colour slots.
#include "treelist/TreeListData.h"

#include "treelist/TreeList.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/app.h>

#include <algorithm>
#include <memory>

namespace treelist {
namespace {

// Metrics of the built-in test font, used when no wx display is running (headless use).
constexpr int kPlainTextHeight = 13;
constexpr int kPlainAscent = 10;
// Headless widths count a fixed number of pixels per character, so layout results don't depend on
// installed fonts: "abc" is 21 wide in normal and 24 in bold.
constexpr int kPlainCharWidth = 7;
constexpr int kPlainBoldCharWidth = 8;

// The fonts are shared by every control and counted by `references`. Both pointers stay null in
// headless use, so readers must allow for null.
struct SharedResources {
    int references = 0;
    std::unique_ptr<wxFont> normal, bold;
};
SharedResources& Shared() {
    static SharedResources shared;
    return shared;
}

// Only the call that raises the count from zero builds the fonts. The count rises even without a
// display, so each call still needs its matching ReleaseShared.
void AcquireShared() {
    SharedResources& s = Shared();
    if (s.references++ > 0 || !HasWxDisplay()) return;
    wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    s.normal = std::make_unique<wxFont>(base);
    s.normal->SetWeight(wxFONTWEIGHT_NORMAL);
    s.bold = std::make_unique<wxFont>(base);
    s.bold->SetWeight(wxFONTWEIGHT_BOLD);
}

void ReleaseShared() {
    SharedResources& s = Shared();
    if (--s.references > 0) return;
    s.references = 0;
    s.normal.reset();
    s.bold.reset();
}

// Function-local statics delay creation until the first measurement, so callers check HasWxDisplay
// first. The bitmap is declared before the DC that has it selected, and so is destroyed after it.
wxMemoryDC& MeasureDC() {
    static wxBitmap bitmap(1, 1);
    static wxMemoryDC dc(bitmap);
    return dc;
}

COLORREF FromWx(const wxColour& c) { return win::RGB(c.Red(), c.Green(), c.Blue()); }

// Takes 16 off each channel that is at least 16 and leaves smaller ones alone, so no channel
// borrows from its neighbour: 0xFFFFFF becomes 0xEFEFEF, while a channel of 0x08 stays.
COLORREF Darken(COLORREF c) {
    COLORREF out = c;
    for (int shift = 0; shift < 24; shift += 8)
        if ((c >> shift) & 0xF0) out -= 0x10u << shift;
    return out;
}

// 7/8 of the base plus 1/8 of the highlight colour, per channel.
COLORREF SelectedRowBlend(COLORREF base) {
    // The mask removes bits shifted in from the neighbouring channel. A channel reaches at most 31
    // * 7 + 31 = 248, so nothing carries over. White with a highlight of (0, 120, 215) gives (217,
    // 232, 243).
    return ((base >> 3) & 0x1F1F1F) * 7 + ((SystemColor(SYS_HIGHLIGHT) >> 3) & 0x1F1F1F);
}

int SquaredDistance(COLORREF a, COLORREF b) {
    const int dr = win::GetRValue(a) - win::GetRValue(b);
    const int dg = win::GetGValue(a) - win::GetGValue(b);
    const int db = win::GetBValue(a) - win::GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// Leaves explicitly set colours alone. The set flag isn't touched here, so a default is computed
// afresh on the next UpdateDefaultColors.
void SetDefault(TreeListData* d, int slot, COLORREF value) {
    if (!d->colorSet[slot]) d->colors[slot] = value;
}

void MeasureFont(TreeListData* d) {
    if (HasWxDisplay() && ItemFont(d, false)) {
        wxMemoryDC& dc = MeasureDC();
        dc.SetFont(*ItemFont(d, false));
        const wxFontMetrics m = dc.GetFontMetrics();
        d->textHeight = m.height;
        d->underlineOffset = m.ascent + 1;
        d->textShift = ItemFont(d, false)->IsFixedWidth() ? -1 : 0;
    } else {
        d->textHeight = kPlainTextHeight;
        d->underlineOffset = kPlainAscent + 1;
        d->textShift = 0;
    }
}

// Cached widths belong to the font they were measured with, so a font change has to clear them in
// both items and cells. Empty slots are null, as slot 0 of the item table is from creation.
void ForgetTextWidths(TreeListData* d) {
    for (TreeListItem* item : d->items)
        if (item) item->textWidth = 0;
    for (auto& table : d->cells)
        for (TreeListCell* cell : table)
            if (cell) cell->textWidth = 0;
}

}  // namespace

bool HasWxDisplay() { return wxTheApp != nullptr && wxTheApp->IsGUI(); }

// With a display, only the four indices in the first switch come from the system; the others fall
// through to the fixed table below. An unknown index gives 0, which is black.
COLORREF SystemColor(int index) {
    if (HasWxDisplay()) {
        switch (index) {
        case SYS_WINDOW: return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        case SYS_WINDOWTEXT: return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        case SYS_HIGHLIGHT: return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        case SYS_HIGHLIGHTTEXT: return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        default: break;
        }
    }
    switch (index) {
    case SYS_SCROLLBAR: return win::RGB(200, 200, 200);
    case SYS_WINDOW: return win::RGB(255, 255, 255);
    case SYS_WINDOWTEXT: return win::RGB(0, 0, 0);
    case SYS_HIGHLIGHT: return win::RGB(0, 120, 215);
    case SYS_HIGHLIGHTTEXT: return win::RGB(255, 255, 255);
    case SYS_BTNFACE: return win::RGB(240, 240, 240);
    case SYS_BTNSHADOW: return win::RGB(160, 160, 160);
    case SYS_INFOBK: return win::RGB(255, 255, 225);
    default: return 0;
    }
}

// Reads the pointer that OnCreate stores in the window's extra bytes. It is null again once
// OnNcDestroy has cleared it.
TreeListData* GetData(HWND hwnd) {
    return reinterpret_cast<TreeListData*>(win::GetWindowLongPtr(hwnd, 0));
}

void Lock(TreeListData* d) {
    d->mutex.lock();
    // The flag changes only while the mutex is held: set after locking here, cleared before
    // unlocking in Unlock.
    d->locked = true;
}

void Unlock(TreeListData* d) {
    d->locked = false;
    d->mutex.unlock();
}

// The receiver may call back into this control, so the lock is dropped for the send and then put
// back as it was found. The handler may also change the list, so state read before the call can be
// stale afterwards.
LRESULT SendUnlocked(TreeListData* d, HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool wasLocked = d->locked;
    if (wasLocked) Unlock(d);
    const LRESULT result = win::SendMessage(target, msg, wParam, lParam);
    if (wasLocked) Lock(d);
    return result;
}

// Fills in the common header, so callers set only the fields that follow it. The result is the
// parent's answer.
LRESULT TreeListSendNotify(TreeListData* d, win::NMHDR* hdr, UINT code) {
    hdr->hwndFrom = d->window;
    hdr->idFrom = win::GetDlgCtrlID(d->window);
    hdr->code = code;
    return SendUnlocked(d, win::GetParent(d->window), win::WM_NOTIFY, hdr->idFrom,
                        reinterpret_cast<LPARAM>(hdr));
}

const wxFont* SharedFont(bool bold) {
    return bold ? Shared().bold.get() : Shared().normal.get();
}

// A control font replaces both shared fonts. SetFont stores the same pointer for normal and bold,
// so bold items then look like normal ones.
const wxFont* ItemFont(const TreeListData* d, bool bold) {
    if (!d->font) return SharedFont(bold);
    return bold ? d->boldFont : d->font;
}

int TextWidth(const TreeListData* d, std::wstring_view text, bool bold) {
    if (text.empty()) return 0;
    const wxFont* font = ItemFont(d, bold);
    if (!HasWxDisplay() || !font)
        return static_cast<int>(text.size()) * (bold ? kPlainBoldCharWidth : kPlainCharWidth);
    wxMemoryDC& dc = MeasureDC();
    dc.SetFont(*font);
    return dc.GetTextExtent(wxString(text.data(), text.size())).GetWidth();
}

// Counts the leading characters that fit completely. With the headless normal font, a width of 20
// gives 20 / 7 = 2 characters.
int FitCharacters(const TreeListData* d, std::wstring_view text, int maxWidth, bool bold) {
    if (maxWidth <= 0 || text.empty()) return 0;
    const wxFont* font = ItemFont(d, bold);
    if (!HasWxDisplay() || !font) {
        const int each = bold ? kPlainBoldCharWidth : kPlainCharWidth;
        return std::min(static_cast<int>(text.size()), maxWidth / each);
    }
    wxMemoryDC& dc = MeasureDC();
    dc.SetFont(*font);
    wxArrayInt widths;
    dc.GetPartialTextExtents(wxString(text.data(), text.size()), widths);
    // Each entry is the width of the text up to and including that character, so the index of the
    // first one that is too wide equals the number that fit.
    int fit = 0;
    while (fit < static_cast<int>(widths.size()) && widths[fit] <= maxWidth) ++fit;
    return fit;
}

// Null selects the shared fonts. Only the pointer is kept, so the font must outlive its use here.
// Returns true when the metrics were measured again.
bool SetFont(TreeListData* d, const wxFont* font) {
    d->font = font;
    d->boldFont = font;
    bool changed = false;
    // The `measured` flag makes the first call measure even when the font is null and the pointer
    // comparison alone would see no change.
    if (!d->measured || d->measuredFont != font) {
        d->measuredFont = font;
        d->measured = true;
        MeasureFont(d);
        ForgetTextWidths(d);
        changed = true;
    }
    d->ellipsisNormal = TextWidth(d, L"...", false);
    d->ellipsisBold = TextWidth(d, L"...", true);
    return changed;
}

void UpdatePageRows(TreeListData* d) {
    d->dataHeight = std::max(0, d->clientHeight - d->headerHeight);
    // pageRows rounds up to include a partly visible last row, while fullRows rounds down. A data
    // height of 100 with rows of 16 gives 7 and 6. The item height must not be zero.
    d->pageRows = (d->dataHeight + d->itemHeight - 1) / d->itemHeight;
    d->fullRows = d->dataHeight / d->itemHeight;
}

// The tallest content plus 2 pixels decides, with a minimum of 10, and a height that was set
// explicitly is kept. Text of 13 with no taller images gives 15, and grid lines add one for 16.
void UpdateItemHeight(TreeListData* d) {
    if (d->heightSet) return;
    int height = std::max({10, d->checkHeight + 2, d->stateHeight + 2, d->secondHeight + 2,
                           d->imageHeight + 2, d->textHeight + 2});
    if (d->exStyle & TLX_GRIDLINES) ++height;
    if ((d->style & TVS_NONEVENHEIGHT) && (height & 1)) ++height;
    height = std::min(height, kMaxItemHeight);
    if (height == d->itemHeight) return;
    d->itemHeight = height;
    UpdatePageRows(d);
    TreeListInvalidateAll(d);
}

// The order matters: later slots are derived from the odd and even colours, so those must be final
// first.
void UpdateDefaultColors(TreeListData* d) {
    const COLORREF window = SystemColor(SYS_WINDOW);
    const COLORREF text = SystemColor(SYS_WINDOWTEXT);
    SetDefault(d, TVC_BK, window);
    SetDefault(d, TVC_BOXFRAME, SystemColor(SYS_BTNSHADOW));
    SetDefault(d, TVC_EVEN, window);
    SetDefault(d, TVC_TEXT, text);
    SetDefault(d, TVC_BOXSIGN, text);
    SetDefault(d, TVC_GRID, SystemColor(SYS_BTNFACE));
    // Flips the blue channel, which is the high byte of a COLORREF, so black text gives pure blue.
    SetDefault(d, TVC_TRACK, text ^ 0xFF0000);
    SetDefault(d, TVC_INSERT, SystemColor(SYS_INFOBK));
    SetDefault(d, TVC_ODD, SystemColor(SYS_INFOBK));
    SetDefault(d, TVC_BOXFACE, window);
    // Averages the two colours by halving each one, with the mask dropping bits that cross
    // channels. Channels of 200 and 255 give 100 + 127 = 227.
    SetDefault(d, TVC_GRAYED, ((SystemColor(SYS_SCROLLBAR) >> 1) & 0x7F7F7F) + ((window >> 1) & 0x7F7F7F));
    // Odd rows must remain distinguishable from even ones. If the default is nearly the same
    // colour, the even colour with 8 less blue is used: white gives (255, 255, 247). The fixed
    // colours differ by 30 in blue, a distance of 900, and are kept.
    if (!d->colorSet[TVC_ODD] && SquaredDistance(d->colors[TVC_ODD], d->colors[TVC_EVEN]) < 64) {
        const COLORREF even = d->colors[TVC_EVEN];
        const int blue = std::max(0, win::GetBValue(even) - 8);
        d->colors[TVC_ODD] = (even & 0x00FFFF) | (static_cast<COLORREF>(blue) << 16);
    }
    SetDefault(d, TVC_COLBK, Darken(window));
    SetDefault(d, TVC_COLODD, Darken(d->colors[TVC_ODD]));
    SetDefault(d, TVC_COLEVEN, Darken(window));
    SetDefault(d, TVC_MARKROW, SelectedRowBlend(d->colors[TVC_ODD]));
    SetDefault(d, TVC_MARKEVEN, SelectedRowBlend(d->colors[TVC_EVEN]));
}

// The built-in checks value is a marker and is never deleted. Lists the control built are always
// deleted, others only when TLX_SHAREDIMAGES is off.
void DestroyOwnedImageList(TreeListData* d, HIMAGELIST list, bool built) {
    if (!list || list == kBuiltInChecks) return;
    if (built || !(d->exStyle & TLX_SHAREDIMAGES)) delete list;
}

LRESULT OnCreate(HWND hwnd, const win::CREATESTRUCT* cs) {
    auto* d = new TreeListData;
    d->window = hwnd;
    // Stored before the remaining setup, so that GetData already works for calls made during it.
    win::SetWindowLongPtr(hwnd, 0, reinterpret_cast<win::LONG_PTR>(d));
    AcquireShared();
    d->items.assign(1, nullptr);
    d->style = cs->style;
    d->enabled = win::IsWindowEnabled(hwnd);
    d->order[0] = 0;
    d->order[1] = 1;
    d->linesAtRoot = (d->style & (TVS_HASBUTTONS | TVS_HASLINES)) && (d->style & TVS_LINESATROOT);
    d->clientWidth = cs->cx;
    d->clientHeight = cs->cy;
    if (!(d->style & TVS_NOTOOLTIPS)) TreeListCreateTooltip(d);
    // The font comes first because its text height feeds the item height, which in turn determines
    // the page rows.
    SetFont(d, nullptr);
    UpdateDefaultColors(d);
    UpdateItemHeight(d);
    // Called explicitly because UpdateItemHeight returns early when the height is unchanged, and
    // the row counts need the client size in any case.
    UpdatePageRows(d);
    if (d->style & TVS_CHECKBOXES) {
        d->stateList = kBuiltInChecks;
        d->stateListBuilt = true;
        d->stateWidth = d->stateHeight = kCheckImageSize;
        // The check images now count towards the row height, so it is worked out again.
        UpdateItemHeight(d);
    }
    TreeListUpdateVScroll(d);
    return 0;
}

// Frees the contents but keeps the record, since the window still receives messages until
// OnNcDestroy. Items go first, while the child windows and image lists still exist.
void OnDestroy(TreeListData* d) {
    TreeListDeleteItem(d, 0, 1);
    for (HWND child : {d->editor, d->header, d->tip})
        if (child) {
            {
                // DestroyWindow sends messages while it runs, so the lock is given up for just
                // this scope and is held again before the next child is looked at.
                ReleasedLock released(d);
                win::DestroyWindow(child);
            }
        }
    d->editor = d->header = d->tip = HWND();
    DestroyOwnedImageList(d, d->stateList, d->stateListBuilt);
    DestroyOwnedImageList(d, d->checkList, d->checkListBuilt);
    DestroyOwnedImageList(d, d->normalList, false);
    // Without secondDistinct the second list isn't deleted separately, as freeing a pointer shared
    // with the normal list would delete it twice.
    if (d->secondDistinct) DestroyOwnedImageList(d, d->secondList, false);
    DestroyOwnedImageList(d, d->headerList, false);
    d->stateList = d->checkList = d->normalList = d->secondList = d->headerList = nullptr;
    for (auto& table : d->cells) {
        for (TreeListCell* cell : table) delete cell;
        table.clear();
    }
    d->columnCount = 0;
}

void OnNcDestroy(HWND hwnd) {
    TreeListData* d = GetData(hwnd);
    if (!d) return;
    // Cleared before the delete, so a later GetData returns null instead of a dangling pointer.
    win::SetWindowLongPtr(hwnd, 0, 0);
    delete d;
    ReleaseShared();
}

void OnStyleChanged(TreeListData* d, DWORD newStyle) {
    const DWORD old = d->style;
    d->style = newStyle;
    // The XOR leaves just the bits that differ, so each block below runs only when one of its
    // styles was switched on or off.
    const DWORD changed = old ^ newStyle;
    if (changed & TVS_CHECKBOXES) {
        // An image list that is already present is kept. Switching the style off drops only a list
        // marked as built.
        if ((newStyle & TVS_CHECKBOXES) && !d->stateList) {
            d->stateList = kBuiltInChecks;
            d->stateListBuilt = true;
            d->stateWidth = d->stateHeight = kCheckImageSize;
        } else if (!(newStyle & TVS_CHECKBOXES) && d->stateListBuilt) {
            d->stateList = nullptr;
            d->stateListBuilt = false;
            d->stateWidth = d->stateHeight = 0;
        }
    }
    // Runs after the state image size has been updated, because the item height depends on it and
    // the vertical scroll range on the item height.
    if (changed & (TVS_CHECKBOXES | TVS_NONEVENHEIGHT)) {
        UpdateItemHeight(d);
        TreeListUpdateVScroll(d);
    }
    if (changed & (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_TRACKSELECT |
                   TVS_RTLREADING)) {
        d->linesAtRoot = (newStyle & (TVS_HASBUTTONS | TVS_HASLINES)) && (newStyle & TVS_LINESATROOT);
        TreeListInvalidateAll(d);
    }
    if (changed & TVS_NOSCROLL) {
        ResetScrollCaches(d);
        TreeListUpdateVScroll(d);
        TreeListUpdateHScroll(d);
    }
    if (changed & TVS_NOTOOLTIPS) {
        // Switching tooltips off only hides the window; it is kept, and so a new one is created
        // only if none exists.
        if (newStyle & TVS_NOTOOLTIPS) HideTooltip(d);
        else if (!d->tip) TreeListCreateTooltip(d);
    }
    if (changed & win::WS_DISABLED) {
        d->enabled = !(newStyle & win::WS_DISABLED);
        TreeListInvalidateAll(d);
        HideTooltip(d);
    }
}

BOOL RegisterTreeListClass() {
    win::WNDCLASS wc;
    wc.name = kTreeListClassName;
    wc.proc = TreeListWndProc;
    // Reserves room for the record pointer that OnCreate writes at offset 0.
    wc.windowBytes = sizeof(void*);
    // Without this class style, Windows sends no double-click messages to the window.
    wc.style = win::CS_DBLCLKS;
    return win::RegisterClass(wc);
}

}  // namespace treelist
