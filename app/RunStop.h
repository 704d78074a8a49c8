// The run command (F5), step by step, apart from the windows it acts on: what it decides (loading,
// compiled start, compile mode, the build's answer) and in which order it asks the frame to act
// when the project starts or stops. The frame implements RunStopHost; tests record the calls.
//
// The command works on the model's running flag and on g_bBusy, which stays set from the start
// or stop until its end and is cleared on every way out, exceptions included.
#pragma once

#include <array>
#include <string>

#include "platform/win/Win.h"

// What the executable builder answers to a build in compile mode.
enum class BuildOutcome {
    NotBuilt,   // nothing was made, or the user was told it failed
    Started,    // made, and the user chose to start it: the command goes on
    Declined,   // made, and the user did not start it: the command ends at once
};

class RunStopHost {
public:
    virtual ~RunStopHost() = default;

    // Before either way: the selection goes, every page learns its name, comes to the top and
    // gives its operate view the page's background colour.
    virtual void ClearSelection() = 0;
    virtual void PreparePages() = 0;

    // Compile mode: the project is saved (Save As without a path or file), then built when the
    // file exists.
    virtual void SaveForBuild() = 0;
    virtual bool ProjectFileExists() = 0;
    virtual BuildOutcome BuildExecutable() = 0;

    virtual void RefreshProperties() = 0;

    // Start.
    virtual void RememberPanes() = 0;
    virtual void StopOpcDaThreads() = 0;
    virtual void DeleteOpcUaClient() = 0;
    virtual void WireAssistants() = 0;
    virtual void StartScripts() = 0;
    virtual void SwitchPagesToOperate() = 0;
    virtual void ApplyParameters() = 0;
    virtual void PostInitializationRunState(bool run) = 0;
    virtual void StartStopComponents(bool run) = 0;
    virtual void ShowOperateViews() = 0;
    virtual bool HasUnitEntries(win::UINT unitId) const = 0;
    virtual void PublishUnitRegistry(win::UINT unitId) = 0;
    virtual void StartOpcDa() = 0;
    virtual void StartOpcUaClient() = 0;

    // Stop.
    virtual void SwitchPagesToDesign() = 0;
    // The unit's stop call.
    virtual void StopUnit(win::UINT unitId) = 0;

    // Both ways.
    virtual void SetRunLayout(bool enter) = 0;
    virtual void ActivateRememberedFrame() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void RestartStatusTimer() = 0;
    // Compiled-project mode while running: the pages visible at start are shown and activated.
    virtual void ShowStartPages() = 0;
};

// The flags the command reads of the program; the running flag is the model's.
struct RunStopState {
    bool loadingProject = false;
    bool startupOpen = false;      // opened by the compiled-mode start
    bool compiledProject = false;  // this is a built executable
    bool compileMode = false;      // the frame's compile check box
};

// The units told at a start and at a stop, in order.
extern const std::array<win::UINT, 6> kRunUnitPublishOrder;
extern const std::array<win::UINT, 6> kRunUnitStopOrder;

// The run command: starts or stops the project, or builds it in compile mode.
void RunOrStop(const RunStopState& state, RunStopHost& host);
