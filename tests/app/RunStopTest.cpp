/*
 * Runs the run/stop command against a recording host and compares the order of the host calls it
 * makes. One command serves both directions: m_bProjectRunning chooses between start and stop,
 * while the state object can turn the command into a build, cut it short or block it. The host
 * stores its calls as strings with their arguments, so a single vector comparison covers order,
 * arguments and missing or extra steps. The running and busy flags are shared globals, so the
 * fixture resets them before and after each test.
 */
#include "app/RunStop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/StartupSettings.h"
#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ComError.h"

namespace {

// Records every call of the run command, with the busy and running flags where they matter.
class RecordingHost : public RunStopHost {
public:
    std::vector<std::wstring> steps;
    std::set<win::UINT> unitsWithEntries;
    // Units whose publish or stop throws. RunOrStop has to swallow that error for the unit and
    // carry on.
    std::set<win::UINT> failingUnits;
    bool fileExists = true;
    BuildOutcome outcome = BuildOutcome::NotBuilt;
    // Unlike a unit's failure, an error from the components leaves RunOrStop as an exception.
    bool throwOnComponents = false;

    void ClearSelection() override { Add(L"ClearSelection"); }
    void PreparePages() override { Add(L"PreparePages"); }
    void SaveForBuild() override { Add(L"SaveForBuild"); }
    // Queries such as this one and HasUnitEntries leave no step, so the expected lists hold only
    // calls that act.
    bool ProjectFileExists() override { return fileExists; }
    BuildOutcome BuildExecutable() override
    {
        Add(L"BuildExecutable");
        return outcome;
    }
    void RefreshProperties() override { Add(L"RefreshProperties"); }
    void RememberPanes() override { Add(L"RememberPanes"); }
    void StopOpcDaThreads() override { Add(L"StopOpcDaThreads"); }
    void DeleteOpcUaClient() override { Add(L"DeleteOpcUaClient"); }
    void WireAssistants() override { Add(L"WireAssistants"); }
    void StartScripts() override { Add(L"StartScripts"); }
    void SwitchPagesToOperate() override { Add(L"SwitchPagesToOperate"); }
    void ApplyParameters() override { Add(L"ApplyParameters"); }
    void PostInitializationRunState(bool run) override { Add(L"Initialization:" + std::to_wstring(run)); }
    void StartStopComponents(bool run) override
    {
        // The busy flag is down again once RunOrStop returns, so it has to be noted at the moment
        // of the call.
        Add(L"Components:" + std::to_wstring(run) + (g_bBusy ? L" busy" : L""));
        if (throwOnComponents)
            throw com::ComError(com::DISP_E_EXCEPTION, L"refused");
    }
    void ShowOperateViews() override { Add(L"ShowOperateViews"); }
    bool HasUnitEntries(win::UINT unitId) const override { return unitsWithEntries.count(unitId) != 0; }
    void PublishUnitRegistry(win::UINT unitId) override
    {
        // Recorded before the throw, so a refused unit still appears in the steps.
        Add(L"Publish:" + std::to_wstring(unitId));
        if (failingUnits.count(unitId))
            throw com::ComError(com::DISP_E_EXCEPTION, L"refused");
    }
    void StartOpcDa() override { Add(L"StartOpcDa"); }
    void StartOpcUaClient() override { Add(L"StartOpcUaClient"); }
    void SwitchPagesToDesign() override { Add(L"SwitchPagesToDesign"); }
    void StopUnit(win::UINT unitId) override
    {
        Add(L"Stop:" + std::to_wstring(unitId));
        if (failingUnits.count(unitId))
            throw com::ComError(com::DISP_E_EXCEPTION, L"refused");
    }
    void SetRunLayout(bool enter) override { Add(L"RunLayout:" + std::to_wstring(enter)); }
    void ActivateRememberedFrame() override { Add(L"ActivateFrame"); }
    void ShowMainWindow() override { Add(L"ShowMainWindow"); }
    void RestartStatusTimer() override { Add(L"StatusTimer"); }
    void ShowStartPages() override { Add(L"ShowStartPages"); }

private:
    void Add(std::wstring step) { steps.push_back(std::move(step)); }
};

class RunStopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetCommon();
        g_bBusy = false;
    }
    void TearDown() override
    {
        ResetCommon();
        g_bBusy = false;
    }

    RecordingHost host;
    RunStopState state;
};

