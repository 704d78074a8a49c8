// The page table's rules, free of windows: default page names, finding a frame's record, what a
// close does, and which page becomes active after one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/TableRecords.h"

// "Страница" and the record count padded to width 2: "Страница  1", "Страница 10". The count is
// that of the table at naming time, so after pages were closed a new page may repeat a name.
std::wstring DefaultPageName(std::size_t recordCount);

// The index of the frame's record (the last match wins), -1 when it has none.
int FindPageIndex(const std::vector<PageRecord>& pages, const CChildFrame* frame);

enum class PageCloseStep {
    Ignore,    // the project runs
    Ask,       // an empty page: only a confirmed question deletes it
    Close,     // a page with live components, or every page closes together
};
PageCloseStep DecidePageClose(bool projectRunning, bool closingProject, int liveComponents);

// After the record at removedIndex was erased: the frame now at that place (the new last one
// when the closed page was last), null when no page remains.
CChildFrame* FrameAfterClose(const std::vector<PageRecord>& pages, std::size_t removedIndex);
