// Model files from outside (archives, mods) through the asset manager with every loader of the
// program registered. After each file: every prototype kept has a non-empty name other than "NULL",
// no two share a name (ignoring case), each is found by its name and makes an object of that name.
// Every tree kept has a root and parents before their children; every animation answers its queries
// for every pivot at frames inside and outside its range and poses a copy of its tree.
// Every hierarchical LOD model made (from HLod, hierarchical-model and distance-LOD chunks) holds
// only models it contains, answers its level, bone and proxy queries in and out of range, poses,
// casts, clones and evaluates its bones by name; every collection contains its members and answers
// its proxy and snap-point queries. Every aggregate (its loader registered too) makes an object of
// its base model's kind (or nothing when the base cannot be made) whose sub-objects on each bone are
// all held by it; a base that keeps names carries the aggregate's name.
// The same bytes are then read as a run of mesh texture definition chunks: every texture made has a
// lower-case name of at most 255 bytes and is the one the texture table holds under that name.
// Every mesh kept holds only triangles and shade indices inside its vertices, at most 65535 indices
// over its passes, and answers a ray, a box sweep and a copy; a scaled clone leaves the prototype's
// model as it was.
// Every emitter (chunk 0x500, its loader registered too) has a buffer of 2 to 16,384 particles.
// Every box (chunk 0x740) has a name of at most 31 characters and collision type 1; every ring and
// sphere (0x742, 0x741) keeps its key times in order, and at any time inside its keys each channel
// gives a value between its smallest and largest key (equal times are a step, never a division by
// zero); their clones keep the name.
// Every dazzle (chunk 0x900) has a name of at most 255 bytes and, with no dazzle types loaded, type
// 0 and radius 0; its clone keeps both.
// Then as vertex-material chunks (0x2B): each load leaves the reader at the material's level, the
// name stays within 255 bytes, copies hold mappers of their own, and every mapper built from the
// argument texts calculates its matrix over a wrapping clock (a grid stays on one of its frames).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/Aggregate.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Collection.h"
#include "Renderer/YY3D2/Common/renderdevice/Dazzle.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

void Check_Trees(YY3DAssetManager& manager)
{
    HTreeManagerClass& trees = manager.Peek_Tree_Store();
    for (int32_t t = 0; t < trees.Num_Trees(); ++t) {
        HTreeClass* tree = trees.Get_Tree_By_Index(t);
        Fuzz::check(tree->Num_Pivots() > 0 && manager.Get_HTree(tree->Get_Name()) == tree);
        for (int32_t i = 1; i < tree->Num_Pivots(); ++i)
            Fuzz::check(tree->Get_Parent_Index(i) < i);
        HTreeClass copy(*tree);
        copy.Pose_Base(Matrix3D());
    }
}

void Check_Animations(YY3DAssetManager& manager)
{
    AssetIterator* iterator = manager.Create_HAnim_Iterator();
    for (iterator->First(); !iterator->Is_Done(); iterator->Next()) {
        HAnimClass* animation = manager.Get_HAnim(iterator->Current_Item_Name());
        Fuzz::check(animation != nullptr);
        const HTreeClass* tree = manager.Get_HTree(animation->Get_HName());
        Fuzz::check(tree != nullptr && animation->Get_Num_Pivots() == tree->Num_Pivots());
        const float last = float(animation->Get_Num_Frames());
        for (float frame : {0.0f, 0.5f, last - 0.5f, last + 3.0f, -2.0f}) {
            for (int32_t pivot = -1; pivot <= animation->Get_Num_Pivots(); ++pivot) {
                Vector3 translation;
                Quaternion orientation;
                Matrix3D transform;
                animation->Get_Translation(translation, pivot, frame);
                animation->Get_Orientation(orientation, pivot, frame);
                animation->Get_Transform(transform, pivot, frame);
                animation->Get_Visibility(pivot, frame);
            }
            HTreeClass copy(*tree);
            if (animation->Uses_Generic_Pose() == 0) {
                copy.Pose_Raw_Animation(Matrix3D(), static_cast<HRawAnimClass*>(animation), frame);
            } else {
                copy.Pose_Animation(Matrix3D(), animation, frame);
            }
            Matrix3D out;
            copy.Evaluate_Animated_Pivot(animation, copy.Num_Pivots() - 1, frame, Matrix3D(), out);
        }
        animation->Release_Ref();
    }
    manager.Release_Iterator(iterator);
}

