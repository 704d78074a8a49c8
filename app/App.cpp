/*
 * Brings the application up in a fixed order and takes it down again. OnInit sets up logging and
 * the user interface thread, then InitInstance works from the startup settings to the main frame,
 * and a false result at the single-instance check or at LoadFrame ends the start. Projects from
 * the command line or a drop go through CQuorvel2Doc's queue, not straight to the frame.
 * m_pMainFrame is a plain pointer cleared when the window is destroyed, so ShowWin and OnExit test
 * it before use.
 */
#include "app/App.h"

#include <wx/config.h>
#include <wx/dnd.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

#include "app/AppIds.h"
#include "app/Automation.h"
#include "app/CQuorvel2Doc.h"
#include "app/FrameOpcDa.h"
#include "app/FrameProjectFiles.h"
#include "app/MainFrame.h"
#include "app/PartsNotBuilt.h"
#include "app/Profile.h"
#include "app/ProgramMessage.h"
#include "app/ServiceStartup.h"
#include "app/SingleInstance.h"
#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/opcda/SimulatedServer.h"
#include "platform/services/Folders.h"
#include "platform/services/PathService.h"
#include "platform/services/Services.h"
#include "platform/win/WxBinding.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

constexpr wchar_t kAboutTopic[] = L"1_About";
constexpr wchar_t kHelpFile[] = L"Help/Help.chm";

// Dropped project files open as the shell's would.
class ProjectDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        for (const wxString& file : files)
            CQuorvel2Doc::OnOpenDocument(file.ToStdWstring());
        // The drop is accepted whatever the files are: queuing checks neither that a path exists
        // nor what kind of file it names.
        return true;
    }
};

// A configured folder wins and is used as given. Without one the folder is looked for beside the
// executable, so a program in /opt/q uses kScadaFolderName under /opt/q.
std::filesystem::path ScadaFolder(const services::ServiceSettings& settings)
{
    if (settings.scadaDir)
        return services::WideToPath(*settings.scadaDir);
    return services::ExecutableFolder() / services::kScadaFolderName;
}

// Ties the path to the current directory now, so that it still names the same file if that
// directory changes before the frame opens it. In /home/u, plans/a becomes /home/u/plans/a; when
// the conversion fails the path comes back unchanged.
std::wstring AbsolutePath(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(services::WideToPath(path), error);
    return error ? path : services::PathToWide(absolute);
}

} // namespace

FrameParts ProgramFrameParts(std::unique_ptr<ProjectFiles> files)
{
    FrameParts parts;
    parts.splash = std::make_unique<SplashNotBuilt>();
    parts.ribbon = std::make_unique<RibbonNotBuilt>();
    parts.progress = std::make_unique<ProgressNotBuilt>();
    parts.panes = std::make_unique<PanesNotBuilt>();
    parts.library = std::make_unique<LibraryNotBuilt>();
    parts.dialogs = std::make_unique<DialogsNotBuilt>();
    parts.files = std::move(files);
    auto run = std::make_unique<FrameRunControl>();
    // The handlers are built on *run before the pointer moves into parts; after the move run would
    // be null. Moving a unique_ptr leaves the object where it is, so a reference to it holds for
    // as long as parts.run keeps it.
    parts.handlers = std::make_unique<FrameMessageHandlers>(*run);
    parts.run = std::move(run);
    return parts;
}

CQuorvel2App::CQuorvel2App(StartOptions options) : m_options(std::move(options)) {}

// Defaulted here and not in the header, which only forward-declares the types its unique_ptr
// members hold; deleting them needs the complete types.
CQuorvel2App::~CQuorvel2App() = default;

bool CQuorvel2App::OnInit()
{
    // wxApp::OnInit is not called: it would parse the command line again, which main has answered.
    // The toolkit's own diagnostics are no dialogs of the program: they go to stderr.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    win::SetUserInterfaceThread();
    win::AttachToWxLoop();
    return InitInstance();
}

