/*
 * Ties a reference-counted model, which clones share, to a placed mesh that can be drawn, hit and
 * decorated with decals. Render draws nothing itself: it culls, registers the model on first use,
 * copies lighting and opacity values into the mesh and queues work with the mesh renderer, and
 * Render_Material_Pass later draws from those copies. Ray and oriented box queries are carried
 * into object space and their hits turned back to world space. Make_Unique must run before the
 * geometry is changed, or every sharing mesh changes too. The loader wraps a loaded mesh in a
 * prototype that hands out clones.
 */
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"

#include <atomic>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Frustum.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DecalMesh.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshRendererInterface.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Atomic, so meshes made on different threads draw different ids. fetch_add returns the old value,
// hence the + 1: the first mesh gets id 1.
std::atomic<int32_t> meshCounter{0};

// Render-info override flags the mesh reads.
constexpr uint32_t OVERRIDE_PASSES_ONLY = 0x4;
// Read only together with the bit above: it lets the base draws back in for meshes whose shader
// tests alpha or has source blend function 2.
constexpr uint32_t OVERRIDE_ALPHA_TESTED_TOO = 0x8;

// Scratch arrays of the render thread (deformed positions, the bone palette).
thread_local std::vector<Vector3> deformedPositions;
// Resized for each use, so the storage carries over from mesh to mesh, while the contents hold
// only until the next use on the same thread.
thread_local std::vector<float> bonePalette;

// The mask bits of the model file's collision types: attribute bits 4 to 10 become bits 1 to 7.
uint32_t Collision_Mask_Of(uint32_t attributes)
{
    // For example, attributes 0x30 give 0x3 * 2 = 0x6. Bit 0 of the mask is never set here.
    return ((attributes >> 4) & 0xFF) * 2;
}

// The oriented box moved by `transform`.
OrientedBoxClass Transformed_Box(const OrientedBoxClass& box, const Matrix3D& transform)
{
    // The centre moves as a point while the basis is only rotated. The extent is kept as it is,
    // which presumes a transform without scale.
    return OrientedBoxClass(transform.Transform_Vector(box.Center), box.Extent, transform.Get_Rotation() * box.Basis);
}

} // namespace

MeshClass::MeshClass() : meshId(meshCounter.fetch_add(1) + 1) {}

// The copy shares the model under a reference of its own and draws a new id. Decals and the values
// taken from a render info are not copied; lightEnvironment in particular points into its own
// mesh, so a copied pointer would refer to the source's lights.
MeshClass::MeshClass(const MeshClass& source)
    : Y3DMPO(), RenderObjClass(source), model(source.model), skinBatchFirstVertex(source.skinBatchFirstVertex),
      meshId(meshCounter.fetch_add(1) + 1)
{
    if (model != nullptr)
        model->Add_Ref();
}

MeshClass::~MeshClass()
{
    if (model != nullptr)
        model->Release_Ref();
    if (decalMesh != nullptr)
        decalMesh->Release_Ref();
}

RenderObjClass* MeshClass::Clone() const
{
    return new MeshClass(*this);
}

