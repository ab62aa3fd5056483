/*
 * Encodes sample messages, compares their exact sizes and decodes them again, then damages single
 * bytes and expects a refusal. The two message families share an 8-byte header with a mark, a
 * version, a type and a body length, and differ in their type sets and size limits. The samples
 * fill all the fields a type might send, and a helper rewrites the body length after an edit so
 * that the intended check is the one reached. Join records and the relay header are covered the
 * same way at the end.
 */
#include "GameEngine/Network/RendezvousCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

WireAddress ipv6Wire()
{
    WireAddress address;
    address.kind = WireAddressKindIPv6;
    // The sixteen bytes run from 0xF0 to 0xFF, all different, so a swapped or shifted byte shows
    // up in a comparison.
    for (uint8_t i = 0; i < 16; ++i)
        address.address[i] = uint8_t(0xF0 + i);
    address.port = 4321;
    return address;
}

// Address lists of 27 and 20 encoded bytes (an empty slot in the first is left out).
std::array<WireAddressList, 2> sampleLists()
{
    // A list is a count byte followed by its entries. An IPv4 entry takes 7 bytes and an IPv6 one
    // 19, giving 1 + 7 + 19 = 27 and 1 + 19 = 20.
    return {WireAddressList{makeIPv4WireAddress(0x0A000001, 8088), WireAddress{}, ipv6Wire()},
            WireAddressList{ipv6Wire(), WireAddress{}, WireAddress{}}};
}

// 32 encoded bytes.
GameListing sampleListing()
{
    GameListing listing;
    // The five texts take one length byte each plus their characters, 5 + 6 + 5 + 4 + 2 = 22. Two
    // player counts and two 4-byte checksums bring that to 32.
    listing.code = "ABCD";
    listing.title = "Title";
    listing.hostName = "Host";
    listing.map = "Map";
    listing.tag = "T";
    listing.humanPlayers = 2;
    listing.openSlots = 6;
    listing.programCrc = 0x11223344;
    listing.gameDataCrc = 0x55667788;
    return listing;
}

// Every field filled; each type sends its own.
RendezvousMessage sampleRendezvous(uint8_t type)
{
    RendezvousMessage m;
    m.type = type;
    m.requestId = 0xA1B2C3D4;
    m.protocolVersion = 8;
    m.code = "AB12";
    m.secret.fill(0x5E);
    m.flag = true;
    m.publicFlag = true;
    m.listing = sampleListing();
    m.address = makeIPv4WireAddress(0xC0A80001, 80);
    m.addressLists = sampleLists();
    m.listings = {sampleListing(), sampleListing()};
    m.servers = {"s1.example", "s2"};
    m.relayGroupId = 0x0102030405060708ull;
    // The second token is filled with a nonzero byte and the first left at its default, so a
    // mix-up of the two entries is visible.
    m.relayTokens = {RelayTokenEntry{0xF0000001, {}}, RelayTokenEntry{0xF0000002, {}}};
    m.relayTokens[1].token.fill(7);
    m.relayPeerId = 0xF0000003;
    m.relaySecret.fill(0x22);
    m.status = 3;
    m.paddingCount = 5;
    return m;
}

LobbyMessage sampleLobby(uint8_t type)
{
    LobbyMessage m;
    m.type = type;
    m.protocolVersion = 8;
    m.gameId = 0x1122334455667788ull;
    m.programCrc = 0xCAFE;
    m.gameDataCrc = 0xBEEF;
    m.joinCodeBits = {1, 2, 3, 4, 5};
    m.gameTitle = "Game";
    m.playerName = "Player";
    m.map = "Map";
    m.humanPlayers = 3;
    m.openSlots = 5;
    m.flag = true;
    m.longText = "setup";
    m.chatKind = 2;
    m.publicKey.fill(0x33);
    m.nonce.fill(0x44);
    m.addressTag.fill(0x55);
    m.joinBox = Bytes(20, 0x66);
    m.reason = 6;
    m.versionText = "1.04";
    m.peerId = 0xF00000AA;
    m.slot = 4;
    m.returnToken.fill(0x77);
    m.addressLists = sampleLists();
    m.text = "request";
    m.relayGroupId = 99;
    m.relaySecret.fill(0x88);
    m.streamData = Bytes(10, 0x99);
    m.values = {1, 2, 3};
    m.smallValues = {4, 5, 6};
    m.stateBytes = {1, 2, 3, 4, 5, 6, 7, 8};
    m.stateValues = {9, 10, 11, 12, 13, 14, 15, 16};
    m.stateShorts = {17, 18};
    return m;
}

