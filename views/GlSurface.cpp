/*
 * Picks a pixel format, then routes everything the canvas receives to one of two places: paint
 * events to the painter callback, mouse and key events to the parent window. Create is the only
 * way in, since the constructor takes a format that must already have been tested. The canvas
 * keeps no input state of its own, so the parent must outlive it and handle the events.
 */
#include "views/GlSurface.h"

#include <wx/dcclient.h>

namespace {

// Double-buffered RGBA with 8 bits a colour, a 16-bit depth and an 8-bit stencil buffer.
wxGLAttributes WantedAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 0).DoubleBuffer().Depth(16).Stencil(8).EndList();
    return attributes;
}

// Leaves out the colour, depth and stencil minimums, so drawing must cope with a format that has
// fewer bits.
wxGLAttributes AnyAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    return attributes;
}

}  // namespace

GlSurface* GlSurface::Create(wxWindow* view, const wxSize& size) {
    // The closest format the display has when the wanted one is missing.
    wxGLAttributes attributes = WantedAttributes();
    if (!wxGLCanvas::IsDisplaySupported(attributes)) attributes = AnyAttributes();
    if (!wxGLCanvas::IsDisplaySupported(attributes)) return nullptr;
    // The parent window owns the canvas and deletes it with its other children.
    return new GlSurface(view, attributes, size);
}

GlSurface::GlSurface(wxWindow* view, const wxGLAttributes& attributes, const wxSize& size)
    : wxGLCanvas(view, attributes, wxID_ANY, wxPoint(0, 0), size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    Bind(wxEVT_PAINT, &GlSurface::OnPaint, this);
    // The empty handler stops wx from clearing the background before each frame, which would
    // flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    for (const auto& type : std::initializer_list<wxEventTypeTag<wxMouseEvent>>{
             wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
             wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP,
             wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
        Bind(type, [this](wxMouseEvent& event) {
            // Keys go to the view, which takes the focus on a click.
            if (event.ButtonDown()) GetParent()->SetFocus();
            PassOn(event);
        });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { PassOn(event); });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) { PassOn(event); });
    Bind(wxEVT_CHAR, [this](wxKeyEvent& event) { PassOn(event); });
}

void GlSurface::OnPaint(wxPaintEvent&) {
    // The paint DC must exist even without a painter: it marks the window as painted, or paint
    // events could keep coming.
    wxPaintDC dc(this);
    if (painter_) painter_();
}

void GlSurface::PassOn(wxEvent& event) {
    // The receiver sees its own window as the source. Positions need no conversion because the
    // canvas sits at (0, 0) of the parent.
    event.SetEventObject(GetParent());
    GetParent()->GetEventHandler()->ProcessEvent(event);
}
