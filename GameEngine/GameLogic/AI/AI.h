#pragma once
// AI: the unit AI subsystem "TheAI". It owns the grid pathfinder and the AI data block (TAiData)
// read from the "AIData" blocks of "Data\INI\Default\AIData.ini" and "Data\INI\AIData.ini" (a
// map's own definitions push overrides that the next reset discards), steps the pathfinder's
// request queue and the players every logic frame, and offers the target searches of the unit AI.
// A null slot means no AI exists: no repulsors, no pathfinder bookkeeping, AIData blocks skipped.
//
// Logic thread only, except the block reader (main thread while definitions load).

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AttackPriorityInfo;
class BuildListInfo;
class AIGroup;
class Bridge;
class GridPathfinder;
class INI;
class Locomotor;
class LocomotorSet;
class Object;
class PartitionFilter;
class Path;
class PathfindCell;
class Weapon;
class Xfer;
struct Coord3D;
struct FieldParse;

// The scalar fields of the AI data block, in declared order, with their defaults. Frame counts are
// read as milliseconds and converted to logic frames.
struct TAiDataValues {
    float structureSeconds = 0.0f;                 // StructureSeconds
    float teamSeconds = 0.0f;                      // TeamSeconds
    int32_t wealthy = 0;                           // Wealthy
    int32_t poor = 0;                              // Poor
    uint32_t forceIdleFrames = 1;                  // ForceIdleMSEC
    float structuresWealthyRate = 0.0f;            // StructuresWealthyRate
    float teamsWealthyRate = 0.0f;                 // TeamsWealthyRate
    float structuresPoorRate = 0.0f;               // StructuresPoorRate
    float teamsPoorRate = 0.0f;                    // TeamsPoorRate
    float teamResourcesToStart = 0.0f;             // TeamResourcesToStart
    float guardInnerModifierAI = 0.0f;             // GuardInnerModifierAI
    float guardOuterModifierAI = 0.0f;             // GuardOuterModifierAI
    float guardInnerModifierHuman = 0.0f;          // GuardInnerModifierHuman
    float guardOuterModifierHuman = 0.0f;          // GuardOuterModifierHuman
    uint32_t guardChaseUnitsFrames = 0;            // GuardChaseUnitsDuration
    uint32_t guardEnemyScanRate = 15;              // GuardEnemyScanRate (frames)
    uint32_t guardEnemyReturnScanRate = 30;        // GuardEnemyReturnScanRate (frames)
    float wallHeight = 0.0f;                       // WallHeight: the height of the wall tops (path layer 15)
    float alertRangeModifier = 0.0f;               // AlertRangeModifier
    float aggressiveRangeModifier = 0.0f;          // AggressiveRangeModifier
    float attackPriorityDistanceModifier = 0.0f;   // AttackPriorityDistanceModifier; <= 0: no distance term
    float skirmishGroupFudgeDistance = 0.0f;       // SkirmishGroupFudgeDistance
    float maxRecruitRadius = 0.0f;                 // MaxRecruitRadius
    float skirmishBaseDefenseExtraDistance = 0.0f; // SkirmishBaseDefenseExtraDistance
    float repulsedDistance = 0.0f;                 // RepulsedDistance
    bool enableRepulsors = false;                  // EnableRepulsors
    bool forceSkirmishAI = false;                  // ForceSkirmishAI
    bool rotateSkirmishBases = false;              // RotateSkirmishBases
    bool attackUsesLineOfSight = true; // AttackUsesLineOfSight: obstacles block ATTACK_NEEDS_LINE_OF_SIGHT units
    bool attackIgnoreInsignificantBuildings = false; // AttackIgnoreInsignificantBuildings
    int32_t minInfantryForGroup = 3;                 // MinInfantryForGroup
    int32_t minVehiclesForGroup = 4;                 // MinVehiclesForGroup
    float minDistanceForGroup = 100.0f;              // MinDistanceForGroup
    float distanceRequiresGroup = 0.0f;              // DistanceRequiresGroup
    float minClumpDensity = 0.5f;                    // MinClumpDensity
    int32_t infantryPathfindDiameter = 6;            // InfantryPathfindDiameter
    int32_t vehiclePathfindDiameter = 6;             // VehiclePathfindDiameter
    int32_t rebuildDelayTimeSeconds = 10;            // RebuildDelayTimeSeconds
    float supplyCenterSafeRadius = 250.0f;           // SupplyCenterSafeRadius
    float aiDozerBoredRadiusModifier = 2.0f;         // AIDozerBoredRadiusModifier
    bool aiCrushesInfantry = true;                   // AICrushesInfantry
    float maxRetaliationDistance = 210.0f;           // MaxRetaliationDistance
    float retaliationFriendsRadius = 120.0f;         // RetaliationFriendsRadius

