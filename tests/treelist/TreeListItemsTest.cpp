// Items, selection, expansion, hit testing, keyboard, mouse, columns and editing, all driven by
// messages, with the parent's notifications recorded.
#include "tests/treelist/TreeListFixture.h"

namespace treelist::testing {
namespace {

using Texts = std::vector<std::wstring>;

// Drives a control through messages and checks three kinds of evidence: return values, state read
// back, and the order of the notifications logged by the parent. Where order matters, a test
// builds its items, clears the log, sends the message in question and compares the codes, which
// keeps setup noise out. Refusals are provoked by setting an answer for a notification. Many steps
// build on the ones before them, such as keys that start from the previous caret, and must keep
// their order.
TEST_F(TreeListTest, InsertPositionsFollowInsertAfter) {
    struct Case { HTREEITEM after; bool underParent; Texts expected; };
    // TVI_CHILDFIRST + n asks for position n among the children: 2 lands between b and c, and 9,
    // past the five children, lands at the end. TVI_ROOT as the insert-after value overrides the
    // parent, so the new item becomes a top-level one and the five children stay as they were.
    const std::vector<Case> cases = {
        {TVI_CHILDFIRST + 2, true, {L"a", L"b", L"new", L"c", L"d", L"e"}},
        {TVI_CHILDFIRST + 0, true, {L"new", L"a", L"b", L"c", L"d", L"e"}},
        {TVI_CHILDFIRST + 9, true, {L"a", L"b", L"c", L"d", L"e", L"new"}},
        {TVI_FIRST, true, {L"new", L"a", L"b", L"c", L"d", L"e"}},
        {TVI_ROOT, false, {L"a", L"b", L"c", L"d", L"e"}},
    };
    for (const Case& c : cases) {
        // Handle 0 deletes the whole tree, so each case starts empty. The last case leaves its own
        // two top-level items for the check after the loop.
        Send(TVM_DELETEITEM, 0, 0);
        const HTREEITEM p = Insert(L"parent");
        for (const wchar_t* t : {L"a", L"b", L"c", L"d", L"e"}) Insert(t, p);
        const HTREEITEM item = Insert(L"new", p, c.after);
        ASSERT_NE(item, 0u);
        EXPECT_EQ(Children(p), c.expected);
        EXPECT_EQ(Next(TVGN_PARENT, item), c.underParent ? p : 0u);
    }
    EXPECT_EQ(Children(TVI_ROOT), (Texts{L"parent", L"new"}));
}

TEST_F(TreeListTest, SortedInsertIgnoresLetterCase) {
    for (const wchar_t* t : {L"alpha", L"Charlie", L"echo"}) Insert(t, TVI_ROOT, TVI_SORT);
    Insert(L"Bravo", TVI_ROOT, TVI_SORT);
    Insert(L"CHARLIE", TVI_ROOT, TVI_SORT);
    Insert(L"Дельта", TVI_ROOT, TVI_SORT);
    // An item equal to an existing one goes in front of it, so CHARLIE, inserted later, precedes
    // Charlie. The Cyrillic name sorts after the Latin ones.
    EXPECT_EQ(Children(TVI_ROOT), (Texts{L"alpha", L"Bravo", L"CHARLIE", L"Charlie", L"echo", L"Дельта"}));
    Send(TVM_SORTCHILDREN, 0, static_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(Children(TVI_ROOT).front(), L"alpha");
}

TEST_F(TreeListTest, DeleteNotifiesChildrenFirstAndSelectionBeforeDelete) {
    const HTREEITEM p = Insert(L"p");
    const HTREEITEM c1 = Insert(L"c1", p);
    const HTREEITEM c2 = Insert(L"c2", p);
    Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(p));
    parent.log.clear();
    EXPECT_EQ(Send(TVM_DELETEITEM, 0, static_cast<LPARAM>(p)), 1);
    // c1 and c2 are reported first, then the loss of the selection with p as the old item, and p's
    // own deletion last. A parent that keeps data per item can release p's data at that last
    // record.
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_SELCHANGEDW, TVN_DELETEITEMW}));
    EXPECT_EQ(parent.log[0].itemOld, c1);
    EXPECT_EQ(parent.log[1].itemOld, c2);
    EXPECT_EQ(parent.log[2].itemOld, p);
    EXPECT_EQ(Next(TVGN_CARET), 0u);
    EXPECT_EQ(Send(TVM_GETCOUNT), 0);
}

