// Geometry of the page canvas, free of windows: page <-> client rectangles, the sizing grips
// around the single selected component and their hit test, the selection frames and grip marks,
// drag tracking with grid snap, placement rounding and the scroll sizes.
//
// Rectangles follow the handle layer: right and bottom are exclusive (win::PtInRect).
#pragma once

#include <vector>

#include "platform/win/Win.h"

namespace canvas {

// CCommon::m_nGripHit codes: screen edges, y grows downward. The design view's m_nGripType uses
// the same numbers for schematic edges (y grows upward); the two never mix.
enum class SizeGrip : int {
    None = 0,   // no grip under the point: the previous code stays
    Move = 1,
    Right = 2,
    Left = 3,
    Top = 4,
    Bottom = 5,
    TopLeft = 6,
    BottomLeft = 7,
    BottomRight = 8,
    TopRight = 9,
};

// The cursors the canvas shows.
enum class Cursor { Unchanged, Arrow, SizeAll, SizeWE, SizeNS, SizeNESW, SizeNWSE, Wait, Hand };

// Distance of the grips' outer limit from the component.
inline constexpr int kGripMargin = 10;

struct SizeGrips {
    win::RECT move;     // the body, inset by 2
    win::RECT area;     // outer limit of every grip
    win::RECT right, left, top, bottom;
    win::RECT topLeft, bottomLeft, bottomRight, topRight;
};
SizeGrips ComputeSizeGrips(const win::RECT& client);

struct GripHit {
    SizeGrip code = SizeGrip::None;
    Cursor cursor = Cursor::Unchanged;
    bool operator==(const GripHit&) const = default;
};
// The move zone first; in the operate view then the edges (right, left, top, bottom) and the
// corners (top-left, bottom-left, bottom-right, top-right), a corner beating an edge; a point
// outside the outer limit gives Move with the arrow.
GripHit HitTestSizeGrips(const SizeGrips& grips, win::POINT point, bool operateView);

// Page -> client (toView) subtracts the scroll position, client -> page adds it.
win::RECT TransformRect(const win::RECT& rect, win::POINT scroll, bool toView);

// Grid linkage: truncation toward zero to multiples of 5.
inline constexpr int kSnapStep = 5;
int SnapToGrid(int value);

// Where the pointer grabbed a component: point minus left and top, right and bottom minus point.
struct DragOffsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The tracking rectangle (client coordinates) for a drag with the given grip. A move keeps the
// box's size and snaps its corner when asked; a resize moves the grip's edges of the start
// rectangle to the point and normalises.
win::RECT TrackDragRect(SizeGrip grip, win::POINT point, const DragOffsets& offsets,
                        const win::RECT& dragStart, win::SIZE boxSize, bool snap);

// Library entries land on the 10-unit grid: remainders up to 5 round down, 6 to 9 up.
inline constexpr int kPlacementStep = 10;
inline constexpr int kPlacementPreviewSize = 30;
win::POINT RoundPlacementPoint(win::POINT point);
win::RECT PlacementPreviewRect(win::POINT point);

// A band from the button-down point (less one) to the current point, normalised.
win::RECT NormalizedBand(win::POINT down, win::POINT current);

// ---- Selection frames ----

struct OutlineRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const OutlineRect&) const = default;
};
struct SelectionFrame {
    OutlineRect wide;      // rounded, 6-wide pen
    OutlineRect rounded;   // rounded, 1-wide pen
    OutlineRect plain;     // square, 1-wide pen
};
inline constexpr double kFrameCornerRadius = 3;
SelectionFrame ComputeSelectionFrame(const win::RECT& box);

// The 1 x 1 marks drawn around the only selected component: three at each corner and, on long
// enough sides, three in the middle of each side.
std::vector<win::POINT> ComputeGripMarks(const win::RECT& box);

// ---- Scroll mapping ----

struct ScrollSizes {
    win::SIZE total, page, line;
    bool operator==(const ScrollSizes&) const = default;
};
// A 0 x 0 total becomes 1 x 1; sizes are made positive; a zero page size becomes a tenth of the
// total, a zero line size a tenth of the page size.
ScrollSizes NormalizeScrollSizes(win::SIZE total, win::SIZE page, win::SIZE line);

}  // namespace canvas
