// Implementation detail of the tree-list control: the hover tip window "tooltips_class32" on the
// handle layer, as much of it as the tree-list uses.
//
// A top-level handle owned by the control (its GWLP_USERDATA holds the owner). TTM_TRACKPOSITION
// places it in screen coordinates; TTM_TRACKACTIVATE shows it, asking the owner for its text with
// TTN_GETDISPINFOW (the answer is the text pointer), or hides it. While a wx application runs the
// shown tip is a borderless popup with the text; mouse input on it goes to the owner, in the
// owner's client coordinates, so that clicks on the tip act on the item below it.
#pragma once

#include "platform/win/Win.h"

#include <string>

namespace treelist {

inline const std::wstring kTipClassName = L"tooltips_class32";

// Registers the class unless one of this name exists already.
void RegisterTipClass();

}  // namespace treelist
