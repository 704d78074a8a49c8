/*
 * Checks the order in which a run start, a run stop, a project load and a z-order pass reach the
 * components. The first part sorts plain lists with made-up window handles. The second places
 * fakes, sets their start orders, phases, captions or sort indexes, clears the journal so that
 * setup traffic does not count, and then drives one sequencer. Calls and messages land in the same
 * journal, and Trace merges them into one readable sequence. A stop sends run states only to
 * components told by an earlier start on the same sequencer.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "ModelFixture.h"
#include "model/ComponentDispids.h"
#include "model/RunSequencing.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Messages.h"

namespace model_test {
namespace {

using namespace dispid;

// ---- The start-order sort ----

struct SortCase {
    std::vector<int> orders;
    // Equal orders make the sorted numbers alone ambiguous, so the expectation names which entry
    // ends up where: {3, 2, 1, 0} means the last input comes first.
    std::vector<int> expected;   // input positions in sorted order
};

void PrintTo(const SortCase& test, std::ostream* out) { *out << ::testing::PrintToString(test.orders); }

class SortStartListTest : public ::testing::TestWithParam<SortCase> {};

// Window handle and caption are both derived from the input position, so each can be recomputed
// from m_nIndex after the sort. Entry 1 must still carry window 101 and caption "1" wherever it
// lands.
TEST_P(SortStartListTest, SortsAscendingWithItsOwnTieOrder) {
    StartList list;
    for (std::size_t i = 0; i < GetParam().orders.size(); ++i)
        list.push_back({win::HWND(100 + static_cast<std::uint32_t>(i)), GetParam().orders[i], static_cast<int>(i),
                        std::to_wstring(i)});
    SortStartList(list);
    std::vector<int> positions;
    for (const StartListEntry& entry : list) {
        positions.push_back(entry.m_nIndex);
        // Whole entries move, not only their orders.
        EXPECT_EQ(entry.m_hWnd.value, 100u + static_cast<std::uint32_t>(entry.m_nIndex));
        EXPECT_EQ(entry.m_strCaption, std::to_wstring(entry.m_nIndex));
    }
    EXPECT_EQ(positions, GetParam().expected);
}

// These cases pin the exact tie order, so a stable sort would not pass: for {30, 20, 20, 10} it
// gives {3, 1, 2, 0}, while {3, 2, 1, 0} is expected. Other inputs, such as {1, 1, 0}, do keep
// their ties in table order.
INSTANTIATE_TEST_SUITE_P(
    Orders, SortStartListTest,
    ::testing::Values(SortCase{{30, 20, 20, 10}, {3, 2, 1, 0}},          // ties do not keep table order
                      SortCase{{20, 20, 20, 20}, {0, 1, 2, 3}},          // all equal keep it
                      SortCase{{}, {}}, SortCase{{5}, {0}}, SortCase{{2, 1}, {1, 0}},
                      SortCase{{1, 1, 0}, {2, 0, 1}},
                      // Stepping back by one, not by the gap, puts A before B here.
                      SortCase{{2, 2, 3, 2, 0}, {4, 0, 1, 3, 2}},
                      SortCase{{20, 10, 20, 10, 20, 10}, {3, 1, 5, 0, 4, 2}}));

// ---- The run sequencing against recording fakes ----

// A dispatch object that says when its last reference is gone, when asked to.
class TrackedObject : public com::DispatchObject {
public:
    // The flag is written from the destructor, so it must outlive the last reference to the
    // object. Null means nobody is told.
    explicit TrackedObject(bool* deleted = nullptr) : deleted_(deleted) {}
    ~TrackedObject() override {
        if (deleted_) *deleted_ = true;
    }
    com::Variant Invoke(com::DISPID, com::InvokeKind, std::vector<com::Variant>&) override { return {}; }

private:
    bool* deleted_;
};

class RunSequencingTest : public ModelTest {
protected:
    // One instance with a name for the trace; design instances unless told.
    int Add(const std::string& name, const std::wstring& progId = kFakeProgId, bool design = true) {
        const int index = Place(design, progId);
        // The journal identifies a receiver only by its window, so the name is stored under the
        // handle while the window exists. It stays readable after the window is destroyed.
        names_[WindowOf(index)] = name;
        return index;
    }
    // Dereferences without a check: the index must belong to a component whose fake still has its
    // window.
    FakeControl& Fake(int index) const { return *FakeOf(WindowOf(index)); }
    void SetOrder(int index, int order) { Fake(index).properties[DISPID_KYN_START_ORDER] = order; }
    void SetPhase(int index, int phase) { Fake(index).properties[DISPID_KYN_START_PHASE] = phase; }
    void SetNamed(int index, const std::wstring& caption) {
        Fake(index).properties[DISPID_KYN_CAPTION] = caption;
        // A component needs both a caption and an object to be registered with an assistant, so
        // the two are set together. The stored property holds a reference to the object.
        Fake(index).properties[DISPID_KYN_DISPATCH] = com::DispatchPtr(new TrackedObject());
    }
    // Replaces the whole journal, so sequence numbers restart at 0 as well. The window names are
    // kept.
    static void ClearJournal() { TheJournal() = Journal(); }

    // What the components were told, in order: "B run 1,1", "I init", "B call 250".
    std::vector<std::string> Trace() const {
        // Calls and messages sit in separate lists but draw their sequence numbers from one
        // counter, which lets them be merged. Property reads and writes are left out, so the
        // sequencer may query orders, phases or captions without changing the expected trace.
        std::vector<std::pair<int, std::string>> events;
        const Journal& journal = TheJournal();
        for (const Call& call : journal.calls)
            if (call.kind == com::InvokeKind::Method)
                events.emplace_back(call.sequence, NameOf(call.window) + " call " + std::to_string(call.dispid));
        for (const Message& message : journal.messages) {
            if (message.msg == win::WM_KYN_RUN_STATE)
                events.emplace_back(message.sequence, NameOf(message.window) + " run " + std::to_string(message.wParam) +
                                                          "," + std::to_string(message.lParam));
            if (message.msg == win::WM_KYN_INITIALIZE) events.emplace_back(message.sequence, NameOf(message.window) + " init");
        }
        // Pairs compare by their first member, so this restores the order in which things
        // happened.
        std::sort(events.begin(), events.end());
        std::vector<std::string> trace;
        for (auto& event : events) trace.push_back(std::move(event.second));
        return trace;
    }

    std::string NameOf(win::HWND window) const {
        const auto it = names_.find(window);
        // An instance placed without Add, as PlaceBoth does, shows up as "?" instead of failing
        // the lookup.
        return it == names_.end() ? "?" : it->second;
    }

    // One sequencer serves the whole test, because a stop depends on what the preceding start
    // remembered.
    CRunSequencer sequencer;

private:
    std::map<win::HWND, std::string> names_;
};

// Table order is A, B, C, but orders 30, 10 and 20 make the run states go out as B, C, A. Phases
// 1, 3 and 2 give the phase calls the same sequence, highest phase first. On a stop the scripts
// are told before the ordinary components, while the order inside each group stays as it was at
// the start, and the phase calls still come last.
TEST_F(RunSequencingTest, StartTellsOrdinaryComponentsInOrderThenPhasesThenScriptsAndStopReverses) {
    const int a = Add("A");
    const int s1 = Add("S1", kScriptProgId);
    const int b = Add("B");
    const int init = Add("I", kInitializationProgId);
    const int c = Add("C");
    const int s2 = Add("S2", kScriptProgId);
    SetOrder(a, 30), SetOrder(b, 10), SetOrder(c, 20), SetOrder(init, 1);
    SetOrder(s1, 9), SetOrder(s2, 1);   // the script list keeps table order
    SetPhase(a, 1), SetPhase(b, 3), SetPhase(c, 2);
    ClearJournal();

    sequencer.StartStopComponents(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"B run 1,1", "C run 1,1", "A run 1,1", "B call 250", "C call 250",
                                                 "A call 250", "S1 run 1,1", "S2 run 1,1"}));
    for (int index : {a, b, c, s1, s2}) EXPECT_TRUE(win::IsWindowEnabled(WindowOf(index)));
    EXPECT_FALSE(win::IsWindowEnabled(WindowOf(init))) << "initialisation components are told apart";
    // The order read from the control is also kept on the record, where a later start finds it if
    // the control does not answer.
    EXPECT_EQ(model().m_Components[b].m_nStartOrder, 10);

    ClearJournal();
    sequencer.StartStopComponents(0);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"S1 run 0,0", "S2 run 0,0", "B run 0,0", "C run 0,0", "A run 0,0",
                                                 "B call 250", "C call 250", "A call 250"}));
    for (int index : {a, b, c, s1, s2}) EXPECT_FALSE(win::IsWindowEnabled(WindowOf(index)));
}

// The list of a start is not rebuilt at the stop. B is gone through its record and S through its
// window alone, and both are skipped; Later is alive but was never started, so it hears nothing
// either. No phase is set here, hence no phase calls.
TEST_F(RunSequencingTest, StopTellsTheComponentsOfTheLastStartThatStillLive) {
    const int a = Add("A");
    const int b = Add("B");
    const int s = Add("S", kScriptProgId);
    sequencer.StartStopComponents(1);
    CCommon::DestroyComponent(model().m_Components[b]);
    model().m_Components[s].m_pControl->DestroyWindow();
    Add("Later");
    ClearJournal();

    sequencer.StartStopComponents(0);
    EXPECT_EQ(Trace(), std::vector<std::string>{"A run 0,0"});
    EXPECT_FALSE(win::IsWindowEnabled(WindowOf(a)));
}

// Without a start there is nobody to send a run state to, but the phase pass looks at the
// components present now and still reaches A.
TEST_F(RunSequencingTest, StopWithoutAStartOnlyRunsThePhases) {
    const int a = Add("A");
    SetPhase(a, 2);
    ClearJournal();
    sequencer.StartStopComponents(0);
    EXPECT_EQ(Trace(), std::vector<std::string>{"A call 250"});
}

struct OrderCase {
    const char* what;
    int previous;
    // Empty leaves the property unset, so the fake gives no start order at all.
    std::optional<int> readable;
    int expected;
};

// The reference order 15 lies between the remembered 5 and the default 20, so the trace shows
// which value the sort really used: 5 puts X before R, while 20 and 30 put it after.
TEST_F(RunSequencingTest, AnUnreadableStartOrderKeepsThePreviousOne) {
    const OrderCase cases[] = {
        {"never read", kDefaultStartOrder, std::nullopt, 20},
        {"read before", 5, std::nullopt, 5},
        {"readable", 5, 30, 30},
    };
    for (const OrderCase& test : cases) {
        SCOPED_TRACE(test.what);
        // The trace of each case must hold one R and one X only, so the setup is repeated to drop
        // the components of the case before. The sequencer carries over, and each start has to
        // build its list anew.
        SetUp();
        const int reference = Add("R");
        SetOrder(reference, 15);
        const int x = Add("X");
        model().m_Components[x].m_nStartOrder = test.previous;
        if (test.readable) SetOrder(x, *test.readable);
        ClearJournal();

        sequencer.StartStopComponents(1);
        EXPECT_EQ(model().m_Components[x].m_nStartOrder, test.expected);
        const std::vector<std::string> expected = test.expected < 15
                                                      ? std::vector<std::string>{"X run 1,1", "R run 1,1"}
                                                      : std::vector<std::string>{"R run 1,1", "X run 1,1"};
        EXPECT_EQ(Trace(), expected);
    }
}

TEST_F(RunSequencingTest, APhaseCallsTheDesignInstancesOfThatPhaseAndGoesOnPastAFailure) {
    PlaceBoth();   // 0 operate, 1 design
    const int failing = Add("X");
    const int next = Add("Y");
    const int other = Add("Z");
    // The operate instance gets phase 2 as well, so its missing call can only come from being an
    // operate instance. Z differs in nothing but its phase.
    for (int index : {0, 1, failing, next}) SetPhase(index, 2);
    SetPhase(other, 1);
    // A refused call is still recorded before it throws, so the failing component counts among the
    // three calls below.
    Fake(failing).refused.insert(DISPID_KYN_START_PHASE_CALL);
    ClearJournal();

    sequencer.InvokeByKeyProperty(2);
    const std::vector<Call> calls = TheJournal().CallsOf(DISPID_KYN_START_PHASE_CALL);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].window, WindowOf(1)) << "the operate twin is never called";
    EXPECT_EQ(calls[0].args, std::vector<com::Variant>{com::Variant(std::int32_t{0})});
    EXPECT_EQ(calls[1].window, WindowOf(failing));
    EXPECT_EQ(calls[2].window, WindowOf(next));
}

// Posted messages wait in the queue: the trace is empty until the messages are pumped. Pumping
// between the two posts delivers them one at a time, and A, an ordinary component, gets neither.
TEST_F(RunSequencingTest, InitialisationComponentsGetThePostedRunState) {
    Add("A");
    Add("I", kInitializationProgId);
    ClearJournal();
    sequencer.PostInitializationRunState(1);
    EXPECT_TRUE(Trace().empty());
    win::PumpMessages();
    sequencer.PostInitializationRunState(0);
    win::PumpMessages();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"I run 1,1", "I run 0,0"}));
}

// Each initialisation component goes through its full cycle (init, run 1, run 0) before the next
// one begins, and the subscribers follow after all of them. Nothing is pumped here, so these
// messages have to be delivered directly.
TEST_F(RunSequencingTest, AfterALoadInitialisationsArePulsedThenSubscribersGetTheChannels) {
    const int subscriber = Add("A");
    Add("I1", kInitializationProgId);
    const int gone = Add("G");
    Add("I2", kInitializationProgId);
    model().m_ChannelSubscribers.push_back({WindowOf(subscriber), 0});
    model().m_ChannelSubscribers.push_back({WindowOf(gone), 0});
    // The subscriber entry outlives its window, so the pass has to skip handles that no longer
    // lead to a control.
    model().m_Components[gone].m_pControl->DestroyWindow();
    ClearJournal();

    sequencer.AfterProjectLoaded();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"I1 init", "I1 run 1,1", "I1 run 0,0", "I2 init", "I2 run 1,1",
                                                 "I2 run 0,0", "A call 241", "A call 242"}));
}

TEST_F(RunSequencingTest, AnAssistantIsResetEvenWithNoNamedComponent) {
    const int assistant = Add("AS", kAssistantProgId);
    Add("A");
    ClearJournal();
    sequencer.WireAssistants();
    const std::vector<Call> calls = TheJournal().CallsOf(DISPID_KYN_SCRIPT_REGISTER);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, WindowOf(assistant));
    // Window 0, an empty caption and a null object together form the reset that precedes any
    // registration.
    EXPECT_EQ(calls[0].args, (std::vector<com::Variant>{com::Variant(std::int32_t{0}), com::Variant(L""),
                                                        com::Variant(com::DispatchPtr())}));
}

TEST_F(RunSequencingTest, AssistantsGetEachNamedComponentOnceAndTheObjectIsReleased) {
    const int assistant = Add("AS", kAssistantProgId);
    PlaceBoth();   // the pump: operate and design instance
    // Relies on PlaceBoth appending the operate instance first and the design instance right after
    // it.
    const int pumpOperate = assistant + 1, pumpDesign = assistant + 2;
    // The twin link is what makes the pump one component: with it set, only the operate window is
    // registered. The valve has no twin, so its design instance is registered itself.
    model().m_Components[pumpDesign].m_pTwinControl = model().m_Components[pumpOperate].m_pControl;
    SetNamed(pumpOperate, L"Pump");
    SetNamed(pumpDesign, L"Pump");
    const int valve = Add("Valve");   // design only
    SetNamed(valve, L"Valve");
    struct Skipped {
        const wchar_t* progId;
        const wchar_t* caption;
    };
    // All four have an object, so only the caption or the class can be what keeps them out.
    for (const Skipped& skipped : {Skipped{kFakeProgId, L"-.-"}, Skipped{kFakeProgId, L""},
                                   Skipped{kConnectionLinkProgId, L"Link"}, Skipped{kBlockProgId, L"Block"}})
        SetNamed(Add("skipped", skipped.progId), skipped.caption);
    const int noObject = Add("N");
    Fake(noObject).properties[DISPID_KYN_CAPTION] = L"No object";
    const int refusing = Add("R");
    SetNamed(refusing, L"Refusing");
    // Reading this object throws. Last is placed after it and must still be registered, which
    // shows that the pass goes on.
    Fake(refusing).refused.insert(DISPID_KYN_DISPATCH);
    const int last = Add("Last", kFakeProgId, false);
    bool lastObjectDeleted = false;
    Fake(last).properties[DISPID_KYN_CAPTION] = L"Last";
    Fake(last).properties[DISPID_KYN_DISPATCH] = com::DispatchPtr(new TrackedObject(&lastObjectDeleted));
    ClearJournal();

    sequencer.WireAssistants();
    std::vector<std::pair<win::HWND, std::wstring>> registered;
    for (const Call& call : TheJournal().CallsOf(DISPID_KYN_SCRIPT_REGISTER)) {
        EXPECT_EQ(call.window, WindowOf(assistant));
        registered.emplace_back(win::HWND::FromI4(call.args.at(0).ToI4()), call.args.at(1).ToWString());
    }
    EXPECT_EQ(registered, (std::vector<std::pair<win::HWND, std::wstring>>{{win::kNoWindow, L""},
                                                                           {WindowOf(pumpOperate), L"Pump"},
                                                                           {WindowOf(valve), L"Valve"},
                                                                           {WindowOf(last), L"Last"}}));
    // The journal's recorded arguments hold a reference to the object, and the fake's property
    // holds another. Both must go before the flag can tell whether the wiring kept one of its own.
    ClearJournal();
    Fake(last).properties.erase(DISPID_KYN_DISPATCH);
    EXPECT_TRUE(lastObjectDeleted) << "the wiring keeps no reference";
}

// The callback notes the script before throwing, so S1 appears in the list although its
// registration fails, and S2 still follows. G has lost its window and A is no script. The view
// passed along is the one the instance was placed on.
TEST_F(RunSequencingTest, ScriptsAreRegisteredThroughTheirHostViewAndAFailureEndsOnlyThatOne) {
    const int first = Add("S1", kScriptProgId);
    Add("A");
    const int gone = Add("G", kScriptProgId);
    model().m_Components[gone].m_pControl->DestroyWindow();
    const int second = Add("S2", kScriptProgId, false);
    std::vector<std::pair<HostView*, int>> registered;
    sequencer.StartScripts([&](HostView& view, int index) {
        registered.emplace_back(&view, index);
        if (index == first) throw com::ComError(com::E_FAIL, L"refused");
    });
    EXPECT_EQ(registered, (std::vector<std::pair<HostView*, int>>{{&designView, first}, {&operateView, second}}));
}

// The live components sort as bottom -1, design 0, middle 3, top 5 and are renumbered 0 to 3. Had
// the design instance's own 7 counted, it would have come out as 3 instead of 1. The component
// without a window is left out and keeps its 9.
TEST_F(RunSequencingTest, TheZOrderPassStacksBySortIndexAndRenumbers) {
    const int top = Add("O0", kFakeProgId, false);
    const int bottom = Add("O1", kFakeProgId, false);
    const int middle = Add("O2", kFakeProgId, false);
    const int design = Add("D");
    const int gone = Add("O3", kFakeProgId, false);
    const std::pair<int, int> sortIndexes[] = {{top, 5}, {bottom, -1}, {middle, 3}, {design, 7}, {gone, 9}};
    for (const auto& [index, sortIndex] : sortIndexes) model().m_Components[index].m_nSortIndex = sortIndex;
    model().m_Components[gone].m_pControl->DestroyWindow();

    EXPECT_EQ(sequencer.OnSortZOrder(), 0);
    // A design instance counts as 0.
    EXPECT_EQ(model().m_Components[bottom].m_nSortIndex, 0);
    EXPECT_EQ(model().m_Components[design].m_nSortIndex, 1);
    EXPECT_EQ(model().m_Components[middle].m_nSortIndex, 2);
    EXPECT_EQ(model().m_Components[top].m_nSortIndex, 3);
    EXPECT_EQ(model().m_Components[gone].m_nSortIndex, 9);
    // Children are listed from the front, so the highest sort index comes first.
    EXPECT_EQ(win::GetChildren(operateView.GetSafeHwnd()),
              (std::vector<win::HWND>{WindowOf(top), WindowOf(middle), WindowOf(bottom)}));
}

}  // namespace
}  // namespace model_test
