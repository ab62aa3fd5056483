// The healing building: a share of the maximum health per frame, whole and out once the time is up,
// each passenger on its own schedule, no time at all healing at once, and its save.

#include "GameEngine/GameLogic/Object/Contain/HealContain.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Each test builds its definitions here, with the hut's full-heal time passed in as text, and
// HealWorld loads them, places the hut and puts hurt troopers straight into it. The time is in
// milliseconds: 3000 makes 90 frames, so a trooper with 90 maximum health gains exactly one point
// per frame. The tests then step the harness and watch health and container, while the save test
// hands the same types to the module bench.
std::string healTypes(const char* time)
{
    return "Object Trooper\n  KindOf = INFANTRY\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 90\n    InitialHealth = 90\n  End\nEnd\n"
           "Object Hut\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
           "    InitialHealth = 500\n  End\n  Behavior = HealContain ModuleTag_Contain\n    TimeForFullHeal = " +
           std::string(time) + "\n  End\nEnd\n";
}

struct HealWorld {
    explicit HealWorld(const char* time)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(healTypes(time));
        hut = harness.place("Hut", 0, {});
        harness.runFrame(); // the hut's first update
    }
    // Brings a new trooper to the wanted health and puts it inside without an enter test. The 90
    // must match MaxHealth in healTypes: for a health of 9 the damage is 81, of a type that armor
    // does not reduce.
    Object* enterHurt(float health)
    {
        Object* trooper = harness.place("Trooper", 0, {20.0f, 0.0f, 0.0f});
        DamageInfo hurt;
        hurt.in.damageType = DAMAGE_UNRESISTABLE;
        hurt.in.amount = 90.0f - health;
        trooper->attemptDamage(hurt);
        hut->getContain()->addToContain(trooper);
        return trooper;
    }
    DamageTestHarness harness;
    Object* hut = nullptr;
};

TEST(HealContainTest, APassengerHealsAShareEachFrameAndLeavesWholeWhenItsTimeIsUp)
{
    HealWorld world("3000");
    ASSERT_TRUE(world.hut->getContain()->isHealContain()) << "the enter test refuses units at full health";
    const uint32_t entered = world.harness.logic.getFrame();
    Object* first = world.enterHurt(9.0f);
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(first->getBodyModule()->getHealth(), 10.0f) << "1/90 of the maximum per frame";
    // Starts at 1 because one frame has already run, so the second trooper enters exactly 30
    // frames after the first.
    for (int frame = 1; frame < 30; ++frame)
        world.harness.runFrame();
    Object* second = world.enterHurt(9.0f);
    // The frame whose update sent each one out, counted from the first one's entry.
    int firstLeft = -1;
    int secondLeft = -1;
    // The limit ends the loop if a trooper is never let out; its value then stays -1 and the
    // checks below fail.
    while (secondLeft < 0 && world.harness.logic.getFrame() < entered + 200) {
        world.harness.runFrame();
        // The counter has already moved on after runFrame, hence the minus one: a reading of
        // entered + 91 means that frame 90 was the one updated.
        const int updated = static_cast<int>(world.harness.logic.getFrame() - 1 - entered);
        if (firstLeft < 0 && first->getContainedBy() == nullptr)
            firstLeft = updated;
        if (second->getContainedBy() == nullptr)
            secondLeft = updated;
    }
    // The 81 missing points are healed before that, so it is the time and not full health that
    // lets a passenger out. The second one entered at 30, which gives 30 + 90 = 120.
    EXPECT_EQ(firstLeft, 90) << "90 frames after entering";
    EXPECT_EQ(secondLeft, 120) << "each on its own schedule";
    EXPECT_FLOAT_EQ(first->getBodyModule()->getHealth(), 90.0f);
    EXPECT_FLOAT_EQ(second->getBodyModule()->getHealth(), 90.0f);
}

TEST(HealContainTest, NoTimeForAFullHealHealsAtOnce)
{
    HealWorld world("0");
    Object* trooper = world.enterHurt(9.0f);
    // A single update both restores the 81 missing points and lets the trooper out.
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(trooper->getBodyModule()->getHealth(), 90.0f);
    EXPECT_EQ(trooper->getContainedBy(), nullptr);
}

TEST(ContainModuleSaveTest, AHealContainResumesIdenticallyFromItsSave)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = healTypes("1000");
    bench.typeName = "Hut";
    bench.moduleTag = "ModuleTag_Contain";
    bench.setup = [](DamageTestHarness& harness, Object& hut) {
        Object* trooper = harness.place("Trooper", 0, {20.0f, 0.0f, 0.0f});
        DamageInfo hurt;
        hurt.in.damageType = DAMAGE_UNRESISTABLE;
        hurt.in.amount = 80.0f;
        trooper->attemptDamage(hurt);
        hut.getContain()->addToContain(trooper);
    };
    // 1000 milliseconds are 30 frames, so the save at frame 5 catches the trooper inside and
    // partly healed, and the 30 frames after it reach past the moment it leaves.
    bench.framesBefore = 5;
    bench.framesAfter = 30;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
