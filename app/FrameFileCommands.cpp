// The main frame's file commands: Open (Ctrl+O), Save (Ctrl+S), Save As, the open-by-path message
// that the document's open and the compiled start post, and the close of the project.
#include <wx/config.h>

#include <algorithm>

#include "app/AppIds.h"
#include "app/CQuorvel2Doc.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/ServiceStartup.h"
#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ComError.h"
#include "platform/services/Folders.h"
#include "platform/services/ServiceClasses.h"
#include "platform/win/DialogHook.h"
#include "platform/win/Messages.h"
#include "project/ProjectFormat.h"
#include "res/StringIds.h"
#include "res/Strings.h"
#include "views/CBasic.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2ViewOperate.h"

#include <wx/aui/aui.h>

namespace {

using com::IgnoringComErrors;

constexpr wchar_t kLastPathKey[] = L"LastPath";
constexpr win::DWORD kFileDialogFlags = win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY;
constexpr wchar_t kOpenFilter[] = L"QUORVEL 3.2(*.kpx)|*.kpx|";
constexpr wchar_t kSaveFilter[] = L" QUORVEL 3.2 (*.kpx)|*.kpx|";
constexpr wchar_t kProjectDefaultExt[] = L"kpx";
constexpr wchar_t kProjectsFolder[] = L"Projects/";

// The path without its extension; a path shorter than one has no name left.
std::wstring WithoutExtension(const std::wstring& path)
{
    const std::size_t length = ProjectXml::kProjectExtension.size();
    return path.size() > length ? path.substr(0, path.size() - length) : std::wstring();
}

std::wstring ReadLastPath()
{
    const wxConfigBase* config = wxConfigBase::Get();
    return config ? config->Read(kLastPathKey, wxString()).ToStdWstring() : std::wstring();
}

void RememberLastPath(const std::wstring& path)
{
    if (wxConfigBase* config = wxConfigBase::Get())
        config->Write(kLastPathKey, wxString(path));
}

// Restarts the autosave on every way out of an open.
class AutosavePause {
public:
    explicit AutosavePause(win::HWND frame) : m_frame(frame) { win::KillTimer(m_frame, IDT_AUTOSAVE); }
    ~AutosavePause() { win::SetTimer(m_frame, IDT_AUTOSAVE, kAutosavePeriodMs); }
    AutosavePause(const AutosavePause&) = delete;
    AutosavePause& operator=(const AutosavePause&) = delete;

private:
    win::HWND m_frame;
};

} // namespace

void CMainFrame::RegisterFileCommands()
{
    m_commands.On(ID_FILE_OPEN, [this](win::UINT) { OnOpenProject(); });
    m_commands.On(ID_FILE_SAVE, [this](win::UINT) { OnSaveProject(); });
    m_commands.On(ID_FILE_SAVE_AS, [this](win::UINT) { OnSaveProjectAs(); });
    for (const win::UINT id : {ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS})
        m_commands.OnUpdate(id, [this](win::UINT, win::CommandState& state) {
            state.enabled = !Common().m_bProjectRunning && !g_bCompiledProject && !m_bEmbedded;
        });
}

void CMainFrame::OnOpenProject()
{
    win::FileDialogRequest request;
    request.title = LoadResString(IDS_OPEN_PROJECT_TITLE);
    request.filter = kOpenFilter;
    request.flags = kFileDialogFlags;
    const std::wstring lastPath = ReadLastPath();
    request.initialDir = lastPath.empty() ? GetDirectoryByName(services::kDirScada) + kProjectsFolder
                                          : ProjectXml::PathFolder(lastPath);
    std::wstring path;
    if (!win::GetOpenFileName(m_hWnd, request, &path))
        return;
    RememberLastPath(path);
    // Only a file that was read replaces the project.
    const bool readable = ProjectXml::IsReadableProjectPath(path);
    if (readable && (!m_parts.files->Load(path) || !CloseForOpen()))
        return;
    const AutosavePause autosave(m_hWnd);
    CCommon& common = Common();
    if (readable)
        common.m_strProjectPath = path;
    OpenProjectFile(path, 0);
    SetMainTitle(g_bCompiledProject ? g_strExePath : common.m_strProjectPath);
    Refresh();
}

bool CMainFrame::CloseForOpen()
{
    CCommon& common = Common();
    if (common.m_Components.empty() && common.m_Pages.empty())
        return true;
    if (common.m_bModified && !common.m_Components.empty()) {
        switch (AskToSave(LoadResString(IDS_SAVE_CHANGES) + L"?")) {
        case win::IDYES:
            if (!OnSaveProject())
                return false;
            break;
        case win::IDNO: break;
        default: return false;
        }
    }
    CloseProject(true);
    return true;
}

