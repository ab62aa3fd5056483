#pragma once
// The world of the orbital beam cannon's load fuzzer and its seeds: the cannon with 16 node bones,
// its lasers, a remnant object and a linked pair of waypoints, a tank in its path, on the logic's own
// classes. An input's first byte chooses the module (its value modulo the module count: one here, so
// the target folds into a shared one); the rest is the module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ParticleUplinkCannonUpdate.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScopedBoneTable.h"
#include "Tests/Support/UplinkFixtures.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 1> LOADED_UPLINK_TAGS = {"ModuleTag_Uplink"};

struct UplinkCannonWorld {
    UplinkCannonWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        Tests::addUplinkBones(bones, "Uplink", 16);
        harness.loadDefinitions(
            "SpecialPower PowerUplink\n  ReloadTime = 3000\nEnd\n"
            "Object Remnant\nEnd\n"
            "Object Tank\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\nEnd\n"
            "Object Uplink\n  KindOf = STRUCTURE\n"
            "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerUplink\n"
            "    UpdateModuleStartsAttack = Yes\n  End\n"
            "  Behavior = ParticleUplinkCannonUpdate ModuleTag_Uplink\n    SpecialPowerTemplate = PowerUplink\n"
            "    BeginChargeTime = 300\n    RaiseAntennaTime = 300\n    ReadyDelayTime = 300\n"
            "    WidthGrowTime = 300\n    BeamTravelTime = 300\n    TotalFiringTime = 1000\n"
            "    OuterEffectBoneName = Node\n    OuterEffectNumBones = 16\n    FireBoneName = Muzzle\n"
            "    OuterNodesIntenseFlareParticleSystem = NodeIntense\n    ConnectorIntenseLaserName = Link\n"
            "    ParticleBeamLaserName = BeamLaser\n    SwathOfDeathDistance = 100\n    SwathOfDeathAmplitude = 20\n"
            "    TotalScorchMarks = 3\n    TotalDamagePulses = 4\n    DamagePerSecond = 50\n"
            "    DamageRadiusScalar = 30\n    RevealRange = 40\n    DamagePulseRemnantObjectName = Remnant\n"
            "    ManualDrivingSpeed = 30\n    ManualFastDrivingSpeed = 300\n  End\nEnd\n");
        first = addWaypoint(1, {300.0f, 200.0f, 0.0f});
        first->addLink(addWaypoint(2, {300.0f, 300.0f, 0.0f}));
    }
    Waypoint* addWaypoint(int32_t id, const Coord3D& at) { return Tests::addWaypoint(harness.terrain, id, at); }
    Object* place()
    {
        harness.place("Tank", 2, {100.0f, 0.0f, 0.0f});
        return harness.place("Uplink", 1, {});
    }
    static BehaviorModule& module(Object& building, std::size_t index)
    {
        return *Tests::findModuleByTag(building, LOADED_UPLINK_TAGS[index]);
    }
    static ParticleUplinkCannonUpdate& uplink(Object& building)
    {
        return *dynamic_cast<ParticleUplinkCannonUpdate*>(&module(building, 0));
    }
    const SpecialPowerTemplate* power() const { return powers.findTemplate("PowerUplink"); }

    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::ScopedBoneTable bones;
    Tests::DamageTestHarness harness;
    Waypoint* first = nullptr;
};

// The cannon's save (behind its selector byte) after `frames` frames of a world set up by `start`.
template <typename Start>
inline std::vector<uint8_t> uplinkSeed(uint32_t frames, Start start)
{
    UplinkCannonWorld world;
    Object* building = world.place();
    start(world, *building);
    for (uint32_t frame = 0; frame < frames; ++frame)
        world.harness.runFrame();
    return moduleSeed(world.module(*building, 0), 0);
}

// Seeds: charging, ready, a player's steered firing, a script's sweep, a waypoint run, a shrinking
// beam, and the same firing saved by versions 1 and 2 (without the fire end, then without the
// steering and waypoint fields).
inline std::vector<std::vector<uint8_t>> uplinkCannonSeeds()
{
    const auto idle = [](UplinkCannonWorld&, Object&) {};
    const auto player = [](UplinkCannonWorld& world, Object& building) {
        const Coord3D target = Tests::DamageTestHarness::at({100.0f, 0.0f, 0.0f});
        const Coord3D away = Tests::DamageTestHarness::at({100.0f, 80.0f, 0.0f});
        ParticleUplinkCannonUpdate& uplink = UplinkCannonWorld::uplink(building);
        uplink.initiateIntentToDoSpecialPower(world.power(), nullptr, &target, nullptr, 0);
        uplink.setSpecialPowerOverridableDestination(&away);
    };
    const auto sweep = [](UplinkCannonWorld& world, Object& building) {
        const Coord3D target = Tests::DamageTestHarness::at({100.0f, 0.0f, 0.0f});
        UplinkCannonWorld::uplink(building).initiateIntentToDoSpecialPower(world.power(), nullptr, &target, nullptr,
                                                                           COMMAND_OPTION_DO_NOT_USE);
    };
    const auto path = [](UplinkCannonWorld& world, Object& building) {
        UplinkCannonWorld::uplink(building).initiateIntentToDoSpecialPower(world.power(), nullptr, nullptr, world.first,
                                                                           COMMAND_OPTION_DO_NOT_USE);
    };
    std::vector<std::vector<uint8_t>> seeds = {uplinkSeed(70, idle),  uplinkSeed(95, idle), uplinkSeed(20, player),
                                               uplinkSeed(25, sweep), uplinkSeed(25, path), uplinkSeed(45, sweep)};
    // The newer fields sit at the end: 6 bytes of version 3, before them the two steering frames
    // (8 bytes), before those the fire end of version 2 (4 bytes).
    std::vector<uint8_t> version2 = seeds[3];
    version2.resize(version2.size() - 6);
    version2[1] = 2;
    std::vector<uint8_t> version1 = version2;
    version1.erase(version1.end() - 12, version1.end() - 8);
    version1[1] = 1;
    seeds.push_back(version2);
    seeds.push_back(version1);
    return seeds;
}

} // namespace Fuzz
