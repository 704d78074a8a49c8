// "GroupBox", the ProgID under which a group comment is stored, as a class of the class registry
// with a fixed class id, so that a saved group comment keeps its whole element and loads again.
// The class makes no object: a group comment is drawn by its view and has no control.
#pragma once

#include "platform/com/Guid.h"

inline constexpr com::Guid kGroupBoxClsid = com::Guid::FromString(L"{DF5C77A4-9902-4941-B3AA-FA399A545668}");

// Registers the class once; later calls change nothing.
void RegisterGroupBoxClass();