TEST_F(TreeListTest, DeletingTheLastChildClearsTheButton) {
    const HTREEITEM p = Insert(L"p");
    const HTREEITEM c = Insert(L"c", p);
    HTREEITEM hit = 0;
    // x = 7 is the button's centre in the first indent step. The button is there while p has a
    // child; once c is gone the same point counts as plain indent.
    EXPECT_EQ(HitTest(7, RowY(0), &hit), TVHT_ONITEMBUTTON);
    Send(TVM_DELETEITEM, 0, static_cast<LPARAM>(c));
    EXPECT_EQ(HitTest(7, RowY(0), &hit), TVHT_ONITEMINDENT);
    EXPECT_EQ(Send(TVM_DELETEITEM, TVDEL_CHILDRENONLY, static_cast<LPARAM>(p)), 0);   // a leaf
}

TEST_F(TreeListTest, ParentDeletingInsideNotificationEndsTheOperation) {
    const HTREEITEM a = Insert(L"a");
    const HTREEITEM b = Insert(L"b");
    bool done = false;
    parent.hook = [&](win::NMHDR* hdr) -> LRESULT {
        // Acts once, for a: deleting b below sends the same code again and comes back into this
        // hook.
        if (!done && hdr->code == TVN_DELETEITEMW && reinterpret_cast<NMTREEVIEWW*>(hdr)->itemOld.hItem == a) {
            done = true;
            // Re-entering while the lock is released must not deadlock.
            EXPECT_EQ(Send(TVM_GETCOUNT), 2);
            EXPECT_EQ(Send(TVM_DELETEITEM, 0, static_cast<LPARAM>(b)), 1);
        }
        return RecordingParent::kNoAnswer;
    };
    EXPECT_EQ(Send(TVM_DELETEITEM, 0, static_cast<LPARAM>(a)), 1);
    EXPECT_EQ(Send(TVM_GETCOUNT), 0);
}

TEST_F(TreeListTest, TextsNullEmptyAndBufferBounds) {
    TVINSERTSTRUCTW ins;
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = nullptr;
    const HTREEITEM h = static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Text(h), L"");
    wchar_t guard[2] = {L'X', L'Y'};
    TVITEMW tv;
    tv.mask = TVIF_TEXT;
    tv.hItem = h;
    tv.pszText = guard;
    tv.cchTextMax = 0;
    EXPECT_EQ(Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)), 1);
    EXPECT_EQ(guard[0], L'X');   // nothing written
    // 70000 exceeds 65535, so a length cut to 16 bits would show up here. TVIF_TEXTPTR makes the
    // control put a pointer in pszText instead of filling a buffer.
    const std::wstring longText(70000, L'z');
    SetCellText(h, 0, longText.c_str());
    TVITEMW own;
    own.mask = TVIF_TEXT | TVIF_TEXTPTR;
    own.hItem = h;
    Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&own));
    EXPECT_EQ(std::wstring(own.pszText).size(), 70000u);
    SetCellText(h, 0, L"short");
    EXPECT_EQ(Text(h), L"short");
    // Callback text belongs to the parent, and this one supplies none. The read must then give an
    // empty string and not the marker value, which is no readable pointer.
    SetCellText(h, 0, LPSTR_TEXTCALLBACKW);
    Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&own));
    ASSERT_NE(own.pszText, LPSTR_TEXTCALLBACKW);
    EXPECT_STREQ(own.pszText, L"");
}

