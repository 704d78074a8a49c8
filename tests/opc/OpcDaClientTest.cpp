// The OPC DA client against the simulated server, with the test thread as the user-interface
// thread: subscription, refusal, loss and return of a server, write-back, stop, and the log.
#include <gtest/gtest.h>

#include <optional>

#include "opc/OpcDaTestSupport.h"
#include "platform/opcda/SimulatedServer.h"

using namespace opcda;
using namespace std::chrono_literals;

namespace {

const std::wstring kSim = SimulatedServer::kProgId;

// The members are destroyed in reverse order, so the client goes before the recorder whose
// environment it was given and before the simulated server. That order has to be kept when members
// are added.
class OpcDaClientRun : public ::testing::Test {
protected:
    OpcDaClientRun() : sim_(SimulationOptions{5ms, 0, 5s}) { sim_.RegisterOn(kHost); }

    // Enters the component twice under the same window handle: in the recorder, which finds it
    // when a value arrives, and in the settings the client starts from. Call it before Start,
    // which passes the list as it stands at that moment.
    com::RefPtr<FakeOpcInput> Place(std::uint32_t window, const std::wstring& tags) {
        auto component = com::MakeDispatch<FakeOpcInput>(tags, kSim);
        recorder_.Place(win::HWND(window), component);
        components_.push_back({win::HWND(window), kHost, kSim, tags, false});
        return component;
    }
    void Start() { client_.OpcDaStart(components_); }
    // Counts the deliveries of one quality since the component was created, not since this call.
    // If three good values are already there, waiting for three returns at once, so a test that
    // needs new values must raise the count or ask for another quality.
    bool Received(const com::RefPtr<FakeOpcInput>& component, std::size_t count, std::uint8_t quality = OPC_QUALITY_GOOD) {
        return recorder_.DeliverUntil(client_, [&] {
            std::size_t n = 0;
            for (const auto& d : component->deliveries) n += d.quality == quality;
            return n >= count;
        });
    }
    // Components placed by the fixture share one host and one ProgID and so fall into a single
    // group. The client's threads change that group, so the tests hold the table's mutex while
    // they read it.
    OpcGroupRecord& Group() { return *client_.Table()->hosts.at(0)->groups.at(0); }

