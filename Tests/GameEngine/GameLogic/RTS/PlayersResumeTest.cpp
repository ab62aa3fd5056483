// A match of two players saved halfway continues as the unsaved one does: the players alone (money,
// power bonus, attackers, test aids, squads, overrides, retaliation), each frame compared by the
// list's checksum and its whole save block.

#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The players of a two-side match, made as a load expects them (same map, same sides).
struct ResumeMatch {
    ResumeMatch()
    {
        EXPECT_EQ(Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 500\nEnd\n"), "");
        for (const char* name : {"PlyrA", "PlyrB"}) {
            NameKeyDictionary entry = world.side(name, "FactionBlue", name[4] == 'A');
            entry.setAsciiString(world.keys.nameToKey("playerEnemies"),
                                 AsciiString(name[4] == 'A' ? "PlyrB" : "PlyrA"));
            sides.addSide(entry);
        }
        world.players.newGame();
    }

    // The frame's scripted changes.
    void act(uint32_t frame)
    {
        GamePlayer& a = *world.players.playerAt(1);
        GamePlayer& b = *world.players.playerAt(2);
        if (frame % 7 == 0)
            a.depositMoney(frame % 50, false);
        if (frame % 11 == 0)
            b.getMoney().withdraw(frame % 30);
        if (frame % 13 == 0)
            a.getEnergy().setProductionBonus(static_cast<int32_t>(frame % 5));
        if (frame % 37 == 0)
            a.setAttackedBy(2, frame);
        if (frame % 45 == 0)
            b.setTestAidFlags(GamePlayer::TEST_AID_FROZEN_MONEY, (frame / 45) % 2 == 1);
        if (frame % 60 == 0)
            b.getHotkeySquad(static_cast<int32_t>(frame / 60) % 10)->addObjectId(static_cast<ObjectID>(frame));
        if (frame % 100 == 0)
            a.setPlayerRelationship(&b, (frame / 100) % 2 == 1 ? NEUTRAL : ENEMIES);
        if (frame % 120 == 0)
            a.setRetaliationMode(!a.getRetaliationMode());
        world.players.update();
    }

    std::vector<uint8_t> checksum()
    {
        Tests::SaveMemoryXfer out;
        world.players.crc(out);
        world.players.xfer(out);
        return out.bytes();
    }

    Tests::PlayerWorld world;
    SidesList sides;
};

TEST(PlayersResume, SavedPlayersContinueWithTheSameChecksums)
{
    std::vector<std::vector<uint8_t>> unsaved;
    std::vector<uint8_t> saved;
    {
        ResumeMatch match;
        for (uint32_t frame = 1; frame <= 300; ++frame) {
            match.act(frame);
            unsaved.push_back(match.checksum());
            if (frame == 150) {
                Tests::SaveMemoryXfer out;
                match.world.players.xfer(out);
                saved = out.bytes();
            }
        }
    }
    ResumeMatch resumed;
    Tests::LoadMemoryXfer in(saved);
    resumed.world.players.xfer(in);
    EXPECT_EQ(in.remaining(), 0u);
    for (uint32_t frame = 151; frame <= 300; ++frame) {
        resumed.act(frame);
        ASSERT_EQ(resumed.checksum(), unsaved[frame - 1]) << "frame " << frame;
    }
}

} // namespace