// Any earlier model and decals are dropped before reading, so a failed load does not bring them
// back. The collision mask, hidden state and blend flags change only after the model has loaded.
int32_t MeshClass::Load_Y3D(ChunkReaderClass& reader, std::string* failure)
{
    Ref_Ptr_Release(model);
    Ref_Ptr_Release(decalMesh);
    model = new MeshModelClass;
    if (model->Load_Y3D(reader, failure) != MeshModelClass::LOAD_OK) {
        Ref_Ptr_Release(model);
        return LOAD_ERROR;
    }
    const uint32_t attributes = model->Get_Attributes();
    Set_Collision_Mask(Collision_Mask_Of(attributes));
    Set_Hidden((attributes & 0x1000) != 0);

    const MeshMatDescClass& description = *model->Peek_Default_Description();
    bool translucent = false;
    bool additive = false;
    // A model with the SORT flag counts as alpha-tested whatever its shaders say, since judge
    // never sets a result back to false.
    bool alphaTested = model->Get_Flag(MeshGeometryClass::SORT);
    // Folds one shader into the three results, so a single matching polygon marks the whole mesh.
    // Source 1 with destination 0 is neither translucent nor additive. Source 1 with destination 1
    // is both, but with alpha test on it is additive and alpha-tested, not translucent.
    auto judge = [&](ShaderClass shader) {
        const uint32_t destination = shader.Get_Dst_Blend_Func();
        const uint32_t source = shader.Get_Src_Blend_Func();
        const bool tested = (shader.Get_Bits() & ShaderClass::ALPHA_TEST) != 0;
        if ((destination != 0 || source != 1) && !tested)
            translucent = true;
        if (destination == 1 && source == 1)
            additive = true;
        if (tested)
            alphaTested = true;
    };
    // Only pass 0 is judged: polygon by polygon if it has a shader array, otherwise through the
    // one shader all polygons share.
    if (description.Has_Shader_Array(0)) {
        for (int32_t p = 0; p < model->Get_Polygon_Count(); ++p)
            judge(description.Get_Shader(p, 0));
    } else {
        judge(description.Get_Single_Shader(0));
    }
    Set_Alpha_Tested(alphaTested);
    Set_Translucent(translucent);
    Set_Additive(additive);
    return LOAD_OK;
}

// The caller must release the returned model; null if there is none.
MeshModelClass* MeshClass::Get_Model() const
{
    if (model != nullptr)
        model->Add_Ref();
    return model;
}

// A mesh that is the model's only holder keeps it unless force is set. The copy is made before the
// release, because with force that release may drop the last reference and free the source. Model
// pointers peeked earlier must not be used afterwards.
void MeshClass::Make_Unique(bool force)
{
    if (model == nullptr || (model->Num_Refs() <= 1 && !force))
        return;
    MeshModelClass* copy = new MeshModelClass(*model);
    model->Release_Ref();
    model = copy;
}

// ---- names, counts, bounds ----

const char* MeshClass::Get_Name() const
{
    return model != nullptr ? model->Get_Name() : RenderObjClass::Get_Name();
}

void MeshClass::Set_Name(const char* name)
{
    if (model != nullptr)
        model->Set_Name(name);
}

int32_t MeshClass::Get_Polygon_Count() const
{
    // Counts triangles as drawn, not as stored: 100 polygons in a description of 2 passes report
    // 200.
    return model != nullptr ? model->Peek_Current_Description()->Get_Pass_Count() * model->Get_Polygon_Count() : 0;
}

void MeshClass::Get_Local_Sphere(SphereClass& sphere) const
{
    if (model == nullptr) {
        sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        return;
    }
    model->Get_Bounding_Sphere(sphere.Center, sphere.Radius);
}

void MeshClass::Get_Local_Box(AxisBoxClass& box) const
{
    if (model == nullptr) {
        box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
        return;
    }
    model->Get_Bounding_Box(box.Center, box.Extent);
}

void MeshClass::Refresh_Bounds() const
{
    SphereClass sphere;
    Get_Local_Sphere(sphere);
    // The transform field is read directly below, so it has to be brought up to date first.
    Validate_Transform();
    worldSphere.Center = transform.Transform_Vector(sphere.Center);
    worldSphere.Radius = sphere.Radius;
    // Such meshes turn to face something, as in Ray_Transform, so the stored rotation says nothing
    // about their extent. The box is the cube around the world sphere instead: radius 2 gives an
    // extent of 2 on each axis.
    if (model != nullptr &&
        (model->Get_Flag(MeshGeometryClass::ALIGNED) || model->Get_Flag(MeshGeometryClass::ORIENTED))) {
        worldBox = AxisBoxClass(worldSphere.Center, Vector3(sphere.Radius, sphere.Radius, sphere.Radius));
    } else {
        AxisBoxClass box;
        Get_Local_Box(box);
        Matrix3D::Transform_Center_Extent_AABox(transform, box.Center, box.Extent, worldBox.Center, worldBox.Extent);
    }
    flags |= FLAG_BOUNDS_VALID;
}

