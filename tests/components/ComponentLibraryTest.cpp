/*
 * Loads the component modules built into the scada folder and drives the real controls through
 * their properties, methods and window messages. The fixture plays the part of a view: controls
 * fire events at a headless page, whose map forwards relays and peer properties to the addressed
 * control and records registrations, contact values and writes. A value thus travels from one
 * control to the page and from there into the peer's dispatch object. The module registry is
 * shared by the suite, while the page, the controls and the records belong to one test. Tests that
 * follow a value place controls, link them from both ends, then start a generator and advance the
 * manual clock, or hand a value in directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "components/ComponentIds.h"
#include "model/ComponentDispids.h"
#include "model/SignalTypes.h"
#include "platform/com/ControlHost.h"
#include "platform/com/Utf8.h"
#include "platform/win/Messages.h"
#include "platform/win/Win.h"

namespace components {
namespace {

using com::CallMethod;
using com::GetProperty;
using com::PutProperty;
using com::Variant;
using namespace dispid;

// Place numbers the controls upwards from here, and the event ranges bound in SetUp begin at the
// same number. The range up to 99535 covers 65536 ids; a control numbered outside it would not
// reach the handlers.
constexpr win::UINT kFirstComponentId = 34000;

// Searches the XML as plain text with a pattern instead of parsing it, so the ids come back in
// file order with duplicates kept. If the file cannot be opened the text stays empty and so does
// the list, which the check for at least 20 entries in the first test turns into a failure.
std::vector<std::wstring> IndexProgIds() {
    std::ifstream in(std::string(QUORVEL_SCADA_DIR) + "/_LibInfo.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::vector<std::wstring> progIds;
    const std::regex progId("ProgID=\"([A-Za-z.0-9]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), progId); it != std::sregex_iterator(); ++it) {
        const std::string id = (*it)[1];
        // Widening character by character is correct because the pattern admits only ASCII
        // letters, digits and dots.
        progIds.emplace_back(id.begin(), id.end());
    }
    return progIds;
}

// The library loaded from the built scada folder, and a headless page whose event map records
// the contact registrations and relays values from peer to peer, as the views do.
class ComponentLibraryTest : public ::testing::Test {
protected:
    // Loads the modules once for the whole suite. The report is kept rather than checked here, so
    // load errors show up in the test that reads it.
    static void SetUpTestSuite() {
        registry_ = new com::ClassRegistry;
        report_ = registry_->LoadModules(QUORVEL_SCADA_DIR);
    }
    static void TearDownTestSuite() { delete registry_; }

    void SetUp() override {
        // From here on time moves only through Advance, so the number of generator ticks in a test
        // does not depend on the speed of the machine.
        win::TimerClock::UseManualClock();
        // The page is the parent window of every control, so it has to exist before the first
        // Place.
        page_ = win::CreateHandlerWindow(&handler_, win::kNoWindow, 0);
        auto map = std::make_shared<com::EventMap>();
        // The argument list is kept whole, since the tests look registrations up by argument
        // position.
        map->On(EVENT_KYN_REGISTER_CONTACT, kFirstComponentId, 99535, [this](win::UINT, std::vector<Variant>& args) {
            contacts_.push_back(args);
            return true;
        });
        // The first argument is the receiving window's handle as an integer; contact, value and
        // text go on unchanged. The handler calls the peer directly, so along a chain of links the
        // calls nest inside the one that started them.
        map->On(EVENT_KYN_RELAY_TO_PEER, kFirstComponentId, 99535, {com::VT_I4, com::VT_I4, com::VT_R4, com::VT_BSTR},
                [this](win::UINT, std::vector<Variant>& args) {
                    // Counted before the peer is looked up, so a relay to a window without a
                    // hosted control counts too, though it goes nowhere.
                    ++relays_;
                    com::HostedControl* peer = com::HostedControl::FromHandle(win::HWND::FromI4(args[0].ToI4()));
                    if (peer) CallMethod(peer->Dispatch(), DISPID_KYN_RELAY_VALUE, args[1], args[2], args[3]);
                    return true;
                });
        // Here the second argument is the number of the property to set on the peer, not a
        // contact. Such a transfer does not raise relays_, which lets a test tell the two routes
        // apart.
        map->On(EVENT_KYN_SET_PEER_FLOAT, kFirstComponentId, 99535, {com::VT_I4, com::VT_I4, com::VT_R4},
                [](win::UINT, std::vector<Variant>& args) {
                    com::HostedControl* peer = com::HostedControl::FromHandle(win::HWND::FromI4(args[0].ToI4()));
                    if (peer) PutProperty(peer->Dispatch(), args[1].ToI4(), args[2]);
                    return true;
                });
        // The id is that of the reporting control. As ids follow the order of placement, a
        // recorded entry can be traced to its control without comparing window handles.
        map->On(EVENT_KYN_SET_CONTACT_FLOAT, kFirstComponentId, 99535, {com::VT_I4, com::VT_I4, com::VT_R4},
                [this](win::UINT id, std::vector<Variant>& args) {
                    contactValues_.push_back({id, args[1].ToI4(), args[2].ToR4()});
                    return true;
                });
        map->On(EVENT_KYN_OPC_UA_WRITE, kFirstComponentId, 99535, [this](win::UINT, std::vector<Variant>& args) {
            writes_.push_back(args);
            return true;
        });
        com::BindEventMap(page_, map);
    }
    // The controls go first, while their parent page and its event map still exist. The real clock
    // comes back last, so whatever the controls do on their way out still runs on the manual one.
    void TearDown() override {
        hosted_.clear();
        win::DestroyWindow(page_);
        win::TimerClock::UseRealClock();
    }

    // The id follows from the number of controls already held: the first gets 34000, the second
    // 34001. The reference stays valid while more controls are placed, because the vector holds
    // pointers and only those move when it grows. It ends when hosted_ is cleared.
    com::HostedControl& Place(const std::wstring& progId) {
        const win::UINT id = kFirstComponentId + static_cast<win::UINT>(hosted_.size());
        hosted_.push_back(com::HostedControl::Create(registry_->CLSIDFromProgID(progId), page_, id, {}, true, *registry_));
        return *hosted_.back();
    }
    // Tells both ends, each with its own window and contact first and the peer's after them. A
    // single call would leave the other side unaware of the link.
    static void Link(com::HostedControl& from, int fromContact, com::HostedControl& to, int toContact) {
        CallMethod(from.Dispatch(), DISPID_KYN_LINK, from.Window().ToI4(), fromContact, to.Window().ToI4(), toContact);
        CallMethod(to.Dispatch(), DISPID_KYN_LINK, to.Window().ToI4(), toContact, from.Window().ToI4(), fromContact);
    }

    static com::ClassRegistry* registry_;
    static com::ModuleLoadReport report_;
    // Adds nothing to the default handling; the events that matter to the tests arrive through the
    // bound map instead.
    struct Handler : win::MessageHandler {
        win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
            return win::DefWindowProc(hwnd, msg, wParam, lParam);
        }
    } handler_;
    win::HWND page_;
    // Owns the controls. Its size also determines the next id, so clearing it makes numbering
    // start again at 34000.
    std::vector<std::unique_ptr<com::HostedControl>> hosted_;
    std::vector<std::vector<Variant>> contacts_;
    struct ContactValue {
        win::UINT id;
        std::int32_t contact;
        float value;
        // Lets a test compare the whole recorded sequence at once, including its order.
        bool operator==(const ContactValue&) const = default;
    };
    std::vector<ContactValue> contactValues_;
    int relays_ = 0;
    std::vector<std::vector<Variant>> writes_;
};

com::ClassRegistry* ComponentLibraryTest::registry_ = nullptr;
com::ModuleLoadReport ComponentLibraryTest::report_;

// Every listed id must resolve to a class that has a server and can be created with a live window.
// Exactly one module is expected to serve them all.
TEST_F(ComponentLibraryTest, TheScadaFolderServesEveryComponentOfTheIndex) {
    EXPECT_TRUE(report_.errors.empty()) << (report_.errors.empty() ? "" : std::string(report_.errors[0].begin(), report_.errors[0].end()));
    ASSERT_EQ(report_.loaded.size(), 1u);
    std::vector<std::wstring> progIds = IndexProgIds();
    ASSERT_GE(progIds.size(), 20u);
    progIds.push_back(L"KYN.ExternalContrCtrl.1");   // placed by the page command, not offered in the index
    for (const std::wstring& progId : progIds) {
        SCOPED_TRACE(std::string(progId.begin(), progId.end()));
        const com::Guid clsid = registry_->CLSIDFromProgID(progId);
        EXPECT_TRUE(registry_->InprocServer32(clsid).has_value());
        com::HostedControl& control = Place(progId);
        EXPECT_TRUE(win::IsWindow(control.Window()));
    }
}

// Five kinds of component stand for the rest. Each value is written and read back at once,
// including a negative position and a caption outside ASCII.
TEST_F(ComponentLibraryTest, EveryKindAnswersTheCommonProperties) {
    for (const wchar_t* progId : {L"KYN.GeneratorSinus.1", L"KYN.Filter.1", L"KYN.OPCInput.1", L"KYN.Script.1", L"KYN.GroupBoxCtrl.1"}) {
        SCOPED_TRACE(std::wstring(progId).size());
        const com::DispatchPtr object = Place(progId).Dispatch();
        EXPECT_GT(GetProperty(object, DISPID_KYN_WIDTH).ToI4(), 0);
        EXPECT_GT(GetProperty(object, DISPID_KYN_HEIGHT).ToI4(), 0);
        EXPECT_FALSE(GetProperty(object, DISPID_KYN_CAPTION).ToWString().empty());
        const struct {
            DISPID dispid;
            Variant value;
        } puts[] = {{DISPID_KYN_LEFT, Variant(15)},     {DISPID_KYN_TOP, Variant(-40)},
                    {DISPID_KYN_CAPTION, Variant(L"Насос 1")}, {DISPID_KYN_KEY, Variant(1234)},
                    {DISPID_KYN_TWIN, Variant(77)},     {DISPID_KYN_START_ORDER, Variant(5)},
                    {DISPID_KYN_START_PHASE, Variant(3)}, {DISPID_KYN_SAVED_LEFT, Variant(std::uint32_t{30})}};
        for (const auto& p : puts) {
            PutProperty(object, p.dispid, p.value);
            EXPECT_EQ(GetProperty(object, p.dispid), p.value) << p.dispid;
        }
        // The object must hand out itself, not a wrapper around it: the pointers are compared for
        // identity.
        EXPECT_EQ(GetProperty(object, DISPID_KYN_DISPATCH).ToDispatch(), object);
        EXPECT_TRUE(GetProperty(object, DISPID_KYN_VISIBLE_AT_RUNTIME).ToBool());
        // An unknown property number must raise an error rather than return an empty value.
        EXPECT_THROW(GetProperty(object, 9999), com::ComError);
    }
}

TEST_F(ComponentLibraryTest, TypeInformationListsTheSettings) {
    const com::DispatchPtr object = Place(L"KYN.OPCInput.1").Dispatch();
    const com::TypeInfo* types = object->GetTypeInfo();
    ASSERT_NE(types, nullptr);
    std::map<std::wstring, com::VarDesc> vars;
    // A null description marks the end of the list and ends the loop. The descriptions are copied
    // into the map, keyed by name.
    for (std::size_t i = 0; const com::VarDesc* var = types->GetVarDesc(i); ++i) vars[var->name] = *var;
    const struct {
        const wchar_t* name;
        DISPID dispid;
        com::VARTYPE type;
    } expected[] = {
        {L"StartOrder", 232, com::VT_I4}, {L"StartPhase", 252, com::VT_I4}, {L"Tag", 9, com::VT_BSTR},
        {L"Server", 10, com::VT_BSTR},    {L"Host", 12, com::VT_BSTR},      {L"AlwaysWrite", 16, com::VT_BOOL},
    };
    // Comparing the count as well as the entries catches an extra setting, which the loop below
    // would not notice.
    EXPECT_EQ(vars.size(), std::size(expected));
    for (const auto& e : expected) {
        ASSERT_TRUE(vars.count(e.name)) << std::wstring(e.name).size();
        EXPECT_EQ(vars[e.name].memid, e.dispid);
        EXPECT_EQ(vars[e.name].type, e.type);
        EXPECT_FALSE(vars[e.name].doc.empty());
    }
    bool linkListed = false;
    for (std::size_t i = 0; const com::FuncDesc* func = types->GetFuncDesc(i); ++i) {
        if (func->memid == DISPID_KYN_LINK) {
            // Four parameters match what the fixture's Link passes: own window, own contact, peer
            // window, peer contact.
            linkListed = func->invokeKind == com::InvokeKind::Method && func->paramTypes.size() == 4;
        }
    }
    EXPECT_TRUE(linkListed);
}

// A project file saves every listed property and puts it back: a listed property that is no
// setting would bring back a stale key or twin, or be refused on every load.
TEST_F(ComponentLibraryTest, EveryKindListsOnlySettingsThatTakeTheirOwnValueBack) {
    // The set is used in both directions: none of these numbers may appear in the type
    // information, yet each must still answer when read directly.
    const std::set<DISPID> unlisted{
        DISPID_KYN_WIDTH,       DISPID_KYN_HEIGHT,   DISPID_KYN_LEFT,        DISPID_KYN_TOP,
        DISPID_KYN_CAPTION,     DISPID_KYN_KEY,      DISPID_KYN_TWIN,        DISPID_KYN_VISIBLE_AT_RUNTIME,
        DISPID_KYN_HELP_STRING, DISPID_KYN_DISPATCH, DISPID_KYN_SAVED_WIDTH, DISPID_KYN_SAVED_HEIGHT,
        DISPID_KYN_SAVED_LEFT,  DISPID_KYN_SAVED_TOP,
    };
    std::vector<std::wstring> progIds = IndexProgIds();
    progIds.push_back(L"KYN.ExternalContrCtrl.1");
    for (const std::wstring& progId : progIds) {
        SCOPED_TRACE(std::string(progId.begin(), progId.end()));
        const com::DispatchPtr object = Place(progId).Dispatch();
        const com::TypeInfo* types = object->GetTypeInfo();
        ASSERT_NE(types, nullptr);
        for (const com::VarDesc& var : types->Vars()) {
            SCOPED_TRACE(var.memid);
            EXPECT_EQ(unlisted.count(var.memid), 0u);
            Variant value;
            // The read is asserted because the write below needs its result. Only the absence of
            // errors is required here; the value is not compared after being put back.
            ASSERT_NO_THROW(value = GetProperty(object, var.memid));
            EXPECT_NO_THROW(PutProperty(object, var.memid, value));
        }
        // Hidden, yet answered: the program calls them by number.
        for (const DISPID dispid : unlisted) EXPECT_NO_THROW(GetProperty(object, dispid)) << dispid;
    }
}

// The key is set before the refresh because each registration carries it as its first argument.
// The control's own window handle serves as the key here.
TEST_F(ComponentLibraryTest, ContactsAreRegisteredWithTheKeyAfterRefresh) {
    com::HostedControl& filter = Place(L"KYN.Filter.1");
    PutProperty(filter.Dispatch(), DISPID_KYN_KEY, filter.Window().ToI4());
    // With wParam 0 the control registers its contacts. The same message with wParam 1, sent
    // further down, must leave the count at two.
    win::SendMessage(filter.Window(), win::WM_KYN_REFRESH, 0, 1);
    ASSERT_EQ(contacts_.size(), 2u);
    for (const auto& args : contacts_) {
        ASSERT_EQ(args.size(), 11u);
        EXPECT_EQ(args[0].ToI4(), filter.Window().ToI4());
    }
    // Position 1 holds the contact number, 6 the side and 7 the signal direction. The filter's
    // input is contact 1 and its output contact 2, the numbers the linking tests rely on.
    EXPECT_EQ(contacts_[0][1].ToI4(), 1);
    EXPECT_EQ(contacts_[0][6].ToI4(), contact_side::LEFT);
    EXPECT_EQ(contacts_[0][7].ToI4(), 2);   // IN_SIGNAL
    EXPECT_EQ(contacts_[1][1].ToI4(), 2);
    EXPECT_EQ(contacts_[1][7].ToI4(), 1);   // OUT_SIGNAL
    // The refresh after a flash registers nothing again.
    win::SendMessage(filter.Window(), win::WM_KYN_REFRESH, 1, 1);
    EXPECT_EQ(contacts_.size(), 2u);
}

// Follows a value through two links. With scale 2 and alpha 1 the filter must show exactly twice
// the generator's output after each tick, with no lag from earlier values.
TEST_F(ComponentLibraryTest, AGeneratorsValueReachesTheLinkedComponent) {
    com::HostedControl& generator = Place(L"KYN.GeneratorSaw.1");
    com::HostedControl& formula = Place(L"KYN.FormulaChannel.1");
    com::HostedControl& filter = Place(L"KYN.Filter.1");
    PutProperty(generator.Dispatch(), kFirstOwnProperty + 1, Variant(0.7f));   // frequency
    PutProperty(formula.Dispatch(), kFirstOwnProperty + 1, Variant(2.0f));     // scale
    PutProperty(filter.Dispatch(), kFirstOwnProperty + 1, Variant(1.0f));      // alpha: follows at once
    Link(generator, 1, formula, 1);
    Link(formula, 2, filter, 1);

    win::SendMessage(generator.Window(), win::WM_KYN_RUN_STATE, 1, 1);
    // The generator keeps its output at the fourth number after kFirstOwnProperty, whereas the
    // formula and the filter show theirs at kFirstOwnProperty itself.
    const com::DISPID value = kFirstOwnProperty + 4;
    for (int tick = 0; tick < 3; ++tick) {
        win::TimerClock::Advance(100);
        const float produced = GetProperty(generator.Dispatch(), value).ToR4();
        EXPECT_FLOAT_EQ(GetProperty(filter.Dispatch(), kFirstOwnProperty).ToR4(), 2 * produced) << tick;
    }
    // Without this the loop could pass with nothing happening at all, since zero equals twice
    // zero.
    EXPECT_NE(GetProperty(filter.Dispatch(), kFirstOwnProperty).ToR4(), 0.0f);

    // Unlinked at both ends, the formula hears nothing more; stopped, the generator holds its value.
    win::SendMessage(formula.Window(), win::WM_KYN_UNLINK, generator.Window().value, 1);
    // As with Link, each end needs its own message, naming the other's window.
    win::SendMessage(generator.Window(), win::WM_KYN_UNLINK, formula.Window().value, 1);
    const float held = GetProperty(formula.Dispatch(), kFirstOwnProperty).ToR4();
    // The generator is still running during this step, so an unchanged formula shows that the link
    // is gone and not merely that time stood still.
    win::TimerClock::Advance(300);
    EXPECT_FLOAT_EQ(GetProperty(formula.Dispatch(), kFirstOwnProperty).ToR4(), held);
    win::SendMessage(generator.Window(), win::WM_KYN_RUN_STATE, 0, 0);
    const float last = GetProperty(generator.Dispatch(), value).ToR4();
    win::TimerClock::Advance(300);
    EXPECT_FLOAT_EQ(GetProperty(generator.Dispatch(), value).ToR4(), last);
}

// A sending connector hands its input to the connector linked to its output by setting that
// one's value through the view; every contact that takes a value reports it.
TEST_F(ComponentLibraryTest, ConnectorsHandValuesAcrossByPeerPropertyAndContactsReportThem) {
    com::HostedControl& sending = Place(L"KYN.ExternalConnect.1");
    com::HostedControl& receiving = Place(L"KYN.ExternalConnect.1");
    com::HostedControl& filter = Place(L"KYN.Filter.1");
    // Only the sender gets its direction changed; the receiver keeps the default and therefore
    // passes values on by relay.
    PutProperty(sending.Dispatch(), DISPID_KYN_CONNECT_DIRECTION, Variant(true));
    PutProperty(filter.Dispatch(), kFirstOwnProperty + 1, Variant(1.0f));
    Link(sending, 2, receiving, 1);
    Link(receiving, 2, filter, 1);
    // 0.25 enters the sender at contact 1, goes to the receiver as a property, which leaves
    // relays_ untouched, and from there to the filter as the single counted relay.
    CallMethod(sending.Dispatch(), DISPID_KYN_RELAY_VALUE, 1, 0.25f, std::wstring());
    EXPECT_FLOAT_EQ(GetProperty(receiving.Dispatch(), DISPID_KYN_CONNECT_VALUE).ToR4(), 0.25f);
    EXPECT_FLOAT_EQ(GetProperty(filter.Dispatch(), kFirstOwnProperty).ToR4(), 0.25f);
    EXPECT_EQ(relays_, 1) << "only the receiving side relays";
    const win::UINT first = kFirstComponentId;
    // The ids follow placement: 34000 is the sender, 34001 the receiver, 34002 the filter. The
    // sender reports its input, the receiver its output, and the filter its input and then its
    // output. With alpha 1 the filter's output equals its input, hence 0.25 throughout.
    EXPECT_EQ(contactValues_, (std::vector<ContactValue>{{first, 1, 0.25f}, {first + 1, 2, 0.25f},
                                                         {first + 2, 1, 0.25f}, {first + 2, 2, 0.25f}}));
}

// Links join the design instances; the operate instance of a linked component shows what its
// design twin was handed, and paints it.
TEST_F(ComponentLibraryTest, TheOperateTwinShowsTheValueItsDesignInstanceWasHanded) {
    com::HostedControl& generator = Place(L"KYN.GeneratorSaw.1");
    com::HostedControl& design = Place(L"KYN.Filter.1");
    com::HostedControl& operate = Place(L"KYN.Filter.1");
    // A third filter with neither link nor twin. It must stay at zero, which shows that the value
    // reached the operate instance through the twin property and not because both are of one kind.
    com::HostedControl& stranger = Place(L"KYN.Filter.1");
    PutProperty(design.Dispatch(), DISPID_KYN_TWIN, Variant(operate.Window().ToI4()));
    PutProperty(operate.Dispatch(), DISPID_KYN_TWIN, Variant(design.Window().ToI4()));
    PutProperty(generator.Dispatch(), kFirstOwnProperty + 1, Variant(0.7f));
    // Only the design instance is linked, so the operate instance can get the value in no other
    // way than through its twin.
    Link(generator, 1, design, 1);

    win::SendMessage(generator.Window(), win::WM_KYN_RUN_STATE, 1, 1);
    win::TimerClock::Advance(200);
    const float handed = GetProperty(design.Dispatch(), kFirstOwnProperty).ToR4();
    EXPECT_NE(handed, 0.0f);
    EXPECT_FLOAT_EQ(GetProperty(operate.Dispatch(), kFirstOwnProperty).ToR4(), handed);
    EXPECT_FLOAT_EQ(GetProperty(stranger.Dispatch(), kFirstOwnProperty).ToR4(), 0.0f);
    win::SendMessage(generator.Window(), win::WM_KYN_RUN_STATE, 0, 0);
}

// Each connector feeds the other. As the page relays by direct calls, a value circling without end
// would exhaust the stack, so returning from the call is itself the main check.
TEST_F(ComponentLibraryTest, ALoopOfLinksDoesNotRunForever) {
    com::HostedControl& a = Place(L"KYN.KynConnLink.1");
    com::HostedControl& b = Place(L"KYN.KynConnLink.1");
    Link(a, 2, b, 1);
    Link(b, 2, a, 1);
    CallMethod(a.Dispatch(), DISPID_KYN_RELAY_VALUE, 1, 4.5f, L"");
    EXPECT_FLOAT_EQ(GetProperty(b.Dispatch(), kFirstOwnProperty).ToR4(), 4.5f);
}

// Layers of formula channels, each output feeding three inputs of the next layer: a value handed
// in at the front crosses every link once and every layer shows the same result.
TEST_F(ComponentLibraryTest, AValueCrossesEachLinkOfAMeshOnce) {
    // These sizes give 110 links: 5 from the source, and 15 across each of the 7 gaps between
    // layers. The number of distinct paths to the last layer is far larger, 5 times 3 to the 7th,
    // or 10935, so passing a value along every path would be plain from the relay count.
    constexpr int kLayers = 8;
    constexpr int kWidth = 5;
    constexpr int kFanOut = 3;
    com::HostedControl& source = Place(L"KYN.KynConnLink.1");
    std::vector<std::vector<com::HostedControl*>> layers(kLayers);
    for (auto& layer : layers) {
        for (int j = 0; j < kWidth; ++j) {
            com::HostedControl& formula = Place(L"KYN.FormulaChannel.1");
            PutProperty(formula.Dispatch(), kFirstOwnProperty + 1, Variant(2.0f));   // scale
            PutProperty(formula.Dispatch(), kFirstOwnProperty + 2, Variant(1.0f));   // offset
            layer.push_back(&formula);
        }
    }
    int links = 0;
    for (com::HostedControl* first : layers[0]) {
        Link(source, 2, *first, 1);
        ++links;
    }
    for (int k = 0; k + 1 < kLayers; ++k) {
        for (int j = 0; j < kWidth; ++j) {
            for (int f = 0; f < kFanOut; ++f) {
                // The remainder wraps the targets round the layer: the channel at position 4 feeds
                // 4, 0 and 1. The fan-out must not exceed the width, or one pair would be linked
                // twice and the link count would no longer describe distinct links.
                Link(*layers[k][j], 2, *layers[k + 1][(j + f) % kWidth], 1);
                ++links;
            }
        }
    }

    CallMethod(source.Dispatch(), DISPID_KYN_RELAY_VALUE, 1, 0.5f, L"");
    // Each link must carry the value exactly once, so the two counts agree.
    EXPECT_EQ(relays_, links);
    float expected = 0.5f;
    for (int k = 0; k < kLayers; ++k) {
        // Each layer doubles its input and adds one: 0.5 becomes 2, then 5, then 11, up to 383 in
        // the eighth layer. A float holds all of these exactly.
        expected = 2 * expected + 1;
        for (com::HostedControl* formula : layers[k])
            EXPECT_FLOAT_EQ(GetProperty(formula->Dispatch(), kFirstOwnProperty).ToR4(), expected) << k;
    }
}

// Links join both twins of a component to both twins of its peer; still each produced value
// reaches the filter once, and both of its twins show the result.
TEST_F(ComponentLibraryTest, TwinsHandOnOneSignal) {
    // Each twin is given the other's window, so both must exist before either property is set. The
    // operate instance comes first in the returned pair.
    auto placeTwins = [this](const wchar_t* progId) {
        com::HostedControl& operate = Place(progId);
        com::HostedControl& design = Place(progId);
        PutProperty(design.Dispatch(), DISPID_KYN_TWIN, Variant(operate.Window().ToI4()));
        PutProperty(operate.Dispatch(), DISPID_KYN_TWIN, Variant(design.Window().ToI4()));
        return std::pair<com::HostedControl*, com::HostedControl*>{&operate, &design};
    };
    const auto [generator, generatorTwin] = placeTwins(L"KYN.GeneratorSaw.1");
    const auto [filter, filterTwin] = placeTwins(L"KYN.Filter.1");
    // Makes four links, one for every combination of a generator twin and a filter twin.
    for (com::HostedControl* own : {generator, generatorTwin})
        for (com::HostedControl* peer : {filter, filterTwin}) Link(*own, 1, *peer, 1);
    for (com::HostedControl* g : {generator, generatorTwin}) {
        // Both generators get the same frequency and are both started, so a duplicate signal would
        // have every chance to show.
        PutProperty(g->Dispatch(), kFirstOwnProperty + 1, Variant(0.7f));
        win::SendMessage(g->Window(), win::WM_KYN_RUN_STATE, 1, 1);
    }

    win::TimerClock::Advance(100);
    const float produced = GetProperty(generator->Dispatch(), kFirstOwnProperty + 4).ToR4();
    ASSERT_NE(produced, 0.0f);
    // Alpha is left at its default here, and one delivery takes the filter from zero to half the
    // produced value. A second delivery in the same tick would move it again and give another
    // figure.
    EXPECT_FLOAT_EQ(GetProperty(filter->Dispatch(), kFirstOwnProperty).ToR4(), 0.5f * produced);
    EXPECT_FLOAT_EQ(GetProperty(filterTwin->Dispatch(), kFirstOwnProperty).ToR4(), 0.5f * produced);
    // One tick may cause only two relays, although four links were made.
    EXPECT_EQ(relays_, 2);
    for (com::HostedControl* g : {generator, generatorTwin}) win::SendMessage(g->Window(), win::WM_KYN_RUN_STATE, 0, 0);
}

TEST_F(ComponentLibraryTest, OpcComponentsTakeTheirDeliveredValues) {
    const struct {
        const wchar_t* progId;
        DISPID delivery;
    } cases[] = {{L"KYN.OPCInput.1", DISPID_KYN_OPC_VALUE}, {L"KYN.OpcUaNode.1", DISPID_KYN_DATA}};
    for (const auto& c : cases) {
        const com::DispatchPtr object = Place(c.progId).Dispatch();
        Variant value(12.25);
        // The number is passed by reference, so value has to outlive the call. The text further
        // down is passed directly, and all that is asked of it is that it raises no error.
        CallMethod(object, c.delivery, Variant::ByRef(&value), std::uint8_t{192});
        EXPECT_FLOAT_EQ(GetProperty(object, kFirstOwnProperty).ToR4(), 12.25f);
        Variant text(L"нет связи");
        EXPECT_NO_THROW(CallMethod(object, c.delivery, text, std::uint8_t{0}));
    }
}

// The Barker generator picks a chip by the count of cycles, whatever the frequency's sign or size.
TEST_F(ComponentLibraryTest, BarkerGeneratorTakesAnyFrequency) {
    com::HostedControl& generator = Place(L"KYN.GeneratorBarker.1");
    const com::DISPID frequency = kFirstOwnProperty + 1;
    const com::DISPID value = kFirstOwnProperty + 4;
    // The generator is started first, so each frequency is set while it runs and must take effect
    // at the next tick.
    win::SendMessage(generator.Window(), win::WM_KYN_RUN_STATE, 1, 1);
    // A cycle count from 1e30 or from infinity does not fit an integer, and converting it
    // unchecked would be undefined in C++.
    for (const float f : {-3.3f, -1e30f, 1e30f, std::numeric_limits<float>::infinity()}) {
        PutProperty(generator.Dispatch(), frequency, Variant(f));
        win::TimerClock::Advance(100);
        const float v = GetProperty(generator.Dispatch(), value).ToR4();
        // A chip is either 1 or -1. Zero is accepted for an infinite frequency only.
        EXPECT_TRUE(v == 1.0f || v == -1.0f || (v == 0.0f && std::isinf(f))) << f << " gave " << v;
    }
    win::SendMessage(generator.Window(), win::WM_KYN_RUN_STATE, 0, 0);
}

// A component not visible at run time leaves the operate view while the project runs.
TEST_F(ComponentLibraryTest, VisibleAtRunTimeFalseHidesTheComponentWhileRunning) {
    com::HostedControl& shown = Place(L"KYN.Filter.1");
    com::HostedControl& hidden = Place(L"KYN.Filter.1");
    PutProperty(hidden.Dispatch(), DISPID_KYN_VISIBLE_AT_RUNTIME, Variant(false));
    // Reads the control's own style bit, which does not depend on whether the page around it is
    // shown.
    auto visible = [](const com::HostedControl& c) {
        return (win::GetWindowLongPtr(c.Window(), win::GWL_STYLE) & win::WS_VISIBLE) != 0;
    };
    // The property alone hides nothing. The control disappears when the run state is switched on
    // and returns when it is switched off.
    EXPECT_TRUE(visible(hidden));
    for (com::HostedControl* c : {&shown, &hidden}) win::SendMessage(c->Window(), win::WM_KYN_RUN_STATE, 1, 1);
    EXPECT_TRUE(visible(shown));
    EXPECT_FALSE(visible(hidden));
    for (com::HostedControl* c : {&shown, &hidden}) win::SendMessage(c->Window(), win::WM_KYN_RUN_STATE, 0, 0);
    EXPECT_TRUE(visible(hidden));
}

// What a registrar holds ends with its window, also when it was registered with itself.
TEST_F(ComponentLibraryTest, RegistrationsEndWithTheRegistrarsWindow) {
    // Reports its own destruction through a flag that belongs to the test, so the flag must
    // outlive the object.
    struct Probe : com::DispatchObject {
        explicit Probe(bool& gone) : gone(gone) {}
        ~Probe() override { gone = true; }
        Variant Invoke(com::DISPID, com::InvokeKind, std::vector<Variant>&) override { return {}; }
        bool& gone;
    };
    for (const wchar_t* progId : {L"KYN.Script.1", L"KYN.Assistant.1"}) {
        bool probeGone = false;
        com::HostedControl& registrar = Place(progId);
        const com::DispatchPtr self = registrar.Dispatch();
        // The registrar now holds a reference to itself. Counting references alone could never
        // release such a ring; the registrations have to be dropped when the window ends.
        CallMethod(self, DISPID_KYN_SCRIPT_REGISTER, registrar.Window().ToI4(), L"Сам", self);
        // The pointer passed is a temporary, so after the call the registrar alone keeps the probe
        // alive.
        CallMethod(self, DISPID_KYN_SCRIPT_REGISTER, 1, L"Зонд", com::DispatchPtr(com::MakeDispatch<Probe>(probeGone)));
        // Destroys the window while self still refers to the object. The probe must therefore go
        // because the window ended, not because the registrar object was deleted. The registrar
        // reference is dead from here on.
        hosted_.clear();
        EXPECT_TRUE(probeGone) << "still held by " << com::WideToUtf8(progId);
    }
}

TEST_F(ComponentLibraryTest, OpcUaNodeWritesWhatIsTypedWhileTheProjectRuns) {
    com::HostedControl& node = Place(L"KYN.OpcUaNode.1");
    PutProperty(node.Dispatch(), DISPID_KYN_UA_HOST, Variant(L"plc"));
    PutProperty(node.Dispatch(), DISPID_KYN_UA_PORT, Variant(4841));
    PutProperty(node.Dispatch(), DISPID_KYN_UA_NODE, Variant(L"Line.Setpoint"));
    // Sends one character message per character, as typing does. Return commits the entry and
    // backspace removes the last character.
    auto type = [&](const std::wstring& text) {
        for (const wchar_t c : text) win::SendMessage(node.Window(), win::WM_CHAR, c, 0);
    };
    type(L"5\r");
    EXPECT_TRUE(writes_.empty());   // not running

    win::SendMessage(node.Window(), win::WM_KYN_RUN_STATE, 1, 1);
    // Backspace takes off the last 5 and leaves 42.5, which a double holds exactly, so the
    // comparison below needs no tolerance.
    type(L"42.55\b\r");
    ASSERT_EQ(writes_.size(), 1u);
    // A write carries the value first, then a byte, the host, the port and the node name, the last
    // three as set on the properties above.
    const std::vector<Variant> expected{Variant(42.5), Variant(std::uint8_t{192}), Variant(L"plc"), Variant(4841),
                                        Variant(L"Line.Setpoint")};
    EXPECT_EQ(writes_[0], expected);
    // After Escape there is nothing left for Return to send, so the count stays at one.
    type(L"7\x1B\r");   // Escape drops it
    EXPECT_EQ(writes_.size(), 1u);

    Variant text(L"авария");
    // A delivered text changes how later entries are sent: 12 now goes out as a string, where the
    // earlier 42.55 went out as a number.
    CallMethod(node.Dispatch(), DISPID_KYN_DATA, Variant::ByRef(&text), std::uint8_t{192});
    type(L"12\r");   // a text node takes text
    ASSERT_EQ(writes_.size(), 2u);
    EXPECT_EQ(writes_[1][0], Variant(L"12"));
    win::SendMessage(node.Window(), win::WM_KYN_RUN_STATE, 0, 0);
}

TEST_F(ComponentLibraryTest, ScriptKeepsTheRegisteredComponentsUntilReset) {
    const com::DispatchPtr script = Place(L"KYN.Script.1").Dispatch();
    const com::DispatchPtr peer = Place(L"KYN.Filter.1").Dispatch();
    const com::DISPID count = kFirstOwnProperty + 1;
    // Registering without an object empties the list. It comes first so that the count below
    // starts from nothing.
    CallMethod(script, DISPID_KYN_SCRIPT_REGISTER, 0, L"", com::DispatchPtr());
    CallMethod(script, DISPID_KYN_SCRIPT_REGISTER, 5, L"Фильтр", peer);
    CallMethod(script, DISPID_KYN_SCRIPT_REGISTER, 6, L"Ещё", peer);
    // The same component registered under two keys counts twice; entries are not merged by object.
    EXPECT_EQ(GetProperty(script, count).ToI4(), 2);
    CallMethod(script, DISPID_KYN_SCRIPT_REGISTER, 0, L"", com::DispatchPtr());
    EXPECT_EQ(GetProperty(script, count).ToI4(), 0);
}

}  // namespace
}  // namespace components
