#pragma once
// GameScriptEngine: the script engine of a running game (TheScriptEngine, owned by the logic). Once
// per logic frame its update evaluates every side's scripts with that side as the current player,
// runs their true or false actions, counts the script timers and both end countdowns down, advances
// the screen fade, runs the teams' update and then advances the sequential scripts (one queue of
// them per team or named unit, ScriptEngineSequential.cpp). It owns the script templates, the counters,
// flags and timers, the attack priority sets, the object-type lists, the named objects, the event
// notices, the wind, the fade, the time-freeze flag, the global difficulty and the clocks the
// client's camera, movie and music effects are answered from (logic data, alike on every peer).
//
// Actions the engine does not perform go to TheScriptActions, conditions above 4 to
// TheScriptConditions; while a slot is null such an action does nothing and such a condition is
// false. Texts for the script debugger go to the debug sink (none: nowhere) and to the optional
// script debugger; script runs go to the script trace (ScriptDebugLink).
//
// While the engine exists, the "ScriptAction" and "ScriptCondition" definition blocks read into its
// templates (installScriptTemplateBlocks); without it they are skipped.
//
// Save block ("CHUNK_ScriptEngine"), version 8: see ScriptEngineSave.cpp. The engine adds nothing to
// the logic CRC.
//
// Logic thread only; the client and display read the time-freeze flag, the fade and the wind
// between logic steps.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptDebugLink.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptTemplates.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptVariables.h"
#include "GameEngine/GameLogic/ScriptEngine/SequentialScript.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Condition;
class ParameterSlots;
class GamePlayer;
class GameTeam;
class PolygonTrigger;
class ScriptGroup;
class ScriptList;
class TeamPrototype;

class GameScriptEngine final : public ScriptEngine, public ::Snapshot {
public:
    // Frames from the start of the end-of-game countdown to the message that ends the game.
    static constexpr int32_t END_OF_GAME_FRAMES = 120;
    static constexpr int32_t MAX_COUNTERS = 256;
    static constexpr int32_t MAX_FLAGS = 256;
    static constexpr int32_t MAX_ATTACK_PRIORITY_SETS = 256;
    static constexpr int32_t MAX_PLAYERS = 16;
    static constexpr uint8_t SAVE_VERSION = 8;
    // Visits of one table position in a row per pass of the sequential scripts.
    static constexpr int32_t MAX_SEQUENTIAL_VISITS = 21;
    // Warnings about a team named without a specific instance, per engine.
    static constexpr int32_t MAX_UNSPECIFIC_TEAM_WARNINGS = 10;

    enum FadeType : int32_t { FADE_NONE = 0, FADE_SUBTRACT = 1, FADE_ADD = 2, FADE_SATURATE = 3, FADE_MULTIPLY = 4 };

    struct Counter {
        int32_t value = 0;
        AsciiString name;
        bool countsDown = false;
    };
    struct Flag {
        bool value = false;
        AsciiString name;
    };
    struct Fade {
        int32_t type = FADE_NONE;
        float minimum = 0.0f;
        float maximum = 0.0f;
        float current = 0.0f;
        int32_t frame = 0;
        int32_t increaseFrames = 0;
        int32_t holdFrames = 0;
        int32_t decreaseFrames = 0;
    };
    struct Wind {
        float direction = 0.0f;
        float sine = 0.0f;
        float cosine = 0.0f;
        float swayAmount = 0.0f;
        float leanAmount = 0.0f;
        float swayRandomness = 0.0f;
        int16_t swayFrames = 1;
        int16_t version = 0;
    };
    struct NamedObject {
        AsciiString name;
        ObjectID id = INVALID_ID;
        // Only to recognise the destruction notice, which arrives after the object's id became 0;
        // never dereferenced.
        const Object* identity = nullptr;
    };
    struct NamedReveal {
        AsciiString revealName;
        AsciiString waypointName;
        float radius = 0.0f;
        AsciiString playerName;
    };
    struct NameAndValue {
        AsciiString name;
        uint32_t value = 0;
    };
    struct NameAndPosition {
        AsciiString name;
        Coord3D position{};
    };
    using NoticeLists = std::array<std::vector<NameAndValue>, MAX_PLAYERS>;
    // One owner's sequential scripts: the running one first, the queued ones behind it.
    using SequentialSlot = std::deque<std::unique_ptr<SequentialScript>>;
    using DebugSink = std::function<void(const AsciiString& text)>;

