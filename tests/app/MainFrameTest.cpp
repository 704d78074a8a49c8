/*
 * Drives the real main frame inside the test process and checks how it closes, how it is created,
 * which messages it hands on and how it opens projects. A test queues dialog answers, sends the
 * frame a message or hands it a document path, and then reads the traces: the dialogs asked, the
 * paths written, the page records and whether the window still exists. The project state is
 * global, reached through Common(), so the fixtures reset it before a frame is made and again in
 * TearDown. A closed frame is deleted only in idle processing, which is why checks on its window
 * run ProcessIdle first.
 */
#include "app/App.h"
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <optional>
#include <vector>

#include "app/CQuorvel2Doc.h"
#include "app/FrameProjectFiles.h"
#include "app/ProgramMessage.h"
#include "app/TestFolders.h"
#include "app/StartupSettings.h"
#include "platform/services/Folders.h"

#include <filesystem>
#include <fstream>
#include "model/CCommon.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/ServiceClasses.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

// The link between a test and the files object that the frame owns. It lives in the fixture, so
// the test can still read it after the frame has closed and deleted its parts.
struct FileLog {
    std::vector<std::wstring> written;
    // What Write answers the frame; a test clears it before the close to play a failing disk.
    bool writes = true;
};

// Touches no disk: writes are only noted in the log, and Load and Read refuse each path, so the
// pages in these tests come from the test itself or from OnFileNew.
class RecordingFiles : public ProjectFiles {
public:
    explicit RecordingFiles(FileLog& log) : m_log(log) {}
    bool Load(const std::wstring&) override { return false; }
    bool Read(const std::wstring&) override { return false; }
    void Forget() override {}
    bool Write(const std::wstring& path) override
    {
        // Noted before the result is given, so a write that fails still counts as an attempt.
        m_log.written.push_back(path);
        return m_log.writes;
    }

private:
    FileLog& m_log;
};

// A real main frame with recording project files, and a project of two component records on
// one page that was changed.
class MainFrameClose : public testing::Test {
protected:
    // The frame comes first and the project second: the records are put straight into the global
    // state once LoadFrame has succeeded, without any project file being read.
    void SetUp() override
    {
        ResetCommon();
        ResetStartupSettings();
        m_frame = new CMainFrame(ProgramFrameParts(std::make_unique<RecordingFiles>(m_files)));
        ASSERT_TRUE(m_frame->LoadFrame());
        // Kept as a handle because m_frame dangles once a close has gone through, while a handle
        // can still be asked about.
        m_hwnd = m_frame->GetSafeHwnd();

        CCommon& common = Common();
        common.m_Components.resize(2);
        common.m_Pages.emplace_back();
        common.m_strProjectPath = L"/projects/plant.kpx";
        // The changed mark is what makes a close ask; with 0 in its place the frame closes
        // silently, as a test below shows.
        common.SetModified(1);
    }
    void TearDown() override
    {
        // A test that closed the frame leaves m_frame pointing at a deleted object, so Destroy is
        // called only while the window exists.
        if (IsOpen())
            m_frame->Destroy();
        // Destroy only queues the frame for deletion. Idle processing carries it out here, while
        // m_files, to which the frame's files object refers, is still alive.
        wxTheApp->ProcessIdle();
        ResetCommon();
    }

    // Finishes any pending deletion before looking. Without the idle pass a frame that has
    // accepted its close could still have a window and would count as open.
    bool IsOpen()
    {
        wxTheApp->ProcessIdle();
        return win::IsWindow(m_hwnd);
    }

    const std::wstring m_question = LoadResString(IDS_SAVE_CHANGES) + L"?";
    FileLog m_files;
    CMainFrame* m_frame = nullptr;
    win::HWND m_hwnd;
};

