// The team factory's save block: teams keep their ids, list order, members and waypoint across a
// load, and loads of data the game cannot hold fail with SaveCode 6.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TeamFixture.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Tests;

// Bytes from the end of a factory save whose last prototype has one team of no members (empty
// state, no overrides): the team's slot count, its entry id and inner id.
constexpr std::size_t TEAM_TAIL_BYTES = 31;
constexpr std::size_t TEAM_BYTES = 58;

class TeamSaveTest : public ::testing::Test, public TeamFixture {
protected:
    std::vector<uint8_t> save()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&teams);
        return out.bytes();
    }
    void load(const std::vector<uint8_t>& bytes)
    {
        LoadMemoryXfer in(bytes);
        in.xferSnapshot(&teams);
        harness.upgrades.runPostProcess();
    }
    // The same map's game again (prototypes and singleton teams only), then the load.
    void restartAndLoad(const std::vector<uint8_t>& bytes)
    {
        harness.logic.reset();
        teams.reset();
        players.newGame();
        load(bytes);
    }
    static std::vector<uint32_t> idsOf(const TeamPrototype* prototype)
    {
        std::vector<uint32_t> ids;
        for (const GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            ids.push_back(team->getTeamID());
        return ids;
    }
    static void put32(std::vector<uint8_t>& bytes, std::size_t fromEnd, uint32_t value)
    {
        std::memcpy(bytes.data() + bytes.size() - fromEnd, &value, 4);
    }
};

TEST_F(TeamSaveTest, ThreeTeamsKeepTheirIdsOrderAndTheLastTeamId)
{
    twoSides([&] { addTeam("teamRaid", "PlyrComputer", false); });
    for (int i = 0; i < 3; ++i)
        teams.createActiveTeam(AsciiString("teamRaid"));
    TeamPrototype* raid = teams.findPrototype(AsciiString("teamRaid"));
    const std::vector<uint32_t> saved = idsOf(raid);
    ASSERT_EQ(saved.size(), 3u);
    // A deleted team leaves a gap: the counter stays above the highest remaining id.
    delete teams.createTeam(AsciiString("teamRaid"));
    const uint32_t lastTeam = teams.getLastTeamID();
    raid->getTemplateInfo().productionPriority = 7;
    const std::vector<uint8_t> bytes = save();

    restartAndLoad(bytes);
    raid = teams.findPrototype(AsciiString("teamRaid"));
    EXPECT_EQ(idsOf(raid), saved);
    EXPECT_EQ(teams.getLastTeamID(), lastTeam);
    EXPECT_EQ(raid->getTemplateInfo().productionPriority, 7);
    EXPECT_TRUE(raid->getFirstTeam()->isActive());
    // The default teams are the same teams again, and saving the loaded game gives the same bytes.
    EXPECT_EQ(human().getDefaultTeam(), teams.findPrototype(AsciiString("teamPlyrHuman"))->getFirstTeam());
    EXPECT_EQ(save(), bytes);
    EXPECT_GT(teams.createTeam(AsciiString("teamRaid"))->getTeamID(), lastTeam);
}

