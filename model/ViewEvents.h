// The bodies of the component events that a page's views answer: the queries, the channel
// server, peer properties, the broadcast, contact values and the model's part of the page
// events. The views' event maps call them with the event's arguments, so they run without a
// window. A window, record or control that is missing changes nothing, and no COM error leaves
// them: a component that refuses a call is passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/DispatchPtr.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"
#include "platform/win/Win.h"

class CCommon;
class HostView;

namespace view_events {

// The table index of the component whose control has the id; any int, checked by the callee.
int IndexOfControlId(win::UINT controlId);

// ---- Queries ----
struct ComponentIdentity {
    com::DispatchPtr object;
    std::wstring caption;
};
// 109: the automation object and caption of the component whose key is the window.
std::optional<ComponentIdentity> QueryComponent(const CCommon& model, win::HWND window);
// 145: none while the program has no main window.
std::optional<std::wstring> QueryProjectPath(const CCommon& model);
// 146: the GUID of the newest record, asked by a component while it is created.
std::optional<std::wstring> QueryNewGuid(const CCommon& model);
// 147: caption and ProgID.
std::optional<std::pair<std::wstring, std::wstring>> QueryNameProgId(const CCommon& model, int key);

// ---- Channel server ----
// 118: the server's channel list to the component whose key is the window.
void RequestChannels(CCommon& model, win::HWND window);
inline constexpr int kSubscribe = 1;
inline constexpr int kUnsubscribe = 0;
// 119: kSubscribe lists the window (again, if it is listed), kUnsubscribe removes every entry of it.
void SubscribeChannels(CCommon& model, int mode, win::HWND window);
// 120: the server's state; none without a server window.
std::optional<std::int32_t> ServerQuery(CCommon& model);
// 121: the channel's current value; kNoAnswer without a server window.
float ServerChannelValue(CCommon& model, int channel);
// 122: the server fills the caller's float buffer (a buffer handle) only while the channel's
// value is at least the threshold.
void ServerReadData(CCommon& model, int channel, int count, double threshold, int mode, std::int32_t buffer);
// 123
void ServerCall(CCommon& model, int value);

// ---- Peers ----
// 125-128: sets the property of the component whose key is the window.
void SetPeerProperty(CCommon& model, win::HWND window, com::DISPID dispid, const com::Variant& value);
// 141-144: the property as the type asks; none when it cannot be read.
std::optional<com::Variant> GetPeerProperty(const CCommon& model, win::HWND window, com::DISPID dispid,
                                            com::VARTYPE type);
// 139: every live component reads its start order again and gets WM_KYN_BROADCAST.
void Broadcast(CCommon& model, int value);

// ---- OPC DA ----
// 130: a value to write to the component's OPC DA item, handed to the main frame (nothing
// without one); the lists are the component's server, tag and host properties.
void WriteOpcDaValue(const CCommon& model, const com::Variant& value, std::uint8_t quality,
                     const std::wstring& servers, const std::wstring& tags, const std::wstring& hosts);

// ---- Contact values (161-164) ----
// The value goes to the contact of the component at the index, and first to the same contact of
// its twin when the component is an operate instance; each changed record is shown again in the
// watch. A component without a control, or a contact number outside 1 to 100, changes nothing.
void SetContactFloat(CCommon& model, int index, int contact, float value);
void SetContactInt(CCommon& model, int index, int contact, int value);
void SetContactString(CCommon& model, int index, int contact, const std::wstring& value);
void SetContactPair(CCommon& model, int index, int contact, int first, int second);

// ---- Pages ----
// 116: the page colour to every live component hosted by one of the page's two views.
void PostBackColor(const CCommon& model, const HostView* design, const HostView* operate, win::COLORREF color);
// 117: the record of the page gets the name and the view is told; false when no such page.
bool RenamePage(CCommon& model, int page, const std::wstring& name, win::HWND view);
// 157: the pages of that name whose frame has a window, which the view brings to the top.
std::vector<int> PagesNamed(const CCommon& model, const std::wstring& name);

}  // namespace view_events
