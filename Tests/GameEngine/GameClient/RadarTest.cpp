// The radar model over the logic test harness: attack reports spaced by distance and time, the
// 64-event ring, the last event, cells and window fitting, the terrain refresh, untracking by id,
// the gated try-event request, and the save block (whose bytes are the fuzz target's seed).
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RadarFixtures.h"
#include "Tests/Support/ShownMessages.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tests {

// The sounds handed over ("name@player"), with named miscellaneous sounds.
class RecordingSounds : public ClientSoundSink {
public:
    // Every sound gets a different name, so a recorded entry shows which field of the table the
    // radar picked.
    RecordingSounds()
    {
        misc.radarNotifyUnitUnderAttackSound.setEventName(AsciiString("UnitSound"));
        misc.radarNotifyHarvesterUnderAttackSound.setEventName(AsciiString("HarvesterSound"));
        misc.radarNotifyStructureUnderAttackSound.setEventName(AsciiString("StructureSound"));
        misc.radarNotifyUnderAttackSound.setEventName(AsciiString("AnySound"));
        misc.radarNotifyInfiltrationSound.setEventName(AsciiString("InfiltrationSound"));
    }
    uint32_t play(const AudioEventRTS& event) override
    {
        played.push_back(std::string(event.getEventName().str()) + "@" + std::to_string(event.getPlayerIndex()));
        // Handles start at 1, so 0 stays free to mean that nothing was played yet.
        return ++lastHandle;
    }
    // A sound counts as running only if it is the latest one and the flag is set. The flag starts
    // false, so by default an earlier sound never appears to be still playing.
    bool isPlaying(uint32_t handle) const override { return playing && handle == lastHandle; }
    const MiscAudio* miscAudio() const override { return &misc; }

    MiscAudio misc;
    std::vector<std::string> played;
    uint32_t lastHandle = 0;
    bool playing = false;
};

class RadarTest : public ::testing::Test {
protected:
    // The old globals are stored in the initialiser list, before the body points them at the
    // fakes; the destructor puts them back while the fakes still exist.
    RadarTest() : m_saved{TheGameText, TheInGameUI}
    {
        TheGameText = &text;
        TheInGameUI = &ui;
        h.load(RadarTypes);
        // The extent has to be in place before newMap, where the radar takes its scale from the
        // terrain. The cell and window tests below rely on this square of 1280 units.
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {1280.0f, 1280.0f, 0.0f}};
        radar.setSoundSink(&sounds);
        radar.newMap(&h.terrain);
    }
    ~RadarTest() override
    {
        TheGameText = m_saved.text;
        TheInGameUI = m_saved.ui;
    }

    // Player 1 is the local player in these tests, so an object placed without a player belongs to
    // the local side.
    Object* place(const char* type, float x, float y, int32_t player = 1)
    {
        Object* object = h.create(type, h.players.player(player).getDefaultTeam());
        object->setPosition(Coord3D{x, y, 0.0f});
        return object;
    }
    // A slot counts only while its event is active, so entries that have ended or were never
    // filled do not add to the result.
    int32_t eventsOfKind(int32_t kind) const
    {
        int32_t count = 0;
        for (int32_t slot = 0; slot < Radar::MAX_EVENTS; ++slot)
            count += radar.event(slot).active && radar.event(slot).kind == kind ? 1 : 0;
        return count;
    }
    std::vector<uint8_t> saved()
    {
        SaveMemoryXfer save;
        radar.xfer(save);
        return save.bytes();
    }

    // Members are destroyed in reverse order, so the radar goes first, while the sound sink and
    // the terrain it was given are still alive.
    LogicTestHarness h;
    FakeGameText text;
    ShownMessages ui;
    RecordingSounds sounds;
    Radar radar;

private:
    struct {
        GameTextInterface* text;
        InGameUI* ui;
    } m_saved;
};

