// The operate view of a page in operate mode: arrow keys, library drops, grab, running, and the
// twins' settings copied when the page switches.
#include "ViewFixture.h"

#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/com/ClassRegistry.h"

namespace views_test {
namespace {

// Fixture with two components on one page, placed first and then shown by switching to the operate
// view. They stand apart, so a click at (120, 120) meets only a and one at (320, 120) only b.
class OperateViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        page = NewPage();
        a = PlaceOperate(page, 100, 100);   // 100,100 - 160,140
        b = PlaceOperate(page, 300, 100);
        SwitchToOperate(page);
        view = page->m_pOperateView;
    }
    // The message goes straight to the view, so no keyboard focus is needed. The final 1 is the
    // repeat count in lParam.
    void Key(win::UINT msg, int key) { win::SendMessage(view->GetSafeHwnd(), msg, key, 1); }
    // The release matters as much as the press: the component's window is moved only on key-up.
    void Press(int key) {
        Key(win::WM_KEYDOWN, key);
        Key(win::WM_KEYUP, key);
    }
    // The reference points into m_Components, so fetch it again after anything that adds a
    // component.
    const win::RECT& Box(int index) const { return Common().m_Components[index].m_rcBox; }
    // Gives the window's rectangle in the view's client coordinates, to compare with a box. Only
    // the corner needs converting, because the shift from screen to client leaves the size alone.
    win::RECT WindowRect(int index) const {
        win::RECT rect;
        win::GetWindowRect(WindowOf(index), &rect);
        win::POINT corner{rect.left, rect.top};
        win::ScreenToClient(view->GetSafeHwnd(), &corner);
        return {corner.x, corner.y, corner.x + rect.Width(), corner.y + rect.Height()};
    }

    CChildFrame* page = nullptr;
    CQuorvel2ViewOperate* view = nullptr;
    int a = -1, b = -1;
};

// Y grows downward here, unlike in the design view, so Up lowers top and bottom: 100 becomes 95.
// The step is 5, or 1 with Ctrl, and Shift moves only the right or lower edge.
TEST_F(OperateViewTest, ArrowKeysMoveOrResizeBySteps) {
    const struct {
        const char* what;
        std::vector<int> held;
        int key;
        win::RECT box;
    } cases[] = {
        {"left", {}, win::VK_LEFT, {95, 100, 155, 140}},
        {"up", {}, win::VK_UP, {100, 95, 160, 135}},
        {"ctrl right", {win::VK_CONTROL}, win::VK_RIGHT, {101, 100, 161, 140}},
        {"ctrl down", {win::VK_CONTROL}, win::VK_DOWN, {100, 101, 160, 141}},
        {"shift left narrows", {win::VK_SHIFT}, win::VK_LEFT, {100, 100, 155, 140}},
        {"ctrl shift left", {win::VK_CONTROL, win::VK_SHIFT}, win::VK_LEFT, {100, 100, 159, 140}},
        {"shift up raises the lower edge", {win::VK_SHIFT}, win::VK_UP, {100, 100, 160, 135}},
        {"shift down", {win::VK_SHIFT}, win::VK_DOWN, {100, 100, 160, 145}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the box is reset. The window stays where the previous case left it until this
        // case's key-up places it from the box.
        Common().m_Components[a].m_rcBox = {100, 100, 160, 140};
        Click(view, {120, 120});
        // The modifiers reach the view as key messages too. They stay down through the arrow's
        // release and are let go afterwards, so that none carries over into the next case.
        for (int held : c.held) Key(win::WM_KEYDOWN, held);
        Press(c.key);
        for (int held : c.held) Key(win::WM_KEYUP, held);
        EXPECT_EQ(Box(a), c.box);
        EXPECT_EQ(WindowRect(a), c.box);
    }
}

// The outline moves at once; the window, its left and top and the properties follow on key-up.
TEST_F(OperateViewTest, TheWindowFollowsItsBoxOnlyWhenTheKeyIsReleased) {
    Click(view, {120, 120});
    // Two key-downs with no key-up between them act like a held key: 100 + 5 + 5 = 110 for the
    // box, while the window is still at 100.
    Key(win::WM_KEYDOWN, win::VK_RIGHT);
    Key(win::WM_KEYDOWN, win::VK_RIGHT);
    EXPECT_EQ(Box(a), (win::RECT{110, 100, 170, 140}));
    EXPECT_EQ(WindowRect(a), (win::RECT{100, 100, 160, 140}));
    EXPECT_EQ(view->FocusRects().size(), 2u) << "the old outline erased, the new one drawn";
    EXPECT_EQ(Common().m_bModified, 1);
    Key(win::WM_KEYUP, win::VK_RIGHT);
    EXPECT_EQ(WindowRect(a), (win::RECT{110, 100, 170, 140}));
    // Both coordinates are checked on the control, although only the left one changed.
    EXPECT_EQ(StandInOf(WindowOf(a))->properties[dispid::DISPID_KYN_LEFT].ToI4(), 110);
    EXPECT_EQ(StandInOf(WindowOf(a))->properties[dispid::DISPID_KYN_TOP].ToI4(), 100);
    EXPECT_EQ(Common().m_bSizing, 0);
}

// Scrolled, a window sits at its box less the scroll position, and a key move leaves the
// z-order as it was.
TEST_F(OperateViewTest, AMovedWindowSitsAtItsBoxLessTheScrollPositionInItsPlaceOfTheZOrder) {
    // The page is made small so that there is something to scroll, and the scroll bars are updated
    // before the line-down, which needs their new range.
    win::MoveWindow(page->GetSafeHwnd(), 0, 0, 400, 300);
    view->UpdateScrollBars();
    win::SendMessage(view->GetSafeHwnd(), win::WM_VSCROLL, win::SB_LINEDOWN);
    const std::vector<win::HWND> order = win::GetChildren(view->GetSafeHwnd());
    Click(view, {120, 120});
    Press(win::VK_DOWN);
    // The line-down scrolled by 5, so the box's top of 105 shows at 105 - 5 = 100. The control's
    // own top property holds that window position, not the box.
    EXPECT_EQ(Box(a), (win::RECT{100, 105, 160, 145}));
    EXPECT_EQ(WindowRect(a), (win::RECT{100, 100, 160, 140}));
    EXPECT_EQ(StandInOf(WindowOf(a))->properties[dispid::DISPID_KYN_TOP].ToI4(), 100);
    EXPECT_EQ(win::GetChildren(view->GetSafeHwnd()), order);
}

// Deleting a must not shift the other entries: b is still reached by the index it had before.
TEST_F(OperateViewTest, DeleteRemovesTheSelection) {
    Click(view, {120, 120});
    Press(win::VK_DELETE);
    EXPECT_FALSE(view->IsValidComponentIndex(a));
    EXPECT_TRUE(view->IsValidComponentIndex(b));
}

// A coordinate goes to the nearest ten, and a half goes down: 36 gives 40, but 25 gives 20 and 15
// gives 10.
TEST_F(OperateViewTest, ALibraryDropLandsOnTheTenUnitGrid) {
    CCommon& common = Common();
    common.m_strViewMode = kComponentsViewMode;
    const struct {
        win::POINT at;
        win::POINT placed;
    } cases[] = {{{25, 36}, {20, 40}}, {{404, 516}, {400, 520}}, {{13, 15}, {10, 10}}};
    for (const auto& c : cases) {
        common.m_PendingEntry.m_Clsid = com::ClassRegistry::Instance().CLSIDFromProgID(kStandInProgId);
        common.m_PendingEntry.m_bOperate = 1;
        common.m_PendingEntry.m_bDesign = 0;
        // The pending entry and this flag arm one placement, and the next button-up carries it
        // out. The drop clears the flag, so each case arms it again.
        common.m_bPlacementPending = 1;
        const std::size_t before = common.m_Components.size();
        win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(c.at.x, c.at.y));
        ASSERT_EQ(common.m_Components.size(), before + 1);
        const win::RECT& box = common.m_Components.back().m_rcBox;
        EXPECT_EQ((win::POINT{box.left, box.top}), c.placed);
        EXPECT_FALSE(common.m_bPlacementPending);
    }
}

