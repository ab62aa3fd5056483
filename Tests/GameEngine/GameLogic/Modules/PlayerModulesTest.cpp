// The modules that give the player something: the player upgrade kinds, the power plant's energy
// under every path, the create modules, automatic income and overcharge.

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Behavior/OverchargeBehavior.h"
#include "GameEngine/GameLogic/Object/Create/CreateModule.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PowerPlantUpdate.h"
#include "GameEngine/GameLogic/Object/Update/RadarUpdate.h"
#include "GameEngine/GameLogic/Object/Upgrade/PlayerUpgradeKinds.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ProductionTestModules.h"
#include "Tests/Support/SnapshotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using Tests::DamageTestHarness;
using Tests::FakePlayer;

// Players of the fake list: 0 is neutral, 1 the local player, 2 another.
constexpr int32_t NEUTRAL = 0;
constexpr int32_t LOCAL = 1;
constexpr int32_t OTHER = 2;

// A fresh harness with the logic's module kinds and two upgrades, U1 and U2, whose masks the tests
// hand to objects and players. Tests that loop over cases build one per round, so money, radars
// and power start anew.
struct PlayerModuleWorld {
    PlayerModuleWorld()
    {
        // Kinds and upgrades are registered before any definition text is loaded, because that
        // text names them in its Behavior and TriggeredBy lines.
        Tests::useLogicModuleKinds(harness.modules);
        u1 = harness.upgrades.addUpgrade("U1");
        u2 = harness.upgrades.addUpgrade("U2");
    }
    // Loads the text and then places one object at the origin, so it suits tests with a single
    // object. A test that needs several loads its text once and calls place itself. The harness's
    // logic owns the result, and the pointer is dead after destroyObject.
    Object* make(const std::string& definitions, const char* type, int32_t player)
    {
        harness.load(definitions);
        return harness.place(type, player, {});
    }
    FakePlayer& player(int32_t index) { return harness.players.player(index); }
    template <typename Module>
    Module* module(Object* object)
    {
        return DamageTestHarness::module<Module>(object);
    }
    DamageTestHarness harness;
    UpgradeMaskType u1;
    UpgradeMaskType u2;
};

// --- Player upgrade kinds ---

const char* const COST_BUILDING = "Object Factory\n  KindOf = STRUCTURE\n"
                                  "  Behavior = CostModifierUpgrade ModuleTag_Cost\n    TriggeredBy = U1\n"
                                  "    EffectKindOf = VEHICLE\n    Percentage = -10%\n  End\nEnd\n";

// An entry is keyed by kinds and percent and counts its holders. Two factories at -10% give one
// entry with count 2, and the 20% factory adds a second entry although its kinds are the same.
TEST(PlayerUpgradeKindsTest, CostChangesShareAnEntryPerKindsAndPercent)
{
    PlayerModuleWorld world;
    world.harness.load(std::string(COST_BUILDING) +
                       "Object OtherFactory\n  KindOf = STRUCTURE\n"
                       "  Behavior = CostModifierUpgrade ModuleTag_Cost\n    TriggeredBy = U1\n"
                       "    EffectKindOf = VEHICLE\n    Percentage = 20%\n  End\nEnd\n");
    Object* first = world.harness.place("Factory", LOCAL, {});
    Object* second = world.harness.place("Factory", LOCAL, {50.0f, 0.0f, 0.0f});
    first->giveUpgrade(world.u1);
    second->giveUpgrade(world.u1);
    ASSERT_EQ(world.player(LOCAL).costChanges.size(), 1u);
    EXPECT_EQ(world.player(LOCAL).costChanges[0].count, 2);
    // The text's -10% is held as the fraction -0.1.
    EXPECT_FLOAT_EQ(world.player(LOCAL).costChanges[0].percent, -0.1f);

    Object* other = world.harness.place("OtherFactory", LOCAL, {100.0f, 0.0f, 0.0f});
    other->giveUpgrade(world.u1);
    EXPECT_EQ(world.player(LOCAL).costChanges.size(), 2u) << "another percent makes another entry";

    // The second factory still holds the -10% entry, so the number of entries stays at 2. It drops
    // to 1 when the last holder goes, leaving the 20% entry.
    world.harness.logic.destroyObject(first);
    ASSERT_EQ(world.player(LOCAL).costChanges.size(), 2u);
    world.harness.logic.destroyObject(second);
    EXPECT_EQ(world.player(LOCAL).costChanges.size(), 1u);
}

// Giving, removing and giving the upgrade again must end at a count of 1. The delete at the end
// proves it from the other side: it withdraws one holding, so a count of 2 would leave an entry
// behind.
TEST(PlayerUpgradeKindsTest, AReArmedCostChangeFiredAgainIsNotCountedTwice)
{
    PlayerModuleWorld world;
    Object* factory = world.make(COST_BUILDING, "Factory", LOCAL);
    factory->giveUpgrade(world.u1);
    factory->removeUpgrade(world.u1);
    factory->giveUpgrade(world.u1);
    ASSERT_EQ(world.player(LOCAL).costChanges.size(), 1u);
    EXPECT_EQ(world.player(LOCAL).costChanges[0].count, 1);
    world.harness.logic.destroyObject(factory);
    EXPECT_TRUE(world.player(LOCAL).costChanges.empty()) << "the delete withdraws what is held";
}

