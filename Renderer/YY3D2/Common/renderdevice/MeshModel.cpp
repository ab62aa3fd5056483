/*
 * Carries a shared mesh from its materials to its draw data. Copying a model clones the vertex
 * materials, then a remapper walks the copied description and swaps the source's pointers for the
 * clones by address. Registration hands the model to the installed batcher, whose registrations
 * hang on the model's own list. Release_Render_State undoes that together with the skin vertex
 * buffer, and it runs before the geometry arrays are replaced. A skin is drawn from a bone-indexed
 * buffer built at the first request, or from vertices deformed on the CPU.
 */
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"

#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRendererInterface.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

// ---- MaterialInfoClass ----

MaterialInfoClass::MaterialInfoClass(const MaterialInfoClass& source) : Y3DMPO(), RefCountClass()
{
    for (int32_t i = 0; i < source.vertexMaterials.Count(); ++i) {
        // The reference that comes with new becomes the list's own, so there is no Add_Ref here
        // and Free releases it once. The clones keep the source's order, which lets
        // MaterialRemapperClass pair old and new by index.
        auto* material = new VertexMaterialClass;
        *material = *source.vertexMaterials[i];
        vertexMaterials.Add(material);
    }
    for (int32_t i = 0; i < source.textures.Count(); ++i)
        Add_Texture(source.textures[i]);
}

MaterialInfoClass::~MaterialInfoClass()
{
    Free();
}

int32_t MaterialInfoClass::Add_Texture(TextureClass* texture)
{
    const int32_t before = textures.Count();
    if (texture != nullptr)
        texture->Add_Ref();
    textures.Add(texture);
    return before;
}

void MaterialInfoClass::Replace_Texture(int32_t index, TextureClass* texture)
{
    if (index < 0 || index >= textures.Count())
        return;
    // The new reference is taken before the old one is dropped, so replacing an entry with the
    // texture it already holds cannot destroy that texture in between.
    if (texture != nullptr)
        texture->Add_Ref();
    if (textures[index] != nullptr)
        textures[index]->Release_Ref();
    textures[index] = texture;
}

int32_t MaterialInfoClass::Add_Vertex_Material(VertexMaterialClass* material)
{
    const int32_t before = vertexMaterials.Count();
    if (material != nullptr)
        material->Add_Ref();
    vertexMaterials.Add(material);
    return before;
}

void MaterialInfoClass::Free()
{
    // The add methods accept null entries, so null has to be skipped here. The lists are emptied
    // afterwards, so a second call, such as the destructor's after Release_Render_State, releases
    // nothing twice.
    for (int32_t i = 0; i < vertexMaterials.Count(); ++i)
        if (vertexMaterials[i] != nullptr)
            vertexMaterials[i]->Release_Ref();
    for (int32_t i = 0; i < textures.Count(); ++i)
        if (textures[i] != nullptr)
            textures[i]->Release_Ref();
    vertexMaterials.Reset_Active();
    textures.Reset_Active();
}

// ---- MaterialRemapperClass ----

MaterialRemapperClass::MaterialRemapperClass(const MaterialInfoClass& source, const MaterialInfoClass& destination)
{
    // The shorter list sets the number of pairs: three source textures against two destination
    // textures give two pairs, and the third source texture then maps to null.
    const int32_t materialCount = std::min(source.Vertex_Material_Count(), destination.Vertex_Material_Count());
    for (int32_t i = 0; i < materialCount; ++i)
        materials.Add({source.Peek_Vertex_Material(i), destination.Peek_Vertex_Material(i)});
    const int32_t textureCount = std::min(source.Texture_Count(), destination.Texture_Count());
    for (int32_t i = 0; i < textureCount; ++i)
        textures.Add({source.Peek_Texture(i), destination.Peek_Texture(i)});
}

template <typename T>
T* MaterialRemapperClass::Find(DynamicVectorClass<Pair<T>>& pairs, int32_t& last, T* value)
{
    if (value == nullptr)
        return nullptr;
    // Runs of vertices or polygons often share one value, so this usually saves the search. The
    // index stays valid because pairs are added in the constructor and not removed; it is -1 until
    // the first hit.
    if (last >= 0 && pairs[last].Source == value)
        return pairs[last].Destination;
    for (int32_t i = 0; i < pairs.Count(); ++i) {
        if (pairs[i].Source == value) {
            last = i;
            return pairs[i].Destination;
        }
    }
    return nullptr;
}

