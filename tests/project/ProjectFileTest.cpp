// The hand-written fixture project: it loads, it has the structure the format prescribes, and it
// survives being saved and read again.
#include "project/CXmlDocument.h"
#include "project/ProjectFormat.h"

#include "project/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace ProjectXml;

namespace {

// The macro must expand to a string literal; joined to the empty wide literal in front, the whole
// path becomes wide.
const std::wstring kFixture = L"" QUORVEL_TEST_DATA "/two_pages.kpx";

// Keeps document order, which the callers rely on when they pick children by index. A parent
// without children gives an empty vector.
std::vector<XmlNode> Children(const CXmlDocument& doc, const XmlNode& parent)
{
    std::vector<XmlNode> children;
    for (XmlNode child = doc.FirstChild(parent); child; child = doc.NextSibling(child))
        children.push_back(child);
    return children;
}

std::vector<std::wstring> Names(const CXmlDocument& doc, const std::vector<XmlNode>& nodes)
{
    std::vector<std::wstring> names;
    for (const XmlNode& node : nodes)
        names.push_back(doc.NodeName(node));
    return names;
}

// A missing attribute records a failure and yields empty text, so the check goes on. Calls that
// drop the result are there just to require that the attribute exists; its value may be empty.
std::wstring Attr(const CXmlDocument& doc, const XmlNode& element, std::wstring_view name)
{
    const auto value = doc.GetAttribute(element, name);
    EXPECT_TRUE(value) << "missing attribute " << std::wstring(name) << " on " << doc.NodeName(element);
    return value.value_or(L"");
}

// Accepts nothing but the two spellings FormatBool writes, so another way of writing a truth value
// fails.
void ExpectBool(const CXmlDocument& doc, const XmlNode& element, std::wstring_view name)
{
    const std::wstring text = Attr(doc, element, name);
    EXPECT_TRUE(text == FormatBool(true) || text == FormatBool(false)) << std::wstring(name) << "=" << text;
}

// The text must already be in canonical form: a GUID that CanonicalGuidText would rewrite fails
// here.
void ExpectGuid(const std::wstring& text)
{
    EXPECT_EQ(CanonicalGuidText(text), text) << text;
}

// Checks the structure of a project file against the format; returns the instance GUIDs.
class ProjectChecker {
public:
    // Keeps a reference, so the document must outlive the checker. The GUID set and counters are
    // not reset, so use a new checker for each Check; a second run would report every GUID as a
    // duplicate.
    explicit ProjectChecker(const CXmlDocument& doc) : m_doc(doc) {}

    // Pages have to be checked before connections and configuration, because both look up GUIDs
    // that the pages collect. A failed ASSERT in a helper leaves that helper alone, and Check
    // carries on with the next one.
    void Check()
    {
        // Taking the last top-level node steps over anything that stands before the root, such as
        // an XML declaration.
        const XmlNode root = m_doc.LastChild();
        ASSERT_EQ(m_doc.NodeName(root), Element::Project);
        const std::wstring version = Attr(m_doc, root, ProjectAttr::ProjectXMLVersion);
        EXPECT_EQ(version, kProjectXMLVersion);
        EXPECT_TRUE(IsReadableVersion(version));
        ExpectBool(m_doc, root, ProjectAttr::CheckConfiguration);

        const auto children = Children(m_doc, root);
        // Has to be an ASSERT: the fixed indexes 0 to 4 below are valid only when this list
        // matches.
        ASSERT_EQ(Names(m_doc, children),
                  (std::vector<std::wstring>{L"CompileParams", L"Page", L"Page", L"Connections", L"Configuration"}));
        CheckCompileParams(children[0]);
        CheckPage(children[1], L"Генератор");
        CheckPage(children[2], L"Фильтр");
        CheckConnections(children[3]);
        CheckConfiguration(children[4]);

        // The totals are compared after the walk, when the counters are complete. The component
        // count includes both twins, so the four GUIDs expected below go with a count of 8.
        EXPECT_EQ(ParseUInt32(Attr(m_doc, root, ProjectAttr::ComponentCount)), m_componentCount);
        EXPECT_EQ(ParseUInt32(Attr(m_doc, root, ProjectAttr::ConnLinkCount)), m_linkCount);
        EXPECT_EQ(m_guids.size(), 4u);
        EXPECT_EQ(m_linkCount, 2u);
    }

private:
    void CheckCompileParams(const XmlNode& params)
    {
        for (auto name : {CompileParamsAttr::AsDialog, CompileParamsAttr::AsFullWindowMax,
                          CompileParamsAttr::SaveConfigOnClose, CompileParamsAttr::AllowMoreProjects})
            ExpectBool(m_doc, params, name);
        EXPECT_EQ(Attr(m_doc, params, CompileParamsAttr::CX), L"498");
        EXPECT_EQ(Attr(m_doc, params, CompileParamsAttr::CY), L"500");
        ExpectGuid(Attr(m_doc, params, CompileParamsAttr::ProjectGUID));
    }

