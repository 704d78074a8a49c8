// What the OPC UA benchmarks share: clocks, memory, a TCP relay that can cut every connection,
// and the bench server started as a process of its own.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ua_bench {

// CLOCK_MONOTONIC in seconds: one clock for the server process and the client.
double MonotonicSeconds();
// CPU time of this process (user and system), seconds.
double ProcessCpuSeconds();
std::size_t ResidentBytes();

class ServerProcess {
public:
    ServerProcess(std::uint16_t port, int count, int periodMs);
    ~ServerProcess();
    void Start();
    void Kill();   // as a crash: no goodbye to the clients

private:
    std::uint16_t port_;
    int count_;
    int periodMs_;
    pid_t pid_ = -1;
};

// Relays 127.0.0.1:Port() to the target port; Cut closes every relayed connection and the
// listening port, Reopen listens on the same port again.
class TcpRelay {
public:
    explicit TcpRelay(std::uint16_t target);
    ~TcpRelay();
    std::uint16_t Port() const { return port_; }
    void Cut();
    void Reopen();

private:
    void Run();
    int Listen();

    std::uint16_t target_;
    std::uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::mutex lock_;
    int listener_ = -1;
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
};

}  // namespace ua_bench
