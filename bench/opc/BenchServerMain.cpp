// The server the OPC UA benchmarks start as a process of its own, so that what they measure of
// the client is the client alone: "Load.V0" ... "Load.V<count-1>" on 127.0.0.1:<port>, each set
// every <period> ms to the moment of the write (CLOCK_MONOTONIC, seconds). Ends on SIGTERM.
#include <signal.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/opc/UaBenchSupport.h"
#include "opc/UaTestServer.h"

namespace {

std::atomic<bool> stop{false};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s port count period-ms\n", argv[0]);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGTERM, [](int) { stop = true; });
    // The starter stops reading after "READY"; later log lines must not end the server.
    signal(SIGPIPE, SIG_IGN);
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const int count = std::atoi(argv[2]);
    const auto period = std::chrono::milliseconds(std::atoi(argv[3]));
    UaTestServer server(port);
    for (int i = 0; i < count; ++i) server.AddDouble("Load.V" + std::to_string(i), 0);
    server.Start();
    std::printf("READY\n");
    std::fflush(stdout);
    auto next = std::chrono::steady_clock::now();
    while (!stop) {
        for (int i = 0; i < count; ++i) server.WriteDouble("Load.V" + std::to_string(i), ua_bench::MonotonicSeconds());
        next += period;
        std::this_thread::sleep_until(next);
    }
    server.Stop();
    return 0;
}
