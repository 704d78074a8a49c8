// The canvas's message handling, selection, grips, drag, flash and page switch. Painting is in
// CanvasPaint.cpp.
#include "views/CBasic.h"

#include <algorithm>

#include "model/CCommon.h"
#include "model/ComponentInterface.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/com/ComError.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Messages.h"
#include "project/CModeSyncStore.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/PageHost.h"
#include "views/CanvasSelection.h"
#include "views/PageRules.h"
#include "views/ProfileSettings.h"
#include "views/ServiceMode.h"
#include "views/ViewIds.h"

using win::POINT;
using win::RECT;

namespace {

// Unchanged never gets here, because SetCanvasCursor returns before it asks for an id. The default
// serves Arrow and any value without a case of its own.
int CursorId(canvas::Cursor cursor) {
    switch (cursor) {
    case canvas::Cursor::SizeAll: return win::IDC_SIZEALL;
    case canvas::Cursor::SizeWE: return win::IDC_SIZEWE;
    case canvas::Cursor::SizeNS: return win::IDC_SIZENS;
    case canvas::Cursor::SizeNESW: return win::IDC_SIZENESW;
    case canvas::Cursor::SizeNWSE: return win::IDC_SIZENWSE;
    case canvas::Cursor::Wait: return win::IDC_WAIT;
    case canvas::Cursor::Hand: return win::IDC_HAND;
    default: return win::IDC_ARROW;
    }
}

win::HWND WindowOf(const ComponentRecord& record) {
    return record.m_pControl ? record.m_pControl->GetSafeHwnd() : win::kNoWindow;
}


}  // namespace

// The selection position lives in the shared CCommon, so constructing a view of either kind resets
// it for the whole model, not just for this view. The list of selected components is emptied
// later, in OnCreate.
CBasic::CBasic(std::uint8_t viewKind) : m_nViewKind(viewKind) {
    Common().m_nCurrentSelection = kNoIndex;
}

CBasic::~CBasic() { DestroyWindow(); }

// The frame is stored before the window is created because WM_NCCREATE and WM_CREATE arrive while
// CreateHandlerWindow is still running, and OnCreate must find the object ready. WS_CLIPCHILDREN
// keeps the canvas from painting over the component windows.
bool CBasic::Create(CChildFrame* frame, win::HWND parent, win::UINT id, win::DWORD style) {
    m_pFrame = frame;
    return bool(win::CreateHandlerWindow(this, parent, id, style | win::WS_CHILD | win::WS_CLIPCHILDREN));
}

// WM_NCDESTROY clears m_hWnd, so a second call does nothing, for example the destructor after an
// explicit destroy. When the destructor makes the call, the derived part is already gone and the
// virtual handlers resolve to those of CBasic.
void CBasic::DestroyWindow() {
    if (m_hWnd) win::DestroyWindow(m_hWnd);
}

bool CBasic::IsDesignView() const { return m_nViewKind == kDesignViewKind; }

// Gives a scroll offset for the operate view alone. The design view, and a canvas without a
// window, answer the zero point, so TransformRect works without a scroll offset there.
POINT CBasic::GetScrollPosition() const {
    if (m_nViewKind != kOperateViewKind || !m_hWnd) return {};
    return {win::GetScrollPos(m_hWnd, win::SB_HORZ), win::GetScrollPos(m_hWnd, win::SB_VERT)};
}

void CBasic::AddComponentWindow(win::HWND window) { m_vecComponentWindows.push_back(window); }

// ---- Messages ----

win::LRESULT CBasic::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // The handle must be known from the first message on, since Dispatch and the handlers use
    // m_hWnd rather than the hwnd argument.
    if (msg == win::WM_NCCREATE) m_hWnd = hwnd;
    // The component events are unbound before WM_DESTROY is dispatched, while m_hWnd still names
    // the window.
    if (msg == win::WM_DESTROY) com::BindEventMap(m_hWnd, nullptr);
    const win::LRESULT result = Dispatch(msg, wParam, lParam);
    // Cleared after the dispatch, because DefWindowProc still needs the handle for this last
    // message.
    if (msg == win::WM_NCDESTROY) m_hWnd = win::kNoWindow;
    return result;
}

