#pragma once
// The three message families besides lockstep packets, each marked by three ASCII letters and the
// version byte 1:
//   "ORT" rendezvous messages between a game and a rendezvous server (at most 1200 bytes, types 1-17);
//   "ORS" lobby messages between players (at most 1000 bytes, types 1-11 and 32-50);
//   "ORR" the 20-byte relay header in front of a datagram a relay forwards.
// "ORT" and "ORS" share an 8-byte header: magic (3), version 1, type, reserved 0, body length u16.
// Integers are little-endian; texts, address lists, padding and addresses are the byte buffers' forms.
//
// Encoders return the encoded length or 0 (bad type, a list, text or blob over its limit, or no
// room); the output is then not to be sent. Decoders accept a message only when every check passed
// and every byte was consumed, and only then fill the caller's record: a refused message leaves it as
// it was. The meaning of the fields is the lobby's; the codec carries them unchanged.

#include "GameEngine/Network/ByteBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t MaxRendezvousMessageBytes = 1200;
inline constexpr std::size_t MaxLobbyMessageBytes = 1000;
inline constexpr std::size_t MessageHeaderBytes = 8;
inline constexpr std::size_t RelayHeaderBytes = 20;
inline constexpr std::size_t MaxJoinRecordBytes = 584; // the join box (16 bytes more) stays within 600
inline constexpr std::size_t MaxListedGames = 16;
inline constexpr std::size_t MaxListedServers = 16;
inline constexpr std::size_t MaxRelayTokens = 8;
inline constexpr std::size_t MaxJoinBoxBytes = 600;
inline constexpr std::size_t MaxStreamChunkBytes = 896;
inline constexpr uint8_t MaxRendezvousStatus = 5;
inline constexpr uint8_t JoinKindReturn = 3; // 0 play, 1 watch, 2 play or watch, 3 return

// A game as a rendezvous server lists it. The lobby fills it from its game setup.
struct GameListing {
    std::string code;     // <= 8
    std::string title;    // <= 64
    std::string hostName; // <= 64
    std::string map;      // <= 160
    std::string tag;      // <= 8
    uint8_t humanPlayers = 0;
    uint8_t openSlots = 0;
    uint32_t programCrc = 0;
    uint32_t gameDataCrc = 0;
};

struct RelayTokenEntry {
    uint32_t peerId = 0;
    std::array<uint8_t, 16> token{};
};

// One field of each kind any "ORT" type uses.
struct RendezvousMessage {
    uint8_t type = 1;
    uint32_t requestId = 0;
    uint32_t protocolVersion = 0;
    std::string code; // <= 8
    std::array<uint8_t, 16> secret{};
    bool flag = false;
    bool publicFlag = false;
    GameListing listing;
    WireAddress address;
    std::array<WireAddressList, 2> addressLists{};
    std::vector<GameListing> listings; // <= 16
    std::vector<std::string> servers;  // <= 16, each <= 96
    uint64_t relayGroupId = 0;
    std::vector<RelayTokenEntry> relayTokens; // <= 8
    uint32_t relayPeerId = 0;
    std::array<uint8_t, 16> relaySecret{};
    uint8_t status = 0;        // 0..5
    uint16_t paddingCount = 0; // types 1, 6, 9, 11
};

// One field of each kind any "ORS" type uses; the type decides which are sent.
struct LobbyMessage {
    uint8_t type = 1;
    uint32_t protocolVersion = 0;
    uint64_t gameId = 0;
    uint32_t programCrc = 0;
    uint32_t gameDataCrc = 0;
    std::array<uint8_t, 5> joinCodeBits{};
    std::string gameTitle;  // <= 64
    std::string playerName; // <= 48 (the host's in type 2)
    std::string map;        // <= 160
    uint8_t humanPlayers = 0;
    uint8_t openSlots = 0;
    bool flag = false;
    std::string longText; // game setup text (<= 900) or chat (<= 400)
    uint8_t chatKind = 0;
    std::array<uint8_t, 32> publicKey{};
    std::array<uint8_t, 8> nonce{};
    std::array<uint8_t, 16> addressTag{};
    std::vector<uint8_t> joinBox; // <= 600
    uint8_t reason = 0;
    std::string versionText; // <= 80
    uint32_t peerId = 0;
    uint8_t slot = 0; // 255 for a spectator
    std::array<uint8_t, 16> returnToken{};
    std::array<WireAddressList, 2> addressLists{};
    std::string text; // a setting request (<= 120) or a relay server (<= 96)
    uint64_t relayGroupId = 0;
    std::array<uint8_t, 16> relaySecret{};
    std::vector<uint8_t> streamData; // <= 896
    // The plain numbers of the types that carry them, in order: the probe value, revision, checksum,
    // countdown, keep-alive and notice values in the first; stream chunk and state values after it.
    std::array<uint32_t, 3> values{};
    std::array<uint8_t, 3> smallValues{};
    std::array<uint8_t, 8> stateBytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<uint32_t, 8> stateValues{};
    std::array<uint16_t, 2> stateShorts{};
};

// The plaintext a joiner seals into the join box of "ORS" type 8.
struct JoinRecord {
    std::string playerName; // <= 48
    uint32_t protocolVersion = 0;
    uint32_t programCrc = 0;
    uint32_t gameDataCrc = 0;
    std::string versionText; // <= 80
    std::array<WireAddressList, 2> addressLists{};
    uint8_t joinKind = 0;      // 0..3
    uint8_t returningSlot = 0; // kind 3 only
    std::array<uint8_t, 16> returnToken{};
};

struct RelayHeader {
    uint64_t relayGroupId = 0;
    uint32_t senderId = 0;
    uint32_t recipientId = 0;
};

std::size_t encodeRendezvousMessage(const RendezvousMessage& message, uint8_t* out, std::size_t size);
bool decodeRendezvousMessage(const uint8_t* bytes, std::size_t length, RendezvousMessage& message);
// At least 8 bytes beginning with "ORT" and version 1.
bool isRendezvousMessage(const uint8_t* bytes, std::size_t length);
// Sets the padding count so the message encodes to `targetSize` bytes (at most 1100 of padding; 0
// when it already reaches the target or does not encode).
void padRendezvousMessage(RendezvousMessage& message, std::size_t targetSize);

std::size_t encodeLobbyMessage(const LobbyMessage& message, uint8_t* out, std::size_t size);
bool decodeLobbyMessage(const uint8_t* bytes, std::size_t length, LobbyMessage& message);
// At least 8 bytes beginning with "ORS" and version 1.
bool isLobbyMessage(const uint8_t* bytes, std::size_t length);

void encodeRelayHeader(const RelayHeader& header, uint8_t out[RelayHeaderBytes]);
// At least 20 bytes beginning with "ORR" and version 1; reads the 16 bytes after the magic.
bool decodeRelayHeader(const uint8_t* bytes, std::size_t length, RelayHeader& header);
bool isRelayDatagram(const uint8_t* bytes, std::size_t length);

std::size_t encodeJoinRecord(const JoinRecord& record, uint8_t* out, std::size_t size);
bool decodeJoinRecord(const uint8_t* bytes, std::size_t length, JoinRecord& record);