void Check_Mesh(MeshClass& mesh)
{
    MeshModelClass* model = mesh.Peek_Model();
    Fuzz::check(model != nullptr);
    const int32_t vertices = model->Get_Vertex_Count();
    const int32_t triangles = model->Get_Polygon_Count();
    Fuzz::check(vertices > 0 && vertices <= 0x10000 && triangles > 0);
    Fuzz::check(int64_t(triangles) * model->Peek_Current_Description()->Get_Pass_Count() * 3 <= 0xFFFF);
    for (int32_t p = 0; p < triangles; ++p)
        for (int corner = 0; corner < 3; ++corner)
            Fuzz::check(model->Get_Polygon_Array()[p][corner] < vertices);
    if (const uint32_t* shade = model->Get_Shade_Indices())
        for (int32_t v = 0; v < vertices; ++v)
            Fuzz::check(shade[v] < uint32_t(vertices));
    CollisionResult result;
    RayCollisionQuery ray(LineSegmentClass({-3.0f, -2.0f, -1.0f}, {3.0f, 2.0f, 1.0f}), &result, 0xFF);
    ray.IncludeHidden = true;
    mesh.Cast_Ray(ray);
    CollisionResult sweep;
    AABoxCollisionTestClass box(AxisBoxClass({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}), {1.0f, 0.0f, 0.0f}, &sweep, 0xFF);
    mesh.Cast_AABox(box);
    MeshModelClass copy(*model);
    Fuzz::check(copy.Get_Vertex_Count() == vertices);
    auto* clone = static_cast<MeshClass*>(mesh.Clone());
    const Vector3 before = model->Get_Vertex_Array()[0];
    clone->Scale(2.0f);
    Fuzz::check(std::memcmp(&before, &model->Get_Vertex_Array()[0], sizeof(before)) == 0);
    clone->Release_Ref();
}

void Check_HLod(YY3DAssetManager& manager, HLodClass& hlod)
{
    const int32_t levels = hlod.Get_LOD_Count();
    Fuzz::check(levels >= 0 && levels <= 64 && hlod.Get_LOD_Level() >= 0 &&
                (levels == 0 || hlod.Get_LOD_Level() < levels));
    int32_t models = hlod.Get_Additional_Model_Count();
    for (int32_t level = -1; level <= levels; ++level) {
        models += level >= 0 && level < levels ? hlod.Get_Lod_Model_Count(level) : 0;
        for (int32_t i = 0; i < hlod.Get_Lod_Model_Count(level); ++i) {
            Fuzz::check(hlod.Peek_Lod_Model(level, i)->Get_Container() == &hlod);
            const int32_t bone = hlod.Get_Lod_Model_Bone(level, i);
            Fuzz::check(bone >= 0 && bone < hlod.Get_Num_Bones());
        }
        Fuzz::check(hlod.Peek_Lod_Model(level, -1) == nullptr);
    }
    Fuzz::check(hlod.Get_Num_Sub_Objects() == models && hlod.Get_Sub_Object(models) == nullptr);
    for (int32_t bone : {-1, 0, hlod.Get_Num_Bones()}) {
        hlod.Get_Bone_Transform(bone);
        hlod.Get_Bone_Name(bone);
    }
    ProxyClass proxy;
    for (int32_t i = -1; i <= hlod.Get_Proxy_Count(); ++i)
        Fuzz::check(hlod.Get_Proxy(i, proxy) == (i >= 0 && i < hlod.Get_Proxy_Count()));
    hlod.Set_Position(Vector3(1.0f, 2.0f, 3.0f));
    hlod.Update_Sub_Object_Transforms();
    CollisionResult result;
    RayCollisionQuery ray(LineSegmentClass({-3.0f, -2.0f, -1.0f}, {3.0f, 2.0f, 1.0f}), &result, 0xFF);
    hlod.Cast_Ray(ray);
    hlod.Get_Bounding_Box();
    float values[65];
    float costs[64];
    hlod.Fill_LOD_Cost_Arrays(0.5f, values, costs);
    hlod.Set_LOD_Level(levels + 3);
    hlod.Include_NULL_Lod(true);
    hlod.Include_NULL_Lod(false);
    RenderObjClass* copy = hlod.Clone();
    Fuzz::check(copy->Get_Num_Sub_Objects() == hlod.Get_Num_Sub_Objects());
    copy->Release_Ref();
    std::vector<Matrix3D> bones;
    if (Evaluate_Model_Bones_At_Frame(manager, hlod.Get_Name(), nullptr, 0.0f, bones))
        Fuzz::check(!bones.empty() && bones.size() <= size_t(hlod.Get_Num_Bones()));
}

