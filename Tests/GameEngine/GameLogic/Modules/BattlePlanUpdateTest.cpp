// The battle plans of a strategy building: a change of plan with the turret's recentring, the
// paralysis and the pause between plans, the plans' grants through the player's counts shared by
// two buildings, the building's own health, vision and detector per plan, the vision object, the
// refused initiations and the save.

#include "GameEngine/GameLogic/Object/Update/BattlePlanUpdate.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/TurretAI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/RTS/PlayerRecords.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Data = BattlePlanUpdateModuleData;

// The power goes into the test's power store once, the weapon into each harness's weapon store.
const char* const PLAN_POWER = "SpecialPower PowerPlans\n  ReloadTime = 1000\nEnd\n";
// Loaded ahead of the building, whose weapon set names it. Its range of 150 reaches the enemy that
// a test places 80 away to make the turret turn.
const char* const CENTER_WEAPON = "Weapon CenterGun\n  PrimaryDamage = 1\n  AttackRange = 150\nEnd\n";

// Animation times 9, 18 and 27 frames, an idle pause of 15 and a paralysis of 30.
std::string centerTypes(const std::string& moreLines = "")
{
    // The extra lines come last inside the plan module, after the defaults, so a test can give a
    // field again with another value. The detector starts disabled so that a plan switching it on
    // can be seen. The gunship matches both the valid and the invalid member kinds, which shows
    // that the invalid ones win.
    return "Object Center\n  KindOf = STRUCTURE IMMOBILE\n  VisionRange = 100\n  ShroudClearingRange = 120\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY CenterGun\n  End\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n    Turret\n      TurretTurnRate = 180\n"
           "      ControlledWeaponSlots = PRIMARY\n    End\n  End\n"
           "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerPlans\n  End\n"
           "  Behavior = BattlePlanUpdate ModuleTag_Plans\n    SpecialPowerTemplate = PowerPlans\n"
           "    BombardmentPlanAnimationTime = 300\n    HoldTheLinePlanAnimationTime = 600\n"
           "    SearchAndDestroyPlanAnimationTime = 900\n    TransitionIdleTime = 500\n"
           "    BattlePlanChangeParalyzeTime = 1000\n"
           "    BombardmentPlanUnpackSoundName = BombardOpen\n    BombardmentPlanPackSoundName = BombardClose\n"
           "    SearchAndDestroyPlanIdleLoopSoundName = HuntLoop\n    HoldTheLineMessageLabel = GUI:HoldTheLine\n"
           "    ValidMemberKindOf = VEHICLE\n    InvalidMemberKindOf = AIRCRAFT\n"
           "    HoldTheLinePlanArmorDamageScalar = 0.5\n    SearchAndDestroyPlanSightRangeScalar = 1.5\n"
           "    StrategyCenterSearchAndDestroySightRangeScalar = 2.0\n"
           "    StrategyCenterHoldTheLineMaxHealthScalar = 2.0\n    VisionObjectName = CenterEye\n" +
           moreLines +
           "  End\n"
           "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n    InitiallyDisabled = Yes\n  End\nEnd\n"
           "Object Tank\n  KindOf = VEHICLE\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
           "Object Gunship\n  KindOf = VEHICLE AIRCRAFT\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
           "Object CenterEye\n  KindOf = INERT\nEnd\n";
}

