/*
 * Drives the shared model's component table through placement, stored records, updates, contact
 * setup and the channel list. The outcome is read back from the table's records, from the
 * properties left in the fake controls, and from the journal of calls and messages. Table indexes
 * follow the order of placement from 0 in a fresh model and stay good after an append, while a
 * reference to a record may not. Tests that compare a whole call sequence clear the journal first,
 * because placing a component already produces traffic.
 */
#include "ModelFixture.h"

#include <functional>

#include "model/ComponentDispids.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/Messages.h"

namespace model_test {
namespace {

using ComponentsTest = ModelTest;
using namespace dispid;

// Reads back what the model put on the fake control. A property that was not set makes at() throw,
// so a missing put fails the test instead of passing as 0.
int PutValue(win::HWND window, com::DISPID id) {
    return FakeOf(window)->properties.at(id).ToI4();
}

// PlaceBoth creates the operate half first, so it takes index 0 and the design half index 1. The
// shared GUID makes them a pair; m_bOperate tells the halves apart.
TEST_F(ComponentsTest, PlacementWithBothFlagsGivesMutualTwins) {
    PlaceBoth();
    ASSERT_EQ(model().m_Components.size(), 2u);
    const ComponentRecord& operate = model().m_Components[0];
    const ComponentRecord& design = model().m_Components[1];
    EXPECT_FALSE(operate.m_Guid.IsNull());
    EXPECT_EQ(operate.m_Guid, design.m_Guid);
    EXPECT_EQ(operate.m_bOperate, 1);
    EXPECT_EQ(design.m_bOperate, 0);
    // The twin property holds the partner's window handle as an integer. The operate half is
    // created before its partner has a window, so its value can be put only once the design half
    // exists.
    EXPECT_EQ(PutValue(WindowOf(0), DISPID_KYN_TWIN), WindowOf(1).ToI4());
    EXPECT_EQ(PutValue(WindowOf(1), DISPID_KYN_TWIN), WindowOf(0).ToI4());
    EXPECT_EQ(model().FindTwinComponent(0), 1);
    EXPECT_EQ(model().FindTwinComponent(1), 0);
    EXPECT_EQ(operate.m_strProgID, kFakeProgId);
}

TEST_F(ComponentsTest, ControlIdsFollowTheTableIndex) {
    for (int i = 0; i < 4; ++i) Place(false);
    // The id is 34000 plus the record's table index, so four placements give 34000 to 34003.
    EXPECT_EQ(win::GetDlgCtrlID(WindowOf(0)), 34000u);
    EXPECT_EQ(win::GetDlgCtrlID(WindowOf(3)), 34003u);
    EXPECT_EQ(win::GetParent(WindowOf(3)), operateView.GetSafeHwnd());
    EXPECT_FALSE(win::IsWindowEnabled(WindowOf(3)));
    EXPECT_EQ(operateView.componentWindows.size(), 4u);
}

// The unrelated operate component sits at index 0. The placement that follows asks for both
// halves, but only its design half succeeds and lands at index 1. Pairing it with the nearest
// operate record would be wrong: it must get a GUID of its own, no twin property on either side,
// and -1 from the search.
TEST_F(ComponentsTest, DesignHalfIsTwinnedOnlyWithTheOperateHalfOfItsPlacement) {
    const int unrelated = Place(false);
    // The operate half fails (no view): nothing is appended for it.
    SetPending(kFakeProgId, true, true);
    model().CreateComponentInstance(false, nullptr, 0, 25, false, 0, 0);
    model().CreateComponentInstance(false, &designView, 10, 10, true, 0, 0);
    ASSERT_EQ(model().m_Components.size(), 2u);
    EXPECT_NE(model().m_Components[1].m_Guid, model().m_Components[unrelated].m_Guid);
    EXPECT_EQ(FakeOf(WindowOf(unrelated))->properties.count(DISPID_KYN_TWIN), 0u);
    EXPECT_EQ(FakeOf(WindowOf(1))->properties.count(DISPID_KYN_TWIN), 0u);
    EXPECT_EQ(model().FindTwinComponent(1), -1);
}

TEST_F(ComponentsTest, TwinSearchFollowsTheTableAsOtherCodeChangesIt) {
    PlaceBoth();   // 0, 1
    PlaceBoth();   // 2, 3
    EXPECT_EQ(model().FindTwinComponent(3), 2);
    // Deleting a component clears its GUID in place; a cleared or dead record is no twin.
    model().m_Components[2].m_Guid = com::Guid();
    EXPECT_EQ(model().FindTwinComponent(3), -1);
    // The record stays in the table with its GUID and ProgID, so indexes do not shift. Only the
    // lost window rules it out as the twin of record 1.
    model().m_Components[0].m_pControl->DestroyWindow();
    EXPECT_EQ(model().FindTwinComponent(1), -1);
    // A later record with the same GUID and ProgID wins; one with another ProgID does not count.
    const com::Guid guid = model().m_Components[1].m_Guid;
    // These two calls append records 4 and 5 with the GUID of record 1. Record 0 is dead and
    // record 5 has another ProgID, which leaves 4 as the answer.
    model().CreateComponentFromRecord(&operateView, true, kFakeProgId, guid, ClassOf(kFakeProgId));
    model().CreateComponentFromRecord(&operateView, true, kFilterProgId, guid, ClassOf(kFilterProgId));
    EXPECT_EQ(model().FindTwinComponent(1), 4);
}

// The next project's components take the places of the last one's in the table.
TEST_F(ComponentsTest, TwinsAreFoundInATableEmptiedAndFilledAgain) {
    // The second way empties the vector directly, with no call that tells the model its records
    // are gone. A search that relied on such a call would still hold results for the old table.
    const std::pair<const char*, std::function<void(CCommon&)>> emptyings[] = {
        {"removed as a close does", [](CCommon& m) { m.RemoveAllComponents(); }},
        {"cleared by other code", [](CCommon& m) {
             m.DestroyAllComponents();
             m.m_Components.clear();
         }},
    };
    for (const auto& [what, empty] : emptyings) {
        PlaceBoth();
        PlaceBoth();
        ASSERT_EQ(model().FindTwinComponent(3), 2) << what;
        empty(model());
        PlaceBoth();
        PlaceBoth();
        // The refilled table has the same size and the same indexes as before but new GUIDs, so
        // these answers are right only if the search works from the current records.
        EXPECT_EQ(model().FindTwinComponent(1), 0) << what;
        EXPECT_EQ(model().FindTwinComponent(3), 2) << what;
        // Starts the next way of emptying from an empty table, so that its placements get the
        // indexes 0 to 3 again.
        model().RemoveAllComponents();
    }
}

// The append may move the table while the fields of its own record are still to be read.
TEST_F(ComponentsTest, ARecordCopiedFromAnElementOfTheTableKeepsItsIdentity) {
    std::vector<win::HWND> registered;
    model().m_UnitRegistryHook = [&](UnitRegistry, win::HWND window, int) { registered.push_back(window); };
    Place(false, kFilterProgId);
    // With no spare capacity the next append has to reallocate, which is the case under test. The
    // standard makes shrink_to_fit a request only, so this makes the move likely rather than
    // certain.
    model().m_Components.shrink_to_fit();
    const ComponentRecord& source = model().m_Components[0];
    // Both the ProgID and the GUID are passed straight from record 0. Once the append moves the
    // table, source dangles, which is why the checks below index the table afresh.
    model().CreateComponentFromRecord(&operateView, true, source.m_strProgID, source.m_Guid, ClassOf(kFilterProgId));
    ASSERT_EQ(model().m_Components.size(), 2u);
    EXPECT_EQ(model().m_Components[1].m_Guid, model().m_Components[0].m_Guid);
    EXPECT_EQ(model().m_Components[1].m_strProgID, kFilterProgId);
    // The hook must have been called for the second record too, with that record's own window.
    EXPECT_EQ(registered, (std::vector<win::HWND>{WindowOf(0), WindowOf(1)}));
}

TEST_F(ComponentsTest, ADesignOnlyEntryHasNoTwin) {
    Place(false);
    // The search for a partner must not settle for the operate record that happens to be in the
    // table. A design entry placed alone gets a fresh GUID, and no other record carries it.
    const int design = Place(true);
    EXPECT_NE(model().m_Components[design].m_Guid, model().m_Components[0].m_Guid);
    EXPECT_EQ(model().FindTwinComponent(design), -1);
}

TEST_F(ComponentsTest, NewOperateInstanceTakesItsSizePositionKeyAndColour) {
    SetPending(kFakeProgId, true, false);
    FakeView view(false, 0x123456);
    model().CreateComponentInstance(true, &view, 0, 0, false, 0, 0);   // skip the update first
    // Size and caption have to be in place between creation and update: the fake throws on reading
    // a property that was not set, and the update takes the box from these values.
    FakeOf(WindowOf(0))->properties[DISPID_KYN_WIDTH] = 80;
    FakeOf(WindowOf(0))->properties[DISPID_KYN_HEIGHT] = 40;
    FakeOf(WindowOf(0))->properties[DISPID_KYN_CAPTION] = L"Насос";
    model().UpdateComponentInstance(false, UpdateMode::IsNew, 0, 30, 50, WindowOf(0).ToI4(), 0x123456, 5, 7);
    const ComponentRecord& record = model().m_Components[0];
    // The last two arguments shift the box: left is 30 + 5 and top is 50 + 7. The control's own
    // size gives the rest, 35 + 80 = 115 and 57 + 40 = 97. The display box ignores both the shift
    // and the control's size and is 62 by 50 at the point (30, 50).
    EXPECT_EQ(record.m_rcBox, (win::RECT{35, 57, 115, 97}));
    EXPECT_EQ(record.m_rcDisplayBox, (win::RECT{30, 50, 92, 100}));
    EXPECT_EQ(record.m_nKey, WindowOf(0).ToI4());
    EXPECT_EQ(PutValue(WindowOf(0), DISPID_KYN_KEY), WindowOf(0).ToI4());
    EXPECT_EQ(PutValue(WindowOf(0), DISPID_KYN_LEFT), 30);
    EXPECT_EQ(PutValue(WindowOf(0), DISPID_KYN_TOP), 50);
    EXPECT_EQ(record.m_strCaption, L"Насос");
    EXPECT_EQ(record.m_bLabelVisible, 0);
    EXPECT_EQ(record.m_crColor, 0x123456u);
    EXPECT_EQ(model().m_bModified, 1);
    // The test pumps no messages itself, so it counts on the colour reaching the control directly.
    // A count of one also shows that the creation that skipped the update did not send the colour
    // as well.
    const auto colours = TheJournal().MessagesOf(win::WM_KYN_SET_BKCOLOR);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].wParam, 0x123456u);
}

