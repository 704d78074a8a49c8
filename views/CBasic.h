// CBasic: the scrollable page canvas, the common base of a page's design view and operate view.
//
// A canvas is a window of the handle layer (a child of its page frame) whose messages arrive in
// WindowProc, from the wx binding or from a test. It paints the page behind the component
// windows (background, grid, selection frames and grip marks), tracks the selection in the
// model's tables, hit-tests the sizing grips, drags the selection, shows the placement preview,
// flashes a component on request and keeps the typed-key buffer of the hidden service mode.
// Every table it works on lives in CCommon; the canvas keeps only per-view state.
//
// The derived views change mouse, key and paint handling by overriding the virtual operations.
// Each view binds its own component event map: its own entries, then those both views share
// (CanvasEvents.cpp, with the bodies in model/ViewEvents.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/HostView.h"
#include "model/Records.h"
#include "platform/win/Win.h"
#include "views/CanvasGeometry.h"
#include "views/TypedKeys.h"

class CChildFrame;
class ControlWindow;
namespace com {
class EventMap;
}
class wxDC;
class wxGraphicsContext;

inline constexpr win::COLORREF kCanvasBackColor = 0xF0FBFF;
inline constexpr win::COLORREF kCanvasGridColor = 0xD3D3D3;

class CBasic : public win::MessageHandler, public HostView {
public:
    // viewKind: kDesignViewKind or kOperateViewKind.
    explicit CBasic(std::uint8_t viewKind);
    ~CBasic() override;
    CBasic(const CBasic&) = delete;
    CBasic& operator=(const CBasic&) = delete;

    // Creates the canvas window as a child of the frame; false when WM_CREATE failed.
    bool Create(CChildFrame* frame, win::HWND parent, win::UINT id, win::DWORD style);
    void DestroyWindow();

    // ---- HostView ----
    win::HWND GetSafeHwnd() const override { return m_hWnd; }
    bool IsDesignView() const override;
    win::COLORREF GetPageBackColor() const override { return m_clrBack; }
    win::POINT GetScrollPosition() const override;
    void AddComponentWindow(win::HWND window) override;

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // ---- Operations of the canvas ----
    virtual void DrawPage(wxGraphicsContext& gc, const win::RECT& clip);
    virtual void HitTestSizeGrips(int x, int y);
    virtual void EnableComponents(std::uint8_t enable, const CBasic* view);
    virtual bool IsComponentEnabled(int index) const;
    virtual win::RECT TransformRect(const win::RECT& rect, bool toView);
    virtual void OnLButtonDblClk(win::UINT flags, int x, int y);
    virtual void OnMouseMove(win::UINT flags, int x, int y);
    virtual void OnLButtonDown(win::UINT flags, int x, int y);
    virtual void OnLButtonUp(win::UINT flags, int x, int y);
    virtual void OnRButtonDown(win::UINT flags, int x, int y);
    virtual void OnKeyDown(win::UINT key, win::UINT repeat, win::UINT flags);
    virtual void OnKeyUp(win::UINT key, win::UINT repeat, win::UINT flags);
    virtual ComponentRecord* GetComponentRecord(int index) const;
    virtual ControlWindow* GetComponentWnd(int index) const;
    virtual bool IsValidComponentIndex(int index) const;
    virtual void FindInOtherView(int index, std::uint8_t syncTwins);
    // The framework's initial update, run when the page shows this view.
    virtual void OnInitialUpdate() {}
    // Brings the component into view (the design view's part of a select request).
    virtual void CenterOnComponent(int index) {}

    void SetBackColor(win::COLORREF color);
    void SetGridColor(win::COLORREF color);
    void SetScrollSizesAnisotropic(win::SIZE total, win::SIZE page, win::SIZE line);
    // A running project may show its views without scroll bars; the stop gives the view its own
    // scroll sizes back.
    void SuspendScrollSizes();
    void RestoreScrollSizes();
    void UpdateScrollBars();
    // Deletes the selected components with their twins and links, and the selected links; a link
    // being drawn from a deleted component is cancelled.
    void DeleteSelection();
    // Places the pending library entry at the client point on this view's page, as its flags
    // ask; true when an instance was created.
    bool PlaceLibraryItem(win::POINT client);
    // Switches this view's page to its other view (command 32772).
    void OnSwitchInterface();
    int FindComponentByGuid(const com::Guid& guid, std::uint8_t designRecord) const;

    // The page behind the components into the context; the clip rectangle in client coordinates.
    void OnDraw(wxGraphicsContext& gc, const win::RECT& clip);
    // Paints the clip rectangle of the canvas into the device context through an off-screen
    // buffer of the clip's size; nothing for an empty clip.
    void PaintClip(wxDC& dc, const win::RECT& clip);

