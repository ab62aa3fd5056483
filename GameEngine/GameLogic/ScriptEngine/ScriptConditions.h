#pragma once
// ScriptConditions: the condition evaluator of the script engine (TheScriptConditions). The engine
// evaluates 0 to 4 itself and hands every other condition here; the answer depends on the number
// (ScriptConditionTypes.h). Names resolve through the engine's lookups; a name that resolves to
// nothing makes the condition false unless its row says otherwise.
//
// Caches kept in the script data (saved with the scripts):
//  - a player parameter's integer holds the resolved player as a mask (bit i: player i), 0 while
//    unresolved and 0xFFFF0000 for a name no player has. Only names that resolve alike in every
//    context are kept; "<This Player>", "<This Player's Enemy>" and "<Local Player>" are looked up
//    at every evaluation.
//  - a condition's cachedResult (0 none, 1 true, -1 false) and cachedFrame: the counting rows
//    count again only when objects changed (the engine's last object change frame) or, for the
//    area rows, a team of the player entered or left an area this frame; the interval row every
//    60 frames; row 88 once.
//  - the special-power parameter of row 84: -1 for an unknown power, else the earliest frame it
//    can be ready.
// Row 75 watches units in a TransportStatus list of its own (saved with the script engine).
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditionTypes.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <cstdint>
#include <functional>
#include <vector>

class GamePlayer;
class GameTeam;
class Object;
class Player;
class PolygonTrigger;

// One unit watched by "UNIT_EMPTIED": what it held at the last look.
class TransportStatus : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(TransportStatus, "TransportStatus")
public:
    TransportStatus(ObjectID object, uint32_t frame, int32_t count)
        : objectID(object), frameNumber(frame), unitCount(count)
    {}
    ~TransportStatus() override = default;

    ObjectID objectID = INVALID_ID;
    uint32_t frameNumber = 0;
    int32_t unitCount = 0;
};

class ScriptConditions final : public ScriptConditionsInterface {
public:
    // The mask of a player name that names no player: no player has it.
    static constexpr uint32_t UNRESOLVED_PLAYER = 0xFFFF0000u;
    // Frames between full evaluations of "SUPPLY_SOURCE_SAFE".
    static constexpr uint32_t SUPPLY_SOURCE_INTERVAL = 60;
    // Frames "SKIRMISH_SPECIAL_POWER_READY" waits at most before asking again.
    static constexpr uint32_t SPECIAL_POWER_WAIT = 300;

    ScriptConditions();
    ~ScriptConditions() override;
    ScriptConditions(const ScriptConditions&) = delete;
    ScriptConditions& operator=(const ScriptConditions&) = delete;

    // Forgets the watched units.
    void reset() override;
    bool evaluateCondition(Condition& condition) override;
    bool isCommandButtonReady(Parameter* player, Parameter* team, Parameter* button, bool all) override;
    bool isTeamContained(Parameter* team, bool all) override;

    // The watched units, newest first, as the script engine's save block carries them.
    struct TransportRecord {
        ObjectID objectID = INVALID_ID;
        uint32_t frameNumber = 0;
        int32_t unitCount = 0;
    };
    std::vector<TransportRecord> transportRecords() const;
    void setTransportRecords(const std::vector<TransportRecord>& records);

    // x compared with v by code 0 less, 1 less or equal, 2 equal, 3 greater or equal, 4 greater,
    // 5 not equal; any other code is false. Unordered reals (a NaN) compare false, except "not
    // equal".
    template <typename T>
    static bool compare(T x, int32_t code, T v)
    {
        switch (code) {
        case 0: return x < v;
        case 1: return x <= v;
        case 2: return x == v;
        case 3: return x >= v;
        case 4: return x > v;
        case 5: return x != v;
        default: return false;
        }
    }

    // The player a player parameter names (see the mask cache above); null for none.
    Player* playerFromParameter(Parameter* parameter);

private:
    bool evaluate(Condition& condition);
    void clearTransportStatus();

    bool teamHasUnits(Condition& condition);
    bool namedInsideArea(Condition& condition);
    bool teamAreaTest(Condition& condition, int32_t kind);
    bool namedAttackedByType(Object* unit, Parameter* types);
    bool namedAttackedByPlayer(Condition& condition);
    bool teamAttackedByPlayer(Condition& condition);
    bool builtByPlayer(Condition& condition);
    bool hasObjectComparison(Condition& condition);
    bool isDiscovered(const Object& object, const Player& player) const;
    bool namedDiscovered(Object* unit, Player* player) const;
    bool teamDiscovered(Condition& condition);
    bool enemySighted(Condition& condition);
    bool typeSighted(Condition& condition);
    bool unitHealth(Condition& condition);
    enum class NoticeKind : uint8_t { POWER_STARTED, POWER_FINISHED, POWER_MIDWAY, UPGRADE_BUILT };
    // The engine's notice for the player (from the named unit only), consumed when found.
    bool playerNotice(Condition& condition, NoticeKind kind, bool fromNamed);
    bool unitsInArea(Condition& condition, bool byKindOf);
    bool unitEmptied(Condition& condition);
    bool powerComparePercent(Condition& condition);
    bool specialPowerReady(Condition& condition);
    bool valueInArea(Condition& condition);
    bool suppliesWithinDistance(Condition& condition);
    bool techBuildingWithinDistance(Condition& condition);
    bool countNeutralUnmanned(Condition& condition);
    bool countGarrisoned(Condition& condition);
    bool countCaptured(Condition& condition);
    // The player's objects that `counts` accepts compared by the condition's code and number
    // (parameters 1 and 2); false for a missing player.
    bool compareObjectCount(Condition& condition, const Player* player,
                            const std::function<bool(const Object&)>& counts);
    bool playerHasUnitsInArea(Player* player, PolygonTrigger* area);
    bool hasUnitsInAreaCached(Condition& condition);
    bool hasDiscoveredPlayer(Condition& condition);
    bool scienceNotice(Condition& condition);
    bool canPurchaseScience(Condition& condition);
    bool lostObjectType(Condition& condition);
    bool supplySourceSafe(Condition& condition);
    bool teamStatus(Condition& condition, bool every);

    // The count caches: whether the stored answer still holds.
    bool objectCountCacheValid(const Condition& condition) const;
    bool areaCountCacheValid(const Condition& condition, Player* player) const;
    static bool storeCached(Condition& condition, bool answer, uint32_t frame);

    std::vector<TransportStatus*> m_transportStatus; // newest first
};
