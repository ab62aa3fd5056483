// AutoHealBehavior on the module bench's harness with real bodies: self, area and player-wide
// healing, the trigger, the delays, the sole-healer claim, disabled states, halting and the save.

#include "GameEngine/GameLogic/Object/Behavior/AutoHealBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// HealWorld makes OWNER and ENEMY hostile to each other and sets no relation for player 0, so a
// test can tell an enemy from a mere bystander.
constexpr int32_t OWNER = 1;
constexpr int32_t ENEMY = 2;
constexpr int32_t NEUTRAL_PLAYER = 0;

// Gives a fragment that closes its own block but not the object around it, so it has to stand
// inside an Object definition.
std::string body(int maxHealth, int initialHealth)
{
    return "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = " + std::to_string(maxHealth) +
           "\n    InitialHealth = " + std::to_string(initialHealth) + "\n  End\n";
}

// A healer type of the given module lines, at half health, and a damaged and a whole trooper.
std::string definitions(const std::string& healLines)
{
    // The heal lines go in just before the module's End, so each must bring its own indentation
    // and newline. All three types start at 50 of 100, which leaves room for a heal to show: one
    // heal of 10 reads 60, a second 70. Their kinds differ so that kind filters can tell them
    // apart.
    return "Object Healer\n  KindOf = STRUCTURE\n" + body(100, 50) + "  Behavior = AutoHealBehavior ModuleTag_Heal\n" +
           healLines + "  End\nEnd\n" + "Object Trooper\n  KindOf = INFANTRY\n" + body(100, 50) + "End\n" +
           "Object Tank\n  KindOf = VEHICLE\n" + body(100, 50) + "End\n";
}

// One fresh game world per healer definition. Nothing carries over between worlds, so a test that
// compares several settings builds one for each.
struct HealWorld {
    explicit HealWorld(const std::string& healLines)
    {
        // The module kinds and the upgrade are registered ahead of the load, because the
        // definitions name both.
        Tests::useLogicModuleKinds(harness.modules);
        upgrade = harness.upgrades.addUpgrade("Upgrade_Heal");
        // Relations are set per direction, so hostility takes two calls.
        harness.players.setRelation(ENEMY, OWNER, ENEMIES);
        harness.players.setRelation(OWNER, ENEMY, ENEMIES);
        harness.load(definitions(healLines));
    }
    // Objects differ only in x, so the difference of two x values is their distance when a test
    // checks a radius.
    Object* place(const char* type, int32_t player, float x = 0.0f)
    {
        return harness.place(type, player, {x, 0.0f, 0.0f});
    }
    static float health(const Object* object) { return object->getBodyModule()->getHealth(); }
    static void damage(Object* object, float amount)
    {
        // Unresistable damage is meant to come off in full, which lets the tests expect exact
        // health: 50 less 1 is 49.
        DamageInfo hit;
        hit.in.damageType = DAMAGE_UNRESISTABLE;
        hit.in.amount = amount;
        object->attemptDamage(hit);
    }
    static AutoHealBehavior* heal(const Object* object) { return DamageTestHarness::module<AutoHealBehavior>(object); }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // The frames run until the object's health rises (0: not within 100).
    int framesUntilHealed(const Object* object)
    {
        // The baseline is the health at the call, so damage has to be dealt before it. The count
        // starts at 1 and includes the frame that healed, which has already run on return.
        const float before = health(object);
        for (int frames = 1; frames <= 100; ++frames) {
            harness.runFrame();
            if (health(object) > before)
                return frames;
        }
        // The loop counts from 1, so 0 cannot be mistaken for a real result.
        return 0;
    }
    // A healer whose trigger has fired and that has healed once.
    Object* triggeredHealer()
    {
        // Needs a definition with TriggeredBy. The upgrade is given between two frames, so the
        // heal comes in the second frame run; with an amount of 10 the healer is returned at 60.
        Object* healer = place("Healer", OWNER);
        healer->giveUpgrade(upgrade);
        run(2);
        return healer;
    }
    DamageTestHarness harness;
    // The mask of this world's own upgrade, kept so that tests can take the upgrade away and give
    // it again.
    UpgradeMaskType upgrade;
};

// At 30 logic frames a second the delay of 100 ms is 3 frames, so a healer that wrongly goes on
// healing shows it within a few frames.
const char* const TRIGGERED_HEALER = "    TriggeredBy = Upgrade_Heal\n    HealingAmount = 10\n    HealingDelay = 100\n";

