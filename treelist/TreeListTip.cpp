// The hover tip window: position, text, shown state, and the wx popup that shows it.
#include "treelist/TreeListMessages.h"

#include "treelist/TreeListTip.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/popupwin.h>
#include <wx/settings.h>

namespace treelist {
namespace {

// Keeps a tip window's position and popup in a TipData stored in the window's extra bytes, and
// drives them by messages. A tracking position is only stored; activation then asks the owner for
// the text and shows the popup there, so the position has to be sent first. Mouse events on the
// popup are passed on to the owner.
constexpr int kTipMargin = 2;

// The owner's handle is expected in the tip window's user data; the text request, mouse messages
// and focus all go there.
HWND Owner(HWND tip) { return HWND(static_cast<std::uint32_t>(win::GetWindowLongPtr(tip, win::GWLP_USERDATA))); }

// The popup that shows the tip's text; the mouse on it is the owner's mouse.
class TipPopup : public wxPopupWindow {
public:
    explicit TipPopup(HWND tip) : wxPopupWindow(wxTheApp->GetTopWindow(), wxBORDER_SIMPLE), tip_(tip) {
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        Bind(wxEVT_PAINT, &TipPopup::OnPaint, this);
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                                 wxEVT_RIGHT_DCLICK, wxEVT_MOTION})
            Bind(type, &TipPopup::OnMouse, this);
    }

    // Fits the window to the text before showing it, and refreshes because a popup that is already
    // open would keep its old text.
    void ShowText(const wxString& text, wxPoint at) {
        text_ = text;
        wxClientDC dc(this);
        const wxSize extent = dc.GetTextExtent(text);
        SetSize(at.x, at.y, extent.x + 2 * kTipMargin + 2, extent.y + 2 * kTipMargin + 2);
        Show();
        Refresh();
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(text_, kTipMargin, kTipMargin);
    }

    // Converts the point from popup to screen to owner coordinates, so the owner can hit-test it
    // as if the popup were not there. An event that is no button press, release or double click is
    // sent as a move.
    void OnMouse(wxMouseEvent& event) {
        const HWND owner = Owner(tip_);
        win::POINT pt{event.GetX(), event.GetY()};
        const wxPoint screen = ClientToScreen(wxPoint(pt.x, pt.y));
        pt = {screen.x, screen.y};
        win::ScreenToClient(owner, &pt);
        UINT msg = win::WM_MOUSEMOVE;
        if (event.LeftDown()) msg = win::WM_LBUTTONDOWN;
        else if (event.LeftUp()) msg = win::WM_LBUTTONUP;
        else if (event.LeftDClick()) msg = win::WM_LBUTTONDBLCLK;
        else if (event.RightDown()) msg = win::WM_RBUTTONDOWN;
        else if (event.RightUp()) msg = win::WM_RBUTTONUP;
        else if (event.RightDClick()) msg = win::WM_RBUTTONDBLCLK;
        WPARAM keys = (event.LeftIsDown() ? win::MK_LBUTTON : 0) | (event.RightIsDown() ? win::MK_RBUTTON : 0) |
                      (event.ShiftDown() ? win::MK_SHIFT : 0) | (event.ControlDown() ? win::MK_CONTROL : 0);
        win::SendMessage(owner, msg, keys, win::MAKELPARAM(pt.x, pt.y));
    }

    HWND tip_;
    wxString text_;
};

// Lives from WM_CREATE to WM_NCDESTROY. The popup stays null until text is first shown, and is
// then reused.
struct TipData {
    win::POINT position;
    TipPopup* popup = nullptr;
};

TipData* Data(HWND hwnd) { return reinterpret_cast<TipData*>(win::GetWindowLongPtr(hwnd, 0)); }

void Activate(HWND hwnd, TipData* t, bool on) {
    if (!on) {
        win::ShowWindow(hwnd, win::SW_HIDE);
        if (t->popup) t->popup->Hide();
        return;
    }
    win::NMHDR hdr;
    hdr.hwndFrom = hwnd;
    hdr.idFrom = win::GetDlgCtrlID(hwnd);
    hdr.code = win::TTN_GETDISPINFOW;
    // The owner answers with a pointer to the text as the message result; null is shown as an
    // empty string.
    const auto* text = reinterpret_cast<const wchar_t*>(
        win::SendMessage(Owner(hwnd), win::WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)));
    // The owner may destroy the tip while answering, which also deletes t, so neither may be used
    // after that.
    if (!win::IsWindow(hwnd)) return;
    win::SetWindowText(hwnd, text ? text : L"");
    win::ShowWindow(hwnd, win::SW_SHOWNA);
    // Without a wx top window to act as parent, the tip still keeps its text and shown state, but
    // no popup appears.
    if (!wxTheApp || !wxTheApp->GetTopWindow()) return;
    if (!t->popup) t->popup = new TipPopup(hwnd);
    t->popup->ShowText(wxString(win::GetWindowText(hwnd)), wxPoint(t->position.x, t->position.y));
}

LRESULT TipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TipData* t = Data(hwnd);
    switch (msg) {
    case win::WM_CREATE:
        win::SetWindowLongPtr(hwnd, 0, reinterpret_cast<win::LONG_PTR>(new TipData));
        return 0;
    case win::WM_NCDESTROY:
        // The popup is a wx window and goes through Destroy rather than delete. The slot is zeroed
        // afterwards so that later messages find no data.
        if (t && t->popup) t->popup->Destroy();
        delete t;
        win::SetWindowLongPtr(hwnd, 0, 0);
        return 0;
    default: break;
    }
    // Messages can arrive before WM_CREATE or after WM_NCDESTROY, when there is no TipData to work
    // on.
    if (!t) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case win::TTM_TRACKPOSITION:
        t->position = {win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
        return 0;
    case win::TTM_TRACKACTIVATE: Activate(hwnd, t, wParam != 0); return 0;
    case win::TTM_SETMAXTIPWIDTH: return 0;
    // The tip never keeps the focus: it goes back to the owner.
    case win::WM_SETFOCUS: win::SetFocus(Owner(hwnd)); return 0;
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterTipClass() {
    win::WNDCLASS wc;
    wc.name = kTipClassName;
    wc.proc = TipProc;
    // Reserves room in each window for the TipData pointer that Data reads at offset 0.
    wc.windowBytes = sizeof(void*);
    win::RegisterClass(wc);
}

}  // namespace treelist