TEST_F(RadarTest, AttacksNearEachOtherWithin300FramesMakeOneReport)
{
    struct Case {
        float apart;
        uint32_t laterBy;
        int32_t reports;
    };
    // The rows sit on both limits. Exactly 250 units still counts as near, and 299 frames as
    // recent; 300 units or 300 frames is enough for a second report.
    const Case cases[] = {{100.0f, 10, 1}, {250.0f, 299, 1}, {300.0f, 10, 2}, {100.0f, 300, 2}};
    for (const Case& c : cases) {
        // The clock goes back to frame 1000 for each row and the first tank stands on the same
        // spot, so an event left from the row before would swallow the new report.
        radar.reset();
        ui.shown.clear();
        sounds.played.clear();
        h.logic.setFrame(1000);
        Object* first = place("Tank", 200.0f, 200.0f);
        Object* second = place("Tank", 200.0f + c.apart, 200.0f);
        radar.reportUnderAttack(first);
        h.logic.setFrame(1000 + c.laterBy);
        radar.reportUnderAttack(second);
        const std::string where = std::to_string(c.apart) + " apart, " + std::to_string(c.laterBy) + " frames later";
        EXPECT_EQ(eventsOfKind(RADAR_EVENT_ATTACKED), c.reports) << where;
        // A swallowed report must be silent too: text and sound are expected exactly as often as
        // the event.
        EXPECT_EQ(ui.shown.size(), static_cast<std::size_t>(c.reports)) << where;
        EXPECT_EQ(sounds.played.size(), static_cast<std::size_t>(c.reports)) << where;
    }
}

TEST_F(RadarTest, EachKindOfObjectGetsItsMessageSoundAndAnnouncement)
{
    Eva eva;
    struct Case {
        const char* type;
        int32_t owner;
        const char* message;
        const char* sound;
        int32_t announcement; // -1: none
    };
    // Player 2 becomes an ally and player 3 gets no relation here. That is what separates the
    // three Base rows: announcement 30 for the local player's own, 31 for the ally's, none for
    // player 3's.
    h.players.setRelation(1, 2, ALLIES);
    // The sound carries @1 in every row, also where the object belongs to player 2 or 3, because
    // it is played for the local player and not for the owner.
    const Case cases[] = {
        {"Tank", 1, "RADAR:UnitUnderAttack", "StructureSound@1", -1},
        {"Harvester", 1, "RADAR:HarvesterUnderAttack", "HarvesterSound@1", -1},
        {"Base", 1, "RADAR:StructureUnderAttack", "StructureSound@1", 30},
        {"Base", 2, "RADAR:StructureUnderAttack", "StructureSound@1", 31},
        {"Base", 3, "RADAR:StructureUnderAttack", "StructureSound@1", -1},
        {"Wall", 1, "RADAR:UnderAttack", "StructureSound@1", -1},
        {"Rock", 1, "RADAR:UnderAttack", "StructureSound@1", -1},
    };
    for (const Case& c : cases) {
        radar.reset();
        // Without this the announcement raised by one Base row would still be set when the next
        // row checks that it is absent.
        eva.reset();
        ui.shown.clear();
        sounds.played.clear();
        radar.reportUnderAttack(place(c.type, 500.0f, 500.0f, c.owner));
        const std::string name = std::string(c.type) + " of player " + std::to_string(c.owner);
        EXPECT_EQ(ui.shown, std::vector<std::string>{c.message}) << name;
        EXPECT_EQ(sounds.played, std::vector<std::string>{c.sound}) << name;
        // Both announcements are looked at in each row, so -1 demands that neither is raised, and
        // a row expecting one also rules out the other.
        EXPECT_EQ(eva.isRaised(30), c.announcement == 30) << name;
        EXPECT_EQ(eva.isRaised(31), c.announcement == 31) << name;
    }
}

TEST_F(RadarTest, InfiltrationIsReportedOnlyForTheLocalPlayersObjects)
{
    // The other player's building goes first. The lists compared at the end hold a single entry,
    // which shows that this call left no text or sound either.
    radar.reportInfiltration(place("Base", 100.0f, 100.0f, 2));
    EXPECT_EQ(eventsOfKind(RADAR_EVENT_INFILTRATED), 0);
    radar.reportInfiltration(place("Base", 100.0f, 100.0f, 1));
    EXPECT_EQ(eventsOfKind(RADAR_EVENT_INFILTRATED), 1);
    EXPECT_EQ(ui.shown, std::vector<std::string>{"RADAR:Infiltration"});
    EXPECT_EQ(sounds.played, std::vector<std::string>{"InfiltrationSound@1"});
}

