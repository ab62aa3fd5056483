/*
 * Draws triangles in software into an ID buffer and a depth buffer of equal size, or tests them
 * against the stored depths. Render_Triangles brings points to camera space, projects them
 * directly when their box lies inside the frustum and otherwise goes through Render_Clipped. Both
 * paths hand device-space triangles to the buffer's Render_Triangle, which picks the ID by facing
 * and leaves the pixels of each row to Render_Span. Mode, IDs and pixel count are state the two
 * classes share, and Set_Size must come first because empty buffers reject every triangle.
 */
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "BaseLib/Frustum.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"

namespace {

// The offset keeps the divisor above zero for z from -1 to 1: z = -1 gives 0.001 x 500 = 0.5 and Q
// = 2, while z = 1 gives 1000.5 and Q of about 0.001. Without it, z = -1 would divide by zero.
constexpr float DEPTH_OFFSET = 1.001f;
constexpr float DEPTH_SCALE = 0.5f * 1000.0f;

} // namespace

// A vertex on the screen: pixel x, pixel y (down), 1/z'.
struct ScreenIdBufferClass::ScreenPoint {
    float X;
    float Y;
    float Q;
};

// ---- buffer ----

void ScreenIdBufferClass::Set_Size(int32_t newWidth, int32_t newHeight)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    // One zero side zeroes the other too, so the reported size agrees with the empty buffers.
    if (width == 0 || height == 0)
        width = height = 0;
    idBuffer.assign(size_t(width) * size_t(height), 0);
    depthBuffer.assign(size_t(width) * size_t(height), 0.0f);
}

void ScreenIdBufferClass::Clear(uint32_t id)
{
    std::fill(idBuffer.begin(), idBuffer.end(), int32_t(id));
    std::fill(depthBuffer.begin(), depthBuffer.end(), 0.0f);
}

// One edge walked row by row from its upper end: x and q at row y.
struct ScreenIdBufferClass::EdgeStruct {
    EdgeStruct(const ScreenPoint& upper, const ScreenPoint& lower)
        : upper(upper), dx((lower.X - upper.X) / (lower.Y - upper.Y)), dq((lower.Q - upper.Q) / (lower.Y - upper.Y))
    {}
    float X(float y) const { return upper.X + (y - upper.Y) * dx; }
    float Q(float y) const { return upper.Q + (y - upper.Y) * dq; }

    ScreenPoint upper;
    float dx;
    float dq;
};