    const std::wstring kHost = L"client-host";
    SimulatedServer sim_;
    Recorder recorder_;
    OpcDaClient client_{recorder_.Environment(), FastTiming()};
    std::vector<OpcComponentSettings> components_;
};

TEST_F(OpcDaClientRun, SubscribedValuesReachTheComponentAndTheServerKnowsTheClient) {
    auto ramp = Place(1, L"Simulation.Ramp");
    auto text = Place(2, L"Types.BSTR");
    Start();
    ASSERT_TRUE(Received(ramp, 3));
    ASSERT_TRUE(Received(text, 2));
    // Differing first and last values show that changes arrive, not one value repeated.
    EXPECT_NE(ramp->deliveries.front().value, ramp->deliveries.back().value);
    EXPECT_EQ(text->deliveries.back().value.Type(), com::VT_BSTR);
    EXPECT_EQ(sim_.ClientName(), L"SCADA Quorvel");
}

TEST_F(OpcDaClientRun, ARefusedItemLeavesTheOthersAndJoinsOnceTheServerTakesIt) {
    // The refusal has to be in place before the start, so that the first attempt to add the item
    // already meets it.
    sim_.RefuseItem(L"Simulation.Sine");
    auto ramp = Place(1, L"Simulation.Ramp");
    auto sine = Place(2, L"Simulation.Sine");
    Start();
    ASSERT_TRUE(Received(ramp, 2));
    // Either outcome is accepted: no delivery at all, or a last one that is not good.
    EXPECT_TRUE(sine->deliveries.empty() || sine->deliveries.back().quality != OPC_QUALITY_GOOD);
    {
        // The lock gets a block of its own so that it is released before the sleep; held any
        // longer, it would keep the client's threads from the table and stop the very checks being
        // tested.
        std::lock_guard lock(client_.Table()->mutex);
        EXPECT_EQ(Group().pendingItems.size(), 1u);
        // Index 1 is the sine item, placed second. A server handle of 0 marks an item the server
        // has not taken.
        EXPECT_EQ(Group().items[1].serverHandle, 0u);
    }
    std::this_thread::sleep_for(50ms);   // several checks
    {
        std::lock_guard lock(client_.Table()->mutex);
        EXPECT_EQ(Group().pendingItems.size(), 1u) << "checks must not pile up copies";
    }
    sim_.RefuseItem(L"Simulation.Sine", false);
    ASSERT_TRUE(Received(sine, 2));
    std::lock_guard lock(client_.Table()->mutex);
    EXPECT_TRUE(Group().pendingItems.empty());
}

TEST_F(OpcDaClientRun, ALostServerIsReportedThenReconnectedAndWrittenOnce) {
    auto setpoint = Place(1, L"Simulation.Setpoint");
    auto ramp = Place(2, L"Simulation.Ramp");
    Start();
    ASSERT_TRUE(Received(ramp, 2));
    ASSERT_TRUE(Received(setpoint, 1));

    sim_.ShutDown();
    ASSERT_TRUE(Received(ramp, 1, OPC_QUALITY_UNCERTAIN));
    // Counts every quality, so at least one uncertain delivery is included.
    const std::size_t before = ramp->deliveries.size();
    sim_.StartAgain();
    ASSERT_TRUE(recorder_.WaitForLog(L"Переинициализация подключения OPC@client-host"));
    // Good values alone must now reach the former total. With two good and one uncertain before
    // the restart, the total is 3, so at least one new good value is needed.
    ASSERT_TRUE(Received(ramp, before));
    ASSERT_TRUE(recorder_.DeliverUntil(client_, [&] { return ramp->deliveries.size() > before + 2; }));

    // The set point's last value went back to the restarted server, once.
    std::this_thread::sleep_for(100ms);
    // The sleep above gives a second write time to appear; without it a repeated write could go
    // unnoticed. The list is copied once, so the count and the value describe the same moment.
    const auto writes = sim_.Writes();
    ASSERT_EQ(std::count_if(writes.begin(), writes.end(), [](const auto& w) { return w.itemId == L"Simulation.Setpoint"; }), 1);
    EXPECT_EQ(writes.front().value, com::Variant(50.0));
}

TEST_F(OpcDaClientRun, AWriteEventReachesTheServerWithItsQuality) {
    auto setpoint = Place(1, L"Simulation.Setpoint");
    Start();
    ASSERT_TRUE(Received(setpoint, 1));
    // The ProgID and host arguments are lists separated by semicolons, each with a second entry
    // this client does not serve. Exactly one write must come out of them.
    OnOpcDaWrite(client_.Table().get(), com::Variant(42.0), OPC_QUALITY_GOOD, kSim + L";Other", L"Simulation.Setpoint",
                 kHost + L";other-host");
    ASSERT_TRUE(recorder_.DeliverUntil(client_, [&] { return !sim_.Writes().empty(); }));
    const auto writes = sim_.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, com::Variant(42.0));
    EXPECT_TRUE(writes[0].qualitySpecified);
    EXPECT_EQ(writes[0].quality, OPC_QUALITY_GOOD);
    EXPECT_EQ(sim_.Value(L"Simulation.Setpoint"), com::Variant(42.0));
    std::lock_guard lock(client_.Table()->mutex);
    // The mark has to be cleared once the value is sent, or the next pass would find it still
    // waiting.
    EXPECT_EQ(Group().items[0].writePending, 0);
}

