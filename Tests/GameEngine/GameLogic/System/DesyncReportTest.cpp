// The logic CRC (light, block mode with verify, deep dump with index), the comparison of the CRCs
// the players report in a frame, and the desync and CRC report files.
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using namespace Tests;

// A file named with the engine's path rules ('\\' or '/').
std::string readEngineFile(const std::string& path)
{
    Os::FileHandle file = Os::openFileByPath(path, "rb");
    std::string text;
    if (file == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0;)
        text.append(buffer, read);
    return text;
}

// A body whose first health reading differs from every later one: a block computed once on a
// worker and again serially gives two values.
class FlickeringBody : public RecordingBody {
    MODULE_GLUE(FlickeringBody, ModuleData)
public:
    FlickeringBody(Thing* thing, const ModuleData* data) : RecordingBody(thing, data) {}
    float getHealth() const override { return m_reads++ == 0 ? 50.0f : 100.0f; }

private:
    mutable int m_reads = 0;
};

// Slot i of the setup: a human player named "P<i>", or an observer.
class SetupSlots {
public:
    explicit SetupSlots(GameInfo& info)
    {
        for (int i = 0; i < MAX_SLOTS; ++i)
            info.attachSlot(i, &slots[i]);
    }
    GameSlot slots[MAX_SLOTS];
};

class CRCTestBase : public ::testing::Test {
protected:
    CRCTestBase() : global(environment()), setup(services.gameInfo)
    {
        harness.load(logicObjectTypes());
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        GameLogic::forgetDesyncReport();
    }
    ~CRCTestBase() override
    {
        GameLogic::forgetDesyncReport();
        TheWritableGlobalData = m_previousGlobal;
    }

    GlobalDataEnvironment environment()
    {
        GlobalDataEnvironment values;
        values.commandLine = {"Orvane"};
        values.documentsFolder = documents.path();
        return values;
    }
    std::string desyncFolder() const { return global.getUserDataFolder() + "Desync/"; }
    std::vector<std::string> desyncFiles() const
    {
        std::vector<std::string> names;
        for (const Os::FolderEntry& entry : Os::listFolder(desyncFolder(), "*"))
            names.push_back(entry.name);
        return names;
    }

    TempFolder documents;
    LogicTestHarness harness;
    LogicFrameServices services;
    GlobalData global;
    SetupSlots setup;
    GameLogic& logic = harness.logic;

private:
    GlobalData* m_previousGlobal;
};

// --- The CRC ---

class LogicCRCTest : public CRCTestBase {};

TEST_F(LogicCRCTest, TheLightCRCFollowsTheObjectsAndOtherModesAnswerTheLastOne)
{
    Object* tank = harness.create("Tank");
    harness.create("Crate");
    const uint32_t before = logic.getCRC();
    EXPECT_EQ(logic.getCRC(), before);

    auto* body = dynamic_cast<RecordingBody*>(tank->getBodyModule());
    ASSERT_NE(body, nullptr);
    body->health = 60.0f;
    EXPECT_NE(logic.getCRC(), before);

    // Any other mode answers the last periodic CRC and writes nothing.
    EXPECT_EQ(logic.getCRC(GameLogic::CRC_CACHED, AsciiString((documents.path() + "/dump").c_str())), 0u);
    EXPECT_FALSE(Os::fileExists(documents.path() + "/dump"));
    EXPECT_FALSE(Os::fileExists(documents.path() + "/dump.idx"));
}

// The CRC's form is the game setup's: neither the worker count nor the local switch changes it.
TEST_F(LogicCRCTest, EachFormGivesOneValueForAnyWorkerCountAndTheSetupChoosesIt)
{
    for (int i = 0; i < 150; ++i)
        harness.create(i % 2 == 0 ? "Tank" : "Crate");
    JobSystem* previous = TheJobSystem;
    const auto crcWith = [&](int workers) {
        if (workers < 0) {
            TheJobSystem = nullptr;
            return logic.getCRC();
        }
        JobSystem jobs(workers);
        TheJobSystem = &jobs;
        const uint32_t crc = logic.getCRC();
        TheJobSystem = previous;
        return crc;
    };
    uint32_t values[2] = {};
    for (const bool blocks : {false, true}) {
        services.gameInfo.setParallelCRC(blocks);
        global.parallelCRC = !blocks; // the local switch plays no part
        values[blocks] = crcWith(-1);
        for (int workers : {0, 1, 2, 4})
            EXPECT_EQ(crcWith(workers), values[blocks]) << "block form " << blocks << ", workers " << workers;
    }
    TheJobSystem = previous;
    EXPECT_NE(values[true], values[false]);
    // Without a setup the plain form.
    services.gameInfo.setParallelCRC(true);
    TheGameInfo = nullptr;
    EXPECT_EQ(logic.getCRC(), values[false]);
    TheGameInfo = &services.gameInfo;
}

