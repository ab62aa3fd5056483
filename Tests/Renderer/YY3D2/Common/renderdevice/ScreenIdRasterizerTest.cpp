// The screen ID rasterizer: pixels never written, facing, the depth rules of the two modes, frustum
// culling and clipping, and the covered area of a cube.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

constexpr uint32_t FRONT = 7;
constexpr uint32_t BACK = 3;
constexpr uint32_t CLEAR = 1;

// A 16 x 16 buffer cleared to ID 1, front ID 7, back ID 3.
void Prepare(ScreenIdBufferClass& buffer, uint32_t mode = ScreenIdBufferClass::MODE_WRITE)
{
    buffer.Set_Size(16, 16);
    buffer.Clear(CLEAR);
    buffer.FrontId = FRONT;
    buffer.BackId = BACK;
    buffer.Mode = mode;
    buffer.PixelCount = 0;
}

// Counter-clockwise (front-facing) and clockwise halves of the whole screen at depth z.
void Fill_Screen(ScreenIdBufferClass& buffer, float z, bool backFacing = false)
{
    const Vector3 a(-1, -1, z), b(1, -1, z), c(1, 1, z), d(-1, 1, z);
    if (backFacing) {
        buffer.Render_Triangle(a, c, b);
        buffer.Render_Triangle(a, d, c);
    } else {
        buffer.Render_Triangle(a, b, c);
        buffer.Render_Triangle(a, c, d);
    }
}

TEST(ScreenIdRasterizerTest, RowZeroAndColumnZeroAreNeverWritten)
{
    ScreenIdBufferClass buffer;
    Prepare(buffer);
    Fill_Screen(buffer, 0.0f);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0;
            EXPECT_EQ(buffer.Get_Id(x, y), int32_t(edge ? CLEAR : FRONT)) << x << "," << y;
        }
    }
    EXPECT_EQ(buffer.PixelCount, 15 * 15);
}

TEST(ScreenIdRasterizerTest, FacingAndDepthRules)
{
    struct Case {
        const char* name;
        uint32_t mode;
        bool twoSided;
        // First fill (front-facing at z 0), then the second: facing and depth.
        bool secondBack;
        float secondZ;
        bool secondHits;
        uint32_t idAfter;
    };
    const Case cases[] = {
        {"equal depth, front over front", ScreenIdBufferClass::MODE_WRITE, false, false, 0.0f, true, FRONT},
        {"equal depth, back does not overwrite", ScreenIdBufferClass::MODE_WRITE, false, true, 0.0f, false, FRONT},
        {"nearer back face writes the back ID", ScreenIdBufferClass::MODE_WRITE, false, true, -0.5f, true, BACK},
        {"two-sided back face writes the front ID", ScreenIdBufferClass::MODE_WRITE, true, true, -0.5f, true, FRONT},
        {"farther front face fails", ScreenIdBufferClass::MODE_WRITE, false, false, 0.5f, false, FRONT},
        {"test mode: equal depth is visible", ScreenIdBufferClass::MODE_TEST, false, false, 0.0f, true, FRONT},
        {"test mode: one-sided back face never", ScreenIdBufferClass::MODE_TEST, false, true, -0.9f, false, FRONT},
        {"test mode: two-sided back face", ScreenIdBufferClass::MODE_TEST, true, true, -0.9f, true, FRONT},
    };
    for (const Case& c : cases) {
        ScreenIdBufferClass buffer;
        Prepare(buffer);
        Fill_Screen(buffer, 0.0f);
        buffer.Mode = c.mode;
        buffer.TwoSided = c.twoSided;
        buffer.PixelCount = 0;
        const Vector3 a(-1, -1, c.secondZ), b(1, -1, c.secondZ), d(1, 1, c.secondZ);
        const bool hit = c.secondBack ? buffer.Render_Triangle(a, d, b) : buffer.Render_Triangle(a, b, d);
        EXPECT_EQ(hit, c.secondHits) << c.name;
        EXPECT_EQ(buffer.Get_Id(12, 12), int32_t(c.idAfter)) << c.name;
        // Test mode counts one hit per row and writes nothing.
        if (c.mode == ScreenIdBufferClass::MODE_TEST) {
            EXPECT_EQ(buffer.PixelCount, c.secondHits ? 15 : 0) << c.name;
        }
    }
}

