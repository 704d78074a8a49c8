/*
 * Builds the default simulated channels and settings, and registers a factory for each service
 * class. Settings flow one way: the environment and the channel list fill a ServiceSettings, and
 * registration copies what each factory needs out of it. Changing the settings afterwards
 * therefore has no effect on classes already registered.
 */
#include "platform/services/Services.h"

#include <cstdlib>

#include "platform/com/Utf8.h"
#include "platform/services/ChannelServer.h"
#include "platform/services/LogControl.h"
#include "platform/services/PathService.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/UnitControls.h"

namespace services {
namespace {

// Group key of the input ports, which the properties pane lists by their input names.
constexpr std::int32_t kInputPortGroup = 16;
constexpr std::int32_t kFirstModule = 1;
constexpr float kSampleRate = 25600.0f;
constexpr float kRange = 10.0f;

// The index counts from 0 and the visible names from 1. The id holds the module above bit 16, so
// index 2 gives 0x10002 and the name AI3; an index must stay below 65536 to keep clear of the
// module bits.
SimulatedChannel InputChannel(std::int32_t index, double amplitude, double periodMs) {
    const std::wstring number = std::to_wstring(index + 1);
    SimulatedChannel channel;
    channel.id = (kFirstModule << 16) | index;
    channel.name = L"Канал " + number;
    channel.text = L"Аналоговый вход " + number + L", В";
    channel.inputName = L"AI" + number;
    channel.sampleRate = kSampleRate;
    channel.range = kRange;
    channel.group1 = kInputPortGroup;
    channel.group2 = kFirstModule;
    channel.amplitude = amplitude;
    channel.periodMs = periodMs;
    return channel;
}

// The arguments are captured by value, so the factory outlives the settings it was made from, and
// each call makes a new control.
template <class T, class... Args>
com::ClassFactory Factory(Args... args) {
    return [=] { return com::DispatchPtr(com::MakeDispatch<T>(args...)); };
}

}  // namespace

std::vector<SimulatedChannel> DefaultChannels() {
    return {InputChannel(0, 1.0, 1000), InputChannel(1, 5.0, 4000), InputChannel(2, 0.5, 250),
            InputChannel(3, 2.0, 10000)};
}

ServiceSettings DefaultServiceSettings() {
    ServiceSettings settings;
    settings.channels = DefaultChannels();
    // An empty variable counts as unset and leaves the folder beside the executable in force.
    if (const char* scada = std::getenv("QUORVEL_SCADA_DIR"); scada && *scada) settings.scadaDir = com::Utf8ToWide(scada);
    return settings;
}

void RegisterServiceClasses(com::ClassRegistry& registry, const ServiceSettings& settings) {
    registry.Register({kChannelServerClsid, kChannelServerProgId, {}, {},
                       Factory<ChannelServer>(settings.channels, settings.instanceNumber)});
    // Both unit kinds are one C++ class; the captured kind alone tells the two registrations
    // apart.
    registry.Register({kUnitClsid, kUnitProgId, {}, {}, Factory<UnitControl>(UnitKind::Unit)});
    registry.Register({kUnitClnClsid, kUnitClnProgId, {}, {}, Factory<UnitControl>(UnitKind::Client)});
    registry.Register({kLogClsid, kLogProgId, {}, {}, Factory<LogControl>()});
    registry.Register({kPathServiceClsid, kPathServiceProgId, {}, {}, Factory<PathService>(settings.scadaDir)});
}

}  // namespace services