    void CheckPage(const XmlNode& page, const std::wstring& name)
    {
        EXPECT_EQ(m_doc.GetAttribute(page, PageAttr::Name), name);
        // Together with the line above, this demands that the format's page name attribute is
        // spelled differently from plain "Name".
        EXPECT_FALSE(m_doc.GetAttribute(page, L"Name"));
        ExpectBool(m_doc, page, PageAttr::StartVisibility);
        ExpectBool(m_doc, page, PageAttr::CoordinateGrid);
        for (auto attr : {PageAttr::BackColor, PageAttr::ForeColor, PageAttr::Top, PageAttr::Bottom,
                          PageAttr::Left, PageAttr::Right})
            Attr(m_doc, page, attr);

        const auto components = Children(m_doc, page);
        // The loop reads components[i + 1], so an odd count must stop here before it runs past the
        // end.
        ASSERT_EQ(components.size() % 2, 0u);
        for (std::size_t i = 0; i < components.size(); i += 2)
            CheckTwins(components[i], components[i + 1]);
        m_componentCount += static_cast<std::uint32_t>(components.size());
    }

    // Each instance is followed at once by its twin in the other view, with the same GUID.
    void CheckTwins(const XmlNode& first, const XmlNode& second)
    {
        // Twins are also checked one by one, so a fault in either is reported for that element.
        for (const XmlNode& component : {first, second})
            CheckComponent(component);
        const std::wstring guid = Attr(m_doc, first, ComponentAttr::GUID);
        EXPECT_EQ(Attr(m_doc, second, ComponentAttr::GUID), guid);
        EXPECT_EQ(Attr(m_doc, second, ComponentAttr::ProgID), Attr(m_doc, first, ComponentAttr::ProgID));
        // One twin must be the operator view and the other not; which of them comes first is left
        // open.
        EXPECT_NE(Attr(m_doc, first, ComponentAttr::IsOperatorView), Attr(m_doc, second, ComponentAttr::IsOperatorView));
        // The set spans both pages, so a GUID reused on the other page is caught too. It is
        // inserted once per pair, not once per twin.
        EXPECT_TRUE(m_guids.insert(guid).second) << "GUID used by more than one pair: " << guid;
    }

    void CheckComponent(const XmlNode& component)
    {
        ASSERT_EQ(m_doc.NodeName(component), Element::Component);
        ExpectGuid(Attr(m_doc, component, ComponentAttr::GUID));
        const std::wstring progId = Attr(m_doc, component, ComponentAttr::ProgID);
        EXPECT_TRUE(progId == L"KYN.GeneratorSinus.1" || progId == L"KYN.Filter.1") << progId;
        ExpectGuid(Attr(m_doc, component, ComponentAttr::CLSID));
        for (auto name : {ComponentAttr::IsOperatorView, ComponentAttr::IsVisibleLable, ComponentAttr::IsDebug,
                          ComponentAttr::IsVisibleAtRunTime})
            ExpectBool(m_doc, component, name);
        const bool operate = ParseBool(Attr(m_doc, component, ComponentAttr::IsOperatorView));
        // The label flag is the opposite of the view flag: a component in the operator view must
        // have it false, its design twin true.
        EXPECT_EQ(Attr(m_doc, component, ComponentAttr::IsVisibleLable), FormatBool(!operate));
        EXPECT_FALSE(Attr(m_doc, component, ComponentAttr::Caption).empty());
        // Must be present but may be empty, unlike the caption above.
        Attr(m_doc, component, ComponentAttr::HelpString);
        EXPECT_GT(ParseInt32(Attr(m_doc, component, ComponentAttr::Width)), 0);
        EXPECT_GT(ParseInt32(Attr(m_doc, component, ComponentAttr::Height)), 0);
        // The height was just read through ComponentAttr::Height, so this pins down that the
        // format's spelling differs from "Height".
        EXPECT_FALSE(m_doc.GetAttribute(component, L"Height"));
        for (auto name : {ComponentAttr::Left, ComponentAttr::Top, ComponentAttr::SortIndex})
            Attr(m_doc, component, name);
        EXPECT_TRUE(Children(m_doc, component).empty());
    }

