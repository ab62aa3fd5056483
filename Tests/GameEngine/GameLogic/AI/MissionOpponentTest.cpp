// The mission opponent: its step schedule, team queueing and recruiting, build time, activation and
// the teams' destruction while queued, the factory search and the map start.

#include "GameEngine/Common/INI/GlobalData.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Counts the updates in which the structure and team steps ran.
class RecordingOpponent : public AIPlayer {
public:
    // Built for the owner's own index like the fixture's opponent, and driven only by the update
    // calls the tests make.
    explicit RecordingOpponent(GamePlayer& owner) : AIPlayer(owner.getPlayerIndex(), false, 0, 0, 1, &owner) {}

    // Counts before the base class runs, so a step taken during the first update is recorded as 1,
    // not 0.
    void update() override
    {
        ++updates;
        AIPlayer::update();
    }
    int updates = 0;
    std::vector<int> baseSteps;
    std::vector<int> teamSteps;

protected:
    // Records the step without doing any base building. The steps still come 60 updates apart, so
    // the interval does not depend on this method's base version.
    void processBaseBuilding() override { baseSteps.push_back(updates); }
    // Unlike the structure step, this one goes on to the base class after recording, so the real
    // team work takes place.
    void processTeamBuilding() override
    {
        teamSteps.push_back(updates);
        AIPlayer::processTeamBuilding();
    }
};

// GoogleTest makes a new object of this class for each test, so every test starts with its own
// fixture and sets up the sides, teams and factories it needs.
class MissionOpponentTest : public ::testing::Test, public MissionOpponentFixture {};

TEST_F(MissionOpponentTest, StepsRunOnTheirScheduleAndEventsBringTheTeamStepForward)
{
    twoSides();
    RecordingOpponent recorder(computer());
    // A new opponent clears can-build-units: no team step while it stays clear.
    for (int i = 0; i < 200; ++i)
        recorder.update();
    EXPECT_TRUE(recorder.teamSteps.empty());
    // The first step falls in update 2 and the others follow every 60. The next would be 242,
    // beyond the 200 updates made.
    EXPECT_EQ(recorder.baseSteps, (std::vector<int>{2, 62, 122, 182}));

    RecordingOpponent both(computer());
    // Has to follow the construction of the second recorder, which clears the flag again.
    computer().setCanBuildUnits(true);
    for (int i = 0; i < 310; ++i)
        both.update();
    EXPECT_EQ(both.baseSteps, (std::vector<int>{2, 62, 122, 182, 242, 302}));
    // Steps come 150 updates apart, starting with update 2 like the structure steps.
    EXPECT_EQ(both.teamSteps, (std::vector<int>{2, 152, 302}));

    // A produced unit: the team step in the next update, not 150 later.
    Object* factory = harness.create("Tank", defaultTeam(computer()));
    Object* unit = harness.create("Soldier", defaultTeam(computer()));
    both.onUnitProduced(factory, *unit);
    both.update();
    // Update 311 is the first after the 310 above. On the plain schedule the next team step would
    // have been 302 + 150 = 452.
    EXPECT_EQ(both.teamSteps.back(), 311);
}

TEST_F(MissionOpponentTest, BuildTeamNeedsUnitBuildingRecruitTeamDoesNot)
{
    twoSides([&] { addTeam("teamSquad", "PlyrComputer", false, soldiers(1, 2)); });
    ASSERT_FALSE(computer().getCanBuildUnits());
    // Takes away whatever the setup reported, so the comparison below sees only the message of the
    // refused build.
    messages();
    opponent().buildSpecificAITeam(prototype("teamSquad"), true);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Can't build team 'teamSquad' because build units is disabled."}));
    EXPECT_TRUE(opponent().getTeamBuildQueue().empty());

    Object* first = idleSoldier();
    Object* second = idleSoldier();
    // A radius below 1 stands for the whole map, so the soldiers' positions don't matter here.
    opponent().recruitSpecificAITeam(prototype("teamSquad"), 0.5f);
    ASSERT_EQ(opponent().getTeamReadyQueue().size(), 1u);
    GameTeam* squad = opponent().getTeamReadyQueue().front()->team;
    ASSERT_NE(squad, nullptr);
    // Both soldiers are taken: recruiting goes on to the maximum of 2 and does not stop at the
    // minimum of 1.
    EXPECT_EQ(first->getTeam(), squad);
    EXPECT_EQ(second->getTeam(), squad);
    EXPECT_TRUE(saw("teamSquad - Finished recruiting."));
    EXPECT_TRUE(saw("Team 'teamSquad' recruits Soldier from team 'teamPlyrComputer'"));
}

