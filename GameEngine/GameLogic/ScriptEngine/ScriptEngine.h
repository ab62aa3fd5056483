#pragma once
// ScriptEngine: what the object code tells the map's script engine (TheScriptEngine). A null slot
// means no scripts run.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class ActionTemplate;
class Object;
class Player;
class Script;
class Snapshot;
class SpecialPowerTemplate;
class ScriptAction;
class Team;
class ThingTemplate;

// A set of target priorities per object type with a default priority; units prefer the targets of
// higher priority, and a priority of 0 means "never".
class AttackPriorityInfo {
public:
    virtual ~AttackPriorityInfo() = default;
    // The type's priority in the set; the set's default for a type it does not list or for null.
    virtual int32_t priorityOf(const ThingTemplate* thing) const = 0;
};

// The breeze trees sway in: the wind direction's sine and cosine, the sway amount, the lean, the
// randomness (0 lock step, 1 large variation), the frames per sway (at least 1) and a version raised
// at each change. The defaults are the script engine's after a reset (direction 60 degrees).
struct Breeze {
    float directionX = 0.8660254f; // sine of the direction
    float directionY = 0.5f;       // cosine of the direction
    float intensity = 0.05497787f;
    float lean = 0.05497787f;
    float randomness = 0.2f;
    int16_t period = 150;
    uint16_t version = 0;
};

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // The breeze of the map's scripts; a script engine without wind settings answers the defaults.
    virtual Breeze getBreeze() const { return Breeze{}; }

    // Once at engine start: the script templates, then reset.
    virtual void init() {}
    // Stores the current frame as the frame of the last change of the set of objects.
    virtual void markObjectsChanged() = 0;
    // Forgets every reference to the object.
    virtual void notifyOfObjectDestruction(Object& object) = 0;
    // Moves the script name of `from` to `to`, unregistering the old name of `to` first (an object
    // that replaces another keeps its name). Nothing while no names exist.
    virtual void transferObjectName(const Object& from, Object& to)
    {
        (void)from;
        (void)to;
    }
    // The block the save game holds of the scripts; null for none.
    virtual Snapshot* getSnapshot() { return nullptr; }
    // The switch "objects receive the difficulty bonus".
    virtual bool getObjectsShouldReceiveDifficultyBonus() const = 0;

    // The logic frame's script phase; it also runs while time is frozen.
    virtual void update() = 0;
    virtual void reset() = 0;
    // Time stands still while the debug window holds the scripts or a script froze it.
    virtual bool isHeldByDebugWindow() const = 0;
    // The display skips drawing this frame (the script debugger runs the game fast).
    virtual bool skipDrawForDebugWindow() const { return false; }
    virtual bool isTimeFrozen() const = 0;
    // A script froze time for the scripted camera move still under way (logic data: the script
    // engine's own camera clock, never the view).
    virtual bool holdsTimeForCameraMove() const { return false; }
    // A script's screen fade is running (the overlay over units is not drawn meanwhile).
    virtual bool isScreenFadeActive() const { return false; }
    // The screen fade the display draws over the picture: its kind (0 none, 1 subtract, 2 add,
    // 3 saturate, 4 multiply) and its value 0..1.
    virtual int32_t screenFadeKind() const { return 0; }
    virtual float screenFadeValue() const { return 0.0f; }
    // Lets the debug window go on (the game is being cleared).
    virtual void continueFromDebugWindow() = 0;
    // A line for the script debug output.
    virtual void appendDebugMessage(const char* text) = 0;
    // The shell names a UI event ("ShellMainMenuExitPushed") for the shell map's script conditions.
    virtual void signalUIEvent(const AsciiString& name) { (void)name; }
    // A special power of the player's object was fired (its announcement ran).
    virtual void notifyOfTriggeredSpecialPower(int32_t playerIndex, const AsciiString& powerName, ObjectID object)
    {
        (void)playerIndex;
        (void)powerName;
        (void)object;
    }
    // The difficulty scripts see (a new game's difficulty).
    virtual void setGlobalDifficulty(int32_t difficulty) { (void)difficulty; }
    // The difficulty of the scripts of sides without a computer opponent (0 easy, 1 normal, 2 hard).
    virtual int32_t getGlobalDifficulty() const { return 1; }
    // The built-in default attack-priority set (a search with it ranks by distance alone); null
    // while no priority sets exist.
    virtual const AttackPriorityInfo* getDefaultAttackPrioritySet() const { return nullptr; }
    // The set of that name, else the default set (null while no priority sets exist).
    virtual const AttackPriorityInfo* attackPrioritySetByName(const AsciiString& name) const
    {
        (void)name;
        return getDefaultAttackPrioritySet();
    }
    // A map's game starts: the scripts of its sides take over.
    virtual void newMap() {}
    // Starts the end-of-game countdown: no script runs any more, and 120 logic frames later the game
    // ends (MSG_CLEAR_GAME_DATA).
    virtual void beginEndOfGameCountdown() {}
    // The end-of-game countdown runs.
    virtual bool isEndOfGameCountdownRunning() const { return false; }
    // Whether squad attacks take the closest member first whatever the attacker's player (set by a
    // script); off until the script engine keeps it.
    virtual bool isSquadVictimClosestFirst() const { return false; }

    // --- What teams run (nothing runs until the script engine does) ---
    // The map's script of that name; null for none.
    virtual Script* findScript(const AsciiString& name)
    {
        (void)name;
        return nullptr;
    }
    // Runs the subroutine of that name bound to the team (its player is the current player).
    virtual void callSubroutine(const AsciiString& name, Team* team)
    {
        (void)name;
        (void)team;
    }
    // The script's conditions for the team (null: none) with `player` as the current player.
    virtual bool evaluateConditions(Script& script, Team* team, Player* player)
    {
        (void)script;
        (void)team;
        (void)player;
        return false;
    }
    // Executes the action list bound to the team (null: none).
    virtual void executeActions(ScriptAction* actions, Team* team)
    {
        (void)actions;
        (void)team;
    }
    // The player of index `playerIndex` gained the science (granted, bought or given by a rank).
    virtual void recordScienceGained(int32_t playerIndex, ScienceType science)
    {
        (void)playerIndex;
        (void)science;
    }
    // The team is going away: its sequential scripts end.
    virtual void notifyOfTeamDestruction(Team& team) { (void)team; }
    // A special power of `power` completed for the player of index
    // `playerIndex`; `creator` made the object whose death reports it. The default ignores it.
    virtual void recordCompletedSpecialPower(int32_t playerIndex, const SpecialPowerTemplate* power, ObjectID creator)
    {
        (void)playerIndex;
        (void)power;
        (void)creator;
    }
    // What the map's scripts know; nothing while no map's scripts run. The template of an action
    // number; the enemy of the current player; the team of that script name; the counter of that
    // name (false when there is none).
    virtual const ActionTemplate* actionTemplate(uint32_t type) const
    {
        (void)type;
        return nullptr;
    }
    virtual Player* thisPlayersEnemy() { return nullptr; }
    virtual Team* findTeam(const AsciiString& name)
    {
        (void)name;
        return nullptr;
    }
    virtual bool getCounterValue(const AsciiString& name, int32_t& value) const
    {
        (void)name;
        (void)value;
        return false;
    }
    // A structure the computer opponent built: it takes the name of a dead object it replaces, and
    // the subroutine runs for it.
    virtual void reassignDeadObjectName(Object* object) { (void)object; }
    virtual void callSubroutineForObject(const AsciiString& name, Object* object)
    {
        (void)name;
        (void)object;
    }
    // A shell screen's event by name ("ShellLANClosed").
    virtual void recordShellEvent(const AsciiString& name) { (void)name; }
};
