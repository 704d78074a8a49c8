// The design view's life, messages, painting, zoom and pan, and keys. The mouse is in
// DesignMouse.cpp, the component events in DesignEvents.cpp.
#include "views/CQuorvel2View.h"

#include <algorithm>
#include <optional>

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "platform/com/ControlHost.h"
#include "platform/win/Messages.h"
#include "views/CChildFrame.h"
#include "views/PageRules.h"

namespace {

// The function-local static is constructed on first use, so a factory can be set at any point of
// startup. Left empty, it makes OnCreate fall back to SchematicRenderer.
CQuorvel2View::RendererFactory& Factory() {
    static CQuorvel2View::RendererFactory factory;
    return factory;
}

bool IsAlive(int index) { return Common().IsComponentAlive(index); }

}  // namespace

// Affects only views created afterwards; an existing view keeps the renderer it got in OnCreate.
void CQuorvel2View::SetRendererFactory(RendererFactory factory) { Factory() = std::move(factory); }

CQuorvel2View::CQuorvel2View() : CBasic(kDesignViewKind) {}

// The window goes first, so that WM_DESTROY releases the renderer and the buffers.
CQuorvel2View::~CQuorvel2View() { DestroyWindow(); }

// ---- Creation and destruction ----

int CQuorvel2View::OnCreate() {
    if (CBasic::OnCreate() == -1 || !m_pFrame) return -1;
    // In compiled-project mode the pointer stays null, which is why the drawing, viewport and
    // wheel code tests it before use.
    if (!Common().m_bCompiledProjectOpen)
        m_pRenderer = Factory() ? Factory()() : std::make_unique<SchematicRenderer>();
    // The operate view is made from inside the design view's creation, and its failure fails the
    // design view as well. A frame without a record gets no operate view.
    if (FindPageIndex(Common().m_Pages, m_pFrame) >= 0 && !m_pFrame->CreateOperateView()) return -1;
    if (!Common().m_bLoadingProject) SetPageName(L"");
    if (m_pRenderer) {
        win::RECT client;
        win::GetClientRect(m_hWnd, &client);
        // Without a context the renderer stays, drawing nothing.
        m_pRenderer->Create(this, client);
    }
    return 0;
}

void CQuorvel2View::OnDestroy() {
    if (m_pRenderer) m_pRenderer->Release();
    m_buffers.FreeAll();
}

win::LRESULT CQuorvel2View::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_APP_PAGE_NAME_CHANGED: OnPageRenamed(); return 0;
    // Leaves the switch with break, so the base class handles the message too after the renderer
    // and buffers are released.
    case win::WM_DESTROY: OnDestroy(); break;
    case win::WM_SHOWWINDOW:
        // The viewport is taken again from the client area before drawing, as the size may have
        // changed while the view was hidden.
        if (wParam) {
            FitViewport();
            OnDrawSchematic();
        }
        break;
    case win::WM_SETFOCUS:
        FitViewport();
        OnDrawSchematic();
        break;
    // Commands arrive here from the frame, which forwards them to its current view. Zoom to fit is
    // consumed even while the project runs, but then does nothing.
    case win::WM_COMMAND:
        if (win::LOWORD(wParam) == ID_ZOOM_TO_FIT) {
            if (!Common().m_bProjectRunning) OnZoomToFit();
            return 0;
        }
        break;
    default: break;
    }
    return CBasic::WindowProc(hwnd, msg, wParam, lParam);
}

void CQuorvel2View::OnSize(int cx, int cy) {
    CBasic::OnSize(cx, cy);
    if (!m_pRenderer) return;
    m_pRenderer->SetViewport(static_cast<int>(win::SIZE_RESTORED), cx, cy);
    OnDrawSchematic();
}

void CQuorvel2View::FitViewport() {
    if (!m_pRenderer) return;
    const schematic::Viewport client = ClientViewport();
    m_pRenderer->SetViewport(static_cast<int>(win::SIZE_RESTORED), client.width, client.height);
}