int32_t MeshClass::Get_Sort_Level() const
{
    return model != nullptr ? model->Get_Sort_Level() : 0;
}

void MeshClass::Set_Sort_Level(int32_t level)
{
    // Only the low byte is kept, so 256 becomes 0, which Render takes as having no sort level. The
    // level is stored in the model and so changes for all meshes sharing it.
    if (model != nullptr)
        model->Set_Sort_Level(uint8_t(level & 0xFF));
}

MaterialInfoClass* MeshClass::Get_Material_Info()
{
    MaterialInfoClass* info = model != nullptr ? model->Peek_Material_Info() : nullptr;
    if (info != nullptr)
        info->Add_Ref();
    return info;
}

void MeshClass::Add_Dependencies_To_List(DynamicVectorClass<StringClass>& files, bool texturesOnly)
{
    if (const MaterialInfoClass* info = model != nullptr ? model->Peek_Material_Info() : nullptr) {
        for (int32_t i = 0; i < info->Texture_Count(); ++i) {
            const TextureClass* texture = info->Peek_Texture(i);
            if (texture == nullptr)
                continue;
            // The full path is preferred; the plain texture name stands in when the path is empty.
            const std::string& path =
                texture->Get_Full_Path().empty() ? texture->Get_Texture_Name() : texture->Get_Full_Path();
            files.Add(StringClass(path.c_str()));
        }
    }
    RenderObjClass::Add_Dependencies_To_List(files, texturesOnly);
}

// ---- scaling ----

void MeshClass::Scale(float factor)
{
    // Besides saving work, this keeps a scale by exactly 1 from giving the mesh its own copy of a
    // shared model.
    if (factor == 1.0f)
        return;
    Scale_Non_Uniform(factor, factor, factor);
}

void MeshClass::Scale_Non_Uniform(float x, float y, float z)
{
    if (model == nullptr)
        return;
    // The order matters: first the mesh gets its own model, then that model its own vertex arrays,
    // which a copied model may still share. Scaling before both steps would resize other meshes as
    // well.
    Make_Unique();
    model->Make_Vertex_Arrays_Unique();
    model->Scale(x, y, z);
    Invalidate_Bounds();
    // The container's bounds take in this mesh, so they are rebuilt once the mesh's own have been
    // invalidated.
    if (RenderObjClass* owner = Get_Container())
        owner->Update_Local_Bounds();
}

// ---- decals ----

void MeshClass::Create_Decal(DecalGeneratorClass* generator)
{
    if (generator == nullptr || model == nullptr || Is_Hidden())
        return;
    const OrientedBoxClass& worldBox = generator->Get_World_Box();
    SimpleDynVecClass<uint32_t> candidates;
    // A skin's shape depends on the current pose, so its vertices are deformed first and tested
    // against the box in world space. The decal mesh gets the same positions, which keeps the
    // decal on the surface that was tested.
    if (model->Get_Flag(MeshGeometryClass::SKIN)) {
        std::vector<Vector3> positions(size_t(model->Get_Vertex_Count()));
        std::vector<Vector3> normals(positions.size());
        Get_Deformed_Vertices(positions.data(), normals.data());
        model->Collect_Box_Polygons_Deformed(worldBox, positions.data(), candidates);
        // Also needed for &candidates[0] below, which must have at least one entry. A decal mesh
        // is thus created only when there is something to put on it.
        if (candidates.Count() == 0)
            return;
        if (decalMesh == nullptr)
            decalMesh = new SkinDecalMeshClass(this);
        decalMesh->Create_Decal(*generator, worldBox, &candidates[0], uint32_t(candidates.Count()), positions.data());
        return;
    }
    // The projector's box in the mesh's object space.
    Matrix3D inverse;
    // This inverse holds only for a transform without scale, which is also why the extent can be
    // reused unchanged.
    Get_Transform().Get_Orthogonal_Inverse(inverse);
    OrientedBoxClass box;
    box.Center = inverse.Transform_Vector(worldBox.Center);
    box.Extent = worldBox.Extent;
    // The translation is zero because only the rotation of the product is wanted: the box's axes
    // as seen from the mesh.
    box.Basis = (inverse * Matrix3D(worldBox.Basis, Vector3{0.0f, 0.0f, 0.0f})).Get_Rotation();
    model->Collect_Box_Polygons(box, candidates);
    if (candidates.Count() == 0)
        return;
    if (decalMesh == nullptr)
        decalMesh = new RigidDecalMeshClass(this);
    decalMesh->Create_Decal(*generator, box, &candidates[0], uint32_t(candidates.Count()), nullptr);
}

