// The component events of a page's views, fired by stand-ins through the layer's routing into
// the real event maps: what goes in, what the model does and what comes back.
#include "ViewFixture.h"

#include "model/ComponentDispids.h"
#include "model/ContactWatch.h"
#include "model/ControlWindow.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"

namespace views_test {
namespace {

using com::Variant;
using namespace dispid;

class ComponentEventsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        page = NewPage();
        // The design twin directly follows the operate instance in the table, which the next line
        // relies on.
        operate = PlaceTwins(page, 100, 100);
        design = operate + 1;
        lone = PlaceDesign(page, 300, 300);
    }

    StandInComponent& StandIn(int index) const { return *StandInOf(WindowOf(index)); }
    // The arguments are taken by reference so that they can be fired again and read afterwards;
    // answers arrive through the ByRef entries. The result says whether the view's map has the
    // event, not whether the query found an answer: an unknown window still gives true.
    bool Fire(int index, com::DISPID event, std::vector<Variant>& args) { return StandIn(index).FireForTest(event, args); }
    // For events whose arguments are all values.
    bool Send(int index, com::DISPID event, std::vector<Variant> args) { return Fire(index, event, args); }
    Variant I4(std::int32_t value) const { return Variant(value); }
    // Events carry a window as a 32-bit integer, the form in which the handlers look up a
    // component.
    Variant Window(int index) const { return Variant(WindowOf(index).ToI4()); }

    CChildFrame* page = nullptr;
    int operate = -1, design = -1, lone = -1;
};

TEST_F(ComponentEventsTest, QueriesAnswerFromTheModelAndLeaveUnknownWindowsUnanswered) {
    CCommon& common = Common();
    StandIn(operate).properties[DISPID_KYN_CAPTION] = Variant(L"Насос");
    const com::DispatchPtr object(new StandInComponent());
    StandIn(operate).properties[DISPID_KYN_DISPATCH] = Variant(object);
    // The two captions come from different places. The operate caption is set only as a property
    // of the control, while this one is set only in the record, and the name query below has to
    // return it.
    common.m_Components[design].m_strCaption = L"Схема";
    common.m_strProjectPath = L"/srv/plant.kpx";
    // Both views must give the same answers, so the queries are fired from each twin in turn.
    for (int from : {operate, design}) {
        com::DispatchPtr answered;
        com::Bstr caption;
        std::vector<Variant> args{Window(operate), Variant::ByRef(&answered), Variant::ByRef(&caption)};
        ASSERT_TRUE(Fire(from, EVENT_KYN_QUERY_COMPONENT, args));
        EXPECT_EQ(answered.get(), object.get());
        EXPECT_EQ(com::BstrToWide(caption), L"Насос");
        // The dash is a marker: it survives only if the handler writes nothing for a window it
        // does not know.
        com::Bstr untouched(u"-");
        args = {Variant(page->GetSafeHwnd().ToI4()), Variant::ByRef(&answered), Variant::ByRef(&untouched)};
        ASSERT_TRUE(Fire(from, EVENT_KYN_QUERY_COMPONENT, args));
        EXPECT_EQ(com::BstrToWide(untouched), L"-") << "a window that is no component's";

        com::Bstr path;
        args = {Variant::ByRef(&path)};
        ASSERT_TRUE(Fire(from, EVENT_KYN_QUERY_PROJECT_PATH, args));
        EXPECT_EQ(com::BstrToWide(path), L"/srv/plant.kpx");
    }
    com::Bstr guid, name, progId;
    std::vector<Variant> args{I4(0), Variant::ByRef(&guid)};
    ASSERT_TRUE(Fire(design, EVENT_KYN_QUERY_NEW_GUID, args));
    // The answer is the identifier of the last record in the table, whichever component asks.
    EXPECT_EQ(com::BstrToWide(guid), common.m_Components.back().m_Guid.ToString());
    args = {Window(design), Variant::ByRef(&name), Variant::ByRef(&progId)};
    ASSERT_TRUE(Fire(design, EVENT_KYN_QUERY_NAME_PROGID, args));
    EXPECT_EQ(com::BstrToWide(name), L"Схема");
    EXPECT_EQ(com::BstrToWide(progId), kStandInProgId);
}

