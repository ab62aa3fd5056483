// Player templates, money and power, and the player list made from a sides list.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/RTS/Energy.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/PlayerFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Loading definitions turns names into keys through the global generator, so the fixture installs
// its own before a test body runs.
class PlayerTemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TheNameKeyGenerator = &keys; }
    // The generator is a member and dies with the fixture; the global must not keep pointing at
    // it.
    void TearDown() override { TheNameKeyGenerator = nullptr; }
    NameKeyGenerator keys;
};

TEST_F(PlayerTemplateStoreTest, LaterDefinitionsChangeOnlyWhatTheyName)
{
    // The store is not passed to loadDefinitions, so it has to be alive before the text is loaded.
    // An empty string back from loadDefinitions means success; anything else is an error text.
    PlayerTemplateStore store;
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 500\n"
                                     "  PreferredColor = R:255 G:128 B:0\nEnd\n"),
              "");
    const PlayerTemplate* blue = store.templateAt(0);
    ASSERT_NE(blue, nullptr);
    // This second block names only a cost change. Side, money and colour are left out, so the
    // checks below can tell a merge into the old record from a replacement of it.
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionBlue\n  ProductionCostChange = Tank -10\nEnd\n"
                                     "PlayerTemplate FactionMapMade\n  Side = Map\nEnd\n",
                                     INI_LOAD_OVERRIDE),
              "");
    // The map's record is appended; the player's pointer still names the same record.
    EXPECT_EQ(store.templateCount(), 2);
    EXPECT_EQ(store.templateAt(0), blue);
    EXPECT_EQ(blue->getSide(), "Blue");
    EXPECT_EQ(blue->getStartMoney(), 500u);
    // R:255 G:128 B:0 becomes FF, 80 and 00 behind a full alpha byte of FF.
    EXPECT_EQ(blue->getPreferredColorARGB(), 0xFFFF8000u);
    // The text gives a percentage and the record keeps a fraction: -10 is stored as -0.1, under
    // the key of the named object.
    EXPECT_FLOAT_EQ(blue->getProductionCostChanges().at(keys.nameToKey("Tank")), -0.1f);
    // The lookup by name ignores case: the lower-case spelling finds FactionMapMade at index 1.
    EXPECT_EQ(store.indexOfName(AsciiString("factionmapmade")), 1);
    // With two records the last valid index is 1, so index 2 gives null instead of reading past
    // the end.
    EXPECT_EQ(store.templateAt(2), nullptr);
    EXPECT_EQ(blue->getStartingUnit(10), "");
    EXPECT_EQ(playerTemplateCount(), 2); // the setup's query answers from the store
    // Neither names a display name: the setup and load screens show the side.
    EXPECT_EQ(std::u16string(playerTemplateDisplayName(0).str()), u"Blue");
    EXPECT_EQ(std::u16string(playerTemplateDisplayName(1).str()), u"Map");
}

// The outcome depends on load order: a sub-faction read before its main faction becomes a record
// of its own, while one read afterwards is written into the main faction's record.
TEST_F(PlayerTemplateStoreTest, SubFactionsFillTheirMainFaction)
{
    PlayerTemplateStore store;
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionChinaRedArmy\n  Side = Own\nEnd\n"), "");
    // Without its main faction the sub-faction made its own record, which lookups never find.
    EXPECT_EQ(store.findTemplate(keys.nameToKey("FactionChinaRedArmy")), nullptr);
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionChina\n  Side = China\n  BaseSide = Base\nEnd\n"), "");
    // Index 0 is still taken by the record the lone sub-faction made, so the main faction lands at
    // index 1.
    const PlayerTemplate* china = store.templateAt(1);
    // The sub-faction's key now leads to the main faction's record, not to the record at index 0
    // that carries the name asked for.
    EXPECT_EQ(store.findTemplate(keys.nameToKey("FactionChinaRedArmy")), china);
    // A sub-faction block after its main faction fills that record and renames it.
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionChinaSecretPolice\n  Side = Police\nEnd\n"), "");
    EXPECT_EQ(store.templateCount(), 2);
    EXPECT_EQ(china->getName(), "FactionChinaSecretPolice");
    EXPECT_EQ(china->getSide(), "Police");
    // The later block did not mention BaseSide, so the value from the main faction's block
    // survives the renaming.
    EXPECT_EQ(china->getBaseSide(), "Base");
    // A change that is not a number and a veterancy level that does not exist must both come back
    // as errors, not be skipped quietly.
    EXPECT_NE(Tests::loadDefinitions("PlayerTemplate Bad\n  ProductionCostChange = Tank lots\nEnd\n"), "");
    EXPECT_NE(Tests::loadDefinitions("PlayerTemplate Bad\n  ProductionVeterancyLevel = Tank MIGHTY\nEnd\n"), "");
}

