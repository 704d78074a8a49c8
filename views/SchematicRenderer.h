// SchematicRenderer: draws a page's design view with OpenGL and answers which object lies under
// a client point by selection-mode picking (the names of PickCodes.h).
//
// The renderer draws on a GL surface, a wxGLCanvas that fills the view's window and hands every
// mouse and key event on to the view, so that the view's messages stay those of its own window.
// It reads the model's tables directly and changes them only while it draws the scene (drawing
// and picking alike): links attached to a selected component become selected, and a box drawn
// exactly 180 units wide gets its expanded flag. Text is drawn with an FTGL texture font from
// "Arial.ttf", found through fontconfig; without the font no text is drawn.
//
// The view writes the zoom, both pans, the cursor and the band before it renders. A view
// without a wx window (tests of the view's logic) gets no surface: Create answers -1 and
// Render and Pick do nothing (Pick answers -1). The virtual operations let such tests put a
// renderer of their own in place.
//
// A library entry's m_hIcon, when set, is the wxBitmap the library shows for it; a component
// whose ProgID no entry names draws no icon.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "platform/win/Win.h"
#include "views/SchematicGeometry.h"

class CQuorvel2View;
class FTFont;
class GlSurface;
class wxGLContext;
struct ComponentRecord;

class SchematicRenderer {
public:
    static constexpr int kSheetWidth = 12000;
    static constexpr int kSheetHeight = 8484;
    static constexpr float kNoBand = -1000000;

    SchematicRenderer();
    virtual ~SchematicRenderer();
    SchematicRenderer(const SchematicRenderer&) = delete;
    SchematicRenderer& operator=(const SchematicRenderer&) = delete;

    // The surface and the context on the view; 0, or -1 when either cannot be made.
    virtual int Create(CQuorvel2View* view, const win::RECT& client);
    virtual void Release();
    virtual void SetViewport(int sizeType, int width, int height);
    // With makeCurrent the context is made current, the projection reset, the selection drawn
    // and the buffers swapped.
    virtual void Render(bool makeCurrent);
    // The name of the nearest object within size pixels of the client point, or -1. Selection
    // mode decides; only objects whose reach meets the pick square are drawn for it.
    virtual int Pick(int x, int y, int size);
    // With false every object is drawn for a pick, as the answers must be the same either way.
    void SetNarrowPicking(bool narrow) { m_bNarrowPicking = narrow; }

    // The context current on the surface, its state set up the first time; false without one.
    bool MakeCurrent();
    bool HasFont() const { return m_pFont != nullptr; }
    // Components and links of this view counted by the last scene pass.
    int ComponentCount() const { return m_nComponentCount; }
    int LinkCount() const { return m_nLinkCount; }
    int DrawnCount() const { return m_nDrawnCount; }

    // Written by the view.
    float m_fZoom = 1.0f;
    schematic::PointF m_ptPan;
    schematic::PointF m_ptPanCommitted;
    win::POINT m_ptCursor;
    std::array<float, 4> m_Band{};   // x1, y1, x2, y2 in schematic units

private:
    struct Frame;

    void InitializeState();
    void LoadFont();
    void ResetProjection();
    void DrawFrame(bool drawSelection);
    void DrawSheet();
    void DrawBand();
    void DrawScene(bool drawSelection);
    void DrawGroupComments(const Frame& frame);
    void DrawLinks(const Frame& frame);
    void DrawComponents(const Frame& frame, bool drawSelection);
    // Counts a box in the visible part and runs draw with the origin at its corner; skips others.
    template <class Draw>
    void DrawInBox(const Frame& frame, ComponentRecord& record, float captionY, Draw draw);
    void DrawComponent(ComponentRecord& record, int index, bool selected, bool first);
    void DrawComponentBody(ComponentRecord& record, int index, bool selected, bool first, float w, float h);
    void DrawContactLabels(const ComponentRecord& record, float w, float h);
    void DrawContacts(const ComponentRecord& record, int index, float w, float h);
    void DrawContactGlyph(int type, float x, float y);
    void DrawIcon(ComponentRecord& record, float w, float h);
    void DrawGroupComment(const ComponentRecord& record, int index, bool selected, float w, float h);
    void DrawGroupGrips(int index, float w, float h);
    void DrawLinkCurve(const Frame& frame, float x1, float y1, float x2, float y2, bool vertical, int number, win::COLORREF color);
    void DrawCrossPageTag(float x, float y, bool endSide, const std::wstring& text, win::COLORREF fill,
                          win::COLORREF outline);
    void DrawText(const std::wstring& text, bool centred, float scale, float maxWidth);
    float TextWidth(const std::wstring& text) const;
    // While picking: false for an object that cannot reach the pick square, so need not be drawn.
    bool MayBeHit(const schematic::Bounds& reach) const;
    bool MayBeHit(const ComponentRecord& record, float captionY) const;
    // Links and tags: culled to the visible rectangle when drawing, to the pick square when picking.
    bool IsWorthDrawing(const Frame& frame, const schematic::Bounds& reach) const;

    CQuorvel2View* m_pView = nullptr;
    GlSurface* m_pSurface = nullptr;   // a child window of the view, destroyed with it
    std::unique_ptr<wxGLContext> m_pContext;
    std::unique_ptr<FTFont> m_pFont;
    void* m_pQuadric = nullptr;
    bool m_bInitialized = false;
    int m_nSheetLeft = -kSheetWidth / 2;
    int m_nSheetHigh = kSheetHeight / 2;
    int m_nSheetRight = kSheetWidth / 2;
    int m_nSheetLow = -kSheetHeight / 2;
    int m_nDrawnCount = 0;
    int m_nComponentCount = 0;
    int m_nLinkCount = 0;
    win::POINT m_ptClientOrigin;
    schematic::Viewport m_viewport;
    float m_fLineHeight = 0;
    bool m_bNarrowPicking = true;
    bool m_bPicking = false;
    std::optional<schematic::Bounds> m_pickArea;   // set while a narrow pick draws
    std::vector<unsigned> m_selectBuffer;
};
