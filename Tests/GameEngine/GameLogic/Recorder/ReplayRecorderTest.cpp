// The replay recorder: the file's header and records, recording a game from the command list,
// playback with its refusals and bad records, the CRC comparison of a playback, and the names and
// queries around the running replay.

#include "Tests/GameEngine/GameLogic/Recorder/RecorderFixture.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/System/FatalError.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using namespace Tests;

// A file of records written straight through the format's writer.
std::string recordBytes(const std::vector<std::pair<uint32_t, GameMessage*>>& records)
{
    std::FILE* file = std::tmpfile();
    for (const auto& [frame, message] : records) {
        writeReplayRecord(file, frame, *message);
        delete message;
    }
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return bytes;
}

std::FILE* streamOf(const std::string& bytes)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// --- Header ---

class ReplayHeaderTest : public RecorderFixture {};

TEST_F(ReplayHeaderTest, RecordingWritesTheFixedPartAndPatchesItsFields)
{
    recorder.markDisconnect(3); // nothing open: nothing patched
    services.skirmish = &skirmish;
    runFrame(0, {newGame(GAME_SKIRMISH)});
    logic().setGameMode(GAME_SKIRMISH);
    const std::string unfinished = fileBytes(replayPath());
    recorder.markDesync();
    recorder.markDisconnect(7);
    recorder.markDisconnect(8);
    recorder.markDisconnect(-1);
    runFrame(250, {new GameMessage(MSG_CLEAR_GAME_DATA)});

    const std::string bytes = fileBytes(replayPath());
    ASSERT_GT(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 6), "VALREP");
    EXPECT_EQ(valueAt<int64_t>(bytes, 6), CLOCK);
    EXPECT_EQ(valueAt<int64_t>(bytes, 14), CLOCK);
    EXPECT_EQ(valueAt<uint32_t>(unfinished, 22), 0u);
    EXPECT_EQ(valueAt<uint32_t>(bytes, 22), 250u);
    EXPECT_EQ(bytes[26], 1);
    EXPECT_EQ(bytes.substr(27, 8), std::string(8, '\0')); // second flag and slots 0..6
    EXPECT_EQ(bytes[35], 1);                              // slot 7; slot 8 nothing
    EXPECT_EQ(bytes.size(), unfinished.size() + 13u);     // one record: the clear message

    std::FILE* file = streamOf(bytes);
    ReplayInfo info;
    ASSERT_TRUE(readReplayHeader(file, info));
    ReplayGameStart start;
    ASSERT_TRUE(readReplayGameStart(file, start));
    std::fclose(file);
    EXPECT_EQ(info.localSlot, 0);
    EXPECT_EQ(info.frameCount, 250u);
    EXPECT_TRUE(info.desyncFlag);
    EXPECT_TRUE(info.disconnectFlags[7]);
    EXPECT_FALSE(info.disconnectFlags[6]);
    EXPECT_STREQ(info.gameSetupText.str(), formatGameInfoText(&skirmish).str());
    EXPECT_NE(std::string(info.gameSetupText.str()).find("SD=77;"), std::string::npos);
    EXPECT_EQ(start.gameMode, GAME_SKIRMISH);
    EXPECT_EQ(start.difficulty, 2);
    EXPECT_EQ(start.logicRate, 30);
    EXPECT_EQ(skirmish.getCRCInterval(), 100); // min(replay interval, 100)
}

TEST_F(ReplayHeaderTest, LongTextsAreCutWhileLaterFieldsStayIntact)
{
    std::u16string longName(2000, u'n');
    ReplayHeaderFront front;
    front.replayName = UnicodeString(longName.c_str());
    front.versionText = u"1.0";
    front.programCRC = 0xCAFEF00D;
    std::FILE* file = std::tmpfile();
    writeReplayHeaderFront(file, front);
    writeReplayHeaderRest(file, AsciiString(std::string(1500, 's').c_str()), 3, {4, 2, 0, 30});
    std::rewind(file);
    ReplayInfo info;
    ASSERT_TRUE(readReplayHeader(file, info));
    ReplayGameStart start;
    EXPECT_TRUE(readReplayGameStart(file, start));
    std::fclose(file);
    EXPECT_EQ(info.replayName.getLength(), 1023);
    EXPECT_TRUE(info.versionText == u"1.0");
    EXPECT_EQ(info.programCRC, 0xCAFEF00Du);
    EXPECT_EQ(info.gameSetupText.getLength(), 1023);
    EXPECT_EQ(info.localSlot, 3);
    EXPECT_EQ(start.difficulty, 4);
    EXPECT_EQ(start.logicRate, 30);
}

