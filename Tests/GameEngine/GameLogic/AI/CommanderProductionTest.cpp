// The commander's production: the gate's start frames and money, the unit choice at each idle
// factory (value, counter score, anti-air, detector), the money each unit needs, the factory limit,
// the upgrade step and the producible types handed to the planner.

#include "Tests/GameEngine/GameLogic/AI/CommanderEconomyFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

using CommanderProductionTest = CommanderEconomyFixture;

// The frame of the first unit order line, 0 without one.
uint32_t firstUnitFrame(const std::vector<std::string>& lines)
{
    // Only unit orders carry " einheit ", so upgrade lines, which also start with KIBAU, are
    // passed over. The frame is read from the first match in log order. Because 0 means that no
    // unit was ordered, a case must never expect an order at frame 0.
    for (const std::string& line : lines) {
        unsigned frame = 0;
        if (line.find(" einheit ") != std::string::npos && std::sscanf(line.c_str(), "KIBAU %u ", &frame) == 1)
            return frame;
    }
    return 0;
}

// Each case runs the commander to one frame before the expected order and then onto it, so both a
// gate that opens too early and one that opens too late fail. Orders can only fall on decision
// steps, which is why the expected frames lie slightly after the gate frame.
TEST_F(CommanderProductionTest, TheGateOpensAtItsStartFrame)
{
    struct Case {
        const char* what;
        uint32_t startingMoney;
        uint32_t featuresOff;
        uint32_t graceEnd;
        int32_t difficulty;
        uint32_t createdAt; // decision steps at this + 62, then every 60 (hard) or 240 (easy) frames
        uint32_t firstUnit;
    };
    // The first hard case steps at 10062 and then every 60 frames: 10782 is still before the gate
    // at 10800, so the order comes at 10842. The easy case steps at 12062, 12302, 12542 and 12782,
    // and the last is the first one past 12600. The rich start steps at 1742 without ordering and
    // orders at 1802.
    const Case cases[] = {
        {"hard, standard money", 10000, 0x3800, 0, 2, 10000, 10842},
        {"hard, rich start", 20000, 0x3800, 0, 2, 1500, 1802},
        {"early production on", 10000, 0x2800, 0, 2, 5000, 5422},
        {"hard, 10-minute grace: units wait for it", 10000, 0x3800, 18000, 2, 12000, 12602},
        {"easy, 10-minute grace: the gate opens at 12,600", 10000, 0x3800, 18000, 0, 12000, 12782},
    };
    for (const Case& c : cases) {
        useSetup(c.startingMoney, c.featuresOff);
        harness.logic.setGraceEndFrame(c.graceEnd);
        harness.logic.setFrame(c.createdAt);
        // Money far above any unit's price plus reserves leaves the start frame as the only thing
        // that can hold an order back.
        money(100000);
        computer().addUpgrade(armour, 2); // complete: the gate's steps start no upgrade
        std::vector<Object*> factories = own("Factory", 2);
        BenchCommander& player = commander(0, c.difficulty);
        log.lines();
        run(player, c.firstUnit - 1);
        EXPECT_EQ(firstUnitFrame(linesStarting("KIBAU ")), 0u) << c.what;
        run(player, c.firstUnit);
        EXPECT_EQ(firstUnitFrame(linesStarting("KIBAU ")), c.firstUnit) << c.what;
        // The factories go before the next case, which creates its own pair under a new commander
        // and possibly an earlier clock. Leftovers would add idle factories to that case.
        for (Object* factory : factories)
            destroy(factory);
    }
}

// The gate needs both the start frame and enough free money. The threshold here is 2000 plus the
// 500 reserve plus the 800 held for the build list, so 3299 keeps it shut and 3300 opens it. The
// last check has enough money but is one frame early, which shows that money cannot replace the
// frame.
TEST_F(CommanderProductionTest, TheGateKeepsTheReservesFree)
{
    harness.logic.setFrame(10800);
    BenchCommander& player = commander();
    player.reserves(500, 0);
    entry("Tower", {0.0f, 0.0f, 0.0f}, false); // an automatic entry without a structure holds back 800
    ASSERT_EQ(player.buildListReserve(), 800);
    money(2000 + 500 + 800 - 1);
    EXPECT_FALSE(player.isProductionGateOpen(10800));
    money(2000 + 500 + 800);
    EXPECT_TRUE(player.isProductionGateOpen(10800));
    EXPECT_FALSE(player.isProductionGateOpen(10799));
}

