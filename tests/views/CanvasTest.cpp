#include "ViewFixture.h"

#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"

namespace views_test {
namespace {

// A page in operate mode with three overlapping stand-ins and one apart.
class CanvasTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        page = NewPage();
        a = PlaceOperate(page, 100, 100);   // 100,100 - 160,140
        b = PlaceOperate(page, 130, 120);   // 130,120 - 190,160
        c = PlaceOperate(page, 400, 300);
        // a and b overlap in 130,120 - 160,140. The higher sort index puts b on top there, which
        // decides the clicks at (140, 130).
        Common().m_Components[a].m_nSortIndex = 1;
        Common().m_Components[b].m_nSortIndex = 4;
        SwitchToOperate(page);
        view = page->m_pOperateView;
    }
    // SendMessage returns after the handler has run, so a test can check the result of a key
    // without pumping.
    void Key(win::UINT msg, int key) { win::SendMessage(view->GetSafeHwnd(), msg, key, 1); }
    // The box is in page coordinates and does not change when the view scrolls; it equals the
    // client rectangle only at scroll position zero.
    const win::RECT& Box(int index) const { return Common().m_Components[index].m_rcBox; }

    CChildFrame* page = nullptr;
    CBasic* view = nullptr;
    int a = -1, b = -1, c = -1;
};

TEST_F(CanvasTest, AClickSelectsTheTopmostComponentOrNothing) {
    Click(view, {140, 130});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(b)}));
    EXPECT_EQ(Common().m_nCurrentSelection, 0);
    Click(view, {600, 600});
    EXPECT_TRUE(Selection().empty());
}

// With Ctrl down the topmost rule does not apply: a and b are both appended behind c, although b
// covers a at this point.
TEST_F(CanvasTest, ACtrlClickAddsEveryTouchedComponent) {
    Click(view, {420, 320});
    Key(win::WM_KEYDOWN, win::VK_CONTROL);
    Click(view, {140, 130});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(c), unsigned(a), unsigned(b)}));
}

// The last click replaces c instead of joining it, and again picks only the topmost component.
TEST_F(CanvasTest, ReleasingCtrlEndsAddingToTheSelection) {
    Click(view, {420, 320});
    Key(win::WM_KEYDOWN, win::VK_CONTROL);
    Key(win::WM_KEYUP, win::VK_CONTROL);
    Click(view, {140, 130});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(b)}));
}

TEST_F(CanvasTest, APendingPlacementShowsOnePreviewOnTheTenUnitGrid) {
    Common().m_bPlacementPending = 1;
    win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(23, 47));
    // 23 rounds to 20 and 47 to 50, and the preview is 30 wide and high. The second move must
    // replace this rectangle, not add another.
    EXPECT_EQ(view->FocusRects(), (std::vector<win::RECT>{{20, 50, 50, 80}}));
    win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(36, 47));
    EXPECT_EQ(view->FocusRects(), (std::vector<win::RECT>{{40, 50, 70, 80}}));
    win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(36, 47));
    EXPECT_TRUE(view->FocusRects().empty());
}

// The band has to start on empty ground. It ends at (300, 200), short of c at (400, 300), so only
// a and b are caught. The flag in the record must agree with the selection list.
TEST_F(CanvasTest, ABandFromTheBackgroundSelectsWhatItTouches) {
    Drag(view, {90, 90}, {300, 200});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(a), unsigned(b)}));
    EXPECT_EQ(Common().m_Components[a].m_bSelected, 1);
    EXPECT_TRUE(view->FocusRects().empty()) << "the band is gone with the repaint";
}

TEST_F(CanvasTest, DraggingASelectedComponentSnapsToTheGridAndMovesItsWindowOnRelease) {
    Common().m_bGridLinkage = 1;
    Click(view, {420, 320});
    Drag(view, {420, 320}, {437, 348});
    // The component is held 20 right of and below its corner, so the raw corner is (417, 328),
    // which snaps to (415, 325); the 60 by 40 size is kept.
    EXPECT_EQ(Box(c), (win::RECT{415, 325, 475, 365}));
    win::RECT window;
    win::GetWindowRect(WindowOf(c), &window);
    win::POINT corner{window.left, window.top};
    // GetWindowRect gives screen coordinates, so the corner has to be converted before it can be
    // compared with the box.
    win::ScreenToClient(view->GetSafeHwnd(), &corner);
    EXPECT_EQ(corner, (win::POINT{415, 325}));
    EXPECT_EQ(StandInOf(WindowOf(c))->properties[dispid::DISPID_KYN_LEFT].ToI4(), 415);
    EXPECT_EQ(Common().m_bSizing, 0);
}

