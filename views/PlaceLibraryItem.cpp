// Placing the pending library entry on a page: which instances its flags make on which view.
#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "platform/win/Messages.h"
#include "views/CBasic.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"

namespace {

// Where the second instance of a two-faced entry starts out on its own view.
constexpr win::POINT kTwinStart{0, 25};

// Creates one instance at the end of the table and refreshes it; the new index, or -1.
int CreateInstance(CBasic* view, win::POINT at, bool design, win::POINT origin) {
    CCommon& common = Common();
    if (!view) return -1;
    // Growth of the table is the only sign of success used here. The new instance is taken to be
    // at the old size, so creation must append it.
    const std::size_t before = common.m_Components.size();
    common.CreateComponentInstance(false, view, at.x, at.y, design, origin.x, origin.y);
    if (common.m_Components.size() == before) return -1;
    const int index = static_cast<int>(before);
    common.RefreshComponent(index, view);
    return index;
}

}  // namespace

bool CBasic::PlaceLibraryItem(win::POINT client) {
    CCommon& common = Common();
    // Cleared before any test, so one click uses up the pending placement even when nothing can be
    // created.
    common.m_bPlacementPending = 0;
    if (!m_pFrame) return false;
    // A reference, not a copy: the pending entry must stay unchanged until both instances are
    // made.
    const LibraryEntry& entry = common.m_PendingEntry;
    CBasic* design = m_pFrame->m_pDesignView;
    CBasic* operate = m_pFrame->m_pOperateView;
    const win::POINT scroll = operate ? operate->GetScrollPosition() : win::POINT{};
    bool created = false;
    if (IsDesignView()) {
        if (entry.m_bDesign) {
            // The operate twin is created first and so gets the lower index. Without an operate
            // view CreateInstance answers -1 and only the design instance is made.
            if (entry.m_bOperate) created = CreateInstance(operate, kTwinStart, false, scroll) >= 0;
            // The call stands left of the || so that it runs even when the twin was created;
            // swapped, it would be skipped.
            created = CreateInstance(this, PlacementPoint(client), true, {}) >= 0 || created;
        } else {
            SetCanvasCursor(canvas::Cursor::Arrow);
        }
    } else if (entry.m_bOperate) {
        const int index = CreateInstance(this, client, false, scroll);
        created = index >= 0;
        // An entry with no design face has its window raised and moved to its transformed box.
        if (created && !entry.m_bDesign && common.IsComponentAlive(index)) {
            const win::HWND window = common.m_Components[index].m_pControl->GetSafeHwnd();
            const win::RECT box = TransformRect(common.m_Components[index].m_rcBox, true);
            win::BringWindowToTop(window);
            win::MoveWindow(window, box.left, box.top, box.Width(), box.Height());
        }
        // Tried even when the operate instance failed; either one makes the result true. The
        // design twin's window is hidden at once.
        if (entry.m_bDesign) {
            const int twin = CreateInstance(design, kTwinStart, true, {});
            // twin may be -1 here, so IsComponentAlive has to refuse that index before the table
            // is read.
            if (common.IsComponentAlive(twin))
                win::ShowWindow(common.m_Components[twin].m_pControl->GetSafeHwnd(), win::SW_HIDE);
            created = created || twin >= 0;
        }
    } else {
        SetCanvasCursor(canvas::Cursor::Arrow);
    }
    // Sent to the queue on every path that had a frame, even when nothing was created.
    win::PostMessage(common.m_hMainWnd, win::WM_APP_PROJECT_CHANGED);
    if (design) win::InvalidateRect(design->GetSafeHwnd(), nullptr, win::TRUE);
    return created;
}
