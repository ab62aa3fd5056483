#pragma once
// The save fixtures of the guided missile, the railroad cars and the railed transport, shared by
// their save test and the load fuzzer's world and seeds: the definitions, the track and path
// waypoints, and one module bench per kind (a missile in flight, a locomotive with two carriages on
// its second lap of a looping track with a station, a railed transport on its first trip).

#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/MissileAIUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/WaypointFixtures.h"

#include <string>

namespace Tests {

inline const char* const RAIL_AND_MISSILE_DEFINITIONS =
    "Weapon RailWarhead\n  PrimaryDamage = 40\n  PrimaryDamageRadius = 30\n  AttackRange = 400\n  WeaponSpeed = 12\n"
    "  DamageType = EXPLOSION\nEnd\n"
    "Object RailMissile\n  KindOf = PROJECTILE\n  Geometry = SPHERE\n  GeometryMajorRadius = 2\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n    InitialHealth = 1\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = MissileAIUpdate ModuleTag_AI\n    InitialVelocity = 300\n    IgnitionDelay = 100\n"
    "    FuelLifetime = 400\n    DistanceToTravelBeforeTurning = 20\n  End\nEnd\n"
    "Object RailLocomotive\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = RailroadBehavior ModuleTag_Rail\n    IsLocomotive = Yes\n"
    "    CarriageTemplateName = RailCarriage\n    CarriageTemplateName = RailCarriage\n"
    "    RunningSound = RailRunning\n    WhistleSound = RailWhistle\n    ClicketyClackSound = RailClack\n  End\nEnd\n"
    "Object RailCarriage\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = RailroadBehavior ModuleTag_Rail\n    ClicketyClackSound = RailClack\n  End\nEnd\n"
    "Object RailShuttle\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = RailedTransportAIUpdate ModuleTag_AI\n    PathPrefixName = Train\n  End\nEnd\n";

inline void addRailWaypoint(DamageTestHarness& harness, int32_t id, const char* name, float x, float y)
{
    addNamedWaypoint(harness.terrain, id, name, {x, y, 0.0f});
}

inline void linkRailWaypoints(DamageTestHarness& harness, int32_t from, int32_t to)
{
    harness.terrain.getWaypointByID(from)->addLink(harness.terrain.getWaypointByID(to));
}

// The square loop 100..500 (ids 1 to 4, a station at the third corner) and the transport's paths
// "TrainStart01"/"TrainEnd01" (ids 11, 12) and "TrainStart02"/"TrainEnd02" (ids 21, 22).
inline void layRailWaypoints(DamageTestHarness& harness)
{
    addRailWaypoint(harness, 1, "Loop1", 100, 100);
    addRailWaypoint(harness, 2, "Loop2", 500, 100);
    addRailWaypoint(harness, 3, "Loop3Station", 500, 500);
    addRailWaypoint(harness, 4, "Loop4", 100, 500);
    for (int32_t id = 1; id <= 4; ++id)
        linkRailWaypoints(harness, id, id % 4 + 1);
    addRailWaypoint(harness, 11, "TrainStart01", 600, 100);
    addRailWaypoint(harness, 12, "TrainEnd01", 600, 400);
    addRailWaypoint(harness, 21, "TrainStart02", 620, 400);
    addRailWaypoint(harness, 22, "TrainEnd02", 620, 100);
    linkRailWaypoints(harness, 11, 12);
    linkRailWaypoints(harness, 21, 22);
}

inline ModuleBenchCase railBench(const char* type, const char* tag, uint32_t before, uint32_t after,
                                 std::function<void(DamageTestHarness&, Object&)> prepare)
{
    ModuleBenchCase bench;
    bench.definitions = RAIL_AND_MISSILE_DEFINITIONS;
    bench.typeName = type;
    bench.moduleTag = tag;
    bench.setup = [prepare](DamageTestHarness& harness, Object& object) {
        layRailWaypoints(harness);
        prepare(harness, object);
    };
    bench.framesBefore = before;
    bench.framesAfter = after;
    return bench;
}

// The preparations, also used by the fuzzer's world.
inline void prepareRailMissile(DamageTestHarness& harness, Object& missile)
{
    missile.setPosition({300.0f, 300.0f, 2000.0f});
    const Coord3D target{900.0f, 300.0f, 0.0f};
    DamageTestHarness::module<MissileAIUpdate>(&missile)->fireAt(nullptr, &target, harness.weapon("RailWarhead"),
                                                                 AsciiString());
}
inline void prepareRailLocomotive(DamageTestHarness&, Object& locomotive)
{
    locomotive.setPosition({100.0f, 100.0f, 0.0f});
}
inline void prepareRailShuttle(DamageTestHarness&, Object& shuttle)
{
    shuttle.setPosition({590.0f, 380.0f, 0.0f});
}

inline ModuleBenchCase missileBench()
{
    return railBench("RailMissile", "ModuleTag_AI", 6, 20, prepareRailMissile);
}
// A lap takes about 460 frames and the station stop 150 more: 700 frames is on the second lap.
inline ModuleBenchCase locomotiveBench()
{
    return railBench("RailLocomotive", "ModuleTag_Rail", 700, 120, prepareRailLocomotive);
}
inline ModuleBenchCase railedTransportBench()
{
    return railBench("RailShuttle", "ModuleTag_AI", 3, 10, prepareRailShuttle);
}

} // namespace Tests
