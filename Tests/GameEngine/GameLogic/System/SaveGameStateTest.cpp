// Save files: the blocks a save holds and how a load walks them, saving and loading with their
// refusals and notices, the numbered names, and the list of saves.
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/GameEngine/GameLogic/System/SaveGameFixture.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Tests;

// GoogleTest builds a new fixture object for each test, so each one starts with its own user-data
// folder, GameState, notices and clock. The fixture's constructor has created the save folder
// before the test body runs.
class SaveBlockFileTest : public ::testing::Test, public SaveGameFixture {};
class SaveGameTest : public ::testing::Test, public SaveGameFixture {};
class SaveListTest : public ::testing::Test, public SaveGameFixture {};

// A campaign of two missions, the second current.
void useCampaign(CampaignManager& campaigns)
{
    // The campaign is created as "Tide" but its name is read back as "tide" after a save, so tests
    // must compare with the lower-case form.
    Campaign* campaign = campaigns.newCampaign(AsciiString("Tide"));
    campaign->m_campaignNameLabel = "CAMPAIGN:Tide";
    campaign->newMission(AsciiString("One"))->m_map = "Maps\\One\\One.map";
    campaign->newMission(AsciiString("Two"))->m_map = "Maps\\Two\\Two.map";
    campaign->m_firstMission = "one";
    // The mission is found by "two" although it was created as "Two". It is the second one added,
    // so its zero-based index is 1, the value the tests expect as mission number.
    campaigns.setCampaignAndMission(AsciiString("Tide"), AsciiString("two"));
    // Not 0, so that a test can set the difficulty to 0 before a load and see the 2 come back from
    // the file.
    campaigns.setDifficulty(2);
}

TEST_F(SaveBlockFileTest, AMissionSaveHoldsOnlyTheGameStateAndTheCampaign)
{
    CampaignManager campaigns;
    useCampaign(campaigns);
    ByteBlock logic;
    // The state is a block too: registering it under this name puts the save's information into
    // the file. Blocks are written in the order they are registered.
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    state.addBlock(AsciiString("CHUNK_Campaign"), &campaigns);
    state.addBlock(AsciiString("CHUNK_GameLogic"), &logic);
    ASSERT_EQ(state.missionSave(), SAVE_CODE_OK);
    // The folder was empty, so the mission save took number 0. The logic block is registered but
    // absent from the file, which shows that the choice depends on the kind of save and not on the
    // registry.
    EXPECT_EQ(blockNames(savePath("00000000.sav")),
              (std::vector<std::string>{"CHUNK_GameState", "CHUNK_Campaign", "SG_EOF"}));
    SaveGameInfo info;
    state.readSaveGameInfo(AsciiString(savePath("00000000.sav").c_str()), &info);
    // Kind 1 marks a mission save; the ordinary saves in these tests pass 0.
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(std::string(info.missionMap.str()), "Maps\\Two\\Two.map");
    EXPECT_EQ(std::string(info.campaignName.str()), "tide");
    EXPECT_EQ(info.missionNumber, 1);
    // An ordinary save of the same registry holds every block.
    ASSERT_EQ(state.saveGame(AsciiString("all.sav"), UnicodeString(u"all"), 0), SAVE_CODE_OK);
    EXPECT_EQ(blockNames(savePath("all.sav")),
              (std::vector<std::string>{"CHUNK_GameState", "CHUNK_Campaign", "CHUNK_GameLogic", "SG_EOF"}));
}

