#pragma once
// A match of a human and a computer player on real players for the save-block fuzz target and its
// seeds: the human has something in every part of its save. `valid` holds the blocks of the human,
// the player list and a tunnel network as they are after set-up; start() begins a new match on the
// same players (as a load expects them).

#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Fuzz {

class PlayerMatch {
public:
    PlayerMatch()
    {
        TheUpgradeCenter = &upgrades;
        Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 400\nEnd\n");
        sides.addSide(world.side("PlyrHuman", "FactionBlue", true));
        sides.addSide(world.side("PlyrComputer", "FactionBlue", false));
        start();
        Tests::fillForSave(human(), computer(), upgrades.armor);
        valid[0] = saved(human());
        valid[1] = saved(world.players);
        valid[2] = saved(*tunnels);
    }

    void start()
    {
        world.teams.teams.clear();
        world.players.newGame();
        tunnels = std::make_unique<TunnelTracker>();
    }
    GamePlayer& human() { return *world.players.playerAt(1); }
    GamePlayer& computer() { return *world.players.playerAt(2); }
    ::Snapshot& block(int index)
    {
        if (index == 0)
            return human();
        if (index == 1)
            return world.players;
        return *tunnels;
    }

    static std::vector<uint8_t> saved(::Snapshot& snapshot)
    {
        Tests::SaveMemoryXfer out;
        snapshot.xfer(out);
        return out.bytes();
    }

    Tests::PlayerWorld world;
    Tests::OneUpgradeCenter upgrades;
    SidesList sides;
    std::unique_ptr<TunnelTracker> tunnels;
    std::array<std::vector<uint8_t>, 3> valid;
};

} // namespace Fuzz
