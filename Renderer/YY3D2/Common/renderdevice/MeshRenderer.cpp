/*
 * Batches meshes that share vertex format, textures, material and shader. Registration copies a
 * rigid model's vertices and indices into a container's shared buffers and files a
 * PolygonRendererClass per category and pass. Visible meshes then queue tasks that hold a mesh
 * reference; Flush draws rigid containers, skins, decals and delayed material passes in that
 * order. Emptied categories and containers are queued, and Clear_Pending_Delete_Lists destroys
 * them later, so lists being walked stay intact. An invalidation that arrives during a
 * registration is postponed in the same way.
 */
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DecalMesh.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

constexpr uint32_t FVF_TEX_SHIFT = 8;
// Sorted rigid models share this one format whatever arrays they have; (0x252 >> 8) & 0xF gives it
// two texture coordinate sets.
constexpr uint32_t SORTED_FVF = 0x252;
// Smallest sizes of a new shared buffer. A model that needs more gets a buffer of its own size, up
// to MAX_16_BIT, since counts and indices are passed as 16-bit numbers.
constexpr int32_t MIN_BATCH_VERTICES = 4000;
constexpr int32_t MIN_BATCH_INDICES = 12000;
constexpr int32_t MAX_16_BIT = 65535;
constexpr uint32_t STATE_ALPHA_REF = 24;
constexpr uint32_t STATE_NORMALIZE_NORMALS = 143;
constexpr uint32_t STATE_DEPTH_BIAS = 195;
// Render states are set as 32-bit integers, so the bias is given as the bit pattern of a float.
constexpr uint32_t DECAL_DEPTH_BIAS = 0xB827C5AC; // -0.00004f
constexpr uint32_t ZERO_DEPTH_BIAS = 0x80000000;  // -0.0f
constexpr uint32_t DYNAMIC_TYPE_DEVICE = 2;
constexpr uint32_t DYNAMIC_TYPE_SORTING = 3;
constexpr uint32_t OPAQUE_SRC_BLEND = 1;
constexpr uint32_t OPAQUE_DST_BLEND = 0;

MeshRendererClass* theMeshRenderer = nullptr;

bool Is_Opaque(const ShaderClass& shader)
{
    return shader.Get_Src_Blend_Func() == OPAQUE_SRC_BLEND && shader.Get_Dst_Blend_Func() == OPAQUE_DST_BLEND;
}

// Source alpha over inverse source alpha, everything else kept.
ShaderClass Alpha_Blended(const ShaderClass& shader)
{
    // Two bits of source factor and three of destination factor are cleared before the new factors
    // are put in; or-ing onto the old ones would mix the two.
    const uint32_t blendMask = (3u << ShaderClass::SRC_BLEND_SHIFT) | (7u << ShaderClass::DST_BLEND_SHIFT);
    return ShaderClass((shader.Get_Bits() & ~blendMask) | (2u << ShaderClass::SRC_BLEND_SHIFT) |
                       (5u << ShaderClass::DST_BLEND_SHIFT));
}

CategoryKey Key_Of(const MeshMatDescClass& description, int32_t triangle, uint16_t firstVertex, int32_t pass,
                   bool nPatches)
{
    CategoryKey key;
    key.Texture0 = description.Peek_Texture(triangle, pass, 0);
    key.Texture1 = description.Peek_Texture(triangle, pass, 1);
    // Materials are stored per vertex but a category has one, so the triangle's first vertex
    // decides for the whole triangle.
    key.Material = description.Peek_Material(firstVertex, pass);
    key.MaterialCrc = key.Material != nullptr ? key.Material->Get_CRC() : 0;
    key.Shader = description.Get_Shader(triangle, pass);
    if (nPatches)
        key.Shader = ShaderClass(key.Shader.Get_Bits() | ShaderClass::PATCH_FLAG);
    return key;
}

int32_t Pass_Count(const MeshModelClass* model)
{
    // A description without passes still counts as one, which keeps the index estimate and the
    // loops over passes in step.
    return std::max(1, model->Peek_Current_Description()->Get_Pass_Count());
}

int32_t Index_Need(const MeshModelClass* model)
{
    // An upper figure that suits the filing: a triangle is written once per pass, so 100 triangles
    // in 2 passes take 600 indices.
    return model->Get_Polygon_Count() * Pass_Count(model) * 3;
}

void Release_Task_Mesh(MeshClass* mesh)
{
    mesh->Release_Ref();
}

// After a GPU-skinned draw: the bones cleared and stream 0 back to the current skin batch's range,
// else to no vertex buffer.
void End_Gpu_Skin(const MeshRendererClass& batcher)
{
    RenderDevice::Set_Skin_Bones(nullptr, 0);
    if (batcher.CurrentSkinRange != nullptr) {
        RenderDevice::Set_Dynamic_Vertex_Buffer(*batcher.CurrentSkinRange);
    } else {
        RenderDevice::Set_Vertex_Buffer(nullptr, 0);
    }
}

} // namespace

// ---- tasks ----

bool PolyRenderTaskClass::Can_Instance() const
{
    // A task qualifies when nothing but the mesh's own placement sets its draw apart. Sorting,
    // skinning, an opacity override or a texture offset needs state or handling of its own.
    if (Mesh->Get_Skin_Batch_First_Vertex() == SKIN_NOT_PLACED)
        return false;
    const MeshModelClass* model = Mesh->Peek_Model();
    if (model->Get_Flag(MeshGeometryClass::SORT) || model->Get_Flag(MeshGeometryClass::SKIN))
        return false;
    if (Mesh->UsesPaletteSkinning || Mesh->Get_Opacity_Override() != 1.0f)
        return false;
    float u = 0.0f;
    float v = 0.0f;
    return !Mesh->Peek_UV_Offset(u, v);
}

MeshPolygonListClass::MeshPolygonListClass(MeshModelClass* model) : Model(model)
{
    const int32_t count = model->Get_Polygon_Count();
    const Vector3i16* triangles = model->Get_Polygon_Array();
    // Flattens the triangles so that triangle i starts at Indices[i * 3]; Insert_Polygons and
    // Add_Polygons rely on that layout.
    Indices.reserve(size_t(count) * 3);
    for (int32_t i = 0; i < count; ++i) {
        Indices.push_back(triangles[i].I);
        Indices.push_back(triangles[i].J);
        Indices.push_back(triangles[i].K);
    }
    // The render core reports no N-patch support, so the flag stays clear.
}

// ---- FVFCategoryContainer ----

FVFCategoryContainer::FVFCategoryContainer(uint32_t fvf, bool sorting)
    : fvf(fvf), textureSets(int32_t((fvf >> FVF_TEX_SHIFT) & 0xF)), sorting(sorting)
{}