// Cancel is the one answer that has to leave both the disk and the window alone; the wording,
// caption and buttons of the question are checked here for the whole group.
TEST_F(MainFrameClose, CancelKeepsTheFrameAndNothingIsWritten)
{
    win::DialogScript script;
    script.Answer(win::IDCANCEL);
    win::SendMessage(m_hwnd, win::WM_CLOSE);

    // Fatal, because the next line takes the first request and would read past the end of an empty
    // list.
    ASSERT_EQ(script.Asked().size(), 1u);
    const win::DialogRequest& asked = script.Asked()[0];
    EXPECT_EQ(asked.text, m_question);
    EXPECT_EQ(asked.caption, LoadResString(IDS_ATTENTION));
    EXPECT_EQ(asked.flags, win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
    EXPECT_TRUE(m_files.written.empty());
    EXPECT_TRUE(IsOpen());
}

TEST_F(MainFrameClose, NoClosesWithoutWriting)
{
    win::DialogScript script;
    script.Answer(win::IDNO);
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    EXPECT_EQ(script.Asked().size(), 1u);
    EXPECT_TRUE(m_files.written.empty());
    EXPECT_FALSE(IsOpen());
}

TEST_F(MainFrameClose, YesWritesTheProjectToItsPathAndCloses)
{
    win::DialogScript script;
    script.Answer(win::IDYES);
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    // Comparing the whole list checks the count as well as the path: a second write of the same
    // file would fail here.
    EXPECT_EQ(m_files.written, std::vector<std::wstring>{L"/projects/plant.kpx"});
    EXPECT_FALSE(IsOpen());
}

// Closing after a failed write would lose the changes. The one logged path shows that the write
// was tried, and the open window shows that its false result stopped the close.
TEST_F(MainFrameClose, YesWhoseWriteFailsKeepsTheFrame)
{
    m_files.writes = false;
    win::DialogScript script;
    script.Answer(win::IDYES);
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    EXPECT_EQ(m_files.written.size(), 1u);
    EXPECT_TRUE(IsOpen());
}

// The two answers are used up in order: Yes goes to the save question, Cancel to the file dialog
// that follows because there is no path. Giving up the second dialog has to give up the close too.
TEST_F(MainFrameClose, YesForAProjectWithoutPathAsksForOneAndACancelledSaveAsKeepsTheFrame)
{
    Common().m_strProjectPath.clear();
    win::DialogScript script;
    script.Answer(win::IDYES).Answer(win::IDCANCEL);
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[1].kind, win::DialogKind::SaveFile);
    EXPECT_EQ(script.Asked()[1].file.title, LoadResString(IDS_SAVE_PROJECT_TITLE));
    EXPECT_TRUE(m_files.written.empty());
    EXPECT_TRUE(IsOpen());
}

// No answer is queued, since no dialog may appear; the empty list of requests is the proof.
TEST_F(MainFrameClose, AnUnchangedProjectClosesWithoutAQuestion)
{
    Common().SetModified(0);
    win::DialogScript script;
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_FALSE(IsOpen());
}

// Close() takes the toolkit's own close event instead of a WM_CLOSE message, so this covers the
// second way into the same question.
TEST_F(MainFrameClose, TheWindowManagersCloseAsksTheSameQuestion)
{
    win::DialogScript script;
    script.Answer(win::IDCANCEL);
    m_frame->Close();
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].text, m_question);
    EXPECT_TRUE(IsOpen());
}

// The watchdog's close may arrive while the question is open: it waits and asks again afterwards.
TEST_F(MainFrameClose, ACloseArrivingDuringTheQuestionRunsAfterItNotInsideIt)
{
    std::vector<std::wstring> asked;
    // A handler of its own replaces the script because the second close has to be sent from inside
    // the first question. The first call sends it, sees the count still at 1 and answers Cancel;
    // the second call answers No.
    const win::DialogHandler previous = win::SetDialogHandler([&](const win::DialogRequest& request) {
        asked.push_back(request.text);
        if (asked.size() == 1) {
            win::SendMessage(m_hwnd, win::WM_CLOSE);
            EXPECT_EQ(asked.size(), 1u) << "no question inside the question";
            return win::DialogAnswer{win::IDCANCEL, {}};
        }
        return win::DialogAnswer{win::IDNO, {}};
    });
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    EXPECT_EQ(asked.size(), 1u);
    // The postponed close runs here. The count goes from 1 to 2, and the No given to the second
    // question closes the frame.
    win::PumpMessages();
    // Put back only after the pump, since the second question must still reach the handler above.
    // That handler refers to locals of this test, so it must not stay installed after it.
    win::SetDialogHandler(previous);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(IsOpen());
}

