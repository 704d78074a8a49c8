#include "app/TerminalOptions.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>

#include <cstdio>

namespace {

constexpr int kExitUsageError = 2;
constexpr char kVersionLine[] = "Quorvel " QUORVEL_VERSION "\n";

const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show these lines and exit", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "v", "version", "print the version and exit", wxCMD_LINE_VAL_NONE, 0},
    wxCMD_LINE_DESC_END,
};

void Print(const wxString& text, std::FILE* stream)
{
    std::fputs(text.utf8_str(), stream);
}

} // namespace

std::optional<int> AnswerTerminalOptions(int argc, char** argv)
{
    wxCmdLineParser parser(kOptions, argc, argv);

    // There is no application object yet, which is where wx would otherwise send parse errors.
    wxMessageOutputStderr errors;
    wxMessageOutput* const previous = wxMessageOutput::Set(&errors);
    const int result = parser.Parse(false);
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
    return std::nullopt;
}
