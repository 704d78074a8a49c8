// The wx side of a page frame: a wxAuiMDIChildFrame under the host's MDI parent, bound to the
// frame's handle so that the views' windows become its wx children. The binding passes only
// size, move and destruction to the handle; closing and activation are passed on here.
#include <wx/aui/aui.h>

#include "model/CCommon.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "views/CChildFrame.h"
#include "views/PageHost.h"

namespace {

// A page frame without wx: the size a page has before any layout.
constexpr win::RECT kHeadlessFrameRect{0, 0, 800, 600};

// An MDI child is a frame by class but a plain child window on screen: the top-level window's
// step when it is realized (decorations, the resize grip) does not apply to it, and GTK says so.
class PageShellFrame : public wxAuiMDIChildFrame {
public:
    using wxAuiMDIChildFrame::wxAuiMDIChildFrame;
#ifdef __WXGTK__
    void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
#endif
};

}  // namespace

bool CChildFrame::CreateShell() {
    wxAuiMDIParentFrame* parent = m_host.GetMdiParent();
    if (!parent)
        return bool(win::CreateHandlerWindow(this, Common().m_hMainWnd, 0, win::WS_VISIBLE, kHeadlessFrameRect));

    m_pShell = new PageShellFrame(parent, wxID_ANY, wxString(m_strTitle));
    m_hWnd = win::BindWindow(m_pShell, this);
    if (!m_hWnd) return false;
    // The handlers name the page by its handle: they may run after the page is gone.
    const win::HWND page = m_hWnd;
    // The page decides about its close itself; the framework's close only asks it.
    m_pShell->Bind(wxEVT_CLOSE_WINDOW, [page](wxCloseEvent& event) {
        event.Veto();
        win::SendMessage(page, win::WM_CLOSE);
    });
    m_pShell->Bind(wxEVT_ACTIVATE, [page](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive()) win::SendMessage(page, win::WM_SETFOCUS);
    });
    // A new child is activated inside its constructor, before the handler above is bound.
    if (parent->GetActiveChild() == m_pShell) win::SendMessage(m_hWnd, win::WM_SETFOCUS);
    return true;
}

void CChildFrame::DestroyShell() {
    if (!m_pShell) return;
    wxAuiMDIChildFrame* shell = m_pShell;
    m_pShell = nullptr;
    // When wx destroys the shell itself, the binding destroys the handle from within.
    if (!shell->IsBeingDeleted()) shell->Destroy();
}

void CChildFrame::BringToTop() {
    win::BringWindowToTop(m_hWnd);
    if (m_pShell) m_pShell->Activate();
}

void CChildFrame::SetTitle(const std::wstring& title) {
    m_strTitle = title;
    if (m_pShell) m_pShell->SetTitle(wxString(title));
}
