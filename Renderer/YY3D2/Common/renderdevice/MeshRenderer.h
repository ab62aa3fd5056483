#pragma once
// MeshRendererClass: the mesh batcher. Each mesh model is registered once: its vertices go into a
// vertex buffer shared with other models of the same vertex format, its triangles into the index
// buffer of the same container, grouped by pass and by (stage-0 texture, stage-1 texture, material,
// shader) into texture categories. Each frame a visible mesh only queues a render task on the
// categories holding its triangles; Flush draws category by category, so state changes once per
// category instead of once per mesh.
//
// Principles:
// - Render thread only. The two task-node pools are guarded by spin locks all the same.
// - Containers and categories are made while models register and destroyed only through the delete
//   lists (Clear_Pending_Delete_Lists) or by Invalidate; a model stays registered until it is
//   destroyed, reset or the batches are invalidated.
// - Buffers hold 16-bit counts: a model above 65535 vertices, or whose triangles x passes x 3 exceed
//   65535 indices, is refused at registration with one log line.
// - A buffer creation that fails inside a registration invalidates the mesh cache; while a
//   registration runs that request is only recorded, the registration fails (the model gets no
//   renderers and tries again when next rendered) and the invalidation runs at the next
//   Clear_Pending_Delete_Lists.
// - Skinned models go to skin containers: triangles only, their vertices deformed on the processor
//   into a dynamic range each frame, or by the GPU from bone matrices sent with the draw.

#include <cstdint>
#include <vector>

#include "BaseLib/Vector.h"

#include "BaseLib/MultiList.h"
#include "BaseLib/NodePool.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRendererInterface.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

class CameraClass;
class DynamicVBAccessClass;
class IndexBufferClass;
class TextureCategoryClass;
class VertexBufferClass;
class VertexMaterialClass;
struct DeviceLayerHooks;

// Base vertex index of a skin mesh not placed in the current skin batch.
inline constexpr int32_t SKIN_NOT_PLACED = 0xFFFF;

struct PolyRenderTaskClass {
    PolygonRendererClass* Renderer;
    MeshClass* Mesh;
    PolyRenderTaskClass* Next;
    // Not a skin waiting for a later batch, not sorted or skinned, not GPU-skinned, opaque and without
    // a texture offset override.
    bool Can_Instance() const;
};

struct MatPassTaskClass {
    MaterialPassClass* Pass;
    MeshClass* Mesh;
    MatPassTaskClass* Next;
};

// The triangles of one model (three vertex indices each), copied for filing into categories.
class MeshPolygonListClass {
public:
    explicit MeshPolygonListClass(MeshModelClass* model);
    MeshModelClass* Model;
    bool NPatches = false;
    std::vector<uint16_t> Indices;
    int32_t Polygon_Count() const { return int32_t(Indices.size() / 3); }
};

// One (stage-0 texture, stage-1 texture, material, shader) of a pass.
struct CategoryKey {
    TextureClass* Texture0 = nullptr;
    TextureClass* Texture1 = nullptr;
    VertexMaterialClass* Material = nullptr;
    uint32_t MaterialCrc = 0;
    ShaderClass Shader;
    bool Same(const CategoryKey& other) const
    {
        return Texture0 == other.Texture0 && Texture1 == other.Texture1 && MaterialCrc == other.MaterialCrc &&
               Shader == other.Shader;
    }
};

class FVFCategoryContainer : public MemoryPoolObject, public MultiListObjectClass {
public:
    static constexpr int32_t PASS_COUNT = 4;
    FVFCategoryContainer(uint32_t fvf, bool sorting);
    FVFCategoryContainer(const FVFCategoryContainer&) = delete;
    FVFCategoryContainer& operator=(const FVFCategoryContainer&) = delete;
    // Releases the index buffer and destroys every category of the pass lists.
    ~FVFCategoryContainer() override;

