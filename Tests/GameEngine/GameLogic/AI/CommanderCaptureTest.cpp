// The commander's technology capture: the outcomes of a running capture, the target and unit
// choice, the capture upgrade, and the harvester and hacker orders of the growth step beside it.

#include "Tests/GameEngine/GameLogic/AI/CommanderGrowthFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// Checks when the commander sends a sapper to capture a neutral building, which building it picks,
// how a running capture ends, and when it spends money on the capture upgrade, harvesters and
// hackers. The tests set up objects, money and the frame, run one growth step, and compare the
// KIWIRTSCHAFT log lines with the orders the units and factories have received. The base centre is
// (1000, 1000), so most distances can be read off the x coordinate. Cases in a loop share one
// world, and each must clear away what it has placed or the next would find it.
class CommanderCaptureTest : public CommanderGrowthFixture {
protected:
    CommanderCaptureTest()
    {
        harness.load("Object Drill\n  KindOf = STRUCTURE\n  CommandSet = DrillSet\n"
                     "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n");
        // The list of buttons owns the new button on the heap, so this reference and the pointer
        // put into the command set below stay valid when the list grows.
        CommandButton& research =
            *buttons.emplace_back(std::make_unique<CommandButton>(AsciiString("CaptureResearchButton")));
        // With this command on its button the Drill becomes a building that can research the
        // capture upgrade.
        research.definition().command = GUI_COMMAND_PLAYER_UPGRADE;
        research.definition().upgradeTemplate = captureUpgrade;
        CommandSet& drillSet = commands.set("DrillSet");
        drillSet.setButton(0, &research);
    }
    // Lets a sapper capture without the upgrade, for the tests that are about the choice of target
    // and not about buying. A test that leaves it out has the upgrade as a precondition.
    void freeButton() { capture->definition().options &= ~NEED_UPGRADE; }
};

TEST_F(CommanderCaptureTest, ARunningCaptureEndsByItsOutcome)
{
    enum class Event { UnitDies, TargetTaken, TargetDestroyed, TargetOurs };
    struct Case {
        Event event;
        uint32_t lastRunningFrame; // 0: ends at the first look
        const char* line;
    };
    // Each capture starts at frame 1,900 and the log gives its length in whole seconds of 30
    // frames: at 2,000 that is 100 / 30, written as 3. The time limit is 2,700 frames, so 4,600
    // still runs and 4,601 ends it after 90 seconds.
    const Case cases[] = {
        {Event::UnitDies, 0, "KIWIRTSCHAFT 2000 spieler 2 technik_ende einheit_weg dauer 3"},
        {Event::TargetTaken, 4600, "KIWIRTSCHAFT 4601 spieler 2 technik_ende zeit dauer 90"},
        {Event::TargetDestroyed, 0, "KIWIRTSCHAFT 2000 spieler 2 technik_ende ziel_weg dauer 3"},
        {Event::TargetOurs, 0, "KIWIRTSCHAFT 2000 spieler 2 technik_ende eingenommen dauer 3"},
    };
    for (const Case& c : cases) {
        at(2000);
        GrowthCommander& player = grower();
        Object* lab = neutral("Lab", 1500.0f, 1000.0f);
        Object* sapper = own("Sapper", 1000.0f, 1000.0f);
        // The capture is started by hand below, so the sapper is first marked the way an order
        // from the step leaves it. The end of the capture must set it free again.
        aiOf(sapper).recruitable = false;
        player.capture(sapper->getID(), lab->getID(), 1900);
        if (c.event == Event::UnitDies)
            destroy(sapper);
        // A building taken by the ally is neither gone nor the commander's own, so nothing ends
        // this capture until the time runs out.
        if (c.event == Event::TargetTaken)
            lab->setTeam(defaultTeam(human()));
        if (c.event == Event::TargetDestroyed)
            destroy(lab);
        if (c.event == Event::TargetOurs)
            lab->setTeam(defaultTeam(computer()));
        // First shows that the last frame inside the limit changes nothing and keeps the target,
        // then moves one frame on.
        if (c.lastRunningFrame != 0) {
            at(c.lastRunningFrame);
            player.updateTechCapture();
            EXPECT_TRUE(linesStarting("KIWIRTSCHAFT").empty());
            EXPECT_EQ(player.getCaptureTargetId(), lab->getID());
            at(c.lastRunningFrame + 1);
        }
        player.updateTechCapture();
        EXPECT_EQ(lastLine("KIWIRTSCHAFT"), c.line);
        EXPECT_EQ(player.getCaptureTargetId(), INVALID_ID);
        // In the case where the sapper died its pointer is stale and must not be read or destroyed
        // again. The same holds for the lab below.
        if (c.event != Event::UnitDies) {
            EXPECT_TRUE(aiOf(sapper).recruitable);
            destroy(sapper);
        }
        if (c.event != Event::TargetDestroyed)
            destroy(lab);
    }
}

