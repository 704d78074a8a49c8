// What a page frame needs of the main window: the MDI parent its frames live in and the
// properties pane. The main frame implements it; tests use their own.
#pragma once

class wxAuiMDIParentFrame;

class PageHost {
public:
    virtual ~PageHost() = default;
    // The MDI parent of the page frames; null keeps the pages without wx windows.
    virtual wxAuiMDIParentFrame* GetMdiParent() = 0;
    virtual void ClearPropertiesPane() = 0;
};