TEST_F(MissionOpponentTest, OptionalAndRequiredOrdersAndTheBuildTimeLimit)
{
    // A minimum of 0, a maximum of 3 and a build time of 100 frames.
    twoSides([&] { addTeam("teamPatrol", "PlyrComputer", false, soldiers(0, 3, 100)); });
    computer().setCanBuildUnits(true);
    barracks();
    // The entry is queued at frame 10, so its build time runs up to and including frame 110 and is
    // over at frame 111.
    harness.logic.setFrame(10);
    opponent().buildSpecificAITeam(prototype("teamPatrol"), true);
    ASSERT_EQ(opponent().getTeamBuildQueue().size(), 1u);
    const TeamInQueue& entry = *opponent().getTeamBuildQueue().front();
    // A minimum of 0 still makes a required order, for no units at all. The three soldiers are all
    // in the optional one.
    ASSERT_EQ(entry.workOrders.size(), 2u);
    EXPECT_TRUE(entry.workOrders.front().required);
    EXPECT_EQ(entry.workOrders.front().numRequired, 0);
    EXPECT_FALSE(entry.workOrders.back().required);
    EXPECT_EQ(entry.workOrders.back().numRequired, 3);

    // Within the build time the optional order keeps it queued; past it, with nothing in
    // production, it goes with what it has.
    harness.logic.setFrame(110);
    opponent().checkQueuedTeams();
    EXPECT_EQ(opponent().getTeamBuildQueue().size(), 1u);
    harness.logic.setFrame(111);
    opponent().checkQueuedTeams();
    EXPECT_TRUE(opponent().getTeamBuildQueue().empty());
    // The required order for 0 units counts as met, so the expired team moves on to the ready
    // queue and is not disbanded, although it has no members.
    EXPECT_EQ(opponent().getTeamReadyQueue().size(), 1u);
}

TEST_F(MissionOpponentTest, AReadyTeamOfBusyMembersIsActivatedAfter1800Frames)
{
    twoSides([&] { addTeam("teamGuard", "PlyrComputer", false, soldiers(1, 1)); });
    // The argument makes the soldier busy. An idle member could let the team go early and hide the
    // time limit.
    Object* busy = idleSoldier(true);
    harness.logic.setFrame(100);
    opponent().recruitSpecificAITeam(prototype("teamGuard"), 1000.0f);
    ASSERT_EQ(opponent().getTeamReadyQueue().size(), 1u);
    GameTeam* guard = opponent().getTeamReadyQueue().front()->team;
    ASSERT_EQ(busy->getTeam(), guard);
    // Recruited at frame 100, so frame 1900 is exactly 1800 frames later and the team still waits.
    // One frame more activates it and takes its entry out of the queue.
    harness.logic.setFrame(1900);
    opponent().checkReadyTeams();
    EXPECT_EQ(opponent().getTeamReadyQueue().size(), 1u);
    EXPECT_FALSE(guard->isActive());
    harness.logic.setFrame(1901);
    opponent().checkReadyTeams();
    EXPECT_TRUE(opponent().getTeamReadyQueue().empty());
    EXPECT_TRUE(guard->isActive());
}

