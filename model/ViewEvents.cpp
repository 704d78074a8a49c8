/*
 * Turns the window, key or table index of an event into a component record and reads, changes or
 * messages that component. The peer functions find their target through PeerControl and the server
 * functions through LiveServer; both give null when the target is gone, and the callers stop
 * there. COM errors are caught around the single call, so in Broadcast one failing component does
 * not keep the message from the rest. The contact setters differ only in the writer they pass to
 * StoreContactValue.
 */
#include "model/ViewEvents.h"

#include <algorithm>

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ContactWatch.h"
#include "model/ControlWindow.h"
#include "model/FrameInterface.h"
#include "model/HostView.h"
#include "model/ServiceControls.h"
#include "platform/com/ComError.h"
#include "platform/win/Messages.h"

namespace view_events {
namespace {

// The control of the component whose key is the window, when that window lives.
ControlWindow* PeerControl(const CCommon& model, win::HWND window) {
    // The record can still hold the key of a window that was destroyed, so the window is tested
    // before the key is looked up.
    if (!win::IsWindow(window)) return nullptr;
    const int index = model.FindComponentByKey(window.ToI4());
    return model.IsValidComponent(index) ? model.m_Components[index].m_pControl : nullptr;
}

CDSRV* LiveServer(CCommon& model) {
    // The server object can exist without a window, and the functions below need both before they
    // call it.
    CDSRV* server = model.m_pServer.get();
    return server && server->GetSafeHwnd() ? server : nullptr;
}

// Runs write on the contact of the twin and then on the component's own, and refreshes the watch
// after each. Both records get the same value and kind because the same writer runs on both.
template <class Write>
void StoreContactValue(CCommon& model, int index, int contact, Write write) {
    if (!model.IsValidComponent(index) || !model.m_Components[index].m_pControl) return;
    if (!model.m_Components[index].Contact(contact)) return;
    // Only an operate instance passes its value on to a twin; -1 stands for no twin and is skipped
    // in the loop, so the component's own contact is still written.
    const int twin = model.m_Components[index].m_bOperate ? model.FindTwinComponent(index) : -1;
    for (int target : {twin, index}) {
        if (target < 0) continue;
        write(*model.m_Components[target].Contact(contact));
        TheContactWatch().UpdateComponent(target);
    }
}

}  // namespace

// The id is made signed before the subtraction, so an id one below the first component's gives -1
// and not a huge unsigned number.
int IndexOfControlId(win::UINT controlId) { return static_cast<int>(controlId) - int(IDC_KYN_FIRST_COMPONENT); }

// ---- Queries ----

std::optional<ComponentIdentity> QueryComponent(const CCommon& model, win::HWND window) {
    ControlWindow* control = PeerControl(model, window);
    if (!control) return std::nullopt;
    try {
        // Both properties are read in one try, so the caller gets a whole identity or none, never
        // an object without its caption.
        return ComponentIdentity{control->GetProperty(dispid::DISPID_KYN_DISPATCH).ToDispatch(),
                                 control->GetProperty(dispid::DISPID_KYN_CAPTION).ToWString()};
    } catch (const com::ComError&) {
        return std::nullopt;   // a component that cannot say what it is gets no answer
    }
}

std::optional<std::wstring> QueryProjectPath(const CCommon& model) {
    if (!win::IsWindow(model.m_hMainWnd)) return std::nullopt;
    return model.m_strProjectPath;
}

std::optional<std::wstring> QueryNewGuid(const CCommon& model) {
    // back() on an empty list is undefined, so this test has to come first.
    if (model.m_Components.empty()) return std::nullopt;
    return model.m_Components.back().m_Guid.ToString();
}

std::optional<std::pair<std::wstring, std::wstring>> QueryNameProgId(const CCommon& model, int key) {
    const int index = model.FindComponentByKey(key);
    if (!model.IsValidComponent(index)) return std::nullopt;
    const ComponentRecord& record = model.m_Components[index];
    return std::pair{record.m_strCaption, record.m_strProgID};
}

// ---- Channel server ----

void RequestChannels(CCommon& model, win::HWND window) {
    if (ControlWindow* control = PeerControl(model, window)) model.RegisterServerChannels(control);
}

void SubscribeChannels(CCommon& model, int mode, win::HWND window) {
    // The two modes are tested one by one, so any other mode leaves the list alone. Subscribing
    // twice gives two entries, and one unsubscribe removes both.
    if (mode == kSubscribe) model.m_ChannelSubscribers.push_back({window, 0});
    if (mode == kUnsubscribe)
        std::erase_if(model.m_ChannelSubscribers, [window](const ChannelSubscriber& s) { return s.m_hWnd == window; });
}

std::optional<std::int32_t> ServerQuery(CCommon& model) {
    CDSRV* server = LiveServer(model);
    if (!server) return std::nullopt;
    try {
        return server->GetComponentState();
    } catch (const com::ComError&) {
        // A server that is there but fails gives kNoAnswer, while a missing server gives no value
        // at all; the caller can tell the two apart.
        return ControlWindow::kNoAnswer;
    }
}

float ServerChannelValue(CCommon& model, int channel) {
    CDSRV* server = LiveServer(model);
    if (!server) return float(ControlWindow::kNoAnswer);
    try {
        return static_cast<float>(server->GetChannelValue(channel));
    } catch (const com::ComError&) {
        return float(ControlWindow::kNoAnswer);
    }
}

void ServerReadData(CCommon& model, int channel, int count, double threshold, int mode, std::int32_t buffer) {
    CDSRV* server = LiveServer(model);
    if (!server) return;
    try {
        // The threshold is inclusive: at 5.0 a channel value of 5.0 starts the read and 4.9 does
        // not. Both calls share the try, so a failing value query also means no read.
        if (server->GetChannelValue(channel) >= threshold) server->ReadBlock(channel, count, threshold, mode, buffer);
    } catch (const com::ComError&) {
        // The caller's buffer keeps what it held.
    }
}

void ServerCall(CCommon& model, int value) {
    CDSRV* server = LiveServer(model);
    if (!server) return;
    try {
        server->Watchdog(value);
    } catch (const com::ComError&) {
        // A server that refuses the call answers nothing the component waits for.
    }
}

// ---- Peers ----

void SetPeerProperty(CCommon& model, win::HWND window, com::DISPID dispid, const com::Variant& value) {
    ControlWindow* control = PeerControl(model, window);
    if (!control) return;
    try {
        control->SetProperty(dispid, value);
    } catch (const com::ComError&) {
        // The peer does not have the property; the sender is not told.
    }
}

std::optional<com::Variant> GetPeerProperty(const CCommon& model, win::HWND window, com::DISPID dispid,
                                            com::VARTYPE type) {
    ControlWindow* control = PeerControl(model, window);
    if (!control) return std::nullopt;
    try {
        // The conversion is inside the try as well, so a value that cannot become the asked type
        // is answered like a property that is missing.
        return control->GetProperty(dispid).ChangeType(type);
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

void Broadcast(CCommon& model, int value) {
    for (ComponentRecord& record : model.m_Components) {
        if (!CCommon::IsControlAlive(record.m_pControl)) continue;
        try {
            // The start order is refreshed before the message goes out, so whoever handles it
            // finds the new order of this component in the model. Components later in the table
            // still have their old order at that moment.
            record.m_nStartOrder = record.m_pControl->GetProperty(dispid::DISPID_KYN_START_ORDER).ToI4();
        } catch (const com::ComError&) {
            // The order read before stays.
        }
        // SendMessage returns only when the component has handled the message, so components are
        // served one after another in table order. A handler must not add or remove records, as
        // the loop is still walking the table.
        win::SendMessage(record.m_pControl->GetSafeHwnd(), win::WM_KYN_BROADCAST, static_cast<win::WPARAM>(value), 0);
    }
}

// ---- Contact values ----

void SetContactFloat(CCommon& model, int index, int contact, float value) {
    StoreContactValue(model, index, contact, [value](ContactRecord& slot) {
        slot.m_fValue = value;
        // The record has separate fields for float, integer and string, and the kind tells which
        // one is current. A setter leaves the other fields with their old contents, so readers
        // have to look at the kind first.
        slot.m_nValueKind = value_kind::FLOAT;
    });
}

void SetContactInt(CCommon& model, int index, int contact, int value) {
    StoreContactValue(model, index, contact, [value](ContactRecord& slot) {
        slot.m_nValue = value;
        slot.m_nValueKind = value_kind::INTEGER;
    });
}

void SetContactString(CCommon& model, int index, int contact, const std::wstring& value) {
    StoreContactValue(model, index, contact, [&value](ContactRecord& slot) {
        slot.m_strValue = value;
        slot.m_nValueKind = value_kind::STRING;
    });
}

void SetContactPair(CCommon& model, int index, int contact, int first, int second) {
    StoreContactValue(model, index, contact, [first, second](ContactRecord& slot) {
        // The pair uses the float field for the first number and the integer field for the second:
        // 3 and 7 are stored as 3.0 and 7. A float holds whole numbers exactly up to 16,777,216,
        // so a larger first number may be rounded.
        slot.m_fValue = static_cast<float>(first);
        slot.m_nValue = second;
        slot.m_nValueKind = value_kind::INT_FLOAT_PAIR;
    });
}

// ---- Pages ----

void PostBackColor(const CCommon& model, const HostView* design, const HostView* operate, win::COLORREF color) {
    for (const ComponentRecord& record : model.m_Components) {
        // The test for a missing host view matters when design or operate is null: without it, a
        // record with no host view would match that null.
        if (!CCommon::IsControlAlive(record.m_pControl) || !record.m_pHostView) continue;
        if (record.m_pHostView != design && record.m_pHostView != operate) continue;
        // Posted and not sent, so the page does not wait for its components to repaint.
        win::PostMessage(record.m_pControl->GetSafeHwnd(), win::WM_KYN_SET_BKCOLOR, color, 0);
    }
}

bool RenamePage(CCommon& model, int page, const std::wstring& name, win::HWND view) {
    model.SetModified(1);
    if (page < 0 || static_cast<std::size_t>(page) >= model.m_Pages.size()) return false;
    model.m_Pages[page].m_strName = name;
    // The message carries neither page nor name, so the new name has to be in the record before it
    // is posted.
    win::PostMessage(view, win::WM_APP_PAGE_NAME_CHANGED, 0, 0);
    return true;
}

void WriteOpcDaValue(const CCommon& model, const com::Variant& value, std::uint8_t quality,
                     const std::wstring& servers, const std::wstring& tags, const std::wstring& hosts) {
    if (model.m_pFrame) model.m_pFrame->WriteOpcDaValue(value, quality, servers, tags, hosts);
}

std::vector<int> PagesNamed(const CCommon& model, const std::wstring& name) {
    std::vector<int> pages;
    for (std::size_t i = 0; i < model.m_Pages.size(); ++i) {
        const PageRecord& page = model.m_Pages[i];
        // The frame pointer alone is not enough, because the window may be gone. Names must match
        // exactly; with live pages named A, B and A, asking for A gives 0 and 2.
        if (page.m_pFrame && win::IsWindow(win::HWND::FromI4(page.m_hFrameWnd)) && page.m_strName == name)
            pages.push_back(static_cast<int>(i));
    }
    return pages;
}

}  // namespace view_events
