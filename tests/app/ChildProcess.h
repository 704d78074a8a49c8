// Starts the built program as a child process for the tests: its environment chosen, its output
// captured, every wait bounded, and the child killed if a test leaves it running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The test's own environment with some variables removed and others set ("NAME=value").
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& removed,
                                          const std::vector<std::string>& added = {});

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Reads output for at most the given time; returns the exit code once the child has ended.
    std::optional<int> Poll(std::chrono::milliseconds limit);
    // Polls until the child ends or the limit passes.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    const std::string& Output() const { return m_captured[0]; }
    const std::string& Errors() const { return m_captured[1]; }

private:
    // Returns whether anything was read.
    bool ReadAvailable(std::chrono::milliseconds limit);

    pid_t m_pid = -1;
    int m_fds[2] = {-1, -1};  // the child's stdout and stderr; -1 once at their end
    std::string m_captured[2];
    std::optional<int> m_exitCode;
};
