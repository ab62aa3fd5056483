// The mission opponent's save block with its queues: order, round trip, the first version, refused
// blocks and entries that no longer resolve.

#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace Tests;

// Lists the prototype names from front to back, so one comparison checks which teams are queued
// and in what order. Each entry's team is dereferenced, so a queue entry without a live team must
// not reach it.
std::vector<std::string> names(const AIPlayer::TeamQueue& queue)
{
    std::vector<std::string> made;
    for (const auto& entry : queue)
        made.emplace_back(entry->team->getPrototype().getName().str());
    return made;
}

// The tests save the fixture's opponent to bytes and load them into a second AIPlayer built for
// the same player index and owner, because a block with another player's index is refused.
class MissionOpponentSaveTest : public ::testing::Test, public MissionOpponentFixture {
protected:
    // Three teams queued for building (A, B, C at the tail in turn) and three recruited (each at
    // the ready queue's head: C, B, A).
    void queueThree()
    {
        twoSides([&] {
            for (const char* name : {"teamA", "teamB", "teamC", "teamRA", "teamRB", "teamRC"})
                addTeam(name, "PlyrComputer", false, soldiers(1, 2));
        });
        computer().setCanBuildUnits(true);
        barracks();
        for (const char* name : {"teamA", "teamB", "teamC"})
            opponent().buildSpecificAITeam(prototype(name), false);
        // Each recruitment needs a soldier of its own, so one is made just before the call. The
        // minimum of 1 lets a single soldier fill the team, and the radius 0 reaches the whole
        // map.
        for (const char* name : {"teamRA", "teamRB", "teamRC"}) {
            idleSoldier();
            opponent().recruitSpecificAITeam(prototype(name), 0.0f);
        }
    }
};

TEST_F(MissionOpponentSaveTest, QueuesKeepTheirOrderAndTheBlockRoundTrips)
{
    queueThree();
    ASSERT_EQ(names(opponent().getTeamBuildQueue()), (std::vector<std::string>{"teamA", "teamB", "teamC"}));
    ASSERT_EQ(names(opponent().getTeamReadyQueue()), (std::vector<std::string>{"teamRC", "teamRB", "teamRA"}));
    const std::vector<uint8_t> bytes = saved(opponent());
    EXPECT_EQ(bytes[0], 2);

    AIPlayer loaded(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
    ASSERT_EQ(load(loaded, bytes), XFER_STATUS_OK);
    EXPECT_EQ(names(loaded.getTeamBuildQueue()), (std::vector<std::string>{"teamA", "teamB", "teamC"}));
    EXPECT_EQ(names(loaded.getTeamReadyQueue()), (std::vector<std::string>{"teamRC", "teamRB", "teamRA"}));
    const TeamInQueue& first = *loaded.getTeamBuildQueue().front();
    // soldiers(1, 2) gives two orders per team, a required one for the minimum and an optional one
    // for the rest. Both have to survive the load.
    ASSERT_EQ(first.workOrders.size(), 2u);
    EXPECT_EQ(first.workOrders.front().thing, harness.thing("Soldier"));
    // Saving the loaded opponent again and comparing all bytes also covers the saved fields that
    // the checks above don't look at.
    EXPECT_EQ(saved(loaded), bytes);

    // A queue that is not empty before the load is refused.
    EXPECT_EQ(load(loaded, bytes), XFER_STATUS_BAD_VALUE);
}

TEST_F(MissionOpponentSaveTest, AFirstVersionBlockLoadsWithTheLaterFieldsAtTheirDefaults)
{
    twoSides();
    std::vector<uint8_t> bytes = saved(opponent());
    // With both queues empty the block has a fixed size, so the version 1 length is 106 - 20 = 86
    // and plain byte offsets can be used.
    ASSERT_EQ(bytes.size(), 106u);
    // The same block as version 1: without the 20 bytes version 2 appends.
    bytes.resize(86);
    bytes[0] = 1;
    AIPlayer loaded(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
    ASSERT_EQ(load(loaded, bytes), XFER_STATUS_OK);
    std::vector<uint8_t> again = saved(loaded);
    EXPECT_EQ(again[0], 2);
    // Byte 0 is left out because saving writes version 2 again whatever was loaded. Bytes 1 to 85
    // have to come back unchanged.
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 1, again.begin() + 86),
              std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 86, again.end()), std::vector<uint8_t>(20, 0));
}

