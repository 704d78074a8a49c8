/*
 * Computes mouse drags, resizes and arrow key steps as plain functions that keep no state. A mouse
 * drag is first turned into a delta by DragDelta, which then feeds GripDragBox or DragBody; a key
 * goes through ArrowKeyMove and on to ApplyKeyMove.
 */
#include "views/DragRules.h"

#include "platform/win/Messages.h"

namespace drag {

namespace {

constexpr int kFineStep = 1;
constexpr int kStep = 5;

bool MovesLeft(Grip g) { return g == Grip::Left || g == Grip::LeftLow || g == Grip::LeftHigh; }
bool MovesRight(Grip g) { return g == Grip::Right || g == Grip::RightHigh || g == Grip::RightLow; }
bool MovesLow(Grip g) { return g == Grip::Low || g == Grip::LeftLow || g == Grip::RightLow; }
bool MovesHigh(Grip g) { return g == Grip::High || g == Grip::LeftHigh || g == Grip::RightHigh; }

// Only the low left corner is snapped and the size is kept: a box from 110 to 240 becomes 100 to
// 230.
win::RECT SnapCorner(const win::RECT& box) {
    const int left = SnapDown(box.left);
    const int low = SnapDown(box.top);
    return {left, low, left + box.Width(), low + box.Height()};
}

}  // namespace

// With origin (100, 100), cursor (130, 80) and zoom 2 the delta is (15, 10). The zoom must not be
// zero.
Delta DragDelta(float x, float y, schematic::PointF origin, float zoom) {
    return {static_cast<int>((x - origin.x) / zoom), static_cast<int>((origin.y - y) / zoom)};
}

win::RECT GripDragBox(const win::RECT& box, Grip grip, Delta delta) {
    win::RECT r = box;
    if (MovesLeft(grip)) r.left += delta.dx;
    if (MovesRight(grip)) r.right += delta.dx;
    if (MovesLow(grip)) r.top += delta.dy;
    if (MovesHigh(grip)) r.bottom += delta.dy;
    // Dragging the left edge of 0 to 200 by 150 would leave a width of 50, so the edge is held at
    // 100.
    if (r.Width() < kMinGroupWidth) {
        if (MovesLeft(grip)) r.left = r.right - kMinGroupWidth;
        if (MovesRight(grip)) r.right = r.left + kMinGroupWidth;
    }
    if (r.Height() < kMinGroupHeight) {
        if (MovesLow(grip)) r.top = r.bottom - kMinGroupHeight;
        if (MovesHigh(grip)) r.bottom = r.top + kMinGroupHeight;
    }
    return r;
}

// Integer division drops the remainder: 37 gives 25 and -37 gives -25.
int SnapDown(int value) { return value / kGridStep * kGridStep; }

BodyDrag DragBody(const win::RECT& box, Delta delta, bool gridLinkage) {
    BodyDrag result{box, delta, {}};
    if (gridLinkage) {
        result.box = SnapCorner(box);
        result.delta = {SnapDown(delta.dx), SnapDown(delta.dy)};
    }
    result.display = result.box;
    win::OffsetRect(&result.display, result.delta.dx, result.delta.dy);
    if (gridLinkage) result.display = SnapCorner(result.display);
    return result;
}

// For other keys the result is false and *move is left untouched.
bool ArrowKeyMove(int virtualKey, bool ctrl, bool shift, KeyMove* move) {
    const int step = ctrl ? kFineStep : kStep;
    switch (virtualKey) {
    case win::VK_LEFT: move->delta = {-step, 0}; break;
    case win::VK_RIGHT: move->delta = {step, 0}; break;
    case win::VK_UP: move->delta = {0, step}; break;
    case win::VK_DOWN: move->delta = {0, -step}; break;
    default: return false;
    }
    move->resize = shift;
    return true;
}

win::RECT ApplyKeyMove(const win::RECT& box, const KeyMove& move) {
    win::RECT r = box;
    r.right += move.delta.dx;
    r.bottom += move.delta.dy;
    if (!move.resize) {
        r.left += move.delta.dx;
        r.top += move.delta.dy;
    }
    return r;
}

}  // namespace drag
