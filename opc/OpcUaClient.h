// COPCUAWork: the OPC UA client of a running project. One connection per server (host, port),
// one tag per node name, one worker thread that serves every connection in passes 100 ms apart:
// connect when not connected (resolving each tag's browse path from the Objects folder and
// subscribing to its value), read the server's clock to keep the connection alive, write what
// components queued, and hand on data changes. Every value goes to the one callback, on the
// worker thread.
//
// A lost connection is made anew at the next pass; each change of a connection's status reports
// every tag of it again, so that the receiver can recompute the qualities.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "opc/OpcUaAdapter.h"
#include "platform/com/Variant.h"

struct OpcUaNodeKey {
    std::wstring host;
    std::uint32_t port = 0;
    std::wstring node;
    bool operator==(const OpcUaNodeKey&) const = default;
};

// (host, port): one server.
using OpcUaConnectionKey = std::pair<std::wstring, std::uint32_t>;
inline OpcUaConnectionKey ConnectionKeyOf(const OpcUaNodeKey& key) { return {key.host, key.port}; }

// The receiver of every value: the node (with its server) and the value as the server sent it.
using OpcUaValueCallback = std::function<void(const OpcUaNodeKey& node, const UaValue& value)>;

enum OpcUaStatus : std::int32_t { kUaStatusNew = -1, kUaStatusLost = 0, kUaStatusConnected = 1 };

class OpcUaTag {
public:
    explicit OpcUaTag(std::wstring name);

    // The name split at "."; empty when the name has no Windows-1251 form.
    static std::vector<std::wstring> SplitBrowsePath(const std::wstring& name);

    const std::wstring& Name() const { return name_; }
    const std::vector<std::wstring>& BrowsePath() const { return browsePath_; }
    UaNodeId NodeId() const;
    bool IsResolved() const { return resolved_; }
    std::uint32_t MonitoredItemId() const { return monitoredItemId_; }
    void SetMonitoredItemId(std::uint32_t id) { monitoredItemId_ = id; }
    UaValue StoredValue() const;
    void SetResolved(UaNodeId node, UaValue value);
    void Unresolve();

private:
    std::wstring name_;
    std::vector<std::wstring> browsePath_;
    // Read by other threads through IsTagResolved; the rest is the worker's.
    std::atomic<bool> resolved_{false};
    mutable std::mutex lock_;
    UaNodeId node_;
    UaValue stored_;
    std::uint32_t monitoredItemId_ = 0;
};

class OpcUaConnection {
public:
    explicit OpcUaConnection(OpcUaConnectionKey key);
    ~OpcUaConnection();
    OpcUaConnection(const OpcUaConnection&) = delete;
    OpcUaConnection& operator=(const OpcUaConnection&) = delete;

    const OpcUaConnectionKey& Key() const { return key_; }
    std::string EndpointUrl() const;
    std::int32_t Status() const { return status_; }
    const OpcUaTag* FindTag(const std::wstring& name) const;

    void AddTag(const std::wstring& name);
    void SetCallback(OpcUaValueCallback callback);

    // One pass of the worker.
    void Serve();
    void Connect();
    void Disconnect();
    void KeepAlive();
    void FlushWrites();
    void Publish();

    // Any thread: a later value for the same node replaces the earlier one.
    void QueueWrite(const std::wstring& node, const com::Variant& value);

private:
    void ResolveTag(OpcUaTag& tag);
    std::optional<UaNodeId> FindChild(const UaNodeId& parent, const std::wstring& element);
    void CreateSubscription();
    void AddMonitoredItem(OpcUaTag& tag);
    void MarkLost();
    void SetStatus(std::int32_t status);
    void ReportAllTags();
    void WriteValue(const std::wstring& node, const com::Variant& value);
    void OnDataChange(std::uint32_t monitoredItemId, const UaValue& value);

    OpcUaConnectionKey key_;
    std::atomic<std::int32_t> status_{kUaStatusNew};
    std::map<std::wstring, std::unique_ptr<OpcUaTag>> tags_;
    OpcUaValueCallback callback_;
    std::mutex writeLock_;
    std::map<std::wstring, com::Variant> writeQueue_;
    UaSession session_;
    std::uint32_t subscriptionId_ = 0;
    // Children of the nodes browsed while the tags are resolved, dropped after each connect.
    std::map<std::string, std::vector<UaReference>> browsed_;
};

class COPCUAWork {
public:
    static constexpr auto kPassInterval = std::chrono::milliseconds(100);

    explicit COPCUAWork(const std::vector<OpcUaNodeKey>& nodes);
    ~COPCUAWork();
    COPCUAWork(const COPCUAWork&) = delete;
    COPCUAWork& operator=(const COPCUAWork&) = delete;

    void AddNodes(const std::vector<OpcUaNodeKey>& nodes);
    // Takes effect only the first time; before StartThread.
    void SetCallback(OpcUaValueCallback callback);
    void StartThread();
    // The worker finishes its pass and is joined; a connection attempt under way delays this by
    // at most the connection timeout.
    void StopThread();

    // Any thread.
    void QueueWrite(const OpcUaConnectionKey& key, const std::wstring& node, const com::Variant& value);
    bool IsTagResolved(const OpcUaConnectionKey& key, const std::wstring& node) const;
    // kUaStatusLost for an unknown server.
    std::int32_t GetConnectionStatus(const OpcUaConnectionKey& key) const;

private:
    void Run();
    void ForwardValue(const OpcUaNodeKey& node, const UaValue& value);

    std::map<OpcUaConnectionKey, std::unique_ptr<OpcUaConnection>> connections_;
    OpcUaValueCallback callback_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex waitLock_;
    std::condition_variable wake_;
};