TEST_F(MissionOpponentTest, DisbandingWithASecondEntryOfTheSameTeamRunsClean)
{
    // Two soldiers are required within 10 frames. Only one is created below, so the required order
    // stays unmet and expiry disbands the team.
    twoSides([&] { addTeam("teamRaid", "PlyrComputer", false, soldiers(2, 2, 10)); });
    computer().setCanBuildUnits(true);
    barracks();
    opponent().buildSpecificAITeam(prototype("teamRaid"), true);
    ASSERT_EQ(opponent().getTeamBuildQueue().size(), 1u);
    GameTeam* raid = opponent().getTeamBuildQueue().front()->team;
    Object* member = harness.create("Soldier", raid);
    // A reinforcement entry of the same team behind it.
    opponent().buildSpecificAITeam(prototype("teamRaid"), false);
    ASSERT_EQ(opponent().getTeamBuildQueue().size(), 2u);
    // The second request made an entry of its own. Pointing it at the first team leaves two
    // entries that share one team, which is the state under test.
    opponent().getTeamBuildQueue().back()->team = raid;

    harness.logic.setFrame(50);
    // Disbanding deletes the team, and that removes entries while the queue is being checked. The
    // pass has to cope with other entries vanishing too, not only the one it is looking at.
    opponent().checkQueuedTeams();
    EXPECT_TRUE(saw("teamRaid - team disbanded, build time expired."));
    // The team's deletion took the other entry of it along; the member went to the default team.
    for (const auto& entry : opponent().getTeamBuildQueue())
        EXPECT_NE(entry->team, raid);
    EXPECT_EQ(member->getTeam(), defaultTeam(computer()));
}

TEST_F(MissionOpponentTest, OnCreateActionsRunOnTheNewTeamAndLetAReadyTeamGoOnceAMemberIdles)
{
    // Returns a setup function for addTeam. The inner lambda captures by copy because it outlives
    // the call that received the two numbers.
    auto armed = [](int minimum, int maximum) {
        return [=](NameKeyDictionary& team) {
            soldiers(minimum, maximum)(team);
            team.setAsciiString(key("teamProductionCondition"), AsciiString("Arm"));
            team.setBool(key("teamExecutesActionsOnCreate"), true);
        };
    };
    twoSides([&] {
        addTeam("teamArmed", "PlyrComputer", false, armed(2, 2));
        addTeam("teamPlain", "PlyrComputer", false, soldiers(1, 2));
    });
    const Script& arm = script("Arm");
    computer().setCanBuildUnits(true);
    barracks();
    // Counts the runs of the script's true actions on one team. The && binds tighter than the
    // conditional, so a run counts only when both the actions and the team id match.
    auto runsOn = [&](uint32_t teamId) {
        int count = 0;
        for (const auto& [actions, team] : harness.scripts.executedActions)
            count += actions == arm.trueActions && team == teamId ? 1 : 0;
        return count;
    };

    opponent().buildSpecificAITeam(prototype("teamArmed"), false);
    ASSERT_EQ(opponent().getTeamBuildQueue().size(), 1u);
    GameTeam* armedTeam = opponent().getTeamBuildQueue().front()->team;
    // The first run comes with the creation of the team, before any member exists.
    EXPECT_EQ(runsOn(armedTeam->getTeamID()), 1);
    // Still filling: nothing while no member idles, then once per pass while one does.
    Object* member = harness.create("Soldier", armedTeam);
    dynamic_cast<TestAIUpdate*>(member->getAI())->idle = false;
    opponent().checkQueuedTeams();
    EXPECT_EQ(runsOn(armedTeam->getTeamID()), 1);
    dynamic_cast<TestAIUpdate*>(member->getAI())->idle = true;
    opponent().checkQueuedTeams();
    opponent().checkQueuedTeams();
    // One run at creation and one for each of the two passes with an idle member make 3. The pass
    // with the busy member added none.
    EXPECT_EQ(runsOn(armedTeam->getTeamID()), 3);
    // A team without them never runs the script.
    opponent().buildSpecificAITeam(prototype("teamPlain"), false);
    EXPECT_EQ(runsOn(opponent().getTeamBuildQueue().back()->team->getTeamID()), 0);

    // Ready with one idle and one busy member: a team with on-create actions goes, one without waits.
    for (const char* name : {"teamArmed", "teamPlain"}) {
        // Each team is recruited straight after its own pair is made, so the first pair is already
        // taken when the second team looks for soldiers.
        idleSoldier(true);
        idleSoldier(false);
        opponent().recruitSpecificAITeam(prototype(name), 0.0f);
    }
    ASSERT_EQ(opponent().getTeamReadyQueue().size(), 2u);
    // Recruited teams enter at the head of the ready queue, so the later teamPlain is at the front
    // and teamArmed at the back.
    GameTeam* plainRecruits = opponent().getTeamReadyQueue().front()->team;
    GameTeam* armedRecruits = opponent().getTeamReadyQueue().back()->team;
    // Both teams hold the same mix of members, so the on-create setting alone decides which of
    // them is activated.
    opponent().checkReadyTeams();
    ASSERT_EQ(opponent().getTeamReadyQueue().size(), 1u);
    EXPECT_TRUE(armedRecruits->isActive());
    EXPECT_FALSE(plainRecruits->isActive());
}

