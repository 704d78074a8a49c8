/*
 * Keeps connections to OPC DA servers alive, with one thread per host, and moves item values
 * between them and a shared table. A start thread gathers the settings into a new table and
 * launches the host threads; each connects its servers, adds and reads the items, then checks and
 * writes in a message loop until WM_QUIT, and disconnects. The table's mutex guards the records.
 * Calls to servers are made on references copied under that lock, with the lock released, because
 * a remote call can take long.
 */
#include "opc/OpcDaClient.h"

#include <cstdio>
#include <future>

#include "model/ServiceControls.h"
#include "opc/CPing.h"
#include "platform/opcda/Activation.h"
#include "platform/win/Messages.h"
#include "res/StringIds.h"
#include "res/Strings.h"

using namespace opcda;

namespace {

constexpr int kLogLevelError = kLogError;
constexpr int kLogLevelWarning = kLogWarning;
constexpr int kLogLevelInformation = kLogInformation;
constexpr int kLogLevelSuccess = kLogHostReachable;
constexpr std::uint32_t kLogHostUnreachable = kLogProgramError;
constexpr std::uint32_t kLogInfo = kLogOpcInformation;
constexpr std::uint32_t kLogFailure = kLogOpcError;

constexpr const char16_t* kClientName = u"SCADA Quorvel";
// This is the rate asked for; the server may settle on another, which AddGroup returns.
constexpr DWORD kUpdateRateMs = 1000;
constexpr std::uint8_t kPingTtl = 128;
constexpr std::uint32_t kPingTimeoutMs = 2000;
constexpr std::uint16_t kPingPayload = 32;

std::wstring Res(std::uint32_t id) { return LoadResString(id); }

std::wstring Hex(std::uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%X", value);
    return text;
}

// " %s@%s (0x%X - %s)."
std::wstring FailureTail(const std::wstring& progId, const std::wstring& host, HRESULT hr) {
    // For S.1 on PC1 with code 0x80004005 this gives " S.1@PC1 (0x80004005 - text).", with the
    // leading space that joins it to the message before it.
    return L" " + progId + L"@" + host + L" (0x" + Hex(static_cast<std::uint32_t>(hr)) + L" - " +
           OpcDaWork::FormatHResultText(hr) + L").";
}

OPCITEMDEF Definition(const OpcItemRecord& item, OPCHANDLE clientHandle) {
    OPCITEMDEF def;
    def.itemId = com::WideToBstr(item.tag);
    def.active = 1;
    // The server sends this number back with each change of the item, which is how a change is
    // matched to its record.
    def.clientHandle = clientHandle;
    // VT_EMPTY asks the server for the item's own type, without conversion.
    def.requestedType = com::VT_EMPTY;
    return def;
}

}  // namespace

// The pointers of one connection, filled step by step and then moved into the group record.
struct OpcDaWork::Connection {
    ComPtr<IOPCServer> server;
    ComPtr<IOPCItemMgt> itemManager;
    OPCHANDLE serverGroupHandle = 0;
    ComPtr<IConnectionPoint> connectionPoint;
    // Zero means that no subscription is in force, and Abandon then skips Unadvise.
    DWORD cookie = 0;
    ComPtr<OPCDataCallback> callback;
    ComPtr<IOPCSyncIO> syncIO;
    ComPtr<IOPCSyncIO2> syncIO2;

    // Undoes what was made, in reverse.
    void Abandon() {
        // The subscription ends first, while the connection point is still held, so that the
        // server stops calling before the callback is released.
        if (connectionPoint && cookie) connectionPoint->Unadvise(cookie);
        connectionPoint.reset();
        callback.reset();
        itemManager.reset();
        // The group goes after the item manager, a reference to that same group, has been
        // released. The 0 asks for removal without force.
        if (server && serverGroupHandle) server->RemoveGroup(serverGroupHandle, 0);
        server.reset();
    }
};

struct OpcDaClient::HostThread {
    std::thread thread;
    win::ThreadId id = 0;
    // std::thread can only be joined without a time limit; waiting on this future is what lets a
    // stop give up after a while.
    std::future<void> ended;
};

OpcDaWork::OpcDaWork(OpcDaEnvironment environment, OpcDaTiming timing)
    : env_(std::move(environment)), timing_(timing) {
    if (!env_.ping) env_.ping = &OpcDaWork::PingOpcHost;
}

OpcDaClient::OpcDaClient(OpcDaEnvironment environment, OpcDaTiming timing)
    : work_(std::make_shared<OpcDaWork>(std::move(environment), timing)), stopWait_(timing.stopWait) {}

// The start thread uses this object directly, so it has to be joined before the members go.
OpcDaClient::~OpcDaClient() { StopOpcDaThreads(); }

