// The design view's moves and resizes in schematic units, free of windows: the drag delta of the
// mouse, a group comment's grip drag with its minimum size, the body drag with grid linkage on
// the 25 grid, and the arrow keys.
//
// Boxes are win::RECTs read as (left, low edge, right, high edge): top is the low edge, bottom
// the high edge, Y growing upward.
#pragma once

#include "platform/win/Win.h"
#include "views/SchematicGeometry.h"

namespace drag {

inline constexpr int kGridStep = 25;
inline constexpr int kMinGroupWidth = 100;
inline constexpr int kMinGroupHeight = 25;

// Grip types of a group comment: the edges and corners in schematic terms.
enum class Grip : int {
    Right = 2,
    Left = 3,
    Low = 4,
    High = 5,
    LeftLow = 6,
    LeftHigh = 7,
    RightHigh = 8,
    RightLow = 9,
};

struct Delta {
    int dx = 0;
    int dy = 0;
    bool operator==(const Delta&) const = default;
};
// The cursor's travel from the origin in schematic units, truncated; Y upward.
Delta DragDelta(float x, float y, schematic::PointF origin, float zoom);

// The display box of a grip drag: the grip's edges moved by the delta, then held at the
// minimum size on the side that moved.
win::RECT GripDragBox(const win::RECT& box, Grip grip, Delta delta);

// Truncation toward zero to a multiple of 25.
int SnapDown(int value);

struct BodyDrag {
    win::RECT box;       // the committed box, its corner snapped with grid linkage
    Delta delta;         // snapped with grid linkage
    win::RECT display;   // what is drawn while the button is held
};
BodyDrag DragBody(const win::RECT& box, Delta delta, bool gridLinkage);

// An arrow key's step: 1 with Ctrl, else 5; Up is +Y. Shift resizes (moves only the right or
// high edge). Nothing for other keys.
struct KeyMove {
    Delta delta;
    bool resize = false;
};
bool ArrowKeyMove(int virtualKey, bool ctrl, bool shift, KeyMove* move);
win::RECT ApplyKeyMove(const win::RECT& box, const KeyMove& move);

}  // namespace drag
