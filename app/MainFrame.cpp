/*
 * Carries the main window from creation to destruction. LoadFrame makes the hidden window, binds
 * its handle, hooks up events and commands and runs OnCreate, which brings up the services, the
 * parts, the watchdog and the timers in an order that later steps depend on. From then on
 * WindowProc sends each message to the command table, the timer switch, the sequencer, the OPC UA
 * client or the handlers part. Close requests meet in OnCloseMessage, whose gate lets one close
 * sequence run at a time; that sequence calls back into the methods near the end, down to
 * CloseFrame. Much of the rest hands calls on to the shared model in Common() or to a part.
 */
#include "app/MainFrame.h"

#include <wx/aui/auibook.h>
#include <wx/config.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include "app/AppIds.h"
#include "app/CQuorvel2Doc.h"
#include "app/PartsNotBuilt.h"
#include "app/Profile.h"
#include "app/ProgramMessage.h"
#include "app/ServiceStartup.h"
#include "app/SingleInstance.h"
#include "app/StartupSettings.h"
#include "app/WatchdogThread.h"
#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "opc/OpcUaFrameClient.h"
#include "platform/com/ComError.h"
#include "platform/services/Folders.h"
#include "platform/services/KynFile.h"
#include "platform/services/KynTools.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "project/CXmlDocument.h"
#include "project/ProjectFormat.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/OpcWriteEvents.h"
#include "views/PageRules.h"
#include "views/ViewIds.h"

namespace {

constexpr wchar_t kGridLinkageKey[] = L"bGridLinkage";
// No close-button flag is among these styles, so the tabs offer no button that closes a page.
// SetPageTabs sets the whole style at once, replacing what the notebook had.
constexpr long kPageTabStyle = wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                               wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON;
// The editor's window before it is maximised, and whenever it is restored.
const wxSize kEditorFrameSize(1280, 860);

// The accelerators of the frame's commands.
std::vector<win::ACCEL> FrameAccelerators()
{
    // The codes are virtual keys, the form AcceleratorKey returns. An entry outside F1 to F24 and
    // Ctrl+A to Ctrl+Z would never match until AcceleratorKey lets that key through.
    constexpr win::BYTE control = win::FVIRTKEY | win::FCONTROL;
    return {{win::FVIRTKEY, static_cast<win::WORD>(win::VK_F5), static_cast<win::WORD>(ID_RUN_STOP)},
            {control, static_cast<win::WORD>('O'), static_cast<win::WORD>(ID_FILE_OPEN)},
            {control, static_cast<win::WORD>('S'), static_cast<win::WORD>(ID_FILE_SAVE)}};
}

// The frame's accelerators are function keys and control-letters; other keys go on to the
// focused window. A letter's virtual key is its upper-case code.
int AcceleratorKey(const wxKeyEvent& event)
{
    const int keyCode = event.GetKeyCode();
    // Both ranges are consecutive, so the offset carries over: WXK_F5 is WXK_F1 + 4 and becomes
    // VK_F1 + 4, which is VK_F5.
    if (keyCode >= WXK_F1 && keyCode <= WXK_F24)
        return win::VK_F1 + (keyCode - WXK_F1);
    if (event.ControlDown() && keyCode >= 'A' && keyCode <= 'Z')
        return keyCode;
    return 0;
}

using com::IgnoringComErrors;

} // namespace

// Counts the real modal dialogs, so that a close arriving meanwhile waits for their end.
class CMainFrame::ModalHook : public wxModalDialogHook {
public:
    // Registering makes wxWidgets call Enter and Exit around its modal dialogs; the hook must be
    // gone before the frame it refers to, which CloseFrame sees to.
    explicit ModalHook(CMainFrame& frame) : m_frame(frame) { Register(); }
    ~ModalHook() override { Unregister(); }

protected:
    int Enter(wxDialog*) override
    {
        m_frame.m_closeGate.EnterModal();
        // wxID_NONE lets the dialog open as usual; any other value would be taken as its result
        // without showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        // The waiting close is posted rather than run here, so the dialog can finish ending first.
        if (m_frame.m_closeGate.ExitModal())
            win::PostMessage(m_frame.m_hWnd, win::WM_CLOSE);
    }

private:
    CMainFrame& m_frame;
};

CMainFrame::CMainFrame(FrameParts parts, bool embedded)
    : m_parts(std::move(parts)), m_accelerators(FrameAccelerators()), m_bEmbedded(embedded)
{
    ktInitCreateDumpWhenException();
}

