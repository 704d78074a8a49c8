/*
 * Builds the dialog in code and runs a reachability check when its button is pressed. OnCheck
 * passes the computer name to the check function on the calling thread, then turns the HRESULT
 * into a status line, an icon and a result text. The check is a replaceable function, so the same
 * path can run without a network.
 */
#include "opc/CRpcPingDlg.h"

#include <cstdio>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valnum.h>

#include "opc/CPing.h"
#include "platform/opcda/Activation.h"
#include "platform/win/DialogHook.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

constexpr int kDefaultTimeoutMs = 500;
constexpr int kIconSize = 16;

wxBitmap IconBitmap(int icon) {
    // Any number other than the three named here, kIconUnknown among them, gets the question mark.
    const wxArtID art = icon == CRpcPingDlg::kIconAvailable     ? wxART_TICK_MARK
                        : icon == CRpcPingDlg::kIconUnavailable ? wxART_ERROR
                        : icon == CRpcPingDlg::kIconDialog      ? wxART_INFORMATION
                                                                : wxART_QUESTION;
    return wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(kIconSize, kIconSize));
}

std::wstring ResultText(com::HRESULT hr) {
    wchar_t number[16];
    // The cast to unsigned makes a failure code print as eight digits, such as 0x80070005. With
    // the prefix and the terminator that takes 11 of the 16 characters.
    std::swprintf(number, 16, L"0x%08X", static_cast<std::uint32_t>(hr));
    return std::wstring(number) + L": " + opcda::SystemMessageText(hr);
}

}  // namespace

// An empty check function selects CheckOpcEnum, so m_check can be called without a test. The
// controls made with new belong to the dialog as their parent, which deletes them; the member
// pointers only refer to them.
CRpcPingDlg::CRpcPingDlg(wxWindow* parent, Check check)
    : wxDialog(parent, wxID_ANY, L"RPC пинг"), m_check(check ? std::move(check) : Check(&CheckOpcEnum)) {
    wxIcon icon;
    icon.CopyFromBitmap(IconBitmap(kIconDialog));
    SetIcon(icon);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1094, L"RPC пинг определят доступность DCOM на удалённом компьютере"), 0,
               wxALL, 8);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, 1095, L"Имя компьютера"), 0, wxALIGN_CENTER_VERTICAL);
    m_pComputer = new wxTextCtrl(this, IDC_COMPUTER, L"");
    grid->Add(m_pComputer, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, 1096, L"Время ожидания, мс"), 0, wxALIGN_CENTER_VERTICAL);
    m_pTimeout = new wxTextCtrl(this, IDC_TIMEOUT, std::to_wstring(kDefaultTimeoutMs), wxDefaultPosition,
                                wxDefaultSize, 0, wxIntegerValidator<unsigned>());
    grid->Add(m_pTimeout, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* checkButton = new wxButton(this, IDC_CHECK, L"Проверить");
    sizer->Add(checkButton, 0, wxALL | wxALIGN_RIGHT, 8);
    auto* status = new wxBoxSizer(wxHORIZONTAL);
    m_pIcon = new wxStaticBitmap(this, IDC_STATUS_ICON, IconBitmap(kIconUnknown));
    status->Add(m_pIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pStatus = new wxStaticText(this, IDC_STATUS, LoadResString(IDS_PING_STATUS_UNKNOWN));
    status->Add(m_pStatus, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(status, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    m_pResult = new wxTextCtrl(this, IDC_RESULT, L"", wxDefaultPosition, wxSize(-1, 60), wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(m_pResult, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(this, wxID_OK, L"OK"), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(sizer);
    // Set after SetSizerAndFit, which puts in a minimum of its own. The -1 leaves the height
    // without a limit from here.
    SetMinSize(wxSize(420, -1));
    Fit();

    checkButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheck(); });
}

long CRpcPingDlg::DoModal(win::HWND owner) {
    // ShowModal is handed over as a callback, so the hook decides when the dialog runs and can act
    // before and after it.
    return win::RunModalDialog(owner, kDialogId, L"CRpcPingDlg", [this] { return static_cast<long>(ShowModal()); });
}

void CRpcPingDlg::OnCheck() {
    // COM can dispatch window messages while a call to another process is pending, so a second
    // click may arrive during a check. It is dropped here.
    if (m_bBusy) return;
    m_bBusy = true;
    {
        wxBusyCursor wait;
        // Blocks until the check returns; the block around it restores the cursor before the busy
        // flag is cleared.
        const com::HRESULT hr = m_check(m_pComputer->GetValue().ToStdWstring());
        // SUCCEEDED accepts any code that is not negative, so S_FALSE also counts as reachable.
        const bool reachable = com::SUCCEEDED(hr);
        m_pStatus->SetLabel(LoadResString(reachable ? IDS_PING_AVAILABLE : IDS_PING_UNAVAILABLE));
        SetStatusIcon(reachable ? kIconAvailable : kIconUnavailable);
        m_pResult->SetValue(ResultText(hr));
    }
    m_bBusy = false;
}

void CRpcPingDlg::SetStatusIcon(int icon) {
    // The number is kept because the bitmap cannot tell which icon it was made from.
    m_nStatusIcon = icon;
    m_pIcon->SetBitmap(IconBitmap(icon));
}

std::wstring CRpcPingDlg::StatusText() const { return m_pStatus->GetLabel().ToStdWstring(); }

std::wstring CRpcPingDlg::ResultLine() const { return m_pResult->GetValue().ToStdWstring(); }
