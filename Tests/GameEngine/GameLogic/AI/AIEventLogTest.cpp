// The computer opponents' event log: slot numbers from player names, loss and order lines only where
// a computer takes part, path failures once per 300 frames, the victory line without winners, lines
// cut at their length, and tables that start empty with every game.

#include "GameEngine/GameLogic/AI/AIEventLog.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Drives the computer opponents' event log through a small game and reads back the text it wrote.
// The fixture points the global data, the victory conditions and the log's settings source at its
// own objects, so a test can change an interval or an end frame and see the effect on the next
// line. Most tests call the write functions directly, one runs them through the logic's frame
// updates, and the results are compared by leading keyword and single fields. Reading the lines
// closes the log, so a test gathers its results after its last write.
class EndedGame : public VictoryConditionsInterface {
public:
    void update() override {}
    uint32_t gameOverFrame() const override { return endFrame; }
    // Zero means the game is still running: writeVictoryLine writes nothing until this is set.
    uint32_t endFrame = 0;
};

// The harness AI, but its statistics go to the game logic's event log as the program's do.
class StatisticsAI : public FakeAI {
public:
    // The qualified call runs AI's own version without virtual dispatch; an unqualified one would
    // call this override again without end.
    void writeStatistics(uint32_t frame) override { AI::writeStatistics(frame); }
};

// The swapped pointers are process-wide, so the constructor remembers the old values and the
// destructor puts them back; otherwise a later test would read members that no longer exist.
class AIEventLogTest : public ::testing::Test, public MissionOpponentFixture {
protected:
    AIEventLogTest()
    {
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        m_previousVictory = TheVictoryConditions;
        TheVictoryConditions = &victory;
        // Static so that the lambda below can use it without a capture. It is assigned separately
        // because an initialiser would run for the first test only, while every test has a folder
        // of its own.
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
        // The folder is a member and goes only after this body, so the log file is closed before
        // its folder is removed.
        closeDiagnosticLogFile();
        setLogLineSettingsSource(nullptr);
        // A flag rather than a null test, because the replaced store may itself have been null.
        if (m_factionsSet)
            ThePlayerTemplateStore = m_previousFactions;
        TheVictoryConditions = m_previousVictory;
        TheWritableGlobalData = m_previousGlobal;
    }
    // Every line so far (the next line opens the file anew, replacing it).
    std::vector<std::string> lines()
    {
        // Closing writes out what is still buffered, so the read by path sees every line.
        closeDiagnosticLogFile();
        return textLines(readFileText(global.diagnosticLogFile));
    }
    AIEventLog& log() { return harness.logic.aiEventLog(); }
    // The two sides and a computer "PlyrRed" of a faction (player 3), which the statistics list.
    GamePlayer& listedComputer()
    {
        // Call this at most once per test: a second call would save m_factions as the previous
        // store, and the destructor would then leave the global pointing into a destroyed fixture.
        m_previousFactions = ThePlayerTemplateStore;
        ThePlayerTemplateStore = &m_factions;
        m_factionsSet = true;
        // The side added below names this faction, so the faction is defined in the swapped-in
        // store first. An empty string means the text loaded without error.
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionRed\n  Side = Red\nEnd\n"), "");
        // The human is player 1 and the computer player 2, so the side added in the callback
        // becomes player 3.
        twoSides([&] {
            NameKeyDictionary side;
            side.setAsciiString(key("playerName"), AsciiString("PlyrRed"));
            side.setBool(key("playerIsHuman"), false);
            side.setAsciiString(key("playerFaction"), AsciiString("FactionRed"));
            sides.addSide(side);
            addTeam("teamPlyrRed", "PlyrRed", true);
        });
        return *players.playerAt(3);
    }
    // The lines that start with `keyword`.
    std::vector<std::string> linesOf(const std::string& keyword)
    {
        std::vector<std::string> found;
        // Finding the keyword at position 0 is a prefix test; the added space keeps a longer
        // keyword with the same beginning from matching.
        for (const std::string& line : lines())
            if (line.rfind(keyword + " ", 0) == 0)
                found.push_back(line);
        return found;
    }
    // A unit of the player with a real unit AI that is busy and wants to reach (500, 500).
    Object* wantsToMove(GamePlayer& owner, const Coord3D& at)
    {
        // The test must have loaded a definition of Walker before it calls this.
        Object* unit = harness.create("Walker", defaultTeam(owner));
        unit->setPosition(at);
        AIUpdate* ai = aiUpdateOf(unit);
        ai->getStateMachine()->setState(AI_BUSY);
        ai->setLocomotorGoalPosition({500.0f, 500.0f, 0.0f});
        return unit;
    }

    TempFolder folder;
    GlobalData global;
    EndedGame victory;

private:
    GlobalData* m_previousGlobal;
    VictoryConditionsInterface* m_previousVictory;
    PlayerTemplateStore m_factions;
    PlayerTemplateStore* m_previousFactions = nullptr;
    bool m_factionsSet = false;
};

