// The RPC ping dialog: asks whether OPC DA servers can be reached on a computer (OpcEnum can be
// created there) and shows the answer with its system text.
#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>

#include "platform/com/ComError.h"
#include "platform/win/Win.h"

class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class CRpcPingDlg : public wxDialog {
public:
    static constexpr win::UINT kDialogId = 451;
    static constexpr int IDC_COMPUTER = 1012;
    static constexpr int IDC_TIMEOUT = 1003;
    static constexpr int IDC_CHECK = 1004;
    static constexpr int IDC_RESULT = 1005;
    static constexpr int IDC_STATUS = 1093;
    static constexpr int IDC_STATUS_ICON = 1032;
    // Icons of the status: not checked yet, reachable, not reachable; and the dialog's own.
    static constexpr int kIconUnknown = 1052;
    static constexpr int kIconAvailable = 1053;
    static constexpr int kIconUnavailable = 1054;
    static constexpr int kIconDialog = 1043;

    using Check = std::function<com::HRESULT(const std::wstring& computer)>;

    // check: CheckOpcEnum unless a test gives another.
    explicit CRpcPingDlg(wxWindow* parent, Check check = {});

    // Modal, through the program's dialog hook.
    long DoModal(win::HWND owner);
    // Button 1004.
    void OnCheck();

    std::wstring StatusText() const;
    std::wstring ResultLine() const;
    int StatusIcon() const { return m_nStatusIcon; }

private:
    void SetStatusIcon(int icon);

    Check m_check;
    wxTextCtrl* m_pComputer = nullptr;
    wxTextCtrl* m_pTimeout = nullptr;
    wxTextCtrl* m_pResult = nullptr;
    wxStaticText* m_pStatus = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    int m_nStatusIcon = kIconUnknown;
    bool m_bBusy = false;
};