TEST_F(ComponentEventsTest, TheOperateViewAnswersItsOwnQueriesAndTheDesignViewItsOwn) {
    std::int32_t hosted = 0, x = -1, y = -1;
    std::vector<Variant> args{Variant::ByRef(&hosted)};
    ASSERT_TRUE(Fire(operate, EVENT_KYN_QUERY_OPERATE, args));
    EXPECT_EQ(hosted, 1);
    // Reset so that the 1 from the first call cannot hide what the second one does.
    hosted = 0;
    EXPECT_FALSE(Fire(design, EVENT_KYN_QUERY_OPERATE, args)) << "the design view's map has no such entry";
    EXPECT_EQ(hosted, 0);

    // The press goes to the design view alone. The operate view keeps its own point, so the same
    // query there has to overwrite 17, 23 with 0, 0.
    win::SendMessage(page->m_pDesignView->GetSafeHwnd(), win::WM_RBUTTONDOWN, 0, win::MAKELPARAM(17, 23));
    args = {Variant::ByRef(&x), Variant::ByRef(&y)};
    ASSERT_TRUE(Fire(design, EVENT_KYN_QUERY_VIEW_VALUES, args));
    EXPECT_EQ((win::POINT{x, y}), (win::POINT{17, 23})) << "the last right-button press";
    ASSERT_TRUE(Fire(operate, EVENT_KYN_QUERY_VIEW_VALUES, args));
    EXPECT_EQ((win::POINT{x, y}), (win::POINT{0, 0}));

    SwitchToOperate(page);
    // A small page is needed for a scroll range; without one the line step would have nothing to
    // move.
    win::MoveWindow(page->GetSafeHwnd(), 0, 0, 400, 300);
    page->m_pOperateView->UpdateScrollBars();
    win::SendMessage(page->m_pOperateView->GetSafeHwnd(), win::WM_VSCROLL, win::SB_LINEDOWN);
    std::int32_t vertical = -1, horizontal = -1;
    // The vertical position comes first here, unlike the x and y order of the query above.
    args = {Variant::ByRef(&vertical), Variant::ByRef(&horizontal)};
    ASSERT_TRUE(Fire(operate, EVENT_KYN_QUERY_VIEW_POINT, args));
    EXPECT_EQ(vertical, kOperateLineStep);
    EXPECT_EQ(horizontal, 0);
}

// 104: the first selected component's properties, the page's while nothing is selected (an
// index past the table); a control id outside the table is ignored.
TEST_F(ComponentEventsTest, ShowPropertiesNamesTheFirstSelectedOrThePage) {
    CCommon& common = Common();
    // Returns the index in the last posted request and empties the log, so each call covers only
    // what came since the one before. -2 stands for no request, because it can be neither an index
    // nor the table size.
    const auto shown = [] {
        const auto posted = ReceivedOf(win::WM_APP_SHOW_PROPERTIES);
        Received().clear();
        return posted.empty() ? -2 : int(posted.back().wParam);
    };
    // Messages from setting up the page would otherwise count as the first answer.
    Received().clear();
    ASSERT_TRUE(Send(operate, EVENT_KYN_SHOW_PROPERTIES, {}));
    win::PumpMessages();
    EXPECT_EQ(shown(), int(common.m_Components.size()));
    // The order of the selection decides, not the order of the table: lone was placed after
    // operate but is named because it is listed first.
    common.m_SelectedComponents = {unsigned(lone), unsigned(operate)};
    ASSERT_TRUE(Send(operate, EVENT_KYN_SHOW_PROPERTIES, {}));
    win::PumpMessages();
    EXPECT_EQ(shown(), lone);
    // Called directly with an id instead of through an event; 99 is past the table, so nothing may
    // be posted.
    page->m_pOperateView->OnShowProperties(99);
    win::PumpMessages();
    EXPECT_EQ(shown(), -2);
}

