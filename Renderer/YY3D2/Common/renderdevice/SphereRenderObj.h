#pragma once
// Spheres: animated, optionally textured ellipsoids for energy domes and explosions (chunk 0x741 of
// model files): a unit sphere scaled by the extent and an animated scale, coloured and faded
// through its material, with an optional per-vertex alpha fade along an animated direction (the
// alpha vector), and optionally drawn unrotated in view space. All spheres draw from one shared set
// of 10 tessellations, one per level of detail.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveAnimation.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

// The 164-byte header record (sub-chunk 1 of chunk 0x741), as stored.
struct SphereRecord {
    static constexpr uint32_t CHUNK_ID = 0x741;
    static constexpr uint32_t ALPHA_VECTOR = 0x1;
    static constexpr uint32_t CAMERA_ALIGNED = 0x2;
    static constexpr uint32_t INVERSE_ALPHA = 0x4;
    static constexpr uint32_t LOOPING = 0x8;
    uint32_t Version;
    uint32_t Attributes;
    char Name[32];
    float Centre[3];
    float Extent[3];
    float Duration;
    float Colour[3];
    float Alpha;
    float Scale[3];
    float AlphaVector[5];
    char TextureName[32];
    uint8_t Shader[16];
};
static_assert(sizeof(SphereRecord) == 164);

// One shared tessellation of the unit sphere: `slices` segments around, `stacks` rings between the
// poles, drawn as a triangle list made from its strips and its two pole fans.
struct SphereMeshLevel {
    float Radius = 1.0f;
    int32_t Slices = 0;
    int32_t Stacks = 0;
    int32_t TriangleCount = 0;
    int32_t VertexCount = 0;
    std::vector<Vector3> Positions;
    std::vector<Vector3> Normals;
    std::vector<Vector2> UV;
    std::vector<Vector4> Colours;
    AlphaVectorStruct CachedAlphaVector;
    bool CachedInverse = false;
    bool CachedAdditive = false;
    int32_t StripCount = 0;
    int32_t StripLength = 0;
    std::vector<int32_t> Strips;
    int32_t FanCount = 0;
    int32_t FanLength = 0;
    std::vector<int32_t> Fans;
    std::vector<uint16_t> Triangles;

    void Generate(float radius, int32_t slices, int32_t stacks);
    // The vertex colours for the alpha vector: alpha |normal . axis| x intensity (at most 1), or its
    // complement without `inverse`; with `additive` the value goes into the colour and alpha is 0.
    // Unless forced, nothing when x, y, z, the intensity and both flags are those of the last call
    // (w is not compared).
    void Set_Alpha_Vector(const AlphaVectorStruct& vector, bool inverse, bool additive, bool force);
};

// The four channels of a sphere definition in file order.
struct SphereChannels {
    LERPAnimationChannelClass<Vector3> Colour;
    LERPAnimationChannelClass<float> Alpha;
    LERPAnimationChannelClass<Vector3> Scale;
    AlphaVectorChannel AlphaVector;
};

class SphereRenderObjClass final : public PrimitiveRenderObjClass {
public:
    static constexpr int32_t LEVELS = 10;

    SphereRenderObjClass();
    SphereRenderObjClass(const SphereRecord& record, const SphereChannels& channels);
    SphereRenderObjClass(const SphereRenderObjClass& source);

    RenderObjClass* Clone() const override { return new SphereRenderObjClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_SPHERE; }
    void Render(RenderInfoClass& info) override;
    void Scale(float factor) override;
    void Scale_Non_Uniform(float x, float y, float z) override;
    // World box extent = extent x scale around the local centre moved by the position (rotation
    // ignored); the world sphere's radius is that extent's length.
    void Refresh_Bounds() const override;

    // Advances the time and evaluates the channels that have keys; nothing when not animating or
    // when no channel has keys.
    void Animate();

    const Vector3& Get_Colour() const { return colour; }
    float Get_Alpha() const { return alpha; }
    const Vector3& Get_Sphere_Scale() const { return scale3; }
    const AlphaVectorStruct& Get_Alpha_Vector() const { return alphaVector; }
    LERPAnimationChannelClass<Vector3>& Scale_Channel() { return channels.Scale; }
    SphereChannels& Channels() { return channels; }

    // The shared tessellations, built on the first sphere; level 1..10.
    static void Init_Sphere_Levels(const AlphaVectorStruct& vector);
    static SphereMeshLevel& Get_Level(int32_t level);

private:
    void Create_Material();
    void Render_Sphere(SphereMeshLevel& level);

    SphereChannels channels;
    Vector3 colour{0.75f, 0.75f, 0.75f};
    float alpha = 1.0f;
    Vector3 scale3{1.0f, 1.0f, 1.0f};
    AlphaVectorStruct alphaVector;
};

class SpherePrototypeClass final : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE_WITH_NAME(SpherePrototypeClass, "SpherePrototypeClass")
public:
    // The record's name and texture name are forced to end inside their fields.
    SpherePrototypeClass(const SphereRecord& record, const SphereChannels& channels);
    const char* Get_Name() const override { return record.Name; }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_SPHERE; }
    RenderObjClass* Create() override { return new SphereRenderObjClass(record, channels); }
    const SphereRecord& Peek_Record() const { return record; }

private:
    SphereRecord record;
    SphereChannels channels;
};

class SphereLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return SphereRecord::CHUNK_ID; }
    // The header and the four channels; a missing header leaves the record zero-filled. Null when a
    // channel's key is short or its times decrease.
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