FVFCategoryContainer::~FVFCategoryContainer()
{
    // Deleting a category unregisters its models, which empties categories here and elsewhere; while
    // dying nothing of this container is queued or unlinked, so each category is deleted once, here.
    dying = true;
    // The categories are unlinked from the lists of all passes before the first is deleted,
    // because deleting one unregisters models that may also have registrations in the others.
    std::vector<TextureCategoryClass*> categories;
    for (int32_t pass = 0; pass < PASS_COUNT; ++pass) {
        visibleCategories[pass].Reset_List();
        while (TextureCategoryClass* category = textureCategories[pass].Remove_Head())
            categories.push_back(category);
    }
    for (TextureCategoryClass* category : categories)
        delete category;
    // Null indices mean dropping without drawing: the queued tasks give back their pass and mesh
    // references.
    Draw_Material_Pass_Chain(visiblePassHead, visiblePassTail, nullptr, false);
    Ref_Ptr_Release(indexBuffer);
}

bool FVFCategoryContainer::Has_Categories() const
{
    for (const auto& list : textureCategories)
        if (!list.Is_Empty())
            return true;
    return false;
}

bool FVFCategoryContainer::Free_Indices_For(MeshModelClass* model) const
{
    // No buffer yet counts as fitting, because Insert_Polygons sizes the first one to the model at
    // hand.
    if (indexBuffer == nullptr)
        return true;
    return int32_t(indexBuffer->Get_Index_Count()) - usedIndices >= Index_Need(model);
}

// Files the model's triangles pass by pass. Add_Polygons collects every triangle with the given
// key in one go, so a key is handled once per pass. Triangles with keys A, B, A put six indices
// for A at usedIndices and three for B after them, nine in all.
bool FVFCategoryContainer::Insert_Polygons(const MeshPolygonListClass& list, int32_t vertexBase)
{
    MeshModelClass* model = list.Model;
    const int32_t passes = Pass_Count(model);
    if (indexBuffer == nullptr) {
        const int32_t count = std::min(MAX_16_BIT, std::max(MIN_BATCH_INDICES, list.Polygon_Count() * passes * 3));
        if (sorting) {
            indexBuffer = new SortingIndexBufferClass(uint16_t(count));
        } else {
            auto* buffer = new DeviceIndexBufferClass(uint16_t(count), 0);
            // Stored before the check, so the container owns the buffer and its destructor
            // releases it even when the device gave nothing.
            indexBuffer = buffer;
            if (buffer->Get_Core_Buffer() == nullptr)
                return false;
        }
    }
    const MeshMatDescClass& description = *model->Peek_Current_Description();
    std::vector<CategoryKey> handled;
    for (int32_t pass = 0; pass < passes; ++pass) {
        handled.clear();
        for (int32_t i = 0; i < list.Polygon_Count(); ++i) {
            const CategoryKey key = Key_Of(description, i, list.Indices[size_t(i) * 3], pass, list.NPatches);
            // Without this skip the second triangle of a key would file the whole group again and
            // use up index space twice.
            if (std::any_of(handled.begin(), handled.end(), [&](const CategoryKey& k) { return k.Same(key); }))
                continue;
            // The table grows with the model: every combination is filed, none is written past a limit.
            handled.push_back(key);
            TextureCategoryClass* category = Find_Or_Make_Category(key, pass);
            // The old usedIndices is the start of the new slice, and the returned count moves it
            // past what was written.
            usedIndices += category->Add_Polygons(list, vertexBase, usedIndices, indexBuffer, pass);
        }
    }
    return true;
}

TextureCategoryClass* FVFCategoryContainer::Find_Or_Make_Category(const CategoryKey& key, int32_t pass)
{
    TextureCategoryClass* sameTexture = nullptr;
    for (MultiListIterator<TextureCategoryClass> it(textureCategories[pass]); !it.Is_Done(); it.Next()) {
        TextureCategoryClass* category = it.Peek_Obj();
        if (category->Key().Same(key))
            return category;
        // Remembers the first category with the same stage 0 texture. Inserting behind it keeps
        // such categories next to each other in the list, so neighbours share that texture.
        if (sameTexture == nullptr && category->Key().Texture0 == key.Texture0)
            sameTexture = category;
    }
    auto* category = new TextureCategoryClass(this, key, pass);
    if (sameTexture != nullptr) {
        textureCategories[pass].Add_After(category, sameTexture);
    } else {
        textureCategories[pass].Add_Head(category);
    }
    return category;
}

void FVFCategoryContainer::Append_Pass_Task(MatPassTaskClass*& head, MatPassTaskClass*& tail, MaterialPassClass* pass,
                                            MeshClass* mesh)
{
    MatPassTaskClass* task = Peek_Mesh_Renderer_Instance()->New_Pass_Task();
    // The task holds both references until Draw_Material_Pass_Chain draws or drops it, so neither
    // object can go away while queued.
    pass->Add_Ref();
    mesh->Add_Ref();
    task->Pass = pass;
    task->Mesh = mesh;
    task->Next = nullptr;
    if (tail != nullptr) {
        tail->Next = task;
    } else {
        head = task;
    }
    tail = task;
}

void FVFCategoryContainer::Add_Visible_Material_Pass(MaterialPassClass* pass, MeshClass* mesh)
{
    Append_Pass_Task(visiblePassHead, visiblePassTail, pass, mesh);
    anyVisible = true;
}

// Walks the chain once and consumes it. With keepUnplaced, tasks whose mesh has no place in the
// skin batch yet are relinked in their old order and stay queued; the others are drawn if there
// are indices, then released. Head and tail are rewritten to what was kept.
void FVFCategoryContainer::Draw_Material_Pass_Chain(MatPassTaskClass*& head, MatPassTaskClass*& tail,
                                                    IndexBufferClass* indices, bool keepUnplaced)
{
    MeshRendererClass* renderer = Peek_Mesh_Renderer_Instance();
    MatPassTaskClass* kept = nullptr;
    MatPassTaskClass* keptTail = nullptr;
    for (MatPassTaskClass* task = head; task != nullptr;) {
        // Read first, because the task may go back to the pool or have its link cleared below.
        MatPassTaskClass* next = task->Next;
        if (keepUnplaced && task->Mesh->Get_Skin_Batch_First_Vertex() == SKIN_NOT_PLACED) {
            task->Next = nullptr;
            if (keptTail != nullptr) {
                keptTail->Next = task;
            } else {
                kept = task;
            }
            keptTail = task;
        } else {
            if (indices != nullptr)
                task->Mesh->Render_Material_Pass(task->Pass, indices);
            task->Pass->Release_Ref();
            task->Mesh->Release_Ref();
            if (renderer != nullptr)
                renderer->Free_Pass_Task(task);
        }
        task = next;
    }
    head = kept;
    tail = keptTail;
}

