/*
 * Checks how links between contacts are begun, completed, refused, recognised as duplicates and
 * taken apart. A link is made in two steps that share the model's current link index: the begin
 * appends a half-filled record and the join fills in its second end, then tells the controls on
 * both sides and their twins. The checks read the link table, the contacts' link marks and the
 * journaled DISPID_KYN_LINK calls. Component indexes written as literals rely on the setup placing
 * A at 0 and B at 1.
 */
#include "ModelFixture.h"

#include <array>
#include <tuple>

#include "model/ComponentDispids.h"
#include "platform/win/Messages.h"

namespace model_test {
namespace {

using dispid::DISPID_KYN_LINK;

// Two components A and B with an output contact 1 (OUT_SIGNAL) on A and inputs on B.
class LinksTest : public ModelTest {
protected:
    // Contact 3 has type 20, which makes a link to it a manage link; contact 2 has type 2 and does
    // not. The journal is cleared last so that it starts without the traffic of the placements.
    void SetUp() override {
        ModelTest::SetUp();
        a = Place(true);
        b = Place(true);
        AddContact(a, 1, 2, 1);
        AddContact(b, 2, 1, 2);
        AddContact(b, 3, 1, 20);
        TheJournal() = Journal();
    }

    // Both steps go through the frame because it keeps the first contact between them; the join
    // itself is not given that number. Returns 0 when the link was completed and -1 when the join
    // was turned away.
    int Join(int first, int firstContact, int second, int secondContact) {
        frame.BeginLink(first, firstContact);
        return frame.JoinContacts(first, second, secondContact);
    }

    // (own window, own contact, peer window, peer contact) of each DISPID 228 call, in order.
    static std::vector<std::array<int, 4>> LinkCalls() {
        std::vector<std::array<int, 4>> calls;
        for (const Call& call : TheJournal().CallsOf(DISPID_KYN_LINK)) {
            // The first argument has to name the window that receives the call, so a call
            // delivered to the wrong end fails here whatever the test expects.
            EXPECT_EQ(call.window.ToI4(), call.args.at(0).ToI4());
            calls.push_back({call.args[0].ToI4(), call.args[1].ToI4(), call.args[2].ToI4(), call.args[3].ToI4()});
        }
        return calls;
    }

