// Single expansion, multi-selection, drag start, the synthesized double click, stepping and
// check-box columns, column delete, locking and header drops, each driven by messages.
#include "tests/treelist/TreeListFixture.h"

namespace treelist::testing {
namespace {

using Codes = std::vector<UINT>;

// Sets the simulated Shift and Control state for one scope. The destructor clears both keys even
// when a failed ASSERT leaves the test early, so later tests start with no modifier down. It does
// not restore an earlier state: an inner object nested in another would release the outer one's
// keys too.
class ModifierKeys {
public:
    ModifierKeys(bool shift, bool control) {
        win::SetKeyStateForTest(win::VK_SHIFT, shift);
        win::SetKeyStateForTest(win::VK_CONTROL, control);
    }
    ~ModifierKeys() {
        win::SetKeyStateForTest(win::VK_SHIFT, false);
        win::SetKeyStateForTest(win::VK_CONTROL, false);
    }
};

// Puts the timer clock under the test's control for one scope, so delays are crossed by
// TimerClock::Advance and not by sleeping. The destructor returns to the real clock on early exits
// as well.
class ManualClock {
public:
    ManualClock() { win::TimerClock::UseManualClock(); }
    ~ManualClock() { win::TimerClock::UseRealClock(); }
};

// Opens a by selecting it, then selects b with a prepared answer from the parent. Answer 0 closes
// a and opens b, TVNRET_SKIPOLD leaves a open, and TVNRET_SKIPNEW closes a but keeps b shut. Each
// case builds a new control, so no expansion carries over.
TEST_F(TreeListTest, SingleExpandFollowsTheParentsAnswer) {
    struct Case { LRESULT answer; bool oldOpen; bool newOpen; };
    const std::vector<Case> cases = {
        {0, false, true},
        {TVNRET_SKIPOLD, true, true},
        {TVNRET_SKIPNEW, false, false},
    };
    for (const Case& c : cases) {
        Create(kStyle | TVS_SINGLEEXPAND);
        const HTREEITEM a = Insert(L"a");
        Insert(L"a1", a);
        const HTREEITEM b = Insert(L"b");
        Insert(L"b1", b);
        EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a)), 1);
        ASSERT_TRUE(State(a) & TVIS_EXPANDED);
        parent.answers[TVN_SINGLEEXPAND] = c.answer;
        // Cleared after a was selected, so the indexes below count from the selection of b:
        // TVN_SINGLEEXPAND has to be the third notification.
        parent.log.clear();
        Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(b));
        // The answer must not outlive this selection, or the next case could not open a in the
        // normal way.
        parent.answers.clear();
        EXPECT_EQ(static_cast<bool>(State(a) & TVIS_EXPANDED), c.oldOpen) << c.answer;
        EXPECT_EQ(static_cast<bool>(State(b) & TVIS_EXPANDED), c.newOpen) << c.answer;
        ASSERT_GE(parent.log.size(), 3u);
        EXPECT_EQ(parent.log[2].code, TVN_SINGLEEXPAND);
        EXPECT_EQ(parent.log[2].itemNew, b);
        EXPECT_EQ(parent.log[2].itemOld, a);
    }
}

// Six root items, r0 to r5, in a multi-selecting control. Steps and results are written as row
// indexes into rows, which stay valid because these tests neither delete nor reorder items.
class MultiSelectTest : public TreeListTest {
protected:
    void SetUp() override {
        TreeListTest::SetUp();
        Send(TVM_SETEXTENDEDSTYLE, TLX_MULTISELECT, TLX_MULTISELECT);
        for (int i = 0; i < 6; ++i) rows.push_back(Insert((L"r" + std::to_wstring(i)).c_str()));
    }
    // Asks the control for each row's state in row order, so the result is ascending and compares
    // directly with the lists in the tables, whatever order the rows were selected in.
    std::vector<int> SelectedRows() {
        std::vector<int> selected;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (State(rows[i]) & TVIS_SELECTED) selected.push_back(static_cast<int>(i));
        return selected;
    }
    // Mouse messages carry Shift and Control in their wParam, so keys is passed on with both the
    // press and the release. MK_LBUTTON belongs to the press alone, as the button is up again by
    // the release.
    void ClickRow(int row, WPARAM keys = 0) {
        Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON | keys, win::MAKELPARAM(30, RowY(row)));
        Send(win::WM_LBUTTONUP, keys, win::MAKELPARAM(30, RowY(row)));
    }
    // A key message has no modifier flags in its wParam, so Shift is given through the simulated
    // key state and released when the scope ends.
    void ShiftKey(int vk) {
        ModifierKeys shift(true, false);
        Key(vk);
    }
    std::vector<HTREEITEM> rows;
};