win::LRESULT CBasic::Dispatch(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // The signed extraction keeps positions left of or above the client area negative; LOWORD
    // would turn -1 into 65535. For WM_MOUSEWHEEL the same two values are screen coordinates.
    const int x = win::GET_X_LPARAM(lParam);
    const int y = win::GET_Y_LPARAM(lParam);
    const auto flags = static_cast<win::UINT>(wParam);
    const auto key = static_cast<win::UINT>(wParam);
    const win::UINT repeat = win::LOWORD(static_cast<std::uintptr_t>(lParam));
    const win::UINT keyFlags = win::HIWORD(static_cast<std::uintptr_t>(lParam));
    switch (msg) {
    case win::WM_CREATE: return OnCreate();
    case win::WM_SIZE: OnSize(win::LOWORD(static_cast<std::uintptr_t>(lParam)), win::HIWORD(static_cast<std::uintptr_t>(lParam))); return 0;
    case win::WM_PAINT: OnPaint(wParam); return 0;
    case win::WM_ERASEBKGND: return 1;   // the paint covers everything
    case win::WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, x, y); return 0;
    case win::WM_MOUSEMOVE: OnMouseMove(flags, x, y); return 0;
    case win::WM_LBUTTONDOWN: OnLButtonDown(flags, x, y); return 0;
    case win::WM_LBUTTONUP: OnLButtonUp(flags, x, y); return 0;
    case win::WM_RBUTTONDOWN: OnRButtonDown(flags, x, y); return 0;
    case win::WM_KEYDOWN: OnKeyDown(key, repeat, keyFlags); return 0;
    case win::WM_KEYUP: OnKeyUp(key, repeat, keyFlags); return 0;
    case win::WM_MOUSEWHEEL:
        return OnMouseWheel(win::LOWORD(wParam), win::GET_WHEEL_DELTA_WPARAM(wParam), {x, y}) ? 1 : 0;
    case win::WM_HSCROLL: OnScroll(win::SB_HORZ, win::LOWORD(wParam)); return 0;
    case win::WM_VSCROLL: OnScroll(win::SB_VERT, win::LOWORD(wParam)); return 0;
    case win::WM_TIMER: OnTimer(static_cast<win::UINT>(wParam)); return 0;
    case win::WM_KILLFOCUS: OnKillFocus(); return 0;
    case win::WM_APP_SELECT_COMPONENT: OnSelectComponent(static_cast<int>(wParam)); return 0;
    case win::WM_APP_COMPONENT_NAME_CHANGED:
        OnComponentRenamed(win::HWND(static_cast<std::uint32_t>(wParam)), static_cast<int>(lParam));
        return 0;
    case win::WM_COMMAND:
        // The check for a running project guards the command only. FindInOtherView calls
        // OnSwitchInterface directly and does not pass through it.
        if (win::LOWORD(wParam) == ID_SWITCH_INTERFACE && !Common().m_bProjectRunning) OnSwitchInterface();
        return 0;
    default: return win::DefWindowProc(m_hWnd, msg, wParam, lParam);
    }
}

// Runs inside window creation, where 0 lets the creation go on and -1 would abort it. The
// selection it clears is the shared one, so creating a view also drops what was selected in
// another.
int CBasic::OnCreate() {
    Common().m_SelectedComponents.clear();
    Common().SetModified(1);
    SetCanvasCursor(canvas::Cursor::Arrow);
    BindEvents();
    return 0;
}

void CBasic::OnSize(int cx, int cy) {
    m_rcClient = {0, 0, cx, cy};
    // Until a page size has been set there is nothing to scroll, so an early WM_SIZE leaves the
    // bars alone.
    if (m_scrollSizes.total.cx > 0) UpdateScrollBars();
}

// A key released while another window has the focus sends its WM_KEYUP there. Without this reset
// Ctrl or Shift would still count as held when the focus comes back.
void CBasic::OnKillFocus() {
    m_bCtrlDown = 0;
    m_bShiftDown = 0;
}

// ---- Component access ----

bool CBasic::IsValidComponentIndex(int index) const {
    const CCommon& common = Common();
    return !common.m_Components.empty() && common.IsComponentAlive(index);
}

ComponentRecord* CBasic::GetComponentRecord(int index) const {
    return IsValidComponentIndex(index) ? &Common().m_Components[index] : nullptr;
}

ControlWindow* CBasic::GetComponentWnd(int index) const {
    return IsValidComponentIndex(index) ? Common().m_Components[index].m_pControl : nullptr;
}

bool CBasic::IsComponentEnabled(int index) const {
    const ControlWindow* control = GetComponentWnd(index);
    return control && win::IsWindowEnabled(control->GetSafeHwnd());
}

// The component table holds the records of both views, so the real parent of the control's window
// decides which canvas a component belongs to. An invalid index answers false, which lets callers
// use this as their range check too.
bool CBasic::IsHostedHere(int index) const {
    return IsValidComponentIndex(index) && win::GetParent(WindowOf(Common().m_Components[index])) == m_hWnd;
}

