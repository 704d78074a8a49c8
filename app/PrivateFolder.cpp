/*
 * Chooses a base folder, the runtime folder when it passes the check and the temporary folder
 * otherwise, and makes one subfolder of it private.
 */
#include "app/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

constexpr char kRuntimeFolderName[] = "quorvel";
constexpr char kTemporaryFolderPrefix[] = "quorvel-";
constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kOthersBits = 077;

// lstat does not follow links, so a symbolic link fails S_ISDIR even when it points at a good
// directory. Any group or other bit refuses the folder: 0750 & 077 leaves 050.
bool IsPrivateDirectory(const std::filesystem::path& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & kOthersBits) == 0;
}

std::optional<std::filesystem::path> MakePrivate(const std::filesystem::path& folder)
{
    // A folder that already exists is no failure here; the check below decides whether it is
    // accepted.
    if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!IsPrivateDirectory(folder))
        return std::nullopt;
    return folder;
}

std::optional<std::filesystem::path> RuntimeFolder()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || !*value)
        return std::nullopt;
    const std::filesystem::path folder(value);
    if (!folder.is_absolute() || !IsPrivateDirectory(folder))
        return std::nullopt;
    return folder;
}

} // namespace

std::optional<std::filesystem::path> PrivateFolder()
{
    if (const auto runtime = RuntimeFolder())
        return MakePrivate(*runtime / kRuntimeFolderName);
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    // User id 1000 gives "quorvel-1000", which keeps users apart in a shared temporary folder.
    return MakePrivate(temporary / (kTemporaryFolderPrefix + std::to_string(::getuid())));
}
