// A two-player scripted map played frame by frame: the giving side's scripts start a clock and,
// when it runs out at frame 300, hand the side's assets to the receiving side and defeat it. The
// receiver then holds both sides' objects and money, the giver keeps its beacon, and a second run
// gives the same checksum every frame.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScriptedMapGame.h"
#include "Tools/MapWriter/ScriptChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

constexpr int32_t P_INT = 0, P_COUNTER = 4, P_PLAYER = 11;

ScriptParameterSpec parameter(int32_t type, int32_t value = 0, std::string text = {})
{
    return {type, value, 0.0f, std::move(text), {}};
}

// The neutral side, the receiver "PlyrTaker" and the giver "PlyrGiver" (both of the beacon
// faction); the giver's clock runs out at frame 300 and its assets go to the receiver before it is
// defeated.
MapWriter transferMap()
{
    constexpr int32_t BORDER = 4;
    constexpr int32_t SIDE = 32 + 2 * BORDER;
    MapWriter map;
    map.setHeights(SIDE, SIDE, BORDER, std::vector<uint8_t>(static_cast<std::size_t>(SIDE * SIDE), 10));
    SidesListSpec sides;
    sides.sides = {{sideProperties("", "FactionCivilian", false), {}},
                   {sideProperties("PlyrTaker", "FactionBeacon", true), {}},
                   {sideProperties("PlyrGiver", "FactionBeacon", true), {}}};
    sides.teams = {teamProperties("teamPlyrTaker", "PlyrTaker", true),
                   teamProperties("teamPlyrGiver", "PlyrGiver", true),
                   teamProperties("teamGiverGuards", "PlyrGiver", true)};
    ScriptSpec clock;
    clock.name = "StartClock";
    clock.orConditions = {{{3, "CONDITION_TRUE", {}}}};
    clock.trueActions = {{6, "SET_TIMER", {parameter(P_COUNTER, 0, "handOver"), parameter(P_INT, 300)}}};
    ScriptSpec handOver;
    handOver.name = "HandOver";
    handOver.orConditions = {{{4, "TIMER_EXPIRED", {parameter(P_COUNTER, 0, "handOver")}}}};
    handOver.trueActions = {{84,
                             "PLAYER_TRANSFER_OWNERSHIP_PLAYER",
                             {parameter(P_PLAYER, 0, "PlyrGiver"), parameter(P_PLAYER, 0, "PlyrTaker")}},
                            {75, "PLAYER_KILL", {parameter(P_PLAYER, 0, "PlyrGiver")}}};
    sides.scriptLists = {ScriptListSpec{}, ScriptListSpec{}, ScriptListSpec{{clock, handOver}, {}}};
    map.setSidesList(std::move(sides));
    return map;
}

const char* transferTypes()
{
    return "Object Hut\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
           "Object Scout\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
           "Object Marker\n  KindOf = IMMOBILE\nEnd\n";
}

