// The one door to the OPC UA protocol library. Everything else in opc/ speaks in the types
// below: values as UaValue, nodes as UaNodeId, and one UaSession per server connection. A
// session is used by one thread only; its data-change handler runs inside its calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The value types the client accepts; Other is anything else, None no value at all.
enum class UaType { None, Boolean, SByte, Byte, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double, String, DateTime, Other };

struct UaValue {
    UaType type = UaType::None;
    std::int64_t i = 0;        // Boolean (0 or 1), the signed types, DateTime (100 ns ticks since 1601)
    std::uint64_t u = 0;       // the unsigned types
    double d = 0;              // Float and Double
    std::string text;          // String, UTF-8

    static UaValue Signed(UaType type, std::int64_t v) { UaValue out; out.type = type; out.i = v; return out; }
    static UaValue Unsigned(UaType type, std::uint64_t v) { UaValue out; out.type = type; out.u = v; return out; }
    static UaValue Real(UaType type, double v) { UaValue out; out.type = type; out.d = v; return out; }
    static UaValue Text(std::string v) { UaValue out; out.type = UaType::String; out.text = std::move(v); return out; }
    static UaValue Of(UaType type) { UaValue out; out.type = type; return out; }
    bool operator==(const UaValue&) const = default;
};

// A node id in the library's text form ("ns=1;s=A.B"); empty for none.
struct UaNodeId {
    std::string text;
    bool IsNull() const { return text.empty(); }
    bool operator==(const UaNodeId&) const = default;
};

struct UaReference {
    std::string browseName;    // the name's bytes as the server sent them
    UaNodeId node;
};

struct UaConnectionSettings {
    std::uint32_t timeoutMs = 5000;
    std::uint32_t secureChannelLifetimeMs = 600000;
    std::uint32_t bufferSize = 65535;
};

struct UaSubscriptionSettings {
    double publishingIntervalMs = 500.0;
    std::uint32_t lifetimeCount = 10000;
    std::uint32_t maxKeepAliveCount = 1;
    std::uint32_t maxNotificationsPerPublish = 10;
};

class UaSession {
public:
    using DataChangeHandler = std::function<void(std::uint32_t monitoredItemId, const UaValue& value)>;

    UaSession();
    ~UaSession();
    UaSession(const UaSession&) = delete;
    UaSession& operator=(const UaSession&) = delete;

    static UaNodeId ObjectsFolder();

    // A new client connected to the URL; false leaves the session without one.
    bool Connect(const std::string& url, const UaConnectionSettings& settings);
    void Disconnect();
    bool IsConnected() const;

    // Every forward reference of the node, continuation points followed; none when the
    // browse fails.
    std::optional<std::vector<UaReference>> Browse(const UaNodeId& node);
    // The Value attribute; none when the read fails. Arrays read as their first element.
    std::optional<UaValue> ReadValue(const UaNodeId& node);
    // The server's clock answered with a scalar DateTime.
    bool ReadServerTime();
    bool Write(const UaNodeId& node, const UaValue& value);

    // The handler gets every data change of the subscription's monitored items.
    std::optional<std::uint32_t> CreateSubscription(const UaSubscriptionSettings& settings, DataChangeHandler handler);
    std::optional<std::uint32_t> AddMonitoredItem(std::uint32_t subscriptionId, const UaNodeId& node);
    void RemoveSubscription(std::uint32_t subscriptionId);
    // Sends what is due and hands on the publish responses that have arrived, without waiting.
    void Publish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
