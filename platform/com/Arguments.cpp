/*
 * Holds an argument list to its declared VARTYPEs, comparing the count first and then converting
 * the arguments in place, one by one.
 */
#include "platform/com/Arguments.h"

#include <string>

namespace com::detail {
namespace {

std::wstring Describe(DISPID dispid) { return L"DISPID " + std::to_wstring(dispid); }

void CoerceArgument(Variant& arg, VARTYPE declared, DISPID dispid) {
    if (declared == VT_VARIANT) return;
    if (declared & VT_BYREF) {
        if (arg.Type() != declared) {
            throw ComError(DISP_E_TYPEMISMATCH, Describe(dispid) + L": argument must be a reference of VARTYPE " +
                                                    std::to_wstring(declared & VT_TYPEMASK));
        }
        // An exact match leaves the reference untouched, so what the callee stores still reaches
        // the caller.
        return;
    }
    arg = arg.ChangeType(declared);
}

}  // namespace

void CoerceArguments(std::vector<Variant>& args, const std::vector<VARTYPE>& declared, DISPID dispid) {
    if (args.size() != declared.size()) {
        throw ComError(DISP_E_BADPARAMCOUNT, Describe(dispid) + L" takes " + std::to_wstring(declared.size()) +
                                                 L" arguments, not " + std::to_wstring(args.size()));
    }
    // A throw at a later argument leaves the earlier ones already converted.
    for (std::size_t i = 0; i < args.size(); ++i) CoerceArgument(args[i], declared[i], dispid);
}

}  // namespace com::detail