// A design box is shifted and has its vertical axis turned over. Left is 30 + 100 = 130 and top is
// -(50 + 200) = -250; the 62 by 50 size then gives 192 and -200. Box and display box are equal
// here, unlike for an operate instance.
TEST_F(ComponentsTest, NewDesignInstanceConvertsToDesignCoordinates) {
    const int index = Place(true, kFakeProgId, 30, 50);
    model().UpdateComponentInstance(true, UpdateMode::IsNew, index, 30, 50, WindowOf(index).ToI4(), -1, 100, 200);
    const ComponentRecord& record = model().m_Components[index];
    EXPECT_EQ(record.m_bOperate, 0);
    EXPECT_EQ(record.m_bLabelVisible, 1);
    EXPECT_EQ(record.m_rcDisplayBox, (win::RECT{130, -250, 192, -200}));
    EXPECT_EQ(record.m_rcBox, record.m_rcDisplayBox);
    // The position goes onto the control for an operate instance only. A design control is left
    // without it, both by the placement and by the explicit update.
    EXPECT_EQ(FakeOf(WindowOf(index))->properties.count(DISPID_KYN_LEFT), 0u);
}

TEST_F(ComponentsTest, UpdateOnlyReReadsTheCaptionAndRefreshes) {
    const int index = Place(false);
    ComponentRecord& record = model().m_Components[index];
    const win::RECT box = record.m_rcBox;
    FakeOf(WindowOf(index))->properties[DISPID_KYN_CAPTION] = L"new name";
    // Placement has put properties of its own, so they are dropped here. What remains in the
    // journal comes from the refresh alone, which may read from the control but not write to it.
    TheJournal() = Journal();
    model().RefreshComponent(index, &operateView);
    EXPECT_EQ(record.m_strCaption, L"new name");
    EXPECT_EQ(record.m_rcBox, box);
    for (const Call& call : TheJournal().calls) EXPECT_EQ(call.kind, com::InvokeKind::PropertyGet);
    const auto refreshes = TheJournal().MessagesOf(win::WM_KYN_REFRESH);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].wParam, 0u);
    EXPECT_EQ(refreshes[0].lParam, 1);
    TheJournal() = Journal();
    // Neither call may reach a control: the first names a view that does not host the component,
    // the second an index past the end of a table with one record.
    model().RefreshComponent(index, &designView);   // hosted by another view
    model().RefreshComponent(7, &operateView);
    EXPECT_TRUE(TheJournal().calls.empty());
}

