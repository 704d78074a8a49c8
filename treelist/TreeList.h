// The tree-list window class "TreeList": a tree view whose rows carry up to 32 columns under a
// header. It is driven by the messages of TreeListMessages.h and reports to its parent with
// WM_NOTIFY. Register the class once, then create it as a child with CreateWindowEx.
#pragma once

#include "treelist/TreeListMessages.h"

#include <string>

class wxDC;

namespace treelist {

inline const std::wstring kTreeListClassName = L"TreeList";

// Registers the class once per process; later calls return TRUE at once.
BOOL RegisterTreeListClass();
LRESULT TreeListWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Paints the control's client area (update null: all of it) into dc, as WM_PAINT does.
void TreeListPaint(HWND hwnd, wxDC& dc, const win::RECT* update);

}  // namespace treelist
