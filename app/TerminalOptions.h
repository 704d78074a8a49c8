// The options answered on the terminal: --version and --help, before any display is opened.
#pragma once

#include <optional>

// Returns the exit code when the command line was answered here (version, usage, or a usage
// error), or nothing when the program should go on and open its window.
std::optional<int> AnswerTerminalOptions(int argc, char** argv);
