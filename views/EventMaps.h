// The views' component event maps: every entry covers the controls of the component table (the
// event numbers are the components' own, in model/ComponentDispids.h), with the parameter types
// the layer converts the fired arguments to.
#pragma once

#include <vector>

#include "model/ComponentDispids.h"
#include "model/Records.h"
#include "platform/com/ControlHost.h"

namespace event_map {

inline constexpr win::UINT kFirstComponentId = IDC_KYN_FIRST_COMPONENT;
inline constexpr win::UINT kLastComponentId = 99535;

inline constexpr com::VARTYPE I4 = com::VT_I4;
inline constexpr com::VARTYPE R4 = com::VT_R4;
inline constexpr com::VARTYPE R8 = com::VT_R8;
inline constexpr com::VARTYPE BSTR = com::VT_BSTR;
inline constexpr com::VARTYPE BOOL = com::VT_BOOL;
inline constexpr com::VARTYPE I4_OUT = com::VT_I4 | com::VT_BYREF;
inline constexpr com::VARTYPE I8_OUT = com::VT_I8 | com::VT_BYREF;
inline constexpr com::VARTYPE R4_OUT = com::VT_R4 | com::VT_BYREF;
inline constexpr com::VARTYPE BOOL_OUT = com::VT_BOOL | com::VT_BYREF;
inline constexpr com::VARTYPE BSTR_OUT = com::VT_BSTR | com::VT_BYREF;
inline constexpr com::VARTYPE DISPATCH_OUT = com::VT_DISPATCH | com::VT_BYREF;

using Args = std::vector<com::Variant>;

// An entry for the component id range whose handler answers TRUE.
template <class Handler>
void On(com::EventMap& map, com::DISPID dispid, std::vector<com::VARTYPE> params, Handler handler) {
    map.On(dispid, kFirstComponentId, kLastComponentId, std::move(params), [handler](win::UINT id, Args& args) {
        handler(id, args);
        return true;
    });
}

inline win::HWND WindowOf(const com::Variant& value) { return win::HWND::FromI4(value.ToI4()); }

}  // namespace event_map