TEST_F(SaveBlockFileTest, BlocksLoadInFileOrderUnknownOnesAreSkippedAndTheEndIsAnyCase)
{
    // The two ranges do not overlap: a holds 10 to 17 and b holds 50 to 52, so bytes handed to the
    // wrong block would show at once.
    ByteBlock a(8, 10);
    ByteBlock b(3, 50);
    state.addBlock(AsciiString("CHUNK_A"), &a);
    state.addBlock(AsciiString("CHUNK_B"), &b);
    std::vector<std::string> order;
    // onLoad runs in the load branch of ByteBlock::xfer and not while saving, so writing the file
    // below adds nothing to the order.
    a.onLoad = [&] { order.push_back("A"); };
    b.onLoad = [&] { order.push_back("B"); };
    // The file has B before A, the reverse of the registration order. The expected order "B", "A"
    // therefore shows that the file, not the registry, drives the load.
    writeSave("shuffled.sav", [&](XferSave& out) {
        block(out, "CHUNK_B", b);
        // Twelve bytes that no registered block can read. The load has to step over them by the
        // block's recorded size to find the next name.
        rawBlock(out, "CHUNK_Elsewhere", [](XferSave& o) {
            int32_t junk[3] = {1, 2, 3};
            o.xferUser(junk, sizeof junk);
        });
        block(out, "chunk_a", a); // names are matched exactly: this one is skipped too
        block(out, "CHUNK_A", a);
        end(out, "sg_EoF");
        // A bare name with no block behind it: a load that read past the end marker would go on to
        // look for a block that is not there.
        AsciiString after("CHUNK_B"); // nothing after the end is read
        out.xferAsciiString(after);
    });
    ASSERT_EQ(load("shuffled.sav"), SAVE_CODE_OK);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(a.loaded, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(b.loaded, (std::vector<uint8_t>{50, 51, 52}));
    EXPECT_TRUE(notices.boxes.empty());
}

TEST_F(SaveBlockFileTest, AHeaderOtherThanVersionOneIsRefusedByTheLoadAndTheInformationRead)
{
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    // One version above, one below, and one wrong header text with the right version, so each of
    // the two header checks is met on its own.
    for (const auto& [version, header] : {std::pair{2, "TQSAVE"}, std::pair{0, "TQSAVE"}, std::pair{1, "TQSAVX"}}) {
        SCOPED_TRACE(std::to_string(version) + header);
        const std::string path = writeSave(
            "v.sav",
            [&](XferSave& out) {
                // The block itself is valid and registered, which leaves the header as the sole
                // reason for the refusal.
                block(out, "CHUNK_GameState", state);
                end(out);
            },
            version, header);
        EXPECT_EQ(load("v.sav"), SAVE_CODE_INVALID_DATA);
        SaveGameInfo info;
        // The two entry points report differently: loadGame returns its code, while
        // readSaveGameInfo throws a SaveCode. Reaching the line after the call means that nothing
        // was refused.
        try {
            state.readSaveGameInfo(AsciiString(path.c_str()), &info);
            ADD_FAILURE() << "read";
        } catch (SaveCode code) {
            EXPECT_EQ(code, 6);
        }
    }
    // The header's case does not matter.
    writeSave(
        "lower.sav", [&](XferSave& out) { end(out); }, 1, "tqsave");
    EXPECT_EQ(load("lower.sav"), SAVE_CODE_OK);
}

TEST_F(SaveBlockFileTest, AnUnregisteredFirstBlockStopsTheInformationButNotTheLoad)
{
    ByteBlock logic;
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    state.addBlock(AsciiString("CHUNK_GameLogic"), &logic);
    const std::string path = writeSave("odd.sav", [&](XferSave& out) {
        // The unknown block has to come first, because the information read gives up on it instead
        // of searching further for CHUNK_GameState.
        rawBlock(out, "CHUNK_Mystery", [](XferSave& o) {
            int32_t value = 7;
            o.xferInt(value);
        });
        block(out, "CHUNK_GameState", state);
        block(out, "CHUNK_GameLogic", logic);
        end(out);
    });
    SaveGameInfo info;
    try {
        state.readSaveGameInfo(AsciiString(path.c_str()), &info);
        ADD_FAILURE() << "read";
    } catch (SaveCode code) {
        // A different code from the 6 thrown for a bad header, so a caller can tell the two
        // refusals apart.
        EXPECT_EQ(code, 5);
    }
    EXPECT_EQ(load("odd.sav"), SAVE_CODE_OK);
    // The logic block is the last in the file, so one load of it shows that the walk passed the
    // unknown block and reached the end. Writing the file did not count, since saving returns
    // before the counter.
    EXPECT_EQ(logic.loads, 1);
}

TEST_F(SaveBlockFileTest, AnOlderGameStateBlockLoadsWithoutModTagAndDataChecksum)
{
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    const std::string path = writeSave("v2.sav", [&](XferSave& out) {
        // Writes the block field by field, because saving the state itself would write its current
        // layout. The order of these calls is the file layout of version 2, so changing it makes
        // the test file unreadable.
        rawBlock(out, "CHUNK_GameState", [](XferSave& o) {
            XferVersion version = 2;
            o.xferVersion(version, 2);
            int32_t kind = 0;
            o.xferUser(&kind, 4);
            AsciiString missionMap;
            o.xferAsciiString(missionMap);
            // Year, month, day, day of week, hour and the smaller units, each 16 bits. In the file
            // the day (24) comes before the day of week (3), while the clock's local time in the
            // list tests takes the day of week first.
            for (uint16_t field : {2025, 12, 24, 3, 18, 5, 0, 0})
                o.xferUnsignedShort(field);
            UnicodeString description(u"Old one");
            o.xferUnicodeString(description);
            AsciiString label("Alpine.map");
            o.xferAsciiString(label);
            AsciiString campaign;
            o.xferAsciiString(campaign);
            int32_t mission = -1;
            o.xferInt(mission);
        });
        end(out);
    });
    SaveGameInfo info;
    // Values the file does not carry. If the read just skipped the absent fields, "stale" and 99
    // would survive; it has to reset them to empty and 0.
    info.modTag = "stale";
    info.gameDataCRC = 99;
    state.readSaveGameInfo(AsciiString(path.c_str()), &info);
    EXPECT_TRUE(info.modTag.isEmpty());
    EXPECT_EQ(info.gameDataCRC, 0u);
    EXPECT_EQ(RecordingNotices::narrow(info.description), "Old one");
    EXPECT_EQ(info.time.year, 2025);
    EXPECT_EQ(info.time.day, 24);
    EXPECT_EQ(info.time.dayOfWeek, 3);
    EXPECT_EQ(info.time.hour, 18);
    EXPECT_EQ(std::string(info.mapLabel.str()), "Alpine.map");
}

TEST_F(SaveBlockFileTest, ABlockReaderThatStopsShortFailsTheLoad)
{
    ByteBlock logic(8);
    state.addBlock(AsciiString("CHUNK_GameLogic"), &logic);
    ASSERT_EQ(state.saveGame(AsciiString("short.sav"), UnicodeString(), 0), SAVE_CODE_OK);
    // The file holds 8 bytes for this block and the reader now takes 4. The unread 4 make the load
    // fail, so a block must consume exactly what it saved.
    logic.readSize = 4;
    EXPECT_EQ(load("short.sav"), SAVE_CODE_INVALID_DATA);
    // The same file loads once the reader takes all 8 bytes, so the refusal came from the reader
    // and not from the file.
    logic.readSize = 8;
    EXPECT_EQ(load("short.sav"), SAVE_CODE_OK);
}

TEST_F(SaveBlockFileTest, BothCampaignCopiesOfAFullSaveLoadToTheSameCampaign)
{
    LogicTestHarness harness;
    CampaignManager campaigns;
    useCampaign(campaigns);
    // The logic now saves the campaign inside its own block as well. On load the CHUNK_Campaign
    // copy is read first and the one in CHUNK_GameLogic after it, so the later one would overwrite
    // the first if they differed.
    harness.logic.setCampaignSnapshot(&campaigns);
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    state.addBlock(AsciiString("CHUNK_Campaign"), &campaigns);
    state.addBlock(AsciiString("CHUNK_GameLogic"), &harness.logic);
    ASSERT_EQ(state.saveGame(AsciiString("full.sav"), UnicodeString(), 0), SAVE_CODE_OK);
    // Clears the campaign and the difficulty in memory, so that what is checked after the load can
    // come from nowhere but the file.
    campaigns.setCampaign(AsciiString());
    campaigns.setDifficulty(0);
    ASSERT_EQ(load("full.sav"), SAVE_CODE_OK);
    ASSERT_NE(campaigns.currentCampaign(), nullptr);
    EXPECT_EQ(std::string(campaigns.currentCampaign()->m_name.str()), "tide");
    EXPECT_EQ(campaigns.currentMissionIndex(), 1);
    EXPECT_EQ(campaigns.difficulty(), 2);
}

// --- Saving and loading ---

// An engine whose reset only counts.
class CountingEngine : public GameEngine {
public:
    CountingEngine() : GameEngine(nullptr) {}
    // Does not call the base reset, so a load can be counted without tearing down what the test
    // has set up.
    void reset() override { ++resets; }
    int resets = 0;
};

TEST_F(SaveGameTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    ByteBlock broken;
    // The block throws in the middle of the save, after the save has begun, which is the case
    // where a half-written file could replace a good one.
    broken.throwOnSave = true;
    state.addBlock(AsciiString("CHUNK_GameLogic"), &broken);
    const std::string path = savePath("keep.sav");
    // Not a valid save: the file's content does not matter here, as saving over it never needs to
    // read it.
    writeText(path, "old bytes");
    EXPECT_EQ(state.saveGame(AsciiString("keep.sav"), UnicodeString(), 0), 7);
    EXPECT_EQ(fileText(path), "old bytes");
    // New bytes go to a file named after the target plus ".tmp" and take the target's place on
    // success. After a failure neither the old file nor the folder may show a trace of the
    // attempt.
    EXPECT_FALSE(Os::fileExists(path + ".tmp"));
    // A block that fails raises a message box naming the full path. The failure to create the
    // temporary, further down, raises an in-game message instead; the checks on both lists keep
    // the two apart.
    ASSERT_EQ(notices.boxes.size(), 1u);
    EXPECT_EQ(notices.boxes[0].label, "GUI:Error GUI:ErrorSavingGame");
    EXPECT_NE(notices.boxes[0].text.find(path), std::string::npos) << notices.boxes[0].text;
    EXPECT_TRUE(notices.messages.empty());

    // A temporary that cannot be created: the in-game error, and the old file stays.
    broken.throwOnSave = false;
    // A folder under the temporary's name makes creating that file fail without touching
    // permissions, so it works for a privileged user too.
    Os::createFolders(path + ".tmp");
    EXPECT_EQ(state.saveGame(AsciiString("keep.sav"), UnicodeString(), 0), 7);
    ASSERT_EQ(notices.messages.size(), 1u);
    EXPECT_EQ(notices.messages[0].label, "GUI:Error");
    EXPECT_EQ(fileText(path), "old bytes");
    ::rmdir(Os::diskPath(path + ".tmp").c_str());

    // With the folder gone the same call succeeds, so the earlier failures left nothing behind
    // that blocks a later save.
    EXPECT_EQ(state.saveGame(AsciiString("keep.sav"), UnicodeString(), 0), SAVE_CODE_OK);
    EXPECT_NE(fileText(path), "old bytes");
    EXPECT_EQ(notices.messages.back().label, "GUI:GameSaveComplete");
}

// A write that fails says why: here the process's file size limit stops the file at 4 KiB.
TEST_F(SaveGameTest, AFailedWriteNamesItsReason)
{
    // 256 KiB is 64 times the limit set below, so the write must fail even though the header and
    // the block's start fit.
    ByteBlock large(256 * 1024);
    state.addBlock(AsciiString("CHUNK_GameLogic"), &large);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which is the reason expected in the log.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Lowers just the soft limit. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The code is kept and checked later, because the limit holds for the whole process and must
    // be lifted before the test writes anything else. The signal is restored after the limit, so
    // no write can meet the low limit with the default action in place.
    const SaveCode code = state.saveGame(AsciiString("large.sav"), UnicodeString(), 0);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, SAVE_CODE_ERROR);
    EXPECT_EQ(Log_Lines_Containing("large.sav not written: write failed: " + std::string(std::strerror(EFBIG))), 1u);
    EXPECT_FALSE(Os::fileExists(savePath("large.sav")));
}