    GameScriptEngine();
    ~GameScriptEngine() override;
    GameScriptEngine(const GameScriptEngine&) = delete;
    GameScriptEngine& operator=(const GameScriptEngine&) = delete;

    // --- Lifecycle ---
    // Fills the templates and numbers their editor names, then clears the state as a reset does
    // (the engine's start-up logic rate stays as the engine set it).
    void init() override;
    // Puts the logic rate back to the definitions' limit and clears the state.
    void reset() override;
    void newMap() override;
    void update() override;

    const ScriptTemplates& templates() const { return m_templates; }
    const ActionTemplate* actionTemplate(uint32_t type) const override { return m_templates.actionTemplate(type); }
    const ConditionTemplate* conditionTemplate(uint32_t type) const { return m_templates.conditionTemplate(type); }

    // --- Evaluation ---
    // One script, whatever its subroutine flag.
    void evaluateScript(Script& script);
    // Every script of the chain except subroutines.
    void evaluateScriptList(Script* first);
    bool evaluateConditions(Script& script, Team* team, Player* player) override;
    // Runs the chain in order (the engine's own numbers here, every other one by TheScriptActions).
    void executeActions(ScriptAction* first);
    // The chain with `team` as the current team and its player as the current player.
    void executeActionsWithTeam(ScriptAction* first, Team* team);
    void executeActions(ScriptAction* actions, Team* team) override { executeActionsWithTeam(actions, team); }

    // --- Context ---
    Player* getCurrentPlayer() const { return m_currentPlayer; }
    // The current player; reports an unexpected null to the debug sink.
    Player* thisPlayerChecked();
    Team* getCurrentTeam() const { return m_currentTeam; }
    Team* getCurrentTeamInstance() const { return m_currentTeamInstance; }
    Object* getCurrentObject() const { return m_currentObject; }
    void setSequentialScriptObject(Object* object) { m_sequentialScriptObject = object; }

    // --- Names ---
    Player* findPlayer(const AsciiString& name);
    Player* thisPlayersEnemy() override;
    Team* findTeam(const AsciiString& name) override;
    Object* findObject(const AsciiString& name);
    PolygonTrigger* findTriggerArea(const AsciiString& name);
    Script* findScript(const AsciiString& name) override;
    ScriptGroup* findGroup(const AsciiString& name);
    bool isNamedObjectDead(const AsciiString& name) const;
    void reassignDeadObjectName(Object* object) override;
    void forgetNamedObject(const Object* object);
    void giveObjectScriptName(const AsciiString& name, Object* object);
    void onNamedObjectDestroyed(Object& object);
    void callSubroutine(const AsciiString& name, Team* team) override;
    void callSubroutineForObject(const AsciiString& name, Object* object) override;
    void transferObjectName(const Object& from, Object& to) override;
    const std::vector<NamedObject>& namedObjects() const { return m_namedObjects; }

    // --- Variables ---
    // Index of the counter (flag) of that name, created while a slot is free; 0 when all are used.
    int32_t findOrCreateCounter(const AsciiString& name);
    int32_t findOrCreateFlag(const AsciiString& name);
    // The counter of that name without creating one; null for none.
    const Counter* getCounterByName(const AsciiString& name) const;
    bool getCounterValue(const AsciiString& name, int32_t& value) const override;
    const Counter& counter(int32_t index) const { return m_counters[static_cast<std::size_t>(index)]; }
    const Flag& flag(int32_t index) const { return m_flags[static_cast<std::size_t>(index)]; }
    int32_t getNumCounters() const { return m_numCounters; }
    int32_t getNumFlags() const { return m_numFlags; }
    void clearTeamBuildingFlags();
    // Seconds of game time as frames: ceiling(seconds x 30), saturated to the 32-bit range.
    static int32_t secondsToFrames(float seconds);

