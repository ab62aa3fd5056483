/*
 * Reads the collection chunk into a definition and builds collections from it that draw, move and
 * measure their members as one object. The loader fills a definition and hands it to a prototype,
 * which makes collections by asking the asset manager for the members by name. A move only marks
 * the members' transforms dirty; a later render or bounds update passes the transform on. A
 * collection holds one reference per listed member and one on the snap points, which it shares
 * with the definition and with its copies.
 */
#include "Renderer/YY3D2/Common/renderdevice/Collection.h"

#include <cstring>

#include "BaseLib/ChunkIO.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"

namespace {

// Each thread sees the outcome of its own last load. It points at a string literal, so nobody
// frees it.
thread_local const char* lastCollectionFailure = nullptr;

// As a half extent around centre 0 this puts the minimum at +3.4028235e38 and the maximum at
// -3.4028235e38, so a real box merged in by BoxAccumulator::Add replaces both corners.
constexpr float NO_EXTENT = -3.4028235e38f;

// The rest of the open chunk as text, cut at its first NUL; false when the file holds less.
bool Read_Text(ChunkReaderClass& reader, uint32_t length, std::string& text)
{
    // Checked before the string is sized, so a damaged length cannot cause a huge allocation.
    if (length > reader.Bytes_Held())
        return false;
    text.assign(length, '\0');
    if (length > 0 && reader.Read_Bytes(text.data(), int(length)) != int(length))
        return false;
    // c_str() always ends in a NUL, so the search stops even when the file's text has none. The
    // seven bytes "ABC", NUL, "xyz" become "ABC"; a length of 0 succeeds with an empty text.
    text.resize(std::strlen(text.c_str()));
    return true;
}

} // namespace

// ---- definition ----

CollectionDefClass::~CollectionDefClass()
{
    Free();
}

// Load starts with this and the destructor ends with it. Clearing the pointer after the release
// keeps a second call from releasing the snap points twice.
void CollectionDefClass::Free()
{
    name[0] = '\0';
    objectNames.clear();
    proxies.clear();
    if (snapPoints != nullptr)
        snapPoints->Release_Ref();
    snapPoints = nullptr;
}

