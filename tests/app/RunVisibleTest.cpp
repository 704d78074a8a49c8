// A project run in the real frame: the run command shows every page's operate view with the
// components' own windows, their values change on the screen, and the stop brings the design
// views back without changing what the project saves.
#include "app/App.h"
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "app/AppIds.h"
#include "app/CQuorvel2Doc.h"
#include "app/FrameProjectFiles.h"
#include "app/StartupSettings.h"
#include "app/TestFolders.h"
#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/Folders.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/ViewIds.h"

namespace {

constexpr wchar_t kGeneratorProgId[] = L"KYN.GeneratorSinus.1";
// Long enough for several generator periods; the bound only ends a test that would hang.
constexpr auto kValueChangeBound = std::chrono::seconds(5);
constexpr auto kPumpStep = std::chrono::milliseconds(10);

// A file that cannot be opened gives an empty string and no error. Binary mode keeps the line ends
// as they were written.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a saved project; its GUID is new at every save, and the z-order pass that runs
// with the first start numbers the sort indexes afresh.
std::vector<std::string> ProjectLines(const std::string& xml)
{
    const std::string text = std::regex_replace(xml, std::regex("ProjectGUID=\"[^\"]*\""), "ProjectGUID=\"\"");
    // The leading blank is removed with the attribute, so A="1" SortIndex="3" B="2" becomes A="1"
    // B="2" and lines that differ only in the index compare equal.
    std::istringstream in(std::regex_replace(text, std::regex(" SortIndex=\"[^\"]*\""), ""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The window painted into a bitmap through its own WM_PAINT, as the screen would show it.
wxImage Paint(win::HWND window)
{
    win::RECT client;
    win::GetClientRect(window, &client);
    // At least one pixel each way, because a bitmap of zero size is invalid and cannot be drawn
    // into.
    wxBitmap bitmap(std::max(client.Width(), 1), std::max(client.Height(), 1));
    {
        // The inner scope ends the memory DC before the conversion below; a bitmap should not be
        // read while it is still selected into a DC.
        wxMemoryDC dc(bitmap);
        // The handle stands for the DC only during the message, which carries it in its first
        // parameter, and is given back before the DC goes away.
        const win::HDC hdc = win::AttachDC(&dc);
        win::SendMessage(window, win::WM_PAINT, hdc.ToWParam());
        win::DetachDC(hdc);
    }
    return bitmap.ConvertToImage();
}

bool SamePixels(const wxImage& a, const wxImage& b)
{
    // wxImage keeps three bytes per pixel, so a 100 by 40 image compares 12000 bytes. The sizes
    // are compared first, which keeps std::equal from reading past the end of a smaller second
    // image.
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return a.GetSize() == b.GetSize() && std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// Sleeping alone would leave posted messages undelivered, so the loop handles them and the idle
// work between short sleeps. A span of zero pumps nothing, as the time is checked first.
void PumpFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        win::PumpMessages();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(kPumpStep);
    }
}

// Every test gets a new frame with the two-page project open. The project model is global, so it
// is reset on both sides of a test, while the loaded component classes are shared by the whole
// suite.
class RunVisible : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const com::ModuleLoadReport report = com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR);
        ASSERT_TRUE(report.errors.empty());
    }

    void SetUp() override
    {
        ResetCommon();
        ResetStartupSettings();
        auto files = std::make_unique<FrameProjectFiles>();
        // The plain pointer is taken before ownership moves into the frame's parts; the tests need
        // it later to save.
        m_files = files.get();
        m_frame = new CMainFrame(ProgramFrameParts(std::move(files)));
        // The frame's constructor takes the files object and the files object needs the frame, so
        // this link can only be made once both exist.
        m_files->SetFrame(*m_frame);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->Show();
        CQuorvel2Doc::OnOpenDocument(services::Utf8ToWide(QUORVEL_TEST_DATA "/two_pages.kpx"));
        // The open posts its last steps (the z-order pass among them).
        PumpFor(std::chrono::milliseconds(100));
        ASSERT_EQ(Common().m_Pages.size(), 2u);
    }
    void TearDown() override
    {
        // A test may end with the project running, either by design or because an assertion
        // failed, and the same command then stops it before the windows go.
        if (Common().m_bProjectRunning)
            RunCommand();
        m_frame->Destroy();
        // Destroy only schedules a wx top-level window for deletion; the idle pass carries it out,
        // so the frame is gone before the model is reset.
        wxTheApp->ProcessIdle();
        ResetCommon();
    }

    // F5 goes through the frame's command router, as its accelerator would send it.
    void RunCommand()
    {
        // The high word 1 marks the command as coming from an accelerator. The command is a
        // toggle, so callers have to know whether the project is running.
        win::SendMessage(m_frame->GetSafeHwnd(), win::WM_COMMAND, win::MAKEWPARAM(ID_RUN_STOP, 1), 0);
        win::PumpMessages();
        wxTheApp->ProcessIdle();
    }

    std::string Save(const char* name)
    {
        const std::filesystem::path path = m_folder.Path() / name;
        EXPECT_TRUE(m_files->Write(services::PathToWide(path)));
        return ReadFile(path);
    }

    // The operate instances of the page, with their records.
    static std::vector<const ComponentRecord*> OperateComponents(const CChildFrame& frame)
    {
        // The pointers lead into the shared component list and last no longer than its records.
        std::vector<const ComponentRecord*> found;
        for (const ComponentRecord& record : Common().m_Components)
            if (record.m_bOperate && record.m_pHostView == frame.m_pOperateView)
                found.push_back(&record);
        return found;
    }

