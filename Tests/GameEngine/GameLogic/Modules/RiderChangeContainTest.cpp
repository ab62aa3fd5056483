// The vehicle a soldier mounts: who may mount, what a rider changes, the veterancy passed back and
// forth, the scuttle after the rider leaves (also across a save) and a rider dying with its vehicle;
// and the mob nexus, which takes allies only and lets its members walk out where they can.

#include "GameEngine/GameLogic/Object/Contain/RiderChangeContain.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/Contain/MobNexusContain.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// The soldier types built here differ only in their name, so when a vehicle takes one and refuses
// another, the name in its rider list is the only possible reason.
std::string soldier(const char* name)
{
    return std::string("Object ") + name +
           "\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
           "  ExperienceRequired = 0 50 100 200\n  IsTrainable = Yes\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";
}

// Medic is defined but stands in no Rider line, which makes it the refused type. The nexus has
// three slots and an initial payload of two, so exactly one place is free when a test starts.
// ScuttleDelay is in milliseconds: 1000 becomes the 30 frames that the scuttle tests count.
const std::string RIDER_TYPES =
    soldier("Trooper") + soldier("Sniper") + soldier("Medic") +
    "Object Bike\n  KindOf = VEHICLE\n  ExperienceRequired = 0 50 100 200\n  IsTrainable = Yes\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
    "  Behavior = RiderChangeContain ModuleTag_Contain\n    Slots = 1\n"
    "    Rider1 = Trooper RIDER1 WEAPON_RIDER1 CAN_ATTACK TrooperBikeCommands SET_NORMAL\n"
    "    Rider2 = Sniper RIDER2 WEAPON_RIDER2 CAN_ATTACK SniperBikeCommands SET_NORMAL_UPGRADED\n"
    "    ScuttleDelay = 1000\n    ScuttleStatus = RIDER8\n  End\nEnd\n"
    "Object Nexus\n  KindOf = STRUCTURE\n  Behavior = MobNexusContain ModuleTag_Contain\n    Slots = 3\n"
    "    AllowEnemiesInside = Yes\n    AllowNeutralInside = Yes\n    InitialPayload = Trooper 2\n"
    "    HealthRegen%PerSec = 30\n  End\nEnd\n";

// The harness owns every placed object. The two raw pointers stay usable only while the harness
// lives and the bike has not been destroyed.
struct BikeWorld {
    BikeWorld()
    {
        // The module kinds are registered before the load because the definitions name their
        // Behavior modules by kind.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(RIDER_TYPES);
        bike = harness.place("Bike", 0, {});
        contain = bike->getContain();
    }
    // The check is an EXPECT because gtest allows ASSERT only in functions returning void. A
    // refused rider is therefore reported and still added, and the test runs on.
    Object* mount(const char* type)
    {
        Object* rider = harness.place(type, 0, {20.0f, 0.0f, 0.0f});
        EXPECT_TRUE(contain->isValidContainerFor(rider, true)) << type;
        contain->addToContain(rider);
        return rider;
    }
    static bool shows(const Object* object, const char* condition)
    {
        return object->getModelConditionFlags().test(ModelConditionFlags::bitOf(condition));
    }
    DamageTestHarness harness;
    Object* bike = nullptr;
    ContainModuleInterface* contain = nullptr;
};

TEST(RiderChangeContainTest, OnlyListedTypesMountAndTheRidersEntryChangesTheVehicle)
{
    BikeWorld world;
    // The bike is still empty here, so the refusal is about the type and not about space.
    EXPECT_FALSE(world.contain->isValidContainerFor(world.harness.place("Medic", 0, {}), true)) << "no entry names it";
    Object* sniper = world.mount("Sniper");
    EXPECT_TRUE(world.contain->isRiderChangeContain());
    EXPECT_EQ(world.contain->getRiderObject(), sniper);
    EXPECT_TRUE(BikeWorld::shows(world.bike, "RIDER2"));
    EXPECT_FALSE(BikeWorld::shows(world.bike, "RIDER1"));
    EXPECT_TRUE(world.bike->testStatus(OBJECT_STATUS_CAN_ATTACK));
    // Only the return value is tested; the two numbers are just there to be passed in.
    int32_t total = -1;
    int32_t full = -1;
    EXPECT_FALSE(world.contain->getPipInfo(total, full)) << "no pips";
    world.contain->removeFromContain(sniper, false);
    EXPECT_FALSE(BikeWorld::shows(world.bike, "RIDER2"));
    EXPECT_FALSE(world.bike->testStatus(OBJECT_STATUS_CAN_ATTACK));
    // Trooper has an entry and the seat is free again, so neither type nor space can explain this
    // refusal.
    EXPECT_FALSE(world.contain->isValidContainerFor(world.harness.place("Trooper", 0, {}), true))
        << "nobody mounts a scuttling vehicle";
}

