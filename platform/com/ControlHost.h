// Hosting controls: a control is a dispatch object that lives in a child window, paints and
// answers window messages there, and fires events to its container.
//
// HostedControl creates the control of a registered class by CLSID as a hidden or visible child
// of a parent window with a control id. It is the control's site: an event the control fires,
// (DISPID, arguments), goes to the EventMap bound to the parent window. The map's entries are
// (DISPID, first control id, last control id, handler), tried in order, and the first that
// matches runs: it gets the control id first, then the arguments, and answers a boolean. The
// handler writes out parameters with Variant::Store, so they flow back into the control.
//
// The child window is made with win::CreateWindowEx, so under a wx-bound parent it has a wx peer
// and the control gets WM_PAINT and the input messages through Control::WindowProc.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Win.h"

namespace com {

// What a control sees of its container.
class ControlSite {
public:
    virtual ~ControlSite();
    virtual win::HWND Window() const = 0;
    virtual win::UINT ControlId() const = 0;
    // The handler's answer; false when no entry of the parent's map takes the event, or when
    // it fails (nothing is thrown back into the control).
    virtual bool Fire(DISPID dispid, std::vector<Variant>& args) = 0;
};

class Control : public DispatchObject {
public:
    // The site and window exist from here until OnDestroy.
    virtual void OnCreate(ControlSite& site) {}
    virtual void OnDestroy() {}
    // The control's window procedure; by default win::DefWindowProc.
    virtual win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    ControlSite* Site() const { return site_; }
    win::HWND Window() const { return site_ ? site_->Window() : win::kNoWindow; }

protected:
    // False without a site.
    bool Fire(DISPID dispid, std::vector<Variant>& args);
    template <class... Args>
    bool FireEvent(DISPID dispid, Args&&... args) {
        std::vector<Variant> list{Variant(std::forward<Args>(args))...};
        return Fire(dispid, list);
    }

private:
    friend class HostedControl;
    ControlSite* site_ = nullptr;
};

class EventMap {
public:
    using Handler = std::function<bool(win::UINT controlId, std::vector<Variant>& args)>;

    // Appends an entry. With parameter VARTYPEs given, the arguments must be that many; by-value
    // ones are converted to them and by-reference ones must match (else DISP_E_BADPARAMCOUNT or
    // DISP_E_TYPEMISMATCH from Route); without them the arguments reach the handler as fired.
    EventMap& On(DISPID dispid, win::UINT firstId, win::UINT lastId, Handler handler);
    EventMap& On(DISPID dispid, win::UINT firstId, win::UINT lastId, std::vector<VARTYPE> params, Handler handler);

    // The first matching entry's answer; none when no entry matches.
    std::optional<bool> Route(DISPID dispid, win::UINT controlId, std::vector<Variant>& args) const;

private:
    struct Entry {
        DISPID dispid;
        win::UINT firstId;
        win::UINT lastId;
        std::optional<std::vector<VARTYPE>> params;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

// Where a firing that cannot be delivered (its arguments do not fit the map, or the handler
// failed) is reported; the program sends it to its log. The firing then answers false.
using EventFailureReporter = std::function<void(DISPID dispid, const std::wstring& reason)>;
void SetEventFailureReporter(EventFailureReporter reporter);

// The map that routes the events of a window's child controls; null unbinds.
void BindEventMap(win::HWND window, std::shared_ptr<const EventMap> map);
std::shared_ptr<const EventMap> FindEventMap(win::HWND window);

class HostedControl final : public ControlSite {
public:
    // Throws ComError: REGDB_E_CLASSNOTREG, E_NOINTERFACE when the class is no control, E_FAIL
    // when the window cannot be made.
    static std::unique_ptr<HostedControl> Create(const Guid& clsid, win::HWND parent, win::UINT id,
                                                 const win::RECT& rect, bool visible,
                                                 const ClassRegistry& registry = ClassRegistry::Instance());
    // The hosted control whose window this is, or null.
    static HostedControl* FromHandle(win::HWND hwnd);

    ~HostedControl() override;
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // Destroys the window once (also when the parent's destruction took it); the object stays
    // usable as a dispatch object until this HostedControl is deleted.
    void Destroy();

    win::HWND Window() const override { return hwnd_; }
    win::UINT ControlId() const override { return id_; }
    bool Fire(DISPID dispid, std::vector<Variant>& args) override;

    const Guid& Clsid() const { return clsid_; }
    const DispatchPtr& Dispatch() const { return object_; }
    Control& GetControl() const { return *control_; }

private:
    HostedControl(const Guid& clsid, RefPtr<Control> control, win::UINT id);
    static win::LRESULT ControlWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    void Attach(win::HWND hwnd);
    void Detach();

    Guid clsid_;
    RefPtr<Control> control_;
    DispatchPtr object_;
    win::UINT id_;
    win::HWND hwnd_;
};

}  // namespace com