    // Selection kept while the page shows its other view.
    std::vector<int> m_vecSavedSelection;
    std::vector<win::HWND> m_vecComponentWindows;
    std::uint8_t m_bShowGrid = 1;
    std::uint8_t m_bCtrlDown = 0;
    std::uint8_t m_bShiftDown = 0;
    std::uint8_t m_bKeyboardMove = 0;

    // Page events 114 to 117 of the components; the page is the view's frame.
    void OnShowGrid(bool show);
    void OnSetGridColor(win::COLORREF color);
    void OnSetBackColor(win::COLORREF color);
    void OnRenamePage(const std::wstring& name);

    // Event 151: hands a value on to the component at the other end of a link. A window that is no
    // component's control is passed over.
    static void OnRelayToPeer(win::HWND window, std::int32_t contact, float value, const std::wstring& text);

    // The focus rectangles shown now, client coordinates.
    const std::vector<win::RECT>& FocusRects() const { return m_focusRects; }

    // Timer ids and periods of the flash.
    static constexpr win::UINT kRepaintTimer = 1;
    static constexpr win::UINT kFlashTimer = 2;
    static constexpr win::UINT kRepaintDelayMs = 1000;
    static constexpr win::UINT kFlashPeriodMs = 400;
    static constexpr int kFlashTicks = 6;

protected:
    virtual int OnCreate();
    // The view's own entries of its component event map, ahead of those both views share.
    virtual void AddOwnEvents(com::EventMap& map) {}
    // The point event 178 answers.
    virtual win::POINT ViewValuesPoint() const { return {}; }
    virtual void OnSize(int cx, int cy);
    virtual bool OnMouseWheel(win::UINT flags, short delta, win::POINT screen);
    virtual void OnTimer(win::UINT id);
    virtual void OnScroll(int bar, int request);
    // Fills the flashed component's window; the default paints it through the wx binding.
    virtual void FillComponentWindow(win::HWND window, win::COLORREF color);
    // Where placement puts a component clicked at the client point: the point itself here; the
    // design view converts it to the schematic.
    virtual win::POINT PlacementPoint(win::POINT client) const { return client; }

    void OnSelectComponent(int index);
    // The page switch keeps each view's own selection.
    void SaveSelection();
    void RestoreSavedSelection();
    void OnComponentRenamed(win::HWND window, int code);
    void OnKillFocus();
    void RubberBandSelect(const win::RECT& band);
    void TrackDragRect(int x, int y);
    void DrawPlacementPreview(win::POINT point);
    void ErasePlacementPreview();
    // XOR semantics of a focus rectangle: drawing the same rectangle again erases it.
    void DrawFocusRect(const win::RECT& rect);
    void SetCanvasCursor(canvas::Cursor cursor);
    void Invalidate(bool erase = true);
    bool IsHostedHere(int index) const;
    int CurrentComponent() const;   // the component at the current selection position, or -1
    void PostShowProperties(int index, int mode);

    win::HWND m_hWnd;
    CChildFrame* m_pFrame = nullptr;
    canvas::SizeGrips m_grips;
    win::RECT m_rcClient;
    win::RECT m_rcPlacement;
    TypedKeyBuffer m_strTypedKeys;
    win::SIZE m_szPage;
    win::SIZE m_szGrid;
    win::POINT m_ptDown;
    win::POINT m_ptBand;
    int m_nFlashIndex = -1;
    int m_nFlashTicks = 0;
    int m_nDragGrip = 0;   // the grip code found when the button went down
    win::POINT m_ptLastMouse;
    win::COLORREF m_clrBack = kCanvasBackColor;
    win::COLORREF m_clrGrid = kCanvasGridColor;
    // The design colours stay those of construction.
    const win::COLORREF m_clrBackDesign = kCanvasBackColor;
    const win::COLORREF m_clrGridDesign = kCanvasGridColor;
    std::uint8_t m_nViewKind;
    canvas::ScrollSizes m_scrollSizes{};
    canvas::ScrollSizes m_suspendedScrollSizes{};
    bool m_bScrollSizesSuspended = false;
    std::vector<win::RECT> m_focusRects;   // client coordinates

private:
    void BindEvents();
    void AddSharedEvents(com::EventMap& map);
    win::LRESULT Dispatch(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    void OnPaint(win::WPARAM wParam);
    void DrawGrid(wxGraphicsContext& gc, const win::RECT& pageClip);
    void DrawSelectionFrames(wxGraphicsContext& gc);
    void ScrollTo(int bar, int position);
    // The settings of this view's instances go to their twins in the other view.
    void SyncTwinsOfView();
    std::vector<int> FindTwinMatches(int index) const;
};