TEST_F(CommanderCaptureTest, ThePayingTargetFirstWhileGrowingTheNearestWithin2500WithoutGrowth)
{
    freeButton();
    neutral("Lab", 2000.0f, 1000.0f);     // 1,000 from the base centre
    neutral("Derrick", 3000.0f, 1000.0f); // 2,000, paying
    neutral("Lab", 4500.0f, 1000.0f);     // 3,500
    Object* sapper = own("Sapper", 1000.0f, 1000.0f);
    at(1800);
    GrowthCommander& grows = grower();
    grows.updateTechCapture();
    // The Derrick wins although a Lab is only half as far away, because with growth on a paying
    // target comes before a near one.
    EXPECT_EQ(lastLine("KIWIRTSCHAFT"), "KIWIRTSCHAFT 1800 spieler 2 technik Derrick einheit Sapper ort 3000 1000");
    EXPECT_EQ(grows.getCaptureUnitId(), sapper->getID());
    EXPECT_FALSE(aiOf(sapper).recruitable);

    useSetup(10000, 0x200);
    // With growth switched off the first capture has to wait for frame 5,400, while 1,800 was late
    // enough above.
    at(5399);
    GrowthCommander& still = grower();
    still.updateTechCapture();
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT").empty());
    at(5400);
    // The Derrick at 2,000 is within reach too, but without growth paying no longer counts and the
    // Lab at 1,000 is nearer.
    still.updateTechCapture();
    EXPECT_EQ(lastLine("KIWIRTSCHAFT"), "KIWIRTSCHAFT 5400 spieler 2 technik Lab einheit Sapper ort 2000 1000");
}

TEST_F(CommanderCaptureTest, OnlyTheFarTargetIsOutsideTheReachWithoutGrowth)
{
    freeButton();
    neutral("Lab", 4500.0f, 1000.0f); // 3,500 from the base centre
    own("Sapper", 1000.0f, 1000.0f);
    // The same target is tried with growth on and off. At frame 5,400 the waiting time is over in
    // both cases, so a difference can come from the reach alone.
    for (const uint32_t featuresOff : {0u, 0x200u}) {
        useSetup(10000, featuresOff);
        at(5400);
        grower().updateTechCapture();
        EXPECT_EQ(lastLine("KIWIRTSCHAFT"),
                  featuresOff == 0 ? "KIWIRTSCHAFT 5400 spieler 2 technik Lab einheit Sapper ort 4500 1000" : "")
            << featuresOff;
    }
}

TEST_F(CommanderCaptureTest, ASapperWithoutTheCaptureUpgradeIsNotSent)
{
    // The button needs Upgrade_Capture, which the player lacks.
    neutral("Lab", 2000.0f, 1000.0f);
    Object* sapper = own("Sapper", 1000.0f, 1000.0f);
    // Plenty of money, so a shortage cannot be the reason that the sapper stays.
    money(10000);
    at(1800);
    GrowthCommander& player = grower();
    player.updateTechCapture();
    EXPECT_EQ(player.getCaptureTargetId(), INVALID_ID);
    EXPECT_TRUE(aiOf(sapper).commands.empty());
    // The prefix takes in the word for a capture order, so other economy lines of this step would
    // not fail the test.
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT 1800 spieler 2 technik ").empty());
}

