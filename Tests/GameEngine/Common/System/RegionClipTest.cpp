/*
 * Checks plane geometry helpers against small tables of cases: cutting a segment to an integer
 * rectangle, telling by the parity of edge crossings whether a point lies in a polygon, and
 * testing and scaling a float rectangle given by its two corners. A loop feeds the rows of a table
 * to the helper and compares the results with the expected ones. The tests share no state, so a
 * new case needs only a new row.
 */
#include "GameEngine/Common/System/RegionClip.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionClipTest, ClipsSegmentsToTheRectangleWithItsEdges)
{
    const IRegion2D region{{0, 0}, {10, 10}};
    struct Case {
        ICoord2D p1, p2;
        bool touches;
        // Compared only for rows that touch; the rows that miss leave them empty, as the test asks
        // nothing of the out points then.
        ICoord2D out1, out2;
    };
    // Outputs keep the direction of the input: the segment going down the right edge gives (10,10)
    // first. The corner row lies on x + y = 1 and so meets the edges at (0,1) and (1,0). The row
    // after it lies on x + y = -1 and misses, although its bounding box overlaps the rectangle, so
    // comparing boxes alone would not pass.
    const Case cases[] = {
        {{2, 3}, {8, 9}, true, {2, 3}, {8, 9}},         // inside: unchanged
        {{-10, 5}, {20, 5}, true, {0, 5}, {10, 5}},     // across: both ends moved onto the edges
        {{5, -10}, {5, 5}, true, {5, 0}, {5, 5}},       // one end below
        {{10, 20}, {10, -20}, true, {10, 10}, {10, 0}}, // along the right edge: edges belong
        {{-5, -5}, {-1, 20}, false, {}, {}},            // beside it
        {{11, 0}, {20, 10}, false, {}, {}},             // both right
        {{-5, 6}, {6, -5}, true, {0, 1}, {1, 0}},       // cuts the corner
        {{-6, 5}, {5, -6}, false, {}, {}},              // misses the corner
    };
    for (const Case& c : cases) {
        ICoord2D out1, out2;
        const bool touches = clipLineToRegion(c.p1, c.p2, out1, out2, region);
        EXPECT_EQ(touches, c.touches) << c.p1.x << "," << c.p1.y << " - " << c.p2.x << "," << c.p2.y;
        if (c.touches && touches) {
            EXPECT_EQ(out1, c.out1);
            EXPECT_EQ(out2, c.out2);
        }
    }
}

TEST(PointInPolygonTest, CountsCrossingsTowardTheFarPoint)
{
    // Corners are listed in order without repeating the first; the edge from the last corner back
    // to it is implied.
    const Coord3D square[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // An L: the square's upper right quarter and more is cut away.
    const Coord3D ell[] = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}};
    // The implied closing edge is the diagonal from (10,10) to (0,0), which holds the point (2,2)
    // used below.
    const Coord3D triangle[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        const char* what;
        const Coord3D* polygon;
        int count;
        Coord3D point;
        bool inside;
    };
    // An odd number of crossings means inside. Points on the boundary therefore get no uniform
    // answer: (10,5) counts one and is inside, (5,0) counts two and is outside.
    const Case cases[] = {
        {"square, inside", square, 4, {5, 3, 0}, true},
        {"square, outside", square, 4, {15, 5, 0}, false},
        {"square, outside with the line through a corner", square, 4, {-5, 5, 0}, false},
        {"z plays no part", square, 4, {5, 3, 99}, true},
        {"L, in its foot", ell, 6, {7, 2, 0}, true},
        {"L, in its upright", ell, 6, {2, 7, 0}, true},
        {"L, in the cut-away corner", ell, 6, {7, 7, 0}, false},
        // On the boundary the crossing at the point itself counts like any other.
        {"on the right edge: one crossing", square, 4, {10, 5, 0}, true},
        {"on the bottom edge: there and at the right edge", square, 4, {5, 0, 0}, false},
        {"on the far corner: both of its edges", square, 4, {10, 10, 0}, false},
        // The line to the far point runs along the diagonal edge, which counts no crossing.
        {"along an edge from inside the triangle's edge", triangle, 3, {2, 2, 0}, true},
        {"along an edge from outside", triangle, 3, {-5, -5, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInPolygon(c.point, c.polygon, c.count), c.inside) << c.what;
}

TEST(RegionHelperTest, PointInRegionIncludesEdgesAndScalingKeepsTheCentre)
{
    const Coord2D low{0.0f, 0.0f};
    const Coord2D high{10.0f, 4.0f};
    struct Case {
        Coord2D point;
        bool inside;
    };
    const Case cases[] = {
        {{5.0f, 2.0f}, true},    {{0.0f, 0.0f}, true},   {{10.0f, 4.0f}, true},   {{10.0f, 2.0f}, true},
        {{-0.01f, 2.0f}, false}, {{5.0f, 4.01f}, false}, {{10.01f, 0.0f}, false}, {{5.0f, -0.01f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInRegion(c.point, low, high), c.inside) << c.point.x << ", " << c.point.y;

    // The centre is (4,3) and the half sizes are 2 and 1. Doubled to 4 and 2 they give (0,1) and
    // (8,5); halving leads back. These values are exact in float, so plain equality works.
    Coord2D grownLow{2.0f, 2.0f};
    Coord2D grownHigh{6.0f, 4.0f};
    scaleRegionAboutCentre(grownLow, grownHigh, 2.0f);
    EXPECT_EQ(grownLow, (Coord2D{0.0f, 1.0f}));
    EXPECT_EQ(grownHigh, (Coord2D{8.0f, 5.0f}));
    scaleRegionAboutCentre(grownLow, grownHigh, 0.5f);
    EXPECT_EQ(grownLow, (Coord2D{2.0f, 2.0f}));
    EXPECT_EQ(grownHigh, (Coord2D{6.0f, 4.0f}));
}

} // namespace
