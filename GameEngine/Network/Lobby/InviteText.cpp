/*
 * Normalises typed codes and converts between invite texts and their parts. parseInviteText splits
 * at "@" and "-", runs both codes through normaliseCode and writes the target only after the last
 * check has passed. inviteText goes the other way and joins its arguments as given, without
 * checking them.
 */
#include "GameEngine/Network/Lobby/InviteText.h"

namespace {

std::string_view trimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string normaliseCode(std::string_view text, std::size_t length)
{
    if (text.size() != length)
        return {};
    std::string code;
    code.reserve(length);
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // Runs after the upper-casing, so lower-case look-alikes are caught too: "il0O" becomes
        // "1100".
        if (c == 'O')
            c = '0';
        else if (c == 'I' || c == 'L')
            c = '1';
        if (CODE_ALPHABET.find(c) == std::string_view::npos)
            return {};
        code.push_back(c);
    }
    return code;
}

std::string roomCodeFromValue(uint32_t value)
{
    std::string code;
    // The mask keeps each index below 32. Value 33 gives the indexes 0, 0, 1, 1 and so "0011".
    for (int shift = 15; shift >= 0; shift -= 5)
        code.push_back(CODE_ALPHABET[(value >> shift) & 0x1Fu]);
    return code;
}

std::string inviteText(std::string_view roomCode, std::string_view joinCode, std::string_view serverText, uint16_t port)
{
    std::string text;
    text.append(roomCode).append("-").append(joinCode);
    if (serverText.empty())
        return text;
    text.push_back('@');
    const bool withPort = port != RENDEZVOUS_PORT && port != 0;
    // Without brackets the port would read as one more group of the IPv6 address: "::1" with port
    // 9000 becomes "[::1]:9000".
    if (withPort && serverText.find(':') != std::string_view::npos && serverText.front() != '[')
        text.append("[").append(serverText).append("]");
    else
        text.append(serverText);
    if (withPort)
        text.append(":").append(std::to_string(port));
    return text;
}

bool parseInviteText(std::string_view text, DirectConnectTarget& target)
{
    text = trimBlanks(text);
    if (text.size() > MAX_INVITE_TEXT_BYTES)
        return false;

    std::string_view codes = text;
    NetEndpoint server;
    if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
        codes = text.substr(0, at);
        server = parseNetEndpoint(text.substr(at + 1));
        if (server.kind == NetEndpointInvalid)
            return false;
    }

    std::string_view room;
    std::string join;
    if (const std::size_t dash = codes.find('-'); dash != std::string_view::npos) {
        room = codes.substr(0, dash);
        join = codes.substr(dash + 1);
        // The join code may carry one dash in its middle: "ABCD-1234-5678" gives 12345678, while
        // "ABCD-12-345678" is refused because the dash stands at index 2, not 4.
        if (const std::size_t second = join.find('-'); second != std::string::npos) {
            if (second != 4 || join.find('-', second + 1) != std::string::npos)
                return false;
            join.erase(second, 1);
        }
    } else {
        // Without a dash only the length tells the codes apart, so exactly 12 characters are
        // needed: four for the room, eight for the join code.
        if (codes.size() != ROOM_CODE_LENGTH + COMPACT_JOIN_CODE_LENGTH)
            return false;
        room = codes.substr(0, ROOM_CODE_LENGTH);
        join = codes.substr(ROOM_CODE_LENGTH);
    }

    std::string roomCode = normaliseCode(room, ROOM_CODE_LENGTH);
    std::string joinCode = normaliseCode(join, COMPACT_JOIN_CODE_LENGTH);
    if (roomCode.empty() || joinCode.empty())
        return false;
    target.roomCode = std::move(roomCode);
    target.joinCode = std::move(joinCode);
    target.serverKind = server.kind;
    // The address and host name that do not belong to this kind are emptied, so a reused target
    // keeps nothing from an earlier parse.
    target.serverAddress = server.kind == NetEndpointAddress ? server.address : NetAddress{};
    target.serverHost = server.kind == NetEndpointHostName ? server.hostName : std::string();
    target.serverPort = server.port;
    return true;
}
