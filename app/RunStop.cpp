/*
 * Flips the model's running flag and then drives the host through a fixed order of calls for the
 * new state. RunOrStop prepares the pages and either builds the project in compile mode or enters
 * StartOrStop, which picks Start or Stop by the flag already flipped. Unit failures raised as COM
 * errors are passed over, while other exceptions from the host leave the command. Finish closes
 * the command on the paths that reach it.
 */
#include "app/RunStop.h"

#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ComError.h"

const std::array<win::UINT, 6> kRunUnitPublishOrder = {
    IDC_KYN_VOLTMETER_DC, IDC_KYN_VOLTMETER_AC, IDC_KYN_WATTMETER,
    IDC_KYN_VIBRO_UNIT,   IDC_KYN_SYNC_UNIT,    IDC_KYN_SPECTR_UNIT,
};

// The same six units as in the publish order, but here the vibro unit comes before the wattmeter.
const std::array<win::UINT, 6> kRunUnitStopOrder = {
    IDC_KYN_VOLTMETER_DC, IDC_KYN_VOLTMETER_AC, IDC_KYN_VIBRO_UNIT,
    IDC_KYN_WATTMETER,    IDC_KYN_SYNC_UNIT,    IDC_KYN_SPECTR_UNIT,
};

namespace {

// g_bBusy for the length of a start or stop, whatever way it ends.
class BusyScope {
public:
    // Not made for nesting: the destructor clears the flag whatever it was before, so an inner
    // scope would end the outer one's busy state early.
    BusyScope() { g_bBusy = true; }
    ~BusyScope() { g_bBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void PublishUnitRegistries(RunStopHost& host)
{
    for (const win::UINT unit : kRunUnitPublishOrder)
        if (host.HasUnitEntries(unit))
            // A unit control that fails is passed over; the others still start or stop.
            com::IgnoringComErrors([&] { host.PublishUnitRegistry(unit); });
}

void StopUnits(RunStopHost& host)
{
    for (const win::UINT unit : kRunUnitStopOrder)
        if (host.HasUnitEntries(unit))
            com::IgnoringComErrors([&] { host.StopUnit(unit); });
}

void EnterOperateMode(RunStopHost& host)
{
    host.WireAssistants();
    host.StartScripts();
    host.SwitchPagesToOperate();
    host.ApplyParameters();
    host.PostInitializationRunState(true);
    // RunOrStop has set the flag before this point, so the components are told to run.
    host.StartStopComponents(Common().m_bProjectRunning != 0);
    host.ShowOperateViews();
}

// The run state is reported after the components here, but before them in EnterOperateMode.
void EnterDesignMode(RunStopHost& host)
{
    host.SwitchPagesToDesign();
    host.StartStopComponents(Common().m_bProjectRunning != 0);
    host.PostInitializationRunState(false);
    // Already 0 when coming from RunOrStop; setting it again makes sure the project ends as
    // stopped even if a host call changed it.
    Common().m_bProjectRunning = 0;
}

// The OPC connections of an earlier run are taken down before the pages switch, and new ones start
// only after the unit registries have been published.
void Start(RunStopHost& host)
{
    host.RememberPanes();
    host.StopOpcDaThreads();
    host.DeleteOpcUaClient();
    EnterOperateMode(host);
    PublishUnitRegistries(host);
    host.ActivateRememberedFrame();
    host.StartOpcDa();
    host.StartOpcUaClient();
}

void Stop(RunStopHost& host)
{
    host.DeleteOpcUaClient();
    EnterDesignMode(host);
    StopUnits(host);
}

void StartOrStop(RunStopHost& host)
{
    const BusyScope busy;
    // Read once, so that the layout set below matches the branch taken.
    const bool running = Common().m_bProjectRunning != 0;
    if (running)
        Start(host);
    else
        Stop(host);
    host.SetRunLayout(running);
    host.ActivateRememberedFrame();
    host.ShowMainWindow();
}

// True when the command goes on after the build.
bool SaveAndBuild(RunStopHost& host)
{
    CCommon& common = Common();
    // Stays NotBuilt when there is still no project file after the save; the command then goes on,
    // with the project not running.
    BuildOutcome outcome = BuildOutcome::NotBuilt;
    try {
        host.SaveForBuild();
        if (host.ProjectFileExists())
            outcome = host.BuildExecutable();
    } catch (...) {
        // A build never leaves the project marked running.
        common.m_bProjectRunning = 0;
        throw;
    }
    // Cleared only after the builder returns, so the flag still reads as running during the save
    // and the build.
    common.m_bProjectRunning = 0;
    return outcome != BuildOutcome::Declined;
}

void Finish(const RunStopState& state, RunStopHost& host)
{
    host.RestartStatusTimer();
    if (state.compiledProject && Common().m_bProjectRunning)
        host.ShowStartPages();
}

} // namespace

void RunOrStop(const RunStopState& state, RunStopHost& host)
{
    CCommon& common = Common();
    if (state.loadingProject)
        return;
    host.ClearSelection();
    host.PreparePages();
    // A started compiled project has no way back to editing.
    if (state.startupOpen && common.m_bProjectRunning)
        return Finish(state, host);
    // Any nonzero value counts as running and becomes 0; 0 becomes 1. Everything after this line
    // sees the new state.
    common.m_bProjectRunning = common.m_bProjectRunning ? 0 : 1;
    const bool building = state.compileMode && common.m_bProjectRunning;
    // A declined start returns before the properties are refreshed and before Finish, with the
    // running flag already back at 0.
    if (building && !SaveAndBuild(host))
        return;
    host.RefreshProperties();
    if (!state.compileMode)
        StartOrStop(host);
    Finish(state, host);
}
