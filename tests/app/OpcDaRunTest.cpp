// A project with OPC input components run in the real frame against the simulated server: the
// operate instances show changing values, a backup tag stands in for one the server lacks, and a
// write event of a component reaches its item.
#include "app/App.h"
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <thread>

#include "app/AppIds.h"
#include "app/CQuorvel2Doc.h"
#include "app/FrameOpcDa.h"
#include "app/FrameProjectFiles.h"
#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "components/ComponentIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/opcda/SimulatedServer.h"
#include "platform/services/Folders.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"

namespace {

// The longest wait for one condition; a slow machine only takes longer, while a value that does
// not come fails the test.
constexpr auto kBound = std::chrono::seconds(10);
constexpr com::DISPID kValue = components::kFirstOwnProperty;

// Each test gets a fresh simulated server, a frame and the opened project, but starts the run
// itself. The server is a member, so it is there before SetUp and outlives the frame destroyed in
// TearDown.
class OpcDaRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const com::ModuleLoadReport report = com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR);
        ASSERT_TRUE(report.errors.empty());
    }

    void SetUp() override
    {
        m_sim.RegisterOn(L"localhost");
        ResetCommon();
        ResetStartupSettings();
        auto files = std::make_unique<FrameProjectFiles>();
        FrameProjectFiles* projectFiles = files.get();
        m_frame = new CMainFrame(ProgramFrameParts(std::move(files)));
        projectFiles->SetFrame(*m_frame);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->Show();
        CQuorvel2Doc::OnOpenDocument(services::Utf8ToWide(QUORVEL_TEST_DATA "/opc_inputs.kpx"));
        // The condition is never true, so this simply pumps for 100 ms to let the posted open
        // finish; the false result is expected and ignored.
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave the project running, so it is
        // stopped before its frame is destroyed.
        if (Common().m_bProjectRunning)
            RunCommand();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        ResetCommon();
    }

    // One command both starts and stops, so the effect depends on m_bProjectRunning at the time of
    // the call. The message has the form of a keyboard shortcut: the command id in the low word
    // and 1 in the high word.
    void RunCommand()
    {
        win::SendMessage(m_frame->GetSafeHwnd(), win::WM_COMMAND, win::MAKEWPARAM(ID_RUN_STOP, 1), 0);
        win::PumpMessages();
        wxTheApp->ProcessIdle();
    }

    // Looks at the condition before pumping, so one that already holds returns at once. The frame
    // works on this same thread, which is why waiting has to pump messages and idle work instead
    // of just sleeping.
    static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            win::PumpMessages();
            wxTheApp->ProcessIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // A caption alone is not enough, because a design instance and an operate instance can share
    // it; the flag picks one of the twins. A missing component throws, which fails the test with a
    // message.
    static ControlWindow& Instance(const std::wstring& caption, bool operate)
    {
        for (ComponentRecord& record : Common().m_Components)
            if (record.m_strCaption == caption && (record.m_bOperate != 0) == operate)
                return *record.m_pControl;
        throw std::runtime_error("no such component");
    }
    static float Value(const std::wstring& caption) { return Instance(caption, true).GetProperty(kValue).ToR4(); }

    // Finds the first item with this tag in any group of any host, or null while the run has no
    // table yet. The mutex is held only during the search, so reading the item's fields needs the
    // lock again.
    OpcItemRecord* Item(const std::wstring& tag)
    {
        auto& run = dynamic_cast<FrameRunControl&>(*m_frame->Parts().run);
        const std::shared_ptr<OpcHostTable> table = run.Client().Table();
        if (!table)
            return nullptr;
        std::lock_guard lock(table->mutex);
        for (auto& host : table->hosts)
            for (auto& group : host->groups)
                for (OpcItemRecord& item : group->items)
                    if (item.tag == tag)
                        return &item;
        return nullptr;
    }

    opcda::SimulatedServer m_sim{opcda::SimulationOptions{std::chrono::milliseconds(50), 0, std::chrono::seconds(5)}};
    win::DialogScript m_script;
    CMainFrame* m_frame = nullptr;
};

TEST_F(OpcDaRun, OperateInstancesShowChangingValuesAndABackupStandsInForAMissingTag)
{
    RunCommand();
    ASSERT_TRUE(Common().m_bProjectRunning);
    float first = 0;
    // The condition also stores what it read, so first holds the very value that ended the wait,
    // and the next wait needs one that differs from it.
    ASSERT_TRUE(PumpUntil([&] { return (first = Value(L"Рампа")) != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return Value(L"Рампа") != first; }));
    ASSERT_TRUE(PumpUntil([&] { return Value(L"Резерв") != 0; }));
    // The design instances take no part: of two twins the operate one is served.
    EXPECT_EQ(Instance(L"Рампа", false).GetProperty(kValue).ToR4(), 0.0f);

    RunCommand();
    ASSERT_FALSE(Common().m_bProjectRunning);
    const float stopped = Value(L"Рампа");
    // Gives late values 300 ms in which to arrive; the value read before this pause must still
    // stand after it.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Value(L"Рампа"), stopped) << "values after the stop reach no component";
}

TEST_F(OpcDaRun, AWriteEventOfAComponentMarksItsItemForTheNextWritePass)
{
    RunCommand();
    // The items appear only some time after the start command, so the event waits until its target
    // exists.
    ASSERT_TRUE(PumpUntil([&] { return Item(L"Simulation.Setpoint") != nullptr; }));
    win::HWND window = Instance(L"Уставка", true).GetSafeHwnd();
    // The event's arguments in order: the value, a quality byte, the server's name, the tag and
    // the host. The last three say which item is meant.
    std::vector<com::Variant> args{com::Variant(33.5), com::Variant(std::uint8_t{0xC0}), com::Variant(L"Quorvel.Simulation.1"),
                                   com::Variant(L"Simulation.Setpoint"), com::Variant(L"localhost")};
    // Fired from the component's own window, so it takes the same way to the frame as a real write
    // by that component.
    ASSERT_TRUE(com::HostedControl::FromHandle(window)->Fire(dispid::EVENT_KYN_OPC_WRITE, args));
    OpcItemRecord* item = Item(L"Simulation.Setpoint");
    auto table = dynamic_cast<FrameRunControl&>(*m_frame->Parts().run).Client().Table();
    std::lock_guard lock(table->mutex);
    // The event itself does not write to the server: it leaves the new value and a pending mark in
    // the item. Both are read under the table's mutex, as the running client uses the same
    // records.
    EXPECT_EQ(item->writePending, 1);
    EXPECT_EQ(item->value, com::Variant(33.5));
}

}  // namespace
