/*
 * Builds one message per answer kind, encodes it, wraps it in a fuzzer record and hands it to the
 * seed callback under a target and a name. Each record is used twice, behind a first byte of 1 for
 * the host and 2 for the joining side. A longer seed then chains several records behind a single
 * first byte, so that later answers meet the state left by earlier ones. The server list seeds are
 * plain text and skip the encoding.
 */
#pragma once
// Seeds of RendezvousAnswerFuzzer (one answer of each kind into the hosting and the joining lobby,
// and a registration run through to the relay) and of ServerListFileFuzzer (list files).

#include "Fuzz/GameEngine/Network/RendezvousAnswerFuzzer.h"
#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/RendezvousCodec.h"

#include <functional>
#include <string>

inline void rendezvousAnswerSeeds(const std::function<void(const char*, const std::string&, const std::string&)>& seed)
{
    using Fuzz::rendezvousAnswerRecord;
    // Only the length the encoder returns is copied into the string, so the unused rest of the
    // buffer is never read.
    const auto bytes = [](const RendezvousMessage& message) {
        uint8_t out[MaxRendezvousMessageBytes];
        return std::string(reinterpret_cast<const char*>(out), encodeRendezvousMessage(message, out, sizeof out));
    };
    // Splits the address with its highest byte first, whatever the byte order of the machine:
    // 0x7F000002 becomes 127, 0, 0, 2. The port is kept as a number.
    const auto wire = [](uint32_t address, uint16_t port) {
        WireAddress entry;
        entry.kind = WireAddressKindIPv4;
        entry.address[0] = uint8_t(address >> 24);
        entry.address[1] = uint8_t(address >> 16);
        entry.address[2] = uint8_t(address >> 8);
        entry.address[3] = uint8_t(address);
        entry.port = port;
        return entry;
    };
    // All messages start with request id 1; the caller fills in the fields that belong to the
    // kind.
    const auto ofKind = [](uint8_t type) {
        RendezvousMessage message;
        message.type = type;
        message.requestId = 1;
        return message;
    };
    RendezvousMessage address = ofKind(2);
    address.address = wire(0xCB007105u, 8088);
    RendezvousMessage registered = ofKind(4);
    registered.code = "0000";
    registered.address = wire(0xCB007105u, 8086);
    RendezvousMessage found = ofKind(7);
    found.code = "AB12";
    found.addressLists[0][0] = wire(0x7F000002u, 8086);
    found.addressLists[1][0] = wire(0x7F000002u, 8088);
    RendezvousMessage opening = ofKind(8);
    opening.code = "0000";
    opening.addressLists[0][0] = wire(0xCB007106u, 8086);
    opening.addressLists[0][1] = wire(0xC0A80105u, 8086);
    RendezvousMessage list = ofKind(10);
    for (int i = 0; i < 3; ++i) {
        GameListing game;
        // The codes run AB10, AB11, AB12, the last being the one the found answer carries. Adding
        // the index to '0' gives a digit only up to 9.
        game.code = std::string("AB1") + char('0' + i);
        game.title = game.hostName = "Host";
        game.map = "Maps\\Foo\\Foo.map";
        game.tag = "ABCDEFGH";
        game.humanPlayers = 2;
        game.openSlots = 4;
        list.listings.push_back(game);
    }
    RendezvousMessage servers = ofKind(12);
    servers.servers = {"rv.example.net:8090", "203.0.113.8", "192.168.1.4"};
    RendezvousMessage relay = ofKind(14);
    relay.relayGroupId = 1;
    RendezvousMessage keepAlive = ofKind(16);
    keepAlive.relayGroupId = 1;
    keepAlive.address = wire(0xCB007105u, 8088);
    RendezvousMessage refusal = ofKind(17);
    refusal.status = 1;
    refusal.code = "0000";
    // The array holds copies, so a message must be complete before this point; later changes to
    // the variables would not reach the seeds.
    const std::pair<const char*, RendezvousMessage> answers[] = {
        {"address", address}, {"registered", registered}, {"found", found}, {"opening", opening},
        {"list", list},       {"servers", servers},       {"relay", relay}, {"keep-alive", keepAlive},
        {"refusal", refusal},
    };
    // Nine answers with two seeds each make eighteen files. The name after the prefix comes from
    // the table and must stay unique.
    for (const auto& [name, message] : answers) {
        const std::string record = rendezvousAnswerRecord(Fuzz::AnswerMatchesRequest, bytes(message));
        seed("RendezvousAnswerFuzzer", std::string("host-") + name, std::string(1, '\x01') + record);
        seed("RendezvousAnswerFuzzer", std::string("join-") + name, std::string(1, '\x02') + record);
    }
    // Registered, asked for servers, an opening, then a pass and the relay answer.
    seed("RendezvousAnswerFuzzer", "host-session",
         std::string(1, '\x01') + rendezvousAnswerRecord(Fuzz::AnswerMatchesRequest, bytes(registered)) +
             rendezvousAnswerRecord(Fuzz::AnswerMatchesRequest | Fuzz::AnswerOverGame, bytes(registered)) +
             rendezvousAnswerRecord(Fuzz::AnswerMatchesRequest, bytes(servers)) +
             rendezvousAnswerRecord(Fuzz::AnswerMatchesRequest | 8, bytes(opening)) +
             rendezvousAnswerRecord(Fuzz::AnswerFromOther, bytes(refusal)));

    // Mixes CRLF and LF line ends, leading blanks, a comment after an entry, entries with and
    // without a port, a bracketed IPv6 address and a name with an exclamation mark.
    seed("ServerListFileFuzzer", "user-list",
         "# my servers\n  rv.example.net:9000  # the club's\r\n203.0.113.9\n[2001:db8::1]:8090\nbad_name!\n");
    seed("ServerListFileFuzzer", "learned-list",
         "# rendezvous servers named by other servers\none.example\ntwo.example:1\n");
    // The one-line form separates entries by semicolons, here with blanks around one of them and
    // empty entries at the end.
    seed("ServerListFileFuzzer", "switch", "a.example;b.example:8100 ; 198.51.100.2;;");
}
