// Team instances: the on-create, destroyed, idle and sighting scripts of the state update,
// relationship overrides, the shared target and recruiting.

#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "Tests/Support/TeamFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace Tests;

class TeamTest : public ::testing::Test, public TeamFixture {
protected:
    // The scripts the recording script engine was asked to run, then forgets them.
    std::vector<std::string> calls()
    {
        std::vector<std::string> made;
        made.swap(harness.scripts.subroutineCalls);
        return made;
    }
    std::string call(const char* script, const GameTeam* team)
    {
        return std::string(script) + "@" + std::to_string(team->getTeamID());
    }
    static void scripts(NameKeyDictionary& team)
    {
        team.setAsciiString(key("teamOnCreateScript"), AsciiString("Created"));
        team.setAsciiString(key("teamOnDestroyedScript"), AsciiString("Destroyed"));
        team.setAsciiString(key("teamOnIdleScript"), AsciiString("Idle"));
    }
};

TEST_F(TeamTest, AComputerTeamWaitsForTheGracePeriodAHumanTeamDoesNot)
{
    twoSides([&] {
        addTeam("teamAttack", "PlyrComputer", false, scripts);
        addTeam("teamHold", "PlyrHuman", false, scripts);
    });
    harness.logic.setGraceEndFrame(900);
    harness.logic.setFrame(100);
    GameTeam* attack = teams.createActiveTeam(AsciiString("teamAttack"));
    GameTeam* hold = teams.createActiveTeam(AsciiString("teamHold"));
    attack->updateState();
    hold->updateState();
    EXPECT_EQ(calls(), (std::vector<std::string>{call("Created", hold)}));
    harness.logic.setFrame(899);
    attack->updateState();
    EXPECT_TRUE(calls().empty());
    harness.logic.setFrame(900);
    attack->updateState();
    attack->updateState();
    EXPECT_EQ(calls(), (std::vector<std::string>{call("Created", attack)}));
}

TEST_F(TeamTest, TheDestroyedScriptRunsOnceAtTheThreshold)
{
    struct Case {
        float threshold;
        int members;
        int32_t count;
    };
    const Case cases[] = {{0.5f, 5, 2}, {0.0f, 5, 4}, {0.5f, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 3, 2}};
    int round = 0;
    for (const Case& c : cases) {
        const std::string name = "teamRound" + std::to_string(round++);
        addTeam(name.c_str(), "PlyrHuman", false, [&](NameKeyDictionary& team) {
            team.setAsciiString(key("teamOnDestroyedScript"), AsciiString("Destroyed"));
            team.setReal(key("teamDestroyedThreshold"), c.threshold);
        });
    }
    twoSides();
    round = 0;
    for (const Case& c : cases) {
        const std::string name = "teamRound" + std::to_string(round++);
        GameTeam* team = teams.createActiveTeam(AsciiString(name.c_str()));
        std::vector<Object*> made = members("Tank", team, c.members);
        team->updateState();
        EXPECT_EQ(team->getDestroyedThresholdCount(), c.count) << name;
        int killed = 0;
        std::vector<std::string> runs;
        for (Object* member : made) {
            member->setEffectivelyDead(true);
            ++killed;
            team->updateState();
            for (const std::string& run : calls())
                runs.push_back(run + " after " + std::to_string(killed));
        }
        if (c.members > 0) {
            EXPECT_EQ(runs, (std::vector<std::string>{call("Destroyed", team) + " after " +
                                                      std::to_string(c.members - c.count)}))
                << name;
        }
    }
}

TEST_F(TeamTest, IdleRunsFromTheSecondIdleUpdateAndDeadTeamsSeeNoEnemy)
{
    twoSides([&] {
        addTeam("teamIdle", "PlyrHuman", false, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamOnIdleScript"), AsciiString("Idle"));
            team.setAsciiString(key("teamEnemySightedScript"), AsciiString("Sighted"));
            team.setAsciiString(key("teamAllClearScript"), AsciiString("Clear"));
        });
    });
    GameTeam* team = teams.createActiveTeam(AsciiString("teamIdle"));
    Object* soldier = harness.create("Soldier", team);
    auto* ai = dynamic_cast<TestAIUpdate*>(soldier->getAI());
    ASSERT_NE(ai, nullptr);
    ai->idle = false;
    team->updateState();
    ai->idle = true;
    team->updateState();
    EXPECT_TRUE(calls().empty());
    team->updateState();
    team->updateState();
    EXPECT_EQ(calls(), (std::vector<std::string>{call("Idle", team), call("Idle", team)}));

    // All members dead: nobody looks for enemies, no sighting script runs, and the team sees none.
    soldier->setEffectivelyDead(true);
    team->updateState();
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(team->isSeeingEnemy());
}