// m_nCurrentSelection is a position in m_SelectedComponents, not a component index. With
// components {7, 3} selected and position 1 the result is 3; a negative position, or one past the
// end of a list that has shrunk, gives -1.
int CBasic::CurrentComponent() const {
    const CCommon& common = Common();
    const int position = common.m_nCurrentSelection;
    if (position < 0 || static_cast<std::size_t>(position) >= common.m_SelectedComponents.size()) return -1;
    return static_cast<int>(common.m_SelectedComponents[position]);
}

// Changes only components whose window is a child of the given view; a null view changes nothing.
// Group comments are passed over, and EnableWindow is called only where the state really differs.
void CBasic::EnableComponents(std::uint8_t enable, const CBasic* view) {
    const CCommon& common = Common();
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        const ComponentRecord& record = common.m_Components[i];
        if (!IsValidComponentIndex(int(i)) || record.IsGroupComment()) continue;
        const win::HWND window = WindowOf(record);
        if (!view || win::GetParent(window) != view->GetSafeHwnd()) continue;
        if (bool(enable) != win::IsWindowEnabled(window)) win::EnableWindow(window, enable);
    }
}

// With designRecord 1 the match must have m_bOperate 0; with any other value it must have
// m_bOperate set. The first match in table order wins, and -1 means none.
int CBasic::FindComponentByGuid(const com::Guid& guid, std::uint8_t designRecord) const {
    const auto& components = Common().m_Components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i].HasGuid(guid) && (components[i].m_bOperate == 0) == (designRecord == 1))
            return static_cast<int>(i);
    }
    return -1;
}

RECT CBasic::TransformRect(const RECT& rect, bool toView) {
    return canvas::TransformRect(rect, GetScrollPosition(), toView);
}

// Posted rather than sent, so the main window handles it after the current mouse or switch
// handling has returned.
void CBasic::PostShowProperties(int index, int mode) {
    win::PostMessage(Common().m_hMainWnd, win::WM_APP_SHOW_PROPERTIES, static_cast<win::WPARAM>(index), mode);
}

// ---- Colours and scrolling ----

void CBasic::SetBackColor(win::COLORREF color) { m_clrBack = color; }
void CBasic::SetGridColor(win::COLORREF color) { m_clrGrid = color; }

void CBasic::SuspendScrollSizes() {
    // A second suspend must not save again: m_scrollSizes then holds the sizes set for the
    // suspension, and the view's own would be lost.
    if (!m_bScrollSizesSuspended) m_suspendedScrollSizes = m_scrollSizes;
    m_bScrollSizesSuspended = true;
    SetScrollSizesAnisotropic({0, 0}, {0, 0}, {0, 0});
}

void CBasic::RestoreScrollSizes() {
    if (!m_bScrollSizesSuspended) return;
    m_bScrollSizesSuspended = false;
    // The saved sizes were normalized when they were first set, so they go back directly instead
    // of through SetScrollSizesAnisotropic.
    m_scrollSizes = m_suspendedScrollSizes;
    UpdateScrollBars();
    Invalidate();
}

void CBasic::SetScrollSizesAnisotropic(win::SIZE total, win::SIZE page, win::SIZE line) {
    m_scrollSizes = canvas::NormalizeScrollSizes(total, page, line);
    UpdateScrollBars();
    Invalidate();
}

void CBasic::UpdateScrollBars() {
    if (!m_hWnd) return;
    RECT client;
    win::GetClientRect(m_hWnd, &client);
    // Both arrays are indexed by the bar constant itself, which works because SB_HORZ is 0 and
    // SB_VERT is 1.
    const int extents[2] = {m_scrollSizes.total.cx, m_scrollSizes.total.cy};
    const int visible[2] = {client.Width(), client.Height()};
    for (int bar : {win::SB_HORZ, win::SB_VERT}) {
        win::SCROLLINFO info;
        info.fMask = win::SIF_RANGE | win::SIF_PAGE;
        // The scroll range is inclusive, hence the minus 1. An extent of 1000 with 400 visible
        // gives the range 0 to 999 and a page of 400, so the last position is 999 - 400 + 1 = 600,
        // which shows exactly the end of the page.
        info.nMax = extents[bar] - 1;
        info.nPage = static_cast<win::UINT>(std::max(visible[bar], 0));
        win::SetScrollInfo(m_hWnd, bar, &info);
        win::ShowScrollBar(m_hWnd, bar, extents[bar] > visible[bar]);
    }
}