    virtual void Render() = 0;
    // False when a buffer could not be made (nothing of the model is kept then).
    virtual bool Add_Mesh(MeshModelClass* model) = 0;
    virtual bool Check_If_Mesh_Fits(MeshModelClass* model) = 0;
    virtual void Add_Delayed_Visible_Material_Pass(MaterialPassClass* pass, MeshClass* mesh) = 0;
    virtual void Render_Delayed_Procedural_Material_Passes() = 0;
    virtual bool Is_Skin() const { return false; }

    // Files the list's triangles into categories; false when the index buffer could not be made.
    bool Insert_Polygons(const MeshPolygonListClass& list, int32_t vertexBase);
    void Add_Visible_Material_Pass(MaterialPassClass* pass, MeshClass* mesh);
    void Render_Visible_Material_Passes();
    void Change_Polygon_Renderer_Texture(MeshModelClass* model, TextureClass* oldTexture, TextureClass* newTexture,
                                         int32_t pass, int32_t stage);

    uint32_t Get_FVF() const { return fvf; }
    bool Is_Sorting() const { return sorting; }
    IndexBufferClass* Peek_Index_Buffer() const { return indexBuffer; }
    int32_t Used_Indices() const { return usedIndices; }
    MultiListClass<TextureCategoryClass>& Pass_List(int32_t pass) { return textureCategories[pass]; }
    MultiListClass<TextureCategoryClass>& Visible_List(int32_t pass) { return visibleCategories[pass]; }
    bool Has_Categories() const;
    void Mark_Visible() { anyVisible = true; }
    bool Is_Dying() const { return dying; }

protected:
    // The category of the key in pass list `pass`, or a new one inserted after the first category of
    // the same stage-0 texture (else at the head).
    TextureCategoryClass* Find_Or_Make_Category(const CategoryKey& key, int32_t pass);
    static void Append_Pass_Task(MatPassTaskClass*& head, MatPassTaskClass*& tail, MaterialPassClass* pass,
                                 MeshClass* mesh);
    static void Draw_Material_Pass_Chain(MatPassTaskClass*& head, MatPassTaskClass*& tail, IndexBufferClass* indices,
                                         bool keepUnplaced);
    bool Free_Indices_For(MeshModelClass* model) const;

    MultiListClass<TextureCategoryClass> textureCategories[PASS_COUNT];
    MultiListClass<TextureCategoryClass> visibleCategories[PASS_COUNT];
    MatPassTaskClass* visiblePassHead = nullptr;
    MatPassTaskClass* visiblePassTail = nullptr;
    IndexBufferClass* indexBuffer = nullptr;
    int32_t usedIndices = 0;
    uint32_t fvf;
    int32_t textureSets;
    bool sorting;
    bool anyVisible = false;
    bool anyDelayedPass = false;
    bool dying = false;
};

class RigidFVFCategoryContainer final : public FVFCategoryContainer {
    MEMORY_POOL_GLUE_WITH_NAME(RigidFVFCategoryContainer, "RigidFVFCategoryContainer")
public:
    RigidFVFCategoryContainer(uint32_t fvf, bool sorting) : FVFCategoryContainer(fvf, sorting) {}
    ~RigidFVFCategoryContainer() override;
    void Render() override;
    bool Add_Mesh(MeshModelClass* model) override;
    bool Check_If_Mesh_Fits(MeshModelClass* model) override;
    void Add_Delayed_Visible_Material_Pass(MaterialPassClass* pass, MeshClass* mesh) override;
    void Render_Delayed_Procedural_Material_Passes() override;
    VertexBufferClass* Peek_Vertex_Buffer() const { return vertexBuffer; }
    int32_t Used_Vertices() const { return usedVertices; }

private:
    VertexBufferClass* vertexBuffer = nullptr;
    int32_t usedVertices = 0;
    MatPassTaskClass* delayedHead = nullptr;
    MatPassTaskClass* delayedTail = nullptr;
};