// Each file is refused by its own fault: the magic, the end of the file inside the header, the
// setup text, the local slot.
TEST_F(ReplayHeaderTest, RefusesBrokenHeadersByReason)
{
    recordSkirmish({}, 10);
    const std::string good = fileBytes(replayPath());
    std::FILE* file = streamOf(good);
    ReplayInfo parsed;
    ASSERT_TRUE(readReplayHeader(file, parsed));
    std::fclose(file);
    const std::string setup = parsed.gameSetupText.str();
    const std::size_t slotAt = good.find(setup) + setup.size() + 1;
    ASSERT_EQ(good.substr(slotAt, 2), std::string("0\0", 2));

    struct Case {
        const char* name;
        std::string bytes;
        bool headerReads;
    };
    std::string otherMagic = good;
    otherMagic[0] = 'X';
    std::string slot8 = good;
    slot8[slotAt] = '8';
    std::string badSetup = good;
    badSetup.replace(good.find(setup), 2, "??");
    const Case cases[] = {
        {"magic", otherMagic, false},
        {"36 bytes", good.substr(0, 36), false},
        {"cut before the slot", good.substr(0, slotAt), false},
        {"setup text", badSetup, true},
        {"slot 8", slot8, true},
    };
    for (const Case& test : cases) {
        writeBytes(replayPath(), test.bytes);
        std::FILE* stream = streamOf(test.bytes);
        ReplayInfo info;
        EXPECT_EQ(readReplayHeader(stream, info), test.headerReads) << test.name;
        std::fclose(stream);
        ReplayInfo query;
        query.fileName = "00000000.rep";
        EXPECT_FALSE(recorder.readReplayInfo(query)) << test.name;
        EXPECT_FALSE(recorder.startPlayback("00000000.rep")) << test.name;
        EXPECT_EQ(recorder.getMode(), ReplayRecorder::IDLE) << test.name;
    }
    writeBytes(replayPath(), slot8);
    ReplayInfo query;
    query.fileName = "00000000.rep";
    slot8[slotAt] = '7';
    writeBytes(replayPath(), slot8);
    EXPECT_TRUE(recorder.readReplayInfo(query));
}

TEST_F(ReplayHeaderTest, AnUnfinishedRecordingPlaysBack)
{
    recordSkirmish({{5, {move(0, 10.0f)}}}, 0);
    recorder.reset(); // the program ended while recording
    const std::string bytes = fileBytes(replayPath());
    EXPECT_EQ(valueAt<int64_t>(bytes, 14), 0);
    EXPECT_EQ(valueAt<uint32_t>(bytes, 22), 0u);

    ASSERT_TRUE(recorder.startPlayback("00000000.rep"));
    EXPECT_EQ(recorder.getMode(), RecorderClass::PLAYBACK);
    EXPECT_EQ(recorder.getNextFrame(), 5);
    EXPECT_EQ(recorder.getPlaybackGameMode(), GAME_SKIRMISH);
    EXPECT_TRUE(recorder.isMultiplayer());
    ASSERT_NE(messages.getFirstMessage(), nullptr);
    const GameMessage& start = *messages.getFirstMessage();
    EXPECT_EQ(start.getType(), MSG_NEW_GAME);
    EXPECT_EQ(start.integerAt(0), GAME_REPLAY);
    EXPECT_EQ(start.integerAt(1), 2);
    EXPECT_EQ(start.integerAt(3), 30);
    EXPECT_EQ(recorder.getReplayGameInfo()->getSeed(), 77);
    EXPECT_STREQ(global.pendingMapName.str(), recorder.getReplayGameInfo()->getMap().str());
}

// --- Records ---

class ReplayRecordTest : public RecorderFixture {};

TEST_F(ReplayRecordTest, RecordsStoreRunsThenArgumentsInTheirWidths)
{
    auto* mixed = new GameMessage(MSG_DO_MOVETO, 3);
    for (int i = 0; i < 8; ++i)
        mixed->pushBoolean(i % 2 == 0);
    mixed->pushLocation({1.5f, 2.5f, 3.5f});
    const std::string bytes = recordBytes({{9, mixed}, {10, new GameMessage(MSG_DO_STOP, 2)}});
    ASSERT_EQ(bytes.size(), 13u + 4u + 8u + 12u + 13u);
    EXPECT_EQ(valueAt<uint32_t>(bytes, 0), 9u);
    EXPECT_EQ(valueAt<uint32_t>(bytes, 4), static_cast<uint32_t>(MSG_DO_MOVETO));
    EXPECT_EQ(valueAt<int32_t>(bytes, 8), 3);
    EXPECT_EQ(bytes.substr(12, 5), std::string("\x02\x02\x08\x06\x01", 5));
    EXPECT_EQ(bytes.substr(17, 8), std::string("\x01\x00\x01\x00\x01\x00\x01\x00", 8));
    EXPECT_EQ(valueAt<float>(bytes, 29), 2.5f);
    // No arguments: frame, type, player and a run count of 0.
    EXPECT_EQ(valueAt<uint32_t>(bytes, 37), 10u);
    EXPECT_EQ(valueAt<int32_t>(bytes, 45), 2);
    EXPECT_EQ(bytes[49], 0);

    std::FILE* file = streamOf(bytes);
    uint32_t frame = 0;
    ASSERT_EQ(std::fread(&frame, 4, 1, file), 1u);
    const ReplayRecordRead read = readReplayRecord(file);
    ASSERT_NE(read.message, nullptr);
    EXPECT_EQ(read.outcome, ReplayRecordRead::WHOLE);
    EXPECT_EQ(read.message->getArgumentCount(), 9);
    EXPECT_EQ(read.message->getPlayerIndex(), 3);
    EXPECT_FALSE(read.message->booleanAt(1));
    EXPECT_EQ(read.message->locationAt(8).z, 3.5f);
    delete read.message;
    std::fclose(file);
}

