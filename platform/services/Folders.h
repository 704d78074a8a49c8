// The folders the services answer and write to, after the XDG base directory rules, and the
// UTF-8 form in which the program's wide texts name files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace services {

inline constexpr char kProgramFolder[] = "quorvel";

// $XDG_STATE_HOME/quorvel, else ~/.local/state/quorvel (a relative XDG value is ignored).
std::filesystem::path StateFolder();
// $XDG_CONFIG_HOME/quorvel, else ~/.config/quorvel.
std::filesystem::path ConfigFolder();
// The folder of the running executable.
std::filesystem::path ExecutableFolder();

std::string WideToUtf8(std::wstring_view text);
// Each byte of a malformed sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::filesystem::path WideToPath(std::wstring_view text);
std::wstring PathToWide(const std::filesystem::path& path);
// The folder as the program joins names to it: with a trailing separator.
std::wstring FolderText(const std::filesystem::path& folder);

}  // namespace services