void MeshClass::Delete_Decal(uint32_t id)
{
    if (decalMesh != nullptr)
        decalMesh->Delete_Decal(id);
}

void MeshClass::Set_Decal_Mesh(DecalMeshClass* decals)
{
    // Counted before the release, so passing the decal mesh already held does not free it.
    if (decals != nullptr)
        decals->Add_Ref();
    if (decalMesh != nullptr)
        decalMesh->Release_Ref();
    decalMesh = decals;
}

// ---- rendering ----

void MeshClass::Take_Render_Values(RenderInfoClass& info)
{
    // Drawing happens after Render has returned, when the info may hold another object's lights,
    // so the environment is copied and the pointer refers to the mesh's own copy. There is one set
    // per mesh: taking values again before the draw replaces the first set.
    if (info.LightEnvironment != nullptr) {
        lightEnvironmentCopy = *info.LightEnvironment;
        lightEnvironment = &lightEnvironmentCopy;
    } else {
        lightEnvironment = nullptr;
    }
    objectValue = info.ObjectValue;
    opacityOverride = info.OpacityOverride;
    emissiveScale = info.EmissiveScale;
}

void MeshClass::Render(RenderInfoClass& info)
{
    if (model == nullptr || !Is_Not_Hidden())
        return;
    const uint8_t sortLevel = model->Get_Sort_Level();
    // With the lists enabled, a mesh with a non-zero level is only put on its list. The values are
    // taken now, while this info is at hand.
    if (YY3D::Are_Static_Sort_Lists_Enabled() && sortLevel != 0) {
        Take_Render_Values(info);
        YY3D::Add_To_Static_Sort_List(this, sortLevel);
        return;
    }
    CameraClass& camera = info.Camera;
    camera.Update_Frustum();
    const bool skin = model->Get_Flag(MeshGeometryClass::SKIN);
    // Skins are not culled here, since their vertices follow the container's bones and the box
    // placed by this mesh's transform need not enclose them.
    if (!skin) {
        const AxisBoxClass& box = Get_Bounding_Box();
        if (testBoxAgainstFrustum(camera.Get_Frustum(), box.Center, box.Extent) == FRUSTUM_OUTSIDE)
            return;
    }
    // Headless: no batcher, nothing registered or queued.
    MeshRendererInterface* renderer = YY3D::Peek_Mesh_Renderer();
    if (renderer == nullptr)
        return;
    // Registration waits until a mesh with this model first passes the tests above. Clones sharing
    // the model then find its polygon renderers already there.
    if (!model->Has_Polygon_Renderers())
        model->Register_For_Rendering();
    // Skipped for a non-zero level, so values taken when the mesh went onto a static sort list are
    // not overwritten when it is rendered from there.
    if (sortLevel == 0)
        Take_Render_Values(info);
    PolygonRendererClass* first = model->Peek_First_Polygon_Renderer();
    if (first == nullptr)
        return;
    // Passes and the skin are queued with the container of the first polygon renderer.
    FVFCategoryContainer* container = first->Peek_Container();
    const uint32_t overrides = info.Current_Override_Flags();
    const ShaderClass shader = model->Peek_Current_Description()->Get_Single_Shader(0);
    const bool alphaShader = (shader.Get_Bits() & ShaderClass::ALPHA_TEST) != 0 || shader.Get_Src_Blend_Func() == 2;
    bool queued = false;
    // Without the passes-only bit the base draws are always queued. With it they are left out,
    // unless the second bit is set too and the shader qualifies: overrides 0xC with an
    // alpha-tested shader still queue them, 0x4 alone does not.
    if ((overrides & OVERRIDE_PASSES_ONLY) == 0 || (alphaShader && (overrides & OVERRIDE_ALPHA_TESTED_TOO) != 0)) {
        for (MultiListIterator<PolygonRendererClass> it(model->Get_Polygon_Renderers()); !it.Is_Done(); it.Next()) {
            renderer->Add_Visible_Mesh(it.Peek_Obj(), this);
            queued = true;
        }
    }
    for (int32_t i = 0; i < info.Additional_Pass_Count(); ++i) {
        MaterialPassClass* pass = info.Peek_Additional_Pass(i);
        if (pass == nullptr)
            continue;
        renderer->Add_Visible_Material_Pass(container, pass, this, (overrides & OVERRIDE_PASSES_ONLY) != 0);
        queued = true;
    }
    // Queued once per call, and only if a base draw or a pass will use the deformed vertices.
    if (queued && skin)
        renderer->Add_Visible_Skin(container, this);
    if (decalMesh != nullptr && decalMesh->Decal_Count() > 0 && (overrides & OVERRIDE_PASSES_ONLY) == 0) {
        const SphereClass& sphere = Get_Bounding_Sphere();
        const Vector3 center = camera.Get_View_Matrix().Transform_Vector(sphere.Center);
        // The camera looks down negative Z, so the right side is the distance to the near side of
        // the sphere. A centre at Z -50 with radius 5 gives 45, and the decals are queued only if
        // the limit is greater than that.
        if (decal_depth_limit > -center.Z - sphere.Radius)
            renderer->Add_Decal_Mesh(decalMesh);
    }
}

