/*
 * Follows a page frame through its life: creation with a record and two views, naming, switching
 * between design and operate mode, activation and closing. Most tests send window messages to the
 * frame or a view and then read the result from the shared Common() state, where pages,
 * components, links and the selection live. Closing has several paths: an empty page asks first,
 * one with components goes at once, and a running project blocks both the close and the mode
 * switch. Dialog answers come from a script that has to be in place before the message is sent.
 */
#include "ViewFixture.h"

#include "platform/win/DialogHook.h"
#include "views/CPageDeleteDlg.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "views/PageRules.h"

namespace views_test {
namespace {

using PageFrameTest = ViewTest;

TEST_F(PageFrameTest, APageHasARecordTwoViewsAndShowsItsDesignView) {
    CChildFrame* page = NewPage();
    ASSERT_EQ(Common().m_Pages.size(), 1u);
    const PageRecord& record = Common().m_Pages[0];
    EXPECT_EQ(record.m_pFrame, page);
    EXPECT_EQ(record.m_pDesignView, page->m_pDesignView);
    EXPECT_EQ(record.m_pOperateView, page->m_pOperateView);
    // The record keeps the current view as a CBasic pointer, so the design view is converted to
    // that base before comparing.
    EXPECT_EQ(record.m_pView, static_cast<CBasic*>(page->m_pDesignView));
    EXPECT_EQ(record.m_hFrameWnd, page->GetSafeHwnd().ToI4());
    EXPECT_EQ(Common().m_pLastFrame, page);
    EXPECT_EQ(page->ModeText(), kModeDesign);
    EXPECT_EQ(page->m_pCurrentView, static_cast<CBasic*>(page->m_pDesignView));
    EXPECT_TRUE(win::IsWindowVisible(page->m_pDesignView->GetSafeHwnd()));
    EXPECT_FALSE(win::IsWindowVisible(page->m_pOperateView->GetSafeHwnd()));
    // An MFC frame lays out the child with this id as its main pane, so the hidden view must carry
    // another one.
    EXPECT_NE(win::GetDlgCtrlID(page->m_pOperateView->GetSafeHwnd()), AFX_IDW_PANE_FIRST);
}

// The number is the count of pages including the new one, padded with a space: the first page gets
// two spaces before its 1, the tenth a single space before 10.
TEST_F(PageFrameTest, PagesAreNamedByTheirCountWithTheNumberPaddedToTwo) {
    for (int i = 0; i < 10; ++i) NewPage();
    EXPECT_EQ(Common().m_Pages[0].m_strName, L"Страница  1");
    EXPECT_EQ(Common().m_Pages[0].m_pFrame->GetTitle(), L"Страница  1");
    EXPECT_EQ(Common().m_Pages[8].m_strName, L"Страница  9");
    EXPECT_EQ(Common().m_Pages[9].m_strName, L"Страница 10");
}

TEST_F(PageFrameTest, AGivenNameWinsAndAPageWhileLoadingStaysUnnamed) {
    CChildFrame* page = NewPage();
    EXPECT_EQ(page->m_pDesignView->SetPageName(L"Насосы"), 0);
    EXPECT_EQ(Common().m_Pages[0].m_strName, L"Насосы");
    // While a project loads, a new page gets an empty name and not the next number.
    Common().m_bLoadingProject = 1;
    NewPage();
    EXPECT_EQ(Common().m_Pages[1].m_strName, L"");
}

TEST_F(PageFrameTest, SwitchingShowsTheOtherViewAndEachViewKeepsItsOwnSelection) {
    CChildFrame* page = NewPage();
    const int first = PlaceOperate(page, 100, 100);
    const int second = PlaceOperate(page, 300, 100);
    Common().m_SelectedComponents = {unsigned(second)};   // the design view's selection

    // The operate view has no selection of its own yet, so the list becomes empty instead of
    // carrying over the design view's component.
    SwitchToOperate(page);
    EXPECT_TRUE(win::IsWindowVisible(page->m_pOperateView->GetSafeHwnd()));
    EXPECT_FALSE(win::IsWindowVisible(page->m_pDesignView->GetSafeHwnd()));
    EXPECT_EQ(win::GetDlgCtrlID(page->m_pOperateView->GetSafeHwnd()), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(win::GetDlgCtrlID(page->m_pDesignView->GetSafeHwnd()), kHiddenViewId);
    EXPECT_EQ(page->m_pCurrentView, static_cast<CBasic*>(page->m_pOperateView));
    EXPECT_EQ(Common().m_pActiveFrame, page);
    EXPECT_TRUE(Selection().empty());
    // A disabled child window passes mouse input to its parent, which is how a click on a
    // component reaches the view below.
    EXPECT_FALSE(win::IsWindowEnabled(WindowOf(first)));

    Click(page->m_pOperateView, {110, 110});
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(first)}));