TEST_F(TeamTest, OverridesTeamBeforePlayerBeforeOwner)
{
    twoSides([&] { addTeam("teamRaid", "PlyrHuman", false); });
    GameTeam* raid = teams.createActiveTeam(AsciiString("teamRaid"));
    GameTeam* theirs = defaultTeam(computer());
    human().setPlayerRelationship(&computer(), ENEMIES);
    EXPECT_EQ(raid->relationWithTeam(theirs), ENEMIES);
    raid->setOverridePlayerRelationship(computer().getPlayerIndex(), NEUTRAL);
    EXPECT_EQ(raid->relationWithTeam(theirs), NEUTRAL);
    raid->setOverrideTeamRelationship(theirs->getTeamID(), ALLIES);
    EXPECT_EQ(raid->relationWithTeam(theirs), ALLIES);
    raid->setOverrideTeamRelationship(0, ENEMIES); // stores nothing
    EXPECT_TRUE(raid->removeOverrideTeamRelationship(0));
    EXPECT_FALSE(raid->removeOverrideTeamRelationship(0)); // nothing left
    EXPECT_EQ(raid->relationWithTeam(theirs), NEUTRAL);
    EXPECT_TRUE(raid->removeOverridePlayerRelationship(-1));
    EXPECT_EQ(raid->relationWithTeam(theirs), ENEMIES);

    // A prototype without owner: its teams are neutral to everyone.
    NameKeyDictionary dict;
    auto* ownerless = new TeamPrototype(teams, AsciiString("teamOwnerless"), nullptr, false, dict, 99);
    auto* stray = new GameTeam(*ownerless, teams.nextTeamID());
    EXPECT_EQ(stray->relationWithTeam(theirs), NEUTRAL);
    delete ownerless;
}

// Objects read their relations from a table of relations between teams: every change that can
// change a relation is seen by the next lookup.
TEST_F(TeamTest, ObjectRelationsFollowEveryChange)
{
    twoSides([&] { addTeam("teamRaid", "PlyrHuman", false); });
    GameTeam* raid = teams.createActiveTeam(AsciiString("teamRaid"));
    Object* mine = harness.create("TankB", raid);
    Object* theirs = harness.create("TankB", defaultTeam(computer()));
    human().setPlayerRelationship(&computer(), ENEMIES);
    human().setPlayerRelationship(&human(), NEUTRAL);
    computer().setPlayerRelationship(&computer(), ALLIES);
    EXPECT_EQ(mine->getRelationshipTo(theirs), ENEMIES);
    human().setTeamRelationship(defaultTeam(computer()), ALLIES);
    EXPECT_EQ(mine->getRelationshipTo(theirs), ALLIES);
    EXPECT_TRUE(human().removeTeamRelationship(defaultTeam(computer())));
    EXPECT_EQ(mine->getRelationshipTo(theirs), ENEMIES);

    // The raid goes over to the computer and back.
    raid->setControllingPlayer(&computer());
    EXPECT_EQ(mine->getRelationshipTo(theirs), ALLIES);
    raid->setControllingPlayer(&human());
    EXPECT_EQ(mine->getRelationshipTo(theirs), ENEMIES);

    // A new team in a freed slot is answered for itself, not as the team that held the slot.
    NameKeyDictionary dict;
    auto* first = new TeamPrototype(teams, AsciiString("teamFirst"), &computer(), false, dict, 98);
    EXPECT_EQ(raid->relationWithTeam(new GameTeam(*first, teams.nextTeamID())), ENEMIES);
    delete first;
    auto* second = new TeamPrototype(teams, AsciiString("teamSecond"), &human(), false, dict, 97);
    EXPECT_EQ(raid->relationWithTeam(new GameTeam(*second, teams.nextTeamID())), NEUTRAL);
    delete second;
}

TEST_F(TeamTest, OnlyComputerTeamsAboveEasyShareTargetsAndHiddenOrContainedTargetsAreForgotten)
{
    twoSides([&] {
        addTeam("teamMine", "PlyrHuman", false);
        addTeam("teamTheirs", "PlyrComputer", false);
    });
    GameTeam* mine = teams.createActiveTeam(AsciiString("teamMine"));
    GameTeam* theirs = teams.createActiveTeam(AsciiString("teamTheirs"));
    Object* target = harness.create("Tank", defaultTeam(human()));
    Object* other = harness.create("Tank", defaultTeam(human()));
    mine->setTargetObject(target);
    EXPECT_EQ(mine->getTargetObject(), nullptr);
    theirs->setTargetObject(target);
    EXPECT_EQ(theirs->getTargetObject(), target);
    // An easy computer keeps the target it had.
    computer().getComputerOpponent()->setDifficulty(0);
    theirs->setTargetObject(other);
    EXPECT_EQ(theirs->getTargetObject(), target);
    computer().getComputerOpponent()->setDifficulty(1);
    theirs->setTargetObject(nullptr);
    EXPECT_EQ(theirs->getTargetObject(), nullptr);

    theirs->setTargetObject(target);
    target->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED));
    EXPECT_EQ(theirs->getTargetObject(), nullptr);
    target->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), false);
    EXPECT_EQ(theirs->getTargetObject(), nullptr); // forgotten for good

    theirs->setTargetObject(other);
    other->friend_setContainedBy(target);
    EXPECT_EQ(theirs->getTargetObject(), nullptr);
    other->friend_setContainedBy(nullptr);
    EXPECT_EQ(theirs->getTargetObject(), nullptr);
}

