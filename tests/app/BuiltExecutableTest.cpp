/*
 * Runs the real executable with a project embedded in it and watches it from outside, through its
 * windows, exit code and files. The fixture writes a copy of the program carrying the project,
 * each test starts that copy as a child process, and a window with the expected title and process
 * id marks the point where the program is up. Closing goes through a delete message to the window,
 * as a user's close would.
 */
#include "app/ChildProcess.h"
#include "app/TestFolders.h"
#include "app/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/exe/ResourceTrailer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kTitlePrefix = "SCADA-система QUORVEL ";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns 0 when the time runs out or the child ends without showing the window. Poll serves as
// the pause between searches, and it also drains the child's output, so a talkative child does not
// block on a full pipe.
unsigned long WaitForWindow(const XDisplay& display, ChildProcess& child, const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        const unsigned long window = display.FindWindow(title.c_str(), child.Pid());
        if (window != 0 || child.Poll(100ms))
            return window;
    }
    return 0;
}

// The program built into an executable of its own that carries a project, as the build command
// makes one.
class BuiltProgram : public testing::Test {
protected:
    fs::path Build(const std::string& project)
    {
        const fs::path exe = m_folders.Path() / "plantdemo";
        const std::vector<std::uint8_t> data(project.begin(), project.end());
        EXPECT_TRUE(exe::WriteWithResource(QUORVEL_EXE, exe, exe::kEmbeddedProjectId, data));
        return exe;
    }
    // The extract takes the executable's name with .tmp added, so it must change together with the
    // name in Build.
    fs::path Extract() const { return m_folders.Path() / "quorvel" / "plantdemo.tmp"; }

    const XDisplay m_display;
    const ProgramFolders m_folders;
    // The component library of the build, as an installed program finds its own.
    const std::vector<std::string> m_environment =
        ChildEnvironment({}, {"NO_AT_BRIDGE=1", "QUORVEL_SCADA_DIR=" QUORVEL_SCADA_DIR});
};

TEST_F(BuiltProgram, OpensItsEmbeddedProjectAndRemovesTheExtractWhenItCloses)
{
    ASSERT_TRUE(m_display.IsOpen()) << "no X display";
    const fs::path exe = Build(ReadFile(QUORVEL_TEST_DATA "/two_pages.kpx"));
    ChildProcess child({exe.string()}, m_environment);

    // The title ends in the executable's own path, not in that of the extract.
    const unsigned long window = WaitForWindow(m_display, child, kTitlePrefix + exe.string());
    ASSERT_NE(window, 0u) << child.Errors();
    // Checked while the program runs; otherwise its absence after the exit would prove nothing.
    EXPECT_TRUE(fs::exists(Extract()));

    m_display.SendDeleteWindow(window);
    ASSERT_EQ(child.WaitForExit(30s), 0) << child.Errors();
    EXPECT_FALSE(fs::exists(Extract()));
}

// The same built executable twice, its project not allowing more: the second shows string 547.
TEST_F(BuiltProgram, ASecondCopyIsRefusedWithTheProgramsMessage)
{
    ASSERT_TRUE(m_display.IsOpen()) << "no X display";
    const fs::path exe = Build("<?xml version=\"1.0\"?><Project><CompileParams AllowMoreProjects=\"False\"/></Project>");
    ChildProcess first({exe.string()}, m_environment);
    // The first copy must have its window before the second starts, so that the second finds it
    // running.
    ASSERT_NE(WaitForWindow(m_display, first, kTitlePrefix + exe.string()), 0u) << first.Errors();

    ChildProcess second({exe.string()}, m_environment);
    // The search is bound to the second child's process id, so a window of the first copy cannot
    // match.
    const unsigned long refusal = WaitForWindow(m_display, second, "QUORVEL");
    ASSERT_NE(refusal, 0u) << "no message box; stderr: " << second.Errors();
    m_display.SendDeleteWindow(refusal);
    const auto exitCode = second.WaitForExit(30s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_NE(*exitCode, 0);
    // An empty result means the first child has not ended.
    EXPECT_FALSE(first.Poll(0ms).has_value()) << "the first copy runs on";
}

} // namespace