TEST_F(SaveGameTest, NewSavesTakeTheFirstFreeNumber)
{
    EXPECT_EQ(std::string(state.nextSaveFileName().str()), "00000000.sav");
    // An empty name asks saveGame to pick the next number itself, here 00000000.sav.
    ASSERT_EQ(state.saveGame(AsciiString(), UnicodeString(), 0), SAVE_CODE_OK);
    EXPECT_TRUE(Os::fileExists(savePath("00000000.sav")));
    EXPECT_EQ(std::string(state.nextSaveFileName().str()), "00000001.sav");
    // Number 2 is taken but 1 is still free, so the answer stays 1: the search fills gaps and does
    // not continue from the highest number. The .txt file and the unpadded "1.sav" do not occupy
    // number 1.
    writeText(savePath("00000002.sav"), "x");
    writeText(savePath("00000001.txt"), "x");
    writeText(savePath("1.sav"), "x");
    EXPECT_EQ(std::string(state.nextSaveFileName().str()), "00000001.sav");
    // The extension counts in any case, so 1 is now taken. With 0, 1 and 2 in use the next free
    // number is 3.
    writeText(savePath("00000001.SAV"), "x");
    EXPECT_EQ(std::string(state.nextSaveFileName().str()), "00000003.sav");
}

TEST_F(SaveGameTest, LoadsAnswerTheirCodeWithTheirNoticesAndTheWatchdogResumesOnEveryWay)
{
    LogicTestHarness harness;
    CountingEngine engine;
    Watchdog watchdog(clock, [](Watchdog::Subject, uint32_t) {});
    TheWatchdog = &watchdog;
    // Clears the global pointer on every way out, a failed ASSERT included. It is declared after
    // the watchdog and so destroyed before it, which keeps TheWatchdog from pointing at a dead
    // object.
    struct Uninstall {
        ~Uninstall() { TheWatchdog = nullptr; }
    } uninstall;
    ByteBlock logic;
    bool suspendedDuringLoad = false;
    // Samples the watchdog from inside the load, the one moment when both threads must be
    // suspended. Checking after loadGame returns would see just the resumed state.
    logic.onLoad = [&] {
        suspendedDuringLoad = watchdog.isSuspended(Watchdog::MainThreadSubject) &&
                              watchdog.isSuspended(Watchdog::SimulationThreadSubject);
    };
    state.addBlock(AsciiString("CHUNK_GameLogic"), &logic);
    const auto resumed = [&] {
        return !watchdog.isSuspended(Watchdog::MainThreadSubject) &&
               !watchdog.isSuspended(Watchdog::SimulationThreadSubject);
    };

    // A missing file is answered by the code alone: no box, no engine reset, and the running game
    // is left as it was.
    EXPECT_EQ(load("missing.sav"), SAVE_CODE_FILE_NOT_FOUND);
    EXPECT_TRUE(notices.boxes.empty());
    EXPECT_EQ(engine.resets, 0);
    EXPECT_TRUE(resumed());

    ASSERT_EQ(state.saveGame(AsciiString("good.sav"), UnicodeString(), 0), SAVE_CODE_OK);
    EXPECT_EQ(load("good.sav"), SAVE_CODE_OK);
    EXPECT_TRUE(suspendedDuringLoad);
    EXPECT_TRUE(resumed());
    EXPECT_FALSE(state.isLoading());

    // A file cut short is refused before the load touches the game: no reset, the game goes on.
    std::string bytes = fileText(savePath("good.sav"));
    // Ten bytes take away the 7-byte end marker and the last 3 of the block's 8 bytes, so the
    // damage can be found from the file's structure alone.
    bytes.resize(bytes.size() - 10);
    writeText(savePath("damaged.sav"), bytes);
    // A game in progress gives the refusal something to spoil: the mode must still be
    // GAME_SKIRMISH afterwards. The counter is zeroed because the good load above reset the
    // engine.
    harness.logic.setGameMode(GAME_SKIRMISH);
    engine.resets = 0;
    EXPECT_EQ(load("damaged.sav"), SAVE_CODE_INVALID_DATA);
    EXPECT_EQ(harness.logic.getGameMode(), GAME_SKIRMISH);
    EXPECT_EQ(engine.resets, 0);
    ASSERT_EQ(notices.boxes.size(), 1u);
    EXPECT_EQ(notices.boxes[0].label, "GUI:Error GUI:ErrorLoadingGame");
    EXPECT_NE(notices.boxes[0].text.find(savePath("damaged.sav")), std::string::npos) << notices.boxes[0].text;
    EXPECT_TRUE(resumed());
    EXPECT_FALSE(state.isLoading());

    // A block whose reader fails is met only by the load: the game the load began is ended.
    logic.readSize = 4;
    EXPECT_EQ(load("good.sav"), SAVE_CODE_INVALID_DATA);
    EXPECT_EQ(harness.logic.getGameMode(), GAME_NONE);
    EXPECT_EQ(engine.resets, 3); // before the blocks, at the end of the game, and once more after it
    EXPECT_EQ(notices.boxes.size(), 2u);
    EXPECT_TRUE(resumed());
    EXPECT_FALSE(state.isLoading());
}

