/*
 * Builds byte strings for the fuzz targets and hands each one, with its target and seed name, to
 * the SeedWriter callback; nothing is written to disk here. Small helpers at the top turn messages
 * into bytes with the game's own encoders, and the seed functions below them wrap those bytes in
 * the record layout that a target reads. Each layout, key, nonce and game id is therefore an
 * agreement with the target: a change on one side alone still gives bytes, but they no longer mean
 * what the seed's name says. The last function runs the groups one after another, passing the same
 * callback to each.
 */
#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"
#include "Fuzz/CorpusWriter/RejoinRecordSeeds.h"
#include "Fuzz/CorpusWriter/RendezvousAnswerSeeds.h"
#include "Fuzz/Support/FixedKeyPair.h"
#include "Fuzz/Tools/Rendezvous/RendezvousServerFuzzer.h"
#include "Tests/Tools/Rendezvous/RendezvousRequests.h"

#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/LegacyDatagram.h"
#include "GameEngine/Network/PacketSession.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "Platform/Monocypher/Monocypher.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The length is passed explicitly, so zero bytes inside encoded data are kept instead of ending
// the string.
std::string bytesOf(const uint8_t* bytes, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Writes the lowest byte first whatever the byte order of the machine: 100 becomes the byte 0x64
// followed by seven zero bytes.
std::string little64(uint64_t value)
{
    std::string out(8, '\0');
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = char(value >> (8 * i));
    return out;
}

// Frames a payload with the engine's encoder. Only the returned number of bytes is copied, because
// the rest of the buffer is uninitialised.
std::string legacyDatagram(const std::string& payload)
{
    uint8_t out[MaxLegacyDatagramBytes];
    const std::size_t length =
        encodeLegacyDatagram(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), out);
    return bytesOf(out, length);
}

// The keys SealedDatagramFuzzer gives its sender.
void sealedFuzzerKeys(uint8_t keys[64])
{
    // The product is cut to eight bits, so the sequence starts 11, 48, 85 and wraps at index 7,
    // where 270 becomes 14. The formula has to stay equal to the fuzzer's, or the "as-sent" seed
    // no longer opens there.
    for (int i = 0; i < 64; ++i)
        keys[i] = uint8_t(i * 37 + 11);
}

// Fills the same fields for every type and leaves it to the encoder to pick what a type carries. A
// type that encodes to zero bytes is left out, so a position in the result is not simply the type
// minus one.
std::vector<std::string> rendezvousMessages()
{
    std::vector<std::string> messages;
    for (uint8_t type = 1; type <= 17; ++type) {
        RendezvousMessage message;
        message.type = type;
        // Gives each message its own request id; type 1 gets 0x01020305.
        message.requestId = 0x01020304u + type;
        message.code = "K7QX";
        message.listing.code = "K7QX";
        message.listing.title = "Evening game";
        // The list receives a copy, so the listing's code and title must be set before this line.
        message.listings.push_back(message.listing);
        message.servers = {"rv.example.net:8090"};
        message.paddingCount = 4;
        uint8_t out[MaxRendezvousMessageBytes];
        if (const std::size_t length = encodeRendezvousMessage(message, out, sizeof(out)))
            messages.push_back(bytesOf(out, length));
    }
    return messages;
}

// Works like rendezvousMessages, over types 1 to 50: one set of fields for all of them, and types
// that encode to nothing are skipped. Callers must read the type from the encoded bytes and not
// derive it from the index.
std::vector<std::string> lobbyMessages()
{
    std::vector<std::string> messages;
    for (int type = 1; type <= 50; ++type) {
        LobbyMessage message;
        message.type = uint8_t(type);
        message.gameId = 0x1122334455667788ull;
        message.gameTitle = "Evening game";
        message.playerName = "Anna";
        message.map = "maps\\river crossing\\river crossing.map";
        message.longText = "M=maps/river crossing;MC=12AB;SD=4242;S=HAnna,0,0,-1,-1,-1;:";
        // Forty filler bytes, not a sealed box. The boxes that are really sealed come from
        // sealJoinBox in joinBoxSeeds and lobbyDispatchSeeds.
        message.joinBox.assign(40, 0xA5);
        message.versionText = "1.0";
        uint8_t out[MaxLobbyMessageBytes];
        if (const std::size_t length = encodeLobbyMessage(message, out, sizeof(out)))
            messages.push_back(bytesOf(out, length));
    }
    return messages;
}

// Returns the header alone; callers append the datagram to be relayed. The header has a fixed
// size, so the whole buffer is copied.
std::string relayHeader(uint64_t session, uint32_t sender, uint32_t recipient)
{
    uint8_t out[RelayHeaderBytes];
    encodeRelayHeader(RelayHeader{session, sender, recipient}, out);
    return bytesOf(out, sizeof(out));
}

