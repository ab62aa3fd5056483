// The skin containers of the mesh batcher: triangles in a shared index buffer, vertices deformed each
// frame on the processor into one dynamic range (a second batch only past 65535 vertices) or by the
// GPU from the bone matrices sent with each draw.
#include <algorithm>
#include <cstring>
#include <optional>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

namespace {

// Signed, so that it compares directly with the int32_t counts and gives std::min in Render two
// arguments of one type.
constexpr int32_t MAX_BATCH_VERTICES = 65535;

// The chain link is kept in the mesh itself as an integer; 0 reads back as null and ends the
// chain.
MeshClass* Next_Skin(const MeshClass* mesh)
{
    return reinterpret_cast<MeshClass*>(mesh->BatcherField);
}
void Set_Next_Skin(MeshClass* mesh, MeshClass* next)
{
    mesh->BatcherField = reinterpret_cast<uintptr_t>(next);
}

// One vertex of the dynamic format: position, normal, diffuse, two coordinate sets (44 bytes).
struct SkinBatchVertex {
    float Position[3];
    float Normal[3];
    uint32_t Diffuse;
    float Uv0[2];
    float Uv1[2];
};
// 12 + 12 + 4 + 8 + 8 = 44 with no padding. Fill_Batch indexes the locked range by this struct, so
// a different size would shift each vertex after the first.
static_assert(sizeof(SkinBatchVertex) == 44);

} // namespace

// Only index space can run out here: the container holds no vertex buffer of its own.
bool SkinFVFCategoryContainer::Check_If_Mesh_Fits(MeshModelClass* model)
{
    return Free_Indices_For(model);
}

bool SkinFVFCategoryContainer::Add_Mesh(MeshModelClass* model)
{
    // Vertex base 0 keeps the indices relative to the model. Where its vertices lie changes from
    // frame to frame and is given by the mesh's first-vertex value instead.
    MeshPolygonListClass list(model);
    return Insert_Polygons(list, 0);
}

void SkinFVFCategoryContainer::Add_Visible_Skin(MeshClass* mesh)
{
    // BatcherFlag marks a chained mesh (the tail included).
    if (mesh->BatcherFlag)
        return;
    mesh->BatcherFlag = true;
    // Inserting at the head reverses the order: meshes queued A, B, C are walked C, B, A, and
    // skinTail stays on A.
    Set_Next_Skin(mesh, skinHead);
    skinHead = mesh;
    if (skinTail == nullptr)
        skinTail = mesh;
    totalVertices += mesh->Peek_Model()->Get_Vertex_Count();
}

bool SkinFVFCategoryContainer::Has_Material_Pass(const MeshClass* mesh) const
{
    for (const MatPassTaskClass* task = visiblePassHead; task != nullptr; task = task->Next)
        if (task->Mesh == mesh)
            return true;
    return false;
}

// Decides for each chained skin who deforms it, and takes GPU skins out of totalVertices, which
// then counts processor skins only. With skins of 1000, 2000 and 500 vertices of which the second
// goes to the GPU, 3500 becomes 1500. Has_Material_Pass comes last in the condition because it
// searches the whole pass chain.
void SkinFVFCategoryContainer::Choose_Gpu_Skinning()
{
    for (MeshClass* mesh = skinHead; mesh != nullptr; mesh = Next_Skin(mesh)) {
        const bool gpu = RenderDevice::Get_Gpu_Skinning() && !sorting &&
                         !mesh->Peek_Model()->Get_Flag(MeshGeometryClass::SORT) && mesh->Can_GPU_Skin() &&
                         !Has_Material_Pass(mesh);
        mesh->UsesPaletteSkinning = gpu;
        if (gpu) {
            // A GPU skin takes no room in the dynamic range; 0 also replaces a SKIN_NOT_PLACED
            // left from before.
            mesh->Set_Skin_Batch_First_Vertex(0);
            totalVertices -= mesh->Peek_Model()->Get_Vertex_Count();
        }
    }
}

