// The simulated server as a client meets it: activation by host, browsing, items, subscription,
// writes and the faults tests drive.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/opcda/SimulatedServer.h"

using namespace opcda;
using namespace std::chrono_literals;

namespace {

const std::wstring kHost = L"sim-host";

// Counts the changes reported for each client handle.
class CountingSink final : public ComObject<IOPCDataCallback> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD count, const OPCHANDLE* handles,
                         const com::Variant* values, const WORD*, const FILETIME*, const HRESULT*) override {
        // OnDataChange and WaitFor share this mutex, so a value stored just as WaitFor goes to
        // sleep cannot be missed.
        std::lock_guard lock(mutex_);
        // The arrays run in parallel, one entry per changed item. A later value for the same
        // handle overwrites the earlier one, so the map holds the latest value and not a history.
        for (DWORD i = 0; i < count; ++i) last_[handles[i]] = values[i];
        changed_.notify_all();
        return com::S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const com::Variant*,
                           const WORD*, const FILETIME*, const HRESULT*) override { return com::S_OK; }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return com::S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return com::S_OK; }

    bool WaitFor(OPCHANDLE handle) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before the first sleep, so a change that has already arrived
        // returns at once. With no change for this handle the wait gives up after 5 seconds and
        // returns false.
        return changed_.wait_for(lock, 5s, [&] { return last_.count(handle) > 0; });
    }
    void Forget() {
        std::lock_guard lock(mutex_);
        last_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<OPCHANDLE, com::Variant> last_;
};

class Simulation : public ::testing::Test {
protected:
    // Until the simulator is registered on the host name, activation there answers
    // RPC_S_SERVER_UNAVAILABLE, so this has to come before any Connect.
    Simulation() : sim_(SimulationOptions{10ms, 0, 2s}) { sim_.RegisterOn(kHost); }

    ComPtr<IOPCServer> Connect() {
        ComPtr<IOPCServer> server;
        // A failed activation is recorded but does not end the test: ASSERT macros need a function
        // returning void, and this one returns the pointer.
        EXPECT_EQ(CoCreateInstanceEx(SimulatedServer::kClsid, CLSCTX_SERVER, kHost, IOPCServer::kIid, server.put()),
                  com::S_OK);
        return server;
    }
    ComPtr<IOPCItemMgt> AddGroup(const ComPtr<IOPCServer>& server) {
        ComPtr<IOPCItemMgt> group;
        OPCHANDLE handle = 0;
        DWORD revised = 0;
        EXPECT_EQ(server->AddGroup(u"", 1, 1000, 0, nullptr, nullptr, LOCALE_SYSTEM_DEFAULT, &handle, &revised,
                                   IOPCItemMgt::kIid, group.put()),
                  com::S_OK);
        return group;
    }
    static std::vector<HRESULT> Add(const ComPtr<IOPCItemMgt>& group, std::vector<std::u16string> ids,
                                    std::vector<OPCITEMRESULT>* results = nullptr) {
        std::vector<OPCITEMDEF> defs;
        // Client handles are the position in ids plus one, so the fourth id reports its changes
        // under handle 4. VT_EMPTY asks for the item's own type instead of a conversion.
        for (std::size_t i = 0; i < ids.size(); ++i) defs.push_back(OPCITEMDEF{u"", ids[i], 1, OPCHANDLE(i + 1), com::VT_EMPTY});
        std::vector<OPCITEMRESULT> res;
        std::vector<HRESULT> errors;
        // The overall result is dropped on purpose of the callers' checks: they look at the error
        // of each item, and a call that never reached the group leaves the list empty.
        group->AddItems(defs, &res, &errors);
        if (results) *results = res;
        return errors;
    }
    static ComPtr<IConnectionPoint> Subscribe(const ComPtr<IOPCItemMgt>& group, IUnknown* sink) {
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(group.As<IConnectionPointContainer>()->FindConnectionPoint(
                      IOPCDataCallback::kIid, reinterpret_cast<IConnectionPoint**>(point.put())),
                  com::S_OK);
        // The cookie stays local, so a subscription made through this helper cannot be unadvised
        // by the test.
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(sink, &cookie), com::S_OK);
        return point;
    }

    // As a fixture member it outlives the locals of a test body, so their interface pointers are
    // released while the simulator still exists.
    SimulatedServer sim_;
};

