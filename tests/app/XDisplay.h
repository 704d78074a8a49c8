// A connection to the X display that finds a process's window by its title and closes it the way a
// window manager does. Kept apart from the tests because Xlib's macros clash with GoogleTest.
#pragma once

#include <sys/types.h>

struct _XDisplay;

class XDisplay {
public:
    XDisplay();  // opens $DISPLAY
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    // The window titled so that belongs to the process, or 0.
    unsigned long FindWindow(const char* title, pid_t pid) const;
    // Asks the window to close, as the close button of its frame would.
    void SendDeleteWindow(unsigned long window) const;

private:
    bool HasTitle(unsigned long window, const char* title) const;
    bool BelongsTo(unsigned long window, pid_t pid) const;
    unsigned long FindBelow(unsigned long parent, const char* title, pid_t pid) const;

    _XDisplay* m_display;
};