std::shared_ptr<OpcHostTable> OpcDaClient::Table() const {
    std::lock_guard lock(mutex_);
    return table_;
}

void OpcDaWork::Log(int level, std::uint32_t code, const std::wstring& text) const {
    if (env_.log) env_.log(level, code, text);
}

void OpcDaWork::LogFailure(const std::wstring& what, const std::wstring& progId, const std::wstring& host,
                             HRESULT hr) const {
    Log(kLogLevelError, kLogFailure, what + FailureTail(progId, host, hr));
}

std::wstring OpcDaWork::FormatHResultText(HRESULT hr) { return SystemMessageText(hr); }

// ---- start and stop ----

void OpcDaClient::OpcDaStart(std::vector<OpcComponentSettings> components) {
    // Starts are serialised: a new one first waits for the earlier start thread to finish, then
    // returns while its own thread does the work.
    std::thread previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::move(startThread_);
    }
    // Joined with the lock released, because StartThread takes the same mutex and the two would
    // otherwise wait for each other.
    if (previous.joinable()) previous.join();
    std::thread start([this, components = std::move(components)]() mutable { StartThread(std::move(components)); });
    std::lock_guard lock(mutex_);
    startThread_ = std::move(start);
}

void OpcDaClient::StartThread(std::vector<OpcComponentSettings> components) {
    // The threads of the earlier start are told to end before the new table is built, so the old
    // connections are normally closed before new ones open.
    EndHostThreads();
    work_->Log(kLogLevelInformation, kLogInfo, Res(IDS_OPC_GATHERING));
    std::shared_ptr<OpcHostTable> table;
    {
        std::lock_guard lock(mutex_);
        // A start gets its own generation number. It is sent along with posted items, so a
        // receiver can tell items of an earlier table from current ones.
        table = std::make_shared<OpcHostTable>(nextGeneration_++);
    }
    // Filled before it is published in table_, so no other thread can see a half-built table.
    GatherOpcDaSettings(*table, components);
    {
        std::lock_guard lock(mutex_);
        table_ = table;
    }
    for (std::size_t i = 0; i < table->hosts.size(); ++i) {
        auto host = std::make_unique<HostThread>();
        HostThread& self = *host;
        // The platform's thread id is known only inside the new thread, so the thread reports it
        // through this promise, and the start waits for it before it goes on to the next host.
        std::promise<win::ThreadId> started;
        std::future<win::ThreadId> id = started.get_future();
        std::promise<void> ended;
        self.ended = ended.get_future();
        self.thread = std::thread([work = work_, table, i, started = std::move(started), ended = std::move(ended)]() mutable {
            started.set_value(win::GetCurrentThreadId());
            work->OpcDaHostThread(table, i);
            // Set as the last step, after the disconnects, so a ready future means that only the
            // return of the thread function is left.
            ended.set_value();
        });
        self.id = id.get();
        {
            // The client's mutex is taken before the table's, as in EndHostThreads. Taking them in
            // the opposite order elsewhere could deadlock.
            std::lock_guard lock(mutex_);
            std::lock_guard tableLock(table->mutex);
            table->hosts[i]->threadId = self.id;
            hostThreads_.push_back(std::move(host));
        }
        work_->Log(kLogLevelInformation, kLogInfo,
            Res(IDS_OPC_STARTING_THREAD) + L" OPC " + Res(IDS_OPC_FOR) + L" " + table->hosts[i]->host);
    }
    work_->Log(kLogLevelInformation, kLogInfo, L"OPC " + Res(IDS_OPC_STARTED) + L".");
}

void OpcDaClient::StopOpcDaThreads() {
    std::thread start;
    {
        std::lock_guard lock(mutex_);
        start = std::move(startThread_);
    }
    // The start thread may still be adding host threads, so it has to finish first; otherwise a
    // thread launched later would be missed.
    if (start.joinable()) start.join();
    EndHostThreads();
}

void OpcDaClient::EndHostThreads() {
    std::vector<std::unique_ptr<HostThread>> threads;
    {
        std::lock_guard lock(mutex_);
        // The list is taken over under the lock and waited for without it, so Table() is not held
        // up by a slow stop.
        threads = std::move(hostThreads_);
        hostThreads_.clear();
        if (table_) {
            std::lock_guard tableLock(table_->mutex);
            for (auto& host : table_->hosts) host->threadId = 0;
        }
    }
    // All threads get the message before any is waited for, so they wind down side by side.
    for (auto& host : threads) win::PostThreadMessage(host->id, win::WM_QUIT, 0, 0);
    // One deadline covers all threads: with a stopWait of 5 s and three hosts the wait is about 5
    // s in total, not 15.
    const auto deadline = std::chrono::steady_clock::now() + stopWait_;
    for (auto& host : threads) {
        if (host->ended.wait_until(deadline) == std::future_status::ready) {
            host->thread.join();
            continue;
        }
        // It holds its own table, so it may finish whenever its server lets it.
        work_->Log(kLogLevelWarning, kLogFailure, L"OPC: поток не завершился за отведённое время");
        host->thread.detach();
    }
}

