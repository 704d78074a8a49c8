#include "app/ChildProcess.h"
#include "app/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr char kMainWindowTitle[] = "Quorvel";

unsigned long WaitForWindow(const XDisplay& display, ChildProcess& child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const unsigned long window = display.FindWindow(kMainWindowTitle, child.Pid());
        if (window != 0 || child.Poll(100ms))
            return window;
    }
    return 0;
}

TEST(MainWindow, OpensTitledQuorvelAndClosingItEndsTheProgramCleanly)
{
    const XDisplay display;
    ASSERT_TRUE(display.IsOpen()) << "no X display";

    ChildProcess child({QUORVEL_EXE}, ChildEnvironment({}, {"NO_AT_BRIDGE=1"}));
    const unsigned long window = WaitForWindow(display, child, 30s);
    ASSERT_NE(window, 0u) << "no window \"" << kMainWindowTitle << "\"; stderr: " << child.Errors();

    display.SendDeleteWindow(window);
    const auto exitCode = child.WaitForExit(30s);
    ASSERT_TRUE(exitCode.has_value()) << "still running after its window was closed";
    EXPECT_EQ(*exitCode, 0) << child.Errors();
}

} // namespace