// Draws one pass over the mesh's triangles with the opacity and emissive values that
// Take_Render_Values stored. The material belongs to the pass, which other meshes may draw too, so
// it is altered for this draw only and then put back.
void MeshClass::Render_Material_Pass(MaterialPassClass* pass, IndexBufferClass* indices)
{
    if (model == nullptr || pass == nullptr)
        return;
    if (lightEnvironment != nullptr)
        RenderDevice::Set_Light_Environment(lightEnvironment);
    VertexMaterialClass* material = pass->Peek_Material();
    const float savedOpacity = material != nullptr ? material->Get_Opacity() : 1.0f;
    const Vector3 savedEmissive = material != nullptr ? material->Get_Emissive() : Vector3();
    if (material != nullptr && opacityOverride != 1.0f)
        material->Set_Opacity(opacityOverride);
    if (material != nullptr && emissiveScale != 1.0f)
        material->Set_Emissive(savedEmissive * emissiveScale);
    // Has to come after the opacity and emissive changes, so that the material is handed over with
    // the values for this mesh.
    pass->Install_Materials();
    // The indices already count from the container's first vertex; only a skin in a batch is moved,
    // as for the mesh's own draw.
    RenderDevice::Set_Index_Buffer(indices, uint16_t(skinBatchFirstVertex));
    // A skin's vertices are already in world space.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD,
                                model->Get_Flag(MeshGeometryClass::SKIN) ? Matrix3D() : Get_Transform());
    for (MultiListIterator<PolygonRendererClass> it(model->Get_Polygon_Renderers()); !it.Is_Done(); it.Next()) {
        const PolygonRendererClass* registration = it.Peek_Obj();
        // The model's list holds registrations for each of its own passes. Taking only those of
        // pass 0 draws every triangle once; otherwise a mesh with two passes would get the extra
        // pass twice.
        if (registration->Pass != 0)
            continue;
        const auto firstIndex = uint16_t(registration->FirstIndex);
        const auto minVertex = uint16_t(registration->MinVertexIndex);
        const auto vertexCount = uint16_t(registration->VertexIndexRange);
        if (registration->Strip) {
            // A strip of n indices holds n - 2 triangles, so 3 indices give 1. With fewer, the
            // count would be zero or wrap around in the unsigned cast.
            if (registration->IndexCount >= 3)
                RenderDevice::Draw_Strip(firstIndex, uint16_t(registration->IndexCount - 2), minVertex, vertexCount);
        } else {
            RenderDevice::Draw_Triangles(firstIndex, uint16_t(registration->IndexCount / 3), minVertex, vertexCount);
        }
    }
    // Restored only after the draws: the installed state sits in the device layer's caches until a
    // draw sends it, so restoring earlier could undo the override.
    if (material != nullptr) {
        material->Set_Opacity(savedOpacity);
        material->Set_Emissive(savedEmissive);
    }
    pass->UnInstall_Materials();
}

