// Received lockstep packets: up to 476 bytes read into a command list. Every decoded command writes
// a stand-alone form that reads back to a command with the same stand-alone form.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/Transport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Fuzz::check;

std::vector<uint8_t> standaloneOf(const NetCommandMsg& command, uint8_t relayMask)
{
    std::vector<uint8_t> bytes(serialiseCommand(command, relayMask, nullptr, 0));
    check(serialiseCommand(command, relayMask, bytes.data(), bytes.size()) == bytes.size());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > NetPacket::MAX_LENGTH)
        return -1;
    TransportSlot slot;
    if (size > 0)
        std::memcpy(slot.datagram + LegacyHeaderBytes, data, size);
    slot.payloadLength = static_cast<int32_t>(size);
    const NetPacket packet(slot);
    check(packet.getLength() == static_cast<int>(size));

    const std::unique_ptr<NetCommandList> list = packet.getCommandList();
    // Every command ends with at least one byte ('D' or 'Z').
    check(list->length() <= static_cast<int>(size));
    NetPacket repacked;
    for (const NetCommandRef* at = list->getFirstMessage(); at != nullptr; at = at->getNext()) {
        const NetCommandMsg& command = *at->getCommand();
        check(findCommandWireFormat(command.getCommandType()) != nullptr);
        const std::vector<uint8_t> form = standaloneOf(command, at->getRelayMask());
        const std::unique_ptr<NetCommandRef> back = parseSingleCommand(form.data(), form.size());
        check(back != nullptr);
        check(standaloneOf(*back->getCommand(), at->getRelayMask()) == form);
        // Packing never writes past the packet, fits or not.
        const int before = repacked.getLength();
        if (!repacked.addCommand(at))
            check(repacked.getLength() == before);
        check(repacked.getLength() <= NetPacket::MAX_LENGTH);
    }
    return 0;
}
