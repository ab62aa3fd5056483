#pragma once
// The screen ID rasterizer: triangles drawn in software into a screen-sized ID buffer and depth
// buffer, so the program can tell which object covers a pixel, or whether an object would be seen at
// all, without the graphics device. Render objects send their triangles from Render_Special (kind
// SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID).
//
// Modes: MODE_WRITE stores the current ID and depth at every covered pixel at least as near as the
// stored one (strictly nearer for the back ID); MODE_TEST writes nothing and reports the first
// such pixel of each row as a hit. Depth is stored as 1/z' with z' = (1.001 + z) x 500 for device
// depth z in -1..1: larger is nearer, 0 (cleared) is farthest.
//
// Pixel row 0 and column 0 are never written. The owner of the pass sizes and clears the buffers,
// chooses the IDs, the mode and the two-sided switch, and reads the pixel count. Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Boxes.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/PolygonClip.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"

class CameraClass;

class ScreenIdBufferClass {
public:
    static constexpr uint32_t MODE_WRITE = 0;
    static constexpr uint32_t MODE_TEST = 1;

    // Buffers of width x height pixels (a size below 1 gives none), IDs 0 and depths 0 (farthest).
    void Set_Size(int32_t width, int32_t height);
    void Clear(uint32_t id = 0);
    int32_t Get_Width() const { return width; }
    int32_t Get_Height() const { return height; }
    int32_t Get_Id(int32_t x, int32_t y) const { return idBuffer[size_t(y) * size_t(width) + size_t(x)]; }
    float Get_Depth(int32_t x, int32_t y) const { return depthBuffer[size_t(y) * size_t(width) + size_t(x)]; }

    // Draws one triangle given in normalised device coordinates (x right, y up, z depth -1..1);
    // counter-clockwise on screen faces the viewer. True when a pixel passed.
    bool Render_Triangle(const Vector3& p0, const Vector3& p1, const Vector3& p2);

    uint32_t BackId = 0;
    uint32_t FrontId = 0;
    uint32_t CurrentId = 0;
    // Pixels written (write mode) or hits found (test mode) since the owner last set it.
    int32_t PixelCount = 0;
    uint32_t Mode = MODE_WRITE;
    // Back faces take the front ID instead of being skipped (test mode) or taking the back ID.
    bool TwoSided = false;

private:
    struct ScreenPoint;
    struct EdgeStruct;
    bool Render_Span(int32_t y, float xLeft, float qLeft, float xRight, float dqdx);

    int32_t width = 0;
    int32_t height = 0;
    std::vector<int32_t> idBuffer;
    std::vector<float> depthBuffer;
};

class ScreenIdRasterizerClass {
public:
    // The camera is the caller's and must outlive its use here.
    void Set_Camera(CameraClass* camera) { Camera = camera; }
    CameraClass* Peek_Camera() const { return Camera; }
    ScreenIdBufferClass& Get_Buffer() { return Buffer; }

    // Copies the transform and updates the model-view transform.
    void Set_Model_Transform(const Matrix3D& transform);
    const Matrix3D& Get_Model_Transform() const { return ModelTransform; }
    // Model-view = the camera's view transform (identity without a camera) x the model transform.
    void Update_Model_View();

    // Model-space points and triangles (indices below pointCount; others are skipped), with the world
    // box around them: a box wholly inside the frustum is projected directly, any other is clipped
    // triangle by triangle against the frustum first. True when a pixel was written (write mode) or
    // found visible (test mode, which stops at the first such triangle). Nothing without a camera.
    bool Render_Triangles(const Vector3* points, int32_t pointCount, const Vector3i16* triangles, int32_t triangleCount,
                          const AxisBoxClass& worldBox);

private:
    bool Render_Clipped(int32_t pointCount, const Vector3i16* triangles, int32_t triangleCount);
    void Transform_Points(const Vector3* points, int32_t pointCount);

    Matrix3D ModelTransform;
    CameraClass* Camera = nullptr;
    Matrix3D ModelView;
    ScreenIdBufferClass Buffer;
    std::vector<Vector3> Transformed;
    ClipPolygonClass Work[2];
};