// Runs the same capture with a working and with a disabled building. The module stays applied in
// both, so the upgrade need not fire again for the new owner; what changes is which player's count
// holds the radar.
TEST(PlayerUpgradeKindsTest, CaptureMovesTheRadarUnlessTheBuildingIsDisabled)
{
    const std::string radar =
        "Object Radar\n  KindOf = STRUCTURE\n"
        "  Behavior = RadarUpgrade ModuleTag_Radar\n    TriggeredBy = U1\n    DisableProof = Yes\n  End\nEnd\n";
    for (bool disabled : {false, true}) {
        PlayerModuleWorld world;
        Object* building = world.make(radar, "Radar", LOCAL);
        building->giveUpgrade(world.u1);
        ASSERT_EQ(world.player(LOCAL).radars, 1);
        EXPECT_EQ(world.player(LOCAL).disableProofRadars, 1);
        // Disabling comes before the capture, so the old owner has already lost the radar when the
        // team changes and the new owner must not receive it yet. DisableProof = Yes does not keep
        // the radar of a disabled building in service.
        if (disabled)
            building->setDisabled(DISABLED_UNDERPOWERED);
        building->setTeam(&world.player(OTHER).team);
        EXPECT_EQ(world.player(LOCAL).radars, 0) << disabled;
        EXPECT_EQ(world.player(OTHER).radars, disabled ? 0 : 1) << disabled;
        EXPECT_TRUE(world.module<RadarUpgrade>(building)->hasApplied()) << disabled;
        if (disabled) {
            building->clearDisabled(DISABLED_UNDERPOWERED);
            EXPECT_EQ(world.player(OTHER).radars, 1) << "working again, it serves its new owner";
        }
        // A delete after a disable does not take the radar twice.
        building->setDisabled(DISABLED_UNDERPOWERED);
        // The disable just above has already taken the radar away, so a second withdrawal here
        // would show as -1 instead of 0.
        world.harness.logic.destroyObject(building);
        EXPECT_EQ(world.player(OTHER).radars, 0);
        EXPECT_EQ(world.player(LOCAL).radars, 0);
    }
}

// The extension time of 1000 ms equals 30 frames. The extending flag is set as soon as the upgrade
// is given, with no frame run, and gives way to the upgraded flag when the dish is out.
TEST(PlayerUpgradeKindsTest, TheRadarUpgradeExtendsTheDishOverItsTime)
{
    PlayerModuleWorld world;
    Object* building = world.make("Object Radar\n  KindOf = STRUCTURE\n"
                                  "  Behavior = RadarUpgrade ModuleTag_Radar\n    TriggeredBy = U1\n  End\n"
                                  "  Behavior = RadarUpdate ModuleTag_Dish\n    RadarExtendTime = 1000\n  End\nEnd\n",
                                  "Radar", LOCAL);
    const int extending = ModelConditionFlags::bitOf("RADAR_EXTENDING");
    const int upgraded = ModelConditionFlags::bitOf("RADAR_UPGRADED");
    building->giveUpgrade(world.u1);
    EXPECT_TRUE(building->getModelConditionFlags().test(extending));
    for (int frame = 0; frame < 30; ++frame)
        world.harness.runFrame();
    // The end frame itself does not count as extended; the update has to run past it, hence the
    // two further frames below.
    EXPECT_FALSE(world.module<RadarUpdate>(building)->isRadarExtended()) << "30 frames are not past the end";
    world.harness.runFrame();
    world.harness.runFrame();
    EXPECT_TRUE(world.module<RadarUpdate>(building)->isRadarExtended());
    EXPECT_FALSE(building->getModelConditionFlags().test(extending));
    EXPECT_TRUE(building->getModelConditionFlags().test(upgraded));
}

TEST(PlayerUpgradeKindsTest, ANonGrantableScienceIsNeitherGrantedNorRetried)
{
    PlayerModuleWorld world;
    Object* unit = world.make("Object Lab\n  Behavior = GrantScienceUpgrade ModuleTag_Science\n    TriggeredBy = U1\n"
                              "    GrantScience = SCIENCE_Sample\n  End\nEnd\n",
                              "Lab", LOCAL);
    // Marks the upgrade complete on the player, not on the object, so the module fires through
    // updateUpgradeModules, the path used for player-wide upgrades.
    world.player(LOCAL).completedUpgrades |= world.u1;
    unit->updateUpgradeModules();
    // Giving an unrelated upgrade makes the unit look at its upgrade modules again. The attempt
    // count stays at 1 because the module already counts as applied, although the science was
    // refused.
    unit->giveUpgrade(world.u2);
    EXPECT_EQ(world.player(LOCAL).grantAttempts, 1);
    EXPECT_TRUE(world.player(LOCAL).sciences.empty());
    EXPECT_TRUE(world.module<GrantScienceUpgrade>(unit)->hasApplied());
}

// --- The power plant's energy ---

