// The single-instance rule of built executables: two copies of the same built executable do not
// run at once, unless its project allows more. The program's own executable never takes part.
#pragma once

#include <memory>
#include <string>

class wxSingleInstanceChecker;

inline constexpr wchar_t kProgramExecutableName[] = L"quorvel";

// fileName is the executable's file name in its own letter case.
bool NeedsSingleInstanceLock(const std::wstring& fileName, bool allowMoreProjects);

// Holds the lock named after the executable's file name for as long as it lives. The lock lives
// in the private folder, so that other users' copies do not count.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::wstring& fileName);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when another process holds the lock, or when no lock could be made at all.
    bool IsAnotherRunning() const;

private:
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
};