bool CQuorvel2App::InitInstance()
{
    // Done here rather than in the constructor: its messages need the toolkit.
    ReadStartupSettings(OwnExecutable());
    // A second copy leaves before it touches the profile or asks for the bus name. wxWidgets does
    // not call OnExit after a failed OnInit, so such a copy does not write the recent list either.
    if (!CheckSingleInstance())
        return false;
    OpenProfile();
    // Get() creates a default configuration object when none has been set, which is why the
    // profile is opened first.
    RecentProjectList().Read(*wxConfigBase::Get());
    RegisterClasses();
    // The server exists before the frame does. A ShowWin call that finds no frame, early or late,
    // does nothing because ShowWin tests the pointer.
    m_automation = std::make_unique<AutomationServer>([this] { ShowWin(); });
    StartSimulatedOpcServer();

    // Either option is enough. An embedded start still creates the frame, so that ShowWin has
    // something to show, but leaves the registration alone and opens neither a project nor an
    // empty page.
    const bool embedded = m_options.embedding || m_options.automation;
    auto files = std::make_unique<FrameProjectFiles>();
    // The object is needed again after its pointer has moved into the frame's parts: the frame
    // takes the files in its constructor, and the files can be given the frame only after that.
    FrameProjectFiles& projectFiles = *files;
    m_pMainFrame = new CMainFrame(ProgramFrameParts(std::move(files)), embedded);
    projectFiles.SetFrame(*m_pMainFrame);
    if (!m_pMainFrame->LoadFrame()) {
        m_pMainFrame = nullptr;
        return false;
    }
    SetTopWindow(m_pMainFrame);
    m_pMainFrame->SetDropTarget(new ProjectDropTarget);
    m_pMainFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows travel up to this handler as well. Without the
        // comparison the first child to go would clear the pointer while the frame is still open.
        if (event.GetEventObject() == m_pMainFrame)
            m_pMainFrame = nullptr;
    });
    m_pMainFrame->Commands().On(ID_HELP_FINDER, [this](win::UINT) { OnHelpTopic(); });
    m_pMainFrame->Commands().On(ID_HELP_TOPIC, [this](win::UINT) { OnHelpTopic(); });
    if (embedded)
        return true;

    // Every start of the editor keeps the registration up to date; a failure only costs the
    // automation clients their start of the program.
    std::string error;
    RegisterAutomationServer(OwnExecutable(), &error);
    if (m_options.projectPath.empty())
        m_pMainFrame->OnFileNew();
    else
        CQuorvel2Doc::OnOpenDocument(AbsolutePath(m_options.projectPath));
    return true;
}

// A built executable runs once per user unless its project allows more; the program itself
// always may.
bool CQuorvel2App::CheckSingleInstance()
{
    // The lock goes by the executable's file name, so a running pump.exe does not hold back
    // tank.exe.
    const std::wstring fileName = ExecutableFileName(OwnExecutable());
    if (!g_bCompiledProject || !NeedsSingleInstanceLock(fileName, g_bAllowMoreProjects))
        return true;
    // Held in a member so that the lock object lives as long as the application and not just
    // through this check.
    m_instanceLock = std::make_unique<SingleInstanceLock>(fileName);
    if (!m_instanceLock->IsAnotherRunning())
        return true;
    ShowProgramMessage(LoadResString(IDS_SECOND_COPY));
    return false;
}

// The hidden service controls and the component modules of the scada folder: what the program's
// original platform found in its class registry.
void CQuorvel2App::RegisterClasses()
{
    com::ClassRegistry& registry = com::ClassRegistry::Instance();
    const services::ServiceSettings settings = services::DefaultServiceSettings();
    // The service classes get the same settings that the module folder is derived from below, so
    // the two cannot disagree about the folder.
    services::RegisterServiceClasses(registry, settings);
    registry.LoadModules(ScadaFolder(settings));
}

// Reached by the names this computer answers to.
void CQuorvel2App::StartSimulatedOpcServer()
{
    m_simulation = std::make_unique<opcda::SimulatedServer>();
    for (const wchar_t* host : {L"localhost", L"127.0.0.1"})
        m_simulation->RegisterOn(host);
    const std::wstring own = wxGetHostName().ToStdWstring();
    // wxGetHostName gives an empty string when the name cannot be found out; the two loopback
    // names are registered by then and still work.
    if (!own.empty())
        m_simulation->RegisterOn(own);
}

int CQuorvel2App::OnExit()
{
    // Written before the list is cleared; the other way round an empty list would be saved.
    WriteRecentList();
    RecentProjectList().Clear();
    if (m_pMainFrame)
        m_pMainFrame->Destroy();
    // Gives up the bus name before the toolkit shuts down, so that no further call reaches this
    // object through the captured this.
    m_automation.reset();
    return wxApp::OnExit();
}

void CQuorvel2App::ShowWin()
{
    if (!m_pMainFrame)
        return;
    m_pMainFrame->Show();
    m_pMainFrame->Maximize();
    m_pMainFrame->Raise();
    m_pMainFrame->Layout();
}

void CQuorvel2App::OnHelpTopic()
{
    OpenHelpTopic(HelpTopicForSelection());
}

void CQuorvel2App::OpenHelpTopic(const std::wstring& topic)
{
    // Nothing is put between folder and file, so m_strScadaDir has to end in a separator. With
    // /opt/q/ and the topic 1_About the argument is /opt/q/Help/Help.chm::1_About.htm.
    wxLaunchDefaultApplication(wxString(Common().m_strScadaDir + kHelpFile + L"::" + topic + L".htm"));
}

std::wstring HelpTopicForSelection()
{
    const CCommon& common = Common();
    if (common.m_SelectedComponents.empty())
        return kAboutTopic;
    const unsigned index = common.m_SelectedComponents.front();
    // A selected index beyond the component list gives the about topic instead of a read past the
    // end.
    if (index >= common.m_Components.size())
        return kAboutTopic;
    // A copy, so the replacement leaves the component's own ProgID alone. Vendor.Gauge.1 becomes
    // Vendor_Gauge_1.
    std::wstring topic = common.m_Components[index].m_strProgID;
    std::replace(topic.begin(), topic.end(), L'.', L'_');
    return topic;
}