    bool operator==(const TAiDataValues&) const = default;
};

// One skill set of a side: at most MAX_SCIENCES sciences that can be bought.
struct AISkillSet {
    static constexpr int32_t MAX_SCIENCES = 20;
    int32_t count = 0;
    std::array<ScienceType, MAX_SCIENCES> sciences{};

    bool operator==(const AISkillSet&) const = default;
};

struct AISideValues {
    static constexpr int32_t SKILL_SET_COUNT = 5;
    AsciiString side; // the key of the list
    int32_t resourceGatherersEasy = 0;
    int32_t resourceGatherersNormal = 1;
    int32_t resourceGatherersHard = 2;
    std::array<AISkillSet, SKILL_SET_COUNT> skillSets{}; // SkillSet1 .. SkillSet5
    AsciiString baseDefenseStructure1;                   // a thing template name

    bool operator==(const AISideValues&) const = default;
};

// One faction side's settings for computer opponents ("SideInfo <side>").
class AISideInfo : public MemoryPoolObject, public AISideValues {
    MEMORY_POOL_GLUE_WITH_NAME(AISideInfo, "AISideInfo")
public:
    AISideInfo() = default;
    ~AISideInfo() override = default;
    AISideInfo(const AISideInfo&) = delete;
    AISideInfo& operator=(const AISideInfo&) = delete;

    AISideInfo* next = nullptr;
};

// A side's skirmish build list ("SkirmishBuildList <side>"): owns its chain of entries.
class AISideBuildList : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(AISideBuildList, "AISideBuildList")
public:
    explicit AISideBuildList(const AsciiString& sideName) : side(sideName) {}
    ~AISideBuildList() override; // deletes the chain
    AISideBuildList(const AISideBuildList&) = delete;
    AISideBuildList& operator=(const AISideBuildList&) = delete;

    // Appends the entry (taking ownership) at the end of the chain.
    void addStructure(BuildListInfo* entry);
    // Deletes the chain and takes `chain` (may be null) in its place.
    void replaceBuildList(BuildListInfo* chain);

    AsciiString side;
    BuildListInfo* buildList = nullptr; // first entry of the owned chain
    AISideBuildList* next = nullptr;
};

// The AI data block. An override keeps the block it overrides in `previous` and owns it.
class TAiData : public TAiDataValues, public Snapshot {
public:
    TAiData() = default;
    ~TAiData() override; // deletes the side infos, the build lists and the previous blocks
    TAiData(const TAiData&) = delete;
    TAiData& operator=(const TAiData&) = delete;

    // The side info of that exact name, or null.
    AISideInfo* findSideInfo(const AsciiString& side) const;
    // The build list of that exact name, or null.
    AISideBuildList* findBuildList(const AsciiString& side) const;
    // Enters `list` (taking ownership) by its side name: a side already present takes its chain and
    // `list` is deleted; else it goes at the head.
    void addSideBuildList(AISideBuildList* list);

