// The host table as the gatherer builds it from component settings, and the records' own rules.
#include <gtest/gtest.h>

#include "opc/OpcDaSettings.h"

namespace {

// Checks how component settings become the table of hosts, groups and items, and how single item
// records behave, with no server and no client thread. The gathering tests pass brace-built
// settings to GatherOpcDaSettings, then either flatten the table with Positions or pick records by
// index. The remaining tests cover list splitting, the collection of records to write, and a
// callback object built from empty arguments. The two window handles act only as identities that
// tell one component's records from another's.
const win::HWND kFirst{101};
const win::HWND kSecond{102};

struct Position {
    std::wstring host, server, tag;
    // Lets EXPECT_EQ compare whole vectors, so a wrong order fails just as a wrong name does.
    bool operator==(const Position&) const = default;
};

// Every item of the table in table order, as (host, server, tag).
std::vector<Position> Positions(OpcHostTable& table) {
    std::vector<Position> positions;
    // Table order means by host, then group, then item, which can differ from the order in the
    // settings when several positions share a host.
    for (auto& host : table.hosts)
        for (auto& group : host->groups)
            for (auto& item : group->items) positions.push_back({host->host, group->progId, item.tag});
    return positions;
}

// A separator ends an element, so a trailing one adds nothing: "a;" gives one element, while ";a"
// and "a;;b" keep their empty ones. An empty list has no elements at all.
TEST(OpcListSplit, SplitsLikeAStreamReadUpToTheSeparator) {
    const struct {
        std::wstring list;
        std::vector<std::wstring> elements;
    } cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a;b", {L"a", L"b"}},
        {L"a;", {L"a"}},
        {L"a;;b", {L"a", L"", L"b"}},
        {L";a", {L"", L"a"}},
        {L"Датчики.Температура;Ω.µ", {L"Датчики.Температура", L"Ω.µ"}},
    };
    // The label narrows each wide character to one char, so a failing Cyrillic case prints
    // unreadably; the comparison itself uses the wide strings.
    for (const auto& c : cases) EXPECT_EQ(SplitOpcList(c.list), c.elements) << std::string(c.list.begin(), c.list.end());
}

// The longest list sets the number of positions. A shorter list gives its first element at each
// position, even where it has a second: hosts H1;H2 with three tags put all three items on H1. An
// empty host or tag list yields no items.
TEST(OpcGathering, ListsSplitIntoPositionsByTheLongestList) {
    const struct {
        std::wstring hosts, servers, tags;
        std::vector<Position> items;
    } cases[] = {
        {L"A;B", L"S", L"T", {{L"A", L"S", L"T"}, {L"B", L"S", L"T"}}},
        {L"H1;H2", L"S", L"T1;T2", {{L"H1", L"S", L"T1"}, {L"H2", L"S", L"T2"}}},
        {L"H1;H2", L"S", L"T1;T2;T3", {{L"H1", L"S", L"T1"}, {L"H1", L"S", L"T2"}, {L"H1", L"S", L"T3"}}},
        {L"H", L"S1;S2", L"T", {{L"H", L"S1", L"T"}, {L"H", L"S2", L"T"}}},
        {L"H", L"S", L"", {}},
        {L"", L"S", L"T", {}},
        // Names are compared exactly: letter case makes another host.
        {L"host;HOST", L"S", L"T", {{L"host", L"S", L"T"}, {L"HOST", L"S", L"T"}}},
    };
    for (const auto& c : cases) {
        OpcHostTable table(1);
        GatherOpcDaSettings(table, {{kFirst, c.hosts, c.servers, c.tags, false}});
        EXPECT_EQ(Positions(table), c.items) << std::string(c.hosts.begin(), c.hosts.end());
    }
}

