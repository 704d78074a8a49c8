// The project reader: whole files, damaged files, versions, links and the compile parameters.
#include "ProjectFixture.h"
#include "model/ControlWindow.h"
#include "project/ProjectFormat.h"
#include "project/ProjectReader.h"
#include "project/StartupSettings.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace project_test {
namespace {

using ProjectXml::kCoordinateLimit;

// A fresh GUID on each call, so elements belong together only where a test passes the same text
// twice.
std::string Guid() { return Utf8(com::Guid::Create().ToString()); }

// One component element of 62 by 52 at a fixed place. A non-empty operateText replaces the True or
// False that the flag would give, which lets a test write a value the reader does not accept.
std::string Instance(const std::string& guid, bool operate, const std::string& operateText = "") {
    return "<Component GUID=\"" + guid + "\" ProgID=\"" + Utf8(kFakeProgId) + "\" CLSID=\"" + ClassText(kFakeProgId) +
           "\" IsOperatorView=\"" + (operateText.empty() ? (operate ? "True" : "False") : operateText) +
           "\" Caption=\"c\" Width=\"62\" height=\"52\" Left=\"0\" Top=\"100\"/>";
}

// The design element stands first, the reverse of the order in which the reader creates the
// records, so a twin must be found whatever the file order.
std::string Pair(const std::string& guid) { return Instance(guid, false) + Instance(guid, true); }

// The extra text goes inside the tag behind the contact numbers. Left empty, the link has neither
// colour nor isVertical, and the reader must use its defaults.
std::string LinkElement(const std::string& first, int firstContact, const std::string& second, int secondContact,
                        const std::string& extra = "") {
    return "<ConnectionLink firstCont_hostGUID=\"" + first + "\" firstContNum=\"" + std::to_string(firstContact) +
           "\" secondCont_hostGUID=\"" + second + "\" secondContNum=\"" + std::to_string(secondContact) + "\" " + extra +
           "/>";
}

// The default root carries the current version. Tests pass other attributes to try older, newer or
// odd headers.
std::string Project(const std::string& body, const std::string& rootAttributes = "ProjectXMLVersion=\"1.2\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project " + rootAttributes + ">" + body + "</Project>\n";
}

std::string PageOf(const std::string& components, const std::string& attributes = "name=\"P\"") {
    return "<Page " + attributes + ">" + components + "</Page>";
}

class ProjectReaderTest : public ProjectTest {
protected:
    // The name stays the same for all texts of a test, so a later one replaces the earlier file,
    // and the damaged-file test can expect this path in its message.
    void ReadText(const std::string& text) { Read(Write("project.kpx", text)); }
    // The open project, kept to see that a refused file leaves it alone.
    void OpenSomething() {
        // Gives one page with two records, the numbers that ExpectOpenProjectUnchanged counts. The
        // host must have no pages yet, since Page(0) is taken to be the new one.
        host.NewPage();
        AddBoth(host.Page(0));
    }
    // Besides the table sizes this checks that no progress was shown and no final step ran, which
    // means the file was turned down before the load began.
    void ExpectOpenProjectUnchanged() {
        EXPECT_EQ(model().m_Pages.size(), 1u);
        EXPECT_EQ(model().m_Components.size(), 2u);
        EXPECT_FALSE(host.busy);
        EXPECT_EQ(model().m_bLoadingProject, 0);
        EXPECT_TRUE(host.pageTabs);
        EXPECT_TRUE(host.progress.empty());
        EXPECT_TRUE(host.steps.empty());
    }
};

TEST_F(ProjectReaderTest, DamagedFilesAreLoggedAndChangeNothing) {
    // Half of this text breaks off in the middle of the markup, which makes the truncated case
    // from a file that is otherwise good.
    const std::string good = Project(PageOf(Pair(Guid())));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "Project, but not as XML"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong root", "<CopyObjects>" + PageOf(Pair(Guid())) + "</CopyObjects>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's SetUp runs once for the whole test, so each case has to restore the model,
        // the frame pointer and the fake host itself. Pages or log lines left from the case before
        // would spoil the counts.
        ResetCommon();
        model().m_pFrame = &host;
        host.pages.clear();
        host.log.clear();
        OpenSomething();
        // Cleared after the open project is built, so that only messages from the read are
        // counted.
        host.messageBoxes.clear();
        ReadText(c.text);
        EXPECT_EQ(host.log, (std::vector<std::wstring>{LoadResString(IDS_PROJECT_OPEN_ERROR)}));
        // The user is told which file and why, not only the log.
        const std::wstring named = LoadResString(IDS_PROJECT_OPEN_ERROR) + L": " + folder.File("project.kpx") + L"\n";
        ASSERT_EQ(host.messageBoxes.size(), 1u);
        EXPECT_TRUE(host.messageBoxes[0].starts_with(named)) << host.messageBoxes[0];
        // Some reason must follow the file name. Its wording is left open, and only the length is
        // compared.
        EXPECT_GT(host.messageBoxes[0].size(), named.size());
        ExpectOpenProjectUnchanged();
    }
}

