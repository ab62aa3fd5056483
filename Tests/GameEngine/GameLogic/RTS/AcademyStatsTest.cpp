// The academy statistics of real players: the dozer's command set and the supply-centre cost, the
// unsupported side, the income, production and power gaps, the three tiers of advice and the client
// random generator, the early-structure flags, the hooks the modules call, and the player's save.

#include "GameEngine/GameLogic/RTS/AcademyStats.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

const char* const ACADEMY_FACTIONS = "PlayerTemplate FactionBlue\n  Side = USA\n  StartMoney = 800\nEnd\n"
                                     "PlayerTemplate FactionSample\n  Side = SampleSide\n  StartMoney = 800\nEnd\n";

// A dozer whose set builds a supply centre (cost 1500) and a command centre; a trooper; a barracks;
// and one structure of every kind the first two tiers and the early flags of the third ask about.
const char* const ACADEMY_TYPES =
    "Object TestSupplyCenter\n  KindOf = STRUCTURE IMMOBILE FS_SUPPLY_CENTER\n  BuildCost = 1500\nEnd\n"
    "Object TestCommandCenter\n  KindOf = STRUCTURE IMMOBILE COMMANDCENTER\n  BuildCost = 2000\nEnd\n"
    "CommandButton TestCommand_ConstructCenter\n  Command = DOZER_CONSTRUCT\n"
    "  Object = TestCommandCenter\nEnd\n"
    "CommandButton TestCommand_ConstructSupply\n  Command = DOZER_CONSTRUCT\n"
    "  Object = TestSupplyCenter\nEnd\n"
    "CommandSet TestDozerCommandSet\n  1 = TestCommand_ConstructCenter\n"
    "  2 = TestCommand_ConstructSupply\nEnd\n"
    "Object TestDozer\n  KindOf = VEHICLE DOZER\n  CommandSet = TestDozerCommandSet\nEnd\n"
    "Object TestTrooper\n  KindOf = INFANTRY\nEnd\n"
    "Object TestBarracks\n  KindOf = STRUCTURE IMMOBILE FS_BARRACKS\nEnd\n"
    "Object TestEverything\n  KindOf = STRUCTURE IMMOBILE FS_SUPPLY_CENTER DOZER HARVESTER HERO "
    "FS_BLACK_MARKET FS_BARRACKS FS_WARFACTORY FS_ADVANCED_TECH\nEnd\n";

class AcademyStatsTest : public ::testing::Test, protected TwoSideScenario {
protected:
    void SetUp() override
    {
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        startMatch(ACADEMY_FACTIONS, ACADEMY_TYPES, 32, 32);
        upgrades.init();
        ASSERT_EQ(loadDefinitions("Upgrade Upgrade_TestRadar\n  AcademyClassify = ACT_UPGRADE_RADAR\nEnd\n"
                                  "Upgrade Upgrade_TestArmor\nEnd\n"),
                  "");
        radar = upgrades.findUpgrade(AsciiString("Upgrade_TestRadar"));
        armor = upgrades.findUpgrade(AsciiString("Upgrade_TestArmor"));
        ASSERT_NE(radar, nullptr);
        superweapon.definition().academyClassify = ACT_SUPERPOWER;
        setFrame(0);
    }
    void TearDown() override
    {
        s.h.logic.logic.reset();
        TheCommandButtonStore = nullptr;
        TheCommandSetStore = nullptr;
    }

    GamePlayer& human() { return player(1); }
    AcademyStats& stats() { return human().getAcademyStats(); }
    void setFrame(uint32_t frame) { s.h.logic.logic.setFrame(frame); }
    // A produced unit or finished structure of the human player at `frame`.
    void produce(const char* type, uint32_t frame)
    {
        setFrame(frame);
        human().onUnitProduced(nullptr, *make(type, 1, 100.0f, 100.0f));
    }
    // The labels of one advice (its text without the two leading line breaks).
    std::string advice()
    {
        AcademyAdviceInfo info;
        if (!stats().calculateAcademyAdvice(&info))
            return std::string();
        std::string text;
        for (int i = 0; i < info.text.getLength(); ++i)
            text.push_back(static_cast<char>(info.text.getCharAt(i)));
        EXPECT_EQ(text.substr(0, 2), "\n\n");
        EXPECT_EQ(info.tipCount, 1);
        return text.substr(2);
    }
    // Every hint of the first two tiers and the early flags of the third stop applying; without
    // `research` the radar upgrade is granted, so "ResearchUpgrades" still applies.
    void satisfyFirstTiers(bool research = true)
    {
        AcademyStats& a = stats();
        a.noteUpgradeResearched(radar, !research);
        a.recordStructureCaptured();
        a.recordPurchasePointsSpent(1);
        a.noteSpecialPowerUsed(&superweapon);
        a.recordStructureGarrisoned();
        a.noteDragSelection();
        a.noteDoubleClickOrder();
        a.applyStagedNotes();
        a.recordHotkeySelection();
        a.recordOccupantKilledByClearing();
        a.recordGuardAbilityUse();
        produce("TestEverything", 100); // two supply centres, dozers, gatherers, heroes, ...
        produce("TestEverything", 100);
        produce("TestTrooper", 100);
        TheWritableGlobalData->useAlternateMouse = true;
    }

