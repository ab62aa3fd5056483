#pragma once
// Fakes around the terrain logic and the terrain render object: a level plane standing in for the
// terrain render object's ray test, a client that records the requests the logic queues for it, a
// pathfinder with wall tops, bridge layers and map classification, bridge and tower behaviours, a ghost manager and a partition that record
// the steps of a boundary change, and a terrain logic that records drowning damage.

#include "BaseLib/LineSeg.h"
#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/Support/LogicTestHarness.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tests {

// The requests that reached the client, one line each, in the order they ran.
class RecordingTerrainClient : public TerrainClient {
public:
    void loadTerrainVisual(const AsciiString& mapFile) override;
    void newMap() override;
    void setTimeOfDay(int32_t timeOfDay) override;
    void setWaterGrid(const WaterGridSetting& setting) override;
    void enableWaterGrid(bool enable) override;
    void lowerHeightSample(int32_t x, int32_t y, uint8_t height) override;
    void refitCamera() override;
    void pushWaterSurface(float x, float y, float velocity, float preferredHeight) override
    {
        waterPushes.push_back({x, y, velocity, preferredHeight});
    }
    std::vector<std::string> calls;
    std::vector<std::array<float, 4>> waterPushes; // x, y, velocity, preferred height
};

// Wall tops where `onWall` says so, at `wallHeight`; counts map classifications.
class WallPathfinder : public RecordingPathfinder {
public:
    bool isPointOnWall(const Coord3D& position) const override { return onWall && onWall(position); }
    float getWallHeight() const override { return wallHeight; }
    void classifyMap() override { ++classifications; }
    // Bridge layers: the first free of 2..15, else the ground; state changes recorded.
    int32_t addBridge(const Bridge* bridge) override;
    void changeBridgeState(int32_t layer, bool repaired) override;
    std::map<int32_t, const Bridge*> bridges;
    std::vector<std::string> bridgeCalls;
    std::function<bool(const Coord3D&)> onWall;
    float wallHeight = 0.0f;
    int classifications = 0;
};

class WallAI : public AI {
public:
    WallAI();
    const AIData& getAiData() const override { return data; }
    Pathfinder* getPathfinder() override { return &pathfinder; }
    void update() override {}
    void reset() override {}
    void writeStatistics(uint32_t) override;
    AIData data;
    WallPathfinder pathfinder;
};

// A bridge object's behaviour: the towers it is told and whether its scaffold stands.
class TestBridgeBehavior : public BehaviorModule, public BridgeBehaviorInterface {
    MODULE_GLUE(TestBridgeBehavior, ModuleData)
public:
    TestBridgeBehavior(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    BridgeBehaviorInterface* getBridgeBehavior() override { return this; }
    void assignTower(int32_t towerIndex, Object* tower) override;
    ObjectID towerIdFor(int32_t towerIndex) const override { return towers[towerIndex]; }
    bool hasScaffold() const override { return scaffold; }
    ObjectID towers[BRIDGE_MAX_TOWERS] = {INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID};
    bool scaffold = false;
};

// A tower's behaviour: its bridge object and corner.
class TestBridgeTowerBehavior : public BehaviorModule, public BridgeTowerBehaviorInterface {
    MODULE_GLUE(TestBridgeTowerBehavior, ModuleData)
public:
    TestBridgeTowerBehavior(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    BridgeTowerBehaviorInterface* getBridgeTower() override { return this; }
    void linkBridge(Object* bridge) override;
    ObjectID getLinkedBridgeID() const override { return bridgeID; }
    void assignCorner(int32_t towerIndex) override { towerType = towerIndex; }
    ObjectID bridgeID = INVALID_ID;
    int32_t towerType = -1;
};

void registerBridgeTestModules(ModuleFactory& modules);

// The steps of a boundary change, as one shared sequence.
std::vector<std::string>& boundarySteps();

class BoundaryRecordingPartition : public RecordingPartition {
public:
    void storeShroudSnapshot() override;
    void resetForExtent(const Region3D& extent) override;
    void restoreShroudSnapshot(bool afterObjects) override;
    void addObject(Object& object) override;
    void removeObject(Object& object) override;
};

class RecordingGhosts : public GhostObjectManager {
public:
    void reset() override {}
    void releaseAllPartitionData() override;
    void restoreAllPartitionData() override;
    void setUpdatingMapBoundary(bool suppress) override;
};

// Records the drowning damage it deals ("object amount @frame"), then deals it.
class DamageRecordingTerrain : public Y3DTerrainLogic {
public:
    std::vector<std::string> damage;

protected:
    void applyDrowningDamage(Object& object, float amount) override;
};

// The terrain render object's ray test over level ground at `height`: a segment that crosses the
// plane downward hits it (the result's fraction; a hit must be nearer than the fraction already
// there). Counts its casts.
class PlaneTerrainObject : public RenderObjClass {
public:
    explicit PlaneTerrainObject(float height = 0.0f) : height(height) {}
    RenderObjClass* Clone() const override { return new PlaneTerrainObject(height); }
    void Render(RenderInfoClass&) override {}
    bool Cast_Ray(RayCollisionQuery& query) override
    {
        ++casts;
        const float startZ = query.Ray.Get_P0().Z;
        const float rise = query.Ray.Get_DP().Z;
        if (!(rise < 0.0f) || startZ < height)
            return false;
        const float fraction = (height - startZ) / rise;
        if (fraction > 1.0f || fraction >= query.Result->Fraction)
            return false;
        query.Result->Fraction = fraction;
        return true;
    }
    float height;
    int casts = 0;

protected:
    ~PlaneTerrainObject() override = default;
};

} // namespace Tests
