// The rider carriers. The helix: its portable structure rides on top apart from the passengers, one
// at a time, shows the helix's damage but not its rubble and dies with it; its payload names are
// checked once the definitions are read; its save and the check of the saved structure. The
// overlord: with a bunker on top, entering infantry garrison the bunker under the bunker's rules;
// the bunker shows the overlord's damage but not its rubble, dies first when the overlord dies and
// is put out with its occupants when the overlord is deleted; its save.

#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameLogic/Object/Contain/HelixContain.h"
#include "GameEngine/GameLogic/Object/Contain/OverlordContain.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// The payload names one structure and one infantryman, so a newly placed helix has both halves of
// the split to check: the turret goes on top and the gunner inside.
const std::string CARRIER_TYPES =
    "Object Gunner\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Turret\n  KindOf = PORTABLE_STRUCTURE\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 200\n    InitialHealth = 200\n  End\nEnd\n"
    "Object Helix\n  KindOf = AIRCRAFT\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 400\n    InitialHealth = 400\n  End\n"
    "  Behavior = HelixContain ModuleTag_Contain\n    Slots = 4\n    PayloadTemplateName = Turret\n"
    "    PayloadTemplateName = Gunner\n  End\nEnd\n";

// The capacities differ on purpose in effect: ContainMax = 2 on the bunker against Slots = 5 on
// the overlord, so a reported maximum tells which of the two containers answered.
// DamagePercentToUnits = 100% is what makes the gunners die when the bunker dies around them.
const std::string OVERLORD_TYPES =
    "Object Gunner\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Bunker\n  KindOf = PORTABLE_STRUCTURE\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
    "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 2\n    DamagePercentToUnits = 100%\n  End\nEnd\n"
    "Object Overlord\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
    "  Behavior = OverlordContain ModuleTag_Contain\n    Slots = 5\n    AllowInsideKindOf = INFANTRY PORTABLE_STRUCTURE\n    DestroyRidersWhoAreNotFreeToExit = Yes\n    PayloadTemplateName = Bunker\n  End\nEnd\n";

// Riders that cannot step out of a dying overlord vanish (DestroyRidersWhoAreNotFreeToExit), so the
// bunker dies, and kills its gunners, only when the overlord kills it first.
struct OverlordWorld {
    // The payload is already in place when harness.place returns, because the bunker is read here
    // without running a frame. If the contain module is not an OverlordContain, both contain and
    // bunker stay null, so a test has to assert the pointers before it uses them.
    OverlordWorld()
    {
        // The module kinds have to be known before the load, since the definitions refer to them
        // by name in their Body and Behavior lines.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(OVERLORD_TYPES);
        overlord = harness.place("Overlord", 0, {});
        contain = dynamic_cast<OverlordContain*>(overlord->getContain());
        bunker = contain != nullptr ? contain->getRiderObject() : nullptr;
    }
    // Two gunners sent in through the overlord.
    void boardTwoGunners()
    {
        // The loop variable is a reference to the pointer, so each placed gunner is stored in the
        // member array for the later checks. A failing ASSERT leaves only this helper, not the
        // calling test, and the remaining entries then stay null.
        for (Object*& gunner : gunners) {
            gunner = harness.place("Gunner", 0, {});
            ASSERT_TRUE(contain->isValidContainerFor(gunner, true));
            contain->addToContain(gunner);
        }
    }
    // The raw pointers below refer to objects living in this harness and are usable only as long
    // as it exists. Nothing here deletes them.
    DamageTestHarness harness;
    Object* overlord = nullptr;
    OverlordContain* contain = nullptr;
    Object* bunker = nullptr;
    Object* gunners[2] = {nullptr, nullptr};
};

