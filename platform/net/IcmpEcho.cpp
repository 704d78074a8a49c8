/*
 * Sends ICMP echo requests over IPv4 and waits for the matching reply, and also resolves host
 * names and parses dotted addresses. Echo opens a socket for each request, builds the packet with
 * its checksum, sends it and lets Await filter incoming packets until one fits or the time runs
 * out. The socket kind decides how a reply is laid out and matched. Addresses are in host byte
 * order at this interface and are converted only next to the socket calls. The sequence counter is
 * the state that requests share.
 */
#include "platform/net/IcmpEcho.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>

namespace net {

namespace {

constexpr std::size_t kIcmpHeader = 8;
constexpr std::size_t kLargestReply = 65536;

// Owns the descriptor and closes it once, hence no copying. It remembers whether it is raw because
// only raw sockets deliver the IP header and need the identifier checked.
class Socket {
public:
    Socket(int type) : fd_(::socket(AF_INET, type, IPPROTO_ICMP)), raw_(type == SOCK_RAW) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    bool IsRaw() const { return raw_; }
    int Fd() const { return fd_; }

private:
    int fd_;
    bool raw_;
};

// A datagram socket where the group range allows it; else raw.
std::unique_ptr<Socket> OpenIcmpSocket() {
    // Tried first because a raw socket needs elevated privileges. When neither kind opens, the
    // result is null, which Available reports as false.
    auto dgram = std::make_unique<Socket>(SOCK_DGRAM);
    if (dgram->IsOpen()) return dgram;
    auto raw = std::make_unique<Socket>(SOCK_RAW);
    return raw->IsOpen() ? std::move(raw) : nullptr;
}

std::vector<std::uint8_t> EchoPacket(std::uint16_t id, std::uint16_t sequence, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> packet(kIcmpHeader + payload.size());
    packet[0] = ICMP_ECHO;
    packet[4] = static_cast<std::uint8_t>(id >> 8);
    packet[5] = static_cast<std::uint8_t>(id);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence);
    std::copy(payload.begin(), payload.end(), packet.begin() + kIcmpHeader);
    // The checksum must be taken last, over the finished packet, while its own two bytes are still
    // zero. The code byte at index 1 also stays zero, as an echo request requires.
    const std::uint16_t sum = InternetChecksum(packet.data(), packet.size());
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);
    return packet;
}

void SetOptions(const Socket& socket, const EchoRequest& request) {
    const int ttl = request.ttl;
    const int tos = request.tos;
    // IP_PMTUDISC_DO sets the don't-fragment bit, and the kernel then refuses a packet larger than
    // the path MTU; IP_PMTUDISC_DONT lets it be fragmented.
    const int pmtu = request.dontFragment ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_TOS, &tos, sizeof tos);
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, sizeof pmtu);
}

class SystemTransport final : public IcmpTransport {
public:
    bool Available() override { return OpenIcmpSocket() != nullptr; }

    EchoReply Echo(const EchoRequest& request) override {
        EchoReply reply;
        const std::unique_ptr<Socket> socket = OpenIcmpSocket();
        if (!socket) return reply;
        SetOptions(*socket, request);
        // A datagram socket gets its identifier from the kernel and matches replies itself.
        const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
        const std::uint16_t sequence = ++sequence_;
        const std::vector<std::uint8_t> packet = EchoPacket(id, sequence, request.payload);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(request.address);
        const auto start = std::chrono::steady_clock::now();
        if (::sendto(socket->Fd(), packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
            return reply;
        // Set only after a successful send, so a missing socket or failed send leaves the reply's
        // initial status. Await overwrites it when a match arrives and otherwise just returns.
        reply.status = EchoStatus::TimedOut;
        Await(*socket, request, id, sequence, start, reply);
        return reply;
    }

private:
    static void Await(const Socket& socket, const EchoRequest& request, std::uint16_t id, std::uint16_t sequence,
                      std::chrono::steady_clock::time_point start, EchoReply& reply) {
        const auto deadline = start + std::chrono::milliseconds(request.timeoutMs);
        std::vector<std::uint8_t> buffer(kLargestReply);
        for (;;) {
            // Recomputed on every pass, so unrelated packets cannot extend the wait beyond the
            // deadline. The cast truncates, so less than one millisecond left ends the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return;
            pollfd fd{socket.Fd(), POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return;
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t got = ::recvfrom(socket.Fd(), buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (got <= 0) continue;
            std::size_t offset = 0;
            // The low four bits of the first byte give the header length in 32-bit words: 0x45
            // means 5 * 4 = 20 bytes. A datagram socket delivers the ICMP message from offset 0.
            if (socket.IsRaw()) offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;   // the IP header
            if (static_cast<std::size_t>(got) < offset + kIcmpHeader) continue;
            const std::uint8_t* icmp = buffer.data() + offset;
            if (icmp[0] != ICMP_ECHOREPLY) continue;
            const std::uint16_t replyId = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
            const std::uint16_t replySequence = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
            // A raw socket also sees replies meant for other processes, so the identifier must
            // match too. On a datagram socket the kernel has replaced the identifier, and
            // comparing it with ours would reject good replies; the sequence still rules out other
            // answers.
            if ((socket.IsRaw() && replyId != id) || replySequence != sequence) continue;
            reply.status = EchoStatus::Replied;
            reply.address = ntohl(from.sin_addr.s_addr);
            reply.roundTripMs = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               std::chrono::steady_clock::now() - start)
                                                               .count());
            reply.data.assign(icmp + kIcmpHeader, static_cast<const std::uint8_t*>(buffer.data()) + got);
            return;
        }
    }

    std::atomic<std::uint16_t> sequence_{0};
};

class SystemNameResolver final : public Resolver {
public:
    std::optional<std::uint32_t> Resolve(const std::string& name) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
        // The AF_INET hint makes this cast valid. The first address found is used, and it is
        // copied out before the list is freed.
        const std::uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
        ::freeaddrinfo(found);
        return address;
    }
};

}  // namespace

IcmpTransport& SystemIcmp() {
    // One instance, created on the first call, serves every caller, so they all draw sequence
    // numbers from the same counter.
    static SystemTransport transport;
    return transport;
}

Resolver& SystemResolver() {
    static SystemNameResolver resolver;
    return resolver;
}

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

// Ones' complement sum of big-endian 16-bit words, with the carries folded back in at the end. The
// words FFFF and 0002 add up to 10001, which folds to 0002 and is returned inverted as FFFD. No
// data gives FFFF.
std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

}  // namespace net
