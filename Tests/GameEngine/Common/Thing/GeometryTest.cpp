// Geometry: derived radii per shape, footprints, clipping, bounds, random points and the save form.
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Builds shapes from small hand-worked sizes and compares what they derive with exact or near
// values. The constructor takes the type, the small flag, the height, the major radius and the
// minor radius in that order, and most expected numbers follow from those five. The first tests
// only query a shape, the later ones send it through a transfer to a file and back. The last test
// works on a maximum that all shapes share, so its sizes must exceed those of every shape made
// earlier in the run.
TEST(GeometryTest, DerivedRadiiPerShape)
{
    // A box uses its radii as half extents: the circle is sqrt(30² + 40²) = 50, and the sphere
    // adds half the height, sqrt(50² + 10²) = 50.990195. The footprint is (2 * 30) * (2 * 40) =
    // 4800.
    const GeometryInfo box(GEOMETRY_BOX, false, 20.0f, 30.0f, 40.0f);
    EXPECT_FLOAT_EQ(box.getBoundingCircleRadius(), 50.0f);
    EXPECT_NEAR(box.getBoundingSphereRadius(), 50.990195f, 1e-4f);
    EXPECT_FLOAT_EQ(box.footprintArea(), 4800.0f);
    EXPECT_FLOAT_EQ(box.getZDeltaToCenterPosition(), 10.0f);

    // The minor radius 99 is dropped in favour of the major radius 5. The bounding sphere is half
    // the height, 15, which here exceeds the radius.
    const GeometryInfo cylinder(GEOMETRY_CYLINDER, false, 30.0f, 5.0f, 99.0f);
    EXPECT_FLOAT_EQ(cylinder.getBoundingSphereRadius(), 15.0f);
    EXPECT_FLOAT_EQ(cylinder.getMinorRadius(), 5.0f);

    // A sphere keeps only its major radius: the height 1 and the minor radius 2 passed in both
    // become 7. It also reaches 7 below its position.
    const GeometryInfo sphere(GEOMETRY_SPHERE, true, 1.0f, 7.0f, 2.0f);
    EXPECT_EQ(sphere.getHeight(), 7.0f);
    EXPECT_EQ(sphere.getMinorRadius(), 7.0f);
    EXPECT_EQ(sphere.getMaxHeightBelowPosition(), 7.0f);
    EXPECT_NEAR(sphere.footprintArea(), 3.1415927f * 49.0f, 1e-3f);
}

TEST(GeometryTest, ClippingAndBounds)
{
    const GeometryInfo box(GEOMETRY_BOX, false, 10.0f, 3.0f, 2.0f);
    const Coord3D center{10.0f, 10.0f, 0.0f};
    // The offset from the centre is (4, 3) and the half extents are 3 and 2, so each axis is
    // clamped by itself, giving (13, 12).
    Coord3D outside{14.0f, 13.0f, 0.0f}; // 1 unit past the corner along the diagonal
    EXPECT_FALSE(box.isPointInFootprint(center, outside));
    box.clipPointToFootprint(center, outside);
    EXPECT_EQ(outside, (Coord3D{13.0f, 12.0f, 0.0f}));
    // A point already inside must come back unchanged, hence the exact comparison.
    Coord3D inside{11.0f, 9.0f, 0.0f};
    box.clipPointToFootprint(center, inside);
    EXPECT_EQ(inside, (Coord3D{11.0f, 9.0f, 0.0f}));

    const GeometryInfo round(GEOMETRY_CYLINDER, false, 1.0f, 5.0f, 5.0f);
    // The point lies 10 from the centre along x and is pulled back to the radius 5, so x ends at
    // 10 + 5 = 15.
    Coord3D far{20.0f, 10.0f, 0.0f};
    round.clipPointToFootprint(center, far);
    EXPECT_FLOAT_EQ(far.x, 15.0f);

    Region2D bounds;
    // A quarter turn swaps the half extents: 3 along x and 2 along y become 2 and 3. The tolerance
    // absorbs the rounded angle.
    box.get2DBounds({0.0f, 0.0f, 0.0f}, 1.5707964f, bounds);
    EXPECT_NEAR(bounds.hi.x, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.hi.y, 3.0f, 1e-5f);
}

