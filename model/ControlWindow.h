// ControlWindow: a hosted control as the program holds it, the object behind a component
// record's control pointer and the base of the hidden service wrappers. The object exists
// before and after its window: creation may fail and leave it windowless, and destroying the
// window keeps the object until it is deleted.
//
// The dispatch calls throw com::ComError, also when there is no control.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"
#include "platform/win/Win.h"

class ControlWindow {
public:
    // What the program's getters answer when a control has no window or gives no answer.
    static constexpr int kNoAnswer = -101;

    ControlWindow() = default;
    virtual ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    // Creates the control of a registered class as a child window; false when the class or the
    // window cannot be made, and the object then stays without a window.
    bool CreateControl(const com::Guid& clsid, win::HWND parent, win::UINT id, const win::RECT& rect,
                       bool visible);
    void DestroyWindow();

    // 0 without a window.
    win::HWND GetSafeHwnd() const;
    // The control still has its container's site.
    bool HasControlSite() const;
    const com::Guid* GetClsid() const;

    com::Variant GetProperty(com::DISPID dispid) const;
    void SetProperty(com::DISPID dispid, com::Variant value);
    com::Variant InvokeMethod(com::DISPID dispid, std::vector<com::Variant>& args);
    template <class... Args>
    com::Variant Invoke(com::DISPID dispid, Args&&... args) {
        std::vector<com::Variant> list{com::Variant(std::forward<Args>(args))...};
        return InvokeMethod(dispid, list);
    }

private:
    const com::DispatchPtr& Dispatch() const;

    std::unique_ptr<com::HostedControl> hosted_;
};