TEST_F(RadarTest, The65thEventOverwritesTheOldestEvenWhileItIsActive)
{
    h.logic.setFrame(10);
    // The 65th event has i = 64 and wraps round to slot 0, where x changes from 0 to 64. Slot 1
    // keeps i = 1 and is the next to be written. The frame stays at 10 and each event lasts 100
    // seconds, so none has ended by then.
    for (int i = 0; i < 65; ++i) {
        const Coord3D at{static_cast<float>(i), 0.0f, 0.0f};
        radar.addEvent(RADAR_EVENT_NOTICE, &at, 100.0f);
    }
    EXPECT_TRUE(radar.event(0).active);
    EXPECT_EQ(radar.event(0).worldPosition.x, 64.0f);
    EXPECT_EQ(radar.event(1).worldPosition.x, 1.0f);
    EXPECT_EQ(radar.nextEventSlot(), 1);
    // The end frame is 30 a second after the creation, the fade half a second before it.
    EXPECT_EQ(radar.event(0).dieFrame, 10u + 3000u);
    EXPECT_EQ(radar.event(0).fadeFrame, 10u + 3000u - 15u);
}

TEST_F(RadarTest, ABeaconPulseNeverBecomesTheLastEventAUnitDeathDoes)
{
    Coord3D last;
    // With no event recorded the call reports false, so a caller must test the result before using
    // the position.
    EXPECT_FALSE(radar.lastEventPosition(&last));
    const Coord3D death{300.0f, 400.0f, 0.0f};
    radar.addEvent(RADAR_EVENT_UNIT_LOST, &death, 4.0f);
    const Coord3D beacon{900.0f, 900.0f, 0.0f};
    // The beacon is added after the death, so a radar that simply took the newest event would
    // answer 900, 900 here.
    radar.addEvent(RADAR_EVENT_BEACON, &beacon, 4.0f);
    ASSERT_TRUE(radar.lastEventPosition(&last));
    EXPECT_EQ(last.x, 300.0f);
    EXPECT_EQ(last.y, 400.0f);
}

TEST_F(RadarTest, TryEventRefusesAnEventOfTheSameKindNearbyAndRecent)
{
    h.logic.setFrame(100);
    const Coord3D here{100.0f, 100.0f, 0.0f};
    const Coord3D near{300.0f, 250.0f, 0.0f}; // 250 units away
    EXPECT_TRUE(radar.tryEvent(RADAR_EVENT_NOTICE, &here));
    // The offsets 200 and 150 make exactly 250 units, and the limit itself still counts as near.
    // The refusal leaves the event at frame 100 as the one to measure from.
    EXPECT_FALSE(radar.tryEvent(RADAR_EVENT_NOTICE, &near));
    EXPECT_TRUE(radar.tryEvent(RADAR_EVENT_BEACON, &near)); // another kind
    // Kinds 11 and 0 are refused because of their value: no event of either kind has been added
    // that could block them.
    EXPECT_FALSE(radar.tryEvent(11, &here));
    EXPECT_FALSE(radar.tryEvent(0, &here));
    // 300 frames have passed since the accepted notice at frame 100, and that is the first frame
    // at which the same area is open again.
    h.logic.setFrame(400);
    EXPECT_TRUE(radar.tryEvent(RADAR_EVENT_NOTICE, &near));
}