TEST_F(MissionOpponentTest, AProducedUnitJoinsItsTeamAndWalksOnToTheHome)
{
    twoSides([&] { addTeam("teamPost", "PlyrComputer", false, soldiers(1, 1)); });
    TeamTemplateInfo& info = prototype("teamPost")->getTemplateInfo();
    // Set on the prototype before the team is queued. The home point is what the unit's exit path
    // has to end at.
    info.hasHomeLocation = true;
    info.homeLocation = Coord3D{400.0f, 250.0f, 0.0f};
    computer().setCanBuildUnits(true);
    Object* factory = barracks();
    opponent().buildSpecificAITeam(prototype("teamPost"), false);
    // Starts the training, which notes the barracks in the work order. That note marks the order
    // as waiting for a unit from this factory.
    opponent().checkTeamProduction();
    const TeamInQueue& entry = *opponent().getTeamBuildQueue().front();
    ASSERT_EQ(entry.workOrders.front().factoryId, factory->getID());

    // Created in the default team, so that the change of team below can only come from
    // onUnitProduced.
    Object* unit = harness.create("Soldier", defaultTeam(computer()));
    unit->setPosition({30.0f, 40.0f, 0.0f});
    opponent().onUnitProduced(factory, *unit);
    EXPECT_EQ(unit->getTeam(), entry.team);
    EXPECT_EQ(entry.workOrders.front().numCompleted, 1);
    // The delivered unit ends the wait for the factory, so its id is cleared in the same call that
    // raises the completed count.
    EXPECT_EQ(entry.workOrders.front().factoryId, INVALID_ID);
    const auto& commands = dynamic_cast<TestAIUpdate*>(unit->getAI())->commands;
    // Leaving the factory and walking home are one command. A separate move order would make this
    // 2.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, AICMD_FOLLOW_EXIT_PATH);
    EXPECT_EQ(commands[0].source, CMD_FROM_AI);
    EXPECT_EQ(commands[0].object, factory);
    // The path has two points, and the second is the home location set on the prototype.
    ASSERT_EQ(commands[0].positionList.size(), 2u);
    EXPECT_EQ(commands[0].positionList[1].x, 400.0f);
    EXPECT_EQ(commands[0].positionList[1].y, 250.0f);
}

