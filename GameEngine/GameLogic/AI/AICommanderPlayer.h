#pragma once
// AICommanderPlayer: the commander opponent of skirmish games (a computer slot of kind 1). It plays
// the skirmish opponent's game and adds the planner, whose job runs on the worker threads every 30
// frames, and a decision step every 60, 120 or 240 frames by difficulty (DifficultyParameters). The
// first decision step writes the opening lines once. Its decisions depend only on the simulation and
// the frame: no clock, no random numbers of its own; its diagnostic lines change nothing.
//
// This frame holds every field of the commander's steps, so its save block is complete: version
// byte (20); the skirmish opponent's block; then the fields by the version that added them (1: ally
// help; 2: the attack; 3: production counters; 4: the growth timers and technology capture; 5: the
// planner's block; 6: the supply rate; 7: the attack target change; 8: the raid; 9: the combat
// timers; 10: the attack follow-up; 11: sightings, scouting, seen start positions; 12-13: the enemy
// model's frames; 14: the superweapon wait; 15: the personality (15 and 16 carry one more int,
// read and dropped); 16: the beacons (with a bool "own beacon is a help beacon"); 17: defence sites;
// 18: build orders; 19: the own beacon's kind and expiry; 20: the enemy's air share and the
// superweapon guards, which later steps read before recomputing them). Lists carry a 16-bit count;
// sightings a 32-bit one. Loaded counts are checked against the bytes left and a beacon kind outside
// 0..3 is XFER_STATUS_BAD_VALUE. The opening flag, the start positions and the enemy model's flags
// are not saved: a loaded commander writes its opening lines again at its next decision step.
//
// Logic thread only (the planner's job aside).

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/AI/AIDifficultyParameters.h"
#include "GameEngine/GameLogic/AI/AIPlanner.h"
#include "GameEngine/GameLogic/AI/AISkirmishPlayer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class BuildListInfo;
class CommandButton;
class ThingTemplate;

// What one money hacker earns: per minute at the levels regular, veteran, elite and heroic, and
// the frames from its order until it is elite.
struct HackerIncome {
    int32_t valid = 0;
    float perMinute[4] = {};
    int32_t framesToElite = 0;
};
// The supply (boxes x the value per box) of the active warehouses within 700 of the player's
// supply centres; `centres` and `activeSources` receive their counts.
float supplyStockNearCenters(const Player& player, int32_t& centres, int32_t& activeSources);
// The hacker type's income from its hacking module (the fast delay with an owned internet centre).
HackerIncome hackerIncome(const ThingTemplate* type, const GamePlayer& player, bool ownsInternetCenter);
// The largest damage of the planner type against ground targets of any armour column, at least 0.
float bestGroundDamage(const PlannerTypeTable& table, int32_t type);

class AICommanderPlayer : public AISkirmishPlayer {
public:
    static constexpr XferVersion CURRENT_VERSION = 20;
    // The first decision step comes this many frames (plus the player's index) after construction.
    static constexpr uint32_t FIRST_STEP_DELAY = 60;
    // Starting money without a game setup, and the opening's class bounds.
    static constexpr uint32_t DEFAULT_STARTING_MONEY = 10000;
    static constexpr uint32_t SCARCE_MONEY = 7500;
    static constexpr uint32_t RICH_MONEY = 20000;
    static constexpr int32_t BEACON_KINDS = 4; // attack, help, retreat, coming
    // A unit's value in every commander decision: its build cost, at least this.
    static constexpr int32_t UNIT_VALUE_MINIMUM = 50;
    // A unit sighting lasts this long; so does the rush flag; the other enemy-model flags last
    // MODEL_MEMORY_FRAMES.
    static constexpr uint32_t UNIT_MEMORY_FRAMES = 5400;
    static constexpr uint32_t MODEL_MEMORY_FRAMES = 3600;
    // The own base reaches this far beyond its radius (its threat, a rush).
    static constexpr float BASE_REACH = 400.0f;
    // A rush: an enemy unit within the base's reach before RUSH_END_FRAME.
    static constexpr uint32_t RUSH_END_FRAME = 14400;
    static constexpr float TURTLE_DEFENCE = 2000.0f;
    static constexpr float STEALTH_VALUE = 300.0f;

