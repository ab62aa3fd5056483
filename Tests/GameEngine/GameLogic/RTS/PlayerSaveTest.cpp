// A player's save block: round trips, older files and the refusals of loading.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Tests::LoadMemoryXfer;
using Tests::RecordingXfer;
using Tests::SaveMemoryXfer;

// Writes a squad count of 9 wherever a player's save writes 10 (only the squad count has that value
// in the players saved here).
class NineSquadsXfer : public SaveMemoryXfer {
public:
    void xferUnsignedShort(uint16_t& value) override
    {
        uint16_t written = value == 10 ? 9 : value;
        SaveMemoryXfer::xferUnsignedShort(written);
    }
};

std::vector<uint8_t> savedBytes(::Snapshot& snapshot)
{
    SaveMemoryXfer out;
    snapshot.xfer(out);
    return out.bytes();
}

// The save code a load of the bytes throws; SAVE_CODE_OK when it loads.
SaveCode loadCode(::Snapshot& snapshot, const std::vector<uint8_t>& bytes)
{
    try {
        LoadMemoryXfer in(bytes);
        snapshot.xfer(in);
    } catch (SaveCode code) {
        return code;
    }
    return SAVE_CODE_OK;
}

class PlayerSaveTest : public ::testing::Test, protected Tests::PlayerWorld {
protected:
    void SetUp() override
    {
        TheUpgradeCenter = &upgrades;
        ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 400\nEnd\n"), "");
    }
    void TearDown() override { TheUpgradeCenter = nullptr; }

    NameKeyDictionary side(const char* name, bool human) { return PlayerWorld::side(name, "FactionBlue", human); }

    void fill(GamePlayer& player, GamePlayer& other)
    {
        player.init(side("PlyrFull", true));
        Tests::fillForSave(player, other, upgrades.armor);
    }

    Tests::OneUpgradeCenter upgrades;
};

TEST_F(PlayerSaveTest, SaveLoadSaveGivesTheSameBytes)
{
    GamePlayer& player = *players.playerAt(1);
    GamePlayer& other = *players.playerAt(2);
    other.init(side("PlyrOther", false));
    other.setDefaultTeam();
    fill(player, other);
    const std::vector<uint8_t> first = savedBytes(player);

    // Loaded into the same slot set up again for the same map.
    player.init(side("PlyrFull", true));
    ASSERT_EQ(loadCode(player, first), SAVE_CODE_OK);
    EXPECT_EQ(savedBytes(player), first);
    EXPECT_EQ(player.relationWithTeam(other.getDefaultTeam()), ALLIES);
    EXPECT_TRUE(player.getMoney().isFrozen());
    EXPECT_EQ(player.getEnergy().getProductionBonus(), 5);
    EXPECT_TRUE(player.getRetaliationMode());
    EXPECT_EQ(player.getHotkeySquad(3)->getMemberIds().size(), 2u);
    ASSERT_NE(player.getBattlePlanBonuses(), nullptr);
    EXPECT_TRUE(player.getBattlePlanBonuses()->invalidKindOf.test(KindOfMaskType::bitOf("AIRCRAFT")));
    ASSERT_NE(player.getBuildList(), nullptr);
    ASSERT_NE(player.getBuildList()->getNext(), nullptr);
    EXPECT_EQ(player.getBuildList()->getNext()->numRebuilds, 3u);

    // The computer player with its opponent round-trips as well.
    const std::vector<uint8_t> computer = savedBytes(other);
    ASSERT_EQ(loadCode(other, computer), SAVE_CODE_OK);
    EXPECT_EQ(savedBytes(other), computer);

    // And so does the whole list.
    const std::vector<uint8_t> list = savedBytes(players);
    player.init(side("PlyrFull", true));
    ASSERT_EQ(loadCode(players, list), SAVE_CODE_OK);
    EXPECT_EQ(savedBytes(players), list);
}

TEST_F(PlayerSaveTest, LoadsThatDoNotFitThePlayerAreRefused)
{
    GamePlayer& human = *players.playerAt(1);
    GamePlayer& computer = *players.playerAt(2);
    human.init(side("PlyrHuman", true));
    computer.init(side("PlyrComputer", false));
    human.setDefaultTeam();
    const std::vector<uint8_t> humanBytes = savedBytes(human);

    // The opponent's presence flag disagrees with the loading player.
    EXPECT_EQ(loadCode(human, savedBytes(computer)), SAVE_CODE_INVALID_DATA);
    // A squad count of 9.
    NineSquadsXfer nine;
    human.xfer(nine);
    EXPECT_EQ(loadCode(human, nine.bytes()), SAVE_CODE_INVALID_DATA);
    // Ready frames already present before the load.
    human.specialPowerReadyFrames().emplace_back(1u, 2u);
    EXPECT_EQ(loadCode(human, humanBytes), SAVE_CODE_INVALID_DATA);
    human.specialPowerReadyFrames().clear();
    // A default team that no longer exists.
    teams.forget = true;
    EXPECT_EQ(loadCode(human, humanBytes), SAVE_CODE_INVALID_DATA);
    teams.forget = false;
    EXPECT_EQ(loadCode(human, humanBytes), SAVE_CODE_OK);
    // An upgrade the upgrade centre does not know.
    human.findOrAddUpgrade(upgrades.armor);
    const std::vector<uint8_t> withUpgrade = savedBytes(human);
    TheUpgradeCenter = nullptr;
    EXPECT_EQ(loadCode(human, withUpgrade), SAVE_CODE_INVALID_DATA);
    TheUpgradeCenter = &upgrades;

    // A list saved with another player count.
    const std::vector<uint8_t> list = savedBytes(players);
    SidesList sides;
    sides.addSide(side("PlyrHuman", true));
    sides.addSide(side("PlyrThird", false));
    players.newGame();
    ASSERT_EQ(players.getPlayerCount(), 3);
    EXPECT_EQ(loadCode(players, list), SAVE_CODE_INVALID_DATA);
}