    CommandButtonStore buttons;
    CommandSetStore sets{buttons};
    UpgradeCenter upgrades;
    const UpgradeTemplate* radar = nullptr;
    const UpgradeTemplate* armor = nullptr;
    SpecialPowerTemplate superweapon;
};

TEST_F(AcademyStatsTest, TheDozersCommandSetGivesTheSupplyCentreAndItsCost)
{
    // No dozer at the reset: 1000.
    EXPECT_EQ(stats().getSupplyCenterCost(), 1000u);
    EXPECT_FALSE(stats().isUnsupportedSide());

    make("TestDozer", 1, 50.0f, 50.0f);
    stats().init(&human());
    EXPECT_EQ(stats().getSupplyCenterCost(), 1500u);
    ASSERT_NE(stats().getSupplyCenterTemplate(), nullptr);
    EXPECT_STREQ(stats().getSupplyCenterTemplate()->getName().str(), "TestSupplyCenter");
    ASSERT_NE(stats().getCommandCenterTemplate(), nullptr);
    EXPECT_STREQ(stats().getCommandCenterTemplate()->getName().str(), "TestCommandCenter");

    // Money 800 is below the cost: the first update notes it.
    setFrame(30);
    stats().update();
    EXPECT_TRUE(stats().couldNotAffordSupplyCenter());
}

TEST_F(AcademyStatsTest, TheFirstUpdateFindsADozerMadeAfterTheReset)
{
    make("TestDozer", 1, 50.0f, 50.0f);
    setFrame(29);
    stats().update();
    EXPECT_EQ(stats().getDozersBuilt(), 0u) << "nothing before frame 30";
    setFrame(30);
    stats().update();
    EXPECT_EQ(stats().getSupplyCenterCost(), 1500u);
    EXPECT_EQ(stats().getDozersBuilt(), 1u) << "the first update records every member";
    setFrame(60);
    stats().update();
    EXPECT_EQ(stats().getDozersBuilt(), 1u) << "only the first";
}

TEST_F(AcademyStatsTest, AnUnsupportedSideGathersNothingAndGetsNoAdvice)
{
    human().init(world.side("PlyrA", "FactionSample", true));
    ASSERT_TRUE(stats().isUnsupportedSide());
    produce("TestTrooper", 300);
    produce("TestEverything", 400);
    EXPECT_EQ(stats().getLastProductionFrame(), 0u);
    EXPECT_EQ(stats().getSupplyCentersBuilt(), 0u);
    AcademyAdviceInfo info;
    EXPECT_FALSE(stats().calculateAcademyAdvice(&info));
    EXPECT_EQ(info.tipCount, 0);
}

TEST_F(AcademyStatsTest, IncomeGapsAndTheNoIncomeHint)
{
    satisfyFirstTiers();
    // No deposit in the whole match.
    setFrame(1000);
    EXPECT_EQ(advice(), "ACADEMY:NoIncome");

    // Deposits at 100, 200 and 5000.
    stats().init(&human());
    satisfyFirstTiers();
    for (uint32_t frame : {100u, 200u, 5000u}) {
        setFrame(frame);
        human().getMoney().deposit(10);
    }
    EXPECT_EQ(stats().getLongestIncomeGap(), 4800u);
    EXPECT_EQ(advice(), "ACADEMY:NoIncome");

    // Every 60 frames from 30 on: the gap stays 60 until the advice comes more than 3600 frames later.
    stats().init(&human());
    satisfyFirstTiers();
    for (uint32_t frame = 30; frame <= 6030; frame += 60) {
        setFrame(frame);
        human().depositMoney(5, false);
        if (frame == 3030 || frame == 6030)
            produce("TestTrooper", frame); // production stays busy enough
    }
    human().getMoney().deposit(0); // no deposit
    EXPECT_EQ(stats().getLastDepositFrame(), 6030u);
    EXPECT_EQ(stats().getLongestIncomeGap(), 60u);
    setFrame(6030 + 3600);
    EXPECT_EQ(advice(), "") << "a gap of exactly 3600 does not apply, and nothing else does";
    EXPECT_EQ(stats().getLongestIncomeGap(), 3600u);
    setFrame(6030 + 3601);
    EXPECT_EQ(advice(), "ACADEMY:NoIncome");
}

