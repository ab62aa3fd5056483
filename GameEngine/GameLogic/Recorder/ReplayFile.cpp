/*
 * Turns replay headers and command records into raw bytes on a stdio stream and back. Writer and
 * reader list the same fields in the same order with nothing to mark them, so a field added,
 * resized or moved on one side must change on the other too. The stream position is the only state
 * the calls share: the front of the header comes before its rest, then the records; on reading,
 * readReplayHeader, readReplayGameStart, then record by record. writeReplayRecord writes the frame
 * number itself, while readReplayRecord expects its caller to have read it.
 */
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Network/GameMessageParser.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The static type of the argument decides the width in the file: char16_t(0) writes two bytes,
// char(0) one. Only for plain values without pointers or padding, as the object's bytes go out
// unchanged.
template <typename T>
void putReplayValue(std::FILE* file, const T& value)
{
    std::fwrite(&value, sizeof(T), 1, file);
}

// After false the value may be partly overwritten, so callers must not rely on it.
template <typename T>
bool getReplayValue(std::FILE* file, T& value)
{
    return std::fread(&value, sizeof(T), 1, file) == 1;
}

void putReplayWideText(std::FILE* file, const UnicodeString& text)
{
    // The zero unit ends the text for the reader, so "AB" takes six bytes and a text with a zero
    // inside would be read back only up to it.
    std::fwrite(text.str(), sizeof(char16_t), static_cast<std::size_t>(text.getLength()), file);
    putReplayValue(file, char16_t(0));
}

void putReplayByteText(std::FILE* file, const AsciiString& text)
{
    std::fwrite(text.str(), 1, static_cast<std::size_t>(text.getLength()), file);
    putReplayValue(file, char(0));
}

// Units up to a zero unit or the end of the file; the first 1,023 are kept.
template <typename Unit>
std::vector<Unit> getReplayText(std::FILE* file)
{
    std::vector<Unit> kept;
    Unit unit{};
    // The limit stops the storing, not the reading: of a text of 2,000 units 1,023 are kept, yet
    // the stream still ends up behind the zero unit, where the next field starts.
    while (getReplayValue(file, unit) && unit != Unit(0))
        if (kept.size() < static_cast<std::size_t>(ReplayFormat::MAX_TEXT_UNITS))
            kept.push_back(unit);
    return kept;
}

UnicodeString getReplayWideText(std::FILE* file)
{
    const std::vector<char16_t> units = getReplayText<char16_t>(file);
    // The vector holds no zero unit, so the length has to be passed along.
    return UnicodeString(units.data(), static_cast<int>(units.size()));
}

AsciiString getReplayByteText(std::FILE* file)
{
    const std::vector<char> units = getReplayText<char>(file);
    return AsciiString(units.data(), static_cast<int>(units.size()));
}

