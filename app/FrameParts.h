// The parts of the workspace that the main frame creates and closes but that are built
// elsewhere: splash window, ribbon, progress indicator, docking panes, component library,
// modeless dialogs, project files, run control and the handlers of the frame's messages that
// belong to other parts. Each is a small interface whose defaults do nothing, so that the
// frame works without it; the part's own code overrides what it serves.
#pragma once

#include <memory>
#include <string>

#include "app/RunStop.h"
#include "platform/win/Win.h"

class wxAuiMDIParentFrame;

class SplashWindow {
public:
    virtual ~SplashWindow() = default;
    virtual void Show(win::UINT durationMs) {}
    // The main frame has been shown: the splash goes.
    virtual void Close() {}
};

class RibbonBar {
public:
    virtual ~RibbonBar() = default;
    virtual void Build(wxAuiMDIParentFrame& frame) {}
    // The run layout minimises the ribbon; the stop restores and enables it.
    virtual bool Exists() const { return false; }
    virtual int ClientHeight() const { return 0; }
    virtual void Minimize() {}
    virtual void Restore() {}
    virtual void Enable() {}
};

// Which of the four panes were shown when the run layout took them away.
struct PaneVisibility {
    bool library = false;
    bool properties = false;
    bool project = false;
    bool watch = false;
};

class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    // Created hidden, with the label's first text.
    virtual void Create(wxAuiMDIParentFrame& frame, const std::wstring& text) {}
    virtual void Show(const std::wstring& text) {}
    virtual void SetText(const std::wstring& text) {}
    virtual void SetRange(int upper) {}
    virtual void SetPosition(int position) {}
    virtual void Hide() {}
};

class DockingPanes {
public:
    virtual ~DockingPanes() = default;
    // False fails the frame's creation.
    virtual bool Create(wxAuiMDIParentFrame& frame) { return true; }
    virtual void Dock() {}
    virtual void ClearPropertiesPane() {}
    virtual void RebuildProjectTree() {}
    virtual void AddWatchComponent(int index) {}
    virtual void ClearWatchPane() {}
    virtual void ClearLibraryPanes() {}
    virtual PaneVisibility Visibility() const { return {}; }
    // The run layout keeps the watch pane only.
    virtual void HideForRun() {}
    // Shows, without activating, and docks again each pane the visibility names.
    virtual void Restore(const PaneVisibility& shown) {}
    virtual void SaveTabGroups() {}
    // Properties, watch, project and library panes, in that order.
    virtual void Destroy() {}
};

class ComponentLibrary {
public:
    virtual ~ComponentLibrary() = default;
    virtual void Load() {}
    virtual bool IsLoaded() const { return false; }
};

class ModelessDialogs {
public:
    virtual ~ModelessDialogs() = default;
    // The OPC tag browser and the project configuration dialog, hidden.
    virtual void Create(wxAuiMDIParentFrame& frame) {}
};

class ProjectFiles {
public:
    virtual ~ProjectFiles() = default;
    // Reads a project into the model and its pages; problems are reported by the reader.
    virtual void Read(const std::wstring& path) {}
    // Writes the model as a project file; false when nothing was written.
    virtual bool Write(const std::wstring& path) { return false; }
};

// What the run command needs of the OPC clients, the unit controls, the project configuration
// and the executable builder, which are built elsewhere.
class RunControl {
public:
    virtual ~RunControl() = default;
    virtual void StopOpcDaThreads() {}
    // The OPC DA start thread, held until the next start stops it.
    virtual void StartOpcDa() {}
    virtual void StartOpcUaClient() {}
    // Stops the OPC UA client's thread and deletes the client.
    virtual void StopOpcClients() {}
    virtual void ApplyParameters() {}
    // A unit control gets the registry the project gives it.
    virtual void PublishUnitRegistry(win::UINT unitId) {}
    // Builds a stand-alone executable of the project file, asks whether to start it and starts it
    // by its full path, never through a shell. The project path keeps its letter case.
    virtual BuildOutcome BuildExecutable(const std::wstring& projectPath) { return BuildOutcome::NotBuilt; }
};

// The frame's messages whose handlers belong to other parts: properties, copy and paste, OPC
// values, z-order sorting, project pane rebuild; and the timer ticks other than the show.
class FrameHandlers {
public:
    virtual ~FrameHandlers() = default;
    virtual win::LRESULT OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) { return 0; }
    virtual void OnTimer(win::UINT id) {}
};

struct FrameParts {
    std::unique_ptr<SplashWindow> splash = std::make_unique<SplashWindow>();
    std::unique_ptr<RibbonBar> ribbon = std::make_unique<RibbonBar>();
    std::unique_ptr<ProgressIndicator> progress = std::make_unique<ProgressIndicator>();
    std::unique_ptr<DockingPanes> panes = std::make_unique<DockingPanes>();
    std::unique_ptr<ComponentLibrary> library = std::make_unique<ComponentLibrary>();
    std::unique_ptr<ModelessDialogs> dialogs = std::make_unique<ModelessDialogs>();
    std::unique_ptr<ProjectFiles> files = std::make_unique<ProjectFiles>();
    std::unique_ptr<RunControl> run = std::make_unique<RunControl>();
    std::unique_ptr<FrameHandlers> handlers = std::make_unique<FrameHandlers>();
};
