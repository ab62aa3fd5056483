#pragma once
// A scenario of two enemy players on real players over a ScenarioRunner: the neutral side, PlyrA
// (human, index 1) and PlyrB (computer, index 2), both of the faction "FactionBlue" that the given
// definitions describe. A fixture reads its stores' definitions and types first, then starts the
// match.

#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Tests {

class TwoSideScenario {
public:
    TwoSideScenario() = default;
    ~TwoSideScenario() { s.h.logic.logic.reset(); }
    TwoSideScenario(const TwoSideScenario&) = delete;
    TwoSideScenario& operator=(const TwoSideScenario&) = delete;

    // Reads the definitions (the faction among them) and the types, lays a flat map of
    // `width` x `height` cells and makes the players of the two sides.
    void startMatch(const char* definitions, const char* types, int32_t width, int32_t height)
    {
        EXPECT_EQ(loadDefinitions(definitions), "");
        s.loadTypes(types);
        s.setFlatMap(width, height);
        sides.addSide(world.side("", "", false));
        for (const char* name : {"PlyrA", "PlyrB"}) {
            NameKeyDictionary entry = world.side(name, "FactionBlue", name[4] == 'A');
            entry.setAsciiString(world.keys.nameToKey("playerEnemies"),
                                 AsciiString(name[4] == 'A' ? "PlyrB" : "PlyrA"));
            sides.addSide(entry);
        }
        world.players.newGame();
    }

    GamePlayer& player(int32_t index) { return *world.players.playerAt(index); }
    // An object of the player's default team at (x, y).
    Object* make(const char* type, int32_t owner, float x, float y)
    {
        Object* object = s.h.logic.create(type, player(owner).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    // The frame's checksum and the players' whole block.
    std::vector<uint8_t> state()
    {
        SaveMemoryXfer out;
        uint32_t crc = s.h.logic.logic.getCRC();
        out.xferUnsignedInt(crc);
        out.xferSnapshot(&world.players);
        return out.bytes();
    }

    ScenarioRunner s;
    PlayerWorld world;
    SidesList sides;
};

} // namespace Tests
