// Received rendezvous, lobby and relay bytes and decrypted join records: an accepted input encodes
// back to exactly the same bytes, and a refused one leaves the caller's record as it was.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/RendezvousCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Fuzz::check;

bool sameBytes(const uint8_t* a, std::size_t aSize, const uint8_t* b, std::size_t bSize)
{
    return aSize == bSize && (aSize == 0 || std::memcmp(a, b, aSize) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    uint8_t out[MaxRendezvousMessageBytes];

    // A marker value in the records shows whether a refusal touched them.
    RendezvousMessage rendezvous;
    rendezvous.requestId = 0x5EED;
    if (decodeRendezvousMessage(data, size, rendezvous)) {
        check(isRendezvousMessage(data, size));
        const std::size_t length = encodeRendezvousMessage(rendezvous, out, sizeof(out));
        check(sameBytes(out, length, data, size));
    } else {
        check(rendezvous.requestId == 0x5EED && rendezvous.type == 1);
    }

    LobbyMessage lobby;
    lobby.gameId = 0x5EED;
    if (decodeLobbyMessage(data, size, lobby)) {
        check(isLobbyMessage(data, size));
        const std::size_t length = encodeLobbyMessage(lobby, out, sizeof(out));
        check(sameBytes(out, length, data, size));
    } else {
        check(lobby.gameId == 0x5EED && lobby.type == 1);
    }

    JoinRecord record;
    record.programCrc = 0x5EED;
    if (decodeJoinRecord(data, size, record)) {
        const std::size_t length = encodeJoinRecord(record, out, sizeof(out));
        check(sameBytes(out, length, data, size));
        check(length <= MaxJoinRecordBytes);
    } else {
        check(record.programCrc == 0x5EED);
    }

    RelayHeader header{1, 2, 3};
    if (decodeRelayHeader(data, size, header)) {
        uint8_t encoded[RelayHeaderBytes];
        encodeRelayHeader(header, encoded);
        check(std::memcmp(encoded, data, RelayHeaderBytes) == 0);
    } else {
        check(header.relayGroupId == 1 && header.senderId == 2 && header.recipientId == 3);
    }
    return 0;
}
