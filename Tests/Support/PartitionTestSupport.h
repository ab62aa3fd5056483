#pragma once
// Support of the partition tests: a terrain logic with a settable active boundary, height function
// and water level; a collide module that records what its object hears ("TestCollide", optionally
// destroying its object on the first report); recording ghosts and a recording ghost manager; and a
// fixture that puts a real CellPartitionManager over that terrain into the logic harness.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/LogicTestHarness.h"

#include <functional>
#include <string>
#include <vector>

namespace Tests {

class PartitionTerrain : public TerrainLogic {
public:
    float getGroundHeight(float x, float y) const override { return height ? height(x, y) : 0.0f; }
    float getLayerHeight(float x, float y, int32_t) const override { return getGroundHeight(x, y); }
    bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const override
    {
        const float ground = getGroundHeight(x, y);
        if (waterZ != nullptr)
            *waterZ = waterLevel;
        if (groundZ != nullptr)
            *groundZ = ground;
        return ground < waterLevel;
    }
    int32_t chooseLayerAtDestination(const Coord3D&, bool) const override { return 1; }
    bool isClearLineOfSight(const Coord3D&, const Coord3D&) const override { return true; }
    Region2D getActiveBoundary() const override { return boundary; }
    const std::vector<const PolygonTrigger*>& getPolygonTriggers() const override { return triggers; }
    void update() override {}
    void reset() override {}

    Region2D boundary{{0.0f, 0.0f}, {400.0f, 400.0f}};
    std::function<float(float, float)> height;
    float waterLevel = -1000.0f;
    std::vector<const PolygonTrigger*> triggers;
};

// Every collision its object is told, as "<own id>:<other id>" in the shared log.
class TestCollide : public BehaviorModule, public CollideModuleInterface {
    MODULE_GLUE(TestCollide, ModuleData)
public:
    TestCollide(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    CollideModuleInterface* getCollide() override { return this; }
    void onCollide(Object* other, const Coord3D*, const Coord3D*) override
    {
        log().push_back(std::to_string(getObject()->getID()) + ":" + std::to_string(other->getID()));
        if (destroyOnCollide.contains(getObject()->getID()))
            TheGameLogic->destroyObject(getObject());
    }
    bool isCrate() const override { return false; }
    static std::vector<std::string>& log()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static inline std::set<ObjectID> destroyOnCollide;
};

class RecordingGhost : public GhostObject {
public:
    explicit RecordingGhost(Object* parent)
    {
        m_parentObject = parent;
        if (parent != nullptr) {
            const GeometryInfo& geometry = parent->getGeometryInfo();
            m_geometryType = geometry.getGeomType();
            m_geometrySmall = geometry.getIsSmall();
            m_geometryMajorRadius = geometry.getMajorRadius();
            m_geometryMinorRadius = geometry.getMinorRadius();
            m_geometryAngle = parent->getOrientation();
            m_position = *parent->getPosition();
        }
    }
    void captureForPlayer(int32_t player) override { calls.push_back("capture " + std::to_string(player)); }
    void updateOwner(Object* object, PartitionData* entry) override
    {
        calls.push_back(object == nullptr ? "owner none" : "owner object");
        m_partitionData = entry;
        if (object == nullptr)
            m_parentObject = nullptr;
    }
    void releaseForPlayer(int32_t player) override { calls.push_back("release " + std::to_string(player)); }
    std::vector<std::string> calls;
};

class RecordingGhostManager : public GhostObjectManager {
public:
    GhostObject* createGhostFor(Object& object, PartitionData&) override
    {
        ghosts.push_back(std::make_unique<RecordingGhost>(&object));
        return ghosts.back().get();
    }
    void destroyGhost(GhostObject* ghost) override { destroyed.push_back(ghost); }
    std::vector<std::unique_ptr<RecordingGhost>> ghosts;
    std::vector<GhostObject*> destroyed;
};

// Object types of the partition tests: a sphere, a cylinder, a box and a small one of radius 4,
// each reporting its collisions; an IMMOBILE STRUCTURE; a MINE; an IMMOBILE drawn by the default
// draw module.
inline const char* partitionObjectTypes()
{
    return "Object Ball\n  Geometry = SPHERE\n  GeometryMajorRadius = 4\n"
           "  Behavior = TestCollide ModuleTag_Collide\n  End\nEnd\n"
           "Object Post\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 10\n"
           "  BuildCost = 300\n  Behavior = TestCollide ModuleTag_Collide\n  End\nEnd\n"
           "Object Crate\n  Geometry = BOX\n  GeometryMajorRadius = 6\n  GeometryMinorRadius = 3\n  GeometryHeight = 5\n"
           "  BuildCost = 100\n  Behavior = TestCollide ModuleTag_Collide\n  End\nEnd\n"
           "Object Pebble\n  Geometry = SPHERE\n  GeometryIsSmall = Yes\n  GeometryMajorRadius = 4\n"
           "  Behavior = TestCollide ModuleTag_Collide\n  End\nEnd\n"
           "Object Depot\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = BOX\n  GeometryMajorRadius = 5\n"
           "  GeometryMinorRadius = 5\n  GeometryHeight = 20\nEnd\n"
           "Object Mine\n  KindOf = IMMOBILE MINE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 1\nEnd\n"
           "Object Plain\n  KindOf = IMMOBILE\n  Draw = Y3DDefaultDraw ModuleTag_Draw\n  End\nEnd\n";
}

// The logic harness with a real partition over PartitionTerrain (cell size 10 unless given) and the
// recording ghost manager.
class PartitionFixture {
public:
    explicit PartitionFixture(float cellSize = 10.0f)
    {
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestCollide"))
            theMemoryPoolRegistry().addPoolSizeRow("TestCollide", 256, 256);
        harness.modules.registerModuleKind(&TestCollide::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "TestCollide", MODULE_IFACE_COLLIDE);
        // Only the name of the draw entry matters here; the harness makes no drawable modules.
        harness.modules.registerModuleKind(&TestCollide::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_DRAW, "Y3DDefaultDraw", 0);
        TestCollide::log().clear();
        TestCollide::destroyOnCollide.clear();
        harness.load(partitionObjectTypes());
        global.partitionCellSize = cellSize;
        global.unlookPersistDuration = 60;
        m_previousGlobal = TheWritableGlobalData;
        m_previousGhosts = TheGhostObjectManager;
        TheWritableGlobalData = &global;
        TheTerrainLogic = &terrain;
        TheGhostObjectManager = &ghosts;
        ThePartitionManager = &grid;
        grid.init();
    }
    ~PartitionFixture()
    {
        ThePartitionManager = &harness.partition;
        TheWritableGlobalData = m_previousGlobal;
        TheGhostObjectManager = m_previousGhosts;
    }
    Object* place(const char* name, float x, float y, float z = 0.0f, Team* team = nullptr)
    {
        Object* object = harness.create(name, team);
        object->setPosition({x, y, z});
        return object;
    }

    LogicTestHarness harness;
    GlobalData global;
    PartitionTerrain terrain;
    RecordingGhostManager ghosts;
    CellPartitionManager grid;

private:
    GlobalData* m_previousGlobal = nullptr;
    GhostObjectManager* m_previousGhosts = nullptr;
};

} // namespace Tests