// A server stand-in under the channel server's class: method 51 answers 1, method 32 the
// channel's value 0.75.
class ServerEventsTest : public ComponentEventsTest {
protected:
    void SetUp() override {
        ComponentEventsTest::SetUp();
        com::ClassRegistry& registry = com::ClassRegistry::Instance();
        // The registry is a single instance that outlives a test, so the class is registered by
        // the first test that needs it and found by later ones.
        if (!registry.IsRegistered(CDSRV::kClsid))
            registry.Register({CDSRV::kClsid, L"Test.Server.1", L"", L"", [] { return com::DispatchPtr(new StandInComponent()); }});
    }
    StandInComponent& StartServer() {
        CDSRV& server = *Common().m_pServer;
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(server.Create(mainWindow->hwnd, IDC_KYN_SERVER));
        StandInComponent& fake = *StandInOf(server.GetSafeHwnd());
        fake.results[services::DISPID_KYN_SRV_COMPONENT_STATE] = Variant(std::int32_t{1});
        fake.results[services::DISPID_KYN_SRV_CHANNEL_VALUE] = Variant(0.75);
        return fake;
    }
};

TEST_F(ServerEventsTest, WithoutAServerWindowTheQueriesAnswerNothingOrNoAnswer) {
    std::int32_t state = 7;
    float value = 0;
    std::vector<Variant> args{Variant::ByRef(&state)};
    ASSERT_TRUE(Fire(operate, EVENT_KYN_SRV_QUERY, args));
    // The starting 7 shows that the state is left alone, whereas the channel value below is
    // actively set to -101 when there is no server.
    EXPECT_EQ(state, 7);
    args = {I4(2), Variant::ByRef(&value)};
    ASSERT_TRUE(Fire(operate, EVENT_KYN_SRV_CHANNEL_VALUE, args));
    EXPECT_FLOAT_EQ(value, -101.0f);
}

TEST_F(ServerEventsTest, TheServerEventsCallItsMethods) {
    StandInComponent& server = StartServer();
    std::int32_t state = 7;
    float value = 0;
    std::vector<Variant> args{Variant::ByRef(&state)};
    ASSERT_TRUE(Fire(design, EVENT_KYN_SRV_QUERY, args));
    EXPECT_EQ(state, 1);
    args = {I4(2), Variant::ByRef(&value)};
    ASSERT_TRUE(Fire(operate, EVENT_KYN_SRV_CHANNEL_VALUE, args));
    EXPECT_FLOAT_EQ(value, 0.75f);
    ASSERT_TRUE(Send(operate, EVENT_KYN_SRV_CALL, {I4(9)}));
    ASSERT_EQ(server.CallsOf(services::DISPID_KYN_SRV_WATCHDOG).size(), 1u);
    EXPECT_EQ(server.CallsOf(services::DISPID_KYN_SRV_WATCHDOG)[0].args.at(0).ToI4(), 9);
    // The block is read only while the channel's value reaches the threshold.
    for (const double threshold : {0.8, 0.75}) {
        ASSERT_TRUE(Send(operate, EVENT_KYN_SRV_READ_DATA, {I4(2), I4(16), Variant(threshold), I4(1), I4(5)}));
    }
    const auto reads = server.CallsOf(services::DISPID_KYN_SRV_READ_BLOCK);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].args.at(1).ToI4(), 16);
    EXPECT_DOUBLE_EQ(reads[0].args.at(2).ToR8(), 0.75);
}