// Two dialogs in a fixed order: first the notice, answered with OK, then the usual save question,
// answered with No.
TEST_F(MainFrameClose, TheAutomationsCloseSaysSoAndThenAsksTheSameQuestion)
{
    win::DialogScript script;
    script.Answer(win::IDOK).Answer(win::IDNO);
    win::SendMessage(m_hwnd, win::WM_APP_CLOSE_BY_AUTOMATION);
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].text, L"close by automation");
    EXPECT_EQ(script.Asked()[0].caption, L"");
    EXPECT_EQ(script.Asked()[1].text, m_question);
    EXPECT_FALSE(IsOpen());
}

TEST_F(MainFrameClose, TheBusyFlagKeepsTheFrameOpenWithoutAQuestion)
{
    g_bBusy = true;
    win::DialogScript script;
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    // Lowered as soon as the message has been handled, because the flag is global and would also
    // hold back later closes.
    g_bBusy = false;
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_TRUE(IsOpen());
}

// Leaves making the frame to each test, since some change the parts or the class registry
// beforehand and one expects LoadFrame to fail.
class MainFrameCreation : public testing::Test {
protected:
    void SetUp() override { ResetCommon(); }
    void TearDown() override
    {
        // The registry serves the whole process, so a class taken out by one test has to go back
        // in or later frames could not make that control.
        if (m_removed)
            com::ClassRegistry::Instance().Register(*m_removed);
        wxTheApp->ProcessIdle();
        ResetCommon();
    }
    // Keeps the entry before removing it, so that TearDown can register it again. There is room
    // for one entry: a second call in the same test would overwrite the first, which would then
    // not be restored.
    void Unregister(const com::Guid& clsid)
    {
        m_removed = com::ClassRegistry::Instance().Find(clsid);
        com::ClassRegistry::Instance().Unregister(clsid);
    }
    FrameParts Parts() { return ProgramFrameParts(std::make_unique<RecordingFiles>(m_files)); }

    FileLog m_files;
    std::optional<com::ClassInfo> m_removed;
};

// With no project the path part of the title is empty, which leaves the main title and its
// trailing blank. The frame's handle must be found both in Common() and in the separate global.
TEST_F(MainFrameCreation, PublishesTheFrameAndTitlesItWithoutAProject)
{
    auto* frame = new CMainFrame(Parts());
    ASSERT_TRUE(frame->LoadFrame());
    EXPECT_EQ(Common().m_hMainWnd, frame->GetSafeHwnd());
    EXPECT_EQ(g_hMainWnd, frame->GetSafeHwnd());
    EXPECT_EQ(Common().m_pFrame, frame);
    EXPECT_EQ(frame->GetTitle().ToStdWstring(), LoadResString(IDS_MAIN_TITLE) + L" ");
    EXPECT_FALSE(frame->IsShown()) << "the show timer shows it";
    EXPECT_EQ(win::SendMessage(frame->GetSafeHwnd(), win::WM_APP_STORE_VALUE, 5), 1);
    frame->Destroy();
}