class SkinFVFCategoryContainer final : public FVFCategoryContainer {
    MEMORY_POOL_GLUE_WITH_NAME(SkinFVFCategoryContainer, "SkinFVFCategoryContainer")
public:
    static constexpr uint32_t SKIN_FVF = 0x112;
    explicit SkinFVFCategoryContainer(bool sorting) : FVFCategoryContainer(SKIN_FVF, sorting) {}
    void Render() override;
    bool Add_Mesh(MeshModelClass* model) override;
    bool Check_If_Mesh_Fits(MeshModelClass* model) override;
    // No delayed chain: the visible one serves.
    void Add_Delayed_Visible_Material_Pass(MaterialPassClass* pass, MeshClass* mesh) override
    {
        Add_Visible_Material_Pass(pass, mesh);
    }
    void Render_Delayed_Procedural_Material_Passes() override {}
    bool Is_Skin() const override { return true; }
    // Chains the mesh once per frame (at the head) and counts its vertices.
    void Add_Visible_Skin(MeshClass* mesh);
    int32_t Visible_Vertex_Total() const { return totalVertices; }

private:
    void Choose_Gpu_Skinning();
    bool Has_Material_Pass(const MeshClass* mesh) const;
    // Deforms the processor-skinned meshes from `start` into the range; answers the next start.
    MeshClass* Fill_Batch(DynamicVBAccessClass& range, MeshClass* start, int32_t& handled);

    int32_t totalVertices = 0;
    MeshClass* skinHead = nullptr;
    MeshClass* skinTail = nullptr;
};

class TextureCategoryClass : public MemoryPoolObject, public MultiListObjectClass {
    MEMORY_POOL_GLUE_WITH_NAME(TextureCategoryClass, "TextureCategoryClass")
public:
    TextureCategoryClass(FVFCategoryContainer* container, const CategoryKey& key, int32_t pass);
    TextureCategoryClass(const TextureCategoryClass&) = delete;
    TextureCategoryClass& operator=(const TextureCategoryClass&) = delete;
    // Unregisters the models of the renderers still held, releases the textures and the material.
    ~TextureCategoryClass() override;

    void Add_Render_Task(PolygonRendererClass* renderer, MeshClass* mesh);
    // Writes the list's triangles of this category's combination; answers the number of indices.
    int32_t Add_Polygons(const MeshPolygonListClass& list, int32_t vertexBase, int32_t firstIndex,
                         IndexBufferClass* indices, int32_t pass);
    void Remove_Polygon_Renderer(PolygonRendererClass* renderer);
    void Render();
    // Makes the tasks of one polygon renderer consecutive (groups in the order of their first task).
    void Group_Render_Tasks();

    const CategoryKey& Key() const { return key; }
    TextureClass* Peek_Texture(int32_t stage) const { return stage == 0 ? key.Texture0 : key.Texture1; }
    int32_t Get_Pass() const { return pass; }
    FVFCategoryContainer* Peek_Container() const { return container; }
    MultiListClass<PolygonRendererClass>& Renderers() { return renderers; }
    PolyRenderTaskClass* Peek_Tasks() const { return tasks; }

private:
    void Translucent_Draw(PolyRenderTaskClass& task, bool hasOffset, float u, float v);
    void Plain_Draw(PolyRenderTaskClass& task);

    CategoryKey key;
    int32_t pass;
    FVFCategoryContainer* container;
    MultiListClass<PolygonRendererClass> renderers;
    PolyRenderTaskClass* tasks = nullptr;
    bool dying = false;
};

class MeshRendererClass final : public MeshRendererInterface {
public:
    MeshRendererClass();
    MeshRendererClass(const MeshRendererClass&) = delete;
    MeshRendererClass& operator=(const MeshRendererClass&) = delete;
    ~MeshRendererClass();

