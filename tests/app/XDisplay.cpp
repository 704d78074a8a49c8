/*
 * Finds a program's window on the X display by title and process id and asks it to close.
 * FindWindow starts at the root window and FindBelow walks down the tree, testing each window with
 * HasTitle and BelongsTo. The connection is opened in the constructor and closed in the
 * destructor; the other methods need it to be open.
 */
#include "app/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string_view>

// A null name makes Xlib use the DISPLAY variable. The result is null if no connection can be
// made, which the destructor allows for.
XDisplay::XDisplay()
    : m_display(XOpenDisplay(nullptr))
{
}

XDisplay::~XDisplay()
{
    if (m_display)
        XCloseDisplay(m_display);
}

// The UTF-8 title that toolkits set, since the old WM_NAME cannot carry every title.
bool XDisplay::HasTitle(Window window, const char* title) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    // The length is counted in 32-bit units, so 1024 reads up to 4096 bytes of title. Success
    // alone does not mean the property exists, hence the checks of data, type and format below.
    const bool read = XGetWindowProperty(m_display, window, name, 0, 1024, False, utf8, &type, &format, &count,
                                         &remaining, &data) == Success;
    // The comparison uses the returned byte count, so a title that merely begins with the wanted
    // text does not match.
    const bool same = read && data && type == utf8 && format == 8 &&
                      std::string_view(reinterpret_cast<const char*>(data), count) == title;
    if (data)
        XFree(data);
    return same;
}

bool XDisplay::BelongsTo(Window window, pid_t pid) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    // One 32-bit unit is enough for a process id. A window without the property gives a count of 0
    // and so belongs to no known process.
    const bool known = XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data) == Success &&
                       count == 1 && format == 32;
    // Format-32 properties arrive as longs.
    const bool same = known && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    XFree(data);
    return same;
}

// Without a window manager the frame's window is a child of the root; with one it sits inside the
// manager's decoration, so the whole tree is searched.
Window XDisplay::FindBelow(Window parent, const char* title, pid_t pid) const
{
    // Both must match, because another process may have a window with the same title.
    if (HasTitle(parent, title) && BelongsTo(parent, pid))
        return parent;
    Window root = None;
    Window grandparent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, parent, &root, &grandparent, &children, &count))
        return None;
    Window found = None;
    // Searches depth first and stops at the first match, so the remaining children are not
    // queried.
    for (unsigned int i = 0; i < count && found == None; ++i)
        found = FindBelow(children[i], title, pid);
    XFree(children);
    return found;
}

Window XDisplay::FindWindow(const char* title, pid_t pid) const
{
    return FindBelow(DefaultRootWindow(m_display), title, pid);
}

// Sends the message a window manager sends when the user closes a window, so the program can run
// its normal closing steps.
void XDisplay::SendDeleteWindow(Window window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    // Xlib buffers requests, so without the flush the message might stay in this process.
    XFlush(m_display);
}
