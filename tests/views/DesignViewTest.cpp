// The design view's logic without a display: a renderer stand-in answers chosen pick codes, the
// stand-in components write down the DISPID 228 calls that tell them of a link.
#include "ViewFixture.h"

#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "model/SignalTypes.h"
#include "model/ValueBuffers.h"
#include "platform/com/ClassRegistry.h"
#include "views/PickCodes.h"

namespace views_test {
namespace {

using namespace contact_type;
using contact_side::LEFT;
using contact_side::RIGHT;

// Answers the code set for a point, else nothing; counts the frames.
class PickStandIn : public SchematicRenderer {
public:
    int Create(CQuorvel2View*, const win::RECT&) override { return 0; }
    void Render(bool) override { ++frames; }
    // The lookup is exact: a point one pixel away from an entered one yields pick::kNoHit, so a
    // test has to click the very point that At returned. The third argument plays no part.
    int Pick(int x, int y, int) override {
        const auto found = codes.find({x, y});
        return found == codes.end() ? pick::kNoHit : found->second;
    }
    std::map<std::pair<int, int>, int> codes;
    int frames = 0;
};

// Each test starts with two components on one page. The source has a single output, and the target
// has a contact that accepts it (1, IN_SIGNAL) and one that refuses it on type (2, IN_BOOL), so
// both outcomes of a wiring attempt are at hand without further setup.
class DesignViewTest : public ViewTest {
protected:
    void SetUp() override {
        // Installed before NewPage creates the view, so that the view gets its renderer from this
        // factory and the cast below holds.
        CQuorvel2View::SetRendererFactory([] { return std::make_unique<PickStandIn>(); });
        ViewTest::SetUp();
        page = NewPage();
        ASSERT_NE(page, nullptr);
        view = page->m_pDesignView;
        // Zoom-to-fit depends on the window's size, and its test computes with these same 800 x
        // 600.
        win::MoveWindow(view->GetSafeHwnd(), 0, 0, 800, 600);
        // The static_cast checks nothing at run time; it is right only because the factory above
        // makes nothing but PickStandIn. The assertion after it catches a null renderer, not one
        // of another class.
        renderer = static_cast<PickStandIn*>(view->Renderer());
        ASSERT_NE(renderer, nullptr);
        source = PlaceDesign(page, -200, 0);
        target = PlaceDesign(page, 100, -60);
        AddContact(source, 1, RIGHT, OUT_SIGNAL, 1.0f, 0.5f);
        AddContact(target, 1, LEFT, IN_SIGNAL, 0.0f, 0.5f);
        AddContact(target, 2, LEFT, IN_BOOL, 0.0f, 0.8f);
    }
    void TearDown() override {
        // The base class tears down first, while the factory is still in place. The factory
        // belongs to the view class and not to one view, so without the reset it would stay set
        // for tests of other fixtures.
        ViewTest::TearDown();
        CQuorvel2View::SetRendererFactory(nullptr);
    }