// ---- the host thread ----

void OpcDaWork::OpcDaHostThread(const std::shared_ptr<OpcHostTable>& table, std::size_t hostIndex) {
    OpcHostRecord* host;
    std::wstring name;
    {
        std::lock_guard lock(table->mutex);
        host = table->hosts[hostIndex].get();
        name = host->host;
    }
    // Connecting comes first, since the read needs the server handles that adding the items
    // provides. The first values are thus read before the loop begins.
    ConnectOpcDaHost(table, *host);
    ReadOpcItems(*table, name);
    win::MSG msg;
    // Looking for a message makes the system create this thread's queue, which must exist before
    // the first tick is posted to it.
    win::PeekMessage(&msg, win::PM_NOREMOVE);
    win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_OPC_DA_TICK, 0, 0);
    int count = 0;
    // The loop feeds itself: handling a message posts the next one. WM_QUIT makes GetMessage
    // return false and ends it.
    while (win::GetMessage(&msg)) {
        // Without a projectRunning function, or while it answers false, the check message does
        // nothing but keep the loop going.
        if (msg.message == win::WM_OPC_DA_CHECK && env_.projectRunning && env_.projectRunning()) {
            if (CheckOpcDaHost(table, name) == 0) WriteOpcItems(*table, name);
        }
        // With ticksPerCheck at 5, the fifth message finds count at 4 and posts a check in place
        // of a tick. The check message itself counts as the first of the next five. The value must
        // not be 0, because it is a divisor.
        if ((count + 1) % timing_.ticksPerCheck == 0) {
            win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_OPC_DA_CHECK, 0, 0);
            count = 0;
        } else {
            win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_OPC_DA_TICK, 0, 0);
            ++count;
        }
        // Paces the loop, since a message is already waiting by now. A stop may have to wait for
        // this pause to end.
        std::this_thread::sleep_for(timing_.tickPause);
    }
    std::vector<OpcGroupRecord*> groups;
    {
        std::lock_guard lock(table->mutex);
        // Pointers are collected under the lock because DisconnectOpcServer takes the lock itself
        // for each group.
        for (auto& group : host->groups) groups.push_back(group.get());
    }
    for (OpcGroupRecord* group : groups) DisconnectOpcServer(*table, *group);
}

void OpcDaWork::ConnectOpcDaHost(const std::shared_ptr<OpcHostTable>& table, OpcHostRecord& host) {
    std::vector<std::pair<OpcGroupRecord*, std::wstring>> groups;
    std::wstring name;
    {
        std::lock_guard lock(table->mutex);
        name = host.host;
        // The names are copied with the pointers, so the connecting below can run without the
        // lock.
        for (auto& group : host.groups) groups.emplace_back(group.get(), group->progId);
    }
    for (auto& [group, progId] : groups) {
        // The result is not needed: after a failed connect the group has no server, and
        // AddOpcItems returns at once.
        ConnectOpcServer(table, name, progId);
        AddOpcItems(*table, *group);
    }
}

// ---- connecting ----

