#pragma once
// Boxes: named, coloured boxes given by a centre and half-extents in the object's frame (chunk 0x740
// of model files). They answer collision and picking queries of their collision types and draw as
// translucent solid boxes only while the display mask selects one of those types. The axis-aligned
// kind follows only the object's position, the oriented kind its whole transform.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class VertexMaterialClass;

// The 68-byte record of chunk 0x740, as stored.
struct BoxRecord {
    static constexpr uint32_t CHUNK_ID = 0x740;
    static constexpr uint32_t ORIENTED = 0x1;
    static constexpr uint32_t COLLISION_TYPE_SHIFT = 4;
    static constexpr uint32_t COLLISION_TYPE_BITS = 0x7F;
    uint32_t Version;
    uint32_t Attributes;
    char Name[32];
    uint8_t Colour[4];
    float Centre[3];
    float Extent[3];
};
static_assert(sizeof(BoxRecord) == 68);

class BoxRenderObjClass : public RenderObjClass {
public:
    static constexpr float DEFAULT_OPACITY = 0.25f;
    static constexpr int32_t POLYGONS = 12;

    const char* Get_Name() const override { return name; }
    void Set_Name(const char* text) override;
    int32_t Get_Polygon_Count() const override { return POLYGONS; }
    void Set_Transform(const Matrix3D& matrix) override;
    bool Set_Position(const Vector3& position) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    virtual void Update_Cached_Box() = 0;

    void Set_Colour(const Vector3& value) { colour = value; }
    const Vector3& Get_Colour() const { return colour; }
    void Set_Local_Centre_Extent(const Vector3& newCentre, const Vector3& newExtent);
    const Vector3& Get_Local_Centre() const { return centre; }
    const Vector3& Get_Local_Extent() const { return extent; }
    void Set_Opacity(float value) { opacity = value; }
    float Get_Opacity() const { return opacity; }

    // The shared material and render-state word, made at device start-up and released at its
    // shut-down; no box draws outside that time.
    static void Init();
    static void Shutdown();
    static bool Is_Initialized() { return initialized; }

protected:
    BoxRenderObjClass() = default;
    BoxRenderObjClass(const BoxRenderObjClass& source);
    // Name, colour, centre, extent and collision mask of the record; opacity 0.25.
    void Set_From_Record(const BoxRecord& record);
    // Draws the box around the local centre with the world transform given, when the display mask
    // selects one of its collision types.
    void Draw(const Matrix3D& world);
    // The screen-ID pass: the model transform handed over, the triangles rasterized (the display mask
    // plays no part).
    void Rasterize(SpecialRenderInfoClass& info, const Matrix3D& model);
    void Corners(Vector3 (&corners)[8]) const;
    // The query's type mask against the collision mask.
    bool Wanted(int32_t collisionType) const { return (uint32_t(collisionType) & Get_Collision_Mask()) != 0; }

    char name[32] = {};
    Vector3 colour{1.0f, 1.0f, 1.0f};
    Vector3 centre{0.0f, 0.0f, 0.0f};
    Vector3 extent{1.0f, 1.0f, 1.0f};
    float opacity = DEFAULT_OPACITY;

private:
    static inline VertexMaterialClass* material = nullptr;
    static inline uint32_t shaderWord = 0;
    static inline bool initialized = false;
};

class AABoxRenderObjClass final : public Y3DMPO, public BoxRenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(AABoxRenderObjClass, "AABoxRenderObjClass")
public:
    AABoxRenderObjClass() { Update_Cached_Box(); }
    explicit AABoxRenderObjClass(const BoxRecord& record);
    AABoxRenderObjClass(const AABoxRenderObjClass& source);

    RenderObjClass* Clone() const override { return new AABoxRenderObjClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_AXIS_BOX; }
    void Render(RenderInfoClass& info) override;
    void Render_Special(SpecialRenderInfoClass& info) override;
    bool Cast_Ray(RayCollisionQuery& query) override;
    bool Cast_AABox(AABoxCollisionTestClass& query) override;
    bool Cast_OBBox(OBBoxCollisionTestClass& query) override;
    bool Intersect_AABox(AABoxIntersectionTestClass& query) override;
    bool Intersect_OBBox(OBBoxIntersectionTestClass& query) override;
    // The local centre moved by the translation; rotation and scale play no part.
    void Update_Cached_Box() override;
    const AxisBoxClass& Get_Box() const { return box; }

private:
    Matrix3D Translation_Only() const;
    AxisBoxClass box;
};

class OBBoxRenderObjClass final : public Y3DMPO, public BoxRenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(OBBoxRenderObjClass, "OBBoxRenderObjClass")
public:
    OBBoxRenderObjClass() { Update_Cached_Box(); }
    explicit OBBoxRenderObjClass(const BoxRecord& record);
    OBBoxRenderObjClass(const OBBoxRenderObjClass& source);

    RenderObjClass* Clone() const override { return new OBBoxRenderObjClass(*this); }
    int32_t Get_Class_Id() const override { return CLASS_ID_ORIENTED_BOX; }
    void Render(RenderInfoClass& info) override;
    void Render_Special(SpecialRenderInfoClass& info) override;
    bool Cast_Ray(RayCollisionQuery& query) override;
    bool Cast_AABox(AABoxCollisionTestClass& query) override;
    bool Cast_OBBox(OBBoxCollisionTestClass& query) override;
    bool Intersect_AABox(AABoxIntersectionTestClass& query) override;
    bool Intersect_OBBox(OBBoxIntersectionTestClass& query) override;
    // The rotation of the transform as basis, the transformed centre, the local extent.
    void Update_Cached_Box() override;
    const OrientedBoxClass& Get_Box() const { return box; }

private:
    OrientedBoxClass box;
};

class BoxPrototypeClass final : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE_WITH_NAME(BoxPrototypeClass, "BoxPrototypeClass")
public:
    // The record's name is forced to end inside its field.
    explicit BoxPrototypeClass(const BoxRecord& record);
    const char* Get_Name() const override { return record.Name; }
    int32_t Get_Class_Id() const override
    {
        return (record.Attributes & BoxRecord::ORIENTED) != 0 ? RenderObjClass::CLASS_ID_ORIENTED_BOX
                                                              : RenderObjClass::CLASS_ID_AXIS_BOX;
    }
    RenderObjClass* Create() override;
    const BoxRecord& Peek_Record() const { return record; }

private:
    BoxRecord record;
};

class BoxLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return BoxRecord::CHUNK_ID; }
    // Exactly 68 bytes of the chunk; fewer give null.
    PrototypeClass* Load(ChunkReaderClass& reader) override;
};

// The device layer's start-up and shut-down steps for the boxes' shared state.
inline void Init_Box_Render_Objects()
{
    BoxRenderObjClass::Init();
}
inline void Shutdown_Box_Render_Objects()
{
    BoxRenderObjClass::Shutdown();
}
