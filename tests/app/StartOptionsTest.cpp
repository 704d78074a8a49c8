/*
 * Covers the program's command line and its registration as a D-Bus service. The parsing tests
 * call ParseCommandLine in this process with a made-up argument list and compare each resulting
 * option. The registration test runs the real executable twice, first to write the service file
 * and then to remove it, inside a temporary data folder.
 */
#include "app/Automation.h"
#include "app/TerminalOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "app/TestFolders.h"

namespace {

using namespace std::chrono_literals;

struct StartCase {
    const char* name;
    std::vector<const char*> arguments;
    StartOptions expected;
};

// The defaults let a table row name only what differs from a plain start: Expect(L"a.kpx", false,
// true) is a project path with automation on and both registration flags off.
StartOptions Expect(std::wstring path, bool embedding = false, bool automation = false, bool reg = false,
                    bool unreg = false)
{
    return StartOptions{std::move(path), embedding, automation, reg, unreg};
}

// The rows mix one slash, one dash and two dashes as well as upper and lower case. A slash alone
// does not make a switch: the absolute path in the third row must still be taken as the project.
const StartCase kStartCases[] = {
    {"Nothing", {}, Expect(L"")},
    {"ProjectPath", {"plant.kpx"}, Expect(L"plant.kpx")},
    {"Utf8ProjectPath", {"/данные/план.kpx"}, Expect(L"/данные/план.kpx")},
    {"SlashEmbedding", {"/Embedding"}, Expect(L"", true)},
    {"DashAutomation", {"-Automation"}, Expect(L"", false, true)},
    {"SlashRegServer", {"/RegServer"}, Expect(L"", false, false, true)},
    {"SlashRegister", {"/register"}, Expect(L"", false, false, true)},
    {"DoubleDashUnregServer", {"--UNREGSERVER"}, Expect(L"", false, false, false, true)},
    {"SlashUnregister", {"/Unregister"}, Expect(L"", false, false, false, true)},
    {"SwitchAndPath", {"--automation", "a.kpx"}, Expect(L"a.kpx", false, true)},
};

class StartOptionsParsing : public testing::TestWithParam<StartCase> {};

TEST_P(StartOptionsParsing, TakesTheProjectPathAndTheAutomationSwitchesInEveryForm)
{
    // The first element stands for the program name, as in main. The casts are needed because argv
    // holds pointers to non-const characters.
    std::vector<char*> argv{const_cast<char*>("quorvel")};
    for (const char* argument : GetParam().arguments)
        argv.push_back(const_cast<char*>(argument));
    StartOptions options;
    // An accepted command line gives a result that tests false, while the refusal of two projects
    // below gives 2.
    EXPECT_FALSE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options));
    const StartOptions& e = GetParam().expected;
    EXPECT_EQ(options.projectPath, e.projectPath);
    EXPECT_EQ(options.embedding, e.embedding);
    EXPECT_EQ(options.automation, e.automation);
    EXPECT_EQ(options.registerServer, e.registerServer);
    EXPECT_EQ(options.unregisterServer, e.unregisterServer);
}

std::string StartCaseName(const testing::TestParamInfo<StartCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, StartOptionsParsing, testing::ValuesIn(kStartCases), StartCaseName);

TEST(StartOptionsParsing, RefusesTwoProjects)
{
    char* argv[] = {const_cast<char*>("quorvel"), const_cast<char*>("a.kpx"), const_cast<char*>("b.kpx")};
    StartOptions options;
    EXPECT_EQ(ParseCommandLine(3, argv, options), 2);
}

// Returns an empty string when the file cannot be opened, so a missing service file shows up as a
// failed comparison.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without a display, as an installer would run it.
TEST(AutomationRegistration, RegServerWritesTheServiceFileAndUnregServerRemovesIt)
{
    // Must come before the environment is built, because it sets the data folder variable that
    // decides where the service file is expected.
    const ProgramFolders folders;
    const std::filesystem::path file = folders.Path() / "data" / "dbus-1" / "services" / "org.quorvel.Quorvel2.service";
    const auto environment = ChildEnvironment({"DISPLAY", "WAYLAND_DISPLAY"});

    ChildProcess reg({QUORVEL_EXE, "/RegServer"}, environment);
    ASSERT_EQ(reg.WaitForExit(30s), 0) << reg.Errors();
    // The expected path is the canonical one, with symbolic links resolved, however QUORVEL_EXE is
    // spelled.
    EXPECT_EQ(ReadFile(file), "[D-BUS Service]\nName=org.quorvel.Quorvel2\nExec=\"" +
                                  std::filesystem::canonical(QUORVEL_EXE).string() + "\" --automation\n");

    // Works on the file left by the first run, whose content has just been checked.
    ChildProcess unreg({QUORVEL_EXE, "/UnregServer"}, environment);
    ASSERT_EQ(unreg.WaitForExit(30s), 0) << unreg.Errors();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(AutomationRegistration, QuotesTheExecutableForTheServiceFilesShellRules)
{
    // The path is put in double quotes, and a quote inside it gets a backslash: my "q" becomes my
    // \"q\".
    EXPECT_EQ(AutomationServiceText("/opt/my \"q\"/quorvel"),
              "[D-BUS Service]\nName=org.quorvel.Quorvel2\nExec=\"/opt/my \\\"q\\\"/quorvel\" --automation\n");
}

} // namespace
