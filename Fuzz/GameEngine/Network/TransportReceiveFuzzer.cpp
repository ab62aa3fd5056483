// Received datagrams through a scripted socket into the transport's receive passes, with two peer
// sessions and a relay. Each datagram comes from the relay, from a keyed peer or from a stranger,
// and may first be sealed by the keyed peer (then altered in one byte) so the opening paths are
// reached. The tables stay in bounds, and a session's replay state moves only when it opened a
// datagram.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeSockets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Fuzz::check;

constexpr uint32_t PeerA = 0x7F000002, PeerB = 0x7F000003, Relay = 0x7F000009;

struct SessionState {
    uint64_t highest, window, opened;
};

SessionState stateOf(const PacketSession& session)
{
    return {session.highestReceived, session.receiveWindow, session.openedCount};
}

// One transport for the whole run, closed and opened again for each input, rather than half a
// megabyte of tables built and zeroed for every input.
struct Harness {
    Tests::FakeClock clock{1'000'000'000};
    Tests::FakeSocketFactory sockets;
    std::unique_ptr<Transport> transport = std::make_unique<Transport>(clock, sockets);
    uint64_t inputs = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Its refusal lines go to a scratch file: lines kept in memory would grow with every input.
    Fuzz::useScratchEngineLog();
    static Harness harness;
    Tests::FakeClock& clock = harness.clock;
    Transport* transport = harness.transport.get();
    harness.sockets.created.clear();
    TransportOptions options;
    options.withIPv6 = false;
    if (!transport->open(0, 4000, options))
        std::abort();
    Tests::FakeDatagramSocket& socket = *harness.sockets.created.back();

    // Keys removed with the last input's close are retired for the process: every input gets new
    // ones (the bytes differ, the behaviour does not).
    ++harness.inputs;
    uint8_t keysA[64], keysB[64], senderKeys[64];
    for (int i = 0; i < 64; ++i) {
        keysA[i] = uint8_t(i * 3 + 1);
        keysB[i] = uint8_t(i * 5 + 2);
    }
    std::memcpy(keysA + 24, &harness.inputs, sizeof(harness.inputs));
    std::memcpy(keysA + 56, &harness.inputs, sizeof(harness.inputs));
    std::memcpy(keysB + 24, &harness.inputs, sizeof(harness.inputs));
    std::memcpy(keysB + 56, &harness.inputs, sizeof(harness.inputs));
    std::memcpy(senderKeys, keysA + 32, 32); // the peer's view: halves swapped
    std::memcpy(senderKeys + 32, keysA, 32);
    check(transport->addPeerSession(PeerA, 5000, keysA));
    check(transport->addPeerSession(PeerB, 5000, keysB));
    transport->setRelay(makeIPv4Address(Relay, 6000), 77, 0xF0000100);
    PacketSession sender;
    installPacketKeys(sender, senderKeys);

    // Datagrams: flags, length u16, bytes. Flags bits 0-1: source (relay, A, B, stranger); bit 2:
    // seal the bytes as A first; bits 3-7 with the next byte: the altered position and change.
    std::size_t offset = 0;
    int pass = 0;
    while (offset + 4 <= size && pass < 64) {
        const uint8_t flags = data[offset], change = data[offset + 1];
        const std::size_t length = std::min<std::size_t>(data[offset + 2] | data[offset + 3] << 8, size - offset - 4);
        const uint8_t* bytes = data + offset + 4;
        offset += 4 + length;

        std::vector<uint8_t> datagram(bytes, bytes + length);
        if ((flags & 4) != 0 && length <= 1030) {
            datagram.resize(length + SealedOverheadBytes);
            if (sealPacket(sender, bytes, length, datagram) == 0)
                continue;
            datagram[(flags >> 3) % datagram.size()] ^= change;
        }
        static constexpr uint32_t sources[4] = {Relay, PeerA, PeerB, 0x7F000042};
        socket.queueFromIPv4(datagram, sources[flags & 3], (flags & 3) == 0 ? 6000 : 5000);

        const SessionState beforeA = stateOf(transport->findPeerSession(PeerA)->session);
        const SessionState beforeB = stateOf(transport->findPeerSession(PeerB)->session);
        transport->receive();
        ++pass;
        for (const auto& [id, before] : {std::pair{PeerA, beforeA}, std::pair{PeerB, beforeB}}) {
            const SessionState after = stateOf(transport->findPeerSession(id)->session);
            if (after.opened == before.opened)
                check(after.highest == before.highest && after.window == before.window);
        }
        for (std::size_t i = 0; i < Transport::SlotCount; ++i) {
            TransportSlot& slot = transport->incomingSlot(i);
            check(slot.payloadLength >= 0 && slot.payloadLength <= int32_t(MaxLegacyPayloadBytes));
            slot.payloadLength = 0;
        }
        RawDatagram raw;
        while (transport->popRawDatagram(raw))
            check(raw.length >= 1 && raw.length <= int32_t(MaxRawDatagramBytes));
        clock.advanceMilliseconds(1);
    }
    // Everything this input built goes with it (so libFuzzer sees no memory kept across inputs).
    transport->close();
    PeerAddressBook::release();
    return 0;
}
