// CQuorvel2App: the application object. Its start decides the mode from the executable's
// trailer, keeps a built executable to one copy unless its project allows more, opens the
// profile and the recent list, serves the automation object, creates the main frame hidden and
// opens the project named on the command line (or a first empty page). Its exit writes the
// recent list.
#pragma once

#include <memory>
#include <string>

#include <wx/app.h>

#include "app/FrameParts.h"
#include "app/TerminalOptions.h"

class AutomationServer;
namespace opcda {
class SimulatedServer;
}
class CMainFrame;
class SingleInstanceLock;

class CQuorvel2App : public wxApp {
public:
    explicit CQuorvel2App(StartOptions options);
    ~CQuorvel2App() override;

    bool OnInit() override;
    int OnExit() override;

    // The help command: the topic of the first selected component, else "1_About".
    void OnHelpTopic();
    void OpenHelpTopic(const std::wstring& topic);

private:
    bool InitInstance();
    void StartSimulatedOpcServer();
    bool CheckSingleInstance();
    void RegisterClasses();
    void ShowWin();

    StartOptions m_options;
    std::unique_ptr<SingleInstanceLock> m_instanceLock;
    std::unique_ptr<AutomationServer> m_automation;
    // The OPC DA server this machine offers, in process: there is no DCOM here.
    std::unique_ptr<opcda::SimulatedServer> m_simulation;
    CMainFrame* m_pMainFrame = nullptr;
};

// The help topic of the model's selection: the first selected component's ProgID with every '.'
// replaced by '_', or "1_About" with nothing selected.
std::wstring HelpTopicForSelection();

// The main frame's parts, in one list: each built part, and the stand-in of each part not built
// yet. The project files come from the caller, as they need the frame once it exists.
FrameParts ProgramFrameParts(std::unique_ptr<ProjectFiles> files);
