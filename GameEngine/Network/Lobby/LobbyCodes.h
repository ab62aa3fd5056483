#pragma once
// The names of a lobby game and the lobby's address helpers: the 64-bit game id and its text, the
// host's join code and 40-bit join key, nonzero nonces, the wire address of lobby messages and the
// three-entry address tables, and the connect text of a game found through a rendezvous server.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/NetAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t JoinKeyBytes = 5;

// Where secure random bytes come from (fillRandom; tests pass a failing source).
using RandomSource = bool (*)(void* buffer, std::size_t count);

// A nonzero 32-bit value from the secure random source, drawn again while 0. False when the source
// fails: there is no fallback to the timer, which would make nonces, game ids and return tokens
// predictable, so callers stop as they do when no key pair can be made.
bool newNonce(uint32_t& out, RandomSource source = fillRandom);

// Sixteen upper-case hexadecimal digits: the high 32 bits, then the low 32 bits.
UnicodeString gameIdText(uint64_t gameId);

// The 40 bits of the key's join code read back as five bytes, most significant first (the join
// code's digest bytes).
void joinKeyOfKey(const uint8_t publicKey[KeyBytes], uint8_t out[JoinKeyBytes]);
// The key's join code without the "-".
std::string compactJoinCode(const uint8_t publicKey[KeyBytes]);

// Wire family 4 / 6 <-> NetAddress family IPv4 / IPv6; anything else gives the empty address of the
// other form. The port is copied.
NetAddress netAddressFromWire(const WireAddress& wire);
WireAddress wireFromNetAddress(const NetAddress& address);

// Adds `address` to a three-entry table: into the first empty entry, else over the third. False
// (nothing changed) for a family other than 4 or 6, port 0, or an entry equal to it.
bool addCandidateAddress(WireAddressList& table, const WireAddress& address);

// The invite text that joins a game found through a rendezvous server: the server endpoint text is
// read; a host name stays as written, a numeric address is written in text form (IPv6 in brackets);
// the port is the one given, else 8090. An unreadable server text gives the text without a server.
std::string connectTextOf(std::string_view serverText, std::string_view roomCode, const uint8_t publicKey[KeyBytes]);
// The same with the host's compact join code as text.
std::string connectTextOfCode(std::string_view serverText, std::string_view roomCode, std::string_view joinCode);
