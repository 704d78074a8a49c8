#include "views/CQuorvel2ViewOperate.h"

#include "model/CCommon.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "platform/com/ComError.h"
#include "views/ViewIds.h"

CQuorvel2ViewOperate::CQuorvel2ViewOperate() : CBasic(kOperateViewKind) {}

void CQuorvel2ViewOperate::OnInitialUpdate() {
    m_szPage = m_szGrid = {kOperatePageExtent, kOperatePageExtent};
    SetScrollSizesAnisotropic(m_szPage, m_szPage, {kOperateLineStep, kOperateLineStep});
}

void CQuorvel2ViewOperate::OnLButtonUp(win::UINT flags, int x, int y) {
    CBasic::OnLButtonUp(flags, x, y);
    CCommon& common = Common();
    if (common.m_bProjectRunning) return;
    if (common.m_bPlacementPending) {
        SetCanvasCursor(canvas::Cursor::Arrow);
        ErasePlacementPreview();
    } else if (!common.m_bSelectionHit && common.m_bMouseDown) {
        const win::RECT band = canvas::NormalizedBand(m_ptDown, {x, y});
        m_ptBand = {band.right, band.bottom};
        RubberBandSelect(band);
    } else if (common.m_bSelectionHit && common.m_bSizing) {
        CommitDrag();
    }
    if (!common.m_bPlacementPending && common.m_SelectedComponents.size() == 1) HitTestSizeGrips(x, y);
    common.m_bMouseDown = 0;
    if (!common.m_SelectedComponents.empty() && common.IsComponentAlive(int(common.m_SelectedComponents.front())))
        PostShowProperties(int(common.m_SelectedComponents.front()), 1);
    Invalidate();
}

// The component windows follow their boxes once the button is released.
void CQuorvel2ViewOperate::CommitDrag() {
    CCommon& common = Common();
    common.m_bSizing = 0;
    const win::POINT scroll = GetScrollPosition();
    for (unsigned index : common.m_SelectedComponents) {
        if (!IsValidComponentIndex(int(index))) continue;
        ComponentRecord& record = common.m_Components[index];
        ControlWindow& control = *record.m_pControl;
        const win::RECT box = record.m_rcBox;
        try {
            component::SetLeft(control, box.left - scroll.x);
            component::SetTop(control, box.top - scroll.y);
        } catch (const com::ComError&) {
        }
        win::SetWindowPos(control.GetSafeHwnd(), win::HWND_TOP, box.left - scroll.x, box.top - scroll.y,
                          box.Width(), box.Height(), win::SWP_NOZORDER);
        PostShowProperties(int(common.m_SelectedComponents.front()), 0);
        common.RefreshComponent(int(index), this);
    }
}