CMainFrame::~CMainFrame()
{
    // The handler set in LoadFrame captures this frame and uses m_opcUa, so it is taken off before
    // either goes.
    SetOpcUaWriteHandler(nullptr);
    m_opcUa.reset();
    StopWatchdog();
    CCommon& common = Common();
    // The shared pointers are cleared only when they still name this frame; another frame that has
    // registered itself keeps its entry.
    if (common.m_pFrame == this) {
        common.m_pFrame = nullptr;
        common.m_hMainWnd = win::kNoWindow;
    }
    g_hMainWnd = win::kNoWindow;
}

bool CMainFrame::LoadFrame()
{
    if (!Create(nullptr, wxID_ANY, wxString(LoadResString(IDS_MAIN_TITLE)), wxDefaultPosition, kEditorFrameSize,
                wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU))
        return false;
    // The steps below hand this handle to the OPC UA client, the services, the timers and the
    // watchdog, so it is bound first.
    m_hWnd = win::BindWindow(this, this);
    m_opcUa = std::make_unique<OpcUaFrameClient>(m_hWnd);
    SetOpcUaWriteHandler([this](const com::Variant& value, std::uint8_t quality, const std::wstring& host,
                                std::uint32_t port, const std::wstring& node) {
        WriteOpcUaValue(value, quality, host, port, node);
    });
    m_modalHook = std::make_unique<ModalHook>(*this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // The veto keeps wxWidgets from destroying the window by itself. The request goes on as
        // WM_CLOSE, so it passes the close gate like the others, and CloseFrame destroys the
        // window.
        event.Veto();
        win::SendMessage(m_hWnd, win::WM_CLOSE);
    });
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
    // The hidden service windows are children too, so the frame does not fill its client area
    // with the page tabs by itself.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Size events can still arrive while the frame is being torn down, when the tabs must no
        // longer be touched.
        if (!IsBeingDeleted())
            FitPageTabs();
    });
    RegisterCommands();
    // Stays -1 when OnCreate throws, so a COM error takes the same way out as a step that returned
    // -1.
    int created = -1;
    try {
        created = OnCreate();
    } catch (const com::ComError& error) {
        WriteLog(kLogError, kLogProgramError, error.Text());
    }
    if (created == 0)
        return true;
    // The frame is destroyed directly: no close sequence runs and nothing asks to save.
    CloseFrame();
    return false;
}

int CMainFrame::OnCreate()
{
    CreateLogAndPathService(m_hWnd);
    if (!m_bEmbedded)
        m_parts.splash->Show(kSplashDurationMs);
    // The model learns of the frame before the panes, the server and the library are made, so code
    // that these steps run can already find it.
    Common().m_hMainWnd = m_hWnd;
    Common().m_pFrame = this;
    SetPageTabs();
    SetUpWindowMode();
    m_parts.progress->Create(*this, LoadResString(IDS_STATUS_LINE));
    // Without a panes part the frame is made without panes.
    if (IsBuilt(*m_parts.panes) && !CreateDockingPanes())
        return -1;
    m_parts.panes->Dock();
    // The server has to exist before the watchdog and the timers start, as both use
    // Common().m_pServer.
    if (!CreateServerAndUnits(m_hWnd))
        return -1;
    StartWatchdog();
    m_parts.library->Load();
    StartTimers();
    if (g_bCompiledProject && g_bAsDialog && !g_bAsFullWindowMax)
        SetSize(0, 0, g_nWindowCX, g_nWindowCY);
    // Every start turns both settings off; the ribbon's check boxes follow them from here.
    if (wxConfigBase* config = wxConfigBase::Get()) {
        config->Write(kScrollLinesKey, static_cast<long>(m_bScrollLines));
        config->Write(kGridLinkageKey, static_cast<long>(m_bGridLinkage));
    }
    m_parts.dialogs->Create(*this);
    // ConfigurationPath builds the file name from this number. The compiled start needs it too,
    // but runs from a timer and so comes after this line.
    m_nInstanceNumber = Common().m_pServer->GetInstanceNumber();
    return 0;
}

