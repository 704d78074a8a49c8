/*
 * Checks the registry that maps a class id and a program name to each other and to the factory
 * that creates the object. The tests share a small dispatch class and one registration record,
 * which they copy and alter to provoke refusals. Each test uses a registry of its own, so no
 * registration carries over.
 */
#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/Dispatch.h"
#include "ErrorCode.h"

namespace com {
namespace {

constexpr Guid kLampClsid = Guid::FromString(L"{11111111-2222-4333-8444-555555555555}");
constexpr Guid kOtherClsid = Guid::FromString(L"{11111111-2222-4333-8444-666666666666}");

class Lamp : public DispatchObject {
public:
    // Answers with the dispid it was asked for, so reading property 7 and getting 7 shows that the
    // call reached an object made by the factory.
    Variant Invoke(DISPID dispid, InvokeKind, std::vector<Variant>&) override { return Variant(dispid); }
};

ClassInfo LampClass() {
    return ClassInfo{kLampClsid, L"Test.Lamp.1", L"/opt/scada/lamp.so", L"", [] { return DispatchPtr(MakeDispatch<Lamp>()); }};
}

TEST(ClassRegistry, RegisteredClassIsFoundBothWaysAndCreated) {
    ClassRegistry registry;
    registry.Register(LampClass());
    EXPECT_EQ(registry.CLSIDFromProgID(L"Test.Lamp.1"), kLampClsid);
    EXPECT_EQ(registry.ProgIDFromCLSID(kLampClsid), L"Test.Lamp.1");
    EXPECT_EQ(registry.InprocServer32(kLampClsid), L"/opt/scada/lamp.so");
    const DispatchPtr lamp = registry.CreateInstance(kLampClsid);
    EXPECT_EQ(GetProperty(lamp, 7), Variant(7));
}

TEST(ClassRegistry, UnknownNamesAndClassesAreRefused) {
    ClassRegistry registry;
    registry.Register(LampClass());
    EXPECT_EQ(CodeOf([&] { registry.CLSIDFromProgID(L"Test.Lamp.2"); }), CO_E_CLASSSTRING);
    // Names are compared with their case, so a lower-case spelling counts as unknown.
    EXPECT_EQ(CodeOf([&] { registry.CLSIDFromProgID(L"test.lamp.1"); }), CO_E_CLASSSTRING);
    EXPECT_EQ(CodeOf([&] { registry.ProgIDFromCLSID(kOtherClsid); }), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CodeOf([&] { registry.CreateInstance(kOtherClsid); }), REGDB_E_CLASSNOTREG);
    // A missing server path is answered with an empty result, unlike the lookups above, which
    // throw.
    EXPECT_FALSE(registry.InprocServer32(kOtherClsid));
    EXPECT_FALSE(registry.IsRegistered(kOtherClsid));
}

TEST(ClassRegistry, ConflictingRegistrationLeavesTheRegistryAsItWas) {
    ClassRegistry registry;
    registry.Register(LampClass());
    // Each of the three records breaks one rule: the first reuses the class id under a free name,
    // the second reuses the name under a free id, and the third is free in both but has no
    // factory.
    ClassInfo sameId = LampClass();
    sameId.progId = L"Test.Other.1";
    ClassInfo sameName = LampClass();
    sameName.clsid = kOtherClsid;
    ClassInfo noFactory = LampClass();
    noFactory.clsid = kOtherClsid;
    noFactory.progId = L"Test.Other.1";
    noFactory.factory = nullptr;

    for (ClassInfo* info : {&sameId, &sameName, &noFactory}) {
        EXPECT_EQ(CodeOf([&] { registry.Register(*info); }), E_INVALIDARG);
    }
    // Neither the id nor the name of a refused record may remain, or half a registration would
    // block a later valid one.
    EXPECT_FALSE(registry.IsRegistered(kOtherClsid));
    EXPECT_EQ(CodeOf([&] { registry.CLSIDFromProgID(L"Test.Other.1"); }), CO_E_CLASSSTRING);
    EXPECT_EQ(registry.ProgIDFromCLSID(kLampClsid), L"Test.Lamp.1");
}

TEST(ClassRegistry, UnregisterForgetsBothNames) {
    ClassRegistry registry;
    registry.Register(LampClass());
    EXPECT_TRUE(registry.Unregister(kLampClsid));
    // A second removal finds nothing and says so by its result, not by an error.
    EXPECT_FALSE(registry.Unregister(kLampClsid));
    EXPECT_EQ(CodeOf([&] { registry.CLSIDFromProgID(L"Test.Lamp.1"); }), CO_E_CLASSSTRING);
    registry.Register(LampClass());   // the names are free again
}

// A factory can fail by throwing a foreign exception or by returning a null object. Callers see
// E_FAIL for both, so they need to handle just the layer's own error and never receive a null
// object as a success.
TEST(ClassRegistry, FactoryFailuresComeOutAsTheLayersError) {
    ClassRegistry registry;
    ClassInfo throwing = LampClass();
    throwing.factory = []() -> DispatchPtr { throw std::runtime_error("no memory for the lamp"); };
    registry.Register(throwing);
    ClassInfo empty{kOtherClsid, L"Test.Empty.1", L"", L"", [] { return DispatchPtr(); }};
    registry.Register(empty);

    EXPECT_EQ(CodeOf([&] { registry.CreateInstance(kLampClsid); }), E_FAIL);
    EXPECT_EQ(CodeOf([&] { registry.CreateInstance(kOtherClsid); }), E_FAIL);
}

}  // namespace
}  // namespace com