    struct Sighting {
        ObjectID id = INVALID_ID;
        int32_t ownerIndex = -1;
        Coord3D position{};
        uint32_t frameSeen = 0;
        float value = 0.0f;
        bool isStructure = false;
    };
    struct StartPosition {
        int32_t number = 0; // 1..8
        Coord3D position{};
    };
    struct DefenseSite {
        Coord3D position{};
        uint32_t orderFrame = 0;
    };
    struct BuildOrder {
        AsciiString templateName;
        Coord3D location{};
        uint32_t waitFrame = 0;
    };

    // `personality` is the slot's (the base keeps it for the player's queries); setPersonality sets
    // the commander's own right after construction.
    AICommanderPlayer(int32_t ownerIndex, int32_t personality, int32_t difficulty, GamePlayer* owner);
    ~AICommanderPlayer() override = default;

    // 1 "aggressiv", 2 "techniker", 3 "igel"; any other value is 0 (standard).
    void setPersonality(int32_t personality);
    int32_t getCommanderPersonality() const { return m_commanderPersonality; }
    DifficultyParameters difficultyParameters() const;

    void update() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    // The game setup's starting money (DEFAULT_STARTING_MONEY without a setup) and the factor the
    // commander's money tests scale by: 1 without a setup; 0.75 up to 7,500; 1 up to 19,999; else
    // the money / 10,000 within 2..5.
    static uint32_t startingMoney();
    static float moneyFactor();
    // The switched-off feature word: the game setup's; the global data's without a setup.
    static uint32_t featuresOff();
    // The grace period is over at `frame` / ends within `frames` frames of it.
    static bool isGracePeriodOver(uint32_t frame);
    static bool graceEndsWithin(uint32_t frame, uint32_t frames);

    // A unit fit to fight: alive, INFANTRY or VEHICLE and no structure, no worker, drone, hidden
    // helper or projectile, no money hacker, and able to attack (tested in this order).
    static bool isCombatUnit(const Object& object);
    // KindOf MONEY_HACKER, or an AI module with a hacker's interface.
    static bool isMoneyHacker(const Object& object);
    // The map's start waypoints "Player_1_Start" .. "Player_8_Start" that exist, read once.
    const std::vector<StartPosition>& startPositions();

    // Sightings: every enemy structure (not a mine) and combat unit the own player sees is
    // remembered with its place, owner, frame and value; a unit is forgotten 5,400 frames after it
    // was last seen, any sighting at once when its remembered place is seen without it. The start
    // positions seen are marked. A sighting is found by id through an ordered side table.
    void updateSightings();
    // The enemy model from the sightings: rushing (a unit at the base's edge before frame 14,400
    // after the grace period; 5,400 frames), turtling (defences of 2,000 and 1.5 times the army),
    // aircraft (a quarter of the army) and stealth (300) (3,600 frames each), and the air share;
    // "KIGEGNERMODELL" when the four flags change.
    void updateEnemyModel();
    bool enemyRushes() const { return m_enemyRushes; }
    bool enemyTurtles() const { return m_enemyTurtles; }
    bool enemyUsesAir() const { return m_enemyUsesAir; }
    bool enemyUsesStealth() const { return m_enemyUsesStealth; }
    uint32_t getSeenStartPositions() const { return m_seenStartPositions; }

    // A unit's value: its template's build cost, at least UNIT_VALUE_MINIMUM.
    static float unitValue(const Object& object);
    // The value of the visible enemy combat units of `subject` (players whose default team it
    // regards as enemies; not stealthed and undetected; on a place clear for the own player) within
    // `radius` of `position`; `centre` (when given) gets their value-weighted mean x and y with the
    // z of `position`, or `position` itself when the value is 0.
    float enemyValueNear(const Player& subject, const Coord3D& position, float radius, Coord3D* centre = nullptr) const;
    struct ArmyValue {
        float value = 0.0f;
        Coord3D centre{}; // value-weighted mean of the living members, (0, 0) without value
        float valueWithin = 0.0f;
    };
    // The army value of the living members of `ids` and the value of those within `radius` of `point`.
    static ArmyValue armyValue(const std::vector<ObjectID>& ids, const Coord3D& point, float radius);
    // Another player (not the neutral one, no observer) with units, mutually allied with the own one.
    bool isLivingAlly(const Player* player) const;
    // Some human player is a living ally.
    bool hasHumanAlly() const;
    // The enemy value near the own base (within its radius + 400); 0 during the grace period and
    // without a base centre.
    float ownBaseThreat() const;