TEST_F(RadarTest, WorldPositionsMapToCellsLimitedToTheGrid)
{
    struct Case {
        float x, y;
        int32_t cellX, cellY;
    };
    // 1280 units over 128 cells: 10 units a cell.
    const Case cases[] = {{0.0f, 0.0f, 0, 0},         {15.0f, 29.9f, 1, 2},  {1279.0f, 1275.0f, 127, 127},
                          {5000.0f, 640.0f, 127, 64}, {-5.0f, -1e30f, 0, 0}, {1e30f, 1e30f, 127, 127}};
    for (const Case& c : cases) {
        const Coord3D world{c.x, c.y, 0.0f};
        // The start value of -1 is no valid cell, so a call that returned true without writing
        // would be noticed.
        ICoord2D cell{-1, -1};
        ASSERT_TRUE(radar.worldToRadar(&world, &cell));
        EXPECT_EQ(cell.x, c.cellX) << c.x;
        EXPECT_EQ(cell.y, c.cellY) << c.y;
    }
    // The way back limits the cell as well: 200 becomes 127 and -3 becomes 0. The result is the
    // cell's lower corner, 127 * 10 = 1270, not its middle.
    const ICoord2D cell{200, -3};
    Coord3D back;
    ASSERT_TRUE(radar.radarToWorld2D(&cell, &back));
    EXPECT_EQ(back.x, 1270.0f);
    EXPECT_EQ(back.y, 0.0f);

    // A map without extent: scales of 0, every cell 0, no fitted image.
    h.terrain.extent.reset();
    radar.newMap(&h.terrain);
    EXPECT_EQ(radar.xScale(), 0.0f);
    const Coord3D far{500.0f, 500.0f, 0.0f};
    ICoord2D zero{-1, -1};
    ASSERT_TRUE(radar.worldToRadar(&far, &zero));
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    const ICoord2D position{10, 10}, size{200, 100};
    ICoord2D upperLeft, lowerRight;
    radar.fitImageInWindow(&position, &size, &upperLeft, &lowerRight);
    // The image has no width, so code that draws or divides by it has to expect zero.
    EXPECT_EQ(upperLeft.x, lowerRight.x);
}

TEST_F(RadarTest, AWideWindowShowsASquareMapInItsMiddleAndMarginClicksGiveNoCell)
{
    const ICoord2D position{40, 300}, size{200, 100};
    ICoord2D upperLeft, lowerRight;
    radar.fitImageInWindow(&position, &size, &upperLeft, &lowerRight);
    // The square map takes the window's height of 100 as its side, which leaves (200 - 100) / 2 =
    // 50 units of margin left and right.
    EXPECT_EQ(upperLeft.x, 40 + 50);
    EXPECT_EQ(upperLeft.y, 300);
    EXPECT_EQ(lowerRight.x, 40 + 150);
    EXPECT_EQ(lowerRight.y, 300 + 100);

    WindowTestWorld windows;
    GameWindow* window = windows.window(nullptr, 40, 300, 200, 100);
    radar.setRadarWindow(window);
    struct Case {
        int32_t x, y;
        bool inside;
        int32_t cellX, cellY;
    };
    // Points are relative to the window, and rows run upwards. For 51, 99 the column is (51 - 50)
    // * 128 / 100 = 1.28, cell 1, and the row (100 - 99) * 1.28, again cell 1. The point with x =
    // 50, on the image's left edge, is expected to give no cell.
    const Case cases[] = {{10, 50, false, 0, 0},   {190, 50, false, 0, 0}, {50, 50, false, 0, 0},
                          {100, 50, true, 64, 64}, {51, 99, true, 1, 1},   {149, 1, true, 126, 126}};
    for (const Case& c : cases) {
        const ICoord2D point{c.x, c.y};
        ICoord2D cell{-1, -1};
        EXPECT_EQ(radar.windowPointToRadar(&point, &cell), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(cell.x, c.cellX) << c.x << "," << c.y;
            EXPECT_EQ(cell.y, c.cellY) << c.x << "," << c.y;
        }
    }
    // screenToWorld takes screen coordinates, so the window's corner is added. The point is the
    // window's middle: cell 64, 64, and at 10 units a cell world position 640, 640.
    const ICoord2D screen{40 + 100, 300 + 50};
    Coord3D world;
    ASSERT_TRUE(radar.screenToWorld(&screen, &world));
    EXPECT_EQ(world.x, 640.0f);
    EXPECT_EQ(world.y, 640.0f);
    // The window belongs to a local object that is destroyed at the end of this test, before the
    // fixture's radar, which must not keep a pointer to it.
    radar.setRadarWindow(nullptr);
}