TEST(AutoHealBehaviorTest, HealsOnlyOnceTheTriggerFiredFromTheNextFrame)
{
    HealWorld world("    TriggeredBy = Upgrade_Heal\n    HealingAmount = 10\n    HealingDelay = 1000\n");
    Object* healer = world.place("Healer", OWNER);
    // Sixty frames are two full intervals of 30, long enough for an untriggered healer to give
    // itself away.
    world.run(60);
    EXPECT_EQ(HealWorld::health(healer), 50.0f) << "healed without its trigger";
    HealWorld::damage(healer, 1.0f);
    world.run(5);
    EXPECT_EQ(HealWorld::health(healer), 49.0f) << "a damage woke an untriggered healer";

    // Between two frames "the next frame" is the second one the logic runs.
    healer->giveUpgrade(world.upgrade);
    world.run(1);
    EXPECT_EQ(HealWorld::health(healer), 49.0f);
    world.run(1);
    EXPECT_EQ(HealWorld::health(healer), 59.0f);
    // The heal to 59 opened a 30-frame interval: 29 frames pass without a change and the 30th
    // brings 69.
    world.run(29);
    EXPECT_EQ(HealWorld::health(healer), 59.0f) << "healed again before the 30-frame interval ran out";
    world.run(1);
    EXPECT_EQ(HealWorld::health(healer), 69.0f);
}

TEST(AutoHealBehaviorTest, StartsActiveHealsFirstOnADrawnFrameWithinTheDelay)
{
    // Without a radius each healer mends only itself, so the six first heals are independent
    // samples of the drawn delay.
    HealWorld world("    StartsActive = Yes\n    HealingAmount = 10\n    HealingDelay = 300\n");
    std::vector<Object*> healers;
    for (int index = 0; index < 6; ++index)
        healers.push_back(world.place("Healer", OWNER, 30.0f * static_cast<float>(index)));
    // Read before any frame has run. The counter has moved on by one after each run, hence the 1
    // taken off below: a heal in the very first frame would count as delay 0.
    const uint32_t created = world.harness.frame();
    std::vector<uint32_t> firstHeal(healers.size(), 0);
    // Twelve frames reach past the 9 allowed, so a late heal is recorded and fails the upper
    // bound. A healer that never heals keeps 0 and fails the lower one.
    for (int frame = 0; frame < 12; ++frame) {
        world.run(1);
        for (std::size_t index = 0; index < healers.size(); ++index)
            if (firstHeal[index] == 0 && HealWorld::health(healers[index]) > 50.0f)
                firstHeal[index] = world.harness.frame() - 1 - created; // the frame that ran
    }
    for (uint32_t delay : firstHeal) {
        EXPECT_GE(delay, 1u);
        EXPECT_LE(delay, 9u) << "the first heal comes within HealingDelay (9 frames)";
    }
}

TEST(AutoHealBehaviorTest, TheDefaultDelayHealsOnceThenSleepsForGood)
{
    for (const char* start : {"    StartsActive = Yes\n", "    TriggeredBy = Upgrade_Heal\n"}) {
        HealWorld world(std::string(start) + "    HealingAmount = 10\n");
        Object* healer = world.place("Healer", OWNER);
        // Given to both kinds of healer. The one that started active must not gain a second heal
        // from it, so both are expected at exactly 60.
        healer->giveUpgrade(world.upgrade);
        world.run(2);
        EXPECT_EQ(HealWorld::health(healer), 60.0f) << start;
        EXPECT_EQ(HealWorld::heal(healer)->getNextHealFrame(), 0xFFFFFFFFu) << "an interval that never ends";
        world.run(40);
        // Damage must not wake a healer whose interval never ends: 60 less 1 stays 59 through the
        // next 40 frames.
        HealWorld::damage(healer, 1.0f);
        world.run(40);
        EXPECT_EQ(HealWorld::health(healer), 59.0f) << start;
    }

    // A single burst without a delay heals the damaged allies around it once.
    HealWorld area("    StartsActive = Yes\n    SingleBurst = Yes\n    HealingAmount = 10\n    Radius = 100\n");
    Object* ally = area.place("Trooper", OWNER, 20.0f);
    area.place("Healer", OWNER);
    // Forty frames leave time for a second burst, which would lift the trooper from 60 to 70.
    area.run(40);
    EXPECT_EQ(HealWorld::health(ally), 60.0f);
}