void sealedDatagramSeeds(const SeedWriter& seed)
{
    // flags, window counter, counter to seal at, altered position, change, body
    const std::string legacy = legacyDatagram("lockstep packet");
    // Puts 1 + 8 + 8 + 1 + 1 = 19 bytes in front of the body. The fuzzer finds the fields by
    // position, so widening one of them here shifts all that follow.
    const auto header = [](uint8_t flags, uint64_t window, uint64_t counter, uint8_t position, uint8_t change) {
        return std::string(1, char(flags)) + little64(window) + little64(counter) + char(position) + char(change);
    };
    seed("SealedDatagramFuzzer", "sealed-fresh", header(2, 0, 0, 0, 0) + legacy);
    // Counter 60 lies 40 behind the window's 100, while the 10 of the next seed lies 90 behind. If
    // the window's span ever left the range between those two distances, both seeds would land on
    // the same side of its edge.
    seed("SealedDatagramFuzzer", "sealed-in-window", header(2, 100, 60, 0, 0) + legacy);
    seed("SealedDatagramFuzzer", "sealed-too-old", header(2, 100, 10, 0, 0) + legacy);
    seed("SealedDatagramFuzzer", "sealed-tag-changed", header(3, 5, 9, 40, 0x80) + legacy);
    // Only the 19 header bytes, which covers a body of length zero.
    seed("SealedDatagramFuzzer", "sealed-empty", header(2, 0, 0, 0, 0));

    // A datagram that opens as it stands: sealed by the fuzzer's sender with the next counter.
    uint8_t keys[64];
    sealedFuzzerKeys(keys);
    PacketSession sender;
    installPacketKeys(sender, keys);
    // Set after the keys are installed, so that nothing installPacketKeys does to the session can
    // replace it.
    sender.sendCounter = 7; // the window sits at 7; this one carries 8
    // Sealing makes the datagram longer, so the buffer has room for the largest datagram plus the
    // overhead.
    uint8_t sealed[MaxLegacyDatagramBytes + SealedOverheadBytes];
    const std::size_t length =
        sealPacket(sender, reinterpret_cast<const uint8_t*>(legacy.data()), legacy.size(), sealed);
    // Here the body is already sealed and the flags are 0, while the seeds above carry the plain
    // datagram with flags 2 or 3. The window value 7 has to move together with sendCounter,
    // otherwise the datagram no longer carries the next counter.
    seed("SealedDatagramFuzzer", "as-sent", header(0, 7, 0, 0, 0) + bytesOf(sealed, length));
}

void transportSeeds(const SeedWriter& seed)
{
    // Records: flags (bits 0-1 source: relay, A, B, stranger; bit 2 seal as A; bits 3-7 altered
    // position), change, length u16, bytes.
    const auto record = [](uint8_t flags, uint8_t change, const std::string& bytes) {
        // The length goes low byte first: 300 bytes are written as 0x2C, 0x01. Two bytes hold at
        // most 65535, and higher bits would be cut off.
        return std::string(1, char(flags)) + char(change) + char(bytes.size() & 0xFF) + char(bytes.size() >> 8) + bytes;
    };
    const std::string legacy = legacyDatagram("frame 12 commands");
    const std::vector<std::string> lobby = lobbyMessages();
    const std::vector<std::string> rendezvous = rendezvousMessages();
    // Flags 1 | 4 make 5: source A, sealed as A.
    seed("TransportReceiveFuzzer", "sealed-from-a", record(1 | 4, 0, legacy));
    seed("TransportReceiveFuzzer", "sealed-from-b", record(2 | 4, 0, legacy)); // A's session, B's address
    seed("TransportReceiveFuzzer", "sealed-from-stranger", record(3 | 4, 0, legacy) + record(3 | 4, 0, legacy));
    // The altered position is shifted past the three low bits: 1 | 4 | (9 << 3) is 77, which reads
    // back as source A, sealed, position 9. The change byte is 0x10.
    seed("TransportReceiveFuzzer", "sealed-altered", record(1 | 4 | (9 << 3), 0x10, legacy));
    seed("TransportReceiveFuzzer", "plain-from-a", record(1, 0, legacy));
    seed("TransportReceiveFuzzer", "relayed-sealed", record(0, 0, relayHeader(77, 0xF0000200, 0xF0000100) + legacy));
    // Differs from the seed before it only in the recipient, 0xF0000101 instead of 0xF0000100;
    // session, sender and payload are the same.
    seed("TransportReceiveFuzzer", "relayed-other-recipient",
         record(0, 0, relayHeader(77, 0xF0000200, 0xF0000101) + legacy));
    // The list is empty if no type could be encoded, and element 0 must not be read then. It is
    // the first message that did encode, whatever its type.
    if (!lobby.empty()) {
        seed("TransportReceiveFuzzer", "lobby-sealed", record(1 | 4, 0, lobby[0]));
        seed("TransportReceiveFuzzer", "lobby-plain", record(3, 0, lobby[0]));
    }
    // The same message arrives twice in one input, first from the stranger's address (3) and then
    // from the relay's (0).
    if (!rendezvous.empty())
        seed("TransportReceiveFuzzer", "rendezvous", record(3, 0, rendezvous[0]) + record(0, 0, rendezvous[0]));
    std::string mixed;
    // Cycles through the four sources with the sealing bit set: i from 0 to 5 gives flags 4, 5, 6,
    // 7, 4, 5, so relay and A each send twice. The payload's number tells the packets apart.
    for (int i = 0; i < 6; ++i)
        mixed += record(uint8_t((i % 4) | 4), 0, legacyDatagram("packet " + std::to_string(i)));
    seed("TransportReceiveFuzzer", "mixed-passes", mixed);
}

