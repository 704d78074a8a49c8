/*
 * Computes the rectangles and points for the page canvas from plain values, without windows or
 * stored state. A drag passes through three steps: ComputeSizeGrips lays the zones around a client
 * rectangle, HitTestSizeGrips picks a grip from them, and TrackDragRect turns that grip and the
 * pointer into the new rectangle. Selection frames and grip marks are derived from the component's
 * box alone and come out in the coordinates of that box.
 */
#include "views/CanvasGeometry.h"

#include <cstdlib>
#include <utility>

namespace canvas {

using win::POINT;
using win::RECT;
using win::SIZE;

namespace {

constexpr int kMoveInset = 2;
constexpr int kEdgeGrip = 6;      // depth of an edge grip outside the box
constexpr int kEdgeGripLeft = 7;  // the left one reaches one further out

// Ties a zone to its grip code and cursor through a member pointer, so one loop can test the zones
// of whichever SizeGrips it is given.
struct GripZone {
    const RECT SizeGrips::*rect;
    SizeGrip code;
    Cursor cursor;
};

constexpr GripZone kEdgeZones[] = {
    {&SizeGrips::right, SizeGrip::Right, Cursor::SizeWE},
    {&SizeGrips::left, SizeGrip::Left, Cursor::SizeWE},
    {&SizeGrips::top, SizeGrip::Top, Cursor::SizeNS},
    {&SizeGrips::bottom, SizeGrip::Bottom, Cursor::SizeNS},
};
constexpr GripZone kCornerZones[] = {
    {&SizeGrips::topLeft, SizeGrip::TopLeft, Cursor::SizeNWSE},
    {&SizeGrips::bottomLeft, SizeGrip::BottomLeft, Cursor::SizeNESW},
    {&SizeGrips::bottomRight, SizeGrip::BottomRight, Cursor::SizeNWSE},
    {&SizeGrips::topRight, SizeGrip::TopRight, Cursor::SizeNESW},
};

// Takes the first zone that contains the point. On a miss hit stays untouched, so an earlier
// result survives.
template <std::size_t N>
bool FirstHit(const SizeGrips& grips, POINT point, const GripZone (&zones)[N], GripHit& hit) {
    for (const GripZone& zone : zones) {
        if (win::PtInRect(grips.*zone.rect, point)) {
            hit = {zone.code, zone.cursor};
            return true;
        }
    }
    return false;
}

// Examples: 15 gives 10, 16 gives 20. For a negative value the remainder is zero or negative, so
// it moves toward zero: -17 gives -10.
int RoundToPlacementStep(int value) {
    const int remainder = value % kPlacementStep;
    return remainder <= kPlacementStep / 2 ? value - remainder : value - remainder + kPlacementStep;
}

OutlineRect Outline(int x, int y, int width, int height) { return {double(x), double(y), double(width), double(height)}; }

}  // namespace

SizeGrips ComputeSizeGrips(const RECT& c) {
    const int m = kGripMargin;
    SizeGrips g;
    g.move = {c.left + kMoveInset, c.top + kMoveInset, c.right - kMoveInset, c.bottom - kMoveInset};
    g.area = {c.left - m, c.top - m, c.right + m, c.bottom + m};
    // This zone runs down to the bottom edge and shares its last 10 rows with the bottom-right
    // corner; the corner wins because it is tested later.
    g.right = {c.right, c.top + m, c.right + kEdgeGrip, c.bottom};
    g.left = {c.left - kEdgeGripLeft, c.top + m, c.left, c.bottom - m};
    g.top = {c.left + m, c.top - kEdgeGrip, c.right - m, c.top};
    g.bottom = {c.left + m, c.bottom, c.right - m, c.bottom + kEdgeGrip};
    g.topLeft = {c.left - kEdgeGrip, c.top - kEdgeGrip, c.left, c.top};
    g.bottomLeft = {c.left - kEdgeGrip, c.bottom - m, c.left, c.bottom + kEdgeGrip};
    g.bottomRight = {c.right, c.bottom - m, c.right + kEdgeGrip, c.bottom + kEdgeGrip};
    g.topRight = {c.right, c.top - kEdgeGrip, c.right + kEdgeGrip, c.top + m};
    return g;
}

GripHit HitTestSizeGrips(const SizeGrips& grips, POINT point, bool operateView) {
    GripHit hit;
    // Between this zone and the grips lies a rim 2 wide inside the box; a point there keeps the
    // code None.
    if (win::PtInRect(grips.move, point)) hit = {SizeGrip::Move, Cursor::SizeAll};
    if (operateView) {
        FirstHit(grips, point, kEdgeZones, hit);
        FirstHit(grips, point, kCornerZones, hit);
    }
    // Tested last, so it overrides the rest. The grips reach out 7 at most and the limit 10, so no
    // grip is lost to it.
    if (!win::PtInRect(grips.area, point)) hit = {SizeGrip::Move, Cursor::Arrow};
    return hit;
}

RECT TransformRect(const RECT& rect, POINT scroll, bool toView) {
    const int sign = toView ? -1 : 1;
    RECT out = rect;
    win::OffsetRect(&out, sign * scroll.x, sign * scroll.y);
    return out;
}

int SnapToGrid(int value) { return value - value % kSnapStep; }

RECT TrackDragRect(SizeGrip grip, POINT p, const DragOffsets& o, const RECT& start, SIZE boxSize,
                   bool snap) {
    // None is tracked as a move. With offsets 10 and 10, the point (57, 43) gives the corner (47,
    // 33), snapped to (45, 30); a 40 x 20 box then ends at (85, 50).
    if (grip == SizeGrip::Move || grip == SizeGrip::None) {
        RECT moved{p.x - o.left, p.y - o.top, 0, 0};
        if (snap) {
            moved.left = SnapToGrid(moved.left);
            moved.top = SnapToGrid(moved.top);
        }
        moved.right = moved.left + boxSize.cx;
        moved.bottom = moved.top + boxSize.cy;
        return moved;
    }
    RECT r = start;
    const bool right = grip == SizeGrip::Right || grip == SizeGrip::BottomRight || grip == SizeGrip::TopRight;
    const bool left = grip == SizeGrip::Left || grip == SizeGrip::TopLeft || grip == SizeGrip::BottomLeft;
    const bool top = grip == SizeGrip::Top || grip == SizeGrip::TopLeft || grip == SizeGrip::TopRight;
    const bool bottom = grip == SizeGrip::Bottom || grip == SizeGrip::BottomLeft || grip == SizeGrip::BottomRight;
    // A corner grip sets two of these edges, the others stay at the start rectangle. The offset
    // keeps the distance between pointer and edge from the moment of the grab. Snap has no effect
    // on a resize.
    if (right) r.right = p.x + o.right;
    if (left) r.left = p.x - o.left;
    if (top) r.top = p.y - o.top;
    if (bottom) r.bottom = p.y + o.bottom;
    // Dragging an edge past its opposite flips the rectangle: left 10 with right pulled to 5
    // becomes 5 to 10.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

POINT RoundPlacementPoint(POINT point) { return {RoundToPlacementStep(point.x), RoundToPlacementStep(point.y)}; }

RECT PlacementPreviewRect(POINT point) {
    return {point.x, point.y, point.x + kPlacementPreviewSize, point.y + kPlacementPreviewSize};
}

RECT NormalizedBand(POINT down, POINT current) {
    // The one subtracted keeps a click without movement from giving an empty band: (20, 30) twice
    // yields {19, 29, 20, 30}.
    RECT band{down.x - 1, down.y - 1, current.x, current.y};
    if (band.left > band.right) std::swap(band.left, band.right);
    if (band.top > band.bottom) std::swap(band.top, band.bottom);
    return band;
}

SelectionFrame ComputeSelectionFrame(const RECT& b) {
    const int w = b.right - b.left;
    const int h = b.bottom - b.top;
    // For the box {100, 50, 180, 90} the wide frame starts at (95, 45) and measures 89 x 50, the
    // rounded one starts at (93, 43) with 93 x 54, the plain one at (98, 48) with 83 x 43.
    return {Outline(b.left - 5, b.top - 5, w + 9, h + 10), Outline(b.left - 7, b.top - 7, w + 13, h + 14),
            Outline(b.left - 2, b.top - 2, w + 3, h + 3)};
}

std::vector<POINT> ComputeGripMarks(const RECT& b) {
    const int L = b.left, T = b.top, R = b.right, B = b.bottom;
    std::vector<POINT> marks = {
        {L - 5, T - 5}, {L - 1, T - 5}, {L - 5, T - 1},   // top-left
        {R + 3, T - 5}, {R - 1, T - 5}, {R + 3, T - 1},   // top-right
        {L - 5, B + 4}, {L - 1, B + 4}, {L - 5, B},       // bottom-left
        {R + 3, B + 4}, {R - 1, B + 4}, {R + 3, B},       // bottom-right
    };
    constexpr int kMidMarksFrom = 25;   // sides shorter than this get no middle marks
    // The 2 added here lets a box 24 wide pass and stops one of 23.
    if (R - L + 2 > kMidMarksFrom) {
        // Middle of the rounded frame: for L 100 and R 180 it is 93 + 46 = 139, with marks at 138,
        // 132 and 144.
        const int m = (L - 7) + (R - L + 12) / 2;
        for (int x : {m - 1, m - 7, m + 5}) {
            marks.push_back({x, T - 5});
            marks.push_back({x, B + 3});
        }
    }
    if (B - T + 2 > kMidMarksFrom) {
        const int n = (T - 7) + (B - T + 12) / 2;
        for (int y : {n - 1, n - 7, n + 5}) {
            marks.push_back({L - 5, y});
            marks.push_back({R + 3, y});
        }
    }
    return marks;
}

ScrollSizes NormalizeScrollSizes(SIZE total, SIZE page, SIZE line) {
    if (total.cx == 0 && total.cy == 0) total = {1, 1};
    total = {std::abs(total.cx), std::abs(total.cy)};
    page = {std::abs(page.cx), std::abs(page.cy)};
    line = {std::abs(line.cx), std::abs(line.cy)};
    // Order matters: the page step needs the final total, the line step the final page step. A
    // total of 1000 with zero steps gives 100 and 10. The division truncates, so a total below 10
    // leaves a zero step at zero.
    if (page.cx == 0) page.cx = total.cx / 10;
    if (page.cy == 0) page.cy = total.cy / 10;
    if (line.cx == 0) line.cx = page.cx / 10;
    if (line.cy == 0) line.cy = page.cy / 10;
    return {total, page, line};
}

}  // namespace canvas
