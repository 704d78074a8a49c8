// The design view's mouse: picking what was pressed, selection of components and links, link
// drawing, body and grip drags, rubber band, pan, placement at the cursor, double and right
// clicks.
#include <algorithm>

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "platform/win/Messages.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/PageHost.h"
#include "views/PickCodes.h"
#include "views/ViewIds.h"

namespace {

constexpr int kPressPickSize = 3;
constexpr int kDoubleClickPickSize = 9;
constexpr int kRightClickPickSize = 1;

// A record can be without a control, as DeleteComponent leaves it, and then yields kNoWindow.
win::HWND WindowOf(const ComponentRecord& record) {
    return record.m_pControl ? record.m_pControl->GetSafeHwnd() : win::kNoWindow;
}

// Appends to the selection list and flags, or with toggle removes a listed entry again.
template <class Record>
void SelectEntry(std::vector<unsigned>& list, Record& record, unsigned index, bool toggle) {
    // List and flag change together. With the list {4, 7}, toggling 4 leaves {7}, while selecting
    // 7 without toggle changes nothing because its flag is already set. Order matters to callers:
    // the front entry is the one whose properties are shown and whose grips are dragged.
    const auto listed = std::find(list.begin(), list.end(), index);
    if (toggle && listed != list.end()) {
        list.erase(listed);
        record.m_bSelected = 0;
    } else if (!record.m_bSelected) {
        list.push_back(index);
        record.m_bSelected = 1;
    }
}

// Y grows upward, so the low left and high right corners lie on the rising diagonal. The default
// covers the other two corners and also any number that is no Grip, since the value is cast from a
// plain int.
canvas::Cursor GripCursor(drag::Grip grip) {
    switch (grip) {
    case drag::Grip::Right:
    case drag::Grip::Left: return canvas::Cursor::SizeWE;
    case drag::Grip::Low:
    case drag::Grip::High: return canvas::Cursor::SizeNS;
    case drag::Grip::LeftLow:
    case drag::Grip::RightHigh: return canvas::Cursor::SizeNESW;
    default: return canvas::Cursor::SizeNWSE;
    }
}

}  // namespace

// ---- Button down ----

void CQuorvel2View::OnLButtonDown(win::UINT flags, int x, int y) {
    // Turns the pick under the cursor into one of five presses, whose flags then steer OnMouseMove
    // and OnLButtonUp.
    if (!m_pRenderer) return;
    CCommon& common = Common();
    // The pointer stays with the view for the drag, as the cursor clip kept it there.
    win::SetCapture(m_hWnd);
    SetCanvasCursor(canvas::Cursor::Hand);
    const pick::Hit hit = pick::DecodeHit(m_pRenderer->Pick(x, y, kPressPickSize));
    switch (hit.kind) {
    case pick::HitKind::None: PressNothing(flags, x, y); break;
    case pick::HitKind::Link:
        // A refused press returns before m_bMouseDown is set, so no drag begins. The capture taken
        // above stays until OnLButtonUp releases it.
        if (!PressLink(flags, hit.link, x, y)) return;
        break;
    case pick::HitKind::Body:
        if (!PressBody(flags, hit.component, x, y)) return;
        break;
    case pick::HitKind::Contact: PressContact(flags, hit.component, hit.contact, x, y); break;
    case pick::HitKind::Grip: PressGrip(hit.grip, x, y); break;
    }
    common.m_bMouseDown = 1;
    m_pRenderer->Render(true);
}

// Starts a rubber band with Shift and a pan without it. The drag origin is set in both cases, but
// the move and release handlers test m_bRubberBand before they consider panning.
void CQuorvel2View::PressNothing(win::UINT flags, int x, int y) {
    CCommon& common = Common();
    if (m_pFrame) m_pFrame->Host().ClearPropertiesPane();
    common.m_bBodyHit = 0;
    common.m_bLinkHit = 0;
    common.ClearSelection();
    if (flags & win::MK_SHIFT) {
        m_ptBandStart = m_ptBandEnd = ClientToSchematicPoint(x, y);
        common.m_bRubberBand = 1;
    }
    // A drag from here pans.
    m_ptDragOrigin = {float(x) + m_ptPanCommitted.x, float(y) + m_ptPanCommitted.y};
}

