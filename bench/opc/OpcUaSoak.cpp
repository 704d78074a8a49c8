// One run of the client against a server process that is restarted 50 times and whose
// connection is cut 20 times (the port closed and opened again): after each, the time until
// every node delivers a fresh value with a good connection again (goal: within 5 s), and the
// resident memory at the end against that after the first connection (goal: within 10%).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/opc/UaBenchSupport.h"
#include "opc/OpcUaClient.h"
#include "opc/UaTestServer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kNodes = 20;
constexpr int kRestarts = 50;
constexpr int kCuts = 20;
constexpr double kGoalRecoverySeconds = 5.0;
constexpr double kGoalMemoryRatio = 1.10;

// The last moment each node delivered a value written after `since`, with the connection good.
class Freshness {
public:
    explicit Freshness(const COPCUAWork& client) : client_(client), fresh_(kNodes, false) {}

    // Counts a value only if its number, the server's CLOCK_MONOTONIC time of writing, is later
    // than since_. A value from before the last Reset therefore never marks its node fresh, even
    // if it is delivered late.
    void OnValue(const OpcUaNodeKey& node, const UaValue& value) {
        if (value.type != UaType::Double) return;
        // The digits after the last V are the slot: Load.V19 gives 19, the last of the 20. The
        // index is not checked against kNodes, so the names built in main must stay below it.
        const std::size_t index = std::stoul(node.node.substr(node.node.rfind(L'V') + 1));
        std::lock_guard guard(lock_);
        // Stays set until the next Reset, so a loss that is over before the main thread polls
        // again is still seen.
        lost_ = lost_ || client_.GetConnectionStatus(ConnectionKeyOf(node)) == kUaStatusLost;
        if (value.d > since_ && client_.GetConnectionStatus(ConnectionKeyOf(node)) == kUaStatusConnected)
            fresh_[index] = true;
    }
    void Reset() {
        std::lock_guard guard(lock_);
        since_ = ua_bench::MonotonicSeconds();
        std::fill(fresh_.begin(), fresh_.end(), false);
        lost_ = false;
    }
    bool AllFresh() {
        std::lock_guard guard(lock_);
        return std::all_of(fresh_.begin(), fresh_.end(), [](bool f) { return f; });
    }
    bool Lost() {
        std::lock_guard guard(lock_);
        return lost_;
    }

private:
    // Must outlive this object, which is why main declares the client first.
    const COPCUAWork& client_;
    std::mutex lock_;
    double since_ = 0;
    std::vector<bool> fresh_;
    bool lost_ = false;
};

// Tests the condition before the first sleep, so one that already holds returns about 0. Returns
// -1 once the limit is passed; otherwise the result may be up to one 10 ms sleep too long.
template <class Condition>
double WaitSeconds(Condition condition, double limit) {
    const double start = ua_bench::MonotonicSeconds();
    while (!condition()) {
        if (ua_bench::MonotonicSeconds() - start > limit) return -1;
        std::this_thread::sleep_for(10ms);
    }
    return ua_bench::MonotonicSeconds() - start;
}

}  // namespace

int main() {
    const std::uint16_t serverPort = UaTestServer::FreePort();
    ua_bench::ServerProcess server(serverPort, kNodes, 100);
    ua_bench::TcpRelay relay(serverPort);
    std::vector<OpcUaNodeKey> nodes;
    // The nodes name the relay's port, not the server's, so that Cut can break the connection
    // while the server keeps running.
    for (int i = 0; i < kNodes; ++i) nodes.push_back({L"127.0.0.1", relay.Port(), L"Load.V" + std::to_wstring(i)});
    COPCUAWork client(nodes);
    Freshness freshness(client);
    client.SetCallback([&](const OpcUaNodeKey& node, const UaValue& value) { freshness.OnValue(node, value); });
    // since_ and the callback are both set before the thread starts, so the first values are
    // already judged.
    freshness.Reset();
    client.StartThread();
    if (WaitSeconds([&] { return freshness.AllFresh(); }, 30) < 0) {
        std::printf("the first connection never delivered every node\n");
        return 1;
    }
    const std::size_t firstMemory = ua_bench::ResidentBytes();

    std::vector<double> recoveries;
    int failures = 0;
    auto recover = [&](const char* what, int n) {
        const double took = WaitSeconds([&] { return freshness.AllFresh(); }, 15);
        if (took < 0 || took > kGoalRecoverySeconds) {
            ++failures;
            std::printf("%s %d: every node back after %.2f s\n", what, n, took);
        }
        // A timeout enters the statistics as the 15 s limit, since -1 would sort as the best time.
        recoveries.push_back(took < 0 ? 15 : took);
    };
    for (int i = 0; i < kRestarts + kCuts; ++i) {
        // Two cuts in every seven interruptions: 20 cuts and 50 restarts.
        const bool restart = i % 7 != 2 && i % 7 != 5;
        // Clears lost_ so that the wait below sees this interruption and not the previous one.
        freshness.Reset();
        if (restart) server.Kill();
        else relay.Cut();
        WaitSeconds([&] { return freshness.Lost(); }, 15);
        // Moves since_ up to just before the way back is opened, so only values written after this
        // point prove recovery. The time itself runs from the return of Start or Reopen, and Start
        // returns only after the server's first line of output.
        freshness.Reset();
        if (restart) server.Start();
        else relay.Reopen();
        recover(restart ? "restart" : "cut", i + 1);
    }
    client.StopThread();
    const std::size_t lastMemory = ua_bench::ResidentBytes();

    std::sort(recoveries.begin(), recoveries.end());
    const double worst = recoveries.back();
    // With 70 entries this is index 35, the upper of the two middle values.
    const double median = recoveries[recoveries.size() / 2];
    const double memoryRatio = static_cast<double>(lastMemory) / static_cast<double>(firstMemory);
    std::printf("%zu interruptions (%d restarts, %d cuts): every node back in median %.2f s, worst %.2f s "
                "(goal %.0f s, ratio %.2f), %d over the goal\n",
                recoveries.size(), kRestarts, kCuts, median, worst, kGoalRecoverySeconds, worst / kGoalRecoverySeconds,
                failures);
    std::printf("resident memory after the first connection %.1f MiB, at the end %.1f MiB: ratio %.3f (goal %.2f)\n",
                firstMemory / 1048576.0, lastMemory / 1048576.0, memoryRatio, kGoalMemoryRatio);
    return failures == 0 && memoryRatio <= kGoalMemoryRatio ? 0 : 1;
}
