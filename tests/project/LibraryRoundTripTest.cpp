// A project of the library's own components, saved and read back into an empty model: every
// instance keeps its key, its twin, its links and its settings, and no property is refused.
#include <map>
#include <regex>

#include "ProjectFixture.h"
#include "model/ComponentDispids.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "platform/com/ClassRegistry.h"
#include "project/PropertyText.h"

namespace project_test {
namespace {

using com::Variant;
using namespace dispid;

// Their CLSIDs are looked up in the class registry, so these names resolve after SetUpTestSuite
// has loaded the modules that register them.
constexpr const wchar_t* kGenerator = L"KYN.GeneratorSinus.1";
constexpr const wchar_t* kFilter = L"KYN.Filter.1";
constexpr const wchar_t* kFormula = L"KYN.FormulaChannel.1";

// One instance as the file should keep it: GUID and view, then its common values and every
// listed property as the file writes it.
using Instances = std::map<std::wstring, std::vector<std::wstring>>;

// Twins share one GUID, so the view has to be part of the name; without it one twin would
// overwrite the other in the Instances map. The name stays the same after a read, unlike an index
// or a window handle.
std::wstring InstanceName(const ComponentRecord& record) {
    return record.m_Guid.ToString() + (record.m_bOperate ? L" operate" : L" design");
}

class LibraryRoundTripTest : public ProjectTest {
protected:
    // Runs once before the first test of the suite, because placing a component and reading one
    // both need the library's classes to be registered.
    static void SetUpTestSuite() { com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR); }

    // An instance of a library class, as placement leaves it.
    int Place(FakePage& page, bool operate, const com::Guid& guid, const std::wstring& progId, win::RECT box) {
        // The new record is taken to be the last of m_Components, so this relies on the call
        // appending exactly one.
        model().CreateComponentFromRecord(operate ? page.OperateView() : page.DesignView(), operate, progId, guid,
                                          com::ClassRegistry::Instance().CLSIDFromProgID(progId));
        const int index = static_cast<int>(model().m_Components.size()) - 1;
        // Valid until the next record is added, since the vector may then move its contents. That
        // is why Place hands out an index and not a reference.
        ComponentRecord& record = model().m_Components[index];
        EXPECT_TRUE(record.m_pControl && record.m_pControl->GetSafeHwnd());
        record.m_rcBox = box;
        record.m_rcDisplayBox = box;
        record.m_bLabelVisible = operate ? 0 : 1;
        // The key is kept in the record and in the control, and both must be the control's own
        // window handle, the state ExpectKeysAndTwinsOfTheNewWindows later demands of the records
        // read back.
        record.m_nKey = record.m_pControl->GetSafeHwnd().ToI4();
        component::SetKey(*record.m_pControl, record.m_pControl->GetSafeHwnd());
        return index;
    }
    // Places an operate and a design instance under one GUID and makes them twins: the design
    // record gets the pointer to the other control, and both controls get each other's window. The
    // result is ordered operate first, design second, which the callers' bindings depend on.
    std::pair<int, int> PlaceBoth(FakePage& page, const std::wstring& progId, win::RECT operateBox, win::RECT designBox) {
        const com::Guid guid = com::Guid::Create();
        const int operate = Place(page, true, guid, progId, operateBox);
        const int design = Place(page, false, guid, progId, designBox);
        // Taken after both placements, because the second one may move the records.
        ComponentRecord& record = model().m_Components[design];
        record.m_pTwinControl = model().m_Components[operate].m_pControl;
        component::SetTwin(*record.m_pControl, record.m_pTwinControl->GetSafeHwnd());
        component::SetTwin(*record.m_pTwinControl, record.m_pControl->GetSafeHwnd());
        return {operate, design};
    }
    // Changes the control and leaves the record alone, so a value held in both places, such as the
    // caption, needs a separate write to the record.
    void Set(int index, DISPID dispid, Variant value) { model().m_Components[index].m_pControl->SetProperty(dispid, value); }
    // A setting by its listed name, so that the test does not lean on the library's own numbers.
    void SetSetting(int index, const std::wstring& name, Variant value) {
        Set(index, ListedDispid(index, name), std::move(value));
    }
    // Reads the control's property list again on every call. An unknown name marks the test as
    // failed without stopping it, and the caller goes on with 0.
    DISPID ListedDispid(int index, const std::wstring& name) {
        const CComponentPropertyList list = ListOf(index);
        for (const PropertyRecord& p : list.Records())
            if (p.m_strName == name) return p.m_dispid;
        ADD_FAILURE() << "not listed: " << Utf8(name);
        return 0;
    }
    CComponentPropertyList ListOf(int index) {
        CComponentPropertyList list;
        const ComponentRecord& record = model().m_Components.at(index);
        list.ReadFromControl(index, record.m_pControl, record.m_strProgID, PropertyScope::Whole);
        return list;
    }
    // The caption is stored twice, in the record and in the control, and Snapshot compares both
    // copies.
    void SetCommonValues(int index, const std::wstring& caption, const std::wstring& help, bool visible) {
        model().m_Components[index].m_strCaption = caption;
        Set(index, DISPID_KYN_CAPTION, Variant(caption));
        Set(index, DISPID_KYN_HELP_STRING, Variant(help));
        Set(index, DISPID_KYN_VISIBLE_AT_RUNTIME, Variant(visible));
    }

