// Received datagrams into the command intake of a three-slot match's packet router. The first byte
// picks the address the datagram came from (slot 1, slot 2 or an unknown peer) and the logic frame;
// the rest is the payload. The send queues stay within their length limit and the relayed list
// within what the queues can hold.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RouterIntake.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/Transport.h"

#include <cstdint>
#include <cstring>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1 || size - 1 > NetPacket::MAX_LENGTH)
        return -1;
    static Fuzz::RouterIntake intake;
    ConnectionManager& router = intake.freshRouter(uint32_t(data[0] >> 2) * 40);
    TransportSlot& slot = router.getTransport()->incomingSlot(0);
    std::memcpy(slot.datagram + LegacyHeaderBytes, data + 1, size - 1);
    slot.payloadLength = int32_t(size - 1);
    const int from = data[0] & 3;
    slot.peerId = from == 1 || from == 2 ? intake.peerAddress(from) : 0x0A000001u;
    slot.port = Tests::LabPeer::Port;
    router.readIncoming();
    check(slot.payloadLength == 0);
    for (int i = 1; i < 3; ++i)
        if (const Connection* connection = router.getConnection(i))
            check(connection->queuedCount() <= Connection::MAX_QUEUED_COMMANDS);
    check(router.getRelayedCommands().length() <= 2 * Connection::MAX_QUEUED_COMMANDS);
    router.update(true);
    return 0;
}