TEST(AutoHealBehaviorTest, DamageInARunningIntervalDoesNotWakeTheHealerEarly)
{
    HealWorld world("    StartsActive = Yes\n    HealingAmount = 50\n    HealingDelay = 1000\n");
    Object* healer = world.place("Healer", OWNER, 0.0f);
    // The first heal falls within 30 frames and takes 50 straight to 100; its interval needs
    // another 30. A hundred frames cover both, so the healer is idle afterwards.
    world.run(100);
    ASSERT_EQ(HealWorld::health(healer), 100.0f) << "healed up to full health, its interval run out";

    // Asleep at full health: damage wakes it for the next frame (the second one run between two
    // frames), whose heal starts a 30-frame interval.
    HealWorld::damage(healer, 20.0f);
    EXPECT_EQ(world.framesUntilHealed(healer), 2);
    // Damage 5 frames into that interval: no heal until it has run.
    world.run(5);
    // The heal just seen filled the health to 100 and began a new interval. Five of its 30 frames
    // are gone, so 25 remain whatever the damage.
    HealWorld::damage(healer, 20.0f);
    EXPECT_EQ(world.framesUntilHealed(healer), 25);
}

TEST(AutoHealBehaviorTest, EveryDamagePostponesSelfHealingByTheStartDelay)
{
    // The interval is 3 frames and the wait after damage is 30, so the timing below comes from the
    // wait and not from the interval.
    HealWorld world(
        "    StartsActive = Yes\n    HealingAmount = 50\n    HealingDelay = 100\n    StartHealingDelay = 1000\n");
    Object* healer = world.place("Healer", OWNER);
    world.run(10);
    ASSERT_EQ(HealWorld::health(healer), 100.0f) << "the self healer heals up to full health";
    world.run(10);

    HealWorld::damage(healer, 40.0f);
    // The first hit leaves 60 and starts a wait; 20 frames later the second leaves 50 and starts
    // it afresh. Had the first wait gone on, the heal would fall inside the next 30 frames instead
    // of on the 31st.
    world.run(20);
    HealWorld::damage(healer, 10.0f);
    world.run(30);
    EXPECT_EQ(HealWorld::health(healer), 50.0f) << "the second damage restarts the 30-frame wait";
    world.run(1);
    EXPECT_EQ(HealWorld::health(healer), 100.0f);
}

TEST(AutoHealBehaviorTest, ASingleBurstHealsEachDamagedAllyInRangeOnceAndNothingElse)
{
    // Vehicles are both accepted and forbidden here, so the tank shows that the forbidden kinds
    // win.
    HealWorld world("    StartsActive = Yes\n    SingleBurst = Yes\n    HealingAmount = 10\n    HealingDelay = 100\n"
                    "    Radius = 100\n    KindOf = INFANTRY VEHICLE\n    ForbiddenKindOf = VEHICLE\n"
                    "    SkipSelfForHealing = Yes\n");
    Object* healer = world.place("Healer", OWNER);
    Object* allyA = world.place("Trooper", OWNER, 20.0f);
    Object* allyB = world.place("Trooper", OWNER, -40.0f);
    Object* enemy = world.place("Trooper", ENEMY, 30.0f);
    Object* neutral = world.place("Trooper", NEUTRAL_PLAYER, 35.0f);
    Object* forbidden = world.place("Tank", OWNER, 25.0f);
    Object* farAway = world.place("Trooper", OWNER, 150.0f);
    // Sixty frames are twenty 3-frame intervals, so a burst that repeated would show as more than
    // 60.
    world.run(60);
    EXPECT_EQ(HealWorld::health(allyA), 60.0f);
    EXPECT_EQ(HealWorld::health(allyB), 60.0f);
    for (const Object* untouched : {healer, enemy, neutral, forbidden, farAway})
        EXPECT_EQ(HealWorld::health(untouched), 50.0f) << untouched->getTemplate()->getName().str();
}

TEST(AutoHealBehaviorTest, AnotherHealersClaimBlocksTheAreaHealUntilItRunsOut)
{
    HealWorld world("    StartsActive = Yes\n    HealingAmount = 10\n    HealingDelay = 100\n    Radius = 100\n");
    Object* healer = world.place("Healer", OWNER);
    // At 500 this healer is far outside its radius of 100 from the trooper, so it never touches
    // the trooper except through the claim made below.
    Object* other = world.place("Healer", OWNER, 500.0f);
    Object* trooper = world.place("Trooper", OWNER, 20.0f);
    world.run(1);
    // A heal of 0 takes the claim for 40 frames without changing the health that is compared
    // afterwards.
    ASSERT_TRUE(trooper->attemptHealingFromSoleBenefactor(0.0f, other, 40));
    const float before = HealWorld::health(trooper);
    world.run(39);
    EXPECT_EQ(HealWorld::health(trooper), before) << "healed while another healer's claim lasted";
    // Runs past the end of the claim and at least one 3-frame interval. How many heals fit depends
    // on where the interval falls, so only a rise is checked.
    world.run(10);
    EXPECT_GT(HealWorld::health(trooper), before);
    EXPECT_EQ(trooper->getSoleHealingBenefactor(), healer->getID());
}