// Each case blocks the write for one reason only: first the project is stopped while the host
// answers, then the project runs while the host does not. The value set meanwhile is kept, not
// dropped, and goes out once both conditions allow it.
TEST_F(OpcDaClientRun, NothingIsWrittenWhileTheProjectIsStoppedOrTheHostDoesNotAnswerPings) {
    auto setpoint = Place(1, L"Simulation.Setpoint");
    Start();
    ASSERT_TRUE(Received(setpoint, 1));
    const struct {
        bool running;
        int reach;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        recorder_.running = c.running;
        recorder_.reach = c.reach;
        SetOpcItemWriteValue(*client_.Table(), com::Variant(7.0), OPC_QUALITY_GOOD, kSim, L"Simulation.Setpoint", kHost);
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(sim_.Writes().empty());
    }
    // The last case left the project running, so clearing this code removes the only obstacle and
    // the waiting 7.0 is sent.
    recorder_.reach = 0;
    ASSERT_TRUE(recorder_.DeliverUntil(client_, [&] { return !sim_.Writes().empty(); }));
    // Values that arrive after the stop reach no component.
    recorder_.running = false;
    const std::size_t seen = setpoint->deliveries.size();
    SetOpcItemWriteValue(*client_.Table(), com::Variant(8.0), OPC_QUALITY_GOOD, kSim, L"Simulation.Setpoint", kHost);
    // The condition is never true, so this runs for the full 200 ms and gives a wrongly accepted
    // value every chance to arrive. Its result is ignored for that reason.
    recorder_.DeliverUntil(client_, [] { return false; }, 200ms);
    EXPECT_EQ(setpoint->deliveries.size(), seen);
}

TEST_F(OpcDaClientRun, StopEndsTheThreadsAndDisconnectsAndARestartBuildsANewTable) {
    auto ramp = Place(1, L"Simulation.Ramp");
    Start();
    ASSERT_TRUE(Received(ramp, 1));
    // Holding the old table keeps its items valid for the late value below, and keeps its address
    // from being reused, which would upset the pointer comparison.
    const std::shared_ptr<OpcHostTable> first = client_.Table();
    client_.StopOpcDaThreads();
    // Checked without waiting: the subscription must be gone by the time the stop returns.
    EXPECT_EQ(sim_.AdvisedGroups(), 0);

    Start();
    // The new table need not be in place when Start returns, so the test waits for the pointer to
    // change.
    ASSERT_TRUE(recorder_.DeliverUntil(client_, [&] { return client_.Table() != first; }));
    ASSERT_TRUE(Received(ramp, 3));
    EXPECT_GT(client_.Table()->generation, first->generation);
    // A value of the earlier table is recognised by its generation and dropped.
    const std::size_t seen = ramp->deliveries.size();
    // The callback returns the component for whatever window it is asked about, so only the
    // generation can keep this value out. The item belongs to the old table, which is still alive.
    OnOpcItemValue(client_.Table().get(), &first->hosts[0]->groups[0]->items[0], first->generation, true,
                   [&](win::HWND) { return com::DispatchPtr(ramp); });
    EXPECT_EQ(ramp->deliveries.size(), seen);
}

// Uses a client of its own because the timing is fixed at construction. The stop may wait 100 ms
// for the thread; the limit of 2 s leaves room for a slow machine while still catching a stop that
// waits for the server.
TEST_F(OpcDaClientRun, AServerThatStopsAnsweringDoesNotHoldTheStopBeyondItsWait) {
    OpcDaTiming timing = FastTiming();
    timing.stopWait = 100ms;
    OpcDaClient client(recorder_.Environment(), timing);
    Place(1, L"Simulation.Ramp");
    client.OpcDaStart(components_);
    // The first read proves that the connection is complete, so silencing the server afterwards
    // catches the thread in normal work and not in its start.
    ASSERT_TRUE(recorder_.WaitForLog(L"Операция чтения"));
    sim_.SetAnswering(false);
    std::this_thread::sleep_for(50ms);   // the thread is now inside a call
    const auto start = std::chrono::steady_clock::now();
    client.StopOpcDaThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(recorder_.Logged(L"поток не завершился"));
    // Lets the held call return and gives the thread time to finish before the objects it uses are
    // destroyed.
    sim_.SetAnswering(true);
    std::this_thread::sleep_for(100ms);
}

// ---- the log, row by row ----

// A server that fails at one chosen step of the connection.
enum class Fault { CreateObject, AddGroup, NoContainer, NoConnectionPoint, Advise, NoSyncIO, Read, ServerList };

