/*
 * Edits the components on a page's front panel: mouse releases, arrow keys and component events
 * become new boxes, and the components' windows are then brought to them. A change runs in two
 * stages, first the box in the component record (page units), then the window, which
 * ApplyComponentRect places from that box and the scroll position. Selection, records and the
 * m_bSizing flag live in the shared CCommon. An arrow key-down moves the boxes and sets m_bSizing;
 * the key-up needs that flag to move the windows.
 */
#include "views/CQuorvel2ViewOperate.h"

#include "model/CCommon.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "model/ViewEvents.h"
#include "platform/com/ComError.h"
#include "views/DragRules.h"
#include "views/EventMaps.h"
#include "views/ViewIds.h"

CQuorvel2ViewOperate::CQuorvel2ViewOperate() : CBasic(kOperateViewKind) {}

void CQuorvel2ViewOperate::OnInitialUpdate() {
    m_szPage = m_szGrid = {kOperatePageExtent, kOperatePageExtent};
    SetScrollSizesAnisotropic(m_szPage, m_szPage, {kOperateLineStep, kOperateLineStep});
}

// ---- Mouse ----

void CQuorvel2ViewOperate::OnLButtonUp(win::UINT flags, int x, int y) {
    CBasic::OnLButtonUp(flags, x, y);
    CCommon& common = Common();
    if (common.m_bProjectRunning) return;
    // A release ends one gesture at most: a pending placement wins, then a rubber band begun on
    // empty canvas, then a drag of the selection.
    if (common.m_bPlacementPending) {
        DropLibraryItem(x, y);
    } else if (!common.m_bSelectionHit && common.m_bMouseDown) {
        const win::RECT band = canvas::NormalizedBand(m_ptDown, {x, y});
        m_ptBand = {band.right, band.bottom};
        RubberBandSelect(band);
    } else if (common.m_bSelectionHit && common.m_bSizing) {
        CommitDrag();
    }
    if (!common.m_bPlacementPending && common.m_SelectedComponents.size() == 1) HitTestSizeGrips(x, y);
    // Cleared after the branches above, because the rubber band case still reads it.
    common.m_bMouseDown = 0;
    if (!common.m_SelectedComponents.empty() && common.IsComponentAlive(int(common.m_SelectedComponents.front())))
        PostShowProperties(int(common.m_SelectedComponents.front()), 1);
    Invalidate();
}

void CQuorvel2ViewOperate::DropLibraryItem(int x, int y) {
    SetCanvasCursor(canvas::Cursor::Arrow);
    const win::POINT point = canvas::RoundPlacementPoint({x, y});
    ErasePlacementPreview();
    // In another view mode the release just removes the preview; nothing is placed.
    if (Common().m_strViewMode == kComponentsViewMode) PlaceLibraryItem(point);
}

// The component windows follow their boxes once the button is released.
void CQuorvel2ViewOperate::CommitDrag() {
    CCommon& common = Common();
    common.m_bSizing = 0;
    for (unsigned index : common.m_SelectedComponents) {
        // The selection holds indexes, not pointers, so each is checked before its record is used.
        if (!IsValidComponentIndex(int(index))) continue;
        ApplyComponentRect(int(index));
        PostShowProperties(int(common.m_SelectedComponents.front()), 0);
        common.RefreshComponent(int(index), this);
    }
}

// Callers check the index first; the record and its control are used here without a test.
void CQuorvel2ViewOperate::ApplyComponentRect(int index) {
    ComponentRecord& record = Common().m_Components[index];
    ControlWindow& control = *record.m_pControl;
    // Page units to client: with the scroll at (0, 200) the box {100, 250, 180, 290} puts the
    // window at {100, 50, 180, 90}.
    const win::RECT view = canvas::TransformRect(record.m_rcBox, GetScrollPosition(), true);
    try {
        component::SetLeft(control, view.left);
        component::SetTop(control, view.top);
    } catch (const com::ComError&) {
        // A component without the geometry properties is still moved.
    }
    // SWP_NOZORDER makes the call ignore HWND_TOP, so overlapping components keep their stacking.
    win::SetWindowPos(control.GetSafeHwnd(), win::HWND_TOP, view.left, view.top, view.Width(), view.Height(),
                      win::SWP_NOZORDER);
}

// ---- Keys ----

void CQuorvel2ViewOperate::OnKeyDown(win::UINT key, win::UINT repeat, win::UINT flags) {
    CBasic::OnKeyDown(key, repeat, flags);
    if (Common().m_bProjectRunning) return;
    MoveSelectionByKey(key);
}

