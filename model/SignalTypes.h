// Contact signal types: numbers 1 to 28, odd numbers outputs, each output's input partner the next
// even number. The names, the link rule, the colours and the value texts of the types are
// CCommon's static operations (CCommon.h); this header only names the numbers.
#pragma once

namespace contact_type {
inline constexpr int OUT_SIGNAL = 1;
inline constexpr int IN_SIGNAL = 2;
inline constexpr int OUT_BOOL = 3;
inline constexpr int IN_BOOL = 4;
inline constexpr int OUT_POLYSIGNAL = 5;
inline constexpr int IN_POLYSIGNAL = 6;
inline constexpr int OUT_CONTROLS = 7;
inline constexpr int IN_CONTROLS = 8;
inline constexpr int OUT_POWER = 9;
inline constexpr int IN_POWER = 10;
inline constexpr int OUT_ALL = 11;
inline constexpr int IN_ALL = 12;
inline constexpr int OUT_STRING = 13;
inline constexpr int IN_STRING = 14;
inline constexpr int OUT_PARRAY = 17;
inline constexpr int IN_PARRAY = 18;
inline constexpr int OUT_MANAGE = 19;
inline constexpr int IN_MANAGE = 20;
inline constexpr int OUT_PARRAY_STRING = 21;
inline constexpr int IN_PARRAY_STRING = 22;
inline constexpr int OUT_EXCEL_INTERFACE = 23;
inline constexpr int IN_EXCEL_INTERFACE = 24;
inline constexpr int OUT_DOUBLE = 25;
inline constexpr int IN_DOUBLE = 26;
inline constexpr int LAST = 28;
}  // namespace contact_type

// Edge of the component box a contact sits on.
namespace contact_side {
inline constexpr int LEFT = 1;
inline constexpr int RIGHT = 2;
inline constexpr int TOP = 5;
inline constexpr int BOTTOM = 6;
}  // namespace contact_side

// Kind of the last value a contact received.
namespace value_kind {
inline constexpr int INTEGER = 0;
inline constexpr int FLOAT = 1;
inline constexpr int STRING = 4;
inline constexpr int INT_FLOAT_PAIR = 101;
}  // namespace value_kind

// Link colour of a link with a MANAGE end, whichever end it is.
inline constexpr unsigned kManageLinkColor = 0x098AFF;
// Link colour of a new link and of a type without its own colour.
inline constexpr unsigned kDefaultLinkColor = 0xFF8000;