// Passes single encoded messages without any record header, since this target gets the message
// bytes as they are.
void codecSeeds(const SeedWriter& seed)
{
    // The number in a seed's name counts the messages that encoded, starting at 1, and is not the
    // message type. If the encoder begins to accept or refuse a type, the names of all later seeds
    // in that list shift.
    int n = 0;
    for (const std::string& message : rendezvousMessages())
        seed("NetCodecFuzzer", "rendezvous-" + std::to_string(++n), message);
    n = 0;
    for (const std::string& message : lobbyMessages())
        seed("NetCodecFuzzer", "lobby-" + std::to_string(++n), message);
    seed("NetCodecFuzzer", "relay-header", relayHeader(77, 0xF0000200, 0xF0000100));
    JoinRecord record;
    record.programCrc = 0x12345678;
    uint8_t out[MaxJoinRecordBytes];
    // A record that fails to encode has length zero and gives no seed.
    if (const std::size_t length = encodeJoinRecord(record, out, sizeof(out)))
        seed("NetCodecFuzzer", "join-record", bytesOf(out, length));
}

// Seals one join record from the joiner to the host and uses the same box with and without the
// sender's key in front. The box then starts at byte 9 (1 + 8) or at byte 41 (1 + 8 + 32), which
// the flag byte tells the reader.
void joinBoxSeeds(const SeedWriter& seed)
{
    // flags (bit 0: a sender key follows), nonce (8), [sender key (32)], box
    const KeyPair host = Fuzz::fixedKeyPair(1), joiner = Fuzz::fixedKeyPair(2);
    // The same nonce seals the box and is written into the seed. With two different values the box
    // could not be opened.
    const uint8_t nonce[JoinBoxNonceBytes] = {1, 2, 3, 4, 5, 6, 7, 8};
    JoinRecord record;
    record.programCrc = 0x12345678;
    uint8_t plain[MaxJoinRecordBytes];
    const std::size_t plainLength = encodeJoinRecord(record, plain, sizeof(plain));
    std::vector<uint8_t> box;
    // Failure leaves the function before any seed is written, including the two below that do not
    // use this box.
    if (!sealJoinBox(joiner, host.publicKey, nonce, plain, plainLength, box))
        return;
    const std::string nonceText = bytesOf(nonce, sizeof(nonce));
    seed("JoinBoxFuzzer", "from-joiner", std::string(1, '\0') + nonceText + bytesOf(box.data(), box.size()));
    seed("JoinBoxFuzzer", "with-sender-key",
         std::string(1, '\1') + nonceText + bytesOf(joiner.publicKey, 32) + bytesOf(box.data(), box.size()));
    seed("JoinBoxFuzzer", "low-order-key",
         std::string(1, '\1') + nonceText + std::string(32, '\0') + std::string(20, 'x'));
    // The box is 16 bytes long, the size of a Monocypher authentication tag, so no room is left
    // for a message behind it.
    seed("JoinBoxFuzzer", "tag-only", std::string(1, '\0') + nonceText + std::string(16, '\0'));
}

void addressSeeds(const SeedWriter& seed)
{
    // Mixes IPv4, bracketed and bare IPv6, an IPv6 address with a zone, and host names, with and
    // without a port. The ports include both ends of the range, 0 and 65535, and "1.2.3" is one
    // part short of an IPv4 address. Seeds are named by position, from "address-1" to
    // "address-12", so new texts belong at the end if the existing names are to stay.
    const char* texts[] = {
        "127.0.0.1", "10.0.0.5:8088", "192.168.1.20:65535", "[2001:db8::1]:8086",  "2001:db8::1", "::ffff:192.168.1.2",
        "fe80::1%2", "[::1]:0",       "rv.example.net",     "rv.example.net:8090", "1.2.3",       "[::]:8090"};
    int n = 0;
    for (const char* text : texts)
        seed("NetAddressFuzzer", "address-" + std::to_string(++n), text);
}