// The two pages are made through the frame's own command, so the close has real page windows to
// take down as well. The handle is saved first because the frame is gone by the time it is
// checked.
TEST_F(MainFrameCreation, ClosesWithItsPages)
{
    auto* frame = new CMainFrame(Parts());
    ASSERT_TRUE(frame->LoadFrame());
    frame->OnFileNew();
    frame->OnFileNew();
    ASSERT_EQ(Common().m_Pages.size(), 2u);
    const win::HWND hwnd = frame->GetSafeHwnd();
    win::SendMessage(hwnd, win::WM_CLOSE);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(win::IsWindow(hwnd));
}

// A missing control class must make LoadFrame return false instead of leaving a half-built frame.
// The last check holds whether the published handle was never set or belongs to a window already
// destroyed.
TEST_F(MainFrameCreation, FailsWhenAUnitControlCannotBeMade)
{
    Unregister(services::kUnitClnClsid);
    auto* frame = new CMainFrame(Parts());
    EXPECT_FALSE(frame->LoadFrame());
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(win::IsWindow(Common().m_hMainWnd));
}

struct HandledMessage {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    // Compares all three fields, so a message that arrives with a changed parameter counts as a
    // different one.
    bool operator==(const HandledMessage&) const = default;
};

// Stands in for the handlers of the other parts and keeps each message in order of arrival; timers
// are ignored so that they cannot disturb the list.
class RecordingHandlers : public FrameHandlers {
public:
    explicit RecordingHandlers(std::vector<HandledMessage>& handled) : m_handled(handled) {}
    win::LRESULT OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override
    {
        m_handled.push_back({msg, wParam, lParam});
        return 0;
    }
    void OnTimer(win::UINT) override {}

private:
    std::vector<HandledMessage>& m_handled;
};

// The messages whose handlers belong to other parts reach them with their values, and only them.
TEST_F(MainFrameCreation, PassesTheOtherPartsMessagesToTheirHandlers)
{
    std::vector<HandledMessage> handled;
    FrameParts parts = Parts();
    // Swapped before the frame is built, because the constructor takes the parts over.
    parts.handlers = std::make_unique<RecordingHandlers>(handled);
    auto* frame = new CMainFrame(std::move(parts));
    ASSERT_TRUE(frame->LoadFrame());
    const std::vector<HandledMessage> sent = {
        {win::WM_APP_SHOW_PROPERTIES, 3, 1}, {win::WM_APP_COPY_SELECTION, 0, 0}, {win::WM_APP_PASTE, 40, 50},
        {win::WM_OPC_DA_VALUE, 7, 0},        {win::WM_APP_PROJECT_CHANGED, 0, 0},
    };
    for (const HandledMessage& message : sent)
        win::SendMessage(frame->GetSafeHwnd(), message.msg, message.wParam, message.lParam);
    // Neither this message nor the one after it is in the sent list, so if the frame passed either
    // on, the comparison with the five expected entries would fail.
    win::SendMessage(frame->GetSafeHwnd(), win::WM_APP_SORT_ZORDER);
    // The frame delivers OPC UA values itself; one with no client behind it is ignored.
    win::SendMessage(frame->GetSafeHwnd(), win::WM_OPC_UA_VALUE, 8, 0);
    EXPECT_EQ(handled, sent);
    frame->Destroy();
}

// The program's own project files: the frame reads a project into pages through the reader.
class MainFrameOpen : public testing::Test {
protected:
    // Loads the component modules once for the group, before a project that needs their controls
    // is opened.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR).errors.empty());
    }
    void SetUp() override
    {
        ResetCommon();
        ResetStartupSettings();
        auto files = std::make_unique<FrameProjectFiles>();
        // The files object and the frame need each other: the frame takes ownership in its
        // constructor, and the files object learns of the frame afterwards. The reference stays
        // good because moving the unique_ptr does not move the object.
        FrameProjectFiles& projectFiles = *files;
        m_frame = new CMainFrame(ProgramFrameParts(std::move(files)));
        projectFiles.SetFrame(*m_frame);
        ASSERT_TRUE(m_frame->LoadFrame());
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        ResetCommon();
    }

    std::vector<std::wstring> PageNames() const
    {
        std::vector<std::wstring> names;
        for (const PageRecord& page : Common().m_Pages)
            names.push_back(page.m_strName);
        return names;
    }

    const std::wstring m_project = services::Utf8ToWide(QUORVEL_TEST_DATA "/two_pages.kpx");
    // Opening asks nothing: a question would be a page asking on its own while the project closes.
    win::DialogScript m_script;
    CMainFrame* m_frame = nullptr;
};

