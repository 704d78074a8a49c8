/*
 * Runs the real executable with one terminal option at a time and checks its exit code, standard
 * output and standard error. A table gives the expected answers, either as the whole output or as
 * parts that must occur in it.
 */
#include "app/ChildProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TerminalCase {
    const char* option;
    int exitCode;
    std::optional<std::string> output;     // the whole stdout, when it is fixed
    std::vector<std::string> outputParts;  // else parts that must all appear in it
    std::string errors;                    // a part of stderr; empty means stderr stays empty
};

// The version macro has to be a string literal, since it is joined to its neighbours at compile
// time. Both constants stand above the table because the table copies them during initialization,
// which runs in order of definition.
const std::string kVersionLine = "Quorvel " QUORVEL_VERSION "\n";
const std::vector<std::string> kUsageParts = {"Usage: quorvel", "-h, --help", "-v, --version", "--regserver",
                                              "[project]"};

const TerminalCase kCases[] = {
    {"--version", 0, kVersionLine, {}, ""},
    {"-v", 0, kVersionLine, {}, ""},
    {"--help", 0, std::nullopt, kUsageParts, ""},
    {"-h", 0, std::nullopt, kUsageParts, ""},
    {"--no-such-option", 2, "", {}, "Unknown long option 'no-such-option'"},
};

// GoogleTest finds this overload by its name and uses it to show the option instead of the raw
// bytes of the case.
void PrintTo(const TerminalCase& c, std::ostream* os)
{
    *os << c.option;
}

class TerminalOptions : public testing::TestWithParam<TerminalCase> {};

// No display is given: these answers must not need one.
TEST_P(TerminalOptions, AreAnsweredWithoutADisplay)
{
    const TerminalCase& c = GetParam();
    ChildProcess child({QUORVEL_EXE, c.option}, ChildEnvironment({"DISPLAY", "WAYLAND_DISPLAY"}));
    const auto exitCode = child.WaitForExit(30s);
    // No exit code after 30 seconds means the process is still running; stopping here keeps the
    // next line from reading an empty value.
    ASSERT_TRUE(exitCode.has_value()) << "still running";
    EXPECT_EQ(*exitCode, c.exitCode) << child.Errors();
    if (c.output) {
        EXPECT_EQ(child.Output(), *c.output);
    }
    for (const auto& part : c.outputParts) {
        EXPECT_NE(child.Output().find(part), std::string::npos) << child.Output();
    }
    if (c.errors.empty()) {
        EXPECT_EQ(child.Errors(), "");
    } else {
        EXPECT_NE(child.Errors().find(c.errors), std::string::npos) << child.Errors();
    }
}

// Test names may hold only letters, digits and underscores. Leading dashes vanish because the name
// is still empty, and later runs of other characters become one underscore: --no-such-option gives
// no_such_option.
std::string CaseName(const testing::TestParamInfo<TerminalCase>& info)
{
    std::string name;
    for (const char* c = info.param.option; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Quorvel, TerminalOptions, testing::ValuesIn(kCases), CaseName);

} // namespace
