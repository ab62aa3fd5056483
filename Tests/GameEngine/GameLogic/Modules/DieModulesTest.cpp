// The die frame and the die kinds: which deaths start a die module, the kinds' consequences and
// their saves.

#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Die/InstantDeathBehavior.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// The text in `behaviors` is spliced in between the body block and the closing End, so a caller
// must pass complete lines, with each module block closed by its own End. An empty string gives a
// plain vehicle with 100 health.
std::string dieUnit(const std::string& behaviors, const char* name = "Unit")
{
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\n" +
           behaviors + "End\n";
}

// Each instance owns one harness, which is why table tests build a new world for each row: "Unit"
// can then be defined again with other module lines, and no status or recorded effect carries
// over. The module kinds are registered in the constructor, before a definition that names them is
// loaded.
struct DieWorld {
    DieWorld() { Tests::useLogicModuleKinds(harness.modules); }
    // Loads the definition and places one object for player 0. A test that needs a second "Unit"
    // places it through the harness instead of calling this again, because the type is already
    // defined by then.
    Object* make(const std::string& behaviors)
    {
        harness.load(dieUnit(behaviors));
        return harness.place("Unit", 0, {});
    }
    // Looks up one module by its tag, so a test can start that module alone without running the
    // object's whole death. The result is null when the tag is absent or the module has no die
    // interface. Most callers use it unchecked, so the tag must match the one in their definition
    // text.
    static DieModuleInterface* dieOf(Object* object, const char* tag = "ModuleTag_Die")
    {
        BehaviorModule* module = Tests::findModuleByTag(*object, tag);
        return module != nullptr ? module->getDie() : nullptr;
    }
    DamageTestHarness harness;
};

// Takes plain integers, so a test can also pass a death type by number, as the row with 20 does.
// The source is left unset here; the crush test fills it in because there the crusher's place
// matters.
DamageInfo deathOf(int32_t deathType, int32_t damageType = DAMAGE_EXPLOSION)
{
    DamageInfo damage;
    damage.in.deathType = deathType;
    damage.in.damageType = damageType;
    damage.in.amount = 100.0f;
    return damage;
}

// DestroyDie serves as the probe: its one visible effect is the destroyed status, so that status
// tells whether the conditions let the death through.
TEST(DieMuxTest, WhichDeathsStartTheModuleAsATable)
{
    // The condition lines go inside the module block, and an empty string keeps the defaults.
    // Veterancy is a level number: the rows use 0 for regular and 2 for elite. The status is a
    // whole mask, so a row can combine several bits.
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
    // Two rows carry status bits beyond the obvious. The crushed elite is also sold, which shows
    // that the default exempts nothing for being sold. The "sold" row is under construction as
    // well, which shows that one exempt bit is enough to silence the module whatever else is set.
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
        {"unfinished only: unfinished", "    RequiredStatus = UNDER_CONSTRUCTION\n", DEATH_NORMAL, 0, underConstruction,
         true},
        {"unfinished only: finished", "    RequiredStatus = UNDER_CONSTRUCTION\n", DEATH_NORMAL, 0, 0, false},
        {"quiet when sold: sold", "    ExemptStatus = SOLD\n", DEATH_NORMAL, 0, sold | underConstruction, false},
        {"quiet when sold: not sold", "    ExemptStatus = SOLD\n", DEATH_NORMAL, 0, underConstruction, true},
    };
    for (const Case& test : cases) {
        DieWorld world;
        Object* unit =
            world.make(std::string("  Behavior = DestroyDie ModuleTag_Die\n") + test.conditionLines + "  End\n");
        // A failed assertion ends the whole test, so later rows are not run. The expectation at
        // the end of the loop only records the failing row's name and goes on.
        ASSERT_NE(unit, nullptr) << test.name;
        // Level and status must be in place before the death, since the module compares them with
        // its conditions at that moment.
        unit->getExperienceTracker()->setVeterancyLevel(test.veterancy, false);
        unit->setStatus(test.status);
        DieWorld::dieOf(unit)->onDie(deathOf(test.deathType));
        EXPECT_EQ(unit->testStatus(OBJECT_STATUS_DESTROYED), test.applies) << test.name;
    }
}

