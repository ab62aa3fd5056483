#pragma once
// GameLogic (TheGameLogic): the owner of every Object of the simulation. This part holds
//  - ids: handed out in increasing order from 1 and never reused within a game; an id table indexed
//    by id that grows by doubling from 8,192 entries, so findObjectByID is a bounds check and an
//    array read;
//  - the live object list, threaded through the objects, newest first;
//  - two-step destruction: destroyObject marks an object DESTROYED and queues it, processDestroyList
//    frees the queue at the end of the frame (objects destroyed while it runs are freed in the same
//    pass), so no pointer held during a frame goes stale within it;
//  - the wake-up heap of every update module of every registered object, a min-heap on the modules'
//    schedule words (wake frame, then phase) with fixed sift rules: every peer runs the same heap
//    operations in the same order, so the order of modules due on one frame is part of the
//    simulation;
//  - the drawable helpers: an object's drawable is made and destroyed at once, in the logic's order,
//    through the thing factory (neither while no client exists); the rest goes through the
//    logic-to-client queue.
//
// It is also the logic's side of ThingLogicInterface: ThingFactory::createObject makes objects
// through it; and of StateMachineLogicInterface: the state machines read the frame and the object
// table through it, and it holds their transition depth counters.
//
// Ids stop at MAX_OBJECT_ID: running out of ids, and a table entry asked for beyond it (a corrupt
// loaded id), are ERROR_BUG rather than a wrapped id or a table of 2^32 pointers.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingLogic.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/System/GameLogicWakeUpHeap.h"
#include "GameEngine/Settings/Snapshot.h"

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Os {
class Clock;
}
class AIGroup;
class CommandButton;
class CommandList;
class GameMessage;
class Player;
class Drawable;
class GhostObjectManager;
class LogicTimingReport;
class LoadScreen;
class Object;
class PartitionManager;
class ScriptActionsInterface;
class ScriptConditionsInterface;
class ScriptEngine;
class StatsCollector;
class TerrainLogic;
class UpdateModule;
using UpdateModuleHeap = WakeUpHeap<UpdateModule>;

// Game modes.
enum GameMode : int32_t {
    GAME_SINGLE_PLAYER = 0,
    GAME_LAN = 1,
    GAME_SKIRMISH = 2,
    GAME_REPLAY = 3,
    GAME_SHELL = 4,
    GAME_INTERNET = 5,
    GAME_NONE = 6,
};