TEST_F(ReplayRecordTest, RecordsOutsideTheNetworkRangeAreReadWholeAndDropped)
{
    auto* newGameRecord = newGame(GAME_SKIRMISH);
    auto* high = new GameMessage(5000, 1);
    high->pushPixelRegion(IRegion2D{{1, 2}, {3, 4}});
    const std::string bytes = recordBytes({{1, newGameRecord}, {1, high}, {2, move(1, 4.0f)}});
    std::FILE* file = streamOf(bytes);
    std::vector<std::pair<int32_t, bool>> seen;
    uint32_t frame = 0;
    while (std::fread(&frame, 4, 1, file) == 1) {
        const ReplayRecordRead read = readReplayRecord(file);
        seen.emplace_back(read.type, read.message != nullptr);
        delete read.message;
    }
    std::fclose(file);
    const std::vector<std::pair<int32_t, bool>> expected{{MSG_NEW_GAME, false}, {5000, false}, {MSG_DO_MOVETO, true}};
    EXPECT_EQ(seen, expected);
}

// A cut record is handed on as far as it was read, and the next frame read ends the playback.
TEST_F(ReplayRecordTest, OfflineACutRecordIsHandedOnAndThePlaybackEnds)
{
    recordSkirmish({{4, {move(0, 1.0f)}}}, 0);
    recorder.reset();
    std::string bytes = fileBytes(replayPath());
    bytes.resize(bytes.size() - 6); // the location's last bytes
    writeBytes(replayPath(), bytes);
    ASSERT_TRUE(recorder.startPlayback("00000000.rep"));
    messages.destroyAllMessages();
    logic().setGameMode(GAME_REPLAY);
    runFrame(4, {}, true);
    EXPECT_EQ(commandTypes(), (std::vector<std::pair<int32_t, int32_t>>{{MSG_DO_MOVETO, 0}}));
    EXPECT_EQ(commands.getFirstMessage()->getArgumentCount(), 0);
    EXPECT_EQ(recorder.getNextFrame(), -1);
    ASSERT_NE(messages.getFirstMessage(), nullptr);
    EXPECT_EQ(messages.getFirstMessage()->getType(), MSG_CLEAR_GAME_DATA);
}

// Bad records end the playback like the end of the file, each with its log line: runs promising
// more than 255 arguments, and a record of a frame the logic has passed.
TEST_F(ReplayRecordTest, BadRecordsEndThePlayback)
{
    struct Case {
        const char* name;
        std::string tail;
        uint32_t frame;
        const char* logLine;
    };
    std::string runs = std::string("\x05\x00\x00\x00", 4) + std::string("\x4E\x04\x00\x00", 4) + std::string(4, '\0') +
                       std::string("\x02\x00\xC8\x00\x38", 5) + std::string(300, '\0');
    std::string behind = recordBytes({{3, move(0, 2.0f)}});
    const Case cases[] = {
        {"runs above 255", runs, 5, "frame 5: runs of more than 255 arguments: playback ends"},
        {"frame behind", behind, 4, "frame 3: behind frame 4: playback ends"},
    };
    for (const Case& test : cases) {
        recordSkirmish({}, 0);
        recorder.reset();
        writeBytes(replayPath(), fileBytes(replayPath()) + test.tail);
        ASSERT_TRUE(recorder.startPlayback("00000000.rep")) << test.name;
        messages.destroyAllMessages();
        logic().setGameMode(GAME_REPLAY);
        runFrame(test.frame, {}, true);
        EXPECT_TRUE(commands.isEmpty()) << test.name;
        EXPECT_EQ(recorder.getNextFrame(), -1) << test.name;
        ASSERT_NE(messages.getFirstMessage(), nullptr) << test.name;
        EXPECT_EQ(messages.getFirstMessage()->getType(), MSG_CLEAR_GAME_DATA) << test.name;
        EXPECT_TRUE(logHas(test.logLine)) << test.name;
        messages.destroyAllMessages();
        recorder.reset();
    }
}

// Records whose frame the playback would step an empty game for long to reach end it as bad records
// within a logic frame of the damage: one log line with the record's offset and frame, and in runner
// mode the exit code of a failed playback (3). Far but reachable records still play.
class ReplayRecordFrameTest : public RecorderFixture {
protected:
    ReplayRecordFrameTest()
    {
        global.runnerMode = true;
        setProcessExitCode(0);
    }
    ~ReplayRecordFrameTest() override { setProcessExitCode(0); }

    // A message of `count` integer arguments, all 0 but the last, which is `last`.
    static GameMessage* integers(int count, int32_t last)
    {
        auto* message = new GameMessage(MSG_DO_MOVETO + 1, 0);
        for (int i = 0; i + 1 < count; ++i)
            message->pushInteger(0);
        message->pushInteger(last);
        return message;
    }
    // Offsets of the records of the running replay, after its header.
    std::vector<long> recordOffsets()
    {
        std::FILE* file = Os::openFileByPath(replayPath(), "rb").release();
        ReplayInfo info;
        ReplayGameStart start;
        std::vector<long> offsets;
        if (readReplayHeader(file, info) && readReplayGameStart(file, start))
            for (uint32_t frame = 0; std::fread(&frame, 4, 1, file) == 1;) {
                offsets.push_back(std::ftell(file) - 4);
                delete readReplayRecord(file).message;
            }
        std::fclose(file);
        return offsets;
    }
    // Plays frame by frame up to `lastFrame`; the frame in whose update the playback ended, -1 when
    // it runs on.
    int64_t playUntilEnded(uint32_t lastFrame)
    {
        EXPECT_TRUE(recorder.startPlayback("00000000.rep"));
        messages.destroyAllMessages();
        logic().setGameMode(GAME_REPLAY);
        for (uint32_t frame = 0; frame <= lastFrame; ++frame) {
            runFrame(frame);
            if (recorder.isPlaybackEnded())
                return frame;
        }
        return -1;
    }
};

