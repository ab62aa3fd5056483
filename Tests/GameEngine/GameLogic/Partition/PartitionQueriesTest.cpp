// The partition's queries over the real grid.
#include "Tests/Support/PartitionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tests;

std::vector<Object*> listed(SimpleObjectIterator* found)
{
    std::unique_ptr<SimpleObjectIterator> owned(found);
    std::vector<Object*> objects;
    for (Object* object = owned->first(); object != nullptr; object = owned->next())
        objects.push_back(object);
    return objects;
}

TEST(PartitionQueriesTest, ClosestObject)
{
    PartitionFixture fixture;
    fixture.grid.update();
    float distance = -1.0f;
    Coord3D offset{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(fixture.grid.closestObjectToPosition({50, 50, 0}, 30.0f, FROM_CENTER_2D, nullptr, &distance, &offset),
              nullptr);
    EXPECT_EQ(distance, 30.0f);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 0.0f);

    // Two at exactly the same distance in one cell: the one re-filed last is first in the cell's
    // list (the dirty list runs newest first, so that is the older).
    Object* older = fixture.place("Ball", 52.0f, 55.0f);
    Object* newer = fixture.place("Ball", 58.0f, 55.0f);
    Object* farther = fixture.place("Ball", 80.0f, 55.0f);
    fixture.grid.update();
    EXPECT_EQ(fixture.grid.closestObjectToPosition({55, 55, 0}, 100.0f, FROM_CENTER_2D, nullptr, &distance, &offset),
              older);
    EXPECT_EQ(distance, 3.0f);
    EXPECT_EQ(offset.x, -3.0f);
    // Searching around an object never answers the object itself.
    EXPECT_EQ(fixture.grid.closestObjectToObject(*newer, 100.0f, FROM_CENTER_2D, nullptr, &distance), older);
    EXPECT_EQ(fixture.grid.closestObjectToObject(*farther, 100.0f, FROM_CENTER_2D, nullptr, &distance), newer);
    EXPECT_EQ(
        listed(fixture.grid.iterateObjectsNearObject(*older, 100.0f, FROM_CENTER_2D, nullptr, ITER_SORTED_NEAR_TO_FAR)),
        (std::vector<Object*>{newer, farther}));

    // The first find lies in ring 1 (cell 12, 10) at 25.4; a closer one sits in ring 2 (cell 13, 10)
    // at 25.1 and still wins.
    fixture.place("Ball", 129.9f, 109.9f);
    Object* closer = fixture.place("Ball", 130.1f, 105.0f);
    fixture.grid.update();
    EXPECT_EQ(fixture.grid.closestObjectToPosition({105, 105, 0}, 100.0f, FROM_CENTER_2D, nullptr, &distance), closer);
    EXPECT_FLOAT_EQ(distance, 25.1f);
}