// The click makes row 2 the anchor, and the caret is the moving end of the range. Two steps down
// give 2 to 4, two steps up shrink it to row 2 alone, and a third grows it on the other side to 1
// and 2. The steps build on each other, so their order matters.
TEST_F(MultiSelectTest, ShiftKeysGrowAndShrinkTheRangeAroundTheAnchor) {
    ClickRow(2);
    struct Step { int vk; std::vector<int> selected; int caret; };
    const std::vector<Step> steps = {
        {win::VK_DOWN, {2, 3}, 3},
        {win::VK_DOWN, {2, 3, 4}, 4},
        {win::VK_UP, {2, 3}, 3},
        {win::VK_UP, {2}, 2},
        {win::VK_UP, {1, 2}, 1},
        {win::VK_END, {2, 3, 4, 5}, 5},   // across the anchor: the other side goes
    };
    for (const Step& s : steps) {
        ShiftKey(s.vk);
        EXPECT_EQ(SelectedRows(), s.selected) << s.vk;
        EXPECT_EQ(Next(TVGN_CARET), rows[s.caret]) << s.vk;
    }
    Key(win::VK_HOME);   // a plain key replaces the selection
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

// A Ctrl click moves the anchor as well as toggling: after Ctrl on row 3, Shift on row 5 adds 3 to
// 5 and keeps row 1, which was selected separately. The last, plain click leaves only row 0, the
// starting point for the count of notifications below.
TEST_F(MultiSelectTest, ControlAndShiftClicksBuildRanges) {
    struct Step { int row; WPARAM keys; std::vector<int> selected; };
    const std::vector<Step> steps = {
        {1, 0, {1}},
        {3, win::MK_CONTROL, {1, 3}},
        {5, win::MK_SHIFT, {1, 3, 4, 5}},
        {4, win::MK_CONTROL, {1, 3, 5}},   // Ctrl on a selected item deselects it
        {0, 0, {0}},
    };
    for (const Step& s : steps) {
        ClickRow(s.row, s.keys);
        EXPECT_EQ(SelectedRows(), s.selected) << s.row;
    }
    parent.log.clear();
    EXPECT_EQ(Send(TVM_SELECTCHILDREN, 0, static_cast<LPARAM>(TVI_ROOT)), 1);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(parent.Codes().size(), 10u);   // five toggles, each with changing and changed
    // With 2 as wParam and an item instead of the root, the message deselects that item and the
    // siblings after it: rows 3, 4 and 5 go, 0 to 2 stay.
    Send(TVM_SELECTCHILDREN, 2, static_cast<LPARAM>(rows[3]));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
}

// The distance counts on each axis and in both directions: 2 pixels do nothing, 3 pixels right,
// down or up start the drag. The log is cleared between press and move, so TVN_BEGINDRAGW has to
// be the only notification the move causes.
TEST_F(TreeListTest, DragStartsAtThreePixels) {
    Insert(L"dragged item");
    struct Case { int dx; int dy; bool drag; };
    const std::vector<Case> cases = {{2, 0, false}, {3, 0, true}, {0, 2, false}, {0, 3, true}, {0, -3, true}};
    for (const Case& c : cases) {
        const int y = RowY(0);
        Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(30, y));
        Click(30, y);
        parent.log.clear();
        Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(30 + c.dx, y + c.dy));
        EXPECT_EQ(parent.log.size() == 1 && parent.log[0].code == TVN_BEGINDRAGW, c.drag) << c.dx << "," << c.dy;
        Send(win::WM_LBUTTONUP, 0, win::MAKELPARAM(30, y));
    }
    // Ten pixels is well past the threshold, so the empty log shows that the style suppresses the
    // drag and not that the move was too short.
    Create(kStyle | TVS_DISABLEDRAGDROP);
    Insert(L"fixed");
    Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(30, RowY(0)));
    Click(30, RowY(0));
    parent.log.clear();
    Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(40, RowY(0)));
    EXPECT_TRUE(parent.log.empty());
}