CLSID OpcDaWork::FindOpcServerClsid(const std::wstring& host, const std::wstring& progId) {
    ComPtr<IOPCServerList> list;
    // The lookup runs on the server's computer, because the ProgID need not be registered on this
    // one.
    HRESULT hr = CoCreateInstanceEx(CLSID_OpcServerList, CLSCTX_SERVER, host, IOPCServerList::kIid, list.put());
    if (com::FAILED(hr) || !list) {
        Log(kLogLevelError, kLogFailure, Res(IDS_OPC_CANNOT_CREATE_OBJECT) + L" OpcEnum@" + host + L" (0x" +
                                           Hex(static_cast<std::uint32_t>(hr)) + L" - " + FormatHResultText(hr) + L").");
        return {};
    }
    ComPtr<IEnumGUID> classes;
    // The list is limited to classes registered for OPC DA 2.0, so a server outside that category
    // is not found even if its ProgID exists.
    hr = list->EnumClassesOfCategories({CATID_OPCDAServer20}, {}, reinterpret_cast<IEnumGUID**>(classes.put()));
    if (com::FAILED(hr) || !classes) {
        Log(kLogLevelError, kLogFailure, Res(IDS_OPC_CANNOT_GET_ENUMERATOR) + L" OpcEnum@" + host + L" (0x" +
                                           Hex(static_cast<std::uint32_t>(hr)) + L" - " + FormatHResultText(hr) + L").");
        return {};
    }
    CLSID found;
    const Text wanted = com::WideToBstr(progId);
    com::Guid clsid;
    ULONG fetched = 0;
    // Classes are fetched one at a time; Next answers something other than S_OK at the end of the
    // list, which stops the loop, as does the first match.
    while (found.IsNull() && classes->Next(1, &clsid, &fetched) == com::S_OK) {
        Text name, userType;
        CLSID converted;
        // A class whose details or CLSID cannot be had is passed over, and the search goes on with
        // the next one.
        if (com::SUCCEEDED(list->GetClassDetails(clsid, &name, &userType)) &&
            com::SUCCEEDED(list->CLSIDFromProgID(name, &converted)) && name == wanted)
            found = converted;
    }
    // Only a found class is reported as received.
    const std::wstring tail = L" " + progId + L"@" + host + L" ";
    if (found.IsNull())
        Log(kLogLevelError, kLogFailure, L"CLSID " + Res(IDS_OPC_FOR) + tail + L"не " + Res(IDS_OPC_RECEIVED) + L" .");
    else
        Log(kLogLevelInformation, kLogInfo, L"CLSID " + Res(IDS_OPC_FOR) + tail + Res(IDS_OPC_RECEIVED) + L" .");
    return found;
}

// Fills c step by step: server, group, connection point, subscription, then the read and write
// interface. A failing step logs its reason, gives back what was made before it and answers false,
// so the caller uses c only after true.
bool OpcDaWork::OpenConnection(const std::wstring& host, const std::wstring& progId, const CLSID& clsid,
                                 const std::shared_ptr<OpcHostTable>& table, Connection& c) {
    HRESULT hr = CoCreateInstanceEx(clsid, CLSCTX_SERVER, host, IOPCServer::kIid, c.server.put());
    if (com::FAILED(hr) || !c.server) {
        // A call that succeeds without giving a pointer is logged as E_NOINTERFACE, since its own
        // code would read as success.
        LogFailure(Res(IDS_OPC_CANNOT_CREATE_OBJECT), progId, host, com::FAILED(hr) ? hr : com::E_NOINTERFACE);
        return false;
    }
    // The client name is optional: a server without IOPCCommon is used all the same.
    if (ComPtr<IOPCCommon> common = c.server.As<IOPCCommon>()) common->SetClientName(kClientName);
    DWORD revised = 0;
    // The empty name leaves the naming to the server, so connections do not clash over a group
    // name. The group starts active, as changes are reported only from active groups.
    hr = c.server->AddGroup(u"", 1, kUpdateRateMs, 0, nullptr, nullptr, LOCALE_SYSTEM_DEFAULT, &c.serverGroupHandle,
                            &revised, IOPCItemMgt::kIid, c.itemManager.put());
    if (com::FAILED(hr) || !c.itemManager) {
        LogFailure(Res(IDS_OPC_CANNOT_ADD_GROUP), progId, host, hr);
        c.server.reset();
        return false;
    }
    // The item manager is an interface of the group, so what is asked of it here and below belongs
    // to the group and not to the server.
    ComPtr<IConnectionPointContainer> container = c.itemManager.As<IConnectionPointContainer>();
    if (!container) {
        LogFailure(Res(IDS_OPC_NO_INTERFACE) + L" IConnectionPointContainer " + Res(IDS_OPC_NO_INTERFACE), progId,
                   host, com::E_NOINTERFACE);
        c.Abandon();
        return false;
    }
    hr = container->FindConnectionPoint(IOPCDataCallback::kIid, reinterpret_cast<IConnectionPoint**>(c.connectionPoint.put()));
    container.reset();
    if (com::FAILED(hr) || !c.connectionPoint) {
        LogFailure(Res(IDS_OPC_CANNOT_FIND_INTERFACE) + L" IConnectionPoint " + Res(IDS_OPC_CANNOT_FIND_INTERFACE),
                   progId, host, hr);
        c.Abandon();
        return false;
    }
    c.callback = ComPtr<OPCDataCallback>(new OPCDataCallback(table, env_.post));
    // The subscription is made while the group is still empty, so the first changes after the
    // items are added are not missed.
    hr = c.connectionPoint->Advise(c.callback.get(), &c.cookie);
    if (com::FAILED(hr)) {
        c.cookie = 0;
        LogFailure(Res(IDS_OPC_CANNOT_SUBSCRIBE), progId, host, hr);
        c.Abandon();
        return false;
    }
    // IOPCSyncIO2 is preferred because it can write a quality with the value; the older interface
    // is fetched only when the newer one is missing.
    c.syncIO2 = c.itemManager.As<IOPCSyncIO2>();
    if (!c.syncIO2) c.syncIO = c.itemManager.As<IOPCSyncIO>();
    if (!c.syncIO2 && !c.syncIO) {
        LogFailure(Res(IDS_OPC_NO_IO_INTERFACE), progId, host, com::E_NOINTERFACE);
        c.Abandon();
        return false;
    }
    return true;
}