// The outline moves at once; the windows wait for the key-up.
void CQuorvel2ViewOperate::MoveSelectionByKey(win::UINT key) {
    drag::KeyMove move;
    if (!drag::ArrowKeyMove(int(key), m_bCtrlDown, m_bShiftDown, &move)) return;
    move.delta.dy = -move.delta.dy;   // client Y grows downward
    CCommon& common = Common();
    for (unsigned index : common.m_SelectedComponents) {
        if (!IsValidComponentIndex(int(index))) continue;
        ComponentRecord& record = common.m_Components[index];
        // Set inside the loop, so a selection without a valid component leaves the flag alone and
        // the key-up finds no move to finish.
        common.m_bSizing = 1;
        win::RECT outline = TransformRect(record.m_rcBox, true);
        win::InflateRect(&outline, 1, 1);
        DrawFocusRect(outline);
        // Held keys add up here: each repeat shifts the box again, while the window makes one jump
        // at the key-up.
        record.m_rcBox = drag::ApplyKeyMove(record.m_rcBox, move);
        outline = TransformRect(record.m_rcBox, true);
        win::InflateRect(&outline, 1, 1);
        DrawFocusRect(outline);
    }
    m_bKeyboardMove = 1;
    common.SetModified(1);
}

void CQuorvel2ViewOperate::OnKeyUp(win::UINT key, win::UINT repeat, win::UINT flags) {
    CCommon& common = Common();
    if (!common.m_bProjectRunning) {
        drag::KeyMove move;
        // This call just asks whether the key is an arrow, so the modifiers are passed as false
        // and the resulting move is not used.
        if (drag::ArrowKeyMove(int(key), false, false, &move) && common.m_bSizing) {
            common.m_bSizing = 0;
            ApplySelectionRects();
            Invalidate();
        }
        if (key == win::UINT(win::VK_DELETE)) {
            DeleteSelection();
            common.SetModified(1);
        }
    }
    // The base class sees the key last, after a deletion or move is complete, and also while the
    // project runs.
    CBasic::OnKeyUp(key, repeat, flags);
}

void CQuorvel2ViewOperate::ApplySelectionRects() {
    CCommon& common = Common();
    for (unsigned index : common.m_SelectedComponents) {
        if (!IsValidComponentIndex(int(index))) continue;
        ApplyComponentRect(int(index));
        common.RefreshComponent(int(index), this);
    }
}

// ---- Component events ----

void CQuorvel2ViewOperate::AddOwnEvents(com::EventMap& map) {
    using namespace dispid;
    using namespace event_map;
    On(map, EVENT_KYN_QUERY_OPERATE, {I4_OUT}, [](win::UINT, Args& a) { a[0].Store(com::Variant(std::int32_t{1})); });
    On(map, EVENT_KYN_SHOW_PROPERTIES, {},
       [this](win::UINT id, Args&) { OnShowProperties(view_events::IndexOfControlId(id)); });
    On(map, EVENT_KYN_GRAB, {I4, I4, I4, I4, I4}, [this](win::UINT, Args& a) {
        OnGrab(a[0].ToI4(), a[1].ToI4(), a[2].ToI4(), a[3].ToI4(), a[4].ToI4());
    });
}

void CQuorvel2ViewOperate::OnShowProperties(int index) {
    const CCommon& common = Common();
    // The index identifies the sender and serves as a check; the properties shown are those of the
    // selection, which may be another component.
    if (!common.IsValidComponent(index) || !common.m_Components[index].m_pControl) return;
    const bool none = common.m_SelectedComponents.empty();
    // An index past the table shows the page.
    PostShowProperties(none ? int(common.m_Components.size()) : int(common.m_SelectedComponents.front()), 0);
}

void CQuorvel2ViewOperate::OnGrab(int key, int x, int y, int width, int height) {
    CCommon& common = Common();
    // The event carries a component key, not an index, so it is looked up and the result checked
    // before use.
    const int index = common.FindComponentByKey(key);
    if (IsValidComponentIndex(index)) {
        common.ClearSelection();
        ComponentRecord& record = common.m_Components[index];
        // Position and size become exclusive edges: x 10, y 20, width 30, height 40 give {10, 20,
        // 40, 60}.
        record.m_rcBox = {x, y, x + width, y + height};
        const win::RECT view = TransformRect(record.m_rcBox, true);
        win::MoveWindow(record.m_pControl->GetSafeHwnd(), view.left, view.top, view.Width(), view.Height(), win::TRUE);
        common.RefreshComponent(index, this);
        common.m_SelectedComponents.push_back(unsigned(index));
        record.m_bSelected = 1;
    }
    Invalidate();
}
