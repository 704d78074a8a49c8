// One ICMP echo to a computer, to judge whether it can be reached, and the OpcEnum check that
// tells whether OPC DA servers can be reached on it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/com/ComError.h"
#include "platform/net/IcmpEcho.h"

struct PingReply {
    std::uint32_t address = 0;
    std::uint32_t roundTripMs = 0;
    std::uint32_t status = 0;   // IP status, 0 for success
};

// The failures a ping leaves in LastError().
inline constexpr std::uint32_t ERROR_OUTOFMEMORY = 14;
inline constexpr std::uint32_t ERROR_UNEXP_NET_ERR = 59;
inline constexpr std::uint32_t ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr std::uint32_t WSAHOST_NOT_FOUND = 11001;
inline constexpr std::uint32_t IP_DEST_HOST_UNREACHABLE = 11003;
inline constexpr std::uint32_t IP_REQ_TIMED_OUT = 11010;
// What the OPC DA client records for a ping that could not be made.
inline constexpr std::uint32_t IP_GENERAL_FAILURE = 11011;

class CPing {
public:
    static constexpr std::uint8_t kPayloadByte = 0x45;

    explicit CPing(net::IcmpTransport& transport = net::SystemIcmp(), net::Resolver& resolver = net::SystemResolver());

    // True when exactly one reply came back and it echoed the payload.
    bool Ping(const std::wstring& host, PingReply& reply, std::uint8_t ttl, std::uint32_t timeoutMs,
              std::uint16_t payloadSize, std::uint8_t tos, bool dontFragment);
    std::uint32_t LastError() const { return lastError_; }

private:
    bool Fail(std::uint32_t error);

    net::IcmpTransport& transport_;
    net::Resolver& resolver_;
    std::mutex mutex_;
    std::uint32_t lastError_ = 0;
};

// The HRESULT of creating OpcEnum on the computer.
com::HRESULT CheckOpcEnum(const std::wstring& computer);
