#pragma once
// The vehicle draws' test model and modules, shared by the CPU suites and the GPU captures.
//
// Model file "rover.y3d" over the tree "Rover" (ROOT 0, TIRE_LF 1, TIRE_RF 2, TIRE_LR 3, TIRE_MLF 4,
// CAB 5, SEAT 6 at (1, 2, 3), BOX01-BOX06 7-12); meshes of container "Rover", those named ...TREADS... with one
// texture-offset mapped material each (TREADSR2 with two):
//   HLod "Rover":      HULL, TREADSL, treadsr, TREADS (five meshes in all: also TREADSX, TREADSLB)
//   HLod "RoverPair":  HULL, TREADSR2 (one mesh, two offset-mapped materials)
//   HLod "RoverPlain": HULL, NOTREADS (an offset-mapped mesh whose name names no tread)
//   HLod "RoverSupply": HULL and the boxes BOX01-BOX06, each on its bone of that name (7-12)
// The tree has no right rear and no middle right front bone.
//
// TestVehiclePhysics ("PhysicsBehavior") answers velocity, speed, turning, acceleration and the
// driving force from public fields; TestVehicleAI is an AI whose current locomotor has top speed 10
// and may move backwards, and whose path steers toward `steeringPoint` while `hasSteeringPoint`.

#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Tests/Support/PhysicsStub.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

constexpr uint32_t ROVER_HULL_COLOUR = 0xFF204060u;

// A box of `materials` offset-mapped vertex materials (scrolling U at 2 per second).
inline MeshDef treadMesh(const std::string& name, const Vector3& centre, const Vector3& extent, uint32_t materials = 1)
{
    MeshDef mesh = Glowing_Box_Mesh(name, "Rover", centre, extent, 0xFF808080u);
    std::vector<ChunkNode> list;
    for (uint32_t i = 0; i < materials; ++i) {
        VertexMaterialDef material;
        material.Name = name + "Material" + std::to_string(i);
        material.Attributes = 4u << 16;
        material.Emissive[0] = material.Emissive[1] = material.Emissive[2] = 128;
        material.Stage0Arguments = std::string("UPerSec=2\n");
        list.push_back(Vertex_Material_Chunk(material));
    }
    mesh.Chunks = {Material_Info_Chunk(1, materials, 1, 0), Container_Chunk(0x2A, list),
                   Shaders_Chunk({ShaderRecordDef{}}),
                   Container_Chunk(0x38, {Mesh_Words_Chunk(0x39, {0}), Mesh_Words_Chunk(0x3A, {0})})};
    return mesh;
}