    AttackPrioritySet* findOrCreateAttackPrioritySet(const AsciiString& name, bool create);
    // The set of that name, else the default set.
    const AttackPrioritySet* findAttackPrioritySet(const AsciiString& name) const;
    const AttackPriorityInfo* getDefaultAttackPrioritySet() const override { return &m_prioritySets[0]; }
    const AttackPriorityInfo* attackPrioritySetByName(const AsciiString& name) const override
    {
        return findAttackPrioritySet(name);
    }

    const ObjectTypes* getObjectTypeList(const AsciiString& name) const;
    void editObjectTypeList(const AsciiString& listName, const AsciiString& typeName, bool add);
    const std::vector<std::unique_ptr<ObjectTypes>>& objectTypeLists() const { return m_objectTypeLists; }

    void addNamedReveal(const NamedReveal& reveal);
    bool hasNamedReveal(const AsciiString& revealName) const;
    void applyNamedReveal(const AsciiString& revealName);
    void undoNamedReveal(const AsciiString& revealName);
    void removeNamedReveal(const AsciiString& revealName);

    int32_t getLostObjectCount(int32_t playerIndex, const AsciiString& type) const;
    void setLostObjectCount(int32_t playerIndex, const AsciiString& type, int32_t count);

    // --- Notices ---
    void recordCompletedMovie(const AsciiString& name);
    void recordSpecialPowerStarted(int32_t playerIndex, const AsciiString& name, ObjectID object);
    void recordSpecialPowerMidway(int32_t playerIndex, const AsciiString& name, ObjectID object);
    void recordSpecialPowerFinished(int32_t playerIndex, const AsciiString& name, ObjectID object);
    void recordUpgradeBuilt(int32_t playerIndex, const AsciiString& name, ObjectID object);
    void recordScienceGained(int32_t playerIndex, ScienceType science) override;
    void recordShellEvent(const AsciiString& name) override;
    void signalUIEvent(const AsciiString& name) override { recordShellEvent(name); }
    void notifyOfTriggeredSpecialPower(int32_t playerIndex, const AsciiString& powerName, ObjectID object) override
    {
        recordSpecialPowerStarted(playerIndex, powerName, object);
    }
    void recordCompletedSpecialPower(int32_t playerIndex, const SpecialPowerTemplate* power, ObjectID creator) override;

    bool consumeCompletedMovie(const AsciiString& name, bool remove);
    bool hasSpeechFinished(const AsciiString& name, bool remove);
    bool hasSoundFinished(const AsciiString& name, bool remove);
    bool hasSpecialPowerStarted(int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object);
    bool hasSpecialPowerMidway(int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object);
    bool hasSpecialPowerFinished(int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object);
    bool hasUpgradeBeenBuilt(int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object);
    bool hasScienceBeenGained(int32_t playerIndex, ScienceType science, bool remove);
    void setToppleDirectionFor(const AsciiString& name, const Coord3D* direction);
    void toppleDirectionFor(const Object& object, Coord3D* out) const;
    void toppleDirectionFor2D(const Object& object, Coord2D* inOut) const;

