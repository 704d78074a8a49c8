// CQuorvel2ViewOperate: a page's operate view, the front panel. The components' own windows are
// its children; the canvas paints the page, the grid and the selection frames behind them. While
// the project is edited the mouse and the arrow keys select, move and resize the component
// windows (a window follows its box when the button or key is released) and library entries are
// dropped on the 10-unit grid; while it runs the input goes to the enabled components and the
// view only keeps the typed-key buffer.
#pragma once

#include "views/CBasic.h"

class CQuorvel2ViewOperate : public CBasic {
public:
    CQuorvel2ViewOperate();

    void OnInitialUpdate() override;
    void OnLButtonUp(win::UINT flags, int x, int y) override;
    void OnKeyDown(win::UINT key, win::UINT repeat, win::UINT flags) override;
    void OnKeyUp(win::UINT key, win::UINT repeat, win::UINT flags) override;

    // ---- Component events ----
    // 104: the properties of the first selected component, or of the page when none is.
    void OnShowProperties(int index);
    // 108: the component takes the box (page units) and becomes the only selection.
    void OnGrab(int key, int x, int y, int width, int height);

protected:
    void AddOwnEvents(com::EventMap& map) override;

private:
    void CommitDrag();
    void DropLibraryItem(int x, int y);
    void MoveSelectionByKey(win::UINT key);
    void ApplySelectionRects();
    // The component's window to its box less the scroll position, in the same place of the z-order.
    void ApplyComponentRect(int index);
};