TEST_F(SaveGameTest, LoadingAMissionSaveQueuesTheMissionAsANewGameWithSeedZero)
{
    LogicTestHarness harness;
    MessageStream stream;
    CampaignManager campaigns;
    useCampaign(campaigns);
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    state.addBlock(AsciiString("CHUNK_Campaign"), &campaigns);
    ASSERT_EQ(state.missionSave(), SAVE_CODE_OK);
    campaigns.setCampaign(AsciiString());
    // A seed other than 0, so that the 0 expected below must have been set by the load.
    seedRandom(1234);
    SaveGameEntry entry;
    // The fixture's load helper fills in just the file name. This entry also carries kind 1, as an
    // entry for a mission save would.
    entry.fileName = "00000000.sav";
    entry.info.kind = 1;
    ASSERT_EQ(state.loadGame(entry), SAVE_CODE_OK);
    EXPECT_EQ(getRandomSeed(), 0u);
    EXPECT_EQ(std::string(global.pendingMapName.str()), "Maps\\Two\\Two.map");
    // The load does not start the mission itself: it sets the pending map and queues a message,
    // and the game begins when that message is handled.
    const GameMessage* newGame = stream.getFirstMessage();
    ASSERT_NE(newGame, nullptr);
    EXPECT_EQ(newGame->getType(), MSG_NEW_GAME);
    ASSERT_EQ(newGame->getArgumentCount(), 3);
    // The expansion build: mode 0, the campaign's difficulty, then 0.
    EXPECT_EQ(newGame->integerAt(0), 0);
    // The 2 set by useCampaign, carried into the new game.
    EXPECT_EQ(newGame->integerAt(1), 2);
    EXPECT_EQ(newGame->integerAt(2), 0);
    // Kind and mission map are cleared once the mission is queued, so the state no longer
    // describes a mission save.
    EXPECT_EQ(state.info().kind, 0);
    EXPECT_TRUE(state.info().missionMap.isEmpty());
}

