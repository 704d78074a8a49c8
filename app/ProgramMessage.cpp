/*
 * Joins string-table text with a path and shows messages over whatever window g_hMainWnd holds at
 * the call.
 */
#include "app/ProgramMessage.h"

#include "app/StartupSettings.h"
#include "platform/win/DialogHook.h"
#include "res/Strings.h"

void ShowProgramMessage(const std::wstring& text)
{
    win::MessageBox(g_hMainWnd, text, kProgramTitle, win::MB_OK);
}

std::wstring MessageWithPath(unsigned stringId, const std::wstring& path)
{
    return LoadResString(stringId) + L": " + path;
}