VertexMaterialClass* MaterialRemapperClass::Remap_Vertex_Material(VertexMaterialClass* material)
{
    return Find(materials, lastMaterial, material);
}

TextureClass* MaterialRemapperClass::Remap_Texture(TextureClass* texture)
{
    return Find(textures, lastTexture, texture);
}

void MaterialRemapperClass::Remap_Mesh(MeshMatDescClass& description)
{
    for (int32_t pass = 0; pass < description.Get_Pass_Count(); ++pass) {
        // With no pairs, Find answers null for whatever it is given, and remapping would wipe the
        // description. An empty list therefore leaves the description's materials alone, and the
        // texture check below does the same.
        if (materials.Count() > 0) {
            if (MatBufferClass* array = description.Peek_Material_Array(pass)) {
                for (int32_t v = 0; v < array->Get_Count(); ++v)
                    array->Set_Element(v, Remap_Vertex_Material(array->Peek_Element(v)));
            } else {
                description.Set_Single_Material(Remap_Vertex_Material(description.Peek_Single_Material(pass)), pass);
            }
        }
        if (textures.Count() > 0) {
            for (int32_t stage = 0; stage < MeshMatDescClass::MAX_TEX_STAGES; ++stage) {
                if (TexBufferClass* array = description.Peek_Texture_Array(pass, stage)) {
                    for (int32_t p = 0; p < array->Get_Count(); ++p)
                        array->Set_Element(p, Remap_Texture(array->Peek_Element(p)));
                } else {
                    description.Set_Single_Texture(Remap_Texture(description.Peek_Single_Texture(pass, stage)), pass,
                                                   stage);
                }
            }
        }
    }
}

// ---- PolygonRendererClass ----

PolygonRendererClass::PolygonRendererClass(MeshModelClass* owner, FVFCategoryContainer* category, int32_t passIndex)
    : Pass(passIndex), model(owner), container(category)
{
    if (model != nullptr)
        model->Get_Polygon_Renderers().Add_Head(this, false);
}

PolygonRendererClass::~PolygonRendererClass() = default;

// ---- MeshModelClass ----

MeshModelClass::MeshModelClass()
    : defaultDesc(new MeshMatDescClass), currentDesc(defaultDesc), materialInfo(new MaterialInfoClass)
{
    Set_Flag(DIRTY_BOUNDS, true);
}

MeshModelClass::MeshModelClass(const MeshModelClass& source)
    : MeshGeometryClass(source), defaultDesc(new MeshMatDescClass(*source.defaultDesc)),
      alternateDesc(source.alternateDesc != nullptr ? new MeshMatDescClass(*source.alternateDesc) : nullptr),
      currentDesc(defaultDesc)
{
    // The copied descriptions still point at the source's vertex materials. This call moves the
    // current one over to this model's own clones.
    Clone_Materials(source);
}

MeshModelClass::~MeshModelClass()
{
    // The batcher must let go first: its registrations point at this model, and unregistering
    // walks the model's list of them.
    Release_Render_State();
    Reset_Geometry(0, 0);
    defaultDesc->Reset(0, 0, 0);
    delete defaultDesc;
    delete alternateDesc;
    if (materialInfo != nullptr)
        materialInfo->Release_Ref();
}

void MeshModelClass::Unregister()
{
    // The flag can be set while no batcher is installed, and registrations can exist on their own
    // account, so either one is reason enough to tell the batcher.
    if (registered || Has_Polygon_Renderers()) {
        if (MeshRendererInterface* renderer = YY3D::Peek_Mesh_Renderer())
            renderer->Unregister_Mesh_Type(this);
    }
    // Whatever the batcher left goes here; each registration leaves every list as it is deleted.
    while (PolygonRendererClass* registration = polygonRenderers.Peek_Head())
        delete registration;
    registered = false;
}

void MeshModelClass::Release_Render_State()
{
    Unregister();
    Ref_Ptr_Release(skinVertexBuffer);
    firstBone = 0;
    boneSpan = 0;
    // Clearing the tried flag lets Get_Skin_Vertex_Buffer build again from whatever geometry the
    // model holds next; otherwise it would go on answering null.
    skinBufferTried = false;
    if (materialInfo != nullptr)
        materialInfo->Free();
}

