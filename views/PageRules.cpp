/*
 * Answers the page table's questions from plain values, without changing the table.
 */
#include "views/PageRules.h"

#include <cstdio>

#include "res/StringIds.h"
#include "res/Strings.h"

std::wstring DefaultPageName(std::size_t recordCount) {
    wchar_t number[16];
    std::swprintf(number, std::size(number), L" %2d", static_cast<int>(recordCount));
    return LoadResString(IDS_PAGE) + number;
}

int FindPageIndex(const std::vector<PageRecord>& pages, const CChildFrame* frame) {
    // The index is unsigned, so it is tested before it is lowered and the loop ends after 0.
    for (std::size_t i = pages.size(); i-- > 0;) {
        if (pages[i].m_pFrame == frame) return static_cast<int>(i);
    }
    return -1;
}

PageCloseStep DecidePageClose(bool projectRunning, bool closingProject, int liveComponents) {
    if (projectRunning) return PageCloseStep::Ignore;
    // While the whole project closes, empty pages go without a question.
    if (!closingProject && liveComponents == 0) return PageCloseStep::Ask;
    return PageCloseStep::Close;
}

CChildFrame* FrameAfterClose(const std::vector<PageRecord>& pages, std::size_t removedIndex) {
    if (pages.empty()) return nullptr;
    // With three pages left, removedIndex 1 gives the old page 2, and removedIndex 3 gives the
    // last, index 2.
    return pages[removedIndex < pages.size() ? removedIndex : pages.size() - 1].m_pFrame;
}
