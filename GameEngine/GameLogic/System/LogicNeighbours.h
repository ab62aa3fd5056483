#pragma once
// What the logic frame asks of the services around it: the recorder, the network, the client (view,
// display, in-game interface, mouse), the per-frame stores and the play-statistics recorder (the
// message stream, the command list and the match setup are the real ones). Each is reached through
// its singleton slot; a null slot means the service does not exist and the step that needs it is
// skipped. The owning subsystems implement these operations; the logic needs no more of them.
//
// Logic thread, except where the game logic says otherwise.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameTextInterface.h" // the string table (TheGameText)
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/Display.h"               // the display (TheDisplay)
#include "GameEngine/GameClient/GUI/ControlBar.h"        // the command bar (TheControlBar)
#include "GameEngine/GameClient/GUI/GameWindowManager.h" // the window manager (TheWindowManager)
#include "GameEngine/GameClient/GUI/Shell.h"             // the shell (TheShell)
#include "GameEngine/GameClient/GameClient.h"            // the game client (TheGameClient)
#include "GameEngine/GameClient/InGameUI.h"              // the in-game interface (TheInGameUI)
#include "GameEngine/GameClient/Input/Mouse.h"           // the mouse (TheMouse)
#include "GameEngine/GameClient/ParticleSystemManager.h" // the particle systems (TheParticleSystemManager)
#include "GameEngine/GameClient/View.h"                  // the tactical view (TheTacticalView)

#include <array>
#include <cstdint>

class Object;
class Player;
class ThingTemplate;
struct Coord3D;
#include <vector>

class CommandSet;
class Image;
class Object;
class Player;
class ThingTemplate;
class CommandButton;

// The replay recorder (TheRecorder).
class RecorderClass {
public:
    enum Mode : int32_t { RECORDING = 0, PLAYBACK = 1 };
    virtual ~RecorderClass() = default;
    virtual int32_t getMode() const = 0;
    virtual bool isMultiplayer() const = 0;
    // Frames between the CRC messages of a single-player game or a replay (100 unless a replay set
    // it).
    virtual int32_t getReplayCRCInterval() const = 0;
    // The game mode recorded in the replay being played back.
    virtual int32_t getPlaybackGameMode() const = 0;
    // The file of the replay being played back (empty when none).
    virtual AsciiString getCurrentReplayFilename() const { return AsciiString(); }
    // Stops writing the replay being recorded.
    virtual void stopRecording() {}
    // Starts playing the replay file back; false when it cannot be played.
    virtual bool playbackFile(const AsciiString& fileName)
    {
        (void)fileName;
        return false;
    }
    virtual void update() = 0;
    // Playback: a CRC the replay recorded for a player, checked against this run.
    virtual void handleCRCMessage(uint32_t crc, int32_t playerIndex, bool fromPlayback) {}
    // Playback under -runner: the replay is done (MSG_CLEAR_GAME_DATA reached).
    virtual void markPlaybackFinished() {}
};

// The network of a network game (TheNetwork): GameEngine/Common/NetworkInterface.h.

// The command bar (TheControlBar): GameEngine/GameClient/GUI/ControlBar.h.

// The shell (TheShell): GameEngine/GameClient/GUI/Shell.h. The game start and end reach it through
// the logic-to-client queue (uiSetShellAside, uiShowScoreScreen).

// The window manager (TheWindowManager): GameEngine/GameClient/GUI/GameWindowManager.h.

// The mouse (TheMouse): GameEngine/GameClient/Input/Mouse.h. The game start and end show and hide
// it through the logic-to-client queue.
inline void showMouseCursor(bool visible)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiShowMouseCursor(visible);
}

// The particle system manager (TheParticleSystemManager): GameEngine/GameClient/ParticleSystemManager.h
// (the state line reads its two counts through the logic-to-client queue's target).

