#pragma once
// Codes that people type and the invite text that names a registered game: room code, "-", the
// host's compact join code, then optionally "@" and the rendezvous server.
//
// Codes use the alphabet "0123456789ABCDEFGHJKMNPQRSTVWXYZ" (a character's value is its index);
// lower case reads as upper case, "O" as "0", "I" and "L" as "1". Reading never throws; invalid text
// gives an empty code or false.

#include "GameEngine/Network/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The alphabet of codes that people type; a character's value is its index.
inline constexpr std::string_view CODE_ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr std::size_t ROOM_CODE_LENGTH = 4;
inline constexpr std::size_t COMPACT_JOIN_CODE_LENGTH = 8;
// Longest invite text after trimming blanks and tabs.
inline constexpr std::size_t MAX_INVITE_TEXT_BYTES = 300;
// The rendezvous servers' port; an invite text leaves it out.
inline constexpr uint16_t RENDEZVOUS_PORT = 8090;

// What an invite text names.
struct DirectConnectTarget {
    std::string roomCode;                    // 4 normalised characters
    std::string joinCode;                    // 8 normalised characters
    uint8_t serverKind = NetEndpointInvalid; // 0 no server, 1 numeric address, 2 host name
    NetAddress serverAddress;                // serverKind 1
    std::string serverHost;                  // serverKind 2
    uint16_t serverPort = 0;                 // as given; 0 when none

    friend bool operator==(const DirectConnectTarget& a, const DirectConnectTarget& b)
    {
        return a.roomCode == b.roomCode && a.joinCode == b.joinCode && a.serverKind == b.serverKind &&
               sameAddress(a.serverAddress, b.serverAddress) && a.serverHost == b.serverHost &&
               a.serverPort == b.serverPort;
    }
};

// The normalised code, or an empty string when `text` is not `length` bytes or holds a character
// outside the alphabet (a blank, "-", "U", ...).
std::string normaliseCode(std::string_view text, std::size_t length);
// The room code of the value's low 20 bits, five bits per character from the highest.
std::string roomCodeFromValue(uint32_t value);
// Room code, "-", join code; with a server text "@" and the server, and ":port" unless the port is
// 8090 or 0 (an IPv6 server is then bracketed once).
std::string inviteText(std::string_view roomCode, std::string_view joinCode, std::string_view serverText,
                       uint16_t port);
// True and `target` filled when `text` is a valid invite text; `target` is untouched otherwise.
bool parseInviteText(std::string_view text, DirectConnectTarget& target);