    // Where the stand-in renderer puts each object: one client point per code.
    win::POINT At(int code) {
        // The x comes from the number of codes entered so far: the first point is (10, 20), the
        // second (17, 20), the third (24, 20). The map only grows during a test, so points never
        // collide. Asking twice for one code gives two points that both answer it.
        const int x = 10 + static_cast<int>(renderer->codes.size()) * 7;
        renderer->codes[{x, 20}] = code;
        return {x, 20};
    }
    // The name is dereferenced unchecked, so the index and contact must be a pair that
    // pick::ContactName can encode.
    win::POINT ContactAt(int index, int contact) { return At(*pick::ContactName(index, contact)); }
    void Press(win::POINT at, win::WPARAM keys = 0) { Click(view, at, keys); }
    // By default the move reports a held left button, as in a drag; pass 0 for a plain hover. The
    // point is in client coordinates, as WM_MOUSEMOVE requires.
    void Move(win::POINT to, win::WPARAM keys = win::MK_LBUTTON) {
        win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEMOVE, keys, win::MAKELPARAM(to.x, to.y));
    }
    // The messages go straight to the view's window, so keyboard focus doesn't matter.
    void Key(int key) {
        win::SendMessage(view->GetSafeHwnd(), win::WM_KEYDOWN, win::WPARAM(key), 0);
        win::SendMessage(view->GetSafeHwnd(), win::WM_KEYUP, win::WPARAM(key), 0);
    }
    // Begins at the source's output and clicks the target's contact.
    void Wire(int targetContact, win::WPARAM keys = 0) {
        // A link that is already being drawn, say after a refused target or a Ctrl completion, is
        // carried on instead of begun anew. Tests that need a fresh link must end the old one
        // first.
        if (!Common().m_bDrawingLink) Press(ContactAt(source, 1));
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(Common().m_bDrawingLink);
        Press(ContactAt(target, targetContact), keys);
    }
    // Counts the calls recorded so far, not those since the last action, so a test that wires more
    // than once compares with a count taken beforehand.
    std::size_t LinkCalls(int index) const {
        return StandInOf(WindowOf(index))->CallsOf(dispid::DISPID_KYN_LINK).size();
    }
    int CompleteLinks() const {
        int complete = 0;
        // A link under the mouse has its first window but no second one, so it sits in m_Links
        // without being counted here.
        for (const LinkRecord& link : Common().m_Links) complete += link.m_hFirstWnd && link.m_hSecondWnd ? 1 : 0;
        return complete;
    }