// The first drag is a band that selects a and b, the second starts on a and moves both by (20,
// 40). The new corners are multiples of five, so snapping would not alter them.
TEST_F(CanvasTest, DraggingSeveralMovesThemAllByTheSameAmount) {
    Drag(view, {90, 90}, {300, 200});
    Drag(view, {110, 110}, {130, 150});
    EXPECT_EQ(Box(a), (win::RECT{120, 140, 180, 180}));
    EXPECT_EQ(Box(b), (win::RECT{150, 160, 210, 200}));
}

TEST_F(CanvasTest, DraggingTheRightGripResizes) {
    Click(view, {420, 320});
    // The right grip of 400,300 - 460,340 runs from x 460 to 466.
    win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(462, 320));
    // Hovering is what records the grip, so the move has to come before the drag.
    EXPECT_EQ(Common().m_nGripHit, int(canvas::SizeGrip::Right));
    Drag(view, {462, 320}, {500, 330});
    // The edge was held 2 past its position, so it lands at 500 - 2 = 498. The 10 units of
    // vertical travel are ignored by a right grip.
    EXPECT_EQ(Box(c), (win::RECT{400, 300, 498, 340}));
}

TEST_F(CanvasTest, GripsAreOffWithSeveralSelected) {
    Drag(view, {90, 90}, {300, 200});
    ASSERT_EQ(Selection().size(), 2u);
    // Cleared first so that a value left over from the drags cannot be taken for a hit.
    Common().m_nGripHit = 0;
    win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(161, 130));
    EXPECT_EQ(Common().m_nGripHit, 0);
    // The same point is on a grip of a alone.
    Click(view, {600, 600});
    // (110, 105) is on a but outside b, which starts at (130, 120), so a is selected alone.
    Click(view, {110, 105});
    ASSERT_EQ(Selection(), (std::vector<unsigned>{unsigned(a)}));
    win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(161, 130));
    EXPECT_NE(Common().m_nGripHit, 0);
}

TEST_F(CanvasTest, NothingIsSelectedWhileTheProjectRuns) {
    Common().m_bProjectRunning = 1;
    Click(view, {140, 130});
    EXPECT_TRUE(Selection().empty());
}

TEST_F(CanvasTest, TheFlashFillsSixTimesThenAsksTheComponentToRepaintOnce) {
    win::SendMessage(view->GetSafeHwnd(), win::WM_APP_SELECT_COMPONENT, c);
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(c)}));
    // Ten ticks are more than the six fills need, so a flash that failed to stop would show up as
    // further refreshes. Each tick is pumped before the clock moves on.
    for (int tick = 0; tick < 10; ++tick) {
        win::TimerClock::Advance(CBasic::kFlashPeriodMs);
        win::PumpMessages();
    }
    const auto refreshes = ReceivedOf(win::WM_KYN_REFRESH);
    ASSERT_EQ(std::count_if(refreshes.begin(), refreshes.end(),
                            [](const Message& m) { return m.wParam == 1 && m.lParam == 1; }),
              1);
    EXPECT_EQ(refreshes.back().window, WindowOf(c));
}

TEST_F(CanvasTest, AComponentDeletedWhileItFlashesEndsTheFlash) {
    win::SendMessage(view->GetSafeHwnd(), win::WM_APP_SELECT_COMPONENT, c);
    win::TimerClock::Advance(CBasic::kFlashPeriodMs);
    win::PumpMessages();
    // The list is set directly, so the component disappears between two ticks and the next tick
    // finds its record without a window.
    Common().m_SelectedComponents = {unsigned(c)};
    view->DeleteSelection();
    win::TimerClock::Advance(CBasic::kFlashPeriodMs);
    win::PumpMessages();
    // KillTimer fails when there is no such timer, which makes its result a test for whether the
    // timer is still set.
    EXPECT_FALSE(win::KillTimer(view->GetSafeHwnd(), CBasic::kFlashTimer)) << "the flash timer still runs";
}

TEST_F(CanvasTest, ASelectRequestOutsideTheTableOnlyClearsTheSelection) {
    Click(view, {140, 130});
    win::SendMessage(view->GetSafeHwnd(), win::WM_APP_SELECT_COMPONENT, 99);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(CanvasTest, TypingTheServiceCodeSwitchesEveryComponent) {
    // The leading X shows that other keys typed before the code do not spoil it. Only key releases
    // are sent.
    for (int key : {'X', 'W', 'F', '1'}) Key(win::WM_KEYUP, key);
    win::PumpMessages();
    auto modes = ReceivedOf(win::WM_KYN_SERVICE_MODE);
    ASSERT_EQ(modes.size(), 3u);
    for (const Message& m : modes) EXPECT_EQ(m.wParam, 1u);
    // Without this the second count would include the three messages of the first code.
    Received().clear();
    for (int key : {'W', 'F', '0'}) Key(win::WM_KEYUP, key);
    win::PumpMessages();
    modes = ReceivedOf(win::WM_KYN_SERVICE_MODE);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].wParam, 0u);
}

