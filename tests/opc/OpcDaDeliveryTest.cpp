// The chain rule of OPC DA delivery on a table built from component settings: the first good
// alternative wins, the last is the fallback, a loss frees the alternatives.
#include <gtest/gtest.h>

#include "opc/OpcDaTestSupport.h"

using namespace opcda;

namespace {

const win::HWND kWindow{7};

class ChainDelivery : public ::testing::Test {
protected:
    void Build(const std::wstring& tags) {
        component_ = com::MakeDispatch<FakeOpcInput>(tags, L"S");
        GatherOpcDaSettings(table_, {{kWindow, L"H", L"S", tags, false}});
    }
    OpcItemRecord& Item(std::size_t i) { return table_.hosts[0]->groups[0]->items[i]; }
    // A data change as the callback stores it, then its message handled.
    void Change(std::size_t i, double value, WORD quality, bool running = true) {
        Item(i).value = com::Variant(value);
        Item(i).quality = quality;
        Item(i).delivered = 0;
        Handle(i, running);
    }
    void Handle(std::size_t i, bool running = true) {
        OnOpcItemValue(&table_, &Item(i), table_.generation, running,
                       [&](win::HWND w) { return w == kWindow ? com::DispatchPtr(component_) : nullptr; });
    }
    std::vector<double> Values() {
        std::vector<double> values;
        for (const auto& d : component_->deliveries) values.push_back(d.value.ToR8());
        return values;
    }

    OpcHostTable table_{5};
    com::RefPtr<FakeOpcInput> component_;
};

TEST_F(ChainDelivery, ASingleTagDeliversEveryQuality) {
    Build(L"T");
    Change(0, 1, OPC_QUALITY_GOOD);
    Change(0, 2, OPC_QUALITY_BAD);
    Change(0, 3, OPC_QUALITY_UNCERTAIN);
    EXPECT_EQ(Values(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(component_->deliveries[1].quality, OPC_QUALITY_BAD);
}

TEST_F(ChainDelivery, ThePrimaryWinsOnceDeliveredAndTheBackupTakesOverWhenItTurnsBad) {
    Build(L"Primary;Backup");
    Change(1, 10, OPC_QUALITY_GOOD);   // before the primary's first value
    Change(0, 1, OPC_QUALITY_GOOD);
    Change(1, 11, OPC_QUALITY_GOOD);   // blocked
    Change(0, 2, OPC_QUALITY_BAD);     // not delivered: not the last
    Change(1, 12, OPC_QUALITY_BAD);    // the fallback, with any quality
    Change(0, 3, OPC_QUALITY_GOOD);
    Change(1, 13, OPC_QUALITY_GOOD);
    EXPECT_EQ(Values(), (std::vector<double>{10, 1, 12, 3}));
}

TEST_F(ChainDelivery, ALostPrimaryLetsTheBackupThrough) {
    Build(L"Primary;Backup");
    Change(0, 1, OPC_QUALITY_GOOD);
    // What the client does when the primary's server is lost.
    Item(0).quality = OPC_QUALITY_UNCERTAIN;
    Item(0).delivered = 0;
    Handle(0);
    Change(1, 20, OPC_QUALITY_GOOD);
    EXPECT_EQ(Values(), (std::vector<double>{1, 20}));
}

TEST_F(ChainDelivery, NothingReachesAGoneComponentAStoppedProjectOrAnOldTable) {
    Build(L"T");
    Change(0, 1, OPC_QUALITY_GOOD, false);
    OpcHostTable newer(6);
    OnOpcItemValue(&newer, &Item(0), table_.generation, true, [&](win::HWND) { return com::DispatchPtr(component_); });
    OnOpcItemValue(&table_, &Item(0), table_.generation, true, [](win::HWND) { return com::DispatchPtr(); });
    OnOpcItemValue(&table_, nullptr, table_.generation, true, [&](win::HWND) { return com::DispatchPtr(component_); });
    EXPECT_TRUE(component_->deliveries.empty());
    // A component whose tag was cleared after the start gets nothing either.
    auto cleared = com::MakeDispatch<FakeOpcInput>(L"", L"S");
    OnOpcItemValue(&table_, &Item(0), table_.generation, true, [&](win::HWND) { return com::DispatchPtr(cleared); });
    EXPECT_TRUE(cleared->deliveries.empty());
}

TEST_F(ChainDelivery, WriteEventsStoreOnlyForKnownItemsAndFirstAlternatives) {
    Build(L"T;U");
    const struct {
        std::wstring servers, tags, hosts;
        bool stored;
    } cases[] = {
        {L"S", L"", L"H", false},
        {L"S", L"T", L"Other", false},
        {L"Other", L"T", L"H", false},
        {L"S", L"U;T", L"H", false},   // the first tag is the one written, here U
        {L"S;X", L"T;U", L"H;Y", true},
    };
    for (const auto& c : cases) {
        Item(0).writePending = 0;
        Item(1).writePending = 0;
        OnOpcDaWrite(&table_, com::Variant(5.5), 0xC0, c.servers, c.tags, c.hosts);
        EXPECT_EQ(Item(0).writePending == 1, c.stored) << std::string(c.tags.begin(), c.tags.end());
    }
    EXPECT_EQ(Item(0).value, com::Variant(5.5));
    EXPECT_EQ(Item(1).writePending, 0);
}

}  // namespace
