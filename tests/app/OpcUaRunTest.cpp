// A project of OPC UA node components pointed at the node-opcua peer, run in the real frame: the
// operate view's components follow the peer's changing values, and a set-point typed into one of
// them reaches the server.
#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/AppIds.h"
#include "app/CQuorvel2Doc.h"
#include "app/FrameProjectFiles.h"
#include "app/MainFrame.h"
#include "app/StartupSettings.h"
#include "components/ComponentIds.h"
#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "opc/OpcUaAdapter.h"
#include "opc/UaTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/Folders.h"
#include "platform/win/Messages.h"

namespace {

using namespace std::chrono_literals;

// Pumps before it looks, so the condition sees the effect of messages already waiting. It gives
// false once the limit is over, and a caller that only wants to let time pass ignores that.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        win::PumpMessages();
        wxTheApp->ProcessIdle();
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The project of tests/data with the peer's port in place of "@PORT@".
std::filesystem::path ProjectFor(std::uint16_t port)
{
    // Read and written as binary, so that apart from the port the project's bytes stay as they
    // are.
    std::ifstream in(QUORVEL_TEST_DATA "/opcua_nodes.kpx", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvel-opcua-nodes.kpx";
    // With port 4840, for example, each "@PORT@" becomes "4840". The temporary stream is closed at
    // the end of the statement, before the path is handed to the program.
    std::ofstream(path, std::ios::binary) << std::regex_replace(text.str(), std::regex("@PORT@"), std::to_string(port));
    return path;
}

// Finds the component by its node id among the operate instances only, as a design instance may
// carry the same node. Records without a control are passed over, and null means that no component
// matched.
const ControlWindow* OperateNode(const std::wstring& node)
{
    for (const ComponentRecord& record : Common().m_Components)
        if (record.m_bOperate && record.m_pControl && record.m_pControl->GetProperty(dispid::DISPID_KYN_UA_NODE).ToWString() == node)
            return record.m_pControl;
    return nullptr;
}

float Shown(const ControlWindow* control) { return control->GetProperty(components::kFirstOwnProperty).ToR4(); }

// One long run, since each step builds on the last: values come in from the peer, a typed value
// goes out, and the same value comes back.
TEST(OpcUaRun, NodeComponentsFollowThePeerAndATypedSetpointReachesIt)
{
    if (!ua_test::NodePeer::Available())
        GTEST_SKIP() << "node is not installed";
    // Started first because its port has to be known before the project file can be written.
    ua_test::NodePeer peer;
    ASSERT_TRUE(peer.Started());
    ASSERT_TRUE(com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR).errors.empty());
    ResetCommon();
    ResetStartupSettings();
    auto files = std::make_unique<FrameProjectFiles>();
    FrameProjectFiles& projectFiles = *files;
    auto* frame = new CMainFrame(ProgramFrameParts(std::move(files)));
    projectFiles.SetFrame(*frame);
    ASSERT_TRUE(frame->LoadFrame());
    frame->Show();
    const std::filesystem::path project = ProjectFor(peer.Port());
    CQuorvel2Doc::OnOpenDocument(services::PathToWide(project));
    PumpUntil([] { return false; }, 100ms);
    win::SendMessage(frame->GetSafeHwnd(), win::WM_COMMAND, win::MAKEWPARAM(ID_RUN_STOP, 1), 0);
    ASSERT_TRUE(Common().m_bProjectRunning);

    const ControlWindow* counter = OperateNode(L"Plant.Counter");
    const ControlWindow* setpoint = OperateNode(L"Plant.Setpoint");
    ASSERT_TRUE(counter && setpoint);
    // This limit is the longest because it also covers connecting; once values flow, 5 seconds are
    // enough for the next change.
    ASSERT_TRUE(PumpUntil([&] { return Shown(counter) > 0; }, 20s)) << "the counter's value arrives";
    const float first = Shown(counter);
    EXPECT_TRUE(PumpUntil([&] { return Shown(counter) > first; }, 5s)) << "and keeps changing";
    // Fixes the state before typing: the set-point shows 10, so the 42.5 seen later can only come
    // from the entry below.
    EXPECT_TRUE(PumpUntil([&] { return Shown(setpoint) == 10.0f; }, 5s));

    const win::HWND window = setpoint->GetSafeHwnd();
    // The click opens the component for typing, the characters follow one at a time, and the final
    // carriage return completes the entry.
    win::SendMessage(window, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(10, 10));
    for (const wchar_t c : std::wstring(L"42.5\r"))
        win::SendMessage(window, win::WM_CHAR, c, 0);
    // A second, independent session asks the server directly, because the component showing 42.5
    // would not prove that the value had left the program.
    UaSession reader;
    ASSERT_TRUE(reader.Connect("opc.tcp://127.0.0.1:" + std::to_string(peer.Port()), {}));
    EXPECT_TRUE(PumpUntil([&] {
        const auto value = reader.ReadValue({"ns=1;s=Plant.Setpoint"});
        // A failed read counts as not yet and is tried again. The exact comparison works because
        // 42.5 has an exact binary form, in float as well as in double.
        return value && value->d == 42.5;
    }, 10s)) << "the server has the typed set-point";
    EXPECT_TRUE(PumpUntil([&] { return Shown(setpoint) == 42.5f; }, 5s)) << "and the component shows it back";

    // The same command as at the start now stops the run, so the project is no longer running when
    // its frame is destroyed.
    win::SendMessage(frame->GetSafeHwnd(), win::WM_COMMAND, win::MAKEWPARAM(ID_RUN_STOP, 1), 0);
    frame->Destroy();
    wxTheApp->ProcessIdle();
    ResetCommon();
    std::filesystem::remove(project);
}

} // namespace
