// The editor windows: text, selection and list state, and the wx controls that show them.
#include "treelist/TreeListEditor.h"

#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace treelist {
namespace {

using win::HWND;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

// Implements two window classes, a plain text editor and a combo box, with one shared window
// procedure. Each window owns an EditorData, allocated on WM_CREATE, reached through the window's
// extra bytes and freed on WM_NCDESTROY. The text itself stays in the window, while selection,
// list entries and limits are kept here. Messages change this state first and then push it to the
// wx control, if there is one. Input made in the wx control travels the other way: the bound
// handlers store it and tell the parent with WM_COMMAND. The syncing flag keeps the first path
// from setting off the second.
struct EditorData {
    bool combo = false;
    bool dropList = false;
    std::vector<std::wstring> entries;
    int current = -1;
    UINT selStart = 0, selEnd = 0;
    std::size_t limit = 0x7FFFFFFE;
    bool dropped = false;
    int droppedWidth = 0;
    int topIndex = 0;
    wxWindow* control = nullptr;   // the wx control inside the handle's own window, when bound
    bool syncing = false;          // the wx control is being set from the handle
};

EditorData* Data(HWND hwnd) { return reinterpret_cast<EditorData*>(win::GetWindowLongPtr(hwnd, 0)); }

std::wstring Text(HWND hwnd) { return win::GetWindowText(hwnd); }

// Goes straight to the default procedure instead of sending WM_SETTEXT, because EditorProc's
// WM_SETTEXT case would move the caret to the end and write the text back into the wx control.
void StoreText(HWND hwnd, const std::wstring& text) {
    win::DefWindowProc(hwnd, win::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The parent handles this before the call returns and may read the text or end the edit, so
// callers store their new state first and notify last.
void Command(HWND hwnd, win::WORD code) {
    win::SendMessage(win::GetParent(hwnd), win::WM_COMMAND, win::MAKEWPARAM(static_cast<int>(win::GetDlgCtrlID(hwnd)), code),
                     static_cast<LPARAM>(hwnd.value));
}

// ---- The wx side ----------------------------------------------------------------------------

void SyncControlText(EditorData* e, const std::wstring& text) {
    // ChangeValue, unlike SetValue, raises no text event; the flag also covers events a control
    // might still raise. A wxChoice matches neither cast and is left alone.
    if (!e->control) return;
    e->syncing = true;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(e->control)) edit->ChangeValue(text);
    else if (auto* combo = dynamic_cast<wxComboBox*>(e->control)) combo->ChangeValue(text);
    e->syncing = false;
}

// The two-argument SetSelection on a wxComboBox marks a range of its text; the one-argument form
// would pick a list entry instead.
void SyncControlSelection(EditorData* e) {
    if (!e->control) return;
    e->syncing = true;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(e->control)) edit->SetSelection(e->selStart, e->selEnd);
    else if (auto* combo = dynamic_cast<wxComboBox*>(e->control)) combo->SetSelection(e->selStart, e->selEnd);
    e->syncing = false;
}

// The selection the user left in the wx control, before a key is acted on.
void ReadControlSelection(EditorData* e) {
    // A wxChoice has no text selection, so for it the function returns with the stored range
    // unchanged.
    long from = 0, to = 0;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(e->control)) edit->GetSelection(&from, &to);
    else if (auto* combo = dynamic_cast<wxComboBox*>(e->control)) combo->GetSelection(&from, &to);
    else return;
    e->selStart = static_cast<UINT>(from);
    e->selEnd = static_cast<UINT>(to);
}

// Returns 0 for keys the handle side is not told about; the caller then leaves them to wx.
int VirtualKeyOf(int wxKey) {
    switch (wxKey) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return win::VK_RETURN;
    case WXK_ESCAPE: return win::VK_ESCAPE;
    case WXK_LEFT: return win::VK_LEFT;
    case WXK_RIGHT: return win::VK_RIGHT;
    case WXK_UP: return win::VK_UP;
    case WXK_DOWN: return win::VK_DOWN;
    default: return 0;
    }
}

