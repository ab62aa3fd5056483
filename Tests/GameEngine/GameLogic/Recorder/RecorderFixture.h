/*
 * Messages built by the helpers go through the command list into the recorder's update, which
 * writes them to a replay file in a temporary folder, where tests read or alter the bytes. In
 * playback the recorder fills the command list and the message stream instead. The recorder
 * reaches these objects through global pointers, which the fixture installs for each test and then
 * restores. A typical test records with recordSkirmish, starts a playback, sets the logic to
 * GAME_REPLAY itself and steps on with runFrame.
 */
#pragma once
// The recorder between a logic (frame and game mode), a command list, a message stream and a global
// data whose user data folder is a temporary folder; a skirmish setup of a human in slot 0 and a
// computer in slot 1 answers from the start services when a test sets it.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Tests {

// Makes destroyAllMessages callable from the tests, which empty the stream after startPlayback so
// that a later first message, such as MSG_CLEAR_GAME_DATA, is not hidden behind MSG_NEW_GAME.
class RecorderMessageStream : public MessageStream {
public:
    using MessageStream::destroyAllMessages;
};

class RecorderStartServices : public GameStartServices {
public:
    GameInfo* skirmishGameInfo() override { return skirmish; }
    GameInfo* skirmish = nullptr;
};

class RecorderFixture : public ::testing::Test {
protected:
    // A fixed time lets tests compare the header's two time fields, at bytes 6 and 14, exactly.
    static constexpr int64_t CLOCK = 1700000000;