void Check_Collection(CollectionClass& collection)
{
    for (int32_t i = 0; i < collection.Get_Num_Sub_Objects(); ++i) {
        RenderObjClass* member = collection.Get_Sub_Object(i);
        Fuzz::check(member != nullptr && member->Get_Container() == &collection);
        member->Release_Ref();
    }
    ProxyClass proxy;
    for (int32_t i = -1; i <= collection.Get_Proxy_Count(); ++i)
        Fuzz::check(collection.Get_Proxy(i, proxy) == (i >= 0 && i < collection.Get_Proxy_Count()));
    Vector3 point;
    for (int32_t i = -1; i <= collection.Get_Snap_Point_Count(); ++i)
        collection.Get_Snap_Point(i, &point);
    collection.Set_Position(Vector3(4.0f, 5.0f, 6.0f));
    collection.Update_Sub_Object_Transforms();
    RenderObjClass* copy = collection.Clone();
    copy->Release_Ref();
}

void Check_Materials(const uint8_t* data, std::size_t size)
{
    constexpr uint32_t CHUNK_VERTEX_MATERIAL = 0x2B;
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size), "fuzz.y3d");
    file.Open();
    ChunkReaderClass reader(&file);
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() != CHUNK_VERTEX_MATERIAL) {
            reader.Leave_Chunk();
            continue;
        }
        auto* material = new VertexMaterialClass;
        material->Load_Y3D(reader);
        Fuzz::check(reader.Depth() == 1 && reader.Chunk_Id() == CHUNK_VERTEX_MATERIAL);
        Fuzz::check(std::strlen(material->Get_Name()) < VertexMaterialClass::NAME_BUFFER_SIZE);
        auto* copy = new VertexMaterialClass(*material);
        for (uint32_t stage = 0; stage < VertexMaterialClass::MAX_STAGES; ++stage) {
            TextureMapperClass* mapper = material->Get_Mapper(stage);
            if (mapper == nullptr)
                continue;
            Fuzz::check(stage < 2 && mapper->Get_Stage() == stage && copy->Get_Mapper(stage) != mapper);
            // The screen mapper reads the device's projection, which needs a render core.
            if (mapper->Mapper_ID() == 4)
                continue;
            for (uint32_t now : {0u, 16u, 1000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u}) {
                YY3D::Sync(now);
                Matrix4x4 matrix;
                mapper->Calculate_Texture_Matrix(matrix);
                if (auto* grid = dynamic_cast<GridTextureMapperClass*>(mapper))
                    Fuzz::check(grid->Get_Current_Frame() >= 0 && grid->Get_Current_Frame() < grid->Get_Frame_Count());
            }
            mapper->Reset();
        }
        Fuzz::check(copy->Get_CRC() == copy->Get_CRC());
        copy->Release_Ref();
        material->Release_Ref();
        reader.Leave_Chunk();
    }
    YY3D::Sync(0);
}

