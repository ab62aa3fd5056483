// Real players owning objects in a logic harness: a three-player match made from its sides.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PlayerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds a four-player match from its sides and checks what real players do when things happen to
// them or their objects: defeat, a change of owner, damage, kills, power and radar. The fixture is
// set up anew for each test, and objects join a player through that player's default team. Effects
// meant for the client or the main thread wait in h.queue, so a test flushes it before looking at
// the calls h.client recorded or at the message stream. Results inside the logic, such as money or
// energy, are read from the player directly.
const char* const MATCH_TYPES = "Object Tank\n"
                                "  KindOf = VEHICLE SELECTABLE\n"
                                "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                "End\n"
                                "Object Dozer\n"
                                "  KindOf = VEHICLE DOZER\n"
                                "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                                "End\n"
                                "Object Depot\n"
                                "  KindOf = STRUCTURE TECH_BUILDING\n"
                                "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                "End\n";

// The neutral side and three named sides: PlyrA (human, local), PlyrB and PlyrC (computers), each
// enemy of the others.
class PlayersInGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.load(MATCH_TYPES);
        ASSERT_EQ(
            Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 300\nEnd\n"
                                   "PlayerTemplate FactionObserver\n  Side = Observer\n  IsObserver = Yes\nEnd\n"),
            "");
        // The unnamed side goes in first and becomes player 0, the neutral one; PlyrA, PlyrB and
        // PlyrC follow as 1, 2 and 3. The tests use these indexes, so the order matters.
        sides.addSide(world.side("", "", false));
        for (const char* name : {"PlyrA", "PlyrB", "PlyrC"}) {
            NameKeyDictionary entry = world.side(name, "FactionBlue", std::string(name) == "PlyrA");
            // One list serves all three sides, so each side's own name is in it too.
            entry.setAsciiString(world.keys.nameToKey("playerEnemies"), AsciiString("PlyrA PlyrB PlyrC"));
            sides.addSide(entry);
        }
        // The players are made from the sides, so this comes after the last addSide.
        world.players.newGame();
        // A fatal failure here keeps the test body from running, which matters because player()
        // dereferences its result unchecked for indexes 0 to 3.
        ASSERT_EQ(world.players.getPlayerCount(), 4);
    }
    // Members are destroyed in reverse order, so world would go before h. Resetting the logic here
    // ends its objects while the players owning them still exist.
    void TearDown() override { h.logic.reset(); }

    GamePlayer& player(int32_t index) { return *world.players.playerAt(index); }
    Object* own(const char* type, int32_t index) { return h.create(type, player(index).getDefaultTeam()); }
    // Looks for a killing blow among the recorded damage, not at health. The object must have the
    // recording body, since the cast is not checked; the Bunker made below with the real body
    // cannot be passed.
    static bool killed(Object* object)
    {
        const auto& taken = dynamic_cast<Tests::RecordingBody*>(object->getBodyModule())->damageTaken;
        return std::any_of(taken.begin(), taken.end(), [](const DamageInfo& damage) { return damage.in.kill; });
    }

    Tests::LogicTestHarness h;
    Tests::PlayerWorld world;
    SidesList sides;
};

TEST_F(PlayersInGameTest, DefeatKillsUnitsAndHandsTechBuildingsToTheNeutralPlayer)
{
    // The mode decides the outcome of a defeat: here the player stays dead and loses its money,
    // while the single-player test below expects neither for a computer.
    h.logic.setGameMode(GAME_LAN);
    Object* tank = own("Tank", 2);
    Object* depot = own("Depot", 2);
    Object* other = own("Tank", 3);
    EXPECT_EQ(tank->getRelationshipTo(other), ENEMIES);
    EXPECT_EQ(tank->getControllingPlayer(), &player(2));

    player(2).markDefeated();
    EXPECT_TRUE(killed(tank));
    EXPECT_FALSE(killed(depot));
    EXPECT_EQ(depot->getTeam(), player(0).getDefaultTeam());
    EXPECT_FALSE(killed(other));
    EXPECT_TRUE(player(2).isPlayerDead());
    // The 300 of StartMoney is gone.
    EXPECT_EQ(player(2).getMoney().countMoney(), 0u);

    // The defeated local human watches as an observer.
    player(1).markDefeated();
    h.queue.flush();
    const auto& calls = h.client.interfaceCalls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "controlBarLook FactionObserver"), calls.end());
}

TEST_F(PlayersInGameTest, ACampaignComputerIsNeverLeftDefeated)
{
    h.logic.setGameMode(GAME_SINGLE_PLAYER);
    Object* tank = own("Tank", 3);
    player(3).markDefeated();
    // The units still die, although their player is not left defeated and keeps its 300.
    EXPECT_TRUE(killed(tank));
    EXPECT_FALSE(player(3).isPlayerDead());
    EXPECT_EQ(player(3).getMoney().countMoney(), 300u);
}

TEST_F(PlayersInGameTest, AnIdleDozerIsListedForThePlayerItBelongsTo)
{
    Object* dozer = own("Dozer", 2);
    own("Tank", 2);
    h.queue.flush();
    // Drops the calls caused by creating the objects, so the exact comparison below sees only the
    // change of team.
    h.client.idleWorkerCalls.clear();
    // Changing hands, it leaves the old player's list and joins the new one's.
    dozer->setTeam(player(3).getDefaultTeam());
    h.queue.flush();
    const std::string id = std::to_string(dozer->getID());
    // Order counts too: with ID 7 the calls would be "remove 7 2", then "add 7".
    EXPECT_EQ(h.client.idleWorkerCalls, (std::vector<std::string>{"remove " + id + " 2", "add " + id}));
}