TEST(AutoHealBehaviorTest, PlayerWideHealingReachesEveryObjectOfThePlayerOnly)
{
    HealWorld world(
        "    StartsActive = Yes\n    HealingAmount = 10\n    HealingDelay = 100\n    AffectsWholePlayer = Yes\n");
    Object* healer = world.place("Healer", OWNER);
    Object* distant = world.place("Trooper", OWNER, 300.0f);
    Object* offMap = world.place("Trooper", OWNER, 5000.0f);
    Object* enemy = world.place("Trooper", ENEMY, 10.0f);
    // Guards the test's own setup: inside the boundary the trooper would be healed and the check
    // below would mean nothing.
    ASSERT_TRUE(offMap->isOffMap());
    // With a delay of 3 the first heal falls in the second to fourth frame run and the next one 3
    // frames later, so four frames hold exactly one heal.
    world.run(4);
    EXPECT_EQ(HealWorld::health(healer), 60.0f);
    EXPECT_EQ(HealWorld::health(distant), 60.0f);
    EXPECT_EQ(HealWorld::health(offMap), 50.0f) << "healed outside the active boundary";
    EXPECT_EQ(HealWorld::health(enemy), 50.0f);
}

TEST(AutoHealBehaviorTest, HeldHealersHealOtherDisabledStatesStopThem)
{
    struct Case {
        DisabledType state;
        bool heals;
    };
    for (const Case& test :
         {Case{DISABLED_HELD, true}, Case{DISABLED_UNDERPOWERED, false}, Case{DISABLED_EMP, false}}) {
        // A new world for each state, so that health gained under one cannot count for the next.
        HealWorld world("    StartsActive = Yes\n    HealingAmount = 10\n    HealingDelay = 100\n");
        Object* healer = world.place("Healer", OWNER);
        healer->setDisabled(test.state);
        world.run(30);
        EXPECT_EQ(HealWorld::health(healer) > 50.0f, test.heals) << "disabled state " << test.state;
    }
}

TEST(AutoHealBehaviorTest, HaltedHealersNeverHealAgain)
{
    HealWorld world(TRIGGERED_HEALER);
    Object* healer = world.triggeredHealer();
    ASSERT_EQ(HealWorld::health(healer), 60.0f);
    HealWorld::heal(healer)->haltHealing();
    HealWorld::damage(healer, 5.0f);
    // Taking the upgrade and giving it again re-arms an unmanned healer, as the next test shows,
    // but must not undo a halt: 60 less 5 stays 55.
    healer->removeUpgrade(world.upgrade);
    healer->giveUpgrade(world.upgrade);
    world.run(30);
    EXPECT_EQ(HealWorld::health(healer), 55.0f);
}

TEST(AutoHealBehaviorTest, AnUnmannedHealerWaitsForItsTriggerAgain)
{
    HealWorld world(TRIGGERED_HEALER);
    Object* healer = world.triggeredHealer();
    ASSERT_EQ(HealWorld::health(healer), 60.0f);
    healer->setDisabled(DISABLED_UNMANNED);
    // Cleared at once with no frame in between, so setting the state must by itself have dropped
    // the trigger.
    healer->clearDisabled(DISABLED_UNMANNED);
    EXPECT_FALSE(HealWorld::heal(healer)->hasApplied());
    world.run(30);
    EXPECT_EQ(HealWorld::health(healer), 60.0f) << "an unmanned healer went on healing";

    // The healer still holds the upgrade, so it is removed first to make giving it a new trigger.
    healer->removeUpgrade(world.upgrade);
    healer->giveUpgrade(world.upgrade);
    world.run(2);
    EXPECT_EQ(HealWorld::health(healer), 70.0f);
}

TEST(AutoHealBehaviorTest, SavesRoundTripOnTheBench)
{
    // One self healer and one area healer, each with an interval of 6 frames.
    for (const char* lines :
         {"    StartsActive = Yes\n    HealingAmount = 5\n    HealingDelay = 200\n",
          "    StartsActive = Yes\n    HealingAmount = 5\n    HealingDelay = 200\n    Radius = 50\n"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = definitions(lines);
        bench.typeName = "Healer";
        bench.moduleTag = "ModuleTag_Heal";
        // The split comes before a full 6-frame interval has passed, so a pending wake-up has to
        // survive the save; the 20 frames after it span several further heals.
        bench.framesBefore = 4;
        bench.framesAfter = 20;
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
