// Polygon triggers: the point test, bounds and radius, the map chunk and the save.
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tools/MapWriter/ChunkFileWriter.h"
#include "Tools/MapWriter/SampleMaps.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/Settings/SaveCode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Tests;

// Builds a trigger from its corners in order. The number given to the constructor makes room; the
// points themselves come through addPoint.
std::unique_ptr<PolygonTrigger> polygon(std::initializer_list<ICoord3D> points)
{
    auto trigger = std::make_unique<PolygonTrigger>(static_cast<int32_t>(points.size()));
    for (const ICoord3D& point : points)
        trigger->addPoint(point);
    return trigger;
}

TEST(PolygonTriggerTest, SquareBorderRightAndTopAreInsideLeftAndBottomOutside)
{
    const auto square = polygon({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // Points on the border belong to one side: x = 100 and y = 100 are inside, x = 0 and y = 0 are
    // not. Two squares that share an edge therefore don't both claim a point on it.
    const Case cases[] = {{50, 50, true}, {100, 50, true}, {50, 100, true},
                          {0, 50, false}, {50, 0, false},  {101, 50, false}};
    for (const Case& c : cases)
        EXPECT_EQ(square->containsPoint({c.x, c.y, 0}), c.inside) << c.x << ", " << c.y;
    // Half the diagonal: 100 x 1.4142 / 2 = 70.71.
    EXPECT_NEAR(square->getRadius(), 70.71f, 0.01f);
    // The same square 1000 higher: the radius depends on the size, not on the distance from the
    // origin.
    const auto far = polygon({{0, 1000, 0}, {100, 1000, 0}, {100, 1100, 0}, {0, 1100, 0}});
    EXPECT_FLOAT_EQ(far->getRadius(), square->getRadius());
    EXPECT_EQ(square->getCenterPoint(), (Coord3D{50.0f, 50.0f, 0.0f}));
}

TEST(PolygonTriggerTest, ConcaveNotchIsOutsideAndMovedPointsRefreshTheBounds)
{
    // A U: arms at x 0..30 and 70..100, joined below y 40.
    const auto u = polygon(
        {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {70, 100, 0}, {70, 40, 0}, {30, 40, 0}, {30, 100, 0}, {0, 100, 0}});
    // Within the bounds of the U but between its arms, so the bounds alone can't decide it.
    EXPECT_FALSE(u->containsPoint({50, 70, 0}));
    EXPECT_TRUE(u->containsPoint({15, 70, 0}));
    EXPECT_TRUE(u->containsPoint({50, 20, 0}));
    EXPECT_FALSE(u->containsPoint({150, 50, 0}));
    // The tests above have already used the bounds, which ended at x = 100. Moving corners 1 and 2
    // to x = 200 must renew them, or (150, 50) would still be turned away.
    u->setPoint({200, 0, 0}, 1);
    u->setPoint({200, 100, 0}, 2);
    EXPECT_TRUE(u->containsPoint({150, 50, 0}));
    u->setPoint({0, 0, 0}, 99); // beyond the end: ignored
    EXPECT_EQ(u->getNumPoints(), 8);
    // A trigger without points contains nothing, not even the origin.
    EXPECT_FALSE(PolygonTrigger(0).containsPoint({0, 0, 0}));
}

// The chunk "PolygonTriggers" of `version`, with the given body after the count.
std::unique_ptr<WorldHeightMap> mapWithTriggers(uint16_t version, int32_t count,
                                                const std::function<void(ChunkFileWriter&)>& body)
{
    ChunkFileWriter out;
    out.openChunk("HeightMapData", 4);
    // A 2 x 2 map with border 0 in the layout of version 4: the 4 is the number of height bytes,
    // and the last 0, four bytes wide, is those heights.
    for (int32_t v : {2, 2, 0, 1, 2, 2, 4, 0})
        out.writeInt(v);
    out.closeChunk();
    out.openChunk("PolygonTriggers", version);
    // The count is written as given and not compared with what `body` writes, so a test can claim
    // -1 or 1000 triggers.
    out.writeInt(count);
    body(out);
    out.closeChunk();
    return readMap(out.finish());
}

// Writes one trigger in the layout of `version`, where later versions add fields in the middle. A
// `pointCount` of 0 or more replaces the true number of points, to make a record that claims more
// than it holds.
void writeTrigger(ChunkFileWriter& out, uint16_t version, const char* name, int32_t id, std::vector<ICoord3D> points,
                  int32_t pointCount = -1)
{
    out.writeAsciiString(name);
    if (version >= 4)
        out.writeAsciiString("Layer");
    out.writeInt(id);
    if (version >= 2)
        out.writeByte(1);
    if (version >= 3) {
        out.writeByte(0);
        out.writeInt(0);
    }
    out.writeInt(pointCount >= 0 ? pointCount : static_cast<int32_t>(points.size()));
    for (const ICoord3D& p : points) {
        out.writeInt(p.x);
        out.writeInt(p.y);
        out.writeInt(p.z);
    }
}

TEST(PolygonTriggerTest, VersionOneAddsAWaterAreaOverTheMapAndIdentifiersContinueAboveIt)
{
    MapReadScope scope;
    GlobalData global;
    global.waterExtentX = 500.0f;
    global.waterExtentY = 400.0f;
    GlobalData* previous = TheWritableGlobalData;
    // The map read takes the water extents through this pointer, so it has to point to `global`
    // before the map is built.
    TheWritableGlobalData = &global;
    const auto map = mapWithTriggers(1, 3, [](ChunkFileWriter& out) {
        writeTrigger(out, 1, "A", 5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        writeTrigger(out, 1, "Single", 9, {{0, 0, 0}}); // dropped, but its id counts
        writeTrigger(out, 1, "B", 5, {{0, 0, 0}, {20, 0, 0}});
    });
    // Put back before the first ASSERT, which could leave the test and keep the pointer on a dead
    // local.
    TheWritableGlobalData = previous;
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    std::vector<std::string> names;
    for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
        names.push_back(t->getTriggerName().str());
    // The triggers keep the order of the file; the added area has no name and comes last. B stays
    // with its two points, while Single with one is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(PolygonTrigger::getPolygonTriggerByID(5)->getTriggerName(), "A"); // the first of two
    // The highest stored id is 9, so the added area gets 10 and the next new trigger 11.
    const PolygonTrigger* water = PolygonTrigger::getPolygonTriggerByID(10);
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->isWaterArea());
    // The corner lies 300 beyond the extents: 500 + 300 = 800 and 400 + 300 = 700.
    EXPECT_EQ(*water->getPoint(2), (ICoord3D{800, 700, 7}));
    EXPECT_FALSE(PolygonTrigger::getPolygonTriggerByID(5)->isWaterArea()); // version 1 has no flag
    EXPECT_EQ(PolygonTrigger(2).getID(), 11);
}

TEST(PolygonTriggerTest, CountsBeyondTheChunkFailTheMapRead)
{
    MapReadScope scope;
    EXPECT_TRUE(mapWithTriggers(4, -1, [](ChunkFileWriter&) {})->loadFailed());
    EXPECT_TRUE(mapWithTriggers(4, 1000, [](ChunkFileWriter&) {})->loadFailed());
    // The record claims three points and holds two. The same record with its true count loads
    // below, so the count alone causes the failure.
    EXPECT_TRUE(mapWithTriggers(4, 1, [](ChunkFileWriter& out) {
                    writeTrigger(out, 4, "A", 1, {{0, 0, 0}, {1, 1, 1}}, 3);
                })->loadFailed());
    EXPECT_FALSE(mapWithTriggers(4, 1, [](ChunkFileWriter& out) {
                     writeTrigger(out, 4, "A", 1, {{0, 0, 0}, {1, 1, 1}});
                 })->loadFailed());
    EXPECT_EQ(PolygonTrigger::getFirstPolygonTrigger()->getLayerName(), "Layer");
}

TEST(PolygonTriggerTest, SaveRoundTripAndAForeignPointCount)
{
    const auto square = polygon({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    // A height other than 0 shows that z is saved too.
    square->setPoint({0, 100, 12}, 3);
    RecordingXfer save;
    square->xfer(save);
    // xfer fills the points a trigger already has, so the target needs the same number, here four
    // with other coordinates.
    const auto loaded = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    ReplayXfer load(save.bytes());
    loaded->xfer(load);
    EXPECT_EQ(*loaded->getPoint(3), (ICoord3D{0, 100, 12}));
    // Outside the 1 x 1 square that `loaded` was made as, so the bounds must follow the loaded
    // points.
    EXPECT_TRUE(loaded->containsPoint({100, 50, 0}));
    // Three points against the four in the save: xfer throws instead of reading a part of them.
    const auto triangle = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ReplayXfer foreign(save.bytes());
    SaveCode code = SAVE_CODE_OK;
    try {
        triangle->xfer(foreign);
    } catch (SaveCode thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, SAVE_CODE_INVALID_DATA);
}

} // namespace