// Finds the class, opens the connection and stores it in the group record; 0 means connected and 1
// means not. The record is touched only after everything has succeeded, so a failed attempt leaves
// no partial connection in the table.
int OpcDaWork::ConnectOpcServer(const std::shared_ptr<OpcHostTable>& table, const std::wstring& host,
                                  const std::wstring& progId) {
    const CLSID clsid = FindOpcServerClsid(host, progId);
    if (clsid.IsNull()) return 1;
    Connection c;
    if (!OpenConnection(host, progId, clsid, table, c)) return 1;
    {
        std::lock_guard lock(table->mutex);
        // The group is looked up by host and ProgID only now, after the slow calls, so no lock is
        // held while the server is being reached.
        auto h = FindOpcHost(table->hosts, host);
        OpcGroupRecord* group = nullptr;
        if (h != table->hosts.end()) {
            auto g = FindOpcGroup((*h)->groups, progId);
            if (g != (*h)->groups.end()) group = g->get();
        }
        if (group) {
            group->connected = 1;
            group->server = c.server;
            group->itemManager = c.itemManager;
            group->serverGroupHandle = c.serverGroupHandle;
            group->connectionPoint = c.connectionPoint;
            group->adviseCookie = c.cookie;
            group->callback = c.callback;
            group->syncIO = c.syncIO;
            group->syncIO2 = c.syncIO2;
            // Done under the lock that stores the pointers and before AddOpcItems sends an item,
            // so the callback has its group when the first change arrives.
            c.callback->SetGroup(group);
        }
        if (!group) {
            c.Abandon();
            return 1;
        }
    }
    Log(kLogLevelInformation, kLogInfo,
        Res(IDS_OPC_CONNECTING_TO) + L" " + progId + L"@" + host + Res(IDS_OPC_CONNECTED_OK) + L" .");
    return 0;
}

// Moves the connection out of the record under the lock and releases it afterwards without the
// lock. A group without a connection is left alone, so a second call does no harm.
void OpcDaWork::DisconnectOpcServer(OpcHostTable& table, OpcGroupRecord& group) {
    Connection c;
    {
        std::lock_guard lock(table.mutex);
        if (!group.server || !group.itemManager) return;
        c.server = std::move(group.server);
        c.itemManager = std::move(group.itemManager);
        c.serverGroupHandle = std::exchange(group.serverGroupHandle, 0);
        c.connectionPoint = std::move(group.connectionPoint);
        c.cookie = std::exchange(group.adviseCookie, 0);
        c.callback = std::move(group.callback);
        group.syncIO.reset();
        group.syncIO2.reset();
        group.connected = 0;
        // The server may call back until Unadvise has run, so the callback is parted from the
        // group first.
        if (c.callback) c.callback->SetGroup(nullptr);
        // Handles of this connection mean nothing to the next one.
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            SetClientHandle(group, i, 0);
            group.items[i].serverHandle = 0;
        }
    }
    // Only the references this client took are released.
    c.Abandon();
}

// ---- items ----

bool OpcDaWork::ServerAnswers(const ComPtr<IOPCServer>& server) {
    if (!server) return false;
    OPCSERVERSTATUS status;
    // Only the failed state counts as no answer; a server that reports itself suspended, for
    // example, still keeps its connection.
    return com::SUCCEEDED(server->GetStatus(&status)) && status.serverState != OPC_STATUS_FAILED;
}

void OpcDaWork::PostItems(OpcHostTable& table, OpcGroupRecord& group) {
    // The caller holds the table's lock. The address of the record itself is posted, so the item
    // list must not grow or shrink while a receiver may still use it. env_.post has to be set,
    // unlike env_.log, which may be empty.
    for (OpcItemRecord& item : group.items) env_.post(&item, table.generation);
}

void OpcDaWork::MarkLost(OpcHostTable& table, OpcGroupRecord& group) {
    std::lock_guard lock(table.mutex);
    // Any value other than S_OK makes WriteGroup send all values again once the server answers.
    group.rewrite = com::E_FAIL;
    for (OpcItemRecord& item : group.items) {
        item.quality = OPC_QUALITY_UNCERTAIN;
        // A lost item no longer blocks the alternatives after it.
        item.delivered = 0;
    }
    PostItems(table, group);
}

