/*
 * Holds polylines in object space and draws them through a line renderer, or through a streak
 * renderer when a streak line has both colours and widths. The shared base derives bounds, ray
 * hits and LOD values from the points and from the line renderer's width, noise and subdivision
 * level. That subdivision level is the only record of the current LOD, so the LOD methods read and
 * write it there. Setters that change the points, the width or the maximum level must invalidate
 * the cached bounds.
 */
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"

#include <algorithm>
#include <cmath>

#include "BaseLib/LineSeg.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"

// ---- what both lines share ----

PolylineRenderObjClass::PolylineRenderObjClass(const PolylineRenderObjClass& source)
    : RenderObjClass(), maxSubdivisionLevel(source.maxSubdivisionLevel), screenSize(source.screenSize),
      points(source.points), line(source.line)
{}

// Only copies: marking the bounds stale is left to Set_Points and Set_Locs. The source must not
// point into target, since the vector is assigned from it.
bool PolylineRenderObjClass::Replace_Points(std::vector<Vector3>& target, int32_t count, const Vector3* source)
{
    if (count < 2 || source == nullptr)
        return false;
    target.assign(source, source + count);
    return true;
}

int32_t PolylineRenderObjClass::Get_Polygon_Count() const
{
    const int32_t count = int32_t(points.size());
    if (count < 2)
        return 0;
    // Two triangles per segment, doubled by each subdivision level: 5 points at level 2 give 4 x 8
    // = 32.
    return (1 << line.Get_Subdivision_Level()) * (2 * count - 2);
}

void PolylineRenderObjClass::Set_Max_Subdivision_Level(uint32_t level)
{
    maxSubdivisionLevel = std::min(level, LineRendererSettings::MAX_SUBDIVISION_LEVEL);
    // Lowers the current level when it exceeds the new maximum; raising the maximum leaves it
    // alone.
    if (line.Get_Subdivision_Level() > maxSubdivisionLevel)
        line.Set_Subdivision_Level(maxSubdivisionLevel);
    // The local box has extra noise margin when the maximum is not zero, so it may change here.
    Invalidate_Bounds();
}

// Stops at the first segment in point order that qualifies, which need not be the nearest one
// along the ray.
bool PolylineRenderObjClass::Cast_Ray(RayCollisionQuery& query)
{
    if ((uint32_t(query.CollisionType) & Get_Collision_Mask()) == 0 || query.Result == nullptr)
        return false;
    const Matrix3D& transform = Get_Transform();
    for (size_t i = 1; i < points.size(); ++i) {
        // Points are kept in object space, while the ray is compared in world space.
        const LineSegmentClass segment(transform.Transform_Vector(points[i - 1]),
                                       transform.Transform_Vector(points[i]));
        Vector3 onRay;
        Vector3 onSegment;
        float fraction = 0.0f;
        if (!query.Ray.Closest_Points(segment, &onRay, &fraction, &onSegment, nullptr))
            continue;
        // A hit must beat the fraction already in the result, so an earlier, nearer object is
        // kept; an equal fraction does not replace it.
        if (Vector3::Distance(onRay, onSegment) <= line.Get_Width() && fraction >= 0.0f &&
            fraction < query.Result->Fraction) {
            query.Result->Fraction = fraction;
            query.Result->SurfaceType = SURFACE_TYPE_LINE;
            query.CollidedRenderObj = this;
            return true;
        }
    }
    return false;
}

void PolylineRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    AxisBoxClass box;
    Get_Local_Box(box);
    // The radius is the box's half-diagonal, so the sphere encloses the whole box: extents (3, 4,
    // 0) give 5.
    sphere = SphereClass(box.Center, box.Extent.Length());
}

void PolylineRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    if (points.size() < 2) {
        box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
        return;
    }
    Vector3 low = points[0];
    Vector3 high = points[0];
    auto widen = [&](const Vector3& point, float margin) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], point[axis] - margin);
            high[axis] = std::max(high[axis], point[axis] + margin);
        }
    };
    const float halfWidth = line.Get_Width() * 0.5f;
    for (const Vector3& point : points)
        widen(point, halfWidth);
    // Tests the maximum level, not the current one, so the box stays valid when the LOD changes
    // without an Invalidate_Bounds call.
    if (maxSubdivisionLevel != 0) {
        // Width 2 with noise amplitude 0.5 gives 1 + 1 = 2 around each segment's midpoint.
        const float margin = halfWidth + 2.0f * line.Get_Noise_Amplitude();
        for (size_t i = 1; i < points.size(); ++i)
            widen((points[i - 1] + points[i]) * 0.5f, margin);
    }
    box = AxisBoxClass((low + high) * 0.5f, (high - low) * 0.5f);
}

void PolylineRenderObjClass::Update_LOD_Costs(CameraClass& camera)
{
    // Stored here because the LOD value methods have no camera to measure with.
    screenSize = Get_Screen_Size(camera);
    Set_LOD_Level(Get_LOD_Level());
}