void FVFCategoryContainer::Render_Visible_Material_Passes()
{
    Draw_Material_Pass_Chain(visiblePassHead, visiblePassTail, indexBuffer, true);
}

void FVFCategoryContainer::Change_Polygon_Renderer_Texture(MeshModelClass* model, TextureClass* oldTexture,
                                                           TextureClass* newTexture, int32_t pass, int32_t stage)
{
    // With equal textures the destination would be the source category itself. Removing its last
    // registration would unlink it and queue it for deletion just before the registration was put
    // back.
    if (oldTexture == newTexture)
        return;
    struct Move {
        TextureCategoryClass* Source;
        TextureCategoryClass* Destination;
        PolygonRendererClass* Renderer;
    };
    // Collected first and applied at the end: Find_Or_Make_Category inserts into the list scanned
    // above, and Remove_Polygon_Renderer can unlink a category that has become empty.
    std::vector<Move> moves;
    bool seen = false;
    std::vector<TextureCategoryClass*> sources;
    for (MultiListIterator<TextureCategoryClass> it(textureCategories[pass]); !it.Is_Done(); it.Next()) {
        TextureCategoryClass* category = it.Peek_Obj();
        if (category->Peek_Texture(stage) != oldTexture) {
            if (seen)
                break;
            continue;
        }
        seen = true;
        sources.push_back(category);
    }
    for (TextureCategoryClass* source : sources) {
        for (MultiListIterator<PolygonRendererClass> it(model->Get_Polygon_Renderers()); !it.Is_Done(); it.Next()) {
            PolygonRendererClass* renderer = it.Peek_Obj();
            if (renderer->Category != source)
                continue;
            // The other texture, the material and the shader stay as they are, so the registration
            // lands where a fresh registration with the new texture would.
            CategoryKey key = source->Key();
            (stage == 0 ? key.Texture0 : key.Texture1) = newTexture;
            moves.push_back({source, Find_Or_Make_Category(key, pass), renderer});
        }
    }
    for (const Move& move : moves) {
        // Moves the registration without touching the buffers; its index slice stays valid because
        // the container is the same.
        move.Source->Remove_Polygon_Renderer(move.Renderer);
        move.Destination->Renderers().Add_Tail(move.Renderer);
        move.Renderer->Category = move.Destination;
    }
}

// ---- RigidFVFCategoryContainer ----

RigidFVFCategoryContainer::~RigidFVFCategoryContainer()
{
    // The base destructor drops the ordinary pass chain; the delayed one belongs to this class and
    // is dropped here.
    Draw_Material_Pass_Chain(delayedHead, delayedTail, nullptr, false);
    Ref_Ptr_Release(vertexBuffer);
}

bool RigidFVFCategoryContainer::Check_If_Mesh_Fits(MeshModelClass* model)
{
    // Add_Mesh makes the first buffer large enough for the model. After that both buffers need
    // room: with 3500 of 4000 vertices used, a model of 500 vertices still fits and one of 501
    // does not.
    if (vertexBuffer == nullptr)
        return true;
    return int32_t(vertexBuffer->Get_Vertex_Count()) - usedVertices >= model->Get_Vertex_Count() &&
           Free_Indices_For(model);
}

// Appends the model's vertices behind those already in the buffer, then files its triangles with
// that position as their base. The range is claimed at the end, so a failure leaves it free for
// the next model; Register_Mesh_Type then removes what was filed.
bool RigidFVFCategoryContainer::Add_Mesh(MeshModelClass* model)
{
    MeshPolygonListClass list(model);
    const int32_t vertexCount = model->Get_Vertex_Count();
    if (vertexBuffer == nullptr) {
        const int32_t count = std::min(MAX_16_BIT, std::max(MIN_BATCH_VERTICES, vertexCount));
        if (sorting) {
            vertexBuffer = new SortingVertexBufferClass(uint16_t(count));
        } else {
            auto* buffer = new DeviceVertexBufferClass(fvf, uint16_t(count), 0);
            vertexBuffer = buffer;
            if (buffer->Get_Core_Buffer() == nullptr)
                return false;
        }
    }
    {
        // Just the new range is locked, since earlier models' vertices share the buffer. The block
        // ends the lock before the indices are written.
        VertexBufferLockClass lock(vertexBuffer, uint32_t(usedVertices), uint32_t(vertexCount));
        auto* bytes = static_cast<uint8_t*>(lock.Get_Data());
        if (bytes == nullptr)
            return false;
        const FVFInfoClass& info = vertexBuffer->FVF_Info();
        const uint32_t stride = info.Get_FVF_Size();
        const Vector3* positions = model->Get_Vertex_Array();
        const Vector3* normals = (fvf & FVF_NORMAL) != 0 ? model->Get_Vertex_Normal_Array() : nullptr;
        MeshMatDescClass& description = *model->Peek_Current_Description();
        const uint32_t* colours0 = description.Get_Color_Array(0, false);
        const uint32_t* colours1 = description.Get_Color_Array(1, false);
        for (int32_t v = 0; v < vertexCount; ++v) {
            uint8_t* vertex = bytes + size_t(v) * stride;
            std::memcpy(vertex + info.Get_Location_Offset(), &positions[v], sizeof(Vector3));
            if (normals != nullptr)
                std::memcpy(vertex + info.Get_Normal_Offset(), &normals[v], sizeof(Vector3));
            if ((fvf & FVF_DIFFUSE) != 0) {
                // The format may ask for a colour the model lacks, as the shared sorted format
                // can; white then stands in, and the same goes for the second colour below.
                const uint32_t colour = colours0 != nullptr ? colours0[v] : 0xFFFFFFFFu;
                std::memcpy(vertex + info.Get_Diffuse_Offset(), &colour, 4);
            }
            if ((fvf & FVF_SPECULAR) != 0) {
                const uint32_t colour = colours1 != nullptr ? colours1[v] : 0xFFFFFFFFu;
                std::memcpy(vertex + info.Get_Specular_Offset(), &colour, 4);
            }
            for (int32_t set = 0; set < textureSets; ++set) {
                const UVBufferClass* uv = description.Peek_UV_Array_By_Index(set);
                if (uv == nullptr)
                    continue;
                std::memcpy(vertex + info.Get_Tex_Offset(uint32_t(set)), &uv->Get_Array()[v], sizeof(Vector2));
            }
        }
    }
    if (!Insert_Polygons(list, usedVertices))
        return false;
    // Unregistering a model does not lower this count, so its range comes back when the container
    // itself is deleted.
    usedVertices += vertexCount;
    return true;
}

void RigidFVFCategoryContainer::Add_Delayed_Visible_Material_Pass(MaterialPassClass* pass, MeshClass* mesh)
{
    Append_Pass_Task(delayedHead, delayedTail, pass, mesh);
    anyDelayedPass = true;
}