// Two presses become a double click only when they are close in both time and place. 600 ms and 4
// pixels apart gives NM_DBLCLK; 700 ms, or 7 pixels, gives NM_CLICK. The label is wider than its
// 60 pixel column, so hovering over it calls for a tip.
TEST_F(TreeListTest, SecondPressOverTheTipIsADoubleClick) {
    ManualClock clock;
    AddColumn(L"tree", LVCF_WIDTH, 60);
    AddColumn(L"value", LVCF_WIDTH, 100);
    const HTREEITEM h = Insert(L"a label far too long for its column");
    const int y = RowY(0) + 17;
    struct Case { std::uint64_t laterMs; int dx; UINT code; };
    const std::vector<Case> cases = {
        {600, 4, win::NM_DBLCLK},
        {700, 4, win::NM_CLICK},
        {600, 7, win::NM_CLICK},
    };
    for (const Case& c : cases) {
        // Two seconds separate the cases, well over the 700 ms that is already too long, so the
        // first press of a case cannot pair with the last press of the case before.
        win::TimerClock::Advance(2000);
        Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(30, y));
        Click(30, y);
        Send(win::WM_LBUTTONUP, 0, win::MAKELPARAM(30, y));
        win::TimerClock::Advance(c.laterMs);
        parent.log.clear();
        Click(30 + c.dx, y);
        const std::vector<UINT> codes = parent.Codes();
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end()) << c.laterMs << "," << c.dx;
        Send(win::WM_LBUTTONUP, 0, win::MAKELPARAM(30, y));
    }
    EXPECT_EQ(Next(TVGN_CARET), h);
}

// First checks the control's own tip for clipped labels, then one whose text and delay come from
// the parent. The steps form one sequence: the third shows the tip again so that the last has
// something to hide. Its x of 250 lies beyond both columns, which end at 80 + 100 = 180.
TEST_F(TreeListTest, TipShowsClippedLabelsAndGoesWithTheMouse) {
    ManualClock clock;
    AddColumn(L"tree", LVCF_WIDTH, 80);
    AddColumn(L"value", LVCF_WIDTH, 100);
    Insert(L"a label far too long for its column");
    Insert(L"short");
    Send(TVM_SETEXTENDEDSTYLE, TLX_TIPNOTIFY, 0);
    const HWND tip = HWND(static_cast<std::uint32_t>(Send(TVM_GETTOOLTIPS)));
    ASSERT_TRUE(tip);
    auto shown = [&] { return win::IsWindowVisible(tip); };
    const int y0 = RowY(0) + 17, y1 = RowY(1) + 17;
    struct Step { int x; int y; std::uint64_t laterMs; bool shown; };
    const std::vector<Step> steps = {
        {30, y0, 0, true},      // a clipped label
        {30, y1, 0, false},     // a label that fits
        {30, y0, 0, true},
        {250, y1, 1500, false}, // the mouse left: the timer takes the tip away
    };
    for (const Step& s : steps) {
        // A timer message carries no mouse position, so the simulated cursor is kept in step with
        // the coordinates sent in WM_MOUSEMOVE.
        win::SetCursorPosForTest({s.x, s.y});
        Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(s.x, s.y));
        // Advancing the clock is followed by pumping the queue, so that a timer that has come due
        // is handled before the tip is checked.
        if (s.laterMs) {
            win::TimerClock::Advance(s.laterMs);
            win::PumpMessages();
        }
        EXPECT_EQ(shown(), s.shown) << s.x << "," << s.y;
    }
    win::SetCursorPosForTest({30, y0});
    Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(30, y0));
    EXPECT_EQ(win::GetWindowText(tip), L"a label far too long for its column");
    // A parent that supplies the tip and a delay of 1200 ms: three ticks of 500 ms.
    Send(TVM_SETEXTENDEDSTYLE, TLX_TIPNOTIFY, TLX_TIPNOTIFY);
    // Answers only the request for a tip and returns kNoAnswer for other codes. TVIF_TIPDELAY
    // marks lParam as a delay in milliseconds. The text is a literal, so its pointer stays valid
    // after the hook returns.
    parent.hook = [](win::NMHDR* hdr) -> LRESULT {
        if (hdr->code != TVN_GETTOOLTIP) return RecordingParent::kNoAnswer;
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
        nm->itemNew.pszText = const_cast<wchar_t*>(L"from the parent");
        nm->itemNew.mask |= TVIF_TIPDELAY;
        nm->itemNew.lParam = 1200;
        return 1;
    };
    win::SetCursorPosForTest({30, y1});
    Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(30, y1));
    EXPECT_FALSE(shown());
    // After two ticks 1000 ms have passed, 200 short of the delay; the third brings 1500 ms and
    // the tip. Pumping inside the loop lets each tick be handled at its own time.
    for (int tick = 0; tick < 3; ++tick) {
        win::TimerClock::Advance(500);
        win::PumpMessages();
    }
    EXPECT_TRUE(shown());
    EXPECT_EQ(win::GetWindowText(tip), L"from the parent");
    parent.hook = nullptr;
}

