// Painting the canvas: the page is drawn with a graphics context into an off-screen bitmap of the
// clip rectangle, the focus rectangles are inverted into it, and the bitmap goes to the screen.
#include <memory>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/rawbmp.h>

#include "model/CCommon.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "views/CBasic.h"
#include "views/CChildFrame.h"
#include "views/PageRules.h"

namespace {

// Transparency of the grid lines, on a scale where 255 is opaque; the page colour shows through.
constexpr std::uint8_t kGridAlpha = 150;

// Pen colours of the selection frames, ARGB.
constexpr std::uint32_t kFirstWidePen = 0x96BFDBFF;
constexpr std::uint32_t kFirstThinPen = 0x4600A2E8;
constexpr std::uint32_t kOtherWidePen = 0x96ACACAC;
constexpr std::uint32_t kOtherThinPen = 0x32141414;
constexpr std::uint32_t kGripMarkPen = 0xFF7F7F7F;
constexpr double kWidePenWidth = 6;
constexpr int kGridStep = 10;
// The operate page's frame is this much shorter than the page.
constexpr int kPageFrameInset = 20;

// The alpha is the top byte in the value but the last argument of wxColour: 0x96ACACAC becomes a
// grey of 172 with alpha 150.
wxColour FromArgb(std::uint32_t argb) {
    return wxColour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

// A COLORREF carries no alpha, so it is given separately and is opaque by default.
wxColour FromColorRef(win::COLORREF color, std::uint8_t alpha = wxALPHA_OPAQUE) {
    return wxColour(win::GetRValue(color), win::GetGValue(color), win::GetBValue(color), alpha);
}

// wxGraphicsContext fills with the current brush as well as drawing with the pen; the result is an
// outline because DrawSelectionFrames sets a transparent brush first.
void StrokeRoundedRect(wxGraphicsContext& gc, const canvas::OutlineRect& r) {
    gc.DrawRoundedRectangle(r.x, r.y, r.width, r.height, canvas::kFrameCornerRadius);
}

void StrokeRect(wxGraphicsContext& gc, const canvas::OutlineRect& r) { gc.DrawRectangle(r.x, r.y, r.width, r.height); }

// A dotted rectangle outline whose pixels are inverted, as a focus rectangle is drawn.
void InvertFocusRect(wxBitmap& bitmap, const win::RECT& rect) {
    wxNativePixelData data(bitmap);
    // The raw pixel access can fail; the bitmap then stays without this outline.
    if (!data) return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    wxNativePixelData::Iterator pixel(data);
    auto invert = [&](int x, int y) {
        // Clips to the bitmap, since the outline may lie partly outside the painted area, and
        // skips every second pixel for the dots.
        if (x < 0 || y < 0 || x >= width || y >= height || (x + y) % 2 != 0) return;
        pixel.MoveTo(data, x, y);
        pixel.Red() = 255 - pixel.Red();
        pixel.Green() = 255 - pixel.Green();
        pixel.Blue() = 255 - pixel.Blue();
    };
    for (int x = rect.left; x < rect.right; ++x) {
        invert(x, rect.top);
        invert(x, rect.bottom - 1);
    }
    // The corners belong to the rows above. Inverting a pixel twice would restore it, so the
    // columns leave out the first and last row: for {0, 0, 10, 6} they cover y 1 to 4.
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        invert(rect.left, y);
        invert(rect.right - 1, y);
    }
}

}  // namespace

void CBasic::OnPaint(win::WPARAM wParam) {
    // A device context in wParam takes the whole client area (printing, thumbnails, tests).
    const bool visible = win::IsWindowVisible(m_hWnd);
    if (wxDC* given = win::DCFromHandle(win::HDC::FromWParam(wParam)); given && visible) {
        win::RECT client;
        win::GetClientRect(m_hWnd, &client);
        PaintClip(*given, client);
        return;
    }
    win::PAINTSTRUCT paint;
    // BeginPaint and EndPaint run even when nothing is drawn, because they mark the window's
    // update region as handled; without them paint requests would keep coming.
    const win::HDC hdc = win::BeginPaint(m_hWnd, &paint);
    wxDC* dc = win::DCFromHandle(hdc);
    if (dc && visible) PaintClip(*dc, paint.rcPaint);
    win::EndPaint(m_hWnd, &paint);
}

void CBasic::PaintClip(wxDC& dc, const win::RECT& clip) {
    // An empty clip has no valid bitmap size, so it must stop here.
    if (win::IsRectEmpty(clip)) return;
    if (IsDesignView() && Common().m_bCompiledProjectOpen) return;
    wxBitmap buffer(clip.Width(), clip.Height(), 24);
    {
        // The inner block ends the graphics context and then the memory DC before the pixels are
        // touched below. wxWidgets does not allow raw access to a bitmap that is still selected
        // into a DC.
        wxMemoryDC memory(buffer);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(memory));
        if (!gc) return;
        // The bitmap's origin is the clip's corner, so drawing code can go on using client
        // coordinates.
        gc->Translate(-clip.left, -clip.top);
        OnDraw(*gc, clip);
    }
    for (win::RECT rect : m_focusRects) {
        // The focus rectangles miss the translation above, as they bypass the context, and are
        // shifted by hand. The loop works on copies, leaving the stored ones as they were.
        win::OffsetRect(&rect, -clip.left, -clip.top);
        InvertFocusRect(buffer, rect);
    }
    dc.DrawBitmap(buffer, clip.left, clip.top);
}