// --- The save list ---

class RecordingListBox : public SaveListBox {
public:
    struct Cell {
        std::string text;
        uint32_t color;
        int32_t row;
        int32_t column;
    };
    // Empties the cells and the row count but keeps the row data and the selection. A second fill
    // therefore has to set them again, or the test sees the values of the first.
    void clear() override
    {
        cells.clear();
        rows = 0;
    }
    int32_t addText(const UnicodeString& text, uint32_t color, int32_t row, int32_t column) override
    {
        // A negative row appends: the first such call returns 0 and leaves rows at 1. The caller
        // passes the returned number back to fill the other columns of that row, which does not
        // change the count.
        const int32_t at = row < 0 ? rows++ : row;
        cells.push_back({RecordingNotices::narrow(text), color, at, column});
        return at;
    }
    void setRowData(int32_t row, const SaveGameEntry* entry) override { data[row] = entry; }
    void select(int32_t row) override { selected = row; }
    std::vector<std::string> column(int32_t index) const
    {
        std::vector<std::string> texts;
        for (const Cell& cell : cells)
            if (cell.column == index)
                texts.push_back(cell.text);
        return texts;
    }
    std::vector<Cell> cells;
    // Borrowed pointers to the state's entries; a null one stands for a row without a save behind
    // it.
    std::map<int32_t, const SaveGameEntry*> data;
    int32_t rows = 0;
    int32_t selected = -1;
};