// --- Money and power ---

class RecordingOwner : public EnergyOwner {
public:
    int32_t energyOwnerIndex() const override { return 3; }
    // Reports are kept in order, so back() is the latest power state the energy announced; true
    // means a shortage.
    void onPowerBrownOutChange(bool brownOut) override { states.push_back(brownOut); }
    std::vector<bool> states;
};

// withdraw returns the amount granted, capped at the balance: asking 300 for 500 gives 300. Frozen
// money grants the same amount but leaves the balance alone, so a buyer still sees a successful
// payment.
TEST(MoneyEnergyTest, WithdrawalsNeverTakeMoreThanThereIs)
{
    Money money(300, 1);
    EXPECT_EQ(money.withdraw(500), 300u);
    EXPECT_EQ(money.countMoney(), 0u);
    Money frozen(300, 1);
    frozen.setFrozen(true);
    EXPECT_EQ(frozen.withdraw(500), 300u);
    EXPECT_EQ(frozen.countMoney(), 300u);
}

TEST(MoneyEnergyTest, PowerTable)
{
    struct Case {
        int32_t production, bonus, consumption;
        bool sufficient;
        int32_t effective;
    };
    // Production plus bonus is compared with consumption, and equality is enough (10 against 10).
    // In the third row 3 - 5 = -2 reads as 0, which still covers a consumption of 0. In the last
    // row 9 falls short of 10.
    const Case cases[] = {{10, 0, 10, true, 10}, {0, 0, 0, true, 0}, {3, -5, 0, true, 0}, {9, 0, 10, false, 9}};
    for (const Case& c : cases) {
        RecordingOwner owner;
        Energy energy;
        // The owner is attached before the amounts change, so that it hears the reports those
        // changes cause.
        energy.reset(&owner);
        energy.adjustProduction(c.production);
        energy.adjustConsumption(c.consumption);
        energy.setProductionBonus(c.bonus);
        EXPECT_EQ(energy.hasSufficientPower(), c.sufficient) << c.production;
        EXPECT_EQ(energy.getProduction(), c.effective) << c.production;
        // back() needs at least one entry, so this also relies on a report having arrived in the
        // row where every amount is 0.
        EXPECT_EQ(owner.states.back(), !c.sufficient) << c.production;
    }
}

// The ratio is production over consumption, 1 / 4 = 0.25. Unlimited power lifts it to 1.0 although
// neither amount has changed. This energy has no owner attached, so adjusting it must work without
// one.
TEST(MoneyEnergyTest, UnlimitedPowerReadsAtLeastOne)
{
    Energy energy;
    energy.adjustProduction(1);
    energy.adjustConsumption(4);
    EXPECT_FLOAT_EQ(energy.getEnergySupplyRatio(), 0.25f);
    energy.setUnlimitedPower(true);
    EXPECT_TRUE(energy.hasSufficientPower());
    EXPECT_FLOAT_EQ(energy.getEnergySupplyRatio(), 1.0f);
}

// --- Player list ---

class PlayerListTest : public ::testing::Test, protected Tests::PlayerWorld {
protected:
    // Allies and enemies are lists of player names separated by spaces. The order of the calls
    // matters, because it decides which player slot a side ends up in.
    void addSide(const char* name, bool human, const char* allies = "", const char* enemies = "", bool local = false)
    {
        NameKeyDictionary side;
        side.setAsciiString(keys.nameToKey("playerName"), AsciiString(name));
        side.setBool(keys.nameToKey("playerIsHuman"), human);
        side.setAsciiString(keys.nameToKey("playerAllies"), AsciiString(allies));
        side.setAsciiString(keys.nameToKey("playerEnemies"), AsciiString(enemies));
        // The key is left out altogether for other sides, so the player list also has to cope with
        // a side that lacks it.
        if (local)
            side.setBool(keys.nameToKey("multiplayerIsLocal"), true);
        sides.addSide(side);
    }