const char* const POWER_PLANT =
    "Object Plant\n  KindOf = STRUCTURE\n  EnergyBonus = 5\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 3000\n    InitialHealth = 3000\n  End\n"
    "  Behavior = PowerPlantUpgrade ModuleTag_Upgrade\n    TriggeredBy = U1\n  End\n"
    "  Behavior = OverchargeBehavior ModuleTag_Overcharge\n  End\nEnd\n";

// The order of the enumerators is also the sort order from which
// EveryPathLeavesTheActualContribution starts its permutations. Any order works there as long as
// the values are distinct.
enum class PlantStep { UPGRADE, OVERCHARGE_ON, OVERCHARGE_OFF, DISABLE, ENABLE, CAPTURE, SAVE_LOAD, REARM };

// The plant as its player should see it: what it really contributes.
struct PlantModel {
    bool upgraded = false;
    bool overcharged = false;
    bool disabled = false;
    int32_t owner = LOCAL;
    // With the upgrade and the overcharge both on, the owner gets 5 * 2 = 10 and the other player
    // 0. While the plant is disabled both get 0, but the two flags are kept, so enabling brings
    // the 10 back.
    int32_t contributionOf(int32_t player) const
    {
        if (player != owner || disabled)
            return 0;
        // The 5 is the EnergyBonus of POWER_PLANT; the two must change together.
        return 5 * ((upgraded ? 1 : 0) + (overcharged ? 1 : 0));
    }
};

// A match load: the players' power is rebuilt from nothing (the plant's own production is 0), then
// the plant's modules load their saves.
void saveAndLoadPlant(PlayerModuleWorld& world, Object& plant)
{
    // Pairs each module with its bytes, so that both saves are taken before either module is
    // loaded.
    std::vector<std::pair<BehaviorModule*, std::vector<uint8_t>>> saved;
    for (const char* tag : {"ModuleTag_Upgrade", "ModuleTag_Overcharge"}) {
        BehaviorModule* module = Tests::findModuleByTag(plant, tag);
        saved.emplace_back(module, Tests::savedBytes(*module));
    }
    for (int32_t index : {NEUTRAL, LOCAL, OTHER})
        world.player(index).energyProduction = 0;
    // Copied by value, so the list of updates survives whatever loading does to the heap. The heap
    // is rebuilt from it at the very end, once both modules have their loaded state.
    const std::vector<UpdateModule*> heap = world.harness.logic.getSleepyHeap();
    for (auto& [module, bytes] : saved)
        Tests::loadBytes(*module, bytes);
    // A separate pass, so that no post-process meets a sibling module that still has its state
    // from before the load.
    for (auto& [module, bytes] : saved)
        module->loadPostProcess();
    world.harness.logic.rebuildSleepyHeap(heap);
}

