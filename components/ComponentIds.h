// The numbers of the component library beyond the common interface (model/ComponentDispids.h):
// the events a component fires to its view and the DISPIDs private to one component kind.
#pragma once

#include "platform/com/TypeInfo.h"

namespace components {

using com::DISPID;

// Events.
inline constexpr DISPID EVENT_KYN_REGISTER_CONTACT = 149;
inline constexpr DISPID EVENT_KYN_RELAY_TO_PEER = 151;

// Edges of the component box a contact sits on.
inline constexpr int kSideLeft = 1;
inline constexpr int kSideRight = 2;

// Value kinds a contact declares.
inline constexpr int kValueFloat = 1;

// Data delivery: OPC DA input and OPC UA node.
inline constexpr DISPID DISPID_KYN_OPC_VALUE = 15;
inline constexpr DISPID DISPID_KYN_DATA = 4;
inline constexpr DISPID DISPID_KYN_UA_HOST = 1;
inline constexpr DISPID DISPID_KYN_UA_PORT = 2;
inline constexpr DISPID DISPID_KYN_UA_NODE = 3;
// The external connector's direction flag.
inline constexpr DISPID DISPID_KYN_CONNECT_DIRECTION = 2;

// Private properties of the other kinds, numbered from here.
inline constexpr DISPID kFirstOwnProperty = 20;

}  // namespace components
