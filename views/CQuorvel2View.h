// CQuorvel2View: a page's design view, the schematic. Its SchematicRenderer draws the page and
// picks the object under the mouse; the view turns mouse, wheel and keys into model changes:
// selecting components and links, moving and resizing, drawing links from an output contact to
// a compatible input, placing library entries, panning and zooming. The design instances of the
// components are its children too, but with empty, disabled windows, so what the user clicks
// is the rendered schematic.
//
// In compiled-project mode there is no renderer: the view then draws nothing and leaves the
// mouse to the canvas.
//
// The view's own component events (begin link, grab, state and name queries, contact
// registration and the value buffers) are routed through its event map; the value buffers are
// freed when the window is destroyed, after the page's components.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/ValueBuffers.h"
#include "views/CBasic.h"
#include "views/DragRules.h"
#include "views/LinkCompletion.h"
#include "views/SchematicGeometry.h"
#include "views/SchematicRenderer.h"

class CQuorvel2View : public CBasic {
public:
    // Makes each view's renderer; tests of the view's logic put a renderer of their own here.
    using RendererFactory = std::function<std::unique_ptr<SchematicRenderer>()>;
    static void SetRendererFactory(RendererFactory factory);

    CQuorvel2View();
    ~CQuorvel2View() override;

    // Names the page: the given text, or the default name when it is empty. Returns the page
    // index, or -1 when the frame has no record.
    int SetPageName(const std::wstring& name);
    // Completes the link being drawn on the target contact; true unless a duplicate was refused.
    bool CompleteLink(const links::LinkTarget& target);
    void CenterOnComponent(int index) override;
    schematic::PointF ClientToSchematicPoint(int x, int y) const;
    // Command 32847.
    void OnZoomToFit();
    // The surface's paint: renders when this is the active page's design view.
    void OnDrawSchematic();

    SchematicRenderer* Renderer() const { return m_pRenderer.get(); }
    int ZoomIndex() const { return m_nZoomIndex; }
    schematic::PointF Pan() const { return m_ptPan; }
    schematic::PointF CommittedPan() const { return m_ptPanCommitted; }
    win::POINT MenuPoint() const { return m_ptMenu; }

    void OnLButtonDblClk(win::UINT flags, int x, int y) override;
    void OnMouseMove(win::UINT flags, int x, int y) override;
    void OnLButtonDown(win::UINT flags, int x, int y) override;
    void OnLButtonUp(win::UINT flags, int x, int y) override;
    void OnRButtonDown(win::UINT flags, int x, int y) override;
    void OnKeyDown(win::UINT key, win::UINT repeat, win::UINT flags) override;
    void OnKeyUp(win::UINT key, win::UINT repeat, win::UINT flags) override;

    // ---- Component events ----
    void OnBeginLink(int x, int y, win::HWND window, int key, int index, int type, int side, int contact);
    void OnGrab(int key);
    int OnQueryState() const;
    void OnRegisterContact(int key, int contact, const std::wstring& name, const std::wstring& description, float x,
                           float y, int side, int type, int valueKind, bool flagA, bool flagB);

protected:
    int OnCreate() override;
    void OnSize(int cx, int cy) override;
    bool OnMouseWheel(win::UINT flags, short delta, win::POINT screen) override;
    win::POINT PlacementPoint(win::POINT client) const override;
    void AddOwnEvents(com::EventMap& map) override;
    // Event 178 answers the point of the last right-button press.
    win::POINT ViewValuesPoint() const override { return m_ptMenu; }

private:
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnPageRenamed();
    void OnDestroy();
    void FitViewport();
    schematic::Viewport ClientViewport() const;
    bool IsActiveDesignView() const;
    void ApplyPanAndZoom();
    void ZoomTo(int index, float clientX, float clientY);
    void ResetBand();

    void PressNothing(win::UINT flags, int x, int y);
    bool PressLink(win::UINT flags, int link, int x, int y);
    bool PressBody(win::UINT flags, int index, int x, int y);
    void PressContact(win::UINT flags, int index, int contact, int x, int y);
    void PressGrip(int grip, int x, int y);
    void ToggleLinkSelection(int link, bool ctrl);
    void DragGrip(int x, int y);
    void DragBodies(int x, int y);
    void PlaceAtCursor(int x, int y);
    void CommitBodyDrag();
    void SelectInsideBand();
    void CommitGripDrag();
    void MoveSelectionByKey(const drag::KeyMove& move);

    int m_nLastRegistered = 0;
    int m_nZoomIndex = schematic::kDefaultZoomIndex;
    win::POINT m_ptMenu;
    schematic::PointF m_ptDragOrigin;
    schematic::PointF m_ptPan;
    schematic::PointF m_ptPanCommitted;
    schematic::PointF m_ptBandStart{SchematicRenderer::kNoBand, SchematicRenderer::kNoBand};
    schematic::PointF m_ptBandEnd{SchematicRenderer::kNoBand, SchematicRenderer::kNoBand};
    ValueBuffers m_buffers;
    std::unique_ptr<SchematicRenderer> m_pRenderer;
};