TEST_F(TeamSaveTest, MembersAndTheCurrentWaypointComeBack)
{
    NameKeyDictionary properties;
    properties.setInt(key("waypointID"), 7);
    properties.setAsciiString(key("waypointName"), AsciiString("Path1"));
    MapObject mark({10.0f, 10.0f, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr);
    harness.terrain.addWaypoint(mark);
    twoSides([&] { addTeam("teamWalk", "PlyrHuman", false); });
    GameTeam* walk = teams.createActiveTeam(AsciiString("teamWalk"));
    std::vector<Object*> walkers = members("Tank", walk, 3);
    walk->setCurrentWaypoint(harness.terrain.getWaypointByID(7));
    // Members in a different order than they joined.
    walkers[0]->friend_moveToFrontOfTeamList();
    const std::vector<uint8_t> bytes = save();
    walkers[1]->friend_moveToFrontOfTeamList();
    walk->setCurrentWaypoint(nullptr);

    load(bytes);
    ASSERT_NE(walk->getCurrentWaypoint(), nullptr);
    EXPECT_EQ(walk->getCurrentWaypoint()->getID(), 7);
    std::vector<Object*> order;
    for (Object* member = walk->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        order.push_back(member);
    EXPECT_EQ(order, (std::vector<Object*>{walkers[0], walkers[2], walkers[1]}));
}

TEST_F(TeamSaveTest, DataTheGameCannotHoldFailsTheLoad)
{
    twoSides([&] {
        addTeam("teamOther", "PlyrHuman", false);
        addTeam("teamLast", "PlyrHuman", false);
    });
    GameTeam* other = teams.createActiveTeam(AsciiString("teamOther"));
    Object* stranger = harness.create("Tank", other);
    GameTeam* last = teams.createActiveTeam(AsciiString("teamLast"));
    const std::vector<uint8_t> good = save();
    const auto loadCode = [&](const std::vector<uint8_t>& bytes) { return thrownSaveCode([&] { load(bytes); }); };
    ASSERT_EQ(loadCode(good), SAVE_CODE_OK);

    std::vector<uint8_t> slots = good;
    slots[slots.size() - TEAM_TAIL_BYTES] = 15;
    std::vector<uint8_t> zeroID = good;
    put32(zeroID, TEAM_BYTES + 4, 0);
    put32(zeroID, TEAM_BYTES - 1, 0);
    std::vector<uint8_t> otherID = good; // the id of another prototype's team
    put32(otherID, TEAM_BYTES + 4, other->getTeamID());
    put32(otherID, TEAM_BYTES - 1, other->getTeamID());
    std::vector<uint8_t> owner = good;
    put32(owner, TEAM_BYTES + 4 + 2 + 5 + 1 + 1 + 4, 16); // owner index of the last prototype
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"slot count 15", slots}, {"team id 0", zeroID}, {"another's team", otherID}, {"owner 16", owner}})
        EXPECT_EQ(loadCode(bytes), SAVE_CODE_INVALID_DATA) << name;

    // A member id of another team's list: the team with a member pointing at `stranger`.
    Object* own = harness.create("Tank", last);
    std::vector<uint8_t> member = save();
    put32(member, TEAM_BYTES + 4 - 7, stranger->getID());
    EXPECT_EQ(loadCode(member), SAVE_CODE_INVALID_DATA);
    EXPECT_EQ(other->getFirstMember(), stranger);
    EXPECT_EQ(stranger->getNextTeamMember(), nullptr);
    EXPECT_EQ(last->getFirstMember(), own);

    // A team listed twice in one prototype.
    GameTeam* newer = teams.createActiveTeam(AsciiString("teamLast"));
    std::vector<uint8_t> twice = save();
    // `last` (one member) is saved after `newer`: it claims `newer`'s id.
    put32(twice, TEAM_BYTES + 4 + 4, newer->getTeamID());
    put32(twice, TEAM_BYTES + 4 - 1, newer->getTeamID());
    EXPECT_EQ(loadCode(twice), SAVE_CODE_INVALID_DATA);
    EXPECT_EQ(newer->getNextTeam(), last);
}

} // namespace

namespace {

using namespace Tests;

// Objects of two sides on default teams and on two raid teams; `frames` logic frames with the
// teams' update after each.
class TeamGame : public TeamFixture {
public:
    TeamGame()
    {
        twoSides([&] { addTeam("teamRaid", "PlyrComputer", false); });
    }
    void populate()
    {
        members("Ticker", defaultTeam(human()), 2);
        for (int i = 0; i < 2; ++i)
            members("Clock", teams.createActiveTeam(AsciiString("teamRaid")), 2 + i);
        members("Soldier", defaultTeam(computer()), 1);
    }
    void runTo(uint32_t frame, std::vector<uint32_t>* crcs = nullptr)
    {
        while (harness.logic.getFrame() < frame) {
            harness.runFrame();
            players.updateTeams();
            if (crcs != nullptr)
                crcs->push_back(harness.logic.getCRC());
        }
    }
    std::vector<uint8_t> saveTeams()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&teams);
        return out.bytes();
    }
    // Every team's id and its members' ids in list order.
    std::vector<std::vector<uint32_t>> teamLists() const
    {
        std::vector<std::vector<uint32_t>> lists;
        for (const auto& [id, prototype] : teams.prototypesById())
            for (const GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam()) {
                std::vector<uint32_t> list{team->getTeamID()};
                for (const Object* member = team->getFirstMember(); member != nullptr;
                     member = member->getNextTeamMember())
                    list.push_back(member->getID());
                lists.push_back(list);
            }
        return lists;
    }
};

// The team factory's block goes before the logic's, so the loaded objects find their teams by id.
TEST(TeamsResume, ASavedTeamGameContinuesWithTheSameCRCsAndTeams)
{
    constexpr uint32_t SAVE_FRAME = 30;
    constexpr uint32_t LAST_FRAME = 60;
    std::vector<uint8_t> teamBytes;
    std::vector<uint8_t> logicBytes;
    std::vector<std::vector<uint32_t>> lists;
    std::vector<uint32_t> uninterrupted;
    {
        TeamGame game;
        game.populate();
        game.runTo(SAVE_FRAME);
        teamBytes = game.saveTeams();
        logicBytes = saveMatch(game.harness.logic);
        lists = game.teamLists();
        game.runTo(LAST_FRAME, &uninterrupted);
    }
    TeamGame game;
    LoadMemoryXfer teamsIn(teamBytes);
    teamsIn.xferSnapshot(&game.teams);
    loadMatch(game.harness, logicBytes);
    EXPECT_EQ(game.teamLists(), lists);
    EXPECT_EQ(game.saveTeams(), teamBytes);
    std::vector<uint32_t> resumed;
    game.runTo(LAST_FRAME, &resumed);
    EXPECT_EQ(resumed, uninterrupted);
}

} // namespace