void MeshClass::Render_Special(SpecialRenderInfoClass& info)
{
    if (model == nullptr)
        return;
    if (info.RenderType == SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID) {
        // SpecialData is untyped and the cast unchecked, so for this render type the caller must
        // supply a ScreenIdRasterizerClass or null.
        auto* rasterizer = static_cast<ScreenIdRasterizerClass*>(info.SpecialData);
        if (rasterizer == nullptr || !Is_Not_Hidden())
            return;
        ScreenIdBufferClass& buffer = rasterizer->Get_Buffer();
        // The flag lives in the rasterizer's buffer, which outlasts this mesh, so both ways out
        // below set it back to false.
        buffer.TwoSided = model->Get_Flag(MeshGeometryClass::TWO_SIDED);
        const Vector3* positions = model->Get_Vertex_Array();
        if (model->Get_Flag(MeshGeometryClass::SKIN)) {
            const RenderObjClass* owner = Get_Container();
            // Without a container there is no pose to deform the skin with, so nothing is drawn.
            if (owner == nullptr) {
                buffer.TwoSided = false;
                return;
            }
            deformedPositions.resize(size_t(model->Get_Vertex_Count()));
            model->Get_Deformed_Vertices(deformedPositions.data(), owner->Get_HTree());
            positions = deformedPositions.data();
            // The deformed positions are already in world space; the mesh's own transform would
            // move them a second time.
            rasterizer->Set_Model_Transform(Matrix3D());
        } else {
            rasterizer->Set_Model_Transform(Get_Transform());
        }
        rasterizer->Render_Triangles(positions, model->Get_Vertex_Count(), model->Get_Polygon_Array(),
                                     model->Get_Polygon_Count(), Get_Bounding_Box());
        buffer.TwoSided = false;
    } else if (info.RenderType == SpecialRenderInfoClass::SPECIAL_RENDER_COVERAGE) {
        const RenderObjClass* owner = Get_Container();
        model->Rasterize(info, Get_Transform(), owner != nullptr ? owner->Get_HTree() : nullptr);
    }
}

// ---- collision ----

Matrix3D MeshClass::Ray_Transform(const RayCollisionQuery& query) const
{
    // Meshes that turn to the viewer have no fixed orientation to test, so the ray plays the line
    // of sight. An aligned mesh faces against the ray's direction, so for a ray along +X it looks
    // toward -X; an oriented one faces the ray's start point. The position is kept and the roll is
    // 0. The model must not be null, which Cast_Ray checks first.
    Matrix3D result = Get_Transform();
    const Vector3 position = result.Get_Translation();
    if (model->Get_Flag(MeshGeometryClass::ALIGNED)) {
        Matrix3D::Object_Look_At(result, position, position - query.Ray.Get_Dir(), 0.0f);
    } else if (model->Get_Flag(MeshGeometryClass::ORIENTED)) {
        Matrix3D::Object_Look_At(result, position, query.Ray.Get_P0(), 0.0f);
    }
    return result;
}