void RigidFVFCategoryContainer::Render()
{
    if (!anyVisible)
        return;
    // Cleared before drawing, so the container is skipped in later frames until something is
    // queued for it again.
    anyVisible = false;
    RenderDevice::Set_Vertex_Buffer(vertexBuffer, 0);
    RenderDevice::Set_Index_Buffer(indexBuffer, 0);
    for (int32_t pass = 0; pass < PASS_COUNT; ++pass)
        while (TextureCategoryClass* category = visibleCategories[pass].Remove_Head())
            category->Render();
    // Material passes are drawn over the meshes, so they follow the categories of all passes.
    Render_Visible_Material_Passes();
}

void RigidFVFCategoryContainer::Render_Delayed_Procedural_Material_Passes()
{
    if (!anyDelayedPass)
        return;
    anyDelayedPass = false;
    // Bound afresh, because other containers and the decals have been drawn since Render bound
    // this container's buffers.
    RenderDevice::Set_Vertex_Buffer(vertexBuffer, 0);
    RenderDevice::Set_Index_Buffer(indexBuffer, 0);
    Draw_Material_Pass_Chain(delayedHead, delayedTail, indexBuffer, false);
}

// ---- TextureCategoryClass ----

TextureCategoryClass::TextureCategoryClass(FVFCategoryContainer* container, const CategoryKey& key, int32_t pass)
    : key(key), pass(pass), container(container)
{
    // The key is compared by pointer for as long as the category lives, so the category holds
    // references to what it points at.
    if (key.Texture0 != nullptr)
        key.Texture0->Add_Ref();
    if (key.Texture1 != nullptr)
        key.Texture1->Add_Ref();
    if (key.Material != nullptr)
        key.Material->Add_Ref();
}

TextureCategoryClass::~TextureCategoryClass()
{
    // Set first: unregistering the models below comes back through Remove_Polygon_Renderer, which
    // would otherwise queue this category for deletion while it is being destroyed.
    dying = true;
    MeshRendererClass* renderer = Peek_Mesh_Renderer_Instance();
    while (PolygonRendererClass* first = renderers.Peek_Head()) {
        MeshModelClass* model = first->Peek_Model();
        if (renderer != nullptr && model != nullptr) {
            // Removes the model's registrations in the other categories as well, so a model does
            // not stay half registered.
            renderer->Unregister_Mesh_Type(model);
        }
        // Whatever is still here had no model to unregister.
        if (renderers.Peek_Head() == first) {
            first->Category = nullptr;
            renderers.Remove(first);
        }
    }
    for (PolyRenderTaskClass* task = tasks; task != nullptr;) {
        PolyRenderTaskClass* next = task->Next;
        // Tasks that were not drawn still hold a mesh reference, which has to be given back.
        Release_Task_Mesh(task->Mesh);
        if (renderer != nullptr)
            renderer->Free_Render_Task(task);
        task = next;
    }
    if (key.Texture0 != nullptr)
        key.Texture0->Release_Ref();
    if (key.Texture1 != nullptr)
        key.Texture1->Release_Ref();
    if (key.Material != nullptr)
        key.Material->Release_Ref();
}

// Selects the triangles whose key is this category's, makes one registration for them and writes
// their indices from firstIndex on. The returned count is what the container has to skip; 0 means
// no registration was made.
int32_t TextureCategoryClass::Add_Polygons(const MeshPolygonListClass& list, int32_t vertexBase, int32_t firstIndex,
                                           IndexBufferClass* indices, int32_t passIndex)
{
    const MeshMatDescClass& description = *list.Model->Peek_Current_Description();
    std::vector<int32_t> matching;
    for (int32_t i = 0; i < list.Polygon_Count(); ++i)
        if (Key_Of(description, i, list.Indices[size_t(i) * 3], passIndex, list.NPatches).Same(key))
            matching.push_back(i);
    if (matching.empty())
        return 0;
    const auto count = int32_t(matching.size()) * 3;
    auto* renderer = new PolygonRendererClass(list.Model, container, passIndex);
    renderer->Category = this;
    renderer->FirstIndex = firstIndex;
    renderer->VertexOffset = vertexBase;
    renderer->IndexCount = count;
    renderers.Add_Head(renderer);
    IndexBufferLockClass lock(indices, uint16_t(firstIndex), uint16_t(count));
    uint16_t* out = lock.Get_Index_Array();
    int32_t smallest = MAX_16_BIT;
    int32_t largest = 0;
    size_t written = 0;
    for (int32_t i : matching) {
        for (int32_t k = 0; k < 3; ++k) {
            // Indices are stored already shifted by the model's place in the vertex buffer. With
            // base 1000, triangles 0 1 2 and 2 1 3 become 1000 to 1003, which gives a smallest
            // index of 1000 and a range of 4.
            const int32_t index = int32_t(list.Indices[size_t(i) * 3 + size_t(k)]) + vertexBase;
            if (out != nullptr)
                out[written] = uint16_t(index);
            ++written;
            smallest = std::min(smallest, index);
            largest = std::max(largest, index);
        }
    }
    renderer->MinVertexIndex = smallest;
    renderer->VertexIndexRange = largest - smallest + 1;
    return count;
}

void TextureCategoryClass::Add_Render_Task(PolygonRendererClass* renderer, MeshClass* mesh)
{
    MeshRendererClass* batcher = Peek_Mesh_Renderer_Instance();
    PolyRenderTaskClass* task = batcher->New_Render_Task();
    mesh->Add_Ref();
    task->Renderer = renderer;
    task->Mesh = mesh;
    // Tasks are put in front, so the mesh queued last is drawn first.
    task->Next = tasks;
    tasks = task;
    container->Visible_List(pass).Add_Tail(this, true);
    // Without this mark the container's Render returns at once and the task stays queued.
    container->Mark_Visible();
}

// Unlinks a registration and retires the category when it was the last one. Nothing is deleted
// here, because callers may be walking the lists or still hold the pointer; the batcher's queues
// do it later.
void TextureCategoryClass::Remove_Polygon_Renderer(PolygonRendererClass* renderer)
{
    renderers.Remove(renderer);
    renderer->Category = nullptr;
    if (!renderers.Is_Empty() || dying || container->Is_Dying())
        return;
    MeshRendererClass* batcher = Peek_Mesh_Renderer_Instance();
    // Out of the container's lists, so the container's destructor cannot find the category and
    // delete it a second time.
    for (int32_t p = 0; p < FVFCategoryContainer::PASS_COUNT; ++p) {
        container->Pass_List(p).Remove(this);
        container->Visible_List(p).Remove(this);
    }
    if (batcher == nullptr)
        return;
    // Checked after the unlinking above, so this category no longer counts and the last one to go
    // takes its container along.
    if (!container->Has_Categories())
        batcher->Queue_Container_Delete(container);
    batcher->Queue_Category_Delete(this);
}

