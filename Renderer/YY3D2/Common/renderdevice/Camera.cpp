/*
 * Keeps a camera's settings and derives the frusta, near-clip box, view matrix and projection
 * matrix from them on demand. Setters that affect this data only clear frustumValid, and
 * Update_Frustum rebuilds everything together at the next use, so a run of setters costs one
 * rebuild. Viewport and depth range stay outside that cache and are read when Apply sends the
 * camera to the device. The camera looks along its own negative Z axis, while clip distances are
 * given as positive numbers.
 */
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"

#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Half of a 50 degree horizontal field of view.
constexpr float DEFAULT_HALF_FOV = 0.4363323f;

} // namespace

CameraClass::CameraClass()
{
    // View plane limits are measured at distance 1 from the eye, so the tangent of the half angle
    // is directly the half-width, here about 0.466.
    const float maxX = std::tan(DEFAULT_HALF_FOV);
    viewPlaneMax = Vector2(maxX, maxX / aspectRatio);
    viewPlaneMin = Vector2(-viewPlaneMax.X, -viewPlaneMax.Y);
}

// Derived data isn't copied; the cleared flag makes the copy build its own at first use.
CameraClass::CameraClass(const CameraClass& source)
    : RenderObjClass(source), projection(source.projection), viewportMin(source.viewportMin),
      viewportMax(source.viewportMax), viewPlaneMin(source.viewPlaneMin), viewPlaneMax(source.viewPlaneMax),
      aspectRatio(source.aspectRatio), zNear(source.zNear), zFar(source.zFar), zBufferMin(source.zBufferMin),
      zBufferMax(source.zBufferMax), frustumValid(false)
{}

void CameraClass::Set_Transform(const Matrix3D& matrix)
{
    RenderObjClass::Set_Transform(matrix);
    frustumValid = false;
}

bool CameraClass::Set_Position(const Vector3& position)
{
    const bool identity = RenderObjClass::Set_Position(position);
    // The cached frustum, near-clip box and view matrix are tied to the camera's place in the
    // world, so every move makes them stale.
    frustumValid = false;
    return identity;
}

void CameraClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), zFar);
}

void CameraClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(zFar, zFar, zFar));
}

// ---- settings ----

void CameraClass::Set_Projection_Type(ProjectionType type)
{
    projection = type;
    frustumValid = false;
}

void CameraClass::Set_Viewport(const Vector2& min, const Vector2& max)
{
    // Fractions of the render target, not pixels. No cached data depends on them, so frustumValid
    // can stay as it is.
    viewportMin = min;
    viewportMax = max;
}

void CameraClass::Get_Viewport(Vector2& min, Vector2& max) const
{
    min = viewportMin;
    max = viewportMax;
}

void CameraClass::Set_Depth_Range(float min, float max)
{
    zBufferMin = min;
    zBufferMax = max;
}

void CameraClass::Get_Depth_Range(float& min, float& max) const
{
    min = zBufferMin;
    max = zBufferMax;
}

void CameraClass::Set_View_Plane(const Vector2& min, const Vector2& max)
{
    viewPlaneMin = min;
    viewPlaneMax = max;
    // The limits must differ in Y, or this divides by zero.
    aspectRatio = (max.X - min.X) / (max.Y - min.Y);
    frustumValid = false;
}

void CameraClass::Set_View_Plane(float horizontalFov, float verticalFov)
{
    const float width = std::tan(horizontalFov / 2.0f);
    float height = 0.0f;
    // Exactly -1 asks for the height to follow from the current aspect ratio. A horizontal 90
    // degrees gives a half-width of 1, and at aspect 2 a half-height of 0.5; with an explicit
    // vertical 90 degrees the half-height is 1 and the aspect becomes 1.
    if (verticalFov != -1.0f) {
        height = std::tan(verticalFov / 2.0f);
        aspectRatio = width / height;
    } else {
        height = width / aspectRatio;
    }
    viewPlaneMin = Vector2(-width, -height);
    viewPlaneMax = Vector2(width, height);
    frustumValid = false;
}

void CameraClass::Get_View_Plane(Vector2& min, Vector2& max) const
{
    min = viewPlaneMin;
    max = viewPlaneMax;
}

void CameraClass::Set_Aspect_Ratio(float aspect)
{
    aspectRatio = aspect;
    // The horizontal limits stay and the vertical ones are recomputed from them: X of ±0.5 at
    // aspect 2 gives Y of ±0.25. Any earlier vertical offset is lost.
    viewPlaneMin.Y = viewPlaneMin.X / aspect;
    viewPlaneMax.Y = viewPlaneMax.X / aspect;
    frustumValid = false;
}

void CameraClass::Set_Clip_Planes(float znear, float zfar)
{
    zNear = znear;
    zFar = zfar;
    frustumValid = false;
}

void CameraClass::Get_Clip_Planes(float& znear, float& zfar) const
{
    znear = zNear;
    zfar = zFar;
}