// The object of an aggregate: the base model's kind, every attachment held on its bone.
void Check_Aggregate(const AggregatePrototypeClass& prototype, RenderObjClass& object)
{
    const int32_t kind = object.Get_Class_Id();
    if (kind == RenderObjClass::CLASS_ID_MESH || kind == RenderObjClass::CLASS_ID_HLOD)
        Fuzz::check(std::string(object.Get_Name()) == prototype.Get_Name());
    const int32_t bones = object.Get_Num_Bones();
    for (int32_t bone = 0; bone < bones; ++bone) {
        for (int32_t i = 0; i < object.Get_Num_Sub_Objects_On_Bone(bone); ++i) {
            RenderObjClass* sub = object.Get_Sub_Object_On_Bone(i, bone);
            Fuzz::check(sub != nullptr && sub->Get_Container() == &object);
            sub->Release_Ref();
        }
    }
    Fuzz::check(prototype.Peek_Definition().Subobject_Count() >= 0);
}

// Inside the key times every value lies between the smallest and the largest key of each
// component (keys of moderate size, so that no interpolation overflows).
template <typename Value, int Components>
void Check_Channel(PrimitiveAnimationChannelClass<Value>& channel)
{
    const int32_t count = channel.Get_Key_Count();
    if (count == 0)
        return;
    float low[Components];
    float high[Components];
    for (int c = 0; c < Components; ++c) {
        low[c] = 1e30f;
        high[c] = -1e30f;
    }
    for (int32_t k = 0; k < count; ++k) {
        const auto& key = channel.Get_Key(k);
        if (k > 0)
            Fuzz::check(key.Time >= channel.Get_Key(k - 1).Time);
        const float* value = reinterpret_cast<const float*>(&key.Val);
        for (int c = 0; c < Components; ++c) {
            if (!(std::fabs(value[c]) < 1e6f) || !(std::fabs(key.Time) < 1e6f))
                return;
            low[c] = std::min(low[c], value[c]);
            high[c] = std::max(high[c], value[c]);
        }
    }
    const float first = channel.Get_Key(0).Time;
    const float last = channel.Get_Key(count - 1).Time;
    for (float share : {0.0f, 0.3f, 0.5f, 0.999f, 1.0f}) {
        const Value result = channel.Evaluate(first + (last - first) * share);
        const float* value = reinterpret_cast<const float*>(&result);
        for (int c = 0; c < Components; ++c) {
            const float slack = 1e-3f * (1.0f + std::fabs(low[c]) + std::fabs(high[c]));
            Fuzz::check(value[c] >= low[c] - slack && value[c] <= high[c] + slack);
        }
    }
}