    int a = -1, b = -1;
};

TEST_F(LinksTest, JoinFillsTheLinkAndNotifiesBothEnds) {
    EXPECT_EQ(Join(a, 1, b, 2), 0);
    ASSERT_EQ(model().m_Links.size(), 1u);
    const LinkRecord& link = model().m_Links[0];
    EXPECT_EQ(link.m_hFirstWnd, WindowOf(a));
    EXPECT_EQ(link.m_hSecondWnd, WindowOf(b));
    EXPECT_EQ(link.m_FirstGuid, model().m_Components[a].m_Guid);
    EXPECT_EQ(link.m_SecondGuid, model().m_Components[b].m_Guid);
    EXPECT_EQ(link.m_nFirstContact, 1);
    EXPECT_EQ(link.m_nSecondContact, 2);
    EXPECT_EQ(link.m_nFirstComponent, a);
    EXPECT_EQ(link.m_nSecondComponent, b);
    EXPECT_EQ(link.m_nFirstSide, 2);
    EXPECT_EQ(link.m_nSecondSide, 1);
    EXPECT_EQ(link.m_bSameView, 1);
    EXPECT_EQ(link.m_crColor, 0x008000u);
    EXPECT_EQ(link.m_bManage, 0);
    EXPECT_EQ(model().m_Components[a].m_Contacts[0].m_bLinked, 1);
    EXPECT_EQ(model().m_Components[b].m_Contacts[1].m_bLinked, 1);
    EXPECT_EQ(model().m_Components[a].m_nKey, WindowOf(a).ToI4());
    // Beginning the link also leaves the first end's key in the scratch record.
    EXPECT_EQ(model().m_ScratchComponent.m_nKey, WindowOf(a).ToI4());
    const int wa = WindowOf(a).ToI4(), wb = WindowOf(b).ToI4();
    // Each end is told about itself first and its peer second, so the two calls mirror each other.
    EXPECT_EQ(LinkCalls(), (std::vector<std::array<int, 4>>{{wa, 1, wb, 2}, {wb, 2, wa, 1}}));
}

TEST_F(LinksTest, JoiningTheSameContactsTwiceLeavesOneLink) {
    Join(a, 1, b, 2);
    // From here on a notification could come only from the repeated join. The duplicate is dropped
    // before the controls are told, while a different second contact makes a link of its own.
    TheJournal() = Journal();
    Join(a, 1, b, 2);
    EXPECT_EQ(model().m_Links.size(), 1u);
    EXPECT_TRUE(TheJournal().CallsOf(DISPID_KYN_LINK).empty());
    Join(a, 1, b, 3);
    EXPECT_EQ(model().m_Links.size(), 2u);
}

TEST_F(LinksTest, BothEndsWithTwinsGetEightCallsInOrder) {
    PlaceBoth();   // 2 operate, 3 design
    PlaceBoth();   // 4 operate, 5 design
    // The contacts are set up on the design halves only. The operate twins are still told, with
    // the contact numbers of their partners.
    AddContact(3, 1, 2, 1);
    AddContact(5, 4, 1, 2);
    TheJournal() = Journal();
    Join(3, 1, 5, 4);
    const int x = WindowOf(3).ToI4(), xt = WindowOf(2).ToI4();
    const int y = WindowOf(5).ToI4(), yt = WindowOf(4).ToI4();
    EXPECT_EQ(LinkCalls(), (std::vector<std::array<int, 4>>{
                               {x, 1, y, 4}, {y, 4, x, 1},      // the ends
                               {x, 1, yt, 4}, {yt, 4, x, 1},    // first end, second's twin
                               {xt, 1, yt, 4}, {yt, 4, xt, 1},  // both twins
                               {xt, 1, y, 4}, {y, 4, xt, 1},    // first's twin, second end
                           }));
}

// The result tells how far the notification got: -2 when the second end refused after the first
// had accepted, -1 when the first refused, and 0 when a control is missing.
TEST_F(LinksTest, AFailingNotificationKeepsTheLink) {
    FakeOf(WindowOf(b))->refused.insert(DISPID_KYN_LINK);
    EXPECT_EQ(CCommon::LinkContacts(model().m_Components[a].m_pControl, 1, model().m_Components[b].m_pControl, 2), -2);
    FakeOf(WindowOf(a))->refused.insert(DISPID_KYN_LINK);
    TheJournal() = Journal();
    EXPECT_EQ(CCommon::LinkContacts(model().m_Components[a].m_pControl, 1, model().m_Components[b].m_pControl, 2), -1);
    // The refused call is journaled as well, so a count of one means the second end was not called
    // after the first refused.
    EXPECT_EQ(TheJournal().CallsOf(DISPID_KYN_LINK).size(), 1u);
    EXPECT_EQ(CCommon::LinkContacts(nullptr, 1, model().m_Components[b].m_pControl, 2), 0);
    // Both ends still refuse here, yet the link is stored with its second end filled in.
    Join(a, 1, b, 2);
    EXPECT_EQ(model().m_Links.size(), 1u);
    EXPECT_EQ(model().m_Links[0].m_hSecondWnd, WindowOf(b));
}

// The arguments of one join that has to be turned away. The indexes are literals: 0 is A, 1 is B,
// and 2 is just past the end of the table.
struct BadJoin {
    const char* what;
    int first, firstContact, second, secondContact;
};

TEST_F(LinksTest, OutOfRangeJoinsChangeNothing) {
    const BadJoin cases[] = {
        {"first none", 0xFFFF, 1, 1, 2},   {"second none", 0, 1, 0xFFFF, 2}, {"second past the end", 0, 1, 2, 2},
        {"negative index", -1, 1, 1, 2},   {"first contact 0", 0, 0, 1, 2},  {"second contact 0", 0, 1, 1, 0},
        {"second contact 101", 0, 1, 1, 101}, {"first contact 101", 0, 101, 1, 2},
    };
    for (const BadJoin& c : cases) {
        // A case with a valid first end leaves its begun link behind. Both the table and the
        // current index are reset so that the next case cannot complete it.
        model().m_Links.clear();
        model().m_nCurrentLink = kNoLink;
        frame.BeginLink(c.first, c.firstContact);
        // Whether the begin appends a link depends on the case: a valid first end does, a bad one
        // does not. The join is measured against this count and must not change it.
        const std::size_t begun = model().m_Links.size();
        EXPECT_EQ(frame.JoinContacts(c.first, c.second, c.secondContact), -1) << c.what;
        ASSERT_EQ(model().m_Links.size(), begun) << c.what;
        // A link that was begun has to stay half-filled, with no window and contact 0 at its
        // second end.
        if (begun) {
            EXPECT_FALSE(model().m_Links[0].m_hSecondWnd) << c.what;
            EXPECT_EQ(model().m_Links[0].m_nSecondContact, 0) << c.what;
        }
        EXPECT_TRUE(TheJournal().CallsOf(DISPID_KYN_LINK).empty()) << c.what;
        EXPECT_EQ(model().m_Components[a].m_Contacts[0].m_bLinked, 0) << c.what;
    }
}

TEST_F(LinksTest, AJoinWithoutAValidCurrentLinkChangesNothing) {
    Join(a, 1, b, 2);
    const LinkRecord before = model().m_Links[0];
    // The table holds one link, so both indexes lie past its end. 0x10000 would become 0 if it
    // were cut to sixteen bits, and 0 is the index of the existing link.
    model().m_nCurrentLink = 0x10000;
    EXPECT_EQ(frame.JoinContacts(a, b, 3), -1);
    model().m_nCurrentLink = 5;
    EXPECT_EQ(frame.JoinContacts(a, b, 3), -1);
    // A begin that fails must not let the next join rewrite the earlier link.
    model().m_nCurrentLink = 0;
    frame.BeginLink(0xFFFF, 1);
    EXPECT_EQ(frame.JoinContacts(a, b, 3), -1);
    EXPECT_EQ(model().m_Links.size(), 1u);
    EXPECT_EQ(model().m_Links[0].m_nSecondContact, before.m_nSecondContact);
}

TEST_F(LinksTest, DuplicatesOfLinksCompletedElsewhereAreFound) {
    // A link begun through the model and completed by other code, as the design view does.
    model().OnBeginLinkEvent(0, 0, WindowOf(a), WindowOf(a).ToI4(), a, 1, 2, 1);
    Join(a, 1, b, 3);   // the index has seen both links now
    // This reference is good only until the next join, which may move the table; the fields are
    // filled in before that.
    LinkRecord& drawn = model().m_Links[0];
    drawn.m_FirstGuid = model().m_Components[a].m_Guid;
    drawn.m_SecondGuid = model().m_Components[b].m_Guid;
    drawn.m_nSecondContact = 2;
    // Link 0 now joins the same contacts as this join, although it was completed without the model
    // being told. The new record is a duplicate and the count stays at 2.
    Join(a, 1, b, 2);
    EXPECT_EQ(model().m_Links.size(), 2u);
    // Links removed by other code, and a link whose ends were cleared, are no duplicates.
    model().m_Links.erase(model().m_Links.begin());
    model().m_Links[0].m_FirstGuid = com::Guid();
    // One link is left and its first GUID is empty, so neither join has a match and the count goes
    // from 1 to 3. The repeat below then finds the link just made.
    Join(a, 1, b, 3);
    Join(a, 1, b, 2);
    EXPECT_EQ(model().m_Links.size(), 3u);
    Join(a, 1, b, 2);
    EXPECT_EQ(model().m_Links.size(), 3u);
}

TEST_F(LinksTest, ADuplicateEraseLeavesTheCurrentLinkPastTheEnd) {
    Join(a, 1, b, 2);
    Join(a, 1, b, 2);
    // The second begin made link 1 current, and dropping it as a duplicate leaves one link in the
    // table. Index 1 therefore names no link until another begin.
    EXPECT_EQ(model().m_nCurrentLink, 1);
    EXPECT_FALSE(model().HasCurrentLink());
}

TEST_F(LinksTest, LinkBetweenViewsAndManageLink) {
    const int operate = Place(false);
    AddContact(operate, 1, 1, 20);
    // The first end is in the design view and the second in the operate view, which clears
    // m_bSameView and gives another colour than a link within one view. The manage mark comes from
    // contact type 20.
    Join(a, 1, operate, 1);
    EXPECT_EQ(model().m_Links[0].m_bSameView, 0);
    EXPECT_EQ(model().m_Links[0].m_crColor, 0x098AFFu);
    EXPECT_EQ(model().m_Links[0].m_bManage, 1);
}

TEST_F(LinksTest, BeginByAComponentUsesTheRecordFoundByItsKey) {
    const int key = WindowOf(b).ToI4();
    model().m_Components[b].m_nKey = key;
    // The index 77 does not exist and must be ignored in favour of the record found by the key.
    // The side is taken from the event: contact 3 was set up on side 1, yet the link gets 2.
    model().OnBeginLinkEvent(15, 25, WindowOf(b), key, 77, 1, 2, 3);
    ASSERT_EQ(model().m_Links.size(), 1u);
    const LinkRecord& link = model().m_Links[0];
    EXPECT_EQ(link.m_nFirstComponent, b);
    EXPECT_EQ(link.m_nFirstContact, 3);
    EXPECT_EQ(link.m_nFirstSide, 2);
    EXPECT_EQ(link.m_bBegun, 1);
    EXPECT_FLOAT_EQ(link.m_fFirstX, 15.0f);
    EXPECT_FLOAT_EQ(link.m_fFirstY, 25.0f);
    EXPECT_EQ(model().m_nLinkTypeFrom, 1);
    EXPECT_EQ(model().m_bDrawingLink, 1);
    EXPECT_EQ(model().m_ScratchComponent.m_nKey, key);
}

struct BadBegin {
    const char* what;
    int key;
    int type;
    int contact;
    int scratchKey;   // what the scratch record's key is afterwards
};

TEST_F(LinksTest, BeginsThatChangeNothing) {
    const int key = WindowOf(a).ToI4();
    model().m_Components[a].m_nKey = key;
    const BadBegin cases[] = {
        {"contact type 0", key, 0, 1, -7},
        {"unknown key", 424242, 1, 1, 424242},
        {"contact 0", key, 1, 0, key},
        {"contact 101", key, 1, 101, key},
    };
    for (const BadBegin& c : cases) {
        // A marker that shows how far the event got. It survives when type 0 is turned away at
        // once. The unknown key has already been written when the search fails, and a bad contact
        // number is noticed after that.
        model().m_ScratchComponent.m_nKey = -7;
        model().OnBeginLinkEvent(0, 0, WindowOf(a), c.key, a, c.type, 1, c.contact);
        EXPECT_TRUE(model().m_Links.empty()) << c.what;
        EXPECT_EQ(model().m_bDrawingLink, 0) << c.what;
        EXPECT_EQ(model().m_ScratchComponent.m_nKey, c.scratchKey) << c.what;
    }
}

// Every pair the join told of the link hears of its end, in both directions.
TEST_F(LinksTest, UnlinkTellsThePairsTheJoinTold) {
    PlaceBoth();   // 2 operate, 3 design
    AddContact(3, 1, 1, 2);
    // A has no twin and component 3 has component 2, so two pairs were told of the link. With one
    // message in each direction that makes four.
    Join(a, 1, 3, 1);
    model().PostUnlink(model().m_Links[0]);
    // The messages are posted, so they reach the controls and the journal only when the queue is
    // pumped.
    win::PumpMessages();
    std::vector<std::tuple<win::HWND, std::uint32_t, win::LPARAM>> unlinks;
    for (const Message& m : TheJournal().MessagesOf(win::WM_KYN_UNLINK))
        unlinks.emplace_back(m.window, static_cast<std::uint32_t>(m.wParam), m.lParam);
    const decltype(unlinks) expected = {
        {WindowOf(a), WindowOf(3).value, 1}, {WindowOf(3), WindowOf(a).value, 1},
        {WindowOf(a), WindowOf(2).value, 1}, {WindowOf(2), WindowOf(a).value, 1}};
    EXPECT_EQ(unlinks, expected);
}

}  // namespace
}  // namespace model_test
