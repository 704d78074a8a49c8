/*
 * Checks the wrappers through which the model talks to its service controls and components. Each
 * wrapper method has to become one dispatch call with a fixed DISPID and fixed argument types, and
 * results and out parameters have to come back to the caller. The plain test uses wrappers that
 * were never created; the fixture registers a recording fake under each wrapper's class id,
 * creates the wrappers on the frame's window and reads the journal. The value -101 stands for "no
 * answer" throughout, but a refused call is treated differently: service wrappers let the error
 * through, component getters turn it into -101.
 */
#include "ModelFixture.h"

#include <functional>

#include "model/ComponentDispids.h"
#include "model/ComponentInterface.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"

namespace model_test {
namespace {

using com::VARTYPE;

TEST(ServiceControls, GettersAnswerNoAnswerWithoutAWindow) {
    CDSRV server;
    CDUnit unit;
    CDUnitCln client;
    // Starts at a value other than 0, so that an out parameter cleared or overwritten without a
    // call would be noticed.
    std::int32_t id = 5;
    std::uint32_t record = 0;
    // The wrappers return integers as well as doubles; converting all of them to double lets one
    // table and one comparison cover them.
    const std::pair<const char*, std::function<double()>> getters[] = {
        {"open", [&] { return server.Open(); }},
        {"close", [&] { return server.Close(); }},
        {"channel count", [&] { return server.GetChannelCount(); }},
        {"float 1", [&] { return server.GetChannelFloat1(0); }},
        {"float 2", [&] { return server.GetChannelFloat2(0); }},
        {"group 1", [&] { return server.GetGroupKey1(0); }},
        {"group 2", [&] { return server.GetGroupKey2(0); }},
        {"channel int", [&] { return server.GetChannelInt(0); }},
        {"channel id", [&] { return server.GetChannelId(0, &id); }},
        {"watchdog", [&] { return server.Watchdog(0); }},
        {"channel value", [&] { return server.GetChannelValue(0); }},
        {"read block", [&] { return server.ReadBlock(0, 10, 0.5, 0, 1); }},
        {"component state", [&] { return server.GetComponentState(); }},
        {"instance number", [&] { return server.GetInstanceNumber(); }},
        {"unit reset", [&] { return unit.Reset(); }},
        {"unit read", [&] { return unit.ReadData(&id, 1, &id); }},
        {"unit configuration", [&] { return unit.SetConfiguration(L"filtrdiff"); }},
        {"unit parameter", [&] { return unit.SetParam(0, 1.0); }},
        {"unit service", [&] { return unit.SetServiceMode(0); }},
        {"unit named", [&] { return unit.SetNamedParam(10, L"x", 0.0); }},
        {"client configuration", [&] { return client.SetConfiguration(L"VoltMeter"); }},
        {"client reset", [&] { return client.Reset(); }},
        {"client service", [&] { return client.SetServiceMode(1); }},
        {"client read", [&] { return client.ReadData(1); }},
        {"client text", [&] { return client.SetText(0, L"x"); }},
        {"client parameter", [&] { return client.SetParam(2, 9600); }},
        {"client record size", [&] { return client.GetRecordSize(&record); }},
    };
    for (const auto& [what, call] : getters) EXPECT_DOUBLE_EQ(call(), -101.0) << what;
    EXPECT_EQ(id, 5);
    // Text has no number to stand for a missing answer, so these getters return an empty string.
    EXPECT_TRUE(server.GetChannelName(0).empty());
    EXPECT_TRUE(server.GetChannelText(0).empty());
    EXPECT_TRUE(server.GetInputName(0).empty());
    EXPECT_TRUE(KynPath().GetDirectory(L"DirScada").empty());
    EXPECT_NO_THROW(WindowsLog().Write(1, kLogProgramError, L"nobody listens"));
}

struct ExpectedCall {
    const char* what;
    std::function<void()> call;
    com::DISPID dispid;
    // In the order of the method's parameters; empty for a call without arguments.
    std::vector<VARTYPE> types;
};

// Registers a recording fake under each wrapper's class id and creates the wrappers on it.
class ServiceCallsTest : public ModelTest {
protected:
    // The base setup runs first, since the wrappers are created as children of the frame it
    // prepares.
    void SetUp() override {
        ModelTest::SetUp();
        const std::pair<com::Guid, const wchar_t*> classes[] = {
            {CDSRV::kClsid, L"Test.ChannelServer.1"}, {CDUnit::kClsid, L"Test.Unit.1"},
            {CDUnitCln::kClsid, L"Test.UnitCln.1"},   {CDWindowslog::kClsid, L"Test.Log.1"},
            {CDKynPath::kClsid, L"Test.Path.1"},
        };
        // The registry lives as long as the test program while this setup runs before each test,
        // so only the first run registers. The factory makes a new fake each time, so the wrappers
        // never share properties or refusals.
        for (const auto& [clsid, progId] : classes)
            if (!com::ClassRegistry::Instance().IsRegistered(clsid))
                com::ClassRegistry::Instance().Register(
                    {clsid, progId, L"", L"", [] { return com::DispatchPtr(new FakeControl()); }});
        // A failed creation is fatal here, and GoogleTest then skips the test body, which would
        // otherwise run against wrappers without a window.
        ASSERT_TRUE(server.Create(frame.hwnd, IDC_KYN_SERVER));
        ASSERT_TRUE(unit.Create(frame.hwnd, IDC_KYN_FILTER_UNIT));
        ASSERT_TRUE(client.Create(frame.hwnd, IDC_KYN_WATTMETER));
        ASSERT_TRUE(log.Create(frame.hwnd, 0));
        ASSERT_TRUE(path.Create(frame.hwnd, 0, true));
    }