// One switch serves both bars because the horizontal request codes have the same values as the
// vertical ones (SB_LINELEFT equals SB_LINEUP). The position may overshoot the range here;
// ScrollTo moves by what the bar really accepted.
void CBasic::OnScroll(int bar, int request) {
    win::SCROLLINFO info;
    info.fMask = win::SIF_ALL;
    win::GetScrollInfo(m_hWnd, bar, &info);
    const int line = bar == win::SB_HORZ ? m_scrollSizes.line.cx : m_scrollSizes.line.cy;
    const int page = static_cast<int>(info.nPage);
    int position = info.nPos;
    switch (request) {
    case win::SB_LINEUP: position -= line; break;
    case win::SB_LINEDOWN: position += line; break;
    case win::SB_PAGEUP: position -= page; break;
    case win::SB_PAGEDOWN: position += page; break;
    case win::SB_THUMBTRACK:
    case win::SB_THUMBPOSITION: position = info.nTrackPos; break;
    case win::SB_TOP: position = info.nMin; break;
    case win::SB_BOTTOM: position = info.nMax; break;
    // SB_ENDSCROLL and unknown requests end here and move nothing.
    default: return;
    }
    ScrollTo(bar, position);
}

void CBasic::ScrollTo(int bar, int position) {
    const int before = win::GetScrollPos(m_hWnd, bar);
    win::SetScrollPos(m_hWnd, bar, position);
    // The position is read back because the bar may have limited it. At 580, with a request for
    // 640 and a limit of 600, delta is 20 and the children move by 20, not 60; at the limit delta
    // is 0 and nothing is repainted.
    const int delta = win::GetScrollPos(m_hWnd, bar) - before;
    if (delta == 0) return;
    // The component windows scroll with the page, as a scrolled window's children do.
    for (win::HWND child : win::GetChildren(m_hWnd)) {
        RECT rect;
        win::GetWindowRect(child, &rect);
        POINT corner{rect.left, rect.top};
        // GetWindowRect answers in screen coordinates while MoveWindow expects those of the
        // parent's client area, so the corner is converted. The size is the same in both.
        win::ScreenToClient(m_hWnd, &corner);
        const int dx = bar == win::SB_HORZ ? delta : 0;
        const int dy = bar == win::SB_VERT ? delta : 0;
        win::MoveWindow(child, corner.x - dx, corner.y - dy, rect.Width(), rect.Height());
        win::InvalidateRect(child, nullptr, win::TRUE);
    }
    Invalidate();
}

// False means the wheel was not used, and Dispatch then answers 0. That is the case while the
// active frame is in operate mode, whichever canvas got the message, and while no page height is
// set.
bool CBasic::OnMouseWheel(win::UINT flags, short delta, POINT screen) {
    const CChildFrame* active = Common().m_pActiveFrame;
    if (active && active->ModeText() == kModeOperate) return false;
    if (m_scrollSizes.total.cy <= 0) return false;
    constexpr int kLinesPerNotch = 3;
    // Turning the wheel forward gives a positive delta and lowers the position. Multiplying before
    // dividing keeps partial notches: with a line of 10, a delta of 120 scrolls 30 and a delta of
    // 40 scrolls 10, where 40 / 120 taken first would be 0.
    ScrollTo(win::SB_VERT, win::GetScrollPos(m_hWnd, win::SB_VERT) -
                               delta * kLinesPerNotch * m_scrollSizes.line.cy / win::WHEEL_DELTA);
    return true;
}

// ---- Cursor, invalidation, focus rectangles ----

void CBasic::SetCanvasCursor(canvas::Cursor cursor) {
    if (cursor == canvas::Cursor::Unchanged || !m_hWnd) return;
    const win::HCURSOR handle = win::LoadCursor(CursorId(cursor));
    // The class cursor is replaced too, since the default WM_SETCURSOR handling puts the class
    // cursor back on the next mouse move. SetCursor makes the change visible at once. The class is
    // shared, so other windows of the same class take the cursor as well.
    win::SetClassLongPtr(m_hWnd, win::GCLP_HCURSOR, static_cast<win::LONG_PTR>(handle));
    win::SetCursor(handle);
}

void CBasic::Invalidate(bool erase) {
    // A full repaint wipes what was drawn in XOR, as it does on screen.
    m_focusRects.clear();
    if (m_hWnd) win::InvalidateRect(m_hWnd, nullptr, erase);
}