// Called without the lock, since both calls here go to the server. Lost means the server gave no
// status and the items are already marked; Failed means AddItems as a whole did not work; Answered
// means each item has its own result.
OpcDaWork::Sent OpcDaWork::SendItems(OpcHostTable& table, OpcGroupRecord& group, const ComPtr<IOPCServer>& server,
                                     const ComPtr<IOPCItemMgt>& manager, const std::vector<OPCITEMDEF>& defs,
                                     std::vector<OPCITEMRESULT>& results, std::vector<HRESULT>& errors) {
    if (!ServerAnswers(server)) {
        MarkLost(table, group);
        return Sent::Lost;
    }
    const HRESULT hr = manager->AddItems(defs, &results, &errors);
    // Both arrays must be as long as the request, because the callers index them by the position
    // of the item.
    const bool answered = com::SUCCEEDED(hr) && results.size() == defs.size() && errors.size() == defs.size();
    return answered ? Sent::Answered : Sent::Failed;
}

// Offers all items of the group to a connected server and stores the handles it gives. It is used
// after a fresh connect, when the handles of an earlier connection no longer count.
void OpcDaWork::AddOpcItems(OpcHostTable& table, OpcGroupRecord& group) {
    ComPtr<IOPCServer> server;
    ComPtr<IOPCItemMgt> manager;
    std::vector<OPCITEMDEF> defs;
    {
        std::lock_guard lock(table.mutex);
        if (!group.server || !group.itemManager) return;
        server = group.server;
        manager = group.itemManager;
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            // Given before the call, so that a change reported at once finds its item.
            SetClientHandle(group, i, group.nextClientHandle++);
            defs.push_back(Definition(group.items[i], group.items[i].clientHandle));
        }
    }
    std::vector<OPCITEMRESULT> results;
    std::vector<HRESULT> errors;
    const Sent sent = SendItems(table, group, server, manager, defs, results, errors);
    if (sent == Sent::Lost) return;
    std::lock_guard lock(table.mutex);
    const bool answered = sent == Sent::Answered;
    for (std::size_t i = 0; i < group.items.size() && i < defs.size(); ++i) {
        OpcItemRecord& item = group.items[i];
        // Results stand in the order of the request, so position i belongs to item i. With items
        // A, B and C and only B refused, A and C get server handles and B goes to the pending
        // list.
        if (answered && errors[i] == com::S_OK) {
            item.serverHandle = results[i].serverHandle;
            continue;
        }
        SetClientHandle(group, i, 0);
        item.serverHandle = 0;
        // Items refused one by one are kept for another try, once per tag. When the call as a
        // whole failed there is no verdict on any item, and none is listed.
        if (answered && FindOpcItem(group.pendingItems, item.tag) == group.pendingItems.end())
            group.pendingItems.push_back(item);
    }
}

// Offers the refused items again while the server is up, for instance because a tag has since been
// created there. Accepted items leave the pending list, the rest stay.
void OpcDaWork::AddPendingOpcItems(OpcHostTable& table, OpcGroupRecord& group) {
    ComPtr<IOPCServer> server;
    ComPtr<IOPCItemMgt> manager;
    std::vector<OPCITEMDEF> defs;
    {
        std::lock_guard lock(table.mutex);
        if (!group.server || !group.itemManager || group.pendingItems.empty()) return;
        server = group.server;
        manager = group.itemManager;
        for (const OpcItemRecord& pending : group.pendingItems) defs.push_back(Definition(pending, group.nextClientHandle++));
    }
    std::vector<OPCITEMRESULT> results;
    std::vector<HRESULT> errors;
    // After a lost server or a failed call the pending list stays as it is, and the next check
    // tries again.
    if (SendItems(table, group, server, manager, defs, results, errors) != Sent::Answered) return;
    std::lock_guard lock(table.mutex);
    std::vector<OpcItemRecord> stillPending;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // The pending entry is a copy, so the handles have to go to the item of the same tag in
        // the main list.
        auto item = FindOpcItem(group.items, group.pendingItems[i].tag);
        if (errors[i] != com::S_OK || item == group.items.end()) {
            stillPending.push_back(std::move(group.pendingItems[i]));
            continue;
        }
        SetClientHandle(group, static_cast<std::size_t>(item - group.items.begin()), defs[i].clientHandle);
        item->serverHandle = results[i].serverHandle;
    }
    group.pendingItems = std::move(stillPending);
}

// ---- checking ----

