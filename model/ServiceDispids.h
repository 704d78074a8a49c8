// DISPIDs of the hidden service controls, one namespace per wrapper: the two unit kinds number
// their methods differently.
#pragma once

#include "platform/com/TypeInfo.h"

// The channel server (CDSRV).
namespace srv_dispid {
using com::DISPID;
inline constexpr DISPID OPEN = 2;
inline constexpr DISPID CLOSE = 3;
inline constexpr DISPID CHANNEL_FLOAT1 = 4;
inline constexpr DISPID CHANNEL_COUNT = 7;
inline constexpr DISPID CHANNEL_NAME = 9;
inline constexpr DISPID CHANNEL_TEXT = 10;
inline constexpr DISPID CHANNEL_FLOAT2 = 13;
inline constexpr DISPID GROUP_KEY1 = 24;
inline constexpr DISPID GROUP_KEY2 = 25;
inline constexpr DISPID WATCHDOG = 27;
inline constexpr DISPID CHANNEL_VALUE = 32;
inline constexpr DISPID READ_BLOCK = 33;
inline constexpr DISPID COMPONENT_STATE = 51;
inline constexpr DISPID INSTANCE_NUMBER = 55;
inline constexpr DISPID CHANNEL_ID = 63;
inline constexpr DISPID PROPERTIES_TEXT = 83;
inline constexpr DISPID CHANNEL_INT = 95;
}  // namespace srv_dispid

// The units of CDUnit.
namespace unit_dispid {
using com::DISPID;
inline constexpr DISPID RESET = 1;
inline constexpr DISPID READ_DATA = 5;
inline constexpr DISPID DISPID_KYN_UNIT_CONFIG = 7;
inline constexpr DISPID DISPID_KYN_UNIT_SET_PARAM = 8;
inline constexpr DISPID DISPID_KYN_UNIT_SERVICE_MODE = 12;
inline constexpr DISPID DISPID_KYN_UNIT_SET_NAMED = 28;
}  // namespace unit_dispid

// The units of CDUnitCln.
namespace unitcln_dispid {
using com::DISPID;
inline constexpr DISPID CONFIG = 1;
inline constexpr DISPID RESET = 2;
inline constexpr DISPID SERVICE_MODE = 3;
inline constexpr DISPID READ_DATA = 5;
inline constexpr DISPID SET_TEXT = 6;
inline constexpr DISPID SET_PARAM = 7;
inline constexpr DISPID READ_RECORD = 11;
}  // namespace unitcln_dispid

// The log control (CDWindowslog).
namespace log_dispid {
inline constexpr com::DISPID WRITE = 1;
}

// The path service (CDKynPath).
namespace path_dispid {
using com::DISPID;
inline constexpr DISPID SAVE_AS = 5;
inline constexpr DISPID DIRECTORY = 6;
}  // namespace path_dispid

// Events of the units.
namespace unit_event {
inline constexpr com::DISPID DATA_READY = 1;
inline constexpr com::DISPID CONNECTION_LOST = 2;
}  // namespace unit_event