TEST_F(RadarTest, ARefreshRequestedDuringPlayHappens91FramesLaterAndALoadRefreshesOnce)
{
    // Counts the refreshes and still runs the real one, so the state a refresh leaves behind, such
    // as the cleared request, can be checked as well.
    struct CountingRadar : Radar {
        void refreshTerrain(TerrainLogic* terrain) override
        {
            ++refreshes;
            Radar::refreshTerrain(terrain);
        }
        int refreshes = 0;
    };
    TheRadar = nullptr;
    CountingRadar counting;
    h.logic.setFrame(200);
    counting.queueTerrainRefresh();
    // Frames 201 to 290 are up to 90 after the request and must pass without a refresh, although
    // update runs in each of them. Frame 291 is the first at which the wait is over.
    for (uint32_t frame = 201; frame <= 290; ++frame) {
        h.logic.setFrame(frame);
        counting.update();
    }
    EXPECT_EQ(counting.refreshes, 0);
    h.logic.setFrame(291);
    counting.update();
    EXPECT_EQ(counting.refreshes, 1);
    EXPECT_EQ(counting.pendingTerrainRefresh(), 0u);
    // After a load the refresh comes at once, with no request pending and no frames to wait.
    counting.loadPostProcess();
    EXPECT_EQ(counting.refreshes, 2);
}

TEST_F(RadarTest, ListsStaySortedAndUntrackingAGoneObjectUnlinksItsEntry)
{
    Object* tank = place("Tank", 10.0f, 10.0f);
    Object* base = place("Base", 20.0f, 20.0f);
    Object* enemy = place("Tank", 30.0f, 30.0f, 2);
    radar.trackObject(tank);
    radar.trackObject(base);
    radar.trackObject(enemy);
    // A refused object leaves no trace: the local list is checked below to end after its second
    // entry.
    radar.trackObject(place("Ghost", 0.0f, 0.0f)); // not on the radar
    ASSERT_NE(radar.localObjects(), nullptr);
    EXPECT_EQ(radar.localObjects()->objectId(), base->getID()); // STRUCTURE before UNIT
    EXPECT_EQ(radar.localObjects()->next()->objectId(), tank->getID());
    EXPECT_EQ(radar.localObjects()->next()->next(), nullptr);
    EXPECT_EQ(radar.otherObjects()->objectId(), enemy->getID());

    // The id is copied while the object still exists, since the pointer must not be used once the
    // frame has run.
    const ObjectID tankId = tank->getID();
    h.logic.destroyObject(tank);
    h.runFrame(); // the object is gone
    ASSERT_EQ(h.logic.findObjectByID(tankId), nullptr);
    // Untracking has just the id to go by, as the lookup above already gives null. The entry must
    // therefore be found by its stored id, not through the object.
    radar.untrackObject(tankId);
    EXPECT_FALSE(radar.isTracked(tankId));
    EXPECT_EQ(radar.localObjects()->next(), nullptr);
}

TEST_F(RadarTest, TheGatedTryEventRunsItsClosureOnlyWhenTheEventWasAccepted)
{
    GameClient client;
    LogicToClient queue(&client);
    int accepted = 0;
    const Coord3D here{100.0f, 100.0f, 0.0f};
    // Both requests name the same kind, place and frame, so the second is refused and its closure
    // dropped. The counter is captured by reference, which holds because flush runs in the same
    // scope.
    queue.radarTryEvent(RADAR_EVENT_NOTICE, here, [&] { ++accepted; });
    queue.radarTryEvent(RADAR_EVENT_NOTICE, here, [&] { ++accepted; });
    queue.flush();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(eventsOfKind(RADAR_EVENT_NOTICE), 1);
}