schematic::Viewport CQuorvel2View::ClientViewport() const {
    win::RECT client;
    win::GetClientRect(m_hWnd, &client);
    return {client.Width(), client.Height()};
}

// ---- Page name ----

int CQuorvel2View::SetPageName(const std::wstring& name) {
    CCommon& common = Common();
    if (!m_pFrame) return -1;
    // The frame added its record before creating this view, so the count already includes the new
    // page: the first page asks for default name 1, not 0.
    const std::wstring pageName = name.empty() ? DefaultPageName(common.m_Pages.size()) : name;
    // The title is set before the lookup, so a frame without a record still shows the name
    // although the call returns -1.
    m_pFrame->SetTitle(pageName);
    const int index = FindPageIndex(common.m_Pages, m_pFrame);
    if (index < 0) return -1;
    PageRecord& record = common.m_Pages[index];
    record.m_strName = pageName;
    record.m_pView = this;
    record.m_hFrameWnd = m_pFrame->GetSafeHwnd().ToI4();
    // Naming also resets these two settings, so calling this for an existing page overwrites what
    // its record held.
    record.m_bVisibleAtStart = 0;
    record.m_bGrid = 1;
    return index;
}

void CQuorvel2View::OnPageRenamed() {
    // The reverse direction of SetPageName: here the record already holds the name and the frame's
    // title follows it. The frame triggers this on sizing and showing as well, so it doubles as a
    // redraw.
    const int index = m_pFrame ? FindPageIndex(Common().m_Pages, m_pFrame) : -1;
    if (index < 0) return;
    m_pFrame->SetTitle(Common().m_Pages[index].m_strName);
    Invalidate();
    OnDrawSchematic();
}

// ---- Painting ----

bool CQuorvel2View::IsActiveDesignView() const {
    const CChildFrame* active = Common().m_pActiveFrame;
    return active && active->m_pDesignView == this;
}

void CQuorvel2View::OnDrawSchematic() {
    // A design view on a page that is not active skips the render; it catches up when it is shown
    // or gets the focus.
    if (m_pRenderer && IsActiveDesignView()) m_pRenderer->Render(true);
}

// ---- Links ----

bool CQuorvel2View::CompleteLink(const links::LinkTarget& target) {
    return links::CompleteLink(Common(), target) != links::Completion::Duplicate;
}

// ---- Zoom and pan ----

schematic::PointF CQuorvel2View::ClientToSchematicPoint(int x, int y) const {
    return schematic::ClientToSchematicPoint(float(x), float(y), ClientViewport(), m_ptPan,
                                             schematic::kZoomLevels[m_nZoomIndex]);
}

win::POINT CQuorvel2View::PlacementPoint(win::POINT client) const {
    const schematic::PointF point = schematic::ClientToPlacementPoint(
        float(client.x), float(client.y), ClientViewport(), m_ptPan, schematic::kZoomLevels[m_nZoomIndex]);
    // The casts cut toward zero, so 12.9 becomes 12 and -3.7 becomes -3.
    return {static_cast<int>(point.x), static_cast<int>(point.y)};
}

void CQuorvel2View::ApplyPanAndZoom() {
    // The view owns zoom and pan, and the renderer draws from copies. Each change to them must be
    // followed by this call before drawing, or the old picture appears again.
    if (!m_pRenderer) return;
    m_pRenderer->m_fZoom = schematic::kZoomLevels[m_nZoomIndex];
    m_pRenderer->m_ptPan = m_ptPan;
    m_pRenderer->m_ptPanCommitted = m_ptPanCommitted;
}

void CQuorvel2View::ZoomTo(int index, float clientX, float clientY) {
    const schematic::Viewport client = ClientViewport();
    // The old factor is read before m_nZoomIndex changes, because both pans are converted from the
    // old zoom to the new one. The index must be a valid position in kZoomLevels; it is not
    // checked here.
    const float z0 = schematic::kZoomLevels[m_nZoomIndex];
    const float z1 = schematic::kZoomLevels[index];
    m_ptPan = schematic::ZoomPanAbout(m_ptPan, clientX, clientY, client, z0, z1);
    m_ptPanCommitted = schematic::ZoomPanAbout(m_ptPanCommitted, clientX, clientY, client, z0, z1);
    m_nZoomIndex = index;
    ApplyPanAndZoom();
    OnDrawSchematic();
}