TEST_F(PlayersInGameTest, TheLocalPlayerAsksForItsRetaliationSettingEveryThirtyFrames)
{
    world.global.retaliation = true;
    h.logic.setGameMode(GAME_SKIRMISH);
    // No frame is run in this test, so both updates fall on the same multiple of thirty. The
    // second one's silence therefore comes from the matching mode, not from the interval.
    ASSERT_EQ(h.frame() % 30, 0u);
    {
        // Only the local player asks, through the main thread; its mode changes when the message runs.
        MessageStream stream;
        world.players.update();
        EXPECT_TRUE(stream.isEmpty());
        h.queue.flush();
        ASSERT_FALSE(stream.isEmpty());
        const GameMessage* message = stream.getFirstMessage();
        EXPECT_EQ(message->getType(), MSG_ENABLE_RETALIATION_MODE);
        EXPECT_EQ(message->getArgumentCount(), 2);
        // A single message shows that the two computer players did not ask.
        EXPECT_EQ(message->next(), nullptr);
        EXPECT_FALSE(player(1).getRetaliationMode());
    }
    // Once the mode matches the setting nothing more is asked.
    MessageStream stream;
    player(1).setRetaliationMode(true);
    world.players.update();
    h.queue.flush();
    EXPECT_TRUE(stream.isEmpty());
}

TEST_F(PlayersInGameTest, AVictimsPlayerRecordsItsAttackerAndAKillersBountyCountsAsEarned)
{
    // The attacker is made while its type's body is still the recording one its data was read for;
    // only the bunker, read afterwards, gets the real body.
    Object* attacker = own("Tank", 3);
    // Must precede the load below, because the body kind is settled when a type's data is read.
    Tests::useLogicModuleKind(h.modules, "ActiveBody");
    h.load("Object Bunker\n  KindOf = STRUCTURE\n  BuildCost = 101\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n");
    Object* bunker = own("Bunker", 2);
    DamageInfo hit;
    hit.in.damageType = DAMAGE_EXPLOSION;
    hit.in.amount = 10.0f;
    // The source ID is the blow's only link to player 3.
    hit.in.sourceID = attacker->getID();
    bunker->attemptDamage(hit);
    ASSERT_EQ(bunker->getBodyModule()->getHealth(), 90.0f);
    EXPECT_TRUE(player(2).getAttackedBy(3));
    EXPECT_FALSE(player(2).getAttackedBy(1));
    EXPECT_FALSE(player(3).getAttackedBy(2)) << "only the victim's player records it";

    // Half of a cost of 101, rounded up, is deposited and counted as earned.
    player(3).setCashBountyPercent(0.5f);
    const uint32_t money = player(3).getMoney().countMoney();
    // Called directly, so the bunker need not die; it still has 90 health. 101 * 0.5 = 50.5
    // becomes 51, taking the money from 300 to 351, while the starting 300 does not count as
    // earned.
    player(3).doBountyForKill(*attacker, *bunker);
    EXPECT_EQ(player(3).getMoney().countMoney(), money + 51u);
    EXPECT_EQ(player(3).getScoreKeeper().getMoneyEarned(), 51);
}

TEST_F(PlayersInGameTest, AConsumersEnergyAddsToItsPlayersConsumption)
{
    h.load("Object Barracks\n  KindOf = STRUCTURE\n  EnergyProduction = -3\nEnd\n");
    Object* barracks = own("Barracks", 2);
    // A negative EnergyProduction of -3 appears as 3 consumed, not as production below zero.
    EXPECT_EQ(player(2).getEnergy().getConsumption(), 3);
    EXPECT_EQ(player(2).getEnergy().getProduction(), 0);
    barracks->setTeam(player(3).getDefaultTeam());
    EXPECT_EQ(player(2).getEnergy().getConsumption(), 0);
    EXPECT_EQ(player(3).getEnergy().getConsumption(), 3);
}

// Victory conditions that count one player out.
class OnePlayerOut : public VictoryConditionsInterface {
public:
    void update() override {}
    // Compares identity, so while out is null no existing player counts as out.
    bool isPlayerOut(const Player* player) const override { return player == out; }
    const Player* out = nullptr;
};

TEST_F(PlayersInGameTest, RadarNoticesStaySilentForAPlayerCountedOutOrWhileTheInterfaceMutesThem)
{
    OnePlayerOut victory;
    // The replacement lives on this test's stack, so the global must be put back before returning.
    // The checks are all EXPECT, which lets a failed one still reach the restoring line.
    VictoryConditionsInterface* previousVictory = TheVictoryConditions;
    TheVictoryConditions = &victory;
    h.logic.setGameMode(GAME_SKIRMISH);
    h.runFrame();
    // Radar goes on, off, on and off again. Only the first and last switch give a notice, so the
    // count runs 1, 1, 1, 2.
    player(2).addRadar(false);
    EXPECT_EQ(player(2).radarNotices(), 1) << "on line";
    victory.out = &player(2);
    player(2).removeRadar(false);
    EXPECT_EQ(player(2).radarNotices(), 1) << "counted out by the victory conditions";
    victory.out = nullptr;
    h.client.silencedRadarSounds = true; // the client's answer through the logic-to-client queue
    player(2).addRadar(false);
    EXPECT_EQ(player(2).radarNotices(), 1) << "muted by the interface";
    h.client.silencedRadarSounds = false;
    player(2).removeRadar(false);
    EXPECT_EQ(player(2).radarNotices(), 2) << "off line";
    TheVictoryConditions = previousVictory;
}

} // namespace
