// The commander's growth step: the economic clock of a grace period, the hacker counts, the gather
// rate and the minutes of supply left, the income buildings with and without growth, and the
// budget and situation lines.

#include "Tests/GameEngine/GameLogic/AI/CommanderGrowthFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tests;

namespace {

class CommanderGrowthTest : public CommanderGrowthFixture {
protected:
    // The lines of the frame with the prefix after "KIWIRTSCHAFT <frame> spieler 2 ".
    struct Lines {
        std::vector<std::string> builds;
        std::vector<std::string> hackers;
        std::vector<std::string> situation;
        std::vector<std::string> budget;
    };
    Lines economyLines()
    {
        Lines found;
        for (const std::string& line : log.lines()) {
            if (line.find(" spieler 2 bau ") != std::string::npos)
                found.builds.push_back(line);
            if (line.find(" spieler 2 hacker ") != std::string::npos)
                found.hackers.push_back(line);
            if (line.find(" spieler 2 lage ") != std::string::npos)
                found.situation.push_back(line);
            if (line.rfind("KIHAUSHALT", 0) == 0)
                found.budget.push_back(line);
        }
        return found;
    }
    // A supply centre with warehouses of these supplies beside it (none: no centre).
    std::vector<Object*> supply(const std::vector<int32_t>& warehouses, bool centre = true)
    {
        std::vector<Object*> made;
        if (centre)
            made.push_back(own("Depot", 1300.0f, 1000.0f));
        float y = 900.0f;
        for (const int32_t amount : warehouses) {
            made.push_back(warehouse(1500.0f, y, amount));
            y += 100.0f;
        }
        return made;
    }
    void clear(const std::vector<Object*>& objects)
    {
        for (Object* object : objects)
            destroy(object);
    }
};

TEST_F(CommanderGrowthTest, AGracePeriodPlansWithTheClockAtItsEnd)
{
    // Ten minutes of grace: at frame 3,000 the step plans as at 18,000 (five hackers and two for the
    // one source; a drop zone to two), unless growth is switched off.
    struct Case {
        uint32_t featuresOff;
        uint32_t frame;
        uint32_t graceEnd;
        const char* build;
        const char* hackers;
    };
    const Case cases[] = {
        {0, 3000, 0, nullptr, nullptr},
        {0, 3000, 18000, "KIWIRTSCHAFT 3000 spieler 2 bau DropZone bestand 0 ziel 2 vorrat 5000 grund wachstum",
         "KIWIRTSCHAFT 3000 spieler 2 hacker Hacker bestand 0 ziel 7"},
        {0x200, 3000, 18000, nullptr, "KIWIRTSCHAFT 3000 spieler 2 hacker Hacker bestand 0 ziel 7"},
        // Without growth only a scarce economy builds (from frame 14,400 below 25,000 of supply).
        {0x200, 14400, 0, "KIWIRTSCHAFT 14400 spieler 2 bau DropZone bestand 0 ziel 1 vorrat 5000 grund knapp",
         nullptr},
    };
    for (const Case& c : cases) {
        useSetup(10000, c.featuresOff);
        money(10000);
        const std::vector<Object*> made = supply({5000});
        Object* builder = own("Builder", 900.0f, 1000.0f);
        Object* den = own("Den", 1000.0f, 800.0f);
        harness.logic.setGraceEndFrame(c.graceEnd);
        at(c.frame);
        grower().updateEconomy();
        const Lines lines = economyLines();
        EXPECT_EQ(lines.builds, c.build != nullptr ? std::vector<std::string>{c.build} : std::vector<std::string>{})
            << c.featuresOff << " " << c.frame;
        if (c.frame < 14400) {
            EXPECT_EQ(lines.hackers,
                      c.hackers != nullptr ? std::vector<std::string>{c.hackers} : std::vector<std::string>{})
                << c.featuresOff << " " << c.graceEnd;
        }
        clear(made);
        destroy(builder);
        destroy(den);
        for (BuildListInfo* entry = computer().getBuildList(); entry != nullptr; entry = entry->getNext())
            entry->numRebuilds = 0;
    }
}

TEST_F(CommanderGrowthTest, HackerCountsBySupply)
{
    // From frame 7,200: 3 (9 when very low on supply), 2 more for at most one active source, 4 more
    // without a centre; at most 14.
    struct Case {
        std::vector<int32_t> warehouses;
        bool centre;
        int32_t hackers;
    };
    const Case cases[] = {
        {{5000, 5000}, true, 3},
        {{5000, 0}, true, 5},
        {{2000, 2000}, true, 9},
        {{}, false, 14},
    };
    for (const Case& c : cases) {
        money(20000);
        std::vector<Object*> made = supply(c.warehouses, c.centre);
        made.push_back(own("Den", 1000.0f, 800.0f));
        at(7200);
        grower().updateEconomy();
        EXPECT_EQ(economyLines().hackers,
                  std::vector<std::string>{"KIWIRTSCHAFT 7200 spieler 2 hacker Hacker bestand 0 ziel " +
                                           std::to_string(c.hackers)})
            << c.hackers;
        clear(made);
    }
}

TEST_F(CommanderGrowthTest, TheGatherRateComesFromFallingStockOnly)
{
    // Samples 1,800 frames apart: 500 then 300 is 200 a minute with 1.5 minutes left; a stock that
    // rises restarts the sample and gives no rate; no rate leaves 999 minutes.
    struct Case {
        int32_t later;
        float rate;
        const char* tail;
    };
    for (const Case& c : {Case{300, 200.0f, "sammelrate 200 restzeit_min 1.5 investieren 1"},
                          Case{600, 0.0f, "sammelrate 0 restzeit_min 999.0 investieren 1"},
                          Case{500, 0.0f, "sammelrate 0 restzeit_min 999.0 investieren 1"}}) {
        money(0);
        const std::vector<Object*> made = supply({500});
        at(150);
        GrowthCommander& player = grower();
        player.updateEconomy();
        holds(made[1], c.later);
        at(1950);
        player.updateEconomy();
        const Lines lines = economyLines();
        ASSERT_EQ(lines.situation.size(), 2u) << c.later;
        const std::string& last = lines.situation.back();
        EXPECT_EQ(last.substr(last.size() - std::string(c.tail).size()), c.tail) << last;
        EXPECT_EQ(player.getGatherRate(), c.rate) << c.later;
        clear(made);
    }
}

TEST_F(CommanderGrowthTest, TheBudgetLineOnlyWithTheBudgetTheSituationLineAlways)
{
    for (const uint32_t featuresOff : {0u, 0x400u}) {
        useSetup(10000, featuresOff);
        money(1234);
        const std::vector<Object*> made = supply({5000});
        at(1800);
        GrowthCommander& player = grower();
        player.updateEconomy();
        Lines lines = economyLines();
        EXPECT_EQ(
            lines.budget,
            featuresOff == 0
                ? std::vector<std::string>{"KIHAUSHALT 1800 spieler 2 geld 1234 basis 0 frei 1234 vorrang_offen 0"}
                : std::vector<std::string>{})
            << featuresOff;
        EXPECT_EQ(lines.situation,
                  std::vector<std::string>{
                      "KIWIRTSCHAFT 1800 spieler 2 lage vorrat 5000 zentren 1 geld 1234 hacker 0 sammler 0 bedarf 0 "
                      "einnahmebauten 0 technik 0 frei 0 sammelrate 0 restzeit_min 999.0 investieren 1"})
            << featuresOff;
        // The next lines come 1,800 frames later.
        at(3450);
        player.updateEconomy();
        lines = economyLines();
        EXPECT_TRUE(lines.situation.empty());
        at(3600);
        player.updateEconomy();
        EXPECT_EQ(economyLines().situation.size(), 1u);
        clear(made);
    }
}

} // namespace
