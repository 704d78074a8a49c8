#include <gtest/gtest.h>

#include "views/CanvasSelection.h"

namespace {

using canvas::BandCandidate;
using win::RECT;

// Three overlapping components and one container apart from them.
const std::vector<BandCandidate> kPage = {
    {0, {100, 100, 200, 160}, L"Test.Component.1", 2},
    {1, {150, 120, 260, 200}, L"Test.Component.1", 7},
    {2, {170, 140, 230, 190}, L"Test.Component.1", 7},
    {3, {400, 100, 500, 200}, L"KYN.BlockCtrl.1", 1},
    {4, {600, 100, 700, 200}, L"KYN.GroupBoxCtrl.1", 1},
};

RECT ClickAt(int x, int y) { return {x - 1, y - 1, x, y}; }

TEST(BandTakes, ACornerInsideOrTheBoxStrictlyInside) {
    const RECT box{100, 100, 200, 160};
    struct Case {
        RECT band;
        bool taken;
    } cases[] = {
        {{150, 130, 300, 300}, true},    // top-left corner inside
        {{0, 0, 150, 130}, true},        // bottom-right corner inside
        {{50, 50, 250, 250}, true},      // the box strictly inside
        {{100, 100, 200, 160}, true},    // the top-left corner lies on the box
        {{99, 99, 200, 160}, false},     // equal right and bottom: neither inside nor strictly around
        {{0, 130, 300, 140}, false},     // crossing the box without a corner in it
        {{200, 160, 300, 300}, false},   // right and bottom are exclusive
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas::BandTakes(c.band, box), c.taken) << c.band.left << "," << c.band.top;
}

TEST(SelectByBand, AClickKeepsTheHighestSortIndexAndTheFirstOfEqualOnes) {
    EXPECT_EQ(canvas::SelectByBand(kPage, ClickAt(180, 150), false, 0), (std::vector<int>{1}));
    EXPECT_EQ(canvas::SelectByBand(kPage, ClickAt(120, 110), false, 0), (std::vector<int>{0}));
    EXPECT_TRUE(canvas::SelectByBand(kPage, ClickAt(350, 350), false, 0).empty());
}

TEST(SelectByBand, ACtrlClickAddsEveryTouchedComponent) {
    EXPECT_EQ(canvas::SelectByBand(kPage, ClickAt(180, 150), true, 0), (std::vector<int>{0, 1, 2}));
}

TEST(SelectByBand, ABandTakesEveryTouchedComponent) {
    EXPECT_EQ(canvas::SelectByBand(kPage, {90, 90, 720, 220}, false, 0), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SelectByBand, CtrlSkipsContainersOnceTheSelectionIsNonEmpty) {
    const RECT band{390, 90, 720, 220};
    EXPECT_TRUE(canvas::SelectByBand(kPage, band, true, 1).empty());
    // From an empty selection the first container is taken; after it the selection is no longer empty.
    EXPECT_EQ(canvas::SelectByBand(kPage, band, true, 0), (std::vector<int>{3}));
    EXPECT_EQ(canvas::SelectByBand(kPage, band, false, 1), (std::vector<int>{3, 4}));
}

}  // namespace
