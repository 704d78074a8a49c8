// OPC DA delivery under load: 10,000 items over 10 groups (one server on each of ten hosts), every
// item changing every 100 ms, each item feeding its own component. The main thread plays the
// user-interface thread: it hands every posted value to its component under the chain rule.
//
// Figures: values delivered per second beside the nominal rate of the server (10,000 every
// 100 ms; its thread's own work stretches the period a little) and beside the changes that
// arrived at the client, and the longest single hand-over on the user-interface thread beside
// the 50 ms it may take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "model/ComponentDispids.h"
#include "opc/OpcDaClient.h"
#include "opc/OpcDaDelivery.h"
#include "platform/com/Dispatch.h"
#include "platform/opcda/SimulatedServer.h"

namespace {

using namespace std::chrono;

constexpr int kItems = 10'000;
constexpr int kGroups = 10;
constexpr milliseconds kPeriod{100};
constexpr double kWaitGoalMs = 50.0;

class CountingInput final : public com::DispatchObject {
public:
    com::Variant Invoke(com::DISPID dispid, com::InvokeKind kind, std::vector<com::Variant>&) override {
        if (kind == com::InvokeKind::PropertyGet) return com::Variant(L"x");
        if (dispid == dispid::DISPID_KYN_OPC_VALUE) ++values;
        return {};
    }
    long values = 0;
};

class PostQueue {
public:
    void Push(OpcItemRecord* item, std::uint64_t generation) {
        std::lock_guard lock(mutex_);
        ++posted_;
        posts_.emplace_back(item, generation);
        ready_.notify_one();
    }
    std::vector<std::pair<OpcItemRecord*, std::uint64_t>> Take(milliseconds limit) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, limit, [&] { return !posts_.empty(); });
        return std::exchange(posts_, {});
    }

    long Posted() {
        std::lock_guard lock(mutex_);
        return posted_;
    }

private:
    long posted_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::pair<OpcItemRecord*, std::uint64_t>> posts_;
};

std::wstring Host(int group) { return L"bench-" + std::to_wstring(group); }

void BM_DeliverTenThousandItems(benchmark::State& state) {
    opcda::SimulatedServer sim(opcda::SimulationOptions{kPeriod, kItems, seconds(5)});
    for (int g = 0; g < kGroups; ++g) sim.RegisterOn(Host(g));

    std::vector<com::RefPtr<CountingInput>> inputs;
    std::vector<OpcComponentSettings> settings;
    for (int i = 0; i < kItems; ++i) {
        inputs.push_back(com::MakeDispatch<CountingInput>());
        settings.push_back({win::HWND(std::uint32_t(i + 1)), Host(i / (kItems / kGroups)),
                            opcda::SimulatedServer::kProgId, L"Array.Ramp" + std::to_wstring(i), false});
    }
    PostQueue queue;
    OpcDaEnvironment env;
    env.post = [&](OpcItemRecord* item, std::uint64_t generation) { queue.Push(item, generation); };
    env.projectRunning = [] { return false; };
    env.ping = [](const std::wstring&) { return 0; };
    OpcDaClient client(env);
    const auto find = [&](win::HWND window) { return com::DispatchPtr(inputs[window.value - 1]); };

    for (auto _ : state) {
        client.OpcDaStart(settings);
        // Let every group connect and report its first values before measuring.
        const auto warm = steady_clock::now() + seconds(2);
        while (steady_clock::now() < warm)
            for (auto& [item, generation] : queue.Take(milliseconds(10)))
                OnOpcItemValue(client.Table().get(), item, generation, true, find);

        for (auto& input : inputs) input->values = 0;
        queue.Take(milliseconds(0));
        const long postedBefore = queue.Posted();
        double longestMs = 0;
        const auto start = steady_clock::now();
        const auto end = start + seconds(3);
        while (steady_clock::now() < end) {
            for (auto& [item, generation] : queue.Take(milliseconds(10))) {
                const auto before = steady_clock::now();
                OnOpcItemValue(client.Table().get(), item, generation, true, find);
                longestMs = std::max(longestMs, duration<double, std::milli>(steady_clock::now() - before).count());
            }
        }
        const double seconds = duration<double>(steady_clock::now() - start).count();
        const double arrived = (queue.Posted() - postedBefore) / seconds;
        long delivered = 0;
        for (auto& input : inputs) delivered += input->values;
        client.StopOpcDaThreads();

        const double produced = kItems * (1000.0 / kPeriod.count());
        state.counters["arrived_per_s"] = arrived;
        state.counters["delivered_of_arrived"] = delivered / seconds / arrived;
        state.counters["values_per_s"] = delivered / seconds;
        state.counters["produced_per_s"] = produced;
        state.counters["delivered_ratio"] = delivered / seconds / produced;
        state.counters["longest_ui_wait_ms"] = longestMs;
        state.counters["wait_goal_ms"] = kWaitGoalMs;
        state.counters["wait_ratio"] = longestMs / kWaitGoalMs;
    }
}
BENCHMARK(BM_DeliverTenThousandItems)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