TEST_F(PlayerSaveTest, VersionOneFileGetsTheDefaults)
{
    GamePlayer& player = *players.playerAt(1);
    player.init(side("PlyrOld", true));
    // A version-1 block of this human player: no preorder flag, science lists, skill modifier, score
    // flag, ready frames, hunting, test aids or retaliation.
    SaveMemoryXfer out;
    XferVersion version = 1;
    out.xferVersion(version, 1);
    Money money(250, 1);
    out.xferSnapshot(&money);
    uint16_t none = 0;
    out.xferUnsignedShort(none); // upgrades
    int32_t zero = 0;
    bool no = false;
    bool yes = true;
    out.xferInt(zero);
    out.xferBool(no);
    out.xferInt(zero);
    out.xferBool(no);
    UpgradeMaskType mask;
    out.xferUpgradeMask(mask);
    out.xferUpgradeMask(mask);
    Energy energy;
    energy.reset(&player);
    out.xferSnapshot(&energy);
    out.xferUnsignedShort(none); // prototypes
    out.xferUnsignedShort(none); // build list
    out.xferBool(no);            // no opponent
    ResourceGatheringManager gathering;
    out.xferBool(yes);
    out.xferSnapshot(&gathering);
    TunnelTracker tunnels;
    out.xferBool(yes);
    out.xferSnapshot(&tunnels);
    uint32_t team = 0;
    out.xferUser(&team, 4);
    out.xferUnsignedShort(none); // sciences, the old way
    for (int i = 0; i < 5; ++i)
        out.xferInt(zero);
    UnicodeString general;
    out.xferUnicodeString(general);
    for (int i = 0; i < 2; ++i) {
        XferVersion mapVersion = 1;
        out.xferVersion(mapVersion, 1);
        out.xferUnsignedShort(none);
    }
    out.xferBool(yes);
    out.xferBool(yes);
    out.xferBool(no);
    uint8_t attackedBy[16] = {};
    out.xferUser(attackedBy, 16);
    float bounty = 0.5f;
    out.xferReal(bounty);
    ScoreKeeper score;
    score.reset(1);
    out.xferSnapshot(&score);
    out.xferUnsignedShort(none); // production changes
    uint16_t squads = 10;
    out.xferUnsignedShort(squads);
    Squad squad;
    for (int i = 0; i < 10; ++i)
        out.xferSnapshot(&squad);
    out.xferBool(yes);
    out.xferSnapshot(&squad);
    out.xferBool(no); // no bonuses
    for (int i = 0; i < 3; ++i)
        out.xferInt(zero);

    player.setRetaliationMode(true);
    player.setListInScoreScreen(false);
    player.specialPowerReadyFrames().emplace_back(3u, 30u);
    player.setTestAidFlags(GamePlayer::TEST_AID_FROZEN_MONEY, true);
    ASSERT_EQ(loadCode(player, out.bytes()), SAVE_CODE_OK);
    EXPECT_EQ(player.getMoney().countMoney(), 250u);
    EXPECT_FLOAT_EQ(player.getSkillPointsModifier(), 1.0f);
    EXPECT_TRUE(player.getListInScoreScreen());
    EXPECT_TRUE(player.specialPowerReadyFrames().empty());
    EXPECT_FALSE(player.isAllUnitsHunting());
    EXPECT_EQ(player.getTestAidFlags(), 0u);
    EXPECT_FALSE(player.getMoney().isFrozen());
    EXPECT_TRUE(player.getRetaliationMode()); // not in the file: unchanged
}

TEST_F(PlayerSaveTest, ComputerOpponentBlockAndChecksum)
{
    GamePlayer& computer = *players.playerAt(2);
    NameKeyDictionary entry = side("PlyrComputer", false);
    computer.init(entry);
    ASSERT_NE(computer.getComputerOpponent(), nullptr);
    AIPlayer& opponent = *computer.getComputerOpponent();
    const std::vector<uint8_t> bytes = savedBytes(opponent);
    // Version 2, two empty queues, the owner's index, ... 86 bytes of the first version and 20 more
    // (repair dozer home, supply check frame, attacked supply object).
    ASSERT_EQ(bytes.size(), 106u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3] | bytes[4], 0);
    int32_t owner = 0;
    std::memcpy(&owner, &bytes[5], 4);
    EXPECT_EQ(owner, 2);
    int32_t difficulty = 0;
    std::memcpy(&difficulty, &bytes[39], 4);
    EXPECT_EQ(difficulty, 1);
    int32_t skillset = 0;
    std::memcpy(&skillset, &bytes[43], 4);
    EXPECT_EQ(skillset, -1);
    // The block of another player's opponent is refused.
    AIPlayer elsewhere(3, false, 0, 0, 1);
    try {
        LoadMemoryXfer in(bytes);
        elsewhere.xfer(in);
        ADD_FAILURE() << "another player's block loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
    EXPECT_EQ(loadCode(opponent, bytes), SAVE_CODE_OK);

    // The checksum without battle-plan bonuses: a false flag and the two point values.
    RecordingXfer crc;
    computer.crc(crc);
    EXPECT_EQ(crc.bytes(), std::vector<uint8_t>(9, 0));
}

} // namespace