bool ScreenIdBufferClass::Render_Triangle(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    if (idBuffer.empty() || depthBuffer.empty())
        return false;
    for (const Vector3* p : {&p0, &p1, &p2})
        if (!std::isfinite(p->X) || !std::isfinite(p->Y) || !std::isfinite(p->Z))
            return false;

    // Twice the signed area with y up: (0,0), (1,0), (0,1) gives 1, a front face. The branches
    // below overwrite CurrentId for each triangle drawn, so a value set by the caller does not
    // last.
    const float facing = (p2.Y - p0.Y) * (p1.X - p0.X) - (p1.Y - p0.Y) * (p2.X - p0.X);
    if (facing < 0.0f) {
        if (TwoSided) {
            CurrentId = FrontId;
        } else if (Mode == MODE_TEST) {
            return false;
        } else {
            CurrentId = BackId;
        }
    } else {
        CurrentId = FrontId;
    }

    ScreenPoint v[3];
    const Vector3* source[3] = {&p0, &p1, &p2};
    for (int i = 0; i < 3; ++i) {
        v[i].X = (1.0f + source[i]->X) * 0.5f * float(width);
        v[i].Y = (1.0f - source[i]->Y) * 0.5f * float(height);
        v[i].Q = 1.0f / ((DEPTH_OFFSET + source[i]->Z) * DEPTH_SCALE);
    }
    // q is linear in screen x and y: its gradient from the three vertices.
    const float denominator = (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y);
    // Zero means the three points lie on one screen line, so q has no gradient in x.
    if (denominator == 0.0f || !std::isfinite(denominator))
        return false;
    const float dqdx = ((v[1].Q - v[0].Q) * (v[2].Y - v[0].Y) - (v[2].Q - v[0].Q) * (v[1].Y - v[0].Y)) / denominator;

    // Sorting loses the winding, so it has to follow the facing test. The gradient does not depend
    // on vertex order.
    std::sort(std::begin(v), std::end(v), [](const ScreenPoint& a, const ScreenPoint& b) { return a.Y < b.Y; });
    const ScreenPoint& top = v[0];
    const ScreenPoint& middle = v[1];
    const ScreenPoint& bottom = v[2];
    // Rows outside the buffer are skipped, so the walk may start and stop at its edges.
    const float firstRow = std::max(std::ceil(top.Y), 1.0f);
    // Rows are sampled at whole y from ceil(top) up to but not including ceil(bottom): 2.3 to 5.0
    // covers rows 3 and 4. The half-open range gives a row on a shared horizontal edge to one
    // triangle only.
    const float endRow = std::min(std::ceil(bottom.Y), float(height));
    if (!(firstRow < endRow))
        return false;

    // Reaching this line means bottom.Y is greater than top.Y, so the division in EdgeStruct has a
    // nonzero height.
    const EdgeStruct longEdge(top, bottom);
    bool hit = false;
    for (float y = firstRow; y < endRow; y += 1.0f) {
        // The upper part lies between the long edge and the top-middle edge, the lower part between the
        // long edge and the middle-bottom edge.
        const bool upperPart = y < std::ceil(middle.Y);
        const ScreenPoint& from = upperPart ? top : middle;
        const ScreenPoint& to = upperPart ? middle : bottom;
        if (to.Y == from.Y)
            continue;
        const EdgeStruct shortEdge(from, to);
        float xA = longEdge.X(y), qA = longEdge.Q(y);
        float xB = shortEdge.X(y), qB = shortEdge.Q(y);
        // Render_Span steps from the left end, so each q must move together with its x.
        if (xB < xA) {
            std::swap(xA, xB);
            std::swap(qA, qB);
        }
        // Test mode still visits the remaining rows after a hit, so PixelCount can rise by one per
        // row of the triangle.
        hit |= Render_Span(int32_t(y), xA, qA, xB, dqdx);
    }
    return hit;
}

bool ScreenIdBufferClass::Render_Span(int32_t y, float xLeft, float qLeft, float xRight, float dqdx)
{
    // The inner limits keep far-off edges within a small range before they become integers. Pixels
    // run from ceil(left) up to but not including ceil(right), so neighbours sharing an edge do
    // not both claim a pixel.
    const float start = std::max(std::ceil(std::max(xLeft, -1.0f)), 1.0f);
    const float end = std::min(std::ceil(std::min(xRight, float(width) + 1.0f)), float(width));
    if (!(start < end))
        return false;
    const int32_t xStart = int32_t(start);
    const int32_t xEnd = int32_t(end);
    // Measured from the unclamped edge, so a span cut at the left keeps its true depth: xLeft = -4
    // with start = 1 advances q by five steps.
    float q = qLeft + (start - xLeft) * dqdx;
    int32_t* ids = idBuffer.data() + size_t(y) * size_t(width);
    float* depths = depthBuffer.data() + size_t(y) * size_t(width);
    bool hit = false;
    // Chosen by ID value, so when both IDs are equal, front faces need a strictly larger q as
    // well. Test mode does not use it.
    const bool strict = CurrentId == BackId;
    for (int32_t x = xStart; x < xEnd; ++x, q += dqdx) {
        if (Mode == MODE_TEST) {
            if (q >= depths[x]) {
                ++PixelCount;
                return true;
            }
            continue;
        }
        if (strict ? q > depths[x] : q >= depths[x]) {
            ids[x] = int32_t(CurrentId);
            depths[x] = q;
            ++PixelCount;
            hit = true;
        }
    }
    return hit;
}

// ---- rasterizer ----

void ScreenIdRasterizerClass::Set_Model_Transform(const Matrix3D& transform)
{
    ModelTransform = transform;
    Update_Model_View();
}

// Set_Camera does not call this, so the product can be out of date until the next
// Transform_Points.
void ScreenIdRasterizerClass::Update_Model_View()
{
    ModelView = Camera != nullptr ? Camera->Get_View_Matrix() * ModelTransform : ModelTransform;
}