TEST(CarrierContainTest, InfantryEnteringAnOverlordGarrisonTheBunkerOnTopUnderItsRules)
{
    OverlordWorld world;
    ASSERT_NE(world.contain, nullptr);
    ASSERT_NE(world.bunker, nullptr) << "the payload's bunker rides on top";
    EXPECT_EQ(world.bunker->getContainedBy(), world.overlord);
    EXPECT_FALSE(world.contain->isEnclosingContainerFor(world.bunker));
    EXPECT_TRUE(world.contain->isRedirecting());
    ASSERT_NE(world.bunker->getExperienceTracker(), nullptr);
    // The bunker's tracker names the overlord's ID as its sink, which links the two for experience
    // as well as for containment.
    EXPECT_EQ(world.bunker->getExperienceTracker()->getExperienceSink(), world.overlord->getID());
    EXPECT_EQ(world.contain->getContainCount(), 0u) << "the count is the bunker's";

    world.boardTwoGunners();
    for (Object* gunner : world.gunners)
        EXPECT_EQ(gunner->getContainedBy(), world.bunker);
    // The overlord's own interface reports the bunker's occupants: 0 before boarding although the
    // bunker itself rides on top, and 2 now.
    EXPECT_EQ(world.contain->getContainCount(), 2u);
    EXPECT_EQ(world.contain->getContainMax(), 2) << "the bunker's capacity, not the overlord's slots";
    // With 2 of 2 places taken in the bunker the third gunner is refused, though the overlord's
    // own 5 slots would still have room. This shows that the entry check is redirected as well as
    // the count.
    Object* third = world.harness.place("Gunner", 0, {});
    EXPECT_FALSE(world.contain->isValidContainerFor(third, true)) << "the bunker is full";
    EXPECT_EQ(world.contain->getRiderObject(), world.bunker);
}

TEST(CarrierContainTest, TheOverlordsBunkerShowsItsDamageButNotItsRubble)
{
    OverlordWorld world;
    ASSERT_NE(world.bunker, nullptr);
    // The damage callback is called directly with a null damage record, so the overlord's health
    // is never touched and only the forwarding to the bunker is tested.
    world.contain->onBodyDamageStateChange(nullptr, BODY_PRISTINE, BODY_DAMAGED);
    EXPECT_EQ(world.bunker->getBodyModule()->getDamageState(), BODY_DAMAGED);
    // The bunker is already at BODY_DAMAGED, so finding that same state afterwards shows that the
    // rubble change was ignored, neither passed on nor answered with a reset.
    world.contain->onBodyDamageStateChange(nullptr, BODY_DAMAGED, BODY_RUBBLE);
    EXPECT_EQ(world.bunker->getBodyModule()->getDamageState(), BODY_DAMAGED);
}

TEST(CarrierContainTest, KillingTheOverlordKillsTheBunkerFirstAndDeletingItPutsEverybodyOut)
{
    {
        OverlordWorld world;
        ASSERT_NE(world.bunker, nullptr);
        world.boardTwoGunners();
        // The results are read straight after the kill, with no frame run in between, so the dying
        // order has to be settled inside the kill itself.
        world.overlord->kill();
        EXPECT_TRUE(world.bunker->isEffectivelyDead());
        // Redirecting ends with the bunker's death, so the overlord's contain no longer forwards
        // to a dead rider.
        EXPECT_FALSE(world.contain->isRedirecting());
        // The bunker died while still holding them, so its own death handling dealt with them.
        for (Object* gunner : world.gunners)
            EXPECT_TRUE(gunner->isEffectivelyDead());
    }
    {
        // Deletion needs a world of its own, because the block above has killed all the riders.
        OverlordWorld world;
        ASSERT_NE(world.bunker, nullptr);
        world.boardTwoGunners();
        // Unlike kill, destroyObject runs no death on the riders: bunker and gunners have to come
        // out alive. The frame after it lets the deletion take effect before the checks, and the
        // overlord pointer is not used again.
        world.harness.logic.destroyObject(world.overlord);
        world.harness.runFrame();
        EXPECT_FALSE(world.bunker->isEffectivelyDead());
        EXPECT_EQ(world.bunker->getContainedBy(), nullptr);
        // The gunners leave the bunker too. It is not enough that the bunker leaves the overlord
        // with them still inside.
        EXPECT_EQ(world.bunker->getContain()->getContainCount(), 0u);
        for (Object* gunner : world.gunners) {
            EXPECT_FALSE(gunner->isEffectivelyDead());
            EXPECT_EQ(gunner->getContainedBy(), nullptr);
        }
    }
}

struct HelixWorld {
    // The payload is created during placing, as with the overlord. The rider is not kept in a
    // member, because one test swaps it and asks the contain module for the current one.
    HelixWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(CARRIER_TYPES);
        helix = harness.place("Helix", 0, {});
        contain = dynamic_cast<HelixContain*>(helix->getContain());
    }
    DamageTestHarness harness;
    Object* helix = nullptr;
    HelixContain* contain = nullptr;
};

