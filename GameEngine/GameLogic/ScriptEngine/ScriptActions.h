#pragma once
// ScriptActions: the action executor of the script engine (TheScriptActions). The engine's runner
// performs its own numbers and hands every other action here; executeAction looks the number up in
// a table of NUM_ACTION_TYPES rows. Action groups fill their rows through setRow when the executor
// is made (registerScriptActionRows), so a new group adds rows without touching the dispatcher:
//  - a filled row performs its operation with the action (parameters read by slot, a missing one
//    is absent and the operation does nothing);
//  - a no-effect row does nothing (the runner's own numbers, the sequential scripts' wait steps,
//    the numbers that change nothing);
//  - an unfilled row does nothing and logs once per executor;
//  - a number outside the table does nothing.
// Script actions never report failure.
//
// End-of-game result window: the handle belongs to this executor, the window to the client. It is
// opened and destroyed only by requests on the logic-to-client queue; while windows are suppressed
// (a checksum mismatch) none is queued.
//
// Logic thread only; nothing here is saved.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionTypes.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <array>
#include <functional>
#include <memory>

class GameTeam;
class GameWindow;
class Object;
struct Coord3D;

class ScriptActions final : public ScriptActionsInterface {
public:
    static constexpr int32_t NUM_ACTIONS = ScriptActionType::NUM_ACTION_TYPES;
    using Operation = std::function<void(ScriptAction& action)>;
    // Makes the window on the main thread; null for none.
    using WindowMaker = std::function<GameWindow*()>;

    ScriptActions();
    ~ScriptActions() override;
    ScriptActions(const ScriptActions&) = delete;
    ScriptActions& operator=(const ScriptActions&) = delete;

    // Clears the suppression, then closes the result window.
    void reset() override;
    void executeAction(ScriptAction& action) override;
    // Stores `suppress` and queues the destruction of an open result window.
    void closeWindows(bool suppress) override;
    bool areWindowsSuppressed() const { return m_suppressEndWindows; }

    // Queues the result window unless windows are suppressed; an open one is closed first.
    void openEndWindow(WindowMaker make);
    bool hasEndWindow() const { return m_endWindow != nullptr; }

    // --- The table ---
    // Row `number` performs `operation`; a number outside the table is ignored.
    void setRow(int32_t number, Operation operation);
    // Row `number` performs whatever row `shared` performs, now and after later registrations.
    void shareRow(int32_t number, int32_t shared);
    // Row `number` does nothing and is never reported.
    void setNoEffect(int32_t number);
    bool isRowFilled(int32_t number) const;

    // Queues the result window loaded from a layout file, as openEndWindow does.
    void openEndWindow(const AsciiString& layoutFile);

    // --- Operations the action groups share ---
    // The player locked out of the controls (through the client's queue).
    void disableInput();
    // Every live object receives (or loses) its difficulty bonuses; later objects follow the switch.
    void setObjectDifficultyBonuses(bool enabled);
    // The display's border shroud on (true) or off.
    void doSetBorderShroud(bool on);
    // Object creation on a team by name: at a waypoint, or at a position facing `angle`. A name
    // equal to emptyName() leaves the object unnamed; a name held by a living object creates nothing.
    void doCreateObjectAtWaypoint(const AsciiString& name, const AsciiString& typeName, const AsciiString& teamName,
                                  const AsciiString& waypointName);
    void doCreateObjectAtPosition(const AsciiString& name, const AsciiString& typeName, const AsciiString& teamName,
                                  const Coord3D& position, float angle);
    // The object-panel flag of that exact name set to `value`; other names do nothing.
    void doAffectObjectPanelFlag(Object& object, const AsciiString& flagName, bool value);
    // The unit (the team) moves to the nearest object of the type, or of a listed type, inside
    // the area.
    void doUnitMoveTowardsNearestObjectType(const AsciiString& unitName, const AsciiString& typeName,
                                            const AsciiString& areaName);
    void doTeamMoveTowardsNearestObjectType(const AsciiString& teamName, const AsciiString& typeName,
                                            const AsciiString& areaName);
    // The permanent whole-map look given (true) or dropped for the named player, or for every human
    // player when the name is empty or names nobody.
    void doRevealWholeMapPermanently(bool reveal, const AsciiString& playerName);

