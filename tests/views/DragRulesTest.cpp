/*
 * Checks the arithmetic behind dragging in the design view. Mouse travel becomes a delta in
 * schematic units, and that delta resizes a box by a grip or moves it as a body. Arrow keys take a
 * parallel path, from a key to a KeyMove to a new box. Y grows upward, so a rectangle's top field
 * holds its lower edge and bottom its upper one.
 */
#include <gtest/gtest.h>

#include "platform/win/Messages.h"
#include "views/DragRules.h"

namespace {

using namespace drag;

// The travel is divided by the scale with y negated: from (100, 100) to (130, 80) at 2 gives 30 /
// 2 = 15 and 20 / 2 = 10.
TEST(DesignDrag, TheDeltaIsInSchematicUnitsWithYUpAndTruncated) {
    EXPECT_EQ(DragDelta(130, 80, {100, 100}, 2), (Delta{15, 10}));
    EXPECT_EQ(DragDelta(99, 101, {100, 100}, 0.5f), (Delta{-2, -2}));
    // One pixel at scale 3 is a third of a unit, which truncates to no movement.
    EXPECT_EQ(DragDelta(101, 99, {100, 100}, 3), (Delta{0, 0}));
}

TEST(DesignDrag, EachGripMovesItsEdges) {
    const win::RECT box{0, 0, 300, 200};
    const Delta delta{10, 20};
    struct Case {
        Grip grip;
        win::RECT expected;
    } cases[] = {
        {Grip::Right, {0, 0, 310, 200}},     {Grip::Left, {10, 0, 300, 200}},
        {Grip::Low, {0, 20, 300, 200}},      {Grip::High, {0, 0, 300, 220}},
        {Grip::LeftLow, {10, 20, 300, 200}}, {Grip::LeftHigh, {10, 0, 300, 220}},
        {Grip::RightHigh, {0, 0, 310, 220}}, {Grip::RightLow, {0, 20, 310, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(GripDragBox(box, c.grip, delta), c.expected) << int(c.grip);
}

// Shrinking far past the minimum stops at 100 x 25, on the side the grip moves.
TEST(DesignDrag, AGripDragStopsAtTheMinimumSize) {
    // The edge opposite the grip stays fixed: Left stops at 300 - 100 = 200 and Low at 200 - 25 =
    // 175.
    const win::RECT box{0, 0, 300, 200};
    const Delta inward = {0, 0};
    struct Case {
        Grip grip;
        Delta delta;
        win::RECT expected;
    } cases[] = {
        {Grip::Right, {-1000, 0}, {0, 0, 100, 200}},      {Grip::Left, {1000, 0}, {200, 0, 300, 200}},
        {Grip::Low, {0, 1000}, {0, 175, 300, 200}},       {Grip::High, {0, -1000}, {0, 0, 300, 25}},
        {Grip::LeftLow, {1000, 1000}, {200, 175, 300, 200}}, {Grip::LeftHigh, {1000, -1000}, {200, 0, 300, 25}},
        {Grip::RightHigh, {-1000, -1000}, {0, 0, 100, 25}}, {Grip::RightLow, {-1000, 1000}, {0, 175, 100, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(GripDragBox(box, c.grip, c.delta), c.expected) << int(c.grip);
    EXPECT_EQ(GripDragBox(box, Grip::Right, inward), box);
}

// Negative values go up toward zero: -49 gives -25, where a floor would give -50.
TEST(DesignDrag, GridLinkageTruncatesTowardZeroOnThe25Grid) {
    struct Case {
        int value, expected;
    } cases[] = {{0, 0}, {24, 0}, {25, 25}, {49, 25}, {-1, 0}, {-24, 0}, {-25, -25}, {-49, -25}, {-51, -50}};
    for (const Case& c : cases) EXPECT_EQ(SnapDown(c.value), c.expected) << c.value;

    // Corner and delta snap separately and are then added: -37 becomes -25, 61 becomes 50, and the
    // displayed left is 25. Snapping the sum, 24, would give 0.
    const BodyDrag snapped = DragBody({-37, 12, 25, 64}, {61, -30}, true);
    EXPECT_EQ(snapped.box, (win::RECT{-25, 0, 37, 52})) << "the corner snaps, the size stays";
    EXPECT_EQ(snapped.delta, (Delta{50, -25}));
    EXPECT_EQ(snapped.display, (win::RECT{25, -25, 87, 27}));

    const BodyDrag free = DragBody({-37, 12, 25, 64}, {61, -30}, false);
    EXPECT_EQ(free.box, (win::RECT{-37, 12, 25, 64}));
    EXPECT_EQ(free.display, (win::RECT{24, -18, 86, 34}));
}

// The step is 5, or 1 with Ctrl. Shift keeps left and top and moves only right or bottom.
TEST(DesignDrag, ArrowKeysMoveOrResizeWithUpGrowingY) {
    const win::RECT box{0, 0, 62, 52};
    struct Case {
        int key;
        bool ctrl, shift;
        win::RECT expected;
    } cases[] = {
        {win::VK_LEFT, false, false, {-5, 0, 57, 52}}, {win::VK_RIGHT, true, false, {1, 0, 63, 52}},
        {win::VK_UP, false, false, {0, 5, 62, 57}},    {win::VK_DOWN, true, false, {0, -1, 62, 51}},
        {win::VK_RIGHT, false, true, {0, 0, 67, 52}},  {win::VK_UP, true, true, {0, 0, 62, 53}},
    };
    for (const Case& c : cases) {
        KeyMove move;
        ASSERT_TRUE(ArrowKeyMove(c.key, c.ctrl, c.shift, &move));
        EXPECT_EQ(ApplyKeyMove(box, move), c.expected) << c.key;
    }
    KeyMove move;
    EXPECT_FALSE(ArrowKeyMove(win::VK_DELETE, false, false, &move));
}

}  // namespace
