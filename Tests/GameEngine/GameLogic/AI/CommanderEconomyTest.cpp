// The commander's economy: the money held back for the build list, placement near the base, the
// watch over its own build orders, the turtle's defences, extra war factories, the detector and the
// unit orders by kind.

#include "Tests/GameEngine/GameLogic/AI/CommanderEconomyFixture.h"

#include "GameEngine/Common/System/GameMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Tests;

using CommanderEconomyTest = CommanderEconomyFixture;

// The placement lambda decides whether each spot is legal, and economy.checks records every query.
// Refusing everything first exposes the whole search order; a second pass then accepts a single
// spot to show what a success writes.
TEST_F(CommanderEconomyTest, PlaceNearBaseTriesFourRingsOfSixteenWithoutMarks)
{
    BenchCommander& player = commander();
    economy.placement = [](const Coord3D&, const ThingTemplate&) { return BuildAssistant::LBC_OBJECTS_IN_THE_WAY; };
    // A non-zero start value tells the two outcomes apart: a failed search must leave 40 standing,
    // while a successful one sets the timer to 0.
    player.setStructureTimer(40);
    EXPECT_FALSE(player.placeNearBase(harness.thing("Tower")));
    // Four rings of sixteen angles make 64 queries. After all are refused, the build list and the
    // watched orders must still be empty, so a failed search leaves nothing to undo.
    ASSERT_EQ(economy.checks.size(), 64u);
    for (const EconomyAssistant::Check& check : economy.checks) {
        EXPECT_EQ(check.options, 0x7u | BuildAssistant::NO_PLACEMENT_MARKS);
        EXPECT_EQ(check.builder, nullptr);
    }
    EXPECT_EQ(computer().getBuildList(), nullptr);
    EXPECT_TRUE(player.getBuildOrders().empty());
    EXPECT_EQ(player.structureTimer(), 40);
    // The base at (1000, 1000) of radius 200: rings of 160, 220, 260 and 310; angles 0, +1, -1, ...,
    // -7, +8 eighths of pi from the reference (0 without a focus enemy).
    struct Spot {
        std::size_t check;
        float radius;
        float eighths;
    };
    // The check index is ring * 16 + step. Steps alternate around the reference angle, so step 14
    // is -7 and step 15 is +8. Index 16 starts the second ring, and 63 = 3 * 16 + 15 is the last
    // step of the outermost one.
    for (const Spot& spot :
         {Spot{0, 160.0f, 0.0f}, Spot{1, 160.0f, 1.0f}, Spot{2, 160.0f, -1.0f}, Spot{14, 160.0f, -7.0f},
          Spot{15, 160.0f, 8.0f}, Spot{16, 220.0f, 0.0f}, Spot{63, 310.0f, 8.0f}}) {
        const float angle = spot.eighths * PI / 8.0f;
        // For check 15 the angle is 8 * PI / 8 = PI, which gives (840, 1000). The tolerance
        // absorbs float rounding in the sine and cosine.
        EXPECT_NEAR(economy.checks[spot.check].position.x, 1000.0f + std::cos(angle) * spot.radius, 0.01f)
            << spot.check;
        EXPECT_NEAR(economy.checks[spot.check].position.y, 1000.0f + std::sin(angle) * spot.radius, 0.01f)
            << spot.check;
    }

    // The third spot is legal: a priority entry there, watched, and the base building looks at once.
    economy.checks.clear();
    // The size is already 3 when the third spot is judged, because the query is recorded before
    // this lambda runs. That spot is index 2: radius 160 at -PI / 8, about (1147.8, 938.8).
    economy.placement = [this](const Coord3D&, const ThingTemplate&) {
        return economy.checks.size() == 3 ? BuildAssistant::LBC_OK : BuildAssistant::LBC_OBJECTS_IN_THE_WAY;
    };
    harness.logic.setFrame(700);
    Coord3D spot{};
    ASSERT_TRUE(player.placeNearBase(harness.thing("Tower"), &spot));
    EXPECT_EQ(economy.checks.size(), 3u);
    EXPECT_EQ(spot.x, economy.checks[2].position.x);
    const BuildListInfo* head = computer().getBuildList();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->templateName, AsciiString("Tower"));
    EXPECT_TRUE(head->priorityBuild);
    EXPECT_EQ(head->location.x, spot.x);
    ASSERT_EQ(player.getBuildOrders().size(), 1u);
    // The watch starts at the frame of placement; checkBuildOrders later measures the waiting time
    // from this value.
    EXPECT_EQ(player.getBuildOrders()[0].waitFrame, 700u);
    EXPECT_EQ(player.structureTimer(), 0);
}

