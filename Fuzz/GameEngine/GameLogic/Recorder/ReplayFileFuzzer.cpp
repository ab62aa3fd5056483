// Replay files come from disk, the lobby's feed and other machines: the header reader and the record
// loop over any bytes. Texts keep at most 1,023 units, no message holds more than 255 arguments,
// only the network range is handed on, and a handed-on message written again reads back alike.
//
// Then the recorder plays the bytes as a runner would, for at most 300 steps of a fake frame clock:
// each step the clock moves to the frame of the next record (the frames between have nothing to
// hand on) and the recorder updates. Every step must end the playback or hand on the records of its
// frame, and the next record must lie no more than an hour of logic frames (108,000) ahead: a
// playback that would step an empty game for longer to reach it fails the target.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/Support/LogicTestHarness.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using Fuzz::check;

struct ReplayFuzzFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReplayFuzzFile = std::unique_ptr<std::FILE, ReplayFuzzFileCloser>;

class PlaybackMessageStream : public MessageStream {
public:
    using MessageStream::destroyAllMessages;
};

// A logic whose frame the fuzzer sets, a command list, a message stream and a runner's global data
// around one recorder; the input is played from a file of the process's own.
struct PlaybackBench {
    static constexpr int MAX_STEPS = 300;
    static constexpr uint32_t MAX_RECORD_GAP = 108'000;

    PlaybackBench()
        : folder(std::filesystem::temp_directory_path() / ("orvane-replay-fuzz-" + std::to_string(getpid()))),
          global(environment(folder))
    {
        std::filesystem::create_directories(folder);
        path = (folder / "input.rep").string();
        global.runnerMode = true;
        TheGameLogic = &harness.logic;
        TheWritableGlobalData = &global;
        TheCommandList = &commands;
        TheMessageStream = &messages;
        TheRecorder = &recorder;
    }
    ~PlaybackBench()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static GlobalDataEnvironment environment(const std::filesystem::path& folder)
    {
        GlobalDataEnvironment values;
        values.commandLine = {"Orvane"};
        values.documentsFolder = folder.string();
        return values;
    }

    void play(const uint8_t* data, std::size_t size)
    {
        {
            const ReplayFuzzFile file(std::fopen(path.c_str(), "wb"));
            check(file != nullptr);
            if (size > 0)
                check(std::fwrite(data, 1, size, file.get()) == size);
        }
        harness.logic.setGameMode(GAME_NONE);
        harness.logic.setFrame(0);
        const bool started = recorder.startPlayback(path);
        messages.destroyAllMessages();
        if (started) {
            harness.logic.setGameMode(GAME_REPLAY);
            uint32_t frame = 0;
            for (int step = 0; step < MAX_STEPS && !recorder.isPlaybackEnded(); ++step) {
                // A running playback knows the frame of its next record, and it lies within reach.
                const int32_t next = recorder.getNextFrame();
                check(next >= 0);
                if (uint32_t(next) > frame) {
                    check(uint32_t(next) - frame <= MAX_RECORD_GAP);
                    frame = uint32_t(next);
                }
                harness.logic.setFrame(frame);
                recorder.update();
                commands.destroyAllMessages();
                // The step handed on the records of its frame (a record behind it ends the playback).
                check(recorder.isPlaybackEnded() || recorder.getNextFrame() != int32_t(frame));
                ++frame;
            }
        }
        recorder.reset();
        messages.destroyAllMessages();
        commands.destroyAllMessages();
        harness.logic.setGameMode(GAME_NONE);
    }

    std::filesystem::path folder;
    std::string path;
    Tests::LogicTestHarness harness;
    GlobalData global;
    CommandList commands;
    PlaybackMessageStream messages;
    ReplayRecorder recorder;
};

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

    Fuzz::useScratchEngineLog();
    static PlaybackBench bench;
    bench.play(data, size);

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