// The map read into the sides list, the players and teams made from it, the script engine with the
// real conditions and actions, and the objects of both sides placed.
class TransferGame {
public:
    TransferGame()
    {
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionBeacon\n  Side = Blue\n  BeaconName = Marker\nEnd\n"
                                  "PlayerTemplate FactionCivilian\n  Side = Civilian\nEnd\n"),
                  "");
        s.loadTypes(transferTypes());
        const MapWriter map = transferMap();
        s.setMap(map);
        scripted.readMap(map, "Maps\\Transfer\\Transfer.map");
        world.players.newGame();
        for (GamePlayer* player : {&taker(), &giver()})
            dynamic_cast<GameTeam*>(player->getDefaultTeam())->setActive();
        GameTeam* guards = scripted.teams.createActiveTeam(AsciiString("teamGiverGuards"));
        place("Hut", taker().getDefaultTeam(), 40.0f, 40.0f);
        place("Scout", taker().getDefaultTeam(), 60.0f, 40.0f);
        place("Hut", giver().getDefaultTeam(), 200.0f, 200.0f);
        place("Scout", guards, 220.0f, 200.0f);
        place("Scout", guards, 240.0f, 200.0f);
        beacon = place("Marker", giver().getDefaultTeam(), 210.0f, 210.0f);
        taker().getMoney().withdraw(taker().getMoneyAmount());
        giver().getMoney().withdraw(giver().getMoneyAmount());
        taker().depositMoney(500, false);
        giver().depositMoney(2000, false);
        scripted.engine->newMap();
        world.players.newMap();
    }
    ~TransferGame() { scripted.end(s.h.logic); }
    TransferGame(const TransferGame&) = delete;
    TransferGame& operator=(const TransferGame&) = delete;

    GamePlayer& taker() { return *world.players.playerAt(1); }
    GamePlayer& giver() { return *world.players.playerAt(2); }

    // One frame in the logic's order: scripts, object updates, players, destroy list; its checksum.
    uint32_t frame()
    {
        GameLogic& logic = s.h.logic.logic;
        scripted.engine->update();
        logic.updateSleepyModules();
        world.players.update();
        logic.processDestroyList();
        logic.setFrame(logic.getFrame() + 1);
        s.h.logic.queue.flush();
        return logic.getCRC();
    }
    int32_t objectsOf(const Player& player) const
    {
        int32_t count = 0;
        for (const Object* object = s.h.logic.logic.getFirstObject(); object != nullptr;
             object = object->getNextObject())
            count += object->getControllingPlayer() == &player ? 1 : 0;
        return count;
    }

    ScenarioRunner s;
    PlayerWorld world;
    ScriptedMapGame scripted;
    Object* beacon = nullptr;

private:
    Object* place(const char* type, Team* team, float x, float y)
    {
        Object* object = s.h.logic.create(type, team);
        object->setPosition({x, y, s.h.terrain.getGroundHeight(x, y)});
        return object;
    }
};

std::vector<uint32_t> runTo(TransferGame& game, uint32_t lastFrame)
{
    std::vector<uint32_t> crcs;
    while (game.s.frame() < lastFrame)
        crcs.push_back(game.frame());
    return crcs;
}

TEST(ScriptPlayersScenario, TransferThenDefeat)
{
    std::vector<uint32_t> first;
    {
        TransferGame game;
        std::vector<uint32_t> crcs = runTo(game, 300);
        ASSERT_EQ(game.s.frame(), 300u);
        EXPECT_FALSE(game.giver().isPlayerDead()) << "nothing happens before frame 300";
        const int32_t objects = game.objectsOf(game.taker()) + game.objectsOf(game.giver());
        const uint32_t money = game.taker().getMoneyAmount() + game.giver().getMoneyAmount();
        EXPECT_EQ(objects, 6);
        EXPECT_EQ(money, 2500u);

        const std::vector<uint32_t> rest = runTo(game, 301);
        crcs.insert(crcs.end(), rest.begin(), rest.end());
        EXPECT_TRUE(game.giver().isPlayerDead());
        EXPECT_EQ(game.objectsOf(game.taker()), objects - 1) << "all but the beacon";
        EXPECT_EQ(game.taker().getMoneyAmount(), money);
        EXPECT_EQ(game.giver().getMoneyAmount(), 0u);
        EXPECT_EQ(game.beacon->getControllingPlayer(), &game.giver()) << "the beacon stays with the giver";
        std::printf("frame %u: receiver holds %d objects and %u money; the giver keeps beacon %u (%s)\n",
                    game.s.frame(), game.objectsOf(game.taker()), game.taker().getMoneyAmount(),
                    static_cast<unsigned>(game.beacon->getID()), game.beacon->getTemplate()->getName().str());
        first = crcs;
    }
    TransferGame again;
    EXPECT_EQ(runTo(again, 301), first) << "the same checksum every frame";
}

} // namespace