// Pins the bit order of both masks. The first value sits at the top: regular is level 0, yet its
// mask is 1u << 31, or 0x80000000, and not 1. Code that tested these masks with 1 << level would
// look at the wrong end.
TEST(DieMuxTest, NormalDeathsAreTheHighestBitOfTheMask)
{
    DieWorld world;
    Object* unit = world.make("  Behavior = KeepObjectDie ModuleTag_Die\n    DeathTypes = NONE +NORMAL\n"
                              "    VeterancyLevels = NONE +REGULAR\n  End\n");
    // The cast is unchecked. It holds because the tag belongs to a die kind, whose data derives
    // from DieModuleData.
    const auto& data =
        static_cast<const DieModuleData&>(*Tests::findModuleByTag(*unit, "ModuleTag_Die")->getModuleData());
    EXPECT_EQ(data.getDieMuxData().getDeathTypes(), 1u << 31);
    EXPECT_EQ(data.getDieMuxData().getVeterancyLevels(), 1u << 31);
}

// Three steps on one module: a death without a creator reports nothing, a second creator does not
// replace the first, and the next death reports exactly once.
TEST(DieMuxTest, SpecialPowerCompletionNeedsACreatorAndKeepsTheFirst)
{
    DieWorld world;
    Object* unit = world.make("  Behavior = SpecialPowerCompletionDie ModuleTag_Die\n  End\n");
    auto* die = DamageTestHarness::module<SpecialPowerCompletionDie>(unit);
    ASSERT_NE(die, nullptr);
    die->onDie(deathOf(DEATH_NORMAL));
    EXPECT_TRUE(world.harness.scripts.completedSpecialPowers.empty()) << "no creator, no report";
    // The order 5, then 9 is the point of the test. If the later call won, the report below would
    // carry 9.
    die->setCreator(ObjectID{5});
    die->setCreator(ObjectID{9});
    die->onDie(deathOf(DEATH_NORMAL));
    // Asserted rather than expected, because the next two lines index the first entry. The size of
    // 1 also shows that the death before the creator was set left nothing behind to be reported
    // late.
    ASSERT_EQ(world.harness.scripts.completedSpecialPowers.size(), 1u);
    // A report is a pair: the index of the player controlling the dying unit, then the creator's
    // id.
    EXPECT_EQ(world.harness.scripts.completedSpecialPowers[0].first, unit->getControllingPlayer()->getPlayerIndex());
    EXPECT_EQ(world.harness.scripts.completedSpecialPowers[0].second, ObjectID{5});
}