// Reorders the tasks so that those of one registration follow each other and can form an instanced
// run. Groups keep the order of their first appearance, and tasks keep their order inside a group.
// A single task that cannot be instanced leaves the whole chain as it is.
void TextureCategoryClass::Group_Render_Tasks()
{
    MeshRendererClass* batcher = Peek_Mesh_Renderer_Instance();
    // Scratch arrays kept by the batcher, so their storage is used again from one category to the
    // next.
    std::vector<PolyRenderTaskClass*>& array = batcher->GroupTasks;
    array.clear();
    for (PolyRenderTaskClass* task = tasks; task != nullptr; task = task->Next) {
        if (!task->Can_Instance())
            return;
        array.push_back(task);
    }
    // Two tasks cannot be out of order; it takes at least three, such as A, B, A, to split a
    // group.
    if (array.size() < 3)
        return;
    std::unordered_map<const PolygonRendererClass*, int32_t> first;
    first.reserve(8);
    std::vector<std::pair<int32_t, int32_t>>& pairs = batcher->GroupPairs;
    pairs.clear();
    bool consecutive = true;
    for (size_t i = 0; i < array.size(); ++i) {
        const auto [it, added] = first.emplace(array[i]->Renderer, int32_t(i));
        // A registration seen before whose predecessor differs means its group is split. The first
        // task is always newly added, so i - 1 stays in range.
        if (!added && array[i - 1]->Renderer != array[i]->Renderer)
            consecutive = false;
        pairs.emplace_back(it->second, int32_t(i));
    }
    if (consecutive)
        return;
    // Sorts by the position where the registration first appeared. For A, B, A, C, B the pairs are
    // (0,0) (1,1) (0,2) (3,3) (1,4), and the new order is 0, 2, 1, 4, 3, which reads A, A, B, B,
    // C.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < pairs.size(); ++i)
        array[size_t(pairs[i].second)]->Next = array[size_t(pairs[i + 1].second)];
    // The new last task still points at its old successor, which now stands earlier in the chain;
    // left alone, the chain would loop.
    array[size_t(pairs.back().second)]->Next = nullptr;
    tasks = array[size_t(pairs.front().second)];
}

void TextureCategoryClass::Plain_Draw(PolyRenderTaskClass& task)
{
    const PolygonRendererClass& renderer = *task.Renderer;
    // The stored indices already contain the model's base in the buffer; the mesh's first vertex
    // in the skin batch is added on top of them by the draw.
    RenderDevice::Set_Index_Buffer(container->Peek_Index_Buffer(), uint16_t(task.Mesh->Get_Skin_Batch_First_Vertex()));
    if (renderer.Strip) {
        // A strip of n indices draws n - 2 triangles, so 10 indices give 8, where a list needs
        // three indices per triangle.
        RenderDevice::Draw_Strip(uint16_t(renderer.FirstIndex), uint16_t(renderer.IndexCount - 2),
                                 uint16_t(renderer.MinVertexIndex), uint16_t(renderer.VertexIndexRange));
    } else {
        RenderDevice::Draw_Triangles(uint16_t(renderer.FirstIndex), uint16_t(renderer.IndexCount / 3),
                                     uint16_t(renderer.MinVertexIndex), uint16_t(renderer.VertexIndexRange));
    }
    FrameStatistics::Record_Batch_Draw(uint32_t(renderer.IndexCount / 3), uint32_t(renderer.VertexIndexRange));
}

// Draws one mesh with its own opacity or texture offset. The material and its mapper are shared by
// the whole category, so their values are saved, changed for this draw and put back; otherwise the
// next mesh would inherit them.
void TextureCategoryClass::Translucent_Draw(PolyRenderTaskClass& task, bool hasOffset, float u, float v)
{
    VertexMaterialClass* material = key.Material;
    const float opacity = task.Mesh->Get_Opacity_Override();
    const float savedOpacity = material != nullptr ? material->Get_Opacity() : 1.0f;
    const Vector3 savedDiffuse = material != nullptr ? material->Get_Diffuse() : Vector3(1.0f, 1.0f, 1.0f);
    LinearOffsetTextureMapperClass* mapper = nullptr;
    uint32_t savedTime = 0;
    float savedU = 0.0f;
    float savedV = 0.0f;
    if (hasOffset && material != nullptr) {
        TextureMapperClass* stage0 = material->Get_Mapper(0);
        // The cast below holds for this mapper ID alone; with another mapper the offset is not
        // applied.
        if (stage0 != nullptr && stage0->Mapper_ID() == 1) {
            mapper = static_cast<LinearOffsetTextureMapperClass*>(stage0);
            mapper->Get_Offset_State(savedTime, savedU, savedV);
            mapper->Set_Offset_State(YY3D::Get_Sync_Time(), u, v);
        }
    }
    if (opacity != 1.0f) {
        if (task.Mesh->Is_Additive()) {
            // An additive mesh keeps its own blend, so it fades by darkening the diffuse colour;
            // other meshes switch to alpha blending.
            if (material != nullptr)
                material->Set_Diffuse(opacity, opacity, opacity);
            RenderDevice::Set_Shader(key.Shader);
        } else {
            RenderDevice::Set_Shader(Alpha_Blended(key.Shader));
        }
        if (material != nullptr)
            material->Set_Opacity(opacity);
        RenderDevice::Set_Material(material);
        RenderDevice::Apply_Dirty_State();
        // The alpha test threshold shrinks with the opacity, so a faded mesh does not lose pixels
        // that pass at full opacity: at 0.5 the reference is 48 instead of 96.
        RenderDevice::Set_Render_State(STATE_ALPHA_REF, uint32_t(96.0f * opacity));
        Plain_Draw(task);
        RenderDevice::Set_Render_State(STATE_ALPHA_REF, 96);
        if (material != nullptr) {
            material->Set_Opacity(savedOpacity);
            material->Set_Diffuse(savedDiffuse);
        }
        // The category's later draws expect its own shader, which the blended variant may have
        // replaced.
        RenderDevice::Set_Shader(key.Shader);
    } else {
        Plain_Draw(task);
    }
    if (mapper != nullptr)
        mapper->Set_Offset_State(savedTime, savedU, savedV);
    // Bound again so the restored values go out with the next draw.
    RenderDevice::Set_Material(nullptr);
    RenderDevice::Set_Material(material);
}