bool CollectionDefClass::Load(ChunkReaderClass& reader)
{
    Free();
    uint8_t header[HEADER_SIZE];
    if (!Read_Record_Chunk(reader, CHUNK_HEADER, header, sizeof(header)))
        return false;
    // Header layout as read here: the name is 16 bytes at offset 4, the member count 4 bytes at
    // offset 20. The last name byte is overwritten with NUL, which leaves at most 15 characters.
    std::memcpy(name, header + 4, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    uint32_t count = 0;
    std::memcpy(&count, header + 20, sizeof(count));
    // The count is only a hint for reserving. With 5000 announced nothing is reserved, yet every
    // name record that follows is still taken.
    if (count <= MAX_RESERVED)
        objectNames.reserve(count);
    while (reader.Next_Chunk()) {
        switch (reader.Chunk_Id()) {
        case CHUNK_SUB_OBJECT: {
            std::string text;
            if (Read_Text(reader, reader.Chunk_Size(), text))
                objectNames.push_back(std::move(text));
            break;
        }
        case CHUNK_PROXY: {
            uint8_t head[PROXY_HEAD_SIZE];
            // A break on a damaged record leaves only the switch, so Leave_Chunk below still
            // closes the record and the loop goes on with the next one.
            if (reader.Read_Bytes(head, int(sizeof(head))) != int(sizeof(head)))
                break;
            uint32_t length = 0;
            std::memcpy(&length, head + 52, sizeof(length));
            std::string text;
            // Added in 64 bits because a length of 4294967295 plus 56 would wrap to 55 in 32 bits
            // and pass the size test.
            if (uint64_t(length) + PROXY_HEAD_SIZE > reader.Chunk_Size() || !Read_Text(reader, length, text))
                break;
            float columns[12];
            std::memcpy(columns, head + 4, sizeof(columns));
            Matrix3D transform;
            // The file stores the matrix column by column, three floats each, while Matrix3D holds
            // rows. Row 0 takes values 0, 3, 6 and 9, so the last column, values 9 to 11, becomes
            // the fourth element of the rows.
            for (int row = 0; row < 3; ++row)
                transform.Row[row] = Vector4(columns[row], columns[3 + row], columns[6 + row], columns[9 + row]);
            proxies.emplace_back(text.c_str(), transform);
            break;
        }
        case SnapPointsClass::CHUNK_ID:
            // A further snap point chunk loads into the same object instead of replacing it, so
            // the one reference released by Free is enough.
            if (snapPoints == nullptr)
                snapPoints = new SnapPointsClass;
            snapPoints->Load(reader);
            break;
        default: break;
        }
        reader.Leave_Chunk();
    }
    return true;
}

// ---- collection ----

CollectionClass::CollectionClass(const CollectionDefClass& definition)
    : proxies(definition.Peek_Proxies()), snapPoints(definition.Peek_Snap_Points())
{
    Set_Name(definition.Get_Name());
    const std::vector<std::string>& names = definition.Peek_Object_Names();
    subObjects.Resize(int(names.size()));
    for (const std::string& memberName : names) {
        RenderObjClass* object =
            TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj(memberName.c_str()) : nullptr;
        // Without an asset manager every member ends up here, and the result is an empty but
        // usable collection.
        if (object == nullptr) {
            logFormat(LogCategory::IO, LogLevel::Warn,
                      "collection \"%s\": member \"%s\" could not be made and is left out", definition.Get_Name(),
                      memberName.c_str());
            continue;
        }
        // The reference that came with the new object passes to the list; when the list refuses
        // it, it is given back here.
        if (!subObjects.Add(object)) {
            object->Release_Ref();
            continue;
        }
        object->Set_Container(this);
    }
    if (snapPoints != nullptr)
        snapPoints->Add_Ref();
    // Flags and bounds depend on the finished member list, so they are made last.
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
}

// Members are cloned, so the copy can be moved on its own, while the snap points are shared
// through a reference. A member whose Clone gives null is left out, and the copy then has fewer
// members than its source.
CollectionClass::CollectionClass(const CollectionClass& source)
    : CompositeRenderObjClass(source), proxies(source.proxies), snapPoints(source.snapPoints)
{
    for (int32_t i = 0; i < source.subObjects.Count(); ++i) {
        RenderObjClass* copy = source.subObjects[i]->Clone();
        if (copy == nullptr)
            continue;
        if (!subObjects.Add(copy)) {
            copy->Release_Ref();
            continue;
        }
        copy->Set_Container(this);
    }
    if (snapPoints != nullptr)
        snapPoints->Add_Ref();
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
}

CollectionClass::~CollectionClass()
{
    for (int32_t i = 0; i < subObjects.Count(); ++i) {
        // The link is cut before the release because a member that others still hold outlives the
        // collection and would keep a dangling container pointer.
        subObjects[i]->Set_Container(nullptr);
        subObjects[i]->Release_Ref();
    }
    if (snapPoints != nullptr)
        snapPoints->Release_Ref();
}

void CollectionClass::Render(RenderInfoClass& info)
{
    if (!Is_Not_Hidden())
        return;
    if (Are_Sub_Object_Transforms_Dirty())
        Update_Sub_Object_Transforms();
    for (int32_t i = 0; i < subObjects.Count(); ++i)
        subObjects[i]->Render(info);
}

void CollectionClass::Render_Special(SpecialRenderInfoClass& info)
{
    if (!Is_Not_Hidden())
        return;
    if (Are_Sub_Object_Transforms_Dirty())
        Update_Sub_Object_Transforms();
    for (int32_t i = 0; i < subObjects.Count(); ++i)
        subObjects[i]->Render_Special(info);
}

// Moves no listed member itself; the dirty flag defers that, so several moves between two renders
// cost one pass over the members.
void CollectionClass::Set_Transform(const Matrix3D& matrix)
{
    CompositeRenderObjClass::Set_Transform(matrix);
    Set_Sub_Object_Transforms_Dirty(true);
}

bool CollectionClass::Set_Position(const Vector3& position)
{
    const bool identity = CompositeRenderObjClass::Set_Position(position);
    Set_Sub_Object_Transforms_Dirty(true);
    return identity;
}

RenderObjClass* CollectionClass::Get_Sub_Object(int32_t index) const
{
    if (index < 0 || index >= subObjects.Count())
        return nullptr;
    // The caller receives its own reference and must release it.
    subObjects[index]->Add_Ref();
    return subObjects[index];
}

int32_t CollectionClass::Add_Sub_Object(RenderObjClass* object)
{
    if (object == nullptr)
        return 0;
    // This reference belongs to the list; the caller keeps its own. The object also takes the
    // collection's transform at once, so the bounds below include it in its place.
    object->Add_Ref();
    object->Set_Container(this);
    object->Set_Transform(Get_Transform());
    const bool listed = subObjects.Add(object);
    if (!listed) {
        object->Set_Container(nullptr);
        object->Release_Ref();
    }
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
    // The scene is told only once the object is really listed. A collection that is in no scene
    // yet tells its members when it enters one.
    if (listed && scene != nullptr)
        object->On_Added_To_Scene(scene);
    return listed ? 1 : 0;
}

int32_t CollectionClass::Remove_Sub_Object(RenderObjClass* object)
{
    if (object == nullptr)
        return 0;
    const int index = subObjects.ID(object);
    if (index < 0)
        return 0;
    // Needed before `transform` is read directly below, where the leaving object is given the
    // collection's current place.
    Validate_Transform();
    if (scene != nullptr)
        object->On_Removed_From_Scene(scene);
    object->Set_Container(nullptr);
    object->Set_Transform(transform);
    object->Release_Ref();
    // Deletes by index, since the release above may have destroyed the object.
    subObjects.Delete(index);
    Compute_Sub_Object_Flags();
    Update_Local_Bounds();
    return 1;
}

void CollectionClass::Update_Sub_Object_Transforms()
{
    for (int32_t i = 0; i < subObjects.Count(); ++i) {
        subObjects[i]->Set_Transform(transform);
        // Carries the transform on through nested composites, so the whole tree is current when
        // the flag is cleared.
        subObjects[i]->Update_Sub_Object_Transforms();
    }
    Set_Sub_Object_Transforms_Dirty(false);
}

// Measures the members with the collection moved to the identity transform for a moment, then puts
// the saved transform back.
void CollectionClass::Update_Local_Bounds()
{
    if (subObjects.Count() == 0) {
        objectSphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        objectBox = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        return;
    }
    Validate_Transform();
    const Matrix3D saved = transform;
    // The members' bounds come out in the collection's own frame.
    Set_Transform(Matrix3D());
    Update_Sub_Object_Transforms();
    // The first member's sphere is the start even with radius 0; later members of radius 0 are
    // passed over.
    objectSphere = subObjects[0]->Get_Bounding_Sphere();
    BoxAccumulator running;
    bool anyBox = false;
    for (int32_t i = 0; i < subObjects.Count(); ++i) {
        if (i > 0) {
            const SphereClass& sphere = subObjects[i]->Get_Bounding_Sphere();
            if (sphere.Radius != 0.0f)
                Add_Sphere_To_Sphere(objectSphere, sphere);
        }
        const AxisBoxClass& box = subObjects[i]->Get_Bounding_Box();
        // A member without any extent must not stretch the box to its centre.
        if (box.Extent.X == 0.0f && box.Extent.Y == 0.0f && box.Extent.Z == 0.0f)
            continue;
        if (anyBox) {
            running.Add(box.Center, box.Extent);
        } else {
            running.Start(box.Center, box.Extent);
            anyBox = true;
        }
    }
    objectBox =
        anyBox ? running.Box() : AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(NO_EXTENT, NO_EXTENT, NO_EXTENT));
    Invalidate_Bounds();
    // The container measures its members in turn, so it is called after the new bounds are stored
    // and the cached ones invalidated.
    if (container != nullptr)
        container->Update_Local_Bounds();
    // Also marks the members dirty again; they still stand at the identity until the next
    // transform pass.
    Set_Transform(saved);
}