// With no counter scores and no enemy model set, price decides. Owning more of a type lowers its
// value only from the sixth on: five Heavies still count 1500 each and beat the Tank, while six
// bring the value to 500, below 900.
TEST_F(CommanderProductionTest, WithoutAPlanTheMostExpensiveCandidateWinsUntilSixExist)
{
    money(10000);
    Object* factory = own("Factory");
    BenchCommander& player = commander();
    harness.logic.setFrame(11000);
    ASSERT_EQ(player.produceUnits(), 1);
    EXPECT_EQ(queuedAt(factory), (std::vector<std::string>{"Heavy"}));
    EXPECT_EQ(linesStarting("KIBAU "),
              (std::vector<std::string>{"KIBAU 11000 spieler 2 einheit Heavy kosten 1500 geld 10000 wahl kosten"}));

    own("Heavy", 5);
    // Emptying the queue makes the factory idle again, since units are only chosen for idle
    // factories. The order counter is not touched by this, so it reaches three at the end although
    // the queue never holds more than one unit.
    production(factory).units.clear();
    player.produceUnits();
    EXPECT_EQ(queuedAt(factory), (std::vector<std::string>{"Heavy"})) << "five do not lower its value";
    own("Heavy");
    production(factory).units.clear();
    player.produceUnits();
    EXPECT_EQ(queuedAt(factory), (std::vector<std::string>{"Tank"})) << "six: 1,500 / 3 is below the tank's 900";
    EXPECT_EQ(player.getUnitsOrdered(), 3);
}

// The label after " wahl " tells which rule made the choice, so a case fails even when the right
// unit was picked for the wrong reason. In the case that both flies and hides, the detector is
// chosen although anti-air is also wanted and the Tank has a counter score, which fixes the
// detector rule as the strongest.
TEST_F(CommanderProductionTest, TheChoiceOrderValueCounterAntiAirDetector)
{
    struct Case {
        const char* what;
        // A set bit switches a feature off. The values 0x3800 and 0x3820 differ only in 0x20, the
        // counter choice; without it the commander falls back to price unless the anti-air or
        // detector rule applies.
        uint32_t featuresOff;
        bool air;
        bool stealth;
        int32_t seekersOwned;
        int32_t flaksOwned;
        // The Heavy's 1500 would still beat the Flak's doubled 1400, so the doubling only becomes
        // visible once the Heavy cannot be built.
        bool heavyRefused;
        const char* unit;
        const char* label;
    };
    const Case cases[] = {
        {"the counter score", 0x3800, false, false, 0, 0, false, "Tank", "konter"},
        {"counter switched off", 0x3820, false, false, 0, 0, false, "Heavy", "kosten"},
        {"counter off, the enemy flies", 0x3820, true, false, 0, 0, false, "Flak", "luftabwehr"},
        {"the enemy flies, anti-air share 0.5 reached", 0x3800, true, false, 0, 1, false, "Tank", "konter"},
        {"counter off, the enemy hides", 0x3820, false, true, 0, 0, false, "Seeker", "detektor"},
        {"the enemy hides, two detectors", 0x3800, false, true, 2, 0, false, "Tank", "konter"},
        {"flies and hides", 0x3800, true, true, 1, 0, false, "Seeker", "detektor"},
        // Without the heavy: the flak's doubled value (1,400) beats the tank's 900.
        {"counter off, the enemy flies, share reached, no heavy", 0x3820, true, false, 0, 1, true, "Flak", "kosten"},
    };
    for (const Case& c : cases) {
        useSetup(10000, c.featuresOff);
        money(10000);
        Object* factory = own("Factory");
        std::vector<Object*> army = own("Seeker", c.seekersOwned);
        for (Object* flak : own("Flak", c.flaksOwned))
            army.push_back(flak);
        // The anti-air share is measured in army value. With one Flak of 700 beside this Rifle of
        // 300 the share is 700 / 1000 = 0.7, above the wanted 0.5, so no further Flak is forced.
        // Without a Flak the share is 0.
        army.push_back(own("Rifle")); // 300 of army value that hits no aircraft
        BenchCommander& player = commander();
        player.enemyModel(c.air, c.stealth, 0.5f);
        // The Tank must win on score alone: it costs 900 against the Heavy's 1500, so a choice by
        // price would give a different unit.
        player.counterScores({{harness.thing("Tank"), 5.0f}, {harness.thing("Heavy"), 0.0f}});
        economy.refused.clear();
        if (c.heavyRefused)
            economy.refused.insert("Heavy");
        // Reading the log here discards lines from the setup, so that the check below can insist
        // on exactly one KIBAU line for this case.
        log.lines();
        ASSERT_EQ(player.produceUnits(), 1) << c.what;
        EXPECT_EQ(queuedAt(factory), (std::vector<std::string>{c.unit})) << c.what;
        const std::vector<std::string> lines = linesStarting("KIBAU ");
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(std::string(" einheit ") + c.unit + " "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(std::string(" wahl ") + c.label), std::string::npos) << lines[0];
        destroy(factory);
        for (Object* unit : army)
            destroy(unit);
    }
}