// One object plays the group, the container, the connection point and the synchronous interface,
// so a single fault value can break any of these steps while the earlier ones succeed.
class FaultyGroup final : public ComObject<IOPCItemMgt, IConnectionPointContainer, IConnectionPoint, IOPCSyncIO> {
public:
    explicit FaultyGroup(Fault fault) : fault_(fault) {}
    HRESULT AddItems(const std::vector<OPCITEMDEF>& items, std::vector<OPCITEMRESULT>* results,
                     std::vector<HRESULT>* errors) override {
        results->assign(items.size(), OPCITEMRESULT{1, com::VT_R8, OPC_READABLE});
        errors->assign(items.size(), com::S_OK);
        return com::S_OK;
    }
    HRESULT FindConnectionPoint(const IID&, IConnectionPoint** out) override {
        if (fault_ == Fault::NoConnectionPoint) return CONNECT_E_NOCONNECTION;
        *out = this;
        // The caller receives a reference it will release, so one has to be added; without it that
        // release could destroy the group while it is still in use.
        AddRef();
        return com::S_OK;
    }
    HRESULT Advise(IUnknown*, DWORD* cookie) override {
        *cookie = 1;
        return fault_ == Fault::Advise ? com::E_ACCESSDENIED : com::S_OK;
    }
    HRESULT Unadvise(DWORD) override { return com::S_OK; }
    // Fails whatever the fault is. The other faults are looked for in the log by their own lines,
    // so Fault::Read needs no branch here.
    HRESULT Read(OPCDATASOURCE, DWORD, const OPCHANDLE*, std::vector<OPCITEMSTATE>*, std::vector<HRESULT>*) override {
        return com::E_FAIL;
    }
    HRESULT Write(DWORD, const OPCHANDLE*, const com::Variant*, std::vector<HRESULT>*) override { return com::E_FAIL; }

private:
    // The result serves only as yes or no: null hides an interface that the class does implement,
    // and the pointer itself is never handed out.
    void* Offered(const IID& iid) {
        if (iid == IConnectionPointContainer::kIid && fault_ == Fault::NoContainer) return nullptr;
        if (iid == IOPCSyncIO::kIid && fault_ == Fault::NoSyncIO) return nullptr;
        return this;
    }
    Fault fault_;

public:
    // Filters the request before the base class sees it. COM requires the output to be null on
    // failure, hence the assignment; a null output pointer is left to the base class.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out && !Offered(iid)) {
            *out = nullptr;
            return com::E_NOINTERFACE;
        }
        return ComObject::QueryInterface(iid, out);
    }
};

class FaultyServer final : public ComObject<IOPCServer> {
public:
    explicit FaultyServer(Fault fault) : fault_(fault) {}
    HRESULT AddGroup(const Text&, BOOL, DWORD, OPCHANDLE, const std::int32_t*, const float*, DWORD, OPCHANDLE* group,
                     DWORD*, const IID& iid, void** out) override {
        if (fault_ == Fault::AddGroup) return com::E_OUTOFMEMORY;
        *group = 1;
        // The smart pointer holds the group while the caller's reference is taken. After the
        // return, the group lives on only through the pointer in out.
        ComPtr<IOPCItemMgt> made(new FaultyGroup(fault_));
        return made->QueryInterface(iid, out);
    }
    HRESULT GetStatus(OPCSERVERSTATUS* status) override {
        *status = OPCSERVERSTATUS{};
        return com::S_OK;
    }
    HRESULT RemoveGroup(OPCHANDLE, BOOL) override { return com::S_OK; }

private:
    Fault fault_;
};

// Can be activated, but every request to it fails. This separates a list that cannot be read from
// one that cannot be created, which has a log line of its own.
class FailingServerList final : public ComObject<IOPCServerList> {
public:
    HRESULT EnumClassesOfCategories(const std::vector<CATID>&, const std::vector<CATID>&, IEnumGUID**) override {
        return com::E_ACCESSDENIED;
    }
    HRESULT GetClassDetails(const CLSID&, Text*, Text*) override { return com::E_FAIL; }
    HRESULT CLSIDFromProgID(const Text&, CLSID*) override { return com::E_FAIL; }
};

const CLSID kFaultyClsid = com::Guid::FromString(L"{0D3C5E8A-6B1F-4C2D-8E7A-9F0B1C2D3E4F}");
const std::wstring kFaulty = L"Faulty.Server.1";