TEST(CarrierContainTest, AHelixCarriesOnePortableStructureApartFromItsPassengers)
{
    HelixWorld world;
    ASSERT_NE(world.contain, nullptr);
    Object* turret = world.contain->getRiderObject();
    ASSERT_NE(turret, nullptr) << "the payload's structure rides on top";
    // Two payload names give a count of 1, since the structure on top is left out of the passenger
    // count.
    EXPECT_EQ(world.contain->getContainCount(), 1u) << "only the gunner is a passenger";
    EXPECT_EQ(turret->getContainedBy(), world.helix);
    EXPECT_FALSE(world.contain->isEnclosingContainerFor(turret));
    EXPECT_TRUE(world.contain->isPassengerAllowedToFire(turret->getID()));

    Object* second = world.harness.place("Turret", 0, {});
    EXPECT_FALSE(world.contain->isValidContainerFor(second, true)) << "one structure at a time";
    // Removal frees the place on top but leaves the turret's recorded container alone. Only
    // getRiderObject therefore tells whether a structure is still riding; getContainedBy still
    // names the helix afterwards.
    world.contain->removeFromContain(turret, false);
    EXPECT_EQ(world.contain->getRiderObject(), nullptr);
    EXPECT_EQ(turret->getContainedBy(), world.helix) << "the structure keeps its recorded container";
    ASSERT_TRUE(world.contain->isValidContainerFor(second, true));
    world.contain->addToContain(second);
    EXPECT_EQ(world.contain->getRiderObject(), second);
}

TEST(CarrierContainTest, TheRiderShowsTheCarriersDamageButNotItsRubbleAndDiesWithIt)
{
    HelixWorld world;
    Object* turret = world.contain->getRiderObject();
    ASSERT_NE(turret, nullptr);
    world.contain->onBodyDamageStateChange(nullptr, BODY_PRISTINE, BODY_REALLYDAMAGED);
    EXPECT_EQ(turret->getBodyModule()->getDamageState(), BODY_REALLYDAMAGED);
    world.contain->onBodyDamageStateChange(nullptr, BODY_REALLYDAMAGED, BODY_RUBBLE);
    EXPECT_EQ(turret->getBodyModule()->getDamageState(), BODY_REALLYDAMAGED);
    // The steps above called only the damage callback, so helix and turret are both still alive
    // here. This is the real death, and the rider has to follow within the call.
    world.helix->kill();
    EXPECT_TRUE(turret->isEffectivelyDead());
}

TEST(CarrierContainTest, APayloadNameNamingNoTypeIsADefinitionErrorAfterLoading)
{
    HelixWorld world;
    // Turret and Gunner both exist, so the check passes first. The exception further down can then
    // come only from the type added next.
    EXPECT_NO_THROW(world.harness.modules.postProcessLoad());
    world.harness.load("Object Lifter\n  Behavior = HelixContain ModuleTag_Contain\n    Slots = 2\n"
                       "    PayloadTemplateName = Nowhere\n  End\nEnd\n");
    try {
        world.harness.modules.postProcessLoad();
        // Reached only when postProcessLoad returns normally, so a missing exception fails the
        // test instead of passing unnoticed.
        ADD_FAILURE() << "a missing payload type passed";
    } catch (const INIException& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("no object type named 'Nowhere'"), std::string::npos) << text;
        EXPECT_NE(text.find("(Line: 4)"), std::string::npos) << text;
    }
}

TEST(ContainModuleSaveTest, AHelixResumesIdenticallyAndRefusesAStructureThatIsGone)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = CARRIER_TYPES;
    bench.typeName = "Helix";
    bench.moduleTag = "ModuleTag_Contain";
    Tests::checkSaveRoundTrip(bench);

    HelixWorld world;
    BehaviorModule& module = *Tests::findModuleByTag(*world.helix, "ModuleTag_Contain");
    // The bytes have to be taken while the turret still rides, so that they describe a structure
    // that no longer exists when they are loaded back.
    const std::vector<uint8_t> saved = Tests::savedBytes(module);
    world.harness.logic.destroyObject(world.contain->getRiderObject());
    world.harness.runFrame();
    // Reading the bytes succeeds even with the turret gone. The refusal comes from
    // loadPostProcess, the step in which the saved structure is checked against the existing
    // objects.
    Tests::loadBytes(module, saved);
    EXPECT_THROW(module.loadPostProcess(), SaveCode);
}

TEST(ContainModuleSaveTest, AnOverlordWithItsBunkerResumesIdentically)
{
    Tests::ModuleBenchCase bench;
    // The bunker's definition is in the same text as the overlord's, so the payload can be created
    // and the round trip covers an overlord with a rider, not an empty one.
    bench.definitions = OVERLORD_TYPES;
    bench.typeName = "Overlord";
    bench.moduleTag = "ModuleTag_Contain";
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
