/*
 * Serves a set of simulated channels through a dispatch table whose handlers forward to the
 * methods of the server object. Samples are computed on demand as a sine of the clock, so no
 * signal history is kept and a block read works out past values from the time alone. The channel
 * list is shared state behind one mutex: the two basic getters lock it briefly and return copies,
 * and the other reads go through them. Events are fired with that mutex released.
 */
#include "platform/services/ChannelServer.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/com/BufferHandles.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/UnitExchange.h"
#include "platform/win/Win.h"

namespace services {
namespace {

using com::Variant;
using Args = std::vector<Variant>;

// A period of zero or less gives phase 0, so the channel rests at its offset and nothing is
// divided by zero. With offset 10, amplitude 2 and period 1000, a time of 250 is a quarter turn
// and gives 12.
double SignalAt(const SimulatedChannel& channel, double timeMs) {
    const double phase = channel.periodMs > 0 ? 2 * std::numbers::pi * timeMs / channel.periodMs : 0;
    return channel.offset + channel.amplitude * std::sin(phase);
}

// A method of one I4 channel argument.
template <class Result>
void ChannelMethod(com::MemberTable& table, com::DISPID dispid, const wchar_t* name, com::VARTYPE type,
                   const wchar_t* doc, Result (*read)(const ChannelServer&, std::int32_t)) {
    // The function pointer is captured by value because the handler stays in the table after this
    // call has returned.
    table.Method<ChannelServer>(dispid, name, type, {com::VT_I4}, doc, [read](ChannelServer& self, Args& args) {
        return Variant(read(self, args[0].ToI4()));
    });
}

// One table serves every instance. The static is built once, on the first call, even when threads
// race for it, and the handlers keep no object of their own: they get the instance as self.
std::shared_ptr<const com::MemberTable> Members() {
    using namespace com;
    static const std::shared_ptr<const MemberTable> table = [] {
        auto t = std::make_shared<MemberTable>(L"ChannelServer");
        t->Method<ChannelServer>(DISPID_KYN_SRV_OPEN, L"Open", VT_I4, {}, L"Opens the acquisition",
                                 [](ChannelServer& self, Args&) { return Variant(self.Open()); });
        t->Method<ChannelServer>(DISPID_KYN_SRV_CLOSE, L"Close", VT_I4, {}, L"Closes the acquisition",
                                 [](ChannelServer& self, Args&) { return Variant(self.Close()); });
        t->Method<ChannelServer>(DISPID_KYN_SRV_CHANNEL_COUNT, L"ChannelCount", VT_I4, {}, L"Number of channels",
                                 [](ChannelServer& self, Args&) { return Variant(self.ChannelCount()); });
        // The result type is spelled out because it can't be deduced from a lambda; once it is
        // fixed, the captureless lambda converts to the function pointer.
        ChannelMethod<float>(*t, DISPID_KYN_SRV_CHANNEL_FLOAT1, L"SampleRate", VT_R4, L"Sampling frequency, Hz",
                             [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).sampleRate; });
        ChannelMethod<float>(*t, DISPID_KYN_SRV_CHANNEL_FLOAT2, L"Range", VT_R4, L"Measuring range",
                             [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).range; });
        ChannelMethod<std::wstring>(*t, DISPID_KYN_SRV_CHANNEL_NAME, L"ChannelName", VT_BSTR, L"Channel name",
                                    [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).name; });
        ChannelMethod<std::wstring>(*t, DISPID_KYN_SRV_CHANNEL_TEXT, L"ChannelText", VT_BSTR, L"Channel text",
                                    [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).text; });
        ChannelMethod<std::wstring>(*t, DISPID_KYN_SRV_INPUT_NAME, L"InputName", VT_BSTR, L"Input port of the channel",
                                    [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).inputName; });
        ChannelMethod<std::int32_t>(*t, DISPID_KYN_SRV_GROUP1, L"GroupKey1", VT_I4, L"First group key",
                                    [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).group1; });
        ChannelMethod<std::int32_t>(*t, DISPID_KYN_SRV_GROUP2, L"GroupKey2", VT_I4, L"Second group key",
                                    [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).group2; });
        ChannelMethod<std::int32_t>(*t, DISPID_KYN_SRV_CHANNEL_INT, L"ChannelFlags", VT_I4, L"Channel flags",
                                    [](const ChannelServer& s, std::int32_t i) { return s.Channel(i).flags; });
        ChannelMethod<double>(*t, DISPID_KYN_SRV_CHANNEL_VALUE, L"ChannelValue", VT_R8, L"Current channel value",
                              [](const ChannelServer& s, std::int32_t i) { return s.ChannelValue(i); });
        t->Method<ChannelServer>(DISPID_KYN_SRV_CHANNEL_ID, L"ChannelId", VT_I4, {VT_I4, VT_BYREF | VT_I4},
                                 L"Channel id into the second argument", [](ChannelServer& self, Args& args) {
                                     // The id goes out through the by-reference argument, and the
                                     // return value is just 0. Channel runs before Store, so a bad
                                     // index throws with the caller's variable untouched.
                                     args[1].Store(Variant(self.Channel(args[0].ToI4()).id));
                                     return Variant(0);
                                 });
        t->Method<ChannelServer>(DISPID_KYN_SRV_WATCHDOG, L"Watchdog", VT_I4, {VT_I4}, L"0 while healthy, -1 after a failure",
                                 [](ChannelServer& self, Args&) { return Variant(self.Watchdog()); });
        t->Method<ChannelServer>(DISPID_KYN_SRV_READ_BLOCK, L"ReadBlock", VT_I4, {VT_I4, VT_I4, VT_R8, VT_I4, VT_I4},
                                 L"Latest samples of a channel into a float buffer", [](ChannelServer& self, Args& args) {
                                     // The handler passes on the channel index, the sample count
                                     // and, from the fifth argument, the buffer handle.
                                     return Variant(self.ReadBlock(args[0].ToI4(), args[1].ToI4(), args[4].ToI4()));
                                 });
        t->Method<ChannelServer>(DISPID_KYN_SRV_COMPONENT_STATE, L"State", VT_I4, {}, L"1 while open",
                                 [](ChannelServer& self, Args&) { return Variant(self.State()); });
        t->Method<ChannelServer>(DISPID_KYN_SRV_INSTANCE_NUMBER, L"InstanceNumber", VT_I4, {}, L"Instance number",
                                 [](ChannelServer& self, Args&) { return Variant(self.InstanceNumber()); });
        return t;
    }();
    return table;
}

}  // namespace

