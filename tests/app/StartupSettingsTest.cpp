/*
 * Checks how an executable decides at start between editor and compiled-project mode and what it
 * reads from an embedded project. The fixture builds small fake executables with a resource
 * attached, ReadStartupSettings sets the global settings from them, and a DialogScript records the
 * messages shown. Further tests feed CompileParams attributes straight to the reader or call the
 * naming, help topic and single-instance rules directly. The settings and Common() are global, so
 * tests reset them around their use.
 */
#include "app/App.h"
#include "app/EmbeddedProject.h"
#include "app/SingleInstance.h"
#include "app/StartupSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "app/TestFolders.h"
#include "platform/exe/ResourceTrailer.h"
#include "platform/win/DialogHook.h"
#include "model/CCommon.h"
#include "project/CXmlDocument.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

namespace fs = std::filesystem;

// Read in binary so the comparison with the embedded bytes is exact. A missing file gives an empty
// string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An executable image of its own with an embedded resource, named as a built executable is.
class BuiltExecutable : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings are globals that would otherwise carry over from an earlier test, so they
        // are reset both before and after.
        ResetStartupSettings();
        // The literal is split because E is a hexadecimal digit and would be taken into the \x7f
        // escape. The temporary stream closes at the end of the statement, so the image is
        // complete on disk before Build reads it.
        std::ofstream(Image(), std::ios::binary) << "\x7f" "ELF image";
    }
    void TearDown() override { ResetStartupSettings(); }

    fs::path Image() const { return m_folders.Path() / "image"; }
    // Writes a copy of the image with the resource attached under the given name. The name
    // matters, since the base name and the extracted file's name come from it.
    fs::path Build(const std::string& resource, const std::string& name = "Plant.Demo")
    {
        const fs::path exe = m_folders.Path() / name;
        EXPECT_TRUE(exe::WriteWithResource(Image(), exe, exe::kEmbeddedProjectId,
                                           std::vector<std::uint8_t>(resource.begin(), resource.end())));
        return exe;
    }

    ProgramFolders m_folders;
};

struct ModeCase {
    const char* name;
    std::optional<std::size_t> resourceBytes;   // none: no trailer
    bool compiled;
};

class ModeDecision : public BuiltExecutable, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeDecision, FollowsTheEmbeddedResourceSize)
{
    const ModeCase& c = GetParam();
    win::DialogScript script;
    // A case without a size runs on the bare image, which is not the same as a resource of zero
    // bytes.
    const fs::path exe = c.resourceBytes ? Build(std::string(*c.resourceBytes, 'x')) : Image();
    ReadStartupSettings(exe);
    EXPECT_EQ(g_bCompiledProject, c.compiled);
    // Sixteen bytes of no project still mean compiled-project mode, with the loading error shown.
    EXPECT_EQ(script.Asked().size(), c.compiled ? 1u : 0u);
    if (c.compiled) {
        // The x characters are no project, so the load fails with exactly this message and the
        // window width stays at its default.
        EXPECT_EQ(script.Asked()[0].text, LoadResString(IDS_PROJECT_OPEN_ERROR));
        EXPECT_EQ(g_nWindowCX, kDefaultWindowCX);
    }
}

// The rows sit on both sides of the limit: 15 bytes still start the editor, 16 already mean a
// compiled project.
const ModeCase kModeCases[] = {
    {"NoTrailer", std::nullopt, false},
    {"Placeholder15Bytes", 15, false},
    {"Sixteen", 16, true},
};

std::string ModeCaseName(const testing::TestParamInfo<ModeCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Executables, ModeDecision, testing::ValuesIn(kModeCases), ModeCaseName);

// Looks at the real program file rather than a built one: it does have a trailer with the
// project's id, but of placeholder size, which must not count as a compiled project.
TEST(OwnExecutable, CarriesThePlaceholderAndStartsAsTheEditor)
{
    const auto trailer = exe::FindTrailer(QUORVEL_EXE);
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->id, exe::kEmbeddedProjectId);
    EXPECT_EQ(trailer->size, exe::kPlaceholderSize);
    EXPECT_FALSE(IsCompiledProject(trailer));
}