// The hit flag is set before the checks, so a refused press still counts as a link hit and the
// release does not commit a pan. False tells OnLButtonDown to stop.
bool CQuorvel2View::PressLink(win::UINT flags, int link, int x, int y) {
    CCommon& common = Common();
    common.m_bLinkHit = 1;
    if (common.m_bDrawingLink) return false;
    if (link < 0 || static_cast<std::size_t>(link) >= common.m_Links.size()) return false;
    ToggleLinkSelection(link, (flags & win::MK_CONTROL) != 0);
    m_ptDragOrigin = {float(x), float(y)};
    return true;
}

// Without Ctrl, pressing a link that is already selected keeps the whole selection, and pressing
// another one replaces it. The caller must have checked the index.
void CQuorvel2View::ToggleLinkSelection(int link, bool ctrl) {
    CCommon& common = Common();
    LinkRecord& record = common.m_Links[link];
    if (common.m_SelectedLinks.empty() || ctrl) {
        SelectEntry(common.m_SelectedLinks, record, unsigned(link), ctrl);
    } else if (!record.m_bSelected) {
        common.ClearSelection();
        SelectEntry(common.m_SelectedLinks, record, unsigned(link), false);
    }
}

// Pressing a component that is already selected leaves the group intact, so that DragBodies can
// move all of it. Only an unselected one replaces the selection, and Ctrl toggles.
bool CQuorvel2View::PressBody(win::UINT flags, int index, int x, int y) {
    CCommon& common = Common();
    common.m_bBodyHit = 1;
    if (common.m_bDrawingLink || !common.IsValidComponent(index)) return false;
    ComponentRecord& record = common.m_Components[index];
    const bool wasSelected = record.m_bSelected != 0;
    const bool ctrl = (flags & win::MK_CONTROL) != 0;
    if (common.m_SelectedComponents.empty() || ctrl) {
        SelectEntry(common.m_SelectedComponents, record, unsigned(index), ctrl);
    } else if (!record.m_bSelected) {
        if (m_pFrame) m_pFrame->Host().ClearPropertiesPane();
        common.ClearSelection();
        SelectEntry(common.m_SelectedComponents, record, unsigned(index), false);
    }
    // A newly selected component starts from its committed box, so a display box left from earlier
    // cannot show up or be committed by a grip release.
    if (!wasSelected && record.m_bSelected) record.m_rcDisplayBox = record.m_rcBox;
    // The properties follow the front of the list, which need not be the component just pressed.
    // Ctrl may also have emptied the list, hence the check.
    if (!common.m_SelectedComponents.empty()) {
        const int first = int(common.m_SelectedComponents.front());
        if (common.IsComponentAlive(first) || common.m_Components[first].IsGroupComment()) PostShowProperties(first, 0);
    }
    m_ptDragOrigin = {float(x), float(y)};
    return true;
}

// One press either completes the link being drawn or starts a new one, depending on
// m_bDrawingLink. The hit flag is set ahead of every early return, so that moving the mouse
// afterwards does not pan the page.
void CQuorvel2View::PressContact(win::UINT flags, int index, int number, int x, int y) {
    CCommon& common = Common();
    common.m_bContactHit = 1;
    m_ptDragOrigin = {float(x), float(y)};
    if (!common.IsValidComponent(index)) return;
    ComponentRecord& record = common.m_Components[index];
    ContactRecord* contact = record.Contact(number);
    if (!contact) return;
    const win::RECT& box = record.m_rcBox;
    // The contact's position is a fraction of the box, measured from the left and low edges: with
    // top 50, bottom 150 and m_fY 0.2 the contact lies at 70.
    const float lowY = float(box.top) + float(box.Height()) * contact->m_fY;
    const float alongX = float(box.left) + float(box.Width()) * contact->m_fX;
    if (common.m_bDrawingLink) {
        // An input end: the left and top contacts complete the link.
        schematic::PointF end;
        if (contact->m_nSide == contact_side::LEFT) end = {float(box.left), lowY};
        else if (contact->m_nSide == contact_side::TOP) end = {alongX, float(box.bottom)};
        else return;
        // The starting end is copied by value before CompleteLink, which works on the shared
        // state. The Ctrl restart below needs the values from before the completion.
        const LinkRecord started = common.HasCurrentLink() ? common.m_Links[common.m_nCurrentLink] : LinkRecord{};
        const int startType = common.m_nLinkTypeFrom;
        const links::Completion completion = links::CompleteLink(
            common, {end.x, end.y, WindowOf(record), index, contact->m_nType, contact->m_nSide, number});
        // Ctrl wires the same output on to the next input, once this link is really made.
        if ((flags & win::MK_CONTROL) && completion == links::Completion::Joined) {
            const int startIndex = started.m_nFirstComponent;
            // If the starting component's index is no longer valid, the restart passes key 0.
            const int key = common.IsValidComponent(startIndex) ? common.m_Components[startIndex].m_nKey : 0;
            OnBeginLink(int(started.m_fFirstX), int(started.m_fFirstY), started.m_hFirstWnd, key, startIndex, startType,
                        started.m_nFirstSide, started.m_nFirstContact);
        }
        return;
    }
    // An output end: the right and bottom contacts start a link.
    schematic::PointF start;
    if (contact->m_nSide == contact_side::RIGHT) start = {float(box.right), lowY};
    else if (contact->m_nSide == contact_side::BOTTOM) start = {alongX, float(box.top)};
    else return;
    contact->m_bHot = 1;
    OnBeginLink(int(start.x), int(start.y), WindowOf(record), record.m_nKey, index, contact->m_nType, contact->m_nSide,
                number);
    // The selection is dropped only if the call above really put the canvas into link drawing.
    if (common.m_bDrawingLink) common.ClearSelection();
}

