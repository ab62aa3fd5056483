#pragma once
// MeshModelClass: the shared data of one mesh — its geometry (MeshGeometryClass) plus how it is
// coloured (a default material description and, for a prelit variant, an alternate one), the vertex
// materials and textures it uses, its registrations with the mesh batcher and, for a skin, a vertex
// buffer prepared for palette skinning.
//
// Principles:
// - Made by the mesh loader for each mesh chunk of a model file, then shared read-only by the mesh
//   render objects made from it; an object that must change its model alone takes a copy.
// - A copy shares the geometry arrays and the textures but clones the vertex materials, so colours
//   can change per object.
// - Nothing touches the device at load: the skin vertex buffer and the batcher registrations are made
//   at the first render. Loading without a device gives the same geometry, materials and bones.
// - Counts, sizes and indices from model files are checked against the bytes the file holds before
//   anything is allocated or indexed (MeshLoader.cpp).
// - Render thread only, apart from loading on the thread that loads the file.

#include <cstdint>
#include <string>

#include "BaseLib/MultiList.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshGeometry.h"

class ChunkReaderClass;
class DeviceVertexBufferClass;
class FVFCategoryContainer;
class GapFillerClass;
class MeshLoadContextClass;
class MeshMatDescClass;
class MeshModelClass;
class TextureCategoryClass;
class TextureClass;
class VertexMaterialClass;

// The vertex materials and textures a model uses; every entry holds a reference.
class MaterialInfoClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE_WITH_NAME(MaterialInfoClass, "MaterialInfoClass")
public:
    MaterialInfoClass() = default;
    // A new material assigned from each of the source's (own mappers); the textures shared.
    MaterialInfoClass(const MaterialInfoClass& source);
    MaterialInfoClass& operator=(const MaterialInfoClass&) = delete;
    ~MaterialInfoClass() override;

    // Appends with a reference; answers the count before.
    int32_t Add_Texture(TextureClass* texture);
    int32_t Add_Vertex_Material(VertexMaterialClass* material);
    int32_t Texture_Count() const { return textures.Count(); }
    int32_t Vertex_Material_Count() const { return vertexMaterials.Count(); }
    TextureClass* Peek_Texture(int32_t index) const { return textures[index]; }
    VertexMaterialClass* Peek_Vertex_Material(int32_t index) const { return vertexMaterials[index]; }
    // Entry `index` becomes the texture (a reference added; the old entry's released); an index out
    // of range changes nothing.
    void Replace_Texture(int32_t index, TextureClass* texture);
    // Releases every entry; the lists keep their capacity.
    void Free();

private:
    DynamicVectorClass<VertexMaterialClass*> vertexMaterials{0, nullptr, 10};
    DynamicVectorClass<TextureClass*> textures{0, nullptr, 10};
};

// Pairs of old and new materials and textures, applied to a material description. A value without a
// pair becomes null; the last pair found is tried first.
class MaterialRemapperClass {
public:
    // Pairs source material i -> destination material i and source texture i -> destination texture i.
    MaterialRemapperClass(const MaterialInfoClass& source, const MaterialInfoClass& destination);
    VertexMaterialClass* Remap_Vertex_Material(VertexMaterialClass* material);
    TextureClass* Remap_Texture(TextureClass* texture);
    // Every pass's single material or material array, and every stage's single texture or texture
    // array, through the pairs (materials only when the source had any, textures likewise).
    void Remap_Mesh(MeshMatDescClass& description);

private:
    template <typename T>
    struct Pair {
        T* Source;
        T* Destination;
    };
    template <typename T>
    static T* Find(DynamicVectorClass<Pair<T>>& pairs, int32_t& last, T* value);

    DynamicVectorClass<Pair<VertexMaterialClass>> materials{0, nullptr, 10};
    DynamicVectorClass<Pair<TextureClass>> textures{0, nullptr, 10};
    int32_t lastMaterial = -1;
    int32_t lastTexture = -1;
};

// One registration of a model with the mesh batcher: the slice of a category container's index and
// vertex buffers that draws the model's triangles of that category for one pass. Made by the batcher.
class PolygonRendererClass : public MultiListObjectClass {
public:
    // Added at the head of the model's registration list.
    PolygonRendererClass(MeshModelClass* model, FVFCategoryContainer* container, int32_t pass);
    PolygonRendererClass(const PolygonRendererClass&) = delete;
    PolygonRendererClass& operator=(const PolygonRendererClass&) = delete;
    // Leaves every multi-list (the model's and the container's).
    ~PolygonRendererClass() override;

    MeshModelClass* Peek_Model() const { return model; }
    FVFCategoryContainer* Peek_Container() const { return container; }

    int32_t FirstIndex = 0;
    int32_t VertexOffset = 0;
    // 3 x the model's triangles of the container's category for the pass.
    int32_t IndexCount = 0;
    int32_t MinVertexIndex = 0;
    int32_t VertexIndexRange = 0;
    // The indices form one triangle strip instead of a list.
    bool Strip = false;
    int32_t Pass = 0;
    // The batcher's category holding the renderer (moved by texture replacement); not owned.
    TextureCategoryClass* Category = nullptr;

private:
    MeshModelClass* model;
    FVFCategoryContainer* container;
};

