// Test fixture support: the stand-in services registered in a registry of the test's own and
// hosted under a headless parent window whose event map records what the controls fire.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/Services.h"
#include "platform/win/Win.h"

namespace services::testing {

// One fired event with its own copy of the arguments, so a test can look at them after the firing
// call has returned.
struct FiredEvent {
    com::DISPID dispid = 0;
    win::UINT controlId = 0;
    std::vector<com::Variant> args;
};

class ServiceHost {
public:
    // The classes go into the registry before a control can be created from it, and the event map
    // is bound to the parent before the first control can fire.
    explicit ServiceHost(const ServiceSettings& settings = DefaultServiceSettings()) {
        RegisterServiceClasses(registry_, settings);
        parent_ = win::CreateHandlerWindow(&handler_, win::kNoWindow, 0);
        auto map = std::make_shared<com::EventMap>();
        // Subscribes to events 1 to 4 for control ids 0 to 0xFFFF. An event with a higher number
        // is not recorded until this bound is raised.
        for (com::DISPID dispid = 1; dispid <= 4; ++dispid) {
            map->On(dispid, 0, 0xFFFF, [this, dispid](win::UINT id, std::vector<com::Variant>& args) {
                events_.push_back({dispid, id, args});
                return true;
            });
        }
        com::BindEventMap(parent_, map);
    }
    // The controls go first, while the parent window they were created under still exists.
    ~ServiceHost() {
        controls_.clear();
        win::DestroyWindow(parent_);
    }

    // The hosted control, typed; it lives as long as the host.
    template <class T>
    T& Create(const com::Guid& clsid, win::UINT id = 1) {
        controls_.push_back(com::HostedControl::Create(clsid, parent_, id, {}, false, registry_));
        // A class that does not produce a T makes the cast throw std::bad_cast. The reference
        // survives later calls, because a growing vector moves only the owning pointers.
        return dynamic_cast<T&>(controls_.back()->GetControl());
    }
    // Finds the control by address, so one hosted elsewhere gives nullptr.
    com::DispatchPtr Dispatch(const com::Control& control) const {
        for (const auto& hosted : controls_) {
            if (&hosted->GetControl() == &control) return hosted->Dispatch();
        }
        return nullptr;
    }

    const std::vector<FiredEvent>& Events() const { return events_; }
    void ClearEvents() { events_.clear(); }

private:
    struct Handler : win::MessageHandler {
        win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        }
    };

    com::ClassRegistry registry_;
    Handler handler_;
    win::HWND parent_;
    std::vector<std::unique_ptr<com::HostedControl>> controls_;
    std::vector<FiredEvent> events_;
};

}  // namespace services::testing
