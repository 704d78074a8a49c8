/*
 * Builds a stand-alone program by copying the running executable next to the project and storing
 * the project's bytes in the copy. BuildStandAloneExecutable runs the steps and keeps the result
 * in one string, which stays empty when a step on the way fails and then leads to a single closing
 * message. The helpers below it report the finer reasons, in a message or the log. After a
 * successful build the user may start the new program at once.
 */
#include "app/ExecutableBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

#include <cerrno>
#include <vector>

#include "app/ProgramMessage.h"
#include "app/ServiceStartup.h"
#include "app/StartupSettings.h"
#include "model/ServiceControls.h"
#include "platform/exe/FileReplace.h"
#include "platform/exe/ResourceTrailer.h"
#include "platform/services/Folders.h"
#include "platform/win/DialogHook.h"
#include "project/ProjectFormat.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

constexpr wchar_t kExecutableExtension[] = L".exe";
// The owner may write and everyone may read and run. Without the execute bits the finished program
// could not be started.
constexpr int kExecutableMode = 0755;

// The project's bytes when the whole file was read; a message names what failed otherwise.
std::optional<std::vector<std::uint8_t>> ReadProjectFile(const std::wstring& projectPath)
{
    const std::filesystem::path path = services::WideToPath(projectPath);
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the regular-file
    // test below then turns such a path away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ShowProgramMessage(LoadResString(IDS_FILE_READ_ERROR) + L" " + projectPath + L"\nError number " +
                           std::to_wstring(errno));
        return std::nullopt;
    }
    struct stat info {};
    std::vector<std::uint8_t> data;
    // The open descriptor is examined, not the path, so the file that was checked is the file that
    // is read.
    bool complete = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    if (complete) {
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            // The end of the file can come early if it shrank after its size was taken. With 100
            // bytes expected and 60 read, done stays at 60, complete becomes false and the caller
            // gets nullopt. Bytes added beyond the first size are not read.
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        complete = done == data.size();
    }
    ::close(fd);
    // An empty or partly read project would build a program that starts as the plain editor.
    if (!complete) {
        ShowProgramMessage(LoadResString(IDS_FILE_READ_ERROR));
        return std::nullopt;
    }
    return data;
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    // Compares the files themselves, so another spelling or a link to the same file is recognised.
    // A path that does not exist, such as the target of a first build, gives false instead of an
    // exception.
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

std::wstring ExecutablePathFor(const std::wstring& projectPath)
{
    const std::wstring folder = ProjectXml::PathFolder(projectPath);
    std::wstring name = ProjectXml::PathFileName(projectPath);
    const auto extension = name.find(ProjectXml::kProjectExtension);
    if (extension != std::wstring::npos)
        name.replace(extension, ProjectXml::kProjectExtension.size(), kExecutableExtension);
    // Covers a project name without the project extension: plant becomes plant.exe, while a name
    // that already contains .exe stays as it is.
    if (name.find(kExecutableExtension) == std::wstring::npos)
        name += kExecutableExtension;
    // No separator is added, so PathFolder has to return the folder with its trailing one.
    return folder + name;
}

bool RemoveCertificates(const std::filesystem::path& executable)
{
    const int fd = ::open(executable.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    WriteLog(kLogInformation, kLogProgramError, LoadResString(IDS_NO_CERTIFICATES) + L": " + services::PathToWide(executable));
    return true;
}

std::wstring EmbedProjectResource(const std::wstring& executablePath, const std::wstring& projectPath)
{
    const std::filesystem::path executable = services::WideToPath(executablePath);
    std::error_code error;
    // Returns without a message of its own; the caller shows the general build error for an empty
    // result.
    if (!std::filesystem::is_regular_file(executable, error))
        return {};
    // Only an executable of this program carries the resource a built program is looked up by.
    const auto trailer = exe::FindTrailer(executable);
    if (!trailer || trailer->id != exe::kEmbeddedProjectId) {
        ShowProgramMessage(LoadResString(IDS_FILE_RESOURCE_ERROR));
        return {};
    }
    const auto data = ReadProjectFile(projectPath);
    if (!data)
        return {};
    std::string reason;
    // The same path is source and target: the copy is rewritten with the project as its resource,
    // under the id checked above.
    if (!exe::WriteWithResource(executable, executable, exe::kEmbeddedProjectId, *data, &reason)) {
        ShowProgramMessage(LoadResString(IDS_RESOURCE_SAVE_ERROR) + L"\n" + services::Utf8ToWide(reason));
        return {};
    }
    return executablePath;
}

BuildOutcome BuildStandAloneExecutable(const std::wstring& projectPath, win::HWND owner)
{
    const std::wstring target = ExecutablePathFor(projectPath);
    const std::filesystem::path targetPath = services::WideToPath(target);
    const std::filesystem::path program = OwnExecutable();
    std::wstring built;
    // Overwriting the project or the running program would destroy what the build is made from.
    if (!IsSameFile(targetPath, services::WideToPath(projectPath)) && !IsSameFile(targetPath, program)) {
        std::string reason;
        if (exe::CopyFileReplacing(program, targetPath, targetPath.filename().string() + ".part-", kExecutableMode,
                                   &reason)) {
            RemoveCertificates(targetPath);
            built = EmbedProjectResource(target, projectPath);
        } else {
            // The precise reason for a failed copy goes to the log; on screen the user sees only
            // the general build error below.
            WriteLog(kLogError, kLogProgramError, services::Utf8ToWide(reason));
        }
    }
    // Empty for each way to fail: the target is the project or the running program, the copy
    // failed, or the embedding did.
    if (built.empty()) {
        win::MessageBox(owner, LoadResString(IDS_EXE_BUILD_ERROR), L"", win::MB_OK);
        return BuildOutcome::NotBuilt;
    }
    const std::wstring question =
        LoadResString(IDS_EXE_PREPARED) + L": " + target + L", " + LoadResString(IDS_RUN_EXE) + L"?";
    if (win::MessageBox(owner, question, LoadResString(IDS_ATTENTION), win::MB_YESNO | win::MB_ICONINFORMATION) !=
        win::IDYES)
        return BuildOutcome::Declined;
    const wxString executable(target);
    // The path goes in as a single argument, so spaces in it need no quoting. The list must end in
    // a null, and executable has to stay alive until wxExecute has read the pointer taken from it.
    const wchar_t* const argv[] = {executable.wc_str(), nullptr};
    wxExecuteEnv environment;
    // The new program starts in its own folder, which is also the project's, so relative paths
    // resolve there and not in the editor's directory.
    environment.cwd = wxString(ProjectXml::PathFolder(target));
    // Does not wait for the program to end, so the editor stays usable while it runs.
    wxExecute(argv, wxEXEC_ASYNC, nullptr, &environment);
    return BuildOutcome::Started;
}
