// A two-player scenario with the real players, saved halfway and loaded: objects whose modules
// earn and spend money and change the power, and a tunnel network whose tunnels hold passengers
// and close one after another, continue as in the unsaved run.

#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Tests;

const char* const SCENARIO_TYPES = "Object Earner\n"
                                   "  Behavior = ScriptedUpdate ModuleTag_Money\n    Sleep = 7\n  End\n"
                                   "End\n"
                                   "Object Spender\n"
                                   "  Behavior = ScriptedUpdate ModuleTag_Money\n    Sleep = 11\n  End\n"
                                   "End\n"
                                   "Object Generator\n"
                                   "  Behavior = ScriptedUpdate ModuleTag_Power\n    RandomSleepMax = 9\n  End\n"
                                   "End\n"
                                   "Object Tunnel\n"
                                   "  KindOf = STRUCTURE\n"
                                   "  Behavior = ScriptedUpdate ModuleTag_Tunnel\n    Sleep = 1\n  End\n"
                                   "End\n"
                                   "Object Rider\n"
                                   "  KindOf = INFANTRY\n"
                                   "End\n";

// The neutral side and two enemy sides on a flat map; the objects' modules act on their players.
class PlayerScenario : public TwoSideScenario {
public:
    PlayerScenario()
    {
        startMatch("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 500\nEnd\n", SCENARIO_TYPES, 16, 16);
    }
    Object* make(const char* type, int32_t owner, float x) { return TwoSideScenario::make(type, owner, x, 50.0f); }
    // The match of a new game: earners and spenders on both sides, a generator for A, two tunnels
    // of B with three riders inside.
    void populate()
    {
        make("Earner", 1, 10.0f);
        make("Spender", 1, 20.0f);
        make("Earner", 2, 30.0f);
        make("Spender", 2, 40.0f);
        make("Generator", 1, 50.0f);
        TunnelTracker& network = *player(2).getTunnelTracker();
        for (float x : {60.0f, 70.0f})
            network.addTunnel(*make("Tunnel", 2, x));
        for (float x : {80.0f, 90.0f, 100.0f})
            network.addPassenger(*make("Rider", 2, x));
    }
    // What each module does when it runs (the hooks are the test's, so a loaded game gets them
    // again): money in and out, power up and down by the logic's random, and the first tunnel of
    // the network closing at frames 200 and 260.
    void attachModules()
    {
        for (Object* object = s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
            ScriptedUpdate* scripted = nullptr;
            for (BehaviorModule* module : object->getModules())
                if (auto* found = dynamic_cast<ScriptedUpdate*>(module))
                    scripted = found;
            if (scripted == nullptr)
                continue;
            const AsciiString type = object->getTemplate()->getName();
            scripted->onRun = [type](ScriptedUpdate& self) {
                Object& me = *self.getObject();
                auto& owner = dynamic_cast<GamePlayer&>(*me.getControllingPlayer());
                const uint32_t frame = TheGameLogic->getFrame();
                if (type == "Earner")
                    owner.depositMoney(frame % 40 + 1, false);
                else if (type == "Spender")
                    owner.getMoney().withdraw(frame % 25 + 1);
                else if (type == "Generator")
                    owner.adjustEnergyProduction(getLogicRandomInt(-3, 4, __FILE__, __LINE__));
                else if (type == "Tunnel" && (frame == 200 || frame == 260)) {
                    TunnelTracker& network = *owner.getTunnelTracker();
                    if (!network.getTunnelIds().empty() && network.getTunnelIds().front() == me.getID())
                        network.removeTunnel(me);
                }
            };
        }
    }
};

TEST(PlayersResume, SavedGameContinuesWithTheSameCRCs)
{
    constexpr uint32_t SAVE_FRAME = 150;
    constexpr uint32_t LAST_FRAME = 300;
    std::vector<std::vector<uint8_t>> unsaved;
    std::vector<uint8_t> playerBytes;
    std::vector<uint8_t> logicBytes;
    {
        PlayerScenario game;
        game.populate();
        game.attachModules();
        while (game.s.frame() < LAST_FRAME) {
            game.s.advance();
            unsaved.push_back(game.state());
            if (game.s.frame() == SAVE_FRAME) {
                SaveMemoryXfer out;
                out.xferSnapshot(&game.world.players);
                playerBytes = out.bytes();
                logicBytes = saveMatch(game.s.h.logic.logic);
            }
        }
        // The run did what the test is about: money moved, and a tunnel closed with its riders
        // moved and the last closed with them destroyed.
        EXPECT_NE(game.player(1).getMoney().countMoney(), 500u);
        EXPECT_EQ(game.player(2).getTunnelTracker()->getTunnelCount(), 0u);
        EXPECT_EQ(game.player(2).getTunnelTracker()->getContainCount(), 0);
    }
    ASSERT_FALSE(playerBytes.empty());

    PlayerScenario game;
    LoadMemoryXfer playersIn(playerBytes);
    playersIn.xferSnapshot(&game.world.players);
    loadMatch(game.s.h.logic, logicBytes);
    game.attachModules();
    EXPECT_EQ(game.player(2).getTunnelTracker()->getContainCount(), 3);
    while (game.s.frame() < LAST_FRAME) {
        game.s.advance();
        ASSERT_EQ(game.state(), unsaved[game.s.frame() - 1]) << "frame " << game.s.frame();
    }
}

} // namespace