    // A generator and a filter on both views, a formula channel in the design view only, linked
    // generator -> filter -> formula; the settings are made on the design instances, which the
    // save copies to their twins.
    void BuildProject() {
        host.NewPage();
        model().m_Pages[0].m_strName = L"Схема";
        // Names, captions and help texts here use Cyrillic letters, so the round trip also covers
        // text outside ASCII.
        model().m_Pages[0].m_rcBounds = {0, 0, 1024, 768};
        FakePage& page = host.Page(0);
        // Twins get different boxes, so mixing up their geometry would show in the snapshot. The
        // design boxes have negative tops, as the reader produces them: {100, -120, 162, -68} is
        // 62 wide and 52 high, while the operate box is 120 by 80.
        const auto [generatorOperate, generator] = PlaceBoth(page, kGenerator, {30, 40, 150, 120}, {100, -120, 162, -68});
        const auto [filterOperate, filter] = PlaceBoth(page, kFilter, {200, 40, 320, 120}, {250, -120, 312, -68});
        const int formula = Place(page, false, com::Guid::Create(), kFormula, {400, -120, 462, -68});
        // The help text holds "&", "<" and ">", which have to be escaped when saved and restored
        // when read. Caption, help and visibility are set on both twins, unlike the settings
        // below.
        SetCommonValues(generator, L"Генератор_1", L"Синус & <50 Гц>", true);
        SetCommonValues(generatorOperate, L"Генератор_1", L"Синус & <50 Гц>", true);
        SetCommonValues(filter, L"Фильтр_1", L"ФНЧ", false);
        SetCommonValues(filterOperate, L"Фильтр_1", L"ФНЧ", false);
        SetCommonValues(formula, L"Формула_1", L"", true);
        // The fractions used here, such as 2.5, -1.25 and 0.125, are exact in binary, so a
        // difference after reading cannot come from rounding.
        SetSetting(generator, L"Amplitude", Variant(2.5f));
        SetSetting(generator, L"Frequency", Variant(50.0f));
        SetSetting(generator, L"Offset", Variant(-1.25f));
        SetSetting(generator, L"Period", Variant(250));
        SetSetting(generator, L"StartOrder", Variant(7));
        SetSetting(generator, L"StartPhase", Variant(3));
        SetSetting(filter, L"Alpha", Variant(0.125f));
        SetSetting(formula, L"Scale", Variant(3.0f));
        SetSetting(formula, L"Offset", Variant(0.5f));
        Link(generator, 1, filter, 1);
        Link(filter, 2, formula, 1);
    }

