/*
 * Drives votes to remove a player, first through a whole simulated network and then by handing
 * vote messages straight to one peer's Network. The full run checks the notices, the shared
 * self-destruct frame and who stays connected. The direct cases set the host's frame by hand, so a
 * vote's age and a slot's standing can be tried without any traffic.
 */
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "Tests/Support/NetworkLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tests::NetworkLab;

TEST(RemoveVoteTest, BothOtherPlayersVotingRemoveTheTargetAtOneFrameOnEveryPeer)
{
    NetworkLab lab(3, {});
    // The format makes each notice spell out voter, target, votes so far and votes needed, which
    // lets the checks below match "P0 P2 1/2" as plain text.
    for (int p = 0; p < 3; ++p)
        lab.host(p).formats["ORV:RemoveVote"] = " %ls %ls %d/%d";
    // The frame at which each peer's released list holds player 2's self-destruct.
    uint32_t destroyedAt[3] = {0, 0, 0};
    // A slot's entry stays 0 until its released commands hold the self-destruct, so 0 later means
    // it was never seen there.
    lab.onFrame = [&](int slot, uint32_t frame, CommandList& commands) {
        for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next())
            if (m->getType() == MSG_SELF_DESTRUCT && m->getPlayerIndex() == 2)
                destroyedAt[slot] = frame;
    };
    lab.runTo(40);
    ASSERT_TRUE(lab.network(0).voteToRemovePlayer(2));
    for (int i = 0; i < 300; ++i)
        lab.step(10);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(Tests::hasCall(lab.host(p), "message <ORV:RemoveVote> P0 P2 1/2")) << p;
    EXPECT_TRUE(lab.network(0).isPlayerConnected(2));

    ASSERT_TRUE(lab.network(1).voteToRemovePlayer(2));
    for (int i = 0; i < 300; ++i)
        lab.step(10);
    EXPECT_TRUE(Tests::hasCall(lab.host(0), "message <ORV:RemoveVote> P1 P2 2/2"));
    EXPECT_NE(destroyedAt[0], 0u);
    EXPECT_EQ(destroyedAt[1], destroyedAt[0]);
    EXPECT_EQ(destroyedAt[2], 0u); // the removed player leaves instead
    EXPECT_TRUE(lab.network(2).hasLeftGame());
    EXPECT_FALSE(lab.network(0).isPlayerConnected(2));
    EXPECT_FALSE(lab.network(1).isPlayerConnected(2));
}

TEST(RemoveVoteTest, OfTwoPlayersTheOnlyPossibleVoterIsRefused)
{
    NetworkLab lab(2, {});
    lab.runTo(40);
    EXPECT_FALSE(lab.network(0).voteToRemovePlayer(1));
    EXPECT_FALSE(lab.network(0).voteToRemovePlayer(0)); // nor against itself
}

TEST(RemoveVoteTest, AVoteCounts3599FramesButNot3600)
{
    struct Case {
        uint32_t age;
        bool removed;
    };
    // Each case gets a fresh lab, so no earlier vote carries over. With the first vote at frame
    // 100, a second at 3699 still finds it, while one at 3700 stands alone.
    for (const Case c : {Case{3599, true}, Case{3600, false}}) {
        NetworkLab lab(3, {});
        Network& network = lab.network(0);
        NetRemovePlayerVoteCommandMsg first;
        first.setPlayerSlot(1);
        first.setTargetSlot(2);
        lab.host(0).frame = 100;
        network.processRemoveVote(first);
        NetRemovePlayerVoteCommandMsg decisive;
        decisive.setPlayerSlot(0);
        decisive.setTargetSlot(2);
        lab.host(0).frame = 100 + c.age;
        network.processRemoveVote(decisive);
        EXPECT_EQ(!network.isPlayerConnected(2), c.removed) << c.age;
    }
}

TEST(RemoveVoteTest, VotesOfObserversAndAgainstAbsentSlotsAreIgnored)
{
    NetworkLab lab(4, {}, 0b1000); // slot 3 watches
    Network& network = lab.network(0);
    lab.host(0).frame = 100;
    NetRemovePlayerVoteCommandMsg vote;
    vote.setTargetSlot(2);
    vote.setPlayerSlot(3);
    network.processRemoveVote(vote);
    EXPECT_EQ(network.countRemoveVotes(2, 100, network.getActivePlayerMask()).recent, 0);
    EXPECT_EQ(network.getActivePlayerMask(), 0b0111);
    vote.setPlayerSlot(1);
    vote.setTargetSlot(5);
    network.processRemoveVote(vote);
    // The 0xFF mask admits every slot as a voter, so the zero can't come from slot 1 being
    // filtered out.
    EXPECT_EQ(network.countRemoveVotes(5, 100, 0xFF).recent, 0);
}

} // namespace