    // Tests fill this before calling newGame, which takes no argument and builds the players from
    // the sides present at that moment.
    SidesList sides;
};

TEST_F(PlayerListTest, SidesBecomePlayersWithTheirRelations)
{
    // The side without a name is the neutral one and takes slot 0, which puts PlyrA, PlyrB and
    // PlyrC in slots 1 to 3.
    addSide("", false);
    // PlyrB stands in both lists on purpose, and Nobody names no side.
    addSide("PlyrA", false, "PlyrB", "PlyrB Nobody PlyrC");
    addSide("PlyrB", false);
    addSide("PlyrC", false);
    players.newGame();
    ASSERT_EQ(players.getPlayerCount(), 4);
    GamePlayer* a = players.playerAt(1);
    EXPECT_EQ(a->getPlayerName(), "PlyrA");
    // No side made a local player: the first named slot becomes the human local player.
    EXPECT_EQ(players.getLocalPlayer(), a);
    // PlyrA was added as a computer side, so being human here comes from the choice of a local
    // player.
    EXPECT_EQ(a->getPlayerType(), PLAYER_HUMAN);
    EXPECT_EQ(players.playerAt(2)->getPlayerType(), PLAYER_COMPUTER);
    // Allies win over enemies; an unknown name is skipped and the rest still apply.
    EXPECT_EQ(players.getPlayersWithRelationship(1, GamePlayerList::INCLUDE_ALLIES), 0x0004);
    // Bit n stands for slot n: 0x0008 is PlyrC in slot 3. PlyrB's bit 0x0004 is missing although
    // it was listed as an enemy too.
    EXPECT_EQ(players.getPlayersWithRelationship(1, GamePlayerList::INCLUDE_ENEMIES), 0x0008);
    EXPECT_EQ(players.getPlayersWithRelationship(1, GamePlayerList::INCLUDE_SELF), 0x0002);
    // Asking for several relations at once still leaves out the player's own bit, 1 << 1, unless
    // INCLUDE_SELF is given.
    EXPECT_EQ(players.getPlayersWithRelationship(1, 2 | 4 | 8) & 0x0002, 0);
    // Indices on either side of the range give an empty mask. A 16-bit mask has bits 0 to 15, so
    // 16 is the first index without one.
    EXPECT_EQ(players.getPlayersWithRelationship(-1, 1), 0);
    EXPECT_EQ(players.getPlayersWithRelationship(16, 1), 0);
}

// The relation is looked up from the most specific entry to the least: one set for the team
// itself, then the one towards the team's owner.
TEST_F(PlayerListTest, OverridesBeatTheOwnersRelation)
{
    addSide("", false, "", "PlyrA");
    addSide("PlyrA", true, "", "PlyrB");
    addSide("PlyrB", false);
    players.newGame();
    GamePlayer* neutral = players.playerAt(0);
    GamePlayer* a = players.playerAt(1);
    GamePlayer* b = players.playerAt(2);
    // The neutral side's relations land on slot 0, which also gets its default team.
    EXPECT_EQ(neutral->relationWithTeam(a->getDefaultTeam()), ENEMIES);
    EXPECT_NE(neutral->getDefaultTeam(), nullptr);
    // Relations run one way: the neutral side named PlyrA as an enemy, but PlyrA did not name it
    // back.
    EXPECT_EQ(a->relationWithTeam(neutral->getDefaultTeam()), NEUTRAL);
    EXPECT_EQ(a->relationWithTeam(b->getDefaultTeam()), ENEMIES);
    a->setPlayerRelationship(b, ALLIES);
    EXPECT_EQ(a->relationWithTeam(b->getDefaultTeam()), ALLIES);
    a->setTeamRelationship(b->getDefaultTeam(), NEUTRAL);
    EXPECT_EQ(a->relationWithTeam(b->getDefaultTeam()), NEUTRAL);
    // Removing the team's entry uncovers the ALLIES set for its owner. The result tells whether
    // there was an entry to remove, hence false the second time.
    EXPECT_TRUE(a->removeTeamRelationship(b->getDefaultTeam()));
    EXPECT_EQ(a->relationWithTeam(b->getDefaultTeam()), ALLIES);
    EXPECT_FALSE(a->removeTeamRelationship(b->getDefaultTeam()));
}