    // Switching back restores the design view's list, and the m_bSelected flags of the components
    // have to agree with it.
    win::SendMessage(page->m_pOperateView->GetSafeHwnd(), win::WM_COMMAND, ID_SWITCH_INTERFACE);
    EXPECT_EQ(page->ModeText(), kModeDesign);
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(second)}));
    EXPECT_EQ(Common().m_Components[second].m_bSelected, 1);
    EXPECT_EQ(Common().m_Components[first].m_bSelected, 0);

    SwitchToOperate(page);
    EXPECT_EQ(Selection(), (std::vector<unsigned>{unsigned(first)}));
    // There were three switches, and each has to clear the properties at least once.
    EXPECT_GE(host.propertiesCleared, 3);
}

TEST_F(PageFrameTest, TheSwitchCommandIsDisabledWhileTheProjectRuns) {
    CChildFrame* page = NewPage();
    Common().m_bProjectRunning = 1;
    win::SendMessage(page->m_pDesignView->GetSafeHwnd(), win::WM_COMMAND, ID_SWITCH_INTERFACE);
    EXPECT_EQ(page->ModeText(), kModeDesign);
}

// The first activation replaces no other page, so nothing is cleared. The second moves from one
// page to another and clears once.
TEST_F(PageFrameTest, ActivationMakesThePageActiveAndClearsThePropertiesWhenAnotherWasActive) {
    CChildFrame* first = NewPage();
    CChildFrame* second = NewPage();
    win::SendMessage(first->GetSafeHwnd(), win::WM_SETFOCUS);
    EXPECT_EQ(Common().m_pActiveFrame, first);
    EXPECT_EQ(host.propertiesCleared, 0);
    win::SendMessage(second->GetSafeHwnd(), win::WM_SETFOCUS);
    EXPECT_EQ(Common().m_pActiveFrame, second);
    EXPECT_EQ(host.propertiesCleared, 1);
}

// Closing an empty page asks; only the confirming answer (OK, which the dialog reports as
// IDCANCEL) deletes it.
struct CloseAnswerCase {
    // The code the message box returns, before the dialog turns it around.
    int answer;
    bool deleted;
};

class EmptyPageClose : public ViewTest, public ::testing::WithParamInterface<CloseAnswerCase> {};

// The page's record and its window must go together or stay together, so both are checked for each
// answer.
TEST_P(EmptyPageClose, OnlyTheConfirmingAnswerDeletesThePage) {
    CChildFrame* page = NewPage();
    const win::HWND frame = page->GetSafeHwnd();
    win::DialogScript script;
    script.Answer(GetParam().answer);
    win::SendMessage(frame, win::WM_CLOSE);
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].text, LoadResString(IDS_CONFIRM_DELETE_PAGE));
    EXPECT_EQ(script.Asked()[0].caption, LoadResString(IDS_ATTENTION));
    EXPECT_EQ(script.Asked()[0].flags, win::MB_OKCANCEL | win::MB_ICONEXCLAMATION);
    EXPECT_EQ(Common().m_Pages.empty(), GetParam().deleted);
    EXPECT_EQ(win::IsWindow(frame), !GetParam().deleted);
}

// IDNO is not a button of an OK/Cancel box. It shows that an unexpected code keeps the page, just
// as Cancel and failure do.
INSTANTIATE_TEST_SUITE_P(Answers, EmptyPageClose,
                         ::testing::Values(CloseAnswerCase{win::IDOK, true}, CloseAnswerCase{win::IDCANCEL, false},
                                           CloseAnswerCase{0, false},   // the box failed
                                           CloseAnswerCase{win::IDNO, false}));

// OK comes back as IDCANCEL and the other answers as IDOK, so a caller must delete on IDCANCEL.
// The failure code 0 thus lands on the side that keeps the page.
TEST(PageDeleteDialog, MapsTheAnswersInverted) {
    const std::pair<int, int> cases[] = {{win::IDOK, win::IDCANCEL}, {win::IDCANCEL, win::IDOK}, {0, win::IDOK}};
    for (const auto& [answer, result] : cases) {
        win::DialogScript script;
        script.Answer(answer);
        EXPECT_EQ(CPageDeleteDlg(win::kNoWindow).DoModal(), result) << answer;
    }
}