// The page made by OnFileNew must be gone afterwards: the names list holds just the project's two
// pages, not three.
TEST_F(MainFrameOpen, AnOpenedDocumentReplacesTheFirstEmptyPageByTheProjectsPages)
{
    m_frame->OnFileNew();
    ASSERT_EQ(Common().m_Pages.size(), 1u);
    CQuorvel2Doc::OnOpenDocument(m_project);
    // The open is carried out while messages are pumped, so the results are looked at only after
    // this.
    win::PumpMessages();

    EXPECT_EQ(PageNames(), (std::vector<std::wstring>{L"Генератор", L"Фильтр"}));
    EXPECT_TRUE(m_script.Asked().empty());
    EXPECT_EQ(Common().m_strProjectPath, m_project);
    EXPECT_EQ(m_frame->GetTitle().ToStdWstring(), LoadResString(IDS_MAIN_TITLE) + L" " + m_project);
}

// Both files have the same content, so the page names show that the first project's pages did not
// pile up to four, and only the path tells which file was opened last.
TEST_F(MainFrameOpen, TwoDocumentsOpenedAtOnceAreBothOpenedInTheirOrder)
{
    const TestFolder folder;
    const std::wstring copy = services::PathToWide(folder.Path() / "second.kpx");
    std::filesystem::copy_file(services::WideToPath(m_project), services::WideToPath(copy),
                               std::filesystem::copy_options::overwrite_existing);
    CQuorvel2Doc::OnOpenDocument(m_project);
    CQuorvel2Doc::OnOpenDocument(copy);
    win::PumpMessages();

    // Each open closes the project before it, so the second file's pages and path remain.
    EXPECT_EQ(PageNames(), (std::vector<std::wstring>{L"Генератор", L"Фильтр"}));
    EXPECT_EQ(Common().m_strProjectPath, copy);
    EXPECT_TRUE(m_script.Asked().empty());
    // No path may be left waiting, or a later open could pick it up.
    EXPECT_FALSE(CQuorvel2Doc::TakeOpenedPath());
}

// A box the reader shows without a caption of its own carries the program's title.
TEST_F(MainFrameOpen, ANewerProjectIsRefusedInABoxWithTheProgramsTitle)
{
    const TestFolder folder;
    const std::filesystem::path newer = folder.Path() / "newer.kpx";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened.
    std::ofstream(newer) << "<?xml version=\"1.0\"?>\n<Project ProjectXMLVersion=\"9.9\"/>\n";
    CQuorvel2Doc::OnOpenDocument(services::PathToWide(newer));
    win::PumpMessages();
    ASSERT_EQ(m_script.Asked().size(), 1u);
    EXPECT_EQ(m_script.Asked()[0].caption, kProgramTitle);
    // The version from the file has to turn up in the text, which shows that the refusal is about
    // the version and not some other read error.
    EXPECT_NE(m_script.Asked()[0].text.find(L"9.9"), std::wstring::npos);
}

// The message answers -1 as its refusal. The flag is set by hand, with nothing really running, and
// is cleared again before the frame is torn down.
TEST_F(MainFrameOpen, NothingOpensWhileTheProjectRuns)
{
    Common().m_bProjectRunning = 1;
    EXPECT_EQ(win::SendMessage(m_frame->GetSafeHwnd(), win::WM_APP_OPEN_PROJECT), -1);
    Common().m_bProjectRunning = 0;
    EXPECT_TRUE(Common().m_Pages.empty());
}

} // namespace