TEST_F(ProjectReaderTest, AProjectFollowedByACommentIsRead) {
    // The root is not the last node of this document, so the reader has to look for it and cannot
    // take whatever stands at the end.
    ReadText(Project(PageOf(Pair(Guid()))) + "<!-- saved by hand -->\n<?end?>\n");
    EXPECT_EQ(model().m_Pages.size(), 1u);
    EXPECT_EQ(model().m_Components.size(), 2u);
}

// Components of a class that cannot be created are named once, with their number, and counted
// so that a save can ask before the file loses them.
TEST_F(ProjectReaderTest, ComponentsOfUnknownClassesAreReportedInOneMessage) {
    const std::string clsid = Utf8(com::Guid::Create().ToString());
    // Each element gets its own GUID but all share one class id that nothing registers. The
    // message can therefore tell them apart by ProgID alone.
    auto unknown = [&](const char* progId, bool operate) {
        return "<Component GUID=\"" + Guid() + "\" ProgID=\"" + progId + "\" CLSID=\"" + clsid +
               "\" IsOperatorView=\"" + (operate ? "True" : "False") + "\"/>";
    };
    // Built here and not through Read, because the number of skipped components is asked of the
    // same reader afterwards.
    CProjectReader reader(host);
    reader.ReadProject(Write("project.kpx", Project(PageOf(Pair(Guid()) + unknown("KYN.Gone.1", true) +
                                                           unknown("KYN.Gone.1", false) + unknown("KYN.Lost.1", true))))
                           .wstring());
    EXPECT_EQ(model().m_Components.size(), 2u);
    // Two elements of KYN.Gone.1 and one of KYN.Lost.1 make three, while the message names each
    // class once. The good pair still loads.
    EXPECT_EQ(reader.SkippedComponents(), 3);
    EXPECT_EQ(host.messageBoxes,
              (std::vector<std::wstring>{LoadResString(IDS_UNKNOWN_CLASSES) + L": KYN.Gone.1, KYN.Lost.1 (3)"}));
}