Bytes encode(const RendezvousMessage& m)
{
    Bytes out(MaxRendezvousMessageBytes + 100);
    // A refused message encodes to 0 bytes, so callers see an empty vector. The 100 spare bytes
    // make sure that an oversized message meets the size limit and not the end of this buffer.
    out.resize(encodeRendezvousMessage(m, out.data(), out.size()));
    return out;
}

Bytes encode(const LobbyMessage& m)
{
    Bytes out(MaxLobbyMessageBytes + 100);
    out.resize(encodeLobbyMessage(m, out.data(), out.size()));
    return out;
}

bool decodes(const Bytes& bytes, RendezvousMessage& m)
{
    return decodeRendezvousMessage(bytes.data(), bytes.size(), m);
}

bool decodes(const Bytes& bytes, LobbyMessage& m)
{
    return decodeLobbyMessage(bytes.data(), bytes.size(), m);
}

void setBodyLength(Bytes& bytes)
{
    // The length excludes the 8 header bytes and is stored low byte first, so a 1200-byte message
    // gets 1192, written as 0xA8 0x04. The vector must already hold a full header, otherwise the
    // subtraction wraps around.
    const std::size_t body = bytes.size() - 8;
    bytes[6] = uint8_t(body);
    bytes[7] = uint8_t(body >> 8);
}

TEST(RendezvousCodec, EveryRendezvousTypeHasItsLayoutAndRoundTrips)
{
    // Total lengths of the samples, from the field layout of each type.
    const std::size_t lengths[18] = {0, 20, 20, 118, 25, 33, 75, 64, 64, 19, 77, 19, 27, 82, 20, 41, 28, 18};
    for (uint8_t type = 1; type <= 17; ++type) {
        SCOPED_TRACE(int(type));
        const Bytes bytes = encode(sampleRendezvous(type));
        ASSERT_EQ(bytes.size(), lengths[type]);
        EXPECT_TRUE(isRendezvousMessage(bytes.data(), bytes.size()));
        EXPECT_FALSE(isLobbyMessage(bytes.data(), bytes.size()));
        RendezvousMessage decoded;
        decoded.type = 0;
        ASSERT_TRUE(decodes(bytes, decoded));
        EXPECT_EQ(decoded.type, type);
        EXPECT_EQ(decoded.requestId, 0xA1B2C3D4u);
        // Encoding the decoded record again compares all the sent fields at once, without needing
        // to know which ones this type carries.
        EXPECT_EQ(encode(decoded), bytes);
    }
    RendezvousMessage decoded;
    ASSERT_TRUE(decodes(encode(sampleRendezvous(10)), decoded));
    ASSERT_EQ(decoded.listings.size(), 2u);
    // The second listing is the one examined because it is only right if the first was read to its
    // exact end.
    EXPECT_EQ(decoded.listings[1].map, "Map");
    EXPECT_EQ(decoded.listings[1].gameDataCrc, 0x55667788u);
    ASSERT_TRUE(decodes(encode(sampleRendezvous(13)), decoded));
    ASSERT_EQ(decoded.relayTokens.size(), 2u);
    EXPECT_EQ(decoded.relayTokens[1].token[15], 7);
    EXPECT_EQ(decoded.code, "AB12");
}