// Applies each step to the real plant and to PlantModel side by side and compares both players'
// power after it. No frame is run, so every effect must be in place when the call returns. The
// path text collects the steps so far and shows in a failure which order led to it.
void runPlantSteps(const std::vector<PlantStep>& steps)
{
    PlayerModuleWorld world;
    Object* plant = world.make(POWER_PLANT, "Plant", LOCAL);
    OverchargeBehaviorInterface* overcharge = world.module<OverchargeBehavior>(plant);
    PlantModel model;
    std::string path;
    // An ASSERT returns from this lambda alone, which is why the loop asks for a fatal failure
    // after each check and leaves by itself.
    auto check = [&] {
        for (int32_t index : {LOCAL, OTHER})
            ASSERT_EQ(world.player(index).energyProduction, model.contributionOf(index)) << path << " player " << index;
    };
    for (PlantStep step : steps) {
        switch (step) {
        case PlantStep::UPGRADE:
            plant->giveUpgrade(world.u1);
            model.upgraded = true;
            path += "upgrade ";
            break;
        case PlantStep::OVERCHARGE_ON:
            overcharge->enable(true);
            model.overcharged = true;
            path += "on ";
            break;
        case PlantStep::OVERCHARGE_OFF:
            overcharge->enable(false);
            model.overcharged = false;
            path += "off ";
            break;
        case PlantStep::DISABLE:
            plant->setDisabled(DISABLED_UNDERPOWERED);
            model.disabled = true;
            path += "disable ";
            break;
        case PlantStep::ENABLE:
            plant->clearDisabled(DISABLED_UNDERPOWERED);
            model.disabled = false;
            path += "enable ";
            break;
        case PlantStep::CAPTURE:
            // The model's owner changes first because the next line reads the new owner's team
            // from it. A second capture gives the plant back to the first player.
            model.owner = model.owner == LOCAL ? OTHER : LOCAL;
            plant->setTeam(&world.player(model.owner).team);
            path += "capture ";
            break;
        // The model does not change here: the power was set to zero, and the loaded modules must
        // restore exactly what the plant gave before.
        case PlantStep::SAVE_LOAD:
            saveAndLoadPlant(world, *plant);
            path += "save-load ";
            break;
        // The model is left alone, so this step is valid only after an UPGRADE step; before one,
        // the plant would gain a bonus the model does not know about.
        case PlantStep::REARM:
            // The trigger goes and comes back: the module fires again but holds one bonus.
            plant->removeUpgrade(world.u1);
            plant->giveUpgrade(world.u1);
            path += "rearm ";
            break;
        }
        check();
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The delete has to withdraw whatever the plant still holds from its current owner, and
    // nothing from a player who no longer has it or while it is disabled. Either mistake leaves a
    // sum other than 0.
    world.harness.logic.destroyObject(plant);
    path += "delete";
    for (int32_t index : {LOCAL, OTHER})
        ASSERT_EQ(world.player(index).energyProduction, 0) << path << " player " << index;
}

// The upgrade and the overcharge drive the same rods. Switching the overcharge off draws them in
// even though the upgrade stays applied.
TEST(PowerPlantEnergyTest, TheUpgradeAndOverchargeMoveTheRods)
{
    PlayerModuleWorld world;
    std::string plantText = POWER_PLANT;
    // The last "End" closes the Object block, so inserting in front of it puts the new behavior
    // inside the object, after its other modules.
    plantText.insert(plantText.rfind("End\n"),
                     "  Behavior = PowerPlantUpdate ModuleTag_Rods\n    RodsExtendTime = 1000\n  End\n");
    Object* plant = world.make(plantText, "Plant", LOCAL);
    OverchargeBehaviorInterface* overcharge = world.module<OverchargeBehavior>(plant);
    PowerPlantUpdate* rods = world.module<PowerPlantUpdate>(plant);
    const int upgrading = ModelConditionFlags::bitOf("POWER_PLANT_UPGRADING");
    plant->giveUpgrade(world.u1);
    ASSERT_TRUE(rods->areRodsExtended());
    EXPECT_TRUE(plant->getModelConditionFlags().test(upgrading));
    // Kept to show that a second request to extend does not restart the timer: enabling the
    // overcharge must leave the wake frame as it is.
    const uint32_t wake = rods->getWakeFrame();
    overcharge->enable(true); // the rods are out already
    EXPECT_EQ(rods->getWakeFrame(), wake);
    overcharge->enable(false);
    EXPECT_FALSE(rods->areRodsExtended());
    EXPECT_FALSE(plant->getModelConditionFlags().test(upgrading));
}

// Runs all 120 orders of the five steps, then the same closing sequence on each, so that every mix
// of upgrade, overcharge, disable, capture and load is followed by the reverse changes.
TEST(PowerPlantEnergyTest, EveryPathLeavesTheActualContribution)
{
    std::vector<PlantStep> steps = {PlantStep::UPGRADE, PlantStep::OVERCHARGE_ON, PlantStep::DISABLE,
                                    PlantStep::CAPTURE, PlantStep::SAVE_LOAD};
    // next_permutation stops after the last order in sorting sequence, so it visits all of them
    // only if it starts from the sorted one.
    std::sort(steps.begin(), steps.end());
    do {
        // A copy, because the closing steps must not become part of what is permuted.
        std::vector<PlantStep> path = steps;
        // Every order arrives here with the plant upgraded, overcharged, disabled and owned by
        // OTHER, so the totals from here on are the same: 0 after the rearm, 10 once enabled, 10
        // after the load, 5 with the overcharge off, then 0 until the last enable gives LOCAL 10.
        path.insert(path.end(), {PlantStep::REARM, PlantStep::ENABLE, PlantStep::SAVE_LOAD, PlantStep::OVERCHARGE_OFF,
                                 PlantStep::DISABLE, PlantStep::OVERCHARGE_ON, PlantStep::CAPTURE, PlantStep::ENABLE});
        runPlantSteps(path);
        if (HasFatalFailure())
            return;
    } while (std::next_permutation(steps.begin(), steps.end()));
}

TEST(PowerPlantEnergyTest, AnOlderSaveDerivesTheHeldBonusOnce)
{
    PlayerModuleWorld world;
    Object* plant = world.make(POWER_PLANT, "Plant", LOCAL);
    plant->giveUpgrade(world.u1);
    BehaviorModule* upgrade = Tests::findModuleByTag(*plant, "ModuleTag_Upgrade");
    std::vector<uint8_t> bytes = Tests::savedBytes(*upgrade);
    // The first layout: version 1 and no record (a player index and a flag) at the end.
    ASSERT_EQ(bytes.front(), ContributingUpgrade::KIND_VERSION);
    bytes.front() = 1;
    // Drops the five bytes of the record, four for the player index and one for the flag, to match
    // the version number set above.
    bytes.resize(bytes.size() - 5);
    // Clears the 5 that giveUpgrade added, as a match load would, so that the 5 expected below can
    // come from the load alone; a bonus derived twice would show as 10.
    world.player(LOCAL).energyProduction = 0;
    Tests::loadBytes(*upgrade, bytes);
    upgrade->loadPostProcess();
    EXPECT_EQ(world.player(LOCAL).energyProduction, 5);
    // Going back to 0 shows that the derived bonus was also recorded as held, since the delete
    // withdraws just what the module holds.
    world.harness.logic.destroyObject(plant);
    EXPECT_EQ(world.player(LOCAL).energyProduction, 0);
}

TEST(PowerPlantEnergyTest, ARecordNamingNoPlayerIsRefused)
{
    PlayerModuleWorld world;
    Object* plant = world.make(POWER_PLANT, "Plant", LOCAL);
    plant->giveUpgrade(world.u1);
    BehaviorModule* upgrade = Tests::findModuleByTag(*plant, "ModuleTag_Upgrade");
    std::vector<uint8_t> bytes = Tests::savedBytes(*upgrade);
    // The record is five bytes long, so this is the first byte of the index. The fake list has no
    // player 99, and the load itself must throw, before any post-process could use the index.
    bytes[bytes.size() - 5] = 99; // the holder's index
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*upgrade, bytes); }), XFER_STATUS_BAD_VALUE);
}