TEST_F(MissionOpponentSaveTest, RefusedBlocks)
{
    twoSides();
    // No team is queued, so the offsets below hold. Queued entries would make the block longer.
    const std::vector<uint8_t> good = saved(opponent());
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
        XferStatus expected;
    };
    // Offsets: version 0, queue counts 1 and 3, owner 5, difficulty 39.
    const Case cases[] = {
        {"another player's index", 5, 3, XFER_STATUS_BAD_VALUE},
        {"difficulty 3", 39, 3, XFER_STATUS_BAD_VALUE},
        {"difficulty -1", 39, -1, XFER_STATUS_BAD_VALUE},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Copied bytewise because offsets 5 and 39 are not aligned for an int32_t. Only these four
        // bytes differ from the good block, so the refusal can come from nothing else.
        std::memcpy(&bytes[c.offset], &c.value, sizeof(c.value));
        AIPlayer loaded(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
        EXPECT_EQ(load(loaded, bytes), c.expected) << c.what;
    }
    std::vector<uint8_t> newer = good;
    newer[0] = 3;
    AIPlayer loaded(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
    EXPECT_EQ(load(loaded, newer), XFER_STATUS_VERSION_TOO_NEW);
    // A count beyond the entries the block holds ends in a short read, never past the bytes.
    std::vector<uint8_t> counted = good;
    // Sets both bytes of the first queue count, 65535 entries when read as unsigned, while the
    // block holds none.
    counted[1] = 0xFF;
    counted[2] = 0xFF;
    AIPlayer overcounted(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
    EXPECT_NE(load(overcounted, counted), XFER_STATUS_OK);
}

TEST_F(MissionOpponentSaveTest, EntriesThatNoLongerResolveAreDropped)
{
    queueThree();
    const std::vector<uint8_t> bytes = saved(opponent());
    // teamB's team goes away before the load.
    GameTeam* teamB = nullptr;
    for (const auto& entry : opponent().getTeamBuildQueue())
        if (entry->team->getPrototype().getName() == "teamB")
            teamB = entry->team;
    ASSERT_NE(teamB, nullptr);
    // Deleted only after the loop has ended, since the deletion takes the entry out of the queue
    // being walked. The bytes were saved earlier and still name the team.
    delete teamB;
    ASSERT_EQ(names(opponent().getTeamBuildQueue()), (std::vector<std::string>{"teamA", "teamC"}));

    // teamA's first order names a unit type that does not exist.
    std::vector<uint8_t> renamed = bytes;
    const std::string soldier = "Soldier";
    // The first match belongs to teamA, the head of the build queue. Changing the last letter, at
    // index 6, keeps the string's length, so everything behind it still reads correctly.
    const auto at = std::search(renamed.begin(), renamed.end(), soldier.begin(), soldier.end());
    ASSERT_NE(at, renamed.end());
    *(at + 6) = 'x';

    // The log may already hold such lines, so the counts before the load are kept and only the
    // increase is checked.
    const std::size_t teamLines = Log_Lines_Containing("entry of a team that no longer exists dropped at load");
    const std::size_t orderLines = Log_Lines_Containing("work order of an unknown unit type dropped at load");
    AIPlayer loaded(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
    ASSERT_EQ(load(loaded, renamed), XFER_STATUS_OK);
    EXPECT_EQ(names(loaded.getTeamBuildQueue()), (std::vector<std::string>{"teamA", "teamC"}));
    EXPECT_EQ(names(loaded.getTeamReadyQueue()), (std::vector<std::string>{"teamRC", "teamRB", "teamRA"}));
    // The two losses differ in scope: a missing team drops its whole entry, while an unknown unit
    // type drops just that order and leaves teamA queued with one of its two.
    EXPECT_EQ(loaded.getTeamBuildQueue().front()->workOrders.size(), 1u);
    EXPECT_EQ(Log_Lines_Containing("entry of a team that no longer exists dropped at load"), teamLines + 1);
    EXPECT_EQ(Log_Lines_Containing("work order of an unknown unit type dropped at load"), orderLines + 1);
}

TEST_F(MissionOpponentSaveTest, LoadedTimersAtTheLowestValueStillRunTheSteps)
{
    twoSides();
    computer().setCanBuildUnits(true);
    std::vector<uint8_t> bytes = saved(opponent());
    // Offsets: structure timer 19, team timer 23.
    const int32_t lowest = INT32_MIN;
    for (std::size_t offset : {std::size_t{19}, std::size_t{23}})
        std::memcpy(&bytes[offset], &lowest, sizeof(lowest));
    AIPlayer loaded(computer().getPlayerIndex(), false, 0, 0, 1, &computer());
    ASSERT_EQ(load(loaded, bytes), XFER_STATUS_OK);
    // Making the second opponent cleared the flag for the player they share, and without it the
    // team step would not run.
    computer().setCanBuildUnits(true);
    loaded.update();
    // One update runs both steps and sets the timers to their full intervals, 60 for structures
    // and 150 for teams.
    EXPECT_EQ(loaded.getStructureTimer(), 60);
    EXPECT_EQ(loaded.getTeamTimer(), 150);
}

} // namespace