// Emulates XOR drawing with a list: a rectangle already in it is removed, any other is added. To
// erase, a caller must pass exactly the coordinates it drew with. The dirty area is one unit
// larger on each side so that the outline itself is repainted.
void CBasic::DrawFocusRect(const RECT& rect) {
    const auto shown = std::find(m_focusRects.begin(), m_focusRects.end(), rect);
    if (shown != m_focusRects.end())
        m_focusRects.erase(shown);
    else
        m_focusRects.push_back(rect);
    RECT dirty = rect;
    win::InflateRect(&dirty, 1, 1);
    if (m_hWnd) win::InvalidateRect(m_hWnd, &dirty, win::FALSE);
}

// ---- Grips ----

void CBasic::HitTestSizeGrips(int x, int y) {
    CCommon& common = Common();
    // A multiple selection can only be moved, as TrackDragRect does, so no grips are offered for
    // it.
    if (common.m_SelectedComponents.size() > 1) {
        SetCanvasCursor(canvas::Cursor::Arrow);
        return;
    }
    if (common.m_bSizing) return;   // the grips of the drag under way stay
    const int current = CurrentComponent();
    if (current < 0 || !IsValidComponentIndex(current) || common.m_Components[current].m_pHostView != this) return;
    const ComponentRecord& record = common.m_Components[current];
    // The two views keep their geometry in different fields: the design view takes its grips from
    // the display box, the operate view from m_rcBox. Both are converted to client coordinates to
    // match the mouse point.
    m_grips = canvas::ComputeSizeGrips(TransformRect(IsDesignView() ? record.m_rcDisplayBox : record.m_rcBox, true));
    const canvas::GripHit hit = canvas::HitTestSizeGrips(m_grips, {x, y}, m_nViewKind == kOperateViewKind);
    // A miss changes the cursor at most and leaves the last grip code in m_nGripHit.
    if (hit.code != canvas::SizeGrip::None) common.m_nGripHit = static_cast<int>(hit.code);
    SetCanvasCursor(hit.cursor);
}

// ---- Mouse ----

void CBasic::OnLButtonDown(win::UINT, int x, int y) {
    CCommon& common = Common();
    if (common.m_bProjectRunning) return;
    common.m_bMouseDown = 1;
    // Anchor and moving corner of the rubber band start at the same point; OnMouseMove then moves
    // only m_ptBand.
    m_ptDown = m_ptBand = {x, y};
    common.HitTestSelection(x, y, *this, m_nViewKind);
    // The drag keeps this copy, so later writes to m_nGripHit cannot change the grip halfway
    // through.
    m_nDragGrip = common.m_nGripHit;
    // The cast turns a negative position into a very large number, so "no current component" takes
    // this branch. The index posted lies past the table and names no component: with 5 components
    // it is 6.
    if (static_cast<std::size_t>(common.m_nCurrentSelection) > common.m_SelectedComponents.size())
        PostShowProperties(static_cast<int>(common.m_Components.size()) + 1, 0);
}

void CBasic::OnMouseMove(win::UINT, int x, int y) {
    CCommon& common = Common();
    if (common.m_bProjectRunning) return;
    const POINT point{x, y};
    if (common.m_bPlacementPending) {
        DrawPlacementPreview(point);
        SetCanvasCursor(canvas::Cursor::Hand);
    } else {
        // The arrow is only a starting value. HitTestSizeGrips runs further down and may replace
        // it with a sizing cursor, so it has to come after this.
        SetCanvasCursor(canvas::Cursor::Arrow);
    }
    if (!(point == m_ptLastMouse) && common.m_bMouseDown && !common.m_bSelectionHit) {
        // Drawing the old band a second time erases it, then the new one is drawn. m_ptBand must
        // be updated last, because it is what finds the old band on the next move.
        DrawFocusRect(canvas::NormalizedBand(m_ptDown, m_ptBand));
        DrawFocusRect(canvas::NormalizedBand(m_ptDown, point));
        m_ptBand = point;
    }
    m_ptLastMouse = point;
    HitTestSizeGrips(x, y);
    // A drag needs a press that hit the selection and a current component whose window lies on
    // this canvas; otherwise the press can only stretch a band.
    if (common.m_bMouseDown && common.m_bSelectionHit && IsHostedHere(CurrentComponent())) TrackDragRect(x, y);
}

