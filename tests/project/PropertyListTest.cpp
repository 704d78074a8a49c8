// The component property list as the files and the twins use it.
#include "ProjectFixture.h"
#include "model/ControlWindow.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace project_test {
namespace {

// Gives the first record of that name, or null when the list has none; the tests use null to show
// that a property was left out. The pointer goes into the list's own records, so it must be used
// before the next read fills the list again.
const PropertyRecord* Find(const CComponentPropertyList& list, const std::wstring& name) {
    for (const PropertyRecord& record : list.Records())
        if (record.m_strName == name) return &record;
    return nullptr;
}

// Types without a text, such as VT_DISPATCH and VT_UI1, must give an empty string, and so must
// VT_EMPTY. The failing type's number is printed, since the two compared texts alone would not
// tell which row it was.
TEST(PropertyTypeNameTest, EveryVartypeHasItsText) {
    const struct {
        com::VARTYPE vt;
        const wchar_t* name;
    } cases[] = {
        {com::VT_I2, L"short"},      {com::VT_I4, L"long"},       {com::VT_R4, L"float"},    {com::VT_R8, L"double"},
        {com::VT_BSTR, L"LPCOLESTR"}, {com::VT_BOOL, L"VARIANT_BOOL"}, {com::VT_UI2, L"WORD"}, {com::VT_UI4, L"DWORD"},
        {com::VT_I8, L"LONGLONG"},   {com::VT_UI8, L"ULONGLONG"}, {com::VT_INT, L"int"},     {com::VT_UINT, L"UINT"},
        {com::VT_LPSTR, L"VT_LPSTR"}, {com::VT_LPWSTR, L"VT_LPWSTR"}, {com::VT_EMPTY, L""},   {com::VT_DISPATCH, L""},
        {com::VT_UI1, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(PropertyTypeName(c.vt), c.name) << c.vt;
}

// Works on one page with an operate and a design instance of the same component, and one list that
// the tests fill again and again, so each read must also clear what the one before left.
class PropertyListTest : public ProjectTest {
protected:
    // The base set-up has to run first, because the host and the model are used right after it,
    // and the page must exist before Page(0) can take the pair.
    void SetUp() override {
        ProjectTest::SetUp();
        host.NewPage();
        std::tie(operate, design) = AddBoth(host.Page(0));
        // The box is 90 - 30 = 60 wide and 45 - 5 = 40 high, a width unlike the 500 that a later
        // test gives the controls, so the source of a width can be told from its value.
        model().m_Components[design].m_rcDisplayBox = {30, 5, 90, 45};
    }
    // Index, control and ProgID come from the same record, so the list never gets a control that
    // does not fit its index.
    void ReadFrom(int index, PropertyScope scope) {
        const ComponentRecord& record = model().m_Components[index];
        list.ReadFromControl(index, record.m_pControl, record.m_strProgID, scope);
    }

    int operate = -1;
    int design = -1;
    CComponentPropertyList list;
};

TEST_F(PropertyListTest, TheListFollowsTheTypeInformation) {
    model().m_Components[operate].m_pControl->SetProperty(kGain, com::Variant(2.5f));
    ReadFrom(operate, PropertyScope::Whole);
    EXPECT_EQ(list.Name(), kFakeProgId);
    EXPECT_EQ(list.Control(), model().m_Components[operate].m_pControl);
    // Stops the test when the count is wrong, since the next line takes the first record without a
    // check.
    ASSERT_EQ(list.Records().size(), 18u);
    const PropertyRecord& accessor = list.Records()[0];
    EXPECT_EQ(accessor.m_strName, L"Item");
    // A property with parameters is described by its signature, with the documentation on a second
    // line, and has no type name. A plain one such as Gain has the documentation alone.
    EXPECT_EQ(accessor.m_strDescription, L"LPCOLESTR Item(long, double)\nAn item by number");
    EXPECT_EQ(accessor.m_strTypeName, L"");
    EXPECT_EQ(Find(list, L"BackColor")->m_strTypeName, L"OLE_COLOR");
    EXPECT_EQ(Find(list, L"Mode")->m_strTypeName, L"short");
    EXPECT_EQ(Find(list, L"Gain")->m_fFloat, 2.5f);
    EXPECT_EQ(Find(list, L"Gain")->m_strDescription, L"doc of Gain");
    EXPECT_EQ(Find(list, L"Title")->m_strValue, L"own title");
    EXPECT_EQ(Find(list, L"Note")->m_strTypeName, L"VT_LPSTR");
    EXPECT_EQ(Find(list, L"Hidden"), nullptr);
    EXPECT_EQ(Find(list, L"StartOrder")->m_nComponentIndex, operate);
}

// In Selection scope the number of selected components decides: none or two leave StartOrder out,
// exactly one brings it in. Whole lists it for any of these selections. Gain, the component's own
// property, is there in each case.
TEST_F(PropertyListTest, CommonPropertiesNeedOneSelectedComponentUnlessTheWholeListIsAsked) {
    const struct {
        std::vector<unsigned> selected;
        PropertyScope scope;
        bool listed;
    } cases[] = {
        {{}, PropertyScope::Selection, false},
        {{0, 1}, PropertyScope::Selection, false},
        {{1}, PropertyScope::Selection, true},
        {{}, PropertyScope::Whole, true},
        {{0, 1}, PropertyScope::Whole, true},
    };
    for (const auto& c : cases) {
        model().m_SelectedComponents = c.selected;
        ReadFrom(operate, c.scope);
        EXPECT_EQ(Find(list, L"StartOrder") != nullptr, c.listed) << c.selected.size();
        EXPECT_NE(Find(list, L"Gain"), nullptr);
    }
}

TEST_F(PropertyListTest, ADesignInstanceTakesItsGeometryFromItsRecord) {
    // Both controls get the same 500, so the two reads can differ only through the kind of
    // instance. The design one must answer 60 from its display box, in m_nLong with m_nDword still
    // 0; the operate one answers 500 in m_nDword.
    model().m_Components[design].m_pControl->SetProperty(kSizeWidth, com::Variant(std::uint32_t{500}));
    model().m_Components[operate].m_pControl->SetProperty(kSizeWidth, com::Variant(std::uint32_t{500}));
    ReadFrom(design, PropertyScope::Whole);
    EXPECT_EQ(Find(list, L"Width")->m_nLong, 60);
    EXPECT_EQ(Find(list, L"Width")->m_nDword, 0u);
    ReadFrom(operate, PropertyScope::Whole);
    EXPECT_EQ(Find(list, L"Width")->m_nDword, 500u);
}

TEST_F(PropertyListTest, AControlWithoutWindowGivesAnEmptyListButIsRemembered) {
    // Fills the list first, so that the empty list below shows the second read dropped the old
    // records and did not just start with none.
    ReadFrom(operate, PropertyScope::Whole);
    ControlWindow* control = model().m_Components[design].m_pControl;
    control->DestroyWindow();
    list.ReadFromControl(design, control, L"Other.Name", PropertyScope::Whole);
    EXPECT_TRUE(list.Records().empty());
    EXPECT_EQ(list.Name(), L"Other.Name");
    EXPECT_EQ(list.Control(), control);
}

TEST_F(PropertyListTest, AGroupCommentHasItsNameAndColour) {
    host.Page(0).CreateGroupComment();
    // The new group is the last record, which is also why its index below is the size less one.
    ComponentRecord& group = model().m_Components.back();
    group.m_strCaption = L"Группа";
    group.m_crColor = 0x00FF00;
    list.GetGroupBoxProperties(static_cast<int>(model().m_Components.size()) - 1);
    ASSERT_EQ(list.Records().size(), 2u);
    EXPECT_EQ(list.Records()[0].m_strValue, L"Группа");
    EXPECT_EQ(list.Records()[0].m_strDescription, LoadResString(IDS_GROUP_NAME));
    EXPECT_EQ(list.Records()[1].m_strTypeName, L"OLE_COLOR");
    EXPECT_EQ(list.Records()[1].m_nLong, 0x00FF00);
    // An index past the last component must not fail or empty the list: the two records of the
    // call before stay.
    list.GetGroupBoxProperties(99);
    EXPECT_EQ(list.Records().size(), 2u);
}

}  // namespace
}  // namespace project_test