TEST_F(PlayerListTest, TheLaterLocalSideWins)
{
    // No neutral side is added here, yet the first named side still goes to slot 1, so PlyrB is in
    // slot 2.
    addSide("PlyrA", true, "", "", true);
    addSide("PlyrB", true, "", "", true);
    players.newGame();
    EXPECT_EQ(players.getLocalPlayer(), players.playerAt(2));
    EXPECT_EQ(localPlayerIndex(), 2);
    // The message stream finds players by their side name.
    EXPECT_EQ(playerIndexBySide("PlyrA"), 1);
    EXPECT_EQ(playerIndexBySide("PlyrNone"), -1);
}

TEST_F(PlayerListTest, MasksNameTheirPlayers)
{
    // Each call takes the lowest set bit out of the mask and returns that slot's player, so a
    // caller can loop until null. 0x0005 gives slot 0, then slot 2, and is then 0. The caller's
    // variable is used up on the way.
    uint16_t mask = 0x0005;
    EXPECT_EQ(players.getEachPlayerFromMask(mask), players.playerAt(0));
    EXPECT_EQ(players.getEachPlayerFromMask(mask), players.playerAt(2));
    EXPECT_EQ(players.getEachPlayerFromMask(mask), nullptr);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(players.getPlayerFromMask(0x0008), players.playerAt(3));
    // 0x000C has two bits set. This lookup is for masks of exactly one player, so it gives null
    // instead of picking one.
    EXPECT_EQ(players.getPlayerFromMask(0x000C), nullptr);
}

// The rules' player of a match player is the installed list's own player at its index; a player
// of another kind at that index, a null and a missing list give none.
TEST_F(PlayerListTest, OnlyTheInstalledListsOwnPlayersAreRulesPlayers)
{
    addSide("", false);
    addSide("PlyrA", true);
    players.newGame();
    Player* a = players.getNthPlayer(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(gamePlayerOf(a), players.playerAt(1));
    EXPECT_EQ(gamePlayerOf(static_cast<const Player*>(a)), players.playerAt(1));
    // A bare nullptr would not say which overload is meant, the const or the non-const one; the
    // cast chooses.
    EXPECT_EQ(gamePlayerOf(static_cast<Player*>(nullptr)), nullptr);
    // The stranger carries index 1 like PlyrA, so a check of the index alone would wrongly accept
    // it.
    Tests::FakePlayer stranger(1);
    EXPECT_EQ(gamePlayerOf(&stranger), nullptr);
    PlayerList* installed = ThePlayerList;
    ThePlayerList = nullptr;
    EXPECT_EQ(gamePlayerOf(a), nullptr);
    // The list is a global that the fixture installed, so it is put back before the test ends.
    ThePlayerList = installed;
}

} // namespace

namespace {

// --- A player set up from its side ---

class PlayerSetUpTest : public ::testing::Test, protected Tests::PlayerWorld {
protected:
    void SetUp() override
    {
        // FactionBlue's StartMoney of 0 brings in the default cash, while FactionRich has an
        // amount of its own.
        ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 0\n"
                                         "  PreferredColor = R:255 G:128 B:0\nEnd\n"
                                         "PlayerTemplate FactionRich\n  Side = Rich\n  StartMoney = 50\nEnd\n"),
                  "");
    }

    // Each side gets the same player name and is not human; only the faction differs.
    NameKeyDictionary side(const char* faction) { return PlayerWorld::side("PlyrTest", faction, false); }

    SidesList sides;
};

TEST_F(PlayerSetUpTest, FactionGivesColourAndStartingMoney)
{
    GamePlayer& player = *players.playerAt(1);
    NameKeyDictionary entry = side("FactionBlue");
    entry.setInt(keys.nameToKey("playerStartMoney"), 25);
    player.init(entry);
    EXPECT_EQ(player.getPlayerColor(), 0xFFFF8000u);
    EXPECT_EQ(player.getPlayerNightColor(), 0xFFFF8000u);
    // A template without money starts with the default cash; the side's money comes on top.
    EXPECT_EQ(player.getMoney().countMoney(), 1025u);
    player.init(side("FactionRich"));
    // Setting up again starts the money afresh: 50 from the template, with nothing carried over
    // from the 1025 and no default cash added.
    EXPECT_EQ(player.getMoney().countMoney(), 50u);
    EXPECT_EQ(player.getSide(), "Rich");
    // An unknown faction leaves the player without a template.
    player.init(side("FactionNone"));
    EXPECT_EQ(player.getPlayerTemplate(), nullptr);
    EXPECT_EQ(player.getPlayerName(), "PlyrTest");
}