TEST_F(CommanderCaptureTest, ATargetWithEnemiesWorth300Within500IsPassedOver)
{
    // The Lab comes first in the list, 1,000 from the base; the paying Derrick is preferred unless
    // guarded. A guard is an enemy unit beside the Derrick (Rifle 300, Raider0 200).
    freeButton();
    neutral("Lab", 2000.0f, 1000.0f);
    Object* derrick = neutral("Derrick", 3000.0f, 1000.0f);
    struct Case {
        const char* guard;
        float x;
        const char* target;
    };
    const Case cases[] = {
        {nullptr, 0.0f, "Derrick"},    {"Rifle", 3400.0f, "Lab"},       {"Rifle", 3500.0f, "Lab"},
        {"Rifle", 3501.0f, "Derrick"}, {"Raider0", 3400.0f, "Derrick"},
    };
    for (const Case& c : cases) {
        // The Derrick stands at x 3000, so the guards are 400, 500 and 501 away. The limit of 500
        // belongs to the guarded area, and a Rifle's 300 is just enough, while a Raider0 with 200
        // is ignored even when close.
        Object* guard = c.guard != nullptr ? theirs(c.guard, c.x, 1000.0f) : nullptr;
        Object* sapper = own("Sapper", 1000.0f, 1000.0f);
        at(1800);
        grower().updateTechCapture();
        const std::string where = std::string(c.target) == "Lab" ? "2000 1000" : "3000 1000";
        EXPECT_EQ(lastLine("KIWIRTSCHAFT"),
                  "KIWIRTSCHAFT 1800 spieler 2 technik " + std::string(c.target) + " einheit Sapper ort " + where)
            << (c.guard != nullptr ? c.guard : "unguarded") << " at " << c.x;
        // Sapper and guard go after each case, while both buildings stay neutral and serve the
        // next one.
        destroy(sapper);
        if (guard != nullptr)
            destroy(guard);
    }
    // Both guarded: no target, no order.
    Object* labGuard = theirs("Rifle", 2000.0f, 1400.0f);
    // Each guard is 400 from its own building and more than 1,000 from the other, so one Rifle
    // cannot rule out both targets.
    Object* derrickGuard = theirs("Rifle", 3000.0f, 600.0f);
    Object* sapper = own("Sapper", 1000.0f, 1000.0f);
    GrowthCommander& player = grower();
    player.updateTechCapture();
    EXPECT_EQ(player.getCaptureTargetId(), INVALID_ID);
    EXPECT_TRUE(aiOf(sapper).commands.empty());
    EXPECT_TRUE(linesStarting("KIWIRTSCHAFT").empty());
    for (Object* object : {labGuard, derrickGuard, sapper, derrick})
        destroy(object);
}

