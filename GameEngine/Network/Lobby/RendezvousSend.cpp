/*
 * Pads, encodes and sends one rendezvous message over an open transport, and answers false when a
 * step fails.
 */
#include "GameEngine/Network/Lobby/RendezvousSend.h"

#include "GameEngine/Network/Transport.h"

bool sendRendezvous(Transport* transport, RendezvousMessage message, const NetAddress& to, std::size_t padTo)
{
    if (transport == nullptr || !transport->isOpen() || (to.family != NetFamilyIPv4 && to.family != NetFamilyIPv6))
        return false;
    // The message is the function's own copy, so resetting its padding never reaches the caller's.
    message.paddingCount = 0;
    if (padTo != 0)
        padRendezvousMessage(message, padTo);
    uint8_t bytes[MaxRendezvousMessageBytes];
    const std::size_t length = encodeRendezvousMessage(message, bytes, sizeof(bytes));
    return length != 0 && transport->sendRaw(to, bytes, length);
}