// Two CompileParams elements show how values combine: the second replaces the GUID {A} with {B}
// and adds SaveConfigOnClose, while AsDialog and the width of 640 from the first remain.
const char kProject[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Project ProjectXMLVersion=\"1.0.0.0\">"
    "<CompileParams AsDialog=\"True\" CX=\"640\" CY=\"\" AllowMoreProjects=\"true\" ProjectGUID=\"{A}\"/>"
    "<Page name=\"p\"/>"
    "<CompileParams SaveConfigOnClose=\"True\" ProjectGUID=\"{B}\"/>"
    "</Project>";

TEST_F(BuiltExecutable, ExtractsTheProjectPrivatelyAndReadsItsCompileParams)
{
    win::DialogScript script;
    ReadStartupSettings(Build(kProject));

    EXPECT_TRUE(script.Asked().empty());
    EXPECT_TRUE(g_bCompiledProject);
    EXPECT_EQ(g_strExeBaseName, L"plant.demo");
    // The test folder itself is the runtime folder, so the extract lands in its quorvel subfolder.
    // The name is the lower-cased base name plus .tmp, with .demo kept.
    const fs::path extracted = m_folders.Path() / "quorvel" / "plant.demo.tmp";
    EXPECT_EQ(fs::path(g_strEmbeddedProjectPath), extracted);
    EXPECT_EQ(ReadFile(extracted), kProject);
    struct stat info {};
    ASSERT_EQ(::stat(extracted.c_str(), &info), 0);
    // The mask leaves only the permission bits: the file may be read and written by its owner
    // alone, and its folder entered by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(extracted.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_TRUE(g_bAsDialog);
    EXPECT_EQ(g_nWindowCX, 640);
    EXPECT_EQ(g_nWindowCY, kDefaultWindowCY) << "an empty CY leaves the default";
    EXPECT_FALSE(g_bAllowMoreProjects) << "only \"True\" is true";
    EXPECT_TRUE(g_bSaveConfigOnClose);
    EXPECT_EQ(g_strProjectGUID, L"{B}") << "a later CompileParams overrides";
}

// An extract left by an earlier run has mode 0400, which an ordinary user cannot open for writing,
// yet the new project must end up under the same name.
TEST_F(BuiltExecutable, ReplacesAReadOnlyOldExtract)
{
    const fs::path folder = m_folders.Path() / "quorvel";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    const fs::path old = folder / "plant.demo.tmp";
    std::ofstream(old) << "old";
    ::chmod(old.c_str(), 0400);

    win::DialogScript script;
    ReadStartupSettings(Build(kProject));
    EXPECT_TRUE(script.Asked().empty());
    EXPECT_EQ(ReadFile(old), kProject);
}

// A private folder that already exists with mode 0777 must not be used: the start stays in
// compiled-project mode, but no path is set, no file is written and an error is shown.
TEST_F(BuiltExecutable, RefusesAPrivateFolderOthersCanReach)
{
    const fs::path folder = m_folders.Path() / "quorvel";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);

    win::DialogScript script;
    ReadStartupSettings(Build(kProject));
    EXPECT_TRUE(g_bCompiledProject);
    EXPECT_TRUE(g_strEmbeddedProjectPath.empty());
    // At least one message is required because the next line takes the first; later ones are
    // allowed.
    ASSERT_GE(script.Asked().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the detail after the colon open.
    EXPECT_EQ(script.Asked()[0].text.rfind(LoadResString(IDS_FILE_CREATE_ERROR) + L": ", 0), 0u);
    EXPECT_FALSE(fs::exists(folder / "plant.demo.tmp"));
}

struct CompileParamsCase {
    const char* name;
    const char* attributes;
    CompileParams expected;
};

// Starts from the default parameters and applies one change, so a row lists only the fields that
// differ. Lambdas without captures convert to the plain function pointer.
CompileParams With(void (*change)(CompileParams&))
{
    CompileParams params;
    change(params);
    return params;
}

// Empty and unreadable numbers differ: CX="" keeps the default, whereas CY="none" has no leading
// digits and gives 0. CX="12px" gives 12.
const CompileParamsCase kCompileParamsCases[] = {
    {"NoAttributes", "", CompileParams{}},
    {"LowerCaseTrueIsFalse", "AsDialog=\"true\" AsFullWindowMax=\"True\"",
     With([](CompileParams& p) { p.asFullWindowMax = true; })},
    {"EmptyNumbersKeepDefaults", "CX=\"\" CY=\"\"", CompileParams{}},
    {"LeadingDigitsCount", "CX=\"12px\" CY=\"none\"", With([](CompileParams& p) { p.cx = 12; p.cy = 0; })},
    {"AllSet",
     "AsDialog=\"True\" SaveConfigOnClose=\"True\" AllowMoreProjects=\"True\" ProjectGUID=\"{G}\"",
     With([](CompileParams& p) {
         p.asDialog = p.saveConfigOnClose = p.allowMoreProjects = true;
         p.projectGuid = L"{G}";
     })},
};

class CompileParamsReading : public testing::TestWithParam<CompileParamsCase> {};

TEST_P(CompileParamsReading, TakesOnlyPresentNonEmptyAttributes)
{
    const TestFolder folder;
    const fs::path file = folder.Path() / "p.kpx";
    // The temporary stream is closed at the end of this statement, so the document is complete
    // before it is loaded.
    std::ofstream(file) << "<Project><CompileParams " << GetParam().attributes << "/></Project>";
    CXmlDocument document;
    ASSERT_TRUE(document.Load(file.wstring()));

    CompileParams params;
    ReadCompileParams(document, params);
    const CompileParams& e = GetParam().expected;
    EXPECT_EQ(params.asDialog, e.asDialog);
    EXPECT_EQ(params.asFullWindowMax, e.asFullWindowMax);
    EXPECT_EQ(params.cx, e.cx);
    EXPECT_EQ(params.cy, e.cy);
    EXPECT_EQ(params.saveConfigOnClose, e.saveConfigOnClose);
    EXPECT_EQ(params.allowMoreProjects, e.allowMoreProjects);
    EXPECT_EQ(params.projectGuid, e.projectGuid);
}

std::string CompileParamsCaseName(const testing::TestParamInfo<CompileParamsCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Attributes, CompileParamsReading, testing::ValuesIn(kCompileParamsCases),
                         CompileParamsCaseName);

// An .exe ending is dropped from the base name in lower case, but another ending belongs to it:
// My.Plant becomes my.plant.
TEST(ExecutableNames, KeepTheFileNamesCaseAndLowerTheBaseName)
{
    EXPECT_EQ(ExecutableFileName("/opt/Plant.EXE"), L"Plant.EXE");
    EXPECT_EQ(ExecutableBaseName("/opt/Plant.exe"), L"plant");
    EXPECT_EQ(ExecutableBaseName("/opt/My.Plant"), L"my.plant");
}

TEST(HelpTopic, IsTheFirstSelectedComponentsProgIdOrTheAboutPage)
{
    ResetCommon();
    EXPECT_EQ(HelpTopicForSelection(), L"1_About");
    Common().m_Components.resize(3);
    Common().m_Components[1].m_strProgID = L"KYN.Filter.1";
    Common().m_Components[2].m_strProgID = L"KYN.Script.1";
    // The order of selection counts, not the order of the components: index 2 comes first, so the
    // topic is KYN.Script.1 with its dots turned into underscores.
    Common().m_SelectedComponents = {2, 1};
    EXPECT_EQ(HelpTopicForSelection(), L"KYN_Script_1");
    ResetCommon();
}

// The lock is needed when more projects are not allowed and the name is not the program's own;
// either condition alone lifts it.
TEST(SingleInstanceRule, AppliesToEveryBuiltExecutableButTheProgramsOwnUnlessAllowed)
{
    EXPECT_TRUE(NeedsSingleInstanceLock(L"Plant", false));
    EXPECT_FALSE(NeedsSingleInstanceLock(L"Plant", true));
    EXPECT_FALSE(NeedsSingleInstanceLock(kProgramExecutableName, false));
    EXPECT_TRUE(NeedsSingleInstanceLock(L"Quorvel", false)) << "the name is compared in its own case";
}

} // namespace
