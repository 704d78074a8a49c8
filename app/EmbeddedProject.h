// Extraction of the project a built executable carries, to a file of the user's private folder
// that only the user can read. The file keeps the name base + ".tmp" that the project's opening
// and closing recognise.
#pragma once

#include <filesystem>
#include <string>

// Writes the executable's embedded project to fileName in PrivateFolder() and returns its path;
// an old file of that name is replaced. Every failure is shown to the user; the result is then
// empty, except after a failed delete of the old file, which is shown and does not stop the
// extraction by itself.
std::wstring ExtractEmbeddedProject(const std::filesystem::path& executable, const std::wstring& fileName);
