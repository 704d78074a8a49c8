/*
 * Replaces a file by writing a temporary sibling, flushing it and renaming it over the target.
 * ReplaceFileContents resolves links, refuses unsuitable targets, clears out temporaries of dead
 * processes, then hands a new descriptor to the caller's writer; CopyFileReplacing supplies a
 * writer that pumps bytes from a source file. The target is untouched until the rename, so a
 * failure before it only has to remove the temporary file. System call errors travel as errno,
 * which has to be saved before a later call overwrites it.
 */
#include "platform/exe/FileReplace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace exe {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kTempNameAttempts = 100;

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::string Reason(const std::string& what, const std::filesystem::path& path, int code)
{
    return what + " " + path.string() + ": " + std::strerror(code);
}

// The file a link names; a path that is no link, or a link that names nothing, stays as it is.
std::filesystem::path FinalTarget(const std::filesystem::path& target)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error))
        return target;
    const std::filesystem::path resolved = std::filesystem::canonical(target, error);
    return error ? target : resolved;
}

// Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as dead:
// EPERM means a live process of another user. Zero and negative pids are excluded because kill
// would address process groups with them.
bool IsDeadProcess(pid_t pid)
{
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The pid in a name of the form prefix + pid + "-" + n; 0 when the name is not of that form.
pid_t TempOwner(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    // The first non-digit must be the dash itself, and digits must follow it to the end. With
    // prefix "a.part-", the name "a.part-1234-7" leaves "1234-7", the dash is at 4 and the result
    // is 1234; "1234-" and "12x4-7" give 0.
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789", 0) != dash ||
        rest.find_first_not_of("0123456789", dash + 1) != std::string::npos || dash + 1 == rest.size())
        return 0;
    try {
        return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    } catch (const std::exception&) {
        // A digit run too long for a long makes stol throw; 0 then marks the file as not ours, so
        // it stays.
        return 0;
    }
}

// Temporary files a killed save left behind; only our own regular files are touched.
void RemoveStaleTemps(const std::filesystem::path& folder, const std::string& prefix)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link fails the regular-file test instead
        // of being judged by what it points to.
        if (!IsDeadProcess(TempOwner(path.filename().string(), prefix)) || ::lstat(path.c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        ::unlink(path.c_str());
    }
}

int CreateTemp(const std::filesystem::path& folder, const std::string& prefix, mode_t mode,
               std::filesystem::path& tempPath)
{
    // Shared by all threads, so concurrent saves in one process draw different names. O_EXCL
    // refuses a name that already exists, and only that error moves on to the next number; any
    // other is returned at once with errno intact.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        tempPath = folder / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The rename is on the disk only once the folder is.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplaceFileContents(const std::filesystem::path& requested, const std::string& tempPrefix,
                         const ContentWriter& write, std::string* error, int requestedMode)
{
    const std::filesystem::path target = FinalTarget(requested);
    struct stat previous {};
    const bool exists = ::stat(target.c_str(), &previous) == 0;
    if (exists && !S_ISREG(previous.st_mode)) {
        SetError(error, "not a regular file: " + target.string());
        return false;
    }
    // The mode bits are tested as well as access, because access grants root writing even to a
    // file with no write bit set.
    if (exists && ((previous.st_mode & kWriteBits) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        SetError(error, "the file is read-only: " + target.string());
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    RemoveStaleTemps(folder, tempPrefix);

    const bool fixedMode = requestedMode != kTargetMode;
    const mode_t mode = fixedMode ? static_cast<mode_t>(requestedMode) & 07777
                                  : (exists ? previous.st_mode & 07777 : kNewFileMode);
    std::filesystem::path tempPath;
    const int fd = CreateTemp(folder, tempPrefix, mode & 0777, tempPath);
    if (fd < 0) {
        SetError(error, Reason("cannot create a temporary file in", folder, errno));
        return false;
    }
    // The umask narrowed a new file's mode already; a replaced one takes its exact mode.
    bool written = (!(exists || fixedMode) || ::fchmod(fd, mode) == 0) && write(fd);
    // Saved at once, since fsync and close below may change errno. A later failure replaces the
    // code only while everything before it succeeded, so the first cause is the one reported.
    int code = errno;
    written = written && ::fsync(fd) == 0;
    if (!written)
        code = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    // The data was flushed before this point, so the name never switches to content that is not
    // yet on the disk. Both paths lie in one folder, which lets rename swap them atomically.
    if (written && ::rename(tempPath.c_str(), target.c_str()) == 0) {
        SyncFolder(folder);
        return true;
    }
    if (written)
        code = errno;
    ::unlink(tempPath.c_str());
    SetError(error, Reason("cannot write", target, code));
    return false;
}

bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                       const std::string& tempPrefix, int mode, std::string* error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetError(error, Reason("cannot read", source, errno));
        return false;
    }
    const auto copy = [in](int fd) {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 is the end of the source and means success; a negative result fails the
            // copy, and the temporary file is discarded.
            if (got <= 0)
                return got == 0;
            if (!WriteAll(fd, buffer, static_cast<std::size_t>(got)))
                return false;
        }
    };
    const bool copied = ReplaceFileContents(target, tempPrefix, copy, error, mode);
    ::close(in);
    return copied;
}

}  // namespace exe