TEST_F(CanvasTest, ARenamedComponentGetsItsCaptionReadAgain) {
    StandInOf(WindowOf(b))->properties[dispid::DISPID_KYN_CAPTION] = com::Variant(std::wstring(L"Насос 2"));
    win::SendMessage(view->GetSafeHwnd(), win::WM_APP_COMPONENT_NAME_CHANGED, WindowOf(b).value, 0);
    EXPECT_EQ(Common().m_Components[b].m_strCaption, L"Насос 2");
    StandInOf(WindowOf(b))->properties[dispid::DISPID_KYN_CAPTION] = com::Variant(std::wstring(L"Другое"));
    // With 10 instead of 0 as the last parameter the caption is not read again, so the record
    // keeps the earlier text although the property has changed.
    win::SendMessage(view->GetSafeHwnd(), win::WM_APP_COMPONENT_NAME_CHANGED, WindowOf(b).value, 10);
    EXPECT_EQ(Common().m_Components[b].m_strCaption, L"Насос 2");
}

TEST_F(CanvasTest, EnableComponentsTouchesOnlyTheGivenViewsComponents) {
    view->EnableComponents(1, view);
    EXPECT_TRUE(view->IsComponentEnabled(a));
    EXPECT_TRUE(view->IsComponentEnabled(c));
    // a belongs to the operate view, so disabling the design view's components must leave it
    // enabled.
    view->EnableComponents(0, page->m_pDesignView);
    EXPECT_TRUE(view->IsComponentEnabled(a));
    view->EnableComponents(0, view);
    EXPECT_FALSE(view->IsComponentEnabled(a));
}

TEST_F(CanvasTest, ValidIndexesNeedALiveWindow) {
    for (int index : {-1, 99, 0x7FFFFFFF}) EXPECT_FALSE(view->IsValidComponentIndex(index)) << index;
    EXPECT_TRUE(view->IsValidComponentIndex(a));
    Common().m_SelectedComponents = {unsigned(a)};
    view->DeleteSelection();
    // The other components keep their indexes after a deletion: none of them slides into the place
    // of a, which would make this index valid again.
    EXPECT_FALSE(view->IsValidComponentIndex(a));
    EXPECT_EQ(view->GetComponentRecord(a), nullptr);
}

TEST_F(CanvasTest, TheWheelDoesNotScrollAPageInOperateMode) {
    const int before = win::GetScrollPos(view->GetSafeHwnd(), win::SB_VERT);
    win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, -win::WHEEL_DELTA), 0);
    EXPECT_EQ(win::GetScrollPos(view->GetSafeHwnd(), win::SB_VERT), before);
}

TEST_F(CanvasTest, ScrollingMovesTheComponentWindowsAndTheClientRectangles) {
    // The page is made smaller than its contents so that there is a range to scroll; the scroll
    // bars are then brought up to date before the line step.
    win::MoveWindow(page->GetSafeHwnd(), 0, 0, 400, 300);
    view->UpdateScrollBars();
    win::SendMessage(view->GetSafeHwnd(), win::WM_VSCROLL, win::SB_LINEDOWN);
    ASSERT_EQ(win::GetScrollPos(view->GetSafeHwnd(), win::SB_VERT), kOperateLineStep);
    EXPECT_EQ(view->TransformRect(Box(c), true), (win::RECT{400, 295, 460, 335}));
    // y 296 is above the unscrolled top of 300, so the click finds c only if the hit test uses the
    // scrolled rectangle, which starts at 295.
    Click(view, {420, 296});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(c)}));
}

// From the design view the twin on the operate view is found; records without a control match
// nothing, and the page switches once.
TEST_F(CanvasTest, FindInOtherViewSwitchesOnceAndSelectsTheTwin) {
    win::SendMessage(view->GetSafeHwnd(), win::WM_COMMAND, ID_SWITCH_INTERFACE);
    ASSERT_EQ(page->ModeText(), kModeDesign);
    // PlaceTwins returns the index of the operate instance; its design twin is the next one. The
    // second pair therefore begins at operate + 2, whose window is destroyed below.
    const int operate = PlaceTwins(page, 200, 200);
    PlaceTwins(page, 300, 300);
    Common().m_Components[operate + 2].m_pControl->DestroyWindow();
    page->m_pDesignView->FindInOtherView(operate + 1, 0);
    EXPECT_EQ(page->ModeText(), kModeOperate);
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(operate)}));
}

}  // namespace
}  // namespace views_test