// ---- derived data ----

void CameraClass::Update_Frustum()
{
    if (frustumValid)
        return;
    // Counts real rebuilds, not calls.
    ++frustumUpdates;
    const Matrix3D& camera = Get_Transform();
    const float n = zNear;
    const float f = zFar;
    // Negated because the scene lies on the negative Z side. The second frustum uses a default
    // matrix in place of the camera's, which leaves it in view space.
    frustum.Init(camera, viewPlaneMin, viewPlaneMax, -n, -f);
    viewSpaceFrustum.Init(Matrix3D(), viewPlaneMin, viewPlaneMax, -n, -f);

    nearClipBox.Center = camera.Transform_Vector(Vector3(0.0f, 0.0f, -n));
    // The view plane limits grow with distance, so they are scaled by n and halved: limits of ±0.5
    // at n = 2 give a half-width of 1. The box is a thin slab, 0.01 to either side of the near
    // plane.
    nearClipBox.Extent =
        Vector3((viewPlaneMax.X - viewPlaneMin.X) * n / 2.0f, (viewPlaneMax.Y - viewPlaneMin.Y) * n / 2.0f, 0.01f);
    nearClipBox.Set_Basis(camera);

    camera.Get_Inverse(viewMatrix);

    Matrix4x4& m = projectionMatrix;
    // The branches below fill in only their non-zero elements, so values from the other projection
    // type must be cleared first.
    m = Matrix4x4(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0));
    if (projection == PERSPECTIVE) {
        const float l = viewPlaneMin.X * n;
        const float r = viewPlaneMax.X * n;
        const float b = viewPlaneMin.Y * n;
        const float t = viewPlaneMax.Y * n;
        m[0].X = 2.0f * n / (r - l);
        m[0].Z = (r + l) / (r - l);
        m[1].Y = 2.0f * n / (t - b);
        m[1].Z = (t + b) / (t - b);
        // Depth maps to -1 at the near plane and 1 at the far one. With n = 1 and f = 3 this row
        // is -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3. The last row makes w the
        // distance in front of the eye.
        m[2].Z = -(f + n) / (f - n);
        m[2].W = -2.0f * f * n / (f - n);
        m[3].Z = -1.0f;
    } else {
        // Without perspective the limits are used as they are, not scaled by the near distance,
        // and w stays 1.
        const float l = viewPlaneMin.X;
        const float r = viewPlaneMax.X;
        const float b = viewPlaneMin.Y;
        const float t = viewPlaneMax.Y;
        m[0].X = 2.0f / (r - l);
        m[0].W = -(r + l) / (r - l);
        m[1].Y = 2.0f / (t - b);
        m[1].W = -(t + b) / (t - b);
        m[2].Z = -2.0f / (f - n);
        m[2].W = -(f + n) / (f - n);
        m[3].W = 1.0f;
    }
    frustumValid = true;
}

const FrustumClass& CameraClass::Get_Frustum()
{
    // The getters return references to members, which the next rebuild overwrites; copy the value
    // to keep it across a setter.
    Update_Frustum();
    return frustum;
}

const FrustumClass& CameraClass::Get_View_Space_Frustum()
{
    Update_Frustum();
    return viewSpaceFrustum;
}

const OrientedBoxClass& CameraClass::Get_Near_Clip_Bounding_Box()
{
    Update_Frustum();
    return nearClipBox;
}

const Matrix4x4& CameraClass::Get_Projection_Matrix()
{
    Update_Frustum();
    return projectionMatrix;
}

const Matrix3D& CameraClass::Get_View_Matrix()
{
    Update_Frustum();
    return viewMatrix;
}

Matrix4x4 CameraClass::Get_Device_Projection_Matrix()
{
    Update_Frustum();
    Matrix4x4 device = projectionMatrix;
    const double f = zFar;
    const double n = zNear;
    const double m = 1.0 / (f - n);
    if (projection == PERSPECTIVE) {
        // Only the depth row differs from the cached matrix: the device wants 0 to 1 instead of -1
        // to 1. For n = 1 and f = 3 both elements are -1.5, so z = -1 gives 0 and z = -3 gives 4.5
        // - 1.5 = 3, divided by w = 3, which is 1.
        device[2].Z = float(-f * m);
        device[2].W = float(-(f * n) * m);
    } else {
        device[2].Z = float(-m);
        device[2].W = float(-n * m);
    }
    return device;
}

// ---- use ----

void CameraClass::Apply()
{
    Update_Frustum();
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    bool windowed = false;
    YY3D::Get_Render_Target_Resolution(width, height, bits, windowed);
    YY3DViewport viewport = {};
    // The conversion cuts off fractions, so half of a 1023 pixel width is 511. Viewport values
    // must not be negative, as converting a negative float to unsigned is undefined.
    viewport.x = uint32_t(viewportMin.X * float(width));
    viewport.y = uint32_t(viewportMin.Y * float(height));
    viewport.width = uint32_t((viewportMax.X - viewportMin.X) * float(width));
    viewport.height = uint32_t((viewportMax.Y - viewportMin.Y) * float(height));
    viewport.minZ = zBufferMin;
    viewport.maxZ = zBufferMax;
    RenderDevice::Set_Viewport(viewport);
    RenderDevice::Set_Projection_Transform_With_Z_Bias(Get_Device_Projection_Matrix(), zNear, zFar);
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_VIEW, viewMatrix);
}