// --- Create modules ---

TEST(CreateModulesTest, ASupplyCenterRegistersOnceWithEveryPlayer)
{
    PlayerModuleWorld world;
    Object* center =
        world.make("Object Center\n  Behavior = SupplyCenterCreate ModuleTag_Create\n  End\nEnd\n", "Center", LOCAL);
    // The second call must find the center registered already: comparing with a list of exactly
    // one ID fails on a duplicate as well as on a missing entry.
    for (int call = 0; call < 2; ++call)
        world.module<SupplyCenterCreate>(center)->onBuildComplete();
    for (int32_t index : {NEUTRAL, LOCAL, OTHER})
        EXPECT_EQ(world.player(index).supplyCenters, std::vector<ObjectID>{center->getID()}) << index;
}

TEST(CreateModulesTest, AWarehouseRegistersAtCreationButNotWhileASaveLoads)
{
    // A new game's map objects are made while the logic's loading flag is set: they register; only a
    // save file being read keeps them out.
    for (bool saveLoading : {false, true}) {
        PlayerModuleWorld world;
        GameState state;
        GameState* const previous = TheGameState;
        // The global points at a local of this round, so it has to be put back before the round
        // ends or it would dangle.
        TheGameState = &state;
        state.setLoading(saveLoading);
        // Set in both rounds, so the different results can come only from the GameState flag.
        world.harness.logic.setLoadingGame(true);
        Object* warehouse = world.make(
            "Object Warehouse\n  Behavior = SupplyWarehouseCreate ModuleTag_Create\n  End\nEnd\n", "Warehouse", LOCAL);
        world.harness.logic.setLoadingGame(false);
        state.setLoading(false);
        TheGameState = previous;
        // The warehouse belongs to LOCAL, yet the list of OTHER is checked, which shows that
        // registration is not limited to the owner.
        EXPECT_EQ(world.player(OTHER).supplyWarehouses.size(), saveLoading ? 0u : 1u) << saveLoading;
        if (!saveLoading) {
            EXPECT_EQ(world.player(OTHER).supplyWarehouses[0], warehouse->getID());
        }
    }
}

TEST(CreateModulesTest, PlainCreateKindsRefuseFieldLines)
{
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    std::string message;
    // SlotToLock is a field that LockWeaponCreate accepts. On a kind without fields of its own the
    // same line must fail the load, not be skipped.
    EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(),
                                        "Object Center\n  Behavior = SupplyCenterCreate ModuleTag_Create\n"
                                        "    SlotToLock = PRIMARY\n  End\nEnd\n",
                                        &message, INI_LOAD_NORMAL, "Create.ini"),
              ERROR_BAD_INI);
}

// Without an ExemptStatus nothing is granted at creation. With UNDER_CONSTRUCTION as the exempt
// status, an object created complete gets the upgrade at once and one created unfinished has to
// wait. In all three cases the upgrade is there after onBuildComplete.
TEST(CreateModulesTest, GrantUpgradeCreateGrantsAtCreationToAnObjectCreatedComplete)
{
    struct Case {
        const char* exempt;
        bool underConstruction;
        bool grantedAtCreation;
    };
    const Case cases[] = {{"", false, false},
                          {"    ExemptStatus = UNDER_CONSTRUCTION\n", false, true},
                          {"    ExemptStatus = UNDER_CONSTRUCTION\n", true, false}};
    for (const Case& test : cases) {
        PlayerModuleWorld world;
        const UpgradeTemplate granted(AsciiString("U2"), world.u2, UPGRADE_TYPE_OBJECT);
        Tests::TestUpgradeCenter centre;
        centre.upgrades[TheNameKeyGenerator->nameToKey("U2")] = &granted;
        UpgradeCenter* const previous = TheUpgradeCenter;
        // Both the centre and the template it points to are locals of this round, so the previous
        // centre is restored at the end of the round.
        TheUpgradeCenter = &centre;
        world.harness.load(
            "Object Bunker\n  Behavior = GrantUpgradeCreate ModuleTag_Create\n    UpgradeToGrant = U2\n" +
            std::string(test.exempt) + "  End\nEnd\n");
        // Uses create instead of place because the status bits must be set while the object is
        // being made; set afterwards, they would come too late for the create module's decision.
        Object* bunker =
            world.harness.create("Bunker", &world.player(LOCAL).team,
                                 test.underConstruction ? objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION) : 0);
        EXPECT_EQ(bunker->hasUpgrade(world.u2), test.grantedAtCreation) << test.exempt << test.underConstruction;
        EXPECT_EQ(world.player(LOCAL).academyUpgradesGranted, test.grantedAtCreation ? 1 : 0);
        world.module<GrantUpgradeCreate>(bunker)->onBuildComplete();
        EXPECT_TRUE(bunker->hasUpgrade(world.u2)) << "completion grants while pending";
        TheUpgradeCenter = previous;
    }
}