TEST_F(OperateViewTest, AGrabMakesTheComponentTheOnlySelectionAtItsNewBox) {
    // Selecting b first shows that the grab replaces the selection and does not add to it.
    Click(view, {320, 120});
    // The arguments are the window handle, left, top, width and height, so the new box ends at 200
    // + 80 = 280 and 210 + 30 = 240.
    std::vector<com::Variant> args{com::Variant(WindowOf(a).ToI4()), com::Variant(std::int32_t{200}),
                                   com::Variant(std::int32_t{210}), com::Variant(std::int32_t{80}),
                                   com::Variant(std::int32_t{30})};
    ASSERT_TRUE(StandInOf(WindowOf(a))->FireForTest(dispid::EVENT_KYN_GRAB, args));
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(a)}));
    EXPECT_EQ(Box(a), (win::RECT{200, 210, 280, 240}));
    EXPECT_EQ(WindowRect(a), (win::RECT{200, 210, 280, 240}));
}

// While the project runs the components take the input: the view neither selects nor moves,
// and draws no frames.
TEST_F(OperateViewTest, WhileRunningTheViewLeavesTheInputToTheComponents) {
    // Selected before the run starts, so that each later step would show if the view acted on it:
    // the click would select b, the arrow would move a to 95, and the drag would select anew.
    Click(view, {120, 120});
    Common().m_bProjectRunning = 1;
    Click(view, {320, 120});
    Press(win::VK_LEFT);
    Drag(view, {90, 90}, {400, 200});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(a)}));
    EXPECT_EQ(Box(a), (win::RECT{100, 100, 160, 140}));
    EXPECT_TRUE(view->FocusRects().empty());
}

// The page switch copies the settings of the view being left to the twins.
TEST_F(OperateViewTest, SwitchingThePageCopiesTheCaptionToTheTwin) {
    // The fixture starts in operate mode, so this command returns to the design view. The switch
    // under test then leaves the design view, and the design twins' settings are the ones copied.
    win::SendMessage(view->GetSafeHwnd(), win::WM_COMMAND, ID_SWITCH_INTERFACE);
    const int operate = PlaceTwins(page, 200, 200);
    // PlaceTwins returns the operate instance's index, and the design twin follows it directly.
    const int design = operate + 1;
    const int other = PlaceTwins(page, 400, 400);
    Common().m_Components[design].m_strCaption = L"Насос 3";
    Common().m_Components[other + 1].m_strCaption = L"Другой";
    // Changing the ProgID of one instance breaks the match within the second pair, so its caption
    // must not be copied.
    Common().m_Components[other].m_strProgID = L"Test.Other.1";
    SwitchToOperate(page);
    EXPECT_EQ(StandInOf(WindowOf(operate))->properties[dispid::DISPID_KYN_CAPTION].ToWString(), L"Насос 3");
    EXPECT_EQ(StandInOf(WindowOf(operate))->properties[dispid::DISPID_KYN_VISIBLE_AT_RUNTIME],
              com::Variant(true));
    EXPECT_FALSE(StandInOf(WindowOf(other))->properties.count(dispid::DISPID_KYN_CAPTION))
        << "a twin of another ProgID is passed over";
}

}  // namespace
}  // namespace views_test
