// The client against servers on 127.0.0.1: an open62541 server in this process, a listener that
// never answers, and the node-opcua peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <open62541/types.h>

#include <chrono>
#include <cmath>

#include "opc/OpcDebug.h"
#include "opc/OpcUaClient.h"
#include "opc/UaTestServer.h"
#include "opc/UaTestSupport.h"

namespace {

using namespace ua_test;
using com::Variant;

// Drives COPCUAWork over loopback sockets and judges it by its reports, its connection status and
// its debug lines. A typical test adds nodes to a server, starts it, creates a Client for some
// node names and waits for an expected report, then changes something and waits again. The worker
// has its own thread, so results are awaited with a time limit rather than read at once. One test
// replaces the server with a socket that stays silent, and the last uses a separate peer process
// and is skipped where node is not installed.
const std::wstring kHost = L"127.0.0.1";

OpcUaNodeKey Node(std::uint16_t port, const std::wstring& name) { return {kHost, port, name}; }

// A client serving the nodes, recording what it reports.
struct Client {
    explicit Client(const std::vector<OpcUaNodeKey>& nodes) : work(nodes) {
        // Set before the thread starts, so that the first reports already have a receiver.
        work.SetCallback(log.CallbackFor(work));
        work.StartThread();
    }
    // Declared before work and therefore destroyed after it: the callback writes here for as long
    // as the worker can still report.
    ReportLog log;
    COPCUAWork work;
};

// Status and type count as well as the number, so a last value repeated after a loss does not
// match. Exact comparison is fine because the tests use values that a double holds exactly, such
// as 2.5.
bool GoodDouble(const Report& r, double value) {
    return r.status == kUaStatusConnected && r.resolved && r.value.type == UaType::Double && r.value.d == value;
}

// Debug lines, for what the client only says there.
class DebugLines {
public:
    DebugLines() {
        // The sink is called from the client's worker while the test thread searches the lines,
        // hence the lock on both sides.
        SetOpcDebugSink([this](const std::wstring& line) {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
        });
    }
    // Tests declare this object after the client, so it goes first while the worker still runs;
    // the sink must be detached before the lines disappear.
    ~DebugLines() { SetOpcDebugSink(nullptr); }
    bool Has(const std::wstring& part) const {
        std::lock_guard guard(lock_);
        for (const std::wstring& line : lines_)
            if (line.find(part) != std::wstring::npos) return true;
        return false;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::wstring> lines_;
};

TEST(OpcUaClient, ResolvesABrowsePathAndDeliversItsChanges) {
    UaTestServer server;
    server.AddDouble("A.B.C", 1.5);
    server.AddDouble("A.B.D", 7);
    server.Start();
    Client client({Node(server.Port(), L"A.B.C"), Node(server.Port(), L"A.B.Missing")});

    ASSERT_TRUE(client.log.WaitFor(L"A.B.C", [](const Report& r) { return GoodDouble(r, 1.5); }));
    server.WriteDouble("A.B.C", 2.5);
    EXPECT_TRUE(client.log.WaitFor(L"A.B.C", [](const Report& r) { return GoodDouble(r, 2.5); }));

    // A name with no match stays unresolved and is reported empty.
    EXPECT_FALSE(client.work.IsTagResolved({kHost, server.Port()}, L"A.B.Missing"));
    // Each matching report overwrites the flag, so the last report for the missing name decides.
    bool reportedEmpty = false;
    for (const Report& r : client.log.Reports())
        if (r.node.node == L"A.B.Missing") reportedEmpty = r.value.type == UaType::None && !r.resolved;
    EXPECT_TRUE(reportedEmpty);
}

TEST(OpcUaClient, FindsNamesPastContinuationPointsAndInEitherEncodingOfCyrillic) {
    UaTestServer server;   // answers at most 50 references per browse
    // At 50 references per answer, 120 entries need at least three answers, so a lookup that stops
    // at the first one cannot see them all.
    server.AddFolderEntries("Big", 120);
    server.AddDouble("\xD0\xA6\xD0\xB5\xD1\x85.\xD0\x94\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5", 3);   // UTF-8
    // The digit 2 is spelled \x32 because a hex escape swallows every hex digit after it: \xF52
    // would be read as a single escape.
    server.AddDouble("\xD6\xE5\xF5\x32.T", 4);   // Windows-1251 bytes
    server.Start();
    const std::wstring utf8Name = L"\u0426\u0435\u0445.\u0414\u0430\u0432\u043B\u0435\u043D\u0438\u0435";
    const std::wstring cp1251Name = L"\u0426\u0435\u0445" L"2.T";
    Client client({Node(server.Port(), L"Big.V117"), Node(server.Port(), utf8Name), Node(server.Port(), cp1251Name)});

    EXPECT_TRUE(client.log.WaitFor(L"Big.V117", [](const Report& r) { return GoodDouble(r, 117); }));
    EXPECT_TRUE(client.log.WaitFor(utf8Name, [](const Report& r) { return GoodDouble(r, 3); }));
    EXPECT_TRUE(client.log.WaitFor(cp1251Name, [](const Report& r) { return GoodDouble(r, 4); }));
}

TEST(OpcUaClient, WritesConvertedToTheNodesTypeAndSendsNothingThatDoesNotFit) {
    UaTestServer server;
    const UA_Int16 i16 = 0;
    server.AddScalar("W.I16", &i16, UA_TYPES_INT16);
    server.AddDouble("W.D", 1);
    server.AddString("W.S", "");
    const UA_DateTime when = 0;
    server.AddScalar("W.T", &when, UA_TYPES_DATETIME);
    server.Start();
    const std::uint16_t port = server.Port();
    Client client({Node(port, L"W.I16"), Node(port, L"W.D"), Node(port, L"W.S"), Node(port, L"W.T")});
    // The test waits for the connection itself, since what follows is checked on the server and
    // not through reports.
    ASSERT_TRUE(WaitUntil([&] { return client.work.GetConnectionStatus({kHost, port}) == kUaStatusConnected; }));

    DebugLines debug;
    // Text that is no number cannot become a Double. It is queued ahead of the three good writes,
    // so once those have arrived the untouched W.D is meaningful.
    client.work.QueueWrite({kHost, port}, L"W.D", Variant(L"abc"));
    // Conversion to an integer node drops the fraction: 3.7 must arrive as 3, not 4.
    client.work.QueueWrite({kHost, port}, L"W.I16", Variant(3.7));
    client.work.QueueWrite({kHost, port}, L"W.S", Variant(L"\u041F\u0440\u0438\u0432\u0435\u0442"));
    client.work.QueueWrite({kHost, port}, L"W.T", Variant::Date(45000.5));
    // Polls the server's own copy of the node. A read without data counts as not yet, and the
    // variant is cleared on every round because each read returns a new one.
    auto read = [&](const char* path, auto check) {
        return WaitUntil([&] {
            UA_Variant v = server.Read(path);
            const bool ok = v.data && check(v);
            UA_Variant_clear(&v);
            return ok;
        });
    };
    EXPECT_TRUE(read("W.I16", [](const UA_Variant& v) { return *static_cast<UA_Int16*>(v.data) == 3; }));
    EXPECT_TRUE(read("W.S", [](const UA_Variant& v) {
        // A UA_String carries a length and no terminating zero, so the length has to be passed on.
        const auto* s = static_cast<UA_String*>(v.data);
        return std::string(reinterpret_cast<char*>(s->data), s->length) == "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    }));
    // 45000.5 days after 1899-12-30 is 2023-03-15 12:00 UTC.
    const UA_DateTime expected = (UA_DateTime)(1678881600LL) * UA_DATETIME_SEC + UA_DATETIME_UNIX_EPOCH;
    // UA_DateTime counts 100 ns steps from 1601, hence the scaling and the epoch offset. Day 25569
    // is 1970-01-01, so 45000.5 leaves 19431.5 days, and times 86400 that is 1678881600 seconds.
    EXPECT_TRUE(read("W.T", [&](const UA_Variant& v) { return *static_cast<UA_DateTime*>(v.data) == expected; }));
    EXPECT_TRUE(debug.Has(L"W.D not sent"));
    UA_Variant d = server.Read("W.D");
    EXPECT_EQ(*static_cast<UA_Double*>(d.data), 1.0);
    UA_Variant_clear(&d);
}

TEST(OpcUaClient, ALostServerIsReportedBadThenGoodAgainAndWritesWhileLostAreDropped) {
    UaTestServer server;
    server.AddDouble("P.X", 5);
    server.Start();
    const std::uint16_t port = server.Port();
    Client client({Node(port, L"P.X")});
    ASSERT_TRUE(client.log.WaitFor(L"P.X", [](const Report& r) { return GoodDouble(r, 5); }));

    DebugLines debug;
    server.Stop();
    // The loss must have been noticed before the next write is queued; otherwise it might still
    // count as a write to a live connection.
    EXPECT_TRUE(client.log.WaitFor(L"P.X", [](const Report& r) { return r.status == kUaStatusLost; }));
    client.work.QueueWrite({kHost, port}, L"P.X", Variant(9.0));
    // Waiting for the drop before the restart makes sure that 9.0 is not still queued when the
    // server comes back.
    EXPECT_TRUE(WaitUntil([&] { return debug.Has(L"P.X dropped"); }));

    server.Start();
    // A value not seen before the loss, so the awaited report cannot be an old one.
    server.WriteDouble("P.X", 6);
    EXPECT_TRUE(client.log.WaitFor(L"P.X", [](const Report& r) { return GoodDouble(r, 6); }, 15s));
    // The 6 could be just the first value read after reconnecting; a further change shows that
    // updates flow again.
    server.WriteDouble("P.X", 8);
    EXPECT_TRUE(client.log.WaitFor(L"P.X", [](const Report& r) { return GoodDouble(r, 8); }));
}

TEST(OpcUaClient, TwoServersAtOnce) {
    UaTestServer first, second;
    first.AddDouble("S.V", 1);
    second.AddDouble("S.V", 2);
    first.Start();
    second.Start();
    Client client({Node(first.Port(), L"S.V"), Node(second.Port(), L"S.V")});
    auto from = [](std::uint16_t port, double value) {
        // Both servers have a node of the same name, so only the port tells their reports apart.
        // The captures are copies because the returned test outlives this call.
        return [=](const Report& r) { return r.node.port == port && GoodDouble(r, value); };
    };
    EXPECT_TRUE(client.log.WaitFor(L"S.V", from(first.Port(), 1)));
    EXPECT_TRUE(client.log.WaitFor(L"S.V", from(second.Port(), 2)));
    second.WriteDouble("S.V", 20);
    EXPECT_TRUE(client.log.WaitFor(L"S.V", from(second.Port(), 20)));
}

// Takes connections and never answers them.
class SilentListener {
public:
    SilentListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is still zero, so the system picks a free one, which getsockname
        // then reads back.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Nothing ever calls accept: the kernel completes the TCP handshake for queued
        // connections, so a client gets connected and then waits for a protocol answer that does
        // not come.
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    std::uint16_t Port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

TEST(OpcUaClient, StopDuringAConnectThatNeverCompletesIsBoundedByTheTimeout) {
    SilentListener listener;
    auto client = std::make_unique<Client>(std::vector<OpcUaNodeKey>{Node(listener.Port(), L"A")});
    std::this_thread::sleep_for(300ms);   // the worker is inside its connect now
    const auto start = std::chrono::steady_clock::now();
    client->work.StopThread();
    const auto took = std::chrono::steady_clock::now() - start;
    // StopThread has to wait for the pending connect to give up, so it is held to an upper limit
    // and not expected to return at once.
    EXPECT_LT(took, 6s);
    // The connect never succeeded, so the status has not moved from its initial value.
    EXPECT_EQ(client->work.GetConnectionStatus({kHost, listener.Port()}), kUaStatusNew);
    // Destroys a client whose thread has already been stopped, which must work too, while the
    // listener is still open.
    client.reset();
}

TEST(OpcUaClient, NodeOpcUaPeerValuesFlowAndWritesArrive) {
    if (!NodePeer::Available()) GTEST_SKIP() << "node is not installed";
    NodePeer peer;
    ASSERT_TRUE(peer.Started());
    const std::uint16_t port = peer.Port();
    const std::wstring shop = L"\u0426\u0435\u0445.\u0422\u0435\u043C\u043F\u0435\u0440\u0430\u0442\u0443\u0440\u0430";
    Client client({Node(port, L"Plant.Counter"), Node(port, L"Plant.Setpoint"), Node(port, L"Plant.Label"),
                   Node(port, shop)});
    // Means that no value has been seen yet. The first one becomes the baseline and fails the test
    // below, since it is not greater than itself; only a later, larger value passes.
    std::int64_t first = -1;
    ASSERT_TRUE(client.log.WaitFor(L"Plant.Counter", [&](const Report& r) {
        if (r.status != kUaStatusConnected || r.value.type != UaType::Int32) return false;
        if (first < 0) first = r.value.i;
        return r.value.i > first;   // it changes
    }, 20s));
    EXPECT_TRUE(client.log.WaitFor(shop, [](const Report& r) { return r.resolved && r.value.type == UaType::Double; }));

    // The written nodes are also watched, so each write is confirmed by the change report that
    // comes back from the peer.
    client.work.QueueWrite({kHost, port}, L"Plant.Setpoint", Variant(42.5));
    client.work.QueueWrite({kHost, port}, L"Plant.Label", Variant(L"\u0422\u0435\u0441\u0442"));
    EXPECT_TRUE(client.log.WaitFor(L"Plant.Setpoint", [](const Report& r) { return GoodDouble(r, 42.5); }));
    EXPECT_TRUE(client.log.WaitFor(L"Plant.Label", [](const Report& r) {
        // Report text holds UTF-8 bytes, so the expected string is the written word in that
        // encoding.
        return r.value.type == UaType::String && r.value.text == "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82";
    }));
}

}  // namespace