// The starting level acts as a minimum: the recruit comes out at level 1 (VETERAN), and after
// being raised to 2 it stays there when onCreate is called again by hand.
TEST(CreateModulesTest, VeterancyGainNeverLowersALevel)
{
    PlayerModuleWorld world;
    world.harness.load("Object Recruit\n  IsTrainable = Yes\n  ExperienceRequired = 0 10 20 30\n"
                       "  Behavior = VeterancyGainCreate ModuleTag_Create\n    StartingLevel = VETERAN\n  End\nEnd\n");
    Object* recruit = world.harness.place("Recruit", LOCAL, {});
    EXPECT_EQ(recruit->getVeterancyLevel(), 1);
    recruit->getExperienceTracker()->setVeterancyLevel(2, false);
    world.module<VeterancyGainCreate>(recruit)->onCreate();
    EXPECT_EQ(recruit->getVeterancyLevel(), 2) << "an elite object stays elite";
}

// The lock comes from completion and not from creation, as the NOT_LOCKED check before the loop
// shows. Locking also selects the slot, and SECONDARY is slot 1.
TEST(CreateModulesTest, LockWeaponLocksItsSlotForGoodAtEveryCompletionCall)
{
    PlayerModuleWorld world;
    world.harness.loadDefinitions("Weapon Gun\n  PrimaryDamage = 10\nEnd\n");
    Object* tower =
        world.make("Object Tower\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n"
                   "    Weapon = SECONDARY Gun\n  End\n"
                   "  Behavior = LockWeaponCreate ModuleTag_Create\n    SlotToLock = SECONDARY\n  End\nEnd\n",
                   "Tower", LOCAL);
    ASSERT_EQ(tower->getWeaponSet()->getWeaponLock(), NOT_LOCKED);
    for (int call = 0; call < 2; ++call) {
        world.module<LockWeaponCreate>(tower)->onBuildComplete();
        EXPECT_EQ(tower->getWeaponSet()->getWeaponLock(), LOCKED_PERMANENTLY) << call;
        EXPECT_EQ(tower->getWeaponSet()->getCurrentSlot(), 1) << call;
        tower->releaseWeaponLock(LOCKED_PERMANENTLY); // the second call locks again: no pending test
    }
}

TEST(CreateModulesTest, PreorderFollowsThePlayersFlagAtEveryCompletionCall)
{
    constexpr int PREORDER = 95;
    PlayerModuleWorld world;
    Object* depot =
        world.make("Object Depot\n  Behavior = PreorderCreate ModuleTag_Create\n  End\nEnd\n", "Depot", LOCAL);
    // The sequence covers setting the flag, setting it again, clearing it and setting it once
    // more, so a module that only ever sets the condition, or works just once, would fail.
    for (bool preorder : {true, true, false, true}) {
        world.player(LOCAL).preorder = preorder;
        world.module<PreorderCreate>(depot)->onBuildComplete();
        EXPECT_EQ(depot->getModelConditionFlags().test(PREORDER), preorder);
    }
}

// Two powers on one object show that the module starts each of them and does not stop at the
// first. The second completion call must leave both counts at 1.
TEST(CreateModulesTest, SpecialPowerCreateStartsEveryPowersRechargeOnce)
{
    PlayerModuleWorld world;
    Object* silo = world.make("Object Silo\n  Behavior = TestSpecialPower ModuleTag_Power1\n  End\n"
                              "  Behavior = TestSpecialPower ModuleTag_Power2\n  End\n"
                              "  Behavior = SpecialPowerCreate ModuleTag_Create\n  End\nEnd\n",
                              "Silo", LOCAL);
    for (int call = 0; call < 2; ++call)
        world.module<SpecialPowerCreate>(silo)->onBuildComplete();
    for (const char* tag : {"ModuleTag_Power1", "ModuleTag_Power2"})
        EXPECT_EQ(dynamic_cast<Tests::TestSpecialPower*>(Tests::findModuleByTag(*silo, tag))->creations, 1) << tag;
}

// --- Automatic income ---

std::string derrick(const std::string& extra)
{
    // The extra text lands inside the AutoDepositUpdate block, so it must consist of whole field
    // lines that each end in a line break.
    return "Object Derrick\n  KindOf = STRUCTURE\n  Behavior = AutoDepositUpdate ModuleTag_Deposit\n"
           "    DepositTiming = 2000\n    DepositAmount = 20\n" +
           extra + "  End\nEnd\n";
}

