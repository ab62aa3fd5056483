#pragma once
// CameraClass: the render object through which a scene is seen. It holds the projection, the view
// plane, the clip distances, the viewport within the render target and the depth range, and
// derives from them, once per change, the world and view-space frusta, a box around the near clip
// rectangle, the projection matrix and the view matrix. Apply puts viewport, projection and view on
// the device before a scene is drawn.
//
// Conventions: the camera looks along its local -Z, +X is right and +Y is up. The view plane is the
// visible rectangle at distance 1 (perspective) or in view units (orthographic). Viewport values
// are fractions of the render target measured from its top-left corner.

#include <cstdint>

#include "BaseLib/Boxes.h"
#include "BaseLib/Frustum.h"
#include "BaseLib/Matrix4x4.h"
#include "BaseLib/Vector2.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class CameraClass : public RenderObjClass {
public:
    enum ProjectionType : int32_t { PERSPECTIVE = 0, ORTHO = 1 };
    enum ProjectionResult : int32_t {
        INSIDE_FRUSTUM = 0,
        OUTSIDE_FRUSTUM = 1,
        OUTSIDE_NEAR_CLIP = 2,
        OUTSIDE_FAR_CLIP = 3,
    };

    // Perspective, 50 degrees horizontal field of view at aspect 4/3, clip 1..1000, the whole target.
    CameraClass();
    // All settings copied; the derived data is made again on first use.
    CameraClass(const CameraClass& source);
    CameraClass& operator=(const CameraClass&) = delete;

    RenderObjClass* Clone() const override { return new CameraClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_CAMERA; }
    void Render(RenderInfoClass&) override {}
    void Set_Transform(const Matrix3D& matrix) override;
    bool Set_Position(const Vector3& position) override;
    // Centre 0, radius the far clip distance.
    void Get_Local_Sphere(SphereClass& sphere) const override;
    // Centre 0, half extent the far clip distance on all three axes.
    void Get_Local_Box(AxisBoxClass& box) const override;

    // ---- settings ----
    void Set_Projection_Type(ProjectionType type);
    ProjectionType Get_Projection_Type() const { return projection; }
    // Fractions of the render target, from its top-left corner.
    void Set_Viewport(const Vector2& min, const Vector2& max);
    void Get_Viewport(Vector2& min, Vector2& max) const;
    void Set_Depth_Range(float min, float max);
    void Get_Depth_Range(float& min, float& max) const;
    // The aspect ratio becomes the rectangle's width over its height.
    void Set_View_Plane(const Vector2& min, const Vector2& max);
    // Angles in radians. A vertical angle of exactly -1 keeps the aspect ratio; any other value
    // replaces it.
    void Set_View_Plane(float horizontalFov, float verticalFov = -1.0f);
    void Get_View_Plane(Vector2& min, Vector2& max) const;
    // Changes only the y extent of the view plane.
    void Set_Aspect_Ratio(float aspect);
    float Get_Aspect_Ratio() const { return aspectRatio; }
    void Set_Clip_Planes(float znear, float zfar);
    void Get_Clip_Planes(float& znear, float& zfar) const;

    // ---- derived data (each query brings it up to date first) ----
    const FrustumClass& Get_Frustum();
    const FrustumClass& Get_View_Space_Frustum();
    const OrientedBoxClass& Get_Near_Clip_Bounding_Box();
    // Maps view space to clip space with depth -1..1 (rows first, column vectors).
    const Matrix4x4& Get_Projection_Matrix();
    void Get_Projection_Matrix(Matrix4x4& out) { out = Get_Projection_Matrix(); }
    // The inverse of the camera transform.
    const Matrix3D& Get_View_Matrix();
    void Get_View_Matrix(Matrix3D& out) { out = Get_View_Matrix(); }
    // The projection with its depth row for a 0..1 depth range, as the device takes it.
    Matrix4x4 Get_Device_Projection_Matrix();
    // Counts how often the derived data was made (once per change).
    uint32_t Get_Frustum_Update_Count() const { return frustumUpdates; }

    // ---- use ----
    // Viewport, projection and view to the device.
    void Apply();
    // True when the axis-aligned box is outside the world frustum.
    bool Cull_Box(const AxisBoxClass& box);
    ProjectionResult Project(Vector3& out, const Vector3& worldPoint);
    // Also rejects points less than 0.0001 in front of the near plane.
    ProjectionResult Project_Camera_Space_Point(Vector3& out, const Vector3& viewPoint);
    // `out` may be `point`.
    void Transform_To_View_Space(Vector3& out, const Vector3& point);
    // Normalised device x, y (-1..1, y up) to the world point on the view plane at distance 1.
    void Un_Project(Vector3& out, const Vector2& point);
    // Render-target pixel (y down) to the world point on the view plane at distance 1; a ray from the
    // camera through it is the pick ray of that pixel.
    void Un_Project_Pixel(Vector3& out, float pixelX, float pixelY);

    // Recomputes the derived data when a change made it stale; nothing otherwise.
    void Update_Frustum();

private:
    ProjectionResult Project_View_Point(Vector3& out, const Vector3& viewPoint);
    Vector3 View_Plane_Point_To_World(float x, float y);

    ProjectionType projection = PERSPECTIVE;
    Vector2 viewportMin{0.0f, 0.0f};
    Vector2 viewportMax{1.0f, 1.0f};
    Vector2 viewPlaneMin;
    Vector2 viewPlaneMax;
    float aspectRatio = 4.0f / 3.0f;
    float zNear = 1.0f;
    float zFar = 1000.0f;
    float zBufferMin = 0.0f;
    float zBufferMax = 1.0f;
    bool frustumValid = false;
    FrustumClass frustum;
    FrustumClass viewSpaceFrustum;
    OrientedBoxClass nearClipBox;
    Matrix4x4 projectionMatrix;
    Matrix3D viewMatrix;
    uint32_t frustumUpdates = 0;
};
