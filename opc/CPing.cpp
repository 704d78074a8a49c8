/*
 * Sends one echo request and judges the reply, and separately tries to create OpcEnum on a
 * computer. Ping goes from host text to address, request and payload check, and the first step
 * that fails leaves its code through Fail. The transport and resolver are held by reference, so
 * they must outlive the object.
 */
#include "opc/CPing.h"

#include <algorithm>

#include "opc/OpcDaText.h"
#include "platform/opcda/Activation.h"

CPing::CPing(net::IcmpTransport& transport, net::Resolver& resolver) : transport_(transport), resolver_(resolver) {}

bool CPing::Fail(std::uint32_t error) {
    lastError_ = error;
    return false;
}

bool CPing::Ping(const std::wstring& host, PingReply& reply, std::uint8_t ttl, std::uint32_t timeoutMs,
                 std::uint16_t payloadSize, std::uint8_t tos, bool dontFragment) {
    std::lock_guard lock(mutex_);
    if (!transport_.Available()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
    // A name with characters the host text cannot carry names no computer.
    const std::string name = OpcDaHostText(host);
    // An empty result from non-empty text means the conversion failed. An empty host is let
    // through to the resolver.
    if (name.empty() && !host.empty()) return Fail(WSAHOST_NOT_FOUND);
    // A numeric address is used as it is, without asking the resolver.
    std::optional<std::uint32_t> address = net::ParseIpv4(name);
    if (!address) address = resolver_.Resolve(name);
    if (!address) return Fail(WSAHOST_NOT_FOUND);

    net::EchoRequest request;
    request.address = *address;
    request.ttl = ttl;
    request.tos = tos;
    request.dontFragment = dontFragment;
    request.timeoutMs = timeoutMs;
    request.payload.assign(payloadSize, kPayloadByte);
    const net::EchoReply echo = transport_.Echo(request);
    if (echo.status == net::EchoStatus::SendFailed) return Fail(IP_DEST_HOST_UNREACHABLE);
    if (echo.status == net::EchoStatus::TimedOut) return Fail(IP_REQ_TIMED_OUT);
    // Length and content must both match: a 32-byte payload has to come back as 32 bytes of 0x45.
    const bool echoed = echo.data.size() == payloadSize &&
                        std::all_of(echo.data.begin(), echo.data.end(), [](std::uint8_t b) { return b == kPayloadByte; });
    if (!echoed) return Fail(ERROR_UNEXP_NET_ERR);
    // The caller's reply is written only here, so after a failure it still holds what it held
    // before.
    reply = PingReply{echo.address, echo.roundTripMs, 0};
    lastError_ = 0;
    return true;
}

com::HRESULT CheckOpcEnum(const std::wstring& computer) {
    opcda::ComPtr<opcda::IOPCServerList> list;
    return opcda::CoCreateInstanceEx(opcda::CLSID_OpcServerList, opcda::CLSCTX_SERVER, computer,
                                     opcda::IOPCServerList::kIid, list.put());
}