    // --- Switches, countdowns, fade, wind ---
    void markObjectsChanged() override;
    void notifyOfObjectDestruction(Object& object) override { onNamedObjectDestroyed(object); }
    bool getObjectsShouldReceiveDifficultyBonus() const override { return m_difficultyBonusesEnabled; }
    void setObjectsShouldReceiveDifficultyBonus(bool enabled) { m_difficultyBonusesEnabled = enabled; }
    // --- Script debugger and trace (ScriptDebugLink) ---
    // The debugger's hold; never in a network game or a replay, where it would stop one machine.
    bool isHeldByDebugWindow() const override;
    bool skipDrawForDebugWindow() const override { return m_debugLink.skipDraw(currentFrame()); }
    ScriptDebugLink& debugLink() { return m_debugLink; }
    // While the script trace variable is defined, popup messages show nothing.
    bool suppressesPopupMessages() { return m_debugLink.suppressesPopups(); }
    bool isTimeFrozen() const override { return m_timeFrozen; }
    bool isScreenFadeActive() const override { return m_fade.type != FADE_NONE; }
    int32_t screenFadeKind() const override { return m_fade.type; }
    float screenFadeValue() const override { return m_fade.current; }
    Breeze getBreeze() const override
    {
        return Breeze{m_wind.sine,
                      m_wind.cosine,
                      m_wind.swayAmount,
                      m_wind.leanAmount,
                      m_wind.swayRandomness,
                      m_wind.swayFrames,
                      static_cast<uint16_t>(m_wind.version)};
    }
    void setTimeFrozen() { m_timeFrozen = true; }
    void clearTimeFrozen() { m_timeFrozen = false; }
    void continueFromDebugWindow() override { m_debugLink.forceContinue(); }
    void appendDebugMessage(const char* text) override;
    void appendDebugMessage(const AsciiString& text, bool pause);
    void setDebugSink(DebugSink sink) { m_debugSink = std::move(sink); }
    void setGlobalDifficulty(int32_t difficulty) override { m_globalDifficulty = difficulty; }
    int32_t getGlobalDifficulty() const override { return m_globalDifficulty; }
    void beginEndOfGameCountdown() override { m_endGameTimer = END_OF_GAME_FRAMES; }
    void beginQuickEndOfGameCountdown() { m_endGameTimer = 1; }
    void beginCloseWindowCountdown() { m_closeWindowTimer = END_OF_GAME_FRAMES; }
    void setLocalDefeat() { m_localDefeat = true; }
    bool isLocalDefeat() const { return m_localDefeat; }
    bool isSquadVictimClosestFirst() const override { return m_victimUsesNormalDifficulty; }
    void setSquadVictimClosestFirst(bool value) { m_victimUsesNormalDifficulty = value; }
    void setMusicTrack(const AsciiString& name) { m_musicTrack = name; }

    // --- Clocks of the client's camera, movies and music, kept as logic data ---
    // The camera and movie actions say when what they start ends; every peer answers alike, with
    // or without a display. The scripted camera moves until `frame` (0: not moving).
    void setCameraMovementEnd(uint32_t frame) { m_cameraMovementEnd = frame; }
    // Logic frames a scripted camera move of `milliseconds` takes: floor(max(1, t) / 33) + 1.
    static uint32_t scriptedMoveSteps(int32_t milliseconds);
    // A scripted move of `milliseconds` starts now: the camera moves until the later of the end
    // already set and now + scriptedMoveSteps.
    void startScriptedCameraMove(int32_t milliseconds);
    uint32_t cameraMovementEnd() const { return m_cameraMovementEnd; }
    bool isCameraMoving() const { return m_cameraMovementEnd != 0 && currentFrame() < m_cameraMovementEnd; }
    // Logic time stands still for the scripted move under way at the end of this script update
    // (one started after this call in the same update counts too); the freeze ends with the move.
    void freezeTimeForCameraMove() { m_cameraFreezesTime = true; }
    // This update is held for the camera: the logic frame does not advance. A held update still
    // moves the camera one frame, so the next update counts that frame off the clock: the freeze
    // lasts exactly the move's frames, and the clock shows the move finished when time runs again.
    bool holdsTimeForCameraMove() const override { return m_cameraHoldsUpdate; }
    // The movie counts as completed once the logic reaches `endFrame`.
    void startMovieClock(const AsciiString& name, uint32_t endFrame);
    // The track has been played `plays` times in all.
    void setMusicPlays(const AsciiString& track, uint32_t plays);
    bool hasMusicTrackCompleted(const AsciiString& track, int32_t plays) const;

    // Frames left of the end-of-game countdown: -1 while it is off, 0 once it ran out.
    int32_t getEndGameTimer() const { return m_endGameTimer; }
    bool isEndOfGameCountdownRunning() const override { return m_endGameTimer > 0; }
    int32_t getCloseWindowTimer() const { return m_closeWindowTimer; }
    uint32_t getLastObjectChangeFrame() const { return m_lastObjectChangeFrame; }
    const Fade& fade() const { return m_fade; }
    const Wind& wind() const { return m_wind; }
    // Completed script updates since construction.
    uint32_t getScriptFrameCount() const { return m_scriptFrameCount; }