    // Everything of the model that the file is to keep, by instance.
    Instances Snapshot() {
        // A map sorted by instance name makes the comparison independent of the order in which the
        // records are read back. Keys and window handles are left out because they change with
        // each new window.
        Instances instances;
        for (std::size_t i = 0; i < model().m_Components.size(); ++i) {
            const ComponentRecord& r = model().m_Components[i];
            // Negative when the instance has no twin, as for the formula channel. A twin is
            // recorded by its name, since its index may differ after the read.
            const int twin = model().FindTwinComponent(static_cast<int>(i));
            std::vector<std::wstring> values{
                r.m_strProgID,
                r.m_strCaption,
                component::GetCaption(*r.m_pControl),
                component::GetHelpString(*r.m_pControl),
                r.m_pControl->GetProperty(DISPID_KYN_VISIBLE_AT_RUNTIME).ToWString(),
                std::to_wstring(r.m_rcBox.left) + L"," + std::to_wstring(r.m_rcBox.top) + L"," +
                    std::to_wstring(r.m_rcBox.right) + L"," + std::to_wstring(r.m_rcBox.bottom),
                twin < 0 ? L"no twin" : L"twin " + InstanceName(model().m_Components[twin]),
            };
            const CComponentPropertyList list = ListOf(static_cast<int>(i));
            // The values follow the order of the property list, so a changed order counts as a
            // difference too. A listed property must have a file type, because the result of
            // FileTypeOf is dereferenced.
            for (const PropertyRecord& p : list.Records())
                values.push_back(p.m_strName + L"=" + FormatPropertyText(p, FileTypeOf(p)->codec));
            instances[InstanceName(r)] = values;
        }
        return instances;
    }
    // Component indices are turned into instance names, so links can be compared although the
    // records may have moved. The order of the links themselves is kept and compared. The GUIDs
    // stored in a link must agree with the components its indices point to.
    std::vector<std::wstring> Links() {
        std::vector<std::wstring> links;
        for (const LinkRecord& link : model().m_Links) {
            const ComponentRecord& first = model().m_Components.at(link.m_nFirstComponent);
            const ComponentRecord& second = model().m_Components.at(link.m_nSecondComponent);
            EXPECT_EQ(first.m_Guid, link.m_FirstGuid);
            EXPECT_EQ(second.m_Guid, link.m_SecondGuid);
            links.push_back(InstanceName(first) + L"." + std::to_wstring(link.m_nFirstContact) + L" " +
                            InstanceName(second) + L"." + std::to_wstring(link.m_nSecondContact));
        }
        return links;
    }

    // Each instance answers its own window as its key, and a twin the other's window.
    void ExpectKeysAndTwinsOfTheNewWindows() {
        for (std::size_t i = 0; i < model().m_Components.size(); ++i) {
            const ComponentRecord& r = model().m_Components[i];
            SCOPED_TRACE(Utf8(InstanceName(r)));
            const win::HWND window = r.m_pControl->GetSafeHwnd();
            EXPECT_EQ(r.m_nKey, window.ToI4());
            EXPECT_EQ(r.m_pControl->GetProperty(DISPID_KYN_KEY).ToI4(), window.ToI4());
            const int twin = model().FindTwinComponent(static_cast<int>(i));
            // Without a twin there is no other window to compare with. For a pair, the loop
            // reaches both members, so each direction gets checked.
            if (twin < 0) continue;
            EXPECT_EQ(r.m_pControl->GetProperty(DISPID_KYN_TWIN).ToI4(),
                      model().m_Components[twin].m_pControl->GetSafeHwnd().ToI4());
        }
    }