TEST(RiderChangeContainTest, AnAbandonedVehicleIsUnselectableAndTopplesAfterTheScuttleDelay)
{
    BikeWorld world;
    world.harness.runFrame();
    Object* trooper = world.mount("Trooper");
    world.harness.runFrame();
    world.contain->removeFromContain(trooper, false);
    // No frame runs between the removal and these checks, so the flags have to be set by the
    // removal itself.
    EXPECT_TRUE(world.bike->testStatus(OBJECT_STATUS_UNSELECTABLE));
    EXPECT_TRUE(BikeWorld::shows(world.bike, "RIDER8"));
    EXPECT_TRUE(world.bike->testStatus(OBJECT_STATUS_IMMOBILE)) << "it was standing still";
    // The limit of 100 frames makes a bike that never dies fail the test instead of looping
    // forever.
    const uint32_t left = world.harness.logic.getFrame();
    while (!world.bike->isEffectivelyDead() && world.harness.logic.getFrame() < left + 100)
        world.harness.runFrame();
    // The counter has already moved on when runFrame returns, hence the minus one. With left at 2,
    // the bike dies in the update of frame 32 and the counter then reads 33.
    EXPECT_EQ(world.harness.logic.getFrame() - 1, left + 30) << "the update of the 30th frame after";
    // This must be an ASSERT since the next line reads through the pointer.
    ASSERT_NE(world.bike->getBodyModule()->getLastDamageInfo(), nullptr);
    EXPECT_EQ(world.bike->getBodyModule()->getLastDamageInfo()->in.deathType, DEATH_TOPPLED);
}

TEST(RiderChangeContainTest, TheVehicleTakesTheRidersVeterancyAndGivesItBack)
{
    BikeWorld world;
    // The trooper is placed by hand because mount() would add him at once, leaving no moment to
    // raise his level before the handover.
    Object* trooper = world.harness.place("Trooper", 0, {});
    trooper->getExperienceTracker()->setVeterancyLevel(2, false);
    world.contain->addToContain(trooper);
    // The level moves and is not copied: while the bike holds 2, the trooper stands at 0, and on
    // leaving he gets the 2 back.
    EXPECT_EQ(world.bike->getVeterancyLevel(), 2);
    EXPECT_EQ(trooper->getVeterancyLevel(), 0);
    world.contain->removeFromContain(trooper, false);
    EXPECT_EQ(trooper->getVeterancyLevel(), 2);
    // The experience points are checked as well as the level, so nothing the rider brought may
    // stay behind on the bike.
    EXPECT_EQ(world.bike->getExperienceTracker()->getCurrentExperience(), 0);
}

TEST(RiderChangeContainTest, ARiderInADyingVehicleIsDestroyed)
{
    BikeWorld world;
    Object* trooper = world.mount("Trooper");
    // The id is taken before the kill, because the pointer must not be used once the trooper is
    // destroyed.
    const ObjectID id = trooper->getID();
    world.bike->kill();
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(id), nullptr);
}

TEST(RiderChangeContainTest, AMobNexusTakesOnlyAlliesAndMakesItsMembers)
{
    BikeWorld world;
    // Relations are set per direction, so neutrality needs both calls.
    world.harness.players.setRelation(0, 2, Relationship::NEUTRAL);
    world.harness.players.setRelation(2, 0, Relationship::NEUTRAL);
    Object* nexus = world.harness.place("Nexus", 0, {});
    ContainModuleInterface* mob = nexus->getContain();
    // The payload is already inside when place() returns; no frame has run yet.
    EXPECT_EQ(mob->getContainCount(), 2u) << "the initial members";
    EXPECT_TRUE(nexus->getModelConditionFlags().test(ModelConditionFlags::bitOf("LOADED")));
    EXPECT_TRUE(mob->isValidContainerFor(world.harness.place("Trooper", 0, {}), true));
    // One of the three slots is still free, so the enemy is not turned away for lack of space. The
    // definition even says Yes for enemies and neutrals, which shows that the module's own rule
    // wins over those two settings.
    EXPECT_FALSE(mob->isValidContainerFor(world.harness.place("Trooper", 1, {}), false)) << "an enemy";
    Object* neutral = world.harness.place("Trooper", 2, {});
    // This makes sure that the next refusal really tests a neutral and not an enemy.
    ASSERT_EQ(neutral->getRelationshipTo(nexus), Relationship::NEUTRAL);
    EXPECT_FALSE(mob->isValidContainerFor(neutral, false)) << "a neutral";
    // Two initial members plus this one fill the three slots, so the next ally is refused although
    // his side is right.
    mob->addToContain(world.harness.place("Trooper", 0, {}));
    EXPECT_FALSE(mob->isValidContainerFor(world.harness.place("Trooper", 0, {}), true)) << "three slots";

    TransportPassengerInterface* release = Tests::findModuleByTag(*nexus, "ModuleTag_Contain")->getTransportPassenger();
    ASSERT_NE(release, nullptr);
    // Trooper has neither an AI module nor a locomotor. The failed release must also leave the
    // count at three, with nobody put out halfway.
    EXPECT_FALSE(release->releaseAllPassengers(false)) << "members without a way to walk find no door";
    EXPECT_EQ(mob->getContainCount(), 3u);
}

