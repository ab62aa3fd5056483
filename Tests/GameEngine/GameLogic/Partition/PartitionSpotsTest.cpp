// The partition's free-spot search and line of sight over the real grid, with a pathfinder fake.
#include "Tests/Support/PartitionTestSupport.h"
#include "Tests/Support/SpotPathfinderFake.h"

#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

using namespace Tests;

// The partition's terrain with a map extent, cliff cells and a recorded line of sight.
class SpotTerrain : public PartitionTerrain {
public:
    void getLargestExtent(Region3D& extent) const override { extent = {{0.0f, 0.0f, 0.0f}, {400.0f, 400.0f, 0.0f}}; }
    bool isCliffCell(float x, float y) const override
    {
        return cliffs.count({cellCoordinate(x), cellCoordinate(y)}) != 0;
    }
    bool isClearLineOfSight(const Coord3D& from, const Coord3D& to) const override
    {
        sightEnds.push_back(from);
        sightEnds.push_back(to);
        return true;
    }
    std::set<std::pair<int32_t, int32_t>> cliffs;
    mutable std::vector<Coord3D> sightEnds;
};

struct SpotFixture {
    SpotFixture()
    {
        TheTerrainLogic = &terrain;
        partition.harness.ai.installedPathfinder = &pathfinder;
        partition.harness.load("Object Walker\n  KindOf = INFANTRY\n  Geometry = SPHERE\n  GeometryMajorRadius = 2\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
    }
    // A search of the ring(s) from `minimum` to `maximum` around (200, 200) from angle 0.
    bool search(float minimum, float maximum, int32_t flags = 0, Coord3D* result = nullptr)
    {
        options.minRadius = minimum;
        options.maxRadius = maximum;
        options.flags = flags;
        Coord3D spot{};
        return partition.grid.findClearPositionInRings(&centre, &options, result != nullptr ? result : &spot);
    }

    // Before the partition fixture, so that they outlive its objects.
    SpotTerrain terrain;
    SpotPathfinderFake pathfinder;
    PartitionFixture partition;
    Coord3D centre{200.0f, 200.0f, 0.0f};
    SpotSearchOptions options{.startAngle = 0.0f};
};

TEST(PartitionSpotsTest, RingsAndTheirSpots)
{
    SpotFixture fixture;
    fixture.pathfinder.defaultType = CELL_IMPASSABLE;

    // Minimum equal to maximum: the one spot at the start angle.
    EXPECT_FALSE(fixture.search(20.0f, 20.0f));
    EXPECT_EQ(fixture.pathfinder.asked, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{LAYER_GROUND, 22, 20}}));

    // Radius 0 is one spot; radius 5 steps by 5/6 x pi/3, four angles: the start, then 1..3 steps
    // each way.
    fixture.pathfinder.asked.clear();
    EXPECT_FALSE(fixture.search(0.0f, 5.0f));
    EXPECT_EQ(fixture.pathfinder.asked.size(), 8u);

    // The first fitting spot is the answer, on the ground's height.
    fixture.pathfinder.defaultType = CELL_CLEAR;
    fixture.terrain.height = [](float, float) { return 3.0f; };
    Coord3D result{};
    EXPECT_TRUE(fixture.search(20.0f, 40.0f, 0, &result));
    EXPECT_FLOAT_EQ(result.x, 220.0f);
    EXPECT_FLOAT_EQ(result.y, 200.0f);
    EXPECT_EQ(result.z, 3.0f);

    // A minimum beyond the maximum finds nothing; a centre not strictly inside the map is its own
    // answer, with no spot tested.
    EXPECT_FALSE(fixture.search(30.0f, 20.0f));
    fixture.pathfinder.asked.clear();
    fixture.centre = {0.0f, 50.0f, 7.0f};
    EXPECT_TRUE(fixture.search(0.0f, 20.0f, 0, &result));
    EXPECT_EQ(result.z, 7.0f);
    EXPECT_TRUE(fixture.pathfinder.asked.empty());
}

TEST(PartitionSpotsTest, ARandomStartDrawsOneLogicValue)
{
    SpotFixture fixture;
    fixture.pathfinder.defaultType = CELL_IMPASSABLE;
    fixture.options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
    seedLogicRandom(4242);
    EXPECT_FALSE(fixture.search(20.0f, 20.0f));
    const float afterSearch = getLogicRandomReal(0.0f, 1.0f);

    seedLogicRandom(4242);
    const float angle = getLogicRandomReal(0.0f, TWO_PI);
    EXPECT_EQ(getLogicRandomReal(0.0f, 1.0f), afterSearch);
    ASSERT_EQ(fixture.pathfinder.asked.size(), 1u);
    EXPECT_EQ(std::get<1>(fixture.pathfinder.asked[0]), cellCoordinate(200.0f + 20.0f * GameMath::cos(angle)));
    EXPECT_EQ(std::get<2>(fixture.pathfinder.asked[0]), cellCoordinate(200.0f + 20.0f * GameMath::sin(angle)));
}