    // Members of the derived class are destroyed before those of the base, so the wrappers go
    // before the frame whose window they were created on.
    CDSRV server;
    CDUnit unit;
    CDUnitCln client;
    CDWindowslog log;
    CDKynPath path;
};

// The DISPIDs belong to each class and repeat across wrappers: 5 is a read on the unit and on the
// client but SaveAs on the path. The types matter as much as the number: SetParam(10, 2.5) on the
// unit must arrive as an integer and a double, while the client's SetParam(2, 9600) takes two
// integers.
TEST_F(ServiceCallsTest, EachCallSendsItsDispidAndArgumentTypes) {
    using namespace com;
    // The lambdas capture these by reference, so they have to stay alive until the loop below has
    // run them all. An out parameter is listed under the type it points to: VT_I4 for out, VT_UI4
    // for record.
    std::int32_t out = 0;
    std::uint32_t record = 0;
    std::wstring a = L"a", b = L"b", c = L"c";
    const ExpectedCall cases[] = {
        {"open", [&] { server.Open(); }, 2, {}},
        {"close", [&] { server.Close(); }, 3, {}},
        {"count", [&] { server.GetChannelCount(); }, 7, {}},
        {"float 1", [&] { server.GetChannelFloat1(3); }, 4, {VT_I4}},
        {"float 2", [&] { server.GetChannelFloat2(3); }, 13, {VT_I4}},
        {"name", [&] { server.GetChannelName(3); }, 9, {VT_I4}},
        {"text", [&] { server.GetChannelText(3); }, 10, {VT_I4}},
        {"group 1", [&] { server.GetGroupKey1(3); }, 24, {VT_I4}},
        {"group 2", [&] { server.GetGroupKey2(3); }, 25, {VT_I4}},
        {"int", [&] { server.GetChannelInt(3); }, 95, {VT_I4}},
        {"id", [&] { server.GetChannelId(3, &out); }, 63, {VT_I4, VT_I4}},
        {"input name", [&] { server.GetInputName(3); }, 83, {VT_I4}},
        {"watchdog", [&] { server.Watchdog(0); }, 27, {VT_I4}},
        {"value", [&] { server.GetChannelValue(3); }, 32, {VT_I4}},
        {"block", [&] { server.ReadBlock(3, 100, 0.5, 1, 7); }, 33, {VT_I4, VT_I4, VT_R8, VT_I4, VT_I4}},
        {"state", [&] { server.GetComponentState(); }, 51, {}},
        {"instance", [&] { server.GetInstanceNumber(); }, 55, {}},
        {"unit reset", [&] { unit.Reset(); }, 1, {}},
        {"unit read", [&] { unit.ReadData(&out, 7, &out); }, 5, {VT_I4, VT_I4, VT_I4}},
        {"unit configuration", [&] { unit.SetConfiguration(L"filtrdiff"); }, 7, {VT_BSTR}},
        {"unit parameter", [&] { unit.SetParam(10, 2.5); }, 8, {VT_I4, VT_R8}},
        {"unit service", [&] { unit.SetServiceMode(0); }, 12, {VT_I2}},
        {"unit named", [&] { unit.SetNamedParam(19, L"Filter", 0.0); }, 28, {VT_I4, VT_BSTR, VT_R8}},
        {"client configuration", [&] { client.SetConfiguration(L"WattMeter"); }, 1, {VT_BSTR}},
        {"client reset", [&] { client.Reset(); }, 2, {}},
        {"client service", [&] { client.SetServiceMode(1); }, 3, {VT_I2}},
        {"client read", [&] { client.ReadData(7); }, 5, {VT_I4}},
        {"client text", [&] { client.SetText(0, L"x"); }, 6, {VT_I4, VT_BSTR}},
        {"client parameter", [&] { client.SetParam(2, 9600); }, 7, {VT_I4, VT_I4}},
        {"client record size", [&] { client.GetRecordSize(&record); }, 11, {VT_UI4}},
        {"log", [&] { log.Write(2, kLogProgramError, L"Внимание"); }, 1, {VT_I4, VT_I4, VT_BSTR}},
        {"directory", [&] { path.GetDirectory(L"DirConfig"); }, 6, {VT_BSTR}},
        {"save as", [&] { path.SaveAs(a, b, c); }, 5, {VT_BSTR, VT_BSTR, VT_BSTR}},
    };
    for (const ExpectedCall& expected : cases) {
        // Emptied for each case, so that exactly one call can be demanded and a wrapper making an
        // extra query is caught.
        TheJournal() = Journal();
        expected.call();
        ASSERT_EQ(TheJournal().calls.size(), 1u) << expected.what;
        const Call& call = TheJournal().calls[0];
        EXPECT_EQ(call.dispid, expected.dispid) << expected.what;
        EXPECT_EQ(call.kind, InvokeKind::Method) << expected.what;
        std::vector<VARTYPE> types;
        for (const Variant& arg : call.args) types.push_back(arg.Type());
        // Comparing the whole list checks number, order and width of the arguments at once; their
        // values are not compared.
        EXPECT_EQ(types, expected.types) << expected.what;
    }
}

TEST_F(ServiceCallsTest, OutParametersAndResultsFlowBack) {
    FakeControl* fake = FakeOf(&server);
    // A function is needed here because a stored result could only supply the return value.
    // Argument 1 is the caller's id, and storing into it must reach the local variable, while the
    // returned 0 comes back separately.
    fake->methods[63] = [](std::vector<com::Variant>& args) {
        args.at(1).Store(std::int32_t{0x30004});
        return com::Variant(std::int32_t{0});
    };
    fake->results[32] = 12.75;
    std::int32_t id = 0;
    EXPECT_EQ(server.GetChannelId(0, &id), 0);
    EXPECT_EQ(id, 0x30004);
    EXPECT_DOUBLE_EQ(server.GetChannelValue(0), 12.75);
    FakeOf(&path)->results[6] = L"/opt/quorvel/scada";
    EXPECT_EQ(path.GetDirectory(L"DirScada"), L"/opt/quorvel/scada");
    fake->refused.insert(27);
    // The window exists and the control itself refuses, so the error reaches the caller. Without a
    // window the same method answers -101.
    EXPECT_THROW(server.Watchdog(0), com::ComError);
}

// A getter gives -101 in three situations: the control has no such property, it throws, or there
// is no window. Callers cannot tell these apart from the value alone.
TEST_F(ServiceCallsTest, ComponentGettersAnswerNoAnswerWhenTheControlFails) {
    const int index = Place(false);
    ControlWindow& control = *model().m_Components[index].m_pControl;
    FakeControl* fake = FakeOf(&control);
    fake->properties[dispid::DISPID_KYN_WIDTH] = 120;
    fake->properties[dispid::DISPID_KYN_START_PHASE] = 2;
    EXPECT_EQ(component::GetWidth(control), 120);
    EXPECT_EQ(component::GetStartPhase(control), 2);
    EXPECT_EQ(component::GetHeight(control), -101);   // not answered
    // The stored 120 is still there, but a refusal takes precedence over it in the fake.
    fake->refused.insert(dispid::DISPID_KYN_WIDTH);
    EXPECT_EQ(component::GetWidth(control), -101);    // throws
    EXPECT_TRUE(component::GetHelpString(control).empty());
    ControlWindow windowless;
    // Setters have no return value to carry -101, so a missing window is reported by throwing.
    EXPECT_THROW(component::SetLeft(windowless, 1), com::ComError);
    // Only the window goes; the record still owns the control object, so the reference stays
    // usable for the last check.
    control.DestroyWindow();
    EXPECT_EQ(component::GetStartPhase(control), -101);   // no window
}

}  // namespace
}  // namespace model_test