void CBasic::OnDraw(wxGraphicsContext& gc, const win::RECT& clip) {
    const win::POINT scroll = GetScrollPosition();
    // Page coordinates from here on; the context itself puts thin lines on pixel centres.
    gc.Translate(-scroll.x, -scroll.y);
    // The clip is moved to page coordinates to match the context: with the scroll at (0, 200), {0,
    // 0, 300, 100} becomes {0, 200, 300, 300}.
    DrawPage(gc, canvas::TransformRect(clip, scroll, false));
}

void CBasic::DrawPage(wxGraphicsContext& gc, const win::RECT& clip) {
    gc.SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const bool operate = m_nViewKind == kOperateViewKind;
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(FromColorRef(operate ? m_clrBack : m_clrBackDesign)));
    // One unit larger on each side, so the border pixels of the clip are fully covered.
    gc.DrawRectangle(clip.left - 1, clip.top - 1, clip.Width() + 2, clip.Height() + 2);
    const CCommon& common = Common();
    // The design view and a running project get the plain background from here, without grid or
    // selection.
    if (!operate || common.m_bProjectRunning) return;
    const CChildFrame* active = common.m_pActiveFrame;
    const int page = active ? FindPageIndex(common.m_Pages, active) : -1;
    // The grid needs this view's own flag and that of the active frame's page. Without an active
    // page it is left out, but the selection frames are still drawn.
    if (m_bShowGrid && page >= 0 && common.m_Pages[page].m_bGrid) DrawGrid(gc, clip);
    DrawSelectionFrames(gc);
}

void CBasic::DrawGrid(wxGraphicsContext& gc, const win::RECT& clip) {
    const bool operate = m_nViewKind == kOperateViewKind;
    gc.SetPen(wxPen(FromColorRef(operate ? m_clrGrid : m_clrGridDesign, kGridAlpha), 1));
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int width = m_szGrid.cx;
    const int height = m_szGrid.cy;
    // Only the lines that cross the clip rectangle; the rest would be clipped anyway.
    const int firstX = std::max(kGridStep, (clip.left - 1) / kGridStep * kGridStep);
    const int firstY = std::max(kGridStep, (clip.top - 1) / kGridStep * kGridStep);
    for (int x = firstX; x < width - 1 && x <= clip.right; x += kGridStep) gc.StrokeLine(x, 1, x, height - 1);
    for (int y = firstY; y < height - 1 && y <= clip.bottom; y += kGridStep) gc.StrokeLine(1, y, width - 1, y);
    if (operate) gc.DrawRectangle(1, 1, m_szPage.cx, m_szPage.cy - kPageFrameInset);
}

void CBasic::DrawSelectionFrames(wxGraphicsContext& gc) {
    const CCommon& common = Common();
    const std::vector<unsigned> selection = common.m_SelectedComponents;
    gc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (std::size_t position = 0; position < selection.size(); ++position) {
        // A stale index past the table is skipped, but still counts as a position, so the next
        // component does not take over the pens of the first.
        if (selection[position] >= common.m_Components.size()) continue;
        const canvas::SelectionFrame frame = canvas::ComputeSelectionFrame(common.m_Components[selection[position]].m_rcBox);
        const bool first = position == 0;
        gc.SetPen(wxPen(FromArgb(first ? kFirstWidePen : kOtherWidePen), kWidePenWidth));
        StrokeRoundedRect(gc, frame.wide);
        gc.SetPen(wxPen(FromArgb(first ? kFirstThinPen : kOtherThinPen), 1));
        StrokeRoundedRect(gc, frame.rounded);
        StrokeRect(gc, frame.plain);
    }
    // Grip marks are for a single selected component, the case in which the mouse release also
    // tests for grips.
    if (selection.size() != 1 || selection.front() >= common.m_Components.size()) return;
    gc.SetPen(wxPen(FromArgb(kGripMarkPen), 1));
    for (const win::POINT& mark : canvas::ComputeGripMarks(common.m_Components[selection.front()].m_rcBox))
        gc.DrawRectangle(mark.x, mark.y, 1, 1);
}

// Paints straight to the screen, outside a paint event, so the colour lasts until the window next
// draws itself. An unknown or hidden window is left alone.
void CBasic::FillComponentWindow(win::HWND window, win::COLORREF color) {
    wxWindow* target = win::WindowFromHandle(window);
    if (!target || !target->IsShownOnScreen()) return;
    wxClientDC dc(target);
    dc.SetBackground(wxBrush(FromColorRef(color)));
    dc.Clear();
}