// The play-statistics recorder (TheStatsCollector; the real one is PlayStatsFile). The logic calls
// update, writeFinalReport, observeMessage and applyStagedNotes within the logic step; the
// interface's notes come from the main thread and are staged until the next applyStagedNotes.
class StatsCollector {
public:
    virtual ~StatsCollector() = default;
    virtual void update() = 0;
    // Appends the match's final report to the statistics file.
    virtual void writeFinalReport() = 0;
    // Shown every player message before it runs (it counts the local player's build orders).
    virtual void observeMessage(const GameMessage& message) {}
    // Main thread: a move-type or attack command of the interface, a map scroll starting and ending.
    virtual void noteMoveCommand() {}
    virtual void noteAttackCommand() {}
    virtual void noteScrollStart() {}
    virtual void noteScrollEnd() {}
    // Logic thread, at the start of each logic step: the staged notes are counted.
    virtual void applyStagedNotes() {}
};

class Xfer;
// The build assistant (TheBuildAssistant): whether a builder may build a type, whether the type may
// stand at a place, building at once or through a dozer, wall lines, clearing a site and selling.
// The real one is GameBuildAssistant (GameBuildAssistant.h); the defaults here allow nothing and
// build nothing.
class BuildAssistant {
public:
    // Answers of canMakeUnit; any other non-zero answer comes from the builder's production module.
    enum CanMakeType : int32_t {
        CANMAKE_OK = 0,
        CANMAKE_NO_PREREQ = 1,
        CANMAKE_NO_MONEY = 2,
        CANMAKE_FACTORY_IS_DISABLED = 3,
        CANMAKE_MISSING_PREREQS = 6,
    };
    // Answers of checkPlacement and checkObjectsAtSite.
    enum LegalBuildCode : int32_t {
        LBC_OK = 0,
        LBC_RESTRICTED_TERRAIN = 1,
        LBC_NOT_FLAT_ENOUGH = 2,
        LBC_OBJECTS_IN_THE_WAY = 3,
        LBC_NO_CLEAR_PATH = 4,
        LBC_SHROUD = 5,
        LBC_TOO_CLOSE_TO_SUPPLIES = 6,
        LBC_HIDDEN_OBJECT = 7,
    };
    // Option bits of checkPlacement (0x08 is accepted and does nothing).
    enum LocalLegalToBuildOptions : uint32_t {
        TERRAIN_RESTRICTIONS = 0x01,
        CLEAR_PATH = 0x02,
        NO_OBJECT_OVERLAP = 0x04,
        USE_QUICK_PATHFIND = 0x08,
        SHROUD_REVEALED = 0x10,
        NO_ENEMY_OBJECT_OVERLAP = 0x20,
        IGNORE_STEALTHED = 0x40,
        FAIL_STEALTHED_WITHOUT_FEEDBACK = 0x80,
        // The check draws no foundation marks (the computer opponents' checks).
        NO_PLACEMENT_MARKS = 0x100,
    };
    virtual ~BuildAssistant() = default;
    // The per-frame sell processing.
    virtual void update() = 0;
    // Whether the builder may make the type now (CanMakeType; the default allows nothing).
    virtual int32_t canMakeUnit(const Object* builder, const ThingTemplate* thing) const { return CANMAKE_NO_PREREQ; }
    // Builds at once, owned by `owner`; a dozer builder is handed the structure to build instead.
    virtual Object* buildObjectNow(Object* builder, const ThingTemplate* thing, const Coord3D& position, float angle,
                                   Player* owner)
    {
        return nullptr;
    }
    virtual void buildObjectLineNow(Object* builder, const ThingTemplate* thing, const Coord3D& start,
                                    const Coord3D& end, float angle, Player* owner)
    {}
    // Whether the type may stand at the position (LegalBuildCode; options: LocalLegalToBuildOptions).
    // `player` only tells a skirmish computer player apart and may be null.
    virtual int32_t checkPlacement(const Coord3D& position, const ThingTemplate* thing, float angle, uint32_t options,
                                   const Object* builder, const Player* player)
    {
        return LBC_RESTRICTED_TERRAIN;
    }
    // The objects part of checkPlacement.
    virtual int32_t checkObjectsAtSite(const Coord3D& position, const ThingTemplate* thing, float angle,
                                       const Object* builder, uint32_t options, const Player* player)
    {
        return LBC_OBJECTS_IN_THE_WAY;
    }
    // Asks the client to highlight the foundations of the structures near a planned placement.
    virtual void highlightNearbyFoundations(const Coord3D& position, const ThingTemplate* thing) {}
    // Sends the owner's movable units off the footprint; false when something stays in the way.
    virtual bool clearSite(const ThingTemplate* thing, const Coord3D& position, float angle, Player* owner)
    {
        return false;
    }
    // The positions of a wall line from `start` towards `end` (start first), ending before the first
    // place the type may not stand; at most `maxCount`. Valid until the next call.
    virtual const std::vector<Coord3D>& computeLinePositions(const ThingTemplate* thing, float angle,
                                                             const Coord3D& start, const Coord3D& end, float tileSize,
                                                             int32_t maxCount, const Object* builder)
    {
        static const std::vector<Coord3D> none;
        return none;
    }
    virtual bool isLineTemplate(const ThingTemplate* thing) const { return false; }
    virtual bool isBuildableFromCommandSet(const Object* builder, const ThingTemplate* thing) const { return false; }
    virtual void sellObject(Object* object) {}
    // The assistant's own part of the match's save (its sell list); nothing until it keeps one.
    virtual void xferSellList(Xfer& xfer) { (void)xfer; }
};

