/*
 * Speaks NAT-PMP on the port mapper's worker: requests are packed byte by byte, sent with growing
 * retry intervals, and the answers unpacked and matched. natPmpForward drives a run on one bound
 * UDP socket: an address request first, then one mapping request per port, each handed to
 * natPmpExchange. The exchange lets parseNatPmpResponse reject malformed datagrams, then checks
 * sender, opcode and port itself. Results go into the mapper's members, some of them plain fields
 * without a lock, so natPmpForward must stay on the worker.
 */
#include "GameEngine/Network/PortMapper/NatPmp.h"

#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/PortMapper/PortMapper.h"

#include <algorithm>

namespace {

void putBig16(uint8_t* out, uint16_t value)
{
    out[0] = uint8_t(value >> 8);
    out[1] = uint8_t(value);
}

// High half first: a lease of 3600 (0x00000E10) is written as 00 00 0E 10.
void putBig32(uint8_t* out, uint32_t value)
{
    putBig16(out, uint16_t(value >> 16));
    putBig16(out + 2, uint16_t(value));
}

uint16_t big16(const uint8_t* in)
{
    return uint16_t((in[0] << 8) | in[1]);
}

uint32_t big32(const uint8_t* in)
{
    // Widened to 32 bits before the shift, which would otherwise run in int and reach its sign bit
    // for a first byte of 128 or more, as in 192.168.0.1.
    return (uint32_t(big16(in)) << 16) | big16(in + 2);
}

// The socket address holds its bytes in network order, so they are read big-endian to compare with
// the host-order address.
bool fromAddress(const Os::SocketAddress& source, uint32_t address, uint16_t port)
{
    return source.family == Os::SocketFamily::IPv4 && source.port == port && big32(source.address) == address;
}

} // namespace

std::size_t buildExternalAddressRequest(uint8_t* out)
{
    out[0] = 0;
    out[1] = 0;
    return NatPmpAddressRequestBytes;
}

std::size_t buildMapRequest(uint8_t* out, uint16_t internalPort, uint16_t suggestedExternalPort,
                            uint32_t lifetimeSeconds)
{
    out[0] = 0;
    out[1] = 1;
    putBig16(out + 2, 0);
    putBig16(out + 4, internalPort);
    putBig16(out + 6, suggestedExternalPort);
    putBig32(out + 8, lifetimeSeconds);
    return NatPmpMapRequestBytes;
}

bool parseNatPmpResponse(const uint8_t* bytes, std::size_t length, NatPmpResponse& response)
{
    // Cleared first, so fields that a short refusal does not carry read as 0 rather than as
    // leftovers of an earlier answer.
    response = NatPmpResponse{};
    // The length test must come first: it keeps the reads of the header bytes inside the datagram.
    if (length < 8 || bytes[0] != 0 || bytes[1] < NatPmpOpcodeExternalAddress)
        return false;
    const uint8_t opcode = bytes[1];
    const bool addressAnswer = opcode == NatPmpOpcodeExternalAddress;
    if (!addressAnswer && opcode != NatPmpOpcodeMapUdp && opcode != NatPmpOpcodeMapTcp)
        return false;
    response.opcode = opcode;
    response.resultCode = big16(bytes + 2);
    response.epochSeconds = big32(bytes + 4);
    const std::size_t needed = addressAnswer ? 12 : 16;
    // A refusal may stop after the header. A 10-byte mapping answer with result 2 is accepted with
    // both ports 0; the same length with result 0 is rejected, since the ports it promises are
    // missing.
    if (length < needed)
        return response.resultCode != 0;
    if (addressAnswer) {
        response.externalAddress = big32(bytes + 8);
    } else {
        response.internalPort = big16(bytes + 8);
        response.mappedExternalPort = big16(bytes + 10);
        response.lifetimeSeconds = big32(bytes + 12);
    }
    return true;
}

