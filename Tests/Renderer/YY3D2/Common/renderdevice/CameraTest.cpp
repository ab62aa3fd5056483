// Cameras: their defaults and settings, the derived data made once per change, Apply on the device,
// and the projections to and from the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

// Checks the camera's settings, the matrices and volumes it derives from them, and its projections
// between world, view plane and pixels. Setters only mark the derived data stale; the next getter
// that needs it rebuilds it, and the frustum update count shows how often that happened. A test
// must therefore read derived data after a change before looking at the count. Most expected
// numbers follow from the default view plane, whose half width is 0.4663077 at distance 1. The
// last test needs a frame with a device, since Apply and the pixel projections depend on the
// render target's size.
void Expect_Vector2(const Vector2& actual, float x, float y)
{
    EXPECT_NEAR(actual.X, x, 1e-6f);
    EXPECT_NEAR(actual.Y, y, 1e-6f);
}

TEST(Camera, ANewCameraSeesFiftyDegreesAtFourToThree)
{
    // On the heap because Release_Ref at the end gives up the only reference; the cameras that
    // live on the stack are not released.
    CameraClass* camera = new CameraClass;
    Vector2 min;
    Vector2 max;
    camera->Get_View_Plane(min, max);
    // Half the width is tan(25 degrees) = 0.4663077, and half the height is three quarters of
    // that, 0.3497308.
    Expect_Vector2(min, -0.4663077f, -0.3497308f);
    Expect_Vector2(max, 0.4663077f, 0.3497308f);
    float znear = 0.0f;
    float zfar = 0.0f;
    camera->Get_Clip_Planes(znear, zfar);
    EXPECT_EQ(znear, 1.0f);
    EXPECT_EQ(zfar, 1000.0f);
    camera->Get_Viewport(min, max);
    Expect_Vector2(min, 0.0f, 0.0f);
    Expect_Vector2(max, 1.0f, 1.0f);
    EXPECT_EQ(camera->Get_Class_Id(), 8);
    EXPECT_EQ(camera->Get_Projection_Type(), CameraClass::PERSPECTIVE);
    // The bounds reach as far as the far clip plane, at 1000.
    EXPECT_EQ(camera->Get_Bounding_Sphere().Radius, 1000.0f);
    EXPECT_EQ(camera->Get_Bounding_Box().Extent.Y, 1000.0f);
    camera->Release_Ref();
}

TEST(Camera, ViewPlaneSettersKeepOrReplaceTheAspectRatio)
{
    CameraClass camera;
    Vector2 min;
    Vector2 max;
    camera.Set_Aspect_Ratio(2.0f);
    camera.Get_View_Plane(min, max);
    // The width stays and the height gives way: 0.4663077 / 2.
    Expect_Vector2(min, -0.4663077f, -0.4663077f / 2.0f);
    Expect_Vector2(max, 0.4663077f, 0.4663077f / 2.0f);

    // Horizontal angle only: the aspect ratio stays 2.
    camera.Set_View_Plane(float(M_PI / 2.0));
    camera.Get_View_Plane(min, max);
    // Half of 90 degrees gives tan(45 degrees) = 1 for the half width, and the kept ratio of 2
    // makes the half height 0.5.
    Expect_Vector2(max, 1.0f, 0.5f);
    EXPECT_EQ(camera.Get_Aspect_Ratio(), 2.0f);

    // Both angles: the aspect ratio is theirs.
    camera.Set_View_Plane(float(M_PI / 2.0), float(2.0 * std::atan(0.25)));
    camera.Get_View_Plane(min, max);
    Expect_Vector2(max, 1.0f, 0.25f);
    EXPECT_NEAR(camera.Get_Aspect_Ratio(), 4.0f, 1e-5f);

    camera.Set_View_Plane(Vector2(-3.0f, -1.0f), Vector2(3.0f, 1.0f));
    // Set by its corners, the plane is 6 wide and 2 high.
    EXPECT_EQ(camera.Get_Aspect_Ratio(), 3.0f);
}

