// The computer opponents' event log: slot numbers from player names, loss and order lines only where
// a computer takes part, path failures once per 300 frames, the victory line without winners, lines
// cut at their length, and tables that start empty with every game.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tests;

class EndedGame : public VictoryConditionsInterface {
public:
    void update() override {}
    uint32_t gameOverFrame() const override { return endFrame; }
    uint32_t endFrame = 0;
};

class AIEventLogTest : public ::testing::Test, public MissionOpponentFixture {
protected:
    AIEventLogTest()
    {
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        m_previousVictory = TheVictoryConditions;
        TheVictoryConditions = &victory;
        static std::string file;
        file = folder.path() + "/crc.txt";
        global.diagnosticLogFile = file;
        global.aiStatsInterval = 300;
        setLogLineSettingsSource([](LogLineSettings& settings) {
            settings.diagnosticLogFile = file;
            return true;
        });
    }
    ~AIEventLogTest() override
    {
        closeDiagnosticLogFile();
        setLogLineSettingsSource(nullptr);
        TheVictoryConditions = m_previousVictory;
        TheWritableGlobalData = m_previousGlobal;
    }
    // Every line so far (the next line opens the file anew, replacing it).
    std::vector<std::string> lines()
    {
        closeDiagnosticLogFile();
        return textLines(readFileText(global.diagnosticLogFile));
    }
    AIEventLog& log() { return harness.logic.aiEventLog(); }

    TempFolder folder;
    GlobalData global;
    EndedGame victory;

private:
    GlobalData* m_previousGlobal;
    VictoryConditionsInterface* m_previousVictory;
};

TEST_F(AIEventLogTest, SlotNumbersComeFromPlayerNames)
{
    const std::pair<const char*, int32_t> cases[] = {{"player3", 3},  {"player0", 0},  {"player7", 7},  {"player8", -1},
                                                     {"player12", -1}, {"Player_3", -1}, {"player", -1}, {"player3a", -1},
                                                     {"PlyrHuman", -1}};
    for (const auto& [name, slot] : cases)
        EXPECT_EQ(AIEventLog::slotIndexFromName(AsciiString(name)), slot) << name;
}

TEST_F(AIEventLogTest, LossesAndOrdersAreLoggedOnlyWhereAComputerTakesPart)
{
    twoSides([&] { addSide("PlyrSecond", true); });
    GamePlayer& second = *players.playerAt(3);
    Object* humanTank = harness.create("Tank", defaultTeam(human()));
    Object* secondTank = harness.create("Tank", defaultTeam(second));
    Object* computerSoldier = harness.create("Soldier", defaultTeam(computer()));
    log().writeLossLine(secondTank, humanTank);
    log().writeOrderLine(&human(), false, humanTank->getTemplate());
    EXPECT_TRUE(lines().empty()) << "two humans, a human's order";
    log().writeLossLine(computerSoldier, humanTank);
    log().writeOrderLine(&computer(), true, computerSoldier->getTemplate());
    const std::vector<std::string> written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].rfind("KIVERLUST 0 spieler 1 vorlage Tank wert 0 gebaeude 0 von_spieler 2 von_vorlage Soldier "
                               "von_gebaeude 0 ort feld", 0),
              0u)
        << written[0];
    EXPECT_EQ(written[1].rfind("KIAUFTRAG 0 spieler 2 art gebaeude vorlage Soldier kosten ", 0), 0u) << written[1];
    global.aiStatsInterval = 0;
    log().writeLossLine(computerSoldier, humanTank);
    EXPECT_EQ(lines().size(), 2u) << "-aiStats 0 writes no loss line";
}

TEST_F(AIEventLogTest, APathFailureIsWrittenOncePerThreeHundredFramesAndTablesStartEmptyWithAGame)
{
    twoSides();
    Object* tank = harness.create("Tank", defaultTeam(computer()));
    const Coord3D destination{50.0f, 60.0f, 0.0f};
    const Coord3D end{50.0f, 30.0f, 0.0f};
    for (const uint32_t frame : {10u, 308u, 310u}) {
        harness.logic.setFrame(frame);
        log().writePathFailureLine(tank, &destination, true, false, &end);
    }
    // A new game: the unit's last failure is forgotten (no wrapped frame difference).
    log().clear();
    harness.logic.setFrame(5);
    log().writePathFailureLine(tank, &destination, true, false, nullptr);
    const std::vector<std::string> written = lines();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].rfind("WEGFEHL 10 id ", 0), 0u);
    EXPECT_NE(written[0].find(" nach 50 60 ziel_gueltig 1 erreichbar 0 ende_abstand 30"), std::string::npos) << written[0];
    EXPECT_EQ(written[1].rfind("WEGFEHL 310 ", 0), 0u);
    EXPECT_NE(written[2].find("ende_abstand -1"), std::string::npos);
}

TEST_F(AIEventLogTest, ALongTemplateNameIsCutAtTheLinesLength)
{
    const std::string name(300, 'Q');
    harness.load("Object " + name + "\n  KindOf = VEHICLE\nEnd\n");
    twoSides();
    Object* unit = harness.create(name.c_str(), defaultTeam(computer()));
    const Coord3D destination{1.0f, 2.0f, 0.0f};
    log().writePathFailureLine(unit, &destination, false, false, nullptr);
    const std::vector<std::string> written = lines();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].size(), 319u);
}

TEST_F(AIEventLogTest, TheVictoryLineWaitsForTheEndAndNamesNobodyWithoutWinners)
{
    twoSides();
    EXPECT_FALSE(log().writeVictoryLine(600));
    EXPECT_TRUE(lines().empty());
    victory.endFrame = 500;
    EXPECT_TRUE(log().writeVictoryLine(600));
    const std::vector<std::string> written = lines();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "KISIEG 600 ende 500 team -2 sieger(spieler/platz/art) keiner");
}

} // namespace