void lobbySeeds(const SeedWriter& seed)
{
    // The first three write one code in different ways: with a dash, in lower case with blanks
    // around it and a second dash, and without a dash. The following ones add a server as a name,
    // a name with port, a bracketed IPv6 address and an IPv4 address. The last ends right after
    // the "@", so its server part is empty.
    const char* invites[] = {"AB12-CDEFGH12",
                             "  ab12-cdef-gh12\t",
                             "AB12CDEFGH12",
                             "AB12-CDEFGH12@rv.example.net",
                             "AB12-CDEFGH12@rv.example.net:7000",
                             "AB12-CDEFGH12@[2001:db8::1]:7000",
                             "AB12-CDEFGH12@10.0.0.1:9000",
                             "AB12-CDEFG-H12",
                             "AB12-CDEFGH12@"};
    int n = 0;
    for (const char* text : invites)
        seed("InviteTextFuzzer", "invite-" + std::to_string(++n), text);

    // The second text has 20 letters between blanks, so trimming and shortening both have
    // something to work on. The last holds the comma, colon and semicolon, which are the
    // separators of the setup texts below.
    const char* texts[] = {"Anna",
                           "  ABCDEFGHIJKLMNOPQRST \t",
                           "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
                           "\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80",
                           "a\xE2\x82",
                           "a\tb\x7F\x01\n",
                           "x,y:z;"};
    n = 0;
    for (const char* text : texts)
        seed("LobbyTextFuzzer", "text-" + std::to_string(++n), text);

    // The first three list eight slots each, closed by colons; in the second these are two "H"
    // entries, one "CE", one "O" and four "X". The fourth leaves out most keys and has a single
    // slot that stops after its second value.
    const char* setups[] = {
        "US=1;M=07maps/foo;MC=1A2B;MS=512;SD=42;C=100;SR=0;SC=10000;O=N;"
        "S=HPlayer,A000005,8088,TT,2,-1,-1,-1,1:X:X:X:X:X:X:X:;",
        "US=1;M=00Maps/Foo;MC=0;MS=0;SD=7;C=100;SR=0;SC=0;O=N;"
        "S=HHost,100,8088,TT,0,-1,-1,-1,1:HGuest,101,8088,FT,1,-1,-1,-1,1:CE,1,-1,-1,-1:O:X:X:X:X:;",
        "US=1;M=00Maps/Foo;MC=0;MS=0;SD=0;C=250;SR=0;SC=0;O=N;S=X:X:X:X:X:X:X:X:;", "US=1;M=00Maps/Foo;S=HHost,100:;"};
    n = 0;
    for (const char* text : setups)
        seed("HostSetupTextFuzzer", "setup-" + std::to_string(++n), text);
}