TEST_F(MissionOpponentTest, AReinforcementRecruitsWithinTheRecruitRadiusBeforeItTrains)
{
    twoSides([&] {
        // One member of at most two leaves room for exactly one reinforcement, and the
        // auto-reinforce flag makes the team eligible.
        addTeam("teamHold", "PlyrComputer", false, [](NameKeyDictionary& team) {
            soldiers(1, 2)(team);
            team.setBool(key("teamAutoReinforce"), true);
        });
        // The recruitable flag is what lets other teams take soldiers from teamSpare.
        addTeam("teamSpare", "PlyrComputer", false,
                [](NameKeyDictionary& team) { team.setBool(key("teamIsAIRecruitable"), true); });
    });
    harness.ai.data.maxRecruitRadius = 100.0f;
    computer().setCanBuildUnits(true);
    Object* factory = barracks();
    GameTeam* hold = teams.createActiveTeam(AsciiString("teamHold"));
    Object* member = harness.create("Soldier", hold);
    // Distances count from here: near stands 80 away, within the radius of 100, and far stands 200
    // away. Measured from the origin, both would be out of reach.
    member->setPosition({500.0f, 500.0f, 0.0f});
    GameTeam* spare = teams.createActiveTeam(AsciiString("teamSpare"));
    Object* near = harness.create("Soldier", spare);
    near->setPosition({580.0f, 500.0f, 0.0f});
    Object* far = harness.create("Soldier", spare);
    far->setPosition({700.0f, 500.0f, 0.0f});

    ASSERT_TRUE(opponent().selectTeamToReinforce(0));
    EXPECT_EQ(near->getTeam(), hold);
    EXPECT_EQ(far->getTeam(), spare);
    // The place was filled by recruiting, so the barracks must not have been given a unit to train
    // as well.
    EXPECT_TRUE(production(factory).units.empty());
    EXPECT_TRUE(saw("Team 'teamHold' recruits Soldier from team 'teamSpare'"));
    const TeamInQueue& recruited = *opponent().getTeamBuildQueue().front();
    EXPECT_TRUE(recruited.isReinforcement);
    // The entry remembers which soldier is on its way to the team, here the recruited one.
    EXPECT_EQ(recruited.reinforcementId, near->getID());

    // The next one: the soldier left is beyond the radius, so it is trained.
    opponent().removeTeamFromQueues(hold);
    near->setTeam(spare);
    near->setPosition({900.0f, 500.0f, 0.0f});
    ASSERT_TRUE(opponent().selectTeamToReinforce(0));
    EXPECT_EQ(far->getTeam(), spare);
    EXPECT_EQ(production(factory).units.size(), 1u);
    EXPECT_EQ(opponent().getTeamBuildQueue().front()->workOrders.front().factoryId, factory->getID());
}

// A recruit must stand within the radius of the team's home (the origin here): a script's radius,
// the whole map (99999) below 1, and MaxRecruitRadius for a team in production.
TEST_F(MissionOpponentTest, RecruitsComeOnlyFromWithinTheRadius)
{
    twoSides([&] {
        addTeam("teamSquad", "PlyrComputer", false, soldiers(1, 1));
        addTeam("teamPair", "PlyrComputer", false, soldiers(2, 2));
        addTeam("teamSpare", "PlyrComputer", false,
                [](NameKeyDictionary& team) { team.setBool(key("teamIsAIRecruitable"), true); });
    });
    GameTeam* spare = teams.createActiveTeam(AsciiString("teamSpare"));
    // 149 and 151 enclose the distance of 150. A radius of exactly 1 is taken as it is, while 0.5
    // becomes 99999, which reaches 90000 but not 110000.
    const struct {
        float radius;
        float distance;
        bool recruited;
    } cases[] = {{100.0f, 150.0f, false}, {149.0f, 150.0f, false}, {151.0f, 150.0f, true},
                 {1.0f, 150.0f, false},   {0.5f, 90000.0f, true},  {0.5f, 110000.0f, false}};
    for (const auto& c : cases) {
        Object* soldier = harness.create("Soldier", spare);
        soldier->setPosition({c.distance, 0.0f, 0.0f});
        // teamSquad takes a single soldier, and only the one made for this case is near enough to
        // be considered.
        opponent().recruitSpecificAITeam(prototype("teamSquad"), c.radius);
        EXPECT_EQ(soldier->getTeam() != spare, c.recruited) << "radius " << c.radius << ", " << c.distance << " away";
        soldier->setPosition({1.0e6f, 0.0f, 0.0f}); // out of every later case's reach
    }

    // A team of two in production: the soldier within 100 joins, the one 150 away does not.
    harness.ai.data.maxRecruitRadius = 100.0f;
    computer().setCanBuildUnits(true);
    barracks();
    Object* near = harness.create("Soldier", spare);
    near->setPosition({90.0f, 0.0f, 0.0f});
    Object* beyond = harness.create("Soldier", spare);
    beyond->setPosition({150.0f, 0.0f, 0.0f});
    // The pair has room for both soldiers, so only the distance can keep the second one out.
    opponent().buildSpecificAITeam(prototype("teamPair"), true);
    opponent().checkTeamProduction();
    EXPECT_NE(near->getTeam(), spare);
    EXPECT_EQ(beyond->getTeam(), spare);
}