// Values that reach geometry stay within bounds: no mirrored boxes, no overflowing edges.
TEST_F(ProjectReaderTest, SizesAndPositionsFromTheFileAreBounded) {
    // Negative sizes fall back to 62 by 52, so the first box is {5, 7, 67, 59}. In the second,
    // width and left are cut to the limit, which puts the right edge at twice the limit, and the
    // small height of 3 is kept.
    const struct {
        const char* attributes;
        win::RECT box;
    } cases[] = {
        {"Width=\"-40\" height=\"-10\" Left=\"5\" Top=\"7\"", {5, 7, 5 + 62, 7 + 52}},
        {"Width=\"2147483647\" height=\"3\" Left=\"2147483647\" Top=\"-2147483648\"",
         {kCoordinateLimit, -kCoordinateLimit, 2 * kCoordinateLimit, -kCoordinateLimit + 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ResetCommon();
        model().m_pFrame = &host;
        host.pages.clear();
        ReadText(Project(PageOf("<Component GUID=\"" + Guid() + "\" ProgID=\"" + Utf8(kFakeProgId) + "\" CLSID=\"" +
                                    ClassText(kFakeProgId) + "\" IsOperatorView=\"True\" " + c.attributes + "/>",
                                "name=\"P\" Left=\"2147483647\" Right=\"-5\" Top=\"0\" Bottom=\"2147483647\"")));
        ASSERT_EQ(model().m_Components.size(), 1u);
        EXPECT_EQ(model().m_Components[0].m_rcBox, c.box);
        // Left is cut to the limit, and Right="-5", which would lie before it, is raised to the
        // same value. The page gets zero width and not a negative one.
        EXPECT_EQ(model().m_Pages[0].m_rcBounds, (win::RECT{kCoordinateLimit, 0, kCoordinateLimit, kCoordinateLimit}));
    }
}

TEST_F(ProjectReaderTest, ANewerVersionIsRefusedWithItsNumber) {
    OpenSomething();
    // 1.3 is the next version after the readable ones. The refusal has to come before pages are
    // made, as the open project must stay whole.
    ReadText(Project(PageOf(Pair(Guid())), "ProjectXMLVersion=\"1.3\""));
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0], LoadResString(IDS_PROJECT_NEWER) + L" (1.3)\n " + LoadResString(IDS_THAN) +
                                        L" QUORVEL (1.2).");
    ExpectOpenProjectUnchanged();
}

TEST_F(ProjectReaderTest, ReadsPagesIntoTheOpenProjectAndEndsWithTheFinalSteps) {
    OpenSomething();
    const std::string a = Guid();
    // The header is odd on purpose: 1.10 passes the version test, and the impossible counts must
    // not keep the pages and components from being read.
    ReadText(Project(PageOf(Pair(a) + Instance(Guid(), true, "false"),
                            "name=\"Вторая\" StartVisibility=\"True\" BackColor=\"-1\" ForeColor=\"255\" "
                            "CoordinateGrid=\"False\" Top=\"1\" Bottom=\"600\" Left=\"2\" Right=\"800\""),
                     "ProjectXMLVersion=\"1.10\" ComponentCount=\"-5\" ConnLinkCount=\"2147483647\""));
    ASSERT_EQ(model().m_Pages.size(), 2u);
    // Pages are added behind those already open, so the new one has index 1.
    const PageRecord& page = model().m_Pages[1];
    EXPECT_EQ(page.m_strName, L"Вторая");
    EXPECT_EQ(page.m_bVisibleAtStart, 1);
    EXPECT_EQ(page.m_bGrid, 0);
    // The file holds colours as signed numbers: -1 becomes 0xFFFFFFFF.
    EXPECT_EQ(page.m_crBackColor, 0xFFFFFFFFu);
    // The ForeColor attribute of a page ends up as its grid colour.
    EXPECT_EQ(page.m_crGridColor, 255u);
    EXPECT_EQ(page.m_rcBounds, (win::RECT{2, 1, 800, 600}));
    // The look must reach the page window as well as the record.
    EXPECT_EQ(host.Page(1).appliedLook.m_crGridColor, 255u);
    // The design element comes first in the file, yet finds its operate twin; the lower-case
    // "false" is read in neither pass.
    ASSERT_EQ(model().m_Components.size(), 4u);
    // Records 0 and 1 belong to the project opened before. The operate instance takes place 2
    // although its element comes second, because operate instances are created first and the
    // design instance then looks for its twin.
    EXPECT_EQ(model().m_Components[2].m_bOperate, 1);
    EXPECT_EQ(model().m_Components[3].m_pTwinControl, model().m_Components[2].m_pControl);
    EXPECT_EQ(host.steps, (std::vector<std::wstring>{L"phases", L"loaded", L"pages"}));
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(host.lastPosition, 2);
}