    CChildFrame* page = nullptr;
    CQuorvel2View* view = nullptr;
    // Not owned: the factory hands the renderer over in a unique_ptr, and this pointer is valid
    // only as long as the view keeps it.
    PickStandIn* renderer = nullptr;
    // Indexes into m_Components, not window handles; WindowOf turns them into handles.
    int source = -1, target = -1;
};

TEST_F(DesignViewTest, AnOutputWiredToACompatibleInputTellsBothComponents) {
    Wire(1);
    const CCommon& common = Common();
    ASSERT_EQ(common.m_Links.size(), 1u);
    const LinkRecord& link = common.m_Links[0];
    EXPECT_FALSE(common.m_bDrawingLink);
    EXPECT_EQ(link.m_bBegun, 0);
    EXPECT_EQ(link.m_hFirstWnd, WindowOf(source));
    EXPECT_EQ(link.m_hSecondWnd, WindowOf(target));
    EXPECT_EQ(link.m_nSecondContact, 1);
    EXPECT_EQ(link.m_crColor, 0x008000u);
    EXPECT_TRUE(common.m_Components[source].Contact(1)->m_bLinked);
    EXPECT_TRUE(common.m_Components[target].Contact(1)->m_bLinked);
    const auto calls = StandInOf(WindowOf(source))->CallsOf(dispid::DISPID_KYN_LINK);
    ASSERT_EQ(calls.size(), 1u);
    // Arguments 0 and 2 carry the two window handles as 32-bit integers, the end the link was
    // drawn from first. Both components must be told, and once each.
    EXPECT_EQ(calls[0].args[0].ToI4(), WindowOf(source).ToI4());
    EXPECT_EQ(calls[0].args[2].ToI4(), WindowOf(target).ToI4());
    EXPECT_EQ(LinkCalls(target), 1u);
}

TEST_F(DesignViewTest, RefusedTargetsLeaveTheLinkBeingDrawnAndTheComponentsUntold) {
    struct Case {
        const char* what;
        int targetContact;
        // The duplicate case needs a finished link to repeat, so linkFirst makes one. The first
        // case ends with no links at all, the second with the one completed link still there.
        bool linkFirst;
    } cases[] = {{"an incompatible type", 2, false}, {"the same two contacts again", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linkFirst) Wire(1);
        // Both counts are taken after the optional first link; otherwise its own notification
        // would look like one caused by the refused click.
        const std::size_t callsBefore = LinkCalls(source);
        const int completeBefore = CompleteLinks();
        Wire(c.targetContact);
        EXPECT_TRUE(Common().m_bDrawingLink);
        EXPECT_EQ(LinkCalls(source), callsBefore);
        EXPECT_EQ(CompleteLinks(), completeBefore);
        // A reference into m_Links, good only until Escape removes the record, so everything about
        // the drawn link is checked before the key is sent.
        const LinkRecord& drawn = Common().m_Links[Common().m_nCurrentLink];
        EXPECT_EQ(drawn.m_bBegun, 1);
        EXPECT_FALSE(drawn.m_hSecondWnd);
        Key(win::VK_ESCAPE);
        EXPECT_FALSE(Common().m_bDrawingLink);
        EXPECT_EQ(Common().m_Links.size(), std::size_t(completeBefore)) << "Escape removes the unfinished link";
    }
}

TEST_F(DesignViewTest, ADuplicateLeavesTheLinkDanglingForAnotherTarget) {
    Wire(1);
    Wire(1);
    // The refused click must leave no trace of its target: the contact is -1 and the window null,
    // while the record stays as the second link beside the completed one.
    const LinkRecord& drawn = Common().m_Links.back();
    EXPECT_EQ(drawn.m_nSecondContact, -1);
    EXPECT_FALSE(drawn.m_hSecondWnd);
    EXPECT_EQ(Common().m_Links.size(), 2u);
}

// Ctrl wires one output to several inputs, but only after a link was really made.
TEST_F(DesignViewTest, CtrlBeginsTheNextLinkOnlyAfterARealCompletion) {
    const int third = PlaceDesign(page, 100, 200);
    AddContact(third, 1, LEFT, IN_SIGNAL, 0.0f, 0.5f);
    Wire(1, win::MK_CONTROL);
    // One click yields two records: the completed link and a new one that starts from the same
    // output contact.
    ASSERT_EQ(Common().m_Links.size(), 2u);
    EXPECT_TRUE(Common().m_bDrawingLink) << "the next link is begun at once";
    EXPECT_EQ(Common().m_Links[1].m_hFirstWnd, WindowOf(source));
    EXPECT_EQ(Common().m_Links[1].m_nFirstContact, 1);

    // Both clicks hold Ctrl and both are refused. If Ctrl were acted on without a completion, each
    // could add another begun link and the count would pass 2.
    Press(ContactAt(target, 2), win::MK_CONTROL);   // incompatible
    Press(ContactAt(target, 1), win::MK_CONTROL);   // duplicate
    EXPECT_EQ(Common().m_Links.size(), 2u) << "no second link is begun while one is drawn";

    // Without Ctrl the completion ends the drawing, which leaves the links to the target and to
    // the third component.
    Press(ContactAt(third, 1));
    EXPECT_FALSE(Common().m_bDrawingLink);
    EXPECT_EQ(CompleteLinks(), 2);
}

// The choice depends on the program IDs of both ends as well as on the contact number. With a
// GeneratorSinus source, contact 5 is refused and contact 9 accepted; contact 2 is accepted too.
TEST_F(DesignViewTest, AGeneratorAllTakesOnlyTheGeneratorItsContactNames) {
    Common().m_Components[source].m_strProgID = L"KYN.GeneratorSinus.1";
    Common().m_Components[target].m_strProgID = L"KYN.GeneratorAll.1";
    for (int contact : {5, 9}) AddContact(target, contact, LEFT, IN_SIGNAL, 0.0f, 0.1f * contact);
    struct Case {
        int contact;
        bool kept;
    } cases[] = {{5, false}, {2, true}, {9, true}};
    for (const Case& c : cases) {
        // The fixture made contact 2 an IN_BOOL, which would be refused on type alone. As an
        // IN_SIGNAL it leaves the generator rule as the only thing that can decide.
        AddContact(target, 2, LEFT, IN_SIGNAL, 0.0f, 0.8f);
        const std::size_t calls = LinkCalls(target);
        // Read afresh in each pass because accepted links pile up: the expected totals after the
        // three cases are 0, 1 and 2.
        const int complete = CompleteLinks();
        Wire(c.contact);
        EXPECT_EQ(CompleteLinks(), complete + (c.kept ? 1 : 0)) << c.contact;
        EXPECT_EQ(LinkCalls(target), calls + (c.kept ? 1 : 0)) << "refused before the components hear of it";
        EXPECT_EQ(Common().m_Components[target].Contact(c.contact)->m_bLinked, c.kept ? 1 : 0);
        // Drops the refused link, so that the next Wire begins at the source again instead of
        // carrying the old one on.
        if (!c.kept) Key(win::VK_ESCAPE);
    }
}

TEST_F(DesignViewTest, AnInitializationComponentIsToldWhenALinkReachesIt) {
    Common().m_Components[target].m_strProgID = L"KYN.Initialization.1";
    Wire(1);
    // Pumped before looking, so that a notification that was posted rather than sent has arrived.
    win::PumpMessages();
    const auto told = ReceivedOf(win::WM_KYN_INITIALIZE);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].window, WindowOf(target));
}