// Both modules sit on the same unit and are started one after the other. Neither may destroy it,
// and only the second touches the producer.
TEST(DieKindsTest, KeepObjectDieLeavesTheObjectAndUpgradeDieTakesTheUpgradeFromTheProducer)
{
    DieWorld world;
    const UpgradeMaskType built = world.harness.upgrades.addUpgrade("Upgrade_Built");
    const UpgradeTemplate upgrade(AsciiString("Upgrade_Built"), built, UPGRADE_TYPE_OBJECT);
    Tests::TestUpgradeCenter centre;
    // The centre holds a bare pointer to the local template, so the template has to outlive the
    // centre's use.
    centre.upgrades[TheNameKeyGenerator->nameToKey("Upgrade_Built")] = &upgrade;
    // The global is swapped for a local centre and must be put back before the function returns,
    // or it would point at a dead stack object. For that reason the checks in between are
    // expectations: a failed ASSERT would return early and skip the restore.
    UpgradeCenter* const previous = TheUpgradeCenter;
    TheUpgradeCenter = &centre;
    Object* unit = world.make("  Behavior = KeepObjectDie ModuleTag_Keep\n  End\n"
                              "  Behavior = UpgradeDie ModuleTag_Die\n    UpgradeToRemove = Upgrade_Built\n  End\n");
    Object* producer = world.harness.place("Unit", 0, {20.0f, 0.0f, 0.0f});
    producer->giveUpgrade(built);
    // The upgrade is given to the producer and not to the dying unit, so the producer link is what
    // leads the module to the object that loses it.
    unit->setProducer(producer);
    DieWorld::dieOf(unit, "ModuleTag_Keep")->onDie(deathOf(DEATH_NORMAL));
    DieWorld::dieOf(unit)->onDie(deathOf(DEATH_NORMAL));
    EXPECT_FALSE(unit->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_FALSE(producer->hasUpgrade(built));
    TheUpgradeCenter = previous;
}

// The guide is disabled by hand, so that its release is visible. A normal death comes first and
// must leave it disabled, which shows that the later release comes from the toppled death and not
// from just calling the module.
TEST(DieKindsTest, DamDieReleasesEveryWaveGuide)
{
    DieWorld world;
    world.harness.load("Object Guide\n  KindOf = WAVEGUIDE\nEnd\n");
    Object* guide = world.harness.place("Guide", -1, {50.0f, 0.0f, 0.0f});
    guide->setDisabled(DISABLED_DEFAULT);
    // The dam is loaded into the same harness as the guide, because the module has to find the
    // guide in that world; nothing else links the two.
    Object* dam = world.make("  Behavior = DamDie ModuleTag_Die\n    DeathTypes = NONE +TOPPLED\n  End\n");
    DieWorld::dieOf(dam)->onDie(deathOf(DEATH_NORMAL));
    EXPECT_TRUE(guide->isDisabledByType(DISABLED_DEFAULT)) << "not a death of the module";
    DieWorld::dieOf(dam)->onDie(deathOf(DEATH_TOPPLED));
    EXPECT_FALSE(guide->isDisabledByType(DISABLED_DEFAULT));
}

// Four deaths of the same car, each building on the crushed flags left by the one before: wrong
// damage type, front end, whole vehicle, no change. The steps cannot be reordered.
TEST(DieKindsTest, CrushesTheNearEndThenTheWholeVehicleThenNothing)
{
    DieWorld world;
    world.harness.load("Object Crusher\n  KindOf = VEHICLE\nEnd\n");
    Object* car = world.make("  Geometry = BOX\n  GeometryMajorRadius = 20\n"
                             "  Behavior = CrushDie ModuleTag_Die\n    FrontEndCrushSoundPercent = 50\n  End\n");
    ASSERT_NE(car, nullptr);
    // Facing +x: the front point is 10 ahead of the centre.
    Object* crusher = world.harness.place("Crusher", 1, {11.0f, 0.0f, 0.0f});
    // The three checks cover a percentage that was given (50) and two that were not (100).
    const auto& data =
        static_cast<const CrushDieModuleData&>(*Tests::findModuleByTag(*car, "ModuleTag_Die")->getModuleData());
    EXPECT_EQ(data.crushSoundPercent[CRUSH_FRONT_END], 50);
    EXPECT_EQ(data.crushSoundPercent[CRUSH_TOTAL], 100);
    EXPECT_EQ(data.crushSoundPercent[3], 100) << "the pair without a field";

    const BodyModuleInterface* body = car->getBodyModule();
    const int front = ModelConditionFlags::bitOf("FRONTCRUSHED");
    const int back = ModelConditionFlags::bitOf("BACKCRUSHED");
    // Death type and damage type are set apart on purpose: the death is a crush, but the damage is
    // still an explosion. The module must ask for both.
    DamageInfo crush = deathOf(DEATH_CRUSHED, DAMAGE_EXPLOSION);
    // The crusher is passed by id as the source, so its position decides which end is near. At 11
    // it is 1 away from the front point at 10, 11 from the centre and 21 from the back point at
    // -10.
    crush.in.sourceID = crusher->getID();
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_FALSE(body->isFrontCrushed()) << "a crushed death from other damage is ignored";

    crush.in.damageType = DAMAGE_CRUSH;
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_TRUE(body->isFrontCrushed());
    EXPECT_FALSE(body->isBackCrushed());
    EXPECT_TRUE(car->getModelConditionFlags().test(front));
    EXPECT_FALSE(car->getModelConditionFlags().test(back));

    // Now the crusher is 1 away from the back point. As the front is already crushed, the result
    // is both ends and not the back alone, in the body's flags as well as in the model conditions.
    crusher->setPosition(DamageTestHarness::at({-11.0f, 0.0f, 0.0f}));
    DieWorld::dieOf(car)->onDie(crush);
    EXPECT_TRUE(body->isFrontCrushed() && body->isBackCrushed()) << "one end crushed: the whole vehicle";
    EXPECT_TRUE(car->getModelConditionFlags().test(front) && car->getModelConditionFlags().test(back));

    // A copy, not a reference: the comparison after the next death would otherwise hold the flags
    // against themselves.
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
    // The creator is set so that the saved state differs from a new module's. A field left out of
    // the save would otherwise go unnoticed.
    bench.setup = [](DamageTestHarness&, Object& object) {
        DamageTestHarness::module<SpecialPowerCompletionDie>(&object)->setCreator(ObjectID{7});
    };
    Tests::checkSaveRoundTrip(bench);
    // The layout saves rely on: the version bytes of the kind, the die frame and its bases, then the
    // creator id and its flag.
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    // Ten bytes in all: five version bytes of 1, the id 7 as four bytes with the lowest first, and
    // the flag. An id of 258 would be written as 2, 1, 0, 0. A change to this order or to a width
    // breaks existing saves, so this list should change only along with a version.
    EXPECT_EQ(run.savedAtSplit, (std::vector<uint8_t>{1, 1, 1, 1, 1, 7, 0, 0, 0, 1}));
}

TEST(DieModuleSaveTest, FXListDieKeepsItsAppliedFlagAndAnOlderBlockTakesTheConstructionValue)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = dieUnit("  Behavior = FXListDie ModuleTag_Die\n    StartsActive = No\n"
                                "    TriggeredBy = Upgrade_Trigger\n  End\n");
    bench.typeName = "Unit";
    bench.moduleTag = "ModuleTag_Die";
    // TriggeredBy names this upgrade, so it is registered before the definitions are read.
    bench.beforeLoad = [](DamageTestHarness& harness) { harness.upgrades.addUpgrade("Upgrade_Trigger"); };
    // The mask is looked up in the harness passed in, not captured from outside, because each
    // bench run has a harness of its own. A failed ASSERT leaves only this lambda, not the test
    // around it.
    bench.setup = [](DamageTestHarness& harness, Object& object) {
        UpgradeMaskType mask;
        ASSERT_TRUE(harness.upgrades.findUpgradeMask(AsciiString("Upgrade_Trigger"), mask));
        object.giveUpgrade(mask);
        // With StartsActive = No the flag can only have come from the upgrade just given. This
        // makes sure the save below holds a flag that was really set.
        ASSERT_TRUE(DamageTestHarness::module<FXListDie>(&object)->hasApplied());
    };
    Tests::checkSaveRoundTrip(bench);
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    // The kind's version 2, the die frame's bases, then the trigger's version and its applied flag.
    EXPECT_EQ(run.savedAtSplit, (std::vector<uint8_t>{2, 1, 1, 1, 1, 1, 1}));
}

