// A view that hosts component controls, as the model sees it: the page views implement it, and
// tests put a fake in its place.
#pragma once

#include "platform/win/Win.h"

class HostView {
public:
    virtual ~HostView() = default;

    // 0 while the view has no window.
    virtual win::HWND GetSafeHwnd() const = 0;
    // True when the view is its page frame's design view.
    virtual bool IsDesignView() const = 0;
    virtual win::COLORREF GetPageBackColor() const = 0;
    virtual win::POINT GetScrollPosition() const = 0;
    // Keeps a component's window in the view's list of component windows.
    virtual void AddComponentWindow(win::HWND window) = 0;
};