bool CQuorvel2View::OnMouseWheel(win::UINT flags, short delta, win::POINT screen) {
    // While the left button is held the wheel is refused entirely, so pan and zoom cannot shift
    // under a drag.
    if (flags & win::MK_LBUTTON) return false;
    if (m_pRenderer) {
        constexpr float kPanPerDelta = 0.25f;
        // The flags are compared for equality, so Shift and Ctrl together match neither pan branch
        // and zoom instead. One standard wheel notch of 120 moves the pan by 120 * 0.25 = 30. Both
        // pans move alike, which keeps the distance between them.
        if (flags == win::MK_SHIFT) {
            m_ptPan.x -= delta * kPanPerDelta;
            m_ptPanCommitted.x -= delta * kPanPerDelta;
            ApplyPanAndZoom();
            OnDrawSchematic();
        } else if (flags == win::MK_CONTROL) {
            m_ptPan.y -= delta * kPanPerDelta;
            m_ptPanCommitted.y -= delta * kPanPerDelta;
            ApplyPanAndZoom();
            OnDrawSchematic();
        } else {
            // The wheel reports the screen point; the zoom keeps the client point fixed.
            win::POINT client = screen;
            win::ScreenToClient(m_hWnd, &client);
            ZoomTo(schematic::WheelZoomIndex(m_nZoomIndex, delta, flags == win::MK_XBUTTON1), float(client.x),
                   float(client.y));
        }
    }
    return CBasic::OnMouseWheel(flags, delta, screen);
}

void CQuorvel2View::OnZoomToFit() {
    const CCommon& common = Common();
    std::optional<schematic::Bounds> bounds;
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        const ComponentRecord& record = common.m_Components[i];
        // Only live components hosted by this view count, so twins on the operate view do not
        // widen the bounds.
        if (!IsAlive(int(i)) || record.m_pHostView != this) continue;
        const win::RECT& box = record.m_rcBox;
        // The first box seeds the bounds; starting from zeros would pull the origin into them.
        // Boxes (100, 50, 200, 90) and (20, 60, 120, 150), as left, top, right, bottom, give left
        // 20, low 50, right 200, high 150.
        if (!bounds) {
            bounds = schematic::Bounds{float(box.left), float(box.top), float(box.right), float(box.bottom)};
            continue;
        }
        bounds->left = std::min(bounds->left, float(box.left));
        bounds->low = std::min(bounds->low, float(box.top));
        bounds->right = std::max(bounds->right, float(box.right));
        bounds->high = std::max(bounds->high, float(box.bottom));
    }
    // An empty page keeps its current zoom and pan, as does one for which no fit is found.
    if (!bounds) return;
    const std::optional<schematic::FitResult> fit = schematic::ZoomToFit(*bounds, ClientViewport());
    if (!fit) return;
    m_nZoomIndex = fit->zoomIndex;
    m_ptPan = m_ptPanCommitted = fit->pan;
    ApplyPanAndZoom();
    OnDrawSchematic();
}

void CQuorvel2View::CenterOnComponent(int index) {
    const CCommon& common = Common();
    if (!common.IsValidComponent(index)) return;
    const win::RECT& box = common.m_Components[index].m_rcDisplayBox;
    // The vertical pan is the negated top: a box at left 300, top 120 gives the pan (300, -120).
    // Setting both pans alike leaves no uncommitted offset.
    m_ptPan = m_ptPanCommitted = {float(box.left), -float(box.top)};
    m_nZoomIndex = schematic::kDefaultZoomIndex;
    ApplyPanAndZoom();
    OnDrawSchematic();
}

// ---- Keys ----