TEST_F(DesignViewTest, DeletingTheComponentALinkIsDrawnFromCancelsTheLink) {
    Press(ContactAt(source, 1));
    ASSERT_TRUE(Common().m_bDrawingLink);
    // The selection is held twice, as a list of indexes and as a flag in each record, and setting
    // it by hand means setting both.
    Common().m_SelectedComponents = {unsigned(source)};
    Common().m_Components[source].m_bSelected = 1;
    Key(win::VK_DELETE);
    // The unfinished link holds the deleted component's window as its first end; left in place, it
    // would point to a window that no longer exists.
    EXPECT_FALSE(Common().m_bDrawingLink);
    EXPECT_TRUE(Common().m_Links.empty());
}

TEST_F(DesignViewTest, PressingOnALinkAndDraggingOnlySelectsIt) {
    Wire(1);
    const win::RECT before = Common().m_Components[source].m_rcBox;
    const schematic::PointF pan = view->Pan();
    const win::POINT onLink = At(pick::LinkName(0));
    // The button goes down on the link and the mouse then moves 80 by 50, which on the empty sheet
    // would pan and on a body would move it. Here neither may happen.
    win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(onLink.x, onLink.y));
    Move({onLink.x + 80, onLink.y + 50});
    win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(onLink.x + 80, onLink.y + 50));
    EXPECT_EQ(view->Pan(), pan);
    EXPECT_EQ(view->CommittedPan(), pan);
    EXPECT_EQ(Common().m_Components[source].m_rcBox, before);
    // The braces make a list of one element, link index 0, not an empty list.
    EXPECT_EQ(Common().m_SelectedLinks, std::vector<unsigned>{0});
    EXPECT_EQ(Common().m_Links[0].m_bSelected, 1);
}

TEST_F(DesignViewTest, DraggingTheEmptySheetPans) {
    Drag(view, {300, 300}, {250, 340});
    // The pan changes by start minus end: 300 - 250 = 50 across and 300 - 340 = -40 down. No pick
    // codes are entered, so the press hits nothing. The second drag goes 10 to the right and takes
    // x from 50 to 40.
    EXPECT_EQ(view->Pan(), (schematic::PointF{50, -40}));
    EXPECT_EQ(view->CommittedPan(), view->Pan());
    Drag(view, {300, 300}, {310, 300});
    EXPECT_EQ(view->Pan(), (schematic::PointF{40, -40})) << "the next drag goes on from there";
}

TEST_F(DesignViewTest, ADraggedBodyLandsOnThe25GridTruncatedTowardZero) {
    Common().m_bGridLinkage = 1;
    ComponentRecord& record = Common().m_Components[source];
    record.m_rcBox = record.m_rcDisplayBox = {-37, 12, 25, 64};
    // This is the first point asked of At, so the body lies at (10, 20) and the drag is 61 right
    // and 30 down.
    Drag(view, At(*pick::BodyName(source)), {10 + 61, 20 + 30});
    // The schematic's y grows upward, so 30 down means -30. The result fits cutting the start
    // corner too: -37 becomes -25, plus 61 is 36, cut to 25; 12 becomes 0, less 30 is -30, cut to
    // -25. Cutting only the sums, 24 and -18, would give 0 and 0. The size of 62 by 52 is kept.
    EXPECT_EQ(record.m_rcBox, (win::RECT{25, -25, 87, 27}));
    EXPECT_EQ(record.m_rcDisplayBox, record.m_rcBox);
    EXPECT_EQ(Common().m_SelectedComponents, std::vector<unsigned>{unsigned(source)});
}