TEST_F(Simulation, OnlyRegisteredHostsAndClassesAnswer) {
    ComPtr<IOPCServer> server;
    EXPECT_EQ(CoCreateInstanceEx(SimulatedServer::kClsid, CLSCTX_SERVER, L"elsewhere", IOPCServer::kIid, server.put()),
              RPC_S_SERVER_UNAVAILABLE);
    // This name differs from kHost in letter case alone and still finds nothing: host names are
    // compared exactly.
    EXPECT_EQ(CoCreateInstanceEx(CLSID_OpcServerList, CLSCTX_SERVER, L"SIM-HOST", IOPCServerList::kIid, server.put()),
              RPC_S_SERVER_UNAVAILABLE);
    // The host is known here and only the class is not, which gives a different code from an
    // unreachable host.
    EXPECT_EQ(CoCreateInstanceEx(com::Guid::Create(), CLSCTX_SERVER, kHost, IOPCServer::kIid, server.put()),
              com::REGDB_E_CLASSNOTREG);

    ComPtr<IOPCServerList> list;
    ASSERT_EQ(CoCreateInstanceEx(CLSID_OpcServerList, CLSCTX_SERVER, kHost, IOPCServerList::kIid, list.put()), com::S_OK);
    ComPtr<IEnumGUID> classes;
    ASSERT_EQ(list->EnumClassesOfCategories({CATID_OPCDAServer20}, {}, reinterpret_cast<IEnumGUID**>(classes.put())), com::S_OK);
    com::Guid clsid;
    ULONG fetched = 0;
    ASSERT_EQ(classes->Next(1, &clsid, &fetched), com::S_OK);
    Text progId, userType;
    ASSERT_EQ(list->GetClassDetails(clsid, &progId, &userType), com::S_OK);
    EXPECT_EQ(progId, u"Quorvel.Simulation.1");
    // The category holds a single class, so asking for another gives S_FALSE, the usual end of a
    // COM enumeration, and not an error.
    EXPECT_EQ(classes->Next(1, &clsid, &fetched), com::S_FALSE);
}

