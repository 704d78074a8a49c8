// Implementation detail of the tree-list control: the in-place editor windows "EDIT" and
// "COMBOBOX" on the handle layer, as much of them as the tree-list uses.
//
// Each keeps its text in the handle, its selection, and for a combo box its list, current entry
// and drop-down state, so that it answers the EM_ and CB_ messages headless. Under a wx-bound
// control it holds a wxTextCtrl, wxComboBox or wxChoice that shows and edits the same state and
// reports to the control with WM_COMMAND (EN_CHANGE, CBN_SELCHANGE, CBN_EDITCHANGE, the
// kill-focus codes) and with WM_KEYDOWN for the keys the tree-list's subclass acts on.
#pragma once

#include "platform/win/Win.h"

#include <string>

namespace treelist {

inline const std::wstring kEditClassName = L"EDIT";
inline const std::wstring kComboClassName = L"COMBOBOX";

// Registers both classes unless classes of these names exist already.
void RegisterEditorClasses();

}  // namespace treelist
