// The stand-ins of the frame's parts that are not built yet, one per part. Each does nothing,
// answers no success for work it did not do, and marks its part as absent so that the commands
// the part serves stay disabled.
#pragma once

#include "app/FrameParts.h"

class PartNotBuilt {
public:
    virtual ~PartNotBuilt() = default;
};

// False for a stand-in: the commands and steps served by the part are left out.
template <class Part>
bool IsBuilt(const Part& part)
{
    return dynamic_cast<const PartNotBuilt*>(&part) == nullptr;
}

class SplashNotBuilt : public SplashWindow, public PartNotBuilt {
public:
    void Show(win::UINT) override {}
    void Close() override {}
};

class RibbonNotBuilt : public RibbonBar, public PartNotBuilt {
public:
    void Build(wxAuiMDIParentFrame&) override {}
    bool Exists() const override { return false; }
    int ClientHeight() const override { return 0; }
    void Minimize() override {}
    void Restore() override {}
    void Enable() override {}
};

class ProgressNotBuilt : public ProgressIndicator, public PartNotBuilt {
public:
    void Create(wxAuiMDIParentFrame&, const std::wstring&) override {}
    void Show(const std::wstring&) override {}
    void SetText(const std::wstring&) override {}
    void SetRange(int) override {}
    void SetPosition(int) override {}
    void Hide() override {}
};

class PanesNotBuilt : public DockingPanes, public PartNotBuilt {
public:
    bool Create(wxAuiMDIParentFrame&) override { return false; }
    void Dock() override {}
    void ClearPropertiesPane() override {}
    void RebuildProjectTree() override {}
    void AddWatchComponent(int) override {}
    void ClearWatchPane() override {}
    void ClearLibraryPanes() override {}
    PaneVisibility Visibility() const override { return {}; }
    void HideForRun() override {}
    void Restore(const PaneVisibility&) override {}
    void SaveTabGroups() override {}
    void Destroy() override {}
};

class LibraryNotBuilt : public ComponentLibrary, public PartNotBuilt {
public:
    void Load() override {}
    bool IsLoaded() const override { return false; }
};

class DialogsNotBuilt : public ModelessDialogs, public PartNotBuilt {
public:
    void Create(wxAuiMDIParentFrame&) override {}
};

class RunControlNotBuilt : public RunControl, public PartNotBuilt {
public:
    void StopOpcDaThreads() override {}
    void StartOpcDa() override {}
    void WriteOpcDaValue(const com::Variant&, std::uint8_t, const std::wstring&, const std::wstring&,
                         const std::wstring&) override {}
    void ApplyParameters() override {}
    void PublishUnitRegistry(win::UINT) override {}
};

// Answers 0 (not handled) to every message it is given.
class HandlersNotBuilt : public FrameHandlers, public PartNotBuilt {
public:
    win::LRESULT OnMessage(win::UINT, win::WPARAM, win::LPARAM) override { return 0; }
    void OnTimer(win::UINT) override {}
};
