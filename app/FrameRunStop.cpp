// The main frame's side of the run command (RunStop.h): the pages, views, panes, ribbon and the
// run sequencer it acts on.
#include <wx/aui/auibook.h>
#include <wx/config.h>

#include "app/AppIds.h"
#include "app/ExecutableBuilder.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "opc/OpcUaFrameClient.h"
#include "platform/services/KynFile.h"
#include "platform/win/Messages.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/PageRules.h"
#include "views/ViewIds.h"

namespace {

// Above this client height the ribbon counts as open, below it as minimised; at exactly 100
// SetRunLayout neither minimises nor restores it.
constexpr int kRibbonMinimisedHeight = 100;

// The frame is looked up in the page table before its handle is asked for, so a remembered pointer
// whose page has left the table is rejected without being dereferenced here.
bool IsPageFrameLive(const CChildFrame* frame)
{
    return frame && FindPageIndex(Common().m_Pages, frame) >= 0 && win::IsWindow(frame->GetSafeHwnd());
}

// The components on the operate view paint their faces in the page's colour.
void PassBackColorToComponents(const CQuorvel2ViewOperate& view, win::COLORREF color)
{
    // Components are matched by their host view, and a control is checked before its handle is
    // used. The colour is posted, so the controls take it after the current message is done.
    for (const ComponentRecord& record : Common().m_Components)
        if (record.m_pHostView == &view && CCommon::IsControlAlive(record.m_pControl))
            win::PostMessage(record.m_pControl->GetSafeHwnd(), win::WM_KYN_SET_BKCOLOR, static_cast<win::WPARAM>(color), 0);
}

} // namespace

void CMainFrame::RegisterRunCommand()
{
    m_commands.On(ID_RUN_STOP, [this](win::UINT) { OnRunStop(); });
    // OnCharHook asks for this state before it sends the command, so F5 goes on to the focused
    // window when there are no pages or the frame is embedded.
    m_commands.OnUpdate(ID_RUN_STOP, [this](win::UINT, win::CommandState& state) {
        state.enabled = !Common().m_Pages.empty() && !m_bEmbedded;
        state.checked = Common().m_bProjectRunning != 0;
    });
}

void CMainFrame::OnRunStop()
{
    const CCommon& common = Common();
    // Noted before RunOrStop, because PreparePages raises page after page; ActivateRememberedFrame
    // brings this one back. It is null in a compiled project, where that method then returns at
    // once.
    m_pRunFrame = g_bCompiledProject ? nullptr : common.m_pActiveFrame;
    RunStopState state;
    state.loadingProject = common.m_bLoadingProject != 0;
    state.startupOpen = common.m_bStartupOpen != 0;
    state.compiledProject = g_bCompiledProject;
    state.compileMode = m_bCompileMode;
    RunOrStop(state, *this);
}

std::vector<CChildFrame*> CMainFrame::LivePageFrames() const
{
    // The frames go into a list of their own, so callers can switch views without walking the page
    // table meanwhile.
    std::vector<CChildFrame*> frames;
    for (const PageRecord& page : Common().m_Pages)
        if (page.m_pFrame && win::IsWindow(page.m_pFrame->GetSafeHwnd()))
            frames.push_back(page.m_pFrame);
    return frames;
}

void CMainFrame::ClearSelection()
{
    Common().ClearSelection();
}

void CMainFrame::PreparePages()
{
    // A copy: the page messages may change the table.
    const std::vector<PageRecord> pages = Common().m_Pages;
    for (const PageRecord& page : pages) {
        CChildFrame* frame = page.m_pFrame;
        // The liveness test looks in the current table, not in the copy, so a page that left the
        // table during an earlier round is skipped.
        if (!page.m_pDesignView || !IsPageFrameLive(frame))
            continue;
        win::SendMessage(page.m_pDesignView->GetSafeHwnd(), win::WM_APP_PAGE_NAME_CHANGED, 0, 0);
        win::BringWindowToTop(frame->GetSafeHwnd());
        if (CQuorvel2ViewOperate* operate = frame->m_pOperateView) {
            operate->SetBackColor(page.m_crBackColor);
            PassBackColorToComponents(*operate, page.m_crBackColor);
            win::InvalidateRect(operate->GetSafeHwnd(), nullptr, win::BOOL{1});
        }
    }
}

void CMainFrame::SaveForBuild()
{
    // An empty path and a path whose file is gone both lead to Save As.
    if (ProjectFileExists())
        OnSaveProject();
    else
        OnSaveProjectAs();
}

bool CMainFrame::ProjectFileExists()
{
    const std::wstring& path = Common().m_strProjectPath;
    return !path.empty() && kfFileExistsW(path.c_str()) == 1;
}

BuildOutcome CMainFrame::BuildExecutable()
{
    return BuildStandAloneExecutable(Common().m_strProjectPath, m_hWnd);
}

void CMainFrame::RefreshProperties()
{
    m_parts.panes->ClearPropertiesPane();
    // The handler is called directly, not through a posted message, so it has run by the time this
    // method returns.
    m_parts.handlers->OnMessage(win::WM_APP_SHOW_PROPERTIES, 0, 0);
}

void CMainFrame::RememberPanes()
{
    // SetRunLayout(true) takes this reading again; the later of the two is what
    // SetRunLayout(false) restores.
    m_paneVisibility = m_parts.panes->Visibility();
}

void CMainFrame::StopOpcDaThreads()
{
    m_parts.run->StopOpcDaThreads();
}