    // --- Shared operations of the steps, the focus, scouting, defence and attack ------------------

    // The own player's assignments: help and attack units; the raid's transport and riders and the
    // scout (these for ids other than 0).
    bool isAssignedUnit(ObjectID id) const;
    // A combat unit of the own player free for a task: no aircraft, not contained, not disabled,
    // with an AI that is not clearing mines, on an active team, and not assigned.
    bool isAvailableCombatUnit(const Object& object) const;
    // Another player (not the neutral one, no observer) with units whose default team the own
    // player regards as enemies.
    bool isValidEnemy(const Player* player) const;
    // The commander of a living ally, or null.
    const AICommanderPlayer* alliedCommander(const Player* player) const;
    // The sighting `accept` takes that lies nearest to a beacon's place, within 350 (lower id on
    // equal distance); null when none.
    const Sighting* nearestSightingNearBeacon(const Coord3D& place,
                                              const std::function<bool(const Sighting&)>& accept) const;
    // The sighting of `enemy` nearest to the followed beacon, within 350 (lower id on equal
    // distance); false when none.
    bool findSightingNearBeacon(const Player& enemy, Coord3D& position, ObjectID& id) const;
    // Hands the living own units with an AI back to the base (recruitable, one group attack-moving to
    // the base centre, or idle without one) and empties the list.
    void releaseAttackUnits(std::vector<ObjectID>& ids);
    // The own beacon: kinds 0 attack, 1 help, 2 retreat, 3 coming; `expiry` 0 never expires. A
    // beacon already placed is removed first ("ersetzt"). Its caption is the kind's text, queued for
    // the client by the beacon's id. "KIMARKIERUNG" lines.
    void placeBeacon(const Coord3D& position, int32_t kind, uint32_t expiry);
    void removeBeacon(const char* reason);
    // The object is of the player's beacon type (the faction's non-empty beacon name).
    static bool isBeaconOfPlayer(const Object& object, const Player& player);
    // The caption label of a beacon kind (0..3), null for another value.
    static const char* beaconCaptionLabel(int32_t kind);

    // The unseen start position nearest to `from` (the first of equals); false when none is left.
    bool nearestUnseenStartPosition(const Coord3D& from, Coord3D& position);
    // Where the player's base is believed to be: its remembered structure nearest to `reference`
    // (lower id on equal distance) with that id; else the mean of its remembered units at ground
    // height; else the nearest unseen start position (id 0 for both). False when none of these.
    bool locatePlayerBase(const Player& player, const Coord3D& reference, Coord3D& position, ObjectID& id);

    // --- Economy, production and upgrades (AICommanderEconomy.cpp) ----------------------------------
    // The commander never orders a dozer: it adds priority entries to the build list for the base
    // building and queues units at idle factories. Free money is the player's money (signed) minus
    // buildListReserve; every money comparison is signed.

    // Feature bits of the switched-off word these steps read.
    static constexpr uint32_t FEATURE_COUNTER = 0x20;
    static constexpr uint32_t FEATURE_BUDGET = 0x400;
    static constexpr uint32_t FEATURE_FACTORIES = 0x800;
    static constexpr uint32_t FEATURE_EARLY_PRODUCTION = 0x1000;

