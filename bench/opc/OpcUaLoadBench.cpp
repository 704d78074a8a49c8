// The client subscribed to 1,000 and 10,000 variables that a server process sets every 100 ms:
// values delivered to the user-interface thread per second, p50 and p99 of the time from the
// server's write to that delivery, and the client's CPU time per second of wall time. Each
// figure is printed beside its goal as a ratio, and the 10,000-node run beside the 1,000-node
// run of the same program, for the growth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/opc/UaBenchSupport.h"
#include "opc/OpcUaClient.h"
#include "opc/OpcUaValues.h"
#include "opc/UaTestServer.h"
#include "platform/win/Messages.h"
#include "platform/win/Win.h"

namespace {

using namespace std::chrono_literals;

// The goals only serve as divisors for the printed ratios; missing one doesn't fail the run.
constexpr double kGoalP99Seconds = 0.7;
constexpr double kGoalCpuShare = 0.10;
constexpr auto kWarmUp = 5s;
constexpr auto kMeasured = 10s;
constexpr win::UINT kValueMessage = win::WM_USER + 1;

// The user-interface thread's side: what arrives is one value, posted as the main frame does.
class Receiver : public win::MessageHandler {
public:
    Receiver() : hwnd(win::CreateHandlerWindow(this, win::kNoWindow, 0)) {}
    ~Receiver() override { win::DestroyWindow(hwnd); }
    win::LRESULT WindowProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg != kValueMessage) return win::DefWindowProc(h, msg, wParam, lParam);
        double written = 0;
        {
            std::lock_guard guard(lock);
            // The message carries just the index; the write time waits in pending. The map keeps
            // the latest time per index, so two messages handled after a second write both read
            // the second time.
            written = pending[wParam];
        }
        // The value is the server's own monotonic clock reading, and both processes share that
        // clock on one machine, so the difference is the delay. Arrivals during the warm-up are
        // dropped.
        if (measuring) latencies.push_back(ua_bench::MonotonicSeconds() - written);
        return 0;
    }

    win::HWND hwnd;
    std::mutex lock;
    std::map<std::size_t, double> pending;
    bool measuring = false;
    std::vector<double> latencies;
};

struct Figures {
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    // CPU seconds per wall second: 1 is one full core, and several busy threads can exceed it.
    double cpuShare = 0;
};

// Outlives a single benchmark call, so the run of 10,000 nodes can find the figures of the
// 1,000-node run.
std::map<int, Figures>& Runs() {
    static std::map<int, Figures> runs;
    return runs;
}

// Takes the digits after the last V: "Load.V42" gives 42. A name without digits there makes stoul
// throw.
std::size_t IndexOf(const std::wstring& node) { return std::stoul(node.substr(node.rfind(L'V') + 1)); }

void BM_SubscribedNodes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::uint16_t port = UaTestServer::FreePort();
    ua_bench::ServerProcess server(port, count, 100);
    std::vector<OpcUaNodeKey> nodes;
    for (int i = 0; i < count; ++i) nodes.push_back({L"127.0.0.1", port, L"Load.V" + std::to_wstring(i)});

    // Declared before the client, so it is destroyed after it; the callback holds references to
    // this object.
    Receiver receiver;
    COPCUAWork client(nodes);
    client.SetCallback([&](const OpcUaNodeKey& node, const UaValue& value) {
        bool known = false;
        const com::Variant converted = UaToVariant(value, known);
        const std::size_t index = IndexOf(node.node);
        {
            // The time is stored before the message is posted; the other way round, the handler
            // could read an older time, or 0 for a new index.
            std::lock_guard guard(receiver.lock);
            receiver.pending[index] = converted.ToR8();
        }
        win::PostMessage(receiver.hwnd, kValueMessage, index, 0);
    });
    for (auto _ : state) {
        client.StartThread();
        const auto warmEnd = std::chrono::steady_clock::now() + kWarmUp;
        while (std::chrono::steady_clock::now() < warmEnd) {
            // Pumping during the warm-up keeps the first values from piling up and being counted
            // as late ones afterwards.
            win::PumpMessages();
            std::this_thread::sleep_for(5ms);
        }
        receiver.measuring = true;
        const double cpuStart = ua_bench::ProcessCpuSeconds();
        const double wallStart = ua_bench::MonotonicSeconds();
        const auto end = std::chrono::steady_clock::now() + kMeasured;
        while (std::chrono::steady_clock::now() < end) {
            win::PumpMessages();
            // The sleep between two pumps can itself add about 5 ms to a measured delay.
            std::this_thread::sleep_for(5ms);
        }
        const double wall = ua_bench::MonotonicSeconds() - wallStart;
        // The whole process is counted, including this loop's pumping and conversions, but not the
        // server, which is a process of its own.
        const double cpu = ua_bench::ProcessCpuSeconds() - cpuStart;
        receiver.measuring = false;
        client.StopThread();

        std::vector<double>& l = receiver.latencies;
        std::sort(l.begin(), l.end());
        Figures f;
        f.perSecond = static_cast<double>(l.size()) / wall;
        f.p50 = l.empty() ? 0 : l[l.size() / 2];
        // The index is cut to a whole number: 200 sorted samples give entry 198 for p99 and entry
        // 100 for p50. With no samples both stay 0.
        f.p99 = l.empty() ? 0 : l[std::min(l.size() - 1, l.size() * 99 / 100)];
        f.cpuShare = cpu / wall;
        Runs()[count] = f;
        state.counters["values_per_s"] = f.perSecond;
        state.counters["p50_ms"] = f.p50 * 1000;
        state.counters["p99_ms"] = f.p99 * 1000;
        state.counters["cpu_pct"] = f.cpuShare * 100;
        std::printf("%d nodes: %.0f values/s (written %d/s), p50 %.0f ms, p99 %.0f ms (goal 700 ms, ratio %.2f), "
                    "client CPU %.1f%% of a core (goal 10%%, ratio %.2f)\n",
                    count, f.perSecond, count * 10, f.p50 * 1000, f.p99 * 1000, f.p99 / kGoalP99Seconds,
                    f.cpuShare * 100, f.cpuShare / kGoalCpuShare);
        // Needs an earlier 1,000-node run in the same process; when a filter leaves that out, no
        // growth line is printed. For 10,000 nodes the scale is 10.
        if (const auto small = Runs().find(1000); count != 1000 && small != Runs().end()) {
            const double scale = count / 1000.0;
            std::printf("growth from 1,000 nodes (x%.0f): values/s x%.2f, CPU x%.2f (linear: x%.0f)\n", scale,
                        f.perSecond / small->second.perSecond, f.cpuShare / small->second.cpuShare, scale);
        }
    }
}

// The smaller size is registered first because the larger one compares itself with it. One
// iteration suits the receiver, whose latencies are not cleared between iterations.
BENCHMARK(BM_SubscribedNodes)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