// Clearing m_bBodyHit matters because OnLButtonUp tests it before m_bGripDrag and would otherwise
// commit a body move.
void CQuorvel2View::PressGrip(int grip, int x, int y) {
    CCommon& common = Common();
    m_ptDragOrigin = {float(x), float(y)};
    common.m_bBodyHit = 0;
    common.m_bGripDrag = 1;
    common.m_nGripType = grip;
}

// ---- Move ----

void CQuorvel2View::OnMouseMove(win::UINT flags, int x, int y) {
    // The branches are in order of priority: library placement, grip, then with the button down
    // body, band and pan. Dragging changes display state or working boxes here, and OnLButtonUp
    // commits the result.
    if (!m_pRenderer) return;
    CCommon& common = Common();
    m_pRenderer->m_ptCursor = {x, y};
    // Copied on entry because PlaceAtCursor clears the flag, while the render test at the end
    // refers to the state the move began with.
    const bool libraryDrag = common.m_bLibraryDrag != 0;
    if (libraryDrag) {
        SetCanvasCursor(canvas::Cursor::Hand);
        if (common.m_bPlacementPending && common.m_strViewMode == kComponentsViewMode) PlaceAtCursor(x, y);
    } else if (common.m_bGripDrag && !common.m_SelectedComponents.empty()) {
        DragGrip(x, y);
    } else if (common.m_bMouseDown) {
        SetCanvasCursor(canvas::Cursor::Hand);
        if (common.m_bBodyHit) {
            DragBodies(x, y);
        } else if (common.m_bRubberBand) {
            m_ptBandEnd = ClientToSchematicPoint(x, y);
            m_pRenderer->m_Band = {m_ptBandStart.x, m_ptBandStart.y, m_ptBandEnd.x, m_ptBandEnd.y};
        } else if (!common.m_bLinkHit && !common.m_bContactHit) {
            // The origin already contains the committed pan, so a new drag continues from it. With
            // 40 committed, a press at 100 gives origin 140, and moving to 90 gives a pan of 50.
            m_ptPan = {m_ptDragOrigin.x - float(x), m_ptDragOrigin.y - float(y)};
            m_pRenderer->m_ptPan = m_ptPan;
        }
    } else {
        SetCanvasCursor(canvas::Cursor::Arrow);
    }
    m_ptLastMouse = {x, y};
    // The band ends without selecting anything if a move arrives with the left button no longer
    // held.
    if (common.m_bRubberBand && !(flags & win::MK_LBUTTON)) {
        common.m_bRubberBand = 0;
        ResetBand();
    }
    if (common.m_bMouseDown || common.m_bDrawingLink || common.m_bRubberBand || libraryDrag)
        m_pRenderer->Render(true);
}

// Turns a library drag into an ordinary body drag. The old selection goes first, so that only the
// new component follows the mouse. Its index is taken as the last in the table, which relies on
// PlaceLibraryItem appending. If nothing was placed, the drag runs on with an empty selection and
// moves nothing.
void CQuorvel2View::PlaceAtCursor(int x, int y) {
    CCommon& common = Common();
    common.ClearSelection();
    if (PlaceLibraryItem({x, y})) {
        const unsigned newest = unsigned(common.m_Components.size() - 1);
        SelectEntry(common.m_SelectedComponents, common.m_Components[newest], newest, false);
        common.SetModified(1);
    }
    // The new component follows the mouse as in a move.
    common.m_bMouseDown = 1;
    common.m_bLibraryDrag = 0;
    common.m_bBodyHit = 1;
    m_ptDragOrigin = {float(x), float(y)};
}