// Without a page there is no view to hold the components, so they are passed over. The user gets
// one message with the page's name, not one for each component.
TEST_F(ProjectReaderTest, APageThatCannotBeMadeIsReportedAndItsComponentsSkipped) {
    host.refuseNewPage = true;
    ReadText(Project(PageOf(Pair(Guid()), "name=\"Насосная\"")));
    EXPECT_EQ(host.messageBoxes, (std::vector<std::wstring>{LoadResString(IDS_PROJECT_OPEN_ERROR) + L". " +
                                                           LoadResString(IDS_PAGE_CREATE_ERROR) + L" Насосная"}));
    EXPECT_TRUE(model().m_Components.empty());
}

TEST_F(ProjectReaderTest, LinksJoinDesignInstancesOnceAndOnlyWithValidEnds) {
    const std::string a = Guid();
    const std::string b = Guid();
    const std::string missing = Guid();
    // Two of the nine links survive: a1 to b2 and b3 to a4. The second a1 to b2 is dropped as a
    // duplicate although its isVertical differs. The others fail on contact 0, contact 101, a GUID
    // no component has, text that is no GUID, an ownGUID of "x", and a missing first GUID.
    ReadText(Project(PageOf(Pair(a) + Pair(b)) + "<Connections>" + LinkElement(a, 1, b, 2, "isVertical=\"True\"") +
                     LinkElement(a, 1, b, 2, "isVertical=\"False\"") + LinkElement(b, 3, a, 4, "linkColor=\"1\"") +
                     LinkElement(a, 0, b, 2) + LinkElement(a, 1, b, 101) + LinkElement(a, 5, missing, 1) +
                     LinkElement(a, 6, "{not-a-guid}", 1) + LinkElement(a, 7, b, 1, "ownGUID=\"x\"") +
                     "<ConnectionLink firstContNum=\"1\" secondCont_hostGUID=\"" + b + "\" secondContNum=\"1\"/>" +
                     "</Connections>"));
    ASSERT_EQ(model().m_Links.size(), 2u);
    const LinkRecord& first = model().m_Links[0];
    EXPECT_EQ(first.m_FirstGuid.ToString(), std::wstring(a.begin(), a.end()));
    EXPECT_EQ(first.m_nFirstContact, 1);
    EXPECT_EQ(first.m_nSecondContact, 2);
    // isVertical is kept in m_bManage, and 0 stands where the attribute is absent, as in the
    // second link.
    EXPECT_EQ(first.m_bManage, 1);
    EXPECT_EQ(model().m_Links[1].m_nFirstContact, 3);
    EXPECT_EQ(model().m_Links[1].m_bManage, 0);
    // Operate a and b take places 0 and 1, design a and b places 2 and 3, so 2 is design a.
    EXPECT_EQ(first.m_nFirstComponent, 2);   // the design instance
}

// Closing empties the tables; the next project's records take the same places.
TEST_F(ProjectReaderTest, ProjectsReadOneAfterTheOtherFindTheirTwins) {
    for (int project = 0; project < 2; ++project) {
        const std::string a = Guid();
        const std::string b = Guid();
        ReadText(Project(PageOf(Pair(a) + Pair(b)) + "<Connections>" + LinkElement(a, 1, b, 2) + "</Connections>"));
        ASSERT_EQ(model().m_Components.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // Asked for all four records, so the search must work from operate to design and back.
            // In the second round a position remembered from the closed project would lead to the
            // wrong GUID.
            const int twin = model().FindTwinComponent(i);
            ASSERT_GE(twin, 0) << "project " << project << ", record " << i;
            EXPECT_EQ(model().m_Components[twin].m_Guid, model().m_Components[i].m_Guid);
        }
        EXPECT_EQ(model().m_Links.size(), 1u) << project;
        model().RemoveAllComponents();
        // Links are cleared separately, since the next round again expects exactly one.
        model().m_Links.clear();
    }
}

