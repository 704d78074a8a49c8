// The program's own message box: its title as the caption and an OK button, owned by the main
// window once there is one. Through the dialog hook, so that tests read what was shown.
#pragma once

#include <string>

inline constexpr wchar_t kProgramTitle[] = L"QUORVEL";

void ShowProgramMessage(const std::wstring& text);
// The text of a string-table message followed by ": " and a path.
std::wstring MessageWithPath(unsigned stringId, const std::wstring& path);
