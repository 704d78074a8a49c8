// The page frame's life on the handle layer: creation, layout, activation and close. The wx
// shell of the frame is in PageShell.cpp.
#include "views/CChildFrame.h"

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "platform/win/Messages.h"
#include "views/CPageDeleteDlg.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/PageHost.h"
#include "views/PageRules.h"

namespace {

win::HWND ParentOf(win::HWND window) { return window ? win::GetParent(window) : win::kNoWindow; }

}  // namespace

// The record enters the page table before any window exists, because creation depends on it:
// CreateWindows and CreateOperateView write through the table's last entry, and the design view
// looks its page up while it is being created.
CChildFrame::CChildFrame(PageHost& host) : m_host(host) {
    PageRecord record;
    record.m_pFrame = this;
    Common().m_Pages.push_back(record);
    Common().m_pLastFrame = this;
}

// Defined here because the header only forward-declares the view classes, and the unique_ptr
// members need the complete types to delete them.
CChildFrame::~CChildFrame() = default;

CChildFrame* CChildFrame::CreatePage(PageHost& host) {
    auto* frame = new CChildFrame(host);
    if (frame->CreateWindows()) return frame;
    // The failed page leaves neither its record nor its windows behind.
    auto& pages = Common().m_Pages;
    const int index = FindPageIndex(pages, frame);
    if (index >= 0) pages.erase(pages.begin() + index);
    if (Common().m_pLastFrame == frame) Common().m_pLastFrame = nullptr;
    // The frame is already out of the table and m_pLastFrame, since destroying the window ends in
    // WM_NCDESTROY, which deletes the frame. Without a window no such message comes, so it is
    // deleted directly.
    if (frame->m_hWnd) {
        win::DestroyWindow(frame->m_hWnd);   // deletes the frame
    } else {
        delete frame;
    }
    return nullptr;
}

bool CChildFrame::CreateWindows() {
    if (!CreateShell()) return false;
    m_designView = std::make_unique<CQuorvel2View>();
    // The pointers and the record are filled before Create, because the design view's OnCreate
    // calls back into this frame to make the operate view.
    m_pDesignView = m_designView.get();
    m_pCurrentView = m_pDesignView;
    Common().m_Pages.back().m_pDesignView = m_pDesignView;
    m_strMode = kModeDesign;
    if (!m_designView->Create(this, m_hWnd, AFX_IDW_PANE_FIRST, win::WS_VISIBLE)) return false;
    RecalcLayout();
    return true;
}

bool CChildFrame::CreateOperateView() {
    m_operateView = std::make_unique<CQuorvel2ViewOperate>();
    m_pOperateView = m_operateView.get();
    // Relies on this page's record still being the last one, which holds while the page is being
    // created.
    Common().m_Pages.back().m_pOperateView = m_pOperateView;
    return m_operateView->Create(this, m_hWnd, kHiddenViewId, kOperateViewStyle);
}

CBasic* CChildFrame::OtherView(const CBasic* view) const {
    if (view == m_pDesignView) return m_pOperateView;
    if (view == m_pOperateView) return m_pDesignView;
    return nullptr;
}

void CChildFrame::ShowView(CBasic* view) {
    CBasic* hidden = OtherView(view);
    // Both tests are needed: while the operate view is unset, a null argument matches it in
    // OtherView and yields the design view.
    if (!view || !hidden) return;
    win::ShowWindow(hidden->GetSafeHwnd(), win::SW_HIDE);
    // The control ids trade places, because RecalcLayout finds the pane to size by
    // AFX_IDW_PANE_FIRST. The layout therefore comes after the swap; earlier it would size the
    // view being hidden.
    win::SetWindowLongPtr(hidden->GetSafeHwnd(), win::GWLP_ID, kHiddenViewId);
    win::SetWindowLongPtr(view->GetSafeHwnd(), win::GWLP_ID, AFX_IDW_PANE_FIRST);
    win::ShowWindow(view->GetSafeHwnd(), win::SW_SHOW);
    view->OnInitialUpdate();
    RecalcLayout();
}

void CChildFrame::RecalcLayout() {
    const win::HWND pane = win::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    // A size message can arrive before the first view exists or after the views are gone.
    if (!pane) return;
    win::RECT client;
    win::GetClientRect(m_hWnd, &client);
    win::MoveWindow(pane, 0, 0, client.Width(), client.Height());
}

int CChildFrame::CountLiveComponents() const {
    int count = 0;
    for (const ComponentRecord& record : Common().m_Components) {
        // A control's parent is a view and the view's parent is the frame, so the grandparent
        // identifies the page, and components on either view count. The alive test comes first
        // because the control pointer is dereferenced after it.
        if (CCommon::IsControlAlive(record.m_pControl) &&
            ParentOf(ParentOf(record.m_pControl->GetSafeHwnd())) == m_hWnd)
            ++count;
    }
    return count;
}

// ---- Messages ----