void BindControl(HWND hwnd, EditorData* e) {
    wxWindow* control = e->control;
    control->Bind(wxEVT_KEY_DOWN, [hwnd, e](wxKeyEvent& event) {
        const int vk = VirtualKeyOf(event.GetKeyCode());
        // Shift with an arrow extends the selection, which wx does by itself, so shifted keys are
        // not forwarded.
        if (!vk || event.ShiftDown()) return event.Skip();
        ReadControlSelection(e);
        // Visibility is read before and after the message, since handling the key may hide the
        // editor. A key that ended the edit must not then also act inside the control.
        const bool wasEditing = win::IsWindowVisible(hwnd);
        win::SendMessage(hwnd, win::WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        // Enter and Escape end the edit; other keys move inside the text unless they ended it.
        if (vk != win::VK_RETURN && vk != win::VK_ESCAPE && wasEditing && win::IsWindowVisible(hwnd)) event.Skip();
    });
    auto textChanged = [hwnd, e](wxCommandEvent& event) {
        event.Skip();
        if (e->syncing) return;
        StoreText(hwnd, event.GetString().ToStdWstring());
        Command(hwnd, e->combo ? win::CBN_EDITCHANGE : win::EN_CHANGE);
    };
    auto chosen = [hwnd, e](wxCommandEvent& event) {
        event.Skip();
        if (e->syncing) return;
        e->current = event.GetSelection();
        // The text is stored before CBN_SELCHANGE goes out, so a parent that asks for the text in
        // its handler gets the new entry.
        if (e->current >= 0 && e->current < static_cast<int>(e->entries.size())) StoreText(hwnd, e->entries[e->current]);
        Command(hwnd, win::CBN_SELCHANGE);
    };
    control->Bind(wxEVT_TEXT, textChanged);
    control->Bind(wxEVT_COMBOBOX, chosen);
    control->Bind(wxEVT_CHOICE, chosen);
    control->Bind(wxEVT_KILL_FOCUS, [hwnd, e](wxFocusEvent& event) {
        event.Skip();
        // An editor that is already hidden when it loses focus reports nothing.
        if (win::IsWindowVisible(hwnd)) Command(hwnd, e->combo ? win::CBN_KILLFOCUS : win::EN_KILLFOCUS);
    });
}

void CreateControl(HWND hwnd, EditorData* e, win::DWORD style) {
    wxWindow* host = win::WindowFromHandle(hwnd);
    // Without a wx host the control stays null and the window works from EditorData alone; the
    // sync functions return at once.
    if (!host) return;
    if (!e->combo) {
        const long align = (style & win::ES_CENTER) ? wxTE_CENTRE : ((style & win::ES_RIGHT) ? wxTE_RIGHT : wxTE_LEFT);
        // The host is the wx parent and destroys the control along with itself, so EditorData
        // holds a plain pointer and never deletes it.
        e->control = new wxTextCtrl(host, wxID_ANY, wxEmptyString, wxPoint(0, 0), host->GetClientSize(),
                                    align | wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
    } else if (e->dropList) {
        e->control = new wxChoice(host, wxID_ANY, wxPoint(0, 0), host->GetClientSize());
    } else {
        e->control = new wxComboBox(host, wxID_ANY, wxEmptyString, wxPoint(0, 0), host->GetClientSize(), 0, nullptr,
                                    wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    }
    host->Bind(wxEVT_SIZE, [e](wxSizeEvent& event) {
        event.Skip();
        if (e->control) e->control->SetSize(event.GetSize());
    });
    BindControl(hwnd, e);
}

void ShowDropDown(EditorData* e, bool open) {
    // The flag is kept for CB_GETDROPPEDSTATE even when there is no wxComboBox to open.
    e->dropped = open;
    if (auto* combo = dynamic_cast<wxComboBox*>(e->control)) {
        if (open) combo->Popup(); else combo->Dismiss();
    }
}

// ---- Messages --------------------------------------------------------------------------------

void SetSelection(EditorData* e, std::size_t length, std::intptr_t start, std::intptr_t end) {
    if (start < 0) {
        e->selStart = e->selEnd = static_cast<UINT>(length);   // -1: no selection, caret at the end
        return;
    }
    if (end < 0 || static_cast<std::size_t>(end) > length) end = static_cast<std::intptr_t>(length);
    e->selStart = static_cast<UINT>(std::min<std::size_t>(static_cast<std::size_t>(start), length));
    e->selEnd = static_cast<UINT>(end);
    if (e->selStart > e->selEnd) std::swap(e->selStart, e->selEnd);
}

LRESULT GetSelection(const EditorData* e, WPARAM start, LPARAM end) {
    if (start) *reinterpret_cast<win::DWORD*>(start) = e->selStart;
    if (end) *reinterpret_cast<win::DWORD*>(end) = e->selEnd;
    // The packed result carries the low 16 bits of each end, so a start of 70000 comes back as
    // 4464 here; the optional pointers receive the full values.
    return static_cast<LRESULT>(win::MAKELONG(static_cast<win::WORD>(e->selStart), static_cast<win::WORD>(e->selEnd)));
}

// A typed character replaces the selection; Backspace removes it or the character before.
void Type(HWND hwnd, EditorData* e, wchar_t ch) {
    std::wstring text = Text(hwnd);
    // The stored range may reach past the text, as edits made in the wx control replace the text
    // without adjusting it, so both ends are clamped before use.
    const std::size_t from = std::min<std::size_t>(e->selStart, text.size());
    const std::size_t to = std::min<std::size_t>(std::max<std::size_t>(e->selEnd, from), text.size());
    std::size_t caret = from;
    if (ch == L'\b') {
        if (from == to && from > 0) text.erase(from - 1, 1), caret = from - 1;
        else text.erase(from, to - from);
    } else if (ch >= 32 && text.size() - (to - from) < e->limit) {
        // The limit test above leaves out the characters about to be replaced. With limit 5 and
        // "abcde", typing over two selected characters passes (3 < 5), while typing at a bare
        // caret fails (5 < 5) and returns without a notification.
        text.replace(from, to - from, 1, ch);
        caret = from + 1;
    } else {
        return;
    }
    StoreText(hwnd, text);
    SyncControlText(e, text);
    e->selStart = e->selEnd = static_cast<UINT>(caret);
    SyncControlSelection(e);
    Command(hwnd, e->combo ? win::CBN_EDITCHANGE : win::EN_CHANGE);
}

void MoveCaret(HWND hwnd, EditorData* e, int key) {
    const UINT length = static_cast<UINT>(Text(hwnd).size());
    UINT caret = e->selEnd;
    // With a range selected, Left and Right collapse it instead of stepping: from 2 to 5, Left
    // puts the caret at 2 and Right at 5.
    if (key == win::VK_LEFT) caret = e->selStart == e->selEnd ? (caret ? caret - 1 : 0) : e->selStart;
    else if (key == win::VK_RIGHT) caret = std::min(length, e->selStart == e->selEnd ? caret + 1 : e->selEnd);
    else if (key == win::VK_HOME) caret = 0;
    else if (key == win::VK_END) caret = length;
    else return;
    e->selStart = e->selEnd = caret;
    SyncControlSelection(e);
}

LRESULT ComboMessage(HWND hwnd, EditorData* e, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(e->entries.size());
    // Narrowed through a signed type so that a wParam of -1 stays -1 and fails the range checks
    // below.
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (msg) {
    case win::CB_ADDSTRING:
        e->entries.emplace_back(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
        if (auto* items = dynamic_cast<wxItemContainer*>(e->control)) items->Append(wxString(e->entries.back()));
        // count was taken before the entry was added, so it equals the new entry's index: adding
        // to a list of two returns 2.
        return count;
    case win::CB_GETCOUNT: return count;
    case win::CB_GETCURSEL: return e->current;
    case win::CB_SETCURSEL:
        if (index < 0 || index >= count) {
            e->current = -1;
            return win::CB_ERR;
        }
        e->current = index;
        StoreText(hwnd, e->entries[index]);
        // A selection set by message sends no CBN_SELCHANGE; the flag makes the chosen handler
        // ignore events raised meanwhile.
        e->syncing = true;
        if (auto* items = dynamic_cast<wxItemContainer*>(e->control)) items->SetSelection(index);
        e->syncing = false;
        return index;
    case win::CB_GETLBTEXTLEN: return index >= 0 && index < count ? static_cast<LRESULT>(e->entries[index].size()) : win::CB_ERR;
    case win::CB_GETLBTEXT:
        if (index < 0 || index >= count || !lParam) return win::CB_ERR;
        // The terminator is copied too, so the caller's buffer needs room for the length from
        // CB_GETLBTEXTLEN plus one.
        std::wmemcpy(reinterpret_cast<wchar_t*>(lParam), e->entries[index].c_str(), e->entries[index].size() + 1);
        return static_cast<LRESULT>(e->entries[index].size());
    case win::CB_FINDSTRINGEXACT: {
        const wchar_t* wanted = reinterpret_cast<const wchar_t*>(lParam);
        const auto it = std::find(e->entries.begin(), e->entries.end(), std::wstring(wanted ? wanted : L""));
        return it == e->entries.end() ? win::CB_ERR : static_cast<LRESULT>(it - e->entries.begin());
    }
    case win::CB_RESETCONTENT:
        e->entries.clear();
        e->current = -1;
        if (auto* items = dynamic_cast<wxItemContainer*>(e->control)) items->Clear();
        return 0;
    case win::CB_SHOWDROPDOWN: ShowDropDown(e, wParam != 0); return 1;
    case win::CB_GETDROPPEDSTATE: return e->dropped ? 1 : 0;
    case win::CB_SETDROPPEDWIDTH: e->droppedWidth = index; return index;
    case win::CB_GETDROPPEDWIDTH: return e->droppedWidth;
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs a range that
    // is not reversed. With three entries, 7 becomes 2.
    case win::CB_SETTOPINDEX: e->topIndex = std::clamp(index, 0, std::max(0, count - 1)); return 0;
    case win::CB_GETTOPINDEX: return e->topIndex;
    case win::CB_LIMITTEXT: e->limit = wParam ? wParam : 0x7FFFFFFE; return 1;
    case win::CB_SETEDITSEL:
        if (e->dropList) return win::CB_ERR;
        // Each half is cast to short so that 0xFFFF turns into -1, which SetSelection treats as
        // "no selection" for the start and "to the end" for the end.
        SetSelection(e, Text(hwnd).size(), static_cast<short>(win::LOWORD(static_cast<std::uintptr_t>(lParam))),
                     static_cast<short>(win::HIWORD(static_cast<std::uintptr_t>(lParam))));
        SyncControlSelection(e);
        return 1;
    case win::CB_GETEDITSEL: return GetSelection(e, wParam, lParam);
    default: return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EditorData* e = Data(hwnd);
    if (msg == win::WM_CREATE) {
        const auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lParam);
        e = new EditorData;
        e->combo = cs->className == kComboClassName;
        // The two low style bits hold the combo box type as a number, so they are compared
        // together; testing a single bit would confuse the types.
        e->dropList = e->combo && (cs->style & 3) == win::CBS_DROPDOWNLIST;
        // Stored before the control is created, so that messages arriving during creation already
        // find the data.
        win::SetWindowLongPtr(hwnd, 0, reinterpret_cast<win::LONG_PTR>(e));
        CreateControl(hwnd, e, cs->style);
        return 0;
    }
    // Covers messages that arrive before WM_CREATE or after WM_NCDESTROY, when the slot is empty.
    if (!e) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case win::WM_NCDESTROY:
        // The slot is emptied before the delete, so a later message sees null and not a freed
        // pointer.
        win::SetWindowLongPtr(hwnd, 0, 0);
        delete e;
        return 0;
    case win::WM_SETTEXT: {
        // The default procedure must store the text first, because the lines below read it back to
        // place the caret at its end and update the wx control.
        const LRESULT result = win::DefWindowProc(hwnd, msg, wParam, lParam);
        const std::wstring text = Text(hwnd);
        e->selStart = e->selEnd = static_cast<UINT>(text.size());
        SyncControlText(e, text);
        return result;
    }
    case win::WM_SETFOCUS:
        // The handle's window is just a frame around the wx control, so focus is passed on to
        // where typing happens.
        if (e->control) e->control->SetFocus();
        return 0;
    // Asks for Enter, Escape and the arrows, which dialog navigation would otherwise consume.
    case win::WM_GETDLGCODE: return win::DLGC_WANTALLKEYS;
    case win::WM_CHAR:
        if (!e->dropList) Type(hwnd, e, static_cast<wchar_t>(wParam));
        return 0;
    case win::WM_KEYDOWN:
        MoveCaret(hwnd, e, static_cast<int>(wParam));
        return 0;
    case win::EM_SETSEL:
        SetSelection(e, Text(hwnd).size(), static_cast<std::intptr_t>(static_cast<int>(wParam)), static_cast<int>(lParam));
        SyncControlSelection(e);
        return 0;
    case win::EM_GETSEL: return GetSelection(e, wParam, lParam);
    case win::EM_LIMITTEXT: e->limit = wParam ? wParam : 0x7FFFFFFE; return 0;
    default: return e->combo ? ComboMessage(hwnd, e, msg, wParam, lParam) : win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditorClasses() {
    for (const std::wstring& name : {kEditClassName, kComboClassName}) {
        win::WNDCLASS wc;
        wc.name = name;
        wc.proc = EditorProc;
        // Room for the one pointer that Data reads at offset 0.
        wc.windowBytes = sizeof(void*);
        win::RegisterClass(wc);
    }
}

}  // namespace treelist
