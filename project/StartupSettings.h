// The program-wide start-up settings: set by the application object at start, the compile flags
// also by the project reader and the ribbon. The project writer stores them in CompileParams.
#pragma once

#include <string>

inline constexpr int kDefaultWindowCX = 498;
inline constexpr int kDefaultWindowCY = 400;

extern bool g_bCompiledProject;
extern bool g_bAsDialog;
extern bool g_bAsFullWindowMax;
extern int g_nWindowCX;
extern int g_nWindowCY;
extern bool g_bSaveConfigOnClose;
extern bool g_bAllowMoreProjects;
extern std::wstring g_strProjectGUID;
