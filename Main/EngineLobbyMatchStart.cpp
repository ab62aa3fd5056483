/*
 * Connects the lobby to the engine's global subsystems when a match starts, plays back or ends.
 * The subsystems are looked up on each call, and a missing one turns the call into a no-op or an
 * empty, zero or false answer. The match record goes to both the start services and the lockstep
 * host, which therefore agree on the game and its local slot. Two methods read replay data
 * straight from an open file instead of going through the recorder.
 */
#include "Main/EngineLobbyMatchStart.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/Network.h"
#include "Main/EngineLockstepHost.h"
#include "Main/EngineStartServices.h"

std::unique_ptr<NetworkInterface> EngineLobbyMatchStart::makeNetwork()
{
    // The global qualifier is needed: the member of the same name hides the free function that
    // builds the network.
    std::unique_ptr<Network> network = ::makeNetwork(theEngineLockstepHost());
    if (TheWritableGlobalData != nullptr)
        network->setTransportOptions(transportOptionsFrom(*TheWritableGlobalData));
    return network;
}

void EngineLobbyMatchStart::setMatchRecord(GameInfo* game)
{
    // A null game clears the record and sets the local slot back to -1, the host's value for no
    // known slot.
    m_services.setNetworkGameInfo(game);
    theEngineLockstepHost().setLocalSlot(game != nullptr ? game->getLocalSlot() : -1);
}

void EngineLobbyMatchStart::endRunningGame()
{
    // Ends the game only while one is running, so a call without a game does nothing.
    if (TheGameLogic != nullptr && TheGameLogic->isInGame())
        TheGameLogic->endGame(false);
}

void EngineLobbyMatchStart::postNewGame()
{
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_NEW_GAME)->pushInteger(GAME_LAN);
}

std::string EngineLobbyMatchStart::recordingPath()
{
    const ReplayRecorder* recorder = theReplayRecorder();
    return recorder != nullptr ? std::string(recorder->getRecordingPath().str()) : std::string();
}

std::string EngineLobbyMatchStart::replayFolder()
{
    const ReplayRecorder* recorder = theReplayRecorder();
    return recorder != nullptr ? std::string(recorder->replayFolder().str()) : std::string();
}

uint32_t EngineLobbyMatchStart::logicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

bool EngineLobbyMatchStart::replaySetupText(const std::string& path, std::string& text)
{
    ReplayRecorder* recorder = theReplayRecorder();
    if (recorder == nullptr)
        return false;
    // The file name goes in through the same structure that the recorder fills; on failure the
    // caller's text stays unchanged.
    ReplayInfo info;
    info.fileName = AsciiString(path.c_str());
    if (!recorder->readReplayInfo(info))
        return false;
    text = info.gameSetupText.str();
    return true;
}

bool EngineLobbyMatchStart::startLivePlayback(const std::string& path)
{
    ReplayRecorder* recorder = theReplayRecorder();
    return recorder != nullptr && recorder->startLivePlayback(path);
}

void EngineLobbyMatchStart::setLiveProgress(uint32_t frames, bool finished)
{
    if (ReplayRecorder* recorder = theReplayRecorder(); recorder != nullptr)
        recorder->setLiveProgress(frames, finished);
}

bool EngineLobbyMatchStart::isLivePlaybackRunning()
{
    const ReplayRecorder* recorder = theReplayRecorder();
    return recorder != nullptr && recorder->isLivePlaybackRunning();
}

void EngineLobbyMatchStart::showInGameMessage(const UnicodeString& text)
{
    if (TheInGameUI != nullptr)
        TheInGameUI->message(text, TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
}

bool EngineLobbyMatchStart::readReplayStart(std::FILE* file, std::string& setupText)
{
    ReplayInfo info;
    ReplayGameStart start;
    // Both reads advance the same file, so the header must come first; after success the file
    // stands behind the game start, where readRecordedCommand can go on.
    if (!readReplayHeader(file, info) || !readReplayGameStart(file, start))
        return false;
    setupText = info.gameSetupText.str();
    return true;
}

bool EngineLobbyMatchStart::readRecordedCommand(std::FILE* file, CommandList& commands)
{
    const ReplayRecordRead read = readReplayRecord(file);
    // Taking ownership before the outcome is checked frees the message on the early return as
    // well.
    std::unique_ptr<GameMessage> message(read.message);
    if (read.outcome != ReplayRecordRead::WHOLE)
        return false;
    // A whole record may carry no message; it still counts as read, so true does not promise a new
    // command. Otherwise ownership passes to the list.
    if (message)
        commands.pushBack(message.release());
    return true;
}

bool EngineLobbyMatchStart::isGameRunning()
{
    return TheGameLogic != nullptr && TheGameLogic->isInGame();
}

void EngineLobbyMatchStart::postClearGameData()
{
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
}