    // The money held back for the build list: 0 while the budget is switched off; else the cost of
    // the first open priority entry that is no income building, else that of the first automatic
    // non-priority entry with rebuilds left (entries the player cannot build are skipped).
    int32_t buildListReserve() const;
    // Some priority entry with rebuilds left waits for its structure (false while the budget is off).
    bool hasOpenPriorityOrder() const;
    // Own living objects of the type (isSameTypeAs) plus the open priority entries of its name.
    int32_t countOwnedAndOrdered(const ThingTemplate* type) const;
    // The KindOf bit, with name fall-backs for the drop zone, black market and internet centre and
    // STRUCTURE + CASH_GENERATOR for the supply centre; null matches nothing; a kind outside 0..115
    // throws ERROR_BUG.
    static bool matchesKind(const ThingTemplate* type, int32_t kind);
    static bool isIncomeBuildingTemplate(const ThingTemplate* type);
    // KindOf MONEY_HACKER or a name containing "Hacker".
    static bool isHackerTemplate(const ThingTemplate* type);
    // A module named "StealthDetectorUpdate" (in any case).
    static bool isDetectorTemplate(const ThingTemplate* type);
    // The first type of the kind an own dozer's construction buttons offer that the player may build.
    const ThingTemplate* findDozerBuildable(int32_t kind) const;
    // Whether the object (not under construction, sold or disabled) may use the button now: its
    // needed upgrade and sciences are there.
    bool isButtonUsable(const CommandButton* button, const Object* object) const;
    // Adds a priority entry for the type on the first legal spot of four rings around the base,
    // turned away from the focus enemy's base; the spot goes to `spot`. False when none of the 64
    // spots is legal. The checks draw no placement marks.
    bool placeNearBase(const ThingTemplate* type, Coord3D* spot = nullptr);
    // Watches the build list's new head when it is a priority entry other than `previousHead`.
    void recordBuildOrder(const BuildListInfo* previousHead);
    // One unit of a type passing `test` at each idle factory until `current` + ordered reaches
    // `wanted`; everything stops when the money would fall below unitOrderReserve + 300. Answers the
    // number ordered; `label` names the order in its line.
    int32_t orderUnitsOfKind(const std::function<bool(const ThingTemplate&)>& test, const char* label, int32_t current,
                             int32_t wanted);
    // 0 up to 7,500 of starting money, 2 from 20,000, else 1 (also without a game setup).
    static int32_t startMoneyClass();

    // The structure steps of the decision step.
    void buildDetector();
    void buildBaseDefenses();
    void checkBuildOrders();
    void buildExtraWarFactory();

    // Production: one combat unit per idle factory (by value, counter score, anti-air or detector
    // need); answers the number queued.
    int32_t produceUnits();
    // Starts the first affordable player upgrade an idle factory offers; true when one started.
    bool buyUpgrade();
    // The unit types the own factories offer that the planner knows, with their costs.
    void collectProducibleTypes(std::vector<PlannerCandidate>& types) const;
    // Some damage table entry of the type against aircraft is above 0.
    bool canHitAircraft(const ThingTemplate* type) const;
    // Whether the production gate is open at `frame`: its start frame has come and the free money
    // covers the reserve.
    bool isProductionGateOpen(uint32_t frame) const;

    int32_t getUnitsOrdered() const { return m_unitsOrdered; }
    int32_t getUpgradesOrdered() const { return m_upgradesOrdered; }
    int32_t getEconomyOrders() const { return m_economyOrders; }
    const std::vector<DefenseSite>& getDefenseSites() const { return m_defenseSites; }
    const std::vector<BuildOrder>& getBuildOrders() const { return m_buildOrders; }

    // The focus enemy (the skirmish opponent's current enemy), chosen again at most every 150
    // frames when asked: a followed beacon's enemy ("markierung"); else the focus of the allied
    // commander of the lowest index ("buendnis"); else the enemy of the lowest cost - its remembered
    // army against the mean enemy's, its distance from the friends and the pressure of its visible
    // units near friendly structures. A focus is replaced only by one more than 1,000 cheaper, and
    // within 1,350 frames of the last change only under a pressure of 2,000 ("wechsel", "druck");
    // without a valid focus the cheapest is taken ("wahl").
    Player* getAIEnemy() override;
    void chooseFocusEnemy();
    // Sets the focus and writes "KIFOKUS"; nothing when it is the focus already.
    void setFocusEnemy(Player* enemy, const char* reason, float cost);