void MeshModelClass::Initialize(int32_t polygonCount, int32_t vertexCount, int32_t passCount)
{
    // The registrations and the skin buffer describe the old arrays, so they go before the arrays
    // are replaced.
    Release_Render_State();
    Reset_Geometry(polygonCount, vertexCount);
    defaultDesc->Reset(polygonCount, vertexCount, passCount);
    delete alternateDesc;
    alternateDesc = nullptr;
    // The current description may have been the alternate one just deleted, so it is pointed back
    // at the default.
    currentDesc = defaultDesc;
}

void MeshModelClass::Clone_Materials(const MeshModelClass& source)
{
    // Null while the copy constructor runs, since no initializer there sets it. The source has to
    // be a different model, because this model's own info is released before the source's is read.
    if (materialInfo != nullptr)
        materialInfo->Release_Ref();
    materialInfo = new MaterialInfoClass(*source.materialInfo);
    // Pairs are matched by address, so the current description must still hold the source's
    // pointers at this point.
    MaterialRemapperClass remapper(*source.materialInfo, *materialInfo);
    remapper.Remap_Mesh(*currentDesc);
}

void MeshModelClass::Replace_Texture(TextureClass* oldTexture, TextureClass* newTexture)
{
    for (int32_t pass = 0; pass < currentDesc->Get_Pass_Count(); ++pass) {
        for (int32_t stage = 0; stage < MeshMatDescClass::MAX_TEX_STAGES; ++stage) {
            if (TexBufferClass* array = currentDesc->Peek_Texture_Array(pass, stage)) {
                for (int32_t p = 0; p < array->Get_Count(); ++p)
                    if (array->Peek_Element(p) == oldTexture)
                        currentDesc->Set_Texture(p, newTexture, pass, stage);
            } else if (currentDesc->Peek_Single_Texture(pass, stage) == oldTexture) {
                currentDesc->Set_Single_Texture(newTexture, pass, stage);
            }
        }
    }
    // A registration places the model in a single container, so the container of the first
    // registration stands for the others. A model without registrations has nothing queued to
    // change.
    PolygonRendererClass* first = polygonRenderers.Peek_Head();
    MeshRendererInterface* renderer = YY3D::Peek_Mesh_Renderer();
    if (first != nullptr && renderer != nullptr)
        renderer->Change_Polygon_Renderer_Texture(first->Peek_Container(), this, oldTexture, newTexture);
}

bool MeshModelClass::Needs_Vertex_Normals() const
{
    // A mesh without a prelit flag is lit when drawn and needs normals. A prelit one needs them
    // just when a texture mapper computes coordinates from them. The batcher uses the answer to
    // decide whether its vertex format has a normal.
    if ((Get_Flags() & PRELIT_MASK) == 0)
        return true;
    return currentDesc->Do_Mappers_Need_Normals();
}

void MeshModelClass::Register_For_Rendering()
{
    registered = true;
    if (MeshRendererInterface* renderer = YY3D::Peek_Mesh_Renderer())
        renderer->Register_Mesh_Type(this);
}

namespace {

// One vertex of the skin vertex buffer (SKIN_VERTEX_FORMAT).
struct SkinVertex {
    // Written straight into the locked device buffer, so the order and sizes of the fields must
    // match SKIN_VERTEX_FORMAT. The bone index travels as a one-component texture coordinate,
    // hence a float.
    float Position[3];
    float Normal[3];
    uint32_t Diffuse;
    float Uv0[2];
    float Uv1[2];
    float Bone;
};
// 12 + 12 + 4 + 8 + 8 + 4 bytes; padding or an added field would shift the data against the vertex
// format.
static_assert(sizeof(SkinVertex) == 48);

} // namespace