// A built executable has no ribbon; it may be a fixed-size dialog-like window or fill the screen.
void CMainFrame::SetUpWindowMode()
{
    if (!g_bCompiledProject) {
        m_parts.ribbon->Build(*this);
        return;
    }
    SetMenuBar(nullptr);
    // The two flags cancel each other out: with both set, or neither, the window keeps its normal
    // style and is not made full screen.
    if (g_bAsDialog && !g_bAsFullWindowMax)
        SetWindowStyleFlag(GetWindowStyleFlag() & ~wxMAXIMIZE_BOX);
    else if (!g_bAsDialog && g_bAsFullWindowMax)
        ShowFullScreen(true);
}

void CMainFrame::SetPageTabs()
{
    GetNotebook()->SetWindowStyleFlag(kPageTabStyle);
}

void CMainFrame::FitPageTabs()
{
    if (wxWindow* tabs = GetClientWindow())
        tabs->SetSize(GetClientSize());
}

void CMainFrame::StartWatchdog()
{
    g_bStopThreads = false;
    // The closing callback captures only this copy of the handle, not the frame. It posts
    // WM_CLOSE, so the close runs on the window's own thread and not on the watchdog's.
    const win::HWND frame = m_hWnd;
    m_watchdog = std::make_unique<WatchdogThread>(
        [] {
            // The call may fail with a COM error, which is swallowed; the result then remains
            // kNoAnswer, so a failed call counts as a server that did not answer.
            int result = ServiceControl::kNoAnswer;
            com::IgnoringComErrors([&] { result = Common().m_pServer->Watchdog(0); });
            return result;
        },
        [frame] { win::PostMessage(frame, win::WM_CLOSE); });
}

void CMainFrame::StartTimers()
{
    // Without a server window the title timer is not started, and the title then changes only
    // through direct calls of SetMainTitle.
    if (Common().m_pServer->GetSafeHwnd())
        win::SetTimer(m_hWnd, IDT_TITLE, kTitlePeriodMs);
    win::SetTimer(m_hWnd, IDT_SERVE_CHANNELS, kServeChannelsPeriodMs);
    // Fires once: OnCompiledStart kills it on its first tick, in the editor as well.
    win::SetTimer(m_hWnd, IDT_COMPILED_START, kCompiledStartPeriodMs);
    g_hMainWnd = m_hWnd;
    SetMainTitle(L"");
    win::SetTimer(m_hWnd, IDT_SHOW_FRAME, kShowFramePeriodMs);
    win::SetTimer(m_hWnd, IDT_AUTOSAVE, kAutosavePeriodMs);
}

void CMainFrame::RegisterCommands()
{
    m_commands.On(ID_FILE_NEW, [this](win::UINT) { OnFileNew(); });
    m_commands.OnUpdate(ID_FILE_NEW, [](win::UINT, win::CommandState& state) {
        state.enabled = !Common().m_bProjectRunning;
    });
    // Exit goes through OnCloseMessage rather than OnClose, so the close gate holds for the menu
    // command too.
    m_commands.On(ID_APP_EXIT_PROGRAM, [this](win::UINT) { OnCloseMessage(); });
    m_commands.On(ID_CLOSE_ALL_WINDOWS, [this](win::UINT) { OnCloseAllWindows(); });
    m_commands.OnUpdate(ID_CLOSE_ALL_WINDOWS, [](win::UINT, win::CommandState& state) {
        state.enabled = !Common().m_bProjectRunning;
    });
    RegisterRunCommand();
    RegisterFileCommands();
}

void CMainFrame::OnCharHook(wxKeyEvent& event)
{
    const int key = AcceleratorKey(event);
    // Zero from AcceleratorKey skips the table. Ctrl+S arrives as 'S' with control down and comes
    // back as ID_FILE_SAVE.
    const win::WORD command =
        key ? m_accelerators.Translate(key, event.ShiftDown(), event.ControlDown(), event.AltDown()) : 0;
    // A disabled command is treated like an unknown key: the event is skipped and reaches the
    // focused window. The 1 in the high word marks an accelerator by Windows convention;
    // WindowProc reads only the low word.
    if (command && m_commands.QueryState(command).enabled)
        win::SendMessage(m_hWnd, win::WM_COMMAND, win::MAKEWPARAM(command, 1), 0);
    else
        event.Skip();
}

bool CMainFrame::CreateDockingPanes()
{
    return m_parts.panes->Create(*this);
}

// The leading :: in the body is needed: without it the call would find this method again and
// recurse without end. GetDirectoryByName, HasUnitEntries and StopUnit rely on the same prefix.
void CMainFrame::WriteLog(int level, std::uint32_t code, const std::wstring& text)
{
    ::WriteLog(level, code, text);
}