// Writes three kinds of script: every lobby message alone, a list of announced games, and the two
// sides of the join handshake. The first byte sets the state the target starts in, and the records
// are then delivered in order.
void lobbyDispatchSeeds(const SeedWriter& seed)
{
    // A state byte (0 idle, 1 joining, 2 hosting, 3 a member), then records: channel (bit 0 sealed,
    // bit 2 game transport, bits 3-4 sender), sender byte, length u16, bytes.
    const auto record = [](uint8_t channel, uint8_t sender, const std::string& bytes) {
        return std::string(1, char(channel)) + char(sender) + char(bytes.size() & 0xFF) + char(bytes.size() >> 8) +
               bytes;
    };
    // A message that does not encode comes back as an empty string. record would still write its
    // four header bytes, with length 0, for such a string.
    const auto encoded = [](const LobbyMessage& message) {
        uint8_t out[MaxLobbyMessageBytes];
        return bytesOf(out, encodeLobbyMessage(message, out, sizeof(out)));
    };
    const std::string idle(1, '\0'), joining(1, '\1'), hosting(1, '\2'), member(1, '\3');
    const std::vector<std::string> lobby = lobbyMessages();
    for (std::size_t i = 0; i < lobby.size(); ++i) {
        // Byte 4 of an encoded message holds its type. Reading it here keeps the seed's name right
        // even when lobbyMessages has skipped a type.
        const uint8_t kind = uint8_t(lobby[i][4]);
        // Kinds from 10 up are sent sealed, lower ones in the clear. The handshake seeds below
        // keep to the same split: 6, 7 and 8 go plain, 32 to 42 sealed.
        const bool sealed = kind >= 10;
        // Delivers the message twice, the second time with bit 2 set for the game transport. Kind
        // 33 gets channels 1 and 5, kind 7 gets 0 and 4.
        const std::string both =
            record(sealed ? 1 : 0, 0, lobby[i]) + record(uint8_t((sealed ? 1 : 0) | 4), 0, lobby[i]);
        seed("LobbyDispatchFuzzer", "kind-" + std::to_string(kind), idle + both);
        // Sealed kinds get a second seed that starts as a member, because the idle state alone
        // would not show how a seated player's side takes them.
        if (sealed)
            seed("LobbyDispatchFuzzer", "member-kind-" + std::to_string(kind), member + both);
    }
    // Announcements that list games: five from one LAN address, then one from another taking an id over.
    LobbyMessage announcement;
    announcement.type = 2;
    announcement.protocolVersion = 8;
    announcement.longText = "US=1;M=00Maps/Foo;MC=0;MS=0;SD=7;C=100;SR=0;SC=0;O=N;"
                            "S=HHost,A000001,8088,TT,0,-1,-1,-1,1:X:X:X:X:X:X:X:;";
    std::string games, first;
    // Only the game id changes between the five announcements, and all of them come from the same
    // sender byte 0xF0.
    for (uint64_t id = 1; id <= 5; ++id) {
        announcement.gameId = id;
        const std::string bytes = encoded(announcement);
        // Leaves the whole function, so the handshake seeds further down are not written either.
        if (bytes.empty())
            return;
        // Keeps the bytes of game 1. They are replayed unchanged from sender 0xF1 at the end of
        // the seed, so that id arrives from a second address while the first is still listed.
        if (id == 1)
            first = bytes;
        games += record(2 << 3, 0xF0, bytes);
    }
    seed("LobbyDispatchFuzzer", "listed-games", idle + games + record((2 << 3) | (1 << 5), 0xF1, first));
    // Rendezvous messages also carry their type in byte 4; just type 2 is taken from the list.
    for (const std::string& message : rendezvousMessages())
        if (uint8_t(message[4]) == 2)
            seed("LobbyDispatchFuzzer", "rendezvous-answer", idle + record(0, 0, message));

    // The handshake with the fuzz target's fixed keys, game id, nonce and cookie secret.
    const KeyPair host = Fuzz::fixedKeyPair(1), joiner = Fuzz::fixedKeyPair(2);
    const uint64_t gameId = 0x1122334455667788ull;
    const std::array<uint8_t, 8> nonce = {1, 2, 3, 4, 5, 6, 7, 8};
    // The peer id is derived from the public key, so the acceptance below has to carry this value
    // to name the joiner.
    const uint32_t joinerId = peerIdentityFromKey(joiner.publicKey);
    LobbyMessage challenge;
    challenge.type = 7;
    challenge.gameId = gameId;
    std::memcpy(challenge.publicKey.data(), host.publicKey, KeyBytes);
    challenge.nonce = nonce;
    // A plain filler: on the joining side the tag comes from the host. The hosting seed below
    // needs a computed tag instead.
    challenge.addressTag.fill(0x33);
    LobbyMessage accepted;
    accepted.type = 32;
    accepted.gameId = gameId;
    accepted.slot = 1;
    accepted.peerId = joinerId;
    LobbyMessage slotKey;
    slotKey.type = 34;
    slotKey.slot = 0;
    slotKey.peerId = peerIdentityFromKey(host.publicKey);
    std::memcpy(slotKey.publicKey.data(), host.publicKey, KeyBytes);
    LobbyMessage setup;
    setup.type = 33;
    setup.values[0] = 1;
    // Uses the announced setup text again, so both messages describe the same game.
    setup.longText = announcement.longText;
    // The challenge comes first and unsealed, since it brings the host's public key. The slot key,
    // the acceptance and the setup follow on the sealed channel, with the host's slot 0 before the
    // joiner's slot 1.
    seed("LobbyDispatchFuzzer", "joining-accepted",
         joining + record(0, 0, encoded(challenge)) + record(1, 0, encoded(slotKey)) + record(1, 0, encoded(accepted)) +
             record(1, 0, encoded(setup)));

    LobbyMessage hello;
    hello.type = 6;
    hello.protocolVersion = 8;
    hello.gameId = gameId;
    std::memcpy(hello.publicKey.data(), joiner.publicKey, KeyBytes);
    hello.nonce = nonce;
    JoinRecord body;
    body.playerName = "Joiner";
    body.protocolVersion = 8;
    uint8_t plain[MaxJoinRecordBytes];
    const std::size_t plainLength = encodeJoinRecord(body, plain, sizeof(plain));
    LobbyMessage request;
    request.type = 8;
    request.gameId = gameId;
    std::memcpy(request.publicKey.data(), joiner.publicKey, KeyBytes);
    request.nonce = nonce;
    // Must equal the secret the target's host side uses, because the address tag in the request is
    // computed from it.
    uint8_t secret[32];
    std::memset(secret, 0x5A, sizeof(secret));
    // The tag also covers the sender's address and port. Both must match the address the target
    // gives to sender byte 0 on channel 0, or the request's tag does not fit.
    WireAddress from;
    from.kind = WireAddressKindIPv4;
    const uint8_t loopback[4] = {127, 0, 0, 2};
    std::memcpy(from.address, loopback, 4);
    from.port = 8086;
    // Fills in the tag the host would have given in its challenge, so the request can be written
    // in advance without running the host. Secret, game id, joiner key, nonce and address all
    // enter into it; changing one of them means changing it in the target too.
    addressTag(secret, gameId, joiner.publicKey, nonce.data(), from, request.addressTag.data());
    // The length is tested first, so an empty record is not sealed. Either failure skips the seed
    // below.
    if (plainLength == 0 || !sealJoinBox(joiner, host.publicKey, nonce.data(), plain, plainLength, request.joinBox))
        return;
    LobbyMessage chat;
    chat.type = 38;
    chat.longText = "hello";
    LobbyMessage keepAlive;
    keepAlive.type = 42;
    keepAlive.values[0] = 77;
    LobbyMessage leave;
    leave.type = 41;
    // Hello and request travel in the clear, as the seat and its session come out of them. Chat
    // and keep-alive follow sealed, and the leave message is last because it gives up the seat the
    // others rely on.
    seed("LobbyDispatchFuzzer", "hosting-seat",
         hosting + record(0, 0, encoded(hello)) + record(0, 0, encoded(request)) + record(1, 0, encoded(chat)) +
             record(1, 0, encoded(keepAlive)) + record(1, 0, encoded(leave)));
}