// An object that is no control still gets a record and keeps its pointer, but it has no window.
// Without one the component does not count as alive, the registry hook stays silent and the model
// is not marked as modified.
TEST_F(ComponentsTest, AWindowlessControlGetsNoRegistryEntryAndNoUpdate) {
    std::vector<std::pair<UnitRegistry, int>> hook;
    model().m_UnitRegistryHook = [&](UnitRegistry registry, win::HWND, int mode) { hook.emplace_back(registry, mode); };
    const int index = Place(false, kNotAControlProgId);
    ASSERT_EQ(index, 0);
    EXPECT_NE(model().m_Components[0].m_pControl, nullptr);
    EXPECT_FALSE(WindowOf(0));
    EXPECT_EQ(model().m_bModified, 0);
    EXPECT_TRUE(hook.empty());
    EXPECT_FALSE(model().IsComponentAlive(0));

    Place(false, kFilterProgId);
    model().CreateComponentFromRecord(&designView, false, kFilterProgId, com::Guid::Create(), ClassOf(kFilterProgId));
    // One entry comes from the placement and one from the stored record, so both ways of creating
    // a filter reach the hook. The windowless component added none.
    ASSERT_EQ(hook.size(), 2u);
    EXPECT_EQ(hook[0], std::make_pair(UnitRegistry::Filter, kRegistryAdd));
}