    // Links name their ends by GUID, and both must belong to instances already collected from the
    // pages. An empty list passes here; the total in Check catches it.
    void CheckConnections(const XmlNode& connections)
    {
        for (const XmlNode& link : Children(m_doc, connections)) {
            ASSERT_EQ(m_doc.NodeName(link), Element::ConnectionLink);
            for (auto host : {ConnectionLinkAttr::FirstHostGUID, ConnectionLinkAttr::SecondHostGUID})
                EXPECT_TRUE(m_guids.count(Attr(m_doc, link, host))) << std::wstring(host);
            // Contacts count from 1, so 0 fails.
            for (auto contact : {ConnectionLinkAttr::FirstContNum, ConnectionLinkAttr::SecondContNum})
                EXPECT_GE(ParseInt32(Attr(m_doc, link, contact)), 1);
            Attr(m_doc, link, ConnectionLinkAttr::LinkColor);
            ExpectBool(m_doc, link, ConnectionLinkAttr::IsVertical);
            ++m_linkCount;
        }
    }

    // Configuration / Tab / Property / Component (a binding, not a placed instance).
    void CheckConfiguration(const XmlNode& configuration)
    {
        // Both tabs must be there before tabs[0] is read.
        const auto tabs = Children(m_doc, configuration);
        ASSERT_EQ(Names(m_doc, tabs), (std::vector<std::wstring>{L"Tab", L"Tab"}));
        EXPECT_EQ(Attr(m_doc, tabs[0], TabAttr::Name), L"Сигнал");
        std::size_t bindings = 0;
        for (const XmlNode& tab : tabs) {
            for (const XmlNode& property : Children(m_doc, tab)) {
                EXPECT_EQ(m_doc.NodeName(property), Element::Property);
                EXPECT_FALSE(Attr(m_doc, property, PropertyAttr::Name).empty());
                Attr(m_doc, property, PropertyAttr::Value);
                // A property may have no binding or several; only the total over both tabs is
                // fixed, at the end.
                for (const XmlNode& binding : Children(m_doc, property)) {
                    EXPECT_EQ(m_doc.NodeName(binding), Element::Component);
                    EXPECT_TRUE(m_guids.count(Attr(m_doc, binding, BindingAttr::GUID)));
                    Attr(m_doc, binding, BindingAttr::ProgID);
                    Attr(m_doc, binding, BindingAttr::Caption);
                    EXPECT_FALSE(Attr(m_doc, binding, BindingAttr::Property).empty());
                    // Bindings share the element name Component with placed instances, but must
                    // not carry a CLSID.
                    EXPECT_FALSE(m_doc.GetAttribute(binding, ComponentAttr::CLSID));
                    ++bindings;
                }
            }
        }
        EXPECT_EQ(bindings, 3u);
    }

    const CXmlDocument& m_doc;
    std::set<std::wstring> m_guids;
    std::uint32_t m_componentCount = 0;
    std::uint32_t m_linkCount = 0;
};

TEST(ProjectFileTest, FixtureHasTheStructureOfTheFormat)
{
    CXmlDocument doc;
    ASSERT_TRUE(IsReadableProjectPath(kFixture));
    ASSERT_TRUE(doc.Load(kFixture));
    ProjectChecker(doc).Check();

    // Root child 1 is the first page, after the compile parameters; its component 2 is the first
    // twin of the second pair.
    const XmlNode filter = Children(doc, Children(doc, doc.LastChild())[1])[2];
    // The ampersand, angle brackets and quotes must come back as plain characters, which shows
    // that escaped text is decoded on loading.
    EXPECT_EQ(doc.GetAttribute(filter, ComponentAttr::HelpString), L"ФНЧ & <полоса> \"1\"");
    // Root child 2 is the second page. Its colour is stored as a signed number: -16777216 is the
    // 32-bit pattern 0xFF000000.
    EXPECT_EQ(ParseInt32(Attr(doc, Children(doc, doc.LastChild())[2], PageAttr::BackColor)), -16777216);
}

TEST(ProjectFileTest, FixtureSurvivesSaveAndLoadUnchanged)
{
    TempFolder folder;
    const std::wstring first = folder.File("first.kpx");
    const std::wstring second = folder.File("second.kpx");
    CXmlDocument doc;
    ASSERT_TRUE(doc.Load(kFixture));
    ASSERT_TRUE(doc.Save(first));
    // Checked again after Save, so that saving is shown to leave the tree in memory intact.
    ProjectChecker(doc).Check();

    CXmlDocument reloaded;
    ASSERT_TRUE(reloaded.Load(first));
    ProjectChecker(reloaded).Check();
    ASSERT_TRUE(reloaded.Save(second));
    // Writing the reloaded document must give the same bytes, so nothing is lost or added by a
    // round trip.
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    // The fixture must itself be laid out exactly as Save writes it. A hand edit that changes only
    // spacing or attribute order can fail here although the structure checks pass.
    EXPECT_EQ(ReadBytes(first), ReadBytes(std::filesystem::path(kFixture)));
}

}  // namespace