// Packs skins one after another until one does not fit. With room for 65535 and skins of 40000,
// 30000 and 10000, the first goes to 0; the second would end at 70000, so it becomes the next
// start. The third is held back too, though it would fit, because the next batch resumes at the
// second and walks on from there, placing them at 0 and 30000.
MeshClass* SkinFVFCategoryContainer::Fill_Batch(DynamicVBAccessClass& range, MeshClass* start, int32_t& handled)
{
    MeshRendererClass* batcher = Peek_Mesh_Renderer_Instance();
    MeshClass* nextStart = nullptr;
    // Scoped to this function, so the lock object is gone before Render binds the range.
    DynamicVBLockClass lock(&range);
    auto* vertices = reinterpret_cast<SkinBatchVertex*>(lock.Get_Formatted_Vertex_Array());
    int32_t next = 0;
    bool overflowed = false;
    for (MeshClass* mesh = start; mesh != nullptr; mesh = Next_Skin(mesh)) {
        if (mesh->UsesPaletteSkinning)
            continue;
        MeshModelClass* model = mesh->Peek_Model();
        const int32_t n = model->Get_Vertex_Count();
        if (n > MAX_BATCH_VERTICES) {
            // Larger than any batch: counted as handled, never drawn.
            mesh->Set_Skin_Batch_First_Vertex(SKIN_NOT_PLACED);
            handled += n;
            if (!mesh->BatcherOversizeLogged) {
                mesh->BatcherOversizeLogged = true;
                logFormat(LogCategory::Client, LogLevel::Warn,
                          "skin \"%s\": %d vertices exceed a 65535-vertex batch; not drawn", model->Get_Name(), n);
            }
            continue;
        }
        if (overflowed || next + n > int32_t(range.Get_Vertex_Count())) {
            mesh->Set_Skin_Batch_First_Vertex(SKIN_NOT_PLACED);
            if (!overflowed)
                nextStart = mesh;
            overflowed = true;
            continue;
        }
        FrameStatistics::Record_Processor_Skin(uint32_t(model->Get_Polygon_Count()), uint32_t(n));
        // Both arrays grow together, so testing the positions alone is enough.
        if (batcher->SkinPositions.size() < size_t(n)) {
            batcher->SkinPositions.resize(size_t(n));
            batcher->SkinNormals.resize(size_t(n));
        }
        mesh->Get_Deformed_Vertices(batcher->SkinPositions.data(), batcher->SkinNormals.data());
        MeshMatDescClass& description = *model->Peek_Current_Description();
        const uint32_t* colours = description.Get_Color_Array(0, false);
        const UVBufferClass* uv0 = description.Peek_UV_Array_By_Index(0);
        const UVBufferClass* uv1 = description.Peek_UV_Array_By_Index(1);
        // Without a locked array nothing is written, yet the meshes are still placed and counted,
        // so the batch loop in Render ends as usual.
        if (vertices != nullptr) {
            for (int32_t v = 0; v < n; ++v) {
                SkinBatchVertex& out = vertices[next + v];
                const Vector3& p = batcher->SkinPositions[size_t(v)];
                const Vector3& nrm = batcher->SkinNormals[size_t(v)];
                // Writes the whole vertex, so a model lacking colours or a coordinate set gets
                // zeros rather than whatever the range held before.
                out = {{p.X, p.Y, p.Z},
                       {nrm.X, nrm.Y, nrm.Z},
                       colours != nullptr ? colours[v] : 0u,
                       {0.0f, 0.0f},
                       {0.0f, 0.0f}};
                if (uv0 != nullptr)
                    std::memcpy(out.Uv0, &uv0->Get_Array()[v], sizeof out.Uv0);
                if (uv1 != nullptr)
                    std::memcpy(out.Uv1, &uv1->Get_Array()[v], sizeof out.Uv1);
            }
        }
        mesh->Set_Skin_Batch_First_Vertex(next);
        next += n;
        handled += n;
    }
    return nextStart;
}

// Draws the frame's skins in one or more batches, then unchains them. Each batch refills the same
// range, draws the visible categories of the passes in order and then the material passes. With
// GPU skins only there is no range and the loop runs once.
void SkinFVFCategoryContainer::Render()
{
    if (!anyVisible)
        return;
    anyVisible = false;
    MeshRendererClass* batcher = Peek_Mesh_Renderer_Instance();
    RenderDevice::Set_Vertex_Buffer(nullptr, 0);
    Choose_Gpu_Skinning();
    // Must follow Choose_Gpu_Skinning, which lowers the total. A total of 1500 asks for 1500
    // vertices; 80000 asks for 65535 and needs a further batch.
    const int32_t chunk = std::min(totalVertices, MAX_BATCH_VERTICES);
    std::optional<DynamicVBAccessClass> rangeHolder;
    DynamicVBAccessClass* range = nullptr;
    if (totalVertices > 0) {
        // Type 3: the sorting array, type 2: the shared dynamic buffer; always the dynamic format.
        rangeHolder.emplace(sorting ? 3u : 2u, 0x252u, uint32_t(chunk));
        range = &*rangeHolder;
    }
    MeshClass* start = skinHead;
    // Summed over all batches, not reset for each, since it is compared with the frame's total.
    int32_t handled = 0;
    for (;;) {
        MeshClass* nextStart = nullptr;
        if (range != nullptr) {
            nextStart = Fill_Batch(*range, start, handled);
            RenderDevice::Set_Dynamic_Vertex_Buffer(*range);
        }
        RenderDevice::Set_Index_Buffer(indexBuffer, 0);
        batcher->CurrentSkinRange = range;
        for (int32_t pass = 0; pass < PASS_COUNT; ++pass)
            for (MultiListIterator<TextureCategoryClass> it(visibleCategories[pass]); !it.Is_Done(); it.Next())
                it.Peek_Obj()->Render();
        // The pointer refers to a local of this call, so it must not outlive the category draws.
        batcher->CurrentSkinRange = nullptr;
        Render_Visible_Material_Passes();
        if (handled >= totalVertices || nextStart == nullptr)
            break;
        start = nextStart;
    }
    // Emptied only after the last batch, because each batch walks the same lists to reach skins
    // that were not placed earlier.
    for (int32_t pass = 0; pass < PASS_COUNT; ++pass)
        visibleCategories[pass].Reset_List();
    for (MeshClass* mesh = skinHead; mesh != nullptr;) {
        // Read before the link is cleared, or the walk would stop at the first mesh.
        MeshClass* next = Next_Skin(mesh);
        Set_Next_Skin(mesh, nullptr);
        // Lets Add_Visible_Skin chain the mesh again; left set, the mesh would be ignored from
        // then on.
        mesh->BatcherFlag = false;
        mesh->UsesPaletteSkinning = false;
        mesh = next;
    }
    skinHead = nullptr;
    skinTail = nullptr;
    totalVertices = 0;
}