// A world with one strategy building at the origin, a tank that the plans apply to and a gunship
// that they leave out. Tests choose a plan, step to a status and then read what the building
// handed to its player.
struct PlanWorld {
    explicit PlanWorld(const std::string& moreLines = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        // The power and the weapon are loaded first because the building's definition names both.
        harness.loadDefinitions(std::string(PLAN_POWER) + CENTER_WEAPON);
        harness.loadDefinitions(centerTypes(moreLines));
        harness.client.hasInGameUI = true;
        // Only player 1's view of player 2 is set, which is the side whose turret has to take a
        // target.
        harness.players.setRelation(1, 2, ENEMIES);
        center = placeCenter();
        tank = harness.place("Tank", 1, {60.0f, 0.0f, 0.0f});
        gunship = harness.place("Gunship", 1, {-60.0f, 0.0f, 0.0f});
    }
    Object* placeCenter() { return harness.place("Center", 1, {}); }
    // The static forms take the building, for tests with a second one; the forms without it mean
    // `center`.
    static BattlePlanUpdate* plans(const Object* center) { return DamageTestHarness::module<BattlePlanUpdate>(center); }
    BattlePlanUpdate* plans() const { return plans(center); }
    static bool choose(Object* center, uint32_t option)
    {
        // The template has to be the loaded one, as any other power is refused. No target is
        // passed: the option bits alone pick the plan, and the result says whether the choice was
        // accepted.
        return plans(center)->initiateIntentToDoSpecialPower(TheSpecialPowerStore->findTemplate("PowerPlans"), nullptr,
                                                             nullptr, nullptr, option);
    }
    bool choose(uint32_t option) const { return choose(center, option); }
    void step()
    {
        // The queues are flushed after the frame, so that messages and sounds queued by its
        // updates have arrived before a test looks at them.
        harness.runFrame();
        harness.queue.flush();
        harness.audioQueue.flush();
    }
    // Steps until the building is in `status` with `plan` current; the frame whose updates entered
    // it, or 0 when it never did.
    uint32_t stepUntil(int32_t status, int32_t plan, uint32_t frames = 300)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            // Taken before the step, because running the frame moves the counter on. Two returned
            // frames can therefore be subtracted to get the exact length of a phase, such as
            // `opened + 9`.
            const uint32_t frame = harness.frame();
            step();
            // Tested only after a step, so at least one frame runs even when the state already
            // holds. Both values must match, since every plan passes through the same statuses.
            if (plans()->getStatus() == status && plans()->getCurrentPlan() == plan)
                return frame;
        }
        return 0;
    }
    bool shows(const char* condition) const
    {
        // Conditions are looked up by name, so the tests need no bit numbers.
        return center->getModelConditionFlags().test(ModelConditionFlags::bitOf(condition));
    }
    Tests::FakePlayer& player() { return harness.players.player(1); }
    // Dereferenced without a check, so the building must have an AI with at least one turret, as
    // `centerTypes` gives it.
    TurretAI& turret() const { return *aiUpdateOf(center)->getTurretAI(0); }

    // Members are destroyed in reverse order, so both stores are there before the harness loads
    // anything and outlive it and its objects.
    SpecialPowerStore powers;
    ScienceStore sciences;
    DamageTestHarness harness;
    Object* center = nullptr;
    Object* tank = nullptr;
    Object* gunship = nullptr;
};