// The first component's two hosts give T on A and T on B, which are linked as a chain; the second
// component adds U to the group that A already has.
TEST(OpcGathering, ItemsOfAComponentFormAChainInListOrder) {
    OpcHostTable table(1);
    GatherOpcDaSettings(table, {{kFirst, L"A;B", L"S", L"T", true}, {kSecond, L"A", L"S", L"U", false}});
    OpcItemRecord& first = table.hosts[0]->groups[0]->items[0];
    OpcItemRecord& second = table.hosts[1]->groups[0]->items[0];
    // A chain link is a triple of table indices, and -1 in all three means that no alternative
    // comes before.
    EXPECT_EQ(std::tie(first.previousHost, first.previousGroup, first.previousItem), std::make_tuple(-1, -1, -1));
    EXPECT_EQ(first.lastOfComponent, 0);
    EXPECT_EQ(std::tie(second.previousHost, second.previousGroup, second.previousItem), std::make_tuple(0, 0, 0));
    EXPECT_EQ(second.lastOfComponent, 1);
    EXPECT_EQ(second.alwaysWrite, 1);
    EXPECT_EQ(second.hostTable, &table);

    // One tag: first and last at once.
    OpcItemRecord& single = table.hosts[0]->groups[0]->items[1];
    // U joins T in group S of host A at index 1, but sharing a group does not join the chains: it
    // has no predecessor.
    EXPECT_EQ(single.componentWindow, kSecond);
    EXPECT_EQ(single.previousHost, -1);
    EXPECT_EQ(single.lastOfComponent, 1);
    // Until a first change arrives, a record holds an empty value of uncertain quality.
    EXPECT_EQ(single.quality, opcda::OPC_QUALITY_UNCERTAIN);
    EXPECT_TRUE(single.value.IsEmpty());
}

// Host, server and tag together identify an item. The second component's T is already taken, so
// only its U is added and the group has two items, not three.
TEST(OpcGathering, TheFirstComponentNamingATagKeepsIt) {
    OpcHostTable table(1);
    GatherOpcDaSettings(table, {{kFirst, L"H", L"S", L"T", false}, {kSecond, L"H", L"S", L"T;U", false}});
    const auto& items = table.hosts[0]->groups[0]->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].componentWindow, kFirst);
    // The second component's chain starts at its first own item.
    EXPECT_EQ(items[1].tag, L"U");
    EXPECT_EQ(items[1].previousItem, -1);
}

TEST(OpcItemRecords, ACopyOwnsItsValueAndWritesAreCollectedInOrder) {
    std::vector<OpcItemRecord> items;
    for (const wchar_t* tag : {L"a", L"b", L"c", L"d"}) items.emplace_back(tag, kFirst);
    items[0].value = com::Variant(L"строка");
    items[1].writePending = 1;
    items[3].alwaysWrite = 1;
    {
        // The copy is cleared and destroyed before the original is checked, so a string shared
        // between the two would show up here.
        OpcItemRecord copy = items[0];
        copy.value.Clear();
    }
    EXPECT_EQ(items[0].value.ToWString(), L"строка");

    std::vector<OpcItemRecord> out;
    CollectOpcItemsToWrite(items, out);
    // Record b qualifies by its pending write and d by alwaysWrite; a and c have neither flag. The
    // output keeps the order of the input.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].tag, L"b");
    EXPECT_EQ(out[1].tag, L"d");
}

TEST(OpcDataCallbackObject, AnswersOnlyItsOwnInterfaces) {
    opcda::ComPtr<OPCDataCallback> callback(new OPCDataCallback({}, {}));
    EXPECT_EQ(callback->QueryInterface(opcda::IOPCDataCallback::kIid, nullptr), com::E_INVALIDARG);
    // Starts out non-null, so that the check after the refused request proves the pointer was
    // reset.
    void* out = &callback;
    EXPECT_EQ(callback->QueryInterface(opcda::IOPCServer::kIid, &out), com::E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(callback->QueryInterface(opcda::IUnknown::kIid, &out), com::S_OK);
    // The successful query added a reference; giving it back must leave exactly the one held by
    // the smart pointer.
    EXPECT_EQ(static_cast<opcda::IUnknown*>(out)->Release(), 1u);
    // No group yet: a change goes nowhere.
    const opcda::OPCHANDLE handle = 1;
    const com::Variant value(1.0);
    const opcda::WORD quality = 0xC0;
    const opcda::FILETIME time;
    // One item is announced with a null error array, and the call must still return S_OK.
    EXPECT_EQ(callback->OnDataChange(0, 0, 0, 0, 1, &handle, &value, &quality, &time, nullptr), com::S_OK);
}

}  // namespace