TEST_F(MissionOpponentTest, UnsupportedBaseRequestsOnlyReport)
{
    twoSides();
    messages();
    opponent().buildAIBaseDefense(false);
    opponent().buildAIBaseDefenseStructure(AsciiString("Wall"), true);
    opponent().buildSpecificAIBuilding(AsciiString("Bunker"));
    // Compares the complete list, so each request reports exactly once and the text must match to
    // the last character.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Error : Solo ai doesn't support buildAIBaseDefense. '",
                              "Error : Solo ai doesn't support buildAIBaseDefenseStructure. '",
                              "Error : Solo ai doesn't support BuildSpecificBuilding. 'Bunker' not built.",
                          }));
    EXPECT_TRUE(opponent().getTeamBuildQueue().empty());
}

TEST_F(MissionOpponentTest, FindFactoryPrefersAnIdleOneAndForgetsCapturedOnes)
{
    twoSides();
    // Each call adds a barracks with its entry in the player's build list, so list order is
    // creation order. The idle one is placed between two busy ones, so that neither the first nor
    // the last entry is the right answer.
    Object* busyFirst = barracks();
    Object* idle = barracks();
    Object* busyLast = barracks();
    const ThingTemplate* soldier = harness.thing("Soldier");
    production(busyFirst).units.emplace_back(soldier, 1);
    production(busyLast).units.emplace_back(soldier, 2);
    EXPECT_EQ(opponent().findFactory(soldier, false), idle);
    // Accepting busy factories does not change the preference: the idle one still wins over the
    // busy one behind it.
    EXPECT_EQ(opponent().findFactory(soldier, true), idle);
    production(idle).units.emplace_back(soldier, 3);
    EXPECT_EQ(opponent().findFactory(soldier, false), nullptr);
    // With all three busy, the strict search finds nothing, and the tolerant one returns the last
    // match in the list.
    EXPECT_EQ(opponent().findFactory(soldier, true), busyLast);

    // Captured: the entry loses its id and the structure is never returned.
    busyLast->setTeam(defaultTeam(human()));
    EXPECT_EQ(opponent().findFactory(soldier, true), idle);
    // The third entry belongs to the captured barracks. The search itself clears its id, so
    // findFactory changes the build list as well as reading it.
    BuildListInfo* last = computer().getBuildList()->getNext()->getNext();
    EXPECT_EQ(last->objectID, INVALID_ID);

    // Training queues the unit and records the factory.
    WorkOrder order;
    order.thing = soldier;
    order.numRequired = 1;
    // Makes the first barracks the only idle one of the two still owned, so the expected factory
    // is unambiguous.
    production(busyFirst).units.clear();
    ASSERT_TRUE(opponent().startTraining(order, false, AsciiString("teamAny")));
    EXPECT_EQ(order.factoryId, busyFirst->getID());
    EXPECT_EQ(production(busyFirst).units.size(), 1u);
}

