/*
 * Copies the project stored inside the executable out to a file that can be opened by path.
 * ExtractEmbeddedProject finds the folder, removes the old extract, reads the resource and writes
 * the new file, in that order. An empty result tells the caller that there is no file to open.
 */
#include "app/EmbeddedProject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "app/PrivateFolder.h"
#include "app/ProgramMessage.h"
#include "platform/exe/ResourceTrailer.h"
#include "platform/services/Folders.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

constexpr mode_t kOwnerReadWrite = 0600;

// An old extract goes even when it was left read-only: removing it asks only for the folder.
void RemoveOldExtract(const std::filesystem::path& path)
{
    struct stat info {};
    // lstat looks at the entry itself, so a link is removed as a link and its target stays. No
    // entry at all is the normal first run and not an error.
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (::unlink(path.c_str()) != 0)
        ShowProgramMessage(MessageWithPath(IDS_DELETE_ERROR, services::PathToWide(path)));
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than offered, so the loop goes on from done: 10 bytes may go
        // out as 4 and then 6. An interrupted call is repeated, and a result of 0 counts as
        // failure so that the loop cannot spin.
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Created anew, never through a link or into a file someone else prepared.
bool WriteExclusive(const std::filesystem::path& path, const std::vector<std::uint8_t>& data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerReadWrite);
    if (fd < 0) {
        ShowProgramMessage(MessageWithPath(IDS_FILE_CREATE_ERROR, services::PathToWide(path)));
        return false;
    }
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    // Closes the descriptor whether or not the write succeeded, and its result counts too. After a
    // failure in either the file is unlinked, so no partial project is left behind.
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    ::unlink(path.c_str());
    return false;
}

} // namespace

std::wstring ExtractEmbeddedProject(const std::filesystem::path& executable, const std::wstring& fileName)
{
    const auto folder = PrivateFolder();
    if (!folder) {
        ShowProgramMessage(MessageWithPath(IDS_FILE_CREATE_ERROR, fileName));
        return {};
    }
    const std::filesystem::path path = *folder / services::WideToPath(fileName);
    RemoveOldExtract(path);

    // Read after the old extract is removed, so a missing resource does not leave an earlier
    // project lying there to be taken for this one.
    const auto data = exe::ReadResource(executable, exe::kEmbeddedProjectId);
    if (!data) {
        ShowProgramMessage(LoadResString(IDS_CANNOT_LOAD_RESOURCE));
        return {};
    }
    if (!WriteExclusive(path, *data))
        return {};
    return services::PathToWide(path);
}