TEST_F(ReplayRecordFrameTest, ADamagedRecordEndsThePlaybackWithinAFrame)
{
    struct Case {
        const char* name;
        uint32_t endFrame;   // 0: unfinished
        bool damageRunCount; // else the last record's frame
        const char* reason;
    };
    const Case cases[] = {
        {"run count, unfinished", 0, true, "more than 108000 frames after frame 10"},
        {"run count, finished", 40, true, "beyond the file's frame count 40"},
        {"last frame, unfinished", 0, false, "more than 108000 frames after frame 10"},
        {"last frame, finished", 40, false, "beyond the file's frame count 40"},
    };
    for (const Case& test : cases) {
        // Record 0 (frame 10) has one run of one integer. With a run count of 200 the reader takes
        // 400 bytes from there on for runs, mostly record 1's zero arguments; their counts ask for
        // one integer more, and the next frame it reads ends in the third byte of record 1's last
        // argument: frame 0x40000000.
        recordSkirmish({{10, {integers(1, 7)}}, {11, {integers(97, 0x00400000)}}, {12, {move(0, 1.0f)}}},
                       test.endFrame);
        recorder.reset();
        const std::vector<long> offsets = recordOffsets();
        ASSERT_EQ(offsets.size(), test.endFrame != 0 ? 4u : 3u) << test.name;
        std::string bytes = fileBytes(replayPath());
        long damaged = 0;
        uint32_t badFrame = 0;
        if (test.damageRunCount) {
            ASSERT_EQ(bytes[std::size_t(offsets[0] + 12)], '\x01') << test.name;
            bytes[std::size_t(offsets[0] + 12)] = char(200);
            damaged = offsets[0] + 13 + 400 + 4; // record 0's runs from its 13th byte, then one integer
            badFrame = 0x40000000;
            ASSERT_EQ(valueAt<uint32_t>(bytes, std::size_t(damaged)), badFrame) << test.name;
        } else {
            // The records of frames 11 and 12 are taken out: the last record follows frame 10.
            bytes.erase(std::size_t(offsets[1]), std::size_t(offsets.back() - offsets[1]));
            damaged = offsets[1];
            badFrame = 0x7FFFFFF0;
            std::memcpy(bytes.data() + damaged, &badFrame, 4);
        }
        writeBytes(replayPath(), bytes);

        EXPECT_EQ(playUntilEnded(400), 10) << test.name;
        EXPECT_EQ(recorder.getNextFrame(), -1) << test.name;
        EXPECT_EQ(processExitCode(), 3) << test.name;
        const std::string line = "REPLAY bad record at offset " + std::to_string(damaged) + " frame " +
                                 std::to_string(badFrame) + ": " + test.reason + ": playback ends";
        EXPECT_TRUE(logHas(line)) << test.name << ": " << line;
        recorder.reset();
        setProcessExitCode(0);
    }
}