TEST_F(TreeListTest, InsertMarkAimedAtItselfStays) {
    const HTREEITEM a = Insert(L"a");
    Insert(L"b");
    // The mark is an item of its own: wParam 1 puts it before a, so it becomes the first root, and
    // a, b and the mark make a count of 3.
    const HTREEITEM mark = static_cast<HTREEITEM>(Send(TVM_SETINSERTMARK, 1, static_cast<LPARAM>(a)));
    ASSERT_NE(mark, 0u);
    EXPECT_EQ(Next(TVGN_ROOT), mark);
    EXPECT_EQ(Send(TVM_SETINSERTMARK, 1, static_cast<LPARAM>(mark)), static_cast<LRESULT>(mark));
    EXPECT_EQ(Send(TVM_GETCOUNT), 3);
    parent.log.clear();
    // wParam 0 puts the mark behind a. The move deletes the old mark item, which explains the
    // single notification, and the returned handle is the one to use from here.
    const HTREEITEM moved = static_cast<HTREEITEM>(Send(TVM_SETINSERTMARK, 0, static_cast<LPARAM>(a)));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_DELETEITEMW}));
    EXPECT_EQ(Next(TVGN_NEXT, a), moved);
    EXPECT_EQ(Send(TVM_GETITEMBKCOLOR, moved, 0), Send(TVM_GETINSERTMARKCOLOR));
}

TEST_F(TreeListTest, ExpandCollapseAndCaretFollowsCollapse) {
    const HTREEITEM p = Insert(L"p");
    const HTREEITEM c = Insert(L"c", p);
    Insert(L"q");
    EXPECT_EQ(Send(TVM_GETROWCOUNT), 2);
    parent.log.clear();
    EXPECT_EQ(Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(p)), 1);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(Send(TVM_GETROWCOUNT), 3);
    EXPECT_TRUE(State(p) & TVIS_EXPANDEDONCE);
    Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(c));
    Send(TVM_EXPAND, TVE_COLLAPSE, static_cast<LPARAM>(p));
    EXPECT_EQ(Next(TVGN_CARET), p);
    parent.answers[TVN_ITEMEXPANDINGW] = 1;
    EXPECT_EQ(Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(p)), 0);
    parent.answers.clear();
    Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(p));
    parent.log.clear();
    // Collapse with reset also deletes the children, after the two expand notifications, and
    // clears the expanded-once flag.
    Send(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, static_cast<LPARAM>(p));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_DELETEITEMW}));
    EXPECT_FALSE(State(p) & TVIS_EXPANDEDONCE);
    const HTREEITEM deep = Insert(L"d", Insert(L"x", p));
    // The result is 0 although the call opens p and x: the rows are then p = 0, x = 1 and d = 2.
    EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(deep)), 0);
    EXPECT_EQ(Send(TVM_GETITEMROW, 0, static_cast<LPARAM>(deep)), 2);
}

TEST_F(TreeListTest, SelectionRulesAndRefusal) {
    const HTREEITEM a = Insert(L"a");
    const HTREEITEM b = Insert(L"b");
    EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a)), 1);
    parent.log.clear();
    EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a)), 1);
    EXPECT_TRUE(parent.log.empty());
    parent.answers[TVN_SELCHANGINGW] = 1;
    EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(b)), 0);
    EXPECT_EQ(Next(TVGN_CARET), a);
    EXPECT_TRUE(State(a) & TVIS_SELECTED);
    EXPECT_FALSE(State(b) & TVIS_SELECTED);
}

TEST_F(TreeListTest, KeysMoveTheCaretAndAlwaysReportTheKey) {
    const HTREEITEM a = Insert(L"a");
    const HTREEITEM b = Insert(L"b");
    Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a));
    struct Case { int vk; HTREEITEM caret; std::vector<UINT> codes; };
    // Each case starts from the caret the one before left. UP on the first row and DOWN on the
    // last change nothing but still report the key; where the caret moves, TVN_KEYDOWN comes after
    // both selection notifications.
    const std::vector<Case> cases = {
        {win::VK_UP, a, {TVN_KEYDOWN}},
        {win::VK_DOWN, b, {TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_KEYDOWN}},
        {win::VK_DOWN, b, {TVN_KEYDOWN}},
        {win::VK_HOME, a, {TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_KEYDOWN}},
    };
    for (const Case& c : cases) {
        parent.log.clear();
        Key(c.vk);
        EXPECT_EQ(Next(TVGN_CARET), c.caret) << c.vk;
        EXPECT_EQ(parent.CodesWithout(win::NM_SETFOCUS), c.codes) << c.vk;
    }
    EXPECT_EQ(parent.log.back().code, TVN_KEYDOWN);
}