TEST_F(LogicCRCTest, VerifyModeReplacesADifferingBlock)
{
    services.gameInfo.setParallelCRC(true);
    JobSystem* previous = TheJobSystem;

    // A body whose reading changes between the parallel and the serial pass.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("FlickeringBody"))
        theMemoryPoolRegistry().addPoolSizeRow("FlickeringBody", 16, 16);
    harness.modules.registerModuleKind(&FlickeringBody::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "FlickeringBody", MODULE_IFACE_BODY);
    harness.load("Object Flicker\n  Body = FlickeringBody ModuleTag_Body\n  End\nEnd\n");
    harness.create("Flicker");
    {
        JobSystem jobs(2, true);
        TheJobSystem = &jobs;
        const uint32_t verified = logic.getCRC();
        EXPECT_EQ(jobs.mismatchesReported(), 1u);
        // Every later reading is 100: the serial value of the block is the one kept.
        EXPECT_EQ(logic.getCRC(), verified);
        EXPECT_EQ(jobs.mismatchesReported(), 1u);
    }
    TheJobSystem = previous;
}

TEST_F(LogicCRCTest, TheDeepDumpWritesItsIndexWithTheDeepOnlyMarkers)
{
    Object* tank = harness.create("Tank");
    const std::string dump = documents.path() + "/state.deep";
    const uint32_t deep = logic.getCRC(GameLogic::CRC_RECALC, AsciiString(dump.c_str()));
    EXPECT_NE(deep, logic.getCRC());
    ASSERT_TRUE(Os::fileExists(dump));

    const std::vector<std::string> index = textLines(readFileText(dump + ".idx"));
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index.back().substr(index.back().rfind(' ') + 1), "END");
    const auto holds = [&index](const std::string& text) {
        return std::any_of(index.begin(), index.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    for (const char* label :
         {"MARKER:Objects", "MARKER:GameSave", "MARKER:PartitionOrder", "MARKER:PathfindCells", "RandomSeed"})
        EXPECT_TRUE(holds(label)) << label;
    EXPECT_TRUE(holds(" " + std::to_string(tank->getID()) + " Tank"));
    // The positions grow with the dump.
    long previous = -1;
    for (const std::string& line : index) {
        const long position = std::stol(line);
        EXPECT_GE(position, previous) << line;
        previous = position;
    }
}

TEST_F(LogicCRCTest, TheCRCReportListsTheSubsystemsAndEveryObject)
{
    Object* tank = harness.create("Tank");
    harness.create("Crate");
    logic.setFrame(12);
    global.mapName = AsciiString("Maps\\Flat64\\Flat64.map");
    const std::string file = documents.path() + "/crc.txt";
    ASSERT_TRUE(logic.writeCRCReport(file.c_str()));

    const std::vector<std::string> lines = textLines(readFileText(file));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "DESYNC-REPORT 1");
    EXPECT_EQ(lines[1], "FRAME 12");
    EXPECT_EQ(lines[2], "MAP Maps\\Flat64\\Flat64.map");
    char crcLine[32];
    std::snprintf(crcLine, sizeof(crcLine), "CRC %08X", logic.getCRC());
    EXPECT_EQ(lines[4], crcLine);
    EXPECT_EQ(lines.back(), "OBJECTS 2");
    // The subsystem lines, then the objects, newest first.
    std::size_t first = 5;
    while (first < lines.size() && lines[first].rfind("SUB ", 0) == 0)
        ++first;
    ASSERT_LT(first + 1, lines.size());
    EXPECT_EQ(lines[first].rfind("OBJ ", 0), 0u);
    EXPECT_EQ(lines[first + 1].rfind("OBJ " + std::to_string(tank->getID()) + " Tank ", 0), 0u);

    EXPECT_FALSE(logic.writeCRCReport(nullptr));
    EXPECT_FALSE(logic.writeCRCReport((documents.path() + "/missing/folder/crc.txt").c_str()));
}

