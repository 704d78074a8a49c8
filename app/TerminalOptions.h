// The command line: the options answered on the terminal before any display is opened
// (--version, --help, and registering or unregistering the automation server), and what the
// start takes from it (a project path, started for embedding or automation). The automation
// switches are also taken in the forms "/Embedding", "-Automation", "/RegServer", "/Unregister"
// and so on, in any letter case.
#pragma once

#include <optional>
#include <string>

struct StartOptions {
    std::wstring projectPath;
    bool embedding = false;
    bool automation = false;
    bool registerServer = false;
    bool unregisterServer = false;
};

// Parses the command line into options. Returns the exit code when the command line was
// answered (version, usage, a usage error), or nothing when the program goes on.
std::optional<int> ParseCommandLine(int argc, char** argv, StartOptions& options);
// Answers what needs no display: ParseCommandLine, then registering or unregistering the
// automation server. Nothing means the program goes on with its window.
std::optional<int> AnswerTerminalOptions(int argc, char** argv, StartOptions& options);
