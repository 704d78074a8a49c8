// Implementation detail of the schematic renderer: the palette, the display lists and the fixed
// sizes and depths its two source files share.
#pragma once

#include <cstddef>

#include "platform/win/Win.h"

namespace schematic_drawing {

struct Rgba {
    float r, g, b, a;
};

inline constexpr Rgba kBodyFill{0.90f, 0.90f, 0.90f, 0.80f};
inline constexpr Rgba kBodyFillDebug{0.99f, 0.60f, 0.60f, 0.99f};
inline constexpr Rgba kBodyFrame{0.14f, 0.14f, 0.14f, 0.80f};
inline constexpr Rgba kLabelFaint{0.40f, 0.40f, 0.40f, 0.50f};
inline constexpr Rgba kDivider{0.50f, 0.50f, 0.50f, 0.80f};
inline constexpr Rgba kSelected{1.00f, 0.20f, 0.20f, 0.80f};
inline constexpr Rgba kSelectedFirst{1.00f, 0.40f, 0.00f, 0.80f};
inline constexpr Rgba kSheetBorder{0.60f, 0.60f, 0.60f, 0.80f};
inline constexpr Rgba kGridMajor{0.60f, 0.60f, 0.60f, 0.60f};
inline constexpr Rgba kGridMinor{0.60f, 0.60f, 0.60f, 0.40f};
inline constexpr Rgba kSmallText{0.13f, 0.13f, 0.13f, 0.80f};
inline constexpr Rgba kCaption{0.00f, 0.00f, 0.00f, 0.90f};
inline constexpr Rgba kCaptionFaint{0.40f, 0.40f, 0.40f, 0.50f};
inline constexpr Rgba kLabelText{0.98f, 0.98f, 0.98f, 1.00f};
inline constexpr Rgba kBandColour{0, 0, 0, 0.5f};
inline constexpr Rgba kCornerGrip{0.95f, 0.90f, 0.60f, 0.90f};
inline constexpr Rgba kEdgeGrip{0.90f, 0.95f, 0.60f, 0.90f};

inline constexpr win::COLORREF kSelectedLinkColour = 0x3333FF;
inline constexpr win::COLORREF kSelectedTagOutline = 0x181878;

// Display lists of the selection markers.
inline constexpr unsigned kDiamondList = 1995;
inline constexpr unsigned kDiskList = 1996;
inline constexpr float kMarkerRadius = 10;

inline constexpr double kDepthRange = 1000;
inline constexpr double kEyeDistance = 999;

// Icons are drawn centred on the box, from 16 units left of and below its centre.
inline constexpr float kIconHalf = 16;
inline constexpr float kCaptionScale = 0.4f;
// Contacts, their marks and a group comment's grips stay within this distance of the box.
inline constexpr float kBodyMargin = 16;

// Grips of a selected group comment: four corners and four edges.
inline constexpr std::size_t kGroupGripCount = 8;

}  // namespace schematic_drawing