    RecorderFixture() : global(environment())
    {
        // The order must match the fields of Saved. The harness is already built, so these are the
        // pointers as it left them. ThePlayerList is not replaced below, but saving it undoes a
        // change made during a test.
        m_saved = {TheWritableGlobalData, TheCommandList, TheMessageStream, TheGameStartServices,
                   TheRecorder,           ThePlayerList,  TheGameLogic};
        TheGameLogic = &harness.logic;
        TheWritableGlobalData = &global;
        TheCommandList = &commands;
        TheMessageStream = &messages;
        TheGameStartServices = &services;
        TheRecorder = &recorder;
        logic().setGameMode(GAME_NONE);
        recorder.setClockSeconds([] { return CLOCK; });
        recorder.setProcessId(4242);
        skirmish.setMap("Maps\\Foo\\Foo.map");
        skirmish.setSeed(77);
        skirmish.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0x0100007F);
        skirmish.slotAt(1)->setState(SLOT_MED_AI);
    }
    ~RecorderFixture() override
    {
        // Messages kept by a test are destroyed and the recorder is reset while the global
        // pointers still lead to the fixture's objects; the restores therefore come last.
        commands.destroyAllMessages();
        messages.destroyAllMessages();
        recorder.reset();
        TheWritableGlobalData = m_saved.global;
        TheCommandList = m_saved.commands;
        TheMessageStream = m_saved.messages;
        TheGameStartServices = m_saved.services;
        TheRecorder = m_saved.recorder;
        ThePlayerList = m_saved.players;
        TheGameLogic = m_saved.logic;
    }

    // Runs in the constructor's initialiser list, so it may use only members declared before
    // `global`, here `documents`.
    GlobalDataEnvironment environment()
    {
        GlobalDataEnvironment values;
        values.commandLine = {"Orvane"};
        values.documentsFolder = documents.path();
        return values;
    }
    GameLogic& logic() { return harness.logic; }
    // Holds for the default name only: localNetworkTestCount or recordReplayFolder changes the
    // running replay's name, for example to 00000000_local2.
    std::string replayPath() const { return global.getUserDataFolder() + "Replays/00000000.rep"; }
    std::string fileBytes(const std::string& path) const
    {
        std::string bytes;
        Os::readRegularFile(path, 1 << 20, bytes);
        return bytes;
    }
    void writeBytes(const std::string& path, const std::string& bytes) const
    {
        Os::FileHandle file = Os::openFileByPath(path, "wb");
        // A failed ASSERT leaves only this helper; the test itself goes on.
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    }

    // One logic frame as the recorder sees it: the frame's command list, then the recorder's update.
    // The list's messages are destroyed after the frame unless `keep` is set.
    void runFrame(uint32_t frame, std::vector<GameMessage*> list = {}, bool keep = false)
    {
        // The frame is set first because the recorder stamps its records with the logic's current
        // frame. Listed messages belong to the command list from here on, so a pointer must not be
        // passed twice. Playback tests set `keep` to look at the commands the recorder put in.
        logic().setFrame(frame);
        for (GameMessage* message : list)
            commands.pushBack(message);
        recorder.update();
        if (!keep)
            commands.destroyAllMessages();
    }
    // The order of the integers matters: the first, second and fourth come back from the replay
    // header as gameMode, difficulty and logicRate, so the defaults read as 2 and 30.
    static GameMessage* newGame(int32_t mode, int32_t difficulty = 2)
    {
        auto* message = new GameMessage(MSG_NEW_GAME);
        message->pushInteger(mode);
        message->pushInteger(difficulty);
        message->pushInteger(0);
        message->pushInteger(30);
        return message;
    }
    // One location argument makes a record of 27 bytes: 13 for frame, type, player and run count,
    // 2 for the single run and 12 for three floats. Tests tell moves apart by x.
    static GameMessage* move(int32_t player, float x)
    {
        auto* message = new GameMessage(MSG_DO_MOVETO, player);
        message->pushLocation({x, 2.0f, 0.0f});
        return message;
    }
    // The cast keeps the CRC's bits in the signed argument. With `fromPlayback` true the message
    // stays in the command list during a playback, while the user's commands are destroyed.
    static GameMessage* crcMessage(int32_t player, uint32_t crc, bool fromPlayback)
    {
        auto* message = new GameMessage(MSG_LOGIC_CRC, player);
        message->pushInteger(static_cast<int32_t>(crc));
        message->pushBoolean(fromPlayback);
        return message;
    }
    // A recorded skirmish: new game at frame 0, then each frame's messages, cleared at `endFrame`
    // (unfinished when 0).
    void recordSkirmish(const std::vector<std::pair<uint32_t, std::vector<GameMessage*>>>& frames, uint32_t endFrame)
    {
        // The setup must be in place before frame 0, whose new game message starts the recording
        // and puts the setup into the header.
        services.skirmish = &skirmish;
        runFrame(0, {newGame(GAME_SKIRMISH)});
        logic().setGameMode(GAME_SKIRMISH);
        for (const auto& [frame, list] : frames)
            runFrame(frame, list);
        if (endFrame != 0)
            runFrame(endFrame, {new GameMessage(MSG_CLEAR_GAME_DATA)});
        // With an `endFrame` of 0 the recorder is left recording, so a test can add frames or call
        // reset itself to stand for a program that ended midway; the header's frame count then
        // stays 0.
        if (endFrame != 0)
            recorder.reset();
        logic().setGameMode(GAME_NONE);
        services.skirmish = nullptr;
    }
    // The types and players of the command list in order.
    std::vector<std::pair<int32_t, int32_t>> commandTypes() const
    {
        std::vector<std::pair<int32_t, int32_t>> types;
        for (GameMessage* message = commands.getFirstMessage(); message != nullptr; message = message->next())
            types.emplace_back(message->getType(), message->getPlayerIndex());
        return types;
    }
    // Matches part of a line. The fixture does not clear the log, so the text should hold
    // something of its own, such as a frame or path.
    static bool logHas(const std::string& text)
    {
        const std::vector<std::string> lines = theEngineLog().recentLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // Declared first, so the folder exists when environment() asks for its path and outlives the
    // recorder, which is destroyed before it.
    TempFolder documents;
    LogicTestHarness harness;
    GlobalData global;
    CommandList commands;
    RecorderMessageStream messages;
    RecorderStartServices services;
    SkirmishGameInfo skirmish;
    ReplayRecorder recorder;

private:
    struct Saved {
        GlobalData* global;
        CommandList* commands;
        MessageStream* messages;
        GameStartServices* services;
        RecorderClass* recorder;
        PlayerList* players;
        GameLogic* logic;
    } m_saved{};
};

template <typename T>
T valueAt(const std::string& bytes, std::size_t offset)
{
    // Copying bytes allows unaligned offsets such as 6 or 22. A value reaching past the end reads
    // as 0, so a test expecting 0 should check the size too.
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

} // namespace Tests
