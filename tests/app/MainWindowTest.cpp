/*
 * Starts the built executable as a child process on a real X display and checks it from outside,
 * by its window titles, its stderr and its exit code. A test waits for the window that belongs to
 * the child's process id, asks it to close as a window manager would, and then waits for the
 * process to end. Each wait has a limit, so a program that hangs fails the test instead of
 * blocking it.
 */
#include "app/ChildProcess.h"
#include "app/TestFolders.h"
#include "app/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The main frame's title: string 141, a blank and the project's path.
const std::string kTitlePrefix = "SCADA-система QUORVEL ";
// Serves both as the argument and as the end of the expected title, so the program has to show the
// path just as it was given.
const std::string kProject = QUORVEL_TEST_DATA "/two_pages.kpx";

// Returns 0 when the limit passes or when the child has ended without showing the window, so a
// crash at start is reported at once and not after the full 30 seconds. Poll also serves as the
// pause between two looks.
unsigned long WaitForWindow(const XDisplay& display, ChildProcess& child, const std::string& title,
                            std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const unsigned long window = display.FindWindow(title.c_str(), child.Pid());
        if (window != 0 || child.Poll(100ms))
            return window;
    }
    return 0;
}

// One way of starting the program; name becomes the last part of the test's name, so it may hold
// only letters, digits and underscores.
struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string title;
};

class MainWindow : public testing::TestWithParam<StartCase> {};

// A project just opened is unchanged: the close asks nothing.
TEST_P(MainWindow, OpensItsTitledFrameAndClosingItUnchangedEndsTheProgramWithCodeZero)
{
    const XDisplay display;
    ASSERT_TRUE(display.IsOpen()) << "no X display";

    const ProgramFolders folders;
    std::vector<std::string> command{QUORVEL_EXE};
    command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // NO_AT_BRIDGE keeps the toolkit's accessibility bridge out of the run; its warnings would
    // otherwise mix with the stderr text searched below.
    ChildProcess child(command, ChildEnvironment({}, {"NO_AT_BRIDGE=1"}));
    const unsigned long window = WaitForWindow(display, child, GetParam().title, 30s);
    ASSERT_NE(window, 0u) << "no window \"" << GetParam().title << "\"; stderr: " << child.Errors();

    display.SendDeleteWindow(window);
    const auto exitCode = child.WaitForExit(30s);
    ASSERT_TRUE(exitCode.has_value()) << "still running after its window was closed";
    EXPECT_EQ(*exitCode, 0) << child.Errors();
    // The toolkit has nothing to complain about.
    for (const char* complaint : {"GLib-", "Gtk-", "Gdk-"})
        EXPECT_EQ(child.Errors().find(complaint), std::string::npos) << child.Errors();
}

// A profile that cannot be written is said once, in the program's own box, and the program
// still ends normally.
TEST(MainWindowProfile, AnUnwritableProfileIsOneMessageAndANormalExit)
{
    const XDisplay display;
    ASSERT_TRUE(display.IsOpen()) << "no X display";
    const ProgramFolders folders;
    // A file where the config folder should be: not even root can write below it.
    const std::string blocked = (folders.Path() / "not-a-folder").string();
    // Creates an empty file, which makes the path exist but unusable as a folder.
    std::ofstream(blocked) << "";
    ChildProcess child({QUORVEL_EXE}, ChildEnvironment({}, {"NO_AT_BRIDGE=1", "XDG_CONFIG_HOME=" + blocked}));
    const unsigned long window = WaitForWindow(display, child, kTitlePrefix, 30s);
    ASSERT_NE(window, 0u) << "no main window; stderr: " << child.Errors();

    display.SendDeleteWindow(window);
    // The box is expected only after the main window was asked to close, and the process lives on
    // until the box is closed too.
    const unsigned long message = WaitForWindow(display, child, "QUORVEL", 30s);
    ASSERT_NE(message, 0u) << "no message; stderr: " << child.Errors();
    display.SendDeleteWindow(message);
    const auto exitCode = child.WaitForExit(30s);
    ASSERT_TRUE(exitCode.has_value()) << "still running after the message was closed";
    EXPECT_EQ(*exitCode, 0) << child.Errors();
    // The failure belongs in the box alone, so stderr must not name the profile as well.
    EXPECT_EQ(child.Errors().find("profile.ini"), std::string::npos) << child.Errors();
}

// Has to stay below kTitlePrefix and kProject: these are built at start-up in the order of their
// definition, and the table copies them.
const StartCase kStartCases[] = {
    {"WithoutProject", {}, kTitlePrefix},
    {"WithProject", {kProject}, kTitlePrefix + kProject},
};

std::string StartCaseName(const testing::TestParamInfo<StartCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Starts, MainWindow, testing::ValuesIn(kStartCases), StartCaseName);

} // namespace