    // --- Sequential scripts (ScriptEngineSequential.cpp) ---
    // A pooled copy of `model` (action index -1) joins the end of the queue of the first slot whose
    // first script has the same non-zero unit id or the same team, else starts a slot at the end.
    // The caller keeps `model`.
    void queueSequentialScript(const SequentialScript& model);
    // Every slot whose first script belongs to the team (the unit) goes with its whole queue; the
    // current team and the condition team are cleared when they are that team.
    void stopTeamSequentialScripts(const Team& team);
    void stopUnitSequentialScripts(ObjectID unitId);
    // The wait of the first script of the first slot of the team (the unit); nothing without one.
    void setTeamSequentialWait(const Team& team, int32_t frames);
    void setUnitSequentialWait(ObjectID unitId, int32_t frames);
    // Deletes the slot's first script (every script with `wholeQueue`) and takes an emptied slot
    // out; returns `position`, where the caller goes on.
    std::size_t dropSequentialScriptSlot(std::size_t position, bool wholeQueue);
    // One pass over the table (the per-frame update runs it after the sides' scripts).
    void runSequentialScripts();
    void notifyOfTeamDestruction(Team& team) override { stopTeamSequentialScripts(team); }
    const std::vector<SequentialSlot>& sequentialScripts() const { return m_sequentialScripts; }

    // --- Save ---
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;
    Snapshot* getSnapshot() override { return this; }

private:
    // Saves the current team and player and puts them back on every way out of the scope.
    class ContextGuard {
    public:
        explicit ContextGuard(GameScriptEngine& engine)
            : m_engine(engine), m_player(engine.m_currentPlayer), m_team(engine.m_currentTeam)
        {}
        ~ContextGuard()
        {
            m_engine.m_currentPlayer = m_player;
            m_engine.m_currentTeam = m_team;
        }
        ContextGuard(const ContextGuard&) = delete;
        ContextGuard& operator=(const ContextGuard&) = delete;

    private:
        GameScriptEngine& m_engine;
        Player* m_player;
        Team* m_team;
    };

    // Everything a reset clears but the logic rate.
    void clearState();
    // The script update without the camera freeze's count around it.
    void updateScripts();
    void clearVariables();
    void clearNotices();
    void startNewMapFade();
    void advanceFade();
    void advanceMovieClocks();
    // The counters and flags to the script debugger.
    void reportVariables();
    void rebuildNamedObjects();
    void assignScriptTeams();
    void assignScriptTeam(Script& script);
    void runScriptActions(Script& script, ScriptAction* actions, bool trueActions);
    bool evaluateCondition(Condition& condition);
    bool executeOwnAction(ScriptAction& action);
    void runSubroutine(const AsciiString& name);
    void setTimer(ScriptAction& action, int32_t frames);
    // The counter a parameter names, resolved once and cached in the parameter.
    // A cached index counts only while it names a counter of the parameter's name (a map may
    // bring any number there). 0 for a missing parameter.
    int32_t counterIndex(ParameterSlots& element, int32_t parameter);
    int32_t flagIndex(ParameterSlots& element, int32_t parameter);
    void setAttackPriorityThing(ScriptAction& action);
    void setAttackPriorityKindOf(ScriptAction& action);
    void setDefaultAttackPriority(ScriptAction& action);
    void startFade(ScriptAction& action, int32_t type);
    void setTreeSway(ScriptAction& action);
    void debugMessage(const AsciiString& text);
    bool isChallenge() const;
    std::vector<NamedObject>::iterator firstNamed(const AsciiString& name);
    std::vector<NamedObject>::const_iterator firstNamed(const AsciiString& name) const;
    uint32_t currentFrame() const;
    bool hasClipFinished(std::vector<NameAndValue>& clocks, const AsciiString& name, bool remove);
    void recordNotice(NoticeLists& lists, int32_t playerIndex, const AsciiString& name, ObjectID object);
    bool queryNotice(NoticeLists& lists, int32_t playerIndex, const AsciiString& name, bool remove, ObjectID object);
    void applyReveal(const AsciiString& revealName, bool undo);
    void xferNoticeLists(Xfer& xfer, NoticeLists& lists);
    void xferClocksAndWatches(Xfer& xfer);
    // The block's body, read into or written from this engine.
    void xferState(Xfer& xfer);
    // Row 2 of the block and, from version 8, the queued scripts behind each slot's first.
    void xferSequentialSlots(Xfer& xfer);
    void xferQueuedSequentialScripts(Xfer& xfer);
    // A loaded record whose script resolves, in the slot; a team id naming no team is refused.
    void addLoadedSequentialScript(SequentialSlot& slot, std::unique_ptr<SequentialScript> loaded);
    // The sequential script's team (null for none or a team that is gone) and unit.
    static Team* sequentialTeam(const SequentialScript& script);
    static Object* sequentialUnit(const SequentialScript& script);
    // Runs one action of the script for its owner; the four wait steps set holdAction instead.
    void runSequentialAction(SequentialScript& script, ScriptAction& action, Team* team, Object* unit);
    // Deletes the scripts stopped while an action ran and the slots left empty.
    void sweepStoppedSequentialScripts();
    void clearSequentialScripts();
    // The saved fields of an engine that loaded a whole block.
    void takeSavedState(GameScriptEngine& loaded);