TEST_F(ComponentsTest, PlacementOfAnUnknownClassAppendsNothing) {
    // A freshly made GUID is in no registry, so creation fails even with a valid view. The second
    // call fails on the missing view as well.
    model().m_PendingEntry.m_Clsid = com::Guid::Create();
    model().CreateComponentInstance(false, &operateView, 0, 0, false, 0, 0);
    model().CreateComponentInstance(false, nullptr, 0, 0, false, 0, 0);
    EXPECT_TRUE(model().m_Components.empty());
}

TEST_F(ComponentsTest, CreationFromAStoredRecord) {
    const com::Guid guid = com::Guid::Create();
    model().CreateComponentFromRecord(&operateView, true, kFakeProgId, guid, ClassOf(kFakeProgId));
    model().CreateComponentFromRecord(&designView, false, kFakeProgId, guid, ClassOf(kFakeProgId));
    // Loading differs from placement here: a class that cannot be created still leaves a record,
    // so the table keeps an entry for it.
    model().CreateComponentFromRecord(&designView, false, kFakeProgId, guid, com::Guid::Create());
    ASSERT_EQ(model().m_Components.size(), 3u);
    EXPECT_EQ(model().m_Components[0].m_bOperate, 1);
    EXPECT_EQ(model().m_Components[1].m_bOperate, 0);
    EXPECT_EQ(model().m_Components[1].m_Guid, guid);
    EXPECT_EQ(win::GetDlgCtrlID(WindowOf(1)), 34001u);
    EXPECT_EQ(operateView.componentWindows.size(), 1u);
    EXPECT_TRUE(designView.componentWindows.empty());
    EXPECT_FALSE(WindowOf(2));   // an unregistered class leaves a windowless record
    // Record 2 comes later and shares the GUID and ProgID, but it has no window and is passed
    // over, so the answer is 1.
    EXPECT_EQ(model().FindTwinComponent(0), 1);
}

