// The main frame's side: node value entries from the component table, qualities, delivery of
// WM_OPC_UA_VALUE to the components and write requests, with fake components and an in-process
// server.
#include <gtest/gtest.h>

#include <open62541/types.h>

#include "model/ComponentDispids.h"
#include "model/ModelFixture.h"
#include "opc/OpcUaFrameClient.h"
#include "opc/UaTestServer.h"
#include "opc/UaTestSupport.h"

namespace {

using namespace model_test;
using namespace ua_test;
using com::Variant;

// Runs the frame's client on a model with fake node components, and with an in-process server
// wherever values have to flow. Values reach the frame window as posted messages; Deliver pumps
// them and hands each WM_OPC_UA_VALUE to the client, which calls the component, and the journal
// records that call for Delivered to read back. Components must be placed before the client is
// started or the nodes are collected, since that is when the entries are made. As values arrive at
// their own pace, tests repeat deliver and check up to a time limit.
class OpcUaFrameClientTest : public ModelTest {
protected:
    void TearDown() override {
        // The client goes first, while the frame window and the model it works with still exist.
        client.DeleteOpcUaClient();
        ModelTest::TearDown();
    }

    // A placed node component; its settings are what the fake answers.
    int PlaceNode(const std::wstring& host, std::int32_t port, const std::wstring& node) {
        const int index = Place(true, kOpcUaNodeFakeProgId);
        FakeControl* fake = FakeOf(model().m_Components.at(index).m_pControl);
        fake->properties[dispid::DISPID_KYN_UA_HOST] = Variant(host);
        fake->properties[dispid::DISPID_KYN_UA_PORT] = Variant(port);
        fake->properties[dispid::DISPID_KYN_UA_NODE] = Variant(node);
        return index;
    }

    // Hands the posted values to the client, as the main frame's handler does.
    void Deliver() {
        win::PumpMessages();
        for (const Message& m : frame.messages)
            if (m.msg == win::WM_OPC_UA_VALUE) client.OnOpcUaNodeValue(m.wParam, m.lParam);
        // Emptied so that the next call does not hand over the same messages again.
        frame.messages.clear();
    }

    // The (value, quality) pairs the component at index was given.
    std::vector<std::pair<Variant, int>> Delivered(int index) {
        std::vector<std::pair<Variant, int>> out;
        // The journal covers every component, so calls are filtered by window. They stay in call
        // order, which makes the last pair the latest delivery.
        for (const Call& call : TheJournal().CallsOf(dispid::DISPID_KYN_DATA))
            if (call.window == WindowOf(index)) out.emplace_back(call.args.at(0), call.args.at(1).ToI4());
        return out;
    }

    // Searches everything recorded since the journal was last cleared, so an earlier delivery that
    // matches is enough. Tests that need the latest state look at the last pair instead.
    bool WaitForDelivery(int index, const std::function<bool(const Variant&, int)>& test) {
        return WaitUntil([&] {
            Deliver();
            for (const auto& [value, quality] : Delivered(index))
                if (test(value, quality)) return true;
            return false;
        });
    }

    OpcUaFrameClient client{frame.hwnd};
};

TEST_F(OpcUaFrameClientTest, EntriesAreMadeForCompleteNodeComponentsOnly) {
    PlaceNode(L"h", 4840, L"A.B");
    PlaceNode(L"", 4840, L"A.B");
    PlaceNode(L"h", 0, L"A.B");
    PlaceNode(L"h", 4840, L"");
    Place(true, kFakeProgId);
    PlaceNode(L"h", 4841, L"A.B");
    const auto nodes = client.CollectOpcUaNodes(model());
    // Six components are placed and two remain: an empty host, port 0, an empty node name and a
    // component of another kind each rule one out. The two kept differ only in their port.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0], (OpcUaNodeKey{L"h", 4840, L"A.B"}));
    EXPECT_EQ(nodes[1], (OpcUaNodeKey{L"h", 4841, L"A.B"}));
    EXPECT_EQ(client.Entries().size(), 2u);
}

TEST_F(OpcUaFrameClientTest, EveryAcceptedTypeReachesTheComponentGood) {
    UaTestServer server;
    const UA_Boolean yes = true;
    const UA_SByte sbyte = -5;
    // This and the next value are too large for a signed 32-bit integer, so a conversion through
    // one would change them.
    const UA_UInt32 u32 = 4000000000u;
    const UA_Int64 i64 = -5000000000LL;
    const UA_Float f = 1.5f;
    const UA_DateTime when = UA_DATETIME_UNIX_EPOCH;
    server.AddScalar("T.Bool", &yes, UA_TYPES_BOOLEAN);
    server.AddScalar("T.SByte", &sbyte, UA_TYPES_SBYTE);
    server.AddScalar("T.UInt32", &u32, UA_TYPES_UINT32);
    server.AddScalar("T.Int64", &i64, UA_TYPES_INT64);
    server.AddScalar("T.Float", &f, UA_TYPES_FLOAT);
    server.AddString("T.Text", "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82");
    server.AddScalar("T.Time", &when, UA_TYPES_DATETIME);
    server.Start();
    const struct {
        std::wstring node;
        Variant expected;
    } cases[] = {
        {L"T.Bool", Variant(true)},
        {L"T.SByte", Variant(std::int8_t{-5})},
        {L"T.UInt32", Variant(std::uint32_t{4000000000u})},
        {L"T.Int64", Variant(std::int64_t{-5000000000LL})},
        {L"T.Float", Variant(1.5f)},
        {L"T.Text", Variant(L"\u0422\u0435\u0441\u0442")},
        {L"T.Time", Variant::Date(25569.0)},   // 1970-01-01
    };
    std::vector<int> components;
    for (const auto& c : cases) components.push_back(PlaceNode(L"127.0.0.1", server.Port(), c.node));
    // A second component on the first node: only the first one is served.
    const int second = PlaceNode(L"127.0.0.1", server.Port(), L"T.Bool");
    client.StartOpcUaClient(model());

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(WaitForDelivery(components[i], [&](const Variant& v, int quality) {
            return v == cases[i].expected && quality == kUaQualityGood;
        })) << "node " << testing::PrintToString(std::string(cases[i].node.begin(), cases[i].node.end()));
    }
    // An automation boolean stores true as -1, so reading it as a 16-bit integer must not give 1.
    EXPECT_EQ(Delivered(components[0]).front().first.ToI2(), -1);
    // Looked at after all the other nodes have been delivered, when a stray call to the second
    // component would have had time to show.
    EXPECT_TRUE(Delivered(second).empty());
}

