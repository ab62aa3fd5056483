// Things: the four transform setters and their caches, heights over terrain and water, slope
// sticking, directions and the kind-of tests of the resolved template.
#include "GameEngine/Common/Thing/Thing.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Terrain with one ground height and one water height for every x and y, both changed directly by
// the tests.
class FakeTerrain : public ThingTerrainInterface {
public:
    float getGroundHeight(float, float) const override
    {
        // Counts even though the query is const, so a test can tell a cached height from one that
        // asked the terrain again.
        ++groundQueries;
        return ground;
    }
    bool isUnderwater(float, float, float* waterZ) const override
    {
        // The level is stored even when the answer is false: by default the caller gets -1000 over
        // ground 0.
        if (waterZ != nullptr)
            *waterZ = water;
        return water > ground;
    }
    Matrix3D alignOnTerrain(float angle, const Coord3D& position, bool stickToGround) const override
    {
        // Turns about Z only and never tilts; sticking replaces the requested z with the ground
        // height.
        Matrix3D m;
        m.Set_Z_Rotation(angle, {position.x, position.y, stickToGround ? ground : position.z});
        return m;
    }
    float ground = 0.0f;
    float water = -1000.0f;
    mutable int groundQueries = 0;
};

class TestThing : public Thing {
public:
    explicit TestThing(const ThingTemplate* t) : Thing(t) {}
    // Records the position and angle from before the change; the old matrix is ignored, while the
    // old position must not be null.
    void reactToTransformChange(const Matrix3D*, const Coord3D* oldPosition, float oldAngle) override
    {
        ++reactions;
        lastOldPosition = *oldPosition;
        lastOldAngle = oldAngle;
    }
    int reactions = 0;
    Coord3D lastOldPosition;
    float lastOldAngle = 0.0f;
};

class ThingTest : public Tests::ThingTestBase {
protected:
    // The initialiser reads the global before the body overwrites it, so the destructor can put
    // the earlier terrain back.
    ThingTest() : m_previousTerrain(TheThingTerrain) { TheThingTerrain = &terrain; }
    ~ThingTest() override { TheThingTerrain = m_previousTerrain; }
    FakeTerrain terrain;

private:
    ThingTerrainInterface* m_previousTerrain;
};