TEST_F(CommanderEconomyTest, TheBudgetHoldsBackTheFirstOpenEntryUnlessSwitchedOff)
{
    harness.load("Object Depot\n  KindOf = STRUCTURE CASH_GENERATOR\n  BuildCost = 1200\nEnd\n");
    BenchCommander& player = commander();
    entry("Tower", {0.0f, 0.0f, 0.0f}, false);   // automatic: 800
    entry("Plant", {100.0f, 0.0f, 0.0f}, false); // a later automatic entry changes nothing
    EXPECT_EQ(player.buildListReserve(), 800);
    EXPECT_FALSE(player.hasOpenPriorityOrder());
    entry("Depot", {200.0f, 0.0f, 0.0f}, true); // a priority income building holds nothing
    EXPECT_EQ(player.buildListReserve(), 800);
    EXPECT_TRUE(player.hasOpenPriorityOrder());
    // This entry stands last in the list yet decides the reserve: an open priority entry goes
    // before the automatic Tower. The result is the Turret's 500 alone, not 500 + 800, since one
    // entry is held back for at a time.
    entry("Turret", {300.0f, 0.0f, 0.0f}, true, 0xFFFFFFFF); // a priority entry without limit: at once
    EXPECT_EQ(player.buildListReserve(), 500);
    Object* built = own("Turret", 300.0f, 0.0f);
    // An entry counts as built through its objectID, so the standing Turret has to be linked by
    // hand. After that the reserve falls back to the Tower's 800.
    for (BuildListInfo* at = computer().getBuildList(); at != nullptr; at = at->getNext())
        if (at->templateName == AsciiString("Turret"))
            at->objectID = built->getID();
    EXPECT_EQ(player.buildListReserve(), 800) << "a standing structure holds nothing back";
    // The standing Turret and the list entry that refers to it count once, not twice.
    EXPECT_EQ(player.countOwnedAndOrdered(harness.thing("Turret")), 1);
    EXPECT_EQ(player.countOwnedAndOrdered(harness.thing("Depot")), 1) << "the open priority entry";

    // With the budget off nothing is held back and the open entry blocks no step.
    useSetup(10000, 0x3800 | 0x400);
    // The same commander object is asked again after the setup changed, so the switch has to take
    // effect without a new commander being made.
    EXPECT_EQ(player.buildListReserve(), 0);
    EXPECT_FALSE(player.hasOpenPriorityOrder());
    own("Dozer");
    money(5000);
    player.enemyModel(false, true);
    harness.logic.setFrame(900);
    // Reading the log also empties it, so the comparison below sees just what buildDetector wrote.
    log.lines();
    player.buildDetector();
    EXPECT_EQ(
        linesStarting("KIWIRTSCHAFT "),
        (std::vector<std::string>{"KIWIRTSCHAFT 900 spieler 2 bau Tower bestand 0 ziel 1 vorrat 0 grund detektor"}));
    player.buildDetector();
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT ").empty()) << "one detector, built or ordered";

    useSetup(10000);
    BenchCommander& budgeted = commander();
    budgeted.enemyModel(false, true);
    // The list still holds Tower entries from the steps above. Left in place, they could explain
    // the silence as a detector already on order; clearing them leaves the open Depot entry as the
    // cause.
    computer().setBuildList(nullptr);
    entry("Depot", {200.0f, 0.0f, 0.0f}, true);
    budgeted.buildDetector();
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT ").empty()) << "the open priority entry blocks";
}

TEST_F(CommanderEconomyTest, AnOrderIsCancelledOnceItStoodAffordableForMoreThan1800Frames)
{
    harness.logic.setFrame(1000);
    BenchCommander& player = commander();
    ASSERT_TRUE(player.placeNearBase(harness.thing("Tower")));
    // The location is copied now because the cancellation line at the end must name this same
    // spot.
    const Coord3D at = computer().getBuildList()->location;
    money(799); // the tower costs 800
    // The loop spans 8,000 frames, far beyond the limit of 1,800. The order survives because each
    // check made while the money is short moves waitFrame up to the current frame.
    for (uint32_t frame = 1000; frame <= 9000; frame += 1000) {
        harness.logic.setFrame(frame);
        player.checkBuildOrders();
    }
    ASSERT_EQ(player.getBuildOrders().size(), 1u) << "never while the money stays short";
    EXPECT_EQ(player.getBuildOrders()[0].waitFrame, 9000u);
    money(800);
    // The last short check was at 9000, so 10800 is exactly 1,800 frames later and the order
    // stays. At 10801 the difference is 1,801 and it is cancelled.
    harness.logic.setFrame(10800);
    player.checkBuildOrders();
    ASSERT_EQ(player.getBuildOrders().size(), 1u);
    log.lines();
    harness.logic.setFrame(10801);
    player.checkBuildOrders();
    EXPECT_TRUE(player.getBuildOrders().empty());
    // Cancelling leaves the entry in the build list but takes its rebuilds away. With none left it
    // no longer counts as an open priority order, so it stops blocking other steps.
    EXPECT_EQ(computer().getBuildList()->numRebuilds, 0u);
    char line[160];
    std::snprintf(line, sizeof(line), "KIWIRTSCHAFT 10801 spieler 2 auftrag_abgebrochen Tower ort %.0f %.0f", at.x,
                  at.y);
    EXPECT_EQ(linesStarting("KIWIRTSCHAFT "), (std::vector<std::string>{line}));
    EXPECT_FALSE(player.hasOpenPriorityOrder());

    // A built order is dropped without a line.
    ASSERT_TRUE(player.placeNearBase(harness.thing("Turret")));
    // The cancelled Tower is still in the list, so this relies on a new priority entry going to
    // the front: the head is the Turret just ordered.
    computer().getBuildList()->objectID = own("Turret")->getID();
    player.checkBuildOrders();
    EXPECT_TRUE(player.getBuildOrders().empty());
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT ").empty());
}