inline std::string roverModelFile()
{
    HierarchyDef tree{"Rover", 0x40000, {}};
    const auto pivot = [&tree](const char* name, uint32_t parent, float x, float y, float z) {
        PivotDef p;
        p.Name = name;
        p.Parent = parent;
        p.Translation[0] = x;
        p.Translation[1] = y;
        p.Translation[2] = z;
        tree.Pivots.push_back(p);
    };
    pivot("ROOT", 0xFFFFFFFFu, 0, 0, 0);
    pivot("TIRE_LF", 0, 2, 1, 0);
    pivot("TIRE_RF", 0, 2, -1, 0);
    pivot("TIRE_LR", 0, -2, 1, 0);
    pivot("TIRE_MLF", 0, 0, 1, 0);
    pivot("CAB", 0, 1, 0, 1);
    pivot("SEAT", 0, 1, 2, 3);
    for (int i = 1; i <= 6; ++i)
        pivot(("BOX0" + std::to_string(i)).c_str(), 0, static_cast<float>(i), 0, 2);
    ModelFileBuilder builder;
    builder.Hierarchy(tree);
    const Vector3 small(0.5f, 0.5f, 0.5f);
    builder.Mesh(Glowing_Box_Mesh("HULL", "Rover", Vector3(0, 0, 1), Vector3(2, 1, 0.5f), ROVER_HULL_COLOUR));
    builder.Mesh(treadMesh("TREADSL", Vector3(0, 1.5f, 0.5f), small));
    builder.Mesh(treadMesh("treadsr", Vector3(0, -1.5f, 0.5f), small));
    builder.Mesh(treadMesh("TREADS", Vector3(1, 0, 0.5f), small));
    builder.Mesh(treadMesh("TREADSX", Vector3(-1, 0, 0.5f), small));
    builder.Mesh(treadMesh("TREADSLB", Vector3(0, 2.5f, 0.5f), small));
    builder.Mesh(treadMesh("TREADSR2", Vector3(0, -2.5f, 0.5f), small, 2));
    builder.Mesh(treadMesh("NOTREADS", Vector3(0, 0, 2), small));
    for (int i = 1; i <= 6; ++i)
        builder.Mesh(Glowing_Box_Mesh("BOX0" + std::to_string(i), "Rover", Vector3(0, 0, 0), small, 0xFFA08040u));
    const auto hlod = [](const char* name, std::vector<const char*> parts) {
        HLodArrayDef level{3.4028235e38f, {}, {}};
        for (const char* part : parts)
            level.Models.push_back({0, std::string("Rover.") + part});
        return HLodDef{0x10000, name, "Rover", {}, {level}, {}, {}};
    };
    builder.HLod(hlod("Rover", {"HULL", "TREADSL", "treadsr", "TREADS", "TREADSX", "TREADSLB"}));
    builder.HLod(hlod("RoverPair", {"HULL", "TREADSR2"}));
    builder.HLod(hlod("RoverPlain", {"HULL", "NOTREADS"}));
    HLodDef supply = hlod("RoverSupply", {"HULL"});
    for (uint32_t i = 1; i <= 6; ++i)
        supply.Levels[0].Models.push_back({6 + i, "Rover.BOX0" + std::to_string(i)});
    builder.HLod(supply);
    return builder.Bytes();
}

class TestVehiclePhysics : public BehaviorModule, public PhysicsStub {
    MODULE_GLUE_WITH_NAMES(TestVehiclePhysics, ModuleData, "PhysicsBehavior", "TestVehiclePhysics")
public:
    TestVehiclePhysics(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    bool isDrivingForceActive() const override { return driving; }
    int32_t getTurning() const override { return turning; }
    Coord3D getVelocity() const override { return velocity; }
    float speedMagnitude() const override { return std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y); }
    Coord3D getAcceleration() const override { return acceleration; }

    bool driving = false;
    int32_t turning = 0;
    Coord3D acceleration{};
};

class TestVehicleAI : public BehaviorModule, public AIUpdateInterface {
    MODULE_GLUE(TestVehicleAI, ModuleData)
public:
    TestVehicleAI(Thing* thing, const ModuleData* data)
        : BehaviorModule(thing, data), locomotorTemplate(made()), locomotor(locomotorTemplate.get())
    {
        locomotor.setMaxSpeed(10.0f);
    }
    AIUpdateInterface* getAIUpdate() override { return this; }
    const Locomotor* getCurLocomotor() const override { return &locomotor; }

    void retargetReplacedObject(ObjectID, ObjectID) override {}
    void onObjectBeingDestroyed() override {}
    void destroyPath() override {}
    void setAttitude(int32_t) override {}
    void setRecruitable(bool) override {}
    void aiIdle(CommandSourceType) override {}
    ObjectID getIgnoredObstacleID() const override { return INVALID_ID; }
    bool landsAtDestination() const override { return false; }
    bool peekSteeringPoint(Coord3D& point) const override
    {
        if (!hasSteeringPoint)
            return false;
        point = steeringPoint;
        return true;
    }

    static std::unique_ptr<LocomotorTemplate> made()
    {
        auto made = std::make_unique<LocomotorTemplate>();
        made->values().maxSpeed = 10.0f;
        return made;
    }
    std::unique_ptr<LocomotorTemplate> locomotorTemplate;
    Locomotor locomotor;
    bool hasSteeringPoint = false;
    Coord3D steeringPoint;
};

} // namespace Tests