TEST(Camera, DerivedDataIsMadeOncePerChange)
{
    CameraClass camera;
    camera.Get_Projection_Matrix();
    camera.Get_View_Matrix();
    camera.Get_Frustum();
    // Three getters, one rebuild: the first makes everything that the others return.
    EXPECT_EQ(camera.Get_Frustum_Update_Count(), 1u);
    camera.Set_Viewport(Vector2(0.0f, 0.0f), Vector2(0.5f, 0.5f));
    camera.Set_Depth_Range(0.0f, 0.5f);
    // Asking again is what proves the point, as stale data would only be rebuilt, and counted, by
    // a getter.
    camera.Get_Projection_Matrix();
    EXPECT_EQ(camera.Get_Frustum_Update_Count(), 1u);

    // Each change below makes the derived data stale again.
    struct Change {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(CameraClass&);
    };
    const Change changes[] = {
        {"transform", [](CameraClass& c) { c.Set_Transform(Matrix3D()); }},
        {"position", [](CameraClass& c) { c.Set_Position(Vector3(1.0f, 2.0f, 3.0f)); }},
        {"view plane", [](CameraClass& c) { c.Set_View_Plane(1.0f); }},
        {"aspect", [](CameraClass& c) { c.Set_Aspect_Ratio(1.5f); }},
        {"clip planes", [](CameraClass& c) { c.Set_Clip_Planes(2.0f, 200.0f); }},
        {"projection", [](CameraClass& c) { c.Set_Projection_Type(CameraClass::ORTHO); }},
    };
    uint32_t expected = 1;
    for (const Change& change : changes) {
        // The changes pile up on the same camera, so each one starts from data that the round
        // before has brought up to date.
        change.apply(camera);
        camera.Get_View_Matrix();
        camera.Get_Near_Clip_Bounding_Box();
        // Two getters follow each change, yet the count may rise by one only.
        EXPECT_EQ(camera.Get_Frustum_Update_Count(), ++expected) << change.name;
    }
}

TEST(Camera, TheViewMatrixAndNearClipBoxFollowTheTransform)
{
    CameraClass camera;
    Matrix3D transform;
    // A camera looks along its own -Z; a quarter turn about Y carries that direction to world -X.
    transform.Rotate_Y(float(M_PI / 2.0));
    transform.Set_Translation(Vector3(5.0f, 0.0f, 0.0f));
    camera.Set_Transform(transform);
    // The camera now looks along world -X from (5, 0, 0).
    const Vector3 inView = camera.Get_View_Matrix().Transform_Vector(Vector3(-5.0f, 0.0f, 0.0f));
    // The point is 10 units in front of the camera, from x = 5 to x = -5, and what lies ahead has
    // a negative z in view space.
    EXPECT_NEAR(inView.Z, -10.0f, 1e-5f);
    const OrientedBoxClass& box = camera.Get_Near_Clip_Bounding_Box();
    // The near plane is 1 ahead of the camera: 5 - 1 = 4.
    EXPECT_NEAR(box.Center.X, 4.0f, 1e-5f);
    // Extents are along the box's own axes, so X is still the half width of the view at the near
    // plane although the camera is turned.
    EXPECT_NEAR(box.Extent.X, 0.4663077f, 1e-6f);
    EXPECT_NEAR(box.Extent.Z, 0.01f, 1e-7f);
    // At x = 20 the box is behind the camera and is culled; at x = -20 it is straight ahead and is
    // kept.
    EXPECT_TRUE(camera.Cull_Box(AxisBoxClass(Vector3(20.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f))));
    EXPECT_FALSE(camera.Cull_Box(AxisBoxClass(Vector3(-20.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f))));
}