// Resizes only the front entry of the selection, which the caller has checked is not empty.
// m_rcBox stays as it was, so each move is computed afresh from the original box and the minimum
// size never distorts later moves.
void CQuorvel2View::DragGrip(int x, int y) {
    CCommon& common = Common();
    const unsigned first = common.m_SelectedComponents.front();
    if (!common.IsValidComponent(int(first))) return;
    ComponentRecord& record = common.m_Components[first];
    const drag::Delta delta = drag::DragDelta(float(x), float(y), m_ptDragOrigin, schematic::kZoomLevels[m_nZoomIndex]);
    record.m_nDragDeltaX = delta.dx;
    record.m_nDragDeltaY = delta.dy;
    const auto grip = static_cast<drag::Grip>(common.m_nGripType);
    record.m_rcDisplayBox = drag::GripDragBox(record.m_rcBox, grip, delta);
    SetCanvasCursor(GripCursor(grip));
    common.SetModified(1);
}

// The delta is the whole travel since the press, not the step since the last move, so it replaces
// the stored one. With grid linkage m_rcBox itself is snapped, and snapping it again on the next
// move gives the same box.
void CQuorvel2View::DragBodies(int x, int y) {
    CCommon& common = Common();
    const drag::Delta delta = drag::DragDelta(float(x), float(y), m_ptDragOrigin, schematic::kZoomLevels[m_nZoomIndex]);
    for (unsigned index : common.m_SelectedComponents) {
        if (!common.IsValidComponent(int(index))) continue;
        ComponentRecord& record = common.m_Components[index];
        const drag::BodyDrag moved = drag::DragBody(record.m_rcBox, delta, common.m_bGridLinkage != 0);
        record.m_rcBox = moved.box;
        record.m_nDragDeltaX = moved.delta.dx;
        record.m_nDragDeltaY = moved.delta.dy;
        record.m_rcDisplayBox = moved.display;
    }
    if (!common.m_SelectedComponents.empty()) common.SetModified(1);
}

// ---- Button up ----

void CQuorvel2View::OnLButtonUp(win::UINT flags, int x, int y) {
    CCommon& common = Common();
    if (m_pRenderer) {
        SetCanvasCursor(canvas::Cursor::Arrow);
        // Body, band, grip and pan are tried in this order, and one at most is committed. The
        // flags are cleared only afterwards, since the choice depends on them.
        if (common.m_bBodyHit) CommitBodyDrag();
        else if (common.m_bRubberBand) SelectInsideBand();
        else if (common.m_bGripDrag && !common.m_SelectedComponents.empty()) CommitGripDrag();
        else if (!common.m_bLinkHit) m_ptPanCommitted = m_ptPan;
        if (!common.m_SelectedComponents.empty() && common.IsComponentAlive(int(common.m_SelectedComponents.front())))
            PostShowProperties(int(common.m_SelectedComponents.front()), 0);
        m_pRenderer->m_ptPanCommitted = m_ptPanCommitted;
        m_pRenderer->Render(true);
        common.m_bBodyHit = common.m_bLinkHit = common.m_bContactHit = common.m_bGripDrag = 0;
        common.m_bMouseDown = common.m_bLibraryDrag = common.m_bRubberBand = 0;
        common.m_nGripType = 0;
        ResetBand();
        if (win::GetCapture() == m_hWnd) win::ReleaseCapture();
    }
    CBasic::OnLButtonUp(flags, x, y);
}

// Adds the stored delta to the box. With grid linkage, a left edge at 110 and a travel of 37
// became 100 and 25 during the drag, so the box lands at 125, where it was drawn. The deltas are
// then zeroed, or the next click without a move would shift the component again.
void CQuorvel2View::CommitBodyDrag() {
    CCommon& common = Common();
    for (unsigned index : common.m_SelectedComponents) {
        if (!common.IsValidComponent(int(index))) continue;
        ComponentRecord& record = common.m_Components[index];
        win::OffsetRect(&record.m_rcBox, record.m_nDragDeltaX, record.m_nDragDeltaY);
        record.m_rcDisplayBox = record.m_rcDragStart = record.m_rcTracking = record.m_rcBox;
        record.m_nDragDeltaX = record.m_nDragDeltaY = 0;
    }
}

