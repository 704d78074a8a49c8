// DISPIDs of the component dispatch interface, and the events a component fires to its view:
// the numbers the program and the component library share. 101 and above are common to every
// component; those below 101 are private to one kind, so one number may mean different things
// on different kinds and carries no fixed type.
#pragma once

#include "platform/com/TypeInfo.h"

namespace dispid {

using com::DISPID;

inline constexpr DISPID DISPID_KYN_WIDTH = 206;
inline constexpr DISPID DISPID_KYN_HEIGHT = 207;
inline constexpr DISPID DISPID_KYN_LEFT = 208;
inline constexpr DISPID DISPID_KYN_TOP = 209;
inline constexpr DISPID DISPID_KYN_CAPTION = 210;
inline constexpr DISPID DISPID_KYN_KEY = 211;
inline constexpr DISPID DISPID_KYN_TWIN = 212;
inline constexpr DISPID DISPID_KYN_LINK = 228;
inline constexpr DISPID DISPID_KYN_VISIBLE_AT_RUNTIME = 230;
inline constexpr DISPID DISPID_KYN_HELP_STRING = 231;
inline constexpr DISPID DISPID_KYN_START_ORDER = 232;
inline constexpr DISPID DISPID_KYN_DISPATCH = 233;
inline constexpr DISPID DISPID_KYN_SAVED_WIDTH = 236;
inline constexpr DISPID DISPID_KYN_SAVED_HEIGHT = 237;
inline constexpr DISPID DISPID_KYN_SAVED_LEFT = 238;
inline constexpr DISPID DISPID_KYN_SAVED_TOP = 239;
inline constexpr DISPID DISPID_KYN_ADD_CHANNEL = 240;
inline constexpr DISPID DISPID_KYN_CHANNELS_BEGIN = 241;
inline constexpr DISPID DISPID_KYN_CHANNELS_END = 242;
inline constexpr DISPID DISPID_KYN_CHANNEL_GROUP = 245;
inline constexpr DISPID DISPID_KYN_RELAY_VALUE = 246;
inline constexpr DISPID DISPID_KYN_START_PHASE_CALL = 250;
inline constexpr DISPID DISPID_KYN_START_PHASE = 252;

// Events fired by components to their page's views. One name of the components' own covers
// several numbers (peer property set and get, contact values, the ignored events); each number
// has its own name here.
inline constexpr DISPID EVENT_KYN_QUERY_OPERATE = 103;
inline constexpr DISPID EVENT_KYN_SHOW_PROPERTIES = 104;
inline constexpr DISPID EVENT_KYN_BEGIN_LINK = 107;
inline constexpr DISPID EVENT_KYN_GRAB = 108;
inline constexpr DISPID EVENT_KYN_QUERY_COMPONENT = 109;
inline constexpr DISPID EVENT_KYN_QUERY_STATE = 111;
inline constexpr DISPID EVENT_KYN_SHOW_GRID = 114;
inline constexpr DISPID EVENT_KYN_SET_GRID_COLOR = 115;
inline constexpr DISPID EVENT_KYN_SET_BACK_COLOR = 116;
inline constexpr DISPID EVENT_KYN_SET_PAGE_NAME = 117;
inline constexpr DISPID EVENT_KYN_REQUEST_CHANNELS = 118;
inline constexpr DISPID EVENT_KYN_SUBSCRIBE_CHANNELS = 119;
inline constexpr DISPID EVENT_KYN_SRV_QUERY = 120;
inline constexpr DISPID EVENT_KYN_SRV_CHANNEL_VALUE = 121;
inline constexpr DISPID EVENT_KYN_SRV_READ_DATA = 122;
inline constexpr DISPID EVENT_KYN_SRV_CALL = 123;
inline constexpr DISPID EVENT_KYN_SET_PEER_BOOL = 125;
inline constexpr DISPID EVENT_KYN_SET_PEER_LONG = 126;
inline constexpr DISPID EVENT_KYN_SET_PEER_FLOAT = 127;
inline constexpr DISPID EVENT_KYN_SET_PEER_STRING = 128;
inline constexpr DISPID EVENT_KYN_OPC_WRITE = 130;
inline constexpr DISPID EVENT_KYN_BROADCAST = 139;
inline constexpr DISPID EVENT_KYN_ALLOC_BUFFER = 140;
inline constexpr DISPID EVENT_KYN_GET_PEER_BOOL = 141;
inline constexpr DISPID EVENT_KYN_GET_PEER_LONG = 142;
inline constexpr DISPID EVENT_KYN_GET_PEER_FLOAT = 143;
inline constexpr DISPID EVENT_KYN_GET_PEER_STRING = 144;
inline constexpr DISPID EVENT_KYN_QUERY_PROJECT_PATH = 145;
inline constexpr DISPID EVENT_KYN_QUERY_NEW_GUID = 146;
inline constexpr DISPID EVENT_KYN_QUERY_NAME_PROGID = 147;
inline constexpr DISPID EVENT_KYN_ALLOC_STRINGS = 148;
inline constexpr DISPID EVENT_KYN_REGISTER_CONTACT = 149;
inline constexpr DISPID EVENT_KYN_RELAY_TO_PEER = 151;
inline constexpr DISPID EVENT_KYN_IGNORED_FIRST = 152;
inline constexpr DISPID EVENT_KYN_IGNORED_SECOND = 153;
inline constexpr DISPID EVENT_KYN_IGNORED_TEXT = 154;
inline constexpr DISPID EVENT_KYN_IGNORED_TRIPLE = 156;
inline constexpr DISPID EVENT_KYN_SHOW_PAGE = 157;
inline constexpr DISPID EVENT_KYN_ALLOC_INT64 = 158;
inline constexpr DISPID EVENT_KYN_QUERY_VIEW_POINT = 159;
inline constexpr DISPID EVENT_KYN_SET_CONTACT_FLOAT = 161;
inline constexpr DISPID EVENT_KYN_SET_CONTACT_INT = 162;
inline constexpr DISPID EVENT_KYN_SET_CONTACT_STRING = 163;
inline constexpr DISPID EVENT_KYN_SET_CONTACT_PAIR = 164;
inline constexpr DISPID EVENT_KYN_QUERY_VIEW_VALUES = 178;
// A component asks for a value to be written to its OPC UA node.
inline constexpr DISPID EVENT_KYN_OPC_UA_WRITE = 179;

// Private to Script and Assistant components, and to the external connector: register a peer.
inline constexpr DISPID DISPID_KYN_SCRIPT_REGISTER = 1;
// Private to the external connector: true on the sending side; the value handed across.
inline constexpr DISPID DISPID_KYN_CONNECT_DIRECTION = 2;
inline constexpr DISPID DISPID_KYN_CONNECT_VALUE = 3;
// Private to the OPC input component.
inline constexpr DISPID DISPID_KYN_OPC_TAG = 9;
inline constexpr DISPID DISPID_KYN_OPC_SERVER = 10;
inline constexpr DISPID DISPID_KYN_OPC_HOST = 12;
inline constexpr DISPID DISPID_KYN_OPC_VALUE = 15;
inline constexpr DISPID DISPID_KYN_OPC_ALWAYS_WRITE = 16;
// Private to the OPC UA node component.
inline constexpr DISPID DISPID_KYN_UA_HOST = 1;
inline constexpr DISPID DISPID_KYN_UA_PORT = 2;
inline constexpr DISPID DISPID_KYN_UA_NODE = 3;
inline constexpr DISPID DISPID_KYN_DATA = 4;

}  // namespace dispid