// Sets the state shared by the category once, then draws its tasks, with each mesh setting its own
// lighting, transform, skinning and scale. Drawn tasks release their mesh and return to the pool;
// tasks of meshes without a place in the skin batch stay for a later call.
void TextureCategoryClass::Render()
{
    MeshRendererClass* batcher = Peek_Mesh_Renderer_Instance();
    RenderDevice::Set_Engine_Texture(0, key.Texture0);
    RenderDevice::Set_Engine_Texture(1, key.Texture1);
    RenderDevice::Set_Material(key.Material);
    RenderDevice::Set_Shader(key.Shader);
    // Instancing reorders draws, which is harmless for opaque surfaces but would change the result
    // of blended ones.
    const bool instancing = RenderDevice::Get_Mesh_Instancing() && Is_Opaque(key.Shader);
    if (instancing)
        Group_Render_Tasks();
    CameraClass* camera = batcher->Peek_Camera();
    bool lastGpuSkinned = false;
    PolyRenderTaskClass* kept = nullptr;
    PolyRenderTaskClass* keptTail = nullptr;
    for (PolyRenderTaskClass* task = tasks; task != nullptr;) {
        PolyRenderTaskClass* next = task->Next;
        MeshClass* mesh = task->Mesh;
        if (mesh->Get_Skin_Batch_First_Vertex() == SKIN_NOT_PLACED) {
            // Cut loose from the old chain, whose remaining tasks may be freed below, and appended
            // to the kept one.
            task->Next = nullptr;
            if (keptTail != nullptr) {
                keptTail->Next = task;
            } else {
                kept = task;
            }
            keptTail = task;
            task = next;
            continue;
        }
        if (instancing) {
            if (task->Can_Instance()) {
                RenderDevice::Begin_Instancing();
            } else {
                // Ends the run before this mesh changes state that the instances gathered so far
                // do not share.
                RenderDevice::End_Instancing();
            }
        }
        if (const LightEnvironmentClass* environment = mesh->Peek_Light_Environment())
            RenderDevice::Set_Light_Environment(environment);
        const MeshModelClass* model = mesh->Peek_Model();
        if (model->Get_Flag(MeshGeometryClass::ALIGNED) && camera != nullptr) {
            Matrix3D world;
            const Vector3 position = mesh->Get_Transform().Get_Translation();
            // Looks along a fixed camera axis from the mesh's position, so aligned meshes share
            // one orientation wherever they stand. An oriented mesh, below, turns towards the
            // camera's position instead.
            Matrix3D::Object_Look_At(world, position, position + camera->Get_Transform().Get_Z_Vector(), 0.0f);
            RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, world);
        } else if (model->Get_Flag(MeshGeometryClass::ORIENTED) && camera != nullptr) {
            Matrix3D world;
            Matrix3D::Object_Look_At(world, mesh->Get_Transform().Get_Translation(),
                                     camera->Get_Transform().Get_Translation(), 0.0f);
            RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, world);
        } else if (model->Get_Flag(MeshGeometryClass::SKIN) || mesh->Is_Transform_Identity()) {
            RenderDevice::Set_World_Identity();
        } else {
            RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, mesh->Get_Transform());
        }
        if (mesh->UsesPaletteSkinning) {
            mesh->Apply_GPU_Skin();
            lastGpuSkinned = true;
        } else if (lastGpuSkinned) {
            End_Gpu_Skin(*batcher);
            lastGpuSkinned = false;
        }
        const bool scaled = mesh->Get_Scale() != 1.0f;
        // A scaled world matrix also scales the normals, which would make the lighting too bright
        // or too dark. The state is switched back after the draw.
        if (scaled)
            RenderDevice::Set_Render_State(STATE_NORMALIZE_NORMALS, 1);
        float u = 0.0f;
        float v = 0.0f;
        const bool hasOffset = mesh->Peek_UV_Offset(u, v);
        if (model->Get_Flag(MeshGeometryClass::SORT)) {
            const PolygonRendererClass& renderer = *task->Renderer;
            RenderDevice::Set_Index_Buffer(container->Peek_Index_Buffer(),
                                           uint16_t(mesh->Get_Skin_Batch_First_Vertex()));
            // Hands the triangles to the sorting renderer with the mesh's bounding sphere instead
            // of drawing them here, so they can be ordered against other sorted geometry.
            SortingRendererClass::Insert_Triangles(mesh->Get_Bounding_Sphere(), uint16_t(renderer.FirstIndex),
                                                   uint16_t(renderer.IndexCount / 3), uint16_t(renderer.MinVertexIndex),
                                                   uint16_t(renderer.VertexIndexRange));
        } else if (mesh->Get_Opacity_Override() != 1.0f || hasOffset) {
            Translucent_Draw(*task, hasOffset, u, v);
        } else {
            Plain_Draw(*task);
        }
        if (scaled)
            RenderDevice::Set_Render_State(STATE_NORMALIZE_NORMALS, 0);
        Release_Task_Mesh(mesh);
        batcher->Free_Render_Task(task);
        task = next;
    }
    if (instancing)
        RenderDevice::End_Instancing();
    // The loop restores the stream when an ordinary mesh follows; this covers a palette skin that
    // came last.
    if (lastGpuSkinned)
        End_Gpu_Skin(*batcher);
    // What was drawn has been freed, so the chain now holds just the tasks kept for a later call,
    // or is empty.
    tasks = kept;
}

// ---- MeshRendererClass ----

MeshRendererClass::MeshRendererClass() = default;

MeshRendererClass::~MeshRendererClass()
{
    // Destroying the containers can queue further deletes, so the queues are cleared after it.
    Invalidate(true);
    Clear_Pending_Delete_Lists();
}

MeshRendererClass* Peek_Mesh_Renderer_Instance()
{
    return theMeshRenderer;
}

PolyRenderTaskClass* MeshRendererClass::New_Render_Task()
{
    return renderTaskPool.Allocate();
}
void MeshRendererClass::Free_Render_Task(PolyRenderTaskClass* task)
{
    renderTaskPool.Free(task);
}
MatPassTaskClass* MeshRendererClass::New_Pass_Task()
{
    return passTaskPool.Allocate();
}
void MeshRendererClass::Free_Pass_Task(MatPassTaskClass* task)
{
    passTaskPool.Free(task);
}

void MeshRendererClass::Queue_Category_Delete(TextureCategoryClass* category)
{
    if (category != nullptr)
        categoryDeletes.Add_Tail(category, true);
}

void MeshRendererClass::Queue_Container_Delete(FVFCategoryContainer* container)
{
    // A dying container is already being deleted by someone else; queuing it would delete it
    // twice.
    if (!container->Is_Dying())
        containerDeletes.Add_Tail(container, true);
}

bool MeshRendererClass::Defer_Invalidation()
{
    // Answers whether the caller must hold back. During a registration the containers are in use
    // further up the call chain, so the request is noted for Clear_Pending_Delete_Lists and the
    // registration counts as failed.
    if (registering == 0)
        return false;
    invalidationPending = true;
    registrationFailed = true;
    return true;
}

