#pragma once
// Unit movement on a real grid: the locomotor harness with the unit AI module registered, a grid
// pathfinder answered by TheAI over a height field written as ASCII art, unit types on foot, on
// tracks, with an exact-arrival locomotor, a flying one and a hovering one (a helicopter) and with move sounds, and a simple body for
// every unit (the locomotor's forces change its velocity, sideways drift and undriven motion stop,
// it stays on the ground). step() runs one logic frame: the request queue, the modules, the bodies,
// then drains the logic-to-client queue.

#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "Tests/Support/LocomotorFakes.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tests {

class MovementHarness {
public:
    MovementHarness()
    {
        EXPECT_EQ(
            h.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 45\n  MinSpeed = 0\n"
                             "  Acceleration = 300\n  Braking = 300\n  TurnRate = 720\n  CloseEnoughDist = 2\nEnd\n"
                             "Locomotor Tracks\n  Surfaces = GROUND\n  Speed = 60\n  MinSpeed = 0\n"
                             "  Acceleration = 300\n  Braking = 300\n  TurnRate = 540\n  CloseEnoughDist = 2\nEnd\n"
                             "Locomotor Exact\n  Surfaces = GROUND\n  Speed = 3\n  CloseEnoughDist = 0\nEnd\n"
                             "Locomotor Wings\n  Surfaces = AIR\n  Speed = 8\nEnd\n"
                             "Locomotor Rotor\n  Surfaces = AIR\n  Speed = 8\n  Appearance = HOVER\nEnd\n"),
            ErrorCode{})
            << h.message;
        h.logic.load(unit("Trooper", "INFANTRY CAN_RAPPEL", 2, "Legs") + unit("Tank", "VEHICLE", 4, "Tracks") +
                     unit("Statue", "VEHICLE", 4, "Exact") + unit("Flier", "VEHICLE", 4, "Wings") +
                     unit("Chopper", "VEHICLE", 4, "Rotor") + unit("Climber", "INFANTRY", 2, "Legs") +
                     unit("Crier", "VEHICLE", 4, "Tracks", "  SoundMoveStart = Rev\n  SoundMoveLoop = Rumble\n") +
                     "Object Crate\n  KindOf = CRATE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n"
                     "  GeometryHeight = 2\nEnd\n");
        TheGameLogic = &h.logic.logic;
        h.logic.ai.installedPathfinder = &pathfinder;
        h.logic.logic.setFrame(100);
    }
    ~MovementHarness()
    {
        h.logic.logic.reset();
        h.logic.ai.installedPathfinder = nullptr;
        pathfinder.reset();
        h.terrain.height = nullptr;
    }

    static std::string unit(const char* name, const char* kinds, int radius, const char* locomotor,
                            const std::string& extra = "")
    {
        return std::string("Object ") + name + "\n  KindOf = " + kinds + "\n  VisionRange = 100\n" +
               "  Geometry = CYLINDER\n  GeometryMajorRadius = " + std::to_string(radius) + "\n  GeometryHeight = 4\n" +
               extra + "  Body = ActiveBody ModuleTag_Body\n  End\n" +
               "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n" +
               "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n" + "  Locomotor = SET_NORMAL " + locomotor +
               "\nEnd\n";
    }

    void setMap(const std::vector<std::string>& rows)
    {
        MapWriter writer;
        writer.setHeightsFromArt(rows, 0);
        CachedFileInputStream stream;
        ASSERT_TRUE(stream.openBytes(writer.write()));
        heightMap = std::make_unique<WorldHeightMap>(stream);
        ASSERT_FALSE(heightMap->loadFailed()) << heightMap->loadError();
        pathfinder.setHeightMap(heightMap.get());
        const WorldHeightMap* field = heightMap.get();
        h.terrain.height = [field](float x, float y) { return heightAndNormalAt(field, x, y, nullptr); };
        const float width = static_cast<float>(rows.front().size()) * 10.0f;
        const float depth = static_cast<float>(rows.size()) * 10.0f;
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {width, depth, 100.0f}};
        pathfinder.newMap();
        pathfinder.calculateZones();
    }
    void setFlatMap(int32_t width, int32_t height)
    {
        setMap(std::vector<std::string>(static_cast<std::size_t>(height),
                                        std::string(static_cast<std::size_t>(width), '0')));
    }
    // A 40 x 40 map crossed west to east by a ridge (cell rows 18 to 20, height 9) with one gap of
    // six cells (columns 17 to 22, world x 170 to 230).
    static std::vector<std::string> ridgeRows()
    {
        std::vector<std::string> rows(40, std::string(40, '0'));
        for (int32_t y = 18; y <= 20; ++y)
            for (int32_t x = 0; x < 40; ++x)
                if (x < 17 || x > 22)
                    rows[static_cast<std::size_t>(39 - y)][static_cast<std::size_t>(x)] = '9';
        return rows;
    }

    AIUpdate& place(const char* type, float x, float y, float angle = 0.0f, int32_t player = 0)
    {
        Object* object = h.logic.create(type, h.logic.players.player(player).getDefaultTeam());
        object->setPosition({x, y, h.terrain.getGroundHeight(x, y)});
        object->setFacingAngle(angle);
        AIUpdate* ai = aiUpdateOf(object);
        EXPECT_NE(ai, nullptr);
        return *ai;
    }
    static Object& objectOf(AIUpdate& ai) { return *ai.getObject(); }
    static AIStateMachine& machine(AIUpdate& ai) { return *ai.getStateMachine(); }
    uint32_t frame() const { return h.logic.logic.getFrame(); }

    void order(AIUpdate& ai, float x, float y, CommandSourceType source = CMD_FROM_PLAYER)
    {
        AICommandRecord command(AICMD_MOVE_TO_POSITION, source);
        command.position = {x, y, 0.0f};
        ai.dispatchCommand(command);
    }

    // One logic frame: the request queue, the modules, then the bodies; the client then drains
    // what the logic queued for it, as it does between frames.
    void step()
    {
        pathfinder.processPathfindQueue();
        h.logic.runFrame();
        moveBodies();
        h.logic.queue.flush();
    }
    // Every unit's body: the locomotor's forces change the velocity (friction stops a body nothing
    // drives), sideways drift is dropped, the unit moves and stays on the ground.
    void moveBodies()
    {
        for (Object* object = h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
            if (object->getPhysics() == nullptr)
                continue;
            RecordingPhysics& body = LocomotorHarness::physics(*object);
            if (body.pushes().empty())
                body.velocity = {};
            for (const Coord3D& force : body.forces) {
                body.velocity.x += force.x;
                body.velocity.y += force.y;
            }
            body.forces.clear();
            const Coord3D& facing = *object->facingDirection2D();
            const float forward = body.velocity.x * facing.x + body.velocity.y * facing.y;
            body.velocity = {forward * facing.x, forward * facing.y, 0.0f};
            body.forwardSpeed = forward;
            const Coord3D* at = object->getPosition();
            const float x = at->x + body.velocity.x;
            const float y = at->y + body.velocity.y;
            object->setPosition({x, y, h.terrain.getGroundHeight(x, y)});
        }
    }

    LocomotorHarness h;
    GridPathfinder pathfinder;
    std::unique_ptr<WorldHeightMap> heightMap;
};

} // namespace Tests
