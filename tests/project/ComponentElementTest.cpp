// The component element reader: one Component element of a page file against the fake component.
#include <functional>
#include <utility>

#include "ProjectFixture.h"
#include "project/ProjectFormat.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/win/Messages.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace project_test {
namespace {

using com::Variant;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// A Component element: the defaults of an operate instance, with some attributes replaced
// (an empty name drops nothing; a value of "\x7f" drops the attribute).
constexpr const char* kDrop = "\x7f";

// Builds the element text by laying the changes over a default attribute list. Values are inserted
// verbatim, so a caller must pass text already escaped for XML, as "help &amp; more" is further
// down. Without a guid argument a call makes a fresh GUID, so two elements meant as twins have to
// be given the same one.
std::string ComponentElement(const Attributes& changes, const std::string& guid = "") {
    Attributes attributes{
        {"GUID", guid.empty() ? Utf8(com::Guid::Create().ToString()) : guid},
        {"ProgID", Utf8(kFakeProgId)},
        {"CLSID", ClassText(kFakeProgId)},
        {"IsOperatorView", "True"},
        {"Caption", "C"},
        {"IsVisibleLable", "False"},
        {"IsDebug", "False"},
        {"IsVisibleAtRunTime", "True"},
        {"m_sHelpString", ""},
        {"Width", "80"},
        {"height", "60"},
        {"Left", "10"},
        {"Top", "20"},
        {"SortIndex", "1"},
    };
    // Names are compared with case, and the defaults mix "Width" with "height": a change named
    // "Height" would be appended as a further attribute and leave the default 60 in place. Changes
    // are applied in order, so a repeated name ends with its last value.
    for (const auto& [name, value] : changes) {
        auto it = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; });
        if (it == attributes.end()) attributes.emplace_back(name, value);
        else it->second = value;
    }
    std::string text = "<Component";
    // The comparison is of string contents, not of addresses. An empty value is still written as
    // name="", which keeps "empty CLSID" and "no CLSID" two different inputs.
    for (const auto& [name, value] : attributes)
        if (value != kDrop) text += " " + name + "=\"" + value + "\"";
    return text + "/>";
}

class ComponentElementTest : public ProjectTest {
protected:
    // Returns after the message queue has been run, so a test that counts the messages a control
    // received also sees those posted during the read.
    void ReadElements(const std::string& elements, const std::string& version = "1.2") {
        Read(WritePage(elements, version));
        win::PumpMessages();
    }
    // The count check does not stop the test, and at(0) throws on an empty model instead of
    // reading past its end. The reference points into m_Components, so it must not be kept across
    // a reset or another read.
    const ComponentRecord& Only() {
        EXPECT_EQ(model().m_Components.size(), 1u);
        return model().m_Components.at(0);
    }
    // Dereferences the fake of the record's control, so the record must have one. A group comment
    // has a null m_pControl and is checked through Only() instead.
    FakeComponent& FakeOfOnly() { return *FakeOf(Only().m_pControl); }
};