TEST(BattlePlanUpdateTest, ChangingFromBombardmentRecentresClosesPausesAndGrantsTheNewPlan)
{
    PlanWorld world;
    ASSERT_TRUE(world.choose(Data::OPTION_ONE));
    EXPECT_EQ(world.player().battlePlansChosen, 1);
    const uint32_t opened = world.stepUntil(PLAN_STATUS_UNPACKING, PLAN_BOMBARDMENT);
    ASSERT_NE(opened, 0u);
    EXPECT_TRUE(world.shows("DOOR_1_OPENING"));
    EXPECT_EQ(world.plans()->getCommandOption(), Data::OPTION_ONE);
    // Bombardment opens in 300 ms, which is 9 frames at 30 a second. The player's count and bonus
    // are checked only from here on, when the plan is active.
    EXPECT_EQ(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_BOMBARDMENT), opened + 9);
    EXPECT_TRUE(world.shows("DOOR_1_WAITING_TO_CLOSE"));
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_BOMBARDMENT], 1);
    ASSERT_EQ(world.player().handedBattlePlanBonuses.size(), 1u);
    EXPECT_EQ(world.player().handedBattlePlanBonuses[0].bombardment, 1);
    EXPECT_TRUE(world.turret().isEnabled()) << "the turret works while bombarding";

    // Aimed away from its natural position, the turret has to come back before the doors close.
    Object* enemy = world.harness.place("Tank", 2, {0.0f, 80.0f, 0.0f});
    // The enemy stands to the side of the building at the origin, so the turret has to leave its
    // natural position to aim at it.
    aiUpdateOf(world.center)->setTurretTargetObject(0, enemy, true);
    // Stops as soon as the turret has moved, or after 30 frames, and the assertion below then
    // fails.
    for (int frame = 0; frame < 30 && world.turret().isInNaturalPosition(); ++frame)
        world.step();
    ASSERT_FALSE(world.turret().isInNaturalPosition());
    // With its target gone, nothing but the change of plan governs the turret from here on.
    world.harness.logic.destroyObject(enemy);
    ASSERT_TRUE(world.choose(Data::OPTION_TWO));
    world.step();
    EXPECT_EQ(world.plans()->getStatus(), PLAN_STATUS_ACTIVE) << "still bombarding while the turret turns back";
    // The grant stays while the turret turns back and is withdrawn only when packing begins.
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_BOMBARDMENT], 1);
    const uint32_t closing = world.stepUntil(PLAN_STATUS_PACKING, PLAN_BOMBARDMENT);
    ASSERT_NE(closing, 0u);
    EXPECT_TRUE(world.turret().isInNaturalPosition());
    EXPECT_FALSE(world.turret().isEnabled());
    EXPECT_TRUE(world.shows("DOOR_1_CLOSING"));
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_BOMBARDMENT], 0);
    ASSERT_EQ(world.player().handedBattlePlanBonuses.size(), 2u);
    EXPECT_EQ(world.player().handedBattlePlanBonuses[1].bombardment, -1) << "the inverse withdraws the plan";
    EXPECT_TRUE(world.tank->isDisabledByType(DISABLED_PARALYZED)) << "member units are paralysed at the change";
    EXPECT_FALSE(world.gunship->isDisabledByType(DISABLED_PARALYZED)) << "an invalid member kind is left alone";
    // The building is a structure and so no valid member kind; were it paralysed by its own
    // change, it could be held up in it.
    EXPECT_FALSE(world.center->isDisabledByType(DISABLED_PARALYZED));

    const uint32_t idle = world.stepUntil(PLAN_STATUS_IDLE, PLAN_NONE);
    // Packing takes as long as unpacking. From `closing` on the schedule is 9 frames to idle, 15
    // of pause and 18 to open, so hold the line is active 42 frames after it.
    EXPECT_EQ(idle, closing + 9);
    EXPECT_EQ(world.plans()->getCommandOption(), 0u);
    const uint32_t holding = world.stepUntil(PLAN_STATUS_UNPACKING, PLAN_HOLD_THE_LINE);
    EXPECT_EQ(holding, idle + 15) << "the pause between plans";
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_HOLD_THE_LINE], 0) << "granted only once open";
    EXPECT_EQ(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_HOLD_THE_LINE), holding + 18);
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_HOLD_THE_LINE], 1);
    ASSERT_EQ(world.player().handedBattlePlanBonuses.size(), 3u);
    EXPECT_EQ(world.player().handedBattlePlanBonuses[2].holdTheLine, 1);
    EXPECT_FLOAT_EQ(world.player().handedBattlePlanBonuses[2].armorScalar, 0.5f);
    // The building's own factor of 2.0 turns 1000 into 2000; the armour factor of 0.5 goes to the
    // player's units instead.
    EXPECT_FLOAT_EQ(world.center->getBodyModule()->getMaxHealth(), 2000.0f);
    EXPECT_EQ(world.harness.client.uiMessages.size(), 1u) << "hold the line's message";
    // The list is exact: hold the line has no sounds defined, so its opening adds none.
    EXPECT_EQ(world.harness.audio.played, (std::vector<std::string>{"BombardOpen", "BombardClose"}));
}

TEST(BattlePlanUpdateTest, ChoosingTheActivePlanChangesNothing)
{
    PlanWorld world;
    ASSERT_TRUE(world.choose(Data::OPTION_TWO));
    ASSERT_NE(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_HOLD_THE_LINE), 0u);
    ASSERT_TRUE(world.choose(Data::OPTION_TWO));
    // A needless close and reopen would take 18, 15 and 18 frames, 51 in all, and be over by now
    // with the status active again. The single bonus is what shows that it never happened.
    for (int frame = 0; frame < 90; ++frame)
        world.step();
    EXPECT_EQ(world.plans()->getStatus(), PLAN_STATUS_ACTIVE);
    EXPECT_EQ(world.player().handedBattlePlanBonuses.size(), 1u);
    EXPECT_FALSE(world.tank->isDisabled());
    EXPECT_FLOAT_EQ(world.center->getBodyModule()->getMaxHealth(), 2000.0f);
}

