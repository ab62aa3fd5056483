// A run of received datagrams into the command intake of a three-slot match's packet router, so
// that wrapper chunks can gather into records and complete. The first byte picks the address the
// datagrams came from (slot 1, slot 2 or an unknown peer) and the logic frame; then each datagram
// is a little-endian 16-bit length and that many payload bytes. The reassembly records stay within
// their caps and the send queues within their length limit.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RouterIntake.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/NetCommandWrapperList.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/Transport.h"

#include <cstdint>
#include <cstring>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return -1;
    static Fuzz::RouterIntake intake;
    ConnectionManager& router = intake.freshRouter(uint32_t(data[0] >> 2) * 40);
    const int from = data[0] & 3;
    std::size_t at = 1;
    for (int datagrams = 0; at + 2 <= size && datagrams < 64; ++datagrams) {
        const std::size_t length =
            std::min<std::size_t>(std::size_t(data[at]) | std::size_t(data[at + 1]) << 8, size - at - 2);
        at += 2;
        if (length > std::size_t(NetPacket::MAX_LENGTH))
            return -1;
        TransportSlot& slot = router.getTransport()->incomingSlot(0);
        std::memcpy(slot.datagram + LegacyHeaderBytes, data + at, length);
        slot.payloadLength = int32_t(length);
        slot.peerId = from == 1 || from == 2 ? intake.peerAddress(from) : 0x0A000001u;
        slot.port = Tests::LabPeer::Port;
        at += length;
        router.readIncoming();
        const NetCommandWrapperList& records = router.getWrapperList();
        check(records.getRecordCount() <= NetCommandWrapperList::MAX_RECORDS);
        check(records.getHeldBytes() <= NetCommandWrapperList::MAX_HELD_BYTES);
        for (int i = 1; i < 3; ++i)
            if (const Connection* connection = router.getConnection(i))
                check(connection->queuedCount() <= Connection::MAX_QUEUED_COMMANDS);
    }
    router.update(true);
    return 0;
}
