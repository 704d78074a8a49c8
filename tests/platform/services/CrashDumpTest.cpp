#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/services/KynTools.h"
#include "TempFolders.h"

namespace services {
namespace {

using testing::ScopedXdgFolders;

void CrashWithSignal(int signalNumber) {
    ktInitCreateDumpWhenException();
    ktInitCreateDumpWhenException();   // a second call changes nothing
    std::raise(signalNumber);
}

class CrashDumpTest : public ::testing::TestWithParam<int> {
protected:
    ScopedXdgFolders folders_;
};

// The child of the death test writes its report under its own process id; the parent finds it
// as the only report in the state folder.
TEST_P(CrashDumpTest, AFatalSignalLeavesABacktraceAndStillKillsTheProcess) {
    const int signalNumber = GetParam();
    EXPECT_EXIT(CrashWithSignal(signalNumber), ::testing::KilledBySignal(signalNumber), "");

    const std::filesystem::path state = folders_.Root() / "state" / "quorvel";
    std::filesystem::path report;
    for (const auto& entry : std::filesystem::directory_iterator(state)) {
        if (entry.path().filename().string().rfind("crash-", 0) == 0) report = entry.path();
    }
    ASSERT_FALSE(report.empty());
    std::ifstream in(report);
    std::ostringstream stream;
    stream << in.rdbuf();
    const std::string text = stream.str();
    EXPECT_EQ(text.rfind("Quorvel stopped by signal " + std::to_string(signalNumber) + "\n", 0), 0u) << text;
    // backtrace_symbols_fd writes one line a frame.
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 2);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashDumpTest, ::testing::Values(SIGSEGV, SIGABRT, SIGFPE));

}  // namespace
}  // namespace services
