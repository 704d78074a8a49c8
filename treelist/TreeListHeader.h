// Implementation detail of the tree-list control: the column header "SysHeader32" on the handle
// layer, as much of it as the tree-list uses.
//
// It keeps items (width, text, format, image) and their display order, answers the HDM_ messages
// the tree-list sends, echoes width changes to its parent with HDN_ITEMCHANGINGW/HDN_ITEMCHANGEDW,
// and, when it has a wx peer, paints its items and reports clicks, divider drags and double clicks
// with HDN_ notifications.
#pragma once

#include "platform/win/Win.h"

#include <string>

namespace treelist {

inline const std::wstring kHeaderClassName = L"SysHeader32";

// Registers the header class unless one is registered already.
void RegisterHeaderClass();

}  // namespace treelist