TEST_F(DesignViewTest, ArrowKeysMoveTheSelectionAndItsLinkEnds) {
    Wire(1);
    Press(At(*pick::BodyName(target)));
    const win::RECT box = Common().m_Components[target].m_rcBox;
    const float endY = Common().m_Links[0].m_fSecondY;
    Key(win::VK_UP);
    win::RECT moved = box;
    // Up adds 5 to y because the schematic's y grows upward. The target is the link's second end,
    // so m_fSecondY has to rise by the same amount or the line would come away from its contact.
    win::OffsetRect(&moved, 0, 5);
    EXPECT_EQ(Common().m_Components[target].m_rcBox, moved);
    EXPECT_FLOAT_EQ(Common().m_Links[0].m_fSecondY, endY + 5);
}

TEST_F(DesignViewTest, TheWheelZoomsAboutTheCursorAndStopsAtTheEnds) {
    const win::POINT cursor{620, 140};
    win::POINT screen = cursor;
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages used here, while
    // the view's conversion takes client ones. Hence the two versions of the cursor point.
    win::ClientToScreen(view->GetSafeHwnd(), &screen);
    const schematic::PointF anchor = view->ClientToSchematicPoint(cursor.x, cursor.y);
    auto wheel = [&](int delta, win::WPARAM keys = 0) {
        // The low word holds the key flags and the high word the signed delta; 120 is one notch.
        win::SendMessage(view->GetSafeHwnd(), win::WM_MOUSEWHEEL, win::MAKEWPARAM(int(keys), delta),
                         win::MAKELPARAM(screen.x, screen.y));
    };
    for (int i = 0; i < 7; ++i) wheel(120);
    EXPECT_EQ(view->ZoomIndex(), schematic::kMaxZoomIndex);
    const schematic::PointF zoomedIn = view->ClientToSchematicPoint(cursor.x, cursor.y);
    // The schematic point under the cursor must stay put while zooming; the tolerance leaves room
    // for float rounding.
    EXPECT_NEAR(zoomedIn.x, anchor.x, 0.05);
    EXPECT_NEAR(zoomedIn.y, anchor.y, 0.05);
    // With MK_XBUTTON1 a single notch takes the index from the maximum straight to 0.
    wheel(-120, win::MK_XBUTTON1);
    EXPECT_EQ(view->ZoomIndex(), 0);
    wheel(-120, win::MK_LBUTTON);
    EXPECT_EQ(view->ZoomIndex(), 0) << "ignored while the button is down";
    // Tried in the other direction as well: a notch down at index 0 might leave the index
    // unchanged for another reason.
    wheel(120, win::MK_LBUTTON);
    EXPECT_EQ(view->ZoomIndex(), 0);
    wheel(-120, win::MK_SHIFT);
    EXPECT_EQ(view->ZoomIndex(), 0) << "Shift pans instead";
}

TEST_F(DesignViewTest, ZoomToFitShowsEveryComponent) {
    // The boxes run from -200 to 162 and from -60 to 52 in 800 x 600: the width decides.
    win::SendMessage(view->GetSafeHwnd(), win::WM_COMMAND, ID_ZOOM_TO_FIT);
    // The width of 362 allows 800 / 362 = 2.21 and the height of 112 allows 600 / 112 = 5.36; the
    // smaller one counts.
    EXPECT_EQ(view->ZoomIndex(), 7) << "fit 2.2: 2.0 is the largest below it";
    for (int index : {source, target}) {
        const win::RECT& box = Common().m_Components[index].m_rcBox;
        // With y growing upward, the RECT's bottom is the box's upper edge. So left and bottom
        // give the upper left corner on screen, and right and top give the lower right one.
        const schematic::PointF corner = schematic::SchematicToClient({float(box.left), float(box.bottom)}, {800, 600},
                                                                      view->Pan(), 2.0f);
        EXPECT_GE(corner.x, 0);
        EXPECT_GE(corner.y, 0);
        const schematic::PointF opposite = schematic::SchematicToClient({float(box.right), float(box.top)}, {800, 600},
                                                                        view->Pan(), 2.0f);
        EXPECT_LE(opposite.x, 800);
        EXPECT_LE(opposite.y, 600);
    }
}

