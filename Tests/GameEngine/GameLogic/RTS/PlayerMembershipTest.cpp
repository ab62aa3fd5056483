// What a player does with its objects: a building joining one of its teams, the world as the player
// sees it when it becomes the local player.

#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/TeamFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

// A building with a pending capture bonus pays it to the first player other than the neutral one
// that it joins, and only once.
TEST(PlayerMembershipTest, AJoiningBuildingPaysItsCaptureBonusToANonNeutralPlayer)
{
    TeamFixture world;
    useLogicModuleKinds(world.harness.modules);
    world.harness.load("Object Derrick\n  KindOf = STRUCTURE\n  Behavior = AutoDepositUpdate ModuleTag_Deposit\n"
                       "    DepositTiming = 1000\n    InitialCaptureBonus = 100\n  End\nEnd\n");
    world.twoSides();
    GamePlayer& neutral = *world.players.playerAt(0);
    Object* derrick = world.harness.create("Derrick", world.defaultTeam(world.computer()));
    for (int frame = 0; frame < 32; ++frame)
        world.harness.runFrame(); // the first payment time arms the bonus
    const uint32_t neutralMoney = neutral.getMoneyAmount();
    const uint32_t humanMoney = world.human().getMoneyAmount();
    derrick->setTeam(neutral.getDefaultTeam());
    EXPECT_EQ(neutral.getMoneyAmount(), neutralMoney);
    derrick->setTeam(world.defaultTeam(world.human()));
    EXPECT_EQ(world.human().getMoneyAmount(), humanMoney + 100);
    derrick->setTeam(world.defaultTeam(world.computer()));
    derrick->setTeam(world.defaultTeam(world.human()));
    EXPECT_EQ(world.human().getMoneyAmount(), humanMoney + 100);
}

// A new local player sees garrisons with other apparent owners: every container's radar entry is
// renewed (untracked, then tracked again), other objects' are left alone.
TEST(PlayerMembershipTest, BecomingTheLocalPlayerRenewsTheContainersRadarEntries)
{
    TeamFixture world;
    world.harness.load("Object Bunker\n  KindOf = STRUCTURE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n");
    world.twoSides();
    Object* bunker = world.harness.create("Bunker", world.defaultTeam(world.computer()));
    world.harness.create("TankB", world.defaultTeam(world.computer()));
    world.players.setLocalPlayer(&world.human());
    TheLogicToClient->flush();
    world.harness.client.radarUntracked.clear();
    const int dirtyBefore = world.harness.client.controlBarDirty;
    world.players.setLocalPlayer(&world.computer());
    TheLogicToClient->flush();
    EXPECT_EQ(world.harness.client.radarUntracked, std::vector<ObjectID>{bunker->getID()});
    EXPECT_EQ(world.harness.client.controlBarDirty, dirtyBefore + 1);
}

} // namespace
