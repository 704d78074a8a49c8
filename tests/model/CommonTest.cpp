/*
 * Exercises the shared model that Common() returns: its state after a reset, lookup and liveness
 * of controls, selection, hit testing and destruction. The tests place components, fill in boxes,
 * twins and selection lists by hand, call the model and read the fields back. Components are
 * addressed by their index in the table, and the selection lists hold such indexes, some of them
 * deliberately stale. A destroyed component keeps its record, so indexes stay put and lookups have
 * to pass over dead entries.
 */
#include "ModelFixture.h"

#include "model/ServiceControls.h"
#include "platform/win/Messages.h"

namespace model_test {
namespace {

TEST(CommonFresh, StateOfANewModel) {
    // The model is shared by the whole program, so this test resets it first and does not depend
    // on which tests ran before.
    ResetCommon();
    const CCommon& model = Common();
    EXPECT_EQ(model.m_nCurrentLink, 0x10000);
    EXPECT_EQ(model.m_nCurrentSelection, 0);
    EXPECT_EQ(model.m_nTextBufferSize, 300);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(model.m_pTextBuffer[i], L'\0');
    for (const ExchangeBuffer& buffer : model.m_ExchangeBuffers) EXPECT_EQ(buffer.m_bOwned, 1);
    EXPECT_EQ(model.m_strLibInfoFile, L"_LibInfo.xml");
    EXPECT_EQ(model.m_strIgnoreFile, L"_IgnoreInfo.inf");
    EXPECT_TRUE(model.m_strProjectPath.empty());
    const std::size_t sizes[] = {model.m_Components.size(), model.m_Links.size(), model.m_Pages.size(),
                                 model.m_Library.size(), model.m_SelectedComponents.size(),
                                 model.m_SelectedLinks.size(), model.m_ChannelSubscribers.size(),
                                 model.m_FilterSettings.size(), model.m_NumericParameters.size()};
    for (std::size_t size : sizes) EXPECT_EQ(size, 0u);
    const int flags[] = {model.m_bLoadingProject, model.m_bPlacementPending, model.m_bProjectRunning,
                         model.m_bDrawingLink, model.m_bSelectionHit, model.m_bModified, model.m_bMouseDown};
    for (int flag : flags) EXPECT_EQ(flag, 0);
    // Asserted, because the next line follows the server pointer. The server object exists from
    // the start, but has no window yet.
    ASSERT_TRUE(model.m_pServer && model.m_pFilterUnit && model.m_pSyncUnit);
    EXPECT_FALSE(model.m_pServer->GetSafeHwnd());
}

using CommonTest = ModelTest;

TEST_F(CommonTest, LookupByKeySkipsDestroyedControls) {
    const int first = Place(false);
    const int second = Place(false);
    // The key is the window handle as a number. It is read now because the window is gone after
    // the destruction below.
    const int key = WindowOf(second).ToI4();
    EXPECT_EQ(model().FindComponentByKey(key), second);
    EXPECT_EQ(model().FindComponentByKey(WindowOf(first).ToI4()), first);
    CCommon::DestroyComponent(model().m_Components[second]);
    // The record is still in the table, yet its old key must no longer find it; 0xFFFF stands for
    // no match.
    EXPECT_EQ(model().FindComponentByKey(key), 0xFFFF);
    EXPECT_EQ(model().FindComponentByKey(12345), 0xFFFF);
}

TEST_F(CommonTest, LivenessByControlAndByIndex) {
    const int index = Place(false);
    ControlWindow* control = model().m_Components[index].m_pControl;
    EXPECT_TRUE(CCommon::IsControlAlive(control));
    EXPECT_TRUE(model().IsComponentAlive(index));
    EXPECT_EQ(frame.GetComponentControl(index), control);
    // Destroys the window behind the model's back, so the record is not told and liveness must be
    // found out from the control.
    control->DestroyWindow();
    EXPECT_FALSE(CCommon::IsControlAlive(control));
    EXPECT_FALSE(frame.IsComponentAlive(index));
    EXPECT_EQ(frame.GetComponentControl(index), nullptr);
    // With one component placed, index 1 is the first one past the end.
    for (int outside : {-1, 1, 0xFFFF}) EXPECT_FALSE(frame.IsComponentAlive(outside)) << outside;
    EXPECT_FALSE(CCommon::IsControlAlive(nullptr));
}

TEST_F(CommonTest, ClearSelectionSkipsStaleEntriesAndStillTellsTheFrame) {
    const int index = Place(false);
    model().AddLink(nullptr);
    model().m_Components[index].m_bSelected = 1;
    model().m_Links[0].m_bSelected = 1;
    // Only the middle entry exists; 5 and 0xFFFF lie outside the table, as does link 7 below.
    // Using them unchecked would read past the end.
    model().m_SelectedComponents = {5, static_cast<unsigned>(index), 0xFFFF};
    model().m_SelectedLinks = {7, 0};
    model().ClearSelection();
    // The notice to the frame is posted, not sent, so it arrives only once the queue is pumped.
    win::PumpMessages();
    EXPECT_EQ(model().m_Components[index].m_bSelected, 0);
    EXPECT_EQ(model().m_Links[0].m_bSelected, 0);
    EXPECT_TRUE(model().m_SelectedComponents.empty());
    EXPECT_TRUE(model().m_SelectedLinks.empty());
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].msg, win::WM_APP_SHOW_PROPERTIES);
    EXPECT_EQ(static_cast<int>(frame.messages[0].wParam), -1);
    EXPECT_EQ(frame.messages[0].lParam, 0);
}