TEST_F(RadarTest, SaveLoadSaveGivesEqualBytesAndTheSeedIsTheSavedBlock)
{
    // Tracked objects, both flags and two events give the saved block something other than default
    // values in each of its parts; an empty radar would hide a field that is not carried over.
    for (const RadarSeedObject& seed : RadarSeedObjects)
        radar.trackObject(place(seed.type, seed.x, seed.y, seed.player));
    radar.hide(true);
    radar.forceOn(true);
    h.logic.setFrame(77);
    h.players.player(2).colour = 0xFFC86432u;
    const Coord3D at{55.0f, 66.0f, 7.0f};
    radar.addEvent(RADAR_EVENT_PRODUCTION_DONE, &at, 4.0f);
    radar.addEventInPlayerColour(&h.players.player(2), &at, RADAR_EVENT_PLAN_CHANGE, 2.0f);
    const std::vector<uint8_t> first = saved();

    // The objects are still alive in the same logic, so the saved ids can be resolved while
    // loading; an id without an object makes the load fail.
    Radar loaded;
    loaded.newMap(&h.terrain);
    LoadMemoryXfer load(first);
    loaded.xfer(load);
    SaveMemoryXfer again;
    loaded.xfer(again);
    EXPECT_EQ(again.bytes(), first);
    EXPECT_TRUE(loaded.isHidden());
    // The plan change was added second and lies in slot 1. The red byte of 0xFFC86432 is 0xC8 =
    // 200, and a quarter of it is 50; alpha is not divided and stays 255.
    EXPECT_EQ(loaded.event(1).colour1.red, 200u);
    EXPECT_EQ(loaded.event(1).colour2.red, 50u) << "a quarter of the player's colour";
    EXPECT_EQ(loaded.event(1).colour2.alpha, 255u);

    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    const std::filesystem::path seed =
        std::filesystem::path(root != nullptr ? root : ".") / "Fuzz/Corpus/RadarSaveFuzzer/SavedRadar.bin";
    // Whether the variable is set is what counts, not its value. The stream is a temporary and
    // closes at the end of its statement, so the read below already sees the new bytes.
    if (std::getenv("ORVANE_WRITE_FUZZ_SEEDS") != nullptr) {
        std::filesystem::create_directories(seed.parent_path());
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(first.size()));
    }
    // A missing file yields an empty vector and fails the comparison, so a change to the save
    // layout cannot go unnoticed. The working directory serves as root if none is given.
    std::ifstream in(seed, std::ios::binary);
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, first) << "regenerate with ORVANE_WRITE_FUZZ_SEEDS=1";
}

TEST_F(RadarTest, LoadingRefusesBadCountsCellsFadesAndUnknownObjects)
{
    radar.trackObject(place("Tank", 10.0f, 10.0f));
    const Coord3D at{55.0f, 66.0f, 0.0f};
    h.logic.setFrame(50);
    radar.addEvent(RADAR_EVENT_NOTICE, &at, 4.0f);
    const std::vector<uint8_t> good = saved();
    // Layout: version, hidden, forced, local list (version, count 1, entry: version, id 4, colour 4),
    // other list (version, count 0), event count, then the events of 93 bytes each.
    const std::size_t localId = 1 + 1 + 1 + 1 + 2 + 1;
    const std::size_t eventCount = localId + 4 + 4 + 1 + 2;
    const std::size_t firstEvent = eventCount + 2;
    const std::size_t cellX = firstEvent + 4 + 1 + 12 + 32 + 12;
    const std::size_t fade = firstEvent + 4 + 1 + 8;
    struct Case {
        const char* name;
        std::size_t offset;
        uint8_t value;
    };
    // Numbers are stored low byte first. The event made at frame 50 ends at 50 + 120 = 170 and
    // fades from 155; 0xFF in the second byte turns 155 into 65435, past the end. Count 63 is one
    // short of the ring, and cell 128 one beyond the last.
    const Case cases[] = {{"count 63", eventCount, 63},
                          {"cell 128", cellX, 128},
                          {"fade after the end", fade + 1, 0xFF},
                          {"unknown object", localId, 0xEE}};
    for (const Case& c : cases) {
        // Each case damages a single byte of a fresh copy and loads it into a new radar, so a
        // refusal can come from that byte alone.
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        Radar loaded;
        LoadMemoryXfer load(bytes);
        try {
            loaded.xfer(load);
            ADD_FAILURE() << c.name << " loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << c.name;
        }
        // The good block has a notice in slot 0. Had the loader written into the ring before
        // finishing its checks, that kind would show here.
        EXPECT_EQ(loaded.event(0).kind, RADAR_EVENT_INVALID) << c.name << ": a refused ring is not taken";
    }
}

} // namespace Tests
