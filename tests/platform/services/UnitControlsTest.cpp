/*
 * Calls the unit controls by dispatch number, as a program would, and checks the records, events
 * and stored parameters that come back. A typical test creates a control in its ServiceHost,
 * configures it, sets the entry count and advances the manual clock by one data period. That fires
 * a data-ready event, which the host records, and a read through a buffer handle then fetches the
 * latest record. One kind of unit fills an exchange record, the other hands over plain floats with
 * an entry or code. The clock and the handle table are shared by the process, so the clock is put
 * back after each test and the handles are released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/com/BufferHandles.h"
#include "platform/services/UnitControls.h"
#include "platform/services/UnitExchange.h"
#include "platform/win/Win.h"
#include "ServiceHost.h"

namespace services {
namespace {

using com::CallMethod;
using com::Variant;
using testing::ServiceHost;

// A program-side exchange record with its data block, registered as the program does.
struct Exchange {
    // The capacity written in the record equals the real length of the block, so a test chooses
    // what the control may write by this one number. The record points into block and the handle
    // points to the record, so neither may move while the handle is registered.
    explicit Exchange(std::uint32_t capacity) : block(capacity) {
        record.m_nCapacity = capacity;
        record.m_pData = block.data();
        // Registers the size of the record alone; the size of the data block travels inside it as
        // m_nCapacity.
        handle = com::BufferHandles::Instance().Register(&record, sizeof record);
    }
    ~Exchange() { com::BufferHandles::Instance().Release(handle); }
    // Reads the index-th double, so index 1 starts at byte 8. Copying the bytes avoids reading a
    // byte array through a double pointer. The index has to stay below capacity / 8: a 16-byte
    // block holds indexes 0 and 1.
    double Double(std::size_t index) const {
        double value = 0;
        std::memcpy(&value, block.data() + index * sizeof(double), sizeof value);
        return value;
    }

    std::vector<std::uint8_t> block;
    ExchangeBuffer record;
    std::int32_t handle = 0;
};

// The host is a member, so it is built before SetUp makes the clock manual and destroyed after
// TearDown puts it back. Controls are created in the test bodies, where the manual clock is
// already in force.
class UnitControlsTest : public ::testing::Test {
protected:
    void SetUp() override { win::TimerClock::UseManualClock(); }
    void TearDown() override { win::TimerClock::UseRealClock(); }

    // Keeps the order of firing and skips other events. The entry number is the event's first
    // argument; at() makes an event without arguments throw instead of reading past the end.
    std::vector<std::int32_t> DataReadyEntries() const {
        std::vector<std::int32_t> entries;
        for (const auto& event : host_.Events()) {
            if (event.dispid == EVENT_KYN_UNIT_DATA_READY) entries.push_back(event.args.at(0).ToI4());
        }
        return entries;
    }

    ServiceHost host_;
};

TEST_F(UnitControlsTest, ClientUnitReportsItsRecordSizePerConfiguration) {
    UnitControl& unit = host_.Create<UnitControl>(kUnitClnClsid, 33995);
    const com::DispatchPtr object = host_.Dispatch(unit);
    const struct {
        const wchar_t* configuration;
        std::uint32_t size;
    } cases[] = {{L"VoltMeterDC", 16}, {L"VoltMeter", 16}, {L"WattMeter", 24}, {L"Synchronization", 72}};
    // One control is configured four times without a reset between, so a new configuration has to
    // replace the size of the one before.
    for (const auto& c : cases) {
        EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_CONFIG, c.configuration).ToI4(), 0);
        std::uint32_t size = 24;
        EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_RECORD_SIZE, Variant::ByRef(&size)).ToI4(), kReadOk);
        EXPECT_EQ(size, c.size) << c.configuration;
    }
    CallMethod(object, DISPID_KYN_UNITCLN_RESET);
    // After the reset there is no configuration to measure: the call reports no data and leaves
    // the caller's 24 as it was.
    std::uint32_t size = 24;
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_RECORD_SIZE, Variant::ByRef(&size)).ToI4(), kReadNoData);
    EXPECT_EQ(size, 24u);
}

TEST_F(UnitControlsTest, VoltmeterProducesARecordPerEntryInTurn) {
    UnitControl& unit = host_.Create<UnitControl>(kUnitClnClsid, 33995);
    const com::DispatchPtr object = host_.Dispatch(unit);
    CallMethod(object, DISPID_KYN_UNITCLN_CONFIG, L"VoltMeterDC");
    CallMethod(object, DISPID_KYN_UNITCLN_SET_PARAM, kParamEntryCount, 2);
    // Selecting an entry directs the parameters that follow to it. Parameter 0 becomes 10 for
    // entry 0 and 11 for entry 1, which is why Param(1, 0) below has to give 11.
    for (std::int32_t entry = 0; entry < 2; ++entry) {
        CallMethod(object, DISPID_KYN_UNITCLN_SET_PARAM, kParamSelectEntry, entry);
        CallMethod(object, DISPID_KYN_UNITCLN_SET_PARAM, 0, 10 + entry);
    }
    EXPECT_DOUBLE_EQ(unit.Param(1, 0), 11.0);

    Exchange exchange(16);
    // The unit is configured, but no period has passed, so there is no record yet.
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_READ_DATA, exchange.handle).ToI4(), kReadNoData);
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);
    // An ASSERT, because the next line takes the first event and needs the list not to be empty.
    ASSERT_EQ(DataReadyEntries(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(host_.Events().front().controlId, 33995u);
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_READ_DATA, exchange.handle).ToI4(), kReadOk);
    EXPECT_EQ(exchange.record.m_nType, kExchangeValue);
    // The code is entry * 100 + 1 here: 1 for entry 0, and 101 for entry 1.
    EXPECT_EQ(exchange.record.m_nCode, 1);
    EXPECT_EQ(exchange.record.m_nSize, 16u);
    EXPECT_GT(exchange.Double(0), 0.0);

    // The second period yields entry 1 and the third wraps round to entry 0. The read that follows
    // gives code 1, not 101, because only the latest record is handed over.
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);
    EXPECT_EQ(DataReadyEntries(), (std::vector<std::int32_t>{0, 1, 0}));
    CallMethod(object, DISPID_KYN_UNITCLN_READ_DATA, exchange.handle);
    EXPECT_EQ(exchange.record.m_nCode, 1);

    // The stop call ends the production.
    CallMethod(object, DISPID_KYN_UNITCLN_RESET);
    EXPECT_FALSE(unit.Producing());
    // Three more periods would have added three events; the total has to stay at the three from
    // before the reset.
    win::TimerClock::Advance(3 * UnitControl::kDataPeriodMs);
    EXPECT_EQ(DataReadyEntries().size(), 3u);
}

TEST_F(UnitControlsTest, ClientReadRefusesBuffersThatCannotTakeTheRecord) {
    UnitControl& unit = host_.Create<UnitControl>(kUnitClnClsid, 33990);
    const com::DispatchPtr object = host_.Dispatch(unit);
    CallMethod(object, DISPID_KYN_UNITCLN_CONFIG, L"WattMeter");
    CallMethod(object, DISPID_KYN_UNITCLN_SET_PARAM, kParamEntryCount, 3);
    win::TimerClock::Advance(UnitControl::kDataPeriodMs);

    // The record takes 24 bytes and this block has 16. The refusal comes before the type is
    // written, so m_nType keeps its 0.
    Exchange small(16);
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_READ_DATA, small.handle).ToI4(), kReadTooSmall);
    EXPECT_EQ(small.record.m_nType, 0);
    // A number under which no buffer was registered; it gets its own result, distinct from that
    // for a small buffer.
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_READ_DATA, 12345678).ToI4(), kReadBadBuffer);

    // The wattmeter numbers entry e as record 2e + 1.
    Exchange fitting(24);
    // The refused reads did not use up the record; the same one is still there for a buffer that
    // fits.
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNITCLN_READ_DATA, fitting.handle).ToI4(), kReadOk);
    EXPECT_EQ(fitting.record.m_nType, kExchangeBlock);
    // Entry 0 is record 2 * 0 + 1 = 1, and 1 * 100 + 1 = 101. The voltmeter gives the same code to
    // its second entry, so a code means something only together with its configuration.
    EXPECT_EQ(fitting.record.m_nCode, 101);
    EXPECT_EQ(fitting.record.m_nSize, 24u);
}

TEST_F(UnitControlsTest, UnitKindHandsOverFloatsAndItsEntryOrCode) {
    const struct {
        const wchar_t* configuration;
        std::int32_t floats;
        std::int32_t last;   // the entry for the vibrometer, the record code for the spectrum
    } cases[] = {{L"Vibrometer", 3, 0}, {L"spectr", UnitControl::kSpectrumSamples, 1}};
    // Counts down to give each case its own control id, since the host keeps the first control
    // while the second one runs.
    win::UINT id = 33994;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.configuration)));
        UnitControl& unit = host_.Create<UnitControl>(kUnitClsid, id--);
        const com::DispatchPtr object = host_.Dispatch(unit);
        CallMethod(object, DISPID_KYN_UNIT_CONFIG, c.configuration);
        CallMethod(object, DISPID_KYN_UNIT_SET_PARAM, kParamEntryCount, 1.0);
        win::TimerClock::Advance(UnitControl::kDataPeriodMs);

        std::vector<float> buffer(static_cast<std::size_t>(c.floats));
        const std::int32_t handle = com::BufferHandles::Instance().Register(buffer.data(), buffer.size() * sizeof(float));
        // Both start at -1, a value neither case expects, so an output that was not written shows
        // up.
        std::int32_t first = -1, last = -1;
        EXPECT_EQ(CallMethod(object, DISPID_KYN_UNIT_READ_DATA, Variant::ByRef(&first), handle, Variant::ByRef(&last)).ToI4(),
                  kReadOk);
        EXPECT_EQ(first, c.floats);
        EXPECT_EQ(last, c.last);
        EXPECT_GT(buffer.front(), 0.0f);
        // Released inside the loop, before the vector goes out of scope at the end of the pass.
        com::BufferHandles::Instance().Release(handle);
    }
}

// No entry is selected here, so the parameters land in entry 0, where the checks look for them.
TEST_F(UnitControlsTest, FilterUnitKeepsItsParametersAndProducesNothing) {
    UnitControl& unit = host_.Create<UnitControl>(kUnitClsid, 33998);
    const com::DispatchPtr object = host_.Dispatch(unit);
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNIT_CONFIG, L"filtrdiff").ToI4(), 0);
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNIT_SET_PARAM, 0, 2.0).ToI4(), 0);
    // One call stores a text and a number under the same index, 19; Text and Param read them back
    // separately.
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNIT_SET_NAMED, 19, L"Фильтр", 1.5).ToI4(), 0);
    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNIT_SERVICE_MODE, std::int16_t{1}).ToI4(), 0);
    EXPECT_EQ(unit.Configuration(), L"filtrdiff");
    EXPECT_DOUBLE_EQ(unit.Param(0, 0), 2.0);
    EXPECT_EQ(unit.Text(0, 19), L"Фильтр");
    EXPECT_DOUBLE_EQ(unit.Param(0, 19), 1.5);
    EXPECT_TRUE(unit.ServiceMode());
    win::TimerClock::Advance(3 * UnitControl::kDataPeriodMs);
    EXPECT_TRUE(host_.Events().empty());

    EXPECT_EQ(CallMethod(object, DISPID_KYN_UNIT_RESET).ToI4(), 0);
    EXPECT_TRUE(unit.Configuration().empty());
    // After the reset a parameter that had been 2.0 reads as 0.0, the value of one that is not
    // set.
    EXPECT_DOUBLE_EQ(unit.Param(0, 0), 0.0);
}

// Counts and entry numbers come as doubles from the program; none may leave the I4 range.
TEST_F(UnitControlsTest, EntryNumbersOutOfRangeAreBounded) {
    // Fractions are cut, not rounded: a count of 2.9 becomes 2 and entry 1.9 becomes 1. Values
    // below zero and NaN become 0. Huge ones stop at kMaxEntries for the count and one less for
    // the entry, since entries count from zero.
    UnitControl& unit = host_.Create<UnitControl>(kUnitClsid, 33994);
    const com::DispatchPtr object = host_.Dispatch(unit);
    CallMethod(object, DISPID_KYN_UNIT_CONFIG, L"Vibrometer");
    const struct {
        double count, entry;
        std::int32_t boundedCount, boundedEntry;
    } cases[] = {
        {-3.0, -1e300, 0, 0},
        {1e300, 1e12, UnitControl::kMaxEntries, UnitControl::kMaxEntries - 1},
        {std::nan(""), std::nan(""), 0, 0},
        {2.9, 1.9, 2, 1},
    };
    for (const auto& c : cases) {
        CallMethod(object, DISPID_KYN_UNIT_SET_PARAM, kParamEntryCount, c.count);
        CallMethod(object, DISPID_KYN_UNIT_SET_PARAM, kParamSelectEntry, c.entry);
        // Written after the selection, so reading parameter 11 from the bounded entry shows which
        // entry was really selected.
        CallMethod(object, DISPID_KYN_UNIT_SET_PARAM, 11, 4.0);
        EXPECT_EQ(unit.EntryCount(), c.boundedCount) << c.count;
        EXPECT_DOUBLE_EQ(unit.Param(c.boundedEntry, 11), 4.0) << c.entry;
    }
}

TEST_F(UnitControlsTest, TheTwoKindsNumberTheirMethodsDifferently) {
    UnitControl& unit = host_.Create<UnitControl>(kUnitClsid, 33997);
    UnitControl& client = host_.Create<UnitControl>(kUnitClnClsid, 33993);
    // Method 1 is the reset on one kind and the configuration on the other.
    CallMethod(host_.Dispatch(unit), DISPID_KYN_UNIT_CONFIG, L"KYNFormula");
    // The bare number is the point: 1 clears this unit's configuration, while the same 1 sets the
    // client's below.
    CallMethod(host_.Dispatch(unit), 1);
    EXPECT_TRUE(unit.Configuration().empty());
    CallMethod(host_.Dispatch(client), 1, L"VoltMeter");
    EXPECT_EQ(client.Configuration(), L"VoltMeter");
    // A call the control does not accept arrives as an exception, not as a result code.
    EXPECT_THROW(CallMethod(host_.Dispatch(client), 12, std::int16_t{1}), com::ComError);
}

TEST_F(UnitControlsTest, ALostConnectionIsReportedAndForgetsTheConfiguration) {
    UnitControl& unit = host_.Create<UnitControl>(kUnitClnClsid, 33992);
    CallMethod(host_.Dispatch(unit), DISPID_KYN_UNITCLN_CONFIG, L"VoltMeter");
    CallMethod(host_.Dispatch(unit), DISPID_KYN_UNITCLN_SET_PARAM, kParamEntryCount, 1);
    // The clock has not moved, so no data-ready event can be mixed in and exactly one event is
    // expected. Afterwards the unit is as after a reset: no configuration and no production.
    unit.SimulateConnectionLoss();
    ASSERT_EQ(host_.Events().size(), 1u);
    EXPECT_EQ(host_.Events()[0].dispid, EVENT_KYN_UNIT_CONNECTION_LOST);
    EXPECT_EQ(host_.Events()[0].controlId, 33992u);
    EXPECT_TRUE(unit.Configuration().empty());
    EXPECT_FALSE(unit.Producing());
}

}  // namespace
}  // namespace services