TEST_F(ReplayRecordFrameTest, FarRecordsWithinTheLimitsPlayToTheEnd)
{
    struct Case {
        const char* name;
        uint32_t lastRecord;
        uint32_t endFrame; // 0: unfinished
        int64_t endedIn;   // the frame whose update ends the playback
    };
    const Case cases[] = {
        {"finished, 3,000 frames on", 3005, 3005, 3005},
        {"unfinished, an hour on", 5 + 108'000, 0, 5 + 108'000},
        {"unfinished, an hour and a frame on", 5 + 108'001, 0, 5},
    };
    for (const Case& test : cases) {
        recordSkirmish({{5, {move(0, 1.0f)}}, {test.lastRecord, {move(1, 2.0f)}}}, test.endFrame);
        recorder.reset();
        EXPECT_EQ(playUntilEnded(test.lastRecord + 1), test.endedIn) << test.name;
        EXPECT_EQ(processExitCode(), test.endedIn == 5 ? 3 : 0) << test.name;
        recorder.reset();
        setProcessExitCode(0);
    }
}

// --- Recording and playback of a game ---

class ReplayRecordingTest : public RecorderFixture {};

TEST_F(ReplayRecordingTest, SinglePlayerShellAndNoneAreNotRecorded)
{
    for (int32_t mode : {GAME_SINGLE_PLAYER, GAME_SHELL, GAME_NONE}) {
        runFrame(0, {newGame(mode), move(0, 1.0f)});
        EXPECT_EQ(recorder.getMode(), ReplayRecorder::IDLE) << mode;
        EXPECT_FALSE(Os::fileExists(replayPath())) << mode;
    }
}

TEST_F(ReplayRecordingTest, NetworkCommandsAreRecordedInOrderAndTheClearMessageIsLast)
{
    recordSkirmish(
        {{3, {move(0, 1.0f), move(1, 2.0f), new GameMessage(MSG_RAW_KEY_DOWN)}}, {7, {crcMessage(0, 0xABCD, false)}}},
        12);
    EXPECT_TRUE(recorder.getRecordingPath().isEmpty());
    std::FILE* file = Os::openFileByPath(replayPath(), "rb").release();
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    std::vector<std::pair<uint32_t, int32_t>> records;
    uint32_t frame = 0;
    while (std::fread(&frame, 4, 1, file) == 1) {
        const ReplayRecordRead read = readReplayRecord(file);
        records.emplace_back(frame, read.type);
        delete read.message;
    }
    std::fclose(file);
    const std::vector<std::pair<uint32_t, int32_t>> expected{
        {3, MSG_DO_MOVETO}, {3, MSG_DO_MOVETO}, {7, MSG_LOGIC_CRC}, {12, MSG_CLEAR_GAME_DATA}};
    EXPECT_EQ(records, expected);
}

TEST_F(ReplayRecordingTest, AnUnwritableFolderLeavesTheGameUnrecorded)
{
    Os::createFolders(global.getUserDataFolder());
    writeBytes(global.getUserDataFolder() + "Replays", "a file where the folder belongs");
    services.skirmish = &skirmish;
    runFrame(0, {newGame(GAME_SKIRMISH)});
    EXPECT_EQ(recorder.getMode(), RecorderClass::RECORDING);
    EXPECT_TRUE(recorder.getRecordingPath().isEmpty());
    runFrame(3, {move(0, 1.0f)});
    runFrame(4, {new GameMessage(MSG_CLEAR_GAME_DATA)});
    EXPECT_FALSE(Os::fileExists(replayPath()));
}

// The replay's commands enter the command list in their frame and file order; the user's own
// commands are destroyed, the logic's own CRC message survives.
TEST_F(ReplayRecordingTest, PlaybackHandsOnTheFramesCommandsAndDestroysTheUsers)
{
    recordSkirmish({{5, {move(1, 1.0f), move(0, 2.0f)}}, {6, {move(1, 3.0f)}}}, 9);
    ASSERT_TRUE(recorder.startPlayback("00000000.rep"));
    messages.destroyAllMessages();
    logic().setGameMode(GAME_REPLAY);
    runFrame(4, {move(0, 50.0f), crcMessage(0, 1, true)}, true);
    EXPECT_EQ(commandTypes(), (std::vector<std::pair<int32_t, int32_t>>{{MSG_LOGIC_CRC, 0}}));
    commands.destroyAllMessages();
    runFrame(5, {}, true);
    EXPECT_EQ(commandTypes(), (std::vector<std::pair<int32_t, int32_t>>{{MSG_DO_MOVETO, 1}, {MSG_DO_MOVETO, 0}}));
    EXPECT_EQ(commands.getFirstMessage()->locationAt(0).x, 1.0f);
    commands.destroyAllMessages();
    runFrame(6, {}, true);
    EXPECT_EQ(commandTypes().size(), 1u);
    commands.destroyAllMessages();
    // The clear record of frame 9 is read and dropped; the end of the file ends the game.
    runFrame(9, {}, true);
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_NE(messages.getFirstMessage(), nullptr);
    EXPECT_EQ(messages.getFirstMessage()->getType(), MSG_CLEAR_GAME_DATA);
    EXPECT_TRUE(recorder.isPlaybackRunning());
}

TEST_F(ReplayRecordingTest, InRunnerModeTheEndOfTheFileMarksThePlaybackFinished)
{
    global.runnerMode = true;
    recordSkirmish({{2, {move(0, 1.0f)}}}, 3);
    ASSERT_TRUE(recorder.startPlayback("00000000.rep"));
    messages.destroyAllMessages();
    logic().setGameMode(GAME_REPLAY);
    runFrame(2);
    EXPECT_TRUE(recorder.isPlaybackRunning());
    runFrame(3);
    EXPECT_TRUE(recorder.isPlaybackEnded());
    EXPECT_FALSE(recorder.isPlaybackRunning());
    EXPECT_TRUE(messages.isEmpty());
}

// A live file written in pieces of 1 to 96 bytes whose writer reports every frame it has begun: the
// logic is held while the current frame's records are not all written or the writer is behind, and
// the playback hands on the same commands in the same frames as the finished file.
TEST_F(ReplayRecordingTest, LivePlaybackWaitsForTheWriterAndMatchesTheFinishedFile)
{
    std::vector<std::pair<uint32_t, std::vector<GameMessage*>>> frames;
    for (uint32_t frame = 2; frame < 40; frame += 1 + frame % 3)
        frames.push_back(
            {frame, {move(frame % 2, static_cast<float>(frame)), move(1, 0.5f * static_cast<float>(frame))}});
    recordSkirmish(frames, 45);
    const std::string full = fileBytes(replayPath());

    // Record starts and frames of the finished file.
    std::FILE* file = streamOf(full);
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    const long headerEnd = std::ftell(file);
    std::vector<std::pair<long, uint32_t>> records;
    for (uint32_t frame = 0; std::fread(&frame, 4, 1, file) == 1;) {
        records.emplace_back(std::ftell(file) - 4, frame);
        delete readReplayRecord(file).message;
    }
    std::fclose(file);

    using FrameCommands = std::vector<std::pair<int32_t, float>>;
    const auto play = [&](const std::function<bool()>& hold) {
        std::vector<FrameCommands> seen;
        for (uint32_t frame = 0; frame <= 46;) {
            logic().setFrame(frame); // the frame the engine asks about is the one it would run
            if (hold())
                continue;
            runFrame(frame, {}, true);
            FrameCommands commandsOfFrame;
            for (GameMessage* message = commands.getFirstMessage(); message != nullptr; message = message->next())
                commandsOfFrame.emplace_back(message->getPlayerIndex(),
                                             message->locationAt(0).y + message->locationAt(0).x);
            seen.push_back(commandsOfFrame);
            commands.destroyAllMessages();
            messages.destroyAllMessages();
            ++frame;
        }
        return seen;
    };

    ASSERT_TRUE(recorder.startPlayback("00000000.rep"));
    logic().setGameMode(GAME_REPLAY);
    const std::vector<FrameCommands> offline = play([] { return false; });
    recorder.reset();

    const std::string live = global.getUserDataFolder() + "Replays/live.rep";
    Os::FileHandle writer = Os::openFileByPath(live, "wb");
    ASSERT_NE(writer, nullptr);
    std::size_t written = static_cast<std::size_t>(headerEnd);
    std::fwrite(full.data(), 1, written, writer.get());
    std::fflush(writer.get());
    logic().setGameMode(GAME_NONE);
    ASSERT_TRUE(recorder.startLivePlayback("live.rep"));
    logic().setGameMode(GAME_REPLAY);
    uint64_t random = 89;
    int holds = 0;
    const std::vector<FrameCommands> followed = play([&] {
        if (!recorder.isLiveWaiting())
            return false;
        ++holds;
        random = random * 6364136223846793005ull + 1442695040888963407ull;
        const std::size_t piece = std::min<std::size_t>(1 + (random >> 33) % 96, full.size() - written);
        std::fwrite(full.data() + written, 1, piece, writer.get());
        std::fflush(writer.get());
        written += piece;
        uint32_t begun = 0;
        for (const auto& [at, frame] : records)
            if (static_cast<std::size_t>(at) < written)
                begun = frame + 1;
        recorder.setLiveProgress(begun, written == full.size());
        return true;
    });
    EXPECT_GT(holds, 10);
    EXPECT_EQ(followed, offline);
}

// The writer's report may run ahead of its bytes: a frame is run only once a later frame's record has
// begun in the file (or the writer has finished), so a frame whose second record has not arrived is
// held and then hands on both commands.
TEST_F(ReplayRecordingTest, ALiveFrameIsHeldUntilALaterRecordHasBegun)
{
    recordSkirmish({{5, {move(1, 1.0f), move(0, 2.0f)}}, {6, {move(1, 3.0f)}}}, 9);
    const std::string full = fileBytes(replayPath());
    std::FILE* file = streamOf(full);
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    std::vector<long> framesFive;
    for (uint32_t frame = 0; std::fread(&frame, 4, 1, file) == 1;) {
        if (frame == 5)
            framesFive.push_back(std::ftell(file) - 4);
        delete readReplayRecord(file).message;
    }
    std::fclose(file);
    ASSERT_EQ(framesFive.size(), 2u);

    const std::string live = global.getUserDataFolder() + "Replays/live.rep";
    Os::FileHandle writer = Os::openFileByPath(live, "wb");
    ASSERT_NE(writer, nullptr);
    const std::size_t held = static_cast<std::size_t>(framesFive[1]); // up to frame 5's second record
    std::fwrite(full.data(), 1, held, writer.get());
    std::fflush(writer.get());
    logic().setGameMode(GAME_NONE);
    ASSERT_TRUE(recorder.startLivePlayback("live.rep"));
    logic().setGameMode(GAME_REPLAY);
    recorder.setLiveProgress(8, false);
    for (uint32_t frame = 0; frame < 5; ++frame) {
        logic().setFrame(frame);
        ASSERT_FALSE(recorder.isLiveWaiting()) << frame;
        runFrame(frame, {}, true);
        commands.destroyAllMessages();
    }
    logic().setFrame(5);
    EXPECT_TRUE(recorder.isLiveWaiting()) << "its second record may still come";
    std::fwrite(full.data() + held, 1, full.size() - held, writer.get());
    std::fflush(writer.get());
    EXPECT_FALSE(recorder.isLiveWaiting());
    runFrame(5, {}, true);
    EXPECT_EQ(commandTypes(), (std::vector<std::pair<int32_t, int32_t>>{{MSG_DO_MOVETO, 1}, {MSG_DO_MOVETO, 0}}));
}

TEST_F(ReplayRecordingTest, ALivePlaybackHoldsNoFrameBeforeItsGameStarted)
{
    recordSkirmish({{2, {move(0, 1.0f)}}, {5, {move(1, 2.0f)}}}, 9);
    ASSERT_TRUE(recorder.startLivePlayback("00000000.rep"));
    recorder.setLiveProgress(3, false);
    // The logic counted frames before (another game, or none): the start of the replay's game runs.
    logic().setGameMode(GAME_REPLAY);
    logic().setFrame(7'000);
    logic().setNewGamePending(true);
    EXPECT_FALSE(recorder.isLiveWaiting());
    logic().setNewGamePending(false);
    EXPECT_TRUE(recorder.isLiveWaiting()) << "frame 7,000 lies past the three frames available";
    logic().setFrame(2);
    EXPECT_FALSE(recorder.isLiveWaiting());
    logic().setGameMode(GAME_NONE);
}

TEST_F(ReplayRecordingTest, AFailedPlaybackLeavesTheRecorderIdleAndTheNextGameIsRecorded)
{
    EXPECT_FALSE(recorder.startPlayback("missing.rep"));
    EXPECT_EQ(recorder.getMode(), ReplayRecorder::IDLE);
    EXPECT_TRUE(logHas("REPLAY open " + global.getUserDataFolder() + "Replays/missing.rep: FAILED"));
    recordSkirmish({{2, {move(0, 1.0f)}}}, 0);
    runFrame(3, {move(0, 2.0f)}, true);
    EXPECT_EQ(commandTypes().size(), 1u); // the command is kept for the logic
    EXPECT_FALSE(recorder.getRecordingPath().isEmpty());
    recorder.stopRecording();
    std::FILE* file = Os::openFileByPath(replayPath(), "rb").release();
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    int records = 0;
    for (uint32_t frame = 0; std::fread(&frame, 4, 1, file) == 1; ++records)
        delete readReplayRecord(file).message;
    std::fclose(file);
    EXPECT_EQ(records, 2);
}

// --- CRC comparison ---

// The game feed marks the running replay by its size after a logic frame: that prefix must hold
// every command of the frames recorded so far, whole.
class GameFeedTransferTest : public RecorderFixture {};

TEST_F(GameFeedTransferTest, AMarkTakenAfterAFrameCountsEveryByteOfItsCommands)
{
    services.skirmish = &skirmish;
    runFrame(0, {newGame(GAME_SKIRMISH)});
    logic().setGameMode(GAME_SKIRMISH);
    uint32_t commandsSoFar = 0;
    for (const uint32_t frame : {3u, 4u, 9u}) {
        runFrame(frame, {move(0, float(frame)), move(1, float(frame)), move(0, 0.5f)});
        commandsSoFar += 3;
        const std::string prefix = fileBytes(std::string(recorder.getRecordingPath().str()));
        std::FILE* file = streamOf(prefix);
        ReplayInfo info;
        ReplayGameStart start;
        ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start)) << frame;
        uint32_t whole = 0;
        for (uint32_t recorded = 0; std::fread(&recorded, 4, 1, file) == 1;) {
            const ReplayRecordRead read = readReplayRecord(file);
            delete read.message;
            ASSERT_NE(read.outcome, ReplayRecordRead::CUT) << "frame " << frame;
            ASSERT_NE(read.outcome, ReplayRecordRead::NONE) << "frame " << frame;
            EXPECT_LE(recorded, frame);
            ++whole;
        }
        std::fclose(file);
        EXPECT_EQ(whole, commandsSoFar) << "frame " << frame;
    }
    recorder.reset();
    logic().setGameMode(GAME_NONE);
    services.skirmish = nullptr;
}