bool MeshRendererClass::Fits_16_Bits(MeshModelClass* model) const
{
    // Vertices and indices of one model must fit a single buffer. With 2 passes, 10922 triangles
    // need 65532 indices and fit, while 11000 need 66000 and are refused.
    if (model->Get_Vertex_Count() <= MAX_16_BIT && Index_Need(model) <= MAX_16_BIT)
        return true;
    logFormat(LogCategory::Client, LogLevel::Warn,
              "mesh \"%s\": %d vertices and %d indices do not fit 16-bit buffers; it is not drawn", model->Get_Name(),
              model->Get_Vertex_Count(), Index_Need(model));
    return false;
}

void MeshRendererClass::Register_Mesh_Type(MeshModelClass* model)
{
    if (model == nullptr)
        return;
    const bool skinned = model->Get_Flag(MeshGeometryClass::SKIN) && model->Get_Bone_Links(false) != nullptr;
    // Other sort levels do not use the sorting containers; their models are batched by their own
    // vertex format.
    const bool sorted = model->Get_Flag(MeshGeometryClass::SORT) && model->Get_Sort_Level() == 0;
    // Rigid models are recorded in this list, so a second registration is ignored. Skins are not
    // entered in it, which is why the check leaves them out.
    if (!skinned && registeredMeshes.Contains(model))
        return;
    if (!Fits_16_Bits(model))
        return;
    // While this is above zero, Invalidate and Defer_Invalidation postpone themselves, since
    // destroying the containers would pull them from under Add_Mesh.
    ++registering;
    registrationFailed = false;
    const bool added = skinned ? Register_Skin(model, sorted) : Register_Rigid(model, sorted);
    --registering;
    if (!added || registrationFailed) {
        // What the failed container made of the model goes; the model tries again when next rendered.
        Unregister_Mesh_Type(model);
        return;
    }
    // A model without triangles ends up without registrations and is not recorded.
    if (!skinned && model->Has_Polygon_Renderers())
        registeredMeshes.Add_Tail(model);
}

bool MeshRendererClass::Register_Skin(MeshModelClass* model, bool sorted)
{
    if (skinList == nullptr)
        Init_Skin_Container_List();
    for (MultiListIterator<FVFCategoryContainer> it(*skinList); !it.Is_Done(); it.Next()) {
        FVFCategoryContainer* container = it.Peek_Obj();
        if (container->Is_Sorting() == sorted && container->Check_If_Mesh_Fits(model))
            return container->Add_Mesh(model);
    }
    auto* container = new SkinFVFCategoryContainer(sorted);
    // Listed before the model is added, so the list owns the container even when Add_Mesh fails.
    skinList->Add_Head(container);
    return container->Add_Mesh(model);
}

// Builds the vertex format from the arrays the model really has, so that models with the same
// layout share containers. Then it looks for a container with room and makes a new one if there is
// none.
bool MeshRendererClass::Register_Rigid(MeshModelClass* model, bool sorted)
{
    uint32_t key = SORTED_FVF;
    if (!sorted) {
        MeshMatDescClass& description = *model->Peek_Current_Description();
        key = FVF_XYZ;
        if (description.Get_Color_Array(0, false) != nullptr)
            key |= FVF_DIFFUSE;
        if (description.Get_Color_Array(1, false) != nullptr)
            key |= FVF_SPECULAR;
        uint32_t sets = 0;
        // Counts up to the first gap: arrays 0, 1 and 3 give 2 sets, which adds 2 << 8 = 0x200 to
        // the key.
        while (sets < uint32_t(MeshMatDescClass::MAX_UV_ARRAYS) &&
               description.Peek_UV_Array_By_Index(int32_t(sets)) != nullptr)
            ++sets;
        key += sets << FVF_TEX_SHIFT;
        if (model->Needs_Vertex_Normals())
            key |= FVF_NORMAL;
    }
    MultiListClass<FVFCategoryContainer>* list = nullptr;
    for (MultiListClass<FVFCategoryContainer>* candidate : fvfTable) {
        FVFCategoryContainer* first = candidate->Peek_Head();
        // The containers of one list share a format, so the first one tells it. A list that has
        // run empty may be taken over for another format.
        if (first == nullptr || first->Get_FVF() == key) {
            list = candidate;
            break;
        }
    }
    if (list == nullptr) {
        list = new MultiListClass<FVFCategoryContainer>;
        fvfTable.push_back(list);
    }
    for (MultiListIterator<FVFCategoryContainer> it(*list); !it.Is_Done(); it.Next()) {
        FVFCategoryContainer* container = it.Peek_Obj();
        if (container->Is_Sorting() == sorted && container->Check_If_Mesh_Fits(model))
            return container->Add_Mesh(model);
    }
    auto* container = new RigidFVFCategoryContainer(key, sorted);
    list->Add_Head(container);
    return container->Add_Mesh(model);
}

void MeshRendererClass::Unregister_Mesh_Type(MeshModelClass* model)
{
    if (model == nullptr)
        return;
    // Deleting a registration takes it off the model's list, which is what ends the loop. It
    // leaves its category first, so that an emptied category gets queued for deletion.
    while (PolygonRendererClass* renderer = model->Peek_First_Polygon_Renderer()) {
        if (renderer->Category != nullptr)
            renderer->Category->Remove_Polygon_Renderer(renderer);
        delete renderer;
    }
    registeredMeshes.Remove(model);
}

void MeshRendererClass::Add_Visible_Mesh(PolygonRendererClass* registration, MeshClass* mesh)
{
    // A registration without a category has been taken out of its batch and has nowhere to queue a
    // task.
    if (registration == nullptr || registration->Category == nullptr || mesh == nullptr)
        return;
    registration->Category->Add_Render_Task(registration, mesh);
}

void MeshRendererClass::Add_Visible_Material_Pass(FVFCategoryContainer* container, MaterialPassClass* pass,
                                                  MeshClass* mesh, bool containerOwn)
{
    if (container == nullptr || pass == nullptr || mesh == nullptr)
        return;
    if (containerOwn) {
        // These passes wait for the last stage of Flush, after the decals; the others are drawn
        // with the container itself.
        container->Add_Delayed_Visible_Material_Pass(pass, mesh);
    } else {
        container->Add_Visible_Material_Pass(pass, mesh);
    }
}

void MeshRendererClass::Add_Visible_Skin(FVFCategoryContainer* container, MeshClass* mesh)
{
    // The skin check is what makes the cast below valid.
    if (container == nullptr || mesh == nullptr || !container->Is_Skin())
        return;
    static_cast<SkinFVFCategoryContainer*>(container)->Add_Visible_Skin(mesh);
}

void MeshRendererClass::Add_Decal_Mesh(DecalMeshClass* decals)
{
    if (decals == nullptr)
        return;
    // Held until the decals are drawn in Flush or dropped by Invalidate.
    decals->Add_Ref();
    visibleDecals.push_back(decals);
}