// One set of contacts and the size it should give the box. Width and height are sizes, not edges;
// the test adds them to the box's left and top.
struct BoxCase {
    const char* what;
    std::vector<std::pair<int, int>> contacts;   // (number, side)
    bool expanded;
    int width, height;
};

// The fuller of the left (1) and right (2) sides sets the height. The expected heights fit 20 + 16
// for each contact with a floor of 52: three give 68, five give 100, one stays at 52. Numbers are
// counted from 1 up to the first gap, so {1, 3, 4, 5} counts as one contact. Expansion changes the
// width from 62 to 180 and leaves the height alone.
TEST_F(ComponentsTest, DesignBoxFromContactCounts) {
    const BoxCase cases[] = {
        {"three left, one right", {{1, 1}, {2, 1}, {3, 1}, {4, 2}}, false, 62, 68},
        {"one left", {{1, 1}}, false, 62, 52},
        {"four left, five right", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}, false, 62, 100},
        {"top and bottom do not count", {{1, 5}, {2, 6}, {3, 5}}, false, 62, 52},
        {"after a gap nothing counts", {{1, 1}, {3, 1}, {4, 1}, {5, 1}}, false, 62, 52},
        {"expanded", {{1, 2}}, true, 180, 52},
    };
    for (const BoxCase& c : cases) {
        const int index = Place(true);
        // The box starts with no size, so whatever size it has afterwards comes from the contacts.
        // Left and top must survive the recomputation.
        model().m_Components[index].m_rcBox = {10, 20, 10, 20};
        model().m_Components[index].m_bExpanded = c.expanded ? 1 : 0;
        for (const auto& [number, side] : c.contacts) AddContact(index, number, side, 2);
        const ComponentRecord& record = model().m_Components[index];
        EXPECT_EQ(record.m_rcBox, (win::RECT{10, 20, 10 + c.width, 20 + c.height})) << c.what;
        EXPECT_EQ(record.m_rcDisplayBox, record.m_rcBox) << c.what;
    }
}

// A contact's side and its fractions of the box, with the rectangle that should result for a box
// of 62 by 100.
struct HotCase {
    int side;
    float x, y;
    win::RECT hot;   // before the shift by the box's left and top
};

