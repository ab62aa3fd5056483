// Replay files come from disk, the lobby's feed and other machines: the header reader and the record
// loop over any bytes. Texts keep at most 1,023 units, no message holds more than 255 arguments,
// only the network range is handed on, and a handed-on message written again reads back alike.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using Fuzz::check;

struct ReplayFuzzFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReplayFuzzFile = std::unique_ptr<std::FILE, ReplayFuzzFileCloser>;

// The message written as a record and read back: same type, player and arguments.
void checkRecordRoundTrip(const GameMessage& message)
{
    const ReplayFuzzFile file(std::tmpfile());
    writeReplayRecord(file.get(), 7, message);
    std::rewind(file.get());
    uint32_t frame = 0;
    check(std::fread(&frame, sizeof(frame), 1, file.get()) == 1 && frame == 7);
    const ReplayRecordRead again = readReplayRecord(file.get());
    const std::unique_ptr<GameMessage> copy(again.message);
    check(again.outcome == ReplayRecordRead::WHOLE && copy != nullptr);
    check(copy->getType() == message.getType() && copy->getPlayerIndex() == message.getPlayerIndex());
    check(copy->getArgumentCount() == message.getArgumentCount());
    for (int i = 0; i < message.getArgumentCount(); ++i)
        check(copy->argumentTypeAt(i) == message.argumentTypeAt(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return -1;
    const ReplayFuzzFile file(size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile());
    check(file != nullptr);

    ReplayInfo info;
    if (!readReplayHeader(file.get(), info))
        return 0;
    check(info.replayName.getLength() <= ReplayFormat::MAX_TEXT_UNITS);
    check(info.versionText.getLength() <= ReplayFormat::MAX_TEXT_UNITS);
    check(info.buildTimeText.getLength() <= ReplayFormat::MAX_TEXT_UNITS);
    check(info.gameSetupText.getLength() <= ReplayFormat::MAX_TEXT_UNITS);
    (void)replayModListOf(info.gameSetupText);
    ReplayGameStart start;
    if (!readReplayGameStart(file.get(), start))
        return 0;

    uint32_t frame = 0;
    while (std::fread(&frame, sizeof(frame), 1, file.get()) == 1) {
        const ReplayRecordRead read = readReplayRecord(file.get());
        const std::unique_ptr<GameMessage> message(read.message);
        if (read.outcome == ReplayRecordRead::NONE || read.outcome == ReplayRecordRead::BAD_RUNS) {
            check(message == nullptr);
            break;
        }
        if (message == nullptr) {
            check(!isRecordedMessageType(read.type));
            continue;
        }
        check(isRecordedMessageType(message->getType()));
        check(message->getArgumentCount() <= GameMessage::MAX_ARGUMENTS);
        checkRecordRoundTrip(*message);
        if (read.outcome == ReplayRecordRead::CUT)
            break;
    }
    return 0;
}