TEST_F(TreeListTest, DeleteKeyPostsWatchRemoveThroughTheWrapper) {
    CTreeListCtrl wrapper;
    ASSERT_TRUE(wrapper.Create(kStyle, {0, 0, 200, 100}, parentWindow, 5));
    const HTREEITEM item = wrapper.InsertItem(L"x");
    parent.hook = [&](win::NMHDR* hdr) -> LRESULT {
        LRESULT result = 0;
        return wrapper.ReflectNotify(hdr, &result) ? result : RecordingParent::kNoAnswer;
    };
    win::SendMessage(wrapper.GetSafeHwnd(), win::WM_KEYDOWN, win::VK_DELETE, 1);
    win::SendMessage(wrapper.GetSafeHwnd(), win::WM_KEYDOWN, win::VK_DOWN, 1);
    // The watch message is posted, not sent, so it reaches the parent when the queue is pumped.
    // With nothing selected its wParam is 0, and DOWN posts none.
    win::PumpMessages();
    ASSERT_EQ(parent.posted.size(), 1u);
    EXPECT_EQ(parent.posted[0].wParam, 0u);
    wrapper.SelectItem(item);
    win::SendMessage(wrapper.GetSafeHwnd(), win::WM_KEYDOWN, win::VK_DELETE, 1);
    win::PumpMessages();
    ASSERT_EQ(parent.posted.size(), 2u);
    EXPECT_EQ(parent.posted[1].wParam, item);
    // The hook refers to the local wrapper, while the fixture's own control lives on under this
    // parent until TearDown, so the hook has to go before the wrapper does.
    parent.hook = nullptr;
    win::DestroyWindow(wrapper.GetSafeHwnd());
}