TEST_F(LogicCRCTest, TheCRCReportSwitchWritesItsFileAtItsFrameOnly)
{
    logic.setGameMode(GAME_SKIRMISH);
    const std::string file = documents.path() + "/frame.txt";
    global.crcReportFile = file;
    global.crcReportFrame = 3;
    logic.setFrame(2);
    logic.update();
    EXPECT_FALSE(Os::fileExists(file));
    logic.update();
    ASSERT_TRUE(Os::fileExists(file));
    EXPECT_EQ(textLines(readFileText(file)).at(1), "FRAME 3");
}

// --- Comparison of the reported CRCs and the desync report ---

class DesyncReportTest : public CRCTestBase {
protected:
    DesyncReportTest()
    {
        logic.setGameMode(GAME_LAN);
        for (int32_t i = 0; i < 3; ++i) {
            FakePlayer& player = harness.players.player(i);
            player.side = "player" + std::to_string(i);
            player.displayName = UnicodeString(i == 0 ? u"Ann" : i == 1 ? u"Bob" : u"Cy");
            services.network.connected[i] = true;
            services.network.names[i] = player.displayName;
        }
        harness.players.localIndex = 0;
    }

    // One frame whose command list carries a CRC message from each listed player.
    void runCommands(const std::vector<std::pair<int32_t, uint32_t>>& crcs)
    {
        for (const auto& [player, crc] : crcs) {
            auto* message = new GameMessage(MSG_LOGIC_CRC, player);
            message->pushInteger(static_cast<int32_t>(crc));
            message->pushBoolean(false);
            services.commands.pushBack(message);
        }
        logic.processCommandList(services.commands);
        services.commands.destroyAllMessages();
    }
};

TEST_F(DesyncReportTest, TheReportedCRCsDecideWhetherAReportIsWritten)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, uint32_t>> crcs;
        // Slot 2: a player, an observer in the setup, or an observer of the started game (the start
        // saves the chosen -2 and gives the slot the observer faction's template index).
        enum Slot2 { Player, Observer, StartedObserver } slot2;
        bool rejoiningSlot2;
        bool report;
        int32_t leavesNextFrame = -1; // the slot whose leave the next frame releases
    };
    const Case cases[] = {
        {"all equal", {{0, 7}, {1, 7}, {2, 7}}, Case::Player, false, false},
        {"one differs", {{0, 7}, {1, 7}, {2, 8}}, Case::Player, false, true},
        {"a connected player's CRC is missing", {{0, 7}, {1, 7}}, Case::Player, false, true},
        {"the missing CRC's player leaves with the next frame", {{0, 7}, {1, 7}}, Case::Player, false, false, 2},
        {"another player leaves with the next frame", {{0, 7}, {2, 7}}, Case::Player, false, true, 2},
        {"a differing CRC is not excused by a leave", {{0, 7}, {1, 8}}, Case::Player, false, true, 2},
        {"an observer slot is not counted", {{0, 7}, {1, 7}}, Case::Observer, false, false},
        {"an observer of the started game is not counted", {{0, 7}, {1, 7}}, Case::StartedObserver, false, false},
        {"a rejoining slot is not counted", {{0, 7}, {1, 7}}, Case::Player, true, false},
        {"the local CRC did not arrive", {{1, 7}, {2, 8}}, Case::Player, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GameLogic::forgetDesyncReport();
        for (const std::string& name : desyncFiles())
            Os::removeFile(desyncFolder() + name);
        services.network.mismatch = false;
        setup.slots[2].setState(SLOT_PLAYER, UnicodeString(u"Cy"));
        setup.slots[2].setPlayerTemplate(test.slot2 == Case::Player ? 0 : PLAYERTEMPLATE_OBSERVER);
        if (test.slot2 == Case::StartedObserver) {
            setup.slots[2].saveRequestedChoices();
            setup.slots[2].setPlayerTemplate(3);
        }
        services.network.rejoining[2] = test.rejoiningSlot2;
        services.network.connected[2] = true;
        runCommands(test.crcs);
        // Judged by the end of the next frame, after the leave it may release.
        logic.setFrame(logic.getFrame() + 1);
        if (test.leavesNextFrame >= 0)
            services.network.connected[test.leavesNextFrame] = false;
        runCommands({});
        EXPECT_EQ(services.network.mismatch, test.report);
        EXPECT_EQ(!GameLogic::getDesyncReportBase().isEmpty(), test.report);
        EXPECT_EQ(desyncFiles().size(), test.report ? 3u : 0u);
    }
}

