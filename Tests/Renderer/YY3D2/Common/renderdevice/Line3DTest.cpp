// 3D lines over a recording render core: length, corners and bounds, resets (never to length 0),
// the render state by opacity, the static sort list, and the shatter stores' start-up and
// shut-down.
#include <gtest/gtest.h>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Line3D.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShatterSystem.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"

class Line3DTest : public LineDrawTest {
protected:
    CameraClass camera;
    // Built from the camera, so it must stay declared after it: members are initialised in
    // declaration order.
    RenderInfoClass info{camera};
};

TEST_F(Line3DTest, LengthCornersAndBounds)
{
    auto* line = new Line3DClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(3.0f, 4.0f, 0.0f), 0.2f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(line->Get_Length(), 5.0f);
    AxisBoxClass box;
    line->Get_Local_Box(box);
    // The box is in the line's own space, where the segment runs along x from 0 to its length:
    // sqrt(9 + 16) = 5, so centre and extent are both 2.5.
    EXPECT_EQ(box.Center, Vector3(2.5f, 0.0f, 0.0f));
    EXPECT_EQ(box.Extent, Vector3(2.5f, 0.0f, 0.0f)) << "the width plays no part";
    for (int i = 0; i < 8; ++i) {
        // Corners 0 to 3 sit at the start and 4 to 7 at the end, offset in y and z by half the
        // width, 0.2 / 2 = 0.1.
        EXPECT_FLOAT_EQ(line->Get_Corner(i).X, i < 4 ? 0.0f : 5.0f) << i;
        EXPECT_FLOAT_EQ(std::fabs(line->Get_Corner(i).Y), 0.1f) << i;
        EXPECT_FLOAT_EQ(std::fabs(line->Get_Corner(i).Z), 0.1f) << i;
    }
    // Placed at the start looking at the end: the local x axis points along the segment.
    const Vector3 axis = line->Get_Transform().Get_X_Vector();
    EXPECT_NEAR(axis.X, 0.6f, 1e-5f);
    EXPECT_NEAR(axis.Y, 0.8f, 1e-5f);
    EXPECT_EQ(line->Get_Class_Id(), 6);

    line->Render(info);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // A closed box: six faces of two triangles over eight shared corners.
    EXPECT_EQ(draws[0].triangleCount, 12u);
    ASSERT_EQ(draws[0].vertices.size(), 8u);
    EXPECT_EQ(draws[0].vertices[7].colour, 0xFFFF0000u);
    line->Release_Ref();
}

TEST_F(Line3DTest, ResetsNeverReachLengthZero)
{
    auto* line = new Line3DClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(3.0f, 4.0f, 0.0f), 0.2f, 1.0f, 1.0f, 1.0f);
    // Start and end coincide, so the true length is 0. The line takes 0.001 instead, which leaves
    // a non-zero length to scale from at the next reset.
    line->Reset(Vector3(1.0f, 1.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(line->Get_Length(), 0.001f);
    EXPECT_FLOAT_EQ(line->Get_Corner(4).X, 0.001f);
    SphereClass sphere;
    line->Get_Local_Sphere(sphere);
    EXPECT_FLOAT_EQ(sphere.Radius, 0.0005f);
    line->Reset(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 10.0f), 0.4f);
    EXPECT_FLOAT_EQ(line->Get_Length(), 10.0f) << "scaled back up";
    EXPECT_NEAR(line->Get_Corner(4).X, 10.0f, 1e-4f);
    EXPECT_NEAR(line->Get_Corner(7).Y, 0.2f, 1e-6f) << "new width";
    // Checked before Get_Bounding_Sphere is called, so it sees the state the reset left behind.
    // The centre then lies at z = 5, the middle of the new segment.
    EXPECT_FALSE(line->Get_Flags() & RenderObjClass::FLAG_BOUNDS_VALID);
    EXPECT_NEAR(line->Get_Bounding_Sphere().Center.Z, 5.0f, 1e-4f);
    line->Release_Ref();
}

TEST_F(Line3DTest, OpacityPicksTheWordAndTheSortLevel)
{
    struct Case {
        float opacity;
        uint32_t word;
        int32_t sortLevel;
    };
    auto* line = new Line3DClass(Vector3(), Vector3(1.0f, 0.0f, 0.0f), 0.1f, 1.0f, 1.0f, 1.0f, 0.5f);
    // Opacity just below 1 already counts as translucent. The last case returns to 1.0 to show
    // that the switch works in both directions.
    for (const Case& c :
         {Case{1.0f, 0x8441B, 0}, Case{0.999f, 0x884B3, 1}, Case{0.0f, 0x884B3, 1}, Case{1.0f, 0x8441B, 0}}) {
        line->Set_Opacity(c.opacity);
        EXPECT_EQ(line->Get_Shader_Word(), c.word) << c.opacity;
        EXPECT_EQ(line->Get_Sort_Level(), c.sortLevel) << c.opacity;
    }
    line->Set_Opacity(0.5f);
    RenderObjClass* copy = line->Clone();
    // The source has opacity 0.5 and so level 1, which makes the copy's 0 a real difference.
    EXPECT_EQ(copy->Get_Sort_Level(), 0) << "a copy starts at level 0";
    copy->Release_Ref();

    // Translucent with static sorting on: queued on the sort list, not drawn.
    YY3D::Enable_Static_Sort_Lists(true);
    line->Render(info);
    EXPECT_TRUE(Draws().empty());
    YY3D::Enable_Static_Sort_Lists(false);
    line->Render(info);
    // Draws counts from the last Clear_Calls. The queued render added nothing, so the one draw
    // comes from the second Render.
    EXPECT_EQ(Draws().size(), 1u);
    line->Release_Ref();
}

TEST_F(Line3DTest, ShatterStoresStartAndEndEmpty)
{
    Init_Shatter_Planes();
    EXPECT_EQ(ShatterSystem::Get_Plane_Count(), 0);
    // Room is reserved up front while the count is still 0, so capacity and count have to be
    // checked separately.
    EXPECT_GE(ShatterSystem::Get_Plane_Capacity(), 32u);
    EXPECT_EQ(ShatterSystem::Get_Tree_Count(), 0);
    Release_Shatter_Planes();
    EXPECT_EQ(ShatterSystem::Get_Plane_Capacity(), 0u) << "nothing stays allocated";
    PolygonClass polygon;
    EXPECT_EQ(polygon.VertexCount, 0);
    // Index slots start at -1, not 0, because 0 could be taken for a real index.
    EXPECT_EQ(polygon.Vertices[23].Indices[7], -1);
    EXPECT_FLOAT_EQ(polygon.Scale, 1.0f);
}