// Optional leading spaces and sign, then digits; no digits give 0. Saturates instead of
// overflowing, so any slot out of -1..7 stays out of range.
int32_t replaySlotNumber(const AsciiString& text)
{
    const char* at = text.str();
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\f' || *at == '\v')
        ++at;
    bool negative = false;
    if (*at == '+' || *at == '-')
        negative = *at++ == '-';
    int64_t value = 0;
    // Once the value reaches the limit further digits are skipped, so the int64_t cannot overflow:
    // "99999999999" stops growing at 9999999999 and is then cut to 2147483647. A character that is
    // no digit ends the number: "3x" gives 3.
    for (; *at >= '0' && *at <= '9'; ++at)
        if (value < INT32_MAX)
            value = value * 10 + (*at - '0');
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

void writeReplayHeaderFront(std::FILE* file, const ReplayHeaderFront& front)
{
    std::fwrite(ReplayFormat::MAGIC, 1, sizeof(ReplayFormat::MAGIC), file);
    // These 30 bytes hold the place of the times, the frame count and the flags, which
    // patchReplayFile fills in later. What is never patched reads back as 0 or false.
    const unsigned char zeros[ReplayFormat::FIXED_PART_SIZE - sizeof(ReplayFormat::MAGIC)] = {};
    std::fwrite(zeros, 1, sizeof(zeros), file);
    putReplayWideText(file, front.replayName);
    for (uint16_t field : front.startDate)
        putReplayValue(file, field);
    putReplayWideText(file, front.versionText);
    putReplayWideText(file, front.buildTimeText);
    putReplayValue(file, front.versionNumber);
    putReplayValue(file, front.programCRC);
    putReplayValue(file, front.gameDataCRC);
}

void writeReplayHeaderRest(std::FILE* file, const AsciiString& setupText, int32_t localSlot,
                           const ReplayGameStart& start)
{
    putReplayByteText(file, setupText);
    // As text the slot has no fixed width: slot 3 takes two bytes with its zero, slot -1 three.
    putReplayByteText(file, AsciiString(std::to_string(localSlot).c_str()));
    putReplayValue(file, start.difficulty);
    putReplayValue(file, start.gameMode);
    putReplayValue(file, start.third);
    putReplayValue(file, start.logicRate);
}

void patchReplayFile(std::FILE* file, long offset, const void* bytes, std::size_t size)
{
    if (file == nullptr)
        return;
    // Returning to the old position lets the next header part or record continue at the end of the
    // file. The stream must not be in append mode, where writes go to the end whatever the offset.
    const long position = std::ftell(file);
    std::fseek(file, offset, SEEK_SET);
    std::fwrite(bytes, 1, size, file);
    std::fseek(file, position, SEEK_SET);
}

void writeReplayRecord(std::FILE* file, uint32_t frame, const GameMessage& message)
{
    putReplayValue(file, frame);
    putReplayValue(file, static_cast<uint32_t>(message.getType()));
    putReplayValue(file, message.getPlayerIndex());
    {
        // Type and count of each run come before the argument bytes, because the reader can only
        // tell from them how wide each argument is. All three values are single bytes, so none may
        // exceed 255.
        const GameMessageParser parser(message);
        putReplayValue(file, static_cast<uint8_t>(parser.getRunCount()));
        for (const GameMessageParserArgumentType* run = parser.getFirstRun(); run != nullptr; run = run->next) {
            putReplayValue(file, static_cast<uint8_t>(run->argumentType));
            putReplayValue(file, static_cast<uint8_t>(run->argumentCount));
        }
    }
    for (int i = 0; i < message.getArgumentCount(); ++i) {
        const GameMessageArgumentValue value = message.argumentAt(i);
        // Only as many bytes as the type is wide are written; readReplayArgument takes the same
        // number, found with the same width function.
        std::fwrite(&value, 1, static_cast<std::size_t>(gameMessageArgumentWidth(message.argumentTypeAt(i))), file);
    }
    // Hands the record to the system at once, so a reader that follows the growing file can see it
    // and a crash of the program does not lose it.
    std::fflush(file);
}

bool readReplayHeader(std::FILE* file, ReplayInfo& info)
{
    char magic[sizeof(ReplayFormat::MAGIC)] = {};
    if (std::fread(magic, 1, sizeof(magic), file) != sizeof(magic) ||
        std::memcmp(magic, ReplayFormat::MAGIC, sizeof(magic)) != 0)
        return false;
    // The reads from here on are not checked one by one: a stream that ends early keeps its
    // end-of-file mark, and the return at the bottom turns that into false.
    getReplayValue(file, info.startTime);
    getReplayValue(file, info.endTime);
    getReplayValue(file, info.frameCount);
    uint8_t flag = 0;
    info.desyncFlag = getReplayValue(file, flag) && flag != 0;
    flag = 0;
    info.secondFlag = getReplayValue(file, flag) && flag != 0;
    for (bool& disconnected : info.disconnectFlags) {
        flag = 0;
        disconnected = getReplayValue(file, flag) && flag != 0;
    }
    info.replayName = getReplayWideText(file);
    for (uint16_t& field : info.startDate)
        getReplayValue(file, field);
    info.versionText = getReplayWideText(file);
    info.buildTimeText = getReplayWideText(file);
    getReplayValue(file, info.versionNumber);
    getReplayValue(file, info.programCRC);
    getReplayValue(file, info.gameDataCRC);
    info.gameSetupText = getReplayByteText(file);
    info.localSlot = replaySlotNumber(getReplayByteText(file));
    // The end-of-file mark appears only when a read goes past the end, so a file that stops right
    // after the slot's zero byte still passes here; readReplayGameStart then fails on it.
    return std::feof(file) == 0 && std::ferror(file) == 0;
}

bool readReplayGameStart(std::FILE* file, ReplayGameStart& start)
{
    return getReplayValue(file, start.difficulty) && getReplayValue(file, start.gameMode) &&
           getReplayValue(file, start.third) && getReplayValue(file, start.logicRate);
}

void pushMessageArgument(GameMessage& message, int32_t typeCode, const void* bytes)
{
    const int width = gameMessageArgumentWidth(typeCode);
    if (width == 0)
        return;
    const GameMessageArgumentValue value = GameMessageArgumentValue::of(bytes, static_cast<unsigned>(width));
    switch (typeCode) {
    case ARG_INTEGER: message.pushInteger(value.integer()); break;
    case ARG_REAL: message.pushReal(value.real()); break;
    case ARG_BOOLEAN: message.pushBoolean(value.boolean()); break;
    case ARG_OBJECT_ID: message.pushObjectId(value.objectID()); break;
    case ARG_DRAWABLE_ID: message.pushDrawableId(value.drawableID()); break;
    case ARG_TEAM_ID: message.pushTeamId(value.teamID()); break;
    case ARG_LOCATION: message.pushLocation(value.location()); break;
    case ARG_PIXEL: message.pushPixel(value.pixel()); break;
    case ARG_PIXEL_REGION: message.pushPixelRegion(value.pixelRegion()); break;
    case ARG_TIMESTAMP: message.pushTimestamp(value.timestamp()); break;
    case ARG_WIDE_CHAR: message.pushWideChar(value.wideChar()); break;
    default: break;
    }
}

bool readReplayArgument(std::FILE* file, int32_t typeCode, GameMessage& message)
{
    const int width = gameMessageArgumentWidth(typeCode);
    if (width == 0)
        return true;
    // Every width gameMessageArgumentWidth can return must fit in here; a wider argument type
    // needs a larger buffer.
    unsigned char bytes[16] = {};
    if (std::fread(bytes, 1, static_cast<std::size_t>(width), file) != static_cast<std::size_t>(width))
        return false;
    pushMessageArgument(message, typeCode, bytes);
    return true;
}

ReplayRecordRead readReplayRecord(std::FILE* file)
{
    ReplayRecordRead read;
    uint32_t type = 0;
    if (!getReplayValue(file, type))
        return read;
    read.type = static_cast<int32_t>(type);
    int32_t player = -1;
    const bool playerRead = getReplayValue(file, player);
    // Records outside the network range are read whole like any other, then dropped.
    std::unique_ptr<GameMessage> message(new GameMessage(read.type, playerRead ? player : -1));
    // Every exit after the type goes through here. The message leaves the unique_ptr only when it
    // is handed to the caller; otherwise it is deleted on return.
    const auto finish = [&](ReplayRecordRead::Outcome outcome) {
        read.outcome = outcome;
        if (outcome != ReplayRecordRead::BAD_RUNS && isRecordedMessageType(read.type))
            read.message = message.release();
        return read;
    };
    if (!playerRead)
        return finish(ReplayRecordRead::CUT);

    uint8_t runCount = 0;
    if (!getReplayValue(file, runCount))
        return finish(ReplayRecordRead::CUT);
    // A run count of one byte is at most 255, so the index stays inside the array, and the total
    // is at most 255 * 255 = 65,025.
    std::array<std::pair<uint8_t, uint8_t>, 256> runs{};
    int total = 0;
    for (int i = 0; i < runCount; ++i) {
        if (!getReplayValue(file, runs[static_cast<std::size_t>(i)].first) ||
            !getReplayValue(file, runs[static_cast<std::size_t>(i)].second))
            return finish(ReplayRecordRead::CUT);
        total += runs[static_cast<std::size_t>(i)].second;
    }
    // Checked before the first argument is read, so the message is never filled past its limit:
    // two runs of 200 promise 400 arguments and are refused.
    if (total > GameMessage::MAX_ARGUMENTS)
        return finish(ReplayRecordRead::BAD_RUNS);
    for (int i = 0; i < runCount; ++i)
        for (int n = 0; n < runs[static_cast<std::size_t>(i)].second; ++n)
            if (!readReplayArgument(file, runs[static_cast<std::size_t>(i)].first, *message))
                return finish(ReplayRecordRead::CUT);
    return finish(ReplayRecordRead::WHOLE);
}

AsciiString replayModListOf(const AsciiString& setupText)
{
    const std::string_view text(setupText.str(), static_cast<std::size_t>(setupText.getLength()));
    std::size_t start = 0;
    // In "M=a;MD=x" the entry "M=a" ends at 3, so the next starts at 4 and gives "x". When no ';'
    // is left, start becomes size + 1 and the loop ends. Entries shorter than three characters
    // just fail the comparison.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view entry = text.substr(start, end - start);
        if (entry.substr(0, 3) == "MD=")
            return AsciiString(entry.data() + 3, static_cast<int>(entry.size() - 3));
        start = end + 1;
    }
    return AsciiString();
}
