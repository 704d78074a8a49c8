/*
 * Finds out whether the executable carries a project and, if so, turns that project's compile
 * attributes into the program's start settings. ReadStartupSettings leads the way: it tests the
 * trailer, extracts the project to a file, loads it as XML and copies the attributes through a
 * CompileParams into the globals. An attribute that is missing or empty leaves its default in
 * place. ResetStartupSettings returns the compile settings to those defaults.
 */
#include "app/StartupSettings.h"

#include "app/EmbeddedProject.h"
#include "app/ProgramMessage.h"
#include "platform/services/Folders.h"
#include "project/CXmlDocument.h"
#include "project/ProjectFormat.h"
#include "res/StringIds.h"
#include "res/Strings.h"

std::wstring g_strExePath;
std::wstring g_strExeBaseName;
std::wstring g_strEmbeddedProjectPath;
std::wstring g_strConfigProjectGUID;

bool g_bBusy = false;
std::atomic<bool> g_bWatchdogArmed{true};
std::atomic<bool> g_bStopThreads{false};
win::HWND g_hMainWnd;

namespace {

namespace Attr = ProjectXml::CompileParamsAttr;

constexpr wchar_t kWindowsExeSuffix[] = L".exe";

// Only ASCII letters change: the text names files, and other letters have no one lower case
// that every locale agrees on.
std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// The attribute's text when it is present and not empty.
std::optional<std::wstring> ReadText(const CXmlDocument& document, const XmlNode& element,
                                     std::wstring_view name)
{
    auto text = document.GetAttribute(element, name);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

// Leaves value untouched when the attribute is missing or empty, so the caller's default survives.
void ReadBool(const CXmlDocument& document, const XmlNode& element, std::wstring_view name, bool& value)
{
    if (const auto text = ReadText(document, element, name))
        value = ProjectXml::ParseBool(*text);
}

void ReadInt(const CXmlDocument& document, const XmlNode& element, std::wstring_view name, int& value)
{
    if (const auto text = ReadText(document, element, name))
        value = ProjectXml::ParseInt32(*text);
}

void ReadOne(const CXmlDocument& document, const XmlNode& element, CompileParams& params)
{
    ReadBool(document, element, Attr::AsDialog, params.asDialog);
    ReadBool(document, element, Attr::AsFullWindowMax, params.asFullWindowMax);
    ReadInt(document, element, Attr::CX, params.cx);
    ReadInt(document, element, Attr::CY, params.cy);
    ReadBool(document, element, Attr::SaveConfigOnClose, params.saveConfigOnClose);
    ReadBool(document, element, Attr::AllowMoreProjects, params.allowMoreProjects);
    if (const auto guid = ReadText(document, element, Attr::ProjectGUID))
        params.projectGuid = *guid;
}

void ReadEmbeddedCompileParams()
{
    CXmlDocument document;
    // An empty path and a failed load end in the same message. The compile settings then stay as
    // they were, although g_bCompiledProject is already true.
    if (g_strEmbeddedProjectPath.empty() || !document.Load(g_strEmbeddedProjectPath)) {
        ShowProgramMessage(LoadResString(IDS_PROJECT_OPEN_ERROR));
        return;
    }
    // Starts from the struct's defaults, not from the current globals, so absent attributes do not
    // carry over older settings.
    CompileParams params;
    ReadCompileParams(document, params);
    ApplyCompileParams(params);
}

} // namespace

void ReadCompileParams(const CXmlDocument& document, CompileParams& params)
{
    const XmlNode root = document.RootElement();
    // Only direct children of the root are looked at. Several matching elements add up, the later
    // one winning for each attribute: CX 800 and CY 600 followed by an element with only CX 1024
    // give 1024 by 600.
    for (XmlNode child = document.FirstChild(root); child; child = document.NextSibling(child)) {
        if (document.NodeName(child) == ProjectXml::Element::CompileParams)
            ReadOne(document, child, params);
    }
}

// Overwrites all seven settings, so a field the caller left alone resets its global to the
// default.
void ApplyCompileParams(const CompileParams& params)
{
    g_bAsDialog = params.asDialog;
    g_bAsFullWindowMax = params.asFullWindowMax;
    g_nWindowCX = params.cx;
    g_nWindowCY = params.cy;
    g_bSaveConfigOnClose = params.saveConfigOnClose;
    g_bAllowMoreProjects = params.allowMoreProjects;
    g_strProjectGUID = params.projectGuid;
}

bool IsCompiledProject(const std::optional<exe::TrailerInfo>& trailer)
{
    // The right id is not enough: a size equal to kPlaceholderSize still means no project, and one
    // byte more means there is one.
    return trailer && trailer->id == exe::kEmbeddedProjectId && trailer->size > exe::kPlaceholderSize;
}

std::wstring ExecutableFileName(const std::filesystem::path& executable)
{
    return services::PathToWide(executable.filename());
}

std::wstring ExecutableBaseName(const std::filesystem::path& executable)
{
    // Lowered before the suffix test, so "Plant.EXE" also loses its suffix and becomes "plant".
    std::wstring name = LowerAscii(ExecutableFileName(executable));
    const std::wstring_view suffix = kWindowsExeSuffix;
    // The name must be longer than the suffix, so a file called just ".exe" keeps its name instead
    // of becoming empty.
    if (name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    return name;
}

std::filesystem::path OwnExecutable()
{
    std::error_code error;
    // The error code overload does not throw when the link cannot be read; the path is then empty.
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

void ReadStartupSettings(const std::filesystem::path& executable)
{
    // An executable without a project leaves here before any setting is touched.
    if (!IsCompiledProject(exe::FindTrailer(executable)))
        return;
    g_bCompiledProject = true;
    // On a case-sensitive file system the lowered path may not name the file, so the extraction
    // below is given the original one.
    g_strExePath = LowerAscii(services::PathToWide(executable));
    g_strExeBaseName = ExecutableBaseName(executable);
    // Needs the base name set just above: "plant" gives "plant.tmp". The path returned here is
    // what ReadEmbeddedCompileParams loads.
    g_strEmbeddedProjectPath = ExtractEmbeddedProject(executable, g_strExeBaseName + L".tmp");
    ReadEmbeddedCompileParams();
}

void ResetStartupSettings()
{
    g_bCompiledProject = false;
    ApplyCompileParams(CompileParams{});
    g_strExePath.clear();
    g_strExeBaseName.clear();
    // Only the path is forgotten, the file itself is not removed; code that still needs the path
    // has to take it before the reset.
    g_strEmbeddedProjectPath.clear();
}
