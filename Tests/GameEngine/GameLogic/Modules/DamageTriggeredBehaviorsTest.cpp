// Behaviours that act when their object dies: the death weapon and the neutron blast.

#include "GameEngine/GameLogic/Object/Behavior/FireWeaponWhenDeadBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

const char* const BLAST_TYPES =
    "Weapon DeathBlast\n  PrimaryDamage = 25\n  PrimaryDamageRadius = 30\n  DamageType = EXPLOSION\n"
    "  RadiusDamageAffects = ALLIES ENEMIES NEUTRALS\nEnd\n"
    "Object Bystander\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Soldier\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Jeep\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n  End\nEnd\n"
    "Object Drone\n  KindOf = VEHICLE DRONE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Plane\n  KindOf = VEHICLE AIRCRAFT\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";

std::string bomb(const std::string& module)
{
    return "Object Bomb\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n" + module + "End\n";
}

struct DeathWorld {
    explicit DeathWorld(const std::string& module)
    {
        Tests::useLogicModuleKinds(harness.modules);
        upgrade = harness.upgrades.addUpgrade("Upgrade_Armed");
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.loadDefinitions(BLAST_TYPES + bomb(module));
        source = harness.place("Bomb", 1, {});
    }
    static float health(const Object* object) { return object->getBodyModule()->getHealth(); }
    DamageTestHarness harness;
    UpgradeMaskType upgrade;
    Object* source = nullptr;
};

TEST(DamageTriggeredBehaviorsTest, TheDeathWeaponFiresOnlyOnceSwitchedOnAndForAcceptedDeaths)
{
    struct Case {
        const char* lines;
        bool upgraded;
        int32_t deathType;
        bool fires;
    };
    const Case cases[] = {
        {"", false, DEATH_NORMAL, false},
        {"", true, DEATH_NORMAL, true},
        {"    StartsActive = Yes\n", false, DEATH_NORMAL, true},
        {"    StartsActive = Yes\n    DeathTypes = NONE +CRUSHED\n", false, DEATH_NORMAL, false},
        {"    StartsActive = Yes\n    DeathTypes = NONE +CRUSHED\n", false, DEATH_CRUSHED, true},
    };
    for (const Case& test : cases) {
        DeathWorld world(std::string("  Behavior = FireWeaponWhenDeadBehavior ModuleTag_Death\n    DeathWeapon = DeathBlast\n"
                                     "    TriggeredBy = Upgrade_Armed\n") +
                         test.lines + "  End\n");
        Object* bystander = world.harness.place("Bystander", 2, {10.0f, 0.0f, 0.0f});
        if (test.upgraded)
            world.source->giveUpgrade(world.upgrade);
        world.source->kill(DAMAGE_UNRESISTABLE, test.deathType);
        EXPECT_EQ(DeathWorld::health(bystander) < 100.0f, test.fires) << test.lines << " upgraded " << test.upgraded;
    }
}

TEST(DamageTriggeredBehaviorsTest, TheNeutronBlastKillsCrewsAndLeavesNeutralUnmannedHulks)
{
    DeathWorld world("  Behavior = NeutronBlastBehavior ModuleTag_Blast\n    BlastRadius = 50\n    AffectAirborne = No\n  End\n");
    Object* soldier = world.harness.place("Soldier", 2, {10.0f, 0.0f, 0.0f});
    Object* jeep = world.harness.place("Jeep", 2, {20.0f, 0.0f, 0.0f});
    Object* passenger = world.harness.place("Soldier", 2, {20.0f, 0.0f, 0.0f});
    jeep->getContain()->addToContain(passenger);
    Object* drone = world.harness.place("Drone", 2, {25.0f, 0.0f, 0.0f});
    Object* plane = world.harness.place("Plane", 2, {15.0f, 0.0f, 0.0f});
    Object* farSoldier = world.harness.place("Soldier", 2, {80.0f, 0.0f, 0.0f});
    world.source->kill();

    EXPECT_TRUE(soldier->isEffectivelyDead());
    EXPECT_TRUE(passenger->isEffectivelyDead());
    EXPECT_FALSE(jeep->isEffectivelyDead());
    EXPECT_TRUE(jeep->isDisabledByType(DISABLED_UNMANNED));
    EXPECT_EQ(jeep->getControllingPlayer(), &world.harness.players.player(0)) << "the hulk is neutral";
    for (const Object* spared : {drone, plane, farSoldier}) {
        EXPECT_FALSE(spared->isDisabledByType(DISABLED_UNMANNED)) << spared->getTemplate()->getName().str();
        EXPECT_FALSE(spared->isEffectivelyDead()) << spared->getTemplate()->getName().str();
        EXPECT_EQ(spared->getControllingPlayer(), &world.harness.players.player(2));
    }
}

TEST(DamageTriggeredBehaviorsTest, DeathBehavioursSaveRoundTripOnTheBench)
{
    for (const char* module : {"  Behavior = FireWeaponWhenDeadBehavior ModuleTag_Module\n    StartsActive = Yes\n  End\n",
                               "  Behavior = NeutronBlastBehavior ModuleTag_Module\n  End\n"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = BLAST_TYPES + bomb(module);
        bench.typeName = "Bomb";
        bench.moduleTag = "ModuleTag_Module";
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