TEST_F(ServerEventsTest, SubscriptionsListAWindowOncePerEventAndOneUnsubscribeRemovesAll) {
    auto& subscribers = Common().m_ChannelSubscribers;
    // The repeated 1 adds nothing while 7 counts separately, which makes two entries for this
    // window; the design twin's entry below is the third.
    for (int mode : {1, 1, 7}) ASSERT_TRUE(Send(operate, EVENT_KYN_SUBSCRIBE_CHANNELS, {I4(mode), Window(operate)}));
    ASSERT_TRUE(Send(operate, EVENT_KYN_SUBSCRIBE_CHANNELS, {I4(1), Window(design)}));
    EXPECT_EQ(subscribers.size(), 3u);
    // Mode 0 removes both entries of the window named in the argument, even though another
    // component fires the event.
    ASSERT_TRUE(Send(design, EVENT_KYN_SUBSCRIBE_CHANNELS, {I4(0), Window(operate)}));
    ASSERT_EQ(subscribers.size(), 1u);
    EXPECT_EQ(subscribers[0].m_hWnd, WindowOf(design));
}

TEST_F(ServerEventsTest, AChannelRequestSendsTheListToTheAskingComponent) {
    StandInComponent& server = StartServer();
    // Two channels should lead to two calls on the component named in the event. The design twin
    // only fires it and must receive none.
    server.results[services::DISPID_KYN_SRV_CHANNEL_COUNT] = Variant(std::int32_t{2});
    ASSERT_TRUE(Send(design, EVENT_KYN_REQUEST_CHANNELS, {Window(lone)}));
    EXPECT_EQ(StandIn(lone).CallsOf(DISPID_KYN_ADD_CHANNEL).size(), 2u);
    EXPECT_TRUE(StandIn(design).CallsOf(DISPID_KYN_ADD_CHANNEL).empty());
}