// The table separates two outcomes: an absent or malformed identity is skipped silently, while a
// well-formed one that the registry does not confirm leaves one log line. The GroupBox case shows
// that even a group comment needs its CLSID; with one, it is read in the last test of this file.
TEST_F(ComponentElementTest, ElementsThatNameNoLibraryComponentCreateNothing) {
    const std::wstring notLoaded = LoadResString(IDS_NOT_LOADED_FROM_PROJECT);
    const struct {
        const char* what;
        Attributes changes;
        bool logged;
    } cases[] = {
        {"no CLSID", {{"CLSID", kDrop}}, false},
        {"empty CLSID", {{"CLSID", ""}}, false},
        {"group comment without CLSID", {{"ProgID", "GroupBox"}, {"CLSID", kDrop}, {"IsOperatorView", "False"}}, false},
        {"no ProgID", {{"ProgID", kDrop}}, false},
        {"malformed GUID", {{"GUID", "{1234}"}}, false},
        {"malformed CLSID", {{"CLSID", "6F1D2C3B"}}, false},
        {"class of another ProgID", {{"CLSID", ClassText(kOtherProgId)}}, true},
        {"unregistered ProgID", {{"ProgID", Utf8(kUnregisteredProgId)}, {"CLSID", ClassText(kUnregisteredProgId)}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is attached after the reset, so the reset cannot undo it, and the log is
        // emptied so that its size counts this case alone.
        ResetCommon();
        model().m_pFrame = &host;
        host.log.clear();
        ReadElements(ComponentElement(c.changes));
        EXPECT_TRUE(model().m_Components.empty());
        // Fatal on a mismatch, because the check below indexes log[0].
        ASSERT_EQ(host.log.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(host.log[0].find(notLoaded), std::wstring::npos);
        }
    }
}

// Every case reads one element and hands the record and its fake control to the same check,
// because most values are stored in both places and must agree.
TEST_F(ComponentElementTest, CommonAttributesGiveTheRecordAndTheControl) {
    const struct {
        const char* what;
        Attributes changes;
        std::function<void(const ComponentRecord&, FakeComponent&)> check;
    } cases[] = {
        {"width 0 takes 62, no height 52", {{"Width", "0"}, {"height", kDrop}},
         [](const ComponentRecord& r, FakeComponent& f) {
             // The substitutes are added to the position: right is 10 + 62 = 72 and bottom is 20 +
             // 52 = 72. A width of zero and a missing height both count as no size given.
             EXPECT_EQ(r.m_rcBox, (win::RECT{10, 20, 72, 72}));
             EXPECT_EQ(f.properties[dispid::DISPID_KYN_SAVED_WIDTH].ToI4(), 62);
             EXPECT_EQ(f.properties[dispid::DISPID_KYN_SAVED_HEIGHT].ToI4(), 52);
         }},
        {"dots of the caption", {{"Caption", "Tank.1"}},
         [](const ComponentRecord& r, FakeComponent& f) {
             // The dot becomes an underscore before the caption is stored, so the record and the
             // control hold the same changed text.
             EXPECT_EQ(r.m_strCaption, L"Tank_1");
             EXPECT_EQ(f.properties[dispid::DISPID_KYN_CAPTION].ToWString(), L"Tank_1");
         }},
        {"operate top as stored", {{"Top", "40"}},
         [](const ComponentRecord& r, FakeComponent& f) {
             EXPECT_EQ(r.m_rcBox.top, 40);
             EXPECT_EQ(r.m_rcDisplayBox, r.m_rcBox);
             EXPECT_EQ(f.properties[dispid::DISPID_KYN_SAVED_TOP].ToI4(), 40);
             EXPECT_EQ(r.m_nSortIndex, 1);
             // The key is the window handle of the newly created control and not a value from the
             // element, so it differs from one read to the next.
             EXPECT_EQ(r.m_nKey, r.m_pControl->GetSafeHwnd().ToI4());
             EXPECT_EQ(f.properties[dispid::DISPID_KYN_KEY].ToI4(), r.m_nKey);
         }},
        {"design top inverted", {{"IsOperatorView", "False"}, {"Top", "120"}},
         [](const ComponentRecord& r, FakeComponent& f) {
             // In the design view the stored top changes sign and the height is added afterwards:
             // top is -120, bottom is -120 + 60 = -60, right is 10 + 80 = 90. An operate record
             // keeps its top as stored, as the case above shows.
             EXPECT_EQ(r.m_rcBox, (win::RECT{10, -120, 90, -60}));
             EXPECT_EQ(r.m_rcDisplayBox, r.m_rcBox);
             // The element still carries IsVisibleLable="False" from the defaults, yet the design
             // record is expected to show its label.
             EXPECT_EQ(r.m_bLabelVisible, 1);
             // Uses count() because operator[] would insert the entry whose absence is being
             // checked.
             EXPECT_FALSE(f.properties.count(dispid::DISPID_KYN_SAVED_TOP));
         }},
        {"hidden at run time", {{"IsVisibleAtRunTime", "False"}, {"m_sHelpString", "help &amp; more"}},
         [](const ComponentRecord&, FakeComponent& f) {
             EXPECT_FALSE(f.properties[dispid::DISPID_KYN_VISIBLE_AT_RUNTIME].ToBool());
             EXPECT_EQ(f.properties[dispid::DISPID_KYN_HELP_STRING].ToWString(), L"help & more");
         }},
        {"extreme position is bounded", {{"IsOperatorView", "False"}, {"Top", "-2147483648"}, {"Left", "2147483647"}},
         [](const ComponentRecord& r, FakeComponent&) {
             // Both numbers are at the ends of the 32-bit range: negating -2147483648 has no int
             // result, and adding the width 80 to 2147483647 would overflow. The bound therefore
             // has to apply before the box is built, which gives limit for left and top and limit
             // + 80 and limit + 60 for the other sides.
             const int limit = ProjectXml::kCoordinateLimit;
             EXPECT_EQ(r.m_rcBox, (win::RECT{limit, limit, limit + 80, limit + 60}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCommon();
        model().m_pFrame = &host;
        ReadElements(ComponentElement(c.changes));
        ASSERT_EQ(model().m_Components.size(), 1u);
        c.check(Only(), FakeOfOnly());
    }
}

// The empty version makes the stored "False" lose to True. With the default version "1.2" the same
// attribute hides the control, as the case "hidden at run time" checks.
TEST_F(ComponentElementTest, AFileWithoutVersionShowsEveryComponentAtRunTime) {
    ReadElements(ComponentElement({{"IsVisibleAtRunTime", "False"}}), "");
    EXPECT_TRUE(FakeOfOnly().properties[dispid::DISPID_KYN_VISIBLE_AT_RUNTIME].ToBool());
}

TEST_F(ComponentElementTest, IgnoredProgIdLogsOncePerEntryAndCreatesNothing) {
    IgnoreEntry entry;
    entry.m_strProgID = kFakeProgId;
    // The same entry is listed twice on purpose: the search does not stop at the first match, so
    // one element gives two identical lines and two identical codes.
    model().m_IgnoreList = {entry, entry};
    ReadElements(ComponentElement({}));
    EXPECT_TRUE(model().m_Components.empty());
    const std::wstring line = LoadResString(IDS_COMPONENT) + L" " + kFakeProgId + L" " + LoadResString(IDS_NOT_LOADED_IGNORED);
    EXPECT_EQ(host.log, (std::vector<std::wstring>{line, line}));
    const std::pair<int, std::uint32_t> error{1, 0xC0020008u};
    EXPECT_EQ(host.logCodes, (std::vector<std::pair<int, std::uint32_t>>{error, error}));
}

// Each attribute text is converted to the type of the property it names, and the expected Variant
// fixes both value and type. Signed, unsigned, 16-bit, 64-bit and floating types are covered,
// along with properties that must be left alone.
TEST_F(ComponentElementTest, PropertyAttributesAreConvertedByTheirType) {
    ReadElements(ComponentElement({{"Enabled", "True"},
                                   {"BackColor", "-16777216"},
                                   {"Mode", "-70000"},
                                   {"Count", " +42xyz"},
                                   {"Gain", "2.5"},
                                   {"Ratio", "-0.125"},
                                   {"Word", "-65535"},
                                   {"Mask", "-7"},
                                   {"Big", "5000000000"},
                                   {"UBig", "18446744073709551615"},
                                   {"Index", "-3"},
                                   {"Flags", "4000000000"},
                                   {"Note", "never read"},
                                   {"StartOrder", "7"}}));
    FakeComponent& fake = FakeOfOnly();
    // Mode keeps the low 16 bits: -70000 + 65536 = -4464. The unsigned types drop the sign instead
    // of wrapping, so "-65535" gives 65535 and not 1, and "-7" gives 7. For Count, the leading
    // space, the plus sign and the trailing letters do not stop the number 42 from being read.
    const struct {
        com::DISPID dispid;
        Variant expected;
    } cases[] = {
        {kEnabled, Variant(true)},
        {kBackColor, Variant(std::int32_t{-16777216})},
        {kMode, Variant(std::int16_t{-4464})},   // kept to 16 bits
        {kCount, Variant(std::int32_t{42})},
        {kGain, Variant(2.5f)},
        {kRatio, Variant(-0.125)},
        {kWord, Variant(std::uint16_t{65535})},
        {kMask, Variant(std::uint32_t{7})},
        {kBig, Variant(std::int64_t{5000000000})},
        {kUBig, Variant(std::uint64_t{18446744073709551615u})},
        {kIndex, Variant::Int(-3)},
        {kFlags, Variant::UInt(4000000000u)},
        {kStartOrder, Variant(std::int32_t{7})},
        // The design box's width stands for a geometry DWORD; the element's common Width is read.
        {kSizeWidth, Variant(std::uint32_t{80})},
        // Absent text is put back with the control's own text.
        {kTitle, Variant(L"own title")},
    };
    // A property that was never set appears here as a default Variant inserted by operator[], so
    // it fails as a mismatch. The two absence checks that follow use count() for the same reason.
    for (const auto& c : cases) EXPECT_EQ(fake.properties[c.dispid], c.expected) << c.dispid;
    EXPECT_FALSE(fake.properties.count(kNote));
    EXPECT_FALSE(fake.properties.count(kHiddenBool));
    EXPECT_TRUE(host.messageBoxes.empty());
}

// The refusal of Value must not end the loop over the properties: StartOrder has to arrive as 9
// after the message box was shown.
TEST_F(ComponentElementTest, ARefusedPropertyIsShownAndTheNextIsStillRead) {
    ReadElements(ComponentElement(
        {{"ProgID", Utf8(kOtherProgId)}, {"CLSID", ClassText(kOtherProgId)}, {"Value", "3"}, {"StartOrder", "9"}}));
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    const std::wstring& text = host.messageBoxes[0];
    // rfind with position 0 yields 0 just when the text starts with the given string. The part
    // after the last tab is left unchecked.
    EXPECT_EQ(text.rfind(LoadResString(IDS_COMPONENT) + L": " + kOtherProgId + L",\n " +
                             LoadResString(IDS_PROPERTY_NOT_SUPPORTED) + L": \n\tValue\n\tdoc of Value\n\t",
                         0),
              0u)
        << text.size();
    EXPECT_EQ(FakeOfOnly().properties[kStartOrder].ToI4(), 9);
}

TEST_F(ComponentElementTest, DebugFlagWatchesADesignInstanceAndItsTwinOnly) {
    const std::string guid = Utf8(com::Guid::Create().ToString());
    // The design element comes first in the file, yet the record at index 0 is taken as the
    // operate one, so indices do not follow the order of the elements. The shared guid is what
    // joins the two as twins.
    ReadElements(ComponentElement({{"IsOperatorView", "False"}, {"IsDebug", "True"}}, guid) +
                 ComponentElement({{"IsDebug", "True"}}, guid));
    ASSERT_EQ(model().m_Components.size(), 2u);
    const ComponentRecord& operate = model().m_Components[0];
    const ComponentRecord& design = model().m_Components[1];
    EXPECT_EQ(design.m_pTwinControl, operate.m_pControl);
    // Each control holds the window handle of the other, so the link has to be checked in both
    // directions.
    EXPECT_EQ(FakeOf(design.m_pControl)->properties[dispid::DISPID_KYN_TWIN].ToI4(), operate.m_pControl->GetSafeHwnd().ToI4());
    EXPECT_EQ(FakeOf(operate.m_pControl)->properties[dispid::DISPID_KYN_TWIN].ToI4(), design.m_pControl->GetSafeHwnd().ToI4());
    EXPECT_EQ(design.m_bDebug, 1);
    EXPECT_EQ(operate.m_bDebug, 1);
    // The design instance, index 1, is watched first and its twin, index 0, follows. The operate
    // control must receive the watch message once, although its own element also asks for
    // debugging.
    EXPECT_EQ(host.watched, (std::vector<int>{1, 0}));
    EXPECT_EQ(std::count(FakeOf(operate.m_pControl)->messages.begin(), FakeOf(operate.m_pControl)->messages.end(),
                         win::WM_KYN_WATCH),
              1);
    EXPECT_EQ(host.steps.at(1), L"loaded, watched");

    // An operate instance without a design twin: its own IsDebug="True" neither sets the flag nor
    // starts a watch. The references taken above point into the old records and must not be used
    // after this reset.
    ResetCommon();
    model().m_pFrame = &host;
    host.watched.clear();
    ReadElements(ComponentElement({{"IsDebug", "True"}}));
    EXPECT_EQ(Only().m_bDebug, 0);
    EXPECT_TRUE(host.watched.empty());
}

TEST_F(ComponentElementTest, OperateInstanceIsPlacedWithTheViewScrollAndColour) {
    host.NewPage();   // the page the file's page follows, so the view set up here is not the one read into
    ReadElements(ComponentElement({{"Left", "110"}, {"Top", "60"}}));
    const ComponentRecord& record = model().m_Components.at(0);
    FakeComponent& fake = *FakeOf(record.m_pControl);
    // Page 0 was added by hand, so the page read from the file is number 1, and the control must
    // belong to the operate view of that one.
    EXPECT_EQ(record.m_pHostView, host.Page(1).OperateView());
    // Exactly one message of each kind is expected, so a second colouring or refresh during
    // placement would fail too.
    EXPECT_EQ(std::count(fake.messages.begin(), fake.messages.end(), win::WM_KYN_SET_BKCOLOR), 1);
    EXPECT_EQ(std::count(fake.messages.begin(), fake.messages.end(), win::WM_KYN_REFRESH), 1);
    win::RECT window;
    win::GetWindowRect(record.m_pControl->GetSafeHwnd(), &window);
    // Just the size is compared, 80 by 60 from the default attributes; the window's position is
    // not checked.
    EXPECT_EQ(window.Width(), 80);
    EXPECT_EQ(window.Height(), 60);
}

// A group comment is a record without a control, so its caption and colour can be held by the
// record alone. Its box follows the design rule: top -200, bottom -200 + 60 = -140.
TEST_F(ComponentElementTest, GroupCommentTakesItsCaptionAndColour) {
    ReadElements(ComponentElement({{"ProgID", "GroupBox"},
                                   {"CLSID", "{DF5C77A4-9902-4941-B3AA-FA399A545668}"},
                                   {"IsOperatorView", "False"},
                                   {"Caption", "Pumps.A"},
                                   {"Top", "200"},
                                   {"GroupName", "ignored"},
                                   {"GroupColor", "255"}}));
    const ComponentRecord& record = Only();
    EXPECT_EQ(record.m_strProgID, L"GroupBox");
    EXPECT_EQ(record.m_pControl, nullptr);
    EXPECT_EQ(record.m_strCaption, L"Pumps_A");
    EXPECT_EQ(record.m_crColor, 255u);
    EXPECT_EQ(record.m_rcBox, (win::RECT{10, -200, 90, -140}));
    // GroupName does not replace the caption, which comes from Caption; its text ends up as the
    // first record of the host's property list.
    EXPECT_EQ(host.propertyList.Records().at(0).m_strValue, L"ignored");
}

}  // namespace
}  // namespace project_test
