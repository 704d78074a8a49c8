/*
 * Checks the arithmetic between client pixels and schematic units, all of it on plain values with
 * an 800 x 600 client. Pan is in pixels and is divided by the zoom along with the distance from
 * the client's centre. The zoom tests chain the functions as a wheel step needs them: first the
 * next level, then the pan that goes with it. The rest covers fitting a box to the client, grid
 * spacing per zoom, and which boxes count as visible.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "views/SchematicGeometry.h"

namespace {

using namespace schematic;

constexpr Viewport kClient{800, 600};

TEST(SchematicCoordinates, BothConversionsShareXAndDifferInTheSignOfY) {
    const PointF pan{40, -30};
    for (float zoom : kZoomLevels) {
        // X is the distance from the client's centre plus the pan, over the zoom: (500 - 400 + 40)
        // / 1 = 140 at zoom 1.
        const PointF up = ClientToSchematicPoint(500, 120, kClient, pan, zoom);
        const PointF placement = ClientToPlacementPoint(500, 120, kClient, pan, zoom);
        EXPECT_FLOAT_EQ(up.x, placement.x);
        EXPECT_FLOAT_EQ(up.y, -placement.y);
        const PointF back = SchematicToClient(up, kClient, pan, zoom);
        EXPECT_NEAR(back.x, 500, 1e-3);
        EXPECT_NEAR(back.y, 120, 1e-3);
    }
    // Y grows upward: a point above the centre is positive.
    EXPECT_GT(ClientToSchematicPoint(400, 100, kClient, {}, 1).y, 0);
}

// Every zoom step about any cursor point keeps the schematic point under it where it was.
TEST(SchematicZoom, ThePointUnderTheCursorStaysFixed) {
    const PointF cursors[] = {{0, 0}, {400, 300}, {799, 12}, {123, 577}};
    for (const PointF cursor : cursors) {
        PointF pan{-250, 90};
        int index = kDefaultZoomIndex;
        // Taken once, before the first step, so that drift adding up over the whole run of steps
        // would show, not just the error of one.
        const PointF anchor = ClientToSchematicPoint(cursor.x, cursor.y, kClient, pan, kZoomLevels[index]);
        for (int delta : {120, 120, 120, -120, -120, -120, -120, -120, -120, -120, 120}) {
            const int next = WheelZoomIndex(index, delta, false);
            // Needs the old level as well as the new one, so index may move on only after this.
            pan = ZoomPanAbout(pan, cursor.x, cursor.y, kClient, kZoomLevels[index], kZoomLevels[next]);
            index = next;
            const PointF now = ClientToSchematicPoint(cursor.x, cursor.y, kClient, pan, kZoomLevels[index]);
            EXPECT_NEAR(now.x, anchor.x, 0.05f);
            EXPECT_NEAR(now.y, anchor.y, 0.05f);
        }
    }
}

TEST(SchematicZoom, TheWheelStepsAndStopsAtBothEnds) {
    struct Case {
        int index, delta;
        // With it one wheel step jumps to the end of the range: from 5 to 10 or to 0.
        bool extraButton;
        int expected;
    } cases[] = {
        {5, 120, false, 6}, {5, -120, false, 4}, {10, 120, false, 10}, {0, -120, false, 0},
        {5, 120, true, 10}, {5, -120, true, 0},  {5, 0, false, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WheelZoomIndex(c.index, c.delta, c.extraButton), c.expected) << c.index << " " << c.delta;
}

TEST(SchematicZoom, ZoomToFitTakesTheLargestLevelBelowTheFitAndCentres) {
    // 800 wide in a 800 x 600 client: the width decides (fit 1.0) and 1.0 itself is not below it.
    const auto wide = ZoomToFit({-300, -50, 500, 50}, kClient);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->zoomIndex, 4);
    // The box's centre is at X (-300 + 500) / 2 = 100, and the pan is that in pixels at level 4,
    // which is 0.75.
    EXPECT_FLOAT_EQ(wide->pan.x, 100 * 0.75f);
    EXPECT_FLOAT_EQ(wide->pan.y, 0);
    // Tall: the height decides, 600 / 100 = 6 allows 5.0.
    const auto tall = ZoomToFit({0, 0, 50, 100}, kClient);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->zoomIndex, 10);
    // The centre is at Y 50, yet the pan is negative: schematic Y grows upward, the pan's Y
    // downward.
    EXPECT_FLOAT_EQ(tall->pan.y, -50 * 5.0f);
    // Nothing below the fit: the smallest level.
    EXPECT_EQ(ZoomToFit({0, 0, 100000, 10}, kClient)->zoomIndex, 0);
}

TEST(SchematicZoom, ZoomToFitWithoutWidthOrHeightDoesNothing) {
    // A box without extent in either direction, or a client without width, gives no fit, so
    // callers must test the result before using it.
    EXPECT_FALSE(ZoomToFit({10, 10, 10, 10}, kClient));
    EXPECT_FALSE(ZoomToFit({0, 10, 200, 10}, kClient));
    EXPECT_FALSE(ZoomToFit({10, 0, 10, 200}, kClient));
    EXPECT_FALSE(ZoomToFit({0, 0, 10, 10}, {0, 600}));
}

TEST(SchematicGrid, MajorSpacingPerZoomAndATenthForTheMinor) {
    struct Case {
        float zoom, major;
    } cases[] = {{0.125f, 1000}, {0.0625f, 2000}, {0.125f * 1.0005f, 1000}, {0.0625f * 1.0002f, 2000},
                 {0.125f * 1.001f, 250}, {0.0625f * 1.0005f, 250}, {0.25f, 250}, {1, 250}, {5, 250}};
    // The coarse spacings hold only close to their zoom, and more tightly at the lower one: 0.05%
    // above 0.125 still gives 1000, while 0.05% above 0.0625 already gives 250.
    for (const Case& c : cases) {
        const GridSpacing spacing = GridSpacingFor(c.zoom);
        EXPECT_FLOAT_EQ(spacing.major, c.major) << c.zoom;
        EXPECT_FLOAT_EQ(spacing.minor, c.major / 10) << c.zoom;
    }
}

TEST(SchematicVisibility, ABoxCountsWhileItsCentreIsWithinHalfItsSizeOfTheView) {
    const Bounds visible = VisibleRect({0, 0}, 1, kClient);
    EXPECT_FLOAT_EQ(visible.left, -400);
    EXPECT_FLOAT_EQ(visible.high, 300);
    EXPECT_TRUE(IsBoxVisible(visible, {-10, -10, 10, 10}));
    // The centre, 429.5, lies 29.5 past the edge at 400, within the half width of 30.5. Starting
    // at 401 the centre is 30.5 past and the half width only 29.5.
    EXPECT_TRUE(IsBoxVisible(visible, {399, 0, 460, 50}));    // reaching in from the right
    EXPECT_FALSE(IsBoxVisible(visible, {401, 0, 460, 50}));   // just past
    EXPECT_FALSE(IsBoxVisible(visible, {0, 301, 62, 352}));
    // Panning right by 400 pixels at zoom 2 shows X from -100 to 300.
    const Bounds panned = VisibleRect({400, 0}, 2, kClient);
    // The view's centre is at 400 / 2 = 200 and half the client covers 400 / 2 = 200 units, so X
    // runs from 0 to 400.
    EXPECT_FLOAT_EQ(panned.left, 0);
    EXPECT_FLOAT_EQ(panned.right, 400);
}

}  // namespace