    // The host's pages are emptied along with the model, so the file's page becomes page 0 again.
    // The frame is attached after the reset and before the read, and the queue is run last so that
    // the checks see the finished controls.
    void ReadIntoAnEmptyModel(const std::filesystem::path& file) {
        ResetCommon();
        model().m_pFrame = &host;
        host.pages.clear();
        Read(file);
        win::PumpMessages();
    }
};

TEST_F(LibraryRoundTripTest, KeysTwinsLinksAndSettingsSurviveWithoutAMessage) {
    BuildProject();
    const std::filesystem::path file = folder.Path() / "library.kpx";
    ASSERT_TRUE(Save(file));
    // Taken after the save, because saving copies the design settings to the operate twins; an
    // earlier snapshot would hold the twins' old values and differ from what is read back.
    const Instances saved = Snapshot();
    const std::vector<std::wstring> savedLinks = Links();
    // Two generators, two filters and one formula channel make five. The fixed counts also keep
    // the later comparison from passing with two empty results.
    ASSERT_EQ(saved.size(), 5u);
    ASSERT_EQ(savedLinks.size(), 2u);

    // Only settings are written per property; identity, geometry and run-time values are not.
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find(" Frequency=\"50\""), std::string::npos);
    EXPECT_NE(text.find(" Alpha=\"0.125\""), std::string::npos);
    // The leading space and the closing =" make the pattern match a whole attribute name, with
    // case. So the common attributes "IsVisibleAtRunTime", "m_sHelpString" and "height" may be
    // present without matching "VisibleAtRunTime", "HelpString" or "Height".
    for (const char* name : {"Key", "Twin", "ControlWidth", "ControlLeft", "Value", "Object", "VisibleAtRunTime",
                             "HelpString", "Height"})
        EXPECT_FALSE(std::regex_search(text, std::regex(std::string(" ") + name + "=\""))) << name;

    ReadIntoAnEmptyModel(file);
    EXPECT_TRUE(host.messageBoxes.empty()) << Utf8(host.messageBoxes.empty() ? L"" : host.messageBoxes[0]);
    EXPECT_TRUE(host.log.empty()) << Utf8(host.log.empty() ? L"" : host.log[0]);
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(Links(), savedLinks);
    ExpectKeysAndTwinsOfTheNewWindows();
}

// Files saved while the library still listed its identity, geometry and values carry them as
// attributes: they are ignored, so no stale key comes back and nothing is refused.
TEST_F(LibraryRoundTripTest, FormerIdentityAndValueAttributesAreIgnored) {
    // One GUID serves both elements, so they are read as twins and their twin windows can be
    // checked.
    const std::string guid = Utf8(com::Guid::Create().ToString());
    const std::string clsid = Utf8(com::ClassRegistry::Instance().CLSIDFromProgID(kFilter).ToString());
    const std::string common = "GUID=\"" + guid + "\" ProgID=\"KYN.Filter.1\" CLSID=\"" + clsid +
                               "\" Caption=\"Фильтр_1\" IsVisibleAtRunTime=\"True\" m_sHelpString=\"\" Width=\"62\" "
                               "height=\"52\" Left=\"250\" Top=\"120\" SortIndex=\"0\" ";
    // Key and Twin hold numbers that would show up as wrong window handles if they were applied.
    // Alpha is a setting that is still listed and must be read, so ignoring the attributes
    // altogether would fail as well.
    const std::string former = "ControlWidth=\"120\" ControlLeft=\"7\" Key=\"12345\" Twin=\"23456\" Value=\"4.5\" "
                               "Height=\"40\" Alpha=\"0.75\"";
    ReadIntoAnEmptyModel(WritePage("<Component " + common + "IsOperatorView=\"True\" " + former + "/>" +
                                   "<Component " + common + "IsOperatorView=\"False\" " + former + "/>"));

    EXPECT_TRUE(host.messageBoxes.empty()) << Utf8(host.messageBoxes.empty() ? L"" : host.messageBoxes[0]);
    ASSERT_EQ(model().m_Components.size(), 2u);
    ExpectKeysAndTwinsOfTheNewWindows();
    for (int index : {0, 1}) {
        const ControlWindow& control = *model().m_Components[index].m_pControl;
        EXPECT_EQ(component::GetCaption(control), L"Фильтр_1");
        // back() is the last listed property, so this expects Alpha to stay at the end of the
        // filter's list; a setting listed after it would break the check.
        EXPECT_EQ(Snapshot().at(InstanceName(model().m_Components[index])).back(), L"Alpha=0.75");
    }
}

}  // namespace
}  // namespace project_test