// 125-128 and 141-144, fired from either view at the operate instance, by key.
TEST_F(ComponentEventsTest, PeerPropertiesAreSetAndReadByKeyInTheirType) {
    constexpr com::DISPID kSetting = 30;
    const struct {
        com::DISPID set;
        com::DISPID get;
        Variant value;
    } cases[] = {{EVENT_KYN_SET_PEER_BOOL, EVENT_KYN_GET_PEER_BOOL, Variant(true)},
                 {EVENT_KYN_SET_PEER_LONG, EVENT_KYN_GET_PEER_LONG, Variant(std::int32_t{-12})},
                 {EVENT_KYN_SET_PEER_FLOAT, EVENT_KYN_GET_PEER_FLOAT, Variant(2.5f)},
                 {EVENT_KYN_SET_PEER_STRING, EVENT_KYN_GET_PEER_STRING, Variant(L"ход")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_TRUE(Send(design, c.set, {Window(operate), I4(kSetting), c.value}));
        EXPECT_EQ(StandIn(operate).properties[kSetting], c.value);
        // The stored value now has a different type from three of the four events, so the getter
        // must convert it: the expected answers are true, 1, 1.0 and the text 1.
        StandIn(operate).properties[kSetting] = Variant(std::int32_t{1});   // read back in the event's type
        std::vector<Variant> args{Window(operate), I4(kSetting), Variant()};
        bool b = false;
        std::int32_t l = 0;
        float f = 0;
        com::Bstr s;
        // A ByRef argument has to point at a variable of the event's own type, hence one local for
        // each type. They are declared inside the loop, so a case does not see the previous one's
        // answer.
        switch (c.value.Type()) {
        case com::VT_BOOL: args[2] = Variant::ByRef(&b); break;
        case com::VT_I4: args[2] = Variant::ByRef(&l); break;
        case com::VT_R4: args[2] = Variant::ByRef(&f); break;
        default: args[2] = Variant::ByRef(&s); break;
        }
        ASSERT_TRUE(Fire(lone, c.get, args));
        EXPECT_EQ(args[2].Dereference(), Variant(std::int32_t{1}).ChangeType(c.value.Type()));
        // A property the peer does not have, and a window that is no component's, leave it alone.
        args[0] = Variant(page->GetSafeHwnd().ToI4());
        ASSERT_TRUE(Fire(lone, c.get, args));
        args[0] = Window(operate);
        args[1] = I4(kSetting + 1);
        // Taken before the call because the answer is written to the same variable the argument
        // points at.
        const Variant before = args[2].Dereference();
        ASSERT_TRUE(Fire(lone, c.get, args));
        EXPECT_EQ(args[2].Dereference(), before);
    }
}

TEST_F(ComponentEventsTest, ABroadcastReadsEveryStartOrderAndTellsEveryComponent) {
    // The order is set only on the control, so the record can show 3 only if the broadcast has
    // read it from there.
    StandIn(lone).properties[DISPID_KYN_START_ORDER] = Variant(std::int32_t{3});
    Received().clear();
    std::int32_t unused = 0;
    ASSERT_TRUE(Send(operate, EVENT_KYN_BROADCAST, {Variant(L"x"), I4(42), Variant::ByRef(&unused)}));
    EXPECT_EQ(Common().m_Components[lone].m_nStartOrder, 3);
    const auto told = ReceivedOf(win::WM_KYN_BROADCAST);
    // The sender is among the three. The log is read without pumping, so the messages have to be
    // sent, not posted.
    ASSERT_EQ(told.size(), 3u);
    for (const Message& m : told) EXPECT_EQ(m.wParam, 42u);
}

// Keeps the indexes in the order they arrive, so a test can check which instance was written first
// as well as which ones were written.
class RecordingWatch : public ContactWatch {
public:
    void UpdateComponent(int index) override { updated.push_back(index); }
    std::vector<int> updated;
};

// 161-164: an operate instance writes its twin first, a design instance only itself; contacts
// outside 1 to 100 change nothing.
TEST_F(ComponentEventsTest, ContactValuesGoToTheTwinFirstAndAreShownInTheWatch) {
    // The watch is a local that the model holds by pointer, so it is unregistered at the end of
    // the test, before it goes out of scope.
    RecordingWatch watch;
    SetContactWatch(&watch);
    CCommon& common = Common();
    const auto slot = [&](int index) -> const ContactRecord& { return *common.m_Components[index].Contact(4); };
    const struct {
        com::DISPID event;
        Variant value;
        Variant second;
        int kind;
    } cases[] = {{EVENT_KYN_SET_CONTACT_FLOAT, Variant(1.5f), Variant(), value_kind::FLOAT},
                 {EVENT_KYN_SET_CONTACT_INT, Variant(std::int32_t{-3}), Variant(), value_kind::INTEGER},
                 {EVENT_KYN_SET_CONTACT_STRING, Variant(L"авария"), Variant(), value_kind::STRING},
                 {EVENT_KYN_SET_CONTACT_PAIR, Variant(std::int32_t{7}), Variant(std::int32_t{8}), value_kind::INT_FLOAT_PAIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        std::vector<Variant> args{I4(0), I4(4), c.value};
        // Only the pair event has a fourth argument; the others are fired with three.
        if (!c.second.IsEmpty()) args.push_back(c.second);
        watch.updated.clear();
        ASSERT_TRUE(Fire(operate, c.event, args));
        // Operate fires, but its design twin is updated first.
        EXPECT_EQ(watch.updated, (std::vector<int>{design, operate}));
        for (int index : {operate, design}) EXPECT_EQ(slot(index).m_nValueKind, c.kind);
        watch.updated.clear();
        // An impossible kind marks the operate slot, so a write that reached it from the design
        // side would be noticed.
        common.m_Components[operate].Contact(4)->m_nValueKind = -1;
        ASSERT_TRUE(Fire(design, c.event, args));
        EXPECT_EQ(watch.updated, (std::vector<int>{design}));
        EXPECT_EQ(slot(operate).m_nValueKind, -1) << "a design instance writes only itself";
    }
    // The pair stores its first value as the float and its second as the integer: 7 becomes 7.0
    // and 8 stays 8. These are the values of the last case.
    EXPECT_FLOAT_EQ(slot(design).m_fValue, 7.0f);
    EXPECT_EQ(slot(design).m_nValue, 8);
    // The string came from the case before the pair, so storing a pair leaves the slot's text in
    // place.
    EXPECT_EQ(slot(operate).m_strValue, L"авария");
    watch.updated.clear();
    // Contacts are numbered from 1, so 0 and 101 are the nearest numbers on either side of the
    // range. The events are still handled, but no update may reach the watch.
    for (int contact : {0, 101, -1}) ASSERT_TRUE(Send(operate, EVENT_KYN_SET_CONTACT_FLOAT, {I4(0), I4(contact), Variant(9.0f)}));
    EXPECT_TRUE(watch.updated.empty());
    SetContactWatch(nullptr);
}

TEST_F(ComponentEventsTest, PageEventsChangeBothViewsOfThePage) {
    CCommon& common = Common();
    // A second page with a component of its own shows that page events stop at the page they came
    // from.
    CChildFrame* other = NewPage();
    const int elsewhere = PlaceOperate(other, 10, 10);
    CBasic* designView = page->m_pDesignView;
    CBasic* operateView = page->m_pOperateView;

    // The flag is cleared before an event so that a 1 afterwards can only come from that event.
    common.SetModified(0);
    ASSERT_TRUE(Send(design, EVENT_KYN_SHOW_GRID, {Variant(false)}));
    // Only the design twin fired, yet both views change, because the setting belongs to the page.
    EXPECT_EQ(designView->m_bShowGrid, 0);
    EXPECT_EQ(operateView->m_bShowGrid, 0);
    EXPECT_EQ(common.m_bModified, 1);

    common.SetModified(0);
    Received().clear();
    ASSERT_TRUE(Send(operate, EVENT_KYN_SET_BACK_COLOR, {I4(0x102030)}));
    EXPECT_EQ(designView->GetPageBackColor(), 0x102030u);
    EXPECT_EQ(operateView->GetPageBackColor(), 0x102030u);
    EXPECT_EQ(common.m_bModified, 0) << "components report their colour while a project loads";
    // The colour messages are posted, so they reach the components only after pumping, unlike the
    // view colours checked above.
    win::PumpMessages();
    std::vector<win::HWND> told;
    for (const Message& m : ReceivedOf(win::WM_KYN_SET_BKCOLOR)) {
        EXPECT_EQ(m.wParam, 0x102030u);
        told.push_back(m.window);
    }
    EXPECT_EQ(told.size(), 3u) << "both views' components, none of the other page";
    EXPECT_EQ(std::count(told.begin(), told.end(), WindowOf(elsewhere)), 0);

    ASSERT_TRUE(Send(operate, EVENT_KYN_SET_PAGE_NAME, {Variant(L"Насосная")}));
    EXPECT_EQ(common.m_Pages[0].m_strName, L"Насосная");
    // The flag was still 0 after the colour change, so it is the new name that marks the project
    // as modified.
    EXPECT_EQ(common.m_bModified, 1);

    ASSERT_EQ(win::GetChildren(mainWindow->hwnd).front(), other->GetSafeHwnd()) << "the page made last is on top";
    // The page is looked up by the name set above, and the request comes from a component on the
    // other page. It has to bring the first page to the front, ahead of the one asking.
    ASSERT_TRUE(Send(elsewhere, EVENT_KYN_SHOW_PAGE, {Variant(L"Насосная")}));
    EXPECT_EQ(win::GetChildren(mainWindow->hwnd).front(), page->GetSafeHwnd());
}

}  // namespace
}  // namespace views_test