    // Sends one cheap idle unit of the base (a vehicle before infantry) to the nearest start
    // position the commander has never seen, from frame 900 and with at least three candidates; a new target when
    // it is reached, the scout idles or the order is older than 4,500 frames; home when every start
    // position has been seen. "KIAUFKLAERUNG" lines.
    void updateScouting();
    // From 900 frames before the grace period's end: a visible enemy value of 600 near the base
    // sends every idle free combat unit of the base area against its centre. "KIVERTEIDIGUNG".
    void defendBase();

    // The attack: phase 0 none, 1 gathering, 2 attacking. `result` is the planner's applied result
    // (null while it has none); it is read only when it is fresh for the running phase.
    struct AttackSelection {
        std::vector<Object*> units;
        float value = 0.0f;
        float deployable = 0.0f; // may be negative
    };
    // The idle free combat units of the base area that fit in the deployable value (in list order,
    // skipping what does not fit), never more than 80 with the attack's units.
    AttackSelection selectAttackUnits(float cap) const;
    // A followed beacon's place (its nearest sighting, else the beacon itself with id 0); else the
    // located base of the enemy.
    bool chooseAttackTarget(const Player& enemy, const Coord3D& reference, Coord3D& position, ObjectID& id);
    bool startGathering();
    void updateGathering(const PlannerResult* result);
    void launchAttack(const char* reason);
    void updateAttack(const PlannerResult* result);
    void endAttack(const char* reason);
    // The decision step's attack: the running phase's step, or a new gathering when none runs, no
    // help runs, the grace period is over or ends within 2,700 frames and the base is not threatened.
    void stepAttack();
    int32_t getAttackPhase() const { return m_attackPhase; }
    int32_t getAttackTargetPlayer() const { return m_attackTargetPlayer; }
    uint32_t getAttackPhaseStartFrame() const { return m_attackPhaseStartFrame; }
    bool isAttackGathered() const { return m_attackGathered; }
    const std::vector<ObjectID>& getAttackUnits() const { return m_attackUnits; }

private:
    // Recruits the units into the attack (the default team, no longer recruitable by teams, their
    // ids appended) and sends them to the place.
    void recruitAttackUnits(const std::vector<Object*>& units, const Coord3D& position);
    // The attack's living units with an AI, in list order.
    std::vector<Object*> livingAttackUnits() const;

public:
    // --- Combat, ally help, beacons and superweapons (AICommanderCombat.cpp) ---------------------
    // One unit in a combat step, own or enemy: its planner type (-1 none), the type's health scaled
    // by the body's health share, its place and its locomotor's top speed now.
    struct CombatUnitRecord {
        ObjectID id = INVALID_ID;
        int32_t type = -1;
        float health = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        float speed = 0.0f;
    };
    struct CombatAssignment {
        ObjectID own = INVALID_ID;
        ObjectID enemy = INVALID_ID;
        bool operator==(const CombatAssignment&) const = default;
    };
    // The combat step runs every COMBAT_INTERVAL frames; scattering and its summary line at most
    // every COMBAT_PAUSE frames.
    static constexpr uint32_t COMBAT_INTERVAL = 15;
    static constexpr uint32_t COMBAT_PAUSE = 300;
    static constexpr int32_t MAX_HELP_UNITS = 40;