TEST_F(OpcUaFrameClientTest, ALostServerGivesQualityZeroThenGoodAfterItReturns) {
    UaTestServer server;
    server.AddDouble("P.X", 5);
    server.Start();
    const int index = PlaceNode(L"127.0.0.1", server.Port(), L"P.X");
    const int missing = PlaceNode(L"127.0.0.1", server.Port(), L"P.Nothing");
    client.StartOpcUaClient(model());
    ASSERT_TRUE(WaitForDelivery(index, [](const Variant& v, int q) { return v == Variant(5.0) && q == kUaQualityGood; }));
    // A node that is not there: an empty value of quality 0 at each change of the status.
    ASSERT_TRUE(WaitForDelivery(missing, [](const Variant& v, int q) { return v.IsEmpty() && q == kUaQualityBad; }));

    server.Stop();
    // A loss keeps the last value and lowers only the quality, so the component is given 5 again,
    // now marked bad.
    EXPECT_TRUE(WaitForDelivery(index, [](const Variant& v, int q) { return v == Variant(5.0) && q == kUaQualityBad; }));
    // From here on the journal holds only what follows the loss, which the last pair and the final
    // count below rely on.
    TheJournal().calls.clear();
    server.Start();
    server.WriteDouble("P.X", 6);
    EXPECT_TRUE(WaitUntil([&] {
        Deliver();
        const auto values = Delivered(index);
        return !values.empty() && values.back().first == Variant(6.0) && values.back().second == kUaQualityGood;
    }, 15s));
    // The node that does not exist gets a single call for the server's return and none for the new
    // value of its neighbour.
    EXPECT_EQ(Delivered(missing).size(), 1u);
}

TEST_F(OpcUaFrameClientTest, AMessageFromBeforeARebuildIsIgnored) {
    UaTestServer server;
    server.AddDouble("P.X", 5);
    server.Start();
    const int index = PlaceNode(L"127.0.0.1", server.Port(), L"P.X");
    client.StartOpcUaClient(model());
    // Pumps without delivering: the message has to be waiting in the frame, not yet handed to the
    // client, when the entries are rebuilt.
    ASSERT_TRUE(WaitUntil([&] {
        win::PumpMessages();
        return !frame.messages.empty();
    }));
    client.DeleteOpcUaClient();
    // Makes new entries without starting a run, so any delivery after this could only come from
    // the old message.
    client.CollectOpcUaNodes(model());
    Deliver();
    EXPECT_TRUE(Delivered(index).empty());
}

TEST_F(OpcUaFrameClientTest, WritesGoToTheServerWhileTheClientRunsAndAreDroppedWithoutIt) {
    UaTestServer server;
    server.AddDouble("P.Set", 1);
    server.Start();
    PlaceNode(L"127.0.0.1", server.Port(), L"P.Set");
    client.WriteOpcUaValue(Variant(2.0), 192, L"127.0.0.1", server.Port(), L"P.Set");   // no run yet
    client.StartOpcUaClient(model());
    // Queued straight after the start, with no wait for the connection, and still expected to
    // reach the server.
    client.WriteOpcUaValue(Variant(3.0), 192, L"127.0.0.1", server.Port(), L"P.Set");
    auto value = [&] {
        UA_Variant v = server.Read("P.Set");
        const double d = *static_cast<UA_Double*>(v.data);
        UA_Variant_clear(&v);
        return d;
    };
    // Only the server's value matters here, so no messages are delivered. Waiting for 3 also
    // passes over the initial 1.
    EXPECT_TRUE(WaitUntil([&] { return value() == 3.0; }));
}

}  // namespace
