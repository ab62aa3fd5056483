// Team dictionaries, prototypes and the team factory: what a dictionary gives, how teams are made
// and found, the production condition and the per-frame sweep of empty teams.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/TeamFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tests;

class TeamFactoryTest : public ::testing::Test, public TeamFixture {
protected:
    // A waypoint of the harness terrain.
    void addWaypoint(int32_t id, const char* name, float x, float y)
    {
        NameKeyDictionary properties;
        properties.setInt(key("waypointID"), id);
        properties.setAsciiString(key("waypointName"), AsciiString(name));
        MapObject object({x, y, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr);
        harness.terrain.addWaypoint(object);
    }
};

TEST_F(TeamFactoryTest, ADictionaryGivesPackedUnitsDefaultsAndTheLastHomeWaypoint)
{
    addWaypoint(1, "Home", 10.0f, 20.0f);
    addWaypoint(2, "Home", 30.0f, 40.0f);
    twoSides([&] {
        addTeam("teamRaid", "PlyrComputer", false, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamUnitType1"), AsciiString("Tank"));
            team.setInt(key("teamUnitMinCount1"), 1);
            team.setInt(key("teamUnitMaxCount1"), 3);
            team.setAsciiString(key("teamUnitType2"), AsciiString("Soldier"));
            team.setInt(key("teamUnitMaxCount2"), 0);
            team.setAsciiString(key("teamUnitType3"), AsciiString("Crate"));
            team.setInt(key("teamUnitMaxCount3"), 2);
            team.setInt(key("teamUnitMaxCount4"), 5); // no type: no entry
            team.setAsciiString(key("teamHome"), AsciiString("Home"));
            team.setAsciiString(key("teamGenericScriptHook15"), AsciiString("Last"));
        });
        addTeam("teamNowhere", "PlyrNobody", false, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamHome"), AsciiString("home")); // names are case-sensitive
        });
    });
    const TeamPrototype* raid = teams.findPrototype(AsciiString("teamRaid"));
    ASSERT_NE(raid, nullptr);
    const TeamTemplateInfo& info = raid->getTemplateInfo();
    ASSERT_EQ(info.numUnitsInfo, 2);
    EXPECT_EQ(info.unitsInfo[0].unitThingName, "Tank");
    EXPECT_EQ(info.unitsInfo[0].minUnits, 1);
    EXPECT_EQ(info.unitsInfo[1].unitThingName, "Crate");
    EXPECT_EQ(info.unitsInfo[1].maxUnits, 2);
    EXPECT_FALSE(info.isAIRecruitable);
    EXPECT_EQ(info.initialTeamAttitude, 0);
    EXPECT_EQ(info.teamGenericScripts[15], "Last");
    // The terrain lists waypoints newest first: the last "Home" of the list is the first added.
    ASSERT_TRUE(info.hasHomeLocation);
    EXPECT_FLOAT_EQ(info.homeLocation.x, 10.0f);
    EXPECT_EQ(raid->getControllingPlayer(), &computer());

    // An owner of no side gives the prototype to the neutral player.
    const TeamPrototype* nowhere = teams.findPrototype(AsciiString("teamNowhere"));
    ASSERT_NE(nowhere, nullptr);
    EXPECT_FALSE(nowhere->getTemplateInfo().hasHomeLocation);
    EXPECT_EQ(nowhere->getControllingPlayer(), players.playerAt(0));
}