void ScreenIdRasterizerClass::Transform_Points(const Vector3* points, int32_t pointCount)
{
    // The camera may have moved since Set_Model_Transform, so the product is rebuilt for each
    // batch.
    Update_Model_View();
    // The array grows but does not shrink, so entries past pointCount may be left from an earlier
    // batch. Index checks must therefore use pointCount, not the array's size.
    if (Transformed.size() < size_t(pointCount))
        Transformed.resize(size_t(pointCount));
    if (pointCount > 0)
        Matrix3D::Transform_Points(Transformed.data(), points, ModelView, pointCount);
}

bool ScreenIdRasterizerClass::Render_Triangles(const Vector3* points, int32_t pointCount, const Vector3i16* triangles,
                                               int32_t triangleCount, const AxisBoxClass& worldBox)
{
    if (Camera == nullptr || points == nullptr || triangles == nullptr || pointCount <= 0)
        return false;
    // Must precede both the box test here and the view-space frustum read in Render_Clipped.
    Camera->Update_Frustum();
    Transform_Points(points, pointCount);
    if (testBoxAgainstFrustum(Camera->Get_Frustum(), worldBox.Center, worldBox.Extent) != FRUSTUM_INSIDE)
        return Render_Clipped(pointCount, triangles, triangleCount);

    // Projects in place, once per point rather than once per corner. This has to wait until the
    // clipped path is ruled out, since that path needs camera-space points.
    for (int32_t i = 0; i < pointCount; ++i) {
        Vector3 device;
        Camera->Project_Camera_Space_Point(device, Transformed[size_t(i)]);
        Transformed[size_t(i)] = device;
    }
    bool hit = false;
    for (int32_t t = 0; t < triangleCount; ++t) {
        const Vector3i16& tri = triangles[t];
        if (tri[0] >= pointCount || tri[1] >= pointCount || tri[2] >= pointCount)
            continue;
        if (Buffer.Render_Triangle(Transformed[tri[0]], Transformed[tri[1]], Transformed[tri[2]])) {
            hit = true;
            // One visible triangle answers the query, so PixelCount leaves out the triangles after
            // it.
            if (Buffer.Mode == ScreenIdBufferClass::MODE_TEST)
                return true;
        }
    }
    return hit;
}

bool ScreenIdRasterizerClass::Render_Clipped(int32_t pointCount, const Vector3i16* triangles, int32_t triangleCount)
{
    // The planes must be in view space because Transformed still holds camera-space points.
    const FrustumClass& frustum = Camera->Get_View_Space_Frustum();
    bool hit = false;
    for (int32_t t = 0; t < triangleCount; ++t) {
        const Vector3i16& tri = triangles[t];
        if (tri[0] >= pointCount || tri[1] >= pointCount || tri[2] >= pointCount)
            continue;
        // The two work polygons swap roles after each plane, so in holds the latest result when
        // the loop ends.
        ClipPolygonClass* in = &Work[0];
        ClipPolygonClass* out = &Work[1];
        in->Reset_Count();
        for (int corner = 0; corner < 3; ++corner)
            in->Add(Transformed[tri[corner]]);
        for (int plane = 0; plane < FrustumClass::PLANE_COUNT && in->Count() >= 3; ++plane) {
            Clip_Polygon_To_Plane(*in, frustum.Planes[plane], *out);
            std::swap(in, out);
        }
        if (in->Count() <= 2)
            continue;
        // Projection waits until clipping is done, because the planes apply to camera-space
        // points.
        for (int32_t i = 0; i < in->Count(); ++i) {
            Vector3 device;
            Camera->Project_Camera_Space_Point(device, (*in)[i]);
            (*in)[i] = device;
        }
        // Splits the polygon into a fan around corner 0: five corners give (0,1,2), (0,2,3) and
        // (0,3,4). The corner order is kept, so the facing test still works.
        for (int32_t j = 1; j + 1 < in->Count(); ++j) {
            if (Buffer.Render_Triangle((*in)[0], (*in)[j], (*in)[j + 1])) {
                hit = true;
                if (Buffer.Mode == ScreenIdBufferClass::MODE_TEST)
                    return true;
            }
        }
    }
    return hit;
}
