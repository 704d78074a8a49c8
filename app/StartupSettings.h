// The start-up settings: program-wide values fixed when the program starts, from the resource
// trailer of its own executable. A built executable carries its project there ("compiled-project
// mode"); the project is extracted to a private file and its CompileParams shape the main window,
// the single-instance rule and the configuration saving on close. The editor's own executable
// carries a placeholder of kPlaceholderSize bytes, or nothing.
//
// The project reader and the ribbon write the compile flags as well; everything else is written
// only by ReadStartupSettings. The busy flag and the watchdog's flags live here too, beside the
// other values every part of the frame reads.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/exe/ResourceTrailer.h"
#include "platform/win/Win.h"
#include "project/StartupSettings.h"

class CXmlDocument;

// The compile flags, which the project files read and write, are declared with them.
extern std::wstring g_strExePath;
extern std::wstring g_strExeBaseName;
extern std::wstring g_strEmbeddedProjectPath;
// The ProjectGUID of the configuration a built executable saved on an earlier close.
extern std::wstring g_strConfigProjectGUID;

// Set while a project is started or stopped, saved, loaded, merged or pasted, and while the
// library loads; the main frame cannot be closed meanwhile.
extern bool g_bBusy;
// The watchdog closes the frame once per server failure; the close's Cancel arms it again.
extern std::atomic<bool> g_bWatchdogArmed;
// Asks every worker thread to end.
extern std::atomic<bool> g_bStopThreads;
extern win::HWND g_hMainWnd;

// The CompileParams of a project: each attribute counts only when present and not empty.
struct CompileParams {
    bool asDialog = false;
    bool asFullWindowMax = false;
    int cx = kDefaultWindowCX;
    int cy = kDefaultWindowCY;
    bool saveConfigOnClose = false;
    bool allowMoreProjects = false;
    std::wstring projectGuid;
};

// Reads every CompileParams child of the root over params; a later element overrides an earlier
// one.
void ReadCompileParams(const CXmlDocument& document, CompileParams& params);
void ApplyCompileParams(const CompileParams& params);

// A trailer with the project's id and more than the placeholder's bytes makes a built executable.
bool IsCompiledProject(const std::optional<exe::TrailerInfo>& trailer);

// The executable's file name and its lower-cased base name without ".exe".
std::wstring ExecutableFileName(const std::filesystem::path& executable);
std::wstring ExecutableBaseName(const std::filesystem::path& executable);

// The running program's executable file; empty when it cannot be read.
std::filesystem::path OwnExecutable();

// Decides the mode from the executable's trailer; in compiled-project mode extracts the project
// and reads its CompileParams. Problems are shown to the user and leave compiled-project mode on
// with the default settings.
void ReadStartupSettings(const std::filesystem::path& executable);
// Back to the values before ReadStartupSettings, for tests.
void ResetStartupSettings();
