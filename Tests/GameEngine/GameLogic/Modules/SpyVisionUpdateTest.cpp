// Spy vision: the self-powered cycle, a return from a disabled period, the special power's lasting
// vision and its endings, repeated switching, and the save.

#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Tests::DamageTestHarness;

// Drives SpyVisionUpdate frame by frame and judges it by the spied-by masks of nearby units, as
// well as by its own on/off flag. SpyWorld builds a fresh world from definition text: a centre of
// player 0, an enemy tank and rifleman of player 1, and a neutral tank of player 2. A test passes
// the module's fields as text, switches vision on or off through the centre or the module, runs
// frames, then reads the masks. Times in the definitions are milliseconds and the tests count
// frames, 30 to the second. The last test hands a centre to the shared save round trip instead.
const std::string CENTRE_BODY =
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";

// A spy centre of player 0 with the given fields; player 1 is its enemy, player 2 neutral to it.
std::string spyCentre(const std::string& fields)
{
    // The fields land between the Behavior line and its End, so they must be whole lines ending in
    // a newline; an empty string leaves the module with its defaults. The tank and the rifleman
    // differ in name and KindOf alone, which lets SpyOnKindof tell them apart.
    return "Object Centre\n  KindOf = STRUCTURE\n" + CENTRE_BODY + "  Behavior = SpyVisionUpdate ModuleTag_Spy\n" +
           fields +
           "  End\nEnd\n"
           "Object Tank\n  KindOf = VEHICLE\n" +
           CENTRE_BODY +
           "End\n"
           "Object Rifleman\n  KindOf = INFANTRY\n" +
           CENTRE_BODY + "End\n";
}

struct SpyWorld {
    explicit SpyWorld(const std::string& fields)
    {
        // Module kinds and the upgrade are set up before the definitions are read, because the
        // text refers to both by name.
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        // Relations are set one direction at a time. Player 2 is made hostile to player 1 so that
        // a centre captured by player 2 still has enemies to spy on; player 0 gets no relation to
        // player 2, which keeps the second tank neutral to it.
        harness.players.setRelation(2, 1, ENEMIES);
        upgrade = harness.upgrades.addUpgrade("Upgrade_Vision");
        harness.loadDefinitions(spyCentre(fields));
        centre = harness.place("Centre", 0, {});
        tank = harness.place("Tank", 1, {500.0f, 0.0f, 0.0f});
        rifleman = harness.place("Rifleman", 1, {520.0f, 0.0f, 0.0f});
        neutralTank = harness.place("Tank", 2, {540.0f, 0.0f, 0.0f});
        spy = DamageTestHarness::module<SpyVisionUpdate>(centre);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // The mask holds one bit per player, so player 2 is tested with 1u << 2 = 4 and several
    // players can spy on the same object at once.
    static bool spiedBy(const Object* object, int32_t player)
    {
        return (object->getSpiedByMask() & (1u << player)) != 0;
    }

    DamageTestHarness harness;
    Object* centre = nullptr;
    Object* tank = nullptr;
    Object* rifleman = nullptr;
    Object* neutralTank = nullptr;
    SpyVisionUpdate* spy = nullptr;
    UpgradeMaskType upgrade;
};

TEST(SpyVisionUpdateTest, SelfPoweredAlternatesOnAndOffOnceWoken)
{
    // 10 s on, 20 s off.
    SpyWorld world("    SelfPowered = Yes\n    SelfPoweredDuration = 10000\n    SelfPoweredInterval = 20000\n"
                   "    SpyOnKindof = VEHICLE\n");
    world.run(50);
    EXPECT_FALSE(world.spy->isVisionOn()) << "asleep until something wakes it";
    world.spy->setDisabledUntil(world.harness.logic.getFrame()); // a period that has ended: it runs next frame
    const uint32_t start = world.harness.logic.getFrame() + 1;   // its first update waits one interval
    struct Sample {
        uint32_t after;
        bool on;
    };
    // 10 s is 300 frames and 20 s is 600. Counted from start, vision is on from 601 to 900, off
    // from 901 to 1500 and on again at 1501, so the samples sit on both sides of each switch.
    for (const Sample& sample : {Sample{1, false}, Sample{600, false}, Sample{601, true}, Sample{900, true},
                                 Sample{901, false}, Sample{1500, false}, Sample{1501, true}}) {
        // Runs up to an absolute frame rather than a number of frames, so the samples must stay in
        // ascending order.
        while (world.harness.logic.getFrame() < start + sample.after)
            world.harness.runFrame();
        SCOPED_TRACE(sample.after);
        EXPECT_EQ(world.spy->isVisionOn(), sample.on);
        EXPECT_EQ(SpyWorld::spiedBy(world.tank, 0), sample.on);
        EXPECT_FALSE(SpyWorld::spiedBy(world.rifleman, 0)) << "not of the spied kinds";
        EXPECT_FALSE(SpyWorld::spiedBy(world.neutralTank, 0)) << "not an enemy of the owner";
    }
}

TEST(SpyVisionUpdateTest, WithoutAnIntervalTheEndOfADisabledPeriodSwitchesOnForGood)
{
    // No SelfPoweredInterval is given, so there is no off period to wait through and the duration
    // does not end the vision either.
    SpyWorld world("    SelfPowered = Yes\n    SelfPoweredDuration = 10000\n");
    world.centre->setDisabled(DISABLED_EMP);
    world.run(5);
    world.centre->clearDisabled(DISABLED_EMP);
    world.run(2);
    EXPECT_TRUE(world.spy->isVisionOn());
    EXPECT_TRUE(SpyWorld::spiedBy(world.tank, 0));
    EXPECT_GT(world.spy->getWakeFrame(), world.harness.logic.getFrame() + 1000) << "asleep for good";
}

TEST(SpyVisionUpdateTest, ALastingVisionEndsOnlyWithItsObjectsFate)
{
    struct Ending {
        const char* name;
        std::function<void(SpyWorld&)> act;
    };
    const Ending endings[] = {
        {"disabled", [](SpyWorld& world) { world.centre->setDisabled(DISABLED_EMP); }},
        {"sabotaged", [](SpyWorld& world) { world.spy->setDisabledUntil(world.harness.logic.getFrame() + 100); }},
        {"captured", [](SpyWorld& world) { world.centre->setTeam(world.harness.players.player(2).getDefaultTeam()); }},
        {"deleted", [](SpyWorld& world) { world.harness.logic.destroyObject(world.centre); }},
    };
    // A new world for each ending, since an ending may destroy the centre or give it to another
    // player. After "deleted" the centre and spy pointers must not be used, so the common check
    // reads the tank.
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        SpyWorld world("");
        world.spy->activateSpyVision(0);
        world.run(3000);
        ASSERT_TRUE(SpyWorld::spiedBy(world.tank, 0)) << "a duration of 0 lasts";
        ending.act(world);
        world.run(2);
        EXPECT_FALSE(SpyWorld::spiedBy(world.tank, 0));
        if (std::string(ending.name) == "captured") {
            EXPECT_TRUE(SpyWorld::spiedBy(world.tank, 2)) << "the vision moves to the new owner";
        }
        // The sabotage lasts 100 frames and 202 have run by the check, so the vision had ample
        // time to return.
        if (std::string(ending.name) == "sabotaged") {
            world.run(200);
            EXPECT_FALSE(SpyWorld::spiedBy(world.tank, 0)) << "a special-power vision does not come back";
        }
    }
}