TEST(BattlePlanUpdateTest, APlanChosenWhileUnpackingWaitsForTheFirstToOpenAndClose)
{
    PlanWorld world;
    ASSERT_TRUE(world.choose(Data::OPTION_ONE));
    ASSERT_NE(world.stepUntil(PLAN_STATUS_UNPACKING, PLAN_BOMBARDMENT), 0u);
    ASSERT_TRUE(world.choose(Data::OPTION_THREE));
    // The wish changes at once while bombardment stays current, and it is acted on only after that
    // plan has opened and closed in full.
    EXPECT_EQ(world.plans()->getDesiredPlan(), PLAN_SEARCH_AND_DESTROY);
    EXPECT_NE(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_BOMBARDMENT), 0u);
    EXPECT_NE(world.stepUntil(PLAN_STATUS_PACKING, PLAN_BOMBARDMENT), 0u);
    ASSERT_NE(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_SEARCH_AND_DESTROY), 0u);
    const std::vector<BattlePlanBonuses>& handed = world.player().handedBattlePlanBonuses;
    // The interrupted plan is still granted and then withdrawn, so its pair of bonuses precedes
    // the new grant.
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0].bombardment, 1);
    EXPECT_EQ(handed[1].bombardment, -1);
    EXPECT_EQ(handed[2].searchAndDestroy, 1);
    EXPECT_FLOAT_EQ(handed[2].sightRangeScalar, 1.5f);

    // Search and destroy widens the building's own sight and runs its detector, with the idle loop.
    EXPECT_FLOAT_EQ(world.center->getVisionRange(), 200.0f);
    EXPECT_FLOAT_EQ(world.center->getShroudClearingRange(), 240.0f);
    EXPECT_TRUE(DamageTestHarness::module<StealthDetectorUpdate>(world.center)->isEnabled());
    // `playing` holds sounds that are still running and `played` those that were started, so the
    // loop appears in both until the plan ends.
    EXPECT_EQ(world.harness.audio.playing.size(), 1u);
    EXPECT_EQ(world.harness.audio.played.back(), "HuntLoop");
    ASSERT_TRUE(world.choose(Data::OPTION_ONE));
    ASSERT_NE(world.stepUntil(PLAN_STATUS_PACKING, PLAN_SEARCH_AND_DESTROY), 0u);
    // Sight and detector go back as soon as packing starts, not when the doors have closed.
    EXPECT_FLOAT_EQ(world.center->getVisionRange(), 100.0f);
    EXPECT_FLOAT_EQ(world.center->getShroudClearingRange(), 120.0f);
    EXPECT_FALSE(DamageTestHarness::module<StealthDetectorUpdate>(world.center)->isEnabled());
    EXPECT_TRUE(world.harness.audio.playing.empty()) << "the idle loop stops with the plan";
}

TEST(BattlePlanUpdateTest, TwoBuildingsInOnePlanGrantItOnceAndTheLastWithdrawsIt)
{
    PlanWorld world;
    Object* second = world.placeCenter();
    ASSERT_TRUE(world.choose(Data::OPTION_TWO));
    ASSERT_TRUE(PlanWorld::choose(second, Data::OPTION_TWO));
    // Enough for the 18 frames of opening in both buildings, with time to spare for a second grant
    // to show.
    for (int frame = 0; frame < 60; ++frame)
        world.step();
    ASSERT_EQ(PlanWorld::plans(second)->getActiveBattlePlan(), PLAN_HOLD_THE_LINE);
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_HOLD_THE_LINE], 2);
    EXPECT_EQ(world.player().handedBattlePlanBonuses.size(), 1u) << "granted once";

    ASSERT_TRUE(world.choose(Data::OPTION_THREE));
    ASSERT_NE(world.stepUntil(PLAN_STATUS_PACKING, PLAN_HOLD_THE_LINE), 0u);
    // The count falls from 2 to 1 without a bonus: only going from none to one and from one to
    // none hands anything to the player.
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_HOLD_THE_LINE], 1);
    EXPECT_EQ(world.player().handedBattlePlanBonuses.size(), 1u) << "the other building still holds the line";

    // Destroying a building in an active plan withdraws it.
    world.harness.logic.destroyObject(second);
    // The step lets the destruction take effect. The first building is still closing, with a pause
    // of 15 frames and an opening of 27 to come, so the new bonus can only be the withdrawal.
    world.step();
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_HOLD_THE_LINE], 0);
    ASSERT_EQ(world.player().handedBattlePlanBonuses.size(), 2u);
    EXPECT_EQ(world.player().handedBattlePlanBonuses[1].holdTheLine, -1);
    // The inverse of a factor is its reciprocal: 1 / 0.5 is 2, which cancels the earlier grant
    // when multiplied in.
    EXPECT_FLOAT_EQ(world.player().handedBattlePlanBonuses[1].armorScalar, 2.0f);
}

