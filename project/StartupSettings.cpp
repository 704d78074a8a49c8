/*
 * Defines the start-up settings with the values they hold until something assigns them.
 */
#include "project/StartupSettings.h"

bool g_bCompiledProject = false;
bool g_bAsDialog = false;
bool g_bAsFullWindowMax = false;
int g_nWindowCX = kDefaultWindowCX;
int g_nWindowCY = kDefaultWindowCY;
bool g_bSaveConfigOnClose = false;
bool g_bAllowMoreProjects = false;
std::wstring g_strProjectGUID;