TEST_F(ProjectReaderTest, RootLinksOfAVersionOneOneFileEndTheRead) {
    const std::string a = Guid();
    const std::string b = Guid();
    // The links stand directly under the root, with no Connections element around them, and
    // Configuration follows. For version 1.1 the read ends after the links and Configuration is
    // not reached. The same body marked 1.2 is read to the end.
    const std::string body = PageOf(Pair(a) + Pair(b)) + LinkElement(a, 1, b, 1) + LinkElement(b, 2, a, 2) +
                             "<Configuration/>";
    ReadText(Project(body, "ProjectXMLVersion=\"1.1\""));
    EXPECT_EQ(model().m_Links.size(), 2u);
    EXPECT_EQ(host.configurationsLoaded, 0);

    ResetCommon();
    model().m_pFrame = &host;
    ReadText(Project(body));
    EXPECT_EQ(model().m_Links.size(), 2u);
    EXPECT_EQ(host.configurationsLoaded, 1);
}

TEST_F(ProjectReaderTest, CompiledProjectsJoinOperateInstancesAndSkipLoadedDesignTwins) {
    g_bCompiledProject = true;
    const std::string a = Guid();
    const std::string b = Guid();
    // Component a has both instances in the file, but only its operate one is created. Together
    // with b that makes two records.
    ReadText(Project(PageOf(Pair(a) + Instance(b, true)) + "<Connections>" + LinkElement(a, 1, b, 1) + "</Connections>"));
    ASSERT_EQ(model().m_Components.size(), 2u);
    EXPECT_EQ(model().m_Components[0].m_bOperate, 1);
    ASSERT_EQ(model().m_Links.size(), 1u);
    // With no design instances loaded, the link joins the operate records 0 and 1. In the editor
    // the same link would join the design ones.
    EXPECT_EQ(model().m_Links[0].m_nFirstComponent, 0);
    EXPECT_EQ(model().m_Links[0].m_nSecondComponent, 1);
}

TEST_F(ProjectReaderTest, EachEditorReadAppliesItsOwnCompileParams) {
    // An empty text stands for an edit field that exists. The read fills it with "800", while
    // cyText, holding no value, is still nullopt afterwards although the file gives a CY.
    host.options.cxText = L"";
    const std::string dialog = "<CompileParams AsDialog=\"True\" CX=\"800\" CY=\"600\" AllowMoreProjects=\"True\"/>";
    const std::string plain = "<CompileParams AsDialog=\"False\" CX=\"640\" SaveConfigOnClose=\"True\"/>";
    ReadText(Project(dialog, "ProjectXMLVersion=\"1.2\" CheckConfiguration=\"True\""));
    EXPECT_TRUE(g_bAsDialog);
    EXPECT_TRUE(host.options.asDialog);
    EXPECT_TRUE(host.options.allowMoreProjects);
    EXPECT_TRUE(host.options.checkConfiguration);
    EXPECT_EQ(g_nWindowCX, 800);
    EXPECT_EQ(host.options.cxText, L"800");
    EXPECT_EQ(host.options.cyText, std::nullopt);
    ReadText(Project(plain));
    EXPECT_FALSE(g_bAsDialog);
    EXPECT_FALSE(host.options.asDialog);
    EXPECT_EQ(g_nWindowCX, 640);
    // The second file has no CY, so the 600 of the first read remains. A missing size does not go
    // back to the default.
    EXPECT_EQ(g_nWindowCY, 600);
    EXPECT_TRUE(g_bSaveConfigOnClose);

    // A compiled project keeps the dialog shape of its embedded project.
    g_bCompiledProject = true;
    // Going in, the values are False and 640 from the last editor read. The first compiled read
    // sets True and 800, and the second, which asks for False and 640 again, does not replace
    // them.
    ReadText(Project(dialog));
    ReadText(Project(plain));
    EXPECT_TRUE(g_bAsDialog);
    EXPECT_EQ(g_nWindowCX, 800);
}

}  // namespace
}  // namespace project_test