TEST_F(PlayerSetUpTest, SkirmishSidesNeedASkirmishSideOfTheirFaction)
{
    GamePlayer& player = *players.playerAt(1);
    NameKeyDictionary entry = side("FactionBlue");
    entry.setBool(keys.nameToKey("playerIsSkirmish"), true);
    // The setting packs several values into bytes: the lowest, 0x02, is the difficulty, and the
    // two above it, both 1, give the opponent kind and the personality.
    entry.setInt(keys.nameToKey("skirmishDifficulty"), 0x00010102);
    player.init(entry);
    // The entry says computer and skirmish, but no skirmish side matches its faction yet, so the
    // player falls back to human.
    EXPECT_EQ(player.getPlayerType(), PLAYER_HUMAN);

    // With a skirmish side of the same side the player is the computer, its setting unpacked.
    sides.addSide(side("FactionBlue"));
    // Only the sides present at this call become skirmish sides, so the player's own side is added
    // afterwards.
    sides.copySidesForSkirmish();
    ASSERT_GT(sides.getNumSkirmishSides(), 0);
    sides.addSide(side("FactionBlue")); // the player's own side (index 1)
    player.init(entry);
    EXPECT_EQ(player.getPlayerType(), PLAYER_COMPUTER);
    EXPECT_TRUE(player.isSkirmishAIPlayer());
    EXPECT_EQ(player.getDifficulty(), 2);
    EXPECT_EQ(player.getOpponentKind(), 1);
    EXPECT_EQ(player.getPersonality(), 1);
    // Values outside the known ranges are taken as the defaults.
    entry.setInt(keys.nameToKey("skirmishDifficulty"), 0x00000907);
    player.init(entry);
    // The low byte 0x07 is no known difficulty and reads as 1.
    EXPECT_EQ(player.getDifficulty(), 1);
    EXPECT_EQ(player.getOpponentKind(), 0);
    // A player whose slot has no side of its own in the sides list.
    try {
        // Slot 5 lies beyond the sides added above, so init throws. Without the ADD_FAILURE a call
        // that returned normally would pass unnoticed.
        players.playerAt(5)->init(entry);
        ADD_FAILURE() << "a slot without a side was set up";
    } catch (ErrorCode code) {
        EXPECT_EQ(code, static_cast<ErrorCode>(0xDEAD0003));
    }
}