TEST_F(Simulation, QueryInterfaceGivesOnlyWhatTheObjectHas) {
    ComPtr<IOPCServer> server = Connect();
    EXPECT_EQ(server->QueryInterface(IOPCCommon::kIid, nullptr), com::E_INVALIDARG);
    // Starting from a non-null value makes the check below meaningful: a refused QueryInterface
    // must also clear the caller's pointer.
    void* out = &server;
    EXPECT_EQ(server->QueryInterface(IOPCSyncIO::kIid, &out), com::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ComPtr<IOPCItemMgt> group = AddGroup(server);
    EXPECT_TRUE(group.As<IOPCSyncIO>());
    EXPECT_TRUE(group.As<IOPCSyncIO2>());
    // COM identity: asking for IUnknown through any interface of one object must give the same
    // pointer, as clients compare objects that way.
    EXPECT_EQ(group.As<IUnknown>().get(), group.As<IOPCItemMgt>().As<IUnknown>().get());
}

TEST_F(Simulation, BrowsesBranchesLeavesAndCyrillicNames) {
    // The temporary server pointer is released at the end of this statement; the reference held by
    // browse keeps the object alive.
    ComPtr<IOPCBrowseServerAddressSpace> browse = Connect().As<IOPCBrowseServerAddressSpace>();
    ASSERT_TRUE(browse);
    std::vector<Text> names;
    ASSERT_EQ(browse->BrowseOPCItemIDs(OPC_BRANCH, u"", com::VT_EMPTY, 0, &names), com::S_OK);
    EXPECT_EQ(names, (std::vector<Text>{u"Simulation", u"Датчики", u"Types"}));
    ASSERT_EQ(browse->BrowseOPCItemIDs(OPC_LEAF, u"", com::VT_EMPTY, 0, &names), com::S_OK);
    EXPECT_EQ(names, (std::vector<Text>{u"Counter"}));

    // The browse position is state kept by the server object, so the leaf names and GetItemID
    // below are relative to this branch.
    ASSERT_EQ(browse->ChangeBrowsePosition(OPC_BROWSE_TO, u"Датчики"), com::S_OK);
    ASSERT_EQ(browse->BrowseOPCItemIDs(OPC_LEAF, u"", com::VT_EMPTY, 0, &names), com::S_OK);
    EXPECT_EQ(names, (std::vector<Text>{u"Температура", u"Давление"}));
    Text id;
    // The answer joins the position and the leaf name with a dot, which is the full form that
    // AddItems takes.
    ASSERT_EQ(browse->GetItemID(u"Давление", &id), com::S_OK);
    EXPECT_EQ(id, u"Датчики.Давление");
    EXPECT_NE(browse->ChangeBrowsePosition(OPC_BROWSE_TO, u"Nowhere"), com::S_OK);

    ComPtr<IOPCItemProperties> properties = browse.As<IOPCItemProperties>();
    std::vector<com::Variant> values;
    std::vector<HRESULT> errors;
    // Property 99 does not exist. It fails through its own entry in errors while the call as a
    // whole still returns S_OK and fills the other values.
    ASSERT_EQ(properties->GetItemProperties(u"Types.UI2", {OPC_PROPERTY_DATATYPE, OPC_PROPERTY_QUALITY, 99}, &values, &errors),
              com::S_OK);
    EXPECT_EQ(values[0].ToI4(), com::VT_UI2);
    EXPECT_EQ(values[1].ToI4(), OPC_QUALITY_GOOD);
    EXPECT_EQ(errors[2], OPC_E_INVALID_PID);
    // A branch has no properties: the browser shows it as a branch.
    EXPECT_NE(properties->GetItemProperties(u"Types", {OPC_PROPERTY_DATATYPE}, &values, &errors), com::S_OK);
}

TEST_F(Simulation, RefusedAndUnknownItemsFailAloneAndTheRestReportChanges) {
    // Refusal is set before the item is added. The client then sees the same code as for an id
    // that does not exist.
    sim_.RefuseItem(L"Simulation.Sine");
    ComPtr<IOPCItemMgt> group = AddGroup(Connect());
    std::vector<OPCITEMRESULT> results;
    const std::vector<HRESULT> errors = Add(group, {u"Simulation.Ramp", u"Simulation.Sine", u"No.Such", u"Датчики.Температура"}, &results);
    EXPECT_EQ(errors, (std::vector<HRESULT>{com::S_OK, OPC_E_UNKNOWNITEMID, OPC_E_UNKNOWNITEMID, com::S_OK}));
    EXPECT_EQ(results[3].canonicalType, com::VT_R4);

    ComPtr<CountingSink> sink(new CountingSink);
    Subscribe(group, sink.get());
    // Handles 1 and 4 belong to the accepted first and last ids; the two failures between them do
    // not shift the numbering.
    EXPECT_TRUE(sink->WaitFor(1));
    EXPECT_TRUE(sink->WaitFor(4));
}

TEST_F(Simulation, WritesReachWritableTagsOnly) {
    ComPtr<IOPCItemMgt> group = AddGroup(Connect());
    std::vector<OPCITEMRESULT> results;
    Add(group, {u"Simulation.Setpoint", u"Simulation.Ramp"}, &results);
    ComPtr<IOPCSyncIO2> io = group.As<IOPCSyncIO2>();
    // One handle for each outcome: a writable tag, a read-only tag and a number that the server
    // does not know.
    const OPCHANDLE handles[] = {results[0].serverHandle, results[1].serverHandle, 77};
    OPCITEMVQT values[3];
    for (OPCITEMVQT& v : values) {
        v.value = com::Variant(12.5);
        v.qualitySpecified = true;
        v.quality = OPC_QUALITY_GOOD;
    }
    std::vector<HRESULT> errors;
    // S_FALSE says that the call ran but some items failed; errors tells which. A caller that
    // checks only for failure codes would miss the two refusals.
    EXPECT_EQ(io->WriteVQT(3, handles, values, &errors), com::S_FALSE);
    EXPECT_EQ(errors, (std::vector<HRESULT>{com::S_OK, OPC_E_BADRIGHTS, OPC_E_INVALIDHANDLE}));
    EXPECT_EQ(sim_.Value(L"Simulation.Setpoint"), com::Variant(12.5));
    // Only the accepted write is logged, not the two refused ones.
    ASSERT_EQ(sim_.Writes().size(), 1u);

    std::vector<OPCITEMSTATE> states;
    // The count of 1 limits the read to the first handle, so the bad ones in the array are not
    // touched.
    ASSERT_EQ(io->Read(OPC_DS_DEVICE, 1, handles, &states, &errors), com::S_OK);
    EXPECT_EQ(states[0].value, com::Variant(12.5));
}

TEST_F(Simulation, ShutDownKillsEveryObjectUntilItStartsAgain) {
    ComPtr<IOPCServer> server = Connect();
    ComPtr<IOPCItemMgt> group = AddGroup(server);
    ComPtr<CountingSink> sink(new CountingSink);
    Subscribe(group, sink.get());
    // The count is checked before the shutdown too, so the zero below means that the subscription
    // was dropped and not that it never existed.
    ASSERT_EQ(sim_.AdvisedGroups(), 1);

    sim_.ShutDown();
    OPCSERVERSTATUS status;
    EXPECT_EQ(server->GetStatus(&status), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(Add(group, {u"Counter"}).size(), 0u);
    EXPECT_EQ(sim_.AdvisedGroups(), 0);
    ComPtr<IOPCServer> again;
    EXPECT_EQ(CoCreateInstanceEx(SimulatedServer::kClsid, CLSCTX_SERVER, kHost, IOPCServer::kIid, again.put()),
              RPC_S_SERVER_UNAVAILABLE);

    sim_.StartAgain();
    // Restarting does not revive old pointers. A client has to activate the server again, as the
    // next line does.
    EXPECT_EQ(server->GetStatus(&status), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(Connect()->GetStatus(&status), com::S_OK);
    EXPECT_EQ(status.serverState, OPC_STATUS_RUNNING);
    sim_.SetStatusFailed(true);
    // A failed server still answers: the call succeeds and the trouble shows only in serverState.
    EXPECT_EQ(Connect()->GetStatus(&status), com::S_OK);
    EXPECT_EQ(status.serverState, OPC_STATUS_FAILED);
}

TEST_F(Simulation, ASilentServerHoldsCallsUntilItAnswersAgain) {
    ComPtr<IOPCServer> server = Connect();
    sim_.SetAnswering(false);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        OPCSERVERSTATUS status;
        server->GetStatus(&status);
        returned = true;
    });
    // The pause gives a call that wrongly returns time to set the flag before it is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(returned);
    // Answering must resume before the join, since the caller thread is still held inside
    // GetStatus.
    sim_.SetAnswering(true);
    caller.join();
    EXPECT_TRUE(returned);
}

}  // namespace