    // ---- the batcher interface ----
    void Register_Mesh_Type(MeshModelClass* model) override;
    void Unregister_Mesh_Type(MeshModelClass* model) override;
    void Add_Visible_Mesh(PolygonRendererClass* registration, MeshClass* mesh) override;
    void Add_Visible_Material_Pass(FVFCategoryContainer* container, MaterialPassClass* pass, MeshClass* mesh,
                                   bool containerOwn) override;
    void Add_Visible_Skin(FVFCategoryContainer* container, MeshClass* mesh) override;
    void Add_Decal_Mesh(DecalMeshClass* decals) override;
    void Change_Polygon_Renderer_Texture(FVFCategoryContainer* container, MeshModelClass* model,
                                         TextureClass* oldTexture, TextureClass* newTexture) override;

    void Set_Camera(CameraClass* camera) { this->camera = camera; }
    CameraClass* Peek_Camera() const { return camera; }
    void Flush();
    void Clear_Pending_Delete_Lists();
    // Throws every batch away; every model registers again when next rendered.
    void Invalidate(bool shuttingDown);
    void Init_Skin_Container_List();
    void Shutdown();

    // ---- for the containers and categories ----
    void Queue_Category_Delete(TextureCategoryClass* category);
    void Queue_Container_Delete(FVFCategoryContainer* container);
    PolyRenderTaskClass* New_Render_Task();
    void Free_Render_Task(PolyRenderTaskClass* task);
    MatPassTaskClass* New_Pass_Task();
    void Free_Pass_Task(MatPassTaskClass* task);
    // Records a buffer-creation failure; answers true when the invalidation was deferred.
    bool Defer_Invalidation();

    // ---- inspection ----
    int32_t FVF_List_Count() const { return int32_t(fvfTable.size()); }
    MultiListClass<FVFCategoryContainer>* Peek_FVF_List(int32_t index) const { return fvfTable[size_t(index)]; }
    MultiListClass<FVFCategoryContainer>* Peek_Skin_List() const { return skinList; }
    MultiListClass<MeshModelClass>& Registered_Meshes() { return registeredMeshes; }
    int32_t Pending_Category_Deletes() const { return categoryDeletes.Count(); }
    int32_t Pending_Container_Deletes() const { return containerDeletes.Count(); }
    const NodePoolClass<PolyRenderTaskClass>& Render_Task_Pool() const { return renderTaskPool; }

    // The grouping scratch, kept until Shutdown.
    std::vector<PolyRenderTaskClass*> GroupTasks;
    std::vector<std::pair<int32_t, int32_t>> GroupPairs;
    // The processor-skinning scratch, grown only.
    std::vector<Vector3> SkinPositions;
    std::vector<Vector3> SkinNormals;
    // The dynamic range of the skin batch being drawn, or null.
    const DynamicVBAccessClass* CurrentSkinRange = nullptr;

private:
    bool Register_Rigid(MeshModelClass* model, bool sorted);
    bool Register_Skin(MeshModelClass* model, bool sorted);
    bool Fits_16_Bits(MeshModelClass* model) const;
    void Destroy_All_Containers();

    CameraClass* camera = nullptr;
    std::vector<MultiListClass<FVFCategoryContainer>*> fvfTable;
    MultiListClass<FVFCategoryContainer>* skinList = nullptr;
    std::vector<DecalMeshClass*> visibleDecals;
    MultiListClass<MeshModelClass> registeredMeshes;
    MultiListClass<TextureCategoryClass> categoryDeletes;
    MultiListClass<FVFCategoryContainer> containerDeletes;
    NodePoolClass<PolyRenderTaskClass> renderTaskPool;
    NodePoolClass<MatPassTaskClass> passTaskPool;
    int32_t registering = 0;
    bool invalidationPending = false;
    bool registrationFailed = false;
};

// The process-wide batcher (null before Install_Mesh_Renderer_Hooks).
MeshRendererClass* Peek_Mesh_Renderer_Instance();
// Makes the batcher, installs it with YY3D::Set_Mesh_Renderer and fills the device layer's mesh
// entries (skin containers at device set-up, shutdown at release, flush, deferred deletes, camera)
// and the mesh-cache hook.
void Install_Mesh_Renderer_Hooks(DeviceLayerHooks& hooks);