class MeshModelClass : public MeshGeometryClass {
    MEMORY_POOL_GLUE_WITH_NAME(MeshModelClass, "MeshModelClass")
public:
    // Load_Y3D results.
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;
    // Flexible vertex format of the skin vertex buffer: position, normal, diffuse colour, three
    // coordinate sets (the third of one component, the bone index).
    static constexpr uint32_t SKIN_VERTEX_FORMAT = 0x300352;

    // An empty geometry with the bounds flag set, a new default description, no alternate, an empty
    // material info.
    MeshModelClass();
    // Shares the geometry arrays, copies the descriptions and clones the materials; starts unregistered
    // without a skin vertex buffer.
    MeshModelClass(const MeshModelClass& source);
    MeshModelClass& operator=(const MeshModelClass&) = delete;
    ~MeshModelClass() override;

    // Releases everything as the destructor does but keeps the objects, then makes fresh zeroed arrays
    // of the counts and resets the default description to them.
    void Initialize(int32_t polygonCount, int32_t vertexCount, int32_t passCount);

    // Reads a mesh chunk (the reader inside it). LOAD_ERROR on any damage, with the reason (sub-chunk
    // index, id and what was wrong) in `failure` when given; the model then keeps what was read.
    int32_t Load_Y3D(ChunkReaderClass& reader, std::string* failure = nullptr);

    // ---- materials ----
    MeshMatDescClass* Peek_Default_Description() const { return defaultDesc; }
    MeshMatDescClass* Peek_Alternate_Description() const { return alternateDesc; }
    MeshMatDescClass* Peek_Current_Description() const { return currentDesc; }
    MaterialInfoClass* Peek_Material_Info() const { return materialInfo; }
    // Gives this model private copies of the source's vertex materials and shares its textures, and
    // points the current description (copied from the source's) at them.
    void Clone_Materials(const MeshModelClass& source);
    // Every use of the old texture in every pass and stage becomes the new one, also in what the
    // batcher has queued for the model.
    void Replace_Texture(TextureClass* oldTexture, TextureClass* newTexture);
    bool Needs_Vertex_Normals() const;

    // ---- mesh batcher ----
    // Sets the registered flag and enters the model in the installed batcher (none: only the flag).
    void Register_For_Rendering();
    bool Is_Registered() const { return registered; }
    MultiListClass<PolygonRendererClass>& Get_Polygon_Renderers() { return polygonRenderers; }
    bool Has_Polygon_Renderers() const { return !polygonRenderers.Is_Empty(); }
    PolygonRendererClass* Peek_First_Polygon_Renderer() const { return polygonRenderers.Peek_Head(); }
    // The batcher's spare object for this model; only the batcher sets it and deletes it.
    GapFillerClass* Peek_Gap_Filler() const { return gapFiller; }
    void Set_Gap_Filler(GapFillerClass* filler) { gapFiller = filler; }

    // ---- skins ----
    // The bone-indexed vertex buffer or null, built at the first call when the skin's links span at
    // most the device's bone palette; the pivot range it uses.
    DeviceVertexBufferClass* Get_Skin_Vertex_Buffer(int32_t& firstBone, int32_t& boneSpan);
    // Positions by each link's pivot transform, normals by its rotation (pivot 0 for a link outside the
    // pose); without a pose or links the arrays are copied.
    void Get_Deformed_Vertices_And_Normals(Vector3* positions, Vector3* normals, const HTreeClass* pose);

private:
    friend class MeshLoadContextClass;

    void Release_Render_State();
    void Unregister();

    // ---- loading (MeshLoader.cpp) ----
    int32_t Read_Chunks(ChunkReaderClass& reader, MeshLoadContextClass& context);
    // One sub-chunk of the mesh or of the chosen prelit variant.
    int32_t Read_Chunk(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Vertices(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Vertex_Normals(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_User_Text(ChunkReaderClass& reader);
    int32_t Read_Vertex_Influences(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Triangles(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Vertex_Shade_Indices(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Legacy_Materials(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Legacy_Material(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Per_Tri_Materials(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Material_Info(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Shaders(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Vertex_Materials(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Textures(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Material_Pass(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Vertex_Material_Ids(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Shader_Ids(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Colors(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Top_Level_Colors(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Modulated_Colors(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Texture_Stage(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Texture_Ids(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Read_Texture_Coordinates(ChunkReaderClass& reader, MeshLoadContextClass& context, MeshMatDescClass& target);
    int32_t Read_AABTree(ChunkReaderClass& reader, MeshLoadContextClass& context);
    int32_t Check_Loaded(MeshLoadContextClass& context);
    void Install_Materials(MeshLoadContextClass& context);
    void Post_Process();

    MeshMatDescClass* defaultDesc = nullptr;
    MeshMatDescClass* alternateDesc = nullptr;
    MeshMatDescClass* currentDesc = nullptr;
    MaterialInfoClass* materialInfo = nullptr;
    MultiListClass<PolygonRendererClass> polygonRenderers;
    bool registered = false;
    GapFillerClass* gapFiller = nullptr;
    DeviceVertexBufferClass* skinVertexBuffer = nullptr;
    int32_t firstBone = 0;
    int32_t boneSpan = 0;
    bool skinBufferTried = false;
};