void CBasic::TrackDragRect(int x, int y) {
    CCommon& common = Common();
    common.SetModified(1);
    // From here on HitTestSizeGrips returns early, so the grips stay put while the rectangle
    // changes.
    common.m_bSizing = 1;
    const bool several = common.m_SelectedComponents.size() > 1;
    // Several components always move together; the grip found at the press counts for a single one
    // only.
    const auto grip = several ? canvas::SizeGrip::Move : static_cast<canvas::SizeGrip>(m_nDragGrip);
    const std::vector<int> tracked = several ? std::vector<int>(common.m_SelectedComponents.begin(),
                                                                common.m_SelectedComponents.end())
                                             : std::vector<int>{CurrentComponent()};
    for (int index : tracked) {
        if (!IsHostedHere(index)) continue;
        ComponentRecord& record = common.m_Components[index];
        const canvas::DragOffsets offsets{record.m_nOffsetLeft, record.m_nOffsetTop, record.m_nOffsetRight,
                                          record.m_nOffsetBottom};
        record.m_rcTracking = canvas::TrackDragRect(grip, {x, y}, offsets, record.m_rcDragStart,
                                                    {record.m_rcBox.Width(), record.m_rcBox.Height()},
                                                    common.m_bGridLinkage != 0);
        // m_rcBox still holds the result of the previous step, so drawing it again takes that
        // outline away. Both rectangles are inflated by the same amount, because DrawFocusRect
        // recognises a rectangle by equality.
        RECT previous = TransformRect(record.m_rcBox, true);
        win::InflateRect(&previous, 1, 1);
        RECT next = record.m_rcTracking;
        win::InflateRect(&next, 1, 1);
        DrawFocusRect(previous);
        DrawFocusRect(next);
        // Tracking works in client coordinates while m_rcBox is kept in page coordinates, hence
        // the conversion back. This must follow the drawing of the previous outline, which needs
        // the old box.
        record.m_rcBox = TransformRect(record.m_rcTracking, false);
    }
}

void CBasic::OnLButtonUp(win::UINT, int, int) { Common().m_pLastFrame = m_pFrame; }

void CBasic::OnLButtonDblClk(win::UINT, int, int) {
    const int current = CurrentComponent();
    if (current < 0 || !IsValidComponentIndex(current)) return;
    CCommon& common = Common();
    if (m_nViewKind == kOperateViewKind) {
        SetCanvasCursor(canvas::Cursor::Arrow);
        // Sent, not posted, so the control has handled the request before the canvas repaints and
        // the selection is rebuilt. Afterwards the component is the sole selected one, at position
        // 0; its index was read before ClearSelection.
        win::SendMessage(WindowOf(common.m_Components[current]), win::WM_KYN_EDIT, 0, 0);
        common.SetModified(1);
        Invalidate();
        common.ClearSelection();
        common.m_SelectedComponents.push_back(static_cast<unsigned>(current));
        common.m_Components[current].m_bSelected = 1;
        common.m_nCurrentSelection = 0;
    }
    PostShowProperties(current, 0);
    common.SetModified(1);
}

void CBasic::OnRButtonDown(win::UINT, int, int) {}

// The old preview has to go first, since m_rcPlacement is the one record of where it was drawn.
void CBasic::DrawPlacementPreview(POINT point) {
    ErasePlacementPreview();
    m_rcPlacement = canvas::PlacementPreviewRect(canvas::RoundPlacementPoint(point));
    DrawFocusRect(m_rcPlacement);
}

void CBasic::ErasePlacementPreview() {
    // An empty m_rcPlacement means no preview is shown, so erasing twice does not draw it again.
    if (win::IsRectEmpty(m_rcPlacement)) return;
    DrawFocusRect(m_rcPlacement);
    m_rcPlacement = {};
}

// Without Ctrl the band replaces the selection, with Ctrl it adds to it. Component boxes are
// converted to client coordinates because the band is given in them.
void CBasic::RubberBandSelect(const RECT& band) {
    CCommon& common = Common();
    if (!m_bCtrlDown) common.ClearSelection();
    SetCanvasCursor(canvas::Cursor::Arrow);
    std::vector<canvas::BandCandidate> candidates;
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        const ComponentRecord& record = common.m_Components[i];
        if (!IsHostedHere(int(i))) continue;
        candidates.push_back({int(i), TransformRect(record.m_rcBox, true), record.m_strProgID, record.m_nSortIndex});
    }
    for (int index : canvas::SelectByBand(candidates, band, m_bCtrlDown, common.m_SelectedComponents.size())) {
        common.m_SelectedComponents.push_back(static_cast<unsigned>(index));
        common.m_Components[index].m_bSelected = 1;
    }
    // A single selected component becomes the current one; with several, the position stays as it
    // was.
    if (common.m_SelectedComponents.size() == 1) common.m_nCurrentSelection = 0;
}

// ---- Keys ----