TEST(RendezvousCodec, EveryLobbyTypeHasItsLayoutAndRoundTrips)
{
    struct Case {
        uint8_t type;
        std::size_t length;
    };
    // The valid types form two ranges, 1 to 11 and 32 to 50. A length of 8 means the type is a
    // bare header.
    const Case cases[] = {{1, 12},  {2, 59},  {3, 15},  {4, 23},  {5, 8},   {6, 92},  {7, 72},  {8, 94},
                          {9, 26},  {10, 24}, {11, 24}, {32, 38}, {33, 19}, {34, 92}, {35, 16}, {36, 9},
                          {37, 13}, {38, 17}, {39, 12}, {40, 8},  {41, 8},  {42, 12}, {43, 12}, {44, 40},
                          {45, 33}, {46, 12}, {47, 12}, {48, 17}, {49, 59}, {50, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        const Bytes bytes = encode(sampleLobby(c.type));
        ASSERT_EQ(bytes.size(), c.length);
        EXPECT_TRUE(isLobbyMessage(bytes.data(), bytes.size()));
        LobbyMessage decoded;
        ASSERT_TRUE(decodes(bytes, decoded));
        EXPECT_EQ(decoded.type, c.type);
        EXPECT_EQ(encode(decoded), bytes);
    }
    LobbyMessage decoded;
    ASSERT_TRUE(decodes(encode(sampleLobby(49)), decoded));
    EXPECT_EQ(decoded.stateBytes[7], 8);
    EXPECT_EQ(decoded.stateShorts[1], 18);
    ASSERT_TRUE(decodes(encode(sampleLobby(8)), decoded));
    EXPECT_EQ(decoded.joinBox, Bytes(20, 0x66));
    // A new record starts with its state bytes at 255, not 0, so a default differs from a real
    // value of 0.
    EXPECT_EQ(LobbyMessage{}.stateBytes, (std::array<uint8_t, 8>{255, 255, 255, 255, 255, 255, 255, 255}));
}

TEST(RendezvousCodec, SizeLimitsOfTheTwoFamilies)
{
    // "ORT" type 12 of exactly 1200 bytes: 8 + 4 + 1 + 12 x 97 + 23.
    RendezvousMessage servers = sampleRendezvous(12);
    servers.servers.assign(12, std::string(96, 's'));
    servers.servers.push_back(std::string(22, 't'));
    Bytes bytes = encode(servers);
    ASSERT_EQ(bytes.size(), 1200u);
    RendezvousMessage decoded;
    EXPECT_TRUE(decodes(bytes, decoded));
    // One more letter makes 1201 bytes, which the encoder must refuse.
    servers.servers.back() += 't';
    EXPECT_TRUE(encode(servers).empty());
    // Builds by hand the 1201-byte message the encoder won't produce. The last text grows to 23
    // letters, its length byte sits 24 from the end, and the header is updated too, so only the
    // total size is wrong.
    bytes.back() = 't';
    bytes.push_back('t');
    bytes[bytes.size() - 24] = 23;
    setBodyLength(bytes);
    EXPECT_FALSE(decodes(bytes, decoded));

    // "ORS" type 2 of exactly 1000 bytes with a 687-byte setup text.
    LobbyMessage announcement = sampleLobby(2);
    // Type 2 has 41 bytes besides its four texts, so 41 + 64 + 48 + 160 + 687 = 1000.
    announcement.gameTitle = std::string(64, 'g');
    announcement.playerName = std::string(48, 'p');
    announcement.map = std::string(160, 'm');
    announcement.longText = std::string(687, 'x');
    Bytes lobbyBytes = encode(announcement);
    ASSERT_EQ(lobbyBytes.size(), 1000u);
    LobbyMessage lobbyDecoded;
    EXPECT_TRUE(decodes(lobbyBytes, lobbyDecoded));
    announcement.longText += 'x';
    EXPECT_TRUE(encode(announcement).empty());
    lobbyBytes.push_back('x');
    lobbyBytes[lobbyBytes.size() - 689] = uint8_t(688); // the u16 text length, low byte
    lobbyBytes[lobbyBytes.size() - 688] = uint8_t(688 >> 8);
    setBodyLength(lobbyBytes);
    EXPECT_FALSE(decodes(lobbyBytes, lobbyDecoded));

    // A buffer smaller than the message.
    Bytes small(20);
    // Type 3 needs 118 bytes, so a 20-byte buffer must yield 0 and not a truncated message.
    EXPECT_EQ(encodeRendezvousMessage(sampleRendezvous(3), small.data(), small.size()), 0u);
}

TEST(RendezvousCodec, HeaderChecks)
{
    const Bytes good = encode(sampleRendezvous(5));
    RendezvousMessage decoded;
    ASSERT_TRUE(decodes(good, decoded));

    // Each damaged copy breaks one header rule: the reserved byte must be 0, the length must match
    // exactly, no extra byte may follow the body even if the length counts it, and the version
    // must be 1. Type 0x85 is 5 with its top bit set, so the decoder mustn't mask that bit away.
    // Seven bytes are less than a header.
    Bytes reserved = good;
    reserved[5] = 1;
    Bytes shortLength = good;
    shortLength[6] -= 1;
    Bytes trailing = good;
    trailing.push_back(0);
    setBodyLength(trailing);
    Bytes version = good;
    version[3] = 2;
    Bytes highType = good;
    highType[4] = 0x85;
    for (const Bytes& refused :
         {reserved, shortLength, trailing, version, highType, Bytes(good.begin(), good.begin() + 7)})
        EXPECT_FALSE(decodes(refused, decoded));
    EXPECT_FALSE(decodeRendezvousMessage(nullptr, 20, decoded));

    // Types outside the sets, both ways.
    for (uint8_t type : {0, 18}) {
        EXPECT_TRUE(encode(sampleRendezvous(type)).empty());
        Bytes header = {'O', 'R', 'T', 1, type, 0, 0, 0};
        EXPECT_FALSE(decodes(header, decoded));
    }
    LobbyMessage lobby;
    // These values border the two valid ranges: 12 and 31 are the ends of the gap between them.
    for (uint8_t type : {0, 12, 31, 51}) {
        EXPECT_TRUE(encode(sampleLobby(type)).empty());
        Bytes header = {'O', 'R', 'S', 1, type, 0, 0, 0};
        EXPECT_FALSE(decodes(header, lobby));
    }
    for (uint8_t type : {40, 41}) {
        // The sample has all its fields filled, yet none of them may leak into a type without a
        // body.
        const Bytes empty = encode(sampleLobby(type));
        EXPECT_EQ(empty, (Bytes{'O', 'R', 'S', 1, type, 0, 0, 0}));
    }
}

TEST(RendezvousCodec, PaddingReachesTheTarget)
{
    RendezvousMessage query;
    query.type = 1;
    EXPECT_EQ(encode(query).size(), 15u);
    padRendezvousMessage(query, 64);
    // The unpadded query is 15 bytes, so 64 - 15 = 49 bytes of padding are needed.
    EXPECT_EQ(query.paddingCount, 49);
    EXPECT_EQ(encode(query).size(), 64u);

    query.type = 9;
    // The count left by the previous call doesn't add up with the new one: padding is worked out
    // from the unpadded size each time.
    padRendezvousMessage(query, 1100);
    EXPECT_EQ(encode(query).size(), 1100u);
    // Header and request id alone take 12 bytes, so a target of 10 is already passed and the count
    // becomes 0 instead of wrapping below it.
    padRendezvousMessage(query, 10);
    EXPECT_EQ(query.paddingCount, 0);
    // The padding count itself is capped at 1100, however large the target.
    padRendezvousMessage(query, 5000);
    EXPECT_EQ(query.paddingCount, 1100);
}

TEST(RendezvousCodec, BodyChecksOfTheRendezvousTypes)
{
    RendezvousMessage m = sampleRendezvous(10);
    // Seventeen listings would take 13 + 17 x 32 = 557 bytes, far below 1200, so it is the limit
    // of 16 entries that refuses them.
    m.listings.assign(17, sampleListing());
    EXPECT_TRUE(encode(m).empty());
    m.listings.assign(16, sampleListing());
    Bytes bytes = encode(m);
    ASSERT_FALSE(bytes.empty());
    bytes[12] = 17; // the count byte
    RendezvousMessage decoded;
    EXPECT_FALSE(decodes(bytes, decoded));

    m = sampleRendezvous(17);
    m.status = 6;
    EXPECT_TRUE(encode(m).empty());
    // The encoder won't write a status of 6, so a message with 5 is encoded and its byte patched.
    // Offset 12 is the first byte after the header and the request id.
    m.status = 5;
    bytes = encode(m);
    bytes[12] = 6;
    EXPECT_FALSE(decodes(bytes, decoded));

    // A flag byte of 2; its offset in each type.
    struct FlagCase {
        uint8_t type;
        std::size_t offset;
    };
    for (const FlagCase& c : {FlagCase{1, 12}, FlagCase{2, 12}, FlagCase{3, 37}, FlagCase{3, 38}, FlagCase{4, 17},
                              FlagCase{15, 40}, FlagCase{16, 20}}) {
        SCOPED_TRACE(int(c.type));
        bytes = encode(sampleRendezvous(c.type));
        ASSERT_TRUE(decodes(bytes, decoded));
        // Confirms that the offset still points at a byte holding 1 before it is changed. If a
        // layout shifts, this fails instead of the refusal below passing for another reason.
        ASSERT_EQ(bytes[c.offset], 1);
        bytes[c.offset] = 2;
        EXPECT_FALSE(decodes(bytes, decoded));
    }

    m = sampleRendezvous(13);
    // Two tokens make a message of 82 bytes, so nine stay well within the size limit and the
    // refusal comes from their number.
    m.relayTokens.resize(9);
    EXPECT_TRUE(encode(m).empty());
}

TEST(RendezvousCodec, BodyChecksOfTheLobbyTypes)
{
    LobbyMessage decoded;
    Bytes hello = encode(sampleLobby(6));
    hello[hello.size() - 5] = 1; // inside the 32 zero bytes
    EXPECT_FALSE(decodes(hello, decoded));

    LobbyMessage request = sampleLobby(8);
    // The sample is 94 bytes with a 20-byte box, so 601 bytes would make 675, under the 1000-byte
    // limit. The box has its own limit of 600.
    request.joinBox.assign(601, 1);
    EXPECT_TRUE(encode(request).empty());
    request.joinBox.assign(600, 1);
    Bytes bytes = encode(request);
    ASSERT_FALSE(bytes.empty());
    bytes.pop_back(); // the length now claims one byte more than follows
    setBodyLength(bytes);
    EXPECT_FALSE(decodes(bytes, decoded));

    LobbyMessage chunk = sampleLobby(45);
    // With 23 bytes around the data this would be 920 in all, so the chunk limit refuses it before
    // the message limit could.
    chunk.streamData.assign(897, 1);
    EXPECT_TRUE(encode(chunk).empty());

    // A line feed in a text is refused; the same text without it passes.
    LobbyMessage presence = sampleLobby(3);
    presence.playerName = "Ann";
    bytes = encode(presence);
    ASSERT_TRUE(decodes(bytes, decoded));
    EXPECT_EQ(decoded.playerName, "Ann");
    // The name starts at offset 9, after the header and its length byte, so offset 10 is the
    // middle letter of "Ann".
    bytes[10] = '\n';
    EXPECT_FALSE(decodes(bytes, decoded));
    EXPECT_EQ(decoded.playerName, "Ann"); // a refused message leaves the record as it was
}

TEST(RendezvousCodec, AddressEntriesOfKindZero)
{
    // Left out when encoding...
    LobbyMessage members = sampleLobby(34);
    Bytes bytes = encode(members);
    LobbyMessage decoded;
    ASSERT_TRUE(decodes(bytes, decoded));
    EXPECT_EQ(decoded.addressLists[0][1].kind, WireAddressKindIPv6); // the empty slot closed up
    // ...refused when received.
    const std::size_t listStart = 8 + 1 + 4 + 32;
    ASSERT_EQ(bytes[listStart], 2);
    // Puts a lone kind byte of 0 in front of the two real entries and raises the count to match. A
    // decoder that skipped it as an empty entry would find the rest in place, so the refusal must
    // come from the kind itself.
    bytes[listStart] = 3;
    bytes.insert(bytes.begin() + std::ptrdiff_t(listStart) + 1, 0);
    setBodyLength(bytes);
    EXPECT_FALSE(decodes(bytes, decoded));
}

JoinRecord sampleRecord(uint8_t kind)
{
    JoinRecord record;
    record.playerName = "Joiner";
    record.protocolVersion = 8;
    record.programCrc = 1;
    record.gameDataCrc = 2;
    record.versionText = "1.04";
    record.addressLists = sampleLists();
    record.joinKind = kind;
    // Slot and token are filled for every kind, so the test can tell that kind 2 leaves them out.
    record.returningSlot = 3;
    record.returnToken.fill(9);
    return record;
}

TEST(RendezvousCodec, JoinRecords)
{
    uint8_t buffer[MaxJoinRecordBytes];
    const std::size_t plain = encodeJoinRecord(sampleRecord(2), buffer, sizeof(buffer));
    // In order: the name with its length byte, the three numbers, the version text, the two
    // address lists of 27 + 20, and the join kind as the last byte. That makes 72.
    ASSERT_EQ(plain, 7u + 12 + 5 + 47 + 1);
    JoinRecord decoded;
    ASSERT_TRUE(decodeJoinRecord(buffer, plain, decoded));
    EXPECT_EQ(decoded.joinKind, 2);
    EXPECT_EQ(decoded.returningSlot, 0); // not sent for kind 2

    const std::size_t returning = encodeJoinRecord(sampleRecord(3), buffer, sizeof(buffer));
    // Kind 3 appends the slot in one byte and the token in 16.
    ASSERT_EQ(returning, plain + 17);
    ASSERT_TRUE(decodeJoinRecord(buffer, returning, decoded));
    EXPECT_EQ(decoded.returningSlot, 3);
    EXPECT_EQ(decoded.returnToken[15], 9);

    // Cutting those bytes leaves 72, ending right at the kind byte, which still says 3.
    EXPECT_FALSE(decodeJoinRecord(buffer, returning - 17, decoded)); // kind 3 without its 17 bytes
    Bytes kind2Extra(buffer, buffer + returning);
    kind2Extra[plain - 1] = 2; // kind 2 followed by 17 bytes
    EXPECT_FALSE(decodeJoinRecord(kind2Extra.data(), kind2Extra.size(), decoded));
    Bytes kind4(buffer, buffer + plain);
    kind4.back() = 4;
    EXPECT_FALSE(decodeJoinRecord(kind4.data(), kind4.size(), decoded));
    EXPECT_EQ(encodeJoinRecord(sampleRecord(4), buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(decoded.joinKind, 3); // refusals left the last accepted record
}

TEST(RendezvousCodec, RelayHeader)
{
    const RelayHeader header{0x0102030405060708ull, 0xF0000001, 0xF0000002};
    uint8_t bytes[RelayHeaderBytes + 4] = {};
    encodeRelayHeader(header, bytes);
    // The group id goes out low byte first, so its 08 follows the mark and the version. With two
    // 4-byte ids the header is 4 + 8 + 4 + 4 = 20 bytes.
    EXPECT_EQ(Bytes(bytes, bytes + 5), (Bytes{'O', 'R', 'R', 1, 8}));
    RelayHeader decoded;
    EXPECT_FALSE(decodeRelayHeader(bytes, 19, decoded));
    EXPECT_FALSE(isRelayDatagram(bytes, 19));
    ASSERT_TRUE(decodeRelayHeader(bytes, 20, decoded));
    EXPECT_EQ(decoded.relayGroupId, header.relayGroupId);
    EXPECT_EQ(decoded.senderId, header.senderId);
    EXPECT_EQ(decoded.recipientId, header.recipientId);
    // Bytes after the header are payload, so a longer datagram is still recognized.
    EXPECT_TRUE(isRelayDatagram(bytes, 24));
    bytes[2] = 'T';
    EXPECT_FALSE(isRelayDatagram(bytes, 24));
}

} // namespace
