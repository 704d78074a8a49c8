// The project writer: a project built in the model, saved and read back as XML.
#include <regex>

#include "ProjectFixture.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/win/Messages.h"
#include "project/CXmlDocument.h"
#include "project/ProjectFormat.h"
#include "project/StartupSettings.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace project_test {
namespace {

using namespace ProjectXml;

// The names of an element's attributes in file order, from the first element with that tag.
std::vector<std::string> AttributeNames(const std::string& text, const std::string& tag) {
    // The space after the tag keeps "Page" from matching a longer tag that begins the same way. It
    // also means that an element without attributes is not found, which gives an empty list. The
    // element is cut at the first '>', so a value with that character would shorten the list.
    const std::size_t start = text.find("<" + tag + " ");
    if (start == std::string::npos) return {};
    const std::string element = text.substr(start, text.find('>', start) - start);
    std::vector<std::string> names;
    // A name must follow white space and be followed directly by an equals sign. Digits are not
    // part of the pattern.
    const std::regex attribute(R"(\s([A-Za-z_]+)=)");
    for (auto it = std::sregex_iterator(element.begin(), element.end(), attribute); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

class ProjectWriterTest : public ProjectTest {
protected:
    void SetUp() override {
        // The base class must run first, since it resets the model and the globals that every save
        // reads.
        ProjectTest::SetUp();
        file = folder.Path() / "plant.kpx";
    }
    // Saves and loads the file into `doc`; the root's children by tag.
    void SaveAndLoad() {
        // An ASSERT in a helper leaves only the helper. After a failed save the test itself goes
        // on, and its later checks fail too.
        ASSERT_TRUE(Save(file));
        ASSERT_TRUE(doc.Load(file.wstring()));
    }
    // Looks at direct children only and keeps their file order, which the tests on the order of
    // elements rely on.
    std::vector<XmlNode> Children(const XmlNode& parent, std::wstring_view tag) {
        std::vector<XmlNode> found;
        for (XmlNode child = doc.FirstChild(parent); child; child = doc.NextSibling(child))
            if (doc.NodeName(child) == tag) found.push_back(child);
        return found;
    }
    // The marker text tells a missing attribute from an empty one, so a test can demand that
    // something was not written.
    std::wstring Attr(const XmlNode& element, std::wstring_view name) { return doc.GetAttribute(element, name).value_or(L"<absent>"); }
    // Works because the writer puts nothing behind the root. The XML declaration may stand before
    // it.
    XmlNode Root() { return doc.LastChild(); }

    std::filesystem::path file;
    CXmlDocument doc;
};

TEST_F(ProjectWriterTest, TwinsFollowTheirPartnerAndDesignTopsAreInverted) {
    host.NewPage();
    FakePage& page = host.Page(0);
    const com::Guid a = com::Guid::Create();
    const com::Guid b = com::Guid::Create();
    // The model holds design a, operate b, operate a. The file must hold design a, operate a,
    // operate b: a component is followed by its twin, even when another record stands between
    // them.
    Add(page, false, a, kFakeProgId, {100, -120, 162, -68});
    Add(page, true, b, kFakeProgId, {5, 6, 7, 8});
    Add(page, true, a, kFakeProgId, {30, 40, 150, 120});
    SaveAndLoad();
    const std::vector<XmlNode> components = Children(Children(Root(), Element::Page).at(0), Element::Component);
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(Attr(components[0], ComponentAttr::GUID), a.ToString());
    // The design box has its top at -120 and is saved as 120. The operate top of 40 is written
    // unchanged.
    EXPECT_EQ(Attr(components[0], ComponentAttr::Top), L"120");
    EXPECT_EQ(Attr(components[0], ComponentAttr::IsOperatorView), L"False");
    EXPECT_EQ(Attr(components[0], ComponentAttr::IsVisibleLable), L"True");
    EXPECT_EQ(Attr(components[1], ComponentAttr::GUID), a.ToString());
    EXPECT_EQ(Attr(components[1], ComponentAttr::Top), L"40");
    // The size comes from the edges of the box: 150 - 30 = 120 wide and 120 - 40 = 80 high.
    EXPECT_EQ(Attr(components[1], ComponentAttr::Width), L"120");
    EXPECT_EQ(Attr(components[1], ComponentAttr::Height), L"80");
    EXPECT_EQ(Attr(components[2], ComponentAttr::GUID), b.ToString());
    EXPECT_EQ(Attr(components[2], ComponentAttr::CLSID), ClassOf(kFakeProgId).ToString());
}

TEST_F(ProjectWriterTest, RecordsOutsideEveryPageAreCountedButNotWritten) {
    host.NewPage();
    AddBoth(host.Page(0));
    FakePage orphan;   // a view whose frame is no page of the table
    Add(orphan, true, com::Guid::Create());
    SaveAndLoad();
    // The count is the size of the whole table, two on the page and one outside. It can therefore
    // be larger than the number of elements, and a reader must not rely on it.
    EXPECT_EQ(Attr(Root(), ProjectAttr::ComponentCount), L"3");
    EXPECT_EQ(Children(Children(Root(), Element::Page).at(0), Element::Component).size(), 2u);
}

TEST_F(ProjectWriterTest, CompileParamsComeFromTheRibbonInTheEditorAndFromStartUpWhenCompiled) {
    host.options.asDialog = true;
    host.options.allowMoreProjects = true;
    // The letter O among the digits shows that the editor's text is written as typed and not
    // parsed as a number.
    host.options.cxText = L"8O0";
    SaveAndLoad();
    XmlNode params = Children(Root(), Element::CompileParams).at(0);
    EXPECT_EQ(Attr(params, CompileParamsAttr::AsDialog), L"True");
    EXPECT_EQ(Attr(params, CompileParamsAttr::AsFullWindowMax), L"False");
    EXPECT_EQ(Attr(params, CompileParamsAttr::CX), L"8O0");
    EXPECT_EQ(Attr(params, CompileParamsAttr::CY), L"500");
    EXPECT_EQ(Attr(params, CompileParamsAttr::AllowMoreProjects), L"True");
    const std::wstring firstGuid = Attr(params, CompileParamsAttr::ProjectGUID);
    EXPECT_TRUE(IsGuidText(firstGuid));
    SaveAndLoad();
    // In the editor each save makes a new project GUID, so two saves of the same project differ
    // here. The element is fetched again because the document was reloaded.
    EXPECT_NE(Attr(Children(Root(), Element::CompileParams).at(0), CompileParamsAttr::ProjectGUID), firstGuid);

    g_bCompiledProject = true;
    // A compiled project has its settings in the start-up globals, so the ribbon's "8O0" from
    // above must no longer appear.
    g_nWindowCX = 1024;
    g_nWindowCY = 700;
    g_bSaveConfigOnClose = true;
    g_strProjectGUID = L"{AC6FB050-C08A-4531-B48E-8495103A4F21}";
    SaveAndLoad();
    params = Children(Root(), Element::CompileParams).at(0);
    EXPECT_EQ(Attr(params, CompileParamsAttr::CX), L"1024");
    EXPECT_EQ(Attr(params, CompileParamsAttr::CY), L"700");
    EXPECT_EQ(Attr(params, CompileParamsAttr::SaveConfigOnClose), L"True");
    // Here the GUID is the one the project was started with. A new one on each save would give the
    // running project another identity.
    EXPECT_EQ(Attr(params, CompileParamsAttr::ProjectGUID), g_strProjectGUID);
}

TEST_F(ProjectWriterTest, AnEmptyProjectHasTheFixedElementsAndTheDefaultSize) {
    SaveAndLoad();
    EXPECT_EQ(Attr(Children(Root(), Element::CompileParams).at(0), CompileParamsAttr::CX), L"498");
    // Connections and Configuration are written even when there is nothing to put in them.
    EXPECT_EQ(Children(Root(), Element::Connections).size(), 1u);
    EXPECT_EQ(Children(Root(), Element::Configuration).size(), 1u);
    EXPECT_EQ(host.configurationsSaved, 1);
    EXPECT_EQ(Attr(Root(), ProjectAttr::ProjectXMLVersion), L"1.2");
    EXPECT_EQ(Attr(Root(), ProjectAttr::ComponentCount), L"0");
    // The exact sequence matters: shown once, two changes of text and hidden at the end, so that
    // no progress display is left behind.
    EXPECT_EQ(host.progress, (std::vector<std::wstring>{L"show " + LoadResString(IDS_LOADING_COMPONENTS),
                                                       L"text " + LoadResString(IDS_LOADING_LINKS),
                                                       L"text " + LoadResString(IDS_STATUS_LINE), L"hide"}));
    EXPECT_FALSE(host.busy);
}

TEST_F(ProjectWriterTest, AttributesFollowTheOrderOfTheFormat) {
    host.NewPage();
    const auto [operate, design] = AddBoth(host.Page(0));
    // Set on the design control although the first element in the file is the operate one, which
    // shows Gain too.
    model().m_Components[design].m_pControl->SetProperty(kGain, com::Variant(1.5f));
    // Joins two contacts of the same component. This is enough for a ConnectionLink element, whose
    // attributes are checked below.
    Link(design, 1, design, 2);
    ASSERT_TRUE(Save(file));
    const std::string text = ReadBytes(file);
    using Names = std::vector<std::string>;
    EXPECT_EQ(AttributeNames(text, "Project"),
              (Names{"ProjectXMLVersion", "ComponentCount", "ConnLinkCount", "CheckConfiguration"}));
    EXPECT_EQ(AttributeNames(text, "CompileParams"), (Names{"AsDialog", "AsFullWindowMax", "CX", "CY", "SaveConfigOnClose",
                                                            "AllowMoreProjects", "ProjectGUID"}));
    EXPECT_EQ(AttributeNames(text, "Page"), (Names{"name", "StartVisibility", "BackColor", "ForeColor", "CoordinateGrid",
                                                   "Top", "Bottom", "Left", "Right"}));
    EXPECT_EQ(AttributeNames(text, "ConnectionLink"), (Names{"firstCont_hostGUID", "firstContNum", "secondCont_hostGUID",
                                                             "secondContNum", "linkColor", "isVertical"}));
    const Names component = AttributeNames(text, "Component");
    const Names common{"GUID", "ProgID", "CLSID", "IsOperatorView", "Caption", "IsVisibleLable", "IsDebug",
                       "IsVisibleAtRunTime", "m_sHelpString", "Width", "height", "Left", "Top", "SortIndex"};
    // Ends the test when attributes are missing, since the iterators below would otherwise run
    // past the end of the list.
    ASSERT_GE(component.size(), common.size());
    EXPECT_EQ(Names(component.begin(), component.begin() + common.size()), common);
    // The component's own properties follow the fourteen common attributes.
    EXPECT_EQ(Names(component.begin() + common.size(), component.end()),
              (Names{"Enabled", "BackColor", "Title", "Mode", "Count", "Gain", "Ratio", "Word", "Big", "UBig", "Index",
                     "Flags", "Value", "StartOrder"}));
}

TEST_F(ProjectWriterTest, PropertiesAreWrittenByTypeWhateverIsSelected) {
    host.NewPage();
    const int index = Add(host.Page(0), true, com::Guid::Create());
    ControlWindow& control = *model().m_Components[index].m_pControl;
    // Each row sets one property and gives the attribute text expected for it. Colours are written
    // signed, the 64-bit limits keep all their digits, and floats take the short form, 0.1 for
    // 0.1f. Rows with "<absent>" are set on the control but must not reach the file.
    const struct {
        com::DISPID dispid;
        com::Variant value;
        std::wstring name;
        std::wstring text;
    } cases[] = {
        {kEnabled, com::Variant(true), L"Enabled", L"True"},
        {kBackColor, com::Variant(std::int32_t{-16777216}), L"BackColor", L"-16777216"},
        {kTitle, com::Variant(L"ФНЧ <1> & \"2\""), L"Title", L"ФНЧ <1> & \"2\""},
        {kMode, com::Variant(std::int16_t{-5}), L"Mode", L"-5"},
        {kGain, com::Variant(0.1f), L"Gain", L"0.1"},
        {kRatio, com::Variant(1e-300), L"Ratio", L"1e-300"},
        {kWord, com::Variant(std::uint16_t{65535}), L"Word", L"65535"},
        {kBig, com::Variant(std::int64_t{-5000000000}), L"Big", L"-5000000000"},
        {kUBig, com::Variant(std::uint64_t{18446744073709551615u}), L"UBig", L"18446744073709551615"},
        {kIndex, com::Variant::Int(-9), L"Index", L"-9"},
        {kFlags, com::Variant::UInt(4000000000u), L"Flags", L"4000000000"},
        {kStartOrder, com::Variant(std::int32_t{3}), L"StartOrder", L"3"},
        {kMask, com::Variant(std::uint32_t{7}), L"Mask", L"<absent>"},
        {kHiddenBool, com::Variant(true), L"Hidden", L"<absent>"},
        // A property named like a common attribute leaves the common one alone.
        {kSizeWidth, com::Variant(std::uint32_t{999}), L"Width", L"62"},
    };
    for (const auto& c : cases) control.SetProperty(c.dispid, c.value);
    // Selects the component being saved, and lists it twice. The writer must go by the record it
    // is writing, not by the selection.
    model().m_SelectedComponents = {0u, 0u};
    SaveAndLoad();
    const XmlNode element = Children(Children(Root(), Element::Page).at(0), Element::Component).at(0);
    // The property names are plain ASCII, so copying them character by character is enough for the
    // failure message.
    for (const auto& c : cases) EXPECT_EQ(Attr(element, c.name), c.text) << std::string(c.name.begin(), c.name.end());
    // No row sets this one.
    EXPECT_EQ(Attr(element, L"Note"), L"<absent>");
}

TEST_F(ProjectWriterTest, AComponentThatRefusesAReadKeepsWhatWasWrittenAndTheSaveGoesOn) {
    host.NewPage();
    const auto [operate, design] = AddBoth(host.Page(0));
    // The help string is written after IsVisibleAtRunTime and before Width, so a refusal at this
    // point cuts the element between the two.
    FakeOf(model().m_Components[operate].m_pControl)->refused.insert(dispid::DISPID_KYN_HELP_STRING);
    SaveAndLoad();
    // One message for the component, with its ProgID, and not one for each attribute that is left
    // out.
    EXPECT_EQ(host.messageBoxes, (std::vector<std::wstring>{LoadResString(IDS_COMPONENT_OUTDATED) + L": " + kFakeProgId +
                                                           L". " + LoadResString(IDS_PROPERTY_NOT_SUPPORTED)}));
    const std::vector<XmlNode> components = Children(Children(Root(), Element::Page).at(0), Element::Component);
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(Attr(components[0], ComponentAttr::IsVisibleAtRunTime), L"True");
    // What came before the refusal stays, and the rest of this element is missing. The twin, which
    // refuses nothing, is written in full.
    EXPECT_EQ(Attr(components[0], ComponentAttr::Width), L"<absent>");
    EXPECT_EQ(Attr(components[1], ComponentAttr::Width), L"62");
}

TEST_F(ProjectWriterTest, SavingSynchronisesTheTwinsOfEachPage) {
    host.NewPage();
    const auto [operate, design] = AddBoth(host.Page(0));
    // The changes go to the design control only. What the operate twin shows afterwards must have
    // come from the save.
    ControlWindow& source = *model().m_Components[design].m_pControl;
    source.SetProperty(kGain, com::Variant(2.5f));
    source.SetProperty(kMask, com::Variant(std::uint32_t{7}));
    source.SetProperty(dispid::DISPID_KYN_HELP_STRING, com::Variant(L"help"));
    source.SetProperty(dispid::DISPID_KYN_VISIBLE_AT_RUNTIME, com::Variant(false));
    FakeComponent& twin = *FakeOf(model().m_Components[operate].m_pControl);
    // Building the pair already sent messages to the twin, and the count below is meant for the
    // save alone.
    twin.messages.clear();
    SaveAndLoad();
    // Lets messages still waiting in the queue arrive before they are counted.
    win::PumpMessages();
    EXPECT_EQ(twin.properties[kGain].ToR4(), 2.5f);
    // The map is asked with count, because the index operator would create the missing entry. Mask
    // is not among the copied properties.
    EXPECT_FALSE(twin.properties.count(kMask));
    // Add gave the operate instance the caption "Operate", so "Design" shows that the caption was
    // copied as well.
    EXPECT_EQ(twin.properties[dispid::DISPID_KYN_CAPTION].ToWString(), L"Design");
    const XmlNode twinElement = Children(Children(Root(), Element::Page).at(0), Element::Component).at(0);
    // The file already has the copied values, so the twins must be synchronised before their
    // page's elements are written.
    EXPECT_EQ(Attr(twinElement, L"Gain"), L"2.5");
    EXPECT_EQ(Attr(twinElement, ComponentAttr::HelpString), L"help");
    EXPECT_EQ(Attr(twinElement, ComponentAttr::IsVisibleAtRunTime), L"False");
    // One refresh per record of the list, copied or not: seventeen properties and one accessor.
    EXPECT_EQ(std::count(twin.messages.begin(), twin.messages.end(), win::WM_KYN_REFRESH), 18);
}

TEST_F(ProjectWriterTest, UnregisteredClassesAndGroupComments) {
    host.NewPage();
    const int lost = Add(host.Page(0), false, com::Guid::Create());
    // Changing the ProgID after creation leaves a live control whose class can no longer be looked
    // up by name. Its element then carries GUID and ProgID only.
    model().m_Components[lost].m_strProgID = kUnregisteredProgId;
    host.Page(0).CreateGroupComment();
    // The group comment was added last, so it is the last record of the table.
    ComponentRecord& group = model().m_Components.back();
    group.m_strCaption = L"Насосы";
    group.m_crColor = 0x80FF0000;
    group.m_rcBox = {10, -50, 200, 100};
    SaveAndLoad();
    const std::vector<XmlNode> components = Children(Children(Root(), Element::Page).at(0), Element::Component);
    ASSERT_EQ(components.size(), 2u);
    // AttributeNames takes the first Component element, which is the unregistered one.
    EXPECT_EQ(AttributeNames(ReadBytes(file), "Component"), (std::vector<std::string>{"GUID", "ProgID"}));
    EXPECT_EQ(Attr(components[1], ComponentAttr::CLSID), L"{DF5C77A4-9902-4941-B3AA-FA399A545668}");
    EXPECT_EQ(Attr(components[1], ComponentAttr::IsVisibleAtRunTime), L"True");
    EXPECT_EQ(Attr(components[1], ComponentAttr::HelpString), L"<absent>");
    // A group comment is turned over like a design instance: its top of -50 is saved as 50.
    EXPECT_EQ(Attr(components[1], ComponentAttr::Top), L"50");
    EXPECT_EQ(Attr(components[1], ComponentAttr::GroupName), L"Насосы");
    // The colour is written as a signed 32-bit number: 0x80FF0000 is 2164195328, and less
    // 4294967296 that is -2130771968.
    EXPECT_EQ(Attr(components[1], ComponentAttr::GroupColor), L"-2130771968");
}

TEST_F(ProjectWriterTest, AFailedSaveIsReportedAndEndsTheSave) {
    host.NewPage();
    AddBoth(host.Page(0));
    // The folder "missing" does not exist, so the file cannot be created there.
    EXPECT_FALSE(Save(folder.Path() / "missing" / "plant.kpx"));
    EXPECT_EQ(host.log, (std::vector<std::wstring>{LoadResString(IDS_CANNOT_SAVE_PROJECT_FILE) + L"!"}));
    EXPECT_FALSE(host.busy);
    // The failure path has to leave the same state as a good save, with the host no longer busy
    // and the progress hidden. Otherwise the editor would stay blocked after the error.
    EXPECT_EQ(host.progress.back(), L"hide");
}

TEST_F(ProjectWriterTest, ThePathGetsTheProjectExtension) {
    ASSERT_TRUE(Save(folder.Path() / "plant.kpi"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "plant.kpx"));
    // The extension is changed before the file is created, so nothing appears under the name that
    // was passed in.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "plant.kpi"));
}

}  // namespace
}  // namespace project_test