// One Seeker stands and two are wanted, so the first factory fills the gap. Orders given within
// the same step must count at once; otherwise all three factories would order a detector.
TEST_F(CommanderProductionTest, DetectorsOnlyUntilTheArmyHoldsTwoOnePerFactory)
{
    useSetup(10000, 0x3820); // counter off
    money(10000);
    std::vector<Object*> factories = own("Factory", 3);
    own("Seeker");
    BenchCommander& player = commander();
    player.enemyModel(false, true);
    EXPECT_EQ(player.produceUnits(), 3);
    EXPECT_EQ(queuedAt(factories[0]), (std::vector<std::string>{"Seeker"}));
    EXPECT_EQ(queuedAt(factories[1]), (std::vector<std::string>{"Heavy"})) << "the first order made two detectors";
    EXPECT_EQ(queuedAt(factories[2]), (std::vector<std::string>{"Heavy"}));

    // Only the stealth flag changes the outcome here. The queues are emptied and a single Seeker
    // stands, so the army is still short of two detectors, yet the Heavy is ordered.
    player.enemyModel(false, false);
    for (Object* factory : factories)
        production(factory).units.clear();
    destroy(factories[1]);
    destroy(factories[2]);
    player.produceUnits();
    EXPECT_EQ(queuedAt(factories[0]), (std::vector<std::string>{"Heavy"})) << "no stealth, no detector";
}

// The factor scales the spare money but not the price. At factor 2 the Rifle needs 2 x 4000 =
// 8000, while the Tank needs 900 + 2 x 1000 = 2900. Each limit is tested one below and exactly on
// it, so reaching it is enough.
TEST_F(CommanderProductionTest, InfantryNeedsFourThousandFreeVehiclesAThousandBeyondTheirCost)
{
    struct Case {
        uint32_t startingMoney; // the money factor: 1 or 2
        const char* only;       // the one type the factory may make
        uint32_t money;
        bool queued;
    };
    const Case cases[] = {
        {10000, "Rifle", 3999, false}, {10000, "Rifle", 4000, true},  {10000, "Tank", 1899, false},
        {10000, "Tank", 1900, true},   {20000, "Rifle", 7999, false}, {20000, "Rifle", 8000, true},
        {20000, "Tank", 2899, false},  {20000, "Tank", 2900, true},
    };
    for (const Case& c : cases) {
        useSetup(c.startingMoney);
        money(c.money);
        // Refusing every unit but one keeps the commander from switching to another type that the
        // money would allow, so the result depends on the limit of that type alone.
        economy.refused = {"Rifle", "Tank", "Heavy", "Flak", "Seeker"};
        economy.refused.erase(c.only);
        Object* factory = own("Factory");
        BenchCommander& player = commander();
        EXPECT_EQ(player.produceUnits(), c.queued ? 1 : 0) << c.only << " with " << c.money;
        EXPECT_EQ(queuedAt(factory).size(), c.queued ? 1u : 0u) << c.only << " with " << c.money;
        destroy(factory);
    }
}