// Every live object of the named type.
std::vector<Object*> objectsOfType(DamageTestHarness& harness, const char* type)
{
    std::vector<Object*> found;
    // Follows the logic's own linked list, so nothing may be destroyed during the walk. Objects
    // without a template are skipped, and no match gives an empty vector.
    for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate() != nullptr && std::string(object->getTemplate()->getName().str()) == type)
            found.push_back(object);
    return found;
}

// Reduces the recorded effects to their lists, in the order played, so that a test can compare the
// whole sequence at once. Call it after the queue has been flushed. Effects played at a bare
// position are recorded elsewhere and are not included.
std::vector<const FXList*> playedLists(const DamageTestHarness& harness)
{
    std::vector<const FXList*> lists;
    for (const auto& played : harness.client.effects)
        lists.push_back(played.fx);
    return lists;
}

// With no effects, creation lists or weapons to choose from, the behavior must leave the logic's
// random state untouched. One extra draw would shift all later random results of the simulation.
TEST(InstantDeathBehaviorTest, EmptyListsOnlyMarkTheAIDeadAndDestroyWithoutADraw)
{
    DieWorld world;
    Object* unit = world.make("  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                              "  Behavior = InstantDeathBehavior ModuleTag_Die\n  End\n");
    ASSERT_NE(unit, nullptr);
    auto* ai = DamageTestHarness::module<AIUpdate>(unit);
    ASSERT_NE(ai, nullptr);
    seedLogicRandom(11);
    const RandomState before = getLogicRandomState();
    DieWorld::dieOf(unit)->onDie(deathOf(DEATH_NORMAL));
    // Comparing the whole state catches a draw whose value was thrown away, which a check of the
    // outcome alone would miss.
    EXPECT_EQ(getLogicRandomState(), before);
    EXPECT_TRUE(ai->isDead());
    EXPECT_TRUE(unit->testStatus(OBJECT_STATUS_DESTROYED));
    // Effects travel through the queue. Without the flush the list would be empty whether or not
    // one had been requested.
    world.harness.queue.flush();
    EXPECT_TRUE(world.harness.client.effects.empty());
}

// The dead mark on the AI is what keeps a second module quiet. The first module sets it and plays
// FX_First; the second finds it and does nothing. A unit without AI has nowhere to keep the mark,
// so both lists play, in the order the modules were started.
TEST(InstantDeathBehaviorTest, ASecondModuleSeesTheDeadAIButWithoutAIBothPlay)
{
    Tests::NamedFXLists lists;
    const std::string deaths = "  Behavior = InstantDeathBehavior ModuleTag_Die\n    FX = FX_First\n  End\n"
                               "  Behavior = InstantDeathBehavior ModuleTag_Die2\n    FX = FX_Second\n  End\n";
    for (const bool withAI : {true, false}) {
        DieWorld world;
        Object* unit = world.make((withAI ? "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n" : "") + deaths);
        ASSERT_NE(unit, nullptr);
        DieWorld::dieOf(unit)->onDie(deathOf(DEATH_NORMAL));
        DieWorld::dieOf(unit, "ModuleTag_Die2")->onDie(deathOf(DEATH_NORMAL));
        world.harness.queue.flush();
        const std::vector<const FXList*> expected =
            withAI ? std::vector<const FXList*>{lists.fx("FX_First")}
                   : std::vector<const FXList*>{lists.fx("FX_First"), lists.fx("FX_Second")};
        EXPECT_EQ(playedLists(world.harness), expected) << (withAI ? "with AI" : "without AI");
    }
}

// Random draws are checked by replaying them: save the state, let the behavior run, go back and
// make the expected draws by hand. Both ends must then be equal, which fixes the number and the
// order of the draws.
TEST(InstantDeathBehaviorTest, DrawsOnlyForListsWithCandidatesAndUnknownNamesDoNothing)
{
    Tests::NamedFXLists lists;
    DieWorld world;
    Object* unit = world.make("  Behavior = InstantDeathBehavior ModuleTag_Die\n    FX = FX_A\n    FX = FX_B FX_C\n"
                              "    OCL = None\n    DeathTypes = NONE +BURNED\n  End\n");
    ASSERT_NE(unit, nullptr);
    const auto& data = static_cast<const InstantDeathBehaviorModuleData&>(
        *Tests::findModuleByTag(*unit, "ModuleTag_Die")->getModuleData());
    // FX_A comes from the first line, FX_B and FX_C from the second, giving indices 0 to 2 in the
    // order written.
    ASSERT_EQ(data.fx.size(), 3u) << "every line appends";
    ASSERT_EQ(data.ocl.size(), 1u);
    // "None" is stored as a null entry instead of being dropped. The list therefore has one
    // candidate and still costs a draw, although nothing is created from it.
    EXPECT_EQ(data.ocl[0], nullptr);

    seedLogicRandom(5);
    DieWorld::dieOf(unit)->onDie(deathOf(DEATH_NORMAL));
    EXPECT_FALSE(unit->testStatus(OBJECT_STATUS_DESTROYED)) << "not a death of the module";

    // Taken after the refused death, so the comparison covers the burned death alone.
    const RandomState before = getLogicRandomState();
    DieWorld::dieOf(unit)->onDie(deathOf(DEATH_BURNED));
    const RandomState after = getLogicRandomState();
    // The replica: one draw for the effects, one for the creation lists, none for the weapons.
    setLogicRandomState(before);
    // The bounds are inclusive: 0 to 2 covers the three lists. The next draw, from 0 to 0, can
    // only give 0 but is repeated because the behavior makes it too.
    const int fxIndex = getLogicRandomInt(0, 2);
    (void)getLogicRandomInt(0, 0);
    EXPECT_EQ(after, getLogicRandomState());
    world.harness.queue.flush();
    ASSERT_EQ(world.harness.client.effects.size(), 1u);
    const char* names[] = {"FX_A", "FX_B", "FX_C"};
    // Ties the drawn number to the list: a draw of 1 must have played FX_B.
    EXPECT_EQ(world.harness.client.effects[0].fx, lists.fx(names[fxIndex]));
    EXPECT_EQ(world.harness.client.effects[0].object, unit->getID());
    EXPECT_TRUE(unit->testStatus(OBJECT_STATUS_DESTROYED));
}

// A tank and its hulk, made through a creation list.
struct HulkWorld : DieWorld {
    // The creation list store is a member, so it already exists when this body runs and loads the
    // ObjectCreationList block.
    HulkWorld()
    {
        harness.loadDefinitions(
            "Object Hulk\n  KindOf = VEHICLE HULK\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 400\n"
            "    InitialHealth = 400\n  End\nEnd\n"
            "ObjectCreationList OCL_Hulk\n  CreateObject\n    ObjectNames = Hulk\n  End\nEnd\n"
            "Object Watcher\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
            "Object Tank\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
            "    InitialHealth = 500\n  End\n"
            "  Behavior = CreateObjectDie ModuleTag_Die\n    CreationList = OCL_Hulk\n"
            "    TransferPreviousHealth = Yes\n  End\n"
            "  Behavior = DestroyDie ModuleTag_Destroy\n  End\nEnd\n");
    }
    ObjectCreationListStore creationLists;
};

// Unlike most tests here, this one kills through attemptDamage, so the body, the creation module
// and the destroying module all take part. The hulk inherits the damage the tank had before the
// fatal blow, not the blow itself.
TEST(DieKindsTest, HulkKeepsTheDamageTakenBeforeDeath)
{
    HulkWorld world;
    Object* tank = world.harness.place("Tank", 0, {});
    Object* attacker = world.harness.place("Watcher", 1, {30.0f, 0.0f, 0.0f});
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(attacker, nullptr);
    DamageInfo hit;
    hit.in.damageType = DAMAGE_EXPLOSION;
    hit.in.deathType = DEATH_NORMAL;
    hit.in.sourceID = attacker->getID();
    hit.in.amount = 200.0f;
    tank->attemptDamage(hit);
    ASSERT_FLOAT_EQ(tank->getBodyModule()->getHealth(), 300.0f);
    // The second hit copies the first and changes only the amount, so the attacker stays the same.
    // 1000 is well above the 300 health left.
    DamageInfo blow = hit;
    blow.in.amount = 1000.0f;
    tank->attemptDamage(blow);

    const std::vector<Object*> hulks = objectsOfType(world.harness, "Hulk");
    ASSERT_EQ(hulks.size(), 1u);
    const BodyModuleInterface* hulkBody = hulks[0]->getBodyModule();
    // The tank had lost 500 - 300 = 200 before the blow, and 400 - 200 leaves 200. Counting the
    // fatal blow as well would have left the hulk with nothing.
    EXPECT_FLOAT_EQ(hulkBody->getHealth(), 200.0f) << "200 below its own maximum of 400";
    ASSERT_NE(hulkBody->getLastDamageInfo(), nullptr);
    EXPECT_EQ(hulkBody->getLastDamageInfo()->in.sourceID, attacker->getID());
    const auto* watcher = DamageTestHarness::module<Tests::TestAIUpdate>(attacker);
    // The watcher's AI logs a change of target as old id, ">" and new id. The tank can still be
    // asked for its id because no frame has run since its death.
    const std::string retarget = "retarget " + std::to_string(tank->getID()) + ">" + std::to_string(hulks[0]->getID());
    EXPECT_NE(std::find(watcher->log.begin(), watcher->log.end(), retarget), watcher->log.end());
}

TEST(DieKindsTest, EjectPilotDieInTheAirUsesTheAirList)
{
    DieWorld world;
    ObjectCreationListStore creationLists;
    world.harness.loadDefinitions(
        "Object AirPilot\nEnd\nObject GroundPilot\nEnd\n"
        "ObjectCreationList OCL_Air\n  CreateObject\n    ObjectNames = AirPilot\n  End\nEnd\n"
        "ObjectCreationList OCL_Ground\n  CreateObject\n    ObjectNames = GroundPilot\n  End\nEnd\n");
    Object* plane = world.make("  Behavior = EjectPilotDie ModuleTag_Die\n    AirCreationList = OCL_Air\n"
                               "    GroundCreationList = OCL_Ground\n  End\n");
    ASSERT_NE(plane, nullptr);
    // The height alone selects the list, so the next line asserts that it counts as airborne.
    // Otherwise a wrong choice of list could not be told from a plane that was too low.
    plane->setPosition(DamageTestHarness::at({0.0f, 0.0f, 80.0f}));
    ASSERT_TRUE(plane->isSignificantlyAirborne());
    DieWorld::dieOf(plane)->onDie(deathOf(DEATH_NORMAL));
    EXPECT_EQ(objectsOfType(world.harness, "AirPilot").size(), 1u);
    EXPECT_TRUE(objectsOfType(world.harness, "GroundPilot").empty());
}

// The module is started directly and does not destroy the unit, so the same unit can die twice:
// once before the upgrade, in silence, and once after it, with the effect.
TEST(DieKindsTest, FXListDieThatDoesNotStartActiveWaitsForItsTrigger)
{
    Tests::NamedFXLists lists;
    DieWorld world;
    const UpgradeMaskType trigger = world.harness.upgrades.addUpgrade("Upgrade_Trigger");
    Object* unit = world.make("  Behavior = FXListDie ModuleTag_Die\n    DeathFX = FX_Death\n    StartsActive = No\n"
                              "    TriggeredBy = Upgrade_Trigger\n  End\n");
    ASSERT_NE(unit, nullptr);
    auto* die = DamageTestHarness::module<FXListDie>(unit);
    die->onDie(deathOf(DEATH_NORMAL));
    world.harness.queue.flush();
    EXPECT_TRUE(world.harness.client.effects.empty()) << "not yet triggered";
    // Giving the upgrade is enough to set the applied flag; no frame has to run in between.
    unit->giveUpgrade(trigger);
    EXPECT_TRUE(die->hasApplied());
    die->onDie(deathOf(DEATH_NORMAL));
    world.harness.queue.flush();
    ASSERT_EQ(world.harness.client.effects.size(), 1u);
    EXPECT_EQ(world.harness.client.effects[0].fx, lists.fx("FX_Death"));

    // Without OrientToObject the list plays at the position alone.
    Object* plain = world.harness.place("Unit", 0, {});
    (void)plain;
    // A second world gives a client with empty recordings. This definition has no StartsActive
    // line and plays at once, so active is the default.
    DieWorld other;
    Object* still =
        other.make("  Behavior = FXListDie ModuleTag_Die\n    DeathFX = FX_Death\n    OrientToObject = No\n  End\n");
    DieWorld::dieOf(still)->onDie(deathOf(DEATH_NORMAL));
    other.harness.queue.flush();
    // The two recordings exclude each other: an effect tied to an object goes into one, an effect
    // at a bare position into the other. Checking both shows that the list was not played twice.
    EXPECT_TRUE(other.harness.client.effects.empty());
    ASSERT_EQ(other.harness.client.positionEffects.size(), 1u);
    EXPECT_EQ(other.harness.client.positionEffects[0].second.x, still->getPosition()->x);
}

// The first row meets both conditions and each of the others breaks exactly one, so a failing row
// names the condition that is at fault.
TEST(DieKindsTest, OnlyAFinishedBuildingOfAPlayerInPlayLeavesAHole)
{
    struct Case {
        const char* name;
        int32_t player;
        uint64_t status;
        size_t holes;
    };
    const Case cases[] = {
        {"a player's finished building", 2, 0, 1},
        {"a neutral building", 0, 0, 0}, // player 0 is the harness's neutral player
        {"an unfinished building", 2, objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), 0},
    };
    for (const Case& test : cases) {
        DieWorld world;
        world.harness.load("Object Hole\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n"
                           "    InitialHealth = 10\n  End\nEnd\n"
                           "Object Watcher\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                           "Object Barracks\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 20\n"
                           "  GeometryMinorRadius = 15\n  Behavior = RebuildHoleExposeDie ModuleTag_Die\n"
                           "    HoleName = Hole\n    HoleMaxHealth = 50\n  End\nEnd\n");
        Object* building = world.harness.place("Barracks", test.player, {10.0f, 5.0f, 0.0f});
        Object* watcher = world.harness.place("Watcher", 1, {40.0f, 0.0f, 0.0f});
        // An angle other than zero, so that a hole left at its default facing would be noticed.
        building->setFacingAngle(1.0f);
        building->setStatus(test.status);
        DieWorld::dieOf(building)->onDie(deathOf(DEATH_NORMAL));
        const std::vector<Object*> holes = objectsOfType(world.harness, "Hole");
        // Asserted because the checks below read the first hole. The two refusing rows end right
        // after this.
        ASSERT_EQ(holes.size(), test.holes) << test.name;
        if (holes.empty())
            continue;
        EXPECT_EQ(holes[0]->getPosition()->x, building->getPosition()->x);
        EXPECT_FLOAT_EQ(holes[0]->getOrientation(), 1.0f);
        // The hole's own definition gives no geometry, so the 20 must come from the building. In
        // the same way 50 is the die module's HoleMaxHealth and replaces the 10 of the hole's
        // body.
        EXPECT_EQ(holes[0]->getGeometryInfo().getMajorRadius(), 20.0f);
        EXPECT_EQ(holes[0]->getBodyModule()->getMaxHealth(), 50.0f);
        EXPECT_EQ(holes[0]->getTeam(), building->getTeam());
        const auto& log = DamageTestHarness::module<Tests::TestAIUpdate>(watcher)->log;
        const std::string retarget =
            "retarget " + std::to_string(building->getID()) + ">" + std::to_string(holes[0]->getID());
        EXPECT_NE(std::find(log.begin(), log.end(), retarget), log.end()) << "TransferAttackers defaults to yes";
    }
}

// Loading a definition does not check the hole's name; the pass after loading does. A good name
// goes through that pass first, which shows that the later error comes from the bad one.
TEST(DieKindsTest, AHoleNameNamingNoTypeIsADefinitionErrorAfterLoading)
{
    DieWorld world;
    world.harness.load("Object Hole\nEnd\nObject Barracks\n  Behavior = RebuildHoleExposeDie ModuleTag_Die\n"
                       "    HoleName = Hole\n  End\nEnd\n");
    EXPECT_NO_THROW(world.harness.modules.postProcessLoad());
    world.harness.load("Object Shed\n  Behavior = RebuildHoleExposeDie ModuleTag_Die\n    HoleName = Nowhere\n"
                       "  End\nEnd\n");
    try {
        world.harness.modules.postProcessLoad();
        // Reached only if nothing was thrown. Without it a check that had stopped working would
        // let the test pass.
        ADD_FAILURE() << "a missing hole type passed";
    } catch (const INIException& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("no object type named 'Nowhere'"), std::string::npos) << text;
        EXPECT_NE(text.find("(Line: 3)"), std::string::npos) << text;
    }
}

} // namespace
