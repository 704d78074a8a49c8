// Building a stand-alone executable in compile mode: a copy of the running program that carries
// the project file in its resource trailer and starts straight into that project.
//
// Every failure is shown to the user in the program's message box; nothing is reported as built
// that was not.
#pragma once

#include <filesystem>
#include <string>

#include "app/RunStop.h"
#include "platform/win/Win.h"

// The executable beside a project file: ".kpx" in its name becomes ".exe", and ".exe" is appended
// when the name then holds none. The letter case stays, as file names are case-sensitive here.
std::wstring ExecutablePathFor(const std::wstring& projectPath);

// An ELF file has no certificate table: nothing is removed, and the log says so. True when the
// file can be opened for reading and writing.
bool RemoveCertificates(const std::filesystem::path& executable);

// Writes the project file into the executable as its embedded project, in place of any earlier
// one. The executable's path on success; "" on failure, after a message naming it (none when the
// executable cannot be read at all).
std::wstring EmbedProjectResource(const std::wstring& executablePath, const std::wstring& projectPath);

// Copies the running program beside the project, embeds the project, asks whether to start the
// result and starts it by its full path (no shell). A target that is the project file or the
// running program itself is refused.
BuildOutcome BuildStandAloneExecutable(const std::wstring& projectPath, win::HWND owner);
