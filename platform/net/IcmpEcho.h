// ICMP echo over Linux sockets: a datagram ICMP socket where the system permits one to this
// user, a raw socket otherwise (root). One request, one awaited reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct EchoRequest {
    std::uint32_t address = 0;   // IPv4, host byte order
    std::uint8_t ttl = 128;
    std::uint8_t tos = 0;
    bool dontFragment = false;
    std::uint32_t timeoutMs = 2000;
    std::vector<std::uint8_t> payload;
};

enum class EchoStatus { Replied, TimedOut, SendFailed };

struct EchoReply {
    EchoStatus status = EchoStatus::SendFailed;
    std::uint32_t address = 0;   // who answered, host byte order
    std::uint32_t roundTripMs = 0;
    std::vector<std::uint8_t> data;   // the echoed payload
};

// What the ping is sent through; tests put a transport of their own in its place.
class IcmpTransport {
public:
    virtual ~IcmpTransport() = default;
    // False when no ICMP socket can be opened here.
    virtual bool Available() = 0;
    virtual EchoReply Echo(const EchoRequest& request) = 0;
};

// The system's sockets.
IcmpTransport& SystemIcmp();

// A dotted IPv4 address, host byte order; none for anything else.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);

// Name look-up, also a seam for tests.
class Resolver {
public:
    virtual ~Resolver() = default;
    // The first IPv4 address of the name.
    virtual std::optional<std::uint32_t> Resolve(const std::string& name) = 0;
};
Resolver& SystemResolver();

// The Internet checksum of the bytes.
std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t size);

}  // namespace net
