/*
 * Checks the single-instance lock across two real processes: a helper program takes the lock for
 * one name while this process asks about the same name and about one differing only in case.
 */
#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/ChildProcess.h"
#include "app/TestFolders.h"

namespace {

using namespace std::chrono_literals;

TEST(SingleInstanceLock, RefusesASecondCopyOfTheSameExecutableOnly)
{
    // Declared before the child, so the folder variables are set when the child's environment is
    // built and the folder outlives the child.
    const ProgramFolders folders;
    ChildProcess holder({LOCK_HOLDER_EXE, "Plant.Demo"}, ChildEnvironment({}));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Polls until the helper prints its word, and fails at once with its error output if it exits
    // early.
    while (holder.Output().find("locked") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        ASSERT_FALSE(holder.Poll(100ms).has_value()) << holder.Errors();
    ASSERT_NE(holder.Output().find("locked"), std::string::npos);

    EXPECT_TRUE(SingleInstanceLock(L"Plant.Demo").IsAnotherRunning());
    EXPECT_FALSE(SingleInstanceLock(L"plant.demo").IsAnotherRunning()) << "another file name is another program";
}

} // namespace
