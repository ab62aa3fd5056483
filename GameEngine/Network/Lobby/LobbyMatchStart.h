#pragma once
// What the lobby's match start needs of the engine around it: the network subsystem of the match
// (made with the engine's lockstep host and transport options), the match record handed to the
// start (the game-start services' network setup and the lockstep host's local slot), the end of
// the running shell game and the new-game message of a network game; and what the in-game service
// needs of the running game: the recorder's running replay, replay folder and live playback, the
// logic frame and the in-game messages. The engine installs its form at start-up; tests install
// their own. Without one the lobby cannot start a match and says so.
//
// Main thread only.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "GameEngine/Common/System/UnicodeString.h"

class CommandList;
class GameInfo;
class NetworkInterface;

class LobbyMatchStart {
public:
    virtual ~LobbyMatchStart() = default;

    // A new network subsystem, not initialised yet.
    virtual std::unique_ptr<NetworkInterface> makeNetwork() = 0;
    // The record becomes the running match's (null: the lobby's record is withdrawn again).
    virtual void setMatchRecord(GameInfo* game) = 0;
    // Ends the running game (the shell map) when the logic runs one.
    virtual void endRunningGame() = 0;
    // Appends the new-game message of a network game to the message stream.
    virtual void postNewGame() = 0;

    // The full path of the replay being recorded; empty while none is.
    virtual std::string recordingPath() { return {}; }
    // The folder replays are written to, ending in '/'; empty without a recorder.
    virtual std::string replayFolder() { return {}; }
    // The logic frame the running game stands at.
    virtual uint32_t logicFrame() { return 0; }
    // The game setup text in the header of the replay at `path`; false when the header cannot be read.
    virtual bool replaySetupText(const std::string& path, std::string& text)
    {
        (void)path;
        (void)text;
        return false;
    }
    // A replay-mode game of the file at `path` that another part of the program is still writing;
    // false when it cannot start.
    virtual bool startLivePlayback(const std::string& path)
    {
        (void)path;
        return false;
    }
    // The live playback plays no frame from `frames` on until `finished`, then to the file's end.
    virtual void setLiveProgress(uint32_t frames, bool finished)
    {
        (void)frames;
        (void)finished;
    }
    // Whether the live playback started last still runs (false once it ended, or when none started).
    virtual bool isLivePlaybackRunning() { return false; }
    // A line in the running game's message area (nothing without one).
    virtual void showInGameMessage(const UnicodeString& text) { (void)text; }

    // What a returning player needs of the engine. The replay header and game start read from the
    // file's current position, the header's game setup text into `setupText`; false while they are
    // not all there.
    virtual bool readReplayStart(std::FILE* file, std::string& setupText)
    {
        (void)file;
        (void)setupText;
        return false;
    }
    // One recorded command after its frame number, appended to `commands` when the record holds
    // one; false when the record could not be read completely.
    virtual bool readRecordedCommand(std::FILE* file, CommandList& commands)
    {
        (void)file;
        (void)commands;
        return false;
    }
    // The game logic holds a game (not the idle shell).
    virtual bool isGameRunning() { return false; }
    // Appends MSG_CLEAR_GAME_DATA to the message stream: the running game ends.
    virtual void postClearGameData() {}
};

// The installed start (not owned; null while none is installed).
LobbyMatchStart* lobbyMatchStart();
void setLobbyMatchStart(LobbyMatchStart* start);
