/*
 * Turns keys, game ids, addresses and server texts into the short forms that players read and
 * lobby messages carry. Both join forms start from formatJoinCode: compactJoinCode drops its
 * dashes and joinKeyOfKey packs its digits into bytes. Nothing is kept between calls, so the
 * callers own all buffers and tables.
 */
#include "GameEngine/Network/Lobby/LobbyCodes.h"

#include "GameEngine/Network/Lobby/InviteText.h"

#include <cstring>

namespace {

bool holdsAddress(const WireAddress& wire)
{
    return wire.kind == WireAddressKindIPv4 || wire.kind == WireAddressKindIPv6;
}

} // namespace

bool newNonce(uint32_t& out, RandomSource source)
{
    uint32_t value = 0;
    // Zero is drawn again, so a caller can use 0 for "no nonce". On failure `out` keeps its old
    // value.
    while (value == 0)
        if (source == nullptr || !source(&value, sizeof value))
            return false;
    out = value;
    return true;
}

UnicodeString gameIdText(uint64_t gameId)
{
    char16_t text[17] = {};
    // The top four bits come first and leading zeros stay: id 0x1F gives fourteen zeros, then 1
    // (shift 4) and F (shift 0).
    for (int i = 0; i < 16; ++i)
        text[i] = static_cast<char16_t>("0123456789ABCDEF"[(gameId >> (60 - 4 * i)) & 0xFu]);
    return UnicodeString(text, 16);
}

void joinKeyOfKey(const uint8_t publicKey[KeyBytes], uint8_t out[JoinKeyBytes])
{
    char code[JoinCodeLength + 1] = {};
    formatJoinCode(publicKey, code);
    uint64_t value = 0;
    int digits = 0;
    // Eight digits of five bits fill the 40 bits of the key exactly. Characters outside the
    // alphabet, such as the dash, are skipped without counting.
    for (const char* c = code; *c != '\0' && digits < 8; ++c) {
        const std::size_t digit = CODE_ALPHABET.find(*c);
        if (digit == std::string_view::npos)
            continue;
        // Needs alphabet positions below 32, or digits would overlap. Positions 1 and then 2 give
        // 1 * 32 + 2 = 34.
        value = value << 5 | digit;
        ++digits;
    }
    // The shifts run 32, 24, 16, 8, 0.
    for (std::size_t i = 0; i < JoinKeyBytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (JoinKeyBytes - 1 - i)));
}

std::string compactJoinCode(const uint8_t publicKey[KeyBytes])
{
    char code[JoinCodeLength + 1] = {};
    formatJoinCode(publicKey, code);
    std::string compact;
    for (const char* c = code; *c != '\0'; ++c)
        if (*c != '-')
            compact.push_back(*c);
    return compact;
}

NetAddress netAddressFromWire(const WireAddress& wire)
{
    if (wire.kind == WireAddressKindIPv4)
        return makeIPv4Address(loadIPv4(wire.address), wire.port);
    if (wire.kind == WireAddressKindIPv6)
        return addressFromIPv6Bytes(wire.address, wire.port);
    return NetAddress{};
}

WireAddress wireFromNetAddress(const NetAddress& address)
{
    WireAddress wire;
    if (address.family == NetFamilyIPv4) {
        wire.kind = WireAddressKindIPv4;
        std::memcpy(wire.address, address.address, 4);
    } else if (address.family == NetFamilyIPv6) {
        wire.kind = WireAddressKindIPv6;
        std::memcpy(wire.address, address.address, 16);
    }
    wire.port = address.port;
    return wire;
}

bool addCandidateAddress(WireAddressList& table, const WireAddress& address)
{
    if (!holdsAddress(address) || address.port == 0)
        return false;
    // The whole table is searched for a duplicate before an empty entry is filled.
    for (const WireAddress& entry : table)
        if (sameWireAddress(entry, address))
            return false;
    for (WireAddress& entry : table)
        if (!holdsAddress(entry)) {
            entry = address;
            return true;
        }
    // In a full table the last entry gives way and the earlier ones stay: A, B, C plus D becomes
    // A, B, D.
    table.back() = address;
    return true;
}

std::string connectTextOf(std::string_view serverText, std::string_view roomCode, const uint8_t publicKey[KeyBytes])
{
    return connectTextOfCode(serverText, roomCode, compactJoinCode(publicKey));
}

std::string connectTextOfCode(std::string_view serverText, std::string_view roomCode, std::string_view joinCode)
{
    const NetEndpoint server = parseNetEndpoint(serverText);
    std::string text;
    if (server.kind == NetEndpointHostName)
        text = server.hostName;
    else if (server.kind == NetEndpointAddress && server.address.family == NetFamilyIPv6)
        text = "[" + formatNetAddress(server.address, false) + "]";
    else if (server.kind == NetEndpointAddress)
        text = formatNetAddress(server.address, false);
    // Port 0 means the text named none.
    const uint16_t port = server.port != 0 ? server.port : RENDEZVOUS_PORT;
    return inviteText(roomCode, joinCode, text, port);
}