// The rectangle reaches 10 units inward from the contact's side and 4 to either side of its point.
// For side 6 at (0.5, 1.0) the point is (31, 100), which gives 27 to 35 across and 90 to 100 down.
// For side 2 at 0.33 the product 20.46 becomes 20, so the strip runs from 10 to 20.
TEST_F(ComponentsTest, ContactHotRectangleFromSideAndFractions) {
    const HotCase cases[] = {
        {6, 0.5f, 1.0f, {27, 90, 35, 100}},
        {1, 0.0f, 0.5f, {0, 46, 10, 54}},
        {2, 1.0f, 0.25f, {52, 21, 62, 29}},
        {5, 0.5f, 0.0f, {27, 0, 35, 10}},
        {2, 0.33f, 0.333f, {10, 29, 20, 37}},   // truncated toward zero
        {3, 0.5f, 0.5f, {-9, -8, -7, -6}},      // unknown side keeps the rectangle
    };
    // Without this flag adding the contact would resize the box, and a single contact would cut
    // its height from 100 to 52.
    model().m_bLoadingProject = 1;   // keep the box at 62 x 100
    for (const HotCase& c : cases) {
        const int index = Place(true);
        ComponentRecord& record = model().m_Components[index];
        record.m_rcBox = {1000, 2000, 1062, 2100};
        // A recognisable value that no known side produces. For side 3 it is kept but still
        // shifted with the box, so the left edge ends at -9 + 1000 = 991.
        record.m_Contacts[0].m_rcHot = {-9, -8, -7, -6};
        AddContact(index, 1, c.side, 2, c.x, c.y);
        win::RECT expected = c.hot;
        win::OffsetRect(&expected, 1000, 2000);
        EXPECT_EQ(record.m_Contacts[0].m_rcHot, expected) << c.side << " " << c.x << " " << c.y;
    }
}

TEST_F(ComponentsTest, ContactRegistration) {
    const int index = Place(true);
    ComponentRecord& record = model().m_Components[index];
    // Set beforehand to show that registering a contact clears an old link mark. Contact number 3
    // lives in slot 2.
    record.m_Contacts[2].m_bLinked = 1;
    model().SetupContact(record, 3, L"Вход", L"описание", 0.25f, 0.75f, 1, 4, 1, true, false);
    const ContactRecord& contact = record.m_Contacts[2];
    EXPECT_EQ(contact.m_nNumber, 3);
    EXPECT_EQ(contact.m_strName, L"Вход");
    EXPECT_FLOAT_EQ(contact.m_fX, 0.25f);
    // The vertical fraction is stored turned over: 0.75 goes in and 1 - 0.75 = 0.25 is kept.
    EXPECT_FLOAT_EQ(contact.m_fY, 0.25f);
    EXPECT_EQ(contact.m_nLinkSlot, 0xFFFF);
    EXPECT_EQ(contact.m_nValueKind, 1);
    EXPECT_EQ(contact.m_bLinked, 0);
    EXPECT_EQ(contact.m_bFlagA, 1);
    EXPECT_EQ(contact.m_bActive, 1);
    EXPECT_EQ(contact.m_strGlyph, L"B");
    EXPECT_EQ(contact.m_crCurrent, 0xA6A6FFu);
    // Type 0 fills the slot but leaves the contact inactive.
    model().SetupContact(record, 4, L"", L"", 0, 0, 0, 0, 0, false, false);
    EXPECT_EQ(record.m_Contacts[3].m_bActive, 0);
}

TEST_F(ComponentsTest, ContactNumbersOutsideTheSlotsChangeNothing) {
    const int index = Place(true);
    // A copy on purpose; a reference would compare the record with itself after the calls.
    const ComponentRecord before = model().m_Components[index];
    // A contact's slot is its number minus one, so 0 and -5 would fall before the array. All three
    // numbers must be turned away before a slot is written or the box is resized.
    for (int number : {0, 101, -5}) AddContact(index, number, 1, 2);
    const ComponentRecord& after = model().m_Components[index];
    EXPECT_EQ(after.m_rcBox, before.m_rcBox);
    for (int i = 0; i < kContactSlots; ++i) EXPECT_EQ(after.m_Contacts[i].m_bActive, 0);
}

TEST_F(ComponentsTest, NoResizingWhileLoading) {
    const int index = Place(true);
    model().m_Components[index].m_rcBox = {0, 0, 300, 300};
    model().m_bLoadingProject = 1;
    // The contacts are registered while loading even though the box stays as it is. The explicit
    // recomputation after the flag is cleared finds all five on the left and gives 62 by 100.
    for (int number = 1; number <= 5; ++number) AddContact(index, number, 1, 2);
    EXPECT_EQ(model().m_Components[index].m_rcBox, (win::RECT{0, 0, 300, 300}));
    model().m_bLoadingProject = 0;
    model().RecomputeComponentBox(model().m_Components[index]);
    EXPECT_EQ(model().m_Components[index].m_rcBox, (win::RECT{0, 0, 62, 100}));
}

