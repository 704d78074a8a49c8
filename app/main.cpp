// The executable quorvel: answers the terminal options, else starts the application object.
#include "app/App.h"
#include "app/TerminalOptions.h"

int main(int argc, char** argv)
{
    // Answered before wx starts the toolkit, so they work without a display.
    StartOptions options;
    if (const auto exitCode = AnswerTerminalOptions(argc, argv, options))
        return *exitCode;
    wxApp::SetInstance(new CQuorvel2App(std::move(options)));
    return wxEntry(argc, argv);
}