    // The damage per second one unit of type `attacker` deals to `target` (its type's armour and
    // ground or air class); 0 for an invalid type.
    static float combatDamage(const PlannerTypeTable& table, int32_t attacker, const CombatUnitRecord& target);
    // Focus fire: the enemies by danger per health point (ties to the lower id), each given own units
    // (by ascending id) in reach (`margin` + the unit's range) until their damage kills it within
    // `killTime` seconds; every own unit is assigned at most once.
    static std::vector<CombatAssignment> assignCombatTargets(const PlannerTypeTable& table,
                                                             const std::vector<CombatUnitRecord>& own,
                                                             const std::vector<CombatUnitRecord>& enemies, float margin,
                                                             float killTime);
    // At least three units whose mean distance to their nearest neighbour is below 0.7 x `spacing`.
    static bool isClumped(const std::vector<CombatUnitRecord>& units, float spacing);
    // Rings of 6k slots `spacing` apart around the units' centre, filled nearest unit first, each
    // unit taking the free slot nearest its bearing; one destination per unit, in the input order.
    static std::vector<Coord3D> scatterPositions(const std::vector<CombatUnitRecord>& units, float spacing);
    // The spacing an army at its centre should keep from the enemies' splash: 1.5 x the largest splash
    // radius when splash weapons carry at least 30 % of the nearby ground damage, at least 150 when
    // an enemy superweapon is about to fire; 0 for none.
    static float scatterSpacing(const PlannerTypeTable& table, const std::vector<CombatUnitRecord>& attackers,
                                const std::vector<CombatUnitRecord>& enemies, bool superweaponSoon);
    // The enemy a unit should back away from (clearly shorter range, not much faster, close) and where
    // to: 0.9 x the unit's range from it. False when the unit stays.
    static bool kiteDestination(const PlannerTypeTable& table, const CombatUnitRecord& unit,
                                const std::vector<CombatUnitRecord>& enemies, Coord3D& destination);
    void updateCombat();

    // Ally help: the allied player in the worst trouble (attacked in the last 120 frames, threat of at
    // least 600 near a damaged structure, harvester or dozer).
    bool findAllyToHelp(int32_t& ally, Coord3D& threatCentre, Coord3D& allyPosition, float& threat);
    void startAllyHelp(int32_t ally, const Coord3D& threatCentre, const Coord3D& allyPosition, float threat);
    void updateAllyHelp();
    void endAllyHelp(const char* reason);
    void pruneHelpUnits();
    // The army evaluation and dispatch of help units to `place`: up to `wanted` value, nothing unless
    // at least `minimum`; the number sent. `countOnly` only measures.
    int32_t sendHelpUnits(const Coord3D& place, float wanted, float minimum, float* sentValue, std::string* reason,
                          float* deployable, bool countOnly);
    // The decision step's help: tends a running help, or looks for an ally to help.
    void runAllyHelpStep();

    // Beacons: answers the newest beacon of a human ally, follows an attack beacon, tends the own one.
    void updateBeacons();

    // Superweapons: the best enemy cluster (own and allied objects count against it); waits for a
    // worthwhile one unless an attack runs or the wait is long enough.
    bool computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t enemyIndex,
                                  float weaponRadius) override;
    // A guard of up to 1,500 value at the own superweapon when superweapons are limited.
    void guardSuperweapon();

    int32_t getHelpAllyIndex() const { return m_helpAllyIndex; }
    const std::vector<ObjectID>& getHelpUnits() const { return m_helpUnits; }
    const std::vector<ObjectID>& getSuperweaponGuards() const { return m_superweaponGuards; }
    ObjectID getFollowBeaconId() const { return m_followBeaconId; }
    int32_t getFollowBeaconEnemy() const { return m_followBeaconEnemy; }
    ObjectID getOwnBeaconId() const { return m_ownBeaconId; }
    uint32_t getNextHelpFrame() const { return m_nextHelpFrame; }
    // --- end of combat, ally help, beacons and superweapons ---------------------------------------

    // --- Growth, hackers, technology capture and raids (AICommanderGrowth.cpp) ----------------------
    // Every 150 frames: the supply near the centres and its gather rate, expansion, the drop zone,
    // black market and internet centre, harvesters and money hackers, the technology capture, the
    // money open income orders need, and every 1,800 frames the budget and situation lines.
    void updateEconomy();
    // A neutral technology building near the base taken by the nearest idle infantry that may use
    // its capture button (else that button's upgrade bought); a capture ends taken, with its target
    // or unit gone, or after 2,700 frames.
    void updateTechCapture();
    // The type of the first own hacker, else the first hacker a factory offers; null for none.
    const ThingTemplate* findHackerTemplate() const;
    // Idle hackers enter the first internet centre with room, the rest hack where they stand; more
    // are ordered below `wanted`. Answers the hackers counted.
    int32_t manageHackers(int32_t wanted);

    // The raid: 0 idle, 1 gathering, 2 underway, 3 returning (not at easy, frozen while switched off).
    struct RaidChoice {
        const ThingTemplate* transport = nullptr;
        Object* transportFactory = nullptr;
        int32_t slots = 0;
        const ThingTemplate* rider = nullptr;
        Object* riderFactory = nullptr;
        int32_t riders = 0;
    };
    void updateRaid();
    // The cheapest ground transport with at least 3 slots whose passengers fire, and the armed
    // infantry of the best counter score (else the best ground damage per cost); at most 5 riders.
    bool chooseRaidTypes(RaidChoice& choice) const;
    bool startRaid();
    void gatherRaid();
    void runRaid();
    void retreatRaid(const char* reason);
    void returnRaid();
    void endRaid(const char* reason);
    // Riders alive inside the raid's transport.
    int32_t ridersAboard() const;
    bool isRaidVictim(const Player* player) const;
    int32_t getRaidState() const { return m_raidState; }
    ObjectID getRaidTransportId() const { return m_raidTransportId; }
    const std::vector<ObjectID>& getRaidRiders() const { return m_raidRiders; }
    ObjectID getRaidTargetObjectId() const { return m_raidTargetObjectId; }
    uint32_t getNextRaidFrame() const { return m_nextRaidFrame; }
    int32_t getRaidCount() const { return m_raidCount; }
    ObjectID getCaptureTargetId() const { return m_captureTargetId; }
    ObjectID getCaptureUnitId() const { return m_captureUnitId; }
    float getGatherRate() const { return m_gatherRate; }
    int32_t getIncomeOrderReserve() const { return m_incomeOrderReserve; }