class ReplayCRCCheckerTest : public ::testing::Test {};

TEST_F(ReplayCRCCheckerTest, OneMatchingOffsetAlignsTheSequences)
{
    ReplayCRCChecker checker;
    checker.addLocalCRC(0x11, 1);
    checker.addLocalCRC(0x22, 2);
    checker.addLocalCRC(0x33, 100);
    EXPECT_TRUE(checker.compare(0x22).matched);
    EXPECT_TRUE(checker.isAligned());
    EXPECT_EQ(checker.localCount(), 1u);
    const ReplayCRCChecker::Comparison next = checker.compare(0x99);
    EXPECT_FALSE(next.matched);
    EXPECT_EQ(next.localCRC, 0x33u);
}

TEST_F(ReplayCRCCheckerTest, AnAmbiguousMatchWaitsForALaterCRCOrEightPending)
{
    // Offsets 0 and 1 both fit the first replay CRC; the second leaves offset 1.
    ReplayCRCChecker later;
    for (auto [crc, frame] : {std::pair{0x5u, 1u}, {0x5u, 2u}, {0x6u, 100u}, {0x7u, 200u}})
        later.addLocalCRC(crc, frame);
    EXPECT_TRUE(later.compare(0x5).matched);
    EXPECT_FALSE(later.isAligned());
    EXPECT_TRUE(later.compare(0x6).matched);
    EXPECT_TRUE(later.isAligned());
    EXPECT_EQ(later.compare(0x7).localCRC, 0x7u);

    // Equal CRCs all along: eight pending decide for the smaller offset.
    ReplayCRCChecker eight;
    eight.addLocalCRC(0x1, 1);
    for (uint32_t frame = 2; frame < 12; ++frame)
        eight.addLocalCRC(0x1, frame);
    for (int i = 0; i < 7; ++i)
        eight.compare(0x1);
    EXPECT_FALSE(eight.isAligned());
    EXPECT_TRUE(eight.compare(0x1).matched);
    EXPECT_TRUE(eight.isAligned());
    EXPECT_EQ(eight.localCount(), 11u - 8u);
}