// One row with two columns of 100 pixels, where cell 1 holds "off" and state image 1. SetUp
// creates the control itself instead of calling the base version, and tests call it again to begin
// a case from this same state, which also gives item a new handle.
class EditModeTest : public TreeListTest {
protected:
    void SetUp() override {
        Create(kStyle | TVS_EDITLABELS);
        AddColumn(L"tree", LVCF_WIDTH, 100);
        AddColumn(L"value", LVCF_WIDTH, 100);
        Send(TVM_SETEXTENDEDSTYLE, TLX_CELLSELECT, TLX_CELLSELECT);
        item = Insert(L"row");
        SetCellText(item, 1, L"off");
        // With TVIF_CELL in the mask, cChildren carries the column number, here 1, and not a child
        // count. Cell reads the state back in the same way.
        TVITEMW tv;
        tv.mask = TVIF_STATE | TVIF_CELL;
        tv.hItem = item;
        tv.cChildren = 1;
        tv.state = INDEXTOSTATEIMAGEMASK(1);
        tv.stateMask = TVIS_STATEIMAGEMASK;
        Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    }
    // Packs the flags, the mode from bit 8, column 1 from bit 11 and the list separator from bit
    // 17 into one value. The edit parameter 10 becomes the image of the first list entry, so "off"
    // shows image 10 and "on" image 11. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    void SetMode(int mode, UINT flags) {
        const WPARAM packed = flags | (static_cast<WPARAM>(mode) << 8) | (1u << 11) | (static_cast<WPARAM>(L';') << 17);
        ASSERT_EQ(Send(TVM_SETCOLUMNAUTOEDIT, packed, reinterpret_cast<LPARAM>(kList)), 1);
        ASSERT_EQ(Send(TVM_SETCOLUMNEDITPARAM, 1, 10), 1);
    }
    TVITEMW Cell() {
        TVITEMW tv;
        tv.mask = TVIF_STATE | TVIF_IMAGE | TVIF_CELL;
        tv.hItem = item;
        tv.cChildren = 1;
        tv.stateMask = 0xFFFFFFFF;
        Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        return tv;
    }
    static constexpr const wchar_t* kList = L"off;on";
    HTREEITEM item = 0;
};

// Each case starts at "off" and takes one step to "on", so the image is 10 + 1 = 11. The check
// modes also move the state image from 1 to 2, while TVAE_STEP leaves it at 1. Cases with
// TVAE_ICONCLICK step by a click, 5 pixels into column 1, the others by Return.
TEST_F(EditModeTest, CheckAndStepModesStepTheValueAndNotify) {
    struct Case { int mode; UINT flags; bool click; UINT code; std::wstring text; int image; UINT stateImage; };
    const std::vector<Case> cases = {
        {TVAE_CHECK, TVAE_ICONCLICK, true, TVN_CHECKCHANGED, L"on", 11, 2},
        {TVAE_CHECK, 0, false, TVN_CHECKCHANGED, L"on", 11, 2},
        {TVAE_STEP, 0, false, TVN_VALUESTEPPED, L"on", 11, 1},
        {TVAE_CHECKED, TVAE_ICONCLICK, true, TVN_CHECKCHANGED, L"on", 11, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        SetMode(c.mode, c.flags);
        Send(TVM_SELECTCELL, 1, static_cast<LPARAM>(item));
        parent.log.clear();
        if (c.click) Click(100 + 5, RowY(0) + 17);   // on the check image
        else Key(win::VK_RETURN);
        const std::vector<UINT> codes = parent.Codes();
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end()) << c.mode;
        EXPECT_EQ(Text(item, 1), c.text) << c.mode;
        EXPECT_EQ(Cell().iImage, c.image) << c.mode;
        // The state image index sits in the bits from 12 up, so masking and shifting by 12 gives
        // the plain number 1 or 2.
        EXPECT_EQ((Cell().state & TVIS_STATEIMAGEMASK) >> 12, c.stateImage) << c.mode;
    }
    SetUp();
    SetMode(TVAE_STEP, 0);
    Send(TVM_SELECTCELL, 1, static_cast<LPARAM>(item));
    Key(win::VK_RETURN);
    Key(win::VK_RETURN);   // steps on from the last entry to the first
    EXPECT_EQ(Text(item, 1), L"off");
    EXPECT_EQ(Cell().iImage, 10);
}

