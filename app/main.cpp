// The executable quorvel: answers the terminal options, else starts the application object.
#include "app/MainFrame.h"
#include "app/TerminalOptions.h"

#include <wx/app.h>

class CQuorvel2App : public wxApp {
public:
    bool OnInit() override;
};

// wxApp::OnInit is not called: it would parse the command line again, which main has answered.
bool CQuorvel2App::OnInit()
{
    auto* frame = new CMainFrame();
    frame->Show();
    return true;
}

wxIMPLEMENT_APP_NO_MAIN(CQuorvel2App);

int main(int argc, char** argv)
{
    // Answered before wx starts the toolkit, so they work without a display.
    if (const auto exitCode = AnswerTerminalOptions(argc, argv))
        return *exitCode;
    return wxEntry(argc, argv);
}