TEST_F(DesyncReportTest, OneReportAGameAndRejoiningCRCsAreNotRecorded)
{
    runCommands({{0, 7}, {1, 9}, {2, 7}});
    ASSERT_EQ(desyncFiles().size(), 3u);
    const AsciiString base = GameLogic::getDesyncReportBase();

    // The network no longer compares once it saw a mismatch; even when asked again nothing new is
    // written while the base is remembered.
    logic.setFrame(logic.getFrame() + 100);
    services.network.mismatch = false;
    runCommands({{0, 7}, {1, 5}, {2, 7}});
    EXPECT_EQ(desyncFiles().size(), 3u);
    EXPECT_EQ(GameLogic::getDesyncReportBase(), base);

    services.network.rejoining[2] = true;
    runCommands({{0, 7}, {2, 3}});
    EXPECT_EQ(logic.getReportedCRCs().count(2), 0u);
    EXPECT_EQ(services.network.rejoinCRCs, std::vector<int32_t>{2});
}

TEST_F(DesyncReportTest, TheSlotIsFoundBySideNameBeforeDisplayName)
{
    // Two players of one name: the side names tell their slots apart.
    harness.players.player(1).displayName = UnicodeString(u"Ann");
    services.network.names[1] = UnicodeString(u"Ann");
    services.network.rejoining[0] = true;
    runCommands({{1, 7}});
    EXPECT_TRUE(services.network.rejoinCRCs.empty());
    EXPECT_EQ(logic.getReportedCRCs().count(1), 1u);

    // Without a side name of that form the display name finds the first slot of that name.
    harness.players.player(1).side = "Skirmish";
    runCommands({{1, 7}});
    EXPECT_EQ(services.network.rejoinCRCs, std::vector<int32_t>{0});
}

TEST_F(DesyncReportTest, TheDesyncTestSwitchWritesTheThreeFilesAtItsFrame)
{
    logic.setGameMode(GAME_SKIRMISH);
    services.recorder.replayCRCInterval = 50;
    harness.create("Tank");
    global.desyncReportFrame = 50;
    logic.setFrame(50);
    logic.update();

    const uint32_t crc = logic.getLastLogicCRC();
    const std::vector<std::string> files = desyncFiles();
    ASSERT_EQ(files.size(), 3u);
    const std::string base = files[0].substr(0, files[0].find('.'));
    EXPECT_EQ(base.rfind("desync_", 0), 0u);
    EXPECT_NE(base.find("_f50_p0"), std::string::npos) << base;
    EXPECT_EQ(base.size() - base.find("_f50_p0"), std::string("_f50_p0").size());
    EXPECT_EQ(files, (std::vector<std::string>{base + ".deep", base + ".deep.idx", base + ".txt"}));

    const std::string text = readEngineFile(desyncFolder() + base + ".txt");
    char first[64];
    char second[64];
    std::snprintf(first, sizeof(first), "  player 0 (Ann): %08X\n", crc);
    std::snprintf(second, sizeof(second), "  player 1 (Bob): %08X   <-- differs\n", crc ^ 1u);
    EXPECT_NE(text.find(first), std::string::npos) << text;
    EXPECT_NE(text.find(second), std::string::npos) << text;
    EXPECT_EQ(text.rfind("Orvane desync report\n\n", 0), 0u);
    EXPECT_NE(text.find("Logic frame:    50 "), std::string::npos);
    EXPECT_NE(text.find("2 players connected"), std::string::npos);
    EXPECT_FALSE(global.deepCRCFull);
}

TEST_F(DesyncReportTest, AnUnwritableFolderIsReportedAndNotRemembered)
{
    // A file where the folder should be.
    ASSERT_NE(Os::openFileByPath(global.getUserDataFolder() + "Desync", "w"), nullptr);
    logic.writeDesyncReport({{0, 1}, {1, 2}}, 2);
    EXPECT_TRUE(GameLogic::getDesyncReportBase().isEmpty());
    harness.queue.flush();
    EXPECT_TRUE(harness.client.uiMessages.empty());
}

} // namespace
