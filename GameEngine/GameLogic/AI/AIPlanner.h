#pragma once
// AIPlanner: the commander opponent's background planner. Every 30 logic frames it copies what the
// planning needs of the world into its input block, computes a plan from that copy as a job on the
// worker threads, and applies the job's result exactly 15 frames after the start (waiting for the
// job when it is late). The plan holds counts and values of the own, allied and enemy forces, two
// battle forecasts, a ranking of the unit types the commander could build (the counter list) and
// suggested targets for the commander's attack and raid squads.
//
// The plan is a pure function of the input block and the type table (AIPlannerComputation.cpp): the
// block is taken at a fixed frame and the result applied at a fixed frame, so every peer and every
// replay applies the same plans whatever the workers did in between. Decisions use no random numbers
// and no clock; the steady clock only feeds the timing line.
//
// Threads: every operation runs on the logic thread. The job holds only the planner's address; it
// reads `inputs` and the type table and writes only the job result and its compute time. The logic
// thread writes the inputs only when no job is outstanding and reads the job's output only after
// waiting for it. Waiting points: collecting, starting while an older job is outstanding, saving or
// loading, destruction.
//
// Save block (inside the commander's), version 4: version byte; running flag, collect frame, next
// start frame; the input block (frame, player index, money, the object records; from version 2 the
// focus enemy, the candidates and the collect count; from 3 the extent and the attack squad; from 4
// the raid squad); the result-valid flag and the applied result (from version 2 the forecasts and
// the counter list, from 3 the attack choice and the threat maximum, from 4 the raid choice). A
// version 1 record has no type index (-1). Fields an older version lacks keep their defaults. Loaded
// counts are checked against the bytes left; type indices outside -1..types - 1, a player index other
// than the owner's (or -1), an extent outside 0..MAX_LOADED_EXTENT and a position beyond
// MAX_LOADED_COORDINATE are XFER_STATUS_BAD_VALUE, before any job reads them.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/JobSystem.h"

#include <cstdint>
#include <vector>

class ArmorTemplate;
class Player;
class ThingTemplate;
class Xfer;

// A unit type the commander could build now, with its price for the player.
struct PlannerCandidate {
    int32_t typeIndex = -1;
    int32_t playerCost = 0;
};

// How an object of the snapshot stands to the planning player.
enum PlannerRelation : int32_t { PLANNER_OWN = 0, PLANNER_ALLY = 1, PLANNER_ENEMY = 2, PLANNER_OTHER = 3 };

// Flag bits of an object record.
enum PlannerObjectFlag : uint32_t {
    PLANNER_FLAG_STRUCTURE = 0x1,
    PLANNER_FLAG_INFANTRY = 0x2,
    PLANNER_FLAG_VEHICLE = 0x4,
    PLANNER_FLAG_AIRCRAFT = 0x8,
    PLANNER_FLAG_WORKER = 0x10, // a dozer or a harvester
    PLANNER_FLAG_SUPPLY_SOURCE = 0x20,
    PLANNER_FLAG_CAPTURABLE_TECH = 0x40,
    PLANNER_FLAG_CAN_ATTACK = 0x80,
    PLANNER_FLAG_SUPERWEAPON = 0x100, // a structure of a superweapon template
    PLANNER_FLAG_ECONOMIC = 0x200,    // a structure that makes money or takes supplies
};

// One object of the snapshot: nine 32-bit words.
struct PlannerObjectRecord {
    uint32_t id = 0;
    int32_t ownerIndex = -1;
    int32_t relation = PLANNER_OTHER;
    uint32_t flags = 0;
    int32_t buildCost = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t healthPermille = 1000;
    int32_t typeIndex = -1;
};

struct PlannerInputs {
    uint32_t frame = 0;
    int32_t playerIndex = -1;
    int32_t money = 0;
    int32_t focusEnemy = -1; // -1: every enemy counts as the focus
    int32_t extentX = 0;
    int32_t extentY = 0;
    std::vector<uint32_t> attackSquad;
    std::vector<uint32_t> raidSquad;
    std::vector<PlannerObjectRecord> objects;
    std::vector<PlannerCandidate> candidates;
};

struct PlannerCounterEntry {
    int32_t typeIndex = -1;
    float score = 0.0f;
};

