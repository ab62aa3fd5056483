// The die frame and the die kinds: which deaths start a die module, the kinds' consequences and
// their saves.

#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

std::string dieUnit(const std::string& behaviors, const char* name = "Unit")
{
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\n" +
           behaviors + "End\n";
}

struct DieWorld {
    DieWorld() { Tests::useLogicModuleKinds(harness.modules); }
    Object* make(const std::string& behaviors)
    {
        harness.load(dieUnit(behaviors));
        return harness.place("Unit", 0, {});
    }
    static DieModuleInterface* dieOf(Object* object, const char* tag = "ModuleTag_Die")
    {
        BehaviorModule* module = Tests::findModuleByTag(*object, tag);
        return module != nullptr ? module->getDie() : nullptr;
    }
    DamageTestHarness harness;
};

DamageInfo deathOf(int32_t deathType, int32_t damageType = DAMAGE_EXPLOSION)
{
    DamageInfo damage;
    damage.in.deathType = deathType;
    damage.in.damageType = damageType;
    damage.in.amount = 100.0f;
    return damage;
}

TEST(DieMuxTest, WhichDeathsStartTheModuleAsATable)
{
    struct Case {
        const char* name;
        const char* conditionLines;
        int32_t deathType;
        int32_t veterancy;
        uint64_t status;
        bool applies;
    };
    const uint64_t underConstruction = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    const uint64_t sold = objectStatusBit(OBJECT_STATUS_SOLD);
    const Case cases[] = {
        {"defaults: a normal death", "", DEATH_NORMAL, 0, 0, true},
        {"defaults: a crushed elite", "", DEATH_CRUSHED, 2, sold, true},
        {"defaults: the last death type", "", 20, 3, 0, true},
        {"crushed only: crushed", "    DeathTypes = NONE +CRUSHED\n", DEATH_CRUSHED, 0, 0, true},
        {"crushed only: normal", "    DeathTypes = NONE +CRUSHED\n", DEATH_NORMAL, 0, 0, false},
        {"crushed only: burned", "    DeathTypes = NONE +CRUSHED\n", DEATH_BURNED, 0, 0, false},
        {"normal only: normal", "    DeathTypes = NONE +NORMAL\n", DEATH_NORMAL, 0, 0, true},
        {"normal only: crushed", "    DeathTypes = NONE +NORMAL\n", DEATH_CRUSHED, 0, 0, false},
        {"elite only: elite", "    VeterancyLevels = NONE +ELITE\n", DEATH_NORMAL, 2, 0, true},
        {"elite only: regular", "    VeterancyLevels = NONE +ELITE\n", DEATH_NORMAL, 0, 0, false},
        {"unfinished only: unfinished", "    RequiredStatus = UNDER_CONSTRUCTION\n", DEATH_NORMAL, 0, underConstruction, true},
        {"unfinished only: finished", "    RequiredStatus = UNDER_CONSTRUCTION\n", DEATH_NORMAL, 0, 0, false},
        {"quiet when sold: sold", "    ExemptStatus = SOLD\n", DEATH_NORMAL, 0, sold | underConstruction, false},
        {"quiet when sold: not sold", "    ExemptStatus = SOLD\n", DEATH_NORMAL, 0, underConstruction, true},
    };
    for (const Case& test : cases) {
        DieWorld world;
        Object* unit = world.make(std::string("  Behavior = DestroyDie ModuleTag_Die\n") + test.conditionLines + "  End\n");
        ASSERT_NE(unit, nullptr) << test.name;
        unit->getExperienceTracker()->setVeterancyLevel(test.veterancy, false);
        unit->setStatus(test.status);
        DieWorld::dieOf(unit)->onDie(deathOf(test.deathType));
        EXPECT_EQ(unit->testStatus(OBJECT_STATUS_DESTROYED), test.applies) << test.name;
    }
}

TEST(DieMuxTest, NormalDeathsAreTheHighestBitOfTheMask)
{
    DieWorld world;
    Object* unit = world.make("  Behavior = KeepObjectDie ModuleTag_Die\n    DeathTypes = NONE +NORMAL\n"
                              "    VeterancyLevels = NONE +REGULAR\n  End\n");
    const auto& data = static_cast<const DieModuleData&>(*Tests::findModuleByTag(*unit, "ModuleTag_Die")->getModuleData());
    EXPECT_EQ(data.getDieMuxData().getDeathTypes(), 1u << 31);
    EXPECT_EQ(data.getDieMuxData().getVeterancyLevels(), 1u << 31);
}

TEST(DieMuxTest, SpecialPowerCompletionNeedsACreatorAndKeepsTheFirst)
{
    DieWorld world;
    Object* unit = world.make("  Behavior = SpecialPowerCompletionDie ModuleTag_Die\n  End\n");
    auto* die = DamageTestHarness::module<SpecialPowerCompletionDie>(unit);
    ASSERT_NE(die, nullptr);
    die->onDie(deathOf(DEATH_NORMAL));
    EXPECT_TRUE(world.harness.scripts.completedSpecialPowers.empty()) << "no creator, no report";
    die->setCreator(ObjectID{5});
    die->setCreator(ObjectID{9});
    die->onDie(deathOf(DEATH_NORMAL));
    ASSERT_EQ(world.harness.scripts.completedSpecialPowers.size(), 1u);
    EXPECT_EQ(world.harness.scripts.completedSpecialPowers[0].first, unit->getControllingPlayer()->getPlayerIndex());
    EXPECT_EQ(world.harness.scripts.completedSpecialPowers[0].second, ObjectID{5});
}