TEST_F(TeamTest, RecruitingPrefersTheDefaultTeamFirstAndNeverTakesFromEqualPriority)
{
    twoSides([&] {
        addTeam("teamHunters", "PlyrComputer", false,
                [](NameKeyDictionary& team) { team.setInt(key("teamProductionPriority"), 5); });
        addTeam("teamPeers", "PlyrComputer", false, [](NameKeyDictionary& team) {
            team.setInt(key("teamProductionPriority"), 5);
            team.setBool(key("teamIsAIRecruitable"), true);
        });
    });
    GameTeam* hunters = teams.createActiveTeam(AsciiString("teamHunters"));
    GameTeam* peers = teams.createActiveTeam(AsciiString("teamPeers"));
    GameTeam* home = defaultTeam(computer());
    home->setActive();
    // Object list order is newest first: `near` is found before `far`.
    Object* peer = harness.create("Tank", peers);
    peer->setPosition({1.0f, 0.0f, 0.0f});
    Object* far = harness.create("Tank", home);
    far->setPosition({500.0f, 0.0f, 0.0f});
    Object* near = harness.create("Tank", home);
    near->setPosition({50.0f, 0.0f, 0.0f});
    const Coord3D origin{0.0f, 0.0f, 0.0f};
    // The first default-team candidate is taken beyond the distance ...
    EXPECT_EQ(hunters->findRecruitCandidate(harness.thing("Tank"), origin, 10.0f), near);
    // ... and a later one within it replaces it; the peer of equal priority is never taken.
    near->setPosition({600.0f, 0.0f, 0.0f});
    far->setPosition({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(hunters->findRecruitCandidate(harness.thing("Tank"), origin, 10.0f), far);
    EXPECT_EQ(hunters->findRecruitCandidate(harness.thing("Soldier"), origin, 10.0f), nullptr);
}

// Each frame's player update evaluates the generic scripts of every team of its prototypes from
// copies made once for the prototype; a one-shot script fires once per team, and a slot whose name
// found no script stays off even when the script appears later.
TEST_F(TeamTest, GenericScriptsRunFromThePrototypesCopiesAndOneShotsFireOncePerTeam)
{
    Script& patrol = script("Patrol");
    patrol.oneShot = false;
    script("Ambush");
    twoSides([&] {
        addTeam("teamWatch", "PlyrHuman", false, [](NameKeyDictionary& team) {
            team.setAsciiString(key("teamGenericScriptHook0"), AsciiString("Patrol"));
            team.setAsciiString(key("teamGenericScriptHook2"), AsciiString("Ambush"));
            team.setAsciiString(key("teamGenericScriptHook5"), AsciiString("Later"));
        });
    });
    GameTeam* first = teams.createTeam(AsciiString("teamWatch"));
    GameTeam* second = teams.createTeam(AsciiString("teamWatch"));
    auto frame = [&] {
        harness.scripts.evaluatedScripts.clear();
        harness.scripts.executedActions.clear();
        players.update();
        std::vector<uint32_t> ran;
        for (const auto& [actions, team] : harness.scripts.executedActions)
            ran.push_back(team);
        return ran;
    };

    // Conditions that fail run nothing and keep the one-shot slot.
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(harness.scripts.evaluatedScripts, (std::vector<std::string>{"Patrol", "Ambush", "Patrol", "Ambush"}));
    // The copies stay with the prototype: the engine's own scripts are no longer asked for.
    harness.scripts.scriptsByName.clear();
    script("Later");
    harness.scripts.conditionsHold = true;
    const uint32_t newest = second->getTeamID();
    const uint32_t oldest = first->getTeamID();
    EXPECT_EQ(frame(), (std::vector<uint32_t>{newest, newest, oldest, oldest}));
    EXPECT_EQ(frame(), (std::vector<uint32_t>{newest, oldest}));
    EXPECT_EQ(harness.scripts.evaluatedScripts, (std::vector<std::string>{"Patrol", "Patrol"}));
    EXPECT_NE(std::find(harness.scripts.debugMessages.begin(), harness.scripts.debugMessages.end(),
                        "Generic script 'Ambush' run on team teamWatch"),
              harness.scripts.debugMessages.end());
}

// The area tests over the members that pass the surface mask and are alive: units without their
// own locomotors count as ground units. Entering and leaving count only until the team's next
// state update.
TEST_F(TeamTest, AreaTestsSeeLivingMembersOfTheAskedSurfaces)
{
    constexpr uint32_t GROUND = 1;
    constexpr uint32_t AIR = 2;
    RectangleTrigger area{0, 0, 100, 100};
    harness.terrain.triggers = {&area};
    twoSides([&] { addTeam("teamScouts", "PlyrHuman", false); });
    GameTeam* scouts = teams.createActiveTeam(AsciiString("teamScouts"));
    std::vector<Object*> made = members("Tank", scouts, 3);
    const auto place = [&](Object* scout, uint32_t frame, float x) {
        harness.logic.setFrame(frame);
        scout->setPosition({x, 50.0f, 0.0f});
    };
    for (Object* scout : made)
        place(scout, 1, 500.0f);
    made[2]->setEffectivelyDead(true); // left outside, counts for nothing
    scouts->updateState();
    EXPECT_FALSE(scouts->isInsideAreaPartially(&area, GROUND));
    EXPECT_FALSE(scouts->isEntirelyInsideArea(&area, GROUND));

    place(made[0], 2, 50.0f);
    EXPECT_TRUE(scouts->isInsideAreaPartially(&area, GROUND));
    EXPECT_FALSE(scouts->isEntirelyInsideArea(&area, GROUND));
    EXPECT_TRUE(scouts->didAnyEnterArea(&area, GROUND));
    EXPECT_FALSE(scouts->didAllEnterArea(&area, GROUND)); // the second is still outside
    EXPECT_FALSE(scouts->didAnyEnterArea(&area, AIR));    // nobody flies
    scouts->updateState();
    EXPECT_FALSE(scouts->didAnyEnterArea(&area, GROUND));

    place(made[1], 3, 60.0f);
    EXPECT_TRUE(scouts->isEntirelyInsideArea(&area, GROUND));
    EXPECT_FALSE(scouts->isEntirelyInsideArea(&area, AIR));
    EXPECT_FALSE(scouts->isInsideAreaPartially(&area, GROUND));
    EXPECT_TRUE(scouts->didAllEnterArea(&area, GROUND)); // one entered, the other was inside
    scouts->updateState();

    place(made[0], 4, 300.0f);
    EXPECT_TRUE(scouts->didAnyExitArea(&area, GROUND));
    EXPECT_FALSE(scouts->didAllExitArea(&area, GROUND)); // the second is still inside
    place(made[1], 4, 310.0f);
    EXPECT_TRUE(scouts->didAllExitArea(&area, GROUND));
    EXPECT_FALSE(scouts->didAnyEnterArea(&area, GROUND));
    harness.terrain.triggers.clear();
}

// Killing a team kills its members but hands a tech building to the neutral player; moving the
// members elsewhere empties the team; deleting can spare the dead.
TEST_F(TeamTest, KillTransferAndDeleteActOnEveryMember)
{
    harness.load(
        "Object Derrick\n  KindOf = STRUCTURE TECH_BUILDING\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n");
    twoSides([&] { addTeam("teamRaid", "PlyrComputer", false); });
    const auto killed = [](Object* object) {
        const auto& damage = dynamic_cast<RecordingBody*>(object->getBodyModule())->damageTaken;
        return std::any_of(damage.begin(), damage.end(), [](const DamageInfo& taken) { return taken.in.kill; });
    };
    GameTeam* raid = teams.createActiveTeam(AsciiString("teamRaid"));
    Object* derrick = harness.create("Derrick", raid);
    Object* tank = harness.create("Tank", raid);
    raid->killTeam();
    EXPECT_TRUE(killed(tank));
    EXPECT_FALSE(killed(derrick));
    EXPECT_EQ(derrick->getTeam(), defaultTeam(*players.playerAt(0)));

    GameTeam* from = teams.createActiveTeam(AsciiString("teamRaid"));
    GameTeam* to = teams.createActiveTeam(AsciiString("teamRaid"));
    std::vector<Object*> made = members("Tank", from, 2);
    from->transferMembersTo(from);
    from->transferMembersTo(nullptr);
    EXPECT_EQ(made[0]->getTeam(), from);
    from->transferMembersTo(to);
    EXPECT_EQ(from->getFirstMember(), nullptr);
    EXPECT_EQ(made[0]->getTeam(), to);
    EXPECT_EQ(made[1]->getTeam(), to);

    made[0]->setEffectivelyDead(true);
    to->deleteTeam(true);
    EXPECT_FALSE(made[0]->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(made[1]->testStatus(OBJECT_STATUS_DESTROYED));
}

} // namespace
