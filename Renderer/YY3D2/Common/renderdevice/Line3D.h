#pragma once
// A straight, solid-coloured 3D line drawn as a thin square prism between two points: it lies along
// its local x axis from 0 to its length, and its transform places it at the start looking at the
// end, so moving it rewrites only the transform and a scale. Rope and tracer effects keep one each.

#include <cstdint>

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class Line3DClass final : public Y3DMPO, public RenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(Line3DClass, "Line3DClass")
public:
    // The shortest length a reset leaves, so that later resets can scale back up.
    static constexpr float MIN_LENGTH = 0.001f;

    Line3DClass(const Vector3& start, const Vector3& end, float width, float red, float green, float blue,
                float opacity = 1.0f);
    Line3DClass(const Line3DClass& source);

    void Reset(const Vector3& start, const Vector3& end);
    void Reset(const Vector3& start, const Vector3& end, float newWidth);
    void Set_Color(float red, float green, float blue) { colour = Vector3(red, green, blue); }
    // Below 1 the translucent word at sort level 1, else the opaque word at level 0.
    void Set_Opacity(float value);

    RenderObjClass* Clone() const override { return new Line3DClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_LINE3D; }
    int32_t Get_Polygon_Count() const override { return 12; }
    void Render(RenderInfoClass& info) override;
    // Along the line only: the width plays no part.
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    void Scale_Non_Uniform(float x, float y, float z) override;
    void Scale(float factor) override;
    int32_t Get_Sort_Level() const override { return sortLevel; }
    void Set_Sort_Level(int32_t level) override { sortLevel = int8_t(level); }

    float Get_Length() const { return length; }
    float Get_Width() const { return width; }
    float Get_Opacity() const { return opacity; }
    const Vector3& Get_Color() const { return colour; }
    uint32_t Get_Shader_Word() const { return shaderWord; }
    const Vector3& Get_Corner(int index) const { return corners[index]; }

private:
    void Build_Corners();
    void Place(const Vector3& start, const Vector3& end);
    void Bounds_Changed();

    float length = 0.0f;
    float width = 0.0f;
    uint32_t shaderWord = 0;
    Vector3 corners[8];
    Vector3 colour;
    float opacity = 1.0f;
    int8_t sortLevel = 0;
};