class GameLogic : public SubsystemInterface,
                  public ThingLogicInterface,
                  public StateMachineLogicInterface,
                  public Snapshot {
public:
    static constexpr std::size_t INITIAL_ID_TABLE_SIZE = 8192;
    // Largest id handed out or accepted in the table (8,388,607): 64 MiB of table at most.
    static constexpr uint32_t MAX_OBJECT_ID = (1u << 23) - 1;
    // Largest wake frame a schedule word holds.
    static constexpr uint32_t MAX_WAKE_FRAME = 0x3FFFFFFF;

    // Fills TheGameLogic and TheThingLogic where they are empty.
    GameLogic();
    // Frees every object; clears the slots that point here.
    ~GameLogic() override;

    static constexpr int32_t NETWORK_SLOTS = 8;
    // A loading network slot silent this long is given up.
    static constexpr uint32_t NETWORK_LOAD_TIMEOUT_MS = 60000;
    static constexpr uint32_t FRAMES_PER_MINUTE = 1800;
    // The state line comes at frame 1 and every multiple of this.
    static constexpr uint32_t STATE_LINE_INTERVAL = 900;

    // init: the match settings to their start values, a fresh set of the logic's own subsystems
    // (partition, ghost objects, terrain logic, script actions, conditions and engine, each from
    // its factory operation). Existing objects are not touched.
    void init() override;
    // Frees every object, resets the owned subsystems, the AI and the match settings; the id table
    // holds 8,192 empty entries again, the next id is 1 and the frame 0.
    void reset() override;
    // One logic frame; see GameLogicFrame.cpp for its steps.
    void update() override;

    // --- The logic's own subsystems ---
    // Each answers none until its subsystem exists; a none leaves the slot as it is (tests install
    // their fakes there).
    virtual std::unique_ptr<PartitionManager> createPartitionManager();
    virtual std::unique_ptr<GhostObjectManager> createGhostObjectManager();
    virtual std::unique_ptr<TerrainLogic> createTerrainLogic();
    virtual std::unique_ptr<ScriptActionsInterface> createScriptActions();
    virtual std::unique_ptr<ScriptConditionsInterface> createScriptConditions();
    virtual std::unique_ptr<ScriptEngine> createScriptEngine();
    // The play-statistics recorder of the match (published as TheStatsCollector).
    void setStatsCollector(std::unique_ptr<StatsCollector> collector);
    // The end of a game start (not on the shell map): the play-statistics recorder begins a new file,
    // made first when the global data's PlayStats is 1 or more.
    void startPlayStatsFile();

    // --- Match state ---
    int32_t getGameMode() const { return m_gameMode; }
    // The computer opponents' event log of this game (cleared at every new game and load).
    AIEventLog& aiEventLog() { return m_aiEventLog; }
    void setGameMode(int32_t mode) { m_gameMode = mode; }
    bool isInUpdate() const { return m_inUpdate; }
    float getMapWidth() const { return m_mapWidth; }
    float getMapHeight() const { return m_mapHeight; }
    int32_t getRankLevelLimit() const { return m_rankLevelLimit; }
    // Values below 1 are stored as 1.
    void setRankLevelLimit(int32_t limit) { m_rankLevelLimit = limit < 1 ? 1 : limit; }
    uint16_t getSuperweaponLimit() const override { return m_superweaponLimit; }
    void setSuperweaponLimit(uint16_t limit) { m_superweaponLimit = limit; }
    uint32_t getGraceEndFrame() const { return m_graceEndFrame; }
    void setGraceEndFrame(uint32_t frame) { m_graceEndFrame = frame; }
    bool isNewGamePending() const { return m_newGamePending; }
    void setNewGamePending(bool pending) { m_newGamePending = pending; }
    bool isLoadingGame() const { return m_loadingGame; }
    void setLoadingGame(bool loading) { m_loadingGame = loading; }
    bool isScoreKeepingEnabled() const { return m_scoreKeepingEnabled; }
    void setScoreKeepingEnabled(bool enabled) { m_scoreKeepingEnabled = enabled; }
    bool getScriptFlag(int32_t which) const { return which >= 0 && which < 3 && m_scriptFlags[which]; }
    void setScriptFlag(int32_t which, bool value)
    {
        if (which >= 0 && which < 3)
            m_scriptFlags[which] = value;
    }
    int32_t getHulkLifetimeOverride() const { return m_hulkLifetimeOverride; }
    void setHulkLifetimeOverride(int32_t frames) { m_hulkLifetimeOverride = frames; }
    int32_t getRankPoints() const { return m_rankPoints; }
    uint32_t getLastLogicCRC() const { return m_lastLogicCRC; }

    // --- Logic CRC and desync reports (GameLogicCRC.cpp) ---
    // getCRC modes: compute now, or answer the last periodic CRC.
    static constexpr int32_t CRC_RECALC = 1;
    static constexpr int32_t CRC_CACHED = 0;
    // CRC_RECALC: the light CRC (empty dump name) or the deep CRC, which also writes every byte it
    // checksums to the dump file and an index of it to the dump name + ".idx". Any other mode
    // answers the last periodic CRC and writes nothing. Write errors of a deep dump are thrown.
    uint32_t getCRC(int32_t mode = CRC_RECALC, const AsciiString& deepDumpName = AsciiString());
    // Phase 2 of the frame: every message through logicMessageDispatcher, then the comparison of the
    // CRCs the players reported this frame.
    void processCommandList(CommandList& list);
    // The CRCs reported this frame by player index.
    const std::map<int32_t, uint32_t>& getReportedCRCs() const { return m_reportedCRCs; }
    bool hasLocalCRCArrived() const { return m_localCRCArrived; }
    // One report set per game in the user data folder's "Desync\": a deep dump of the state, its
    // index and a text comparing the reported CRCs. Nothing when this game already wrote one.
    void writeDesyncReport(const std::map<int32_t, uint32_t>& reports, int32_t playersConnected);
    // The plain CRC report file (per-subsystem and per-object CRCs); false when it cannot be written.
    bool writeCRCReport(const char* fileName);
    // The path base of this game's desync report (empty when none was written); forgotten when the
    // recorder stops recording.
    static AsciiString getDesyncReportBase();
    static void forgetDesyncReport();

    // --- Player messages (GameLogicDispatch.cpp) ---
    // Executes one message of the frame on behalf of the player it names. `userData` is not used.
    void logicMessageDispatcher(GameMessage* message, void* userData);
    // Selection of the players of `playerMask` (bit n: player n).
    void selectObject(Object* object, bool newSelection, uint16_t playerMask, bool affectClient);
    void deselectObject(Object* object, uint16_t playerMask, bool affectClient);
    // A beacon of the player at the position (moved inside the active boundary); none and
    // `tooMany` set when the player's beacon limit stopped it.
    Object* placeBeacon(Player* player, Coord3D& position, bool& tooMany);
    // The preparation of a new game without the logic rate and without starting it.
    void prepareNewGame(int32_t gameMode, int32_t difficulty, int32_t rankPoints);
    // The start of a game (GameLogicStart.cpp). A new game's first call shows a mission's load
    // screen and leaves the start pending; the frame's call, or a save-game load, does the rest.
    void startNewGame(bool loadingSaveGame);
    // The map folder's "map.ini" and "solo.ini" as overrides, and its strings; false when a
    // definition file failed or the path leaves the game folders.
    bool loadMapIniFiles(const AsciiString& mapPath);
    // The file a start plays: the name as the game folders have it (loose files, archives, mods),
    // else a "Maps\..." name found below the user map folder; the name itself when neither has it.
    static AsciiString findStartMap(const AsciiString& mapName);
    // The folders a start looked in for the map, for the reason of a missing one.
    static std::string mapSearchText(const AsciiString& mapName);
    // The load screen of the game mode (none where the interface makes none).
    void createLoadScreen(bool loadingSaveGame);
    LoadScreen* loadScreen() const { return m_loadScreen.get(); }
    // Progress 0 to 101 on the load screen; 0 and 100 time the load for the diagnostic log.
    void updateLoadProgress(int32_t step);
    // MSG_TEST_AID runs its diagnostic command through this handler (none: nothing happens).
    using TestAidHandler = std::function<void(const GameMessage& message, Player* player, AIGroup* group)>;
    void setTestAidHandler(TestAidHandler handler) { m_testAidHandler = std::move(handler); }

    // Mode predicates.
    bool isInGame() const { return m_gameMode != GAME_NONE; }
    bool isInShellGame() const { return m_gameMode == GAME_SHELL; }
    bool isInMultiplayerGame() const { return m_gameMode == GAME_LAN || m_gameMode == GAME_INTERNET; }
    // Game mode 0, or playing back a replay recorded in game mode 0.
    bool isSingleGameOrItsReplay() const;
    // A new game waits for the display's movie.
    bool isStartWaitingForMovie() const;

    // Before a map is loaded: map size 64 x 64, frame 0, no objects in the list, an empty heap, and
    // unless `keepObjectIDs` the next id 1.
    void prepareForNewMap(bool keepObjectIDs);

    // --- The icons and bars over units (a script switches them off and on) ---
    bool isDrawIconUIEnabled() const { return m_drawIconUI; }
    void setDrawIconUIEnabled(bool enabled) { m_drawIconUI = enabled; }
    // Units drawn behind buildings, and the particle cap, as scripts switch them (read by the client).
    bool isOcclusionEnabled() const { return m_occlusion; }
    void setOcclusionEnabled(bool enabled) { m_occlusion = enabled; }
    bool isParticleCapEnabled() const { return m_particleCap; }
    void setParticleCapEnabled(bool enabled) { m_particleCap = enabled; }

    // --- Pause ---
    bool isGamePaused() const { return m_paused; }
    // Pausing saves and switches off the interface's input, shows the pause cursor and pauses the
    // audio; resuming restores what that pause saved. Nothing when the state does not change.
    void setGamePaused(bool paused, bool pauseMusic);

    // --- Grace period ---
    // True while the grace period lasts when an ENEMIES player among the source (the source
    // object's controlling player, else the players of `sourcePlayerMask`) attacks the victim's
    // player.
    bool isHostileActionBlockedByGracePeriod(const Object* victim, const Object* source,
                                             uint16_t sourcePlayerMask) const;

    // --- Network loading ---
    // The steady clock the load wait measures (the system clock unless a test sets one).
    void setClock(Os::Clock* clock) { m_clock = clock; }
    uint32_t currentMilliseconds() const;
    void onNetworkLoadProgress(int32_t slot, int32_t percent);
    void onNetworkLoadComplete(int32_t slot);
    void resetNetworkLoadTimes();
    void stopWaitingForNetworkLoads() { m_stopWaitingForLoads = true; }
    void checkNetworkLoadTimeout();
    bool areNetworkLoadsDone() const;
    bool isStoppedWaitingForLoads() const { return m_stopWaitingForLoads; }
    // A start that cannot go on: logs "game start abandoned: <reason>", keeps the reason and goes
    // back to the shell (or out of the network game); the game end that follows reports it.
    void abandonGameStart(const std::string& reason);
    // The reason of the latest abandoned start; empty once a later start has read its map.
    const std::string& lastStartFailure() const { return m_lastStartFailure; }
    // The starts that read their map (and so went on to play).
    uint32_t startedGameCount() const { return m_startedGames; }

    // --- Game end ---
    // Ends the game or the shell map: the final statistics, the score screen when asked for (never
    // for the shell map), the engine's reset, game mode none, the in-game windows closed; with
    // -replay the program quits. Nothing in game mode none.
    void endGame(bool showScoreScreen);
    // Asks the client to close every in-game window that may still be open (not the command bar
    // itself).
    void closeWindows();
    bool isEnding() const { return m_ending; }

    // --- Overrides set by scripts ---
    void setBuildableStatusOverride(const ThingTemplate* thing, int32_t value);
    bool getBuildableStatusOverride(const ThingTemplate* thing, int32_t& value) const override;
    // The button a command set shows in a slot instead of its own (null: the slot shows nothing). The
    // buttons belong to the command-button store, which outlives every match. A slot outside 0..17
    // is ignored (no such slot exists, and a saved key for one would refuse the save's load).
    void setCommandButtonOverride(const AsciiString& commandSetName, int32_t slot, const CommandButton* button);
    bool getCommandButtonOverride(const AsciiString& commandSetName, int32_t slot,
                                  const CommandButton*& button) const override;

    // --- Logic timing ---
    // The three report lines; false without a record or before its first tick.
    bool formatLogicTimingReport(std::string& phases, std::string& modules, std::string& peak) const;
    void deleteLogicTimingReport();
    const LogicTimingReport* getLogicTimingReport() const { return m_timing.get(); }

    // --- Frames ---
    uint32_t getFrame() const { return m_frame; }
    // For the logic frame and tests: the frame every schedule is measured against.
    void setFrame(uint32_t frame) { m_frame = frame; }
    // Records the current frame as the last change of the set of objects.
    void markObjectsChanged() { m_frameObjectsChanged = m_frame; }
    uint32_t getFrameObjectsChanged() const { return m_frameObjectsChanged; }

    // --- Objects and ids ---
    // A new object from "ObjectPool" (a throwing constructor gives its block back and the error
    // passes on).
    Object* newObject(const ThingTemplate* thing, uint64_t statusBits, Team* team) override;
    void finishObjectCreation(Object& object) override;
    void removeUpgrade(Object& object, const UpgradeMaskType& upgrade) override;

    // The next id; ERROR_BUG once MAX_OBJECT_ID has been handed out.
    ObjectID allocateObjectID();
    ObjectID getNextObjectID() const { return m_nextObjectID; }
    // For loading: the next id to hand out (at most MAX_OBJECT_ID + 1).
    void setNextObjectID(ObjectID id);
    // Grows the table to cover the object's id (ERROR_BUG past MAX_OBJECT_ID) and enters it.
    void addObjectToIDTable(Object* object);
    // Empties the object's entry when it names the object; nothing for null.
    void removeObjectFromIDTable(Object* object);
    Object* findObjectByID(ObjectID id) const
    {
        return id != INVALID_ID && id < m_objectTableSize ? m_objectTable[id] : nullptr;
    }
    std::size_t getIDTableSize() const { return m_objectTableSize; }

    // --- What the state machines read (StateMachineLogic.h) ---
    uint32_t machineFrame() const override { return m_frame; }
    Object* machineFindObject(ObjectID id) const override { return findObjectByID(id); }
    ObjectID machineObjectID(const Object& object) const override;
    Coord3D machineObjectPosition(const Object& object) const override;

    // Links the object at the head of the list, enters it in the id table and puts its update
    // modules into the heap in module order.
    void registerObject(Object* object);
    Object* getFirstObject() const { return m_objectList; }
    // Counted by walking the list.
    uint32_t getObjectCount() const;

    // Nothing for null or an object already DESTROYED; otherwise marks, notifies and queues it.
    void destroyObject(Object* object);
    // destroyObject's marking for every live object, then processDestroyList.
    void destroyAllObjects();
    // Frees every queued object in queue order: heap removal, action line, unlink, id table, delete.
    void processDestroyList();
    std::size_t getDestroyListSize() const { return m_destroyList.size(); }

    // --- Drawables ---
    void bindObjectAndDrawable(Object* object, Drawable* drawable);
    void createDrawableForObject(Object* object);
    void destroyDrawableOfObject(Object* object);

    // --- Wake-up heap ---
    // Moves the module to `newWakeFrame` (clamped to MAX_WAKE_FRAME). Nothing for the module
    // running now, for its current wake frame, and for a module due this frame asked to wait one
    // more frame (frame 0 excepted). A module of an object not yet registered only stores its key.
    // A module whose heap index is out of range or names another module is a fatal error.
    void rescheduleUpdateModule(Object* object, UpdateModule* module, uint32_t newWakeFrame);
    // Phase 3 of the logic frame: runs every module due by now in heap order and reschedules each by
    // its answer.
    void updateSleepyModules();
    // After a load: every module leaves the heap; `savedOrder` first, then the update modules of the
    // live objects not in it (newest object first, module order), then heap-ordered.
    void rebuildSleepyHeap(const std::vector<UpdateModule*>& savedOrder);
    UpdateModule* getCurrentUpdateModule() const { return m_currentUpdateModule; }
    const std::vector<UpdateModule*>& getSleepyHeap() const { return m_sleepyHeap.items(); }

    // --- Save and load (GameLogicSave.cpp) ---
    static constexpr uint8_t SAVE_VERSION = 15;
    void crc(Xfer&) override {}
    // The match: frame, objects by type table, campaign and caves, trigger areas, match settings,
    // the logic random state, the next id, the wake-up order, the weapons' pending delayed damage and
    // the orders waiting in the message stream for the next frame. Bad data is SaveCode 6.
    void xfer(Xfer& xfer) override;
    // Next id, then the wake-up heap in the saved order (objects not in it after).
    void loadPostProcess() override;
    // Puts the loaded random state into the logic generator (the loader calls it after every block).
    void applyLoadedRandomState();
    bool hasLoadedRandomState() const { return m_loadedRandomPending; }
    // Appends the loaded game's waiting orders to the message stream (the loader calls it after
    // every block of a load that succeeded); dropLoadedCommands forgets them.
    void queueLoadedCommands();
    void dropLoadedCommands() { m_loadedCommands.clear(); }
    // The campaign's save block until the campaign manager exists (none: nothing is transferred).
    void setCampaignSnapshot(Snapshot* campaign) { m_campaignSnapshot = campaign; }

private:
    // The dispatcher's table of message handlers by family (GameLogicDispatch.cpp).
    struct MessageHandlers;
    // The steps of startNewGame in their order (GameLogicStart.cpp); a step answering false ends the
    // start.
    struct NewGameStart;
    // The setup of the slots: colours, factions and start spots (abandons the start when they fail).
    bool prepareStartSlots(NewGameStart& start);
    void showStartLoadScreen(NewGameStart& start);
    // The map and its definitions (abandons the start when they cannot be read).
    bool loadStartMap(NewGameStart& start);
    // The sides and teams of the slots and of the replay observer.
    void addStartSides(NewGameStart& start);
    // The players, the scripts and the victory conditions (false when the multiplayer scripts fail).
    bool createStartPlayers(NewGameStart& start);
    // The map's extent, the partition, the shroud, walls, landmark bridges and the pathfinder.
    void prepareStartTerrain(NewGameStart& start);
    // The map's objects, trees and props, then the slots' starting units.
    void placeStartObjects(NewGameStart& start);
    // The client's controls and camera, the players' new game and their skill points.
    void startClientView(NewGameStart& start);
    // A network game waits for every player's load.
    void waitForStartLoads(NewGameStart& start);
    void enterStartedGame(NewGameStart& start);
    // Reports the frame before's missing CRCs unless every player who lacked one has left since.
    void judgeMissingCRCs();
    void xferObjectTOC(Xfer& xfer);
    void removeMapObjectsSavedAgain();
    void xferObjects(Xfer& xfer, uint32_t version);
    void xferTriggerAreas(Xfer& xfer);
    void xferOverrides(Xfer& xfer, uint32_t version);
    void xferHeapOrder(Xfer& xfer);
    void xferDelayedDamage(Xfer& xfer);
    void xferWaitingCommands(Xfer& xfer);
    void xferVictoryState(Xfer& xfer);
    void resetMatchSettings();
    // MSG_LOGIC_CRC: the sender's CRC into reportedCRCs (or to the recorder in a replay).
    void recordReportedCRC(const GameMessage& message, const Player& player);
    void deleteOwnedSubsystems();
    void runFrame();
    Os::Clock& clock() const;
    void writeFrameDiagnostics();
    void clearSleepyHeap();
    void resetRegistry();
    // Steps 2 to 7 of destroyObject (the object is not yet DESTROYED).
    void markDestroyed(Object* object);
    void insertIntoHeap(UpdateModule* module);
    // Appends with the module's current key, without sifting.
    void appendToHeap(UpdateModule* module);
    void removeModulesOfObject(const Object* object);
    void logDestroyedObject(const Object& object) const;

    uint32_t m_frame = 0;
    uint32_t m_frameObjectsChanged = 0;
    ObjectID m_nextObjectID = static_cast<ObjectID>(1);
    // Zeroed by the heap (calloc): a table grown for a high loaded id costs only the pages its
    // entries touch, and the reset gives it back.
    struct FreeIDTable {
        void operator()(Object** table) const { std::free(table); }
    };
    // A zeroed table of `size` entries holding the entries of the old one below it.
    void resizeIDTable(std::size_t size);
    std::unique_ptr<Object*[], FreeIDTable> m_objectTable;
    std::size_t m_objectTableSize = 0;
    std::size_t m_objectTableUsedEnd = 0; // entries from here on were never set since the table was zeroed
    Object* m_objectList = nullptr;
    std::vector<Object*> m_destroyList;
    // Keyed by each module's schedule word, which it mirrors.
    UpdateModuleHeap m_sleepyHeap;
    UpdateModule* m_currentUpdateModule = nullptr;

    int32_t m_gameMode = GAME_NONE;
    uint32_t m_lastLogicCRC = 0;
    bool m_inUpdate = false;
    bool m_newGamePending = false;
    bool m_loadingGame = false;
    bool m_stopWaitingForLoads = false;
    bool m_slotLoaded[NETWORK_SLOTS] = {};
    uint32_t m_slotProgressTime[NETWORK_SLOTS] = {};
    bool m_paused = false;
    bool m_drawIconUI = true;
    bool m_occlusion = true;
    bool m_particleCap = true;
    uint32_t m_graceEndFrame = 0;
    uint16_t m_superweaponLimit = 0;
    int32_t m_rankLevelLimit = 1000;
    int32_t m_rankPoints = 0;
    bool m_scoreKeepingEnabled = true;
    bool m_scriptFlags[3] = {true, true, true};
    int32_t m_hulkLifetimeOverride = -1;
    float m_mapWidth = 64.0f;
    float m_mapHeight = 64.0f;
    std::unordered_map<std::string, int32_t> m_buildableOverrides;
    // Key: the character of code 48 + slot, then the command set's name.
    std::unordered_map<std::string, const CommandButton*> m_commandButtonOverrides;
    Os::Clock* m_clock = nullptr;
    bool m_crcIntervalReported = false;
    bool m_ending = false;
    bool m_startFailed = false;
    std::string m_lastStartFailure;
    uint32_t m_startedGames = 0;
    std::unique_ptr<LogicTimingReport> m_timing;
    std::map<int32_t, uint32_t> m_reportedCRCs;
    uint8_t m_reportedCRCSlots = 0; // the network slots whose CRC arrived in this frame
    bool m_localCRCArrived = false;
    // A frame whose CRCs agreed but lacked some connected players': judged with the next frame, once
    // a leave that frame releases has been processed.
    struct MissingCRCs {
        uint32_t frame = 0;
        uint8_t slots = 0; // 0: nothing pending
        int32_t players = 0;
        std::map<int32_t, uint32_t> reports;
    } m_missingCRCs;
    TestAidHandler m_testAidHandler;
    // Save and load.
    std::vector<std::pair<AsciiString, uint16_t>> m_objectTOC;
    std::vector<std::pair<ObjectID, int32_t>> m_savedHeapOrder;
    RandomState m_loadedRandomState{};
    bool m_loadedRandomPending = false;
    struct MessageDelete {
        void operator()(GameMessage* message) const;
    };
    std::vector<std::unique_ptr<GameMessage, MessageDelete>> m_loadedCommands;
    ObjectID m_savedIDFloor = INVALID_ID;
    Snapshot* m_campaignSnapshot = nullptr;
    // The start's load screen and load timing.
    std::shared_ptr<LoadScreen> m_loadScreen;
    uint32_t m_loadTimeStart = 0;
    bool m_loadTimed = false;

    std::unique_ptr<PartitionManager> m_partitionManager;
    std::unique_ptr<GhostObjectManager> m_ghostObjectManager;
    std::unique_ptr<TerrainLogic> m_terrainLogic;
    std::unique_ptr<ScriptActionsInterface> m_scriptActions;
    std::unique_ptr<ScriptConditionsInterface> m_scriptConditions;
    std::unique_ptr<ScriptEngine> m_scriptEngine;
    AIEventLog m_aiEventLog;
    std::unique_ptr<StatsCollector> m_statsCollector;
};