// A library entry dragged onto the view lands at the cursor on the first move and follows it.
TEST_F(DesignViewTest, ALibraryDragPlacesTheEntryAsItsFlagsAsk) {
    // The design flag decides whether anything is placed. The operate flag adds a second instance
    // to a design one, but by itself, as in the last case, it creates nothing.
    struct Case {
        std::uint8_t operate, design;
        int designInstances, operateInstances;
    } cases[] = {{0, 1, 1, 0}, {1, 1, 1, 1}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        CCommon& common = Common();
        const std::size_t before = common.m_Components.size();
        common.m_PendingEntry.m_Clsid = com::ClassRegistry::Instance().CLSIDFromProgID(kStandInProgId);
        common.m_PendingEntry.m_bOperate = c.operate;
        common.m_PendingEntry.m_bDesign = c.design;
        // Set again in every pass, since the first mouse move uses the request up and clears it.
        common.m_bPlacementPending = 1;
        common.m_bLibraryDrag = 1;
        common.m_strViewMode = L"VI_COMPONENTS";
        Move({500, 200}, 0);
        EXPECT_FALSE(common.m_bPlacementPending);
        int designs = 0, operates = 0;
        // Only components added in this pass are counted. One hosted by this view is the design
        // instance; one hosted elsewhere is the operate instance.
        for (std::size_t i = before; i < common.m_Components.size(); ++i)
            (common.m_Components[i].m_pHostView == view ? designs : operates) += 1;
        EXPECT_EQ(designs, c.designInstances);
        EXPECT_EQ(operates, c.operateInstances);
        // Nothing was placed in this case, so back() would be a component from an earlier pass.
        if (!c.design) continue;
        // When both instances are made, the design one is expected last in the list, which is also
        // the index expected in the selection.
        const ComponentRecord& placed = common.m_Components.back();
        const schematic::PointF at = view->ClientToSchematicPoint(500, 200);
        EXPECT_EQ(placed.m_rcBox.left, int(at.x));
        EXPECT_EQ(placed.m_rcBox.top, int(at.y)) << "the box's low edge at the cursor";
        EXPECT_EQ(common.m_SelectedComponents, std::vector<unsigned>{unsigned(common.m_Components.size() - 1)});
        EXPECT_TRUE(common.m_bBodyHit) << "it follows the mouse as in a move";
        // Releasing the button ends the move, so the next pass doesn't start with this component
        // still following the mouse.
        win::SendMessage(view->GetSafeHwnd(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(500, 200));
    }
}

TEST_F(DesignViewTest, TheContactEventRegistersAContactOfTheKeyedComponent) {
    std::vector<com::Variant> args{com::Variant(WindowOf(source).ToI4()), com::Variant(std::int32_t{3}),
                                   com::Variant(L"Вход"), com::Variant(L"описание"), com::Variant(0.0f),
                                   com::Variant(0.25f), com::Variant(std::int32_t{LEFT}),
                                   com::Variant(std::int32_t{IN_SIGNAL}), com::Variant(std::int32_t{1}),
                                   com::Variant(false), com::Variant(true)};
    ASSERT_TRUE(StandInOf(WindowOf(source))->FireForTest(dispid::EVENT_KYN_REGISTER_CONTACT, args));
    const ContactRecord& contact = *Common().m_Components[source].Contact(3);
    EXPECT_EQ(contact.m_strName, L"Вход");
    EXPECT_EQ(contact.m_nType, IN_SIGNAL);
    // The event passes y as 0.25 and the record keeps 1 - 0.25 = 0.75, so the two measure from
    // opposite edges.
    EXPECT_FLOAT_EQ(contact.m_fY, 0.75f);
    EXPECT_EQ(contact.m_bFlagB, 1);
}

TEST_F(DesignViewTest, TheQueryStateEventAnswersTheStartTypeWhileALinkIsDrawn) {
    auto query = [this] {
        // Starts at -1, so that an event nobody answers can be told from the answer 0 given when
        // no link is drawn.
        std::int32_t state = -1;
        std::vector<com::Variant> args{com::Variant::ByRef(&state)};
        StandInOf(WindowOf(target))->FireForTest(dispid::EVENT_KYN_QUERY_STATE, args);
        return state;
    };
    EXPECT_EQ(query(), 0);
    Press(ContactAt(source, 1));
    // The target asks, but the answer is the type of the contact at which the link began, on the
    // source.
    EXPECT_EQ(query(), OUT_SIGNAL);
}

// The buffers' addresses travel pointer-wide; a count of zero or less is refused with -1 and 0.
TEST_F(DesignViewTest, TheBufferEventsHandOutAddressesOrRefuse) {
    // The order of the rows matters: each kind of buffer is numbered from 0 on its own, so the
    // second int64 request gets index 1 although two other kinds came before it.
    // EVENT_KYN_ALLOC_BUFFER succeeds with a count of 0, because the refusal concerns the counted
    // kinds.
    struct Case {
        com::DISPID event;
        std::int32_t count;
        std::int32_t index;
        bool allocated;
    } cases[] = {{dispid::EVENT_KYN_ALLOC_BUFFER, 0, 0, true},  {dispid::EVENT_KYN_ALLOC_STRINGS, 5, 0, true},
                 {dispid::EVENT_KYN_ALLOC_INT64, 5, 0, true},   {dispid::EVENT_KYN_ALLOC_INT64, 3, 1, true},
                 {dispid::EVENT_KYN_ALLOC_STRINGS, 0, -1, false}, {dispid::EVENT_KYN_ALLOC_INT64, -4, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Both outputs start at 99, a value none of the cases expects, so a refusal passes only if
        // it really writes -1 and 0.
        std::int32_t index = 99;
        std::int64_t address = 99;
        std::vector<com::Variant> args{com::Variant(std::int32_t{1}), com::Variant(false), com::Variant(c.count),
                                       com::Variant::ByRef(&index), com::Variant::ByRef(&address)};
        ASSERT_TRUE(StandInOf(WindowOf(source))->FireForTest(c.event, args));
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(address != 0, c.allocated);
        if (!c.allocated) {
            EXPECT_EQ(address, 0);
            continue;
        }
        if (c.event == dispid::EVENT_KYN_ALLOC_BUFFER) {
            const auto* block = reinterpret_cast<const std::uint8_t*>(static_cast<std::intptr_t>(address));
            // The OR is 0 only if both bytes are. Reading the last one also touches the far end of
            // the block.
            EXPECT_EQ(block[0] | block[ValueBuffers::kBlockSize - 1], 0) << "a block starts zeroed";
        } else if (c.event == dispid::EVENT_KYN_ALLOC_STRINGS) {
            auto* strings = reinterpret_cast<std::wstring*>(static_cast<std::intptr_t>(address));
            // Assigning to the last element needs a constructed wstring there, so raw memory of
            // the right size wouldn't do.
            strings[c.count - 1] = L"last";
            EXPECT_TRUE(strings[0].empty());
        } else {
            reinterpret_cast<std::int64_t*>(static_cast<std::intptr_t>(address))[c.count - 1] = -1;
        }
    }
}

// Freed once, when the view goes, after its page's components: a component still reads its
// buffer while its own window is destroyed.
class BufferReader : public com::Control {
public:
    com::Variant Invoke(com::DISPID, com::InvokeKind, std::vector<com::Variant>&) override { return {}; }
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        // Reads the mark while the window is going and before the base class handles the message.
        // A control that never called Allocate has a null block and is passed over.
        if (msg == win::WM_DESTROY && block) markAtDestroy() = block[7];
        return com::Control::WindowProc(hwnd, msg, wParam, lParam);
    }
    void Allocate() {
        std::int32_t index = 0;
        std::int64_t address = 0;
        std::vector<com::Variant> args{com::Variant(std::int32_t{0}), com::Variant(false), com::Variant(std::int32_t{0}),
                                       com::Variant::ByRef(&index), com::Variant::ByRef(&address)};
        Fire(dispid::EVENT_KYN_ALLOC_BUFFER, args);
        block = reinterpret_cast<std::uint8_t*>(static_cast<std::intptr_t>(address));
        // The mark is a nonzero byte because the block starts zeroed; a zero read back would prove
        // nothing.
        if (block) block[7] = 0x5A;
    }
    // Static, because the control is gone by the time the test reads the value. It outlives a
    // single test, so it is reset before the page closes.
    static int& markAtDestroy() {
        static int mark = 0;
        return mark;
    }
    std::uint8_t* block = nullptr;
};

TEST_F(DesignViewTest, BuffersAreFreedAfterThePageComponentsAreGone) {
    const com::Guid clsid = com::Guid::FromString(L"{0B7E4C1A-2D3F-4A5B-8C6D-7E8F90A1B2C3}");
    // The registry is shared by the whole process, so a repeated run of this test finds the class
    // already there.
    if (!com::ClassRegistry::Instance().IsRegistered(clsid))
        com::ClassRegistry::Instance().Register(
            {clsid, L"Test.BufferReader.1", L"", L"", [] { return com::DispatchPtr(new BufferReader()); }});
    Common().m_PendingEntry.m_Clsid = clsid;
    // With operate off, only the design instance is made, so the new reader is the last component,
    // where the lookup below expects it.
    Common().m_PendingEntry.m_bOperate = 0;
    Common().CreateComponentInstance(true, view, 0, 0, true, 0, 0);
    auto* reader = dynamic_cast<BufferReader*>(
        &com::HostedControl::FromHandle(WindowOf(int(Common().m_Components.size()) - 1))->GetControl());
    ASSERT_NE(reader, nullptr);
    reader->Allocate();
    ASSERT_NE(reader->block, nullptr);
    BufferReader::markAtDestroy() = 0;
    Common().m_bClosingProject = 1;
    // SendMessage returns once the close has been handled. From here on reader and its block may
    // be gone, so only the static mark is read.
    win::SendMessage(page->GetSafeHwnd(), win::WM_CLOSE);
    EXPECT_EQ(BufferReader::markAtDestroy(), 0x5A) << "under the address sanitizer a freed block is a fault";
}

TEST_F(DesignViewTest, TheRelayEventHandsTheValueToThePeerAndPassesOverOtherWindows) {
    std::vector<com::Variant> args{com::Variant(WindowOf(target).ToI4()), com::Variant(std::int32_t{2}),
                                   com::Variant(1.5f), com::Variant(L"В")};
    ASSERT_TRUE(StandInOf(WindowOf(source))->FireForTest(dispid::EVENT_KYN_RELAY_TO_PEER, args));
    const auto calls = StandInOf(WindowOf(target))->CallsOf(dispid::DISPID_KYN_RELAY_VALUE);
    ASSERT_EQ(calls.size(), 1u);
    // The first argument of the event names the receiving window and isn't passed on; the other
    // three arrive moved down by one place.
    EXPECT_EQ(calls[0].args[0].ToI4(), 2);
    EXPECT_FLOAT_EQ(calls[0].args[1].ToR4(), 1.5f);
    EXPECT_EQ(calls[0].args[2].ToWString(), L"В");

    // The view's window hosts no control. The event still succeeds, and the value must not come
    // back to the sender instead.
    std::vector<com::Variant> toNoControl{com::Variant(view->GetSafeHwnd().ToI4()), com::Variant(std::int32_t{2}),
                                          com::Variant(1.5f), com::Variant(L"")};
    EXPECT_TRUE(StandInOf(WindowOf(source))->FireForTest(dispid::EVENT_KYN_RELAY_TO_PEER, toNoControl));
    EXPECT_TRUE(StandInOf(WindowOf(source))->CallsOf(dispid::DISPID_KYN_RELAY_VALUE).empty());
}

}  // namespace
}  // namespace views_test
