// The horde: true members by count, members by rub-off from a true member, the decision rate, the
// morale bonus and the save.

#include "GameEngine/GameLogic/Object/Update/HordeUpdate.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Tests::findModuleByTag;

// Defines a trooper whose horde needs 3 members within a radius of 12, and each test adds its own
// lines for the rub-off radius or the decision rate. The tests place several such troopers, step
// the harness and read the result from the horde module through hordeOf. Membership is decided
// only every so many frames, so a test has to run long enough for the decisions to fall.
std::string hordeType(const std::string& kindOf, const std::string& hordeLines)
{
    return "Object Trooper\n  KindOf = " + kindOf +
           "\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "  Behavior = HordeUpdate ModuleTag_Horde\n    Count = 3\n    Radius = 12\n    KindOf = INFANTRY\n" +
           hordeLines + "  End\nEnd\n";
}

// Meant for objects made from hordeType, whose horde module bears this tag.
HordeUpdate& hordeOf(const Object& object)
{
    return *dynamic_cast<HordeUpdate*>(findModuleByTag(object, "ModuleTag_Horde"));
}

// Three troopers in a row 10 apart: the middle one sees two fellows, each end one only the middle.
TEST(HordeUpdateTest, CountMakesTrueMembersAndRubOffTheirNeighbours)
{
    struct Case {
        const char* name;
        const char* lines;
        size_t index;
        bool inHorde;
        bool counted;
    };
    // With the trooper itself the middle one reaches the count of 3. An end has only the middle
    // within 12, as the other end is 20 away, so it stops at 2 and can be a member only by
    // rub-off. A RubOffRadius of 5 falls short of the 10 to the middle.
    const Case cases[] = {
        {"middle: two fellows", "", 1, true, true},
        {"end: rub-off from the middle", "", 0, true, false},
        {"end: the middle beyond RubOffRadius", "    RubOffRadius = 5\n", 0, false, false},
    };
    for (const Case& test : cases) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(hordeType("INFANTRY", test.lines));
        std::vector<Object*> troopers;
        for (int index = 0; index < 3; ++index)
            troopers.push_back(harness.place("Trooper", 1, {10.0f * static_cast<float>(index), 0.0f, 0.0f}));
        // Rub-off needs a neighbour that is already a true member, so the middle one has to decide
        // before an end can follow; 70 frames leave time for both.
        for (int frame = 0; frame < 70; ++frame)
            harness.runFrame();
        const HordeUpdate& horde = hordeOf(*troopers[test.index]);
        EXPECT_EQ(horde.isHordeMember(), test.inHorde) << test.name;
        EXPECT_EQ(horde.isCountedHordeMember(), test.counted) << test.name;
    }
}

TEST(HordeUpdateTest, InfantryDecidesEveryUpdateRateFrames)
{
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.load(hordeType("INFANTRY", "    UpdateRate = 500\n"));
    Object* trooper = harness.place("Trooper", 1, {});
    std::vector<uint32_t> decisions;
    for (int frame = 0; frame < 80; ++frame) {
        harness.runFrame();
        const uint32_t last = hordeOf(*trooper).getLastDecisionFrame();
        // The same frame as before means that nothing was decided in this step, so the list holds
        // each decision once.
        if (decisions.empty() || decisions.back() != last)
            decisions.push_back(last);
    }
    ASSERT_GE(decisions.size(), 4u); // creation, then three decisions
    // 500 milliseconds are 15 frames. The gap from creation to the first decision is left out,
    // since it does not lie between two decisions.
    EXPECT_EQ(decisions[2] - decisions[1], 15u);
    EXPECT_EQ(decisions[3] - decisions[2], 15u);
}

TEST(HordeUpdateTest, SaveRoundTrips)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = hordeType("INFANTRY", "    UpdateRate = 100\n");
    bench.typeName = "Trooper";
    bench.moduleTag = "ModuleTag_Horde";
    bench.setup = [](DamageTestHarness& harness, Object&) {
        // Two fellows at a distance of 5 bring the tested trooper to the count of 3, so the module
        // is saved in a world where it can be a true member.
        harness.place("Trooper", 0, {5.0f, 0.0f, 0.0f});
        harness.place("Trooper", 0, {-5.0f, 0.0f, 0.0f});
    };
    // At 100 milliseconds, or 3 frames, per decision, this covers about ten decisions after the
    // save.
    bench.framesAfter = 30;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
