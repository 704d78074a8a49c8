/*
 * Turns the arguments into StartOptions in two passes: each one is first rewritten to the spelling
 * the option table knows, then a wxCmdLineParser reads the rewritten array. Results travel as an
 * optional exit code, and a filled one ends the program. Parsing comes first and registration runs
 * only when it gave no code, so help, version and a usage error win over "--regserver" on the same
 * line.
 */
#include "app/TerminalOptions.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/Automation.h"
#include "app/StartupSettings.h"
#include "platform/services/Folders.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsageError = 2;
constexpr char kVersionLine[] = "Quorvel " QUORVEL_VERSION "\n";

const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show these lines and exit", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "v", "version", "print the version and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "embedding", "start for embedding", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "automation", "start as the automation server", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "regserver", "register the automation server and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "unregserver", "unregister the automation server and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "project", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    wxCMD_LINE_DESC_END,
};

struct SwitchAlias {
    std::string_view name;
    const char* option;
};

// The switch names the automation clients of the program's original platform pass.
constexpr SwitchAlias kSwitchAliases[] = {
    {"embedding", "--embedding"},   {"automation", "--automation"},   {"regserver", "--regserver"},
    {"register", "--regserver"},    {"unregserver", "--unregserver"}, {"unregister", "--unregserver"},
};

// Only A to Z change, so the result doesn't depend on the locale and the bytes of a UTF-8 sequence
// pass through untouched.
std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// "/RegServer", "-regserver" or "--REGSERVER" become "--regserver"; everything else stays.
const char* NormalSwitch(const char* argument)
{
    std::string_view text(argument);
    // The two-dash test has to come first, because "--regserver" also starts with a single dash.
    // "/RegServer" gives 1 and leaves "RegServer"; a plain file name gives 0.
    const std::size_t dashes = text.starts_with("--") ? 2 : (text.starts_with('-') || text.starts_with('/')) ? 1 : 0;
    if (dashes == 0)
        return argument;
    const std::string name = LowerAscii(text.substr(dashes));
    for (const SwitchAlias& alias : kSwitchAliases) {
        if (name == alias.name)
            return alias.option;
    }
    // An absolute path such as "/home/a/plant.xml" also starts with a slash; it matches no alias
    // and keeps its original pointer.
    return argument;
}

// The parameter as the bytes it came in: file names are UTF-8 whatever the locale says. No
// option takes a value, so the parameter is the one argument that is no option.
std::wstring RawParameter(const std::vector<const char*>& arguments)
{
    // Index 0 is the program name. This relies on the rewritten array: "/Embedding" has become
    // "--embedding" by now and is passed over like the other switches.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i][0] != '-')
            return services::Utf8ToWide(arguments[i]);
    }
    return {};
}

void Print(const wxString& text, std::FILE* stream)
{
    std::fputs(text.utf8_str(), stream);
}

std::optional<int> AnswerServerRegistration(const StartOptions& options)
{
    if (!options.registerServer && !options.unregisterServer)
        return std::nullopt;
    std::string error;
    // When both switches are given, unregistering wins and nothing is registered.
    const bool done = options.unregisterServer ? UnregisterAutomationServer(&error)
                                               : RegisterAutomationServer(OwnExecutable(), &error);
    if (done)
        return 0;
    std::fprintf(stderr, "quorvel: %s\n", error.c_str());
    return kExitFailure;
}

} // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, StartOptions& options)
{
    // The pointers are replaced in a copy, so the caller's argv keeps its original spellings. The
    // aliases point to string literals and need no owner.
    std::vector<const char*> arguments(argv, argv + argc);
    for (std::size_t i = 1; i < arguments.size(); ++i)
        arguments[i] = NormalSwitch(arguments[i]);
    wxCmdLineParser parser(kOptions, argc, const_cast<char**>(arguments.data()));

    // There is no application object yet, which is where wx would otherwise send parse errors.
    wxMessageOutputStderr errors;
    wxMessageOutput* const previous = wxMessageOutput::Set(&errors);
    // With false, Parse doesn't show the usage text itself, which lets the code below send it to
    // stdout for help (-1) and to stderr for an error (above 0).
    const int result = parser.Parse(false);
    // errors is a local object, so the previous target must be back before this function returns;
    // otherwise wx would keep a dangling pointer.
    wxMessageOutput::Set(previous);

    if (result == -1) {
        Print(parser.GetUsageString(), stdout);
        return 0;
    }
    if (result != 0) {
        Print(parser.GetUsageString(), stderr);
        return kExitUsageError;
    }
    if (parser.Found("version")) {
        std::fputs(kVersionLine, stdout);
        return 0;
    }
    options.embedding = parser.Found("embedding");
    options.automation = parser.Found("automation");
    options.registerServer = parser.Found("regserver");
    options.unregisterServer = parser.Found("unregserver");
    // The parser only tells that a parameter exists; its text comes from the raw bytes.
    if (parser.GetParamCount() > 0)
        options.projectPath = RawParameter(arguments);
    return std::nullopt;
}

std::optional<int> AnswerTerminalOptions(int argc, char** argv, StartOptions& options)
{
    if (const auto exitCode = ParseCommandLine(argc, argv, options))
        return exitCode;
    return AnswerServerRegistration(options);
}