struct HitCase {
    const char* what;
    int x, y;
    int viewKind;
    win::POINT scroll;
    bool hit;
    int selection;   // position in the selection list, 0xFFFF for none
};

// The boxes overlap between 150 and 200, and each is widened by 10. The first therefore takes 90
// but not 89, and the second ends just before 260. Scroll is added to the point: 70, 80 scrolled
// by 30, 20 tests 100, 100, which lies in the first box only.
TEST_F(CommonTest, HitTestSelection) {
    // Two overlapping selected components; the display boxes sit elsewhere than the boxes.
    const int a = Place(false);
    const int b = Place(false);
    model().m_Components[a].m_rcBox = {100, 100, 200, 200};
    model().m_Components[b].m_rcBox = {150, 150, 250, 250};
    model().m_Components[a].m_rcDisplayBox = {500, 500, 562, 550};
    model().m_Components[b].m_rcDisplayBox = {1000, 1000, 1062, 1050};
    const HitCase cases[] = {
        {"overlap: the later one", 160, 160, kOperateViewKind, {0, 0}, true, 1},
        {"only the first", 120, 120, kOperateViewKind, {0, 0}, true, 0},
        {"margin of 10 is inside", 90, 90, kOperateViewKind, {0, 0}, true, 0},
        {"beyond the margin", 89, 120, kOperateViewKind, {0, 0}, false, 0xFFFF},
        {"right margin is exclusive", 260, 200, kOperateViewKind, {0, 0}, false, 0xFFFF},
        {"scrolled view", 70, 80, kOperateViewKind, {30, 20}, true, 0},
        {"design view uses the display box", 510, 510, kDesignViewKind, {0, 0}, true, 0},
        {"design view ignores the box", 120, 120, kDesignViewKind, {0, 0}, false, 0xFFFF},
        {"design view scrolled", 10, 10, kDesignViewKind, {1000, 1000}, true, 1},
    };
    for (const HitCase& c : cases) {
        // The 9 is a stale index at the end of the list, where a search for the later component
        // meets it first. It must be skipped.
        model().m_SelectedComponents = {static_cast<unsigned>(a), static_cast<unsigned>(b), 9};
        // A value no case expects, so a miss has to write 0xFFFF and cannot pass by leaving the
        // field alone.
        model().m_nCurrentSelection = 42;
        FakeView view(c.viewKind == kDesignViewKind);
        view.scroll = c.scroll;
        model().HitTestSelection(c.x, c.y, view, c.viewKind);
        EXPECT_EQ(model().m_bSelectionHit, c.hit ? 1 : 0) << c.what;
        EXPECT_EQ(model().m_nCurrentSelection, c.selection) << c.what;
    }
}

TEST_F(CommonTest, HitTestStoresDragOffsetsInViewCoordinates) {
    const int index = Place(false);
    model().m_Components[index].m_rcBox = {100, 100, 200, 180};
    model().m_SelectedComponents = {static_cast<unsigned>(index)};
    operateView.scroll = {10, 20};
    model().HitTestSelection(120, 110, operateView, kOperateViewKind);
    const ComponentRecord& record = model().m_Components[index];
    // The box less the scroll: 100 - 10 = 90 and 100 - 20 = 80. The offsets are distances from the
    // point to those edges: 120 - 90 = 30 on the left, 190 - 120 = 70 on the right, 160 - 110 = 50
    // at the bottom.
    EXPECT_EQ(record.m_rcDragStart, (win::RECT{90, 80, 190, 160}));
    EXPECT_EQ(record.m_nOffsetLeft, 30);
    EXPECT_EQ(record.m_nOffsetTop, 30);
    EXPECT_EQ(record.m_nOffsetRight, 70);
    EXPECT_EQ(record.m_nOffsetBottom, 50);
}

TEST_F(CommonTest, DestroyingATableOfTwinsDestroysEachControlOnce) {
    PlaceBoth();
    PlaceBoth();
    Place(false);
    // The first two records point at each other's control, so each control is reachable by two
    // ways and could be destroyed twice.
    model().m_Components[1].m_pTwinControl = model().m_Components[0].m_pControl;
    model().m_Components[0].m_pTwinControl = model().m_Components[1].m_pControl;
    model().m_Components[2].m_pIconPixels = new IconPixels{16, 16, std::vector<std::uint8_t>(1024)};
    std::vector<win::HWND> windows;
    // The handles are collected beforehand, as the records cannot supply them once the controls
    // are gone.
    for (int i = 0; i < 5; ++i) windows.push_back(WindowOf(i));

    model().DestroyAllComponents();
    // The repeated call and the reset after it must find nothing left to destroy.
    model().DestroyAllComponents();
    ResetCommon();

    EXPECT_EQ(TheJournal().objectsDeleted, 5);
    for (win::HWND window : windows) EXPECT_EQ(TheJournal().windowsDestroyed[window.value], 1);
}

TEST_F(CommonTest, ReservedObjectIsDeletedWithTheComponent) {
    struct Counted : ReservedObject {
        explicit Counted(int& count) : count_(count) {}
        ~Counted() override { ++count_; }
        int& count_;
    };
    int deleted = 0;
    const int index = Place(false);
    // The record takes ownership of the object; the test never deletes it itself.
    model().m_Components[index].m_pReserved = new Counted(deleted);
    CCommon::DestroyComponent(model().m_Components[index]);
    // The first call must also clear the pointer, or this one would delete the object a second
    // time.
    CCommon::DestroyComponent(model().m_Components[index]);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(model().m_Components[index].m_pReserved, nullptr);
}

}  // namespace
}  // namespace model_test