TEST_F(TreeListTest, ClicksSelectToggleAndNotifyInOrder) {
    const HTREEITEM p = Insert(L"parent");
    Insert(L"child", p);
    parent.log.clear();
    // On the label the selection changes before NM_CLICK. On the button below NM_CLICK comes
    // first, which lets a non-zero answer stop the expansion.
    Click(30, RowY(0));
    EXPECT_EQ(parent.CodesWithout(win::NM_SETFOCUS), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW, win::NM_CLICK}));
    EXPECT_EQ(parent.log.back().itemNew, p);
    parent.answers[win::NM_CLICK] = 1;
    Click(7, RowY(0));
    EXPECT_FALSE(State(p) & TVIS_EXPANDED);
    parent.answers.clear();
    parent.log.clear();
    Click(7, RowY(0));
    EXPECT_TRUE(State(p) & TVIS_EXPANDED);
    EXPECT_EQ(parent.CodesWithout(win::NM_SETFOCUS), (std::vector<UINT>{win::NM_CLICK, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    parent.log.clear();
    Send(win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MAKELPARAM(50, RowY(1)));
    Send(win::WM_RBUTTONUP, 0, win::MAKELPARAM(50, RowY(1)));
    EXPECT_EQ(parent.CodesWithout(win::NM_SETFOCUS),
              (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW, win::NM_RCLICK, TVN_RBUTTONUP}));
}

TEST_F(TreeListTest, HitTestEveryPartOfARowAndCell) {
    AddColumn(L"tree", LVCF_WIDTH, 150);
    AddColumn(L"value", LVCF_WIDTH, 100);
    const HTREEITEM p = Insert(L"abc");
    Insert(L"child", p);
    SetCellText(p, 1, L"xy");
    const int header = 17;
    const int y = header + 2;
    const int textLeft = 19 + 2 * 0;   // one indent step with lines at root, no images
    struct Case { int x; int y; UINT flags; };
    // "abc" is 21 pixels wide and its label ends 4 pixels after the text: 19 + 21 + 4 = 44 is
    // still label, 45 is not. Column 1 starts at 150 and "xy" takes 14, so 167 is the last label
    // pixel and 168 the rest of the cell, with the column in the top byte. The columns end at 250,
    // which puts 260 to their right; y = 199 is inside the client area but under the row.
    const std::vector<Case> cases = {
        {-1, y, TVHT_TOLEFT},
        {300, y, TVHT_TORIGHT},
        {10, 5, TVHT_ABOVE},
        {10, 199, TVHT_NOWHERE},
        {10, 200, TVHT_BELOW},
        {7, y, TVHT_ONITEMBUTTON},
        {17, y, TVHT_ONITEMINDENT},
        {textLeft + 2, y, TVHT_ONITEMLABEL},
        {textLeft + 21 + 4, y, TVHT_ONITEMLABEL},
        {textLeft + 21 + 5, y, TVHT_ONITEMRIGHT},
        {150 + 14 + 3, y, (1u << 24) | TVHT_ONSUBLABEL},
        {150 + 14 + 4, y, (1u << 24) | TVHT_ONSUBITEM},
        {260, y, TVHT_ONRIGHTSPACE},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(c.x, c.y), c.flags) << c.x << "," << c.y;
}

TEST_F(TreeListTest, ProportionalColumnsShareAndRestoreExactly) {
    for (const wchar_t* t : {L"a", L"b", L"c"}) AddColumn(t, LVCF_WEIGHT, 1);
    // cx is a weight here: 300 / 3 gives 100 each. At 302 the division leaves two pixels that must
    // still be handed out, and back at 300 the widths must be 100 again, so no rounding may build
    // up from one resize to the next.
    EXPECT_EQ((std::vector<int>{ColumnWidth(0), ColumnWidth(1), ColumnWidth(2)}), (std::vector<int>{100, 100, 100}));
    Send(win::WM_SIZE, 0, win::MAKELPARAM(302, 200));
    EXPECT_EQ(ColumnWidth(0) + ColumnWidth(1) + ColumnWidth(2), 302);
    Send(win::WM_SIZE, 0, win::MAKELPARAM(300, 200));
    EXPECT_EQ((std::vector<int>{ColumnWidth(0), ColumnWidth(1), ColumnWidth(2)}), (std::vector<int>{100, 100, 100}));
    Create(kStyle);
    AddColumn(L"one", LVCF_WEIGHT, 1);
    AddColumn(L"two", LVCF_WEIGHT, 2);
    EXPECT_EQ(ColumnWidth(0), 100);
    EXPECT_EQ(ColumnWidth(1), 200);
}

TEST_F(TreeListTest, ThirtyTwoColumnsAndNoMore) {
    for (int i = 0; i < 32; ++i) EXPECT_EQ(AddColumn(L"c", LVCF_WIDTH, 20), i);
    EXPECT_EQ(AddColumn(L"c", LVCF_WIDTH, 20), -1);
    const HTREEITEM h = Insert(L"row");
    SetCellText(h, 31, L"last");
    EXPECT_EQ(Text(h, 31), L"last");
}

TEST_F(TreeListTest, ColumnOrderValidationAndDrag) {
    for (const wchar_t* t : {L"a", L"b", L"c"}) AddColumn(t, LVCF_WIDTH, 80);
    Send(TVM_SETEXTENDEDSTYLE, TLX_COLUMNNOTIFY | TLX_COLUMNDRAG, TLX_COLUMNNOTIFY | TLX_COLUMNDRAG);
    // Three orders that must be refused: column 0 not in front, a column named twice, and a column
    // that does not exist.
    for (const std::vector<int>& bad : {std::vector<int>{1, 0, 2}, std::vector<int>{0, 1, 1}, std::vector<int>{0, 1, 3}})
        EXPECT_EQ(Send(TVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(bad.data())), 0);
    parent.log.clear();
    const std::vector<int> same{0, 1, 2};
    EXPECT_EQ(Send(TVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(same.data())), 1);
    EXPECT_TRUE(parent.log.empty());
    const std::vector<int> swapped{0, 2, 1};
    EXPECT_EQ(Send(TVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(swapped.data())), 1);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_COLUMNCHANGED, TVN_COLUMNCHANGED, TVN_COLUMNCHANGED}));
    int order[3] = {};
    Send(TVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    EXPECT_EQ(order[1], 2);
    HTREEITEM item = 0;
    Insert(L"r");
    // Columns are 80 wide, so x = 85 is in the second place, where column 2 now stands. The hit
    // flags name the column, not its place.
    EXPECT_EQ(HitTest(85, 19, &item) >> 24, 2u);
}

