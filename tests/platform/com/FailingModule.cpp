// A module whose registration fails half-way: none of its classes may stay registered.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "TestModuleIds.h"

extern "C" void QuorvelRegisterClasses(com::ModuleRegistrar& registrar) {
    registrar.RegisterClass(com::test::kBrokenClsid, com::test::kBrokenProgId, [] { return com::DispatchPtr(); });
    throw com::ComError(com::E_FAIL, L"second class cannot be described");
}
