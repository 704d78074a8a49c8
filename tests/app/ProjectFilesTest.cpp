// Opening, saving and closing projects in the real main frame, with the component library of the
// built scada folder and scripted dialogs: what a user gets from Ctrl+O, Ctrl+S, Save As and a
// file named on the command line, damaged files included.
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/config.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "app/App.h"
#include "app/AppIds.h"
#include "app/CQuorvel2Doc.h"
#include "app/FrameProjectFiles.h"
#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/Folders.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "tests/project/TempFolder.h"
#include "views/CBasic.h"
#include "views/CChildFrame.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = QUORVEL_TEST_DATA "/two_pages.kpx";

// Pumps for the span, and once more for what the last message posted.
void PumpFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    do {
        win::PumpMessages();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    win::PumpMessages();
}

// The text of one element of a saved file, from its start tag to its end tag.
std::string ElementText(const std::string& xml, const std::string& name)
{
    const auto begin = xml.find("<" + name + ">");
    const auto end = xml.find("</" + name + ">");
    return begin == std::string::npos || end == std::string::npos ? std::string()
                                                                     : xml.substr(begin, end - begin);
}

// A saved file without what every save makes new.
std::string WithoutProjectGuid(const std::string& xml)
{
    return std::regex_replace(xml, std::regex("ProjectGUID=\"[^\"]*\""), "ProjectGUID=\"\"");
}

class ProjectFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR).errors.empty());
    }

    void SetUp() override
    {
        ResetCommon();
        ResetStartupSettings();
        auto files = std::make_unique<FrameProjectFiles>();
        FrameProjectFiles& projectFiles = *files;
        m_frame = new CMainFrame(ProgramFrameParts(std::move(files)));
        projectFiles.SetFrame(*m_frame);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_hwnd = m_frame->GetSafeHwnd();
        m_frame->Show();
        fs::copy_file(kFixture, Plant());
    }
    void TearDown() override
    {
        if (win::IsWindow(m_hwnd))
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
        ResetCommon();
        ResetStartupSettings();
    }

    fs::path Plant() const { return m_folder.Path() / "plant.kpx"; }
    std::wstring Title() const { return m_frame->GetTitle().ToStdWstring(); }

    // As the command line, the recent list or a dropped file opens one.
    void OpenDocument(const fs::path& path)
    {
        CQuorvel2Doc::OnOpenDocument(services::PathToWide(path));
        PumpFor(std::chrono::milliseconds(50));
    }
    void OpenPlant()
    {
        OpenDocument(Plant());
        ASSERT_EQ(Common().m_Pages.size(), 2u);
    }
    void Command(win::UINT id)
    {
        win::SendMessage(m_hwnd, win::WM_COMMAND, win::MAKEWPARAM(id, 1), 0);
        PumpFor(std::chrono::milliseconds(20));
    }
    // A key as the window manager delivers it to the frame.
    void ControlKey(char letter)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = letter;
        key.m_controlDown = true;
        key.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(key);
        PumpFor(std::chrono::milliseconds(20));
    }

    TempFolder m_folder;
    CMainFrame* m_frame = nullptr;
    win::HWND m_hwnd;
};