TEST(RiderChangeContainTest, AMobNexusOnWalkableGroundReleasesEveryMember)
{
    // A release that succeeds needs ground to walk on and members able to walk, so this test uses
    // the scenario runner with a flat map, and its Walker has an AI and a ground locomotor.
    Tests::ScenarioRunner s;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n");
    s.loadTypes("Object Walker\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
                "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 90\n    InitialHealth = 90\n  End\n"
                "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Legs\nEnd\n"
                "Object Nexus\n  KindOf = STRUCTURE\n  Behavior = MobNexusContain ModuleTag_Contain\n    Slots = 3\n"
                "  End\nEnd\n");
    s.setFlatMap(32, 32);
    // The members start at (100, 100), about 70.7 from the nexus at (150, 150). The limit of 30
    // below can therefore only hold if the release puts them at the nexus.
    Object* nexus = s.place("Nexus", 1, 150.0f, 150.0f);
    std::vector<Object*> members;
    for (int index = 0; index < 2; ++index) {
        members.push_back(s.place("Walker", 1, 100.0f, 100.0f));
        ASSERT_TRUE(nexus->getContain()->isValidContainerFor(members.back(), true));
        nexus->getContain()->addToContain(members.back());
    }
    s.step();
    TransportPassengerInterface* release = Tests::findModuleByTag(*nexus, "ModuleTag_Contain")->getTransportPassenger();
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(release->releaseAllPassengers(false));
    EXPECT_EQ(nexus->getContain()->getContainCount(), 0u);
    for (const Object* member : members) {
        EXPECT_EQ(member->getContainedBy(), nullptr);
        EXPECT_FALSE(member->isDisabledByType(DISABLED_HELD));
        EXPECT_LT(std::hypot(member->getPosition()->x - 150.0f, member->getPosition()->y - 150.0f), 30.0f)
            << "it leaves at the nexus";
    }
    // False thus has two meanings: members were inside but could not leave, as in the test above,
    // or there were none.
    EXPECT_FALSE(release->releaseAllPassengers(false)) << "nobody is left to release";
}

TEST(ContainModuleSaveTest, AScuttlingVehicleStillTopplesAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = RIDER_TYPES;
    bench.typeName = "Bike";
    bench.moduleTag = "ModuleTag_Contain";
    // The rider mounts and leaves within the setup, so the scuttle is already running when the
    // bench starts its frames.
    bench.setup = [](DamageTestHarness& harness, Object& bike) {
        Object* trooper = harness.place("Trooper", 0, {20.0f, 0.0f, 0.0f});
        bike.getContain()->addToContain(trooper);
        bike.getContain()->removeFromContain(trooper, false);
    };
    // The delay is 30 frames and 10 pass before the save, so 20 remain after the load; the 30
    // frames that follow include the toppling.
    bench.framesBefore = 10;
    bench.framesAfter = 30;
    Tests::checkSaveRoundTrip(bench);

    Tests::ModuleBenchCase nexus;
    nexus.definitions = RIDER_TYPES;
    nexus.typeName = "Nexus";
    nexus.moduleTag = "ModuleTag_Contain";
    // Each member has 100 health and loses 50, so the nexus is saved with wounded members for its
    // regeneration to work on. Nobody dies, so the list does not change while the loop walks it.
    nexus.setup = [](DamageTestHarness&, Object& mob) {
        for (Object* member : *mob.getContain()->getContainedItemsList()) {
            DamageInfo hurt;
            hurt.in.damageType = DAMAGE_UNRESISTABLE;
            hurt.in.amount = 50.0f;
            member->attemptDamage(hurt);
        }
    };
    Tests::checkSaveRoundTrip(nexus);
}

} // namespace