std::wstring Unit(win::UINT id) { return std::to_wstring(id); }

TEST_F(RunStopTest, StartStopsOpcBeforeThePagesAndStartsComponentsInOrder)
{
    // The set only answers whether a unit has entries. The order expected below therefore comes
    // from RunOrStop and not from the numeric ids.
    host.unitsWithEntries = {IDC_KYN_SPECTR_UNIT, IDC_KYN_VOLTMETER_DC, IDC_KYN_WATTMETER};
    RunOrStop(state, host);
    // ActivateFrame is expected twice, once before the OPC parts start and again after the run
    // layout is entered, so losing either call fails the comparison.
    const std::vector<std::wstring> expected = {
        L"ClearSelection", L"PreparePages", L"RefreshProperties", L"RememberPanes", L"StopOpcDaThreads",
        L"DeleteOpcUaClient", L"WireAssistants", L"StartScripts", L"SwitchPagesToOperate", L"ApplyParameters",
        L"Initialization:1", L"Components:1 busy", L"ShowOperateViews",
        // Only the units with entries, in the start's order.
        L"Publish:" + Unit(IDC_KYN_VOLTMETER_DC), L"Publish:" + Unit(IDC_KYN_WATTMETER),
        L"Publish:" + Unit(IDC_KYN_SPECTR_UNIT), L"ActivateFrame", L"StartOpcDa", L"StartOpcUaClient",
        L"RunLayout:1", L"ActivateFrame", L"ShowMainWindow", L"StatusTimer"};
    EXPECT_EQ(host.steps, expected);
    EXPECT_EQ(Common().m_bProjectRunning, 1);
    EXPECT_FALSE(g_bBusy);
}

TEST_F(RunStopTest, StopTellsTheComponentsBeforeTheInitialisationAndStopsUnits)
{
    // The flag alone puts the command into the stop direction; no start has to come first.
    Common().m_bProjectRunning = 1;
    host.unitsWithEntries = {IDC_KYN_SPECTR_UNIT, IDC_KYN_VIBRO_UNIT, IDC_KYN_WATTMETER};
    RunOrStop(state, host);
    // A stop neither remembers the panes nor stops the OPC DA threads, but it does delete the OPC
    // UA client, and it does so before the pages return to design.
    const std::vector<std::wstring> expected = {
        L"ClearSelection", L"PreparePages", L"RefreshProperties", L"DeleteOpcUaClient", L"SwitchPagesToDesign",
        L"Components:0 busy", L"Initialization:0",
        // The vibrometer stops before the wattmeter.
        L"Stop:" + Unit(IDC_KYN_VIBRO_UNIT), L"Stop:" + Unit(IDC_KYN_WATTMETER), L"Stop:" + Unit(IDC_KYN_SPECTR_UNIT),
        L"RunLayout:0", L"ActivateFrame", L"ShowMainWindow", L"StatusTimer"};
    EXPECT_EQ(host.steps, expected);
    EXPECT_EQ(Common().m_bProjectRunning, 0);
    EXPECT_FALSE(g_bBusy);
}

TEST_F(RunStopTest, EachStartMakesANewOpcUaClient)
{
    // The three calls are start, stop, start. Both starts create a client and stop the DA threads,
    // giving 2 and 2, while every call deletes the client, giving 3; a second start thus never
    // meets the client of the first.
    RunOrStop(state, host);
    RunOrStop(state, host);
    RunOrStop(state, host);
    EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), L"StartOpcUaClient"), 2);
    EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), L"StopOpcDaThreads"), 2);
    EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), L"DeleteOpcUaClient"), 3);
}

TEST_F(RunStopTest, AFailingUnitIsPassedOverAndTheRunGoesOn)
{
    // The DC voltmeter throws when published. The AC one must still be published, the closing
    // timer step reached and the project left marked as running.
    host.unitsWithEntries = {IDC_KYN_VOLTMETER_DC, IDC_KYN_VOLTMETER_AC};
    host.failingUnits = {IDC_KYN_VOLTMETER_DC};
    RunOrStop(state, host);
    EXPECT_NE(std::find(host.steps.begin(), host.steps.end(), L"Publish:" + Unit(IDC_KYN_VOLTMETER_AC)),
              host.steps.end());
    EXPECT_EQ(host.steps.back(), L"StatusTimer");
    EXPECT_EQ(Common().m_bProjectRunning, 1);
}

