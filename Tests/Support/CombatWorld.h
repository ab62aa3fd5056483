#pragma once
// Units that move and fight on a real grid: the damage harness (weapons, armor, a damage body, a
// body that dies by being destroyed), the unit AI module of the logic's kinds, a locomotor store, a
// GridPathfinder over a flat written map answered by TheAI, and "PhysicsBehavior" as the recording
// physics module whose locomotor forces move the unit (as in the movement harness: the velocity
// follows the forces along the facing, undriven bodies stop, units stay on the ground).
//
//   CombatWorld w;
//   w.loadTypes(CombatWorld::tank("Tank", "Cannon"));
//   w.setFlatMap(60, 60);
//   Object* tank = w.place("Tank", 1, 100.0f, 100.0f);
//   uint32_t crc = w.step();
//
// A step runs the weapons' delayed damage, the pathfinder's request queue, the update modules and
// the destroy list, moves the frame on and moves the bodies; it answers the light CRC. The
// partition is the harness's scanning one unless a world installs another before it places units.

#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/LocomotorFakes.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tests {

class CombatWorld {
public:
    CombatWorld()
    {
        if (!theMemoryPoolRegistry().hasPoolSizeRow("RecordingPhysics"))
            theMemoryPoolRegistry().addPoolSizeRow("RecordingPhysics", 64, 64);
        h.modules.registerModuleKind(&RecordingPhysics::createInstance, &createModuleDataOf<ModuleData>,
                                     MODULE_KIND_BEHAVIOR, RecordingPhysics::KIND_NAME, MODULE_IFACE_UPDATE);
        h.loadDefinitions("Locomotor Tracks\n  Surfaces = GROUND\n  Speed = 30\n  MinSpeed = 0\n"
                          "  Acceleration = 300\n  Braking = 300\n  TurnRate = 540\n  CloseEnoughDist = 2\nEnd\n");
        TheGameLogic = &h.logic;
        h.ai.installedPathfinder = &pathfinder;
    }
    ~CombatWorld()
    {
        h.logic.reset(); // every unit leaves the grid while it exists
        h.ai.installedPathfinder = nullptr;
        pathfinder.reset();
        h.terrain.height = nullptr;
    }
    CombatWorld(const CombatWorld&) = delete;
    CombatWorld& operator=(const CombatWorld&) = delete;

    // A tracked unit with a 100-hit-point body, the weapon and the AI data block's text, vision 200.
    static std::string unit(const char* name, const char* kinds, const char* weapon, const std::string& aiFields = "")
    {
        return std::string("Object ") + name + "\n  KindOf = " + kinds +
               "\n  VisionRange = 200\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
               "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY " +
               weapon +
               "\n  End\n"
               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
               "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
               "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
               "  Behavior = AIUpdateInterface ModuleTag_AI\n    AutoAcquireEnemiesWhenIdle = YES\n" +
               aiFields + "  End\n  Locomotor = SET_NORMAL Tracks\nEnd\n";
    }
    // The same with a turret over the primary weapon.
    static std::string tank(const char* name, const char* weapon)
    {
        return unit(name, "VEHICLE CAN_ATTACK", weapon,
                    "    Turret\n      TurretTurnRate = 180\n      ControlledWeaponSlots = PRIMARY\n    End\n");
    }

    void loadTypes(const std::string& text) { h.loadDefinitions(text); }

    // The map from height art (first row = highest y, digits are heights; a ridge of 9s is a wall)
    // in cells of 10 units; the terrain's extent is the map's.
    void setMap(const std::vector<std::string>& rows)
    {
        const auto width = static_cast<float>(rows.front().size());
        const auto height = static_cast<float>(rows.size());
        loadHeightArtMap(rows, heightMap, pathfinder, h.terrain);
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {10.0f * width, 10.0f * height, 100.0f}};
        h.terrain.boundary = Region2D{{0.0f, 0.0f}, {10.0f * width, 10.0f * height}};
        pathfinder.newMap();
        pathfinder.calculateZones();
    }
    void setFlatMap(int32_t width, int32_t height)
    {
        setMap(std::vector<std::string>(static_cast<std::size_t>(height),
                                        std::string(static_cast<std::size_t>(width), '0')));
    }

    // A unit of `player`'s team at (x, y) on the ground, facing `angle`, seen by every player.
    Object* place(const char* type, int32_t player, float x, float y, float angle = 0.0f)
    {
        Object* object = h.create(type, &h.players.player(player).team);
        object->setPosition({x, y, h.terrain.getGroundHeight(x, y)});
        object->setFacingAngle(angle);
        if (auto found = h.partition.records.find(object); found != h.partition.records.end())
            found->second->shroudedStatus.fill(1); // in plain view of every player
        return object;
    }
    static AIUpdate& ai(Object* object) { return *aiUpdateOf(object); }

    // One logic frame (see the file comment); its light CRC.
    uint32_t step()
    {
        advance();
        return h.logic.getCRC();
    }
    // A step without the CRC (which folds in every pathfinder cell).
    void advance()
    {
        h.weaponStore.update();
        pathfinder.processPathfindQueue();
        h.runFrame();
        moveBodies();
    }
    uint32_t frame() const { return h.logic.getFrame(); }

    void moveBodies()
    {
        for (Object* object = h.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
            auto* body = dynamic_cast<RecordingPhysics*>(object->getPhysics());
            if (body == nullptr)
                continue;
            if (body->pushes().empty())
                body->velocity = {};
            for (const Coord3D& force : body->forces) {
                body->velocity.x += force.x;
                body->velocity.y += force.y;
            }
            body->forces.clear();
            const Coord3D& facing = *object->facingDirection2D();
            const float forward = body->velocity.x * facing.x + body->velocity.y * facing.y;
            body->velocity = {forward * facing.x, forward * facing.y, 0.0f};
            body->forwardSpeed = forward;
            const Coord3D* at = object->getPosition();
            const float x = at->x + body->velocity.x;
            const float y = at->y + body->velocity.y;
            object->setPosition({x, y, h.terrain.getGroundHeight(x, y)});
        }
    }

    DamageTestHarness h;
    LocomotorStore locomotors;
    GridPathfinder pathfinder;
    std::unique_ptr<WorldHeightMap> heightMap;
};

} // namespace Tests