std::wstring CMainFrame::GetDirectoryByName(const std::wstring& name)
{
    return ::GetDirectoryByName(name);
}

void CMainFrame::SetMainTitle(const std::wstring& name)
{
    const wxString title = wxString(LoadResString(IDS_MAIN_TITLE) + L" " + name);
    // The title timer calls this with each tick, so an unchanged title is not set again.
    if (GetTitle() != title)
        SetTitle(title);
}

void CMainFrame::OnFileNew()
{
    // Tested here as well as in the command's state, because the method is public and can be
    // called without going through the command.
    if (!Common().m_bProjectRunning)
        CChildFrame::CreatePage(*this);
}

// ---- Messages ---------------------------------------------------------------------------

win::LRESULT CMainFrame::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam)
{
    switch (msg) {
    // Returning 0 without DefWindowProc matters: the default handling would destroy the window
    // even when the user cancels the close.
    case win::WM_CLOSE: OnCloseMessage(); return 0;
    case win::WM_TIMER: OnTimer(static_cast<win::UINT>(wParam)); return 0;
    case win::WM_COMMAND: m_commands.Execute(win::LOWORD(wParam)); return 0;
    case win::WM_APP_STORE_VALUE: return 1;
    case win::WM_APP_OPEN_PROJECT: return OnOpenProjectMessage(wParam);
    case win::WM_APP_CLOSE_BY_AUTOMATION:
        // The close starts only after this box has been answered.
        win::MessageBox(m_hWnd, L"close by automation", L"", win::MB_OK);
        OnCloseMessage();
        return 0;
    case win::WM_APP_SERVE_CHANNEL_USERS:
    case win::WM_APP_IGNORED:
        return 0;
    case win::WM_APP_SORT_ZORDER: return m_sequencer.OnSortZOrder();
    case win::WM_APP_SHOW_PROPERTIES:
    case win::WM_APP_COPY_SELECTION:
    case win::WM_APP_PASTE:
    case win::WM_OPC_DA_VALUE:
    case win::WM_APP_PROJECT_CHANGED:
        return m_parts.handlers->OnMessage(msg, wParam, lParam);
    case win::WM_OPC_UA_VALUE:
        m_opcUa->OnOpcUaNodeValue(wParam, lParam);
        return 0;
    default:
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void CMainFrame::OnTimer(win::UINT id)
{
    switch (id) {
    case IDT_COMPILED_START: OnCompiledStart(); break;
    case IDT_SHOW_FRAME: OnShowTimer(); break;
    // The title follows the project path by being refreshed here, so code that changes the path
    // need not set the title. A built executable shows its own path.
    case IDT_TITLE: SetMainTitle(g_bCompiledProject ? g_strExePath : Common().m_strProjectPath); break;
    default: m_parts.handlers->OnTimer(id); break;
    }
}

// The show repeats with every tick, as the timer is never stopped; the splash goes at the first.
void CMainFrame::OnShowTimer()
{
    Show();
    // Maximising belongs to the first tick only; repeated, it would undo a user's restoring of the
    // window.
    if (!m_bShown) {
        m_bShown = true;
        // The editor works full size; a built executable keeps the window its settings chose.
        if (!g_bCompiledProject)
            Maximize();
        m_parts.splash->Close();
    }
}

// A built executable opens its own project, or the configuration saved from it by an earlier run
// of the same build.
void CMainFrame::OnCompiledStart()
{
    // Killed before anything else, so that a slow start cannot be entered a second time by the
    // next tick.
    win::KillTimer(m_hWnd, IDT_COMPILED_START);
    if (!g_bCompiledProject)
        return;
    CloseProject(true);
    std::wstring path = g_strEmbeddedProjectPath;
    const std::wstring configuration = ConfigurationPath();
    if (g_bSaveConfigOnClose && kfFileExistsW(configuration.c_str()) == 1) {
        CXmlDocument document;
        if (!document.Load(configuration))
            return;
        CompileParams saved;
        ReadCompileParams(document, saved);
        g_strConfigProjectGUID = saved.projectGuid;
        // A configuration counts only when its GUID equals this build's. If the file was saved by
        // a build with GUID A and this executable carries B, path stays at the embedded project.
        if (g_strConfigProjectGUID == g_strProjectGUID)
            path = configuration;
    }
    CCommon& common = Common();
    common.m_strProjectPath = path;
    m_strStartFilePath = path;
    if (!path.empty() && kfFileExistsW(path.c_str()) == 1) {
        // The message is posted without arguments, so the path and this flag are in place before
        // it goes out.
        common.m_bStartupOpen = 1;
        win::PostMessage(m_hWnd, win::WM_APP_OPEN_PROJECT);
    }
}

// Closes the project and starts a fresh copy of the program before this one closes.
void CMainFrame::OnCloseAllWindows()
{
    // The OPC clients are stopped while the project's components still exist; CloseProject then
    // empties the model.
    m_parts.run->StopOpcDaThreads();
    m_opcUa->DeleteOpcUaClient();
    CloseProject(true);
    const std::wstring installDir = Common().m_strInstallDir;
    const std::wstring program = installDir + kProgramExecutableName;
    // wxExecute wants a null-terminated array here. Passing the program as its own element means
    // an install folder with spaces needs no quoting.
    const wchar_t* const argv[] = {program.c_str(), nullptr};
    wxExecuteEnv environment;
    environment.cwd = wxString(installDir);
    // The asynchronous start returns without waiting for the new copy to end, so this one can go
    // on to close.
    wxExecute(argv, wxEXEC_ASYNC, nullptr, &environment);
    OnCloseMessage();
}

// ---- Model operations -------------------------------------------------------------------

ControlWindow* CMainFrame::GetComponentControl(int index)
{
    return Common().GetComponentControl(index);
}

bool CMainFrame::IsComponentAlive(int index)
{
    return Common().IsComponentAlive(index);
}

void CMainFrame::BeginLink(int index, int contact)
{
    // The contact is kept only when the model accepted the start of the link; JoinContacts later
    // passes it on as the first end's contact.
    if (Common().BeginLink(index, contact))
        m_nFirstContact = contact;
}

int CMainFrame::JoinContacts(int first, int second, int secondContact)
{
    return Common().JoinContacts(first, second, m_nFirstContact, secondContact);
}

void CMainFrame::ShowMessageBox(const std::wstring& text, const std::wstring& caption)
{
    win::MessageBox(m_hWnd, text, caption.empty() ? kProgramTitle : caption, win::MB_OK);
}

void CMainFrame::ClearPropertiesPane()
{
    m_parts.panes->ClearPropertiesPane();
}

// ---- Close ------------------------------------------------------------------------------

void CMainFrame::OnCloseMessage()
{
    // A close that arrives during another close or a modal dialog ends here; the gate remembers it
    // for later.
    if (!m_closeGate.BeginClose())
        return;
    OnClose();
    // EndClose reports a request that came in during this close. It is posted again, unless
    // CloseFrame has already run, when there is nothing left to close.
    if (m_closeGate.EndClose() && !m_bClosed)
        win::PostMessage(m_hWnd, win::WM_CLOSE);
}

void CMainFrame::OnClose()
{
    // The state is read once, before the sequence starts; what the sequence changes afterwards
    // does not show in it.
    RunCloseSequence(ReadCloseState(), *this);
}

std::wstring CMainFrame::ConfigurationPath() const
{
    // The pieces are joined without a separator, so m_strConfigDir must end in one. Base name
    // Plant and instance 2 give Plant2 plus the extension. The close and the compiled start must
    // both use this method, or the saved file would not be found again.
    return Common().m_strConfigDir + g_strExeBaseName + std::to_wstring(m_nInstanceNumber) +
           std::wstring(ProjectXml::kConfigurationExtension);
}

CloseState CMainFrame::ReadCloseState() const
{
    const CCommon& common = Common();
    CloseState state;
    state.compiledProject = g_bCompiledProject;
    state.saveConfigOnClose = g_bSaveConfigOnClose;
    state.loadingProject = common.m_bLoadingProject != 0;
    state.busy = g_bBusy;
    state.modified = common.m_bModified != 0;
    state.componentCount = common.m_Components.size();
    state.pageCount = common.m_Pages.size();
    state.startupOpen = common.m_bStartupOpen != 0;
    state.startLoaded = m_bStartLoaded;
    state.watchdogArmed = g_bWatchdogArmed;
    state.projectRunning = common.m_bProjectRunning != 0;
    state.configurationPath = ConfigurationPath();
    state.scadaDir = common.m_strScadaDir;
    state.startFilePath = m_strStartFilePath;
    state.extractedProjectPath = g_strEmbeddedProjectPath;
    return state;
}

void CMainFrame::SaveConfiguration(const std::wstring& path)
{
    SaveProjectFile(path, 0);
}

int CMainFrame::AskToSave(const std::wstring& text)
{
    return win::MessageBox(m_hWnd, text, LoadResString(IDS_ATTENTION), win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
}

std::wstring CMainFrame::ProjectPath() const
{
    // Read at the time of the call and not part of CloseState, so a path set by a save during the
    // close is the one returned.
    return Common().m_strProjectPath;
}

void CMainFrame::AddToRecentList(const std::wstring& path)
{
    RecentProjectList().Add(path);
    WriteRecentList();
}

void CMainFrame::ArmWatchdog()
{
    g_bWatchdogArmed = true;
}

void CMainFrame::StopWatchdog()
{
    // Makes repeated calls harmless: the close sequence, CloseFrame and the destructor can each
    // get here.
    if (!m_watchdog)
        return;
    m_watchdog->Stop();
    m_watchdog.reset();
}

void CMainFrame::CloseServer()
{
    // A COM error from the server is swallowed, so that it cannot break off the close.
    com::IgnoringComErrors([] { Common().m_pServer->Close(); });
}

void CMainFrame::DeleteFile(const std::wstring& path)
{
    if (kfFileExistsW(path.c_str()) != 1)
        return;
    // A read-only file goes as well: removing it asks only for its folder.
    std::error_code error;
    // With the error_code overload a failed removal does not throw; the file stays and the close
    // goes on.
    std::filesystem::remove(services::WideToPath(path), error);
}

void CMainFrame::LeaveRunLayout()
{
    SetRunLayout(false);
}

void CMainFrame::StopComponents()
{
    m_sequencer.StartStopComponents(0);
}

bool CMainFrame::HasUnitEntries(win::UINT unitId) const
{
    return ::HasUnitEntries(unitId);
}

void CMainFrame::StopUnit(win::UINT unitId)
{
    com::IgnoringComErrors([unitId] { ::StopUnit(unitId); });
}

void CMainFrame::StopOpcClients()
{
    m_parts.run->StopOpcDaThreads();
    m_opcUa->DeleteOpcUaClient();
}

void CMainFrame::WriteOpcUaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& host,
                                 std::uint32_t port, const std::wstring& node)
{
    m_opcUa->WriteOpcUaValue(value, quality, host, port, node);
}

void CMainFrame::WriteOpcDaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                                 const std::wstring& tags, const std::wstring& hosts)
{
    m_parts.run->WriteOpcDaValue(value, quality, servers, tags, hosts);
}

void CMainFrame::ClearWatchPane()
{
    m_parts.panes->ClearWatchPane();
}

void CMainFrame::ClearLibraryPanes()
{
    m_parts.panes->ClearLibraryPanes();
}

void CMainFrame::KillTimers()
{
    // Walks all ids from 0 up to and including the limit, started or not. A new timer whose id
    // lies above the limit is not stopped here.
    for (win::UINT id = 0; id <= kLastTimerStoppedOnClose; ++id)
        win::KillTimer(m_hWnd, id);
}

void CMainFrame::DestroyLogAndPanes()
{
    WindowsLog().DestroyWindow();
    m_parts.panes->Destroy();
}

void CMainFrame::CloseFrame()
{
    // Set before the window goes, since OnCloseMessage reads it after the sequence returns. That
    // read is still valid, because wxWidgets deletes a destroyed top-level window later, from its
    // idle processing.
    m_bClosed = true;
    StopWatchdog();
    // With the hook gone, a dialog opened from here on no longer reaches the frame's gate.
    m_modalHook.reset();
    Destroy();
}

bool CMainFrame::Destroy()
{
    DestroyPages();
    return wxAuiMDIParentFrame::Destroy();
}

// The pages go before the frame: the tabs queue them for deletion, ahead of the frame, whereas a
// page deleted with the frame would reach for the tabs after they are gone.
void CMainFrame::DestroyPages()
{
    wxAuiMDIClientWindow* tabs = GetClientWindow();
    // Destroying a page takes it out of the tabs, so the next one moves up to index 0 and the
    // count falls with each round.
    while (tabs && tabs->GetPageCount() > 0) {
        auto* page = wxDynamicCast(tabs->GetPage(0), wxAuiMDIChildFrame);
        // Without this way out, a page that is of another class or refuses to go would stay at
        // index 0 and the loop would not end.
        if (!page || !page->Destroy())
            break;
    }
}