// The band may have been drawn in any direction, so its corners are sorted first. Only living
// components of this view that lie strictly inside are added, touching edges do not count, and a
// Shift click without a move therefore takes nothing. PressNothing has already emptied the
// selection.
void CQuorvel2View::SelectInsideBand() {
    CCommon& common = Common();
    const float minX = std::min(m_ptBandStart.x, m_ptBandEnd.x), maxX = std::max(m_ptBandStart.x, m_ptBandEnd.x);
    const float minY = std::min(m_ptBandStart.y, m_ptBandEnd.y), maxY = std::max(m_ptBandStart.y, m_ptBandEnd.y);
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        ComponentRecord& record = common.m_Components[i];
        if (record.m_pHostView != this || !common.IsComponentAlive(int(i))) continue;
        const win::RECT& box = record.m_rcBox;
        if (box.left > minX && box.top > minY && box.right < maxX && box.bottom < maxY)
            SelectEntry(common.m_SelectedComponents, record, unsigned(i), false);
    }
}

// The resized display box becomes the committed one. The selection must not be empty, because
// front() is read unchecked.
void CQuorvel2View::CommitGripDrag() {
    CCommon& common = Common();
    const unsigned first = common.m_SelectedComponents.front();
    if (!common.IsValidComponent(int(first))) return;
    ComponentRecord& record = common.m_Components[first];
    record.m_rcBox = record.m_rcDragStart = record.m_rcTracking = record.m_rcDisplayBox;
    record.m_nDragDeltaX = record.m_nDragDeltaY = 0;
}

// The band is held twice, as two points in the view and as four numbers in the renderer, and both
// must be reset together.
void CQuorvel2View::ResetBand() {
    m_ptBandStart = m_ptBandEnd = {SchematicRenderer::kNoBand, SchematicRenderer::kNoBand};
    if (m_pRenderer) m_pRenderer->m_Band.fill(SchematicRenderer::kNoBand);
}

// ---- Double and right clicks ----

void CQuorvel2View::OnLButtonDblClk(win::UINT flags, int x, int y) {
    CBasic::OnLButtonDblClk(flags, x, y);
    if (!m_pRenderer) return;
    CCommon& common = Common();
    const pick::Hit hit = pick::DecodeHit(m_pRenderer->Pick(x, y, kDoubleClickPickSize));
    if (hit.kind != pick::HitKind::Body || !common.IsValidComponent(hit.component) ||
        common.m_Components[hit.component].IsGroupComment())
        return;
    // The hit only decides whether anything happens: the toggle applies to every selected
    // component. The left edge stays in place, the right edge follows from the new width, and the
    // result is committed at once.
    for (unsigned index : common.m_SelectedComponents) {
        if (!common.IsValidComponent(int(index))) continue;
        ComponentRecord& record = common.m_Components[index];
        record.m_bExpanded = record.m_bExpanded ? 0 : 1;
        record.m_rcDisplayBox.right = record.m_rcDisplayBox.left + (record.m_bExpanded ? kExpandedBoxWidth : kCollapsedBoxWidth);
        record.m_rcBox = record.m_rcDisplayBox;
    }
}

// The selection is touched only while a link is being drawn. An empty spot clears it, an
// unselected component replaces it, and a selected one leaves it alone. The menu point is stored
// in every case.
void CQuorvel2View::OnRButtonDown(win::UINT flags, int x, int y) {
    CCommon& common = Common();
    if (m_pRenderer && common.m_bDrawingLink) {
        const pick::Hit hit = pick::DecodeHit(m_pRenderer->Pick(x, y, kRightClickPickSize));
        if (hit.kind == pick::HitKind::None) {
            common.ClearSelection();
        } else if ((hit.kind == pick::HitKind::Body || hit.kind == pick::HitKind::Contact) &&
                   common.IsComponentAlive(hit.component)) {
            ComponentRecord& record = common.m_Components[hit.component];
            if (!record.IsGroupComment() && !record.m_bSelected) {
                common.ClearSelection();
                SelectEntry(common.m_SelectedComponents, record, unsigned(hit.component), false);
                PostShowProperties(hit.component, 0);
            }
        }
    }
    m_ptMenu = {x, y};
    if (m_pRenderer) m_pRenderer->Render(true);
    CBasic::OnRButtonDown(flags, x, y);
}