TEST_F(CommanderEconomyTest, ATurtleKeepsFourDefenceSitesAndALostOneMakesRoom)
{
    own("Dozer");
    money(20000);
    harness.logic.setFrame(2249);
    BenchCommander& turtle = commander(3);
    turtle.buildBaseDefenses();
    EXPECT_TRUE(turtle.getDefenseSites().empty()) << "from frame 2,250";
    harness.logic.setFrame(2250);
    // The frame limit is met here, so the personality alone keeps this commander from ordering.
    BenchCommander& standard = commander(0);
    standard.buildBaseDefenses();
    EXPECT_TRUE(standard.getDefenseSites().empty()) << "the turtle only";

    BenchCommander& player = commander(3);
    // A spot is taken while a build-list entry stands there.
    economy.placement = [this](const Coord3D& at, const ThingTemplate&) {
        for (const BuildListInfo* taken = computer().getBuildList(); taken != nullptr; taken = taken->getNext())
            if (std::fabs(taken->location.x - at.x) < 1.0f && std::fabs(taken->location.y - at.y) < 1.0f)
                return BuildAssistant::LBC_OBJECTS_IN_THE_WAY;
        return BuildAssistant::LBC_OK;
    };
    std::vector<Object*> defences;
    log.lines();
    // Each round orders one defence, checks that a second call adds nothing while the entry is
    // open, then plays the base building's part. The fifth round must find the limit of four
    // reached and leave through the break.
    for (int i = 0; i < 5; ++i) {
        player.buildBaseDefenses();
        if (player.getDefenseSites().size() == defences.size())
            break;
        ASSERT_TRUE(player.hasOpenPriorityOrder()) << "the entry waits for the base building";
        player.buildBaseDefenses();
        EXPECT_EQ(player.getDefenseSites().size(), defences.size() + 1) << "nothing more while it waits";
        const Coord3D spot = player.getDefenseSites().back().position;
        // The base building builds it (using the entry's one rebuild) 30 from the spot.
        defences.push_back(own("Turret", spot.x + 30.0f, spot.y));
        computer().getBuildList()->objectID = defences.back()->getID();
        // With the object linked and no rebuild left the entry is closed, which lets the next
        // round order again.
        computer().getBuildList()->numRebuilds = 0;
    }
    EXPECT_EQ(player.getDefenseSites().size(), 4u);
    std::vector<std::string> lines = linesStarting("KIWIRTSCHAFT ");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "KIWIRTSCHAFT 2250 spieler 2 bau Turret bestand 0 ziel 4 vorrat 0 grund abwehr");
    EXPECT_EQ(lines[3], "KIWIRTSCHAFT 2250 spieler 2 bau Turret bestand 3 ziel 4 vorrat 0 grund abwehr");

    // The position is copied first, since the next call drops the lost site. Sites and defences
    // were appended in the same order, so index 1 means the same one in both.
    const Coord3D lost = player.getDefenseSites()[1].position;
    destroy(defences[1]);
    harness.logic.setFrame(2400);
    player.buildBaseDefenses();
    char line[160];
    std::snprintf(line, sizeof(line), "KIWIRTSCHAFT 2400 spieler 2 abwehr_verloren ort %.0f %.0f", lost.x, lost.y);
    lines = linesStarting("KIWIRTSCHAFT ");
    // One call does both jobs in this order: it reports and removes the lost site, then orders a
    // replacement. Three turrets still stand, hence "bestand 3", and 3 + 1 sites make four again.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(lines[1], "KIWIRTSCHAFT 2400 spieler 2 bau Turret bestand 3 ziel 4 vorrat 0 grund abwehr");
    EXPECT_EQ(player.getDefenseSites().size(), 4u);
}