// An interval of 2000 ms is 60 frames, so 125 frames hold two payments: 2 * 20 = 40. A neutral or
// unfinished building gets nothing, but its timer moves on all the same, with the next deposit
// after frame 120.
TEST(AutoDepositUpdateTest, PaysEveryIntervalOnlyWhenBuiltAndOwned)
{
    struct Case {
        const char* name;
        int32_t player;
        bool built;
        uint32_t paid;
    };
    const Case cases[] = {
        {"built and owned", LOCAL, true, 40}, {"neutral", NEUTRAL, true, 0}, {"unfinished", LOCAL, false, 0}};
    for (const Case& test : cases) {
        PlayerModuleWorld world;
        Object* building = world.make(derrick(""), "Derrick", test.player);
        if (!test.built)
            building->setConstructionPercent(50.0f);
        for (int frame = 0; frame < 125; ++frame)
            world.harness.runFrame();
        EXPECT_EQ(world.player(test.player).money, test.paid) << test.name;
        EXPECT_GT(world.module<AutoDepositUpdate>(building)->getNextDepositFrame(), 120u)
            << "the timer runs: " << test.name;
    }
}

// The first payment arms the bonus and the next capture uses it up. The capture made before any
// payment earns nothing and does not spoil the later one.
TEST(AutoDepositUpdateTest, TheCaptureBonusIsPaidOnceAfterTheFirstPayment)
{
    PlayerModuleWorld world;
    Object* building = world.make(derrick("    InitialCaptureBonus = 100\n"), "Derrick", LOCAL);
    building->setTeam(&world.player(OTHER).team);
    EXPECT_EQ(world.player(OTHER).money, 0u) << "not armed before the first payment";
    // 62 frames take in the payment at the 60-frame interval and stop well before the next. It
    // goes to OTHER, who owns the building by then, so LOCAL still has 0 when the building is
    // taken back and the 100 is the bonus alone.
    for (int frame = 0; frame < 62; ++frame)
        world.harness.runFrame();
    building->setTeam(&world.player(LOCAL).team);
    const uint32_t afterFirst = world.player(LOCAL).money;
    EXPECT_EQ(afterFirst, 100u);
    // Two more captures with no frame between them: the bonus is spent, so neither may change the
    // money.
    building->setTeam(&world.player(OTHER).team);
    building->setTeam(&world.player(LOCAL).team);
    EXPECT_EQ(world.player(LOCAL).money, afterFirst);
}

TEST(AutoDepositUpdateTest, OnlyTheCompletedBoostPaysAndActualMoneyOffShowsTextOnly)
{
    {
        PlayerModuleWorld world;
        Object* building = world.make(derrick("    UpgradedBoost = UpgradeType:U1 Boost:5\n"
                                              "    UpgradedBoost = UpgradeType:U2 Boost:7\n"),
                                      "Derrick", LOCAL);
        (void)building;
        // Only U2 is complete, so one payment is 20 + 7 = 27. The 5 for U1 must stay out, although
        // its line comes first.
        world.player(LOCAL).completedUpgrades |= world.u2;
        for (int frame = 0; frame < 62; ++frame)
            world.harness.runFrame();
        EXPECT_EQ(world.player(LOCAL).money, 27u);
        EXPECT_EQ(world.player(LOCAL).moneyEarned, 20u) << "the boost is not counted as earned";
    }
    {
        PlayerModuleWorld world;
        world.make(derrick("    ActualMoney = No\n"), "Derrick", LOCAL);
        for (int frame = 0; frame < 62; ++frame)
            world.harness.runFrame();
        EXPECT_EQ(world.player(LOCAL).money, 0u);
        // Client effects wait in a queue, so the floating text can be counted only after a flush.
        // One payment fell due in 62 frames, hence one text.
        world.harness.queue.flush();
        EXPECT_EQ(world.harness.client.floatingTexts.size(), 1u);
    }
}

TEST(AutoDepositUpdateTest, AMalformedBoostIsADefinitionError)
{
    // One wrong part per line: the second key, the first key, and an upgrade name left empty.
    for (const char* line : {"UpgradeType:U1 Amount:5", "Kind:U1 Boost:5", "UpgradeType: Boost:5"}) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        std::string message;
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(),
                                            derrick("    UpgradedBoost = " + std::string(line) + "\n"), &message,
                                            INI_LOAD_NORMAL, "Income.ini"),
                  ERROR_BAD_INI)
            << line;
    }
}

// --- Overcharge ---

std::string overchargedPlant(const std::string& data)
{
    // Has no PowerPlantUpgrade, so any energy the player gets from this plant comes from the
    // overcharge alone.
    return "Object Plant\n  KindOf = STRUCTURE\n  EnergyBonus = 5\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 3000\n    InitialHealth = 3000\n  End\n"
           "  Behavior = OverchargeBehavior ModuleTag_Overcharge\n" +
           data + "  End\nEnd\n";
}

// 10% of 3000 is 300 health per second, or 10 per frame at 30 frames a second. The first of the
// three frames drains nothing, so two drains leave 2980.
TEST(OverchargeBehaviorTest, DrainsAShareOfTheMaximumEachUpdate)
{
    PlayerModuleWorld world;
    Object* plant = world.make(overchargedPlant("    HealthPercentToDrainPerSecond = 10%\n"), "Plant", LOCAL);
    world.module<OverchargeBehavior>(plant)->toggle();
    EXPECT_EQ(world.player(LOCAL).energyProduction, 5);
    // Woken for the next frame, then every frame.
    for (int frame = 0; frame < 3; ++frame)
        world.harness.runFrame();
    EXPECT_FLOAT_EQ(plant->getBodyModule()->getHealth(), 2980.0f);
}

