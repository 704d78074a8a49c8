/*
 * Starts a program with posix_spawn and collects its stdout and stderr through two pipes. Poll
 * does the work: it reads what has arrived, then asks without blocking whether the child has
 * ended, and WaitForExit repeats it up to a deadline. Once the exit code is stored the child has
 * been reaped, so neither Poll nor the destructor touches its process id again.
 */
#include "app/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

extern char** environ;

namespace {

// The pointers refer into the given strings, which must outlive the array; the closing null is the
// end mark that posix_spawn expects.
std::vector<char*> PointerArray(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const auto& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string VariableName(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

} // namespace

// Here removed holds bare names and added holds whole entries. An inherited variable that added
// sets is dropped first, so with A=1 inherited and A=2 added the child sees A=2 alone.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = VariableName(*entry);
        const auto sameName = [&](const std::string& other) { return VariableName(other) == name; };
        if (std::ranges::find(removed, name) == removed.end() && std::ranges::none_of(added, sameName))
            environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies that dup2 makes on
    // stdout and stderr do not carry the flag and stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    const int spawned = posix_spawn(&m_pid, args.at(0).c_str(), &actions, nullptr, PointerArray(args).data(),
                                    PointerArray(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or the pipes would never report their end after the
    // child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    m_fds[0] = outPipe[0];
    m_fds[1] = errPipe[0];
    if (spawned != 0) {
        close(m_fds[0]);
        close(m_fds[1]);
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " + args.at(0));
    }
}

ChildProcess::~ChildProcess()
{
    // Without an exit code the child has not been reaped: it is killed, then waited for so that no
    // zombie remains.
    if (!m_exitCode) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (const int fd : m_fds) {
        if (fd >= 0)
            close(fd);
    }
}

bool ChildProcess::ReadAvailable(std::chrono::milliseconds limit)
{
    // poll ignores an entry whose descriptor is -1, so with both pipes closed this merely waits
    // out the limit.
    pollfd fds[] = {{m_fds[0], POLLIN, 0}, {m_fds[1], POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(limit.count())) <= 0)
        return false;
    bool readSome = false;
    for (int i = 0; i < 2; ++i) {
        // A hang-up counts as readable because data may still be queued; the pipe is closed only
        // when read returns no bytes.
        if (!(fds[i].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t n = read(m_fds[i], buffer, sizeof buffer);
        if (n > 0) {
            m_captured[i].append(buffer, static_cast<std::size_t>(n));
            readSome = true;
        } else {
            close(m_fds[i]);
            m_fds[i] = -1;
        }
    }
    return readSome;
}

std::optional<int> ChildProcess::Poll(std::chrono::milliseconds limit)
{
    if (m_exitCode)
        return m_exitCode;
    ReadAvailable(limit);
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // The pipes may still hold what the child wrote last.
        while (ReadAvailable(std::chrono::milliseconds(0))) {
        }
        // A child ended by a signal gets the shell's convention: SIGKILL, 9, gives 137.
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return m_exitCode;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls at least once, even with a zero limit, and may pass the deadline by about one 50 ms
    // slice.
    while (!Poll(std::chrono::milliseconds(50)) && std::chrono::steady_clock::now() < deadline) {
    }
    return m_exitCode;
}
