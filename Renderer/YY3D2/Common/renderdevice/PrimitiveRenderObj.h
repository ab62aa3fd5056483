#pragma once
// What rings and spheres share: a name, a local box, keyframed channels advanced on the renderer's
// sync time while animating, levels of detail over a shared table of tessellations, the animation
// switch of the visibility setters, an own material, render-state word and optional texture, and
// the world box that follows only the object's position.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class ChunkReaderClass;
class TextureClass;
class VertexMaterialClass;

// Reads a ring or sphere definition: sub-chunk 1 into the record (as much as it holds, at most the
// record's size; the rest stays as it was), the channel sub-chunks 2..5 through `channel`, others
// skipped. False with the reason when a channel refuses its keys.
bool Read_Primitive_Definition(ChunkReaderClass& reader, void* record, uint32_t recordSize,
                               const std::function<bool(uint32_t id)>& channel, std::string& failure);

class PrimitiveRenderObjClass : public RenderObjClass {
public:
    const char* Get_Name() const override { return name; }
    void Set_Name(const char* text) override;
    int32_t Get_Polygon_Count() const override { return int32_t(costs[size_t(lodLevel)]); }
    // Mode 0 only: the screen-ID rasterizer gets the position as model transform; nothing is drawn.
    void Render_Special(SpecialRenderInfoClass& info) override;
    void Set_Transform(const Matrix3D& matrix) override;
    bool Set_Position(const Vector3& position) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    // Not when hidden; else the LOD values for the camera's screen size, and the object goes on the
    // LOD optimizer's list.
    void Update_LOD_Costs(CameraClass& camera) override;
    float Accumulate_LOD_Cost() override;
    void Increment_LOD() override;
    void Decrement_LOD() override;
    float Get_LOD_Cost() const override { return float(Get_Polygon_Count()); }
    float Get_LOD_Value() const override { return lodValues[size_t(lodLevel)]; }
    float Get_Next_LOD_Value() const override { return lodValues[size_t(lodLevel) + 1]; }
    void Set_LOD_Level(int32_t level) override;
    int32_t Get_LOD_Level() const override { return lodLevel; }
    int32_t Get_LOD_Count() const override { return maxLevel + 1; }
    void Set_LOD_Bias(float bias) override { lodBias = bias > 0.0f ? bias : 0.0f; }
    int32_t Fill_LOD_Cost_Arrays(CameraClass& camera, float* values, float* costs) const override;
    // The visibility setters start the animation from time 0 when the object becomes visible and stop
    // and rewind it when it is hidden.
    void Set_Shown(bool on) override;
    void Set_Hidden(bool on) override;
    void Set_Hidden_By_Animation(bool on) override;
    void Set_Forced_Shown(bool on) override;
    // World centre = local centre + position; world extent = local extent.
    virtual void Update_Cached_Box();

    // One pass of the channels: time += elapsed sync time / duration (time 1 for a duration of 0 or
    // less), less one pass once past 1 when looping. False (nothing changed) when not animating.
    bool Advance_Time(bool looping);
    float Get_Animation_Time() const { return animationTime; }
    void Set_Animation_Time(float time) { animationTime = time; }
    float Get_Animation_Duration() const { return animationDuration; }
    bool Is_Animating() const { return animating; }
    void Set_Animating(bool on) { animating = on; }
    uint32_t Get_Attributes() const { return attributes; }
    uint32_t Get_Shader_Word() const { return shaderWord; }
    void Set_Shader_Word(uint32_t word) { shaderWord = word; }
    TextureClass* Peek_Texture() const { return texture; }
    void Set_Texture(TextureClass* value);
    VertexMaterialClass* Peek_Material() const { return material; }
    const AxisBoxClass& Get_Cached_Box() const { return cachedBox; }
    const Vector3& Get_Local_Extent() const { return extent; }
    void Set_Local_Centre_Extent(const Vector3& newCentre, const Vector3& newExtent);
    float Get_LOD_Bias() const { return lodBias; }

protected:
    // `costs` has maxLevel + 1 entries and outlives the object; the LOD values are for size 1.
    PrimitiveRenderObjClass(const float* costs, int32_t maxLevel, bool animating);
    // A copy of the base part, name, attributes, render state, box, time, duration, centre, extent
    // and texture; LOD level, bias and the animation switch take the defaults of a new object.
    PrimitiveRenderObjClass(const PrimitiveRenderObjClass& source, bool animating);
    ~PrimitiveRenderObjClass() override;
    // Name, centre and extent of a record, the cached box, and the texture when named (bounded).
    void Set_Common(const char* recordName, const float* recordCentre, const float* recordExtent,
                    const char* textureName, size_t textureNameSize);
    void Calculate_LOD_Values(float screenSize, float* values) const;
    // The render state with texturing by texture, the stage-0 texture and the material made current;
    // answers whether the draw goes through the sorting renderer.
    bool Apply_Draw_State();
    // Additive words (destination blend one).
    bool Is_Additive_Word() const;

    const float* costs;
    int32_t maxLevel;
    float animationTime = 0.0f;
    float animationDuration = 0.0f;
    bool animating;
    float lodBias = 1.0f;
    int32_t lodLevel;
    std::vector<float> lodValues;
    char name[32] = {};
    Vector3 centre{0.0f, 0.0f, 0.0f};
    Vector3 extent{1.0f, 1.0f, 1.0f};
    uint32_t attributes = 0;
    VertexMaterialClass* material = nullptr;
    uint32_t shaderWord = 0;
    TextureClass* texture = nullptr;
    AxisBoxClass cachedBox;

private:
    void Animation_Switch();
};