int OpcDaWork::PingOpcHost(const std::wstring& host) {
    CPing ping;
    PingReply reply;
    // A ping that fails for whatever reason gets a non-zero status, so the answer is 0 for
    // reachable and 1 for everything else.
    if (!ping.Ping(host, reply, kPingTtl, kPingTimeoutMs, kPingPayload, 0, false)) reply.status = IP_GENERAL_FAILURE;
    return reply.status == 0 ? 0 : 1;
}

int OpcDaWork::CheckOpcDaHost(const std::shared_ptr<OpcHostTable>& tablePtr, const std::wstring& hostName) {
    OpcHostTable& table = *tablePtr;
    OpcHostRecord* host = nullptr;
    std::vector<std::pair<OpcGroupRecord*, std::wstring>> groups;
    {
        std::lock_guard lock(table.mutex);
        auto h = FindOpcHost(table.hosts, hostName);
        if (h == table.hosts.end()) return 1;
        host = h->get();
        for (auto& group : host->groups) groups.emplace_back(group.get(), group->progId);
    }
    // The ping decides only the log line and the return value. The servers below are asked in
    // either case, as a computer may drop pings and still serve OPC.
    const int reach = env_.ping(hostName);
    for (auto& [group, progId] : groups) {
        ComPtr<IOPCServer> server;
        {
            std::lock_guard lock(table.mutex);
            server = group->server;
        }
        if (ServerAnswers(server)) {
            // A healthy connection is left alone; only its refused items are offered again.
            AddPendingOpcItems(table, *group);
            continue;
        }
        {
            std::lock_guard lock(table.mutex);
            group->rewrite = com::E_FAIL;
        }
        // The old connection is closed before the new one opens, which also clears the item
        // handles that belonged to it.
        DisconnectOpcServer(table, *group);
        if (ConnectOpcServer(tablePtr, hostName, progId) != 0) {
            // The items become uncertain and are posted, so their users learn of the loss. The
            // record now has no server, so the next check tries to connect again.
            MarkLost(table, *group);
            continue;
        }
        std::this_thread::sleep_for(timing_.reconnectPause);
        AddOpcItems(table, *group);
        Log(kLogLevelInformation, kLogInfo, Res(IDS_OPC_RECONNECTING) + L" OPC@" + hostName);
    }
    std::lock_guard lock(table.mutex);
    // Logged only when the state changes, so a host that stays down does not fill the log with
    // each check.
    if (reach != host->reach) {
        if (reach == 1)
            Log(kLogLevelError, kLogHostUnreachable, Res(IDS_OPC_HOST) + L" " + hostName + L" " + Res(IDS_OPC_HOST_UNREACHABLE) + L" (0x1)");
        else
            Log(kLogLevelSuccess, kLogInfo, Res(IDS_OPC_HOST) + L" " + hostName + L" " + Res(IDS_OPC_HOST_REACHABLE) + L" (0x0)");
    }
    host->reach = reach;
    return reach;
}

// ---- reading and writing ----

void OpcDaWork::ReadOpcItems(OpcHostTable& table, const std::wstring& hostName) {
    std::vector<OpcGroupRecord*> groups;
    {
        std::lock_guard lock(table.mutex);
        auto h = FindOpcHost(table.hosts, hostName);
        if (h == table.hosts.end()) return;
        for (auto& group : (*h)->groups) groups.push_back(group.get());
    }
    for (OpcGroupRecord* group : groups) {
        ComPtr<IOPCSyncIO> io;
        std::vector<OPCHANDLE> handles;
        std::vector<std::size_t> positions;
        {
            std::lock_guard lock(table.mutex);
            if (!group->server) continue;
            // IOPCSyncIO2 extends IOPCSyncIO, so the newer interface serves for the read as well.
            io = group->syncIO2 ? ComPtr<IOPCSyncIO>(group->syncIO2.get()) : group->syncIO;
            // Items the server refused have no handle to read by.
            for (std::size_t i = 0; i < group->items.size(); ++i)
                if (group->items[i].serverHandle != 0) {
                    handles.push_back(group->items[i].serverHandle);
                    positions.push_back(i);
                }
        }
        if (!io) continue;
        std::vector<OPCITEMSTATE> states;
        std::vector<HRESULT> errors;
        // Reads from the device and not from the server's cache, so the values are current but the
        // call may take longer.
        const HRESULT hr = io->Read(OPC_DS_DEVICE, static_cast<DWORD>(handles.size()), handles.data(), &states, &errors);
        if (com::FAILED(hr) || states.size() != handles.size() || errors.size() != handles.size()) {
            Log(kLogLevelWarning, kLogFailure, Res(IDS_OPC_READ_FROM) + L" OPC@" + hostName + L" " + Res(IDS_OPC_READ_FAILED) +
                                                 L" (0x" + Hex(static_cast<std::uint32_t>(hr)) + L" - " +
                                                 FormatHResultText(hr) + L")");
            continue;
        }
        {
            std::lock_guard lock(table.mutex);
            for (std::size_t k = 0; k < positions.size(); ++k) {
                // The position list leads back from the answer to the item: if item 1 of 0, 1 and
                // 2 was refused, positions are 0 and 2, and the second state belongs to item 2.
                OpcItemRecord& item = group->items[positions[k]];
                // A value waiting to be written must not be replaced by the one just read, or the
                // request would send back the old value.
                if (item.writePending) continue;
                // An item that could not be read loses its value and becomes uncertain, and it is
                // posted all the same so that its users see it.
                item.value = errors[k] == com::S_OK ? std::move(states[k].value) : com::Variant();
                item.quality = errors[k] == com::S_OK ? states[k].quality : OPC_QUALITY_UNCERTAIN;
                env_.post(&item, table.generation);
            }
        }
        Log(kLogLevelInformation, kLogInfo, Res(IDS_OPC_READ_FROM) + L" OPC@" + hostName + L" " + Res(IDS_OPC_READ_OK));
    }
}

