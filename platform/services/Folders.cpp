/*
 * Works out the folders for the program's state and settings and the one its executable is in, and
 * converts paths to and from wide text. The folders are only computed here, not created.
 */
#include "platform/services/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/com/Utf8.h"

namespace services {
namespace {

std::filesystem::path HomeFolder() {
    // An empty HOME counts as unset; the user database comes next, then /tmp.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return std::filesystem::path(value) / kProgramFolder;
    return HomeFolder() / fallbackUnderHome / kProgramFolder;
}

}  // namespace

std::filesystem::path StateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    // The error_code overload reports a failed read without throwing, and the current folder is
    // then the answer.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : exe.parent_path();
}

// One UTF-8 codec in the program: the COM layer's.
std::string WideToUtf8(std::wstring_view text) { return com::WideToUtf8(text); }

std::wstring Utf8ToWide(std::string_view text) { return com::Utf8ToWide(text); }

std::filesystem::path WideToPath(std::wstring_view text) { return std::filesystem::path(com::WideToUtf8(text)); }

std::wstring PathToWide(const std::filesystem::path& path) { return com::Utf8ToWide(path.native()); }

std::wstring FolderText(const std::filesystem::path& folder) {
    std::wstring text = PathToWide(folder);
    // Ends the text with exactly one added slash if it lacks one, so a file name can be appended:
    // "/a" and "/a/" both give "/a/", and an empty path gives "/".
    if (text.empty() || text.back() != L'/') text += L'/';
    return text;
}

}  // namespace services
