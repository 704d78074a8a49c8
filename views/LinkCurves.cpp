/*
 * Computes a link's control points from its two ends, choosing the shape by the horizontal run dx
 * and, for a backward link, by the height difference. All shapes are worked out for a horizontal
 * link; a vertical one is turned into that frame, solved and turned back. The label point depends
 * on the number of points returned, so the two functions must change together.
 */
#include "views/LinkCurves.h"

#include <cmath>

namespace links {

namespace {

// Ends closer than this horizontally take the 7-point form.
constexpr float kStraightRun = 35;
// How far the outer control points reach straight out from each end in the 7-point forms.
constexpr float kLead = 80;
constexpr float kBend = 30;
constexpr float kBackBend = 50;
constexpr float kDetourBend = 25;
constexpr float kDetourHeight = 100;
constexpr float kMidHeightDetour = 140;

std::vector<Point3> HorizontalPoints(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float xm = (x1 + x2) / 2;
    const float ym = (y1 + y2) / 2;
    auto p = [](float x, float y) { return Point3{x, y, kCurveZ}; };
    // The inner points cross over: from (0, 0) to (100, 40) they are (75, 0) and (25, 40), which
    // gives the S.
    if (dx > kStraightRun)
        return {p(x1, y1), p(0.25f * x1 + 0.75f * x2, y1), p(0.75f * x1 + 0.25f * x2, y2), p(x2, y2)};
    // From x 0 to 20 the three middle points all have x 10, so the curve crosses the mid height
    // upright.
    if (dx >= 0)
        return {p(x1, y1),          p(x1 + kLead, y1), p(x1 + kBend - dx, ym), p(xm, ym),
                p(x2 - kBend + dx, ym), p(x2 - kLead, y2), p(x2, y2)};
    if (std::fabs(y1 - y2) > kMidHeightDetour)
        return {p(x1, y1),            p(x1 + kLead, y1), p(x1 + kBackBend, ym), p(xm, ym),
                p(x2 - kBackBend, ym), p(x2 - kLead, y2), p(x2, y2)};
    // With y from 0 to 50 the bends lie at 100 and -50, each beyond the other end's height, so the
    // loop stays open although the ends are nearly level. Equal heights take the negative sign.
    const float up = y1 < y2 ? kDetourHeight : -kDetourHeight;
    return {p(x1, y1),                     p(x1 + kLead, y1), p(x1 + kDetourBend, y1 + up), p(xm, ym),
            p(x2 - kDetourBend, y2 - up), p(x2 - kLead, y2), p(x2, y2)};
}

}  // namespace

std::vector<Point3> LinkControlPoints(float x1, float y1, float x2, float y2, bool vertical) {
    if (!vertical) return HorizontalPoints(x1, y1, x2, y2);
    // (x, y) -> (-y, x) and back.
    std::vector<Point3> points = HorizontalPoints(-y1, x1, -y2, x2);
    // The right side is built in full before it is assigned, so point.x is still the old value
    // when it is negated.
    for (Point3& point : points) point = {point.y, -point.x, point.z};
    return points;
}

Point3 LinkLabelPoint(const std::vector<Point3>& points) {
    if (points.size() == 7) return points[3];
    if (points.size() < 3) return points.empty() ? Point3{} : points.front();
    // For the 4-point form this is also the midpoint between the two ends, as points[3] is for 7.
    return {(points[1].x + points[2].x) / 2, (points[1].y + points[2].y) / 2, points[1].z};
}

}  // namespace links