TEST_F(AcademyStatsTest, OneApplicableHintIsAlwaysChosenAndTheNextTierWaits)
{
    AcademyStats& a = stats();
    // Tier 1 with only "ResearchUpgrades" left; "NoIncome" of tier 3 applies as well, yet never comes
    // (one hint a call).
    satisfyFirstTiers(false);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        seedRandom(seed);
        EXPECT_EQ(advice(), "ACADEMY:ResearchUpgrades") << seed;
    }
    // A granted upgrade is not a researched one; a researched armour upgrade is.
    EXPECT_EQ(a.getUpgradesResearched(), 0u);
    human().addAcademyUpgradeResearched(armor);
    EXPECT_EQ(a.getUpgradesResearched(), 1u);
    // Now the first two tiers are empty and the third answers.
    EXPECT_EQ(advice(), "ACADEMY:NoIncome");
}

TEST_F(AcademyStatsTest, TheAdviceDrawsOnlyFromTheClientGenerator)
{
    seedRandom(77);
    const RandomState logicBefore = getLogicRandomState();
    const uint32_t crcBefore = s.h.logic.logic.getCRC();
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i)
        seen.push_back(advice());
    EXPECT_EQ(getLogicRandomState(), logicBefore);
    EXPECT_EQ(s.h.logic.logic.getCRC(), crcBefore);
    // Many tier-1 hints apply: the draws advance the client generator and the hints differ.
    std::sort(seen.begin(), seen.end());
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 1);
    const int after = getClientRandomInt(0, 1 << 30);
    seedRandom(77);
    EXPECT_NE(getClientRandomInt(0, 1 << 30), after);
}

TEST_F(AcademyStatsTest, ProductionGapsAndEarlyStructures)
{
    produce("TestTrooper", 300);
    produce("TestTrooper", 9600);
    EXPECT_EQ(stats().getLongestProductionGap(), 9300u);
    EXPECT_EQ(stats().getLastProductionFrame(), 9600u);
    // A dozer and a harvester are not production of the gap.
    produce("TestDozer", 20000);
    EXPECT_EQ(stats().getLastProductionFrame(), 9600u);
    EXPECT_EQ(stats().getDozersBuilt(), 1u);

    produce("TestBarracks", 9000);
    EXPECT_TRUE(stats().getBuiltBarracksEarly());
    stats().init(&human());
    produce("TestBarracks", 9001);
    EXPECT_FALSE(stats().getBuiltBarracksEarly());
}

TEST_F(AcademyStatsTest, IdleProductionIsAFirstTierHint)
{
    satisfyFirstTiers();
    // Troopers at 300 and 9600: a gap of 9300 frames.
    produce("TestTrooper", 300);
    produce("TestTrooper", 9600);
    EXPECT_EQ(advice(), "ACADEMY:IdleBuildingUnits");
}