// Registers one class per call: the failing server list for Fault::ServerList, otherwise the
// faulty server.
void RegisterFaulty(const std::wstring& host, Fault fault) {
    if (fault == Fault::ServerList) {
        ActivationRegistry::Instance().Register(host, ServerClass{CLSID_OpcServerList, L"OpcEnum", L"", [](const IID& iid, void** out) {
            ComPtr<IOPCServerList> list(new FailingServerList);
            return list->QueryInterface(iid, out);
        }});
        return;
    }
    // The fault is captured by value because the factory runs later, on activation, when this
    // function has returned.
    ActivationRegistry::Instance().Register(host, ServerClass{kFaultyClsid, kFaulty, L"", [fault](const IID& iid, void** out) {
        // Fails in the factory itself, before a server exists; the remaining faults are passed on
        // to the server and its group.
        if (fault == Fault::CreateObject) return com::E_OUTOFMEMORY;
        ComPtr<IOPCServer> server(new FaultyServer(fault));
        return server->QueryInterface(iid, out);
    }});
}

// The text is searched for within a line, so a row may end at the error code and leave out the
// system's message. An empty trigger means the line appears without further action.
struct LogRow {
    const char* when;
    std::wstring host;
    std::wstring progId;
    // A faulty server to register before the start, and what to do once the threads run.
    std::optional<Fault> fault;
    std::function<void(SimulatedServer&, Recorder&)> trigger;
    std::wstring text;
    int level;
    std::uint32_t code;
};

// GoogleTest finds this by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const LogRow& row, std::ostream* out) { *out << row.when; }

class OpcDaLogRows : public ::testing::TestWithParam<LogRow> {};

TEST_P(OpcDaLogRows, EachCaseWritesItsLine) {
    const LogRow& row = GetParam();
    SimulatedServer sim(SimulationOptions{5ms, 0, 5s});
    sim.RegisterOn(L"row-host");
    Recorder recorder;
    // Each row begins with the project stopped. The rows about pings and reconnection switch it on
    // in their trigger, so their lines cannot appear too early.
    recorder.running = false;
    if (row.fault) RegisterFaulty(L"faulty-host", *row.fault);
    OpcDaClient client(recorder.Environment(), FastTiming());
    client.OpcDaStart({{win::HWND(1), row.host, row.progId, L"Simulation.Ramp", false}});
    // The trigger may act only after the start is complete. Rows whose line comes before this one
    // still pass, because the log is searched from its beginning.
    ASSERT_TRUE(recorder.WaitForLog(L"OPC запущен."));
    if (row.trigger) row.trigger(sim, recorder);
    ASSERT_TRUE(recorder.WaitForLog(row.text, 5s)) << row.when;
    // Every line containing the text is checked, so a repeated message must carry the same level
    // and code each time.
    for (const LogLine& line : recorder.Log())
        if (line.text.find(row.text) != std::wstring::npos) {
            EXPECT_EQ(line.level, row.level) << row.when;
            EXPECT_EQ(line.code, row.code) << row.when;
        }
    // The registry is shared by the whole process, so a class left on this host would still be
    // there for the next row. Both are removed, whichever one was registered.
    ActivationRegistry::Instance().Unregister(L"faulty-host", kFaultyClsid);
    ActivationRegistry::Instance().Unregister(L"faulty-host", CLSID_OpcServerList);
}

// Code and level are checked separately because neither fixes the other: kInfo comes with levels 4
// and 0, kError with 1 and 2.
constexpr std::uint32_t kInfo = 131288;
constexpr std::uint32_t kError = 0xC002000C;
constexpr std::uint32_t kHostDown = 0xC0020008;