TEST_F(TreeListTest, HeaderTrackingWithKeepTotalRespectsMinimum) {
    AddColumn(L"a", LVCF_WIDTH, 100);
    AddColumn(L"b", LVCF_WIDTH, 60);
    AddColumn(L"c", LVCF_WIDTH | LVCF_MINWIDTH, 60, 50);
    Send(TVM_SETEXTENDEDSTYLE, TLX_KEEPTOTAL, TLX_KEEPTOTAL);
    const HWND header = HWND(static_cast<std::uint32_t>(Send(TVM_GETHEADER)));
    win::HDITEMW item;
    item.mask = win::HDI_WIDTH;
    // The record built here imitates the header's message at the end of a drag to 90. Column 1
    // asks for 30 more, but column 2 can give 60 - 50 = 10, so the widths become 70 and 50 and the
    // total stays 220.
    item.cxy = 90;
    win::NMHEADERW nm;
    nm.hdr.hwndFrom = header;
    nm.hdr.idFrom = TVID_HEADER;
    nm.hdr.code = win::HDN_ENDTRACKW;
    nm.iItem = 1;
    nm.pitem = &item;
    Send(win::WM_NOTIFY, TVID_HEADER, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(ColumnWidth(1), 70);   // the neighbour gives only down to its minimum
    EXPECT_EQ(ColumnWidth(2), 50);
}

TEST_F(TreeListTest, EditBeginCommitAndCancel) {
    Create(kStyle | TVS_EDITLABELS);
    const HTREEITEM h = Insert(L"old");
    const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_EDITLABELW, 0, static_cast<LPARAM>(h))));
    ASSERT_TRUE(editor);
    EXPECT_EQ(win::GetFocus(), editor);
    win::SetWindowText(editor, L"new text");
    win::SendMessage(editor, win::WM_KEYDOWN, win::VK_RETURN, 1);
    EXPECT_EQ(Text(h), L"new text");
    // The hidden editor takes no keys: the next one goes to the control.
    EXPECT_EQ(win::GetFocus(), control);
    const HWND second = HWND(static_cast<std::uint32_t>(Send(TVM_EDITLABELW, 0, static_cast<LPARAM>(h))));
    ASSERT_TRUE(second);
    parent.log.clear();
    win::SendMessage(second, win::WM_KEYDOWN, win::VK_ESCAPE, 1);
    // The focus returns to the control before the parent hears that the edit ended, and a
    // cancelled edit is reported with a null text.
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{static_cast<UINT>(win::NM_SETFOCUS), TVN_ENDLABELEDITW}));
    EXPECT_TRUE(parent.log[1].textNull);
    EXPECT_EQ(win::GetFocus(), control);
    EXPECT_EQ(Text(h), L"new text");
    parent.answers[TVN_ENDLABELEDITW] = 1;   // a non-zero answer rejects the text
    const HWND again = HWND(static_cast<std::uint32_t>(Send(TVM_EDITLABELW, 0, static_cast<LPARAM>(h))));
    win::SetWindowText(again, L"rejected");
    // FALSE asks to commit, so it is the parent's answer and not a cancel that keeps the old text.
    Send(TVM_ENDEDITLABELNOW, FALSE);
    EXPECT_EQ(Text(h), L"new text");
    parent.answers.clear();
    parent.answers[TVN_BEGINLABELEDITW] = 1;
    EXPECT_EQ(Send(TVM_EDITLABELW, 0, static_cast<LPARAM>(h)), 0);
}

TEST_F(TreeListTest, TypingStartsTheColumnEditorButSpaceSearches) {
    Create(kStyle | TVS_EDITLABELS);
    AddColumn(L"tree", LVCF_WIDTH, 150);
    AddColumn(L"value", LVCF_WIDTH, 100);
    Send(TVM_SETEXTENDEDSTYLE, TLX_CELLSELECT, TLX_CELLSELECT);
    const HTREEITEM h = Insert(L"row");
    // The column starts at bit 11 and the mode at bit 8. Column 1 accepts the edit mode, while the
    // check mode is refused for column 0, which holds the tree.
    EXPECT_EQ(Send(TVM_SETCOLUMNAUTOEDIT, (1u << 11) | (TVAE_EDIT << 8), 0), 1);
    EXPECT_EQ(Send(TVM_SETCOLUMNAUTOEDIT, (0u << 11) | (TVAE_CHECK << 8), 0), 0);
    Send(TVM_SELECTCELL, 1, static_cast<LPARAM>(h));
    Send(win::WM_CHAR, L' ', 1);
    EXPECT_FALSE(Send(TVM_GETEDITCONTROL));
    // A letter opens the editor and is not lost: it becomes the first character of the text. The
    // space before it opened nothing.
    Send(win::WM_CHAR, L'q', 1);
    const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_GETEDITCONTROL)));
    ASSERT_TRUE(editor);
    EXPECT_EQ(win::GetWindowText(editor), L"q");
    win::SendMessage(editor, win::WM_KEYDOWN, win::VK_RETURN, 1);
    EXPECT_EQ(Text(h, 1), L"q");
}

