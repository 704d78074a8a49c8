// The numbers private to the component library. The interface numbers it shares with the
// program (DISPIDs and events) are those of model/ComponentDispids.h.
#pragma once

#include "platform/com/TypeInfo.h"

namespace components {

// The own properties of each kind are numbered from here, clear of the numbers the program
// calls on some kinds.
inline constexpr com::DISPID kFirstOwnProperty = 20;

}  // namespace components
