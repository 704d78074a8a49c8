// The parts of the workspace that the main frame creates and closes but that are built
// elsewhere: splash window, ribbon, progress indicator, docking panes, component library,
// modeless dialogs, project files, run control and the handlers of the frame's messages that
// belong to other parts. Each is a small interface; a part not built yet is served by its
// stand-in (PartsNotBuilt.h), which does nothing and answers no success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/RunStop.h"
#include "platform/com/Variant.h"
#include "platform/win/Win.h"

class wxAuiMDIParentFrame;

class SplashWindow {
public:
    virtual ~SplashWindow() = default;
    virtual void Show(win::UINT durationMs) = 0;
    // The main frame has been shown: the splash goes.
    virtual void Close() = 0;
};

class RibbonBar {
public:
    virtual ~RibbonBar() = default;
    virtual void Build(wxAuiMDIParentFrame& frame) = 0;
    // The run layout minimises the ribbon; the stop restores and enables it.
    virtual bool Exists() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual void Enable() = 0;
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
    virtual void Create(wxAuiMDIParentFrame& frame, const std::wstring& text) = 0;
    virtual void Show(const std::wstring& text) = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetRange(int upper) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void Hide() = 0;
};

class DockingPanes {
public:
    virtual ~DockingPanes() = default;
    // False when the panes could not be made, which fails the frame's creation.
    virtual bool Create(wxAuiMDIParentFrame& frame) = 0;
    virtual void Dock() = 0;
    virtual void ClearPropertiesPane() = 0;
    virtual void RebuildProjectTree() = 0;
    virtual void AddWatchComponent(int index) = 0;
    virtual void ClearWatchPane() = 0;
    virtual void ClearLibraryPanes() = 0;
    virtual PaneVisibility Visibility() const = 0;
    // The run layout keeps the watch pane only.
    virtual void HideForRun() = 0;
    // Shows, without activating, and docks again each pane the visibility names.
    virtual void Restore(const PaneVisibility& shown) = 0;
    virtual void SaveTabGroups() = 0;
    // Properties, watch, project and library panes, in that order.
    virtual void Destroy() = 0;
};

class ComponentLibrary {
public:
    virtual ~ComponentLibrary() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
};

class ModelessDialogs {
public:
    virtual ~ModelessDialogs() = default;
    // The OPC tag browser and the project configuration dialog, hidden.
    virtual void Create(wxAuiMDIParentFrame& frame) = 0;
};

class ProjectFiles {
public:
    virtual ~ProjectFiles() = default;
    // Loads a project file and checks that it can be read, showing why not; the model is not
    // touched, so an open can keep the project it would have replaced.
    virtual bool Load(const std::wstring& path) = 0;
    // Reads a project into the model and its pages (loading it first unless Load just did);
    // false when the file could not be read.
    virtual bool Read(const std::wstring& path) = 0;
    // Writes the model as a project file; false when nothing was written.
    virtual bool Write(const std::wstring& path) = 0;
    // The project was closed: what was kept of its file goes with it.
    virtual void Forget() = 0;
};

// What the run command needs of the OPC DA client, the unit controls, the project configuration
// and the executable builder, which are built elsewhere.
class RunControl {
public:
    virtual ~RunControl() = default;
    virtual void StopOpcDaThreads() = 0;
    // The OPC DA start thread, held until the next start stops it.
    virtual void StartOpcDa() = 0;
    // A component's request to write a value to its OPC DA item (its server, tag and host lists).
    virtual void WriteOpcDaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                                 const std::wstring& tags, const std::wstring& hosts) = 0;
    virtual void ApplyParameters() = 0;
    // A unit control gets the registry the project gives it.
    virtual void PublishUnitRegistry(win::UINT unitId) = 0;
};

// The frame's messages whose handlers belong to other parts: properties, copy and paste, OPC DA
// values, z-order sorting, project pane rebuild; and the timer ticks other than the show.
class FrameHandlers {
public:
    virtual ~FrameHandlers() = default;
    virtual win::LRESULT OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) = 0;
    virtual void OnTimer(win::UINT id) = 0;
};

// Every part is set before the frame is created (App.cpp wires them).
struct FrameParts {
    std::unique_ptr<SplashWindow> splash;
    std::unique_ptr<RibbonBar> ribbon;
    std::unique_ptr<ProgressIndicator> progress;
    std::unique_ptr<DockingPanes> panes;
    std::unique_ptr<ComponentLibrary> library;
    std::unique_ptr<ModelessDialogs> dialogs;
    std::unique_ptr<ProjectFiles> files;
    std::unique_ptr<RunControl> run;
    std::unique_ptr<FrameHandlers> handlers;
};
