// Command, control and mode constants of the page views and frames.
#pragma once

#include "platform/win/Messages.h"

// Switch the page between its two views.
inline constexpr win::UINT ID_SWITCH_INTERFACE = 32772;
// Zoom the design view to show all its components.
inline constexpr win::UINT ID_ZOOM_TO_FIT = 32847;

// Child ids of a page's views: the shown one is the frame's first pane, the hidden one another,
// so that the layout never sizes the hidden view.
inline constexpr win::UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr win::UINT kHiddenViewId = 0xE901;

// The operate view is made with a border.
inline constexpr win::DWORD kOperateViewStyle = win::WS_BORDER;

// The page's mode texts.
inline constexpr wchar_t kModeDesign[] = L"design";
inline constexpr wchar_t kModeOperate[] = L"operate";

// The library pane's mode in which a dragged entry is placed on a view.
inline constexpr wchar_t kComponentsViewMode[] = L"VI_COMPONENTS";

// Extent of the operate page and its grid, and its scroll steps, in page units.
inline constexpr int kOperatePageExtent = 6500;
inline constexpr int kOperateLineStep = 5;
