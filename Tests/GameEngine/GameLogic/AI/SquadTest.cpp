// Squads: membership by id, the live-member cache that forgets the dead and hides the
// unselectable, team and group membership, and the save with its checksum pass.
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Tests;

// The units come from soldiers(), which puts them in player 0's default team. The squads under
// test store ids and look the objects up when live members are asked for, so the tests change
// object states between such calls.
class SquadTest : public ::testing::Test {
protected:
    SquadTest() { h.load(logicObjectTypes()); }

    std::vector<Object*> soldiers(int count)
    {
        std::vector<Object*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(h.create("Soldier", h.players.player(0).getDefaultTeam()));
        return made;
    }

    LogicTestHarness h;
};

TEST_F(SquadTest, DeadMembersAreForgottenAndUnselectableOnesOnlyHidden)
{
    const std::vector<Object*> units = soldiers(3);
    Squad squad;
    for (Object* unit : units)
        squad.addObject(unit);
    squad.addObject(units[0]); // twice: two ids
    squad.addObjectId(INVALID_ID);
    squad.addObject(nullptr);
    // Three units, one of them added twice, and the invalid id make 5 ids; the null object adds
    // none.
    EXPECT_EQ(squad.getMemberIds().size(), 5u);

    units[1]->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE));
    // units[1] is left out of the result but keeps its id, while units[0] appears twice, once for
    // each of its ids.
    EXPECT_EQ(squad.collectLiveMembers(), (std::vector<Object*>{units[0], units[2], units[0]}));
    EXPECT_TRUE(squad.contains(units[1]));
    EXPECT_EQ(squad.getMemberIds().size(), 4u) << "the id 0 is dropped";

    units[1]->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE), false);
    EXPECT_EQ(squad.collectLiveMembers().size(), 4u) << "a member comes back once selectable";

    squad.removeObject(units[0]);
    EXPECT_TRUE(squad.contains(units[0])) << "one of its two ids remains";

    for (Object* unit : units)
        h.logic.destroyObject(unit);
    // The objects are gone once the frame has run, and the lookup that then finds nothing is what
    // drops their ids. That is why the live members are asked for before the ids are checked.
    h.runFrame();
    EXPECT_TRUE(squad.collectLiveMembers().empty());
    EXPECT_TRUE(squad.getMemberIds().empty());
}

TEST_F(SquadTest, TeamMembersJoinInTheTeamsOrder)
{
    const std::vector<Object*> units = soldiers(2);
    Squad squad;
    // No unit made here is meant by id 77. It stays in front because setFromTeam with false
    // appends to the ids already held.
    squad.addObjectId(static_cast<ObjectID>(77));
    squad.setFromTeam(h.players.player(0).getDefaultTeam(), false);
    std::vector<ObjectID> expected{static_cast<ObjectID>(77)};
    // The expected order is read from the team's own chain, since it need not be the order in
    // which the units were created.
    for (const Object* member = h.players.player(0).getDefaultTeam()->getFirstMember(); member != nullptr;
         member = member->getNextTeamMember())
        expected.push_back(member->getID());
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(squad.getMemberIds(), expected);
    // With true the old ids are cleared first, so 77 goes and the two team members are not
    // doubled. A null team changes nothing, even with true.
    squad.setFromTeam(h.players.player(0).getDefaultTeam(), true);
    expected.erase(expected.begin());
    EXPECT_EQ(squad.getMemberIds(), expected);
    squad.setFromTeam(nullptr, true);
    EXPECT_EQ(squad.getMemberIds(), expected);
}

TEST_F(SquadTest, AGroupReplacesTheIdsAndReceivesOnlyTheLiveSelectableMembers)
{
    const std::vector<Object*> units = soldiers(4);
    AIGroup& group = *h.ai.createGroup();
    group.addMember(units[2]);
    group.addMember(units[0]);
    Squad squad;
    squad.addObject(units[1]);
    squad.setFromGroup(&group);
    const std::vector<ObjectID> fromGroup{units[2]->getID(), units[0]->getID()};
    EXPECT_EQ(squad.getMemberIds(), fromGroup) << "replaced, in the group's order";
    squad.setFromGroup(nullptr);
    EXPECT_EQ(squad.getMemberIds(), fromGroup);

    squad.addObject(units[1]);
    squad.addObject(units[3]);
    units[0]->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE));
    h.logic.destroyObject(units[3]);
    h.runFrame();
    AIGroup& receiver = *h.ai.createGroup();
    // units[1] is in the receiver beforehand. The squad holds units 2, 0, 1 and 3; 0 is hidden and
    // 3 is dead, so 2 and 1 are added in turn, and 1 ends up behind 2 instead of standing twice.
    receiver.addMember(units[1]);
    squad.addLiveMembersToGroup(&receiver);
    EXPECT_EQ(receiver.getMembers(), (std::vector<Object*>{units[2], units[1]}))
        << "the unselectable one stays out and one already in keeps only its new entry";
    EXPECT_EQ(group.getMembers(), std::vector<Object*>{units[0]}) << "the member that joined the receiver left it";
    EXPECT_EQ(squad.getMemberIds(), (std::vector<ObjectID>{units[2]->getID(), units[0]->getID(), units[1]->getID()}))
        << "the dead member is forgotten";
    squad.addLiveMembersToGroup(nullptr);
    EXPECT_EQ(squad.getMemberIds().size(), 3u);
}

TEST_F(SquadTest, SaveKeepsIdsInOrderAndALoadIntoAFilledCacheFails)
{
    const std::vector<Object*> units = soldiers(2);
    Squad squad;
    squad.addObject(units[1]);
    squad.addObject(units[0]);
    squad.addObject(units[1]);
    // units[1] is held twice, around units[0], so a save that sorted or merged the ids would be
    // noticed.
    RecordingXfer save;
    squad.xfer(save);

    Squad loaded;
    ReplayXfer load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getMemberIds(), squad.getMemberIds());
    RecordingXfer again;
    loaded.xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());

    // A checksum pass reads the ids and changes nothing, even with a filled cache.
    ASSERT_FALSE(squad.collectLiveMembers().empty());
    XferCRC crc;
    crc.open("test");
    squad.crc(crc);
    EXPECT_EQ(squad.getMemberIds().size(), 3u);

    // The same bytes loaded well into an empty squad, so the failure here comes from the cache
    // that collectLiveMembers filled above.
    ReplayXfer intoFilled(save.bytes());
    EXPECT_EQ(Tests::thrownSaveCode([&] { squad.xfer(intoFilled); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
