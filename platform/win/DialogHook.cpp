// The dialog hook and the real wx dialogs behind it.
#include "platform/win/DialogHook.h"

#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace win {
namespace {

// The handler is a function-local static, so it is constructed on first use. An empty handler is
// the state in which Ask runs the real dialogs.
DialogHandler& CurrentHandler() {
    static DialogHandler handler;
    return handler;
}

wxWindow* OwnerWindow(HWND owner) { return WindowFromHandle(owner); }

// The three masks split the type into independent parts. For example 0x124 gives wxYES_NO from 4,
// wxICON_QUESTION from 0x20 and wxNO_DEFAULT from 0x100.
long MessageBoxStyle(UINT type) {
    long style = 0;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_YESNOCANCEL:
    case MB_ABORTRETRYIGNORE: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
    }
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: style |= wxICON_NONE; break;
    }
    // The second button is No in the boxes built on wxYES_NO and Cancel in those built on wxOK |
    // wxCANCEL, so the default flag depends on the style chosen above.
    if ((type & MB_DEFMASK) == MB_DEFBUTTON2) style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
    if ((type & MB_DEFMASK) == MB_DEFBUTTON3) style |= wxCANCEL_DEFAULT;
    return style;
}

// wx has Yes/No/Cancel and OK/Cancel; the other two kinds borrow those buttons.
int MessageBoxAnswer(UINT type, int wxAnswer) {
    const UINT kind = type & MB_TYPEMASK;
    // Yes stands for Abort, No for Retry and Cancel for Ignore. This must match the label order in
    // ButtonLabels, or a button would return another button's answer.
    if (kind == MB_ABORTRETRYIGNORE) return wxAnswer == wxID_YES ? IDABORT : wxAnswer == wxID_NO ? IDRETRY : IDIGNORE;
    if (kind == MB_RETRYCANCEL) return wxAnswer == wxID_OK ? IDRETRY : IDCANCEL;
    switch (wxAnswer) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_OK: return IDOK;
    default: return IDCANCEL;
    }
}

constexpr wchar_t kYesLabel[] = L"Да";
constexpr wchar_t kNoLabel[] = L"Нет";
constexpr wchar_t kCancelLabel[] = L"Отмена";
constexpr wchar_t kOkLabel[] = L"ОК";
constexpr wchar_t kAbortLabel[] = L"Прервать";
constexpr wchar_t kRetryLabel[] = L"Повторить";
constexpr wchar_t kIgnoreLabel[] = L"Пропустить";

// In the order of the buttons MessageBoxStyle asks wx for.
std::vector<const wchar_t*> ButtonLabels(UINT type) {
    // The number of labels matters as well as their order: LabelMessageBoxButtons picks the wx
    // call by it and indexes the list without a further check.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {kOkLabel, kCancelLabel};
    case MB_ABORTRETRYIGNORE: return {kAbortLabel, kRetryLabel, kIgnoreLabel};
    case MB_YESNOCANCEL: return {kYesLabel, kNoLabel, kCancelLabel};
    case MB_YESNO: return {kYesLabel, kNoLabel};
    case MB_RETRYCANCEL: return {kRetryLabel, kCancelLabel};
    default: return {kOkLabel};
    }
}

DialogAnswer RealMessageBox(const DialogRequest& request) {
    wxMessageDialog dialog(OwnerWindow(request.owner), request.text, request.caption, MessageBoxStyle(request.flags));
    // The labels must be in place before ShowModal, which does not return until the box is closed.
    LabelMessageBoxButtons(dialog, request.flags);
    return DialogAnswer{MessageBoxAnswer(request.flags, dialog.ShowModal()), {}};
}

// wx expects description and pattern pairs without a closing separator, so "Text|*.txt||" is cut
// to "Text|*.txt". A filter that is empty or holds nothing but bars becomes the wx default
// wildcard.
wxString Wildcard(std::wstring filter) {
    while (!filter.empty() && filter.back() == L'|') filter.pop_back();
    return filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString(filter);
}

DialogAnswer RealFileDialog(const DialogRequest& request) {
    const FileDialogRequest& file = request.file;
    long style = request.kind == DialogKind::SaveFile ? wxFD_SAVE : wxFD_OPEN;
    if (file.flags & OFN_OVERWRITEPROMPT) style |= wxFD_OVERWRITE_PROMPT;
    if (file.flags & OFN_FILEMUSTEXIST) style |= wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(OwnerWindow(request.owner), file.title, file.initialDir, file.fileName, Wildcard(file.filter), style);
    if (dialog.ShowModal() != wxID_OK) return DialogAnswer{IDCANCEL, {}};
    return DialogAnswer{IDOK, dialog.GetPath().ToStdWstring()};
}

void AppendItems(wxMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        // The separator test comes first, so the id, text and other flags of a separator entry are
        // ignored.
        if (item.flags & MF_SEPARATOR) {
            menu.AppendSeparator();
            continue;
        }
        if (item.flags & MF_POPUP) {
            // The parent menu takes ownership of the submenu, which is why it is allocated with
            // new and not deleted here.
            auto* sub = new wxMenu;
            AppendItems(*sub, item.submenu);
            menu.AppendSubMenu(sub, item.text);
            continue;
        }
        // wx lets only checkable items be checked, so the kind of item has to be chosen when it is
        // appended.
        wxMenuItem* added = (item.flags & MF_CHECKED) ? menu.AppendCheckItem(static_cast<int>(item.id), item.text)
                                                      : menu.Append(static_cast<int>(item.id), item.text);
        if (item.flags & MF_CHECKED) added->Check(true);
        if (item.flags & (MF_GRAYED | MF_DISABLED)) added->Enable(false);
    }
}