bool natPmpExchange(Os::DatagramSocket& socket, const Os::Clock& clock, uint32_t gateway, uint16_t port,
                    const uint8_t* request, std::size_t length, uint8_t expectedOpcode, uint16_t internalPort,
                    NatPmpResponse& response, uint32_t timeoutMs, const std::atomic<bool>& stop)
{
    // One deadline covers all the retries. The sum may wrap around the 32-bit timer, which is why
    // times are compared with millisecondsReached and not with "<".
    const uint32_t deadline = clock.multimediaTimeMs() + timeoutMs;
    if (stop.load())
        return false;
    const Os::SocketAddress to = ipv4SocketAddress(gateway, port);
    for (uint32_t interval = NatPmpFirstRetryMs;; interval *= 2) {
        const uint32_t now = clock.multimediaTimeMs();
        if (Os::millisecondsReached(now, deadline))
            return false;
        // The result of the send is not looked at: a failed send is treated like a lost datagram
        // and the next interval repeats it.
        socket.send(request, length, to, nullptr);
        // The last wait is cut at the deadline. With a time-out of 2000 ms the fourth send at 1750
        // would wait until 3750, so it waits until 2000 and the next round returns false.
        const uint32_t retryAt = Os::millisecondsReached(now + interval, deadline) ? deadline : now + interval;
        while (waitForSocket(socket, Os::SocketWait::Readable, retryAt, stop, clock)) {
            uint8_t answer[NatPmpMaxAnswerBytes];
            Os::ReceivedDatagram from;
            const int got = socket.receive(answer, sizeof(answer), from);
            if (got < 0)
                continue;
            // Parsed into a local, so a skipped datagram or a time-out leaves the caller's
            // response as it was.
            NatPmpResponse parsed;
            if (!fromAddress(from.source, gateway, port) || !parseNatPmpResponse(answer, std::size_t(got), parsed) ||
                parsed.opcode != expectedOpcode)
                continue;
            // Several ports share one socket, so a late answer to a repeated request for the
            // previous port can arrive here and must not count for this one. Refusals are exempt
            // because a short one has internal port 0.
            if (expectedOpcode != NatPmpOpcodeExternalAddress && parsed.resultCode == 0 &&
                parsed.internalPort != internalPort)
                continue;
            response = parsed;
            return true;
        }
        // The wait ends the same way for a stop and for a passed interval; only the latter may
        // send again.
        if (stop.load())
            return false;
    }
}

bool natPmpForward(PortMapper& mapper, uint32_t leaseSeconds)
{
    const PortMapperSettings& settings = mapper.m_settings;
    const uint32_t gateway = mapper.gateway();
    if (gateway == 0) {
        mapper.logf("NAT-PMP: no default gateway for this address");
        return false;
    }
    std::unique_ptr<Os::DatagramSocket> socket;
    if (!openBoundSocket(mapper.io().sockets, settings.localAddress, socket))
        return false;
    NatPmpResponse response;
    // Sized for the larger request and reused for each one; the address request fills just 2 bytes
    // of it.
    uint8_t request[NatPmpMapRequestBytes];
    const std::size_t addressLength = buildExternalAddressRequest(request);
    if (!natPmpExchange(*socket, mapper.io().clock, gateway, settings.natPmpPort, request, addressLength,
                        NatPmpOpcodeExternalAddress, 0, response, settings.timeoutMs, mapper.m_stopRequested)) {
        mapper.logf("NAT-PMP: gateway %s does not answer (most routers only speak UPnP)", formatIPv4(gateway).c_str());
        return false;
    }
    // From here on a failure is reported as a refusal, not as a missing router, even if UPnP is
    // tried afterwards and fails too.
    mapper.m_routerAnswered = true;
    mapper.logf("NAT-PMP: gateway %s answers, result %u, external address %s", formatIPv4(gateway).c_str(),
                response.resultCode, formatIPv4(response.externalAddress).c_str());
    if (response.resultCode == 0 && response.externalAddress != 0)
        mapper.m_externalAddress.store(response.externalAddress);

    for (int index = 0; index < settings.portCount; ++index) {
        const uint16_t port = settings.ports[std::size_t(index)];
        const std::size_t length = buildMapRequest(request, port, port, leaseSeconds);
        const bool answered =
            natPmpExchange(*socket, mapper.io().clock, gateway, settings.natPmpPort, request, length,
                           NatPmpOpcodeMapUdp, port, response, settings.timeoutMs, mapper.m_stopRequested);
        // A router may grant another external port with result 0. That counts as a failure,
        // because each port is wanted on its own number.
        if (answered && response.resultCode == 0 && response.mappedExternalPort == port)
            continue;
        mapper.logf("NAT-PMP: port %u not forwarded (result %u, external port %u)", port, response.resultCode,
                    response.mappedExternalPort);
        mapper.m_routerAnswered = true;
        mapper.m_errorCode.store(response.resultCode);
        // The failed port is included: it may have been mapped on another external number, or
        // mapped with the answer lost.
        for (int undo = 0; undo <= index; ++undo) {
            const uint16_t undoPort = settings.ports[std::size_t(undo)];
            NatPmpResponse ignored;
            const std::size_t undoLength = buildMapRequest(request, undoPort, 0, 0);
            natPmpExchange(*socket, mapper.io().clock, gateway, settings.natPmpPort, request, undoLength,
                           NatPmpOpcodeMapUdp, undoPort, ignored, NatPmpRollBackTimeoutMs, mapper.m_stopRequested);
        }
        return false;
    }
    return true;
}
