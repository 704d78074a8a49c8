// A project saved and read back gives the same model, and saving it again the same file; the
// fixture of tests/data reads with the library's own components.
#include <regex>

#include "ProjectFixture.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/com/ClassRegistry.h"
#include "project/PropertyText.h"

namespace project_test {
namespace {

using com::Variant;

// Everything a file keeps of the model, as comparable text. Group comments get a new GUID at
// every load, so theirs is left out.
std::vector<std::wstring> Snapshot() {
    // Builds one line for each page, component and link, in model order, so comparing two
    // snapshots also compares the order of the records and a mismatch points at one line.
    const CCommon& model = Common();
    std::vector<std::wstring> lines;
    for (const PageRecord& page : model.m_Pages) {
        lines.push_back(L"page " + page.m_strName + L" " + std::to_wstring(page.m_crBackColor) + L" " +
                        std::to_wstring(page.m_crGridColor) + L" " + std::to_wstring(page.m_bGrid) +
                        std::to_wstring(page.m_bVisibleAtStart) + L" " + std::to_wstring(page.m_rcBounds.right));
    }
    for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
        const ComponentRecord& r = model.m_Components[i];
        const win::RECT& box = r.m_rcBox;
        std::wstring line = (r.m_strProgID == L"GroupBox" ? L"" : r.m_Guid.ToString()) + L" " + r.m_strProgID + L" " +
                            r.m_strCaption + L" " + std::to_wstring(r.m_bOperate) + std::to_wstring(r.m_bDebug) +
                            std::to_wstring(r.m_bLabelVisible) + L" box " + std::to_wstring(box.left) + L"," +
                            std::to_wstring(box.top) + L"," + std::to_wstring(box.right) + L"," +
                            std::to_wstring(box.bottom) + L" sort " + std::to_wstring(r.m_nSortIndex) + L" colour " +
                            std::to_wstring(r.m_crColor) + L" twin " + std::to_wstring(model.FindTwinComponent(int(i)));
        // Only components with a fake control add their properties; for the others, group comments
        // among them, the line ends with the record's own fields.
        if (FakeComponent* fake = FakeOf(r.m_pControl)) {
            CComponentPropertyList list;
            list.ReadFromControl(static_cast<int>(i), r.m_pControl, r.m_strProgID, PropertyScope::Whole);
            for (const PropertyRecord& p : list.Records()) {
                // Keeps to properties whose type has a file form that is marked as written. Others
                // would not come back from the file, and comparing them would fail for no reason.
                const ProjectXml::PropertyType* type = FileTypeOf(p);
                if (type && type->written) line += L" " + p.m_strName + L"=" + FormatPropertyText(p, type->codec);
            }
            // These three are taken straight from the fake's stored values, so the check on them
            // does not depend on the property list.
            for (com::DISPID common : {dispid::DISPID_KYN_CAPTION, dispid::DISPID_KYN_HELP_STRING,
                                       dispid::DISPID_KYN_VISIBLE_AT_RUNTIME})
                line += L" " + std::to_wstring(common) + L"=" + fake->properties[common].ToWString();
            // The key property must hold the handle of the control's own window. A handle belongs
            // to one window and can differ after a load, so it is checked here at each snapshot
            // and not put into the text.
            EXPECT_EQ(fake->properties[dispid::DISPID_KYN_KEY].ToI4(), r.m_pControl->GetSafeHwnd().ToI4());
        }
        lines.push_back(line);
    }
    // Link ends are named by GUID and contact number, not by component index, so a line shows
    // which components are joined whatever places they have in the list.
    for (const LinkRecord& link : model.m_Links)
        lines.push_back(L"link " + link.m_FirstGuid.ToString() + L"." + std::to_wstring(link.m_nFirstContact) + L" " +
                        link.m_SecondGuid.ToString() + L"." + std::to_wstring(link.m_nSecondContact) + L" " +
                        std::to_wstring(link.m_bManage) + L" " + std::to_wstring(link.m_crColor));
    return lines;
}

// Blanks the two kinds of GUID that change from save to save: the project's and those of group
// comments. GUID="{1}" ProgID="GroupBox" becomes GUID="" ProgID="GroupBox", while a component with
// another ProgID keeps its GUID, so a change there still shows. The second pattern needs ProgID to
// follow GUID directly, with one space between.
std::string Masked(std::string text) {
    text = std::regex_replace(text, std::regex(R"(ProjectGUID="[^"]*")"), "ProjectGUID=\"\"");
    return std::regex_replace(text, std::regex(R"(GUID="[^"]*" ProgID="GroupBox")"), "GUID=\"\" ProgID=\"GroupBox\"");
}

// Builds a project that uses every record kind Snapshot writes out, with values that are hard to
// carry through text.
class RoundTripTest : public ProjectTest {
protected:
    void SetPage(std::size_t index, const std::wstring& name, win::COLORREF back, bool grid) {
        PageRecord& page = model().m_Pages.at(index);
        page.m_strName = name;
        page.m_crBackColor = back;
        page.m_crGridColor = 0x808080;
        page.m_bGrid = grid;
        // The opposite of the grid flag, so the two pages differ in both flags and swapped flags
        // would be noticed.
        page.m_bVisibleAtStart = !grid;
        page.m_rcBounds = {0, 0, 1024, 768};
    }
    void Set(int index, com::DISPID dispid, Variant value) { model().m_Components[index].m_pControl->SetProperty(dispid, value); }

    // Two pages in the order a load gives them: each page's operate instances, then its design
    // instances and group comments.
    void BuildProject() {
        host.NewPage();
        host.NewPage();
        SetPage(0, L"Генератор", 0xFFFFFF, true);
        SetPage(1, L"Фильтр", 0xFF000000, false);
        FakePage& first = host.Page(0);
        FakePage& second = host.Page(1);
        // Each of these three GUIDs goes to one operate and one design instance, the pairs joined
        // as twins further down. dC and opE get GUIDs of their own and stay single, so the file
        // must also carry components without a twin.
        const com::Guid a = com::Guid::Create(), b = com::Guid::Create(), d = com::Guid::Create();
        const int opA = Add(first, true, a, kFakeProgId, {30, 40, 150, 120});
        const int opB = Add(first, true, b, kFakeProgId, {200, 40, 300, 100});
        // Design boxes lie at negative heights on the page, here from -120 to -68, which is 52
        // high; operate boxes have positive coordinates. Both signs must come back.
        const int dA = Add(first, false, a, kFakeProgId, {100, -120, 162, -68});
        const int dB = Add(first, false, b, kFakeProgId, {250, -120, 312, -60});
        const int dC = Add(first, false, com::Guid::Create(), kFakeProgId, {400, -300, 462, -248});
        first.CreateGroupComment();
        // The group has to be filled in before the next Add, after which back() would be another
        // record.
        ComponentRecord& group = model().m_Components.back();
        group.m_strCaption = L"Насосы";
        group.m_crColor = 0x00FF8000;
        group.m_rcBox = {20, -400, 500, -100};
        const int opD = Add(second, true, d, kFakeProgId, {20, 20, 120, 80});
        const int opE = Add(second, true, com::Guid::Create(), kFakeProgId, {160, 20, 260, 80});
        const int dD = Add(second, false, d, kFakeProgId, {80, -200, 142, -148});
        model().m_Components[opB].m_nSortIndex = 2;
        model().m_Components[opE].m_nSortIndex = 3;
        // Both twins of the pair get the debug flag, so the snapshot shows whether each of them
        // keeps it.
        model().m_Components[opA].m_bDebug = 1;
        model().m_Components[dA].m_bDebug = 1;
        // Every value is derived from the index, so no two components share a full set and values
        // that land on the wrong component are noticed. opE is filled here although it is an
        // operate instance, as it has no design twin; opA, opB and opD keep what Add gave them.
        for (int index : {dA, dB, dC, dD, opE}) {
            Set(index, kEnabled, Variant(index % 2 == 0));
            // As bits this is 0xFF000000 plus the index, a negative number when read as signed, so
            // the sign has to come through the text.
            Set(index, kBackColor, Variant(std::int32_t{-16777216 + index}));
            // The ampersand and the angle brackets are markup in XML and must be escaped on
            // writing and restored on reading.
            Set(index, kTitle, Variant(L"Заголовок & <" + std::to_wstring(index) + L">"));
            Set(index, kMode, Variant(std::int16_t(-index)));
            // Neither 0.1 nor one third has an exact binary form, so the text is rounded. What is
            // read back from it must format to the same text again.
            Set(index, kGain, Variant(0.1f * static_cast<float>(index)));
            Set(index, kRatio, Variant(1.0 / 3.0 + index));
            // These go past 32 bits and past the signed ranges. With index 2 the three values are
            // -10000000000, 18446744073709551613 and 4000000002; the second does not fit a signed
            // 64-bit number and the third not a signed 32-bit one.
            Set(index, kBig, Variant(std::int64_t{-5000000000} * index));
            Set(index, kUBig, Variant(std::uint64_t{18446744073709551615u} - static_cast<unsigned>(index)));
            Set(index, kFlags, Variant::UInt(4000000000u + static_cast<unsigned>(index)));
            Set(index, dispid::DISPID_KYN_HELP_STRING, Variant(L"справка " + std::to_wstring(index)));
            // False for dB alone, so both values of the flag are in the file.
            Set(index, dispid::DISPID_KYN_VISIBLE_AT_RUNTIME, Variant(index != dB));
        }
        // Only the design record gets the pointer, and it points to the operate control. The twins
        // were added under different indexes, so each operate index is matched to its design index
        // by hand.
        for (int index : {opA, opB, opD}) {
            ComponentRecord& design = model().m_Components[index == opA ? dA : index == opB ? dB : dD];
            design.m_pTwinControl = model().m_Components[index].m_pControl;
        }
        // Twins carry one caption, as placement gives them.
        for (ComponentRecord& record : model().m_Components) {
            // Group comments have no control and keep the caption they were given above.
            if (!record.m_pControl) continue;
            // Skips the first character of the GUID text and takes the next eight. Twins share a
            // GUID, so they come out with the same caption, and it goes to both the record and the
            // control because Snapshot prints both.
            record.m_strCaption = L"K" + record.m_Guid.ToString().substr(1, 8);
            record.m_pControl->SetProperty(dispid::DISPID_KYN_CAPTION, Variant(record.m_strCaption));
        }
        Link(dA, 1, dB, 2);
        // Must follow the first Link directly, as back() is the newest link; that way one link has
        // the flag and two have not.
        model().m_Links.back().m_bManage = 1;
        // Joins design instances on two different pages, so a link must find an end that is not on
        // its own page.
        Link(dB, 3, dD, 1);
        Link(dA, 5, dC, 100);
    }
};

TEST_F(RoundTripTest, ASavedProjectReadsBackWholeAndSavesToTheSameFile) {
    BuildProject();
    const std::filesystem::path first = folder.Path() / "first.kpx";
    const std::filesystem::path second = folder.Path() / "second.kpx";
    ASSERT_TRUE(Save(first));
    // Has to be taken before the reset below, which throws away the model it describes.
    const std::vector<std::wstring> saved = Snapshot();

    // Model and host pages are both emptied, so all that the second snapshot shows comes from the
    // file. The frame is set again because the reset model no longer has it, and Read needs the
    // host in place.
    ResetCommon();
    model().m_pFrame = &host;
    host.pages.clear();
    Read(first);
    // Lets messages posted during the load be handled before the result is checked.
    win::PumpMessages();
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(Snapshot(), saved);

    ASSERT_TRUE(Save(second));
    // The second save starts from the loaded model, so a value that was read but would be written
    // in another form shows up here even when the snapshots agree.
    EXPECT_EQ(Masked(ReadBytes(second)), Masked(ReadBytes(first)));
    EXPECT_NE(ReadBytes(second), ReadBytes(first));   // a new project identity
}

// The library's components, loaded from the build's scada folder.
class FixtureTest : public ProjectTest {
protected:
    // Runs once, before the first test of this suite. The modules go into the process-wide
    // registry, so the tests need not load them again.
    static void SetUpTestSuite() { com::ClassRegistry::Instance().LoadModules(QUORVEL_SCADA_DIR); }

    std::wstring Property(int index, const std::wstring& name) {
        CComponentPropertyList list;
        const ComponentRecord& record = model().m_Components.at(index);
        list.ReadFromControl(index, record.m_pControl, record.m_strProgID, PropertyScope::Whole);
        for (const PropertyRecord& p : list.Records())
            if (p.m_strName == name) return FormatPropertyText(p, FileTypeOf(p)->codec);
        return L"<none>";
    }
    // Twins carry the same caption, so the operate flag is needed to pick one of them. Returns -1
    // when neither fits.
    int Find(const std::wstring& caption, bool operate) {
        for (std::size_t i = 0; i < model().m_Components.size(); ++i)
            if (model().m_Components[i].m_strCaption == caption && model().m_Components[i].m_bOperate == operate)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(FixtureTest, TwoPagesReadWithTheirComponentsTwinsAndLinks) {
    Read(std::filesystem::path(QUORVEL_TEST_DATA) / "two_pages.kpx");
    win::PumpMessages();
    EXPECT_TRUE(host.log.empty()) << host.log.size();
    EXPECT_TRUE(host.messageBoxes.empty()) << host.messageBoxes.size();
    ASSERT_EQ(model().m_Pages.size(), 2u);
    EXPECT_EQ(model().m_Pages[0].m_strName, L"Генератор");
    EXPECT_EQ(model().m_Pages[1].m_strName, L"Фильтр");
    EXPECT_EQ(model().m_Pages[1].m_crBackColor, 0xFF000000u);
    // Four captions with a design and an operate instance each make the eight components.
    ASSERT_EQ(model().m_Components.size(), 8u);
    for (const wchar_t* caption : {L"Генератор_1", L"Фильтр_1", L"Генератор_2", L"Фильтр_2"}) {
        const int design = Find(caption, false);
        const int operate = Find(caption, true);
        // These stop the test before -1 is used as an index.
        ASSERT_GE(design, 0);
        ASSERT_GE(operate, 0);
        EXPECT_EQ(model().FindTwinComponent(design), operate);
        EXPECT_EQ(model().m_Components[design].m_pTwinControl, model().m_Components[operate].m_pControl);
    }
    const int generator = Find(L"Генератор_1", false);
    EXPECT_EQ(Property(generator, L"Frequency"), L"50");
    EXPECT_EQ(Property(Find(L"Генератор_1", true), L"Amplitude"), L"1.5");
    EXPECT_EQ(Property(Find(L"Генератор_2", false), L"Amplitude"), L"0.25");
    // The extra brackets keep the commas inside the braces from being taken as separate arguments
    // of the macro.
    EXPECT_EQ(model().m_Components[generator].m_rcBox, (win::RECT{100, -120, 162, -68}));
    EXPECT_EQ(model().m_Components[Find(L"Фильтр_1", true)].m_rcBox, (win::RECT{200, 40, 320, 120}));
    const ControlWindow& filter = *model().m_Components[Find(L"Фильтр_1", false)].m_pControl;
    EXPECT_EQ(filter.GetProperty(dispid::DISPID_KYN_HELP_STRING).ToWString(), L"ФНЧ & <полоса> \"1\"");
    EXPECT_FALSE(filter.GetProperty(dispid::DISPID_KYN_VISIBLE_AT_RUNTIME).ToBool());
    // Both instances of the one generator are watched, the design one first; the order counts in
    // this comparison.
    EXPECT_EQ(host.watched, (std::vector<int>{generator, Find(L"Генератор_1", true)}));

    ASSERT_EQ(model().m_Links.size(), 2u);
    EXPECT_EQ(model().m_Links[0].m_nFirstComponent, generator);
    // After a load the links also hold component indexes, here those of the design instances and
    // not of their operate twins.
    EXPECT_EQ(model().m_Links[0].m_nSecondComponent, Find(L"Фильтр_1", false));
    EXPECT_EQ(model().m_Links[0].m_bManage, 0);
    EXPECT_EQ(model().m_Links[1].m_bManage, 1);
    EXPECT_EQ(host.configurationsLoaded, 1);
}

}  // namespace
}  // namespace project_test