TEST(PartitionSpotsTest, WhatASpotMustBe)
{
    struct Case {
        const char* what;
        float waterLevel;
        bool cliff;
        PathfindCellType cell;
        float maxHeightDifference;
        int32_t flags;
        bool fits;
    };
    const Case cases[] = {
        {"dry ground", -10.0f, false, CELL_CLEAR, 1e10f, 0, true},
        {"under water", 10.0f, false, CELL_CLEAR, 1e10f, 0, false},
        {"under water, water wanted", 10.0f, false, CELL_CLEAR, 1e10f, SPOT_WATER_ONLY, true},
        {"dry, water wanted", -10.0f, false, CELL_CLEAR, 1e10f, SPOT_WATER_ONLY, false},
        {"under water, no water test", 10.0f, false, CELL_CLEAR, 1e10f, SPOT_SKIP_WATER_TEST, true},
        {"cliff", -10.0f, true, CELL_CLEAR, 1e10f, 0, false},
        {"rubble cell", -10.0f, false, CELL_RUBBLE, 1e10f, 0, true},
        {"rubble cell, clear cells only", -10.0f, false, CELL_RUBBLE, 1e10f, SPOT_CLEAR_CELLS_ONLY, false},
        {"impassable cell", -10.0f, false, CELL_IMPASSABLE, 1e10f, SPOT_SKIP_WATER_TEST, false},
        {"too high above the centre", -10.0f, false, CELL_CLEAR, 2.0f, 0, false},
        {"high enough", -10.0f, false, CELL_CLEAR, 3.0f, 0, true},
    };
    for (const Case& row : cases) {
        SpotFixture fixture;
        fixture.terrain.height = [](float x, float) { return x > 210.0f ? 3.0f : 0.0f; };
        fixture.terrain.waterLevel = row.waterLevel;
        if (row.cliff)
            fixture.terrain.cliffs.insert({22, 20});
        fixture.pathfinder.types[{22, 20}] = row.cell;
        fixture.options.maxHeightDifference = row.maxHeightDifference;
        EXPECT_EQ(fixture.search(20.0f, 20.0f, row.flags), row.fits) << row.what;
    }
}

TEST(PartitionSpotsTest, ObjectsInTheWay)
{
    SpotFixture fixture;
    Object* walker = fixture.partition.harness.create("Walker");
    walker->setPosition({220.0f, 202.0f, 0.0f});
    fixture.partition.grid.update();

    // Only the object being placed stands there: the spot fits; anyone else blocks it unless ignored
    // or the objects are not tested.
    EXPECT_FALSE(fixture.search(20.0f, 20.0f));
    fixture.options.placedObject = walker;
    EXPECT_TRUE(fixture.search(20.0f, 20.0f));
    fixture.options.placedObject = nullptr;
    fixture.options.ignoredObject = walker;
    EXPECT_TRUE(fixture.search(20.0f, 20.0f));
    fixture.options.ignoredObject = nullptr;
    EXPECT_TRUE(fixture.search(20.0f, 20.0f, SPOT_SKIP_OBJECTS));

    // Units that are no enemies of the relationship object may be ignored; enemy ones only by
    // their own flag.
    Object* judge = fixture.partition.harness.create("Walker");
    judge->setPosition({300.0f, 300.0f, 0.0f});
    fixture.options.relationshipObject = judge;
    EXPECT_TRUE(fixture.search(20.0f, 20.0f, SPOT_IGNORE_NON_ENEMY_UNITS));
    EXPECT_FALSE(fixture.search(20.0f, 20.0f, SPOT_IGNORE_ENEMY_UNITS | SPOT_IGNORE_NON_ENEMY_STRUCTURES));

    // A placed object with a unit AI needs a spot it can reach.
    Object* mover = fixture.partition.harness.create("Walker");
    mover->setPosition({100.0f, 100.0f, 0.0f});
    fixture.options = {.startAngle = 0.0f, .placedObject = mover};
    fixture.pathfinder.unreachable.insert({22, 20});
    Coord3D result{};
    EXPECT_FALSE(fixture.search(20.0f, 20.0f, SPOT_SKIP_OBJECTS));
    EXPECT_TRUE(fixture.search(0.0f, 20.0f, SPOT_SKIP_OBJECTS, &result));
    EXPECT_FLOAT_EQ(result.x, 200.0f);
}

TEST(PartitionSpotsTest, TheSearchIsCapped)
{
    SpotFixture fixture;
    fixture.pathfinder.defaultType = CELL_IMPASSABLE;
    EXPECT_FALSE(fixture.search(0.0f, 1.0e9f));
    EXPECT_EQ(fixture.pathfinder.asked.size(), static_cast<std::size_t>(CellPartitionManager::MAX_SPOTS_TESTED));

    // Radii without an end describe no ring.
    fixture.pathfinder.asked.clear();
    EXPECT_FALSE(fixture.search(0.0f, INFINITY));
    EXPECT_FALSE(fixture.search(NAN, 10.0f));
    EXPECT_TRUE(fixture.pathfinder.asked.empty());
}

TEST(PartitionSpotsTest, LineOfSightRunsBetweenTopsAndPositions)
{
    SpotFixture fixture;
    Object* depot = fixture.partition.place("Depot", 100.0f, 100.0f, 2.0f);
    EXPECT_TRUE(fixture.partition.grid.isClearLineOfSight(depot, {0, 0, 0}, nullptr, {300.0f, 100.0f, 4.0f}));
    ASSERT_EQ(fixture.terrain.sightEnds.size(), 2u);
    EXPECT_EQ(fixture.terrain.sightEnds[0].x, 100.0f);
    EXPECT_EQ(fixture.terrain.sightEnds[0].z, 2.0f + depot->getGeometryInfo().getMaxHeightAbovePosition());
    EXPECT_EQ(fixture.terrain.sightEnds[1].x, 300.0f);
    EXPECT_EQ(fixture.terrain.sightEnds[1].z, 4.0f);
}

} // namespace