TEST(BattlePlanUpdateTest, TheVisionObjectRevealsTheBuildingOnceAndGoesWithIt)
{
    PlanWorld world;
    // Switched on before a plan is chosen, so that the vision object is made when the first one
    // opens.
    world.harness.globalData.battlePlanRevealsStrategyCenter = true;
    ASSERT_TRUE(world.choose(Data::OPTION_TWO));
    ASSERT_NE(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_HOLD_THE_LINE), 0u);
    Object* eye = world.harness.logic.findObjectByID(world.plans()->getVisionObjectID());
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->getControllingPlayer(), ThePlayerList->getNeutralPlayer());
    // Hold the line does not widen sight, so the range is the building's plain 120.
    EXPECT_FLOAT_EQ(eye->getShroudClearingRange(), 120.0f) << "the building's range as the plan opens";
    // Kept as an ID because the pointer must not be used once the object is destroyed.
    const ObjectID eyeId = eye->getID();
    ASSERT_TRUE(world.choose(Data::OPTION_ONE));
    ASSERT_NE(world.stepUntil(PLAN_STATUS_ACTIVE, PLAN_BOMBARDMENT), 0u);
    EXPECT_EQ(world.plans()->getVisionObjectID(), eyeId) << "made once";
    world.harness.logic.destroyObject(world.center);
    // Bombardment was active when the building went, so the same step has to remove the vision
    // object and withdraw the plan from the player.
    world.step();
    EXPECT_EQ(world.harness.logic.findObjectByID(eyeId), nullptr);
    EXPECT_EQ(world.player().battlePlanCounts[PLAN_BOMBARDMENT], 0);
}

TEST(BattlePlanUpdateTest, InitiationsWithoutAPlanBitOrForAnotherPowerAreRefused)
{
    PlanWorld world;
    // A template of its own, not the one the module names, so it is refused even with a valid plan
    // bit.
    SpecialPowerTemplate other;
    EXPECT_FALSE(world.plans()->initiateIntentToDoSpecialPower(&other, nullptr, nullptr, nullptr, Data::OPTION_ONE));
    // A bit that belongs to none of the three plans. The two checks below show that a refusal
    // leaves neither a wish nor a count behind.
    EXPECT_FALSE(world.choose(0x1000));
    EXPECT_EQ(world.plans()->getDesiredPlan(), PLAN_NONE);
    EXPECT_EQ(world.player().battlePlansChosen, 0);
    // The bits are tested from the first plan on.
    EXPECT_TRUE(world.choose(Data::OPTION_TWO | Data::OPTION_THREE));
    EXPECT_EQ(world.plans()->getDesiredPlan(), PLAN_HOLD_THE_LINE);
}

