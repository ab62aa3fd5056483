#pragma once
// MeshClass: the render object of one mesh — a transform and the render-object state around a shared
// MeshModelClass. Drawing hands the mesh to the installed mesh batcher (MeshRendererInterface), or to
// the static sort list of its level; collision queries move into object space and ask the geometry;
// the mesh owns the decals placed on it.
//
// Principles:
// - The model is shared between every mesh made from one prototype; Make_Unique gives a mesh a private
//   copy before anything changes it alone (scaling).
// - Without a batcher installed Render queues nothing and touches no device (the headless form).
// - The UV offset override is the display's per-object texture scroll (tread marks); the batcher reads
//   it with Peek_UV_Offset.
// - Render thread only; the shared scratch arrays are per thread.

#include <cstdint>
#include <string>

#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class DecalMeshClass;
class DeviceVertexBufferClass;
class IndexBufferClass;
class MaterialPassClass;
class MeshModelClass;

class MeshClass : public Y3DMPO, public RenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(MeshClass, "MeshClass")
public:
    // Load_Y3D results.
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;
    // Decals farther than this from the camera are not queued.
    static constexpr float decal_depth_limit = 1000000.0f;
    // The largest bone span skinned through the device's palette.
    static constexpr int32_t MAX_PALETTE_BONES = 64;

    MeshClass();
    // Render-object copy; the model shared (one more reference), the per-object values reset except
    // the skin batch first vertex.
    MeshClass(const MeshClass& source);
    MeshClass& operator=(const MeshClass&) = delete;

    // Reads a mesh chunk (the reader inside it) into a new model. LOAD_ERROR on any damage (reason in
    // `failure` when given), leaving the mesh without a model.
    int32_t Load_Y3D(ChunkReaderClass& reader, std::string* failure = nullptr);
    // The model with one more reference, or null.
    MeshModelClass* Get_Model() const;
    MeshModelClass* Peek_Model() const { return model; }
    // Replaces a shared model (or, forced, any model) by a private copy.
    void Make_Unique(bool force = false);

    // ---- render-object operations ----
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_MESH; }
    const char* Get_Name() const override;
    void Set_Name(const char* name) override;
    int32_t Get_Polygon_Count() const override;
    void Render(RenderInfoClass& info) override;
    void Render_Special(SpecialRenderInfoClass& info) override;
    bool Cast_Ray(RayCollisionQuery& query) override;
    bool Cast_AABox(AABoxCollisionTestClass& query) override;
    bool Cast_OBBox(OBBoxCollisionTestClass& query) override;
    bool Intersect_AABox(AABoxIntersectionTestClass& query) override;
    bool Intersect_OBBox(OBBoxIntersectionTestClass& query) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    // Decal projectors come with the decal meshes; until then no decal is created.
    void Create_Decal(DecalGeneratorClass* generator) override;
    void Delete_Decal(uint32_t id) override;
    MaterialInfoClass* Get_Material_Info() override;
    void Scale(float factor) override;
    void Scale_Non_Uniform(float x, float y, float z) override;
    int32_t Get_Sort_Level() const override;
    void Set_Sort_Level(int32_t level) override;
    void Add_Dependencies_To_List(DynamicVectorClass<StringClass>& files, bool texturesOnly) override;
    void Refresh_Bounds() const override;

    // ---- for the mesh batcher ----
    // Draws an extra material pass queued with the mesh, over the mesh's registrations of pass 0.
    void Render_Material_Pass(MaterialPassClass* pass, IndexBufferClass* indices);
    // True when a skin can be skinned through the device's bone palette (span at most 64 and covered by
    // the container's pose).
    bool Can_Use_Palette_Skinning();
    // Sends the span's pivot transforms (pivot 0 for one outside the pose) and binds the skin buffer.
    void Set_Bone_Palette();
    // The palette-skinning operations under the batcher's names.
    bool Can_GPU_Skin() { return Can_Use_Palette_Skinning(); }
    void Apply_GPU_Skin() { Set_Bone_Palette(); }
    // Positions and normals of a skin deformed by the container's pose.
    void Get_Deformed_Vertices(Vector3* positions, Vector3* normals);
    DecalMeshClass* Peek_Decal_Mesh() const { return decalMesh; }
    // Installs the decal mesh (one reference taken); the decal kinds call it.
    void Set_Decal_Mesh(DecalMeshClass* decals);
    const LightEnvironmentClass* Peek_Light_Environment() const { return lightEnvironment; }
    float Get_Object_Value() const { return objectValue; }
    float Get_Emissive_Scale() const { return emissiveScale; }
    float Get_Opacity_Override() const { return opacityOverride; }
    int32_t Get_Skin_Batch_First_Vertex() const { return skinBatchFirstVertex; }
    void Set_Skin_Batch_First_Vertex(int32_t vertex) { skinBatchFirstVertex = vertex; }
    uint64_t BatcherField = 0;
    bool UsesPaletteSkinning = false;
    bool BatcherFlag = false;
    // The batcher logged this skin as too large for a batch.
    bool BatcherOversizeLogged = false;
    int32_t Get_Mesh_Id() const { return meshId; }

    // ---- texture offset override ----
    void Set_UV_Offset(float u, float v)
    {
        uvOffsetU = u;
        uvOffsetV = v;
        uvOffsetSet = true;
    }
    void Clear_UV_Offset() { uvOffsetSet = false; }
    // True with the offset when one is set.
    bool Peek_UV_Offset(float& u, float& v) const
    {
        u = uvOffsetU;
        v = uvOffsetV;
        return uvOffsetSet;
    }

protected:
    ~MeshClass() override;

private:
    void Take_Render_Values(RenderInfoClass& info);
    // The transform used for ray casts: camera-aligned and camera-oriented models face the ray.
    Matrix3D Ray_Transform(const RayCollisionQuery& query) const;

    MeshModelClass* model = nullptr;
    DecalMeshClass* decalMesh = nullptr;
    const LightEnvironmentClass* lightEnvironment = nullptr;
    LightEnvironmentClass lightEnvironmentCopy;
    float objectValue = 1.0f;
    float emissiveScale = 1.0f;
    float opacityOverride = 1.0f;
    int32_t skinBatchFirstVertex = 0;
    int32_t meshId = 0;
    float uvOffsetU = 0.0f;
    float uvOffsetV = 0.0f;
    bool uvOffsetSet = false;
};

// The prototype of a mesh: Create clones the loaded mesh (sharing its model).
class MeshPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE_WITH_NAME(MeshPrototypeClass, "MeshPrototypeClass")
public:
    // Holds one reference of the mesh.
    explicit MeshPrototypeClass(MeshClass* mesh);
    ~MeshPrototypeClass() override;
    const char* Get_Name() const override;
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_MESH; }
    RenderObjClass* Create() override;

private:
    MeshClass* mesh;
};

// Loader of chunk 0x0.
class MeshLoaderClass final : public PrototypeLoaderClass {
public:
    static constexpr uint32_t CHUNK_MESH = 0x0;
    uint32_t Chunk_Type() const override { return CHUNK_MESH; }
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