bool CameraClass::Cull_Box(const AxisBoxClass& box)
{
    Update_Frustum();
    // True means the box lies outside and can be skipped; one that merely crosses the frustum's
    // edge gives false.
    return testBoxAgainstFrustum(frustum, box.Center, box.Extent) == FRUSTUM_OUTSIDE;
}

CameraClass::ProjectionResult CameraClass::Project_View_Point(Vector3& out, const Vector3& viewPoint)
{
    // Reads the cached matrix without refreshing it, so callers run Update_Frustum first. They
    // also turn away points before the near plane, which keeps w above zero in perspective.
    const Matrix4x4& m = projectionMatrix;
    const Vector4 p(viewPoint, 1.0f);
    auto row = [&p](const Vector4& r) { return r.X * p.X + r.Y * p.Y + r.Z * p.Z + r.W * p.W; };
    const float w = row(m[3]);
    out = Vector3(row(m[0]) / w, row(m[1]) / w, row(m[2]) / w);
    // Tested before the sides, so a point that is both too far and off to one side reports the far
    // plane. The projected position is written in either case.
    if (out.Z > 1.0f)
        return OUTSIDE_FAR_CLIP;
    if (out.X < -1.0f || out.X > 1.0f || out.Y < -1.0f || out.Y > 1.0f)
        return OUTSIDE_FRUSTUM;
    return INSIDE_FRUSTUM;
}

CameraClass::ProjectionResult CameraClass::Project(Vector3& out, const Vector3& worldPoint)
{
    Update_Frustum();
    const Vector3 viewPoint = viewMatrix.Transform_Vector(worldPoint);
    // Catches points behind the eye too, since their Z is positive. The output is zeroed instead
    // of left unset.
    if (viewPoint.Z > -zNear) {
        out = Vector3(0.0f, 0.0f, 0.0f);
        return OUTSIDE_NEAR_CLIP;
    }
    return Project_View_Point(out, viewPoint);
}

CameraClass::ProjectionResult CameraClass::Project_Camera_Space_Point(Vector3& out, const Vector3& viewPoint)
{
    Update_Frustum();
    // Slightly more lenient than Project: with zNear = 1 the limit is -0.9999, so a point at
    // -0.99995 passes here but fails there.
    if (viewPoint.Z > 0.0001f - zNear) {
        out = Vector3(0.0f, 0.0f, 0.0f);
        return OUTSIDE_NEAR_CLIP;
    }
    return Project_View_Point(out, viewPoint);
}

void CameraClass::Transform_To_View_Space(Vector3& out, const Vector3& point)
{
    Update_Frustum();
    out = viewMatrix.Transform_Vector(point);
}

Vector3 CameraClass::View_Plane_Point_To_World(float x, float y)
{
    // Yields a point on the plane at distance 1, not a direction; subtract the camera's position
    // to get a ray.
    return Get_Transform().Transform_Vector(Vector3(x, y, -1.0f));
}

void CameraClass::Un_Project(Vector3& out, const Vector2& point)
{
    // Maps -1 to 1 onto the view plane, so (0, 0) gives its middle. The limits are settings, not
    // derived data, so no refresh is needed.
    const float x = viewPlaneMin.X + (viewPlaneMax.X - viewPlaneMin.X) * (point.X + 1.0f) / 2.0f;
    const float y = viewPlaneMin.Y + (viewPlaneMax.Y - viewPlaneMin.Y) * (point.Y + 1.0f) / 2.0f;
    out = View_Plane_Point_To_World(x, y);
}

void CameraClass::Un_Project_Pixel(Vector3& out, float pixelX, float pixelY)
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    bool windowed = false;
    YY3D::Get_Render_Target_Resolution(width, height, bits, windowed);
    // The pixel becomes a fraction of the viewport, which must not be empty.
    const float u = (pixelX / float(width) - viewportMin.X) / (viewportMax.X - viewportMin.X);
    const float v = (pixelY / float(height) - viewportMin.Y) / (viewportMax.Y - viewportMin.Y);
    const float x = viewPlaneMin.X + (viewPlaneMax.X - viewPlaneMin.X) * u;
    // Pixel rows count downwards, so v = 0 is the top edge. In a full 800 by 600 viewport row 150
    // gives v = 0.25, and with Y limits of ±0.75 that is 0.75 - 1.5 * 0.25 = 0.375.
    const float y = viewPlaneMax.Y - (viewPlaneMax.Y - viewPlaneMin.Y) * v;
    out = View_Plane_Point_To_World(x, y);
}