void CMainFrame::DeleteOpcUaClient()
{
    m_opcUa->DeleteOpcUaClient();
}

void CMainFrame::WireAssistants()
{
    m_sequencer.WireAssistants();
}

// The host views do not register components with scripts yet: the scripts start unwired.
void CMainFrame::StartScripts()
{
    m_sequencer.StartScripts([](HostView&, int) {});
}

void CMainFrame::SwitchPagesToOperate()
{
    // Read anew at each switch to operate, so a changed setting counts from the next run.
    m_bScrollLines = ReadScrollLines();
    for (CChildFrame* frame : LivePageFrames()) {
        if (!frame->m_pDesignView || !frame->m_pOperateView)
            continue;
        // Every page ends in its operate view, whichever it showed.
        if (frame->ModeText() == kModeOperate)
            frame->m_pOperateView->OnSwitchInterface();
        // A page that showed its operate view has just been switched back to design, so this one
        // switch brings both kinds of page to operate.
        frame->m_pDesignView->OnSwitchInterface();
        if (!m_bScrollLines) {
            // RestoreScrollSizes in SwitchPagesToDesign is the counterpart; the layout is
            // recalculated after the sizes are suspended, so that it is worked out without them.
            frame->m_pOperateView->SuspendScrollSizes();
            frame->RecalcLayout();
        }
    }
}

void CMainFrame::ApplyParameters()
{
    m_parts.run->ApplyParameters();
}

void CMainFrame::PostInitializationRunState(bool run)
{
    m_sequencer.PostInitializationRunState(run ? 1 : 0);
}

void CMainFrame::StartStopComponents(bool run)
{
    m_sequencer.StartStopComponents(run ? 1 : 0);
}

void CMainFrame::ShowOperateViews()
{
    for (CChildFrame* frame : LivePageFrames())
        if (frame->m_pOperateView)
            win::ShowWindow(frame->m_pOperateView->GetSafeHwnd(), win::SW_SHOW);
}

void CMainFrame::PublishUnitRegistry(win::UINT unitId)
{
    m_parts.run->PublishUnitRegistry(unitId);
}

void CMainFrame::StartOpcDa()
{
    m_parts.run->StartOpcDa();
}

void CMainFrame::StartOpcUaClient()
{
    m_opcUa->StartOpcUaClient(Common());
}

void CMainFrame::SwitchPagesToDesign()
{
    for (CChildFrame* frame : LivePageFrames()) {
        if (!frame->m_pOperateView)
            continue;
        frame->m_pOperateView->OnSwitchInterface();
        // Called whatever m_bScrollLines says, so also for views whose scroll sizes were not
        // suspended.
        frame->m_pOperateView->RestoreScrollSizes();
    }
}

// Moving the frame by a pixel and back makes the window manager lay the frame out anew.
void CMainFrame::NudgeFrame()
{
    const wxRect rect = GetRect();
    // A frame at (100, 50) moves to (99, 49), and SetSize then puts it back at (100, 50) with its
    // old size, so the geometry ends unchanged.
    Move(rect.x - 1, rect.y - 1);
    SetSize(rect);
}

void CMainFrame::SetRunLayout(bool enter)
{
    RibbonBar& ribbon = *m_parts.ribbon;
    if (enter) {
        SetPageTabs();
        if (ribbon.Exists() && ribbon.ClientHeight() > kRibbonMinimisedHeight) {
            ribbon.Minimize();
            NudgeFrame();
        }
        FitPageTabs();
        // The visibility has to be read before HideForRun; read afterwards, it would record the
        // hidden panes and leaving the run would bring none of them back.
        m_paneVisibility = m_parts.panes->Visibility();
        m_parts.panes->SaveTabGroups();
        m_parts.panes->HideForRun();
        return;
    }
    // A ribbon that is still open is left as it is. The close sequence also gets here, through
    // LeaveRunLayout.
    if (ribbon.Exists() && ribbon.ClientHeight() < kRibbonMinimisedHeight)
        ribbon.Restore();
    SetPageTabs();
    if (ribbon.Exists()) {
        ribbon.Enable();
        NudgeFrame();
    }
    m_parts.panes->Restore(m_paneVisibility);
    FitPageTabs();
}

void CMainFrame::ActivateRememberedFrame()
{
    if (!IsPageFrameLive(m_pRunFrame))
        return;
    win::BringWindowToTop(m_pRunFrame->GetSafeHwnd());
    // Raising the page's window does not select its tab; activating the shell does.
    if (wxAuiMDIChildFrame* shell = m_pRunFrame->Shell())
        shell->Activate();
}

void CMainFrame::ShowMainWindow()
{
    Show();
    Raise();
}

void CMainFrame::RestartStatusTimer()
{
    win::SetTimer(m_hWnd, IDT_STATUS, kStatusPeriodMs);
}

void CMainFrame::ShowStartPages()
{
    // A copy again, since switching views may change the table while the loop runs.
    const std::vector<PageRecord> pages = Common().m_Pages;
    for (const PageRecord& page : pages) {
        CChildFrame* frame = page.m_pFrame;
        if (!page.m_pDocument || !page.m_bVisibleAtStart || !IsPageFrameLive(frame) || !frame->m_pOperateView)
            continue;
        page.m_pDesignView->OnSwitchInterface();
        frame->m_pOperateView->OnSwitchInterface();
        // The focus message is posted, so it is handled after the switches; with several start
        // pages the last one in the table gets it last.
        win::PostMessage(frame->GetSafeHwnd(), win::WM_SETFOCUS);
    }
}
