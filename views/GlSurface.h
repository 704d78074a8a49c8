// GlSurface: the OpenGL canvas of a design view. It lies over the whole view window, draws the
// renderer's frame when wx asks it to paint, and passes its mouse and key events on to the view's
// window, whose coordinates it shares, so that the view sees them as its own messages.
#pragma once

#include <functional>

#include <wx/glcanvas.h>

class GlSurface : public wxGLCanvas {
public:
    // Null when the display offers no OpenGL visual at all.
    static GlSurface* Create(wxWindow* view, const wxSize& size);

    void SetPainter(std::function<void()> painter) { painter_ = std::move(painter); }
    bool AcceptsFocus() const override { return false; }

private:
    GlSurface(wxWindow* view, const wxGLAttributes& attributes, const wxSize& size);
    void OnPaint(wxPaintEvent& event);
    void PassOn(wxEvent& event);

    std::function<void()> painter_;
};