TEST_F(AIEventLogTest, SlotNumbersComeFromPlayerNames)
{
    // A slot needs lower-case "player" and exactly one digit from 0 to 7. player8 is out of range,
    // player12 and player3a have a character too many, and "player" has no digit; all of these
    // give -1.
    const std::pair<const char*, int32_t> cases[] = {{"player3", 3},  {"player0", 0},   {"player7", 7},
                                                     {"player8", -1}, {"player12", -1}, {"Player_3", -1},
                                                     {"player", -1},  {"player3a", -1}, {"PlyrHuman", -1}};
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
    // The killer comes first and the victim second. Here both owners are human, so nothing is
    // written.
    log().writeLossLine(secondTank, humanTank);
    log().writeOrderLine(&human(), false, humanTank->getTemplate());
    EXPECT_TRUE(lines().empty()) << "two humans, a human's order";
    log().writeLossLine(computerSoldier, humanTank);
    log().writeOrderLine(&computer(), true, computerSoldier->getTemplate());
    const std::vector<std::string> written = lines();
    ASSERT_EQ(written.size(), 2u);
    // The victim's player and template come first, and the killer's follow in the von_ fields: the
    // human's Tank is lost to the computer's Soldier.
    EXPECT_EQ(written[0].rfind("KIVERLUST 0 spieler 1 vorlage Tank wert 0 gebaeude 0 von_spieler 2 von_vorlage Soldier "
                               "von_gebaeude 0 ort feld",
                               0),
              0u)
        << written[0];
    // The kind comes from the flag passed in, not from the template: true gives "gebaeude" even
    // for a Soldier.
    EXPECT_EQ(written[1].rfind("KIAUFTRAG 0 spieler 2 art gebaeude vorlage Soldier kosten ", 0), 0u) << written[1];
    // The earlier read closed the file, so one more line would have replaced it and left a count
    // of 1. A count that stays at 2 shows that nothing was written.
    global.aiStatsInterval = 0;
    log().writeLossLine(computerSoldier, humanTank);
    EXPECT_EQ(lines().size(), 2u) << "-aiStats 0 writes no loss line";
}

TEST_F(AIEventLogTest, APathFailureIsWrittenOncePerThreeHundredFramesAndTablesStartEmptyWithAGame)
{
    twoSides();
    Object* tank = harness.create("Tank", defaultTeam(computer()));
    const Coord3D destination{50.0f, 60.0f, 0.0f};
    // The path ends 30 short of the destination (60 - 30 along y), which is the ende_abstand
    // expected below.
    const Coord3D end{50.0f, 30.0f, 0.0f};
    // Frame 308 is 298 after the line of frame 10 and is dropped; frame 310 is exactly 300 after
    // it and is written.
    for (const uint32_t frame : {10u, 308u, 310u}) {
        harness.logic.setFrame(frame);
        log().writePathFailureLine(tank, &destination, true, false, &end);
    }
    // A new game: the unit's last failure is forgotten (no wrapped frame difference).
    log().clear();
    harness.logic.setFrame(5);
    // Without an end point the distance is written as -1.
    log().writePathFailureLine(tank, &destination, true, false, nullptr);
    const std::vector<std::string> written = lines();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].rfind("WEGFEHL 10 id ", 0), 0u);
    EXPECT_NE(written[0].find(" nach 50 60 ziel_gueltig 1 erreichbar 0 ende_abstand 30"), std::string::npos)
        << written[0];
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
    // The 300 letters and the more than 50 characters of fields after them cannot fit, so the line
    // stops at 319 characters.
    EXPECT_EQ(written[0].size(), 319u);
}

TEST_F(AIEventLogTest, TheVictoryLineWaitsForTheEndAndNamesNobodyWithoutWinners)
{
    twoSides();
    EXPECT_FALSE(log().writeVictoryLine(600));
    EXPECT_TRUE(lines().empty());
    victory.endFrame = 500;
    // 600 is the frame of the call and 500 the frame the game ended; the line carries both.
    EXPECT_TRUE(log().writeVictoryLine(600));
    const std::vector<std::string> written = lines();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "KISIEG 600 ende 500 team -2 sieger(spieler/platz/art) keiner");
}