    // As a member it exists before SetUp and until after TearDown, so it also covers the opening
    // of the project and the closing of the frame.
    win::DialogScript m_script;
    CMainFrame* m_frame = nullptr;
    FrameProjectFiles* m_files = nullptr;
    const TestFolder m_folder;
};

TEST_F(RunVisible, EveryPageShowsItsOperateViewWithTheComponentsWindowsOnTheirBoxes)
{
    RunCommand();
    ASSERT_TRUE(Common().m_bProjectRunning);
    for (const PageRecord& page : Common().m_Pages) {
        const CChildFrame& frame = *page.m_pFrame;
        SCOPED_TRACE(std::string(page.m_strName.begin(), page.m_strName.end()).size());
        EXPECT_EQ(frame.ModeText(), kModeOperate);
        const win::HWND operate = frame.m_pOperateView->GetSafeHwnd();
        EXPECT_TRUE(win::IsWindowVisible(operate));
        EXPECT_FALSE(win::IsWindowVisible(frame.m_pDesignView->GetSafeHwnd()));
        wxWindow* operateWindow = win::WindowFromHandle(operate);
        ASSERT_NE(operateWindow, nullptr);

        const std::vector<const ComponentRecord*> components = OperateComponents(frame);
        // Design and operate instances share one list, so two operate components on each of two
        // pages are half of the project's eight records.
        ASSERT_EQ(components.size(), 2u);
        for (const ComponentRecord* record : components) {
            const win::HWND window = record->m_pControl->GetSafeHwnd();
            wxWindow* peer = win::WindowFromHandle(window);
            ASSERT_NE(peer, nullptr) << "a wx window of its own";
            EXPECT_EQ(peer->GetParent(), operateWindow);
            // A component not visible at run time keeps out of sight while the project runs.
            const bool visible = record->m_pControl->GetProperty(dispid::DISPID_KYN_VISIBLE_AT_RUNTIME).ToBool();
            // IsShown reports the window's own flag, whatever the state of its parents, so it can
            // be compared directly with the property.
            EXPECT_EQ(peer->IsShown(), visible) << record->m_strCaption.size();
            EXPECT_TRUE(win::IsWindowEnabled(window));
            const wxRect rect = peer->GetRect();
            // A wx child's rectangle is relative to its parent, here the operate view, so it
            // compares with the record's box without conversion.
            EXPECT_EQ(rect, wxRect(record->m_rcBox.left, record->m_rcBox.top, record->m_rcBox.Width(),
                                   record->m_rcBox.Height()));
        }
    }
}

TEST_F(RunVisible, ARunningGeneratorsFaceChangesAndStopsChangingAfterTheStop)
{
    RunCommand();
    const CChildFrame& frame = *Common().m_Pages[0].m_pFrame;
    const ComponentRecord* generator = nullptr;
    for (const ComponentRecord* record : OperateComponents(frame))
        if (record->m_strProgID == kGeneratorProgId)
            generator = record;
    ASSERT_NE(generator, nullptr);
    // The stop keeps the operate windows, so this one handle serves for the pictures taken before
    // and after it.
    const win::HWND window = generator->m_pControl->GetSafeHwnd();

    const wxImage first = Paint(window);
    bool changed = false;
    // Stops at the first picture that differs. With steps of 300 ms under a bound of 5000 ms, a
    // face that never moves is given up after 17 passes.
    for (auto waited = std::chrono::milliseconds(0); !changed && waited < kValueChangeBound;
         waited += std::chrono::milliseconds(300)) {
        PumpFor(std::chrono::milliseconds(300));
        changed = !SamePixels(first, Paint(window));
    }
    EXPECT_TRUE(changed) << "the value on the generator's face moves while the project runs";

    RunCommand();
    // Messages still under way at the stop get time to arrive before the reference picture is
    // taken; a late repaint would otherwise count as a change.
    PumpFor(std::chrono::milliseconds(200));
    const wxImage stopped = Paint(window);
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(SamePixels(stopped, Paint(window))) << "a stopped generator holds its value";
}

TEST_F(RunVisible, TheStopBringsTheDesignViewsBackAndTheProjectSavesAsBefore)
{
    const std::string before = Save("quorvel-run-before.kpx");
    RunCommand();
    PumpFor(std::chrono::milliseconds(200));
    RunCommand();
    ASSERT_FALSE(Common().m_bProjectRunning);
    for (const PageRecord& page : Common().m_Pages) {
        const CChildFrame& frame = *page.m_pFrame;
        EXPECT_EQ(frame.ModeText(), kModeDesign);
        EXPECT_TRUE(win::IsWindowVisible(frame.m_pDesignView->GetSafeHwnd()));
        EXPECT_FALSE(win::IsWindowVisible(frame.m_pOperateView->GetSafeHwnd()));
        // The stop disables the components' operate windows rather than destroying them, and the
        // hidden operate view keeps them out of sight.
        for (const ComponentRecord* record : OperateComponents(frame))
            EXPECT_FALSE(win::IsWindowEnabled(record->m_pControl->GetSafeHwnd()));
    }
    const std::string after = Save("quorvel-run-after.kpx");
    const std::vector<std::string> expected = ProjectLines(before);
    const std::vector<std::string> saved = ProjectLines(after);
    // Must end the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(saved.size(), expected.size());
    for (std::size_t line = 0; line < saved.size(); ++line)
        EXPECT_EQ(saved[line], expected[line]) << "line " << line + 1;
}

} // namespace
