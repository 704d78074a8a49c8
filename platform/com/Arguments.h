// Implementation detail of the COM layer: checking and converting call and event arguments
// against declared VARTYPEs, shared by MemberTable and EventMap.
#pragma once

#include <vector>

#include "platform/com/TypeInfo.h"

namespace com::detail {

// ComError(DISP_E_BADPARAMCOUNT) for another count. By-value arguments are converted to their
// declared types; a by-reference one must be a reference of the declared type (VT_VARIANT takes
// anything), since converting it would cut it off from the caller's storage.
void CoerceArguments(std::vector<Variant>& args, const std::vector<VARTYPE>& declared, DISPID dispid);

}  // namespace com::detail