TEST_F(RunStopTest, BusyIsClearedWhenAStepThrows)
{
    host.throwOnComponents = true;
    // Both directions go through StartStopComponents: 0 makes the command a start and 1 a stop, so
    // the flag must be cleared on the way out of each.
    for (const std::uint8_t running : {std::uint8_t{0}, std::uint8_t{1}}) {
        Common().m_bProjectRunning = running;
        EXPECT_THROW(RunOrStop(state, host), com::ComError);
        EXPECT_FALSE(g_bBusy);
    }
}

TEST_F(RunStopTest, NothingHappensWhileLoading)
{
    // This check comes before the first host call, so not even the selection is cleared while a
    // project loads.
    state.loadingProject = true;
    RunOrStop(state, host);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(Common().m_bProjectRunning, 0);
}

TEST_F(RunStopTest, AStartedCompiledProjectCannotBeStopped)
{
    // With the running flag set, the command would otherwise be a stop. These two state flags
    // together end it after the opening steps: no component or unit is told to stop, and the start
    // pages are shown instead.
    state.startupOpen = true;
    state.compiledProject = true;
    Common().m_bProjectRunning = 1;
    RunOrStop(state, host);
    const std::vector<std::wstring> expected = {L"ClearSelection", L"PreparePages", L"StatusTimer",
                                                L"ShowStartPages"};
    EXPECT_EQ(host.steps, expected);
    EXPECT_EQ(Common().m_bProjectRunning, 1);
}

// One row of the build table: what the host answers, and the complete list of steps that must
// follow.
struct CompileCase {
    const char* name;
    bool fileExists;
    // Read only when BuildExecutable is called, so it has no effect in a row whose file does not
    // exist.
    BuildOutcome outcome;
    std::vector<std::wstring> expected;
};

// Takes the host, the state and the resetting of the globals from RunStopTest; the second base
// adds the table row.
class CompileModeTest : public RunStopTest, public testing::WithParamInterface<CompileCase> {};

TEST_P(CompileModeTest, BuildsInsteadOfRunningAndNeverLeavesTheProjectRunning)
{
    // The project is not running here, so without this flag the same call would be a start.
    state.compileMode = true;
    host.fileExists = GetParam().fileExists;
    host.outcome = GetParam().outcome;
    RunOrStop(state, host);
    EXPECT_EQ(host.steps, GetParam().expected);
    EXPECT_EQ(Common().m_bProjectRunning, 0);
    EXPECT_FALSE(g_bBusy);
}

// The steps common to all rows. The save is among them, so it is attempted even in the row that
// ends up without a file.
const std::vector<std::wstring> kPrologue = {L"ClearSelection", L"PreparePages", L"SaveForBuild"};

std::vector<std::wstring> Steps(std::vector<std::wstring> tail)
{
    // Works on a copy, so the shared opening stays unchanged between rows.
    // Steps({L"BuildExecutable"}), for example, gives four entries: the three common ones and the
    // build.
    std::vector<std::wstring> steps = kPrologue;
    steps.insert(steps.end(), tail.begin(), tail.end());
    return steps;
}

// Each row's name becomes the last part of its test name, so it must be unique and made of
// letters, digits or underscores, as GoogleTest requires. The Failed and Started rows expect the
// same steps: the outcome changes the sequence only when the build is declined.
INSTANTIATE_TEST_SUITE_P(
    Builds, CompileModeTest,
    testing::Values(
        // Save As cancelled: no file, nothing built.
        CompileCase{"NoFile", false, BuildOutcome::NotBuilt, Steps({L"RefreshProperties", L"StatusTimer"})},
        CompileCase{"Failed", true, BuildOutcome::NotBuilt,
                    Steps({L"BuildExecutable", L"RefreshProperties", L"StatusTimer"})},
        CompileCase{"Started", true, BuildOutcome::Started,
                    Steps({L"BuildExecutable", L"RefreshProperties", L"StatusTimer"})},
        // Not started: the command ends at once.
        CompileCase{"Declined", true, BuildOutcome::Declined, Steps({L"BuildExecutable"})}),
    [](const testing::TestParamInfo<CompileCase>& test) { return std::string(test.param.name); });

} // namespace