TEST(Camera, TheOrthographicDeviceProjectionMapsTheClipRangeToZeroOne)
{
    CameraClass camera;
    camera.Set_Projection_Type(CameraClass::ORTHO);
    camera.Set_View_Plane(Vector2(-100.0f, -75.0f), Vector2(100.0f, 75.0f));
    camera.Set_Clip_Planes(2.0f, 500.0f);
    const Matrix4x4 device = camera.Get_Device_Projection_Matrix();
    // In an orthographic projection w stays 1, so depth needs no division. With clip planes 2 and
    // 500 it is (-z - 2) / 498: 0 at z = -2 and 1 at z = -500.
    auto depth = [&device](float z) { return device[2].Z * z + device[2].W; };
    EXPECT_NEAR(depth(-2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth(-500.0f), 1.0f, 1e-6f);
    EXPECT_EQ(device[3].W, 1.0f);
    // The camera's own projection keeps depth -1..1.
    const Matrix4x4& own = camera.Get_Projection_Matrix();
    EXPECT_NEAR(own[2].Z * -2.0f + own[2].W, -1.0f, 1e-6f);

    camera.Set_Projection_Type(CameraClass::PERSPECTIVE);
    const Matrix4x4 perspective = camera.Get_Device_Projection_Matrix();
    // In perspective w is -z, hence the division.
    auto perspectiveDepth = [&perspective](float z) { return (perspective[2].Z * z + perspective[2].W) / -z; };
    EXPECT_NEAR(perspectiveDepth(-2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(perspectiveDepth(-500.0f), 1.0f, 1e-6f);
}

TEST(Camera, ProjectionsClassifyPointsAndUnProjectionsInvertThem)
{
    CameraClass camera;
    // Filled with 9 so that a rejected projection which writes its result can be told from one
    // that leaves it alone.
    Vector3 out(9.0f, 9.0f, 9.0f);
    // Within 0.0001 of the near plane: only the camera-space projection rejects it.
    EXPECT_EQ(camera.Project(out, Vector3(0.0f, 0.0f, -0.99995f)), CameraClass::OUTSIDE_NEAR_CLIP);
    EXPECT_EQ(out.X, 0.0f);
    EXPECT_EQ(camera.Project_Camera_Space_Point(out, Vector3(0.0f, 0.0f, -0.99995f)), CameraClass::INSIDE_FRUSTUM);
    EXPECT_EQ(camera.Project(out, Vector3(0.0f, 0.0f, -0.9998f)), CameraClass::OUTSIDE_NEAR_CLIP);
    EXPECT_EQ(camera.Project_Camera_Space_Point(out, Vector3(0.0f, 0.0f, -0.9998f)), CameraClass::OUTSIDE_NEAR_CLIP);
    EXPECT_EQ(camera.Project(out, Vector3(0.0f, 0.0f, -1001.0f)), CameraClass::OUTSIDE_FAR_CLIP);
    // Sideways the point lies at 50 / 10 = 5 per unit of depth, far beyond the half width of
    // 0.4663077.
    EXPECT_EQ(camera.Project(out, Vector3(50.0f, 0.0f, -10.0f)), CameraClass::OUTSIDE_FRUSTUM);

    camera.Set_Position(Vector3(1.0f, 2.0f, 3.0f));
    // Seen from the camera this is (3, -2, -10), or 0.3 and -0.2 per unit of depth.
    const Vector3 world(1.0f + 0.3f * 10.0f, 2.0f - 0.2f * 10.0f, 3.0f - 10.0f);
    ASSERT_EQ(camera.Project(out, world), CameraClass::INSIDE_FRUSTUM);
    // The result is scaled so that the edges of the view plane are at -1 and 1, hence the division
    // by the half width.
    EXPECT_NEAR(out.X, 0.3f / 0.4663077f, 1e-5f);
    EXPECT_NEAR(out.Y, -0.2f / 0.3497308f, 1e-5f);
    Vector3 back;
    camera.Un_Project(back, Vector2(out.X, out.Y));
    // Un_Project gives the point on the plane one unit ahead, not the original one: (1 + 0.3, 2 -
    // 0.2, 3 - 1).
    EXPECT_NEAR(back.X, 1.3f, 1e-5f);
    EXPECT_NEAR(back.Y, 1.8f, 1e-5f);
    EXPECT_NEAR(back.Z, 2.0f, 1e-5f);
    Vector3 view;
    camera.Transform_To_View_Space(view, world);
    EXPECT_NEAR(view.Z, -10.0f, 1e-5f);
}

TEST(Camera, ACopyHasTheSettingsAndMakesItsOwnDerivedData)
{
    CameraClass camera;
    camera.Set_Clip_Planes(3.0f, 30.0f);
    camera.Set_Viewport(Vector2(0.1f, 0.2f), Vector2(0.3f, 0.4f));
    // Makes the original's derived data first, so that the count of 0 on the clone shows it was
    // not taken over.
    camera.Get_Frustum();
    RenderObjClass* clone = camera.Clone();
    CameraClass* copy = static_cast<CameraClass*>(clone);
    EXPECT_EQ(copy->Get_Frustum_Update_Count(), 0u);
    float znear = 0.0f;
    float zfar = 0.0f;
    copy->Get_Clip_Planes(znear, zfar);
    EXPECT_EQ(zfar, 30.0f);
    // The copy starts with a reference count of its own, and the single release below gives it up.
    EXPECT_EQ(copy->Num_Refs(), 1);
    clone->Release_Ref();
}

// Apply and the pixel projections read the render target's size from the device layer.
TEST_F(YY3DFrame, ApplyPutsViewportProjectionAndViewOnTheDevice)
{
    CameraClass camera;
    camera.Set_Viewport(Vector2(0.25f, 0.25f), Vector2(0.75f, 0.75f));
    camera.Set_Depth_Range(0.1f, 0.9f);
    camera.Set_Position(Vector3(0.0f, 0.0f, 10.0f));
    camera.Apply();
    // The viewport is set in fractions and sent in pixels: with a target of 800 by 600, 0.25
    // becomes 200 and 150, and the half-size extent 400 and 300.
    EXPECT_EQ(core.viewport.x, 200u);
    EXPECT_EQ(core.viewport.y, 150u);
    EXPECT_EQ(core.viewport.width, 400u);
    EXPECT_EQ(core.viewport.height, 300u);
    EXPECT_EQ(core.viewport.minZ, 0.1f);
    EXPECT_EQ(core.viewport.maxZ, 0.9f);
    EXPECT_EQ(RenderDevice::Get_Z_Near(), 1.0f);
    EXPECT_EQ(RenderDevice::Get_Z_Far(), 1000.0f);
    ASSERT_FALSE(core.transformsSent.empty());
    // The projection is the last transform sent during Apply, and it goes to the core transposed.
    EXPECT_EQ(core.transformsSent.back().first, RenderDevice::TRANSFORM_PROJECTION);
    EXPECT_EQ(core.transformsSent.back().second, camera.Get_Device_Projection_Matrix().Transpose());
    Matrix4x4 view;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    // The view matrix undoes the camera's position, so z = 10 becomes -10.
    EXPECT_EQ(view[2].W, -10.0f);
    // Apply and the projection getter above share one rebuild.
    EXPECT_EQ(camera.Get_Frustum_Update_Count(), 1u);

    // The centre pixel of the viewport picks straight ahead; its top-left corner the view plane's.
    Vector3 point;
    camera.Un_Project_Pixel(point, 400.0f, 300.0f);
    EXPECT_NEAR(point.X, 0.0f, 1e-6f);
    EXPECT_NEAR(point.Y, 0.0f, 1e-6f);
    // One unit ahead of the camera at z = 10.
    EXPECT_NEAR(point.Z, 9.0f, 1e-6f);
    camera.Un_Project_Pixel(point, 200.0f, 150.0f);
    EXPECT_NEAR(point.X, -0.4663077f, 1e-6f);
    // Pixel rows count downwards while the view plane's y points up, so the top row gives the
    // positive half height.
    EXPECT_NEAR(point.Y, 0.3497308f, 1e-6f);
}

} // namespace