TEST_F(CommanderCaptureTest, ASapperLackingTheCaptureUpgradeHasItBoughtWith300Spare)
{
    // The capture button needs Upgrade_Capture (500), which the Drill researches.
    neutral("Lab", 2000.0f, 1000.0f);
    Object* sapper = own("Sapper", 1000.0f, 1000.0f);
    Object* drill = own("Drill", 800.0f, 800.0f);
    // Ties the build list entry to the Drill that already stands.
    entry("Drill", {800.0f, 800.0f, 0.0f}, false).objectID = drill->getID();
    at(1800);
    // The upgrade costs 500 and 300 must be left, so 800 is the first sum that buys it.
    for (const uint32_t cash : {799u, 800u}) {
        production(drill).upgrades.clear();
        money(cash);
        GrowthCommander& player = grower();
        player.updateTechCapture();
        EXPECT_EQ(production(drill).upgrades, cash >= 800 ? std::vector<const UpgradeTemplate*>{captureUpgrade}
                                                          : std::vector<const UpgradeTemplate*>{})
            << cash;
        // Buying and sending do not happen in the same step: the sapper has no order until the
        // upgrade is complete.
        EXPECT_EQ(player.getCaptureTargetId(), INVALID_ID) << cash;
        EXPECT_TRUE(aiOf(sapper).commands.empty()) << cash;
    }
    // In production: nothing more is queued; complete: the sapper goes.
    computer().addUpgrade(captureUpgrade, 1);
    // Emptied so that an entry found afterwards can only be a second purchase.
    production(drill).upgrades.clear();
    grower().updateTechCapture();
    EXPECT_TRUE(production(drill).upgrades.empty());
    computer().addUpgrade(captureUpgrade, 2);
    GrowthCommander& player = grower();
    player.updateTechCapture();
    EXPECT_TRUE(production(drill).upgrades.empty());
    EXPECT_EQ(player.getCaptureUnitId(), sapper->getID());
    EXPECT_EQ(lastLine("KIWIRTSCHAFT"), "KIWIRTSCHAFT 1800 spieler 2 technik Lab einheit Sapper ort 2000 1000");
}

TEST_F(CommanderCaptureTest, HarvestersLeave300AndHackersTheBuildListsMoneyAnd300)
{
    // A centre with one active source: three harvesters wanted from frame 3,600; from 7,200 five
    // hackers (3 and 2 for one source). The build list holds 500 back (a Turret entry).
    struct Case {
        uint32_t money;
        bool harvester;
        bool hacker;
    };
    // Leaving 300 of 700 gives 400 for a harvester, and 699 is one short. Hackers must spare the
    // build list's 500 as well and are first ordered at 1,400, in the same step as the harvester.
    for (const Case& c :
         {Case{699, false, false}, Case{700, true, false}, Case{1399, true, false}, Case{1400, true, true}}) {
        Object* shed = own("Shed", 1000.0f, 1200.0f);
        Object* den = own("Den", 1000.0f, 800.0f);
        Object* depot = own("Depot", 1300.0f, 1000.0f);
        Object* source = warehouse(1500.0f, 1000.0f, 5000);
        // Kept as a reference because the entry outlives the case and has to be switched off at
        // the end of the loop.
        BuildListInfo& turret = entry("Turret", {900.0f, 900.0f, 0.0f}, true);
        money(c.money);
        at(7200);
        grower().updateEconomy();
        std::vector<std::string> harvesterOrders;
        std::vector<std::string> hackerOrders;
        // One pass sorts both kinds of order. Other lines in the log are passed over.
        for (const std::string& line : log.lines()) {
            if (line.rfind("KIWIRTSCHAFT 7200 spieler 2 sammler", 0) == 0)
                harvesterOrders.push_back(line);
            if (line.rfind("KIWIRTSCHAFT 7200 spieler 2 hacker", 0) == 0)
                hackerOrders.push_back(line);
        }
        // Three are wanted and none exists, yet one line is expected: a step orders one harvester,
        // not the whole gap. The hackers below follow the same rule with a goal of five.
        EXPECT_EQ(harvesterOrders,
                  c.harvester
                      ? std::vector<std::string>{"KIWIRTSCHAFT 7200 spieler 2 sammler Harvester bestand 0 ziel 3"}
                      : std::vector<std::string>{})
            << c.money;
        EXPECT_EQ(hackerOrders,
                  c.hacker ? std::vector<std::string>{"KIWIRTSCHAFT 7200 spieler 2 hacker Hacker bestand 0 ziel 5"}
                           : std::vector<std::string>{})
            << c.money;
        for (Object* object : {shed, den, depot, source})
            destroy(object);
        // The entry stays in the build list. With its rebuild count at zero it no longer claims
        // money, which could otherwise add up from case to case.
        turret.numRebuilds = 0;
    }
}

} // namespace
