// Ping over the real ICMP sockets to the loopback only, and over a scripted transport for what
// the loopback cannot show; the RPC ping's activation check.
#include <gtest/gtest.h>

#include "opc/CPing.h"
#include "platform/opcda/SimulatedServer.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// Knows a single name and keeps a list of what it was asked, so a test can prove that a look-up
// took place or was skipped.
class ScriptedResolver final : public net::Resolver {
public:
    std::optional<std::uint32_t> Resolve(const std::string& name) override {
        // Recorded before the answer is chosen, so failed look-ups are listed too.
        asked.push_back(name);
        return name == "known" ? std::optional<std::uint32_t>(kLoopback) : std::nullopt;
    }
    std::vector<std::string> asked;
};

// Returns a prepared reply in place of network traffic and keeps the last request for inspection.
// Its defaults describe a successful echo, so a test changes only what it is about.
class ScriptedTransport final : public net::IcmpTransport {
public:
    bool Available() override { return available; }
    net::EchoReply Echo(const net::EchoRequest& request) override {
        sent = request;
        net::EchoReply r = reply;
        // Empty data in a successful reply stands for a correct echo: the request's own bytes are
        // sent back, whatever their length. A test of wrong data must therefore supply at least
        // one byte.
        if (r.status == net::EchoStatus::Replied && r.data.empty()) r.data = request.payload;
        return r;
    }
    bool available = true;
    net::EchoReply reply{net::EchoStatus::Replied, kLoopback, 1, {}};
    net::EchoRequest sent;
};

// Pings with fixed options: TTL 128, 500 ms, 32 bytes, type of service 0, fragmentation allowed.
// The CPing handed out lives in a thread-local slot and is destroyed by the next call on the same
// thread, so read its error before calling again.
bool PingWith(net::IcmpTransport& transport, net::Resolver& resolver, const std::wstring& host, CPing** out = nullptr) {
    static thread_local std::unique_ptr<CPing> ping;
    ping = std::make_unique<CPing>(transport, resolver);
    PingReply reply;
    const bool ok = ping->Ping(host, reply, 128, 500, 32, 0, false);
    if (out) *out = ping.get();
    return ok;
}

TEST(Ping, TheLoopbackAnswersOverTheSystemSockets) {
    if (!net::SystemIcmp().Available()) GTEST_SKIP() << "no ICMP socket can be opened here";
    ScriptedResolver resolver;
    CPing ping(net::SystemIcmp(), resolver);
    PingReply reply;
    // Asserted, because the reply's fields are worth checking only after a successful ping.
    ASSERT_TRUE(ping.Ping(L"127.0.0.1", reply, 128, 2000, 32, 0, false)) << ping.LastError();
    EXPECT_EQ(reply.address, kLoopback);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_TRUE(resolver.asked.empty()) << "a numeric address needs no look-up";
}

TEST(Ping, AnAddressNoEchoCanReachFailsWithoutTraffic) {
    if (!net::SystemIcmp().Available()) GTEST_SKIP() << "no ICMP socket can be opened here";
    ScriptedResolver resolver;
    CPing ping(net::SystemIcmp(), resolver);
    PingReply reply;
    // The broadcast address: the socket refuses to send to it.
    EXPECT_FALSE(ping.Ping(L"255.255.255.255", reply, 128, 500, 32, 0, false));
    // The same code as for a scripted SendFailed below: a request that cannot leave is reported as
    // an unreachable host, not as a timeout.
    EXPECT_EQ(ping.LastError(), IP_DEST_HOST_UNREACHABLE);
}

// In the first three rows the scripted reply would succeed, so only the missing ICMP or the failed
// look-up can cause the error. The last two rows differ from a correct echo in one respect each:
// 32 bytes of 0x46 have the right length but the wrong content, and 8 bytes of 0x45 the right
// content but the wrong length. Both content and length must therefore be compared.
TEST(Ping, FailuresLeaveTheirErrorCodes) {
    const struct {
        const char* what;
        std::wstring host;
        bool available;
        net::EchoReply reply;
        std::uint32_t error;
    } cases[] = {
        {"no ICMP", L"127.0.0.1", false, {net::EchoStatus::Replied, kLoopback, 1, {}}, ERROR_CALL_NOT_IMPLEMENTED},
        {"unresolvable name", L"no-such-computer", true, {net::EchoStatus::Replied, kLoopback, 1, {}}, WSAHOST_NOT_FOUND},
        {"name the host text cannot carry", L"компьютер", true, {net::EchoStatus::Replied, kLoopback, 1, {}}, WSAHOST_NOT_FOUND},
        {"no reply", L"127.0.0.1", true, {net::EchoStatus::TimedOut, 0, 0, {}}, IP_REQ_TIMED_OUT},
        {"not sent", L"127.0.0.1", true, {net::EchoStatus::SendFailed, 0, 0, {}}, IP_DEST_HOST_UNREACHABLE},
        {"other data", L"127.0.0.1", true, {net::EchoStatus::Replied, kLoopback, 1, std::vector<std::uint8_t>(32, 0x46)},
         ERROR_UNEXP_NET_ERR},
        {"short data", L"127.0.0.1", true, {net::EchoStatus::Replied, kLoopback, 1, std::vector<std::uint8_t>(8, 0x45)},
         ERROR_UNEXP_NET_ERR},
    };
    for (const auto& c : cases) {
        ScriptedTransport transport;
        transport.available = c.available;
        transport.reply = c.reply;
        ScriptedResolver resolver;
        CPing* ping = nullptr;
        EXPECT_FALSE(PingWith(transport, resolver, c.host, &ping)) << c.what;
        EXPECT_EQ(ping->LastError(), c.error) << c.what;
    }
}

// Each option differs from those used in the other tests, so a constant put in place of an
// argument would be noticed.
TEST(Ping, ANameIsLookedUpAndTheRequestCarriesTheGivenOptions) {
    ScriptedTransport transport;
    ScriptedResolver resolver;
    CPing ping(transport, resolver);
    PingReply reply;
    ASSERT_TRUE(ping.Ping(L"known", reply, 64, 700, 16, 4, true));
    // Comparing the whole list also proves that the name was looked up just once.
    EXPECT_EQ(resolver.asked, std::vector<std::string>{"known"});
    EXPECT_EQ(transport.sent.address, kLoopback);
    EXPECT_EQ(transport.sent.ttl, 64);
    EXPECT_EQ(transport.sent.tos, 4);
    EXPECT_TRUE(transport.sent.dontFragment);
    EXPECT_EQ(transport.sent.timeoutMs, 700u);
    EXPECT_EQ(transport.sent.payload, std::vector<std::uint8_t>(16, 0x45));
}

// The result of the activation comes back unchanged: success for the host registered here, and the
// RPC error for a host on which this test registers nothing.
TEST(RpcPingCheck, AnswersTheActivationResultOfOpcEnum) {
    opcda::SimulatedServer sim;
    sim.RegisterOn(L"rpc-host");
    EXPECT_EQ(CheckOpcEnum(L"rpc-host"), com::S_OK);
    EXPECT_EQ(CheckOpcEnum(L"other-host"), opcda::RPC_S_SERVER_UNAVAILABLE);
}

}  // namespace
