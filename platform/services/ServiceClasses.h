// The interface of the hidden service controls, the one both sides include: the program's
// wrappers (model/ServiceControls.h) call these class ids, methods and parameter numbers, the
// stand-ins in this folder answer them and fire these events. Nothing else defines them.
//
// The two unit kinds number their methods differently: DISPID_KYN_UNIT_* belong to the first
// kind (CDUnit: filter, formula, vibrometer, spectrum), DISPID_KYN_UNITCLN_* to the client kind
// (CDUnitCln: voltmeters, wattmeter, synchronisation). Every method answers I4 unless noted.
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

// Channel server methods; the channel argument is an I4 index.
inline constexpr DISPID DISPID_KYN_SRV_OPEN = 2;             // ()
inline constexpr DISPID DISPID_KYN_SRV_CLOSE = 3;            // ()
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_FLOAT1 = 4;   // (channel) -> R4 sampling frequency
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_COUNT = 7;    // ()
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_NAME = 9;     // (channel) -> BSTR
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_TEXT = 10;    // (channel) -> BSTR
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_FLOAT2 = 13;  // (channel) -> R4 measuring range
inline constexpr DISPID DISPID_KYN_SRV_GROUP1 = 24;          // (channel) group key
inline constexpr DISPID DISPID_KYN_SRV_GROUP2 = 25;          // (channel) group key
inline constexpr DISPID DISPID_KYN_SRV_WATCHDOG = 27;        // (I4)
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_VALUE = 32;   // (channel) -> R8
inline constexpr DISPID DISPID_KYN_SRV_READ_BLOCK = 33;      // (channel, I4 count, R8, I4, I4 buffer handle of floats)
inline constexpr DISPID DISPID_KYN_SRV_COMPONENT_STATE = 51; // ()
inline constexpr DISPID DISPID_KYN_SRV_INSTANCE_NUMBER = 55; // ()
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_ID = 63;      // (channel, I4 ref id)
inline constexpr DISPID DISPID_KYN_SRV_INPUT_NAME = 83;      // (channel) -> BSTR for the properties pane
inline constexpr DISPID DISPID_KYN_SRV_CHANNEL_INT = 95;     // (channel)

// Channel server events; the program restarts its channel refresh on each.
inline constexpr DISPID EVENT_KYN_SRV_OPENED = 1;             // I4 channel count
inline constexpr DISPID EVENT_KYN_SRV_CLOSED = 2;             // I4 instance number
inline constexpr DISPID EVENT_KYN_SRV_CHANNELS_CHANGED = 3;   // I4 channel count
inline constexpr DISPID EVENT_KYN_SRV_FREQUENCY_CHANGED = 4;  // R4 sampling frequency of channel 0

// Watchdog answers: a failed acquisition closes the program.
inline constexpr std::int32_t kWatchdogHealthy = 0;
inline constexpr std::int32_t kWatchdogFailed = -1;

// Units of the first kind.
inline constexpr DISPID DISPID_KYN_UNIT_RESET = 1;           // ()
inline constexpr DISPID DISPID_KYN_UNIT_READ_DATA = 5;       // (I4 ref, I4 buffer handle of floats, I4 ref)
inline constexpr DISPID DISPID_KYN_UNIT_CONFIG = 7;          // (BSTR configuration name)
inline constexpr DISPID DISPID_KYN_UNIT_SET_PARAM = 8;       // (I4 number, R8 value)
inline constexpr DISPID DISPID_KYN_UNIT_SERVICE_MODE = 12;   // (I2 flag)
inline constexpr DISPID DISPID_KYN_UNIT_SET_NAMED = 28;      // (I4 number, BSTR text, R8 value)

// Units of the client kind.
inline constexpr DISPID DISPID_KYN_UNITCLN_CONFIG = 1;       // (BSTR configuration name)
inline constexpr DISPID DISPID_KYN_UNITCLN_RESET = 2;        // ()
inline constexpr DISPID DISPID_KYN_UNITCLN_SERVICE_MODE = 3; // (I2 flag)
inline constexpr DISPID DISPID_KYN_UNITCLN_READ_DATA = 5;    // (I4 buffer handle of an ExchangeBuffer)
inline constexpr DISPID DISPID_KYN_UNITCLN_SET_TEXT = 6;     // (I4 number, BSTR text)
inline constexpr DISPID DISPID_KYN_UNITCLN_SET_PARAM = 7;    // (I4 number, I4 value)
inline constexpr DISPID DISPID_KYN_UNITCLN_RECORD_SIZE = 11; // (UI4 ref): the size of one data record

// Events of both unit kinds.
inline constexpr DISPID EVENT_KYN_UNIT_DATA_READY = 1;       // I4 entry index
inline constexpr DISPID EVENT_KYN_UNIT_CONNECTION_LOST = 2;  // I4 0

// Parameter numbers that address the entries of a unit rather than one entry's value.
inline constexpr std::int32_t kParamEntryCount = -1;
inline constexpr std::int32_t kParamSelectEntry = -2;

// Log control.
inline constexpr DISPID DISPID_KYN_LOG_WRITE = 1;            // (I4 level, I4 event code, BSTR text), no result

// Path service, and the folder names it answers.
inline constexpr DISPID DISPID_KYN_PATH_SAVE_AS = 5;         // (BSTR ref folder, BSTR ref file name, BSTR ref) -> BSTR
inline constexpr DISPID DISPID_KYN_PATH_DIRECTORY = 6;       // (BSTR ref name) -> BSTR directory
inline constexpr wchar_t kDirScada[] = L"DirScada";
inline constexpr wchar_t kInstallLocation[] = L"InstallLocation";
inline constexpr wchar_t kDirConfig[] = L"DirConfig";

}  // namespace services