win::LRESULT CChildFrame::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_NCCREATE:
        m_hWnd = hwnd;
        return win::TRUE;
    case win::WM_SIZE:
        RecalcLayout();
        if (m_pDesignView) win::SendMessage(m_pDesignView->GetSafeHwnd(), win::WM_APP_PAGE_NAME_CHANGED);
        return 0;
    case win::WM_SHOWWINDOW:
        // Posted, not sent as on WM_SIZE, so the title update and redraw run after the show
        // message has been handled.
        if (wParam && m_pDesignView) win::PostMessage(m_pDesignView->GetSafeHwnd(), win::WM_APP_PAGE_NAME_CHANGED);
        return 0;
    case win::WM_SETFOCUS: OnSetFocus(); return 0;
    case win::WM_CLOSE: OnClose(); return 0;
    // The frame's own client and non-client areas do not react to the left button.
    case win::WM_LBUTTONDOWN:
    case win::WM_NCLBUTTONDOWN: return 0;
    case win::WM_COMMAND:
        if (m_pCurrentView) return win::SendMessage(m_pCurrentView->GetSafeHwnd(), msg, wParam, lParam);
        return 0;
    case win::WM_NCDESTROY:
        DestroyShell();
        // WM_NCDESTROY is the last message a window gets; no member may be touched after this
        // line.
        delete this;
        return 0;
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void CChildFrame::OnSetFocus() {
    CCommon& common = Common();
    // Repainting and clearing the properties happen only on a switch from another page, not when
    // the same page regains the focus or no page was active.
    if (common.m_pActiveFrame && common.m_pActiveFrame != this) {
        CBasic* visible = m_strMode == kModeOperate ? static_cast<CBasic*>(m_pOperateView)
                                                    : static_cast<CBasic*>(m_pDesignView);
        if (visible) win::InvalidateRect(visible->GetSafeHwnd(), nullptr, win::TRUE);
        m_host.ClearPropertiesPane();
    }
    common.m_pActiveFrame = this;
}

void CChildFrame::OnClose() {
    CCommon& common = Common();
    switch (DecidePageClose(common.m_bProjectRunning, common.m_bClosingProject, CountLiveComponents())) {
    case PageCloseStep::Ignore: return;
    case PageCloseStep::Ask:
        if (!ConfirmPageDelete(m_hWnd)) return;
        break;
    case PageCloseStep::Close: break;
    }
    // The order matters: deleting the components needs the views and their windows, so the views
    // go afterwards.
    DeletePageComponents();
    DestroyViews();
    const int index = FindPageIndex(common.m_Pages, this);
    if (index >= 0) {
        common.m_Pages.erase(common.m_Pages.begin() + index);
        // After the erase the index names the page that followed. With pages A, B, C, closing B
        // passes the table A, C and index 1, which is now C.
        common.m_pActiveFrame = FrameAfterClose(common.m_Pages, static_cast<std::size_t>(index));
    }
    if (common.m_pLastFrame == this) common.m_pLastFrame = nullptr;
    m_host.ClearPropertiesPane();
    // Must stay last, since it deletes this frame through WM_NCDESTROY.
    win::DestroyWindow(m_hWnd);
}

// Everything on the page goes: its components with their twins and links, and its group boxes.
void CChildFrame::DeletePageComponents() {
    if (!m_pDesignView) return;
    CCommon& common = Common();
    const win::HWND design = m_pDesignView->GetSafeHwnd();
    const win::HWND operate = m_pOperateView ? m_pOperateView->GetSafeHwnd() : win::kNoWindow;
    // The selection serves as the work list for DeleteSelection, so the user's own selection is
    // dropped first; otherwise components selected on another page could be deleted too.
    common.m_SelectedComponents.clear();
    for (std::size_t i = 0; i < common.m_Components.size(); ++i) {
        const ComponentRecord& record = common.m_Components[i];
        const win::HWND parent = ParentOf(record.m_pControl ? record.m_pControl->GetSafeHwnd() : win::kNoWindow);
        // Without the null test, a component without a parent would match an absent operate view,
        // whose handle is also kNoWindow.
        const bool onPage = parent && (parent == design || parent == operate);
        // Group boxes are matched by their host view in the record, so they are found even when
        // they have no control window.
        const bool groupBoxHere = record.m_strProgID == kGroupBoxProgId &&
                                  (record.m_pHostView == m_pDesignView || record.m_pHostView == m_pOperateView);
        if (onPage || groupBoxHere) common.m_SelectedComponents.push_back(static_cast<unsigned>(i));
    }
    m_pDesignView->DeleteSelection();
}

void CChildFrame::DestroyViews() {
    // The plain pointers are cleared before the views are destroyed, so messages reaching the
    // frame meanwhile find null and skip the view.
    m_pCurrentView = nullptr;
    m_pDesignView = nullptr;
    m_pOperateView = nullptr;
    m_operateView.reset();
    m_designView.reset();
}
