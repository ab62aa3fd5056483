#include "GameEngine/Common/System/RegionClip.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionClipTest, ClipsSegmentsToTheRectangleWithItsEdges)
{
    const IRegion2D region{{0, 0}, {10, 10}};
    struct Case {
        ICoord2D p1, p2;
        bool touches;
        ICoord2D out1, out2;
    };
    const Case cases[] = {
        {{2, 3}, {8, 9}, true, {2, 3}, {8, 9}},       // inside: unchanged
        {{-10, 5}, {20, 5}, true, {0, 5}, {10, 5}},   // across: both ends moved onto the edges
        {{5, -10}, {5, 5}, true, {5, 0}, {5, 5}},     // one end below
        {{10, 20}, {10, -20}, true, {10, 10}, {10, 0}}, // along the right edge: edges belong
        {{-5, -5}, {-1, 20}, false, {}, {}},          // beside it
        {{11, 0}, {20, 10}, false, {}, {}},           // both right
        {{-5, 6}, {6, -5}, true, {0, 1}, {1, 0}},     // cuts the corner
        {{-6, 5}, {5, -6}, false, {}, {}},            // misses the corner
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

} // namespace