TEST_F(CommanderProductionTest, TheFactoryLimitCountsOnlyFactoriesThatQueued)
{
    money(10000);
    std::vector<Object*> factories = own("Factory", 4);
    // The refusing factory stands second, so the walk has to go past it to reach its limit of two.
    // Orders land at the first and third factories and the fourth is never used. The refused
    // attempt writes no log line either.
    production(factories[1]).refuseUnits = true;
    BenchCommander& easy = commander(0, 0); // at most two factories per step
    ASSERT_EQ(easy.difficultyParameters().factoryLimit, 2);
    EXPECT_EQ(easy.produceUnits(), 2);
    EXPECT_EQ(queuedAt(factories[0]).size(), 1u);
    EXPECT_EQ(queuedAt(factories[2]).size(), 1u) << "the refusing factory does not count";
    EXPECT_TRUE(queuedAt(factories[3]).empty());
    EXPECT_EQ(linesStarting("KIBAU ").size(), 2u);
}

// An upgrade needs its price plus the spare sum: 1000 + 1000 = 2000 for personality 0 and 1000 +
// 500 = 1500 for personality 2. The limit itself is enough. The logged money is the amount before
// the purchase.
TEST_F(CommanderProductionTest, UpgradesOnePerStepTheTechnicianWithHalfTheSpareMoney)
{
    harness.logic.setFrame(11000);
    std::vector<Object*> factories = own("Factory", 2);
    struct Case {
        int32_t personality;
        uint32_t money;
        bool started;
    };
    // The armour costs 1,000; the standard commander keeps 1,000 spare, the technician 500.
    const Case cases[] = {{0, 1999, false}, {0, 2000, true}, {2, 1499, false}, {2, 1500, true}};
    for (const Case& c : cases) {
        money(c.money);
        // An armour upgrade left in a queue by an earlier case would distort the next one, as the
        // factories are shared by all cases.
        for (Object* factory : factories)
            production(factory).upgrades.clear();
        BenchCommander& player = commander(c.personality);
        log.lines();
        EXPECT_EQ(player.buyUpgrade(), c.started) << c.personality << " with " << c.money;
        EXPECT_EQ(production(factories[0]).upgrades.size(), c.started ? 1u : 0u);
        EXPECT_TRUE(production(factories[1]).upgrades.empty()) << "one upgrade per step";
        if (c.started) {
            EXPECT_EQ(linesStarting("KIBAU "),
                      (std::vector<std::string>{"KIBAU 11000 spieler 2 upgrade Upgrade_Armour kosten 1000 geld " +
                                                std::to_string(c.money)}));
        }
    }
}

TEST_F(CommanderProductionTest, ProducibleTypesAreTheArmedCandidatesOnceEach)
{
    own("Factory", 2);
    own("Plant");
    BenchCommander& player = commander();
    // The list starts with a junk entry to prove that the call replaces the old content instead of
    // appending. If the entry survived, its index 99 would be used below to look up a template.
    std::vector<PlannerCandidate> types{{99, 1}};
    player.collectProducibleTypes(types);
    // The planner knows types only by index, so each index is translated back through its template
    // table. Comparing template and price in order also pins the sequence in which types are
    // handed over.
    std::vector<std::pair<const ThingTemplate*, int32_t>> listed;
    for (const PlannerCandidate& candidate : types)
        listed.emplace_back(player.planner().typeTemplates()[static_cast<std::size_t>(candidate.typeIndex)],
                            candidate.playerCost);
    const std::vector<std::pair<const ThingTemplate*, int32_t>> expected{{harness.thing("Rifle"), 300},
                                                                         {harness.thing("Tank"), 900},
                                                                         {harness.thing("Heavy"), 1500},
                                                                         {harness.thing("Flak"), 700},
                                                                         {harness.thing("Seeker"), 600}};
    EXPECT_EQ(listed, expected) << "no harvester, no repeats";
    EXPECT_TRUE(player.canHitAircraft(harness.thing("Flak")));
    EXPECT_FALSE(player.canHitAircraft(harness.thing("Tank")));
    EXPECT_FALSE(player.canHitAircraft(harness.thing("Factory")));
}

} // namespace