void CBasic::OnKeyDown(win::UINT key, win::UINT, win::UINT) {
    if (key == static_cast<win::UINT>(win::VK_CONTROL)) m_bCtrlDown = 1;
    if (key == static_cast<win::UINT>(win::VK_SHIFT)) m_bShiftDown = 1;
}

void CBasic::OnKeyUp(win::UINT key, win::UINT, win::UINT) {
    if (key == static_cast<win::UINT>(win::VK_CONTROL)) m_bCtrlDown = 0;
    if (key == static_cast<win::UINT>(win::VK_SHIFT)) m_bShiftDown = 0;
    // An empty optional means the released key completed nothing. Otherwise the value is the mode
    // to switch to, so false is a real request as well.
    if (const std::optional<bool> mode = m_strTypedKeys.OnKeyUp(key, ViewProfile())) SwitchServiceMode(*mode);
}

// ---- Select, flash, rename ----

void CBasic::OnSelectComponent(int index) {
    // An invalid index still clears the selection before the handler stops.
    CCommon& common = Common();
    common.ClearSelection();
    if (!common.IsValidComponent(index)) return;
    common.m_Components[index].m_bSelected = 1;
    common.m_SelectedComponents = {static_cast<unsigned>(index)};
    m_nFlashIndex = index;
    // Counting restarts with each request, and SetTimer with the same id replaces a running timer,
    // so a component selected during a flash gets its full number of ticks.
    m_nFlashTicks = 0;
    if (m_nViewKind == kOperateViewKind) {
        win::SetTimer(m_hWnd, kFlashTimer, kFlashPeriodMs);
        Invalidate();
        return;
    }
    // Reached only outside the operate view: the component is brought into view and a single
    // delayed repaint follows, without a flash.
    CenterOnComponent(index);
    Invalidate();
    m_rcClient = {};
    win::SetTimer(m_hWnd, kRepaintTimer, kRepaintDelayMs);
}

void CBasic::OnTimer(win::UINT id) {
    if (id == kRepaintTimer) {
        // Windows timers repeat until killed, so this makes the repaint happen once.
        win::KillTimer(m_hWnd, kRepaintTimer);
        Invalidate();
        return;
    }
    if (id != kFlashTimer) return;
    // The component may be deleted while it flashes.
    if (!IsValidComponentIndex(m_nFlashIndex)) {
        win::KillTimer(m_hWnd, kFlashTimer);
        return;
    }
    const win::HWND window = WindowOf(Common().m_Components[m_nFlashIndex]);
    // Even ticks fill red and odd ones green. Ticks 0 to 5 give six fills 400 ms apart, about 2.4
    // seconds in all; after the last one the timer stops and the control is sent a refresh.
    FillComponentWindow(window, m_nFlashTicks % 2 == 0 ? win::RGB(255, 0, 0) : win::RGB(0, 255, 0));
    if (++m_nFlashTicks >= kFlashTicks) {
        win::KillTimer(m_hWnd, kFlashTimer);
        win::PostMessage(window, win::WM_KYN_REFRESH, win::kRefreshAfterFlash, win::kRefreshRedraw);
    }
}

void CBasic::OnComponentRenamed(win::HWND window, int code) {
    CCommon& common = Common();
    constexpr int kCaptionCodes = 10;   // codes from here on name no caption change
    // A null window ends the handling before the repaint as well. For other windows the repaint
    // happens even when no caption was read again.
    if (!window) return;
    if (code < kCaptionCodes) {
        const int index = common.FindComponentByKey(window.ToI4());
        if (common.IsComponentAlive(index))
            common.m_Components[index].m_strCaption = component::GetCaption(*common.m_Components[index].m_pControl);
    }
    // A loading project can send many of these messages, so no repaint is requested for them until
    // loading is over.
    if (!common.m_bLoadingProject) Invalidate(false);
}

// ---- The other view ----

std::vector<int> CBasic::FindTwinMatches(int index) const {
    // The link is followed from one side only, through the design record's m_pTwinControl. From
    // the design view the match is the record whose control is our twin; from the operate view it
    // is the record whose twin is our control. The index is not checked here; FindInOtherView does
    // that through IsHostedHere.
    const CCommon& common = Common();
    const ComponentRecord& self = common.m_Components[index];
    std::vector<int> matches;
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        const ComponentRecord& other = common.m_Components[i];
        if (int(i) == index || !CCommon::IsControlAlive(other.m_pControl)) continue;
        const bool twin = IsDesignView() ? other.m_pControl == self.m_pTwinControl
                                         : CCommon::IsControlAlive(other.m_pTwinControl) &&
                                               other.m_pTwinControl == self.m_pControl;
        if (twin) matches.push_back(int(i));
    }
    return matches;
}

