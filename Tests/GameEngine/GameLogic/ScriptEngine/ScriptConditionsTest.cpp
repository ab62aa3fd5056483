// The condition evaluator's rows: numbers that are never true, names that resolve to nothing, the
// player-parameter cache, comparisons and the rows with rules of their own.
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditionTypes.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptConditionsFixture.h"
#include "Tests/Support/LogicTestHarness.h"

#include <cmath>
#include <limits>

namespace {

using namespace Tests;

// Checks the evaluator row by row: a test arranges players, teams and objects, asks a condition
// through the engine with ask(), and changes one thing before asking again. Asking by name builds
// a new Condition each time, so the tests of values kept in parameters hold on to one instead.
// UNIT_EMPTIED and PLAYER_LOST_OBJECT_TYPE compare with an earlier ask even across new conditions,
// which makes the order and the frames of their asks part of the test.
class ScriptConditionsTest : public ScriptConditionsFixture {};

TEST_F(ScriptConditionsTest, NumbersWithoutARowAreFalse)
{
    // A condition the engine answers itself, an unused number or one past the table: false here,
    // even with the parameters of a row that would be true.
    for (int32_t number : {0, 1, 2, 3, 4, 29, 58, 59, 66, 67, 71, 72, 109, 500, -1}) {
        Condition made;
        made.type = number;
        // Goes straight to the evaluator, because the engine answers some of these numbers before
        // they get there.
        EXPECT_FALSE(evaluator.evaluateCondition(made)) << number;
    }
}

TEST_F(ScriptConditionsTest, MissingNamesMakeOutsideRowsTrueAndInsideRowsFalse)
{
    named("Tank", "Scout", defaultTeam(human()));
    // The argument lists live as long as the array they are initialised in; a Case copied out to
    // outlive it would hold a dangling list.
    struct Case {
        const char* condition;
        std::initializer_list<Arg> args;
        bool expected;
    };
    const Case cases[] = {
        {"NAMED_OUTSIDE_AREA", {"Nobody", "Square"}, true},
        {"NAMED_OUTSIDE_AREA", {"Scout", "Nowhere"}, true},
        {"NAMED_INSIDE_AREA", {"Nobody", "Square"}, false},
        {"NAMED_INSIDE_AREA", {"Scout", "Nowhere"}, false},
        {"TEAM_OUTSIDE_AREA_ENTIRELY", {"teamNobody", "Square", 3}, true},
        {"TEAM_OUTSIDE_AREA_ENTIRELY", {"teamPlyrHuman", "Nowhere", 3}, true},
        {"TEAM_INSIDE_AREA_PARTIALLY", {"teamNobody", "Square", 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.condition, c.args), c.expected) << c.condition << " " << c.args.begin()->text;
}

TEST_F(ScriptConditionsTest, NamedInsideAreaTruncatesThePosition)
{
    Object* scout = named("Tank", "Scout", defaultTeam(human()));
    // (100.9, 50): truncated to (100, 50), on the right edge, which counts as inside.
    scout->setPosition(Coord3D{100.9f, 50.0f, 0.0f});
    EXPECT_TRUE(ask("NAMED_INSIDE_AREA", {"Scout", "Square"}));
    // 101 is the first x that truncates to a value past the edge, so 100.9 is in and 101.0 is out.
    scout->setPosition(Coord3D{101.0f, 50.0f, 0.0f});
    EXPECT_FALSE(ask("NAMED_INSIDE_AREA", {"Scout", "Square"}));
    EXPECT_TRUE(ask("NAMED_OUTSIDE_AREA", {"Scout", "Square"}));
}

TEST_F(ScriptConditionsTest, AnUnknownPlayerCountsAsDestroyedAndStaysUnresolved)
{
    for (const char* name : {"PLAYER_ALL_DESTROYED", "PLAYER_HAS_NO_POWER"}) {
        std::unique_ptr<Condition> made(condition(name, {"PlyrNobody"}));
        EXPECT_TRUE(ask(*made)) << name;
        // The parameter is signed, hence the cast before comparing with the marker.
        EXPECT_EQ(static_cast<uint32_t>(made->getParameter(0)->intValue), 0xFFFF0000u) << name;
        // The mask names no player, so the name is not looked up again.
        made->getParameter(0)->string = AsciiString("PlyrHuman");
        EXPECT_TRUE(ask(*made)) << name;
    }
}

TEST_F(ScriptConditionsTest, FoundPlayersAreKeptAsMasksButContextNamesAreResolvedEachTime)
{
    // Keeps the human from counting as destroyed, so a true answer below is about the computer,
    // which owns nothing.
    harness.create("Tank", defaultTeam(human()));
    std::unique_ptr<Condition> byName(condition("PLAYER_ALL_DESTROYED", {"PlyrComputer"}));
    EXPECT_TRUE(ask(*byName));
    // A found player is kept as one bit: index 2 gives 1 << 2 = 4.
    EXPECT_EQ(byName->getParameter(0)->intValue, 4) << "player index 2";

    // The enemy depends on whose script asks: never kept.
    std::unique_ptr<Condition> enemy(condition("PLAYER_ALL_DESTROYED", {"<This Player's Enemy>"}));
    for (GamePlayer* caller : {&human(), &computer()}) {
        (void)ask(*enemy, caller);
        EXPECT_EQ(enemy->getParameter(0)->intValue, 0);
    }

    // One condition asked for two sides answers for each caller.
    human().depositMoney(2000, false);
    std::unique_ptr<Condition> mine(condition("PLAYER_HAS_CREDITS", {1000, 0, "<This Player>"}));
    EXPECT_TRUE(ask(*mine, &human()));
    EXPECT_FALSE(ask(*mine, &computer()));
    // Asked for the human again after the computer: a player kept from either earlier ask would
    // make one of the three answers wrong.
    EXPECT_TRUE(ask(*mine, &human()));
    EXPECT_EQ(mine->getParameter(2)->intValue, 0);
}

TEST_F(ScriptConditionsTest, PlayerHasCreditsComparesTheNumberWithTheMoney)
{
    human().depositMoney(1000, false);
    // Code 0: the number is less than the money.
    EXPECT_FALSE(ask("PLAYER_HAS_CREDITS", {1000, 0, "PlyrHuman"}));
    human().depositMoney(1, false);
    // 1000 < 1001 holds, where 1000 < 1000 just before did not. Code 2 below is equality.
    EXPECT_TRUE(ask("PLAYER_HAS_CREDITS", {1000, 0, "PlyrHuman"}));
    EXPECT_TRUE(ask("PLAYER_HAS_CREDITS", {1001, 2, "PlyrHuman"}));
    EXPECT_FALSE(ask("PLAYER_HAS_CREDITS", {1001, 6, "PlyrHuman"})) << "an unknown code is false";
}

TEST_F(ScriptConditionsTest, NamedDestroyedKnowsDestroyedNamesButNotUnknownOnes)
{
    Object* hero = named("Tank", "Hero", defaultTeam(human()));
    EXPECT_FALSE(ask("NAMED_DESTROYED", {"Hero"}));
    // The engine is told while the object still exists; it needs the object to remember its name
    // as destroyed.
    engine.notifyOfObjectDestruction(*hero);
    harness.logic.destroyObject(hero);
    harness.runFrame();
    EXPECT_TRUE(ask("NAMED_DESTROYED", {"Hero"}));
    EXPECT_TRUE(ask("NAMED_TOTALLY_DEAD", {"Hero"}));
    EXPECT_FALSE(ask("NAMED_DESTROYED", {"Stranger"}));
    EXPECT_FALSE(ask("NAMED_TOTALLY_DEAD", {"Stranger"}));
}

TEST_F(ScriptConditionsTest, UnitHealthRoundsToTheNearestPercent)
{
    auto* body = dynamic_cast<RecordingBody*>(named("Tank", "Wreck", defaultTeam(human()))->getBodyModule());
    ASSERT_NE(body, nullptr);
    body->maxHealth = 300.0f;
    // 149.5 of 300 is 49.83 percent, which plain truncation would make 49. The added half percent
    // lifts it to 50.33, and so to 50.
    body->health = 149.5f;
    // (300 x 0.5 + 149.5 x 100) / 300 = 50.33
    EXPECT_TRUE(ask("UNIT_HEALTH", {"Wreck", 2, 50}));
    // Here the measured value stands on the left, 50 < 51; PLAYER_HAS_CREDITS puts the script's
    // number there.
    EXPECT_TRUE(ask("UNIT_HEALTH", {"Wreck", 0, 51}));
    // A maximum of 0: no percentage in range, the smallest integer.
    body->maxHealth = 0.0f;
    // 14950 / 0 is infinity, and 0 / 0 below is not a number; both end as the same smallest
    // integer.
    EXPECT_TRUE(ask("UNIT_HEALTH", {"Wreck", 2, std::numeric_limits<int32_t>::min()}));
    body->health = 0.0f;
    EXPECT_TRUE(ask("UNIT_HEALTH", {"Wreck", 2, std::numeric_limits<int32_t>::min()})) << "0 / 0";
}

TEST_F(ScriptConditionsTest, PowerPercentComparesTheSupplyRatio)
{
    human().getEnergy().adjustProduction(10);
    human().getEnergy().adjustConsumption(10);
    // 10 produced against 10 consumed is a ratio of 1, compared as 100 percent.
    EXPECT_TRUE(ask("PLAYER_POWER_COMPARE_PERCENT", {"PlyrHuman", 2, 100}));
    EXPECT_TRUE(ask("PLAYER_POWER_COMPARE_PERCENT", {"PlyrHuman", 0, 101}));
    // An unordered pair (a NaN ratio): only "not equal" holds.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ScriptConditions::compare(nan, 2, 1.0f));
    EXPECT_TRUE(ScriptConditions::compare(nan, 5, 1.0f));
    for (int32_t code : {0, 1, 3, 4})
        EXPECT_FALSE(ScriptConditions::compare(nan, code, 1.0f)) << code;
}

TEST_F(ScriptConditionsTest, UnitEmptiedReportsOnlyAnEmptyingSeenInTheFrameBefore)
{
    Object* carrier = named("Carrier", "Truck", defaultTeam(human()));
    auto* hold = dynamic_cast<TestContain*>(carrier->getContain());
    ASSERT_NE(hold, nullptr);
    // Replaces the passengers. Soldiers from an earlier call stay in the game but are no longer in
    // the hold.
    const auto fill = [&](int count) {
        hold->contained.clear();
        for (int i = 0; i < count; ++i)
            hold->contained.push_back(harness.create("Soldier", defaultTeam(human())));
    };
    fill(3);
    harness.logic.setFrame(10);
    // The first ask has nothing to compare with and stores the 3. With 0 at frame 11, the very
    // next frame, the drop is reported.
    EXPECT_FALSE(ask("UNIT_EMPTIED", {"Truck"}));
    fill(0);
    harness.logic.setFrame(11);
    EXPECT_TRUE(ask("UNIT_EMPTIED", {"Truck"}));

    // Asked at 20 and 22 only: the emptying in between is never seen.
    fill(3);
    harness.logic.setFrame(20);
    EXPECT_FALSE(ask("UNIT_EMPTIED", {"Truck"}));
    fill(0);
    harness.logic.setFrame(22);
    // The 3 was seen at frame 20 and not at 21, so the drop does not count, but the 0 is stored.
    EXPECT_FALSE(ask("UNIT_EMPTIED", {"Truck"}));
    harness.logic.setFrame(23);
    // The frame before was asked this time, yet it already held 0, so the missed emptying is not
    // reported later.
    EXPECT_FALSE(ask("UNIT_EMPTIED", {"Truck"}));
}

TEST_F(ScriptConditionsTest, TeamStatusOfAnEmptyTeamAndCommandButtonsWithoutUsers)
{
    struct Case {
        const char* condition;
        bool expected;
    };
    // With no members "all" holds and "some" does not.
    const Case cases[] = {{"TEAM_ALL_HAS_OBJECT_STATUS", true}, {"TEAM_SOME_HAVE_OBJECT_STATUS", false}};
    for (const Case& c : cases) {
        std::unique_ptr<Condition> made(condition(c.condition, {"teamPlyrComputer"}));
        // The status is read from statusMask, which is set on the finished condition.
        made->getParameter(1)->statusMask = objectStatusBit(OBJECT_STATUS_STEALTHED);
        EXPECT_EQ(ask(*made), c.expected) << c.condition;
    }
    harness.create("Tank", defaultTeam(computer()), objectStatusBit(OBJECT_STATUS_STEALTHED));
    harness.create("Tank", defaultTeam(computer()));
    for (const char* name : {"TEAM_ALL_HAS_OBJECT_STATUS", "TEAM_SOME_HAVE_OBJECT_STATUS"}) {
        std::unique_ptr<Condition> made(condition(name, {"teamPlyrComputer"}));
        made->getParameter(1)->statusMask = objectStatusBit(OBJECT_STATUS_STEALTHED);
        // Character 5 follows "TEAM_": S for SOME, A for ALL. With one stealthed tank of two, SOME
        // is true and ALL is false.
        EXPECT_EQ(ask(*made), name[5] == 'S') << name;
    }
}

TEST_F(ScriptConditionsTest, CommandButtonRowsOverMembersThatCanUseTheButton)
{
    // No member has the button's power: "all" holds, "partial" does not.
    harness.create("Tank", defaultTeam(computer()));
    EXPECT_TRUE(ask("SKIRMISH_COMMAND_BUTTON_READY_ALL", {"PlyrComputer", "teamPlyrComputer", "Command_X"}));
    EXPECT_FALSE(ask("SKIRMISH_COMMAND_BUTTON_READY_PARTIAL", {"PlyrComputer", "teamPlyrComputer", "Command_X"}));
    harness.create("Caster", defaultTeam(computer()));
    // The tank without the power is still in the team. It is passed over and does not count
    // against "all".
    EXPECT_TRUE(ask("SKIRMISH_COMMAND_BUTTON_READY_ALL", {"PlyrComputer", "teamPlyrComputer", "Command_X"}));
    EXPECT_TRUE(ask("SKIRMISH_COMMAND_BUTTON_READY_PARTIAL", {"PlyrComputer", "teamPlyrComputer", "Command_X"}));
    // An unknown button is false even for "all", unlike a known one that no member can use.
    EXPECT_FALSE(ask("SKIRMISH_COMMAND_BUTTON_READY_ALL", {"PlyrComputer", "teamPlyrComputer", "Command_None"}));
}

TEST_F(ScriptConditionsTest, AMissingSpecialPowerIsAskedForAgainOnlyAfter300Frames)
{
    harness.logic.setFrame(10);
    std::unique_ptr<Condition> made(condition("SKIRMISH_SPECIAL_POWER_READY", {"PlyrHuman", "PowerX"}));
    EXPECT_FALSE(ask(*made));
    // The next frame to ask is kept in the power parameter's integer: 10 + 300 = 310. The caster
    // made below is therefore not noticed at 309.
    EXPECT_EQ(made->getParameter(1)->intValue, 310);
    harness.create("Caster", defaultTeam(human()));
    harness.logic.setFrame(309);
    EXPECT_FALSE(ask(*made)) << "not asked before the earliest ready frame";
    harness.logic.setFrame(310);
    EXPECT_TRUE(ask(*made));

    std::unique_ptr<Condition> unknown(condition("SKIRMISH_SPECIAL_POWER_READY", {"PlyrHuman", "PowerNone"}));
    EXPECT_FALSE(ask(*unknown));
    EXPECT_EQ(unknown->getParameter(1)->intValue, -1) << "an unknown power is marked and not looked up again";
}

TEST_F(ScriptConditionsTest, LostObjectTypeIsTrueOncePerDrop)
{
    std::vector<Object*> tanks = members("Tank", defaultTeam(human()), 2);
    EXPECT_FALSE(ask("PLAYER_LOST_OBJECT_TYPE", {"PlyrHuman", "Tank"})) << "the first count is only stored";
    // The stored count is 2; the loss leaves 1, which is reported once and then becomes the new
    // stored count.
    harness.logic.destroyObject(tanks[0]);
    harness.runFrame();
    EXPECT_TRUE(ask("PLAYER_LOST_OBJECT_TYPE", {"PlyrHuman", "Tank"}));
    EXPECT_FALSE(ask("PLAYER_LOST_OBJECT_TYPE", {"PlyrHuman", "Tank"}));
    harness.create("Tank", defaultTeam(human()));
    harness.create("Tank", defaultTeam(human()));
    EXPECT_FALSE(ask("PLAYER_LOST_OBJECT_TYPE", {"PlyrHuman", "Tank"})) << "a rise only updates the count";
    // The count falls from 3 to 2. Had the rise from 1 not been stored, 2 would look like a gain,
    // so the true answer below proves it was.
    harness.logic.destroyObject(tanks[1]);
    harness.runFrame();
    EXPECT_TRUE(ask("PLAYER_LOST_OBJECT_TYPE", {"PlyrHuman", "Tank"}));
    EXPECT_FALSE(ask("PLAYER_LOST_OBJECT_TYPE", {"PlyrHuman", "NoSuchType"}));
}

TEST_F(ScriptConditionsTest, TeamHasUnitsIgnoresStructuresButTeamDestroyedCountsThem)
{
    // A team with just a structure has no units, yet is not destroyed.
    harness.create("Hut", defaultTeam(computer()));
    EXPECT_FALSE(ask("TEAM_HAS_UNITS", {"teamPlyrComputer"}));
    EXPECT_FALSE(ask("TEAM_DESTROYED", {"teamPlyrComputer"}));
    harness.create("Tank", defaultTeam(computer()));
    EXPECT_TRUE(ask("TEAM_HAS_UNITS", {"teamPlyrComputer"}));
    EXPECT_TRUE(ask("TEAM_DESTROYED", {"teamPlyrHuman"})) << "a team without members";
    EXPECT_FALSE(ask("TEAM_DESTROYED", {"teamNobody"})) << "a missing team";
}

TEST_F(ScriptConditionsTest, HiddenUnitsAreNotDiscovered)
{
    Object* spy = named("Tank", "Spy", defaultTeam(computer()));
    auto* cells = dynamic_cast<RecordingPartitionData*>(spy->friend_getPartitionData());
    ASSERT_NE(cells, nullptr);
    EXPECT_FALSE(ask("NAMED_DISCOVERED", {"Spy", "PlyrHuman"})) << "under the shroud";
    // The index is the human's player number, 1: the status is held per player, and this value
    // lifts the shroud for that player.
    cells->shroudedStatus[1] = 2;
    EXPECT_TRUE(ask("NAMED_DISCOVERED", {"Spy", "PlyrHuman"}));
    spy->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED));
    EXPECT_FALSE(ask("NAMED_DISCOVERED", {"Spy", "PlyrHuman"}));
    // Status bits add up: the unit is still stealthed, and detection outweighs that.
    spy->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED));
    EXPECT_TRUE(ask("NAMED_DISCOVERED", {"Spy", "PlyrHuman"}));
    // Detection is taken away first, so the next answer rests on the disguise while the stealth
    // bit is still set.
    spy->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED), false);
    spy->setStatus(objectStatusBit(OBJECT_STATUS_DISGUISED));
    EXPECT_TRUE(ask("NAMED_DISCOVERED", {"Spy", "PlyrHuman"})) << "a disguised unit is not hidden";
    // Being held hides the unit although it is still disguised.
    spy->setDisabled(DISABLED_HELD);
    EXPECT_FALSE(ask("NAMED_DISCOVERED", {"Spy", "PlyrHuman"}));
}

} // namespace