TEST(DieKindsTest, KeepObjectDieLeavesTheObjectAndUpgradeDieTakesTheUpgradeFromTheProducer)
{
    DieWorld world;
    const UpgradeMaskType built = world.harness.upgrades.addUpgrade("Upgrade_Built");
    const UpgradeTemplate upgrade(AsciiString("Upgrade_Built"), built, UPGRADE_TYPE_OBJECT);
    Tests::TestUpgradeCenter centre;
    centre.upgrades[TheNameKeyGenerator->nameToKey("Upgrade_Built")] = &upgrade;
    UpgradeCenter* const previous = TheUpgradeCenter;
    TheUpgradeCenter = &centre;
    Object* unit = world.make("  Behavior = KeepObjectDie ModuleTag_Keep\n  End\n"
                              "  Behavior = UpgradeDie ModuleTag_Die\n    UpgradeToRemove = Upgrade_Built\n  End\n");
    Object* producer = world.harness.place("Unit", 0, {20.0f, 0.0f, 0.0f});
    producer->giveUpgrade(built);
    unit->setProducer(producer);
    DieWorld::dieOf(unit, "ModuleTag_Keep")->onDie(deathOf(DEATH_NORMAL));
    DieWorld::dieOf(unit)->onDie(deathOf(DEATH_NORMAL));
    EXPECT_FALSE(unit->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_FALSE(producer->hasUpgrade(built));
    TheUpgradeCenter = previous;
}

TEST(DieKindsTest, DamDieReleasesEveryWaveGuide)
{
    DieWorld world;
    world.harness.load("Object Guide\n  KindOf = WAVEGUIDE\nEnd\n");
    Object* guide = world.harness.place("Guide", -1, {50.0f, 0.0f, 0.0f});
    guide->setDisabled(DISABLED_DEFAULT);
    Object* dam = world.make("  Behavior = DamDie ModuleTag_Die\n    DeathTypes = NONE +TOPPLED\n  End\n");
    DieWorld::dieOf(dam)->onDie(deathOf(DEATH_NORMAL));
    EXPECT_TRUE(guide->isDisabledByType(DISABLED_DEFAULT)) << "not a death of the module";
    DieWorld::dieOf(dam)->onDie(deathOf(DEATH_TOPPLED));
    EXPECT_FALSE(guide->isDisabledByType(DISABLED_DEFAULT));
}

TEST(DieKindsTest, CrushesTheNearEndThenTheWholeVehicleThenNothing)
{
    DieWorld world;
    world.harness.load("Object Crusher\n  KindOf = VEHICLE\nEnd\n");
    Object* car = world.make("  Geometry = BOX\n  GeometryMajorRadius = 20\n"
                             "  Behavior = CrushDie ModuleTag_Die\n    FrontEndCrushSoundPercent = 50\n  End\n");
    ASSERT_NE(car, nullptr);
    // Facing +x: the front point is 10 ahead of the centre.
    Object* crusher = world.harness.place("Crusher", 1, {11.0f, 0.0f, 0.0f});
    const auto& data = static_cast<const CrushDieModuleData&>(*Tests::findModuleByTag(*car, "ModuleTag_Die")->getModuleData());
    EXPECT_EQ(data.crushSoundPercent[CRUSH_FRONT_END], 50);
    EXPECT_EQ(data.crushSoundPercent[CRUSH_TOTAL], 100);
    EXPECT_EQ(data.crushSoundPercent[3], 100) << "the pair without a field";

    const BodyModuleInterface* body = car->getBodyModule();
    const int front = ModelConditionFlags::bitOf("FRONTCRUSHED");
    const int back = ModelConditionFlags::bitOf("BACKCRUSHED");
    DamageInfo crush = deathOf(DEATH_CRUSHED, DAMAGE_EXPLOSION);
    crush.in.sourceID = crusher->getID();
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_FALSE(body->isFrontCrushed()) << "a crushed death from other damage is ignored";

    crush.in.damageType = DAMAGE_CRUSH;
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_TRUE(body->isFrontCrushed());
    EXPECT_FALSE(body->isBackCrushed());
    EXPECT_TRUE(car->getModelConditionFlags().test(front));
    EXPECT_FALSE(car->getModelConditionFlags().test(back));

    crusher->setPosition(DamageTestHarness::at({-11.0f, 0.0f, 0.0f}));
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_TRUE(body->isFrontCrushed() && body->isBackCrushed()) << "one end crushed: the whole vehicle";
    EXPECT_TRUE(car->getModelConditionFlags().test(front) && car->getModelConditionFlags().test(back));

    const ModelConditionFlags before = car->getModelConditionFlags();
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_EQ(car->getModelConditionFlags(), before) << "both ends crushed: nothing";
}

TEST(DieModuleSaveTest, KindsWithStateRoundTrip)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = dieUnit("  Behavior = SpecialPowerCompletionDie ModuleTag_Die\n  End\n");
    bench.typeName = "Unit";
    bench.moduleTag = "ModuleTag_Die";
    bench.setup = [](DamageTestHarness&, Object& object) {
        DamageTestHarness::module<SpecialPowerCompletionDie>(&object)->setCreator(ObjectID{7});
    };
    Tests::checkSaveRoundTrip(bench);
    // The layout saves rely on: the version bytes of the kind, the die frame and its bases, then the
    // creator id and its flag.
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    EXPECT_EQ(run.savedAtSplit, (std::vector<uint8_t>{1, 1, 1, 1, 1, 7, 0, 0, 0, 1}));
}

} // namespace
