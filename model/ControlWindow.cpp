/*
 * Wraps one hosted control and forwards window and dispatch calls to it, with a fixed fallback
 * answer while no control is held.
 */
#include "model/ControlWindow.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

ControlWindow::~ControlWindow() { DestroyWindow(); }

bool ControlWindow::CreateControl(const com::Guid& clsid, win::HWND parent, win::UINT id,
                                  const win::RECT& rect, bool visible) {
    try {
        hosted_ = com::HostedControl::Create(clsid, parent, id, rect, visible);
    } catch (const com::ComError&) {
        // The reset also drops a control held from an earlier call, so a failed creation leaves
        // none behind.
        hosted_.reset();
    }
    return GetSafeHwnd() != win::kNoWindow;
}

void ControlWindow::DestroyWindow() {
    // hosted_ stays filled, so the class id and the dispatch pointer are still answered by the
    // same object afterwards.
    if (hosted_) hosted_->Destroy();
}

win::HWND ControlWindow::GetSafeHwnd() const {
    return hosted_ ? hosted_->Window() : win::kNoWindow;
}

bool ControlWindow::HasControlSite() const { return hosted_ && hosted_->GetControl().Site(); }

const com::Guid* ControlWindow::GetClsid() const { return hosted_ ? &hosted_->Clsid() : nullptr; }

const com::DispatchPtr& ControlWindow::Dispatch() const {
    // The method returns a reference, so the empty pointer must outlive the call.
    static const com::DispatchPtr kNone;
    return hosted_ ? hosted_->Dispatch() : kNone;
}

com::Variant ControlWindow::GetProperty(com::DISPID dispid) const {
    return com::GetProperty(Dispatch(), dispid);
}

void ControlWindow::SetProperty(com::DISPID dispid, com::Variant value) {
    com::PutProperty(Dispatch(), dispid, std::move(value));
}

com::Variant ControlWindow::InvokeMethod(com::DISPID dispid, std::vector<com::Variant>& args) {
    return com::CallMethodArgs(Dispatch(), dispid, args);
}