TEST_F(SaveListTest, ListsReadableSaveFilesNewestFirstWithEqualTimesInFolderOrder)
{
    // Listing reads each file's information, which needs CHUNK_GameState to be registered; without
    // it the first block would be unknown and the read refused.
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    const auto saveAt = [&](const char* name, const char16_t* description, uint16_t hour, uint16_t dayOfWeek) {
        // Year, month, day of week, day, then the hour and smaller units. The assertion below
        // leaves just this lambda when it fails, not the test.
        clock.setLocalTime({2026, 5, dayOfWeek, 10, hour, 0, 0, 0});
        ASSERT_EQ(state.saveGame(AsciiString(name), UnicodeString(description), 0), SAVE_CODE_OK);
    };
    saveAt("b.sav", u"b", 9, 0);
    saveAt("a.sav", u"a", 9, 6); // the same time on another day of week
    saveAt("notes.SAV", u"notes", 11, 0);
    saveAt("older.sav", u"older", 8, 0);
    // Three things the list must leave out: a .sav file that cannot be read, a folder with a
    // save's name, and a file with another extension. None of them may raise a notice.
    writeText(savePath("broken.sav"), "TQSAVE but not really");
    Os::createFolders(savePath("x.sav"));
    writeText(savePath("readme.txt"), "text");
    state.listSaveGames();
    std::vector<std::string> names;
    for (const SaveGameEntry& entry : state.saveList())
        names.push_back(entry.fileName.str());
    // By hour: 11, then the two at 9, then 8. The pair at 9 comes out as a, b although b was saved
    // first.
    EXPECT_EQ(names, (std::vector<std::string>{"notes.SAV", "a.sav", "b.sav", "older.sav"}));
    EXPECT_TRUE(notices.boxes.empty());
}