    // The checksum fields; the data itself is read from the definitions again, so xfer holds only
    // its version (1).
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    AISideInfo* sideInfos = nullptr; // newest first
    AISideBuildList* buildLists = nullptr;
    TAiData* previous = nullptr; // the block this one overrides; null for the base block
};

// The former name of the data block.
using AIData = TAiData;

// Flags of AI::findClosestEnemy.
enum EnemySearchFlags : uint32_t {
    ENEMY_SEARCH_LINE_OF_SIGHT = 1,                // candidates must be in line of sight
    ENEMY_SEARCH_ATTACKABLE = 2,                   // the searcher must be able to attack, candidates attackable by it
    ENEMY_SEARCH_SKIP_INSIGNIFICANT_BUILDINGS = 4, // insignificant buildings are rejected
    ENEMY_SEARCH_ALLOW_BUILDINGS = 8,              // the building filter is left out
    ENEMY_SEARCH_IN_ATTACK_RANGE = 16,             // within range of one of the searcher's weapons
    ENEMY_SEARCH_UNFOGGED = 32,                    // not fogged for the searcher's player
};

// Flags of AI::adjustedVisionRange.
enum VisionFlags : uint32_t {
    VISION_GUARD = 1,       // scale by the guard modifier
    VISION_ATTITUDE = 2,    // a computer player's unit scales by its attitude
    VISION_GUARD_INNER = 4, // the inner guard modifier rather than the outer one
};

class Pathfinder {
public:
    virtual ~Pathfinder() = default;

    // Objects of kind WALK_ON_TOP_OF_WALL (at most 128; removing an absent one does nothing).
    virtual void addWallPiece(Object& object) = 0;
    virtual void removeWallPiece(Object& object) = 0;
    // Moves the object's position reservation to the cells at `position`, or drops it.
    virtual void updateObjectCells(Object& object, const Coord3D& position) = 0;
    virtual void removeObjectCells(Object& object) = 0;
    // A loaded object's saved position reservation stands again at `cell`, whatever it is doing
    // now (a unit held in place keeps the reservation it had).
    virtual void restorePositionReservation(Object& object, const ICoord2D& cell)
    {
        (void)object;
        (void)cell;
    }
    // Reserves the goal cells of `object` around `position` on `layer`; nothing until reservations
    // exist.
    virtual void reserveGoalCells(Object& object, const Coord3D& position, int32_t layer)
    {
        (void)object;
        (void)position;
        (void)layer;
    }
    // Adds or removes the object as a pathfinding obstacle.
    virtual void updateObstacleForObject(Object& object, bool add) = 0;
    // True when the 10-unit cell of `layer` at `position` accepts the locomotor's surfaces.
    virtual bool isCellUsableForSurfaces(int32_t layer, const Locomotor& locomotor, const Coord3D& position) = 0;
    // Moves `point` to a cell from which `object` can attack the victim (or `target` without one)
    // with `weapon`; true when it found one. The default moves no point.
    virtual bool adjustToAttackPosition(const Object& object, const Object* victim, const Coord3D& target,
                                        const Weapon& weapon, Coord3D& point)
    {
        return false;
    }

    // Wall tops for the terrain logic's layers: whether (x, y) lies on a wall piece, and the height
    // of the wall tops. Reclassifies every cell after a water level changed.
    virtual bool isPointOnWall(const Coord3D& position) const { return false; }
    virtual float getWallHeight() const { return 0.0f; }
    virtual void classifyMap() {}