    ScriptTemplates m_templates;

    std::array<Counter, MAX_COUNTERS> m_counters{};
    int32_t m_numCounters = 1;
    std::array<Flag, MAX_FLAGS> m_flags{};
    int32_t m_numFlags = 1;
    std::array<AttackPrioritySet, MAX_ATTACK_PRIORITY_SETS> m_prioritySets;
    int32_t m_numPrioritySets = 1;
    std::vector<std::unique_ptr<ObjectTypes>> m_objectTypeLists;
    std::vector<NamedReveal> m_namedReveals;
    std::array<std::map<AsciiString, int32_t>, MAX_PLAYERS> m_lostObjectCounts;

    int32_t m_endGameTimer = 0;
    int32_t m_closeWindowTimer = 0;

    Player* m_currentPlayer = nullptr;
    Team* m_currentTeam = nullptr;
    Team* m_currentTeamInstance = nullptr;
    Object* m_currentObject = nullptr;
    Object* m_sequentialScriptObject = nullptr;

    std::vector<NamedObject> m_namedObjects;
    bool m_rebuildNamedObjects = true;

    Fade m_fade;
    Wind m_wind;
    uint32_t m_lastObjectChangeFrame = 0;
    int32_t m_globalDifficulty = 1;
    bool m_timeFrozen = false;
    bool m_difficultyBonusesEnabled = true;
    bool m_localDefeat = false;
    bool m_victimUsesNormalDifficulty = false;
    AsciiString m_musicTrack;

    std::vector<AsciiString> m_finishedMovies;
    std::vector<NameAndValue> m_speechClocks;
    std::vector<NameAndValue> m_soundClocks;
    std::vector<AsciiString> m_shellEventsThisFrame;
    NoticeLists m_startedPowers;
    NoticeLists m_midwayPowers;
    NoticeLists m_finishedPowers;
    NoticeLists m_builtUpgrades;
    std::array<ScienceVec, MAX_PLAYERS> m_gainedSciences;
    std::vector<NameAndPosition> m_toppleDirections;

    uint32_t m_cameraMovementEnd = 0;
    bool m_cameraFreezesTime = false;        // a script froze time for the move under way
    bool m_cameraHoldsUpdate = false;        // the last update was held for it
    std::vector<NameAndValue> m_movieClocks; // value: the end frame
    std::vector<NameAndValue> m_musicPlays;  // value: the plays so far

    uint32_t m_scriptFrameCount = 0;
    // The sequential-script table. While a sequential action runs (depth > 0) stops only mark
    // scripts; the runner deletes them when the action returns.
    std::vector<SequentialSlot> m_sequentialScripts;
    int32_t m_sequentialActionDepth = 0;
    bool m_sequentialSweepPending = false;
    mutable ScriptDebugLink m_debugLink;
    // The evaluator's watched units between reading a block and taking its state.
    std::vector<ScriptConditions::TransportRecord> m_loadedTransportRecords;
    int32_t m_unspecificTeamWarnings = 0;
    DebugSink m_debugSink;
};

// Sends shell event `index` (0..28) to the script engine, when one exists; other indices do nothing.
void signalShellEvent(int32_t index);
