// Process tools the program calls by their own names.
#pragma once

#include <filesystem>

// Arranges, once for the whole process, that a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) writes the signal number and a backtrace to "crash-<pid>.txt" in the state folder
// before the process dies of that signal. Later calls do nothing.
void ktInitCreateDumpWhenException();

namespace services {
// The file the crash report of this process goes to.
std::filesystem::path CrashReportPath();
}  // namespace services
