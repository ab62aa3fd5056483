#pragma once
// The replay file: a header that rebuilds the game (fixed part with the patchable times, counts and
// flags; then the replay name, start date, build texts and checks, the game setup text, the local
// slot and the four values of the new-game message), then one record per command the logic
// executed: frame, type, player, the runs of argument types, the arguments. Little-endian, raw
// bytes. The file comes from disk, the lobby's feed or another machine: every read is bounded (texts
// keep 1,023 units, a record at most 255 arguments) and a short read never reads past what is there.
//
// Main or logic thread; one stream per caller.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>

class GameMessage;

static_assert(std::endian::native == std::endian::little, "the replay format is written in host order");

namespace ReplayFormat {
inline constexpr char MAGIC[6] = {'V', 'A', 'L', 'R', 'E', 'P'};
inline constexpr long START_TIME_OFFSET = 6;
inline constexpr long END_TIME_OFFSET = 14;
inline constexpr long FRAME_COUNT_OFFSET = 22;
inline constexpr long DESYNC_FLAG_OFFSET = 26;
inline constexpr long DISCONNECT_FLAGS_OFFSET = 28;
inline constexpr long FIXED_PART_SIZE = 36;
// Units of a text kept when reading; further units are consumed and dropped.
inline constexpr int MAX_TEXT_UNITS = 1023;
// The network range: only these types become records and are handed on when read.
inline constexpr int32_t FIRST_RECORDED_TYPE = 1001;
inline constexpr int32_t LAST_RECORDED_TYPE = 1998;
inline constexpr int SLOTS = 8;
} // namespace ReplayFormat

inline bool isRecordedMessageType(int32_t type)
{
    return type >= ReplayFormat::FIRST_RECORDED_TYPE && type <= ReplayFormat::LAST_RECORDED_TYPE;
}

// Local date and time of a recording's start: year, month, day of week, day, hour, minute, second,
// milliseconds.
using ReplayStartDate = std::array<uint16_t, 8>;

// A replay's header as far as the local slot.
struct ReplayInfo {
    AsciiString fileName;         // input
    bool openForPlayback = false; // input: keep the file open and log the open
    UnicodeString replayName;
    UnicodeString versionText;
    UnicodeString buildTimeText;
    ReplayStartDate startDate{};
    uint32_t versionNumber = 0;
    uint32_t programCRC = 0;
    uint32_t gameDataCRC = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    uint32_t frameCount = 0;
    bool desyncFlag = false;
    bool secondFlag = false;
    std::array<bool, ReplayFormat::SLOTS> disconnectFlags{};
    AsciiString gameSetupText;
    int32_t localSlot = -1;
};

// The four values of the new-game message that end the header.
struct ReplayGameStart {
    int32_t difficulty = 1;
    int32_t gameMode = 0;
    int32_t third = 0;
    int32_t logicRate = 0;
};

// What a recording writes before its setup text.
struct ReplayHeaderFront {
    UnicodeString replayName;
    ReplayStartDate startDate{};
    UnicodeString versionText;
    UnicodeString buildTimeText;
    uint32_t versionNumber = 0;
    uint32_t programCRC = 0;
    uint32_t gameDataCRC = 0;
};

// The fixed part (zeros after the magic), then the front of the variable part.
void writeReplayHeaderFront(std::FILE* file, const ReplayHeaderFront& front);
// The setup text with its zero byte, the local slot as decimal text, the four values.
void writeReplayHeaderRest(std::FILE* file, const AsciiString& setupText, int32_t localSlot,
                           const ReplayGameStart& start);
// Writes `bytes` at an absolute offset and returns to where the stream was.
void patchReplayFile(std::FILE* file, long offset, const void* bytes, std::size_t size);
// One command record of the message at `frame`, flushed.
void writeReplayRecord(std::FILE* file, uint32_t frame, const GameMessage& message);

// False when the magic differs or the stream ended (or failed) before the local slot was read.
bool readReplayHeader(std::FILE* file, ReplayInfo& info);
// The four values after the header; false unless all four were read.
bool readReplayGameStart(std::FILE* file, ReplayGameStart& start);

// The result of reading one record after its frame number.
struct ReplayRecordRead {
    enum Outcome {
        NONE,    // the type could not be read: no message
        WHOLE,   // every field read
        CUT,     // the record ended early: the message holds what was read
        BAD_RUNS // the runs promise more than 255 arguments: nothing more read, no message
    };
    Outcome outcome = NONE;
    int32_t type = 0;
    // A message of the network range, owned by the caller; null for other types, NONE and BAD_RUNS.
    GameMessage* message = nullptr;
};
ReplayRecordRead readReplayRecord(std::FILE* file);
// One argument of the type code appended to the message from its bytes (the type's width); a code
// outside 0..10 appends nothing.
void pushMessageArgument(GameMessage& message, int32_t typeCode, const void* bytes);
// One argument of the type code appended to the message; a code outside 0..10 reads nothing and
// succeeds. False on a short read.
bool readReplayArgument(std::FILE* file, int32_t typeCode, GameMessage& message);

// The "MD=" value of a setup text: the first ';'-separated entry starting with it; empty when none.
AsciiString replayModListOf(const AsciiString& setupText);
