// The pathfinder's save block: reservations survive save, load and restore; the near-cliff marks
// that play changed come back; loaded values out of range are refused with SaveCode 6.
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Tests;

// A map with a queue, goal, position and pinned reservations.
void fill(PathfindHarness& h)
{
    h.setFlatMap(20, 20);
    h.pathfinder.newMap();
    Object* a = h.place("Buggy", 55.0f, 55.0f, 0.0f, h.teamOf(1));
    Object* b = h.place("Trooper", 125.0f, 75.0f, 0.0f, h.teamOf(1));
    h.pathfinder.reserveGoalCells(*a, {95.0f, 95.0f, 0.0f}, LAYER_GROUND);
    h.pathfinder.reserveGoalCells(*b, {55.0f, 55.0f, 0.0f}, LAYER_GROUND);
    dynamic_cast<TestAIUpdate*>(b->getAI())->groundMovement = false;
    dynamic_cast<TestAIUpdate*>(b->getAI())->lands = true;
    h.pathfinder.reserveGoalCells(*b, {155.0f, 155.0f, 0.0f}, LAYER_GROUND);
    h.pathfinder.queueForPath(a->getID());
    h.pathfinder.queueForPath(b->getID());
}

TEST(PathfindSaveTest, ReservationsSurviveSaveLoadAndRestore)
{
    PathfindHarness h;
    fill(h);
    const std::vector<int32_t> dump = h.pathfinder.deepCellDump();
    RecordingXfer save;
    h.pathfinder.xferPathfinder(save);
    RecordingXfer crc;
    h.pathfinder.crcPathfinder(crc);

    // The same map without any reservation takes the saved ones back.
    PathfindHarness other;
    other.setFlatMap(20, 20);
    other.pathfinder.newMap();
    other.place("Buggy", 15.0f, 15.0f, 0.0f, other.teamOf(1));
    other.pathfinder.updateObjectCells(*other.place("Trooper", 185.0f, 185.0f, 0.0f, other.teamOf(1)),
                                       {185.0f, 185.0f, 0.0f});
    ReplayXfer load(save.bytes());
    other.pathfinder.xferPathfinder(load);
    EXPECT_NE(other.pathfinder.deepCellDump(), dump) << "the records wait for the restore";
    other.pathfinder.restoreReservations();
    EXPECT_EQ(other.pathfinder.deepCellDump(), dump);
    EXPECT_EQ(other.pathfinder.queueLength(), 2);
    RecordingXfer otherCrc;
    other.pathfinder.crcPathfinder(otherCrc);
    EXPECT_EQ(otherCrc.bytes(), crc.bytes());
    RecordingXfer again;
    other.pathfinder.xferPathfinder(again);
    EXPECT_EQ(again.bytes(), save.bytes());
}

// A cliff with a hut beside it that was built and then removed: the hut's cells and their ring lost
// the cliff's marks, so the map as play left it differs from the map classified afresh. A load gives
// back the marks of the save; a save of the previous version keeps those of the fresh map.
TEST(PathfindSaveTest, NearCliffMarksChangedByPlayComeBack)
{
    std::vector<std::string> rows(10, std::string(12, '0'));
    for (std::string& row : rows)
        row[6] = '9';
    const auto fresh = [&](PathfindHarness& h) {
        h.setMap(rows);
        h.pathfinder.newMap();
    };
    PathfindHarness played;
    fresh(played);
    Object* hut = played.place("Hut", 45.0f, 45.0f);
    played.pathfinder.updateObstacleForObject(*hut, true);
    played.pathfinder.updateObstacleForObject(*hut, false);
    PathfindHarness classified;
    fresh(classified);
    ASSERT_NE(played.picture(), classified.picture()) << "the removal left other marks than a fresh map has";
    RecordingXfer save;
    played.pathfinder.xferPathfinder(save);

    PathfindHarness loaded;
    fresh(loaded);
    ReplayXfer load(save.bytes());
    loaded.pathfinder.xferPathfinder(load);
    EXPECT_EQ(loaded.picture(), played.picture());

    std::vector<uint8_t> previous = save.bytes();
    previous[0] = 4; // the same layout, the words holding zones only
    PathfindHarness older;
    fresh(older);
    ReplayXfer loadOlder(previous);
    older.pathfinder.xferPathfinder(loadOlder);
    EXPECT_EQ(older.picture(), classified.picture());
}

TEST(PathfindSaveTest, LoadedValuesOutOfRangeAreSaveCode6)
{
    PathfindHarness h;
    fill(h);
    RecordingXfer save;
    h.pathfinder.xferPathfinder(save);
    const std::vector<uint8_t> good = save.bytes();
    // Offsets: version byte, tunneling, ignore id, 512 ids, head, tail, cells, extent.
    const std::size_t head = 1 + 1 + 4 + 512 * 4;
    const std::size_t extent = head + 12;
    const auto patched = [&](std::size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    // The last record closes the block: layer, x, y, three ids, units.
    const std::size_t last = good.size() - 28;
    // The first ground cell's word: its zone and the near-cliff mark; the pinned bit is the
    // reservations' to restore.
    std::vector<uint8_t> pinnedWord = good;
    pinnedWord[extent + 16 + 1] |= 0x40;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"queue head", patched(head, 512)},
        {"queue tail", patched(head + 4, -1)},
        {"another extent", patched(extent + 8, 99)},
        {"pinned bit in a cell word", pinnedWord},
        {"record layer 16", patched(last, 16)},
        {"record layer 0", patched(last, 0)},
        {"record cell outside", patched(last + 4, 20)},
        {"record units", patched(last + 24, 6)},
    };
    for (const Case& c : cases) {
        PathfindHarness other;
        other.setFlatMap(20, 20);
        other.pathfinder.newMap();
        ReplayXfer load(c.bytes);
        try {
            other.pathfinder.xferPathfinder(load);
            ADD_FAILURE() << c.what << " loaded";
        } catch (SaveCode code) {
            EXPECT_EQ(code, SAVE_CODE_INVALID_DATA) << c.what;
        } catch (...) {
            ADD_FAILURE() << c.what << ": another error";
        }
    }
}

} // namespace