win::LRESULT CMainFrame::OnOpenProjectMessage(win::WPARAM wParam)
{
    CCommon& common = Common();
    if (common.m_bProjectRunning)
        return -1;
    const std::wstring path = CQuorvel2Doc::TakeOpenedPath().value_or(common.m_strProjectPath);
    // A file that cannot be read is refused before anything of the open project goes.
    const bool readable = ProjectXml::IsReadableProjectPath(path);
    if (readable && !m_parts.files->Load(path))
        return 0;
    if (wParam == 0)
        CloseProject(false);
    if (!m_parts.library->IsLoaded())
        m_parts.library->Load();
    common.m_strProjectPath = path;
    OpenProjectFile(path, 0);
    if (!common.m_bStartupOpen) {
        if (wParam == 0)
            SetMainTitle(path);
    } else {
        m_bStartLoaded = readable;
        SetMainTitle(services::PathToWide(OwnExecutable()));
        if (g_bCompiledProject) {
            win::SetTimer(m_hWnd, IDT_AFTER_OPEN, kSplashDurationMs);
            OnRunStop();
        }
        Show();
    }
    BringStartPagesToFront();
    return 0;
}

// The pages marked to show at the start come to the front, the last of them on top.
void CMainFrame::BringStartPagesToFront()
{
    const bool scrollLines = ReadScrollLines();
    for (const PageRecord& page : Common().m_Pages) {
        CChildFrame* frame = page.m_pFrame;
        if (!page.m_bVisibleAtStart || !frame || !win::IsWindow(frame->GetSafeHwnd()))
            continue;
        if (frame->Shell())
            frame->Shell()->Activate();
        win::BringWindowToTop(frame->GetSafeHwnd());
        if (!scrollLines && frame->m_pOperateView) {
            frame->m_pOperateView->SuspendScrollSizes();
            frame->RecalcLayout();
        }
    }
}

void CMainFrame::OpenProjectFile(const std::wstring& path, int)
{
    CCommon& common = Common();
    // The untouched first page of a new project gives way to the project.
    if (common.m_Pages.size() == 1 && common.m_Components.empty())
        CloseProject(true);
    if (ProjectXml::IsReadableProjectPath(path))
        m_parts.files->Read(path);
    if (!common.m_bStartupOpen)
        m_parts.panes->RebuildProjectTree();
}

void CMainFrame::SaveProjectFile(const std::wstring& path, int)
{
    m_parts.files->Write(path);
}

void CMainFrame::CloseProject(bool addToRecentList)
{
    CCommon& common = Common();
    // The pages close together: none of them asks on its own.
    common.m_bClosingProject = 1;
    common.RemoveAllComponents();
    for (std::size_t i = 0; i < common.m_Pages.size();) {
        const std::size_t before = common.m_Pages.size();
        CChildFrame* frame = common.m_Pages[i].m_pFrame;
        if (frame && win::IsWindow(frame->GetSafeHwnd()))
            win::SendMessage(frame->GetSafeHwnd(), win::WM_CLOSE);
        // A page that stays, with or without a window, is passed over.
        if (common.m_Pages.size() == before)
            ++i;
    }
    // Nothing of the closed project may reach the next one: its links, selections and the page
    // records that had no window to close.
    common.RemoveAllComponents();
    common.m_Links.clear();
    common.m_SelectedComponents.clear();
    common.m_SelectedLinks.clear();
    common.m_nCurrentLink = kNoLink;
    common.ResetIndexes();
    std::erase_if(common.m_Pages, [](const PageRecord& page) {
        return !page.m_pFrame || !win::IsWindow(page.m_pFrame->GetSafeHwnd());
    });
    m_parts.files->Forget();
    if (addToRecentList) {
        if (!common.m_strProjectPath.empty())
            AddToRecentList(common.m_strProjectPath);
        IgnoringComErrors([&] {
            common.m_pFilterUnit->Reset();
            common.m_pFormulaUnit->Reset();
        });
    }
    common.m_bClosingProject = 0;
}

bool CMainFrame::OnSaveProject()
{
    CCommon& common = Common();
    if (common.m_strProjectPath.empty())
        return OnSaveProjectAs();
    if (!m_parts.files->Write(common.m_strProjectPath))
        return false;
    common.SetModified(0);
    return true;
}

bool CMainFrame::OnSaveProjectAs()
{
    CCommon& common = Common();
    const std::wstring stem = WithoutExtension(common.m_strProjectPath);
    std::wstring folder = ProjectXml::PathFolder(stem);
    std::wstring name = ProjectXml::PathFileName(stem);
    std::wstring none;
    win::FileDialogRequest request;
    IgnoringComErrors([&] { request.fileName = KynPath().SaveAs(folder, name, none); });
    request.title = LoadResString(IDS_SAVE_PROJECT_TITLE);
    request.filter = LoadResString(IDS_PROJECT_FILE) + kSaveFilter;
    request.defaultExt = kProjectDefaultExt;
    request.initialDir = folder;
    request.flags = kFileDialogFlags;

    std::wstring path;
    if (!win::GetSaveFileName(m_hWnd, request, &path))
        return false;
    RememberLastPath(path);
    if (path.find(ProjectXml::kProjectExtension) == std::wstring::npos)
        path += ProjectXml::kProjectExtension;
    // The project takes the new name only once a file of that name holds it.
    if (!m_parts.files->Write(path))
        return false;
    common.m_strProjectPath = path;
    common.SetModified(0);
    SetMainTitle(path);
    Refresh();
    return true;
}