// Return opens a list editor on the cell, a choice is made in it, and a second Return, sent to the
// editor, stores it. Entry 1 gives "on" and image 10 + 1 = 11. TVAE_NEXTLINE also moves the caret
// to the row below; without it the caret stays.
TEST_F(EditModeTest, ComboModesFillTheListAndStoreTheChoice) {
    struct Case { int mode; UINT flags; int pick; std::wstring stored; bool movedDown; };
    const std::vector<Case> cases = {
        {TVAE_COMBO_MODE, 0, 1, L"on", false},
        {TVAE_LIST, 0, 1, L"on", false},
        {TVAE_COMBO_MODE, TVAE_NEXTLINE, 1, L"on", true},
    };
    for (const Case& c : cases) {
        SetUp();
        // Inserted after SetUp, because SetUp replaces the control and its items.
        const HTREEITEM below = Insert(L"below");
        SetMode(c.mode, c.flags);
        Send(TVM_SELECTCELL, 1, static_cast<LPARAM>(item));
        Key(win::VK_RETURN);
        const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_GETEDITCONTROL)));
        ASSERT_TRUE(editor);
        EXPECT_EQ(win::SendMessage(editor, win::CB_GETCOUNT), 2);
        EXPECT_EQ(win::SendMessage(editor, win::CB_GETCURSEL), 0);   // the entry equal to the cell text
        win::SendMessage(editor, win::CB_SETCURSEL, static_cast<WPARAM>(c.pick));
        // CB_SETCURSEL does not make a combo box report CBN_SELCHANGE, so the test sends the
        // notification that a user's choice would cause.
        win::SendMessage(control, win::WM_COMMAND, win::MAKEWPARAM(TVID_EDITOR, win::CBN_SELCHANGE), 0);
        win::SendMessage(editor, win::WM_KEYDOWN, win::VK_RETURN, 1);
        EXPECT_EQ(Text(item, 1), c.stored) << c.mode;
        EXPECT_EQ(Cell().iImage, 10 + c.pick) << c.mode;
        EXPECT_EQ(Next(TVGN_CARET), c.movedDown ? below : item) << c.mode;
    }
}

// No edit mode is set for the column here; the parent's answer to TVN_STARTEDIT alone decides the
// editor. It combines the combo flags with the separator from bit 8 up, so "red|green|blue"
// becomes three entries: index 2 reads "blue", and choosing index 1 stores "green".
TEST_F(EditModeTest, StartEditAnswerBuildsAComboFromTheParentsList) {
    // Comes from malloc because ownership passes to the control, which frees it. The 14 characters
    // and their terminator take 15 of the 16 places. The test must neither free nor read the list
    // once the editor has been started.
    wchar_t* list = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * 16));
    std::wcscpy(list, L"red|green|blue");
    parent.hook = [&](win::NMHDR* hdr) -> LRESULT {
        if (hdr->code != TVN_STARTEDIT) return RecordingParent::kNoAnswer;
        auto* rq = reinterpret_cast<TreeListEditRequest*>(hdr);
        rq->delimitedList = list;   // freed by the control: TVAE_FREELIST
        return TVAE_COMBO | TVAE_DROPLIST | TVAE_FREELIST | (static_cast<LRESULT>(L'|') << 8);
    };
    Send(TVM_SELECTCELL, 0, static_cast<LPARAM>(item));
    Key(win::VK_RETURN);
    // Removed before anything else can start an edit, since the hook would hand out the same
    // pointer a second time.
    parent.hook = nullptr;
    const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_GETEDITCONTROL)));
    ASSERT_TRUE(editor);
    EXPECT_EQ(win::GetClassName(editor), L"COMBOBOX");
    ASSERT_EQ(win::SendMessage(editor, win::CB_GETCOUNT), 3);
    wchar_t entry[16] = {};
    win::SendMessage(editor, win::CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"blue");
    win::SendMessage(editor, win::CB_SETCURSEL, 1);
    win::SendMessage(editor, win::WM_KEYDOWN, win::VK_RETURN, 1);
    EXPECT_EQ(Text(item), L"green");
}

// An arrow leaves the editor only where it could not move within the text. Left at position 0 goes
// to column 0, and Down goes to the same column of the next row. Right at position 3, the end of
// "off", closes the editor, but column 1 is the last one and the caret stays.
TEST_F(EditModeTest, EditArrowsLeaveTheEditorAndMoveTheCaret) {
    Send(TVM_SETEXTENDEDSTYLE, TLX_EDITARROWS, TLX_EDITARROWS);
    SetMode(TVAE_EDIT, 0);
    const HTREEITEM below = Insert(L"below");
    struct Case { int vk; UINT selection; int caretColumn; HTREEITEM caret; };
    const std::vector<Case> cases = {
        {win::VK_LEFT, 0, 0, item},                    // caret at 0, no selection
        {win::VK_DOWN, 0, 1, below},
        {win::VK_RIGHT, (3u << 16) | 3u, 1, item},     // leaves, but no column lies to the right
    };
    for (const Case& c : cases) {
        Send(TVM_SELECTCELL, 1, static_cast<LPARAM>(item));
        Key(win::VK_RETURN);
        const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_GETEDITCONTROL)));
        ASSERT_TRUE(editor);
        // The table packs a selection into one number, start in the low 16 bits and end in the
        // high 16, so (3 << 16) | 3 is an empty selection at position 3.
        win::SendMessage(editor, win::EM_SETSEL, c.selection & 0xFFFF, c.selection >> 16);
        win::SendMessage(editor, win::WM_KEYDOWN, static_cast<WPARAM>(c.vk), 0);
        // Pumped before the caret is read, so that a move left waiting in the queue is counted
        // too.
        win::PumpMessages();
        EXPECT_EQ(Next(TVGN_CARET), c.caret) << c.vk;
        EXPECT_EQ(static_cast<int>(Next(TVGN_CARETCOLUMN)), c.caretColumn) << c.vk;
        Send(TVM_ENDEDITLABELNOW, TRUE);
    }
}