TEST_F(PlayerSetUpTest, ASkirmishComputerTakesItsSidesTeamsForItsStartPosition)
{
    NameKeyDictionary team;
    team.setAsciiString(keys.nameToKey("teamName"), AsciiString("Raiders"));
    team.setAsciiString(keys.nameToKey("teamOwner"), AsciiString("PlyrTest"));
    team.setAsciiString(keys.nameToKey("teamOnCreateScript"), AsciiString("Go"));
    // An empty script name is included because it must stay empty: with the suffix it would become
    // "3", a script that does not exist.
    team.setAsciiString(keys.nameToKey("teamOnIdleScript"), AsciiString(""));
    team.setAsciiString(keys.nameToKey("teamGenericScriptHook3"), AsciiString("Hook"));
    sides.addSide(side("FactionBlue"));
    // The team is added before the copy so that it goes along with the skirmish side.
    sides.addTeam(team);
    sides.copySidesForSkirmish();
    sides.addSide(side("FactionBlue"));
    NameKeyDictionary entry = side("FactionBlue");
    entry.setBool(keys.nameToKey("playerIsSkirmish"), true);
    entry.setInt(keys.nameToKey("multiplayerStartIndex"), 3);
    GamePlayer& player = *players.playerAt(1);
    player.init(entry);
    // The start index 3 is appended to the player's name, the team's name and its script names,
    // which keeps copies for different positions apart. The team's owner stays "PlyrTest", the
    // name its side has in the sides list.
    EXPECT_EQ(player.getPlayerName(), "PlyrTest3");
    const NameKeyDictionary* copy = sides.findTeamInfo(AsciiString("Raiders3"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAsciiString(keys.nameToKey("teamOwner")), "PlyrTest");
    EXPECT_EQ(copy->getAsciiString(keys.nameToKey("teamOnCreateScript")), "Go3");
    EXPECT_EQ(copy->getAsciiString(keys.nameToKey("teamOnIdleScript")), "");
    EXPECT_EQ(copy->getAsciiString(keys.nameToKey("teamGenericScriptHook3")), "Hook3");
    // Set up again, the side's own teams go and the copy is made once more.
    const int32_t teams = sides.getNumTeams();
    player.init(entry);
    // If the earlier copy were not removed first, each further init would leave one more Raiders3
    // behind.
    EXPECT_EQ(sides.getNumTeams(), teams);
}

// Two computer players of one faction each take their own copy of the skirmish side's scripts,
// qualified by their start positions: the second is not left without scripts.
TEST_F(PlayerSetUpTest, TwoSkirmishComputersOfOneFactionEachTakeTheSidesScripts)
{
    sides.addSide(side("FactionBlue"));
    sides.copySidesForSkirmish();
    auto* list = new ScriptList;
    list->scripts = new Script;
    list->scripts->name = "Attack";
    // The script goes on the skirmish side after the copy, so the players' own sides added below
    // start without it.
    sides.getSkirmishSideInfo(0)->setScriptList(list);
    sides.addSide(side("FactionBlue")); // player 1's side
    sides.addSide(side("FactionBlue")); // player 2's side
    for (int32_t index : {1, 2}) {
        NameKeyDictionary entry = side("FactionBlue");
        entry.setBool(keys.nameToKey("playerIsSkirmish"), true);
        // Player 1 gets start position 0, which differs from its slot number, so the suffix shows
        // which of the two was used.
        entry.setInt(keys.nameToKey("multiplayerStartIndex"), index == 1 ? 0 : 2);
        players.playerAt(index)->init(entry);
        EXPECT_EQ(players.playerAt(index)->getPlayerType(), PLAYER_COMPUTER) << index;
    }
    const ScriptList* first = sides.getSideInfo(1)->getScriptList();
    const ScriptList* second = sides.getSideInfo(2)->getScriptList();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->scripts, nullptr);
    ASSERT_NE(second->scripts, nullptr);
    EXPECT_STREQ(first->scripts->name.str(), "Attack0");
    // Each player must work from an unchanged original. Had the first one renamed the skirmish
    // side's own script, this name would read "Attack02".
    EXPECT_STREQ(second->scripts->name.str(), "Attack2");
}

TEST_F(PlayerSetUpTest, TestAidsFreezeMoneyAndGivePower)
{
    GamePlayer& player = *players.playerAt(1);
    player.init(side("FactionRich"));
    // Nothing is produced, so any consumption causes a shortage.
    player.getEnergy().adjustConsumption(10);
    EXPECT_FALSE(player.getEnergy().hasSufficientPower());
    player.setTestAidFlags(GamePlayer::TEST_AID_FROZEN_MONEY | GamePlayer::TEST_AID_UNLIMITED_POWER, true);
    // The freeze set on the player reaches its money: 50 is granted and 50 remains.
    EXPECT_EQ(player.getMoney().withdraw(50), 50u);
    EXPECT_EQ(player.getMoney().countMoney(), 50u);
    EXPECT_TRUE(player.getEnergy().hasSufficientPower());
    EXPECT_FALSE(player.isRadarDisabled());
    // Only the flag named here is cleared. The consumption of 10 is still there, so the shortage
    // returns at once and takes the radar with it.
    player.setTestAidFlags(GamePlayer::TEST_AID_UNLIMITED_POWER, false);
    EXPECT_TRUE(player.isRadarDisabled());
}

TEST_F(PlayerSetUpTest, ADisableProofRadarKeepsWorkingInABrownOut)
{
    GamePlayer& player = *players.playerAt(1);
    player.init(side("FactionRich"));
    // The argument marks a radar that a power shortage cannot disable; the second one is ordinary.
    player.addRadar(true);
    player.addRadar(false);
    player.getEnergy().adjustConsumption(5);
    EXPECT_TRUE(player.isRadarDisabled());
    // Radar as a whole is disabled, but the disable-proof one still counts. Once it is removed
    // below, the ordinary radar alone is not enough during the shortage.
    EXPECT_TRUE(player.hasRadar());
    EXPECT_EQ(player.radarNotices(), 0);
    player.removeRadar(true);
    EXPECT_FALSE(player.hasRadar());
}

} // namespace