    // A fresh instance of the team's prototype at the waypoint: its units in rows from the
    // reinforcement origin (the waypoint without one), loaded into the template's transports (more
    // of them as they fill), which then deliver, unload or unload and leave; without a transport the
    // team becomes active and moves as a group. Each unit entry makes at most 256 units.
    void doCreateReinforcementTeam(const AsciiString& teamName, const AsciiString& waypointName);
    // The team's passengers are told to enter its transports (largest first, first fit).
    void doLoadTeamIntoTransports(const AsciiString& teamName);
    // Every member of the source joins the target (found, else created from its prototype); the
    // source is deleted and the target made active. A team merged into itself stays as it is.
    void doMergeTeamIntoTeam(const AsciiString& sourceName, const AsciiString& targetName);
    // The same for teams in hand: every member moves to the target (with its owner's upgrades and
    // colour), the source is deleted and the target made active; nothing when they are one team.
    void mergeTeamIntoTeam(GameTeam& source, GameTeam& target);
    // The current player's computer opponent builds the structure on its base's front or flank.
    void doBuildStructureOnPerimeter(const AsciiString& typeName, bool flank);
    // The acting player's teams fire the power at the current player's enemy's most valuable spot.
    void doFireSpecialPowerAtMostCost(const AsciiString& playerName, const AsciiString& powerName);
    // The team uses the command button on the most expensive enemy within `range` of its centre.
    void doPerformCommandButtonOnMostValuableObject(const AsciiString& teamName, const AsciiString& buttonName,
                                                    float range);

    // A copy of the empty name: the object-creation actions leave an object unnamed when the
    // requested name equals it.
    const AsciiString& emptyName() const { return m_emptyName; }

private:
    enum class RowKind : uint8_t { UNFILLED, NO_EFFECT, OPERATION, SHARED };
    struct Row {
        RowKind kind = RowKind::UNFILLED;
        Operation operation;
        int32_t shared = 0;
        bool reported = false;
    };
    // The row whose operation `number` performs (follows a shared row once).
    const Row* resolve(int32_t number) const;
    void reportUnfilled(int32_t number);

    std::array<Row, NUM_ACTIONS> m_rows;
    bool m_suppressEndWindows = false;
    // The result window as the client sees it: filled and emptied by requests on the main thread.
    std::shared_ptr<GameWindow*> m_endWindow;
    AsciiString m_emptyName;
};

// Fills the rows of every action group built so far; called by the executor's constructor. A new
// group adds one call here.
void registerScriptActionRows(ScriptActions& actions);
// The groups' registrations.
void registerGameEndActionRows(ScriptActions& actions);
void registerClientEffectActionRows(ScriptActions& actions);
void registerCreationActionRows(ScriptActions& actions);
void registerUnitPropertyActionRows(ScriptActions& actions);
void registerMapActionRows(ScriptActions& actions);
void registerTeamActionRows(ScriptActions& actions);
void registerComputerPlayerActionRows(ScriptActions& actions);
// Orders to teams and to named units (ScriptActionsOrders.cpp).
void registerOrderActions(ScriptActions& actions);
// Command-button abilities and special powers (ScriptActionsAbilities.cpp).
void registerAbilityActions(ScriptActions& actions);

// After an object changed team: the new owner's upgrades apply and its drawable takes the owner's
// colour (the night colour while the time of day is night) through the logic-to-client queue.
// `userData` is not read.
void updateTeamAndPlayerStuff(Object* object, void* userData);
void registerUnitStateAndPlayerActions(ScriptActions& actions);

// Camera and screen, messages and displays, sound, music and movies.
void registerCameraAndMediaActions(ScriptActions& actions);
void registerMessageAndDisplayActionRows(ScriptActions& actions);
void registerSoundActionRows(ScriptActions& actions);

// A cinematic text's font description: the name is the text up to the first blank, '-' or ':'; the
// point size is the decimal number after the first ':' that follows (0 without one); bold when the
// description ends with "[Bold]". Only its first 255 characters count.
struct CinematicFont {
    AsciiString name;
    int32_t pointSize = 0;
    bool bold = false;
};
CinematicFont parseCinematicFont(const AsciiString& description);
