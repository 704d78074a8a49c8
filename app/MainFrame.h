// CMainFrame: the program's main window, a wxAuiMDIParentFrame whose tabs are the pages. It owns
// the workspace: the hidden service controls as children of its handle, the watchdog thread,
// the timers and the parts built elsewhere (FrameParts.h). Its window procedure is the table
// of the frame's messages; its close runs the close sequence (CloseSequence.h) through the
// close gate, so that no close runs inside another or inside a modal dialog.
//
// The frame is created hidden; the show timer shows it. Model operations that carry the
// frame's name forward to CCommon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/aui.h>

#include "app/CloseSequence.h"
#include "app/FrameParts.h"
#include "app/RunStop.h"
#include "model/RunSequencing.h"
#include "model/FrameInterface.h"
#include "platform/com/Variant.h"
#include "platform/win/Win.h"
#include "views/PageHost.h"

class CChildFrame;
class OpcUaFrameClient;
class WatchdogThread;
class wxModalDialogHook;

class CMainFrame : public wxAuiMDIParentFrame,
                   public win::MessageHandler,
                   public CFrameInterface,
                   public PageHost,
                   private CloseHost,
                   private RunStopHost {
public:
    // embedded: started for embedding or automation.
    // Every part is set (ProgramFrameParts).
    explicit CMainFrame(FrameParts parts, bool embedded = false);
    ~CMainFrame() override;

    // Creates the window, hidden, and runs OnCreate. False when the creation failed; the window
    // is then destroyed.
    bool LoadFrame();
    // The pages first, then the frame.
    bool Destroy() override;

    win::HWND GetSafeHwnd() const { return m_hWnd; }
    win::CommandRouter& Commands() { return m_commands; }
    FrameParts& Parts() { return m_parts; }
    int InstanceNumber() const { return m_nInstanceNumber; }
    bool IsEmbedded() const { return m_bEmbedded; }

    // The save question's close, also reached by the exit command and the automation's close.
    void OnClose();
    void WriteLog(int level, std::uint32_t code, const std::wstring& text);
    std::wstring GetDirectoryByName(const std::wstring& name);
    void SetMainTitle(const std::wstring& name);
    bool CreateDockingPanes();
    // A new page (command 57600); nothing while the project runs.
    void OnFileNew();
    // A component's write request for its OPC UA node; dropped while no project runs.
    void WriteOpcUaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& host, std::uint32_t port,
                         const std::wstring& node);

    // Run and stop (command 32776, F5), or the build in compile mode.
    void OnRunStop();
    // The ribbon's compile check box.
    void SetCompileMode(bool on) { m_bCompileMode = on; }
    CRunSequencer& Sequencer() { return m_sequencer; }

    // Opening and saving (FrameFileCommands.cpp). An open that cannot read its file leaves the
    // project, its path and the title as they were; the modified flag is cleared only by a save
    // that wrote the file or an open that replaced the project.
    // The Open command (Ctrl+O): closes the project first, asking to save it when it changed.
    void OnOpenProject();
    win::LRESULT OnOpenProjectMessage(win::WPARAM wParam);
    // Empties the model: components, links, selections and pages; nothing asks.
    void CloseProject(bool addToRecentList);
    // The Save command (Ctrl+S): Save As when the project has no path yet. True when it was written.
    bool OnSaveProject();
    bool OnSaveProjectAs();
    virtual void OpenProjectFile(const std::wstring& path, int flag);
    virtual void SaveProjectFile(const std::wstring& path, int flag);

    // CFrameInterface
    ControlWindow* GetComponentControl(int index) override;
    bool IsComponentAlive(int index) override;
    void BeginLink(int index, int contact) override;
    int JoinContacts(int first, int second, int secondContact) override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;
    void WriteOpcDaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                         const std::wstring& tags, const std::wstring& hosts) override;

    // PageHost
    wxAuiMDIParentFrame* GetMdiParent() override { return this; }
    void ClearPropertiesPane() override;

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    class ModalHook;

    int OnCreate();
    void CreateServices();
    void SetUpWindowMode();
    // The page tabs as the frame makes them.
    void SetPageTabs();
    // The page tabs fill the client area.
    void FitPageTabs();
    void StartWatchdog();
    void StartTimers();
    void RegisterCommands();
    void OnCloseMessage();
    void DestroyPages();
    void OnTimer(win::UINT id);
    void OnShowTimer();
    void OnCompiledStart();
    void OnCloseAllWindows();
    std::wstring ConfigurationPath() const;
    CloseState ReadCloseState() const;

    // CloseHost
    void SaveConfiguration(const std::wstring& path) override;
    int AskToSave(const std::wstring& text) override;
    bool SaveProject() override { return OnSaveProject(); }
    std::wstring ProjectPath() const override;
    void AddToRecentList(const std::wstring& path) override;
    void ArmWatchdog() override;
    void StopWatchdog() override;
    void CloseServer() override;
    void DeleteFile(const std::wstring& path) override;
    void LeaveRunLayout() override;
    void StopComponents() override;
    bool HasUnitEntries(win::UINT unitId) const override;
    void StopUnit(win::UINT unitId) override;
    void StopOpcClients() override;
    void ClearWatchPane() override;
    void ClearLibraryPanes() override;
    void KillTimers() override;
    void DestroyLogAndPanes() override;
    void CloseFrame() override;

    // RunStopHost
    void ClearSelection() override;
    void PreparePages() override;
    void SaveForBuild() override;
    bool ProjectFileExists() override;
    BuildOutcome BuildExecutable() override;
    void RefreshProperties() override;
    void RememberPanes() override;
    void StopOpcDaThreads() override;
    void DeleteOpcUaClient() override;
    void WireAssistants() override;
    void StartScripts() override;
    void SwitchPagesToOperate() override;
    void ApplyParameters() override;
    void PostInitializationRunState(bool run) override;
    void StartStopComponents(bool run) override;
    void ShowOperateViews() override;
    void PublishUnitRegistry(win::UINT unitId) override;
    void StartOpcDa() override;
    void StartOpcUaClient() override;
    void SwitchPagesToDesign() override;
    void SetRunLayout(bool enter) override;
    void ActivateRememberedFrame() override;
    void ShowMainWindow() override;
    void RestartStatusTimer() override;
    void ShowStartPages() override;

    void RegisterRunCommand();
    void RegisterFileCommands();
    // Before an open replaces the project: false when the user keeps it (Cancel, or a failed save).
    bool CloseForOpen();
    void BringStartPagesToFront();
    void OnCharHook(wxKeyEvent& event);
    void NudgeFrame();
    // The page frames that have a window, in page-table order.
    std::vector<CChildFrame*> LivePageFrames() const;

    FrameParts m_parts;
    win::HWND m_hWnd;
    // The OPC UA client of a running project and the values of its node components.
    std::unique_ptr<OpcUaFrameClient> m_opcUa;
    win::CommandRouter m_commands;
    win::AcceleratorTable m_accelerators;
    CRunSequencer m_sequencer;
    PaneVisibility m_paneVisibility;
    // The page that was active when the run command began; none in compiled-project mode.
    CChildFrame* m_pRunFrame = nullptr;
    bool m_bCompileMode = false;
    CloseGate m_closeGate;
    std::unique_ptr<ModalHook> m_modalHook;
    std::unique_ptr<WatchdogThread> m_watchdog;
    int m_nFirstContact = 0;
    int m_nInstanceNumber = 0;
    std::wstring m_strStartFilePath;
    // The compiled start read the project it was given; only then does the close save its state.
    bool m_bStartLoaded = false;
    bool m_bEmbedded = false;
    bool m_bScrollLines = false;
    bool m_bGridLinkage = false;
    bool m_bShown = false;
    bool m_bClosed = false;
};
