// The partition's distance measure, its filters and the query iterator, through the harness's
// partition.
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tests;

// Checks the distance measure on its own, then the near-to-far iterator over objects created
// through the test harness. The measure takes two points with their radii, answers a squared
// distance and fills in an offset. The iterator test sets tanks and a bush along one axis,
// searches around the origin with a null-ended filter list and walks the result.
TEST(PartitionDistanceTest, TheFourModes)
{
    const Coord3D a{0.0f, 0.0f, 0.0f};
    const Coord3D b{3.0f, 4.0f, 12.0f};
    struct Case {
        DistanceCalculationType mode;
        float radiusA;
        float radiusB;
        float expected;
        float deltaZ; // the sphere modes give the gap along the offset
    };
    // The points lie 3, 4 and 12 apart, so their centres are 5 apart in the plane and 13 in space.
    // The sphere modes take both radii off before squaring.
    const Case cases[] = {
        {FROM_CENTER_2D, 1.0f, 1.0f, 25.0f, 0.0f},
        {FROM_CENTER_3D, 1.0f, 1.0f, 169.0f, 12.0f},
        {FROM_BOUNDINGSPHERE_2D, 1.0f, 1.0f, 9.0f, 0.0f},                    // (5 - 2)^2
        {FROM_BOUNDINGSPHERE_3D, 1.0f, 2.0f, 100.0f, 12.0f * 10.0f / 13.0f}, // (13 - 3)^2
        {FROM_BOUNDINGSPHERE_2D, 3.0f, 3.0f, 0.0f, 0.0f},                    // overlapping circles: no offset
    };
    for (const Case& row : cases) {
        Coord3D delta{};
        EXPECT_EQ(partitionDistanceSquared(a, row.radiusA, b, row.radiusB, row.mode, &delta), row.expected) << row.mode;
        EXPECT_FLOAT_EQ(delta.z, row.deltaZ) << row.mode;
    }
}

TEST(PartitionQueryTest, NearbyObjectsComeNearestFirstThroughTheirFilters)
{
    LogicTestHarness harness;
    harness.load(logicObjectTypes());
    // Created before the nearer tank, so creation order alone would not pass for sorting.
    Object* far = harness.create("Tank");
    Object* bush = harness.create("Bush");
    Object* near = harness.create("Tank");
    far->setPosition({30.0f, 0.0f, 0.0f});
    // Nearest of all, so only the filters can keep it out of the result.
    bush->setPosition({5.0f, 0.0f, 0.0f});
    near->setPosition({10.0f, 0.0f, 0.0f});
    harness.create("Tank")->setPosition({500.0f, 0.0f, 0.0f});

    KindOfMaskType vehicles;
    vehicles.set(KindOfMaskType::bitOf("VEHICLE"));
    PartitionFilterAcceptByKindOf onlyVehicles(vehicles, KindOfMaskType());
    PartitionFilterSameMapStatus sameSide(*near);
    PartitionFilter* filters[] = {&onlyVehicles, &sameSide, nullptr};
    std::unique_ptr<SimpleObjectIterator> found(harness.partition.iterateObjectsNearPosition(
        {0.0f, 0.0f, 0.0f}, 50.0f, FROM_CENTER_2D, filters, ITER_SORTED_NEAR_TO_FAR));
    float distance = 0.0f;
    EXPECT_EQ(found->nextWithDistance(&distance), near);
    // Squared here too: 10 away gives 100.
    EXPECT_EQ(distance, 100.0f);
    EXPECT_EQ(found->next(), far);
    EXPECT_EQ(found->next(), nullptr);
    // first() starts the walk again after it has run out.
    EXPECT_EQ(found->first(), near);
}

} // namespace
