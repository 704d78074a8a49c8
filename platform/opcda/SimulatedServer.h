// The simulated OPC DA server: one server class, served in process, with a tree of tags that
// change on a thread of its own (ramp, random, sine, a counter, one tag of every value type the
// client takes, a writable set point and names in Cyrillic). It is what the OPC DA client and
// the tag browser reach on Linux.
//
// Tests drive its faults: refusing chosen items, a failed status, a shutdown (every object of
// the server dies and activation fails until it starts again), or no answer at all (calls wait
// until it answers again).
//
// The tree, by item id: "Simulation.Ramp", "Simulation.Random", "Simulation.Sine",
// "Simulation.Setpoint" (writable), "Датчики.Температура", "Датчики.Давление",
// "Types.I2", ".I4", ".R4", ".R8", ".BSTR", ".BOOL", ".UI1", ".UI2", ".UI4" (all writable),
// "Counter" at the root, and, when asked for, "Array.Ramp<n>" ramps for load tests.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/opcda/Activation.h"

namespace opcda {

struct SimulationOptions {
    // How often the tags change and subscribed groups hear of it.
    std::chrono::milliseconds period{500};
    int arrayTags = 0;
    // The longest a call waits while the server does not answer.
    std::chrono::milliseconds hangLimit{std::chrono::seconds(30)};
};

class SimulationCore;

class SimulatedServer {
public:
    static constexpr const wchar_t* kProgId = L"Quorvel.Simulation.1";
    static constexpr CLSID kClsid = com::Guid::FromString(L"{6E1B7D40-3C2A-4F7B-9D51-0A8C2F4E7B13}");

    explicit SimulatedServer(SimulationOptions options = {});
    // Stops the tags and unregisters the class from every host it was registered on; objects that
    // clients still hold answer RPC_S_SERVER_UNAVAILABLE.
    ~SimulatedServer();
    SimulatedServer(const SimulatedServer&) = delete;
    SimulatedServer& operator=(const SimulatedServer&) = delete;

    void RegisterOn(const std::wstring& host);

    void RefuseItem(const std::wstring& itemId, bool refuse = true);
    void SetStatusFailed(bool failed);
    void ShutDown();
    void StartAgain();
    void SetAnswering(bool answering);

    struct WriteRecord {
        std::wstring itemId;
        com::Variant value;
        bool qualitySpecified = false;
        WORD quality = 0;
    };
    std::vector<WriteRecord> Writes() const;
    com::Variant Value(const std::wstring& itemId) const;
    std::wstring ClientName() const;
    // Groups that have a subscriber.
    int AdvisedGroups() const;

private:
    std::shared_ptr<SimulationCore> core_;
    std::vector<std::wstring> hosts_;
    std::jthread thread_;
};

}  // namespace opcda