// The texts are matched character for character, so a change of wording in the client has to be
// made here as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpcDaLogRows,
    ::testing::Values(
        LogRow{"gathering", L"row-host", kSim, std::nullopt, {}, L"Сбор информации об OPC из компонентов.", 4, kInfo},
        LogRow{"thread created", L"row-host", kSim, std::nullopt, {}, L"Запускаю поток OPC для row-host", 4, kInfo},
        LogRow{"all threads", L"row-host", kSim, std::nullopt, {}, L"OPC запущен.", 4, kInfo},
        LogRow{"no OpcEnum", L"nowhere", kSim, std::nullopt, {},
               L"Не могу создать объект OpcEnum@nowhere (0x800706BA - Сервер RPC недоступен.).", 1, kError},
        LogRow{"no server list", L"faulty-host", kFaulty, Fault::ServerList, {},
               L"Не могу получить получить перечислитель OpcEnum@faulty-host (0x80070005", 1, kError},
        LogRow{"class found", L"row-host", kSim, std::nullopt, {}, L"CLSID для Quorvel.Simulation.1@row-host получен .", 4, kInfo},
        LogRow{"class not found", L"row-host", L"Other.Server.1", std::nullopt, {}, L"CLSID для Other.Server.1@row-host не получен .", 1, kError},
        LogRow{"no server object", L"faulty-host", kFaulty, Fault::CreateObject, {},
               L"Не могу создать объект Faulty.Server.1@faulty-host (0x8007000E", 1, kError},
        LogRow{"no group", L"faulty-host", kFaulty, Fault::AddGroup, {},
               L"Не могу добавить группу Faulty.Server.1@faulty-host (0x8007000E", 1, kError},
        LogRow{"no container", L"faulty-host", kFaulty, Fault::NoContainer, {},
               L"Отсутствует интерфейс IConnectionPointContainer Отсутствует интерфейс Faulty.Server.1@faulty-host", 1, kError},
        LogRow{"no connection point", L"faulty-host", kFaulty, Fault::NoConnectionPoint, {},
               L"Не могу найти интерфейс IConnectionPoint Не могу найти интерфейс Faulty.Server.1@faulty-host", 1, kError},
        LogRow{"subscription refused", L"faulty-host", kFaulty, Fault::Advise, {},
               L"Не могу подписаться на изменения для Faulty.Server.1@faulty-host (0x80070005", 1, kError},
        LogRow{"no synchronous I/O", L"faulty-host", kFaulty, Fault::NoSyncIO, {},
               L"Отсутствует интерфейс ввода-вывода для Faulty.Server.1@faulty-host", 1, kError},
        LogRow{"connected", L"row-host", kSim, std::nullopt, {}, L"Подключение к Quorvel.Simulation.1@row-hostпроизведено успешно .", 4, kInfo},
        LogRow{"reconnected", L"row-host", kSim, std::nullopt,
               [](SimulatedServer& sim, Recorder& recorder) {
                   sim.ShutDown();
                   recorder.running = true;
                   // The failed creation proves that the client has noticed the loss. Starting the
                   // server again without this wait could bring it back before the client had
                   // anything to reconnect.
                   ASSERT_TRUE(recorder.WaitForLog(L"Не могу создать объект Quorvel.Simulation.1"));
                   sim.StartAgain();
               },
               L"Переинициализация подключения OPC@row-host", 4, kInfo},
        LogRow{"host unreachable", L"row-host", kSim, std::nullopt,
               [](SimulatedServer&, Recorder& recorder) {
                   // Set before the project runs, so that the first ping already meets the
                   // failure.
                   recorder.reach = 1;
                   recorder.running = true;
               },
               L"Хост row-host недоступен (0x1)", 1, kHostDown},
        LogRow{"host reachable", L"row-host", kSim, std::nullopt, [](SimulatedServer&, Recorder& recorder) { recorder.running = true; },
               L"Хост row-host доступен (0x0)", 0, kInfo},
        LogRow{"read done", L"row-host", kSim, std::nullopt, {}, L"Операция чтения из OPC@row-host произведена успешно", 4, kInfo},
        LogRow{"read failed", L"faulty-host", kFaulty, Fault::Read, {},
               L"Операция чтения из OPC@faulty-host не произведена (0x80004005", 2, kError}),
    [](const ::testing::TestParamInfo<LogRow>& param) {
        // Test names may hold only letters, digits and underscores, so "no synchronous I/O"
        // becomes no_synchronous_I_O. A new row whose name has other signs needs a further
        // replacement, and names must stay distinct.
        std::string name = param.param.when;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    });

}  // namespace
