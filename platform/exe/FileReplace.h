// Replacing a file as a whole: the new content goes into a temporary file beside the target,
// which is flushed to the disk and renamed over it, so that a crash or a full disk never leaves
// a half-written file under the target's name. Shared by the project files and the executable
// builder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace exe {

// Writes the content to an open descriptor; false when a write failed.
using ContentWriter = std::function<bool(int fd)>;

// The replaced file keeps the target's permissions; a new file gets the umask's.
inline constexpr int kTargetMode = -1;

// Replaces target by what write produces. A symbolic link is followed, so the file it names is
// replaced and the link stays. A target that is not a regular file or is read-only is refused.
// The temporary file, named tempPrefix + pid + "-" + n in the target's folder, has its final
// permissions (mode, or kTargetMode's) before its first byte; temporary files of that prefix left
// by a process that is gone are removed first. False with the reason in error.
bool ReplaceFileContents(const std::filesystem::path& target, const std::string& tempPrefix,
                         const ContentWriter& write, std::string* error = nullptr, int mode = kTargetMode);

// Replaces target by a copy of source, in the same way.
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                       const std::string& tempPrefix, int mode, std::string* error = nullptr);

// Writes the whole buffer, retrying interrupted and short writes.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace exe