TEST_F(SaveListTest, TheMenuShowsANewSaveRowUnlessItOnlyLoadsAndColoursMissionSaves)
{
    CampaignManager campaigns;
    useCampaign(campaigns);
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    state.addBlock(AsciiString("CHUNK_Campaign"), &campaigns);
    clock.setLocalTime({2026, 5, 0, 10, 9, 30, 0, 0});
    ASSERT_EQ(state.saveGame(AsciiString("a.sav"), UnicodeString(u"first"), 0), SAVE_CODE_OK);
    clock.setLocalTime({2026, 5, 0, 10, 9, 31, 0, 0});
    ASSERT_EQ(state.saveGame(AsciiString("b.sav"), UnicodeString(), 0), SAVE_CODE_OK); // label instead
    clock.setLocalTime({2026, 5, 0, 10, 9, 32, 0, 0});
    ASSERT_EQ(state.missionSave(), SAVE_CODE_OK);

    RecordingListBox box;
    // Mode 2 lists just the saves, so there are three rows. Mode 1, used below, puts the row for a
    // new save in front of them and makes four.
    state.fillSaveList(&box, 2);
    ASSERT_EQ(box.rows, 3);
    EXPECT_EQ(box.cells[0].color, 0xffc8ffc8u); // the mission save, newest
    EXPECT_EQ(box.column(1), (std::vector<std::string>{"09:32", "09:31", "09:30"}));
    EXPECT_EQ(box.column(0)[2], "first");
    EXPECT_EQ(box.column(0)[1], ""); // no description: the map label (none without a map)
    EXPECT_EQ(box.selected, 0);
    ASSERT_NE(box.data[0], nullptr);
    EXPECT_EQ(std::string(box.data[0]->fileName.str()), "00000000.sav");

    state.fillSaveList(&box, 1);
    // Four and not seven: the box is cleared before it is filled again.
    ASSERT_EQ(box.rows, 4);
    EXPECT_EQ(box.cells[0].color, 0xffc8c8ffu);
    // The first fill left an entry in this slot and clear does not remove it, so the null shows
    // that the new-save row sets its data explicitly.
    EXPECT_EQ(box.data[0], nullptr);
    // This is row 3 of the box, but the counter is 2 because the new-save row is not counted: the
    // mission save has 0, b.sav 1 and a.sav 2.
    EXPECT_EQ(box.cells.back().color, 0xffaaaaebu);                // row counter 2: even
    EXPECT_EQ(box.cells[box.cells.size() - 4].color, 0xffffffffu); // row counter 1: odd
}