void CBasic::FindInOtherView(int index, std::uint8_t syncTwins) {
    if (!m_pFrame || !IsHostedHere(index)) return;
    // Looked up before anything changes, so a component without a twin leaves the page in its
    // present view.
    const std::vector<int> matches = FindTwinMatches(index);
    if (matches.empty()) return;
    CBasic* other = m_pFrame->OtherView(this);
    OnSwitchInterface();
    // Must follow the switch: the switch restores the other view's saved selection, and this
    // request then replaces it with the twin. If there are several matches, the first one is
    // taken.
    if (other) win::SendMessage(other->GetSafeHwnd(), win::WM_APP_SELECT_COMPONENT, matches.front(), 0);
    if (syncTwins) SyncTwinsOfView();
}

void CBasic::SyncTwinsOfView() {
    CModeSyncStore& store = TheModeSyncStore();
    // The store has to collect this view's twins before SyncTwins can work on them.
    store.CollectTwinComponents(this);
    store.SyncTwins(this);
}

// ---- Page switch ----

void CBasic::SaveSelection() {
    // Only indices are kept, and the shared list is emptied so that the other view can put its own
    // selection there. Indices past the table are still saved, but have no flag to clear.
    CCommon& common = Common();
    m_vecSavedSelection.assign(common.m_SelectedComponents.begin(), common.m_SelectedComponents.end());
    for (unsigned index : common.m_SelectedComponents)
        if (index < common.m_Components.size()) common.m_Components[index].m_bSelected = 0;
    common.m_SelectedComponents.clear();
}

void CBasic::RestoreSavedSelection() {
    CCommon& common = Common();
    for (int index : m_vecSavedSelection) {
        // Components may have been deleted while the other view was shown, so stale indices are
        // dropped here.
        if (!common.IsValidComponent(index)) continue;
        common.m_SelectedComponents.push_back(static_cast<unsigned>(index));
        common.m_Components[index].m_bSelected = 1;
    }
}

void CBasic::OnSwitchInterface() {
    CCommon& common = Common();
    common.m_bMouseDown = 0;
    // The key-up and button-up may go to the other view after the switch, so the pressed states
    // are reset now.
    m_bCtrlDown = m_bShiftDown = 0;
    SaveSelection();
    if (!m_pFrame) return;
    m_pFrame->Host().ClearPropertiesPane();
    if (FindPageIndex(common.m_Pages, m_pFrame) < 0) return;

    // Any mode text other than the operate one counts as design and switches to operate.
    const bool toOperate = m_pFrame->ModeText() != kModeOperate;
    CBasic* target = toOperate ? static_cast<CBasic*>(m_pFrame->m_pOperateView)
                               : static_cast<CBasic*>(m_pFrame->m_pDesignView);
    if (!target) return;
    m_pFrame->ShowView(target);
    // Components stay disabled so that the canvas can edit them. The exception is the operate view
    // of a running project, whose controls have to take input.
    if (!toOperate || !common.m_bProjectRunning) target->EnableComponents(0, target);
    SyncTwinsOfView();
    if (toOperate) target->SetCanvasCursor(canvas::Cursor::Arrow);
    // Relies on SaveSelection having emptied the shared list; otherwise the selections of both
    // views would mix.
    target->RestoreSavedSelection();
    m_pFrame->SetModeText(toOperate ? kModeOperate : kModeDesign);
    m_pFrame->m_pCurrentView = target;
    common.m_pActiveFrame = m_pFrame;
    if (toOperate) Invalidate();

    if (common.m_SelectedComponents.empty()) return;
    // Indexing the table is in order here because RestoreSavedSelection let only valid indices
    // through. Group comments are accepted separately from the test for a living control.
    const int first = static_cast<int>(common.m_SelectedComponents.front());
    if (common.IsComponentAlive(first) || common.m_Components[first].IsGroupComment()) PostShowProperties(first, 0);
}

// Static, as it needs nothing from a view: the receiver is found from the window handle alone.
// Only a ComError is absorbed; any other exception passes on to the caller.
void CBasic::OnRelayToPeer(win::HWND window, std::int32_t contact, float value, const std::wstring& text) {
    com::HostedControl* peer = com::HostedControl::FromHandle(window);
    if (!peer) return;
    try {
        com::CallMethod(peer->Dispatch(), dispid::DISPID_KYN_RELAY_VALUE, contact, value, text);
    } catch (const com::ComError&) {
        // The peer's answer is of no interest, and a refusal ends nothing.
    }
}