float PolylineRenderObjClass::Accumulate_LOD_Cost()
{
    Set_LOD_Level(Get_LOD_Level());
    // With a maximum of 0 there is no level to choose, so the optimizer has nothing to adjust.
    if (maxSubdivisionLevel != 0)
        return LODOptimizer::Add_Object(this);
    return RenderObjClass::Accumulate_LOD_Cost();
}

void PolylineRenderObjClass::Increment_LOD()
{
    line.Set_Subdivision_Level(std::min(line.Get_Subdivision_Level() + 1, maxSubdivisionLevel));
}

void PolylineRenderObjClass::Decrement_LOD()
{
    if (line.Get_Subdivision_Level() > 0)
        line.Set_Subdivision_Level(line.Get_Subdivision_Level() - 1);
}

float PolylineRenderObjClass::Get_LOD_Value() const
{
    // Marks that there is no lower level to drop to.
    if (line.Get_Subdivision_Level() == 0)
        return LOD_VALUE_LOWEST;
    const float p = float(Get_Polygon_Count());
    // Screen size per triangle, reduced by a term that fades as triangles increase. Two points at
    // level 1 have p = 4, giving 0.96875 x screenSize / 4.
    return (1.0f - 0.5f / (p * p)) * screenSize / Get_LOD_Cost();
}

float PolylineRenderObjClass::Get_Next_LOD_Value() const
{
    if (line.Get_Subdivision_Level() == maxSubdivisionLevel)
        return LOD_VALUE_NONE;
    // One more level doubles the triangle count, so this equals what Get_LOD_Value would return
    // after Increment_LOD.
    const float x = 2.0f * float(Get_Polygon_Count());
    return (1.0f - 0.5f / (x * x)) * screenSize / x;
}

void PolylineRenderObjClass::Set_LOD_Level(int32_t level)
{
    // Clamping while still signed turns -3 into 0; casting first would turn it into a huge level.
    line.Set_Subdivision_Level(uint32_t(std::clamp(level, 0, int32_t(maxSubdivisionLevel))));
}

// ---- segmented line ----

SegmentedLineClass::SegmentedLineClass(const SegmentedLineClass& source) : Y3DMPO(), PolylineRenderObjClass(source) {}

void SegmentedLineClass::Set_Points(int32_t count, const Vector3* source)
{
    if (Replace_Points(points, count, source))
        Invalidate_Bounds();
}

void SegmentedLineClass::Set_Width(float width)
{
    line.Set_Width(std::max(width, 0.0f));
    Invalidate_Bounds();
}

RenderObjClass* SegmentedLineClass::Clone() const
{
    return new SegmentedLineClass(*this);
}

void SegmentedLineClass::Render(RenderInfoClass& info)
{
    if (!Is_Not_Hidden() || points.size() < 2)
        return;
    SphereClass sphere;
    Get_Local_Sphere(sphere);
    line.Render(info, Get_Transform(), int32_t(points.size()), points.data(), sphere);
}

// ---- streak line ----

StreakLineClass::StreakLineClass(const StreakLineClass& source)
    : Y3DMPO(), PolylineRenderObjClass(source), words(source.words), colours(source.colours), widths(source.widths),
      streak(source.streak)
{}

// With fewer than 2 points only the word pointer changes. The pointer is stored without copying
// the words, and a clone shares it.
void StreakLineClass::Set_Locs(int32_t count, const Vector3* locations, const float* newWidths,
                               const Vector4* newColours, const uint32_t* newWords)
{
    words = newWords;
    if (count >= 2) {
        Replace_Points(points, count, locations);
        // Skipping an array keeps its old length: going from 5 points to 4 without new widths
        // leaves 5 widths, and Render then draws nothing.
        if (newWidths != nullptr)
            widths.assign(newWidths, newWidths + count);
        if (newColours != nullptr)
            colours.assign(newColours, newColours + count);
    }
    Invalidate_Bounds();
}

// Render chooses between the two renderers by the arrays present, so both must carry the same
// shader.
void StreakLineClass::Set_Shader(const ShaderClass& shader)
{
    line.Set_Shader(shader);
    streak.Set_Shader(shader);
}

void StreakLineClass::Set_Texture(TextureClass* texture)
{
    line.Set_Texture(texture);
    streak.Set_Texture(texture);
}

RenderObjClass* StreakLineClass::Clone() const
{
    return new StreakLineClass(*this);
}

void StreakLineClass::Render(RenderInfoClass& info)
{
    if (!Is_Not_Hidden())
        return;
    SphereClass sphere;
    Get_Local_Sphere(sphere);
    // Either array being empty selects the plain line below, even if the other is filled.
    if (!colours.empty() && !widths.empty()) {
        if (points.size() == colours.size() && points.size() == widths.size() && points.size() > 1)
            streak.Render(info, Get_Transform(), int32_t(points.size()), points.data(), colours.data(), widths.data(),
                          sphere, words);
        // Mismatched counts draw nothing rather than falling back to the plain line.
        return;
    }
    if (points.size() >= 2)
        line.Render(info, Get_Transform(), int32_t(points.size()), points.data(), sphere);
}