TEST_F(ComponentsTest, BoxRecomputationMovesTheSecondEndsOfItsLinks) {
    const int index = Place(true);
    ComponentRecord& record = model().m_Components[index];
    // One left contact makes the box 62 by 52. The contact's 0.25 is stored as 0.75, so the end of
    // the link belongs at x = 100 + 62 * 0 = 100 and y = 200 + 52 * 0.75 = 239.
    record.m_rcBox = {100, 200, 100, 200};
    AddContact(index, 1, 1, 2, 0.0f, 0.25f);
    model().AddLink(nullptr);
    // The link is tied to the component by GUID and contact number alone; no window or table index
    // is filled in.
    model().m_Links[0].m_SecondGuid = record.m_Guid;
    model().m_Links[0].m_nSecondContact = 1;
    model().AddLink(nullptr);
    model().m_Links[1].m_SecondGuid = record.m_Guid;
    model().m_Links[1].m_nSecondContact = 0;   // no such contact: left alone
    model().RecomputeComponentBox(record);
    EXPECT_FLOAT_EQ(model().m_Links[0].m_fSecondX, 100.0f);
    EXPECT_FLOAT_EQ(model().m_Links[0].m_fSecondY, 200.0f + 52.0f * 0.75f);
    EXPECT_FLOAT_EQ(model().m_Links[1].m_fSecondX, 0.0f);
}

// ---- the channel list ----

class ChannelListTest : public ModelTest {
protected:
    struct Channel {
        int id, group1, group2;
    };

    // The base setup resets the model and must run first. The class registry outlives a single
    // test, so the server class is registered only if an earlier test has not done it.
    void SetUp() override {
        ModelTest::SetUp();
        if (!com::ClassRegistry::Instance().IsRegistered(CDSRV::kClsid))
            com::ClassRegistry::Instance().Register(
                {CDSRV::kClsid, L"Test.ChannelServer.1", L"", L"", [] { return com::DispatchPtr(new FakeControl()); }});
        ASSERT_TRUE(model().m_pServer->Create(frame.hwnd, IDC_KYN_SERVER));
    }

    // The server answers by channel index: 63 writes the id, 24 and 25 give the groups.
    void ServeChannels(std::vector<Channel> channels) {
        FakeControl* server = FakeOf(model().m_pServer.get());
        // Result 7 is the number of channels, which bounds the indexes the other answers are asked
        // for.
        server->results[7] = static_cast<std::int32_t>(channels.size());
        // The list is captured by value because the handlers stay in the fake after this function
        // returns. An index past the end makes at() throw.
        auto channel = [channels](std::vector<com::Variant>& args) { return channels.at(args.at(0).ToI4()); };
        server->methods[63] = [channel](std::vector<com::Variant>& args) {
            // The id travels back through the second argument, which the caller passes by
            // reference; the return value is just a status of 0.
            args.at(1).Store(channel(args).id);
            return com::Variant(std::int32_t{0});
        };
        server->methods[24] = [channel](std::vector<com::Variant>& args) { return com::Variant(channel(args).group1); };
        server->methods[25] = [channel](std::vector<com::Variant>& args) { return com::Variant(channel(args).group2); };
        server->methods[9] = [](std::vector<com::Variant>& args) {
            return com::Variant(L"channel " + std::to_wstring(args.at(0).ToI4()));
        };
    }
};

