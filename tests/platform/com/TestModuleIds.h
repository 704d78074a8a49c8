// Class ids of the test modules, shared by the modules and the tests that load them.
#pragma once

#include "platform/com/TypeInfo.h"
#include "platform/com/Guid.h"

namespace com::test {

inline constexpr Guid kGaugeClsid = Guid::FromString(L"{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}");
inline constexpr wchar_t kGaugeProgId[] = L"Test.Gauge.1";
inline constexpr Guid kBrokenClsid = Guid::FromString(L"{0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9}");
inline constexpr wchar_t kBrokenProgId[] = L"Test.Broken.1";

inline constexpr DISPID kWidth = 206;
inline constexpr DISPID kCaption = 210;
inline constexpr DISPID kVisible = 230;
inline constexpr DISPID kBackColor = 20;
inline constexpr DISPID kRelay = 246;
inline constexpr DISPID kReadValue = 30;
inline constexpr DISPID kPaints = 31;
inline constexpr DISPID kRegisterContactEvent = 149;

}  // namespace com::test