// A bad index or a collection without snap points gives the origin, which a real point may equal;
// Get_Snap_Point_Count tells them apart.
void CollectionClass::Get_Snap_Point(int32_t index, Vector3* point)
{
    if (point == nullptr)
        return;
    *point = snapPoints != nullptr && index >= 0 && index < snapPoints->Count() ? (*snapPoints)[index]
                                                                                : Vector3(0.0f, 0.0f, 0.0f);
}

int32_t CollectionClass::Get_Snap_Point_Count() const
{
    return snapPoints != nullptr ? snapPoints->Count() : 0;
}

void CollectionClass::Scale_Non_Uniform(float x, float y, float z)
{
    for (int32_t i = 0; i < subObjects.Count(); ++i)
        subObjects[i]->Scale_Non_Uniform(x, y, z);
}

void CollectionClass::Scale(float factor)
{
    for (int32_t i = 0; i < subObjects.Count(); ++i)
        subObjects[i]->Scale(factor);
}

bool CollectionClass::Get_Proxy(int32_t index, ProxyClass& proxy) const
{
    if (index < 0 || index >= Get_Proxy_Count())
        return false;
    proxy = proxies[size_t(index)];
    return true;
}

// ---- loader ----

PrototypeClass* CollectionLoaderClass::Load(ChunkReaderClass& reader)
{
    LoaderDepthGuard guard(reader);
    // Cleared first, so that a successful load does not leave an earlier failure's text behind.
    lastCollectionFailure = nullptr;
    auto* definition = new CollectionDefClass;
    if (!definition->Load(reader)) {
        lastCollectionFailure = "no 32-byte header first";
        delete definition;
        return nullptr;
    }
    return new CollectionPrototypeClass(definition);
}

const char* CollectionLoaderClass::Last_Failure() const
{
    return lastCollectionFailure;
}