    // The cell of `layer` at cell column x, row y (10 world units per side); null where the layer
    // has none.
    virtual PathfindCell* cellAt(int32_t layer, int32_t x, int32_t y) { return nullptr; }
    // Whether `object` can go from `from` to `to` over its locomotors' surfaces. Until zones exist
    // every goal counts as reachable.
    virtual bool isGoalReachable(const Object& object, const Coord3D& from, const Coord3D& to) { return true; }
    // Whether a mover with these locomotors can get from `from` to `to` at all (a zone answer).
    virtual bool isGoalReachable(const LocomotorSet& locomotorSet, const Coord3D& from, const Coord3D& to)
    {
        return true;
    }
    // The lines the engine writes to its log at the end of a run; none without statistics.
    virtual std::vector<std::string> statisticsLines() const { return {}; }
    // Bridge layers: a new layer for the bridge (1, the ground, when none is free), and a layer's
    // bridge broken (`repaired` false: closed) or open again.
    virtual int32_t addBridge(const Bridge* bridge) { return 1; }
    virtual void changeBridgeState(int32_t layer, bool repaired) {}
    // Whether an obstacle between them hides `victim` from `attacker` (tall structures block the
    // view of units that attack only what they see). Until obstacles are known nothing hides.
    virtual bool isObjectViewBlockedByObstacle(const Object* attacker, const Object* victim) { return false; }

    // Once per logic frame from AI::update: works through the queued path requests (the default
    // has no queue).
    virtual void processPathfindQueue() {}
    // The pathfinder's part of the checksum and of the save (the defaults transfer nothing).
    virtual void crcPathfinder(Xfer& xfer) {}
    virtual void xferPathfinder(Xfer& xfer) {}
    // Run by the game-state load once every block has loaded: the cells take the loaded reservations.
    virtual void restoreReservations() {}
    // The bridge record is being deleted: its layer stays taken as it is but never reads it again.
    virtual void removeBridge(const Bridge* bridge) {}
    // The deep CRC dump of the cell grid (deep dumps and desync reports only; never the light CRC).
    virtual void xferCellDump(Xfer& xfer) {}
    // Run by a unit's AI each update: the object stays on a bridge or wall layer only while it
    // stands on it; otherwise it returns to the ground.
    virtual void updateLayer(Object& object, int32_t layer) {}
    // Stepping aside: a path (the caller's) to the nearest cell where the object fits clear of both
    // paths (either may be null), and the request to idle allies on `path` to step aside too
    // (false when nothing was asked). The defaults find no path and ask nobody.
    virtual Path* findMoveAwayPath(const Object* object, const LocomotorSet& locomotorSet, const Object* other,
                                   const Path* path, const Path* secondPath)
    {
        return nullptr;
    }
    virtual bool moveAlliesAwayFromPath(Object& object, const Path& path) { return false; }
    // The unit's position and goal reservations go (it died or left); without reservations nothing.
    virtual void removeUnitReservations(Object& object) {}
    // The position of the unit's reserved goal cell; false (out = 0) without one.
    virtual bool goalCellPosition(const Object& object, Coord3D& out) const
    {
        out = Coord3D{0.0f, 0.0f, 0.0f};
        return false;
    }
    // Moves `position` onto the centre of the unit's footprint cell there (unchanged by default).
    virtual void snapToCellCentre(const Object& object, Coord3D& position) const {}
    // Moves `goal` to a nearby cell where the object fits and that it can reach; false (goal
    // unchanged) when no cell is acceptable. Without cells the goal stands as set (true).
    virtual bool adjustGoalNearby(Object& object, const LocomotorSet& locomotorSet, Coord3D& goal,
                                  const Coord3D* groupDestination)
    {
        (void)object;
        (void)locomotorSet;
        (void)goal;
        (void)groupDestination;
        return true;
    }
    // The last path found for the debug display; null for none.
    virtual const Path* getDebugPath() const { return nullptr; }
};

class AI : public SubsystemInterface, public Snapshot {
public:
    // The pathfinder, the data block with its defaults; installs the "AIData" block reader and fills
    // TheAI (the destructor clears both while they are still this AI's).
    AI();
    ~AI() override;
    AI(const AI&) = delete;
    AI& operator=(const AI&) = delete;