// A directory, a cut or empty file and a pipe named on the command line: the user reads which file
// and why; the open project, its path and the title stay, and a later save never writes the bad file.
TEST_F(ProjectFiles, AFileThatCannotBeReadIsShownAndLeavesTheOpenProjectAlone)
{
    OpenPlant();
    const std::wstring title = Title();
    const std::string fixture = ReadBytes(kFixture);
    fs::create_directory(m_folder.Path() / "folder.kpx");
    WriteBytes(m_folder.Path() / "cut.kpx", fixture.substr(0, fixture.size() / 2));
    WriteBytes(m_folder.Path() / "empty.kpx", "");
    ASSERT_EQ(mkfifo((m_folder.Path() / "pipe.kpx").c_str(), 0600), 0);

    for (const char* name : {"folder.kpx", "cut.kpx", "empty.kpx", "pipe.kpx"}) {
        SCOPED_TRACE(name);
        const fs::path bad = m_folder.Path() / name;
        win::DialogScript script;
        script.Answer(win::IDOK);
        OpenDocument(bad);
        ASSERT_EQ(script.Asked().size(), 1u);
        const std::wstring& text = script.Asked()[0].text;
        EXPECT_TRUE(text.starts_with(LoadResString(IDS_PROJECT_OPEN_ERROR) + L": " + bad.wstring() + L"\n")) << text;
        EXPECT_EQ(Common().m_strProjectPath, Plant().wstring());
        EXPECT_EQ(Title(), title);
        EXPECT_EQ(Common().m_Pages.size(), 2u);
        EXPECT_EQ(Common().m_Components.size(), 8u);
    }
    // The parser's reason names the line where the cut file ends.
    win::DialogScript script;
    script.Answer(win::IDOK);
    OpenDocument(m_folder.Path() / "cut.kpx");
    EXPECT_NE(script.Asked().at(0).text.find(LoadResString(IDS_LINE) + L" "), std::wstring::npos);

    Common().SetModified(1);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(m_folder.Path() / "cut.kpx"), fixture.substr(0, fixture.size() / 2));
    EXPECT_EQ(Common().m_bModified, 0);
}

// Page bounds come from the page frames as they are, and the Configuration element goes back
// exactly as it was read; a second round gives the same file.
TEST_F(ProjectFiles, ASavedClosedAndReopenedProjectKeepsItsPageBoundsAndConfiguration)
{
    OpenPlant();
    const fs::path first = m_folder.Path() / "first.kpx";
    ASSERT_TRUE(m_frame->OnSaveProject());
    fs::copy_file(Plant(), first);
    const std::string saved = ReadBytes(first);
    EXPECT_EQ(ElementText(saved, "Configuration"), ElementText(ReadBytes(kFixture), "Configuration"));

    const CBasic* view = Common().m_Pages[0].m_pFrame->m_pCurrentView;
    const wxRect rect = win::WindowFromHandle(view->GetSafeHwnd())->GetRect();
    ASSERT_GT(rect.GetWidth(), 0);
    EXPECT_NE(saved.find("Top=\"" + std::to_string(rect.GetTop()) + "\" Bottom=\"" + std::to_string(rect.GetBottom() + 1) +
                         "\" Left=\"" + std::to_string(rect.GetLeft()) + "\" Right=\"" +
                         std::to_string(rect.GetRight() + 1) + "\""),
              std::string::npos)
        << saved;

    m_frame->CloseProject(false);
    OpenDocument(first);
    ASSERT_EQ(Common().m_Pages.size(), 2u);
    ASSERT_TRUE(m_frame->OnSaveProject());
    EXPECT_EQ(WithoutProjectGuid(ReadBytes(first)), WithoutProjectGuid(saved));
}

TEST_F(ProjectFiles, ClosingTheProjectLeavesNothingBehindAndAsksNothing)
{
    OpenPlant();
    CCommon& common = Common();
    ASSERT_EQ(common.m_Links.size(), 2u);
    common.m_SelectedComponents = {0, 1};
    common.m_SelectedLinks = {0};
    common.m_nCurrentLink = 1;
    common.m_Pages.emplace_back();   // a record whose page has no window
    common.SetModified(1);

    win::DialogScript script;
    m_frame->CloseProject(false);
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_TRUE(common.m_Components.empty());
    EXPECT_TRUE(common.m_Links.empty());
    EXPECT_TRUE(common.m_SelectedComponents.empty());
    EXPECT_TRUE(common.m_SelectedLinks.empty());
    EXPECT_EQ(common.m_nCurrentLink, kNoLink);
    EXPECT_TRUE(common.m_Pages.empty());
    EXPECT_EQ(common.m_bClosingProject, 0);
}