void CQuorvel2View::OnKeyDown(win::UINT key, win::UINT repeat, win::UINT flags) {
    CCommon& common = Common();
    if (common.m_bProjectRunning) return;
    // The modifier states are remembered here because an arrow key arrives as a message of its own
    // and reads them below.
    if (key == win::UINT(win::VK_SHIFT)) m_bShiftDown = 1;
    if (key == win::UINT(win::VK_CONTROL)) m_bCtrlDown = 1;
    drag::KeyMove move;
    if (key == win::UINT(win::VK_ESCAPE)) {
        win::ReleaseCapture();
        // Escape first abandons a link being drawn, then clears the selection, both in one press.
        if (common.m_bDrawingLink) {
            links::CancelDrawnLink(common);
            SetCanvasCursor(canvas::Cursor::Arrow);
            Invalidate();
        }
        common.m_bDrawingLink = 0;
        if (!common.m_SelectedComponents.empty() || !common.m_SelectedLinks.empty()) common.ClearSelection();
    } else if (drag::ArrowKeyMove(int(key), m_bCtrlDown, m_bShiftDown, &move)) {
        MoveSelectionByKey(move);
    }
    // Renders directly, without the active-page test that OnDrawSchematic makes.
    if (m_pRenderer) m_pRenderer->Render(true);
}

void CQuorvel2View::MoveSelectionByKey(const drag::KeyMove& move) {
    CCommon& common = Common();
    for (unsigned index : common.m_SelectedComponents) {
        if (!IsValidComponentIndex(int(index))) continue;
        ComponentRecord& record = common.m_Components[index];
        record.m_rcBox = drag::ApplyKeyMove(record.m_rcBox, move);
        // A key move is final at once, so the displayed box is set to the stored one with no
        // commit step.
        record.m_rcDisplayBox = record.m_rcBox;
        // Stays set while the arrow is held; OnKeyUp clears it when an arrow key is released.
        common.m_bSizing = 1;
        m_bKeyboardMove = 1;
        common.SetModified(1);
        if (move.resize) continue;
        // The links follow a moved component.
        const win::HWND window = record.m_pControl->GetSafeHwnd();
        for (LinkRecord& link : common.m_Links) {
            // The two ends are tested separately, so only the end on the moved component shifts.
            // With a delta of (5, 0), a first end at x 100 goes to 105 while an end on an
            // unselected component stays. If both components are selected, each one's turn moves
            // its own end.
            if (link.m_hFirstWnd == window) {
                link.m_fFirstX += float(move.delta.dx);
                link.m_fFirstY += float(move.delta.dy);
            }
            if (link.m_hSecondWnd == window) {
                link.m_fSecondX += float(move.delta.dx);
                link.m_fSecondY += float(move.delta.dy);
            }
        }
    }
}

void CQuorvel2View::OnKeyUp(win::UINT key, win::UINT repeat, win::UINT flags) {
    CCommon& common = Common();
    if (!common.m_bProjectRunning) {
        drag::KeyMove move;
        if (key == win::UINT(win::VK_SHIFT) && !m_bCtrlDown) m_bShiftDown = 0;
        // Called with both modifiers off merely to recognise an arrow key; the resulting move is
        // not used.
        if (drag::ArrowKeyMove(int(key), false, false, &move)) {
            common.m_bSizing = 0;
            Invalidate();
        }
        if (key == win::UINT(win::VK_DELETE)) {
            DeleteSelection();
            common.SetModified(1);
        }
        const schematic::Viewport client = ClientViewport();
        // The keypad keys zoom about the middle of the client area, so an 800 by 600 view keeps
        // the point (400, 300) fixed.
        if (key == win::UINT(win::VK_ADD) || key == win::UINT(win::VK_SUBTRACT))
            ZoomTo(schematic::WheelZoomIndex(m_nZoomIndex, key == win::UINT(win::VK_ADD) ? 1 : -1, false),
                   client.width / 2.0f, client.height / 2.0f);
        if (key == win::UINT(win::VK_CONTROL)) m_bCtrlDown = 0;
        Invalidate();
        OnDrawSchematic();
    }
    // The base class gets the key release even while the project runs, when the editing above is
    // skipped.
    CBasic::OnKeyUp(key, repeat, flags);
}