void Check_Primitive(RenderObjClass& object)
{
    const int32_t id = object.Get_Class_Id();
    if (id == RenderObjClass::CLASS_ID_AXIS_BOX || id == RenderObjClass::CLASS_ID_ORIENTED_BOX) {
        Fuzz::check(std::strlen(object.Get_Name()) <= 31 && (object.Get_Collision_Mask() & 1) != 0);
    } else if (id == RenderObjClass::CLASS_ID_RING) {
        auto& ring = static_cast<RingRenderObjClass&>(object);
        Check_Channel<Vector3, 3>(ring.Colour_Channel());
        Check_Channel<float, 1>(ring.Alpha_Channel());
        Check_Channel<Vector2, 2>(ring.Inner_Scale_Channel());
        Check_Channel<Vector2, 2>(ring.Outer_Scale_Channel());
        Fuzz::check(ring.Get_LOD_Count() == 21 && ring.Get_Polygon_Count() == 96);
    } else if (id == RenderObjClass::CLASS_ID_DAZZLE) {
        auto& dazzle = static_cast<DazzleRenderObjClass&>(object);
        Fuzz::check(std::strlen(dazzle.Get_Name()) <= DazzleLoaderClass::MAX_NAME && dazzle.Get_Dazzle_Type() == 0 &&
                    dazzle.Get_Radius() == 0.0f);
        RenderObjClass* copy = dazzle.Clone();
        Fuzz::check(static_cast<DazzleRenderObjClass*>(copy)->Get_Dazzle_Type() == 0);
        copy->Release_Ref();
    } else if (id == RenderObjClass::CLASS_ID_SPHERE) {
        auto& sphere = static_cast<SphereRenderObjClass&>(object);
        Check_Channel<Vector3, 3>(sphere.Channels().Colour);
        Check_Channel<float, 1>(sphere.Channels().Alpha);
        Check_Channel<Vector3, 3>(sphere.Channels().Scale);
        Fuzz::check(sphere.Get_LOD_Count() == 11 && sphere.Get_Polygon_Count() == 512);
    } else {
        return;
    }
    RenderObjClass* copy = object.Clone();
    Fuzz::check(copy != nullptr && std::strcmp(copy->Get_Name(), object.Get_Name()) == 0);
    copy->Release_Ref();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static YY3DAssetManager manager;
    static AggregateLoaderClass aggregateLoader;
    static ParticleEmitterLoaderClass emitterLoader;
    static const bool registered =
        manager.Register_Prototype_Loader(&aggregateLoader) && manager.Register_Prototype_Loader(&emitterLoader);
    Fuzz::check(registered);
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size), "fuzz.y3d");
    Fuzz::check(manager.Load_Asset_File(file));
    for (int32_t i = 0; i < manager.Get_Prototype_Count(); ++i) {
        PrototypeClass* prototype = manager.Peek_Prototype(i);
        const char* name = prototype->Get_Name();
        Fuzz::check(name != nullptr && name[0] != '\0' && strcasecmp(name, "NULL") != 0);
        Fuzz::check(manager.Find_Prototype(name) == prototype);
        for (int32_t j = 0; j < i; ++j)
            Fuzz::check(strcasecmp(manager.Peek_Prototype(j)->Get_Name(), name) != 0);
        RenderObjClass* object = manager.Create_Render_Obj(name);
        if (const auto* aggregate = dynamic_cast<const AggregatePrototypeClass*>(prototype)) {
            if (object != nullptr)
                Check_Aggregate(*aggregate, *object);
            if (object != nullptr)
                object->Release_Ref();
            continue;
        }
        // A distance LOD none of whose level models can be made makes nothing.
        if (object == nullptr && prototype->Get_Class_Id() == RenderObjClass::CLASS_ID_DISTANCE_LOD)
            continue;
        Fuzz::check(object != nullptr && std::string(object->Get_Name()) == name);
        if (object->Get_Class_Id() == RenderObjClass::CLASS_ID_MESH)
            Check_Mesh(*static_cast<MeshClass*>(object));
        if (object->Get_Class_Id() == RenderObjClass::CLASS_ID_HLOD)
            Check_HLod(manager, *static_cast<HLodClass*>(object));
        if (object->Get_Class_Id() == RenderObjClass::CLASS_ID_COLLECTION)
            Check_Collection(*static_cast<CollectionClass*>(object));
        Check_Primitive(*object);
        if (object->Get_Class_Id() == RenderObjClass::CLASS_ID_PARTICLE_EMITTER) {
            const ParticleBufferClass* buffer = static_cast<ParticleEmitterClass*>(object)->Peek_Buffer();
            Fuzz::check(buffer != nullptr && buffer->Get_Capacity() >= 2 &&
                        buffer->Get_Capacity() <= ParticleEmitterClass::MAX_CAPACITY);
        }
        object->Release_Ref();
    }
    Check_Trees(manager);
    Check_Animations(manager);

    Tests::MemoryFileClass textures(std::string(reinterpret_cast<const char*>(data), size), "fuzz.y3d");
    textures.Open();
    ChunkReaderClass reader(&textures);
    // Each call reads one top-level chunk, and every chunk starts with an 8-byte header.
    for (std::size_t chunk = 0; chunk <= size / 8; ++chunk) {
        TextureClass* texture = TextureClass::Load_Texture_Chunk(reader);
        if (texture == nullptr)
            continue;
        const std::string& name = texture->Get_Texture_Name();
        Fuzz::check(!name.empty() && name.size() <= size_t(TextureClass::MAX_CHUNK_NAME));
        for (char c : name)
            Fuzz::check(std::tolower(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c));
        TextureClass* held = manager.Get_Texture(name.c_str(), 0, 0, true, true);
        Fuzz::check(held == texture);
        held->Release_Ref();
        texture->Release_Ref();
    }
    Check_Materials(data, size);
    manager.Free_Assets();
    Fuzz::check(manager.Get_Prototype_Count() == 0 && manager.Peek_Tree_Store().Num_Trees() == 0 &&
                manager.Get_Texture_Count() == 0);
    return 0;
}