// A plan. Winner codes: 0 the first side (own army or squad), 1 the second (the enemy), -1 none.
struct PlannerResult {
    uint32_t inputFrame = 0;
    uint32_t inputChecksum = 0;
    int32_t ownUnitCount = 0;
    int32_t ownUnitValue = 0;
    int32_t ownStructureCount = 0;
    int32_t allyUnitValue = 0;
    int32_t enemyUnitCount = 0;
    int32_t enemyUnitValue = 0;
    int32_t enemyStructureCount = 0;
    int32_t supplySourceCount = 0;
    int32_t fieldWinner = -1;
    float fieldRest = 0.0f;
    float fieldRatio = 0.0f;
    int32_t baseWinner = -1;
    float baseRest = 0.0f;
    float baseRatio = 0.0f;
    int32_t enemyHealth = 0;
    std::vector<PlannerCounterEntry> counterScores; // best first
    uint32_t attackChoiceId = 0;
    int32_t attackChoiceX = 0;
    int32_t attackChoiceY = 0;
    float attackChoiceRatio = 0.0f;
    int32_t attackChoiceWinner = -1;
    float attackPathThreat = 0.0f;
    int32_t attackPlaceWinner = -1;
    float attackPlaceRatio = 0.0f;
    int32_t attackLocalEnemyHealth = 0;
    float threatMax = 0.0f;
    uint32_t raidChoiceId = 0;
    int32_t raidChoiceX = 0;
    int32_t raidChoiceY = 0;
    int32_t raidChoiceWinner = -1;
    float raidChoiceRatio = 0.0f;
    int32_t raidPlaceWinner = -1;
    float raidPlaceRatio = 0.0f;
    int32_t raidLocalEnemyHealth = 0;
};

// --- The computation's records (AIPlannerComputation.cpp) ---------------------------------------------

struct PlannerTypeRecord {
    float maxHealth = 0.0f;
    float cost = 0.0f;
    int32_t armourIndex = -1; // in the distinct armour list; -1 none
    bool isAircraft = false;
    bool isStructure = false;
    float maxRange = 0.0f;        // of the damaging weapons
    float maxDamageRadius = 0.0f; // of the damaging weapons
};

// One record per planner type and the best damage per second of one unit of each type against one
// target of each armour column (0 no armour, k + 1 the distinct armour k) and class (0 ground, 1 air).
struct PlannerTypeTable {
    int32_t armourCount = 0;
    std::vector<PlannerTypeRecord> typeRecords;
    std::vector<float> damageMatrix;

    int32_t typeCount() const { return static_cast<int32_t>(typeRecords.size()); }
    std::size_t elementIndex(int32_t type, int32_t column, int32_t targetClass) const
    {
        return (static_cast<std::size_t>(type) * static_cast<std::size_t>(armourCount + 1) +
                static_cast<std::size_t>(column)) *
                   2 +
               static_cast<std::size_t>(targetClass);
    }
    // The damage per second of one unit of `attacker` against one of `target` (both valid types).
    float damageAgainst(int32_t attacker, int32_t target) const;
    // The largest ground element of the type over all armour columns, at least 0.
    float groundMax(int32_t type) const;
    // Whether any element of the type is above 0.
    bool isArmed(int32_t type) const;
};

// An army: one entry per type with the summed health, in the order the types first occur.
struct PlannerArmyEntry {
    int32_t typeIndex = -1;
    float health = 0.0f;
};
using PlannerArmy = std::vector<PlannerArmyEntry>;

struct BattleForecast {
    int32_t winner = -1; // 0 the first army, 1 the second, -1 none
    float restFirst = 1.0f;
    float restSecond = 1.0f;
    float ratio = 0.0f;
};

// The working record of the target choice for an own or enemy object of the snapshot.
struct PlannerUnitRecord {
    uint32_t id = 0;
    int32_t typeIndex = -1;
    float health = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float cost = 0.0f;
    bool isOwn = false;
    bool isEnemy = false;
    bool isFocusEnemy = false;
    bool isStructure = false;
    bool isWorker = false;
    bool isSuperweapon = false;
    bool isEconomic = false;
};

// A grid of float cells over the map, row-major; cell (column, row) covers x from column x cellSize
// to (column + 1) x cellSize, and y likewise by row.
struct PlannerGrid {
    float cellSize = 1.0f;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<float> cells;