DeviceVertexBufferClass* MeshModelClass::Get_Skin_Vertex_Buffer(int32_t& first, int32_t& span)
{
    // One attempt is made, and a failure is remembered too: later calls answer null with a zero
    // range at once, until Release_Render_State clears the flag.
    if (!skinBufferTried) {
        skinBufferTried = true;
        const uint16_t* links = Get_Bone_Links();
        const int32_t count = Get_Vertex_Count();
        const uint32_t palette = RenderDevice::Get_Max_Skin_Bones();
        // The vertex count is passed on as a 16-bit number, hence the 0xFFFF limit. A palette of 0
        // rules the buffer out.
        if (Get_Flag(SKIN) && links != nullptr && Get_Vertex_Array() != nullptr && count > 0 && count <= 0xFFFF &&
            palette > 0) {
            const auto [low, high] = std::minmax_element(links, links + count);
            // The span of the links counts, not their number: links from 12 to 40 need 40 - 12 + 1
            // = 29 palette entries, even if few of the pivots between are used. The vertices then
            // store 0 to 28, relative to pivot 12.
            if (uint32_t(*high - *low) + 1 <= palette) {
                const Vector3* normals = Get_Vertex_Normal_Array();
                const Vector3* positions = Get_Vertex_Array();
                const uint32_t* colours = currentDesc->Get_Color_Array(0, false);
                const UVBufferClass* uv0 = currentDesc->Peek_UV_Array_By_Index(0);
                const UVBufferClass* uv1 = currentDesc->Peek_UV_Array_By_Index(1);
                auto* buffer = new DeviceVertexBufferClass(SKIN_VERTEX_FORMAT, uint16_t(count), 0, sizeof(SkinVertex));
                if (buffer->Get_Core_Buffer() != nullptr) {
                    VertexBufferLockClass lock(buffer, 0);
                    if (auto* out = static_cast<SkinVertex*>(lock.Get_Data())) {
                        for (int32_t v = 0; v < count; ++v) {
                            SkinVertex& vertex = out[v];
                            vertex = {{positions[v].X, positions[v].Y, positions[v].Z},
                                      {normals[v].X, normals[v].Y, normals[v].Z},
                                      colours != nullptr ? colours[v] : 0u,
                                      {0.0f, 0.0f},
                                      {0.0f, 0.0f},
                                      float(links[v] - *low)};
                            // A missing coordinate set keeps the zeros written above.
                            if (uv0 != nullptr)
                                std::memcpy(vertex.Uv0, &uv0->Get_Array()[v], sizeof(vertex.Uv0));
                            if (uv1 != nullptr)
                                std::memcpy(vertex.Uv1, &uv1->Get_Array()[v], sizeof(vertex.Uv1));
                        }
                        // The model takes over the creation reference. Clearing the local pointer
                        // keeps the release below for the paths where the buffer or its lock
                        // failed.
                        skinVertexBuffer = buffer;
                        firstBone = *low;
                        boneSpan = *high - *low + 1;
                        buffer = nullptr;
                    }
                }
                if (buffer != nullptr)
                    buffer->Release_Ref();
            }
        }
    }
    first = firstBone;
    span = boneSpan;
    return skinVertexBuffer;
}

void MeshModelClass::Get_Deformed_Vertices_And_Normals(Vector3* positions, Vector3* normals, const HTreeClass* pose)
{
    const int32_t count = Get_Vertex_Count();
    const Vector3* source = Get_Vertex_Array();
    const Vector3* sourceNormals = Get_Vertex_Normal_Array();
    const uint16_t* links = Get_Bone_Links();
    // Without source arrays the output is left unwritten, so the caller's buffers keep what they
    // held.
    if (source == nullptr || sourceNormals == nullptr)
        return;
    if (pose == nullptr || links == nullptr || pose->Num_Pivots() <= 0) {
        std::copy(source, source + count, positions);
        std::copy(sourceNormals, sourceNormals + count, normals);
        return;
    }
    // Works in runs of equal links, so the transform is looked up once per run: links 3, 3, 3, 7
    // take two look-ups. The inner loop advances v, and its first step always matches, so the
    // outer loop needs no increment.
    for (int32_t v = 0; v < count;) {
        const uint16_t link = links[v];
        const Matrix3D& transform = pose->Get_Transform(link < pose->Num_Pivots() ? link : 0);
        for (; v < count && links[v] == link; ++v) {
            positions[v] = transform.Transform_Vector(source[v]);
            normals[v] = transform.Rotate_Vector(sourceNormals[v]);
        }
    }
}
