// The design view's event map: the range of control ids it covers (the event numbers are the
// components' own, in model/ComponentDispids.h).
#pragma once

#include "model/ComponentDispids.h"
#include "model/Records.h"
#include "platform/win/Win.h"

namespace design_event {

using namespace dispid;

inline constexpr win::UINT kFirstComponentId = IDC_KYN_FIRST_COMPONENT;
inline constexpr win::UINT kLastComponentId = 99535;

}  // namespace design_event