bool MeshClass::Cast_Ray(RayCollisionQuery& query)
{
    if (model == nullptr || (query.CollisionType & int32_t(Get_Collision_Mask())) == 0)
        return false;
    // A result already marked StartBad is left as it stands; this mesh adds nothing to it.
    if (query.Result == nullptr || query.Result->StartBad)
        return false;
    if (query.SkipTranslucent && Is_Translucent())
        return false;
    if (Is_Hidden() && !query.IncludeHidden)
        return false;
    // Unlike the plain hidden state, this one cannot be overridden by IncludeHidden.
    if (Is_Hidden_By_Animation())
        return false;
    const Matrix3D world = Ray_Transform(query);
    Matrix3D inverse;
    world.Get_Inverse(inverse);
    // The local query writes into the caller's own result, so after a hit the normal and contact
    // point are in object space until they are turned back below.
    RayCollisionQuery local(
        LineSegmentClass(inverse.Transform_Vector(query.Ray.Get_P0()), inverse.Transform_Vector(query.Ray.Get_P1())),
        query.Result, query.CollisionType);
    // These two are not constructor arguments and must be carried over by hand.
    local.SkipTranslucent = query.SkipTranslucent;
    local.IncludeHidden = query.IncludeHidden;
    if (!model->Cast_Ray(local))
        return false;
    query.CollidedRenderObj = this;
    // The normal is a direction and only rotates. The contact point also needs the translation,
    // and is converted only when the query asked for it.
    query.Result->Normal = world.Rotate_Vector(query.Result->Normal);
    if (query.Result->ComputeContactPoint)
        query.Result->ContactPoint = world.Transform_Vector(query.Result->ContactPoint);
    return true;
}

bool MeshClass::Cast_AABox(AABoxCollisionTestClass& query)
{
    if (model == nullptr || (query.CollisionType & int32_t(Get_Collision_Mask())) == 0)
        return false;
    if (query.Result == nullptr || query.Result->StartBad)
        return false;
    // The model takes the world-space box together with the transform, so no result has to be
    // converted here. Hidden and translucent meshes are not skipped as they are for rays.
    if (!model->Cast_World_Space_AABox(query, Get_Transform()))
        return false;
    query.CollidedRenderObj = this;
    return true;
}

bool MeshClass::Cast_OBBox(OBBoxCollisionTestClass& query)
{
    if (model == nullptr || (query.CollisionType & int32_t(Get_Collision_Mask())) == 0)
        return false;
    if (query.Result == nullptr || query.Result->StartBad)
        return false;
    const Matrix3D& world = Get_Transform();
    Matrix3D inverse;
    world.Get_Inverse(inverse);
    // The move is a direction, so it is rotated without the translation that the box's centre
    // gets. The result is again the caller's own object.
    OBBoxCollisionTestClass local(Transformed_Box(query.Box, inverse), inverse.Rotate_Vector(query.Move), query.Result,
                                  query.CollisionType);
    if (!model->Cast_OBBox(local))
        return false;
    query.CollidedRenderObj = this;
    query.Result->Normal = world.Rotate_Vector(query.Result->Normal);
    if (query.Result->ComputeContactPoint)
        query.Result->ContactPoint = world.Transform_Vector(query.Result->ContactPoint);
    return true;
}

bool MeshClass::Intersect_AABox(AABoxIntersectionTestClass& query)
{
    if (model == nullptr || (query.CollisionType & int32_t(Get_Collision_Mask())) == 0)
        return false;
    Matrix3D inverse;
    Get_Transform().Get_Inverse(inverse);
    // A box along the world axes is usually tilted in object space, so it becomes an oriented box
    // before it is transformed. The answer is only yes or no; the query is not written to.
    OBBoxIntersectionTestClass local(
        Transformed_Box(OrientedBoxClass(query.Box.Center, query.Box.Extent, Matrix3x3()), inverse),
        query.CollisionType);
    return model->Intersect_OBBox(local);
}

bool MeshClass::Intersect_OBBox(OBBoxIntersectionTestClass& query)
{
    if (model == nullptr || (query.CollisionType & int32_t(Get_Collision_Mask())) == 0)
        return false;
    Matrix3D inverse;
    Get_Transform().Get_Inverse(inverse);
    OBBoxIntersectionTestClass local(Transformed_Box(query.Box, inverse), query.CollisionType);
    return model->Intersect_OBBox(local);
}

// ---- skins ----

