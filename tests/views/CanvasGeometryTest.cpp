/*
 * Checks the pure arithmetic behind the canvas with literal rectangles and points, without a
 * window. A box yields grips, outlines and marks; a point is tested against the grips, and a drag
 * turns the point, the grab offsets and the start box into a new rectangle. Other tests cover
 * scroll translation, rounding, scroll sizes and the band. The constant kBox is all they share, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "views/CanvasGeometry.h"

namespace {

using canvas::Cursor;
using canvas::SizeGrip;
using win::POINT;
using win::RECT;

// A component at (100, 100)-(200, 160) in client coordinates.
const RECT kBox{100, 100, 200, 160};

// The cursor is checked beside the code because Move is returned both on the body, with SizeAll,
// and beyond the margin, with Arrow.
struct GripCase {
    POINT point;
    bool operate;
    SizeGrip code;
    Cursor cursor;
};

class GripHitTest : public ::testing::TestWithParam<GripCase> {};

TEST_P(GripHitTest, GivesTheGripCodeAndCursor) {
    const GripCase& c = GetParam();
    const canvas::GripHit hit = canvas::HitTestSizeGrips(canvas::ComputeSizeGrips(kBox), c.point, c.operate);
    EXPECT_EQ(hit.code, c.code) << c.point.x << "," << c.point.y;
    EXPECT_EQ(hit.cursor, c.cursor);
}

// The left grip starts at x 93 and is 7 wide, and the body starts at 102, so 101 is within the
// margin but on nothing. Corners win over edges: (203, 155) is also within the right edge, which
// runs down to y 160.
INSTANTIATE_TEST_SUITE_P(
    Grips, GripHitTest,
    ::testing::Values(
        GripCase{{150, 130}, true, SizeGrip::Move, Cursor::SizeAll},
        GripCase{{101, 130}, true, SizeGrip::None, Cursor::Unchanged},      // between body and left grip
        GripCase{{203, 130}, true, SizeGrip::Right, Cursor::SizeWE},
        GripCase{{95, 130}, true, SizeGrip::Left, Cursor::SizeWE},
        GripCase{{93, 130}, true, SizeGrip::Left, Cursor::SizeWE},          // the left grip is 7 wide
        GripCase{{150, 96}, true, SizeGrip::Top, Cursor::SizeNS},
        GripCase{{150, 163}, true, SizeGrip::Bottom, Cursor::SizeNS},
        GripCase{{96, 96}, true, SizeGrip::TopLeft, Cursor::SizeNWSE},
        GripCase{{96, 155}, true, SizeGrip::BottomLeft, Cursor::SizeNESW},
        GripCase{{203, 155}, true, SizeGrip::BottomRight, Cursor::SizeNWSE},  // and the right edge
        GripCase{{203, 105}, true, SizeGrip::TopRight, Cursor::SizeNESW},
        GripCase{{203, 159}, true, SizeGrip::BottomRight, Cursor::SizeNWSE},
        GripCase{{89, 130}, true, SizeGrip::Move, Cursor::Arrow},           // outside the 10-unit margin
        GripCase{{150, 170}, true, SizeGrip::Move, Cursor::Arrow},          // the bottom limit is exclusive
        GripCase{{150, 169}, true, SizeGrip::None, Cursor::Unchanged},
        GripCase{{203, 130}, false, SizeGrip::None, Cursor::Unchanged},     // the design view has no edges
        GripCase{{150, 130}, false, SizeGrip::Move, Cursor::SizeAll}));

// The left edge ends at y 150, so (96, 155) is past it and can only report a corner or the bottom.
TEST(SizeGrips, LeftEdgeStopsTenAboveTheBottomWhileTheRightEdgeReachesIt) {
    const canvas::SizeGrips grips = canvas::ComputeSizeGrips(kBox);
    EXPECT_EQ(grips.left.bottom, kBox.bottom - 10);
    EXPECT_EQ(grips.right.bottom, kBox.bottom);
    EXPECT_EQ(grips.area, (RECT{90, 90, 210, 170}));
    EXPECT_EQ(grips.move, (RECT{102, 102, 198, 158}));
}

// True goes from page to client, 300 - 120 = 180 and 400 - 45 = 355; false is the exact inverse.
TEST(TransformRect, SubtractsTheScrollTowardTheViewAndAddsItBack) {
    const RECT page{300, 400, 350, 480};
    const RECT client = canvas::TransformRect(page, {120, 45}, true);
    EXPECT_EQ(client, (RECT{180, 355, 230, 435}));
    EXPECT_EQ(canvas::TransformRect(client, {120, 45}, false), page);
}

// Negative values go toward zero too, so -7 gives -5 and not -10.
TEST(SnapToGrid, TruncatesTowardZeroToMultiplesOfFive) {
    const std::pair<int, int> cases[] = {{0, 0}, {4, 0}, {5, 5}, {7, 5}, {9, 5}, {10, 10}, {-7, -5}, {-4, 0}, {-10, -10}, {123, 120}};
    for (const auto& [in, out] : cases) EXPECT_EQ(canvas::SnapToGrid(in), out) << in;
}

TEST(TrackDragRect, MoveKeepsTheSizeAndSnapsTheCornerWithRightAndBottomFollowing) {
    const canvas::DragOffsets grab{13, 8, 27, 22};
    // The corner is the point less the first two offsets, (244, 136), snapped to (240, 135). Right
    // and bottom are that corner plus the size, so 27 and 22 have no effect.
    const RECT moved = canvas::TrackDragRect(SizeGrip::Move, {257, 144}, grab, kBox, {100, 60}, true);
    EXPECT_EQ(moved, (RECT{240, 135, 340, 195}));
    const RECT free = canvas::TrackDragRect(SizeGrip::Move, {257, 144}, grab, kBox, {100, 60}, false);
    EXPECT_EQ(free, (RECT{244, 136, 344, 196}));
}

// Left and top subtract their offset, right and bottom add theirs: 60 - 3 = 57, 250 + 2 = 252.
// Snapping is passed as true, yet these results stay off the grid, so it applies to moves only. In
// the last case 50 + 2 = 52 falls left of 100 and the two edges swap.
TEST(TrackDragRect, ResizeMovesOnlyTheGripsEdgesAndNormalises) {
    const canvas::DragOffsets grab{3, 4, 2, 1};
    struct Case {
        SizeGrip grip;
        POINT point;
        RECT expected;
    } cases[] = {
        {SizeGrip::Right, {250, 0}, {100, 100, 252, 160}},
        {SizeGrip::Left, {60, 0}, {57, 100, 200, 160}},
        {SizeGrip::Top, {0, 80}, {100, 76, 200, 160}},
        {SizeGrip::Bottom, {0, 190}, {100, 100, 200, 191}},
        {SizeGrip::TopLeft, {60, 80}, {57, 76, 200, 160}},
        {SizeGrip::BottomLeft, {60, 190}, {57, 100, 200, 191}},
        {SizeGrip::BottomRight, {250, 190}, {100, 100, 252, 191}},
        {SizeGrip::TopRight, {250, 80}, {100, 76, 252, 160}},
        {SizeGrip::Right, {50, 0}, {52, 100, 100, 160}},   // dragged past the left edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas::TrackDragRect(c.grip, c.point, grab, kBox, {100, 60}, true), c.expected)
            << static_cast<int>(c.grip);
}

// A different rule from SnapToGrid: 6 goes up to 10, while 5 and 15 go down. The preview is a
// fixed 30 by 30 square from the rounded point.
TEST(Placement, RoundsToTheTenUnitGridWithFiveRoundingDown) {
    const std::pair<int, int> cases[] = {{0, 0}, {5, 0}, {6, 10}, {14, 10}, {15, 10}, {16, 20}, {99, 100}};
    for (const auto& [in, out] : cases) EXPECT_EQ(canvas::RoundPlacementPoint({in, in}), (POINT{out, out})) << in;
    EXPECT_EQ(canvas::PlacementPreviewRect({20, 40}), (RECT{20, 40, 50, 70}));
}

// The last two numbers are width and height, not right and bottom: 95 + 109 = 204 lies past the
// box's right edge at 200.
TEST(SelectionFrame, OutlinesSurroundTheBox) {
    const canvas::SelectionFrame frame = canvas::ComputeSelectionFrame(kBox);
    EXPECT_EQ(frame.wide, (canvas::OutlineRect{95, 95, 109, 70}));
    EXPECT_EQ(frame.rounded, (canvas::OutlineRect{93, 93, 113, 74}));
    EXPECT_EQ(frame.plain, (canvas::OutlineRect{98, 98, 103, 63}));
}

TEST(GripMarks, SmallBoxesHaveOnlyCornerMarks) {
    const auto marks = canvas::ComputeGripMarks({10, 10, 30, 30});   // 20 + 2 is not above 25
    // Three marks for each of four corners. The indexes below also fix the order, from left - 5,
    // top - 5 to right + 3, bottom.
    ASSERT_EQ(marks.size(), 12u);
    EXPECT_EQ(marks[0], (POINT{5, 5}));
    EXPECT_EQ(marks[11], (POINT{33, 30}));
}

TEST(GripMarks, LongSidesGetThreeMiddleMarksEach) {
    const auto marks = canvas::ComputeGripMarks(kBox);   // 100 wide, 60 high
    // The 12 corner marks plus three on each of four sides; 100 + 2 and 60 + 2 are both above 25.
    // Stopping here on a wrong count keeps the searches below meaningful.
    ASSERT_EQ(marks.size(), 24u);
    // M = 93 + 112 / 2 = 149, N = 93 + 72 / 2 = 129.
    auto has = [&](POINT p) { return std::find(marks.begin(), marks.end(), p) != marks.end(); };
    for (int x : {148, 142, 154}) {
        EXPECT_TRUE(has({x, 95})) << x;
        EXPECT_TRUE(has({x, 163})) << x;
    }
    for (int y : {128, 122, 134}) {
        EXPECT_TRUE(has({95, y})) << y;
        EXPECT_TRUE(has({203, y})) << y;
    }
}

TEST(ScrollSizes, NormalisesZeroAndNegativeSizes) {
    struct Case {
        win::SIZE total, page, line;
        canvas::ScrollSizes expected;
    } cases[] = {
        {{6500, 6500}, {6500, 6500}, {5, 5}, {{6500, 6500}, {6500, 6500}, {5, 5}}},
        {{0, 0}, {0, 0}, {0, 0}, {{1, 1}, {0, 0}, {0, 0}}},
        {{1000, 500}, {0, 0}, {0, 0}, {{1000, 500}, {100, 50}, {10, 5}}},
        {{-1000, 500}, {-200, 0}, {0, -7}, {{1000, 500}, {200, 50}, {20, 7}}},
    };
    for (const Case& c : cases) EXPECT_EQ(canvas::NormalizeScrollSizes(c.total, c.page, c.line), c.expected);
}

// The down point loses one on both axes before the corners are sorted, so 49, 59 is the top left
// corner in one drag and the bottom right in the other.
TEST(Band, RunsFromTheDownPointLessOneAndIsNormalised) {
    EXPECT_EQ(canvas::NormalizedBand({50, 60}, {80, 90}), (RECT{49, 59, 80, 90}));
    EXPECT_EQ(canvas::NormalizedBand({50, 60}, {20, 30}), (RECT{20, 30, 49, 59}));
}

}  // namespace
