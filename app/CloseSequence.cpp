/*
 * Decides whether the frame may close and, if so, takes the program apart through CloseHost.
 * RunCloseSequence works from a CloseState filled in beforehand; nothing is released until
 * PrepareClose agrees, so a refused close leaves the program running. CloseGate is separate: its
 * user brackets a close with BeginClose and EndClose, and a dialog with EnterModal and ExitModal,
 * and starts the waiting close when an ending call returns true.
 */
#include "app/CloseSequence.h"

#include "model/ServiceControls.h"
#include "platform/win/DialogHook.h"
#include "project/ProjectFormat.h"
#include "res/StringIds.h"
#include "res/Strings.h"

const std::array<win::UINT, 6> kCloseUnitStopOrder = {
    IDC_KYN_VOLTMETER_DC, IDC_KYN_VOLTMETER_AC, IDC_KYN_WATTMETER,
    IDC_KYN_VIBRO_UNIT,   IDC_KYN_SYNC_UNIT,    IDC_KYN_SPECTR_UNIT,
};

namespace {

// Steps 1 to 3: true when the close goes on.
bool PrepareClose(const CloseState& state, CloseHost& host)
{
    // Before the busy test, so that a refused close has still saved the configuration; never
    // while a project loads, which would save half of it.
    if (state.compiledProject && state.saveConfigOnClose && state.startLoaded && !state.loadingProject)
        host.SaveConfiguration(state.configurationPath);
    if (state.busy)
        return false;
    if (!ShouldAskToSave(state))
        return true;

    // Yes goes on only if SaveProject reports success, No goes on and drops the changes, and
    // Cancel keeps the frame open.
    const int answer = host.AskToSave(SaveQuestionText(state.watchdogArmed));
    // Nothing written is as good as a Cancel: the changes would be lost otherwise.
    if (answer == win::IDCANCEL || (answer == win::IDYES && !host.SaveProject())) {
        host.ArmWatchdog();
        return false;
    }
    // Asked for after the save, which may have given the project a new path.
    const std::wstring path = host.ProjectPath();
    if (BelongsInRecentList(path))
        host.AddToRecentList(path);
    return true;
}

void StopRun(CloseHost& host)
{
    host.LeaveRunLayout();
    host.StopComponents();
    for (const win::UINT unit : kCloseUnitStopOrder) {
        if (host.HasUnitEntries(unit))
            host.StopUnit(unit);
    }
}

void ReleaseResources(const CloseState& state, CloseHost& host)
{
    // The watchdog has ended before the server closes, so it cannot react to a server that is
    // going away on purpose.
    host.StopWatchdog();
    host.CloseServer();
    for (const wchar_t* name : kScratchFiles)
        host.DeleteFile(state.scadaDir + name);
    if (state.projectRunning)
        StopRun(host);
    // A start file whose path contains the configuration extension is kept; another one is
    // deleted.
    if (!state.startFilePath.empty() &&
        state.startFilePath.find(ProjectXml::kConfigurationExtension) == std::wstring::npos)
        host.DeleteFile(state.startFilePath);
    host.StopOpcClients();
    host.ClearWatchPane();
    host.ClearLibraryPanes();
    host.KillTimers();
    // Only the file this program extracted: a user's project may well have ".tmp" in its path.
    if (state.compiledProject && !state.extractedProjectPath.empty())
        host.DeleteFile(state.extractedProjectPath);
    host.CloseServer();
    host.DestroyLogAndPanes();
}

} // namespace

bool ShouldAskToSave(const CloseState& state)
{
    return !state.compiledProject && state.modified && state.componentCount > 1 && state.pageCount > 0 &&
           !state.startupOpen;
}

std::wstring SaveQuestionText(bool watchdogArmed)
{
    std::wstring text;
    // An unarmed watchdog puts the lost connection on a line of its own above the question; an
    // armed one leaves the question alone.
    if (!watchdogArmed)
        text = LoadResString(IDS_SERVER_CONNECTION_LOST) + L".\n";
    return text + LoadResString(IDS_SAVE_CHANGES) + L"?";
}

bool BelongsInRecentList(const std::wstring& path)
{
    return !path.empty() && path != LoadResString(IDS_UNTITLED) && path != ProjectXml::kProjectExtension;
}

CloseOutcome RunCloseSequence(const CloseState& state, CloseHost& host)
{
    if (!PrepareClose(state, host))
        return CloseOutcome::StaysOpen;
    ReleaseResources(state, host);
    host.CloseFrame();
    return CloseOutcome::Closed;
}

bool CloseGate::BeginClose()
{
    if (m_closing || m_modalDepth > 0) {
        // One flag, not a count: three closes asked for during a dialog lead to one close
        // afterwards.
        m_deferred = true;
        return false;
    }
    m_closing = true;
    return true;
}

bool CloseGate::EndClose()
{
    m_closing = false;
    // TakeDeferred clears the flag, so it is reached only when no dialog is open; otherwise the
    // request stays for ExitModal to report.
    return m_modalDepth == 0 && TakeDeferred();
}

bool CloseGate::ExitModal()
{
    // An unmatched call must not take the depth below zero, or the next dialog would bring it back
    // to 0 and go unnoticed.
    if (m_modalDepth > 0)
        --m_modalDepth;
    // With two nested dialogs and a waiting close, the first call leaves depth 1 and returns
    // false, the second reaches 0 and returns true, and the flag is spent.
    return m_modalDepth == 0 && !m_closing && TakeDeferred();
}

bool CloseGate::TakeDeferred()
{
    const bool deferred = m_deferred;
    m_deferred = false;
    return deferred;
}