// The request tells the editor what to select in "abcdef". Form 0 takes all of it, form 2 puts the
// caret at a character index, and form 3 packs start and end in 9 bit fields: (4 << 9) | 1 selects
// 1 to 4. Form 1 takes a pixel offset: 4 + 2 * 7 = 18 falls at index 2.
TEST_F(EditModeTest, EditorSelectionForms) {
    SetCellText(item, 1, L"abcdef");
    struct Case { UINT form; UINT value; UINT start; UINT end; };
    const std::vector<Case> cases = {
        {0, 0, 0, 6},
        {2, 3, 3, 3},
        {3, (4u << 9) | 1u, 1, 4},
        {1, 4 + 2 * 7, 2, 2},   // the pixel offset of the third character, 4 pixels of margin
        {1, 4 + 99 * 7, 0, 6},  // beyond the text: all of it
    };
    for (const Case& c : cases) {
        // The column takes the low byte, the value starts at bit 8 and the form, shifted by 18 and
        // then by 8, at bit 26.
        const WPARAM request = 1 | ((static_cast<WPARAM>(c.form) << 18 | c.value) << 8);
        const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_EDITLABELW, request, static_cast<LPARAM>(item))));
        ASSERT_TRUE(editor);
        // No case expects 99, so a query that writes nothing back fails the checks.
        win::DWORD start = 99, end = 99;
        win::SendMessage(editor, win::EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.start) << c.form << ":" << c.value;
        EXPECT_EQ(end, c.end) << c.form << ":" << c.value;
        Send(TVM_ENDEDITLABELNOW, TRUE);
    }
}

// With the caret in column 2, deleting column 1 moves both the caret and the text "c" down to
// index 1. Deleting that column while its editor is open must end the edit and put the caret in
// column 0.
TEST_F(EditModeTest, DeletingColumnsShiftsTheCaretAndClosesTheEditor) {
    AddColumn(L"third", LVCF_WIDTH, 60);
    SetCellText(item, 2, L"c");
    Send(TVM_SELECTCELL, 2, static_cast<LPARAM>(item));
    EXPECT_EQ(Send(TVM_DELETECOLUMN, 0), 0);   // the tree column stays while others exist
    EXPECT_EQ(Send(TVM_DELETECOLUMN, 1), 1);
    EXPECT_EQ(Next(TVGN_CARETCOLUMN), 1u);
    EXPECT_EQ(Text(item, 1), L"c");
    ASSERT_TRUE(Send(TVM_EDITLABELW, 1, static_cast<LPARAM>(item)));
    parent.log.clear();
    EXPECT_EQ(Send(TVM_DELETECOLUMN, 1), 1);
    // The caret change is reported first, so the end of the edit can only come after it in the
    // log.
    ASSERT_EQ(parent.CodesWithout(TVN_SELCHANGINGW).front(), TVN_SELCHANGEDW);
    const auto ended = std::find_if(parent.log.begin(), parent.log.end(),
                                    [](const Notification& n) { return n.code == TVN_ENDLABELEDITW; });
    ASSERT_NE(ended, parent.log.end());
    // A null text in TVN_ENDLABELEDITW means the edit was cancelled, so nothing is stored from the
    // column being deleted.
    EXPECT_TRUE(ended->textNull);
    EXPECT_EQ(Next(TVGN_CARETCOLUMN), 0u);
    EXPECT_EQ(Send(TVM_GETCOLUMNCOUNT), 1);
}

