// The control points of a link's curve: an S-curve of 4 points when the end lies far enough to
// the right of the start, else a 7-point curve that leaves and enters horizontally and, for an
// end to the left, detours through the mid height or 100 units up or down. A vertical link (one
// that leaves a bottom contact) is built turned by 90 degrees and turned back.
#pragma once

#include <vector>

namespace links {

struct Point3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Point3&) const = default;
};

inline constexpr float kCurveZ = 0.95f;
// Points the evaluator draws along a curve.
inline constexpr int kCurveSegments = 37;

std::vector<Point3> LinkControlPoints(float x1, float y1, float x2, float y2, bool vertical);
// Where a selected link's number is shown: the middle point of 7, halfway between the inner two
// of 4.
Point3 LinkLabelPoint(const std::vector<Point3>& points);

}  // namespace links
