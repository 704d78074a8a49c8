/*
 * Asks for confirmation in a message box and turns the answer into a bool for the frame's close
 * handling. A local ShadowLayer darkens the desktop for exactly the length of DoModal: its
 * constructor shows the layer before the box opens, and its destructor removes it once the answer
 * is in.
 */
#include "views/CPageDeleteDlg.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>

#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

// The dark layer over the desktop, shown while the question is open.
class ShadowLayer {
public:
    ShadowLayer() {
        if (!wxTheApp) return;
        m_frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxGetDisplaySize(),
                              wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        m_frame->SetBackgroundColour(*wxBLACK);
        m_hWnd = win::BindWindow(m_frame, nullptr);
        win::SetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE,
                              win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE) | win::WS_EX_LAYERED);
        m_frame->SetTransparent(kPageDeleteShadowAlpha);
        m_frame->Show();
        m_frame->Raise();
    }
    ~ShadowLayer() {
        // A wx top-level window is removed with Destroy, which defers the deletion until its
        // pending events are handled.
        if (m_frame) m_frame->Destroy();
    }
    ShadowLayer(const ShadowLayer&) = delete;
    ShadowLayer& operator=(const ShadowLayer&) = delete;

    bool Wanted() const { return wxTheApp != nullptr; }
    win::HWND Handle() const { return m_hWnd; }

private:
    wxFrame* m_frame = nullptr;
    win::HWND m_hWnd;
};

}  // namespace

int CPageDeleteDlg::DoModal() {
    const ShadowLayer shadow;
    if (shadow.Wanted() && !shadow.Handle()) return -1;
    // Without a wx application the layer has no handle, and the caller's window owns the box.
    const win::HWND owner = shadow.Handle() ? shadow.Handle() : m_hOwner;
    const int answer = win::MessageBox(owner, LoadResString(IDS_CONFIRM_DELETE_PAGE), LoadResString(IDS_ATTENTION),
                                       win::MB_OKCANCEL | win::MB_ICONEXCLAMATION);
    // Any answer but OK becomes IDOK and keeps the page.
    return answer == win::IDOK ? win::IDCANCEL : win::IDOK;
}

bool ConfirmPageDelete(win::HWND owner) { return CPageDeleteDlg(owner).DoModal() == win::IDCANCEL; }