// The match's victory rules (TheVictoryConditions); the questions answer false and 0 until a
// rule set is installed.
class Player;
// What the victory conditions decided so far in a match, as its save keeps it: the condition word,
// whether and when the game ended, whether the local player is out, and per listed player (in list
// order) whether its defeat was handled (its whole-map look given, its slot marked as left).
struct VictoryState {
    uint32_t conditions = 3;
    bool gameOver = false;
    uint32_t endFrame = 0;
    bool localDefeated = false;
    std::array<bool, 16> defeatHandled{};
};

class VictoryConditionsInterface {
public:
    virtual ~VictoryConditionsInterface() = default;
    // The state a save keeps, and its restore in a loaded match (after listPlayers).
    virtual VictoryState savedState() const { return {}; }
    virtual void restoreState(const VictoryState& state) { (void)state; }
    virtual void update() = 0;
    virtual bool isWinner(const Player* player) const
    {
        (void)player;
        return false;
    }
    virtual bool isLoser(const Player* player) const
    {
        (void)player;
        return false;
    }
    virtual bool isPlayerOut(const Player* player) const
    {
        (void)player;
        return false;
    }
    // Caches the match's players (the new-game start, before setVictoryConditions).
    virtual void listPlayers() {}
    virtual void setVictoryConditions(uint32_t conditions) { (void)conditions; }
    virtual bool localSideWon() const { return false; }
    virtual bool localSideLost() const { return false; }
    virtual bool isLocalPlayerOut() const { return false; }
    virtual bool isLocalObserver() const { return false; }
    virtual uint32_t gameOverFrame() const { return 0; }
};

class Condition;
class Parameter;
class ScriptAction;

// The script engine's action executor (TheScriptActions): every action number the engine does not
// perform itself. Script actions never report failure.
class ScriptActionsInterface {
public:
    virtual ~ScriptActionsInterface() = default;
    // Closes the result window; while `suppress` holds, later result windows stay closed.
    virtual void closeWindows(bool suppress) = 0;
    // A checksum mismatch: the network's own window takes the screen, no result window opens.
    void suppressWindows() { closeWindows(true); }
    virtual void reset() {}
    // Once per script update, before the sides' scripts run.
    virtual void update() {}
    virtual void executeAction(ScriptAction& action) { (void)action; }
};

// The script engine's condition evaluator (TheScriptConditions): every condition number above 4,
// and two questions of the sequential scripts.
class ScriptConditionsInterface {
public:
    virtual ~ScriptConditionsInterface() = default;
    virtual void reset() {}
    // Once per script update, before the sides' scripts run.
    virtual void update() {}
    virtual bool evaluateCondition(Condition& condition)
    {
        (void)condition;
        return false;
    }
    // Whether the team's members can use the command button now: every applicable member (`all`)
    // or one of them. The player parameter is not used.
    virtual bool isCommandButtonReady(Parameter* player, Parameter* team, Parameter* button, bool all)
    {
        (void)player, (void)team, (void)button, (void)all;
        return false;
    }
    // Whether every member (`all`) or one member of the team is inside a container.
    virtual bool isTeamContained(Parameter* team, bool all)
    {
        (void)team, (void)all;
        return false;
    }
};