    // nextGroupId 0.
    void init() override;
    // Start of every game: the pathfinder is reset, override blocks are discarded back to the base
    // block, nextFormationId becomes 1 and nextGroupId 0.
    void reset() override;
    // The logic frame's AI phase: the pathfinder's queued requests, then the players.
    void update() override;
    // The -aiStats statistics of the frame: the game logic's event log writes them.
    virtual void writeStatistics(uint32_t frame);

    // The current data block; readers read its fields directly.
    virtual const TAiData& getAiData() const { return *m_data; }
    // The pathfinder the object code works with; null while there is no map.
    virtual Pathfinder* getPathfinder();
    // The owned pathfinder, with or without a map.
    GridPathfinder& gridPathfinder() { return *m_pathfinder; }

    uint32_t getNextGroupId() const { return m_nextGroupId; }
    uint32_t getNextFormationId() const { return m_nextFormationId; }

    // --- Target searches (bounding-circle distances in the map plane) ---
    // The nearest enemy within `range` that passes the flags' filters and `extraFilter` (may be
    // null). With a priority set other than the script engine's default, candidates score their
    // priority (a container its best passenger's) less one per AttackPriorityDistanceModifier of
    // distance, at least 1; priority 0 is never chosen; ties go to the higher priority, then the
    // nearer. A modifier of 0 or less leaves distance out of the score.
    Object* findClosestEnemy(const Object& object, float range, uint32_t flags, const AttackPriorityInfo* prioritySet,
                             PartitionFilter* extraFilter);
    // The nearest live ally that is no building, on the same side of the map boundary; flag bit 0
    // asks for line of sight.
    Object* findClosestAlly(const Object& object, float range, uint32_t flags);
    // The nearest repulsor that is not hidden by stealth; null while EnableRepulsors is No.
    Object* findClosestRepulsor(const Object& object, float range);
    // The range within which the object scans for enemies (VisionFlags); 0 without an AI module. A
    // contained unit answers its longest weapon range (-1 without weapons), unscaled.
    float adjustedVisionRange(const Object& object, uint32_t flags) const;

    // Save (version 2): the pathfinder, the group and formation counters, the groups. A loaded
    // group count above MAX_SAVED_GROUPS is SaveCode 6.
    static constexpr uint32_t MAX_SAVED_GROUPS = 65535;
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    // Nothing: each loaded group resolves its members in its own post-load step.
    void loadPostProcess() override {}

    // Reads one "AIData" block into TheAI's current data; skipped while TheAI does not exist. In the
    // override load mode a copy of the current data is pushed first (pushDataOverride).
    static void parseAiDataBlock(INI& ini);
    // Field parsers of the block's nested blocks.
    static void parseSideInfo(INI& ini, void* instance, void* store, const void* userData);
    static void parseSkirmishBuildList(INI& ini, void* instance, void* store, const void* userData);
    static void parseSkillSet(INI& ini, void* instance, void* store, const void* userData);
    static void parseSkillSetScience(INI& ini, void* instance, void* store, const void* userData);
    static const FieldParse* getDataFieldParse();

    // A copy of the current data (scalars, side infos, build lists with their chains) becomes
    // current, the old one its previous.
    void pushDataOverride();

private:
    std::unique_ptr<GridPathfinder> m_pathfinder;
    TAiData* m_data = nullptr; // owned with its previous chain
    uint32_t m_nextGroupId = 0;
    uint32_t m_nextFormationId = 0;

public:
    // --- Groups, in creation order ---
    // A new empty group with the next id (the first after a reset is 1).
    virtual AIGroup* createGroup();
    // Unlinks and destroys the group (its members leave it); nothing for a group not in the list.
    virtual void removeGroup(AIGroup* group);
    // The live group of that id; null when it has ended.
    AIGroup* findGroup(uint32_t id) const;
    const std::vector<AIGroup*>& getGroups() const { return m_groups; }
    // The formation id for the next formation order, then the counter grows.
    uint32_t takeFormationId() { return m_nextFormationId++; }

private:
    void destroyAllGroups();
    std::vector<AIGroup*> m_groups;
};