void inGameLobbySeeds(const SeedWriter& seed)
{
    // Records: channel (bit 0 sealed, bits 2-3 the sender: spectator, returning player, seated
    // member, stranger; bit 4 a serving pass), milliseconds, length u16, bytes.
    const auto record = [](uint8_t channel, uint8_t wait, const std::string& bytes) {
        return std::string(1, char(channel)) + char(wait) + char(bytes.size() & 0xFF) + char(bytes.size() >> 8) + bytes;
    };
    // Sets the type and the first value and leaves all other fields at their defaults, which is
    // enough for the short in-game messages used here.
    const auto message = [](uint8_t kind, uint32_t value) {
        LobbyMessage built;
        built.type = kind;
        built.values[0] = value;
        uint8_t out[MaxLobbyMessageBytes];
        return bytesOf(out, encodeLobbyMessage(built, out, sizeof(out)));
    };
    // The sender values are already shifted to bits 2-3, so they can be combined with or: Sealed |
    // Returning | Serve is 1 + 4 + 16 = 21. Spectator is 0 and only makes the sender visible in
    // the code.
    constexpr uint8_t Sealed = 1, Serve = 16, Spectator = 0, Returning = 4, Member = 8, Stranger = 12;
    // Three messages of kind 46 with rising values, then 42 and 41, the kinds lobbyDispatchSeeds
    // builds as keepAlive and leave. The leaving message has to come last for the earlier ones to
    // reach a spectator who is still present.
    seed("InGameLobbyFuzzer", "watcher-acks",
         record(Sealed | Spectator | Serve, 60, message(46, 0)) +
             record(Sealed | Spectator | Serve, 60, message(46, 896)) +
             record(Sealed | Spectator | Serve, 250, message(46, 4'480)) +
             record(Sealed | Spectator, 0, message(42, 77)) + record(Sealed | Spectator | Serve, 50, message(41, 0)));
    seed("InGameLobbyFuzzer", "returning-player",
         record(Sealed | Returning | Serve, 50, message(47, 120)) +
             record(Sealed | Returning | Serve, 50, message(50, 7)) +
             record(Sealed | Returning | Serve, 50, message(46, 5'000)));
    // The last record has channel 0: kind 1 from the spectator, unsealed and without a serving
    // pass.
    seed("InGameLobbyFuzzer", "member-and-stranger",
         record(Sealed | Member | Serve, 50, message(42, 3)) + record(Sealed | Stranger | Serve, 50, message(46, 896)) +
             record(Sealed | Stranger, 50, message(41, 0)) + record(Spectator, 50, message(1, 0)));
    // The 1281 zero bytes are part of the record's payload and counted in its length, so they
    // arrive as one overlong message and not as a further record.
    seed("InGameLobbyFuzzer", "too-long",
         record(Sealed | Spectator | Serve, 50, message(46, 896) + std::string(1'281, '\0')));
    // The spectator goes silent for more than 15 s; the returning player keeps talking.
    std::string silence = record(Sealed | Spectator | Serve, 255, message(46, 896));
    // The wait is a single byte, so one record covers at most 255 ms and a long silence needs
    // many. 70 records make 17850 ms; 15 s are passed with the 59th, at 15045 ms. Fewer than 59
    // would not outlast the limit.
    for (int i = 0; i < 70; ++i)
        silence += record(Sealed | Returning | Serve, 255, message(42, uint32_t(i)));
    seed("InGameLobbyFuzzer", "silence", silence);
}

void settingsSeeds(const SeedWriter& seed)
{
    seed("SettingsFileFuzzer", "written",
         "; Orvane settings. Written by the game; your own comments and unknown keys are kept.\r\n\r\n"
         "[Display]\r\n; Brightness 0..100, 50 is neutral\r\nGamma = 60\r\nVSync = no\r\nResolution = 1920x1080\r\n"
         "RenderScale = 1.5\r\n\r\n[General]\r\nCampaignDifficulty = 5\r\nLanguage = English\r\n\r\n"
         "[Mods]\r\nActive = Red Dawn;Blue Sky\r\n\r\n[Lan]\r\nRemoteIPs = 10.0.0.1 ; ; 10.0.0.3 ;\r\n");
    // Also writes section and keys in lower case and gives VSync a word that is neither yes nor
    // no.
    seed("SettingsFileFuzzer", "byte-order-mark", "\xEF\xBB\xBF[display]\ngamma=70\nvsync = maybe\n");
    // One irregular line after another: a key before any section, text without "=", an empty key
    // name, an unknown key, a number with an exponent, a comment behind a value, an empty section
    // name and a section that is not closed.
    seed("SettingsFileFuzzer", "problems",
         "Gamma = 50\n[Display]\njust text\n = 5\nFoo = bar\nGamma = 1e2\nGamma = 40 ; brighter\n[]\n[Audio\n");
    seed("SettingsFileFuzzer", "state",
         "[Lan]\nUserName = Anna\nMap = maps/river crossing\n[Skirmish]\nSlotList = H,C\n");
    seed("SettingsFileFuzzer", "utf16", std::string("\xFF\xFE[\0D\0i\0s\0p\0l\0a\0y\0]\0\r\0\n\0", 22));
    // Lines end in a carriage return alone; a reader that splits at line feeds only would see a
    // single line.
    seed("SettingsFileFuzzer", "carriage-returns", "[Display]\rGamma = 60\rVSync = no\r");

    // The three texts are separated by zero bytes. The first is made a std::string before '\0' is
    // added, since adding the character to a bare literal would be pointer arithmetic and append
    // nothing. RemoteIP1 is missing although the count says 3, so the list has a gap.
    seed("LegacyOptionsFuzzer", "three-files",
         std::string("Resolution = 1024 768\nGamma = 50\nScrollFactor = 150\nTextureFilter = 2\nFoo = 1\n") + '\0' +
             "NumRemoteIPs = 3\nRemoteIP0 = 10.0.0.1\nRemoteIP2 = 10.0.0.3\nUserName = A_00n_00n_00a_00\n" + '\0' +
             "Map = _4Da_70s_5Criver\nPlayerName = Anna B\nColor = 3\n");
    // Wins appears twice, the second time with a blank after the value, which exercises both
    // repeated keys and trimming.
    seed("LegacyOptionsFuzzer", "statistics",
         "Wins = 3\nWins = 5 \nLosses = 2\nNuke = Yes\nHonors = 2048\nChallenge = -1\n"
         "maps%5Criver%3Dcrossing_3 = 2\nUSACampaign_1 = 1\nChallengeCampaign2_3 = 1\nLastHouse = America\n");
    // Each of the three texts ends in the middle of an escape: after the underscore in the first
    // two, after one digit in the third. A decoder must check the remaining length before it reads
    // two digits.
    seed("LegacyOptionsFuzzer", "escapes",
         std::string("UserName = _41_00_42_00_") + '\0' + "Map = _" + '\0' + "Map = _4");
}

void routerSeeds(const SeedWriter& seed)
{
    // The chunks have sizes 5 and 1 and join to "hello!"; the size line of the first carries an
    // extension behind a semicolon, and size 0 ends the body.
    seed("HttpResponseFuzzer", "chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n1\r\n!\r\n0\r\n\r\n");
    // The stated 13 is the exact length of the body and has to be adjusted if the body changes.
    seed("HttpResponseFuzzer", "length", "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n<root></root>");
    // Gives neither a length nor chunks, so the body runs to the end of the connection. Its lines
    // end in a bare line feed.
    seed("HttpResponseFuzzer", "to-close", "HTTP/1.0 500 Internal Server Error\nServer: x\n\n<s:Fault/>");
    seed("HttpResponseFuzzer", "url", "http://192.168.1.1:5000/rootDesc.xml");
    // A base address and a reference, separated by a line feed. The base has a slash inside its
    // query, so cutting at the last slash of the whole text gives a different folder than cutting
    // at the last slash of the path.
    seed("HttpResponseFuzzer", "reference", "http://gw:49152/root/dev.xml?x=/y\ndesc/igd.xml");
    seed("HttpResponseFuzzer", "absolute-reference", "http://gw/\n/ctl/IPConn");

    // The length is needed: built from the literal alone, the string would be empty. The same
    // holds for the answers below, which contain zero bytes.
    const std::string header = std::string("\0", 1);
    seed("NatPmpFuzzer", "address", header + "\x80" + std::string("\0\0\0\0\x10\0\xc6\x33\x64\x07", 10));
    seed("NatPmpFuzzer", "mapping", header + "\x81" + std::string("\0\0\0\0\x10\0\x0f\xa0\x0f\xa0\0\0\x0e\x10", 14));
    // Stops after 8 bytes, while the address and mapping answers above have 12 and 16. A reader
    // must look at the result before it expects the remaining fields.
    seed("NatPmpFuzzer", "short-refusal", header + "\x81" + std::string("\0\x02\0\0\x10\0", 6));

    // Selector byte: 0 an SSDP answer, 1 a location line and a description, 2 a SOAP answer.
    seed(
        "UpnpTextFuzzer", "ssdp-answer",
        std::string(1, char(0)) +
            "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\nLOCATION: http://192.168.1.1:49000/igd.xml\r\nSERVER: Test/1.0 UPnP/1.0 Router/2\r\nEXT:\r\n\r\n");
    // The location line ends at the first line feed and the description follows. Of its three
    // services one has a blank inside the opening tag, and the last gives its control path without
    // a leading slash, so it must be resolved against the base.
    seed(
        "UpnpTextFuzzer", "description",
        std::string(1, char(1)) +
            "http://192.168.1.1:49000/igd.xml\n<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n<URLBase>http://192.168.1.1:49000/</URLBase>\r\n<device><serviceList>\r\n<service >\r\n <serviceType>urn:schemas-upnp-org:service:WANPPPConnection:1</serviceType>\r\n <controlURL>/ctl/PPPConn</controlURL>\r\n</service>\r\n<service>\r\n <serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>\r\n <controlURL>/ctl/IPConn</controlURL>\r\n</service>\r\n<service>\r\n <serviceType>urn:schemas-upnp-org:service:WANIPv6FirewallControl:1</serviceType>\r\n <controlURL>ctl/IP6FCtl</controlURL>\r\n</service>\r\n</serviceList></device>\r\n</root>\r\n");
    // The body is exactly 140 bytes long and ends with the response element, leaving Envelope and
    // Body open. Any change to the text needs a new Content-Length.
    seed(
        "UpnpTextFuzzer", "soap-answer",
        std::string(1, char(2)) +
            "HTTP/1.1 200 OK\r\nContent-Length: 140\r\n\r\n<s:Envelope><s:Body><u:AddPinholeResponse xmlns:u=\"x\"><UniqueID>41</UniqueID><FirewallEnabled> yes </FirewallEnabled></u:AddPinholeResponse>");
    seed(
        "UpnpTextFuzzer", "soap-fault",
        std::string(1, char(2)) +
            "HTTP/1.0 500 Internal Server Error\r\n\r\n<s:Fault><detail><UPnPError><errorCode>725</errorCode></UPnPError></detail></s:Fault>");
}

// One valid request of each kind a rendezvous server takes, and one session: a host registers and
// asks for a relay group, a joiner looks the room up, two members bind and one relays to the other.
void rendezvousServerSeeds(const SeedWriter& seed)
{
    using Fuzz::rendezvousFuzzRecord;
    const auto bytes = [](const RendezvousMessage& message) {
        const std::vector<uint8_t> encoded = Tests::encoded(message);
        return std::string(encoded.begin(), encoded.end());
    };
    // Uses the code AB12 and the fill value 1 that also go into the registration, so that both
    // requests speak of the same room.
    RendezvousMessage unregistration;
    unregistration.type = 5;
    unregistration.code = "AB12";
    unregistration.secret = Tests::filledBytes(1);
    const RendezvousMessage registration = Tests::registrationRequest("AB12", 1);
    // Group 0x77 has member 1 with 0x11 and member 2 with 0x22. The keep-alive requests and the
    // relayed datagram below repeat these numbers and must change with them.
    const RendezvousMessage group = Tests::relayRequest("AB12", 1, 0x77, {{1, 0x11}, {2, 0x22}});
    const std::vector<uint8_t> relayed = Tests::relayDatagram(0x77, 1, 2);
    const std::pair<const char*, std::string> single[] = {
        {"address", bytes(Tests::paddedRequest(1, 64))},
        {"registration", bytes(registration)},
        {"unregistration", bytes(unregistration)},
        {"lookup", bytes(Tests::lookupRequest("AB12"))},
        {"game-list", bytes(Tests::paddedRequest(9, 1100))},
        {"server-list", bytes(Tests::paddedRequest(11, 1100))},
        {"relay-group", bytes(group)},
        {"relay-keep-alive", bytes(Tests::keepAliveRequest(0x77, 1, 0x11))},
        {"relayed", std::string(relayed.begin(), relayed.end())},
    };
    // Each request stands alone in its input, so the server meets it without any earlier
    // registration or group.
    for (const auto& [name, datagram] : single)
        seed("RendezvousServerFuzzer", name, rendezvousFuzzRecord(0, 0, datagram));
    // The order carries the state: the room must exist before the lookup and the group request,
    // and both members must be bound before a datagram can pass between them. The first argument
    // keeps the participants apart, so the relayed datagram uses 2 again, the one that bound
    // member 1.
    seed("RendezvousServerFuzzer", "session",
         rendezvousFuzzRecord(0, 0, bytes(registration)) +
             rendezvousFuzzRecord(1, 1, bytes(Tests::lookupRequest("AB12"))) +
             rendezvousFuzzRecord(0, 0, bytes(group)) +
             rendezvousFuzzRecord(2, 0, bytes(Tests::keepAliveRequest(0x77, 1, 0x11))) +
             rendezvousFuzzRecord(3, 0, bytes(Tests::keepAliveRequest(0x77, 2, 0x22))) +
             rendezvousFuzzRecord(2, 1, std::string(relayed.begin(), relayed.end())) +
             rendezvousFuzzRecord(0x80, 200, bytes(Tests::lookupRequest("AB12"))));
}

} // namespace

// The groups defined above build their own data and share only the callback, so their order among
// themselves does not change the bytes of a seed.
void networkAndSettingsSeeds(const SeedWriter& seed)
{
    sealedDatagramSeeds(seed);
    transportSeeds(seed);
    codecSeeds(seed);
    joinBoxSeeds(seed);
    addressSeeds(seed);
    lobbySeeds(seed);
    lobbyDispatchSeeds(seed);
    inGameLobbySeeds(seed);
    settingsSeeds(seed);
    routerSeeds(seed);
    rendezvousServerSeeds(seed);
    rendezvousAnswerSeeds(seed);
    rejoinRecordSeeds(seed);
}