void OpcDaWork::WriteOpcItems(OpcHostTable& table, const std::wstring& hostName) {
    std::vector<OpcGroupRecord*> groups;
    {
        std::lock_guard lock(table.mutex);
        auto h = FindOpcHost(table.hosts, hostName);
        if (h == table.hosts.end()) return;
        for (auto& group : (*h)->groups) groups.push_back(group.get());
    }
    // WriteGroup takes the lock by itself, so one slow server does not block the table for the
    // whole host.
    for (OpcGroupRecord* group : groups) WriteGroup(table, *group, hostName);
}

void OpcDaWork::WriteGroup(OpcHostTable& table, OpcGroupRecord& group, const std::wstring& hostName) {
    ComPtr<IOPCServer> server;
    ComPtr<IOPCSyncIO> io;
    ComPtr<IOPCSyncIO2> io2;
    {
        std::lock_guard lock(table.mutex);
        server = group.server;
        io2 = group.syncIO2;
        io = group.syncIO;
    }
    if (!server || (!io && !io2)) return;
    // Asked before the lock is taken, because it is a call to the server.
    const bool answers = ServerAnswers(server);
    std::vector<std::size_t> positions;
    std::vector<OPCHANDLE> handles;
    std::vector<OPCITEMVQT> values;
    {
        std::lock_guard lock(table.mutex);
        // After a loss the server may have restarted without the values, so all of them are due.
        // The mark stays while the server gives no answer.
        const bool rewriteAll = answers && group.rewrite != com::S_OK;
        if (rewriteAll) group.rewrite = com::S_OK;
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            const OpcItemRecord& item = group.items[i];
            // In a rewrite, items without a value are left out, as there is nothing to restore.
            // Otherwise only requested items and those with alwaysWrite are sent.
            const bool wanted = rewriteAll ? !item.value.IsEmpty() : (item.writePending || item.alwaysWrite);
            // A refused item has no handle of this connection; writing by an old one could hit another item.
            if (!wanted || item.serverHandle == 0) continue;
            positions.push_back(i);
            handles.push_back(item.serverHandle);
            OPCITEMVQT vqt;
            vqt.value = item.value;
            vqt.qualitySpecified = true;
            vqt.quality = item.quality;
            values.push_back(std::move(vqt));
        }
    }
    if (handles.empty()) return;
    std::vector<HRESULT> errors;
    HRESULT hr;
    if (io2) {
        hr = io2->WriteVQT(static_cast<DWORD>(handles.size()), handles.data(), values.data(), &errors);
    } else {
        std::vector<com::Variant> plain;
        // The older interface takes plain values, so the quality is not sent on this path.
        for (const OPCITEMVQT& vqt : values) plain.push_back(vqt.value);
        hr = io->Write(static_cast<DWORD>(handles.size()), handles.data(), plain.data(), &errors);
    }
    // A call that failed as a whole keeps the requests for the next pass.
    if (com::FAILED(hr)) return;
    std::lock_guard lock(table.mutex);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        OpcItemRecord& item = group.items[positions[k]];
        // Remembered before the mark is cleared, so a refusal is logged only for a write that was
        // asked for, and not on each pass for an item with alwaysWrite. A refused request is not
        // repeated.
        const bool wasRequested = item.writePending != 0;
        item.writePending = 0;
        if (wasRequested && k < errors.size() && errors[k] != com::S_OK)
            Log(kLogLevelWarning, kLogFailure, L"Не могу записать" + FailureTail(item.tag, hostName, errors[k]));
    }
}