// The hit leaves 1000 of 3000, about 33% and below the 50% limit. The next update still takes its
// 10, leaving 990, and then switches the overcharge off and withdraws the energy. The switch-off
// applies to both owners, while the message and the radar event are for the local player.
TEST(OverchargeBehaviorTest, BelowItsLimitItDrainsOnceMoreThenSwitchesOffForTheLocalPlayerOnly)
{
    for (int32_t owner : {LOCAL, OTHER}) {
        PlayerModuleWorld world;
        // Set for both owners, so the missing message for OTHER comes from the ownership and not
        // from a missing interface.
        world.harness.client.hasInGameUI = true;
        Object* plant = world.make(overchargedPlant("    HealthPercentToDrainPerSecond = 10%\n"
                                                    "    NotAllowedWhenHealthBelowPercent = 50%\n"),
                                   "Plant", owner);
        DamageInfo hit;
        // The type that no armor reduces, so exactly 2000 is taken and the health of 990 below can
        // be checked to the point.
        hit.in.damageType = DAMAGE_UNRESISTABLE;
        hit.in.amount = 2000.0f;
        plant->attemptDamage(hit);
        OverchargeBehavior* overcharge = world.module<OverchargeBehavior>(plant);
        overcharge->enable(true);
        EXPECT_TRUE(overcharge->isOverchargeActive()) << "switching on below the limit is accepted";
        world.harness.runFrame();
        world.harness.runFrame();
        // The message and the radar event are queued as well, so they are counted after a flush.
        world.harness.queue.flush();
        EXPECT_FLOAT_EQ(plant->getBodyModule()->getHealth(), 990.0f);
        EXPECT_FALSE(overcharge->isOverchargeActive());
        EXPECT_EQ(world.player(owner).energyProduction, 0);
        EXPECT_EQ(world.harness.client.uiMessages.size(), owner == LOCAL ? 1u : 0u);
        EXPECT_EQ(world.harness.client.radarAddedEvents.size(), owner == LOCAL ? 1u : 0u);
    }
}

// Without a drain share and a health limit the overcharge costs nothing: after a full second the
// health is unchanged and the energy is still 5.
TEST(OverchargeBehaviorTest, DefaultsNeverDrainNorSwitchOff)
{
    PlayerModuleWorld world;
    Object* plant = world.make(overchargedPlant(""), "Plant", LOCAL);
    world.module<OverchargeBehavior>(plant)->enable(true);
    for (int frame = 0; frame < 30; ++frame)
        world.harness.runFrame();
    EXPECT_FLOAT_EQ(plant->getBodyModule()->getHealth(), 3000.0f);
    EXPECT_TRUE(world.module<OverchargeBehavior>(plant)->isOverchargeActive());
    EXPECT_EQ(world.player(LOCAL).energyProduction, 5);
}

// --- Saves ---

TEST(UpgradeModuleSaveTest, PlayerCreateAndIncomeKindsContinueIdentically)
{
    struct Case {
        const char* type;
        const char* tag;
        // Held by value, because derrick returns a temporary string and a plain pointer into it
        // would dangle once the array is built.
        std::string definitions;
    };
    const Case cases[] = {
        {"Plant", "ModuleTag_Upgrade", POWER_PLANT},
        {"Plant", "ModuleTag_Overcharge", POWER_PLANT},
        {"Factory", "ModuleTag_Cost", COST_BUILDING},
        {"Derrick", "ModuleTag_Deposit", derrick("    InitialCaptureBonus = 10\n")},
        {"Center", "ModuleTag_Create", "Object Center\n  Behavior = SupplyCenterCreate ModuleTag_Create\n  End\nEnd\n"},
    };
    for (const Case& test : cases) {
        Tests::ModuleBenchCase bench;
        bench.definitions = test.definitions;
        bench.typeName = test.type;
        bench.moduleTag = test.tag;
        // For the Derrick this puts the save at frame 70, after the first payment at about 60 and
        // inside the second interval. The 70 frames that follow cross the second payment, so a
        // lost timer would show.
        bench.framesBefore = 70;
        bench.framesAfter = 70;
        // This bench does not go through PlayerModuleWorld, so U1 has to be registered here; the
        // setup step then looks it up by name.
        bench.beforeLoad = [](DamageTestHarness& harness) { harness.upgrades.addUpgrade("U1"); };
        bench.setup = [](DamageTestHarness& harness, Object& object) {
            object.giveUpgrade(harness.upgrades.upgrades.at("U1"));
            // One setup serves all the cases. Only the Plant has an overcharge module; for the
            // other types the lookup gives null and the step is skipped.
            if (OverchargeBehavior* overcharge = DamageTestHarness::module<OverchargeBehavior>(&object))
                overcharge->enable(true);
        };
        SCOPED_TRACE(test.tag);
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