TEST_F(ChannelListTest, SequenceOnTheComponent) {
    const int index = Place(false);
    // The third key is the channel id's high word; 245 goes out only when a key changes.
    ServeChannels({{0x10001, 1, 2}, {0x10002, 1, 2}, {0x20001, 1, 2}, {0x20002, 1, 3}});
    TheJournal() = Journal();
    // The keys are (1, 2, 1), (1, 2, 1), (1, 2, 2) and (1, 3, 2). The first, third and fourth
    // channel change them, so 245 follows those three additions and the second goes without. 241
    // opens the list and 242 closes it.
    EXPECT_EQ(model().RegisterServerChannels(model().m_Components[index].m_pControl), 1);
    std::vector<com::DISPID> sequence;
    // The journal also holds the calls made to the server, so it is narrowed to the component's
    // window.
    for (const Call& call : TheJournal().calls)
        if (call.window == WindowOf(index)) sequence.push_back(call.dispid);
    EXPECT_EQ(sequence, (std::vector<com::DISPID>{241, 240, 245, 240, 240, 245, 240, 245, 242}));
    const auto added = TheJournal().CallsOf(240);
    ASSERT_EQ(added.size(), 4u);
    ASSERT_EQ(added[1].args.size(), 6u);
    EXPECT_EQ(added[1].args[0].ToI4(), 0x10002);
    EXPECT_EQ(added[1].args[1].ToWString(), L"channel 1");
    EXPECT_EQ(added[1].args[3].Type(), com::VT_R4);
    const auto groups = TheJournal().CallsOf(245);
    ASSERT_EQ(groups.size(), 3u);
    const int expected[3][3] = {{1, 2, 1}, {1, 2, 2}, {1, 3, 2}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(groups[i].args[k].ToI4(), expected[i][k]) << i << " " << k;
}

TEST_F(ChannelListTest, AnOutdatedComponentIsReportedOnce) {
    const int index = Place(false);
    // The two channels have different groups, so going on after the first refusal would bring a
    // second refusal and a second message box.
    ServeChannels({{0x10001, 1, 2}, {0x10002, 3, 4}});
    FakeOf(WindowOf(index))->refused.insert(DISPID_KYN_CHANNEL_GROUP);
    EXPECT_EQ(model().RegisterServerChannels(model().m_Components[index].m_pControl), 0);
    ASSERT_EQ(frame.messageBoxes.size(), 1u);
    EXPECT_EQ(frame.messageBoxes[0].first, std::wstring(L"Вы используете устаревшую версию компонента ") + kFakeProgId);
    EXPECT_EQ(frame.messageBoxes[0].second, L"Внимание!");
    EXPECT_TRUE(TheJournal().CallsOf(DISPID_KYN_CHANNELS_END).empty());
}

TEST_F(ChannelListTest, WithoutServerWindowTheListIsEmpty) {
    const int index = Place(false);
    model().m_pServer->DestroyWindow();
    TheJournal() = Journal();
    EXPECT_EQ(model().RegisterServerChannels(model().m_Components[index].m_pControl), 1);
    // Calls from all windows are collected here, which also shows that the server was not asked
    // for anything. The component still gets an opened and closed list, and the result is success.
    std::vector<com::DISPID> sequence;
    for (const Call& call : TheJournal().calls) sequence.push_back(call.dispid);
    EXPECT_EQ(sequence, (std::vector<com::DISPID>{241, 242}));
}

TEST_F(ChannelListTest, OnlyListedLiveSubscribersAreServed) {
    const int index = Place(false);
    // With no channels the list is just its begin and end calls, which is enough to tell whether
    // the component was served.
    ServeChannels({});
    TheJournal() = Journal();
    EXPECT_FALSE(model().ServeChannelSubscriber(WindowOf(index)));
    EXPECT_TRUE(TheJournal().calls.empty());
    // Being a live component in the table is not enough; the window has to be in the subscriber
    // list before the same request is honoured.
    model().m_ChannelSubscribers.push_back({WindowOf(index), 0});
    EXPECT_TRUE(model().ServeChannelSubscriber(WindowOf(index)));
    EXPECT_EQ(TheJournal().CallsOf(DISPID_KYN_CHANNELS_BEGIN).size(), 1u);
    EXPECT_EQ(model().RegisterServerChannels(nullptr), 0);
}

}  // namespace
}  // namespace model_test