TEST(PartitionQueriesTest, IteratorOrders)
{
    PartitionFixture fixture;
    // The cell lists a, b, c (re-filed c, b, a); the unsorted list is in reverse discovery order.
    Object* a = fixture.place("Crate", 51.0f, 51.0f);                             // cost 100
    a->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 5.0f, 2.0f, 2.0f)); // one cell, as the others
    Object* b = fixture.place("Post", 59.0f, 59.0f);                              // cost 300
    Object* c = fixture.place("Ball", 55.0f, 58.0f);                              // cost 0
    fixture.grid.update();
    const Coord3D centre{55.0f, 55.0f, 0.0f};
    struct Case {
        IterOrderType order;
        std::vector<Object*> expected;
    };
    const Case cases[] = {
        {ITER_FASTEST, {c, b, a}},
        {ITER_SORTED_NEAR_TO_FAR, {c, b, a}}, // a and b tie at 32: list order kept
        {ITER_SORTED_FAR_TO_NEAR, {b, a, c}},
        {ITER_SORTED_CHEAPEST_FIRST, {c, a, b}},
        {ITER_SORTED_EXPENSIVE_FIRST, {b, a, c}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(listed(fixture.grid.iterateObjectsNearPosition(centre, 20.0f, FROM_CENTER_2D, nullptr, row.order)),
                  row.expected)
            << row.order;

    KindOfMaskType vehicles;
    vehicles.set(KindOfMaskType::bitOf("VEHICLE"));
    PartitionFilterAcceptByKindOf onlyVehicles(vehicles, KindOfMaskType());
    PartitionFilter* filters[] = {&onlyVehicles, nullptr};
    EXPECT_EQ(listed(fixture.grid.iterateAllObjects(filters)), (std::vector<Object*>{b}));
    EXPECT_EQ(listed(fixture.grid.iterateAllObjects(nullptr)), (std::vector<Object*>{a, b, c}));
}

TEST(PartitionQueriesTest, DistanceModes)
{
    PartitionFixture fixture;
    Object* a = fixture.place("Ball", 50.0f, 50.0f); // radius 4
    Object* b = fixture.place("Post", 56.0f, 50.0f); // radius 4, height 10
    Object* c = fixture.place("Post", 70.0f, 50.0f);
    Coord3D offset{1, 1, 1};
    EXPECT_EQ(fixture.grid.distanceBetweenObjects(*a, *b, FROM_BOUNDINGSPHERE_2D, &offset), 0.0f);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(fixture.grid.distanceBetweenObjects(*a, *c, FROM_BOUNDINGSPHERE_2D, &offset), 144.0f);
    EXPECT_EQ(offset.x, 12.0f);
    EXPECT_EQ(fixture.grid.distanceBetweenObjects(*a, *c, FROM_CENTER_2D, &offset), 400.0f);
    EXPECT_EQ(offset.x, 20.0f);
    EXPECT_EQ(fixture.grid.distanceBetweenObjects(*b, *c, FROM_CENTER_3D), 196.0f);
    EXPECT_TRUE(fixture.grid.offsetObjectToPosition(*a, {60, 50, 0}, FROM_CENTER_2D, &offset));
}

// The shape of a ball that grew in place after it was filed reaches the searcher from far away: the
// closest search and the iterator measure it by its edge (nothing in this program is near that
// large before it grows).
TEST(PartitionQueriesTest, AShapeThatGrewInPlaceIsMeasuredByItsEdge)
{
    PartitionFixture fixture(1000.0f); // one cell holds the whole map
    Object* ball = fixture.place("Ball", 390.0f, 390.0f);
    fixture.grid.update();
    const Coord3D corner{10.0f, 10.0f, 0.0f};
    EXPECT_EQ(fixture.grid.closestObjectToPosition(corner, 30.0f, FROM_BOUNDINGSPHERE_2D, nullptr), nullptr);
    ball->setGeometryInfoZ(1.0e7f); // a sphere's height is its radius
    float distance = -1.0f;
    EXPECT_EQ(fixture.grid.closestObjectToPosition(corner, 30.0f, FROM_BOUNDINGSPHERE_2D, nullptr, &distance), ball);
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(
        listed(fixture.grid.iterateObjectsNearPosition(corner, 30.0f, FROM_BOUNDINGSPHERE_3D, nullptr, ITER_FASTEST)),
        (std::vector<Object*>{ball}));
}

TEST(PartitionQueriesTest, CollisionsHeightsAnglesAndLines)
{
    PartitionFixture fixture;
    fixture.terrain.height = [](float x, float) { return x >= 300.0f ? 25.0f : 0.0f; };
    fixture.grid.initGrid(10.0f);
    Object* depot = fixture.place("Depot", 100.0f, 100.0f);
    Object* post = fixture.place("Post", 130.0f, 100.0f);
    fixture.grid.update();

    const GeometryInfo probe(GEOMETRY_CYLINDER, false, 5.0f, 3.0f, 3.0f);
    EXPECT_EQ(listed(fixture.grid.iteratePotentialCollisions({107, 100, 0}, probe, 0.0f)),
              (std::vector<Object*>{depot}));
    EXPECT_TRUE(listed(fixture.grid.iteratePotentialCollisions({115, 100, 0}, probe, 0.0f)).empty());

    EXPECT_EQ(fixture.grid.groundOrStructureHeightAt(101.0f, 100.0f), 20.0f);
    EXPECT_EQ(fixture.grid.groundOrStructureHeightAt(130.0f, 100.0f), 0.0f); // not a structure

    // Facing +x: a target to the left (+y) is a positive angle, one to the right negative.
    EXPECT_NEAR(fixture.grid.signedAngleToPosition(*post, {130, 110, 0}), 1.5707963f, 1e-6f);
    EXPECT_NEAR(fixture.grid.signedAngleToPosition(*post, {130, 90, 0}), -1.5707963f, 1e-6f);
    EXPECT_EQ(fixture.grid.signedAngleToPosition(*post, {130, 100, 0}), 0.0f);

    std::vector<std::pair<int, int>> cells;
    fixture.grid.walkCellsAlongLine({5, 5, 0}, {45, 25, 0}, [&](const PartitionCell& cell) {
        cells.emplace_back(cell.getCellX(), cell.getCellY());
        return 0;
    });
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));

    float lowest = 0, highest = 0;
    Coord2D highestCell{};
    EXPECT_TRUE(
        fixture.grid.terrainExtremesAlongLine({250, 5, 0}, {350, 5, 0}, &lowest, &highest, nullptr, &highestCell));
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 25.0f);
    EXPECT_EQ(highestCell.x, 295.0f); // the cell reaching x = 300 samples the step first
    EXPECT_FALSE(
        fixture.grid.terrainExtremesAlongLine({-50, -50, 0}, {-20, -50, 0}, &lowest, &highest, nullptr, nullptr));
}

} // namespace
