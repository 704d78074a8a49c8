// What the OPC UA tests share: waiting for a condition, the values a client reported, and a
// node-opcua server from tests/peers started on 127.0.0.1.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "opc/OpcUaClient.h"

namespace ua_test {

using namespace std::chrono_literals;

// Polls (pumping the test thread's messages) until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s);

struct Report {
    OpcUaNodeKey node;
    UaValue value;
    std::int32_t status = 0;
    bool resolved = false;
};

// Records every value a client hands on, with its connection's status at that moment.
class ReportLog {
public:
    OpcUaValueCallback CallbackFor(const COPCUAWork& client);
    std::vector<Report> Reports() const;
    // Waits for a report of the node that satisfies the test.
    bool WaitFor(const std::wstring& node, const std::function<bool(const Report&)>& test,
                 std::chrono::milliseconds limit = 10s);
    void Clear();

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

// node tests/peers/ua-server.js on a free port; Available() is false without node.
class NodePeer {
public:
    NodePeer();
    ~NodePeer();
    static bool Available();
    bool Started() const { return port_ != 0; }
    std::uint16_t Port() const { return port_; }

private:
    int pid_ = -1;
    int stdinFd_ = -1;
    // Kept open so that what the peer prints later never fails it.
    std::FILE* output_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace ua_test