bool MeshClass::Can_Use_Palette_Skinning()
{
    if (model == nullptr || !model->Get_Flag(MeshGeometryClass::SKIN))
        return false;
    const RenderObjClass* owner = Get_Container();
    const HTreeClass* pose = owner != nullptr ? owner->Get_HTree() : nullptr;
    if (pose == nullptr)
        return false;
    // Both are filled in by the call below and describe the run of bones the skin's vertices use.
    int32_t firstBone = 0;
    int32_t span = 0;
    if (model->Get_Skin_Vertex_Buffer(firstBone, span) == nullptr)
        return false;
    // The run must fit into one palette and lie wholly within the pose: a first bone of 10 with a
    // span of 20 needs at least 30 pivots.
    return span <= MAX_PALETTE_BONES && pose->Num_Pivots() >= firstBone + span;
}

void MeshClass::Set_Bone_Palette()
{
    if (model == nullptr)
        return;
    int32_t firstBone = 0;
    int32_t span = 0;
    DeviceVertexBufferClass* buffer = model->Get_Skin_Vertex_Buffer(firstBone, span);
    const RenderObjClass* owner = Get_Container();
    const HTreeClass* pose = owner != nullptr ? owner->Get_HTree() : nullptr;
    if (buffer == nullptr || pose == nullptr)
        return;
    // Each bone takes 12 floats, 3 rows of 4, and firstBone becomes entry 0. Row 1, column 2 of
    // entry 2 lands at 2 * 12 + 1 * 4 + 2 = 30.
    bonePalette.resize(size_t(span) * 12);
    for (int32_t i = 0; i < span; ++i) {
        // A bone beyond the end of the pose falls back to pivot 0, which keeps the read within the
        // pose.
        const int32_t pivot = firstBone + i < pose->Num_Pivots() ? firstBone + i : 0;
        const Matrix3D& transform = pose->Get_Transform(pivot);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                bonePalette[size_t(i) * 12 + size_t(row) * 4 + size_t(column)] = transform[row][column];
    }
    RenderDevice::Set_Vertex_Buffer(buffer, 0);
    RenderDevice::Set_Skin_Bones(bonePalette.data(), uint32_t(span));
}

// Both arrays need room for the model's whole vertex count. Without a model they are left
// untouched, and without a container the model is given a null pose.
void MeshClass::Get_Deformed_Vertices(Vector3* positions, Vector3* normals)
{
    if (model == nullptr)
        return;
    const RenderObjClass* owner = Get_Container();
    model->Get_Deformed_Vertices_And_Normals(positions, normals, owner != nullptr ? owner->Get_HTree() : nullptr);
}

// ---- prototype and loader ----

MeshPrototypeClass::MeshPrototypeClass(MeshClass* loaded) : mesh(loaded)
{
    // The prototype's reference is separate from the one the loader holds and gives up. The mesh
    // must not be null.
    mesh->Add_Ref();
}

MeshPrototypeClass::~MeshPrototypeClass()
{
    mesh->Release_Ref();
}

const char* MeshPrototypeClass::Get_Name() const
{
    return mesh->Get_Name();
}

RenderObjClass* MeshPrototypeClass::Create()
{
    // The clone shares the prototype's model, so creating one copies no geometry.
    return mesh->Clone();
}

namespace {
// One per thread, so loads running side by side do not overwrite each other's message.
thread_local std::string lastMeshFailure;
}

PrototypeClass* MeshLoaderClass::Load(ChunkReaderClass& reader)
{
    lastMeshFailure.clear();
    auto* mesh = new MeshClass;
    PrototypeClass* prototype = nullptr;
    if (mesh->Load_Y3D(reader, &lastMeshFailure) == MeshClass::LOAD_OK)
        prototype = new MeshPrototypeClass(mesh);
    // Gives up the reference from new. After a success the prototype's reference keeps the mesh
    // alive; after a failure this frees the mesh and null is returned.
    mesh->Release_Ref();
    return prototype;
}

const char* MeshLoaderClass::Last_Failure() const
{
    // The pointer leads into the thread's own string: ask on the thread that did the loading, and
    // copy the text before its next Load clears it.
    return lastMeshFailure.empty() ? nullptr : lastMeshFailure.c_str();
}
