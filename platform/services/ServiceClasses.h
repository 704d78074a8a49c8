// The class ids, ProgIDs, method numbers and events of the hidden service controls: the channel
// server, the two unit kinds, the log and the path service. This is the interface both sides
// share: the program's wrappers call these numbers, the stand-ins in this folder answer them.
// The two unit kinds number their methods differently, so each has its own namespace.
#pragma once

#include <cstdint>

#include "platform/com/Guid.h"
#include "platform/com/TypeInfo.h"

namespace services {

using com::DISPID;
using com::Guid;

inline constexpr Guid kChannelServerClsid = Guid::FromString(L"{3FE74C65-F03F-453B-9EE4-143994792CEF}");
inline constexpr Guid kUnitClsid = Guid::FromString(L"{46F1323A-60E4-4FBF-ACEC-377760BEB099}");
inline constexpr Guid kUnitClnClsid = Guid::FromString(L"{672C9347-3847-42A1-B1E6-219CF5271D91}");
inline constexpr Guid kLogClsid = Guid::FromString(L"{DD28FD43-B578-4227-BF1B-E89E0211A502}");
inline constexpr Guid kPathServiceClsid = Guid::FromString(L"{57C8A146-581F-4A0D-A74A-33FF266E68B3}");

inline constexpr wchar_t kChannelServerProgId[] = L"KYN.SRV.1";
inline constexpr wchar_t kUnitProgId[] = L"KYN.Unit.1";
inline constexpr wchar_t kUnitClnProgId[] = L"KYN.UnitCln.1";
inline constexpr wchar_t kLogProgId[] = L"KYN.WindowsLog.1";
inline constexpr wchar_t kPathServiceProgId[] = L"KYN.KynPath.1";

// Channel server methods.
namespace srv {
inline constexpr DISPID OPEN = 2;
inline constexpr DISPID CLOSE = 3;
inline constexpr DISPID CHANNEL_FLOAT1 = 4;     // sampling frequency
inline constexpr DISPID CHANNEL_COUNT = 7;
inline constexpr DISPID CHANNEL_NAME = 9;
inline constexpr DISPID CHANNEL_TEXT = 10;
inline constexpr DISPID CHANNEL_FLOAT2 = 13;    // measuring range
inline constexpr DISPID GROUP_KEY1 = 24;
inline constexpr DISPID GROUP_KEY2 = 25;
inline constexpr DISPID WATCHDOG = 27;
inline constexpr DISPID CHANNEL_VALUE = 32;
inline constexpr DISPID READ_BLOCK = 33;
inline constexpr DISPID COMPONENT_STATE = 51;
inline constexpr DISPID INSTANCE_NUMBER = 55;
inline constexpr DISPID CHANNEL_ID = 63;
inline constexpr DISPID INPUT_NAME = 83;
inline constexpr DISPID CHANNEL_INT = 95;

// Events; the program restarts its channel refresh on each.
inline constexpr DISPID EVENT_OPENED = 1;            // I4 channel count
inline constexpr DISPID EVENT_CLOSED = 2;            // I4 instance number
inline constexpr DISPID EVENT_CHANNELS_CHANGED = 3;  // I4 channel count
inline constexpr DISPID EVENT_FREQUENCY_CHANGED = 4; // R4 sampling frequency of channel 0

inline constexpr std::int32_t WATCHDOG_HEALTHY = 0;
inline constexpr std::int32_t WATCHDOG_FAILED = -1;
}  // namespace srv

// Units of the first kind (filter, formula, vibrometer, spectrum).
namespace unit {
inline constexpr DISPID RESET = 1;
inline constexpr DISPID READ_DATA = 5;          // (I4 ref, I4 buffer handle of floats, I4 ref)
inline constexpr DISPID CONFIG = 7;             // BSTR configuration name
inline constexpr DISPID SET_PARAM = 8;          // (I4 number, R8 value)
inline constexpr DISPID SERVICE_MODE = 12;      // I2 flag
inline constexpr DISPID SET_NAMED = 28;         // (I4 number, BSTR text, R8 value)
}  // namespace unit

// Units of the client kind (voltmeters, wattmeter, synchronisation).
namespace unitcln {
inline constexpr DISPID CONFIG = 1;             // BSTR configuration name
inline constexpr DISPID RESET = 2;
inline constexpr DISPID SERVICE_MODE = 3;       // I2 flag
inline constexpr DISPID READ_DATA = 5;          // I4 buffer handle of a UnitExchangeRecord
inline constexpr DISPID SET_TEXT = 6;           // (I4 number, BSTR text)
inline constexpr DISPID SET_PARAM = 7;          // (I4 number, I4 value)
inline constexpr DISPID RECORD_SIZE = 11;       // UI4 ref: the size of one data record
}  // namespace unitcln

// Events of both unit kinds.
namespace unit_event {
inline constexpr DISPID DATA_READY = 1;         // I4 entry index
inline constexpr DISPID CONNECTION_LOST = 2;    // I4 0
}  // namespace unit_event

// Parameter numbers that address the entries of a unit rather than one entry's value.
inline constexpr std::int32_t kParamEntryCount = -1;
inline constexpr std::int32_t kParamSelectEntry = -2;

namespace log {
inline constexpr DISPID WRITE = 1;              // (I4 level, I4 event code, BSTR text)
}

namespace path {
inline constexpr DISPID SAVE_AS_NAME = 5;       // (BSTR ref folder, BSTR ref file name, BSTR ref) -> BSTR
inline constexpr DISPID DIRECTORY = 6;          // (BSTR ref name) -> BSTR directory
inline constexpr wchar_t kDirScada[] = L"DirScada";
inline constexpr wchar_t kInstallLocation[] = L"InstallLocation";
inline constexpr wchar_t kDirConfig[] = L"DirConfig";
}  // namespace path

}  // namespace services