TEST_F(MissionOpponentTest, MapStartTracksPlacedFactoriesAndBuildsTheInitiallyBuiltEntries)
{
    twoSides();
    // Makes a Barracks entry at a given x. Only the initially built flag decides whether newMap
    // constructs it at once.
    auto entry = [](float x, bool initiallyBuilt) {
        auto* made = new BuildListInfo();
        made->templateName = AsciiString("Barracks");
        made->location = Coord3D{x, 0.0f, 0.0f};
        made->isInitiallyBuilt = initiallyBuilt;
        return made;
    };
    BuildListInfo* later = entry(100.0f, false);
    BuildListInfo* initial = entry(300.0f, true);
    initial->buildingName = AsciiString("EastKeep");
    initial->mapFlag2 = true; // unsellable
    later->appendToList(initial);
    computer().setBuildList(later);
    // Stands on the map without an entry in the build list, so newMap has to add one for it.
    Object* placed = harness.create("Barracks", defaultTeam(computer()));
    Object* built = nullptr;
    // Takes the place of real construction and hands back an unfinished structure, so the checks
    // below show that newMap itself completes and names it.
    assistant.build = [&](const ThingTemplate* thing, const Coord3D&, Player*) {
        built = harness.create(thing->getName().str(), defaultTeam(computer()),
                               objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
        return built;
    };

    opponent().newMap();
    BuildListInfo* head = computer().getBuildList();
    ASSERT_NE(head, nullptr);
    // The placed factory's new entry goes in front of the two given ones, so the old head is no
    // longer the list's first.
    EXPECT_EQ(head->objectID, placed->getID());
    EXPECT_EQ(head->numRebuilds, 0u);
    // The entry not yet built keeps one rebuild, while the two whose structures already stand have
    // none left.
    EXPECT_EQ(later->numRebuilds, 1u);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(initial->objectID, built->getID());
    EXPECT_EQ(initial->numRebuilds, 0u);
    EXPECT_FALSE(built->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION));
    EXPECT_EQ(built->getName(), AsciiString("EastKeep"));
    EXPECT_EQ(built->getScriptStatus() & 0x4, 0x4) << "unsellable";
    // Only the entry at 300 was constructed. The one at 100 is left for later.
    ASSERT_EQ(assistant.builtAt.size(), 1u);
    EXPECT_EQ(assistant.builtAt[0].x, 300.0f);
    // The centre of the three entries (the placed one at the origin).
    EXPECT_TRUE(opponent().isBaseCenterValid());
    // The entry still to be built counts as well: (0 + 100 + 300) / 3 is about 133.3.
    EXPECT_FLOAT_EQ(opponent().getBaseCenter().x, (0.0f + 100.0f + 300.0f) / 3.0f);
}

TEST_F(MissionOpponentTest, TheChoiceDrawsAmongTheTopPrioritiesAndRespectsMaxInstances)
{
    // All candidates share the condition and the unit, so they differ only in priority and in how
    // many instances may exist.
    auto candidate = [](int priority, int maxInstances) {
        return [=](NameKeyDictionary& team) {
            soldiers(1, 1)(team);
            team.setInt(key("teamProductionPriority"), priority);
            team.setInt(key("teamMaxInstances"), maxInstances);
            team.setAsciiString(key("teamProductionCondition"), AsciiString("Allowed"));
        };
    };
    twoSides([&] {
        addTeam("teamLow", "PlyrComputer", false, candidate(3, 5));
        addTeam("teamHighA", "PlyrComputer", false, candidate(7, 5));
        addTeam("teamHighB", "PlyrComputer", false, candidate(7, 5));
        addTeam("teamFull", "PlyrComputer", false, candidate(9, 1));
    });
    script("Allowed");
    harness.scripts.conditionsHold = true;
    computer().setCanBuildUnits(true);
    barracks();
    // Uses up the single instance teamFull may have. Without it, its priority of 9 would win every
    // draw against the two teams at 7.
    teams.createActiveTeam(AsciiString("teamFull"));

    // Swaps in global data with AI debugging on and puts the previous pointer back in the
    // destructor, so a failed ASSERT that leaves the test early restores it too.
    struct DebugAIOn {
        DebugAIOn() : previous(TheWritableGlobalData)
        {
            global.debugAI = 1;
            TheWritableGlobalData = &global;
        }
        ~DebugAIOn() { TheWritableGlobalData = previous; }
        GlobalData global;
        GlobalData* previous;
    };
    // Held by pointer so that reset() can end the swap right after the trials and not at the end
    // of the test.
    auto debugAI = std::make_unique<DebugAIOn>();
    std::map<std::string, int> chosen;
    // If both top teams are equally likely, 24 draws miss one of them with a chance of 2 / 2^24,
    // about one in eight million.
    for (int trial = 0; trial < 24; ++trial) {
        ASSERT_TRUE(opponent().selectTeamToBuild());
        ASSERT_EQ(opponent().getTeamBuildQueue().size(), 1u);
        // The team is deleted in every round. Otherwise teams of one name would pile up to their
        // limit of 5 and drop out of the draw.
        GameTeam* team = opponent().getTeamBuildQueue().back()->team;
        ++chosen[team->getPrototype().getName().str()];
        delete team; // takes its entry out of the queue
        ASSERT_TRUE(opponent().getTeamBuildQueue().empty());
    }
    debugAI.reset();
    EXPECT_GT(chosen["teamHighA"], 0);
    EXPECT_GT(chosen["teamHighB"], 0);
    EXPECT_EQ(chosen.count("teamLow"), 0u);
    EXPECT_EQ(chosen.count("teamFull"), 0u);
    EXPECT_TRUE(saw("Team teamFull not chosen - 1 already exist."));
    // The choice paces the next one: team delay from the team seconds.
    EXPECT_FALSE(opponent().isTeamBuildReady());
}