class ColumnHeaderTest : public TreeListTest {
protected:
    // Plays the header's part by sending its notification straight to the control and returning
    // the answer. For the tracking and dragging codes, 1 refuses the action and 0 lets the header
    // go on.
    LRESULT Notify(UINT code, int column, win::HDITEMW* item = nullptr) {
        win::NMHEADERW nm;
        nm.hdr.hwndFrom = Header();
        nm.hdr.idFrom = TVID_HEADER;
        nm.hdr.code = code;
        nm.iItem = column;
        nm.pitem = item;
        return Send(win::WM_NOTIFY, TVID_HEADER, reinterpret_cast<LPARAM>(&nm));
    }
    HWND Header() { return HWND(static_cast<std::uint32_t>(Send(TVM_GETHEADER))); }
    // The mask says which of fmt and cx counts, so callers pass 0 for the one they leave alone.
    LRESULT SetColumn(int column, UINT mask, int fmt, int cx) {
        TreeListColumnInfo info;
        info.mask = mask;
        info.fmt = fmt;
        info.cx = cx;
        return Send(TVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
};

// A locked column remembers a width that TVCX_SAVEDWIDTH brings back: column 2, locked at 80 and
// narrowed to 10, returns to 80. Once unlocked and set to 30, the same request gives 30, its
// current width. The steps depend on the widths left by those before them.
TEST_F(ColumnHeaderTest, LockedColumnsKeepTheirSavedWidth) {
    AddColumn(L"tree", LVCF_WIDTH, 100);
    AddColumn(L"locked", LVCF_WIDTH | LVCF_FMT | LVCF_LOCK, 120);
    AddColumn(L"free", LVCF_WIDTH, 80);
    SetColumn(1, LVCF_FMT | LVCF_LOCK, TVCFMT_LOCK, 0);   // locking an inserted column keeps nothing yet
    struct Step { int column; UINT mask; int fmt; int cx; int width; };
    const std::vector<Step> steps = {
        {1, LVCF_WIDTH, 0, 0, 0},
        {1, LVCF_WIDTH, 0, TVCX_SAVEDWIDTH, 120},
        {2, LVCF_WIDTH, 0, TVCX_SAVEDWIDTH, 80},   // unlocked: the current width
        {2, LVCF_FMT | LVCF_LOCK, TVCFMT_LOCK, 0, 80},
        {2, LVCF_WIDTH, 0, 10, 10},
        {2, LVCF_WIDTH, 0, TVCX_SAVEDWIDTH, 80},
        {2, LVCF_FMT | LVCF_LOCK, 0, 0, 80},       // unlocked again
        {2, LVCF_WIDTH, 0, 30, 30},
        {2, LVCF_WIDTH, 0, TVCX_SAVEDWIDTH, 30},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SetColumn(s.column, s.mask, s.fmt, s.cx), 1);
        EXPECT_EQ(ColumnWidth(s.column), s.width) << s.column << ":" << s.cx;
    }
    // The cell texts are made longer than the columns, so fitting to content would visibly change
    // a width; column 1 staying at 120 then shows that the lock held.
    const HTREEITEM h = Insert(L"a rather long text");
    SetCellText(h, 1, L"a much longer cell text than fits");
    SetCellText(h, 2, L"another long cell text");
    parent.log.clear();
    EXPECT_EQ(Notify(win::HDN_BEGINTRACKW, 1), 1);   // a visible locked column is not resized
    Notify(win::HDN_DIVIDERDBLCLICKW, 1);
    EXPECT_EQ(ColumnWidth(1), 120);
    Notify(win::HDN_DIVIDERDBLCLICKW, 2);
    EXPECT_GT(ColumnWidth(2), 30);                    // an unlocked one fits its content
    SetColumn(1, LVCF_WIDTH, 0, 0);
    EXPECT_EQ(Notify(win::HDN_BEGINTRACKW, 1), 1);   // hidden: the divider on its left is dragged
    EXPECT_EQ(Notify(win::HDN_BEGINTRACKW, 2), 0);
}

// The first column's place is fixed: column 0 may not be dragged, and nothing may be dropped at
// position 0. Column 2 may be picked up and dropped at position 1, so those two cases answer 0.
TEST_F(ColumnHeaderTest, HeaderDropsReorderExceptAtPositionZero) {
    for (const wchar_t* t : {L"a", L"b", L"c"}) AddColumn(t, LVCF_WIDTH, 80);
    Send(TVM_SETEXTENDEDSTYLE, TLX_COLUMNDRAG | TLX_COLUMNNOTIFY, TLX_COLUMNDRAG | TLX_COLUMNNOTIFY);
    win::HDITEMW drop;
    drop.mask = win::HDI_ORDER;
    struct Case { UINT code; int column; int position; LRESULT answer; };
    const std::vector<Case> cases = {
        {win::HDN_BEGINDRAG, 0, 0, 1},
        {win::HDN_BEGINDRAG, 2, 0, 0},
        {win::HDN_ENDDRAG, 2, 0, 1},
        {win::HDN_ENDDRAG, 0, 1, 1},
        {win::HDN_ENDDRAG, 2, 1, 0},
    };
    for (const Case& c : cases) {
        drop.iOrder = c.position;
        EXPECT_EQ(Notify(c.code, c.column, &drop), c.answer) << c.column << "@" << c.position;
    }
    // Notify only asks for permission and no real drag takes place, so the test stores the new
    // order in the header itself. The log is cleared after that, which shows that the three
    // TVN_COLUMNCHANGED reports, one per column, come out of the message queue.
    const int order[3] = {0, 2, 1};   // what the header holds after the accepted drop
    win::SendMessage(Header(), win::HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    parent.log.clear();
    win::PumpMessages();
    EXPECT_EQ(parent.Codes(), (Codes{TVN_COLUMNCHANGED, TVN_COLUMNCHANGED, TVN_COLUMNCHANGED}));
    Insert(L"r");
    // At 80 pixels a column, x = 85 falls in the second place, which column 2 now holds. The hit
    // test returns the column in the bits from 24 up.
    EXPECT_EQ(HitTest(85, RowY(0) + 17) >> 24, 2u);
    // The same drag of column 2 was accepted above; without TLX_COLUMNDRAG it is refused.
    Send(TVM_SETEXTENDEDSTYLE, TLX_COLUMNDRAG, 0);
    EXPECT_EQ(Notify(win::HDN_BEGINDRAG, 2, &drop), 1);
}

// Sends real mouse messages to the header, so its own tracking produces the notifications. Each
// part relies on the widths left by the one before: 100, 80, 80 after the divider drag, and 100,
// 8, 80 after the double click.
TEST_F(ColumnHeaderTest, TheHeadersMouseTracksClicksAndDrags) {
    for (const wchar_t* t : {L"a", L"b", L"c"}) AddColumn(t, LVCF_WIDTH, 80);
    Send(TVM_SETEXTENDEDSTYLE, TLX_COLUMNDRAG | TLX_COLUMNNOTIFY, TLX_COLUMNDRAG | TLX_COLUMNNOTIFY);
    const HWND header = Header();
    auto mouse = [&](UINT msg, int x) { win::SendMessage(header, msg, win::MK_LBUTTON, win::MAKELPARAM(x, 5)); };
    parent.log.clear();
    mouse(win::WM_LBUTTONDOWN, 80);   // column 0's divider
    mouse(win::WM_MOUSEMOVE, 95);
    // The release position counts, not the last move: 20 pixels right of the divider turns 80 into
    // 100.
    mouse(win::WM_LBUTTONUP, 100);
    EXPECT_EQ(ColumnWidth(0), 100);
    EXPECT_EQ(ColumnWidth(1), 80);
    ASSERT_FALSE(parent.CodesWithout(win::NM_SETFOCUS).empty());
    EXPECT_EQ(parent.CodesWithout(win::NM_SETFOCUS).front(), TVN_COLUMNCHANGED);
    Insert(L"row");
    mouse(win::WM_LBUTTONDBLCLK, 180);   // column 1's divider: fitted to its (empty) content
    EXPECT_EQ(ColumnWidth(1), 8);
    parent.log.clear();
    mouse(win::WM_LBUTTONDOWN, 40);
    mouse(win::WM_LBUTTONUP, 40);
    ASSERT_EQ(parent.CodesWithout(win::NM_SETFOCUS), (Codes{win::HDN_ITEMCLICKW}));
    EXPECT_EQ(parent.log.back().itemNew, kControlId);   // passed on as the control's own
    struct Drop { int releaseX; std::vector<int> order; };
    // Column 1 now spans 100 to 108, so a release at 100 is left of its middle at 104 and puts
    // column 2 before it. A release at 10 would mean position 0, and the order stays as it was.
    const std::vector<Drop> drops = {{10, {0, 1, 2}}, {100, {0, 2, 1}}};   // before column 1's middle
    for (const Drop& drop : drops) {
        mouse(win::WM_LBUTTONDOWN, 130);
        // The move turns the press into a drag; the press and release at 40 above, with no move
        // between them, counted as a click.
        mouse(win::WM_MOUSEMOVE, 120);
        mouse(win::WM_LBUTTONUP, drop.releaseX);
        win::PumpMessages();
        int order[3] = {};
        Send(TVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
        EXPECT_EQ(std::vector<int>(order, order + 3), drop.order) << drop.releaseX;
    }
    // In the new order column 2 spans 100 to 180, so x = 110 finds it and not column 1.
    EXPECT_EQ(HitTest(110, RowY(0) + 17) >> 24, 2u);
}

}  // namespace
}  // namespace treelist::testing
