// Mob members on a real grid: the catch-up bail counter, death without a nexus, the construction
// draws and the save.

#include "GameEngine/GameLogic/Object/Update/MobMemberSlavedUpdate.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::findModuleByTag;
using Tests::ScenarioRunner;
using Tests::useLogicModuleKinds;

// Nexus and member share the walker lines, because both need an AI, physics and a locomotor to
// stand and move on the grid. The memberLines text lands inside the mob module's block and must be
// whole lines; an empty string tests the defaults.
std::string mobTypes(const std::string& memberLines)
{
    const std::string walker = "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                               "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
                               "  Locomotor = SET_NORMAL Legs\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n";
    return "Object Nexus\n  KindOf = INFANTRY\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n" +
           walker +
           "End\nObject Member\n  KindOf = INFANTRY\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n" +
           walker + "  Behavior = MobMemberSlavedUpdate ModuleTag_Mob\n" + memberLines + "  End\nEnd\n";
}

// A nexus at x 55 and one member on the same row, so memberX - 55 is their distance. The order
// matters: the locomotor is read before the types that name it, the map is set before anything is
// placed, and the member is attached once both objects exist.
struct MobWorld {
    MobWorld(const std::string& memberLines, float memberX)
    {
        useLogicModuleKinds(s.h.logic.modules);
        s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\n  TurnRate = 500\n"
                         "  Acceleration = 100\n  Braking = 100\nEnd\n");
        s.loadTypes(mobTypes(memberLines));
        s.setFlatMap(80, 80);
        nexus = s.place("Nexus", 1, 55.0f, 55.0f);
        member = s.place("Member", 1, memberX, 55.0f);
        mob()->attachToMaster(nexus);
    }
    MobMemberSlavedUpdate* mob() const
    {
        return dynamic_cast<MobMemberSlavedUpdate*>(findModuleByTag(*member, "ModuleTag_Mob"));
    }

    ScenarioRunner s;
    GlobalData globalData;
    Object* nexus = nullptr;
    Object* member = nullptr;
};

// Far beyond three catch-up radii the bail counter rises once a check; above a third of the bail
// time each check sends the member back, and above the whole of it the member dies.
TEST(MobMemberSlavedUpdateTest, FarMemberCountsChecksThenDies)
{
    // The member starts 645 away, against three radii of 30. With a bail time of 6 a third is 2,
    // so the count of 3 is the first that sends it back and 7 the first that kills it.
    MobWorld world("    MustCatchUpRadius = 10\n    CatchUpCrisisBailTime = 6\n", 700.0f);
    uint32_t lastCount = 0;
    uint32_t frameAtCount3 = 0;
    for (int frame = 0; frame < 200 && !world.member->isEffectivelyDead(); ++frame) {
        world.s.step();
        const uint32_t count = world.mob()->getBailCounter();
        // Checks are several frames apart, so most frames leave the count as it was. A reset would
        // fail here too, as the member never gets near enough to earn one.
        EXPECT_TRUE(count == lastCount || count == lastCount + 1) << "one count a check";
        if (count == 3 && lastCount == 2)
            frameAtCount3 = world.s.frame();
        lastCount = count;
    }
    EXPECT_TRUE(world.member->isEffectivelyDead());
    EXPECT_EQ(lastCount, 7u) << "killed at the first check above the bail time";
    EXPECT_GT(frameAtCount3, 0u);
    // Meanwhile it ran toward the nexus.
    EXPECT_LT(world.member->getPosition()->x, 700.0f);
}

TEST(MobMemberSlavedUpdateTest, MemberNearTheNexusKeepsNoBailCount)
{
    // The member stands 5 from the nexus, inside the radius of 10. The bail time is kept at 2 so
    // that even three wrongly counted checks would kill it within the 120 frames.
    MobWorld world("    MustCatchUpRadius = 10\n    CatchUpCrisisBailTime = 2\n", 60.0f);
    world.s.run(120);
    EXPECT_FALSE(world.member->isEffectivelyDead());
    EXPECT_EQ(world.mob()->getBailCounter(), 0u);
}

TEST(MobMemberSlavedUpdateTest, MemberWithoutNexusDiesOnItsNextUpdate)
{
    MobWorld world("", 60.0f);
    world.s.run(2);
    world.s.h.logic.logic.destroyObject(world.nexus);
    // Two steps leave room for the nexus to go in one frame and for the member's update to miss it
    // in the next.
    world.s.step();
    world.s.step();
    EXPECT_TRUE(world.member->isEffectivelyDead());
    EXPECT_EQ(world.mob()->getMasterID(), INVALID_ID);
}

// The member's construction draws the check counter, then the three colour components, from the
// logic generator; the squirrelliness is clamped to [0, 1].
TEST(MobMemberSlavedUpdateTest, ConstructionDrawsAndSquirrelliness)
{
    struct Case {
        const char* lines;
        float squirrelliness;
    };
    // One value above the range, one below it and one inside, which must come through unchanged.
    // All three results are exact in a float, so they can be compared for equality.
    for (const Case test : {Case{"    Squirrelliness = 1.5\n", 1.0f}, Case{"    Squirrelliness = -0.5\n", 0.0f},
                            Case{"    Squirrelliness = 0.25\n", 0.25f}}) {
        Tests::DamageTestHarness harness;
        useLogicModuleKinds(harness.modules);
        // The mob module is the only one on this type, so no other module's draws can mix with the
        // ones counted.
        harness.load(std::string("Object Member\n  Behavior = MobMemberSlavedUpdate ModuleTag_Mob\n") + test.lines +
                     "  End\nEnd\n");
        // The expected draws are made by hand first, in the order the construction makes them. The
        // same seed is then set again, so the real construction starts from the same point of the
        // sequence.
        seedLogicRandom(99);
        const int counter = getLogicRandomInt(0, 20);
        // The colours are not compared; these draws only move the generator past them.
        for (int colour = 0; colour < 3; ++colour)
            getLogicRandomReal(0.2f, 0.4f);
        const int next = getLogicRandomInt(0, 1000000);
        seedLogicRandom(99);
        Object* member = harness.place("Member", 1, {});
        auto* mob = dynamic_cast<MobMemberSlavedUpdate*>(findModuleByTag(*member, "ModuleTag_Mob"));
        ASSERT_NE(mob, nullptr);
        EXPECT_EQ(mob->getCheckCounter(), counter);
        // This is the fifth draw after the seed. One draw more or fewer in the construction would
        // shift the sequence and give another number.
        EXPECT_EQ(getLogicRandomInt(0, 1000000), next) << "exactly four draws";
        EXPECT_EQ(mob->getSquirrelliness(), test.squirrelliness) << test.lines;
    }
}

TEST(MobMemberSlavedUpdateTest, SaveRoundTrips)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = "Object Nexus\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                        "Object Member\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                        "  Behavior = MobMemberSlavedUpdate ModuleTag_Mob\n    Squirrelliness = 0.5\n  End\nEnd\n";
    bench.typeName = "Member";
    bench.moduleTag = "ModuleTag_Mob";
    bench.setup = [](Tests::DamageTestHarness& harness, Object& member) {
        // The saved state must hold a master. Without one the updates would take the path of a
        // member that lost its nexus, and following it would go untested.
        findModuleByTag(member, "ModuleTag_Mob")->getSlavedUpdate()->attachToMaster(harness.place("Nexus", 0, {}));
    };
    bench.framesAfter = 20;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
