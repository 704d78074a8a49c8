// A tree-list control under a recording parent: every WM_NOTIFY is logged with its record, and
// the parent can answer chosen codes and run a hook inside a notification.
#pragma once

#include "platform/win/Messages.h"
#include "treelist/CTreeListCtrl.h"
#include "treelist/TreeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace treelist::testing {

// Hosts a control under test and turns its notifications into plain values that a test can
// compare. A message sent through TreeListCalls makes the control notify RecordingParent, which
// copies the record into a Notification, then lets the hook and after it the answers map choose
// the reply. TreeListTest owns both windows; a fixture with another parent can take TreeListCalls
// alone and must set control itself. Which fields of a Notification are filled depends on its
// code, and textNull keeps a null text apart from an empty one.
struct Notification {
    UINT code = 0;
    HTREEITEM itemNew = 0;
    HTREEITEM itemOld = 0;
    UINT action = 0;
    int column = 0;
    std::wstring text;
    bool textNull = false;
};

class RecordingParent : public win::MessageHandler {
public:
    std::vector<Notification> log;
    // A reply stays in force for its code until the test clears it; codes with no entry get 0.
    std::map<UINT, LRESULT> answers;
    std::function<LRESULT(win::NMHDR*)> hook;
    std::vector<win::MSG> posted;

    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == win::WM_APP_WATCH_REMOVE) posted.push_back({hwnd, msg, wParam, lParam});
        if (msg != win::WM_NOTIFY) return win::DefWindowProc(hwnd, msg, wParam, lParam);
        auto* hdr = reinterpret_cast<win::NMHDR*>(lParam);
        Notification n;
        n.code = hdr->code;
        Record(hdr, &n);
        // Logged before the hook runs, so notifications raised by messages the hook sends come
        // after this one in the log.
        log.push_back(n);
        if (hook) {
            const LRESULT r = hook(hdr);
            // A value other than kNoAnswer is final, 0 included; kNoAnswer passes the choice on to
            // the answers map.
            if (r != kNoAnswer) return r;
        }
        const auto it = answers.find(hdr->code);
        return it == answers.end() ? 0 : it->second;
    }

    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const Notification& n : log) codes.push_back(n.code);
        return codes;
    }
    std::vector<UINT> CodesWithout(UINT skipped) const {
        std::vector<UINT> codes;
        for (const Notification& n : log)
            if (n.code != skipped) codes.push_back(n.code);
        return codes;
    }
    static constexpr LRESULT kNoAnswer = 0x7FFF1234;

private:
    // The code decides which structure the header begins, so the cast must match it. The default
    // branch reads a full tree-view record: a new code sent with a shorter or different one needs
    // its own case.
    static void Record(win::NMHDR* hdr, Notification* n) {
        switch (hdr->code) {
        case TVN_GETDISPINFOW:
        case TVN_BEGINLABELEDITW:
        case TVN_ENDLABELEDITW:
        case TVN_SETDISPINFOW: {
            auto* nm = reinterpret_cast<NMTVDISPINFOW*>(hdr);
            n->itemNew = nm->item.hItem;
            n->column = nm->item.cChildren;
            n->textNull = nm->item.pszText == nullptr;
            // For TVN_GETDISPINFOW the text is a buffer that the parent is meant to fill, so its
            // content is not read.
            if (nm->item.pszText && hdr->code != TVN_GETDISPINFOW) n->text = nm->item.pszText;
            return;
        }
        case TVN_KEYDOWN:
        case win::NM_RETURN:
        case win::NM_SETFOCUS:
        case win::NM_KILLFOCUS:
        case TVN_COLUMNCHANGED:
            if (hdr->code == TVN_COLUMNCHANGED) n->column = reinterpret_cast<TreeListColumnNotify*>(hdr)->column;
            return;
        case win::HDN_ITEMCLICKW:
        case win::HDN_ITEMDBLCLICKW:
            n->column = reinterpret_cast<win::NMHEADERW*>(hdr)->iItem;
            n->itemNew = hdr->idFrom;
            return;
        case TVN_STARTEDIT: {
            auto* rq = reinterpret_cast<TreeListEditRequest*>(hdr);
            n->itemNew = rq->item.hItem;
            n->column = rq->item.cChildren;
            return;
        }
        default: {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
            n->itemNew = nm->itemNew.hItem;
            n->itemOld = nm->itemOld.hItem;
            n->action = nm->action;
            n->column = nm->itemNew.cChildren;
            return;
        }
        }
    }
};