TEST_F(ThingTest, FacingAngleIsNormalisedAndKeepsHeightCaches)
{
    ASSERT_EQ(load("Object Tank\nEnd\n"), 0u);
    TestThing t(&thing("Tank"));
    t.setPosition({10.0f, 20.0f, 5.0f});
    EXPECT_EQ(t.cachedHeightAboveTerrain(), 5.0f);
    const int queries = terrain.groundQueries;

    // One full turn plus 0.5 must wrap to 0.5, while position and cached height stay as they were.
    t.setFacingAngle(2.0f * std::numbers::pi_v<float> + 0.5f);
    EXPECT_NEAR(t.getOrientation(), 0.5f, 1e-5f);
    EXPECT_NEAR(t.facingDirection2D()->x, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(t.facingDirection2D()->y, std::sin(0.5f), 1e-5f);
    EXPECT_EQ(*t.getPosition(), (Coord3D{10.0f, 20.0f, 5.0f}));
    EXPECT_EQ(t.cachedHeightAboveTerrain(), 5.0f);
    EXPECT_EQ(terrain.groundQueries, queries); // the height stayed cached
    // Turning does not move the thing, so the reported old position equals the present one.
    EXPECT_EQ(t.lastOldPosition, (Coord3D{10.0f, 20.0f, 5.0f}));

    // The thing is not told of the new ground; the move below makes it ask again, giving 5 - 1 =
    // 4.
    terrain.ground = 1.0f;
    t.setPosition({11.0f, 20.0f, 5.0f});
    EXPECT_EQ(t.cachedHeightAboveTerrain(), 4.0f); // recomputed after a move
    EXPECT_NEAR(t.getOrientation(), 0.5f, 1e-5f);
}

TEST_F(ThingTest, SetPositionZShiftsValidCachesWithoutAskingTheTerrain)
{
    ASSERT_EQ(load("Object Tank\nEnd\n"), 0u);
    TestThing t(&thing("Tank"));
    t.setPosition({0.0f, 0.0f, 2.0f});
    EXPECT_EQ(t.cachedHeightAboveTerrain(), 2.0f);
    // Water at 1 now lies above ground 0, so the height counts from the water: 2 - 1 = 1.
    terrain.water = 1.0f;
    EXPECT_EQ(t.heightAboveTerrainOrWater(), 1.0f);
    // Taken once both heights have been read, since only caches already filled can be shifted
    // without a query.
    const int queries = terrain.groundQueries;
    // Rising from 2 to 7 adds 5 to both caches: 2 becomes 7 and 1 becomes 6. Recomputing would
    // give the same numbers, so the query count is what proves the shift.
    t.setPositionZ(7.0f);
    EXPECT_EQ(t.cachedHeightAboveTerrain(), 7.0f);
    EXPECT_EQ(t.heightAboveTerrainOrWater(), 6.0f);
    EXPECT_EQ(terrain.groundQueries, queries);
    // One reaction for each of the two setters; construction causes none.
    EXPECT_EQ(t.reactions, 2);
}

TEST_F(ThingTest, AirborneOnlyAboveNineTimesGravity)
{
    ASSERT_EQ(load("Object Jet\nEnd\n"), 0u);
    TestThing t(&thing("Jet"));
    // The limit is 9 * 1 = 9 and the comparison is strict: exactly 9 is not airborne, 9.01 is.
    t.setPosition({0.0f, 0.0f, 9.0f}); // default gravity -1
    EXPECT_FALSE(t.isSignificantlyAirborne());
    t.setPosition({0.0f, 0.0f, 9.01f});
    EXPECT_TRUE(t.isSignificantlyAirborne());
}

TEST_F(ThingTest, SlopeStickingThingsLandOnTheGround)
{
    ASSERT_EQ(load("Object Crawler\n  KindOf = STICK_TO_TERRAIN_SLOPE\nEnd\n"), 0u);
    TestThing t(&thing("Crawler"));
    terrain.ground = 3.0f;
    // Set before the move, so the check at the end shows that landing keeps the heading.
    t.setFacingAngle(1.0f);
    // The requested z of 40 gives way to the ground height 3; x and y are kept.
    t.setPosition({5.0f, 6.0f, 40.0f});
    EXPECT_EQ(*t.getPosition(), (Coord3D{5.0f, 6.0f, 3.0f}));
    EXPECT_NEAR(t.getOrientation(), 1.0f, 1e-5f);
}

TEST_F(ThingTest, SetTransformTakesPositionAndHeading)
{
    ASSERT_EQ(load("Object Tank\nEnd\n"), 0u);
    TestThing t(&thing("Tank"));
    Matrix3D m;
    m.Set_Z_Rotation(-2.0f, {1.0f, 2.0f, 3.0f});
    t.setTransform(m);
    EXPECT_EQ(*t.getPosition(), (Coord3D{1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR(t.getOrientation(), -2.0f, 1e-6f);
    Coord3D world;
    const Coord3D local{1.0f, 0.0f, 0.0f};
    // The local x axis turns by -2 and then shifts by the position: x is 1 + cos(-2), about 0.58.
    t.transformPoint(&local, &world);
    EXPECT_NEAR(world.x, 1.0f + std::cos(-2.0f), 1e-5f);
    Coord3D axis;
    t.unitDirectionVector3D(axis);
    // A direction takes the rotation but not the position, so y is sin(-2), without the 2 added.
    EXPECT_NEAR(axis.y, std::sin(-2.0f), 1e-5f);
}

// Engine code names the airfield as the expansion does; under the base game's names (which spell it
// "AIRFIELD") the same lookup must find bit 106 instead of failing, and the other names stay exact.
TEST(KindOfNames, TheAirfieldAnswersToBothSpellingsUnderEitherRules)
{
    for (const bool expansion : {true, false}) {
        const char* const* names = kindOfNamesFor(expansion);
        EXPECT_EQ(KindOfMaskType::bitIn(names, "FS_AIRFIELD"), 106) << expansion;
        // Lower case must match too, and the shorter spelling must reach the same bit.
        EXPECT_EQ(KindOfMaskType::bitIn(names, "airfield"), 106) << expansion;
        EXPECT_EQ(KindOfMaskType::bitIn(names, "FS_WARFACTORY"), 105) << expansion;
        EXPECT_THROW(KindOfMaskType::bitIn(names, "FS_AIRFIELDS"), ErrorCode) << expansion;
    }
}

TEST_F(ThingTest, KindOfTestsUseTheResolvedTemplate)
{
    ASSERT_EQ(load("Object Tank\n  KindOf = VEHICLE\nEnd\n"), 0u);
    // The plus sign adds to the earlier mask instead of replacing it, so the thing is both VEHICLE
    // and SELECTABLE.
    ASSERT_EQ(load("Object Tank\n  KindOf = +SELECTABLE\nEnd\n", INI_LOAD_OVERRIDE), 0u);
    // Built from the base template, so finding SELECTABLE below shows that the test looks at the
    // override.
    TestThing t(&thing("Tank"));
    const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    const KindOfType selectable = KindOfMaskType::bitOf("SELECTABLE");
    EXPECT_TRUE(t.hasKindOf(selectable));
    // Indices beyond either end of the mask throw instead of answering false.
    EXPECT_THROW(t.hasKindOf(116), std::out_of_range);
    EXPECT_THROW(t.hasKindOf(-1), std::out_of_range);

    KindOfMaskType required, forbidden;
    // Empty masks demand nothing and forbid nothing, so they match.
    EXPECT_TRUE(t.matchesKindOfMasks(required, forbidden));
    required.set(vehicle);
    forbidden.set(KindOfMaskType::bitOf("STRUCTURE"));
    EXPECT_TRUE(t.matchesKindOfMasks(required, forbidden));
    EXPECT_TRUE(t.hasAnyKindOf(required));
    // One forbidden bit that the thing has is enough to fail the match, although the required bit
    // is still present.
    forbidden.set(selectable);
    EXPECT_FALSE(t.matchesKindOfMasks(required, forbidden));
    // Unlike the match above, "any of" an empty mask is false, as no bit can be shared.
    EXPECT_FALSE(t.hasAnyKindOf(KindOfMaskType()));
}

} // namespace