TEST_F(CommanderEconomyTest, ExtraWarFactoriesNeedARichStartUnderTheDefaultSwitches)
{
    struct Case {
        uint32_t startingMoney;
        uint32_t featuresOff;
        uint32_t frame;
        int32_t plantsOwned;
        int32_t target; // 0: no order
    };
    // Cases come in pairs around each threshold. A rich start reaches target 2 at frame 1800 and 3
    // at 3600; with "fabriken" on (0x3000, without the 0x800 bit) a start of 10,000 gets there at
    // 4500 and 9000.
    const Case cases[] = {
        {10000, 0x3800, 9000, 1, 0}, // "fabriken" off: only a rich start
        {20000, 0x3800, 1799, 1, 0}, {20000, 0x3800, 1800, 1, 2}, {20000, 0x3800, 3600, 1, 3},
        {20000, 0x3800, 3600, 3, 0}, {20000, 0x3800, 3600, 0, 0}, // the first comes from the build list
        {10000, 0x3000, 4499, 1, 0}, {10000, 0x3000, 4500, 1, 2}, {10000, 0x3000, 9000, 2, 3},
    };
    own("Dozer");
    money(50000);
    for (const Case& c : cases) {
        useSetup(c.startingMoney, c.featuresOff);
        // An order left from the previous case would count as a plant or block the step as an open
        // priority entry.
        computer().setBuildList(nullptr);
        std::vector<Object*> plants = own("Plant", c.plantsOwned);
        harness.logic.setFrame(c.frame);
        BenchCommander& player = commander();
        log.lines();
        player.buildExtraWarFactory();
        const std::vector<std::string> lines = linesStarting("KIWIRTSCHAFT ");
        if (c.target == 0) {
            EXPECT_TRUE(lines.empty()) << c.startingMoney << " at " << c.frame;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.startingMoney << " at " << c.frame;
            EXPECT_EQ(lines[0], "KIWIRTSCHAFT " + std::to_string(c.frame) + " spieler 2 bau Plant bestand " +
                                    std::to_string(c.plantsOwned) + " ziel " + std::to_string(c.target) +
                                    " vorrat 0 grund produktion");
        }
        for (Object* plant : plants)
            destroy(plant);
    }

    // The easy commander's factory limit skips the step.
    useSetup(20000);
    computer().setBuildList(nullptr);
    own("Plant");
    harness.logic.setFrame(3600);
    // The same money, frame and single plant gave target 3 in the table above, so the difficulty
    // of 0 is what makes the difference.
    BenchCommander& easy = commander(0, 0);
    easy.buildExtraWarFactory();
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT ").empty());
}

TEST_F(CommanderEconomyTest, UnitOrdersByKindStopEverythingAtTheFirstShortMoney)
{
    harness.logic.setFrame(500);
    own("Factory", 2);
    const auto heavyOrFlak = [](const ThingTemplate& type) {
        return type.getName() == "Heavy" || type.getName() == "Flak";
    };
    struct Case {
        uint32_t money;
        int32_t unitReserve;
        int32_t ordered;
    };
    // The heavy (1,500) comes first at each factory; the flak (700) would fit after it.
    const Case cases[] = {{1799, 0, 0}, {1800, 0, 2}, {1899, 100, 0}, {1900, 100, 2}};
    for (const Case& c : cases) {
        money(c.money);
        BenchCommander& player = commander();
        player.reserves(0, c.unitReserve);
        log.lines();
        EXPECT_EQ(player.orderUnitsOfKind(heavyOrFlak, "sammler", 0, 5), c.ordered) << c.money;
        EXPECT_EQ(player.getEconomyOrders(), c.ordered);
        if (c.ordered == 2) {
            EXPECT_EQ(linesStarting("KIWIRTSCHAFT "),
                      (std::vector<std::string>{"KIWIRTSCHAFT 500 spieler 2 sammler Heavy bestand 0 ziel 5",
                                                "KIWIRTSCHAFT 500 spieler 2 sammler Heavy bestand 1 ziel 5"}));
        }
        // The factories outlive the case, so their queues are emptied; units queued earlier would
        // otherwise carry over into the next one.
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->findProductionUpdate() != nullptr)
                production(object).units.clear();
    }
    // The wanted count is reached after one.
    money(5000);
    BenchCommander& player = commander();
    // Four are present and five wanted, so the second factory gets no order although the money
    // would allow it.
    EXPECT_EQ(player.orderUnitsOfKind(heavyOrFlak, "hacker", 4, 5), 1);
}

} // namespace