DialogAnswer RealPopupMenu(const DialogRequest& request) {
    wxWindow* owner = OwnerWindow(request.owner);
    // wx needs a window to show a menu on. Without one the answer keeps code 0, the same as
    // nothing chosen.
    if (!owner) return DialogAnswer{};
    wxMenu menu;
    AppendItems(menu, request.menu);
    // The request holds screen coordinates while wx wants them relative to the owner's client
    // area.
    const int chosen = owner->GetPopupMenuSelectionFromUser(menu, owner->ScreenToClient(wxPoint(request.at.x, request.at.y)));
    // wxID_NONE is not zero, so a dismissed menu is translated to the 0 that TrackPopupMenu tests
    // for.
    return DialogAnswer{chosen == wxID_NONE ? 0 : chosen, {}};
}

// The real dialog is passed as a callable so that nothing of wx is built when an installed handler
// answers.
DialogAnswer Ask(const DialogRequest& request, const std::function<DialogAnswer()>& real) {
    if (const DialogHandler& handler = CurrentHandler()) return handler(request);
    return real();
}

bool FileDialog(DialogKind kind, HWND owner, const FileDialogRequest& file, std::wstring* path) {
    DialogRequest request;
    request.kind = kind;
    request.owner = owner;
    request.caption = file.title;
    request.flags = file.flags;
    request.file = file;
    const DialogAnswer answer = Ask(request, [&] { return RealFileDialog(request); });
    // On any answer but IDOK the caller's path stays untouched. The path pointer may be null when
    // only the result matters.
    if (answer.code != IDOK) return false;
    if (path) *path = answer.path;
    return true;
}

}  // namespace

// The previous handler is handed back so that the caller can reinstall it, as DialogScript does.
DialogHandler SetDialogHandler(DialogHandler handler) { return std::exchange(CurrentHandler(), std::move(handler)); }

void LabelMessageBoxButtons(wxMessageDialog& dialog, UINT type) {
    const std::vector<const wchar_t*> labels = ButtonLabels(type);
    const long style = MessageBoxStyle(type);
    // Three labels with wxYES_NO cover both Yes/No/Cancel and Abort/Retry/Ignore. Retry/Cancel has
    // two labels and no wxYES_NO, so it takes the OK/Cancel branch.
    if ((style & wxYES_NO) && labels.size() == 3) dialog.SetYesNoCancelLabels(labels[0], labels[1], labels[2]);
    else if (style & wxYES_NO) dialog.SetYesNoLabels(labels[0], labels[1]);
    else if (labels.size() == 2) dialog.SetOKCancelLabels(labels[0], labels[1]);
    else dialog.SetOKLabel(labels[0]);
}

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    DialogRequest request;
    request.kind = DialogKind::MessageBox;
    request.owner = owner;
    request.text = text;
    request.caption = caption;
    request.flags = type;
    return Ask(request, [&] { return RealMessageBox(request); }).code;
}

bool GetOpenFileName(HWND owner, const FileDialogRequest& request, std::wstring* path) {
    return FileDialog(DialogKind::OpenFile, owner, request, path);
}

bool GetSaveFileName(HWND owner, const FileDialogRequest& request, std::wstring* path) {
    return FileDialog(DialogKind::SaveFile, owner, request, path);
}

UINT TrackPopupMenu(const std::vector<MenuItem>& menu, UINT flags, int x, int y, HWND owner) {
    DialogRequest request;
    request.kind = DialogKind::PopupMenu;
    request.owner = owner;
    request.flags = flags;
    request.menu = menu;
    request.at = POINT{x, y};
    const UINT chosen = static_cast<UINT>(Ask(request, [&] { return RealPopupMenu(request); }).code);
    // With TPM_RETURNCMD the caller handles the command itself, so nothing is posted and the owner
    // does not receive it a second time.
    if (flags & TPM_RETURNCMD) return chosen;
    // The command is posted, not sent, so the owner handles it from its message queue and not
    // inside this call.
    if (chosen && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}

long RunModalDialog(HWND owner, UINT dialogId, const std::wstring& name, const std::function<long()>& show) {
    DialogRequest request;
    request.kind = DialogKind::Modal;
    request.owner = owner;
    request.caption = name;
    // A modal dialog has no fields of its own in the request: its id travels in flags and its name
    // in caption.
    request.flags = dialogId;
    // An installed handler answers without show being run. An empty show counts as cancelled.
    return Ask(request, [&] { return DialogAnswer{static_cast<int>(show ? show() : IDCANCEL), {}}; }).code;
}

DialogScript::DialogScript() {
    // The handler captures this, so the script must stay at one address while installed. Nested
    // scripts must end in reverse order, because each restores the handler it found.
    previous_ = SetDialogHandler([this](const DialogRequest& request) { return Next(request); });
}

DialogScript::~DialogScript() { SetDialogHandler(std::move(previous_)); }

// Returning the script lets answers be chained in the order the dialogs will appear, as in
// Answer(IDYES).AnswerFile(path).
DialogScript& DialogScript::Answer(int code) {
    answers_.push_back(DialogAnswer{code, {}});
    return *this;
}

DialogScript& DialogScript::AnswerFile(const std::wstring& path) {
    answers_.push_back(DialogAnswer{IDOK, path});
    return *this;
}

DialogAnswer DialogScript::Next(const DialogRequest& request) {
    // The request is recorded before an answer is looked for, so Asked() also lists requests that
    // found the queue empty.
    asked_.push_back(request);
    if (answers_.empty()) {
        ++unanswered_;
        // IDCANCEL is 2, which a menu would report as command 2, so an unanswered menu gets 0
        // instead.
        return DialogAnswer{request.kind == DialogKind::PopupMenu ? 0 : IDCANCEL, {}};
    }
    DialogAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace win