ChannelServer::ChannelServer(std::vector<SimulatedChannel> channels, std::int32_t instanceNumber)
    : TableDispatch(Members()), channels_(std::move(channels)), instanceNumber_(instanceNumber) {}

// The flag is set before the event, so State already answers 1 when the event goes out. Each call
// fires the event, even if the server is already open.
std::int32_t ChannelServer::Open() {
    open_ = true;
    FireEvent(EVENT_KYN_SRV_OPENED, ChannelCount());
    return 0;
}

// The exchange reads and clears the flag in one atomic step, so of two threads closing at once
// only one fires the event. Both get 0.
std::int32_t ChannelServer::Close() {
    // The program closes twice; only the first one is news.
    if (open_.exchange(false)) FireEvent(EVENT_KYN_SRV_CLOSED, instanceNumber_);
    return 0;
}

void ChannelServer::Configure(std::vector<SimulatedChannel> channels) {
    float frequency = 0;
    {
        // The lock must end with this block: ChannelCount below takes the same mutex, which is not
        // recursive, so holding it there would deadlock.
        std::lock_guard lock(mutex_);
        channels_ = std::move(channels);
        // The first channel's rate stands for the whole set in the frequency event; an empty set
        // reports 0.
        if (!channels_.empty()) frequency = channels_.front().sampleRate;
    }
    FireEvent(EVENT_KYN_SRV_CHANNELS_CHANGED, ChannelCount());
    FireEvent(EVENT_KYN_SRV_FREQUENCY_CHANGED, frequency);
}

std::int32_t ChannelServer::ChannelCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(channels_.size());
}

// Returning a copy lets the caller go on using the channel without the lock, even if Configure
// replaces the list meanwhile.
SimulatedChannel ChannelServer::Channel(std::int32_t index) const {
    std::lock_guard lock(mutex_);
    // The sign is tested before the cast to an unsigned type. With three channels 0 to 2 pass and
    // 3 throws; with none, every index throws.
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size()) {
        throw com::ComError(com::E_INVALIDARG, L"no channel " + std::to_wstring(index));
    }
    return channels_[static_cast<std::size_t>(index)];
}

double ChannelServer::ChannelValue(std::int32_t index) const {
    return SignalAt(Channel(index), static_cast<double>(win::TimerClock::NowMs()));
}

std::int32_t ChannelServer::ReadBlock(std::int32_t index, std::int32_t count, std::int32_t bufferHandle) const {
    const SimulatedChannel channel = Channel(index);
    // A negative count must stop here, since the cast below would turn it into a huge size. A bad
    // index has already thrown by now.
    if (count <= 0) return kReadBadBuffer;
    float* samples = com::BufferHandles::Instance().ResolveArray<float>(bufferHandle, static_cast<std::size_t>(count));
    if (!samples) return kReadBadBuffer;
    // A rate of zero or less gives step 0, so the whole block repeats the current value.
    const double stepMs = channel.sampleRate > 0 ? 1000.0 / channel.sampleRate : 0;
    // The clock is read once, so all samples of the block are spaced from the same instant.
    const double nowMs = static_cast<double>(win::TimerClock::NowMs());
    for (std::int32_t i = 0; i < count; ++i) {
        // The oldest sample comes first and the last one falls on now. At 1000 Hz with count 4 and
        // now 5000, the times are 4997, 4998, 4999 and 5000.
        samples[i] = static_cast<float>(SignalAt(channel, nowMs - stepMs * (count - 1 - i)));
    }
    return count;
}

}  // namespace services