TEST_F(ReplayCRCCheckerTest, NoMatchingOffsetComparesInOrder)
{
    ReplayCRCChecker checker;
    checker.addLocalCRC(0x1, 100);
    const ReplayCRCChecker::Comparison result = checker.compare(0x2);
    EXPECT_FALSE(result.matched);
    EXPECT_EQ(result.localCRC, 0x1u);
    EXPECT_TRUE(checker.compare(0x0).matched); // the queue is empty: only 0 matches
}

class ReplayDesyncTest : public RecorderFixture {
protected:
    ReplayDesyncTest()
    {
        recordSkirmish({}, 5);
        EXPECT_TRUE(recorder.startPlayback("00000000.rep"));
        messages.destroyAllMessages();
        logic().setGameMode(GAME_REPLAY);
        setProcessExitCode(0);
    }
    ~ReplayDesyncTest() override { setProcessExitCode(0); }
};

// A mismatch at frame 0 is silent; another player's CRC is not compared; the first mismatch is
// logged with exit code 2, a second one is silent.
TEST_F(ReplayDesyncTest, OnlyTheFirstMismatchOfTheRecordingPlayerIsReported)
{
    logic().setFrame(0);
    recorder.handleCRCMessage(0x10, 0, true);
    recorder.handleCRCMessage(0x99, 0, false);
    EXPECT_EQ(processExitCode(), 0);
    logic().setFrame(100);
    recorder.handleCRCMessage(0x20, 0, true);
    recorder.handleCRCMessage(0x21, 3, false); // "player3" is not the recording slot's player
    EXPECT_EQ(processExitCode(), 0);
    recorder.handleCRCMessage(0x21, 0, false);
    EXPECT_EQ(processExitCode(), 2);
    EXPECT_TRUE(logHas("DESYNC frame 100 replay 00000021 now 00000020"));
    logic().setFrame(200);
    recorder.handleCRCMessage(0x30, 0, true);
    recorder.handleCRCMessage(0x31, 0, false);
    EXPECT_FALSE(logHas("DESYNC frame 200"));
    // One report per process, in the working folder, logged from the root.
    EXPECT_TRUE(Os::fileExists("DesyncReport-100.txt"));
    EXPECT_TRUE(
        logHas("desync report written to " + std::filesystem::current_path().string() + "/DesyncReport-100.txt"));
    EXPECT_FALSE(Os::fileExists("DesyncReport-200.txt"));
    std::remove("DesyncReport-100.txt");
}

