// An OPC UA server in the test's own process, on 127.0.0.1 and a free port, with variables at
// dotted browse paths below the Objects folder (folders made on the way). It can be stopped and
// started again on the same port, with the same variables and their last values.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <open62541/types.h>

class UaTestServer {
public:
    explicit UaTestServer(std::uint16_t port = FreePort());
    ~UaTestServer();
    UaTestServer(const UaTestServer&) = delete;
    UaTestServer& operator=(const UaTestServer&) = delete;

    static std::uint16_t FreePort();

    std::uint16_t Port() const { return port_; }
    void Start();
    void Stop();
    bool Running() const { return server_ != nullptr; }

    // Path elements are UTF-8 browse names; the node id is "ns=1;s=" + the path.
    void AddVariable(const std::string& path, const UA_Variant& value);
    void AddScalar(const std::string& path, const void* value, int typeIndex);
    void AddDouble(const std::string& path, double value);
    void AddString(const std::string& path, const std::string& value);
    void AddFolderEntries(const std::string& folder, int count);
    void Write(const std::string& path, const UA_Variant& value);
    void WriteDouble(const std::string& path, double value);
    // The current value; the caller clears it.
    UA_Variant Read(const std::string& path);

private:
    struct Variable {
        std::string path;
        UA_Variant value;
    };
    void Build();
    void EnsureFolder(const std::string& path);
    void AddNode(const Variable& variable);
    void Loop();

    std::uint16_t port_;
    UA_Server* server_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::vector<Variable> variables_;
    std::map<std::string, bool> folders_;
};
