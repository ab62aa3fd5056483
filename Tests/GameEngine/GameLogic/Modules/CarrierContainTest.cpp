// The helix: its portable structure rides on top apart from the passengers, one at a time, shows the
// helix's damage but not its rubble and dies with it; its payload names are checked once the
// definitions are read; its save and the check of the saved structure.

#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameLogic/Object/Contain/HelixContain.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

const std::string CARRIER_TYPES =
    "Object Gunner\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Turret\n  KindOf = PORTABLE_STRUCTURE\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 200\n    InitialHealth = 200\n  End\nEnd\n"
    "Object Helix\n  KindOf = AIRCRAFT\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 400\n    InitialHealth = 400\n  End\n"
    "  Behavior = HelixContain ModuleTag_Contain\n    Slots = 4\n    PayloadTemplateName = Turret\n"
    "    PayloadTemplateName = Gunner\n  End\nEnd\n";

struct HelixWorld {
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
    EXPECT_EQ(world.contain->getContainCount(), 1u) << "only the gunner is a passenger";
    EXPECT_EQ(turret->getContainedBy(), world.helix);
    EXPECT_FALSE(world.contain->isEnclosingContainerFor(turret));
    EXPECT_TRUE(world.contain->isPassengerAllowedToFire(turret->getID()));

    Object* second = world.harness.place("Turret", 0, {});
    EXPECT_FALSE(world.contain->isValidContainerFor(second, true)) << "one structure at a time";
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
    world.helix->kill();
    EXPECT_TRUE(turret->isEffectivelyDead());
}

TEST(CarrierContainTest, APayloadNameNamingNoTypeIsADefinitionErrorAfterLoading)
{
    HelixWorld world;
    EXPECT_NO_THROW(world.harness.modules.postProcessLoad());
    world.harness.load("Object Lifter\n  Behavior = HelixContain ModuleTag_Contain\n    Slots = 2\n"
                       "    PayloadTemplateName = Nowhere\n  End\nEnd\n");
    try {
        world.harness.modules.postProcessLoad();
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
    const std::vector<uint8_t> saved = Tests::savedBytes(module);
    world.harness.logic.destroyObject(world.contain->getRiderObject());
    world.harness.runFrame();
    Tests::loadBytes(module, saved);
    EXPECT_THROW(module.loadPostProcess(), SaveCode);
}

} // namespace