private:
    void launchRaid(int32_t aboard);

public:
    // --- end of growth, hackers, technology capture and raids -------------------------------------

    const AIPlanner& planner() const { return m_planner; }
    uint32_t getNextStepFrame() const { return m_nextStepFrame; }
    bool isOpeningDone() const { return m_openingDone; }
    int32_t getOwnBeaconKind() const { return m_ownBeaconKind; }
    float getEnemyAirShare() const { return m_enemyAirShare; }
    const std::vector<Sighting>& getSightings() const { return m_sightings; }

private:
    void runOpening(uint32_t frame);
    void handPlannerInputs();
    // Whether the place is clear (neither fogged nor shrouded) for the own player.
    bool isVisible(const Coord3D& position) const;
    void rebuildSightingIndex();
    // Steps 19 to 21 of the decision step: the production gate, the upgrade, the units.
    void runProduction(uint32_t frame);
    bool isFeatureOff(uint32_t bit) const { return (featuresOff() & bit) != 0; }
    // The player's money read as a signed amount, and that minus buildListReserve.
    int32_t money() const;
    int32_t freeMoney() const { return money() - buildListReserve(); }
    // A unit type the production offers at a factory through the button.
    bool isCandidateButton(const CommandButton* button, const Object* factory) const;

    // The sightings' positions by object id (first occurrence); kept with the vector, never iterated.
    std::map<ObjectID, std::size_t> m_sightingIndex;