TEST_F(TeamFactoryTest, SingletonsKeepOneTeamAndUnknownNamesMakeNothing)
{
    Script& production = script("BuildRaid");
    twoSides([&] {
        addTeam("teamGuard", "PlyrComputer", true, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamProductionCondition"), AsciiString("BuildRaid"));
            team.setBool(key("teamExecutesActionsOnCreate"), true);
        });
        addTeam("teamRaid", "PlyrComputer", false);
    });
    // The new game already made the singleton's team, running the production script's actions.
    harness.scripts.executedActions.clear();
    GameTeam* guard = teams.createTeam(AsciiString("teamGuard"));
    EXPECT_EQ(teams.createTeam(AsciiString("teamGuard")), guard);
    ASSERT_EQ(harness.scripts.executedActions.size(), 2u);
    EXPECT_EQ(harness.scripts.executedActions[0].first, production.trueActions);
    EXPECT_EQ(harness.scripts.executedActions[0].second, 0u); // no team bound

    // Every player got the default team of its side.
    EXPECT_EQ(human().getDefaultTeam(), teams.findPrototype(AsciiString("teamPlyrHuman"))->getFirstTeam());
    EXPECT_EQ(human().getDefaultTeam()->getControllingPlayer(), &human());

    // A non-singleton without a team gets one; later calls find it.
    Team* raid = teams.findOrCreateTeam(AsciiString("teamRaid"));
    ASSERT_NE(raid, nullptr);
    EXPECT_EQ(teams.findOrCreateTeam(AsciiString("teamRaid")), raid);
    EXPECT_EQ(teams.findTeamByID(raid->getTeamID()), raid);

    // A singleton whose team was deleted gets no new one.
    const uint32_t lastTeam = teams.getLastTeamID();
    TeamPrototype* guardPrototype = teams.findPrototype(AsciiString("teamGuard"));
    teams.removeOverridesToTeam(guard);
    delete guard;
    EXPECT_EQ(guardPrototype->getFirstTeam(), nullptr);
    EXPECT_EQ(teams.findOrCreateTeam(AsciiString("teamGuard")), nullptr);
    EXPECT_EQ(teams.getLastTeamID(), lastTeam);

    EXPECT_EQ(teams.findOrCreateTeam(AsciiString("teamMissing")), nullptr);
    try {
        teams.createTeam(AsciiString("teamMissing"));
        FAIL() << "an unknown team name was made";
    } catch (ErrorCode code) {
        EXPECT_EQ(static_cast<uint32_t>(code), 0xDEAD0003u);
    }
    EXPECT_EQ(teams.getLastTeamID(), lastTeam);
}

TEST_F(TeamFactoryTest, AProductionConditionDisabledForTheDifficultyIsNeverAskedAgain)
{
    Script& hardOnly = script("HardOnly");
    hardOnly.easy = false;
    hardOnly.normal = false;
    Script& always = script("Always");
    always.intervalSeconds = 2;
    twoSides([&] {
        addTeam("teamHard", "PlyrComputer", false, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamProductionCondition"), AsciiString("HardOnly"));
        });
        addTeam("teamAlways", "PlyrComputer", false, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamProductionCondition"), AsciiString("Always"));
        });
    });
    ASSERT_EQ(computer().getDifficulty(), 1);
    TeamPrototype* hard = teams.findPrototype(AsciiString("teamHard"));
    EXPECT_FALSE(hard->evaluateProductionCondition());
    EXPECT_TRUE(hard->isProductionConditionUnavailable());
    // The script would now hold, but the prototype never looks it up again.
    hardOnly.hard = hardOnly.normal = true;
    harness.scripts.conditionsHold = true;
    EXPECT_FALSE(hard->evaluateProductionCondition());
    EXPECT_TRUE(harness.scripts.evaluatedScripts.empty());

    // An enabled script is copied and evaluated at once; its interval then spaces the evaluations.
    TeamPrototype* each = teams.findPrototype(AsciiString("teamAlways"));
    EXPECT_TRUE(each->evaluateProductionCondition());
    EXPECT_TRUE(each->evaluateProductionCondition());  // the copy's first frame is 0 again
    EXPECT_FALSE(each->evaluateProductionCondition()); // now due at frame 60
    EXPECT_EQ(harness.scripts.evaluatedScripts, (std::vector<std::string>{"Always", "Always"}));
}

