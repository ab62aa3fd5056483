#pragma once
// AI and Pathfinder: what the object code asks of the unit AI subsystem (TheAI): its data block and
// the pathfinder it owns. A null slot means no AI exists: no repulsors, no pathfinder bookkeeping.
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

class AIGroup;
class Bridge;
class Locomotor;
class LocomotorSet;
class Object;
class PathfindCell;
class Weapon;
class Xfer;
struct Coord3D;

// The AI data block's fields the object code reads.
struct AIData {
    bool enableRepulsors = false; // EnableRepulsors
    float wallHeight = 0.0f;      // WallHeight: the height of the wall tops (path layer 15)
    bool attackUsesLineOfSight = false; // AttackUsesLineOfSight: obstacles block the attacks of ATTACK_NEEDS_LINE_OF_SIGHT units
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
    // Adds or removes the object as a pathfinding obstacle.
    virtual void updateObstacleForObject(Object& object, bool add) = 0;
    // True when the 10-unit cell of `layer` at `position` accepts the locomotor's surfaces.
    virtual bool isCellUsableForSurfaces(int32_t layer, const Locomotor& locomotor, const Coord3D& position) = 0;
    // Moves `point` to a cell from which `object` can attack the victim (or `target` without one)
    // with `weapon`; true when it found one.
    // Until goal adjustment exists no point is moved.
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
    // The same for the surfaces of a locomotor set.
    virtual bool isGoalReachable(const LocomotorSet& locomotors, const Coord3D& from, const Coord3D& to) { return true; }
    // Bridge layers: a new layer for the bridge (1, the ground, when none is free), and a layer's
    // bridge broken (`repaired` false: closed) or open again.
    virtual int32_t addBridge(const Bridge* bridge) { return 1; }
    virtual void changeBridgeState(int32_t layer, bool repaired) {}
    // The deep CRC dump's section of the cell grid.
    virtual void crcCells(Xfer& xfer) {}
};

class AI {
public:
    virtual ~AI() = default;

    virtual const AIData& getAiData() const = 0;
    // Null while there is no map.
    virtual Pathfinder* getPathfinder() = 0;

    // The logic frame's AI phase.
    virtual void update() = 0;
    virtual void reset() = 0;
    // Writes the -aiStats line of the frame.
    virtual void writeStatistics(uint32_t frame) = 0;

    // A new empty group, and its end (AIGroup.cpp: a plain group that orders nothing).
    virtual AIGroup* createGroup();
    virtual void removeGroup(AIGroup* group);
};
