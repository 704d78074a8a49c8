#include "views/CQuorvel2View.h"

#include "model/CCommon.h"
#include "platform/win/Messages.h"
#include "views/CChildFrame.h"
#include "views/PageRules.h"

CQuorvel2View::CQuorvel2View() : CBasic(kDesignViewKind) {}

int CQuorvel2View::OnCreate() {
    if (CBasic::OnCreate() == -1 || !m_pFrame) return -1;
    if (FindPageIndex(Common().m_Pages, m_pFrame) >= 0 && !m_pFrame->CreateOperateView()) return -1;
    if (!Common().m_bLoadingProject) SetPageName(L"");
    return 0;
}

int CQuorvel2View::SetPageName(const std::wstring& name) {
    CCommon& common = Common();
    if (!m_pFrame) return -1;
    const std::wstring pageName = name.empty() ? DefaultPageName(common.m_Pages.size()) : name;
    m_pFrame->SetTitle(pageName);
    const int index = FindPageIndex(common.m_Pages, m_pFrame);
    if (index < 0) return -1;
    PageRecord& record = common.m_Pages[index];
    record.m_strName = pageName;
    record.m_pView = this;
    record.m_hFrameWnd = m_pFrame->GetSafeHwnd().ToI4();
    record.m_bVisibleAtStart = 0;
    record.m_bGrid = 1;
    return index;
}

void CQuorvel2View::OnPageRenamed() {
    const int index = m_pFrame ? FindPageIndex(Common().m_Pages, m_pFrame) : -1;
    if (index < 0) return;
    m_pFrame->SetTitle(Common().m_Pages[index].m_strName);
    Invalidate();
}

win::LRESULT CQuorvel2View::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_APP_PAGE_NAME_CHANGED) {
        OnPageRenamed();
        return 0;
    }
    return CBasic::WindowProc(hwnd, msg, wParam, lParam);
}