    PlannerGrid(float cellSize, int32_t columns, int32_t rows);
    // The column and row of the cell containing (x, y), each clamped into the grid.
    int32_t clampedColumn(float x) const;
    int32_t clampedRow(float y) const;
    float& at(int32_t column, int32_t row)
    {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
    float at(int32_t column, int32_t row) const
    {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
    // Adds `value` to the cell containing (x, y) and, for a radius above 0, to every other cell whose
    // centre lies within `radius` of (x, y).
    void addAround(float x, float y, float radius, float value);
    // The cells met sampling every cellSize from `from` towards `to`, ending about `stopShort` before it.
    float sumAlongLine(float fromX, float fromY, float toX, float toY, float stopShort) const;
};

struct PlannerParameters {
    float cellSize = 250.0f;
    float localRadius = 700.0f;
    float defenceRadius = 600.0f;
    float distanceScale = 3000.0f;
    bool economicTargets = false; // false: the attack squad's structures; true: the raid squad's economy
};

// The squad's fight at a target: winner, ratio and the success factor the target's score takes
// (the winner's rest + 0.5 for a won fight, 1.5 without defenders, at most 0.1 otherwise).
struct TargetFight {
    int32_t winner = -1;
    float ratio = 0.0f;
    float success = 0.0f;
};

struct TargetChoice {
    uint32_t targetId = 0;
    float x = 0.0f;
    float y = 0.0f;
    int32_t winner = -1;
    float ratio = 0.0f;
    float pathThreat = 0.0f;
    int32_t placeWinner = -1;
    float placeRatio = 0.0f;
    float localEnemyHealth = 0.0f;
    float threatMax = 0.0f;
};

// Builds the type table from the template list starting at `firstTemplate` (along the next links):
// one type per structure, infantry, vehicle or aircraft template (its last override), with health,
// cost, armour and the damage matrix; `indexByTemplateId` maps every template id, base and override,
// to its type (-1 for none); `templates` holds each type's template.
void buildTypeTable(const ThingTemplate* firstTemplate, PlannerTypeTable& table,
                    std::vector<int32_t>& indexByTemplateId, std::vector<const ThingTemplate*>& templates);
// MaxHealth of the template's first body module of the six body kinds; 0 without one.
float bodyMaxHealth(const ThingTemplate& thing);
// The damage per second army `a` deals to army `b`'s mix.
float damageRate(const PlannerTypeTable& table, const PlannerArmy& a, const PlannerArmy& b);
// Lanchester's square law on normalised strengths.
BattleForecast predictBattle(const PlannerTypeTable& table, const PlannerArmy& a, const PlannerArmy& b);
// The plan of an input block: a pure function of the block and the table.
PlannerResult computePlan(const PlannerInputs& inputs, const PlannerTypeTable& table);
// The attack and raid choices of a plan.
void evaluateTargets(const PlannerInputs& inputs, const PlannerTypeTable& table, PlannerResult& result);
TargetChoice chooseTarget(const PlannerTypeTable& table, int32_t extentX, int32_t extentY,
                          const std::vector<PlannerUnitRecord>& units, const std::vector<uint32_t>& sortedSquadIds,
                          const PlannerParameters& parameters);
TargetFight forecastAtTarget(const PlannerTypeTable& table, const PlannerArmy& squad, const PlannerArmy& defenders);
// The listed unit records (indices into `units`) within `radius` of (x, y), merged by type.
PlannerArmy gatherNearby(const std::vector<int32_t>& list, const std::vector<PlannerUnitRecord>& units, float x,
                         float y, float radius);
// The FNV-1a checksum of an input block.
uint32_t plannerInputChecksum(const PlannerInputs& inputs);

// A superweapon template: KindOf FS_SUPERWEAPON, or a name holding one of the superweapon names.
bool isSuperweaponTemplate(const ThingTemplate* thing);

// --- The planner -------------------------------------------------------------------------------------

class AIPlanner {
public:
    static constexpr uint32_t START_INTERVAL_FRAMES = 30;
    static constexpr uint32_t COLLECT_DELAY_FRAMES = 15;
    static constexpr int32_t JOB_PRIORITY = 1;
    // Every tenth collected plan also writes the forecast and counter lines.
    static constexpr int32_t FORECAST_LINE_EVERY = 10;
    // A timing window holds this many collected plans.
    static constexpr int32_t TIMING_WINDOW = 30;
    static constexpr uint8_t CURRENT_VERSION = 4;
    // Loaded blocks: the map extent sizes the job's grids (at most 401 x 401 cells of 250) and a
    // position the lines its samples walk, so both are bounded.
    static constexpr int32_t MAX_LOADED_EXTENT = 100000;
    static constexpr int32_t MAX_LOADED_COORDINATE = 1000000;

    AIPlanner() = default;
    ~AIPlanner();
    AIPlanner(const AIPlanner&) = delete;
    AIPlanner& operator=(const AIPlanner&) = delete;

    // The first start at `frame` + 30 + (player index mod 30); builds the type table from the thing
    // factory's templates (a new game and a load both bind after the map's definitions).
    void bindToPlayer(const Player& player, uint32_t frame);
    // Whether tick starts a job in `frame` (the commander prepares the inputs only then).
    bool isStartDue(uint32_t frame) const;
    void setInputs(const std::vector<PlannerCandidate>& candidates, int32_t focusEnemy,
                   const std::vector<ObjectID>& attackSquad, const std::vector<ObjectID>& raidSquad);
    // Once per logic frame: collects a result that is due, then starts the next job when it is due.
    void tick(const Player& player, uint32_t frame);
    // Submits the loaded job again when one was outstanding at save time.
    void restartAfterLoad();
    void xfer(Xfer& xfer);

    // Makes `result` the applied plan at once, as a collected job's would be (tests hand plans in).
    void adoptResult(const PlannerResult& result)
    {
        m_appliedResult = result;
        m_resultValid = true;
    }
    // The applied counter score of a type; -1 before the first result or for a type not ranked.
    float counterScore(int32_t typeIndex) const;
    // The type of a template's own id (callers pass resolved templates); -1 for none.
    int32_t typeIndexOf(const ThingTemplate* thing) const;

    // Read access for the commander's steps and tests.
    const PlannerTypeTable& typeTable() const { return m_typeTable; }
    const std::vector<const ThingTemplate*>& typeTemplates() const { return m_typeTemplates; }
    const PlannerResult& appliedResult() const { return m_appliedResult; }
    const PlannerInputs& inputs() const { return m_inputs; }
    bool isResultValid() const { return m_resultValid; }
    bool isJobRunning() const { return m_jobRunning; }
    uint32_t getCollectFrame() const { return m_collectFrame; }
    uint32_t getNextStartFrame() const { return m_nextStartFrame; }
    int32_t getCollectCount() const { return m_collectCount; }

    // The snapshot of the world for `player` at `frame` (exposed for tests and the benchmark).
    void gatherInputs(const Player& player, uint32_t frame);

private:
    void startJob();
    void runJob();
    void collectResult(const Player& player, uint32_t frame);
    void waitForJob();
    void transferState(Xfer& xfer);
    void writeResultLines(uint32_t frame, int32_t player) const;
    void logTiming(uint32_t frame, int32_t player) const;
    void resetTimingWindow();
    // Refuses a loaded type index outside -1..types - 1.
    void checkLoadedTypeIndex(int32_t typeIndex) const;
    static void checkLoadedCoordinate(int32_t value);

    JobCounter m_jobCounter;
    PlannerTypeTable m_typeTable;
    std::vector<int32_t> m_typeIndexByTemplateId;
    std::vector<const ThingTemplate*> m_typeTemplates;
    std::vector<PlannerCandidate> m_candidateInput;
    std::vector<ObjectID> m_attackSquadInput;
    std::vector<ObjectID> m_raidSquadInput;
    int32_t m_focusEnemyInput = -1;
    int32_t m_collectCount = 0;
    PlannerInputs m_inputs;
    PlannerResult m_jobResult;
    PlannerResult m_appliedResult;
    bool m_resultValid = false;
    bool m_jobRunning = false;
    uint32_t m_collectFrame = 0;
    uint32_t m_nextStartFrame = 0;
    int64_t m_computeMicros = 0;
    int32_t m_sampleCount = 0;
    int64_t m_snapshotMicrosSum = 0;
    int64_t m_snapshotMicrosMax = 0;
    int64_t m_computeMicrosSum = 0;
    int64_t m_computeMicrosMax = 0;
    int64_t m_waitMicrosSum = 0;
    int64_t m_waitMicrosMax = 0;
    int64_t m_objectCountSum = 0;
    // The bound player's index (-1 unbound): the only player index a loaded block may name.
    int32_t m_ownerIndex = -1;
};
