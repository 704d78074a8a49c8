// The RPC ping dialog's answer for a reachable and an unreachable computer.
#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "opc/CRpcPingDlg.h"
#include "platform/opcda/Activation.h"
#include "platform/opcda/SimulatedServer.h"

namespace {

// Takes the dialog through its three states: unknown before any check, then available, then
// unavailable. The second check also shows that nothing of the first answer stays on display.
TEST(RpcPingDialog, ShowsTheStatusIconAndSystemTextOfTheCheck) {
    opcda::SimulatedServer sim;
    sim.RegisterOn(L"rpc-dialog-host");
    CRpcPingDlg dialog(nullptr);
    EXPECT_EQ(dialog.StatusText(), L"Статус не определён");
    EXPECT_EQ(dialog.StatusIcon(), CRpcPingDlg::kIconUnknown);

    // The dialog is passed as parent to limit the search to its own controls. The text must be set
    // before OnCheck, which takes the computer name from it.
    static_cast<wxTextCtrl*>(wxWindow::FindWindowById(CRpcPingDlg::IDC_COMPUTER, &dialog))->SetValue(L"rpc-dialog-host");
    dialog.OnCheck();
    EXPECT_EQ(dialog.StatusText(), L"Доступен");
    EXPECT_EQ(dialog.StatusIcon(), CRpcPingDlg::kIconAvailable);
    EXPECT_EQ(dialog.ResultLine(), L"0x00000000: Операция успешно завершена.");

    static_cast<wxTextCtrl*>(wxWindow::FindWindowById(CRpcPingDlg::IDC_COMPUTER, &dialog))->SetValue(L"far-away");
    dialog.OnCheck();
    EXPECT_EQ(dialog.StatusText(), L"Недоступен");
    EXPECT_EQ(dialog.StatusIcon(), CRpcPingDlg::kIconUnavailable);
    // The code is the HRESULT form of Win32 error 1722: 0x80070000 combined with 0x6BA.
    EXPECT_EQ(dialog.ResultLine(), L"0x800706BA: Сервер RPC недоступен.");
    dialog.Destroy();
}

}  // namespace
