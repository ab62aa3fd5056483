/*
 * Reads the stored record that lets a player return to a running match, and supplies the key=value
 * and hex parsing it rests on. A file becomes a list of pairs, rejoinRecordTime and
 * isRejoinOfferTime judge its age, and rejoinTargetFromRecord turns the pairs into a target.
 * Session, token and host key are stored protected for the user; their opened texts are wiped
 * after use. The target itself still holds the token and host key code, so its owner must look
 * after them.
 */
#include "GameEngine/Network/Lobby/RejoinRecord.h"

#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/UserSecrets.h"

#include <charconv>
#include <optional>

namespace {

bool isEndpointKind(uint8_t kind)
{
    return kind == WireAddressKindIPv4 || kind == WireAddressKindIPv6;
}

bool sameEndpointHost(const WireAddress& a, const WireAddress& b)
{
    if (a.kind != b.kind || !isEndpointKind(a.kind))
        return false;
    // Only the kind and the bytes that kind uses are compared, so two entries that differ in port
    // alone count as the same host.
    const std::size_t bytes = a.kind == WireAddressKindIPv4 ? 4 : 16;
    return std::equal(a.address, a.address + bytes, b.address);
}

// A protected value opened; none when it is missing or does not open.
std::optional<std::string> openedRecordValue(const KeyValueList& pairs, std::string_view key,
                                             std::string_view userFolder)
{
    const std::string* stored = findKeyValue(pairs, key);
    if (stored == nullptr)
        return std::nullopt;
    return Os::unprotectForUser(userFolder, *stored);
}

bool parseRecordDecimal(const std::string& text, int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be one number: "7x", " 7", "+7", an empty text and a value beyond 64
    // bits all fail, while a leading minus is accepted.
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

std::string hexLower(const uint8_t* bytes, std::size_t count)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 0x0F];
    }
    return text;
}

bool parseHexBytes(std::string_view text, uint8_t* out, std::size_t count)
{
    if (text.size() != count * 2)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const char* pair = text.data() + 2 * i;
        const auto result = std::from_chars(pair, pair + 2, out[i], 16);
        // "4g" parses without an error but stops after one digit, so the end pointer has to be
        // checked too. On failure the bytes before the bad pair are already written to `out`.
        if (result.ec != std::errc() || result.ptr != pair + 2)
            return false;
    }
    return true;
}

KeyValueList parseKeyValueText(std::string_view text)
{
    KeyValueList pairs;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        // An over-long line goes whole: none of its pieces may read as a line of its own.
        if (line.empty() || line.size() > MaxKeyValueLineChars)
            continue;
        // The first '=' splits the line, so a value may contain more of them: "A=b=c" gives "A"
        // and "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        pairs.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return pairs;
}

bool readKeyValueFile(std::string_view path, KeyValueList& pairs)
{
    pairs.clear();
    std::string text;
    if (Os::readRegularFile(path, MaxKeyValueFileBytes, text) != Os::RegularFileRead::Read)
        return false;
    pairs = parseKeyValueText(text);
    return true;
}

const std::string* findKeyValue(const KeyValueList& pairs, std::string_view key)
{
    // The first of several equal keys wins. The pointer refers into `pairs` and is good only while
    // that list is unchanged.
    for (const auto& [name, value] : pairs)
        if (name == key)
            return &value;
    return nullptr;
}

WireAddress pickEndpoint(const WireAddressList& table, const WireAddress& wanted)
{
    // A matching host is preferred; otherwise the first IPv4 or IPv6 entry is taken, and a table
    // without one gives a default WireAddress.
    for (const WireAddress& entry : table)
        if (sameEndpointHost(entry, wanted))
            return entry;
    for (const WireAddress& entry : table)
        if (isEndpointKind(entry.kind))
            return entry;
    return WireAddress{};
}

bool rejoinTargetFromRecord(const KeyValueList& pairs, std::string_view userFolder, RejoinTarget& target)
{
    // Values from an earlier call are cleared first. A false return can still leave the seat,
    // invite or session filled in, so the target is meaningful only on true.
    target = RejoinTarget{};
    const std::string* slot = findKeyValue(pairs, "Slot");
    int64_t seat = 0;
    if (slot == nullptr || !parseRecordDecimal(*slot, seat) || seat < 1 || seat > 7)
        return false;
    target.seat = int(seat);
    if (const std::string* invite = findKeyValue(pairs, "Invite"))
        target.invite = *invite;

    std::optional<std::string> session = openedRecordValue(pairs, "Session", userFolder);
    uint8_t sessionBytes[8] = {};
    const bool sessionRead = session && parseHexBytes(*session, sessionBytes, sizeof sessionBytes);
    // The wipe comes before the result is tested, so the opened text is cleared on the failing
    // path too.
    if (session)
        crypto_wipe(session->data(), session->size());
    if (!sessionRead)
        return false;
    // The first stored byte is the lowest: "0100000000000000" gives session 1.
    for (int i = 7; i >= 0; --i)
        target.sessionId = target.sessionId << 8 | sessionBytes[i];
    if (target.sessionId == 0)
        return false;

    std::optional<std::string> token = openedRecordValue(pairs, "Token", userFolder);
    const bool tokenRead = token && parseHexBytes(*token, target.token.data(), target.token.size());
    if (token)
        crypto_wipe(token->data(), token->size());
    if (!tokenRead) {
        // A parse that stopped midway may have left part of the token in the target.
        crypto_wipe(target.token.data(), target.token.size());
        return false;
    }

    // The host address is needed only without an invite, and it must be a literal address, since
    // any other endpoint kind is refused.
    if (target.invite.empty()) {
        const std::string* host = findKeyValue(pairs, "Host");
        const NetEndpoint endpoint = host != nullptr ? parseNetEndpoint(*host) : NetEndpoint{};
        if (endpoint.kind != NetEndpointAddress) {
            crypto_wipe(target.token.data(), target.token.size());
            return false;
        }
        target.host = endpoint.address;
        target.host.port = endpoint.port;
    }
    // The key is optional: when it is missing or does not open, hostKeyCode stays as reset and the
    // record still counts.
    if (std::optional<std::string> key = openedRecordValue(pairs, "Key", userFolder)) {
        target.hostKeyCode = *key;
        crypto_wipe(key->data(), key->size());
    }
    return true;
}

int64_t rejoinRecordTime(const KeyValueList& pairs)
{
    const std::string* text = findKeyValue(pairs, "Time");
    int64_t value = 0;
    // A missing or malformed time becomes 0, which isRejoinOfferTime refuses.
    return text != nullptr && parseRecordDecimal(*text, value) ? value : 0;
}

bool isRejoinOfferTime(int64_t written, int64_t now)
{
    // A time in the future is refused. With 0 < written <= now established first, the subtraction
    // cannot overflow.
    return written > 0 && written <= now && now - written <= RejoinOfferSeconds;
}
