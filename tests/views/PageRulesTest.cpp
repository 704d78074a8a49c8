/*
 * Checks the rules for naming, finding and closing pages without opening a window. Frames are
 * made-up addresses, which Pages wraps in records in the order given, so results are compared by
 * pointer or position alone. One closing rule decides what happens to the page, the other names
 * the frame to activate next.
 */
#include <gtest/gtest.h>

#include "views/PageRules.h"

namespace {

TEST(DefaultPageName, PadsTheNumberToTwoPlaces) {
    EXPECT_EQ(DefaultPageName(1), L"Страница  1");
    EXPECT_EQ(DefaultPageName(9), L"Страница  9");
    EXPECT_EQ(DefaultPageName(10), L"Страница 10");
    EXPECT_EQ(DefaultPageName(123), L"Страница 123");
}

// Distinct for each n and not null from 1 up. No object lives at the address, so it may be
// compared but never dereferenced.
CChildFrame* Frame(int n) { return reinterpret_cast<CChildFrame*>(static_cast<std::uintptr_t>(0x1000 * n)); }

std::vector<PageRecord> Pages(std::initializer_list<int> frames) {
    std::vector<PageRecord> pages;
    for (int n : frames) {
        PageRecord record;
        record.m_pFrame = Frame(n);
        pages.push_back(record);
    }
    return pages;
}

TEST(FindPageIndex, TheLastMatchWins) {
    const auto pages = Pages({1, 2, 1, 3});
    EXPECT_EQ(FindPageIndex(pages, Frame(1)), 2);
    EXPECT_EQ(FindPageIndex(pages, Frame(3)), 3);
    EXPECT_EQ(FindPageIndex(pages, Frame(4)), -1);
    EXPECT_EQ(FindPageIndex({}, Frame(1)), -1);
}

TEST(DecidePageClose, OnlyAnEmptyPageIsAskedAbout) {
    struct Case {
        // running outranks the other two; closingAll then suppresses the question for an empty
        // page.
        bool running, closingAll;
        int live;
        PageCloseStep step;
    } cases[] = {
        {true, false, 0, PageCloseStep::Ignore},
        {true, true, 3, PageCloseStep::Ignore},
        {false, false, 0, PageCloseStep::Ask},
        {false, false, 2, PageCloseStep::Close},
        {false, true, 0, PageCloseStep::Close},
    };
    for (const Case& c : cases) EXPECT_EQ(DecidePageClose(c.running, c.closingAll, c.live), c.step);
}

TEST(FrameAfterClose, ThePageThatTookThePlaceOrTheNewLast) {
    struct Case {
        std::initializer_list<int> remaining;
        // An index from before the closing, while remaining is the list after it: with {1, 3} and
        // 1, position 1 now holds frame 3.
        std::size_t removed;
        CChildFrame* active;
    } cases[] = {
        {{2, 3}, 0, Frame(2)},
        {{1, 3}, 1, Frame(3)},
        {{1, 2}, 2, Frame(2)},   // the last page closed: the new last
        {{}, 0, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameAfterClose(Pages(c.remaining), c.removed), c.active);
}

}  // namespace