TEST_F(AcademyStatsTest, EveryHookOfTheModulesBumpsItsField)
{
    Player& asPlayer = human();
    AcademyStats& a = stats();
    struct Case {
        const char* hook;
        std::function<void()> call;
        std::function<uint32_t()> field;
    };
    const std::vector<Case> cases = {
        {"addAcademyBattlePlanUsed", [&] { asPlayer.addAcademyBattlePlanUsed(); },
         [&] { return uint32_t{a.getPickedBattlePlan()}; }},
        {"noteGuardOrder", [&] { asPlayer.noteGuardOrder(); }, [&] { return a.getGuardAbilityUses(); }},
        {"addAcademyUpgradeGranted", [&] { asPlayer.addAcademyUpgradeGranted(radar); },
         [&] { return uint32_t{a.getResearchedRadarUpgrade()}; }},
        {"addAcademySpecialPowerUsed", [&] { asPlayer.addAcademySpecialPowerUsed(&superweapon); },
         [&] { return a.getSuperweaponsUsed(); }},
        {"addAcademySalvageCollected", [&] { asPlayer.addAcademySalvageCollected(); },
         [&] { return a.getSalvagePickedUp(); }},
        {"addAcademyBuildingCaptured", [&] { asPlayer.addAcademyBuildingCaptured(); },
         [&] { return a.getStructuresCaptured(); }},
        {"addPilotKilled", [&] { asPlayer.addPilotKilled(); }, [&] { return a.getVehiclesMadeUnmanned(); }},
        {"addMineCleared", [&] { asPlayer.addMineCleared(); }, [&] { return a.getMinesCleared(); }},
        {"addGarrisonKilled", [&] { asPlayer.addGarrisonKilled(); }, [&] { return a.getOccupantsKilledByClearing(); }},
        {"addControlGroupUse", [&] { asPlayer.addControlGroupUse(); }, [&] { return a.getHotkeySelections(); }},
        {"addAcademyGarrisonEntered", [&] { asPlayer.addAcademyGarrisonEntered(); },
         [&] { return a.getStructuresGarrisoned(); }},
        {"addAcademyTunnelUse", [&] { asPlayer.addAcademyTunnelUse(); }, [&] { return a.getTunnelNetworkUses(); }},
        {"addAcademyDisguiseUsed", [&] { asPlayer.addAcademyDisguiseUsed(); }, [&] { return a.getDisguisesUsed(); }},
        {"addAcademyFirestormCreated", [&] { asPlayer.addAcademyFirestormCreated(); },
         [&] { return a.getFirestormsCreated(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.field(), 0u) << c.hook;
        c.call();
        EXPECT_EQ(c.field(), 1u) << c.hook;
    }
    // A special power of no academy class is not a superweapon; cash stolen has no field.
    SpecialPowerTemplate plain;
    asPlayer.addAcademySpecialPowerUsed(&plain);
    EXPECT_EQ(a.getSuperweaponsUsed(), 1u);
    EXPECT_EQ(human().getControlGroupUses(), 1);
}

TEST_F(AcademyStatsTest, StagedInterfaceNotesArriveAtTheNextLogicStep)
{
    stats().noteDragSelection();
    stats().noteDoubleClickOrder();
    stats().noteDoubleClickOrder();
    EXPECT_EQ(stats().getDragSelections(), 0u);
    const uint32_t crc = s.h.logic.logic.getCRC();
    human().applyStagedInterfaceNotes();
    EXPECT_EQ(stats().getDragSelections(), 1u);
    EXPECT_EQ(stats().getDoubleClickOrders(), 2u);
    EXPECT_EQ(s.h.logic.logic.getCRC(), crc);
}

// --- The player's save ---

std::vector<uint8_t> playerBytes(::Snapshot& snapshot)
{
    SaveMemoryXfer out;
    snapshot.xfer(out);
    return out.bytes();
}

TEST_F(AcademyStatsTest, ThePlayersVersion11BlockRoundTripsTheStatistics)
{
    satisfyFirstTiers();
    produce("TestTrooper", 300);
    setFrame(400);
    human().getMoney().deposit(5);
    stats().noteDragSelection(); // staged: the save counts it
    const std::vector<uint8_t> first = playerBytes(human());
    ASSERT_EQ(first.front(), 11);

    human().init(world.side("PlyrA", "FactionBlue", true));
    human().setDefaultTeam();
    EXPECT_EQ(stats().getSupplyCentersBuilt(), 0u);
    LoadMemoryXfer in(first);
    human().xfer(in);
    EXPECT_EQ(playerBytes(human()), first);
    EXPECT_EQ(stats().getSupplyCentersBuilt(), 2u);
    EXPECT_EQ(stats().getDragSelections(), 2u);
    EXPECT_EQ(stats().getLastDepositFrame(), 400u);
}

TEST_F(AcademyStatsTest, ALoadedGameGivesTheUnsavedGamesAdvice)
{
    satisfyFirstTiers();
    produce("TestTrooper", 300);
    const std::vector<uint8_t> saved = playerBytes(human());
    // The unsaved game goes on to frame 5000.
    produce("TestTrooper", 2000);
    const auto later = [&] {
        setFrame(5000);
        human().getMoney().deposit(1);
        seedRandom(5);
        const std::string text = advice();
        return std::make_pair(text, playerBytes(human()));
    };
    const auto unsaved = later();

    human().init(world.side("PlyrA", "FactionBlue", true));
    human().setDefaultTeam();
    setFrame(300);
    LoadMemoryXfer in(saved);
    human().xfer(in);
    produce("TestTrooper", 2000);
    EXPECT_EQ(later(), unsaved);
}

TEST_F(AcademyStatsTest, AVersion10BlockLoadsWithResetStatistics)
{
    human().setDefaultTeam();
    std::vector<uint8_t> bytes = playerBytes(human());
    // The academy block is the tail: its version byte and 43 fields (11 booleans, 32 numbers).
    const std::size_t academy = 1 + 11 + 32 * 4;
    ASSERT_GT(bytes.size(), academy);
    bytes.resize(bytes.size() - academy);
    bytes.front() = 10;

    stats().recordStructureCaptured();
    produce("TestTrooper", 700);
    LoadMemoryXfer in(bytes);
    human().xfer(in);
    EXPECT_EQ(stats().getStructuresCaptured(), 0u);
    EXPECT_EQ(stats().getLastProductionFrame(), 0u);
    EXPECT_FALSE(stats().isUnsupportedSide());
}

} // namespace
