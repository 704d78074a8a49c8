// Message boxes, file dialogs, popup menus and modal dialogs, all through one hook.
//
// Without a handler installed each call runs the real wx dialog. A test installs a DialogScript:
// every request is then answered from the script's queue, in order, and written down, so that the
// test can read what was asked (text, caption, flags, menu items, file dialog settings).
#pragma once

#include "platform/win/Win.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class wxMessageDialog;

namespace win {

// MessageBox types and answers.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// File dialog flags that the program passes.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// Popup menu items and TrackPopupMenu flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct MenuItem {
    UINT id = 0;
    std::wstring text;
    UINT flags = MF_STRING;
    std::vector<MenuItem> submenu = {};   // with MF_POPUP
};

// Filters are written "Text|*.ext|Text|*.a;*.b|" (a trailing "|" or "||" is allowed).
struct FileDialogRequest {
    std::wstring title;
    std::wstring initialDir;
    std::wstring fileName;
    std::wstring filter;
    std::wstring defaultExt;
    DWORD flags = 0;
};

enum class DialogKind { MessageBox, OpenFile, SaveFile, PopupMenu, Modal };

struct DialogRequest {
    DialogKind kind = DialogKind::MessageBox;
    HWND owner;
    std::wstring text;      // message box text
    std::wstring caption;   // message box caption, modal dialog name
    UINT flags = 0;         // MB_ type, TPM_ flags, modal dialog id
    FileDialogRequest file;
    std::vector<MenuItem> menu;
    POINT at;               // popup menu position, screen coordinates
};

// code: the ID answer of a message box, the command of a menu (0 none), IDOK / IDCANCEL of a file
// dialog, a modal dialog's result. path: the file a file dialog picked.
struct DialogAnswer {
    int code = 0;
    std::wstring path;
};

using DialogHandler = std::function<DialogAnswer(const DialogRequest&)>;
// Installs a handler for every dialog; returns the previous one. An empty handler means the real
// wx dialogs.
DialogHandler SetDialogHandler(DialogHandler handler);

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
// Gives a real message box of the type its buttons' labels: the program speaks Russian, so its
// boxes do too, whatever the toolkit's own language.
void LabelMessageBoxButtons(wxMessageDialog& dialog, UINT type);
// True with the chosen path on OK.
bool GetOpenFileName(HWND owner, const FileDialogRequest& request, std::wstring* path);
bool GetSaveFileName(HWND owner, const FileDialogRequest& request, std::wstring* path);
// With TPM_RETURNCMD returns the chosen command (0 none); otherwise posts it to the owner as
// WM_COMMAND and returns non-zero when one was chosen.
UINT TrackPopupMenu(const std::vector<MenuItem>& menu, UINT flags, int x, int y, HWND owner);
// A modal dialog of the program: show runs it (ShowModal) and gives its result.
long RunModalDialog(HWND owner, UINT dialogId, const std::wstring& name, const std::function<long()>& show);

// Answers dialogs by script while it lives; the handler before it comes back afterwards.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& Answer(int code);                     // the next dialog answers this code
    DialogScript& AnswerFile(const std::wstring& path);  // the next dialog picks this file (IDOK)
    const std::vector<DialogRequest>& Asked() const { return asked_; }
    // Requests that found no answer left; they were answered IDCANCEL (a menu: 0) with no path.
    int Unanswered() const { return unanswered_; }

private:
    DialogAnswer Next(const DialogRequest& request);

    std::deque<DialogAnswer> answers_;
    std::vector<DialogRequest> asked_;
    int unanswered_ = 0;
    DialogHandler previous_;
};

}  // namespace win