protected:
    // The decision steps' state, in the order of the commander's record; the steps read and write
    // it as they come (a few fields have no step yet).

    // Ally help.
    int32_t m_helpAllyIndex = -1;
    Coord3D m_helpThreatPosition{};
    Coord3D m_helpAllyPosition{};
    uint32_t m_helpLastReinforceFrame = 0;
    float m_helpThreatValue = 0.0f;
    uint32_t m_helpStartFrame = 0;
    uint32_t m_helpLastThreatFrame = 0;
    uint32_t m_nextStepFrame = 0;
    uint32_t m_nextHelpFrame = 0;
    std::vector<ObjectID> m_helpUnits;
    // Sightings, scouting and the start positions.
    std::vector<Sighting> m_sightings;
    ObjectID m_scoutId = INVALID_ID;
    Coord3D m_scoutTarget{};
    uint32_t m_scoutOrderFrame = 0;
    uint32_t m_seenStartPositions = 0;
    std::vector<StartPosition> m_startPositionList;
    bool m_startPositionsRead = false;
    uint32_t m_rushSeenFrame = 0;
    uint32_t m_turtleSeenFrame = 0;
    uint32_t m_airSeenFrame = 0;
    uint32_t m_stealthSeenFrame = 0;
    uint32_t m_superweaponWaitFrame = 0;
    int32_t m_commanderPersonality = 0;
    std::vector<DefenseSite> m_defenseSites;
    std::vector<BuildOrder> m_buildOrders;
    // Beacons.
    ObjectID m_lastAllyBeaconId = INVALID_ID;
    ObjectID m_followBeaconId = INVALID_ID;
    Coord3D m_followBeaconPosition{};
    uint32_t m_followBeaconFrame = 0;
    int32_t m_followBeaconEnemy = -1;
    ObjectID m_ownBeaconId = INVALID_ID;
    int32_t m_ownBeaconKind = 0;
    uint32_t m_ownBeaconExpiry = 0;
    // The enemy model.
    bool m_enemyRushes = false;
    bool m_enemyTurtles = false;
    bool m_enemyUsesAir = false;
    bool m_enemyUsesStealth = false;
    float m_enemyAirShare = 0.0f;
    int32_t m_enemyModelFlags = 0;
    std::vector<ObjectID> m_superweaponGuards;
    int32_t m_superweaponGuardsLogged = 0;
    bool m_openingDone = false;
    int32_t m_helpCount = 0;
    // The attack.
    uint32_t m_focusChangeFrame = 0;
    int32_t m_attackPhase = 0;
    std::vector<ObjectID> m_attackUnits;
    int32_t m_attackTargetPlayer = -1;
    Coord3D m_gatherPosition{};
    Coord3D m_attackTargetPosition{};
    ObjectID m_attackTargetId = INVALID_ID;
    uint32_t m_attackPhaseStartFrame = 0;
    float m_attackStartValue = 0.0f;
    uint32_t m_attackReinforceFrame = 0;
    uint32_t m_nextAttackFrame = 0;
    bool m_attackGathered = false;
    int32_t m_attackCount = 0;
    int32_t m_unitsOrdered = 0;
    int32_t m_upgradesOrdered = 0;
    AIPlanner m_planner;
    // Growth and economy.
    uint32_t m_nextEconomyFrame = 0;
    uint32_t m_nextExpansionFrame = 0;
    uint32_t m_nextEconomyLogFrame = 0;
    int32_t m_economyOrders = 0;
    int32_t m_incomeOrderReserve = 0;
    ObjectID m_captureUnitId = INVALID_ID;
    ObjectID m_captureTargetId = INVALID_ID;
    uint32_t m_captureStartFrame = 0;
    int32_t m_captureCount = 0;
    float m_supplySampleStock = 0.0f;
    uint32_t m_supplySampleFrame = 0;
    float m_gatherRate = 0.0f;
    bool m_hackerLeadActive = false;
    int32_t m_unitOrderReserve = 0;
    // Attack follow-up.
    uint32_t m_attackTargetChangeFrame = 0;
    uint32_t m_lastForecastFrame = 0;
    int32_t m_badForecastCount = 0;
    float m_nextAttackMinValue = 0.0f;
    uint32_t m_nextAttackMinValueUntil = 0;
    // Combat.
    uint32_t m_nextCombatFrame = 0;
    uint32_t m_nextScatterFrame = 0;
    int32_t m_combatFocusCount = 0;
    int32_t m_combatKiteCount = 0;
    int32_t m_combatScatterCount = 0;
    uint32_t m_nextCombatLogFrame = 0;
    // The raid.
    int32_t m_raidState = 0;
    ObjectID m_raidTransportId = INVALID_ID;
    std::vector<ObjectID> m_raidRiders;
    ObjectID m_raidTargetObjectId = INVALID_ID;
    uint32_t m_raidStateFrame = 0;
    uint32_t m_nextRaidFrame = 0;
    uint32_t m_raidTargetFrame = 0;
    int32_t m_raidRidersWanted = 0;
    AsciiString m_raidTransportTemplate;
    AsciiString m_raidRiderTemplate;
    int32_t m_raidCount = 0;
};