TEST(ScreenIdRasterizerTest, TriangleOnOneRowTouchesNothing)
{
    ScreenIdBufferClass buffer;
    Prepare(buffer);
    EXPECT_FALSE(buffer.Render_Triangle({-1, 0.25f, 0}, {1, 0.25f, 0}, {0.5f, 0.25f, 0}));
    EXPECT_EQ(buffer.PixelCount, 0);
    // Without buffers nothing is drawn.
    ScreenIdBufferClass none;
    none.FrontId = FRONT;
    EXPECT_FALSE(none.Render_Triangle({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}));
}

class ScreenIdCameraTest : public ::testing::Test {
protected:
    ScreenIdCameraTest()
    {
        // Square view: 60 degrees both ways, looking down -z from (0, 0, 10).
        camera.Set_View_Plane(1.0471976f, 1.0471976f);
        Matrix3D transform;
        transform.Set_Translation({0, 0, 10});
        camera.Set_Transform(transform);
        rasterizer.Set_Camera(&camera);
        rasterizer.Get_Buffer().Set_Size(64, 64);
        rasterizer.Get_Buffer().Clear(CLEAR);
        rasterizer.Get_Buffer().FrontId = FRONT;
        rasterizer.Get_Buffer().BackId = BACK;
        rasterizer.Set_Model_Transform(Matrix3D());
    }

    // Draws the shape with the given world box; the pixel count.
    int32_t Draw(const MeshShapeDef& shape, const AxisBoxClass& worldBox)
    {
        rasterizer.Get_Buffer().PixelCount = 0;
        rasterizer.Render_Triangles(shape.Vertices.data(), int32_t(shape.Vertices.size()), shape.Triangles.data(),
                                    int32_t(shape.Triangles.size()), worldBox);
        return rasterizer.Get_Buffer().PixelCount;
    }

    CameraClass camera;
    ScreenIdRasterizerClass rasterizer;
};

TEST_F(ScreenIdCameraTest, TriangleOutsideTheFrustumReportsNoHit)
{
    // Behind the camera, and far to the side.
    for (const Vector3& centre : {Vector3(0, 0, 20), Vector3(200, 0, 0)}) {
        const MeshShapeDef box = Box_Shape(centre, {1, 1, 1});
        EXPECT_EQ(Draw(box, AxisBoxClass(centre, {1, 1, 1})), 0);
        rasterizer.Get_Buffer().Mode = ScreenIdBufferClass::MODE_TEST;
        EXPECT_FALSE(rasterizer.Render_Triangles(box.Vertices.data(), 8, box.Triangles.data(), 12,
                                                 AxisBoxClass(centre, {1, 1, 1})));
        rasterizer.Get_Buffer().Mode = ScreenIdBufferClass::MODE_WRITE;
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(rasterizer.Get_Buffer().Get_Id(x, y), int32_t(CLEAR));
}

TEST_F(ScreenIdCameraTest, CubeCoversTheAreaOfItsNearFace)
{
    const MeshShapeDef cube = Box_Shape({0, 0, 0}, {1, 1, 1});
    // The near face (z = 1) lies 9 in front of the camera: half size h = 1 / (9 tan 30 degrees) in
    // device units, so it spans pixels 32 (1 - h) .. 32 (1 + h) both ways; a pixel is covered when its
    // integer coordinate lies in that span.
    const double half = 1.0 / (9.0 * std::tan(3.14159265358979 / 6.0));
    const double side = std::ceil(32.0 * (1.0 + half)) - std::ceil(32.0 * (1.0 - half));
    const double area = side * side;
    const int32_t direct = Draw(cube, AxisBoxClass({0, 0, 0}, {1, 1, 1}));
    EXPECT_NEAR(double(direct), area, side) << "direct";
    int32_t front = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            front += rasterizer.Get_Buffer().Get_Id(x, y) == int32_t(FRONT);
    EXPECT_EQ(front, direct);

    // A world box reaching past the frustum sends the same cube through the clipping path.
    rasterizer.Get_Buffer().Clear(CLEAR);
    const int32_t clipped = Draw(cube, AxisBoxClass({0, 0, 0}, {100, 100, 100}));
    EXPECT_NEAR(double(clipped), area, side) << "clipped";

    // A cube reaching through the near plane still draws what lies inside the frustum.
    rasterizer.Get_Buffer().Clear(CLEAR);
    const MeshShapeDef big = Box_Shape({0, 0, 8}, {3, 3, 3});
    EXPECT_GT(Draw(big, AxisBoxClass({0, 0, 8}, {3, 3, 3})), 0);
}

} // namespace
