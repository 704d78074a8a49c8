// The channel server stand-in: a small set of simulated channels, each with its descriptive data
// and a signal that changes with the layer's clock (win::TimerClock), so tests drive it by hand.
// The watchdog method answers from any thread: the program polls it from a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/Services.h"

namespace services {

class ChannelServer : public com::TableDispatch<com::Control> {
public:
    ChannelServer(std::vector<SimulatedChannel> channels, std::int32_t instanceNumber);

    // Methods 2 and 3: opening fires EVENT_KYN_SRV_OPENED, closing EVENT_KYN_SRV_CLOSED.
    std::int32_t Open();
    std::int32_t Close();
    // A new channel set at run time; fires EVENT_KYN_SRV_CHANNELS_CHANGED and
    // EVENT_KYN_SRV_FREQUENCY_CHANGED.
    void Configure(std::vector<SimulatedChannel> channels);
    // The acquisition broke down: the watchdog answers kWatchdogFailed from now on.
    void SimulateFailure() { failed_ = true; }

    std::int32_t ChannelCount() const;
    // A copy of one channel; throws com::ComError(E_INVALIDARG) for an index out of range.
    SimulatedChannel Channel(std::int32_t index) const;
    double ChannelValue(std::int32_t index) const;
    // Fills count floats at the buffer handle with the latest samples at the channel's sampling
    // frequency; answers count, or kReadBadBuffer when the buffer is unknown or too small.
    std::int32_t ReadBlock(std::int32_t index, std::int32_t count, std::int32_t bufferHandle) const;
    std::int32_t Watchdog() const { return failed_ ? kWatchdogFailed : kWatchdogHealthy; }
    std::int32_t State() const { return open_ ? 1 : 0; }
    std::int32_t InstanceNumber() const { return instanceNumber_; }

private:
    mutable std::mutex mutex_;
    std::vector<SimulatedChannel> channels_;
    std::int32_t instanceNumber_;
    std::atomic<bool> open_{false};
    std::atomic<bool> failed_{false};
};

}  // namespace services