// The calls on a control's items and cells, for any fixture that holds a control.
class TreeListCalls {
protected:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return win::SendMessage(control, msg, wParam, lParam); }

    HTREEITEM Insert(const wchar_t* text, HTREEITEM parentItem = TVI_ROOT, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCTW ins;
        ins.hParent = parentItem;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<wchar_t*>(text);
        return static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }

    // cChildren carries the column when TVIF_CELL is set. A failed read returns a marker text, so
    // it cannot pass for an empty cell. Texts that may exceed the 300-character buffer have to be
    // read with TVIF_TEXTPTR.
    std::wstring Text(HTREEITEM h, int column = 0) {
        wchar_t buffer[300] = {};
        TVITEMW tv;
        tv.mask = TVIF_TEXT | TVIF_CELL;
        tv.hItem = h;
        tv.cChildren = column;
        tv.pszText = buffer;
        tv.cchTextMax = 300;
        if (!Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return L"<fail>";
        return buffer;
    }

    void SetCellText(HTREEITEM h, int column, const wchar_t* text) {
        TVITEMW tv;
        tv.mask = TVIF_TEXT | TVIF_CELL;
        tv.hItem = h;
        tv.cChildren = column;
        tv.pszText = const_cast<wchar_t*>(text);
        Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }

    HWND control;
};

class TreeListTest : public ::testing::Test, protected TreeListCalls {
protected:
    static constexpr UINT kControlId = 77;
    static constexpr DWORD kStyle = win::WS_CHILD | win::WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

    void SetUp() override { Create(kStyle); }
    void TearDown() override {
        if (win::IsWindow(control)) win::DestroyWindow(control);
        win::DestroyWindow(parentWindow);
    }

    // May be called again inside a test: the old control is destroyed with its items and columns,
    // while the parent window, its log and its answers stay. The explicit WM_SIZE gives the
    // control its client size before the first check.
    void Create(DWORD style, int width = 300, int height = 200) {
        if (win::IsWindow(control)) win::DestroyWindow(control);
        if (!parentWindow) parentWindow = win::CreateHandlerWindow(&parent, HWND(), 0);
        ASSERT_TRUE(RegisterTreeListClass());
        control = win::CreateWindowEx(0, kTreeListClassName, L"", style, 0, 0, width, height, parentWindow, kControlId);
        ASSERT_TRUE(control);
        win::SendMessage(control, win::WM_SIZE, 0, win::MAKELPARAM(width, height));
    }

    std::vector<std::wstring> Children(HTREEITEM parentItem) {
        std::vector<std::wstring> texts;
        for (HTREEITEM c = Next(TVGN_CHILD, parentItem); c; c = Next(TVGN_NEXT, c)) texts.push_back(Text(c));
        return texts;
    }

    HTREEITEM Next(UINT code, HTREEITEM h = 0) { return static_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, code, static_cast<LPARAM>(h))); }
    UINT State(HTREEITEM h) { return static_cast<UINT>(Send(TVM_GETITEMSTATE, h)); }

    // minWidth travels in iOrder and needs LVCF_MINWIDTH in the mask; with LVCF_WEIGHT, cx is a
    // share instead of pixels. The default index of 99 is past the end, so the column is appended.
    int AddColumn(const wchar_t* text, UINT mask, int cx, int minWidth = 0, int index = 99) {
        TreeListColumnInfo info;
        info.iOrder = minWidth;
        info.mask = mask | LVCF_TEXT;
        info.cx = cx;
        info.pszText = const_cast<wchar_t*>(text);
        return static_cast<int>(Send(TVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)));
    }

    int ColumnWidth(int column) { return static_cast<int>(Send(TVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }

    UINT HitTest(int x, int y, HTREEITEM* item = nullptr) {
        TVHITTESTINFO info;
        info.pt = {x, y};
        Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        if (item) *item = info.hItem;
        return info.flags;
    }

    void Key(int vk) {
        Send(win::WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        Send(win::WM_KEYUP, static_cast<WPARAM>(vk), 1);
    }
    void Click(int x, int y, UINT msg = win::WM_LBUTTONDOWN) { Send(msg, win::MK_LBUTTON, win::MAKELPARAM(x, y)); }
    // Two pixels below the top of a row: with 15-pixel rows, row 1 gives 17. A header's height is
    // not included, so tests with columns add it themselves.
    int RowY(int row) { return static_cast<int>(row * Send(TVM_GETITEMHEIGHT)) + 2; }

    // Serves parentWindow as its handler, so TearDown destroys the window before this member goes.
    RecordingParent parent;
    HWND parentWindow;
};

}  // namespace treelist::testing