// The modified flag goes only when a file was written or the project was replaced by a read one.
TEST_F(ProjectFiles, OnlyAWrittenFileOrAReplacingOpenClearsTheModifiedFlag)
{
    const std::string cut = ReadBytes(kFixture).substr(0, 500);
    WriteBytes(m_folder.Path() / "cut.kpx", cut);
    const fs::path readOnly = m_folder.Path() / "locked.kpx";
    WriteBytes(readOnly, "locked");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const std::wstring plant = Plant().wstring();
    const std::wstring other = (m_folder.Path() / "other").wstring();

    const struct {
        const char* what;
        std::function<void(win::DialogScript&)> answers;
        win::UINT command;
        std::wstring startPath;
        bool modified;
        std::wstring path;
    } cases[] = {
        {"save", [](win::DialogScript&) {}, ID_FILE_SAVE, plant, false, plant},
        {"save to a read-only file", [](win::DialogScript& s) { s.Answer(win::IDOK); }, ID_FILE_SAVE,
         readOnly.wstring(), true, readOnly.wstring()},
        {"save as cancelled", [](win::DialogScript& s) { s.Answer(win::IDCANCEL); }, ID_FILE_SAVE_AS, plant, true, plant},
        {"save as", [&](win::DialogScript& s) { s.AnswerFile(other); }, ID_FILE_SAVE_AS, plant, false, other + L".kpx"},
        {"save as into a missing folder",
         [&](win::DialogScript& s) { s.AnswerFile((m_folder.Path() / "missing/x.kpx").wstring()).Answer(win::IDOK); },
         ID_FILE_SAVE_AS, plant, true, plant},
        {"open cancelled", [](win::DialogScript& s) { s.Answer(win::IDCANCEL); }, ID_FILE_OPEN, plant, true, plant},
        {"open of a damaged file",
         [&](win::DialogScript& s) { s.AnswerFile((m_folder.Path() / "cut.kpx").wstring()).Answer(win::IDOK); },
         ID_FILE_OPEN, plant, true, plant},
        {"open, keeping the project at the question",
         [&](win::DialogScript& s) { s.AnswerFile(plant).Answer(win::IDCANCEL); }, ID_FILE_OPEN, L"", true, L""},
        {"open, discarding the changes", [&](win::DialogScript& s) { s.AnswerFile(plant).Answer(win::IDNO); },
         ID_FILE_OPEN, L"", false, plant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame->CloseProject(false);
        OpenPlant();
        Common().m_strProjectPath = c.startPath;
        Common().SetModified(1);
        win::DialogScript script;
        c.answers(script);
        Command(c.command);
        EXPECT_EQ(script.Unanswered(), 0);
        EXPECT_EQ(Common().m_bModified != 0, c.modified);
        EXPECT_EQ(Common().m_strProjectPath, c.path);
        EXPECT_EQ(Common().m_Components.size(), 8u);
    }
    EXPECT_EQ(ReadBytes(readOnly), "locked");
    EXPECT_EQ(ReadBytes(m_folder.Path() / "cut.kpx"), cut);
}

TEST_F(ProjectFiles, SaveAsGivesTheProjectExtensionUnlessTheNameHoldsIt)
{
    OpenPlant();
    Common().m_strProjectPath.clear();
    const struct {
        std::wstring chosen;
        std::wstring path;
    } cases[] = {
        {m_folder.File("plant"), m_folder.File("plant.kpx")},
        {m_folder.File("plant.kpx.old"), m_folder.File("plant.kpx.old")},
    };
    for (const auto& c : cases) {
        Common().m_strProjectPath.clear();
        win::DialogScript script;
        script.AnswerFile(c.chosen);
        // Without a path, Save asks for one.
        ControlKey('S');
        ASSERT_EQ(script.Asked().size(), 1u);
        EXPECT_EQ(script.Asked()[0].kind, win::DialogKind::SaveFile);
        EXPECT_EQ(Common().m_strProjectPath, c.path);
        EXPECT_TRUE(fs::exists(fs::path(c.path)));
        EXPECT_EQ(Title(), LoadResString(IDS_MAIN_TITLE) + L" " + c.path);
    }
}

// Ctrl+O asks for a kpx file where the last one was chosen, and the file replaces the project.
TEST_F(ProjectFiles, ControlOOpensTheChosenProjectInPlaceOfTheOpenOne)
{
    wxConfigBase::Get()->Write(L"LastPath", wxString(Plant().wstring()));
    m_frame->OnFileNew();
    win::DialogScript script;
    script.AnswerFile(Plant().wstring());
    ControlKey('O');
    ASSERT_EQ(script.Asked().size(), 1u);
    const win::FileDialogRequest& asked = script.Asked()[0].file;
    EXPECT_EQ(script.Asked()[0].kind, win::DialogKind::OpenFile);
    EXPECT_EQ(asked.title, LoadResString(IDS_OPEN_PROJECT_TITLE));
    EXPECT_EQ(asked.filter, L"QUORVEL 3.2(*.kpx)|*.kpx|");
    EXPECT_EQ(fs::path(asked.initialDir), m_folder.Path());
    EXPECT_EQ(Common().m_Pages.size(), 2u);
    EXPECT_EQ(Common().m_strProjectPath, Plant().wstring());

    // A second open of the same file replaces the project rather than adding to it.
    script.AnswerFile(Plant().wstring());
    ControlKey('O');
    EXPECT_EQ(Common().m_Pages.size(), 2u);
    EXPECT_EQ(Common().m_Components.size(), 8u);
}

// After a read the page marked for the start is in front, and the z-order pass has numbered the
// components' stacking afresh.
TEST_F(ProjectFiles, AnOpenEndsOnTheStartPageWithTheComponentsStacked)
{
    OpenPlant();
    const CChildFrame* start = Common().m_Pages[0].m_pFrame;
    ASSERT_TRUE(Common().m_Pages[0].m_bVisibleAtStart);
    ASSERT_FALSE(Common().m_Pages[1].m_bVisibleAtStart);
    EXPECT_EQ(m_frame->GetActiveChild(), start->Shell());
    std::set<int> sortIndexes;
    for (const ComponentRecord& record : Common().m_Components)
        sortIndexes.insert(record.m_nSortIndex);
    EXPECT_EQ(sortIndexes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Components whose class cannot be made are named when the file is read; overwriting that file
// would lose them, so the save asks first.
TEST_F(ProjectFiles, OverwritingAFileWithUnknownComponentsAsksFirst)
{
    std::string text = ReadBytes(kFixture);
    text.insert(text.find("</Page>"), "<Component GUID=\"{6C1F3D3E-8D84-4C39-9D4B-4D9A7F3B2A10}\" ProgID=\"KYN.Gone.1\" "
                                      "CLSID=\"{6C1F3D3E-8D84-4C39-9D4B-4D9A7F3B2A11}\" IsOperatorView=\"True\"/>");
    WriteBytes(Plant(), text);
    win::DialogScript script;
    script.Answer(win::IDOK).Answer(win::IDNO).Answer(win::IDYES);
    OpenDocument(Plant());
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0].text, LoadResString(IDS_UNKNOWN_CLASSES) + L": KYN.Gone.1 (1)");

    Common().SetModified(1);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(Plant()), text);
    EXPECT_EQ(Common().m_bModified, 1);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(script.Asked().size(), 3u);
    EXPECT_EQ(ReadBytes(Plant()).find("KYN.Gone.1"), std::string::npos);
    EXPECT_EQ(Common().m_bModified, 0);
}

// A built executable whose start read nothing has no state of that project to keep.
TEST_F(ProjectFiles, ACompiledStartThatReadNothingSavesNoConfigurationAtTheClose)
{
    g_bCompiledProject = true;
    g_bSaveConfigOnClose = true;
    g_strExeBaseName = L"plant";
    Common().m_strConfigDir = m_folder.File("");
    g_strEmbeddedProjectPath = m_folder.File("missing.tmp");
    win::SendMessage(m_hwnd, win::WM_TIMER, IDT_COMPILED_START);
    PumpFor(std::chrono::milliseconds(50));
    win::DialogScript script;
    win::SendMessage(m_hwnd, win::WM_CLOSE);
    wxTheApp->ProcessIdle();
    for (const auto& entry : fs::directory_iterator(m_folder.Path()))
        EXPECT_NE(entry.path().extension(), ".kcfg") << entry.path();
}

} // namespace
