// The service stand-ins as a whole: their settings and their registration in the class registry.
// The program registers them once at start, before the main frame creates its hidden controls;
// tests register them in a registry of their own with settings of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"

namespace services {

// One channel of the simulated acquisition: its descriptive data and the signal it carries,
// offset + amplitude * sin(2 pi t / period).
struct SimulatedChannel {
    std::int32_t id = 0;            // group of the channel in the high 16 bits
    std::wstring name;
    std::wstring text;
    std::wstring inputName;         // the input port, as the properties pane lists it
    float sampleRate = 0;
    float range = 0;
    std::int32_t group1 = 0;
    std::int32_t group2 = 0;
    std::int32_t flags = 0;
    double offset = 0;
    double amplitude = 0;
    double periodMs = 1000;
};

struct ServiceSettings {
    std::vector<SimulatedChannel> channels;
    std::int32_t instanceNumber = 1;
    // "DirScada" in place of the folder beside the executable.
    std::optional<std::wstring> scadaDir;
};

// The channels served when nothing else is configured.
std::vector<SimulatedChannel> DefaultChannels();
// Default channels, instance 1, and the scada folder from the environment variable
// QUORVEL_SCADA_DIR when it is set.
ServiceSettings DefaultServiceSettings();

// Registers the five stand-in classes; throws com::ComError when one is registered already.
void RegisterServiceClasses(com::ClassRegistry& registry, const ServiceSettings& settings = DefaultServiceSettings());

}  // namespace services