// A save the other program wrote (base game or expansion) is listed in that program's colours, and
// its load is refused before it touches anything.
TEST_F(SaveListTest, TheOtherProgramsSaveIsMarkedAndRefused)
{
    state.addBlock(AsciiString("CHUNK_GameState"), &state);
    ASSERT_EQ(state.saveGame(AsciiString("other.sav"), UnicodeString(u"theirs"), 0), SAVE_CODE_OK);
    // There is one program in this build, so the other one's save is made by saving normally and
    // changing the field that tells who wrote it.
    std::string bytes = fileText(savePath("other.sav"));
    // The information block's last field, just before the end marker (its length byte and 6 letters).
    const std::size_t writer = bytes.size() - 7 - 4;
    // Guards the offset: if the last field of the information block changes, the test will most
    // likely stop here instead of altering some other value.
    ASSERT_TRUE(bytes[writer] == 0 || bytes[writer] == 1) << "1: the expansion wrote it, 0: the base game";
    const bool expansionHere = bytes[writer] == 1;
    bytes[writer] = expansionHere ? 0 : 1;
    writeText(savePath("other.sav"), bytes);

    RecordingListBox box;
    state.fillSaveList(&box, 2);
    ASSERT_EQ(box.rows, 1);
    EXPECT_EQ(box.cells[0].color, expansionHere ? 0xffffc000u : 0xffaaaaebu); // the other's even row
    EXPECT_EQ(load("other.sav"), SAVE_CODE_INVALID_DATA);
    // Exactly one line, although the file was also listed before: listing it does not log this
    // refusal, loading it does.
    EXPECT_EQ(Log_Lines_Containing(expansionHere ? "other.sav refused: CHUNK_GameState: the base game wrote this save"
                                                 : "other.sav refused: CHUNK_GameState: the expansion wrote this save"),
              1u);
}

TEST(SaveListRowColour, FollowsTheBuildAndTheRowCounter)
{
    // Kind 1 decides first: the colour is the same for an odd and an even counter and for both
    // values of the last argument.
    EXPECT_EQ(saveListRowColor(1, 3, true), 0xffc8ffc8u);
    EXPECT_EQ(saveListRowColor(1, 0, false), 0xffc8ffc8u);
    // For ordinary saves the last argument picks the pair of colours and the counter's parity
    // picks one of the two: 0 and 2 are even, 1 and 3 odd.
    EXPECT_EQ(saveListRowColor(0, 0, true), 0xffaaaaebu);
    EXPECT_EQ(saveListRowColor(0, 1, true), 0xffffffffu);
    EXPECT_EQ(saveListRowColor(0, 2, false), 0xffffc000u);
    EXPECT_EQ(saveListRowColor(0, 3, false), 0xffff8000u);
}

} // namespace
