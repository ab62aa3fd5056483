#pragma once
// Rings: flat, animated annuli between an inner and an outer ellipse in the object's XY plane, for
// shock waves and selection circles (chunk 0x742 of model files). Colour, alpha and the two scales
// follow keyframed channels; a texture may repeat around the ring; the ring may turn to face the
// camera. All rings draw from one shared set of 20 tessellations, one per level of detail.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector2.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveAnimation.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

// The 168-byte header record (sub-chunk 1 of chunk 0x742), as stored.
struct RingRecord {
    static constexpr uint32_t CHUNK_ID = 0x742;
    static constexpr uint32_t CAMERA_ALIGNED = 0x1;
    static constexpr uint32_t LOOPING = 0x2;
    uint32_t Version;
    uint32_t Attributes;
    char Name[32];
    float Centre[3];
    float Extent[3];
    float Duration;
    float Colour[3];
    float Alpha;
    float InnerScale[2];
    float OuterScale[2];
    float InnerRadius[2];
    float OuterRadius[2];
    char TextureName[32];
    uint8_t Shader[16];
    int32_t Tiling;
};
static_assert(sizeof(RingRecord) == 168);

// One shared tessellation: S segments, 2S + 2 vertices (even ones on the inner ellipse, odd ones on
// the outer), 2S triangles of a strip. Positions and texture coordinates are rewritten in place when
// a ring of other radii or tiling draws it.
struct RingMeshLevel {
    int32_t Segments = 0;
    int32_t TriangleCount = 0;
    int32_t CachedTiling = 0;
    Vector2 CachedInner;
    Vector2 CachedOuter;
    int32_t VertexCount = 0;
    std::vector<Vector3> Positions;
    std::vector<Vector2> Directions;
    std::vector<Vector3> Normals;
    std::vector<Vector2> UV;
    std::vector<uint16_t> Triangles;

    void Set_Radii(const Vector2& inner, const Vector2& outer);
    void Set_Tiling(int32_t tiling);
};

// The four channels of a ring definition in file order.
struct RingChannels {
    LERPAnimationChannelClass<Vector3> Colour;
    LERPAnimationChannelClass<float> Alpha;
    LERPAnimationChannelClass<Vector2> InnerScale;
    LERPAnimationChannelClass<Vector2> OuterScale;
};

class RingRenderObjClass final : public PrimitiveRenderObjClass {
public:
    static constexpr int32_t LEVELS = 20;

    RingRenderObjClass();
    RingRenderObjClass(const RingRecord& record, const RingChannels& channels);
    RingRenderObjClass(const RingRenderObjClass& source);

    RenderObjClass* Clone() const override { return new RingRenderObjClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_RING; }
    void Render(RenderInfoClass& info) override;
    void Scale(float factor) override;
    void Scale_Non_Uniform(float x, float y, float z) override;

    // Advances the time and evaluates the channels that have keys (the extent follows the outer
    // scale); nothing when not animating or when no channel has keys.
    void Animate();

    const Vector3& Get_Colour() const { return colour; }
    float Get_Alpha() const { return alpha; }
    const Vector2& Get_Inner_Scale() const { return innerScale; }
    const Vector2& Get_Outer_Scale() const { return outerScale; }
    const Vector2& Get_Inner_Radius() const { return innerRadius; }
    const Vector2& Get_Outer_Radius() const { return outerRadius; }
    int32_t Get_Texture_Tiling() const { return tiling; }
    LERPAnimationChannelClass<Vector3>& Colour_Channel() { return colourChannel; }
    LERPAnimationChannelClass<float>& Alpha_Channel() { return alphaChannel; }
    LERPAnimationChannelClass<Vector2>& Inner_Scale_Channel() { return innerScaleChannel; }
    LERPAnimationChannelClass<Vector2>& Outer_Scale_Channel() { return outerScaleChannel; }

    // The shared tessellations, built on the first ring; level 1..20.
    static void Init_Ring_Levels();
    static RingMeshLevel& Get_Level(int32_t level);

private:
    void Create_Material();
    void Render_Ring(RenderInfoClass& info, RingMeshLevel& level);

    LERPAnimationChannelClass<Vector3> colourChannel;
    LERPAnimationChannelClass<float> alphaChannel;
    LERPAnimationChannelClass<Vector2> innerScaleChannel;
    LERPAnimationChannelClass<Vector2> outerScaleChannel;
    Vector2 innerRadius{0.5f, 0.5f};
    Vector2 outerRadius{1.0f, 1.0f};
    int32_t tiling = 5;
    Vector3 colour{0.75f, 0.75f, 0.75f};
    float alpha = 1.0f;
    Vector2 innerScale{1.0f, 1.0f};
    Vector2 outerScale{1.0f, 1.0f};
};

class RingPrototypeClass final : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE_WITH_NAME(RingPrototypeClass, "RingPrototypeClass")
public:
    // The record's name and texture name are forced to end inside their fields.
    RingPrototypeClass(const RingRecord& record, const RingChannels& channels);
    const char* Get_Name() const override { return record.Name; }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_RING; }
    RenderObjClass* Create() override { return new RingRenderObjClass(record, channels); }
    const RingRecord& Peek_Record() const { return record; }

private:
    RingRecord record;
    RingChannels channels;
};

class RingLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return RingRecord::CHUNK_ID; }
    // The header and the four channels; a missing header leaves the record zero-filled. Null when a
    // channel's key is short or its times decrease.
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
