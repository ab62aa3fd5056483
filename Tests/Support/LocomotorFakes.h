#pragma once
// Fakes of the locomotor tests, on top of the logic test harness:
//  - RecordingPhysics: the "PhysicsBehavior" module kind, recording every driving force, the
//    turning indicator, speed clamps and friction options, and answering velocity, speeds, mass,
//    the driving-force window and the stunned state from public fields;
//  - WaterRectTerrain: the harness's flat terrain with water standing at `waterLevel` only inside
//    one rectangle;
//  - TestLocomotorAI: an AI module holding the object's locomotor set and current locomotor;
//  - LocomotorHarness: the harness with a locomotor store, the physics kind and that terrain
//    installed, reading Locomotor blocks and object types from definition texts;
//  - savedBytes / loadBytes: saves and loads through the engine's file transfers.

#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/PhysicsStub.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <cmath>
#include <concepts>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tests {

// One degree in radians, for angles written the way locomotor definitions write them.
inline constexpr float DEGREE = 0.017453292f;

class RecordingPhysics : public BehaviorModule, public PhysicsStub {
    // Named as the physics module kind: the object finds its physics module by that name.
    MODULE_GLUE_WITH_NAMES(RecordingPhysics, ModuleData, "PhysicsBehavior", "RecordingPhysics")
public:
    RecordingPhysics(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    void applyDrivingForce(const Coord3D& force) override;
    bool isDrivingForceActive() const override { return drivingForceActive; }
    void setTurning(int32_t value) override { turning = value; }
    int32_t getTurning() const override { return turning; }
    void clampHorizontalSpeed(float maxSpeed) override { clamps.push_back(maxSpeed); }
    Coord3D getVelocity() const override { return velocity; }
    float signedForwardSpeed() const override { return forwardSpeed; }
    float signedForwardSpeed3D() const override { return forwardSpeed; }
    float speedMagnitude() const override;
    float totalMass() const override { return mass; }
    bool isStunned() const override { return stunned; }
    bool isInFreeFlight() const override { return freeFlight; }
    void setExtraFriction(float value) override { extraFriction = value; }
    void setAllowAirborneFriction(bool value) override { airborneFriction = value; }
    void setStickToGround(bool value) override { stickToGround = value; }
    Coord3D getAcceleration() const override { return acceleration; }
    ObjectID getCurrentOverlap() const override { return currentOverlap; }
    ObjectID getPreviousOverlap() const override { return previousOverlap; }

    // Moving at `speed` along `facing` (radians) in the plane.
    void moveAlong(float speed, float facing);
    // The driving forces other than the zero force that keeps the window open.
    std::vector<Coord3D> pushes() const;
    bool allFinite() const;

    std::vector<Coord3D> forces;
    std::vector<float> clamps;
    int32_t turning = 99; // 99 until set
    Coord3D velocity{};
    float forwardSpeed = 0.0f;
    float mass = 1.0f;
    bool drivingForceActive = true;
    bool stunned = false;
    bool freeFlight = false;
    float extraFriction = -1.0f;
    bool airborneFriction = false;
    bool stickToGround = false;
    Coord3D acceleration{};
    ObjectID currentOverlap = INVALID_ID;
    ObjectID previousOverlap = INVALID_ID;
};

// An AI module holding the locomotor set, the way the unit AI will.
class TestLocomotorAI : public BehaviorModule {
    MODULE_GLUE(TestLocomotorAI, ModuleData)
public:
    TestLocomotorAI(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    LocomotorChoice locomotors;
};

class WaterRectTerrain : public FlatTerrain {
public:
    using FlatTerrain::isUnderwater;
    bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const override;
    Region2D water{{100.0f, 100.0f}, {200.0f, 200.0f}};
};

// A save through the engine's file transfer (`save(Xfer&)`), answered as the file's bytes; and a
// load of such bytes (`load(Xfer&)`). Only for callables, so a snapshot still picks the snapshot form.
template <typename Save>
requires std::invocable<Save&, Xfer&> std::vector<uint8_t> savedBytes(Save&& save)
{
    TempFolder folder;
    const std::string path = folder.path("save.bin");
    XferSave xfer;
    xfer.open(path.c_str());
    save(static_cast<Xfer&>(xfer));
    xfer.close();
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

template <typename Load>
void loadBytes(const std::vector<uint8_t>& bytes, Load&& load)
{
    TempFolder folder;
    const std::string path =
        folder.writeFile("save.bin", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    XferLoad xfer;
    xfer.open(path.c_str());
    load(static_cast<Xfer&>(xfer));
    xfer.close();
}

class LocomotorHarness {
public:
    LocomotorHarness();
    ~LocomotorHarness();
    LocomotorHarness(const LocomotorHarness&) = delete;
    LocomotorHarness& operator=(const LocomotorHarness&) = delete;

    // Reads Locomotor blocks; answers the error code (0 for none) and leaves the reader's message.
    ErrorCode loadLocomotors(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL);
    const LocomotorTemplate* find(const char* name) const;

    // A Mover at `position` facing `angle`.
    Object* mover(const Coord3D& position, float angle = 0.0f);
    static RecordingPhysics& physics(Object& object) { return *static_cast<RecordingPhysics*>(physicsOf(object)); }
    static RecordingBody& body(Object& object) { return *static_cast<RecordingBody*>(object.getBodyModule()); }

    LogicTestHarness logic;
    WaterRectTerrain terrain;
    LocomotorStore store;
    std::string message;
};

} // namespace Tests
