/*
 * Drives the channel server through its dispatch object, the way an automation client would, and
 * checks the values, result codes and events that come back. The fixture hosts a server with two
 * simulated channels and puts the timer clock under manual control, so readings move only when a
 * test advances the time. Events collect in the host, where tests look at them after the calls.
 * Two separate tests cover class registration and the default channel list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/com/BufferHandles.h"
#include "platform/services/ChannelServer.h"
#include "platform/services/UnitExchange.h"
#include "platform/win/Win.h"
#include "ServiceHost.h"

namespace services {
namespace {

using com::CallMethod;
using com::Variant;
using testing::ServiceHost;

// The index goes into the id, names, range and flags, so an answer for the wrong channel does not
// pass. Channel 1, for example, has range 6 and flags 8. The sample rate, groups and offset are
// the same for every index.
SimulatedChannel TestChannel(std::int32_t index, double amplitude, double periodMs) {
    SimulatedChannel channel;
    // The high word is 2 and the low word is the index, so channel 1 gets 131073.
    channel.id = (2 << 16) | index;
    channel.name = L"Канал " + std::to_wstring(index);
    channel.text = L"Вход " + std::to_wstring(index) + L", мВ";
    channel.inputName = L"AI" + std::to_wstring(index);
    channel.sampleRate = 1000.0f;
    channel.range = 5.0f + static_cast<float>(index);
    channel.group1 = 16;
    channel.group2 = 2;
    channel.flags = 7 + index;
    channel.offset = 0.5;
    channel.amplitude = amplitude;
    channel.periodMs = periodMs;
    return channel;
}

// Each call builds equal settings from scratch, so a test can take its expected values from here
// and not from the server it is checking.
ServiceSettings TestSettings() {
    ServiceSettings settings;
    settings.channels = {TestChannel(0, 1.0, 1000), TestChannel(1, 2.0, 4000)};
    settings.instanceNumber = 3;
    return settings;
}

class ChannelServerTest : public ::testing::Test {
protected:
    void SetUp() override { win::TimerClock::UseManualClock(); }
    // The clock mode is static and outlives the fixture; left on manual, time would stand still
    // for later tests in the process.
    void TearDown() override { win::TimerClock::UseRealClock(); }

    // The order of these three members matters: the server is created by the host, and the
    // dispatch object needs both.
    ServiceHost host_{TestSettings()};
    ChannelServer& server_ = host_.Create<ChannelServer>(kChannelServerClsid, 33999);
    com::DispatchPtr object_ = host_.Dispatch(server_);
};

TEST_F(ChannelServerTest, AnswersTheDescriptiveCallsForEachChannel) {
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_COUNT).ToI4(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        const SimulatedChannel expected = TestSettings().channels[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_NAME, i).ToWString(), expected.name);
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_TEXT, i).ToWString(), expected.text);
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_INPUT_NAME, i).ToWString(), expected.inputName);
        // The variant type is checked apart from the value, because ToR4 could hide an answer of
        // another type behind a conversion.
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_FLOAT1, i).Type(), com::VT_R4);
        EXPECT_FLOAT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_FLOAT1, i).ToR4(), expected.sampleRate);
        EXPECT_FLOAT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_FLOAT2, i).ToR4(), expected.range);
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_GROUP1, i).ToI4(), expected.group1);
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_GROUP2, i).ToI4(), expected.group2);
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_INT, i).ToI4(), expected.flags);

        std::int32_t id = 0;
        // The id comes back through the by-reference argument; the return value is only a status,
        // 0 for success.
        EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_ID, i, Variant::ByRef(&id)).ToI4(), 0);
        EXPECT_EQ(id, expected.id);
        EXPECT_EQ(id >> 16, 2);
    }
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_INSTANCE_NUMBER).ToI4(), 3);
}

TEST_F(ChannelServerTest, AChannelOutOfRangeIsAFailedCall) {
    // With two channels the valid indexes are 0 and 1, so this tries one below, one past the end
    // and one far outside.
    for (const std::int32_t index : {-1, 2, 1000}) {
        EXPECT_THROW(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_NAME, index), com::ComError) << index;
        EXPECT_THROW(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_VALUE, index), com::ComError) << index;
    }
}

TEST_F(ChannelServerTest, ChannelValueFollowsTheClock) {
    // Channel 0 carries 0.5 + sin(2 pi t / 1000 ms).
    const auto expected = [] {
        // The clock is read anew at each call. It stands still between the server's answer and
        // this one, which is what allows a tolerance of 1e-9.
        return 0.5 + std::sin(2 * std::numbers::pi * static_cast<double>(win::TimerClock::NowMs()) / 1000);
    };
    EXPECT_NEAR(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_VALUE, 0).ToR8(), expected(), 1e-9);
    const double before = CallMethod(object_, DISPID_KYN_SRV_CHANNEL_VALUE, 0).ToR8();
    // 125 ms is an eighth of channel 0's period of 1000 ms.
    win::TimerClock::Advance(125);
    EXPECT_NEAR(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_VALUE, 0).ToR8(), expected(), 1e-9);
    EXPECT_NE(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_VALUE, 0).ToR8(), before);
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_VALUE, 0).Type(), com::VT_R8);
}

TEST_F(ChannelServerTest, ReadsABlockOfLatestSamplesIntoTheCallersBuffer) {
    // The filler -7 lies outside what channel 1 can produce, 0.5 plus or minus 2. A sample left
    // unwritten would be 7.5 away from the offset and fail the bound below.
    std::vector<float> samples(8, -7.0f);
    // The buffer crosses the dispatch call as an integer handle, with its size registered in
    // bytes: 8 floats are 32.
    const std::int32_t handle = com::BufferHandles::Instance().Register(samples.data(), samples.size() * sizeof(float));
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_READ_BLOCK, 1, 8, 0.0, 0, handle).ToI4(), 8);
    // The block ends with the newest sample, which equals the current value because the clock has
    // not moved.
    EXPECT_FLOAT_EQ(samples.back(), static_cast<float>(server_.ChannelValue(1)));
    for (const float sample : samples) EXPECT_LE(std::abs(sample - 0.5f), 2.0f + 1e-5f);

    // More samples than the buffer holds, or an unknown handle, write nothing.
    std::vector<float> before = samples;
    // Nine floats need 36 bytes and only 32 are registered.
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_READ_BLOCK, 1, 9, 0.0, 0, handle).ToI4(), kReadBadBuffer);
    com::BufferHandles::Instance().Release(handle);
    // The same arguments worked earlier, so the released handle alone causes the refusal.
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_READ_BLOCK, 1, 8, 0.0, 0, handle).ToI4(), kReadBadBuffer);
    EXPECT_EQ(samples, before);
}

TEST_F(ChannelServerTest, OpenAndCloseFireTheirEventsAndSetTheState) {
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_COMPONENT_STATE).ToI4(), 0);
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_OPEN).ToI4(), 0);
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_COMPONENT_STATE).ToI4(), 1);
    // The program closes twice; the second close is quiet.
    CallMethod(object_, DISPID_KYN_SRV_CLOSE);
    CallMethod(object_, DISPID_KYN_SRV_CLOSE);
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_COMPONENT_STATE).ToI4(), 0);

    // One open and two closes leave two events, because a close in the closed state fires none.
    ASSERT_EQ(host_.Events().size(), 2u);
    EXPECT_EQ(host_.Events()[0].dispid, EVENT_KYN_SRV_OPENED);
    EXPECT_EQ(host_.Events()[0].controlId, 33999u);
    EXPECT_EQ(host_.Events()[0].args.at(0).ToI4(), 2);
    EXPECT_EQ(host_.Events()[1].dispid, EVENT_KYN_SRV_CLOSED);
    EXPECT_EQ(host_.Events()[1].args.at(0).ToI4(), 3);
}

TEST_F(ChannelServerTest, ReconfiguringFiresTheChannelEvents) {
    // Configure replaces the whole channel list, from two to three here, and fires the list event
    // before the frequency event.
    server_.Configure({TestChannel(0, 1, 100), TestChannel(1, 1, 100), TestChannel(2, 1, 100)});
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_CHANNEL_COUNT).ToI4(), 3);
    ASSERT_EQ(host_.Events().size(), 2u);
    EXPECT_EQ(host_.Events()[0].dispid, EVENT_KYN_SRV_CHANNELS_CHANGED);
    EXPECT_EQ(host_.Events()[0].args.at(0).ToI4(), 3);
    EXPECT_EQ(host_.Events()[1].dispid, EVENT_KYN_SRV_FREQUENCY_CHANGED);
    EXPECT_EQ(host_.Events()[1].args.at(0).Type(), com::VT_R4);
    EXPECT_FLOAT_EQ(host_.Events()[1].args.at(0).ToR4(), 1000.0f);
}

TEST_F(ChannelServerTest, WatchdogAnswersZeroWhileHealthyFromAnyThread) {
    EXPECT_EQ(CallMethod(object_, DISPID_KYN_SRV_WATCHDOG, 0).ToI4(), kWatchdogHealthy);

    std::atomic<int> answer{-101};
    // The join comes before answer is read, so the check sees this thread's result.
    std::thread watchdog([&] { answer = CallMethod(object_, DISPID_KYN_SRV_WATCHDOG, 0).ToI4(); });
    watchdog.join();
    EXPECT_EQ(answer, kWatchdogHealthy);

    server_.SimulateFailure();
    // The failure was set on the test's thread and has to be visible to a call from another one.
    std::thread after([&] { answer = CallMethod(object_, DISPID_KYN_SRV_WATCHDOG, 0).ToI4(); });
    after.join();
    EXPECT_EQ(answer, kWatchdogFailed);
}

TEST(ServiceClassesTest, RegistersEveryServiceUnderItsProgId) {
    com::ClassRegistry registry;
    RegisterServiceClasses(registry);
    const std::pair<const wchar_t*, com::Guid> classes[] = {
        {kChannelServerProgId, kChannelServerClsid}, {kUnitProgId, kUnitClsid}, {kUnitClnProgId, kUnitClnClsid},
        {kLogProgId, kLogClsid}, {kPathServiceProgId, kPathServiceClsid}};
    for (const auto& [progId, clsid] : classes) {
        EXPECT_EQ(registry.CLSIDFromProgID(progId), clsid) << progId;
        EXPECT_TRUE(registry.CreateInstance(clsid)) << progId;
    }
    // A second registration into the same registry throws, so a program must do this once for each
    // registry.
    EXPECT_THROW(RegisterServiceClasses(registry), com::ComError);
}

TEST(ServiceClassesTest, DefaultChannelsAreInputPortsWithDistinctIds) {
    const std::vector<SimulatedChannel> channels = DefaultChannels();
    ASSERT_FALSE(channels.empty());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(channels[i].group1, 16);
        EXPECT_FALSE(channels[i].name.empty());
        // Comparing each channel with the earlier ones covers every pair once.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(channels[i].id, channels[j].id);
    }
}

}  // namespace
}  // namespace services