TEST(BattlePlanUpdateTest, AHealthOrVisionFactorOfZeroLeavesTheBuildingAlone)
{
    struct Case {
        const char* lines;
        int32_t plan;
        uint32_t option;
    };
    // Each line repeats a field that the definition has already set to 2.0; standing later in the
    // module, the zero takes its place.
    const Case cases[] = {
        {"    StrategyCenterHoldTheLineMaxHealthScalar = 0\n", PLAN_HOLD_THE_LINE, Data::OPTION_TWO},
        {"    StrategyCenterSearchAndDestroySightRangeScalar = 0\n", PLAN_SEARCH_AND_DESTROY, Data::OPTION_THREE},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lines);
        PlanWorld world(test.lines);
        ASSERT_TRUE(world.choose(test.option));
        ASSERT_NE(world.stepUntil(PLAN_STATUS_ACTIVE, test.plan), 0u);
        // Applied as a plain factor, zero would leave no health or sight. Each case changes one
        // factor, but both values are checked and both must be at their defaults.
        EXPECT_FLOAT_EQ(world.center->getBodyModule()->getMaxHealth(), 1000.0f);
        EXPECT_FLOAT_EQ(world.center->getVisionRange(), 100.0f);
        // Leaving the plan undoes its factors, which zero could not be divided back out of, so the
        // values are checked again once the building is idle.
        ASSERT_TRUE(world.choose(Data::OPTION_ONE));
        ASSERT_NE(world.stepUntil(PLAN_STATUS_IDLE, PLAN_NONE), 0u);
        EXPECT_FLOAT_EQ(world.center->getBodyModule()->getMaxHealth(), 1000.0f);
        EXPECT_FLOAT_EQ(world.center->getVisionRange(), 100.0f);
        EXPECT_FLOAT_EQ(world.center->getShroudClearingRange(), 120.0f);
    }
}

TEST(BattlePlanUpdateTest, TheSaveResumesAndRefusesPlansAndStatusesOutOfRange)
{
    // The stores belong to the whole test and outlive every harness in it.
    SpecialPowerStore powers;
    ScienceStore sciences;
    // This harness lasts only for the one statement; the power it loads stays in the store and
    // serves all the later harnesses.
    DamageTestHarness().loadDefinitions(PLAN_POWER);
    Tests::ModuleBenchCase bench;
    // Runs before the bench loads its definitions, whose building names this weapon.
    bench.beforeLoad = [](DamageTestHarness& harness) { harness.loadDefinitions(CENTER_WEAPON); };
    bench.definitions = centerTypes();
    bench.typeName = "Center";
    bench.moduleTag = "ModuleTag_Plans";
    bench.setup = [](DamageTestHarness& harness, Object& center) {
        // Gives the plan a unit that it applies to, so that more than the building itself takes
        // part in the round trip.
        harness.place("Tank", 0, {60.0f, 0.0f, 0.0f});
        ASSERT_TRUE(PlanWorld::choose(&center, Data::OPTION_THREE));
    };
    bench.framesBefore = 20; // unpacking: the grant and the detector come after the split
    // Opening takes 27 frames, so 7 are left at the split and the plan becomes active well within
    // these 30.
    bench.framesAfter = 30;
    Tests::checkSaveRoundTrip(bench);

    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;
    // Current, desired and active plan and the status, as saved while search and destroy opens.
    const int32_t fields[] = {PLAN_SEARCH_AND_DESTROY, PLAN_SEARCH_AND_DESTROY, PLAN_NONE, PLAN_STATUS_UNPACKING};
    std::vector<uint8_t> pattern(sizeof(fields));
    std::memcpy(pattern.data(), fields, sizeof(fields));
    const auto found = std::search(saved.begin(), saved.end(), pattern.begin(), pattern.end());
    // If the layout or the state at the split changes, the test stops here instead of overwriting
    // unrelated bytes.
    ASSERT_NE(found, saved.end());
    const size_t plansAt = static_cast<size_t>(found - saved.begin());
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
    };
    // The fields lie 4 bytes apart from the start of the block, and the values are just outside
    // the accepted range, so a bound that is off by one would let them through.
    const Case cases[] = {
        {"current plan 4", plansAt, 4},
        {"negative desired plan", plansAt + 4, -1},
        {"active plan 4", plansAt + 8, 4},
        {"status 4", plansAt + 12, 4},
    };
    for (const Case& test : cases) {
        // Each case starts from the intact save, so exactly one field is wrong and the refusal can
        // only come from that one.
        std::vector<uint8_t> bad = saved;
        // Copied as bytes because the offset need not be aligned for a 32-bit value.
        std::memcpy(bad.data() + test.offset, &test.value, sizeof(test.value));
        // A new harness and building for every case, as a load that was broken off may leave the
        // module half filled.
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(CENTER_WEAPON);
        harness.loadDefinitions(bench.definitions);
        BattlePlanUpdate* plans = PlanWorld::plans(harness.place("Center", 1, {}));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*plans, bad); }), SAVE_CODE_INVALID_DATA) << test.name;
    }
}

} // namespace