TEST_F(TeamFactoryTest, TheSweepDeletesOnlyEmptyActiveTeamsOfOrdinaryPrototypes)
{
    twoSides([&] { addTeam("teamRaid", "PlyrComputer", false); });
    GameTeam* emptied = teams.createActiveTeam(AsciiString("teamRaid"));
    GameTeam* building = teams.createTeam(AsciiString("teamRaid")); // inactive
    GameTeam* manned = teams.createActiveTeam(AsciiString("teamRaid"));
    Object* tank = harness.create("Tank", manned);
    Object* soldier = harness.create("Soldier", emptied);
    soldier->setTeam(manned);
    const uint32_t emptiedID = emptied->getTeamID();
    computer().setTeamRelationship(emptied, ENEMIES);
    manned->setOverrideTeamRelationship(emptiedID, ENEMIES);

    GameTeam* home = defaultTeam(computer());
    home->setActive();
    players.updateTeams(); // the script engine runs it after the scripts
    EXPECT_EQ(teams.findTeamById(emptiedID), nullptr);
    EXPECT_EQ(teams.findTeamById(building->getTeamID()), building);
    EXPECT_EQ(teams.findTeamById(manned->getTeamID()), manned);
    EXPECT_EQ(computer().getDefaultTeam(), home);
    // The deleted team's overrides went with it.
    EXPECT_FALSE(computer().removeTeamRelationship(nullptr));
    EXPECT_FALSE(manned->removeOverrideTeamRelationship(0));
    EXPECT_EQ(tank->getTeam(), manned);
}

TEST_F(TeamFactoryTest, APlayersMembersOnEveryTeamOfItsPrototypesCount)
{
    twoSides([&] { addTeam("teamRaid", "PlyrHuman", false); });
    Object* soldier = harness.create("Soldier", teams.createActiveTeam(AsciiString("teamRaid")));
    EXPECT_TRUE(human().hasAnyNonStructureUnits());
    int visited = 0;
    human().forEachTeam([&visited](Team&) { ++visited; });
    EXPECT_EQ(visited, 2); // the default team and the raid
    soldier->setEffectivelyDead(true);
    EXPECT_FALSE(human().hasAnyUnits());
}

TEST_F(TeamFactoryTest, TheLaterOfTwoDictionariesOfOneNameTakesTheName)
{
    twoSides([&] {
        addTeam("teamTwice", "PlyrHuman", true);
        addTeam("teamTwice", "PlyrComputer", true);
    });
    TeamPrototype* later = teams.findPrototype(AsciiString("teamTwice"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getControllingPlayer(), &computer());
    // The earlier one still exists by id with its team, and goes once with the factory's clear.
    const TeamPrototype* earlier = teams.findPrototypeById(later->getID() - 1);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->getName(), "teamTwice");
    EXPECT_NE(earlier->getFirstTeam(), nullptr);
    EXPECT_EQ(human().getTeamPrototypes().back(), earlier);
    teams.clear();
    EXPECT_TRUE(human().getTeamPrototypes().empty());
    EXPECT_EQ(human().getDefaultTeam(), nullptr);
}

} // namespace

namespace {

// The engine ends the player list before the team factory: the prototypes then have no owner, and
// clearing the factory reaches no deleted player.
TEST(TeamFactoryShutdown, PrototypesOutliveThePlayersThatOwnThem)
{
    LogicTestHarness harness;
    SidesList sides;
    GameTeamFactory teams;
    TheSidesList = &sides;
    TheTeamFactory = &teams;
    auto players = std::make_unique<GamePlayerList>();
    NameKeyDictionary side;
    side.setAsciiString(TeamFixture::key("playerName"), AsciiString("PlyrA"));
    sides.addSide(side);
    NameKeyDictionary team;
    team.setAsciiString(TeamFixture::key("teamName"), AsciiString("teamPlyrA"));
    team.setAsciiString(TeamFixture::key("teamOwner"), AsciiString("PlyrA"));
    sides.addTeam(team);
    players->newGame();
    TeamPrototype* prototype = teams.findPrototype(AsciiString("teamPlyrA"));
    ASSERT_NE(prototype, nullptr);
    ASSERT_NE(prototype->getControllingPlayer(), nullptr);
    players.reset();
    EXPECT_EQ(prototype->getControllingPlayer(), nullptr);
    teams.clear();
    TheSidesList = nullptr;
}

} // namespace