TEST_F(AIEventLogTest, AUnitStuckForThreeHundredFramesIsCountedEachTimeAndReportedOnceButHighIdsAreNotTracked)
{
    // Walker has the real AIUpdateInterface, because the log asks the unit's AI whether it is busy
    // or moving.
    harness.load("Object Walker\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                 "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
    GamePlayer& red = listedComputer();
    Object* stuck = wantsToMove(red, {100.0f, 100.0f, 0.0f});
    Object* untracked = wantsToMove(red, {200.0f, 100.0f, 0.0f});
    untracked->setID(static_cast<ObjectID>(70000));
    Object* creeping = wantsToMove(red, {300.0f, 100.0f, 0.0f});
    ASSERT_TRUE(aiUpdateOf(stuck)->isBusyOrMoving());
    // The first pass only notes where each unit stands and since when.
    log().writeAiStatistics(0);
    // Within 3 units: 2.9 along x; the creeping unit moves 3.
    stuck->setPosition({102.9f, 100.0f, 0.0f});
    // Exactly 3 units is enough to count as movement, so this unit's episode starts again in the
    // pass at frame 299.
    creeping->setPosition({303.0f, 100.0f, 0.0f});
    log().writeAiStatistics(299);
    // At 300 the stuck unit has waited 300 frames and gets its line, while the creeping one has
    // waited 1. At 600 the creeping one has waited 301 and gets its line; the first is already
    // reported and gets no second.
    for (const uint32_t frame : {300u, 600u})
        log().writeAiStatistics(frame);
    const std::vector<std::string> stuckLines = linesOf("STECKT");
    // One line per episode; moving 3 units starts a new one (the creeping unit is stuck from 299).
    ASSERT_EQ(stuckLines.size(), 2u);
    EXPECT_EQ(stuckLines[0].rfind("STECKT 300 id " + std::to_string(stuck->getID()) + " vorlage Walker spieler 3 ", 0),
              0u)
        << stuckLines[0];
    // Coordinates lose their fraction, so 102.9 is written as 102; "seit 0" is the frame in which
    // the episode began.
    EXPECT_NE(stuckLines[0].find(" x 102 y 100 seit 0 "), std::string::npos) << stuckLines[0];
    EXPECT_EQ(stuckLines[1].rfind("STECKT 600 id " + std::to_string(creeping->getID()) + " ", 0), 0u) << stuckLines[1];
    EXPECT_NE(stuckLines[1].find(" x 303 y 100 seit 299 "), std::string::npos) << stuckLines[1];
    EXPECT_TRUE(log().isStuckReported(stuck->getID()));
    EXPECT_FALSE(log().isStuckReported(static_cast<ObjectID>(70000)));
    // The computer's tally: 0 until frame 300, then every stuck unit in every later pass.
    std::vector<std::string> counts;
    for (const std::string& line : linesOf("KISTAT"))
        if (line.find(" spieler 3 ") != std::string::npos)
            counts.push_back(line.substr(line.rfind(" steckt ")));
    // One entry for each pass, at frames 0, 299, 300 and 600. The last counts both units, although
    // only one of them got a line in that pass. The unit with the high id never counts.
    EXPECT_EQ(counts, (std::vector<std::string>{" steckt 0", " steckt 0", " steckt 1", " steckt 2"}));
}

TEST_F(AIEventLogTest, AHumanUnitKilledWithinTwelveHundredOfAComputersBaseCentreDiesInTheEnemyBase)
{
    twoSides();
    auto* entry = new BuildListInfo();
    entry->templateName = AsciiString("Barracks");
    entry->location = {1000.0f, 0.0f, 0.0f};
    computer().setBuildList(entry);
    // The base centre is taken from the build list, so the list has to be set before this call.
    opponent().newMap();
    ASSERT_TRUE(opponent().isBaseCenterValid());
    Object* killer = harness.create("Soldier", defaultTeam(computer()));
    Object* victim = harness.create("Tank", defaultTeam(human()));
    // The centre is at x = 1000. A victim at -200 is exactly 1200 away and still inside; one at
    // -201 is 1201 away and outside.
    const std::pair<float, const char*> cases[] = {{1000.0f, "feindbasis"}, {-200.0f, "feindbasis"}, {-201.0f, "feld"}};
    for (const auto& [x, place] : cases) {
        victim->setPosition({x, 0.0f, 0.0f});
        log().writeLossLine(killer, victim);
    }
    const std::vector<std::string> written = linesOf("KIVERLUST");
    ASSERT_EQ(written.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(written[i].substr(written[i].rfind(" ort ")), std::string(" ort ") + cases[i].second)
            << cases[i].first;
}

TEST_F(AIEventLogTest, StatisticsComeEveryIntervalOfAGameAndNeverInTheShellOrWithoutTheSwitch)
{
    listedComputer();
    StatisticsAI statistics;
    // The checks below are EXPECTs, which do not leave the test early, so the line that restores
    // TheAI is always reached.
    AI* const previous = TheAI;
    TheAI = &statistics;
    struct Case {
        int32_t mode;
        int32_t interval;
        std::vector<std::string> frames;
    };
    for (const Case& c :
         {Case{GAME_SKIRMISH, 300, {"0", "300", "600"}}, Case{GAME_SHELL, 300, {}}, Case{GAME_SKIRMISH, 0, {}}}) {
        harness.logic.reset();
        harness.logic.setGameMode(c.mode);
        global.aiStatsInterval = c.interval;
        // 601 updates run frames 0 to 600 inclusive; one fewer would miss the statistics of frame
        // 600.
        for (int frame = 0; frame <= 600; ++frame)
            harness.logic.update();
        std::vector<std::string> frames;
        // The frame number starts at index 7, right after "KISTAT ", and runs to the next space.
        for (const std::string& line : linesOf("KISTAT"))
            if (line.find(" spieler 3 ") != std::string::npos)
                frames.push_back(line.substr(7, line.find(' ', 7) - 7));
        EXPECT_EQ(frames, c.frames) << c.mode << " " << c.interval;
        // The next case may write nothing and would then read this case's lines again, so the file
        // is deleted.
        std::remove(global.diagnosticLogFile.c_str());
    }
    TheAI = previous;
}

} // namespace