TEST(SpyVisionUpdateTest, SwitchingOnTwiceAndOffOnceLeavesNoSharedVision)
{
    SpyWorld world("");
    world.spy->activateSpyVision(0);
    world.spy->activateSpyVision(0);
    // Takes effect inside the call, as no frame runs before the checks. The whole mask is compared
    // with 0, so a count left over from the second activation would show up here.
    world.spy->setDisabledUntil(world.harness.logic.getFrame() + 10);
    EXPECT_FALSE(world.spy->isVisionOn());
    EXPECT_EQ(world.tank->getSpiedByMask(), 0u);
    EXPECT_EQ(world.rifleman->getSpiedByMask(), 0u);

    // A timed vision ends at its frame.
    world.spy->activateSpyVision(30);
    world.run(29);
    EXPECT_TRUE(SpyWorld::spiedBy(world.tank, 0));
    world.run(2);
    EXPECT_EQ(world.tank->getSpiedByMask(), 0u);
}

TEST(SpyVisionUpdateTest, TheUpgradeGivesOnePeriodOnce)
{
    // SelfPowered is not set: the duration gives the length of the upgrade's single period, 1000
    // ms or 30 frames. Giving the upgrade switches vision on at once, before a frame is run.
    SpyWorld world("    TriggeredBy = Upgrade_Vision\n    NeedsUpgrade = Yes\n    SelfPoweredDuration = 1000\n");
    world.centre->giveUpgrade(world.upgrade);
    EXPECT_TRUE(SpyWorld::spiedBy(world.tank, 0));
    world.run(31);
    EXPECT_FALSE(SpyWorld::spiedBy(world.tank, 0)) << "30 frames of vision";
    world.centre->giveUpgrade(world.upgrade);
    world.run(1);
    EXPECT_FALSE(world.spy->isVisionOn()) << "the trigger has fired already";
}

TEST(SpyVisionUpdateTest, ContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions =
        spyCentre("    SelfPowered = Yes\n    SelfPoweredDuration = 300\n    SelfPoweredInterval = 600\n");
    bench.typeName = "Centre";
    bench.moduleTag = "ModuleTag_Spy";
    bench.setup = [](DamageTestHarness& harness, Object& centre) {
        harness.players.setRelation(0, 1, ENEMIES);
        harness.place("Tank", 1, {500.0f, 0.0f, 0.0f});
        DamageTestHarness::module<SpyVisionUpdate>(&centre)->activateSpyVision(20);
    };
    // After 10 frames the 20-frame vision from the setup is half over, so its remaining time has
    // to survive the save. The following 60 frames pass its end and are longer than two
    // self-powered cycles of 9 + 18 frames.
    bench.framesBefore = 10;
    bench.framesAfter = 60;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