TEST(GeometryTest, RandomPointsStayInsideAndRoundPerimetersAreTheCentre)
{
    seedLogicRandom(11);
    const GeometryInfo sphere(GEOMETRY_SPHERE, false, 0.0f, 4.0f, 0.0f);
    const GeometryInfo box(GEOMETRY_BOX, false, 1.0f, 3.0f, 2.0f);
    for (int i = 0; i < 50; ++i) {
        // Starting from 9 on each axis shows which coordinates a call writes: the sphere's
        // perimeter call sets x and y to 0 and leaves z at 9.
        Coord3D p{9.0f, 9.0f, 9.0f};
        sphere.randomPointOnPerimeter(p);
        EXPECT_EQ(p, (Coord3D{0.0f, 0.0f, 9.0f}));
        sphere.randomPointInside(p);
        EXPECT_LE(p.x * p.x + p.y * p.y, 16.0f);
        box.randomPointOnPerimeter(p);
        // A perimeter point of the box has at least one coordinate exactly on an edge, so the
        // comparison needs no tolerance.
        EXPECT_TRUE(std::fabs(p.x) == 3.0f || std::fabs(p.y) == 2.0f);
    }
}

TEST(GeometryTest, SaveAndLoadKeepEveryField)
{
    GeometryInfo saved(GEOMETRY_BOX, true, 20.0f, 30.0f, 40.0f);
    Tests::RecordingXfer bytes;
    saved.xfer(bytes);
    // The sizes are the version byte, a four-byte type, a one-byte small flag and five floats, 26
    // bytes in all. A change to the saved form must change this sum.
    EXPECT_EQ(bytes.bytes().size(), 1u + 4u + 1u + 5u * 4u);
    EXPECT_EQ(bytes.bytes()[0], 1u);

    const Tests::TempFolder folder;
    const std::string path = folder.path("geometry.sav");
    XferSave save;
    save.open(path.c_str());
    saved.xfer(save);
    save.close();

    GeometryInfo loaded;
    XferLoad load;
    load.open(path.c_str());
    loaded.xfer(load);
    load.close();
    EXPECT_EQ(loaded.getGeomType(), GEOMETRY_BOX);
    EXPECT_TRUE(loaded.getIsSmall());
    EXPECT_EQ(loaded.getHeight(), 20.0f);
    EXPECT_EQ(loaded.getMajorRadius(), 30.0f);
    EXPECT_EQ(loaded.getMinorRadius(), 40.0f);
    // The two bounding radii are part of the saved form, so they are compared exactly with those
    // of the saved shape.
    EXPECT_EQ(loaded.getBoundingCircleRadius(), saved.getBoundingCircleRadius());
    EXPECT_EQ(loaded.getBoundingSphereRadius(), saved.getBoundingSphereRadius());
}

// The largest bounding radius counts every way a shape's radii change: computed from a growth in
// place, and loaded from a save as written (radii larger than any shape made before, each step).
TEST(GeometryTest, TheLargestRadiusCountsGrowthAndLoadedRadii)
{
    // The maximum is shared and cannot be reset here, so the checks use "at least". Each step goes
    // above the one before (1e6, 2e6, 4e6); otherwise an earlier step would satisfy a later check.
    GeometryInfo sphere(GEOMETRY_SPHERE, false, 1.0f, 1.0f, 1.0f);
    sphere.setMaxHeightAbovePosition(1.0e6f);
    EXPECT_GE(GeometryInfo::largestBoundingRadius(), 1.0e6f);
    GeometryInfo cylinder(GEOMETRY_CYLINDER, false, 1.0f, 1.0f, 1.0f);
    cylinder.expandFootprint(2.0e6f);
    EXPECT_GE(GeometryInfo::largestBoundingRadius(), 2.0e6f);

    const Tests::TempFolder folder;
    const std::string path = folder.path("large.sav");
    {
        // Version 1, a sphere, not small, height and radii 1, bounding circle and sphere 4e6.
        std::string bytes{'\x01', 0, 0, 0, 0, 0};
        // The bounding radii 4e6 do not follow from a height and radii of 1. Finding them after
        // the load shows that they are taken from the file and not computed again.
        for (const float value : {1.0f, 1.0f, 1.0f, 4.0e6f, 4.0e6f})
            bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    GeometryInfo loaded;
    XferLoad load;
    load.open(path.c_str());
    loaded.xfer(load);
    load.close();
    EXPECT_EQ(loaded.getBoundingCircleRadius(), 4.0e6f);
    EXPECT_GE(GeometryInfo::largestBoundingRadius(), 4.0e6f);
}

} // namespace