TEST_F(TreeListTest, IncrementalSearchFoldsCyrillicCase) {
    // The clock is moved by hand, so the pauses between keys are exact. The switch is static, so
    // the real clock is restored at the end for later tests.
    win::TimerClock::UseManualClock();
    Insert(L"Альфа");
    const HTREEITEM beta = Insert(L"бета");
    const HTREEITEM borsch = Insert(L"Борщ");
    const HTREEITEM vega = Insert(L"Вега");
    win::TimerClock::Advance(2000);
    // The capital letter finds the lower-case бета, the first match in the list. The next key
    // follows after 100 and extends the search to two letters, which moves on to Борщ. After a
    // pause of 2000 the third key starts a new search, and a pause of 751 already empties the
    // search string.
    Send(win::WM_CHAR, L'Б', 1);
    EXPECT_EQ(Next(TVGN_CARET), beta);
    win::TimerClock::Advance(100);
    Send(win::WM_CHAR, L'о', 1);
    EXPECT_EQ(Next(TVGN_CARET), borsch);
    win::TimerClock::Advance(2000);
    Send(win::WM_CHAR, L'в', 1);
    EXPECT_EQ(Next(TVGN_CARET), vega);
    win::TimerClock::Advance(751);
    EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW), 0);
    win::TimerClock::UseRealClock();
}

TEST_F(TreeListTest, StyleColourAndHeightRules) {
    // A mask of 0 replaces the whole extended style, so the second call leaves TLX_CELLSELECT as
    // the one bit set.
    EXPECT_EQ(Send(TVM_SETEXTENDEDSTYLE, 0, TLX_GRIDLINES | TLX_ALTROWS), static_cast<LRESULT>(TLX_GRIDLINES | TLX_ALTROWS));
    EXPECT_EQ(Send(TVM_SETEXTENDEDSTYLE, 0, TLX_CELLSELECT), static_cast<LRESULT>(TLX_CELLSELECT));
    EXPECT_EQ(Send(TVM_SETBKCOLOR, 16, 0x123456), static_cast<LRESULT>(TV_NOCOLOR));
    // A colour set by message survives a system colour change; setting TV_NOCOLOR drops it and
    // another colour is reported again.
    Send(TVM_SETBKCOLOR, TVC_GRID, 0x112233);
    EXPECT_EQ(Send(TVM_GETBKCOLOR, TVC_GRID), 0x112233);
    Send(win::WM_SYSCOLORCHANGE);
    EXPECT_EQ(Send(TVM_GETBKCOLOR, TVC_GRID), 0x112233);
    Send(TVM_SETBKCOLOR, TVC_GRID, static_cast<LPARAM>(TV_NOCOLOR));
    EXPECT_NE(Send(TVM_GETBKCOLOR, TVC_GRID), 0x112233);
    Send(TVM_SETEXTENDEDSTYLE, 0, 0);
    EXPECT_EQ(Send(TVM_GETITEMHEIGHT), 15);
    Create(kStyle | TVS_NONEVENHEIGHT);
    EXPECT_EQ(Send(TVM_GETITEMHEIGHT), 16);
    Insert(L"x");
    // Both calls are made with an item present: a size of 20 answers 0, and one of 0x1000001 is
    // refused with -1.
    EXPECT_EQ(Send(TVM_SETUSERDATASIZE, 0, 20), 0);
    EXPECT_EQ(Send(TVM_SETUSERDATASIZE, 0, 0x1000001), -1);
}

}  // namespace
}  // namespace treelist::testing
