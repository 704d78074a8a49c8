/*
 * Pins the control points of a link between two contacts and the label position derived from them.
 * An end far enough ahead of the start gives four points, and a nearer one, or one behind, gives
 * seven.
 */
#include <gtest/gtest.h>

#include "views/LinkCurves.h"

namespace {

using links::LinkControlPoints;
using links::Point3;

Point3 P(float x, float y) { return {x, y, links::kCurveZ}; }

// Each inner point lies three quarters of the distance from its own end: 27 from the start, and 36
// - 27 = 9.
TEST(LinkCurves, FarToTheRightIsAFourPointSCurve) {
    EXPECT_EQ(LinkControlPoints(0, 0, 36, 20, false),
              (std::vector<Point3>{P(0, 0), P(27, 0), P(9, 20), P(36, 20)}));
    // At 35 the ends are too close: the 7-point form with its leads of 80.
    EXPECT_EQ(LinkControlPoints(0, 0, 35, 20, false),
              (std::vector<Point3>{P(0, 0), P(80, 0), P(-5, 10), P(17.5f, 10), P(40, 10), P(-45, 20), P(35, 20)}));
}

// In the last three cases the third point is 100 off the start's height and the fifth 100 back
// from the end's: for 140, heights 100 and 140 - 100 = 40.
TEST(LinkCurves, EndsToTheLeftDetour) {
    struct Case {
        const char* what;
        float y2;
        std::vector<Point3> expected;
    } cases[] = {
        {"more than 140 apart: through the mid height", 141,
         {P(100, 0), P(180, 0), P(150, 70.5f), P(50, 70.5f), P(-50, 70.5f), P(-80, 141), P(0, 141)}},
        {"140 apart, end above: 100 up", 140,
         {P(100, 0), P(180, 0), P(125, 100), P(50, 70), P(-25, 40), P(-80, 140), P(0, 140)}},
        {"end below: 100 down", -140,
         {P(100, 0), P(180, 0), P(125, -100), P(50, -70), P(-25, -40), P(-80, -140), P(0, -140)}},
        {"level ends count as below", 0,
         {P(100, 0), P(180, 0), P(125, -100), P(50, 0), P(-25, 100), P(-80, 0), P(0, 0)}},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkControlPoints(100, 0, 0, c.y2, false), c.expected) << c.what;
}

// A vertical link runs downward from a bottom contact: the horizontal rules apply turned by 90
// degrees, so 36 units down is an S-curve.
TEST(LinkCurves, VerticalLinksAreTheHorizontalOnesTurned) {
    // The turn maps (x, y) to (y, -x), so (27, 0) becomes (0, -27).
    EXPECT_EQ(LinkControlPoints(0, 0, 20, -36, true),
              (std::vector<Point3>{P(0, 0), P(0, -27), P(20, -9), P(20, -36)}));
    EXPECT_EQ(LinkControlPoints(0, 0, 20, -35, true).size(), 7u);
}

// Both forms put the label midway between the ends.
TEST(LinkCurves, TheLabelSitsInTheMiddle) {
    EXPECT_EQ(links::LinkLabelPoint(LinkControlPoints(0, 0, 36, 20, false)), P(18, 10));
    EXPECT_EQ(links::LinkLabelPoint(LinkControlPoints(0, 0, 35, 20, false)), P(17.5f, 10));
}

}  // namespace
