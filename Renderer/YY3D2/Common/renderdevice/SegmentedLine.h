#pragma once
// Render objects for polylines drawn as camera-facing ribbons.
//
// SegmentedLineClass: a line of constant width (laser beams, projectile streams, waypoint lines).
// StreakLineClass: the same with a width and a colour at every point (the trail of a streak
// particle system); it draws with its streak renderer when its per-point arrays match its points.
//
// Both hold their points in object space and one segmented-line renderer whose subdivision level is
// the object's level of detail (0 .. the maximum subdivision level). Bounds, ray casting and the LOD
// protocol are shared. Both answer class id 28 and are saved by the render-object factory (name and
// transform). Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/LineRenderers.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

// What segmented and streak lines share.
class PolylineRenderObjClass : public RenderObjClass {
public:
    static constexpr int32_t SURFACE_TYPE_LINE = 13;

    int32_t Get_Class_Id() const override { return CLASS_ID_SEGMENTED_LINE; }
    // 2^level x (2 x points - 2).
    int32_t Get_Polygon_Count() const override;
    // Segments hit when the ray's line passes within the full width of the segment's line (both
    // unbounded) at a fraction from 0 up to the result's current one; the first such segment wins.
    bool Cast_Ray(RayCollisionQuery& query) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    // The points widened by half the width; with subdivision, each midpoint widened by half the width
    // plus twice the noise amplitude. Fewer than 2 points: centre 0, half-extent 1.
    void Get_Local_Box(AxisBoxClass& box) const override;
    // Keeps the screen size for the LOD values and clamps the level.
    void Update_LOD_Costs(CameraClass& camera) override;
    // With subdivision the object joins the LOD optimizer list; otherwise the base's running total.
    float Accumulate_LOD_Cost() override;
    void Increment_LOD() override;
    void Decrement_LOD() override;
    float Get_LOD_Cost() const override { return float(Get_Polygon_Count()); }
    float Get_LOD_Value() const override;
    float Get_Next_LOD_Value() const override;
    // Clamped to 0 .. the maximum.
    void Set_LOD_Level(int32_t level) override;
    int32_t Get_LOD_Level() const override { return int32_t(line.Get_Subdivision_Level()); }
    // The maximum subdivision level (not plus one).
    int32_t Get_LOD_Count() const override { return int32_t(maxSubdivisionLevel); }

    // Clamped to 0..7.
    void Set_Max_Subdivision_Level(uint32_t level);
    uint32_t Get_Max_Subdivision_Level() const { return maxSubdivisionLevel; }
    float Get_Screen_Size_Value() const { return screenSize; }
    int32_t Get_Num_Points() const { return int32_t(points.size()); }
    const Vector3& Get_Point(int32_t index) const { return points[size_t(index)]; }
    LineStripRendererClass& Peek_Line_Renderer() { return line; }
    const LineStripRendererClass& Peek_Line_Renderer() const { return line; }

protected:
    PolylineRenderObjClass() = default;
    // A default base (not a copy of the source's transform, flags or name) with the source's line.
    PolylineRenderObjClass(const PolylineRenderObjClass& source);

    // Fewer than 2 points or none given: nothing changes. Otherwise replaces the array and marks the
    // bounds stale.
    static bool Replace_Points(std::vector<Vector3>& target, int32_t count, const Vector3* source);

    uint32_t maxSubdivisionLevel = 0;
    float screenSize = 0.0f;
    std::vector<Vector3> points;
    LineStripRendererClass line;
};

class SegmentedLineClass final : public Y3DMPO, public PolylineRenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(SegmentedLineClass, "SegmentedLineClass")

public:
    SegmentedLineClass() = default;
    SegmentedLineClass& operator=(const SegmentedLineClass&) = delete;

    // Ignored with fewer than 2 points or no array.
    void Set_Points(int32_t count, const Vector3* source);
    // Not below 0.
    void Set_Width(float width);
    float Get_Width() const { return line.Get_Width(); }
    void Set_Color(const Vector3& colour) { line.Set_Color(colour); }
    void Set_Shader(const ShaderClass& shader) { line.Set_Shader(shader); }
    void Set_Texture(TextureClass* texture) { line.Set_Texture(texture); }
    void Set_Texture_Mapping_Mode(uint32_t mode) { line.Set_Texture_Mapping_Mode(mode); }
    void Set_Texture_Tile_Factor(float factor) { line.Set_Texture_Tile_Factor(factor); }
    // Per second; kept per millisecond.
    void Set_UV_Offset_Rate(float u, float v) { line.Set_UV_Offset_Rate_Per_Millisecond(u * 0.001f, v * 0.001f); }
    void Set_Current_UV_Offset(float u, float v) { line.Set_Current_UV_Offset(u, v); }

    RenderObjClass* Clone() const override;
    void Render(RenderInfoClass& info) override;

private:
    SegmentedLineClass(const SegmentedLineClass& source);
};

class StreakLineClass final : public Y3DMPO, public PolylineRenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(StreakLineClass, "StreakLineClass")

public:
    StreakLineClass() = default;
    StreakLineClass& operator=(const StreakLineClass&) = delete;

    // The word pointer is always replaced (not owned: it must stay valid until the next Render). With
    // at least 2 points each array given replaces the stored one; one not given keeps its contents.
    void Set_Locs(int32_t count, const Vector3* locations, const float* widths, const Vector4* colours,
                  const uint32_t* words);
    void Set_Shader(const ShaderClass& shader);
    void Set_Texture(TextureClass* texture);
    // The segmented-line renderer's offsets to 0 and its last update time to now.
    void Reset_Scroll() { line.Reset_Scroll(); }
    StreakStripRendererClass& Peek_Streak_Renderer() { return streak; }
    int32_t Get_Num_Colors() const { return int32_t(colours.size()); }
    int32_t Get_Num_Widths() const { return int32_t(widths.size()); }

    RenderObjClass* Clone() const override;
    // With colours and widths: the streak renderer, only when their counts equal the point count;
    // without either: the segmented-line renderer with its own width and colour.
    void Render(RenderInfoClass& info) override;

private:
    StreakLineClass(const StreakLineClass& source);

    const uint32_t* words = nullptr;
    std::vector<Vector4> colours;
    std::vector<float> widths;
    StreakStripRendererClass streak;
};
