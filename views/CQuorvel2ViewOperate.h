// CQuorvel2ViewOperate: a page's operate view, the front panel. The components' own windows are
// its children; the canvas paints the page, the grid and the selection frames behind them, and
// the mouse selects, moves and resizes the component windows while the project is edited.
#pragma once

#include "views/CBasic.h"

class CQuorvel2ViewOperate : public CBasic {
public:
    CQuorvel2ViewOperate();

    void OnInitialUpdate() override;
    void OnLButtonUp(win::UINT flags, int x, int y) override;

private:
    void CommitDrag();
};