// --- Names and queries ---

class ReplayNameTest : public RecorderFixture {};

TEST_F(ReplayNameTest, RunningReplayNameFollowsTheSwitches)
{
    EXPECT_STREQ(recorder.runningReplayName().str(), "00000000");
    global.localNetworkTestCount = 2;
    EXPECT_STREQ(recorder.runningReplayName().str(), "00000000_local2");
    global.recordReplayFolder = "copies";
    EXPECT_STREQ(recorder.runningReplayName().str(), "00000000_4242");
    EXPECT_STREQ(recorder.replayFolder().str(), (global.getUserDataFolder() + "Replays/").c_str());
    EXPECT_STREQ(ReplayRecorder::replayExtension().str(), ".rep");
}

TEST_F(ReplayNameTest, RootedNamesOpenAsGivenOthersInTheReplayFolder)
{
    const std::string scratch = documents.path("scratch.rep");
    const std::pair<std::string, std::string> cases[] = {
        {"C:x", "C:x"},
        {"\\\\srv\\x", "\\\\srv\\x"},
        {scratch, scratch},
        {"x", global.getUserDataFolder() + "Replays/x"},
    };
    for (const auto& [name, opened] : cases) {
        EXPECT_FALSE(recorder.isOtherBuild(AsciiString(name.c_str())));
        EXPECT_TRUE(logHas("REPLAY open " + opened + ": FAILED")) << name;
    }
}

TEST_F(ReplayNameTest, QueriesReadTheirOwnCopyAndLeaveTheRecorderAlone)
{
    skirmish.setModList("ModA,ModB");
    recordSkirmish({}, 3);
    const std::string bytes = fileBytes(replayPath());
    writeBytes(documents.path("same.rep"), bytes);
    // The program CRC after the fixed part, the empty name, the date, the two empty build texts
    // and the version number.
    std::string other = bytes;
    other[36 + 2 + 16 + 2 + 2 + 4] ^= 0x5A;
    writeBytes(documents.path("other.rep"), other);

    services.skirmish = &skirmish;
    runFrame(0, {newGame(GAME_SKIRMISH)});
    const AsciiString recording = recorder.getRecordingPath();
    ASSERT_FALSE(recording.isEmpty());
    const std::string setupBefore = formatGameInfoText(recorder.getReplayGameInfo()).str();

    AsciiString mods;
    EXPECT_TRUE(recorder.readReplayModList(AsciiString(documents.path("same.rep").c_str()), mods));
    EXPECT_STREQ(mods.str(), "ModA,ModB");
    EXPECT_TRUE(recorder.isOtherBuild(AsciiString(documents.path("other.rep").c_str())));
    EXPECT_FALSE(recorder.isOtherBuild(AsciiString(documents.path("same.rep").c_str())));
    EXPECT_FALSE(recorder.isOtherBuild(AsciiString(documents.path("missing.rep").c_str())));

    EXPECT_STREQ(recorder.getRecordingPath().str(), recording.str());
    EXPECT_EQ(formatGameInfoText(recorder.getReplayGameInfo()).str(), setupBefore);
    const std::size_t before = fileBytes(replayPath()).size();
    runFrame(4, {move(0, 1.0f)});
    EXPECT_EQ(fileBytes(replayPath()).size(), before + 13 + 2 + 12); // the recording goes on
}

TEST_F(ReplayNameTest, ModListIsTheFirstMDEntry)
{
    EXPECT_STREQ(replayModListOf("US=1;MD=A,B;MD=C;").str(), "A,B");
    EXPECT_STREQ(replayModListOf("MD=X").str(), "X");
    EXPECT_STREQ(replayModListOf("US=1;XMD=A;").str(), "");
}

TEST_F(ReplayNameTest, MultiplayerFollowsTheGameModeAndTheSkirmishSetup)
{
    EXPECT_FALSE(recorder.isMultiplayer());
    services.skirmish = &skirmish;
    logic().setGameMode(GAME_SKIRMISH);
    EXPECT_TRUE(recorder.isMultiplayer());
    logic().setGameMode(GAME_SINGLE_PLAYER);
    EXPECT_FALSE(recorder.isMultiplayer());
}

} // namespace
