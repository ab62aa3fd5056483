#pragma once
// The return record: a small key=value text file in the user data folder with which a member that
// dropped out of a running network game finds its seat again, and its reading. "Session", "Token"
// and "Key" give whoever holds them the seat, so they are stored protected for the user (see
// Os::protectForUser); the other lines are plain.

#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/NetAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr const char* RejoinRecordName = "Rejoin.ini";
// The longest line read; a longer one is skipped whole.
inline constexpr std::size_t MaxKeyValueLineChars = 511;
// A larger file is not read at all.
inline constexpr std::size_t MaxKeyValueFileBytes = 65'536;
// How long after writing a record the lobby offers the return.
inline constexpr int64_t RejoinOfferSeconds = 1'800;

// Two digits of "0123456789abcdef" per byte, high nibble first.
std::string hexLower(const uint8_t* bytes, std::size_t count);
// Exactly 2 * out.size() hexadecimal digits (either case) read pairwise; false otherwise.
bool parseHexBytes(std::string_view text, uint8_t* out, std::size_t count);

using KeyValueList = std::vector<std::pair<std::string, std::string>>;

// The file's pairs in file order. Each line loses its trailing CR and LF; a line that is then empty,
// has no '=' or is longer than MaxKeyValueLineChars is skipped. The key is everything before the
// first '=', the value everything after it, untrimmed. False when the file cannot be read.
bool readKeyValueFile(std::string_view path, KeyValueList& pairs);
// The pairs of `text` as readKeyValueFile takes them from a file.
KeyValueList parseKeyValueText(std::string_view text);
// The value of the first pair whose key equals `key` exactly; null when none does.
const std::string* findKeyValue(const KeyValueList& pairs, std::string_view key);

// The entry of `table` equal to `wanted` in kind (4 or 6) and address bytes; else the first entry
// of kind 4 or 6; else an empty endpoint.
WireAddress pickEndpoint(const WireAddressList& table, const WireAddress& wanted);

// What "/return" takes from a record once its checks passed.
struct RejoinTarget {
    uint64_t sessionId = 0; // never 0
    int seat = 0;           // 1..7
    std::array<uint8_t, 16> token{};
    NetAddress host; // family none when the record names an invite
    std::string invite;
    std::string hostKeyCode; // the host's compact join code
};

// The record's checks: "Session" 16 hex digits (8 bytes, least significant first) and not 0,
// "Token" 32 hex digits, "Slot" 1..7, "Host" an address (its port optional) unless "Invite" is not empty.
// The protected values are opened with the key of `userFolder` first; one that does not open counts
// as missing. False when any check fails.
bool rejoinTargetFromRecord(const KeyValueList& pairs, std::string_view userFolder, RejoinTarget& target);

// The record's "Time" when it is a plain decimal 64-bit integer; 0 otherwise.
int64_t rejoinRecordTime(const KeyValueList& pairs);
// Whether a record written at `written` (seconds since 1970) is offered at `now`.
bool isRejoinOfferTime(int64_t written, int64_t now);