TEST_F(MissionOpponentTest, TheTeamDelayIsTheTeamSecondsDividedByThePacingRate)
{
    twoSides([&] {
        addTeam("teamPaced", "PlyrComputer", false, [](NameKeyDictionary& team) {
            soldiers(1, 1)(team);
            // Leaves room for a team from each of the four cases, even while those from earlier
            // cases still exist.
            team.setInt(key("teamMaxInstances"), 10);
            team.setAsciiString(key("teamProductionCondition"), AsciiString("Allowed"));
        });
    });
    script("Allowed");
    harness.scripts.conditionsHold = true;
    Object* factory = barracks();
    // The cases depend on this. With no money the player is poor when the poor limit is 100 and
    // wealthy when the wealthy limit is -5, so the limits alone choose the rate.
    ASSERT_EQ(computer().getMoneyAmount(), 0u);
    struct Case {
        const char* what;
        int poor, wealthy;
        float poorRate, wealthyRate;
        int frames; // updates until the next choice may be made
    };
    // Two team seconds: 60 frames, divided by the rate that applies (money 0 here).
    const Case cases[] = {
        {"poor, rate 0.5", 100, 1000, 0.5f, 4.0f, 120},
        {"wealthy, rate 4", -10, -5, 0.5f, 4.0f, 15},
        {"poor, no rate in the data", 100, 1000, 0.0f, 4.0f, 60},
        {"wealthy, no rate in the data", -10, -5, 0.5f, 0.0f, 60},
    };
    for (const Case& c : cases) {
        AIData& data = harness.ai.data;
        data.teamSeconds = 2.0f;
        data.poor = c.poor;
        data.wealthy = c.wealthy;
        data.teamsPoorRate = c.poorRate;
        data.teamsWealthyRate = c.wealthyRate;
        AIPlayer paced(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
        // Set again in every case, because constructing the opponent has just cleared it.
        computer().setCanBuildUnits(true);
        ASSERT_TRUE(paced.selectTeamToBuild()) << c.what;
        // The barracks is busy with the team's soldier, so readiness stays once it comes.
        paced.checkTeamProduction();
        int updates = 0;
        // The bound of 1000 turns a delay that never ends into a failed comparison where the test
        // would otherwise hang.
        while (!paced.isTeamBuildReady() && updates < 1000) {
            paced.update();
            ++updates;
        }
        EXPECT_EQ(updates, c.frames) << c.what;
        // Empties the barracks, so that the next case's team can start its soldier there and keep
        // it busy in turn.
        production(factory).units.clear();
    }
}

} // namespace