TEST_F(PageFrameTest, APageWithComponentsClosesAtOnceWithItsComponentsTwinsAndLinks) {
    CChildFrame* doomed = NewPage();
    CChildFrame* kept = NewPage();
    const int twin = PlaceTwins(doomed, 100, 100);
    const int far = PlaceOperate(kept, 50, 50);
    // The handles are copied before the close, because the component records lose their controls
    // with it.
    const win::HWND doomedWindow = WindowOf(twin);
    const win::HWND doomedTwinWindow = WindowOf(twin + 1);
    const win::HWND farWindow = WindowOf(far);
    // The link joins contact 2 of the doomed component to contact 5 of the one on the surviving
    // page. Only the first twin is named in the record.
    LinkRecord link;
    link.m_hFirstWnd = doomedWindow;
    link.m_hSecondWnd = farWindow;
    link.m_nFirstContact = 2;
    link.m_nSecondContact = 5;
    Common().m_Links.push_back(link);

    // No answer is scripted, since a page with components must close without a question.
    win::DialogScript script;
    win::SendMessage(doomed->GetSafeHwnd(), win::WM_CLOSE);
    EXPECT_TRUE(script.Asked().empty());
    ASSERT_EQ(Common().m_Pages.size(), 1u);
    EXPECT_EQ(Common().m_Pages[0].m_pFrame, kept);
    // The entries stay in m_Components with a null control, so the indexes taken earlier can still
    // be used here.
    EXPECT_EQ(Common().m_Components[twin].m_pControl, nullptr);
    EXPECT_EQ(Common().m_Components[twin + 1].m_pControl, nullptr);
    EXPECT_FALSE(win::IsWindow(doomedWindow));
    EXPECT_TRUE(win::IsWindow(farWindow));
    // The link record stays as well, with only the closed end's handle cleared.
    EXPECT_FALSE(Common().m_Links[0].m_hFirstWnd);

    // The far end hears of both instances of the closed component, as a join told it of both.
    win::PumpMessages();
    const auto unlinks = ReceivedOf(win::WM_KYN_UNLINK);
    ASSERT_EQ(unlinks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // One message comes for each closed twin, the operate one first. wParam is the closed
        // window, and lParam is the receiver's own contact, 5, not the closed end's 2.
        EXPECT_EQ(unlinks[i].window, farWindow);
        EXPECT_EQ(unlinks[i].wParam, (i == 0 ? doomedWindow : doomedTwinWindow).value);
        EXPECT_EQ(unlinks[i].lParam, 5);
    }
}

TEST_F(PageFrameTest, ACloseWhileTheProjectRunsIsIgnored) {
    CChildFrame* page = NewPage();
    // With a component on it the page would otherwise close at once, so its survival is due to the
    // running flag alone.
    PlaceOperate(page, 10, 10);
    Common().m_bProjectRunning = 1;
    win::SendMessage(page->GetSafeHwnd(), win::WM_CLOSE);
    EXPECT_EQ(Common().m_Pages.size(), 1u);
}

// The page that moves into the closed one's place becomes active: closing 0 activates the old 1.
// When the last is closed nothing moves up, and the one before it is taken.
TEST_F(PageFrameTest, ClosingMakesThePageInTheClosedPlaceActive) {
    struct Case {
        int closed;
        int active;   // index into the pages as they were, -1 none
    } cases[] = {{0, 1}, {1, 2}, {2, 1}};
    for (const Case& c : cases) {
        std::vector<CChildFrame*> pages;
        for (int i = 0; i < 3; ++i) pages.push_back(NewPage());
        // A component on the page lets it close without a question, as no script is installed in
        // this loop.
        PlaceOperate(pages[c.closed], 10, 10);
        win::SendMessage(pages[c.closed]->GetSafeHwnd(), win::WM_CLOSE);
        EXPECT_EQ(Common().m_pActiveFrame, pages[c.active]) << c.closed;
        // The pages left over are empty and are closed under this flag, so that the next case
        // starts with none. The page closed above is still in the local list, and the
        // FindPageIndex test skips it.
        Common().m_bClosingProject = 1;
        for (CChildFrame* page : pages)
            if (FindPageIndex(Common().m_Pages, page) >= 0) win::SendMessage(page->GetSafeHwnd(), win::WM_CLOSE);
        Common().m_bClosingProject = 0;
    }
    // With the earlier pages gone this is the only one, so its closing leaves no page to activate.
    CChildFrame* last = NewPage();
    win::DialogScript script;
    script.Answer(win::IDOK);
    win::SendMessage(last->GetSafeHwnd(), win::WM_CLOSE);
    EXPECT_EQ(Common().m_pActiveFrame, nullptr);
}

TEST_F(PageFrameTest, LeftClicksOnTheFrameItselfDoNothing) {
    CChildFrame* page = NewPage();
    for (win::UINT msg : {win::WM_LBUTTONDOWN, win::WM_NCLBUTTONDOWN})
        EXPECT_EQ(win::SendMessage(page->GetSafeHwnd(), msg, 0, win::MAKELPARAM(5, 5)), 0);
    EXPECT_TRUE(win::IsWindow(page->GetSafeHwnd()));
}

}  // namespace
}  // namespace views_test