void MeshRendererClass::Change_Polygon_Renderer_Texture(FVFCategoryContainer* container, MeshModelClass* model,
                                                        TextureClass* oldTexture, TextureClass* newTexture)
{
    if (container == nullptr || model == nullptr)
        return;
    const int32_t passes = Pass_Count(model);
    for (int32_t stage = 0; stage < 2; ++stage)
        for (int32_t pass = 0; pass < passes; ++pass)
            container->Change_Polygon_Renderer_Texture(model, oldTexture, newTexture, pass, stage);
}

void MeshRendererClass::Flush()
{
    // Without a camera nothing is drawn, and what is queued stays queued.
    if (camera == nullptr)
        return;
    for (MultiListClass<FVFCategoryContainer>* list : fvfTable)
        for (MultiListIterator<FVFCategoryContainer> it(*list); !it.Is_Done(); it.Next())
            it.Peek_Obj()->Render();
    if (skinList != nullptr)
        for (MultiListIterator<FVFCategoryContainer> it(*skinList); !it.Is_Done(); it.Next())
            it.Peek_Obj()->Render();
    if (!visibleDecals.empty()) {
        // Decals lie on surfaces already drawn, so a small depth bias keeps them from flickering
        // against those surfaces; it is reset before the delayed passes.
        RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, DECAL_DEPTH_BIAS);
        for (DecalMeshClass* decals : visibleDecals) {
            decals->Render();
            decals->Release_Ref();
        }
        visibleDecals.clear();
        RenderDevice::Set_Render_State(STATE_DEPTH_BIAS, ZERO_DEPTH_BIAS);
    }
    for (MultiListClass<FVFCategoryContainer>* list : fvfTable)
        for (MultiListIterator<FVFCategoryContainer> it(*list); !it.Is_Done(); it.Next())
            it.Peek_Obj()->Render_Delayed_Procedural_Material_Passes();
    // Leaves no buffer bound, so the device does not go on using batch buffers that a later delete
    // or invalidation releases.
    RenderDevice::Set_Vertex_Buffer(nullptr, 0);
    RenderDevice::Set_Index_Buffer(nullptr, 0);
}

void MeshRendererClass::Clear_Pending_Delete_Lists()
{
    // Deleting may empty further categories and containers; they go in the same call.
    while (!categoryDeletes.Is_Empty() || !containerDeletes.Is_Empty()) {
        while (TextureCategoryClass* category = categoryDeletes.Remove_Head())
            delete category;
        // One container at a time, so that categories emptied by its destruction are deleted
        // before the next container.
        if (FVFCategoryContainer* container = containerDeletes.Remove_Head()) {
            // A queued container is still in its table list or the skin list and must leave it, or
            // a later Flush would reach a deleted object.
            for (MultiListClass<FVFCategoryContainer>* list : fvfTable)
                list->Remove(container);
            if (skinList != nullptr)
                skinList->Remove(container);
            delete container;
        }
    }
    // Runs what was postponed during a registration, now that the queues are empty and no
    // container is in use.
    if (invalidationPending && registering == 0) {
        invalidationPending = false;
        Invalidate(false);
    }
}

void MeshRendererClass::Destroy_All_Containers()
{
    // Pending category deletes belong to containers about to go.
    while (TextureCategoryClass* category = categoryDeletes.Remove_Head())
        delete category;
    for (MultiListClass<FVFCategoryContainer>* list : fvfTable) {
        while (FVFCategoryContainer* container = list->Remove_Head())
            delete container;
        delete list;
    }
    fvfTable.clear();
    fvfTable.shrink_to_fit();
    if (skinList != nullptr) {
        while (FVFCategoryContainer* container = skinList->Remove_Head())
            delete container;
        delete skinList;
        skinList = nullptr;
    }
    // Categories emptied by the unregistering above; their containers are gone already.
    while (TextureCategoryClass* category = categoryDeletes.Remove_Head())
        delete category;
    // Queued containers were also in the lists emptied above and are already deleted, so their
    // entries are forgotten, not deleted again.
    containerDeletes.Reset_List();
}

void MeshRendererClass::Invalidate(bool shuttingDown)
{
    if (registering != 0) {
        invalidationPending = true;
        registrationFailed = true;
        return;
    }
    // Forgotten first; the models' registrations themselves go as their categories are destroyed.
    registeredMeshes.Reset_List();
    Destroy_All_Containers();
    for (DecalMeshClass* decals : visibleDecals)
        decals->Release_Ref();
    visibleDecals.clear();
    // A shutdown leaves the skin list absent; otherwise an empty one is made at once, ready for
    // the next skin.
    if (!shuttingDown)
        Init_Skin_Container_List();
}

void MeshRendererClass::Init_Skin_Container_List()
{
    if (skinList == nullptr)
        skinList = new MultiListClass<FVFCategoryContainer>;
}

void MeshRendererClass::Shutdown()
{
    Invalidate(true);
    Clear_Pending_Delete_Lists();
    SkinPositions = {};
    SkinNormals = {};
    GroupTasks = {};
    GroupPairs = {};
    // The pools come last, because the tasks still queued return to them while the containers are
    // destroyed.
    renderTaskPool.Release_Blocks_If_Unused();
    passTaskPool.Release_Blocks_If_Unused();
}

// ---- hooks ----

void Install_Mesh_Renderer_Hooks(DeviceLayerHooks& hooks)
{
    static MeshRendererClass* const renderer = new MeshRendererClass; // process-wide, never destroyed
    theMeshRenderer = renderer;
    // Installed while a device exists (unless another batcher is in place): without a device meshes
    // queue nothing, the headless form.
    hooks.createSkinContainers = [] {
        // A batcher that is already in place is kept, and the shutdown hook likewise removes this
        // one only if it is the one installed.
        if (YY3D::Peek_Mesh_Renderer() == nullptr)
            YY3D::Set_Mesh_Renderer(theMeshRenderer);
        theMeshRenderer->Init_Skin_Container_List();
    };
    hooks.shutdownMeshRenderer = [] {
        theMeshRenderer->Shutdown();
        if (YY3D::Peek_Mesh_Renderer() == theMeshRenderer)
            YY3D::Set_Mesh_Renderer(nullptr);
    };
    hooks.flushMeshRenderer = [] { theMeshRenderer->Flush(); };
    hooks.clearPendingDeletes = [] { theMeshRenderer->Clear_Pending_Delete_Lists(); };
    hooks.setMeshRendererCamera = [](CameraClass* camera) { theMeshRenderer->Set_Camera(camera); };
    // Lets the render device drop all batches; if that happens in the middle of a registration,
    // Invalidate postpones it.
    RenderDevice::Set_Mesh_Cache_Hook([] { theMeshRenderer->Invalidate(false); });
}
