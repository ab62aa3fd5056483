/*
 * Turns a chunk of model and bone names into a definition, writes it back, and builds render
 * objects from it. AggregateLoaderClass::Load fills an AggregateDefClass and hands it to a
 * prototype, whose Create makes the base model and has the definition attach its listed models.
 * Initialize_From goes the other way and derives records by comparing two objects. Failed reads
 * leave their reason in one per-thread pointer, which Last_Failure returns.
 */
#include "Renderer/YY3D2/Common/renderdevice/Aggregate.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

namespace {

// Points only at string literals, so nothing is freed. AggregateLoaderClass::Load clears it; a
// direct call of Load_Y3D does not.
thread_local const char* lastAggregateFailure = nullptr;

// The header record: version and a 16-byte name.
struct HeaderStruct {
    uint32_t Version;
    char Name[16];
};
// The record is read and written as raw bytes, so its memory layout is the file layout.
static_assert(sizeof(HeaderStruct) == 20);

// At most size - 1 characters of the text and a terminator; the rest of the field zeroed.
void Copy_Field(char* field, size_t size, const char* text)
{
    // Zeroing the whole field keeps stray memory out of saved records. A 20-character text in a
    // 16-byte field keeps 15 characters, and null text gives an empty name. strnlen also bounds
    // the read, so a source field of the same size needs no terminator.
    std::memset(field, 0, size);
    if (text != nullptr)
        std::memcpy(field, text, strnlen(text, size - 1));
}

bool Write_Record(ChunkWriterClass& writer, uint32_t id, const void* bytes, int size)
{
    // The first failing step ends the chain, so after a failed write the chunk is not finished.
    return writer.Start_Chunk(id) && writer.Write_Bytes(bytes, size) == size && writer.Finish_Chunk();
}

// The sub-objects on the bone, one reference each.
std::vector<RenderObjClass*> Objects_On_Bone(const RenderObjClass& object, int32_t bone)
{
    std::vector<RenderObjClass*> objects;
    const int32_t count = object.Get_Num_Sub_Objects_On_Bone(bone);
    for (int32_t i = 0; i < count; ++i)
        if (RenderObjClass* sub = object.Get_Sub_Object_On_Bone(i, bone))
            objects.push_back(sub);
    return objects;
}

bool Is_Object_In_List(const char* name, const std::vector<RenderObjClass*>& list)
{
    for (const RenderObjClass* object : list)
        if (strcasecmp(object->Get_Name(), name) == 0)
            return true;
    return false;
}

void Release_All(std::vector<RenderObjClass*>& list)
{
    for (RenderObjClass* object : list)
        object->Release_Ref();
    list.clear();
}

} // namespace

AggregateDefClass::AggregateDefClass()
{
    // A file without a class-info chunk keeps this id and flags of 0.
    classInfo.OriginalClassID = uint32_t(DEFAULT_CLASS_ID);
}

AggregateDefClass::~AggregateDefClass()
{
    Free_Subobject_List();
}

void AggregateDefClass::Set_Name(const char* newName)
{
    // Passing through a 16-byte field cuts the name to the 15 characters Save_Header can store, so
    // it survives a save and load unchanged. Null sets an empty name, after which Get_Name answers
    // "" and no longer null.
    char field[16];
    Copy_Field(field, sizeof field, newName);
    name = field;
    hasName = true;
}

void AggregateDefClass::Set_Base_Model_Name(const char* baseName)
{
    Copy_Field(info.BaseModelName, sizeof info.BaseModelName, baseName);
}

// ---- records ----

bool AggregateDefClass::Add_Subobject(const Y3dAggregateSubobjectStruct& record)
{
    // The list owns these copies until Free_Subobject_List deletes them. info.SubobjectCount is
    // not touched here.
    auto* copy = new Y3dAggregateSubobjectStruct;
    Copy_Field(copy->SubobjectName, sizeof copy->SubobjectName, record.SubobjectName);
    Copy_Field(copy->BoneName, sizeof copy->BoneName, record.BoneName);
    if (subObjects.Add(copy))
        return true;
    delete copy;
    return false;
}

void AggregateDefClass::Free_Subobject_List()
{
    for (int32_t i = 0; i < subObjects.Count(); ++i)
        delete subObjects[i];
    subObjects.Reset_Active();
}

// ---- loading ----

int32_t AggregateDefClass::Load_Y3D(ChunkReaderClass& reader)
{
    LoaderDepthGuard guard(reader);
    while (reader.Next_Chunk()) {
        int32_t result = LOAD_OK;
        switch (reader.Chunk_Id()) {
        case CHUNK_HEADER: result = Read_Header(reader); break;
        case CHUNK_INFO: result = Read_Info(reader); break;
        case CHUNK_IGNORED: break;
        case CHUNK_CLASS_INFO: result = Read_Class_Info(reader); break;
        default: break;
        }
        // What was read before the failure stays in the object, so a caller should discard it, as
        // AggregateLoaderClass::Load does.
        if (result != LOAD_OK)
            return result;
        if (!reader.Leave_Chunk()) {
            lastAggregateFailure = "a sub-chunk cannot be left";
            return LOAD_ERROR;
        }
    }
    // Chunks may come in any order, so a missing header shows only at the end. Info and class info
    // may be absent; without info the base model name is empty and the prototype's Create answers
    // null.
    if (!hasName) {
        lastAggregateFailure = "no header";
        return LOAD_ERROR;
    }
    return LOAD_OK;
}

int32_t AggregateDefClass::Read_Header(ChunkReaderClass& reader)
{
    HeaderStruct header = {};
    if (reader.Chunk_Size() != sizeof header || reader.Read_Bytes(&header, sizeof header) != int(sizeof header)) {
        lastAggregateFailure = "the header is not 20 bytes";
        return LOAD_ERROR;
    }
    header.Name[15] = '\0';
    // Kept for Get_Version only; it selects no other reading path, and a save writes SAVE_VERSION
    // instead.
    version = header.Version;
    Set_Name(header.Name);
    return LOAD_OK;
}

int32_t AggregateDefClass::Read_Info(ChunkReaderClass& reader)
{
    // A second info chunk replaces the first one's records and does not add to them.
    info = {};
    Free_Subobject_List();
    // Only the fixed 36 bytes are read here, with no exact size check, because 64 bytes per
    // attachment follow: a count of 3 needs 36 + 192 = 228 bytes.
    if (reader.Read_Bytes(&info, sizeof info) != int(sizeof info)) {
        lastAggregateFailure = "the info record is short";
        return LOAD_ERROR;
    }
    info.BaseModelName[31] = '\0';
    // Each record is read before it is stored, so a count beyond the chunk fails at the first
    // missing record without allocating for it.
    for (uint32_t i = 0; i < info.SubobjectCount; ++i) {
        const int32_t result = Read_Subobject(reader);
        if (result != LOAD_OK)
            return result;
    }
    return LOAD_OK;
}

int32_t AggregateDefClass::Read_Subobject(ChunkReaderClass& reader)
{
    Y3dAggregateSubobjectStruct record = {};
    if (reader.Read_Bytes(&record, sizeof record) != int(sizeof record)) {
        lastAggregateFailure = "a sub-object record is short";
        return LOAD_ERROR;
    }
    record.SubobjectName[31] = '\0';
    record.BoneName[31] = '\0';
    Add_Subobject(record);
    return LOAD_OK;
}

int32_t AggregateDefClass::Read_Class_Info(ChunkReaderClass& reader)
{
    classInfo = {};
    if (reader.Chunk_Size() != sizeof classInfo ||
        reader.Read_Bytes(&classInfo, sizeof classInfo) != int(sizeof classInfo)) {
        lastAggregateFailure = "the class info is not 20 bytes";
        return LOAD_ERROR;
    }
    return LOAD_OK;
}

// ---- saving ----

int32_t AggregateDefClass::Save_Y3D(ChunkWriterClass& writer) const
{
    // The header, info and class-info chunks are nested inside the outer chunk, so it is finished
    // last; any failure skips the remaining steps.
    const bool written = writer.Start_Chunk(CHUNK_AGGREGATE) && Save_Header(writer) && Save_Info(writer) &&
                         Save_Class_Info(writer) && writer.Finish_Chunk();
    return written ? LOAD_OK : SAVE_ERROR;
}

bool AggregateDefClass::Save_Header(ChunkWriterClass& writer) const
{
    HeaderStruct header = {};
    header.Version = SAVE_VERSION;
    Copy_Field(header.Name, sizeof header.Name, name.c_str());
    return Write_Record(writer, CHUNK_HEADER, &header, sizeof header);
}

bool AggregateDefClass::Save_Info(ChunkWriterClass& writer) const
{
    // Works on a copy because the method is const and the stored count can lag behind the list
    // after a plain Add_Subobject.
    InfoStruct record = info;
    // The count written is the number of records that follow.
    record.SubobjectCount = uint32_t(subObjects.Count());
    if (!writer.Start_Chunk(CHUNK_INFO) || writer.Write_Bytes(&record, sizeof record) != int(sizeof record))
        return false;
    for (int32_t i = 0; i < subObjects.Count(); ++i)
        if (!Save_Subobject(writer, *subObjects[i]))
            return false;
    return writer.Finish_Chunk();
}

bool AggregateDefClass::Save_Subobject(ChunkWriterClass& writer, const Y3dAggregateSubobjectStruct& record) const
{
    // The raw struct can be written as it stands, since Add_Subobject zeroed everything behind
    // both names.
    return writer.Write_Bytes(&record, sizeof record) == int(sizeof record);
}

bool AggregateDefClass::Save_Class_Info(ChunkWriterClass& writer) const
{
    return Write_Record(writer, CHUNK_CLASS_INFO, &classInfo, sizeof classInfo);
}

// ---- objects ----

RenderObjClass* AggregateDefClass::Create_Subobject(const char* name)
{
    if (TheAssetManager == nullptr || name == nullptr || name[0] == '\0')
        return nullptr;
    // The reference from creation passes to the caller, who must release it.
    if (RenderObjClass* object = TheAssetManager->Create_Render_Obj(name))
        return object;
    // Only through the game file system: never a file of the working folder.
    std::string fileName = std::string(name) + ".y3d";
    // The limit counts the extension too. A name that is too long is refused and not cut, since a
    // cut name could load a different file.
    if (fileName.size() > YY3DAssetManager::MAX_FILE_NAME)
        return nullptr;
    if (!TheAssetManager->Load_3D_Assets(fileName.c_str()))
        return nullptr;
    // Loading the file does not promise a model of this name, so the answer can still be null.
    return TheAssetManager->Create_Render_Obj(name);
}

void AggregateDefClass::Attach_Subobjects(RenderObjClass& object) const
{
    for (int32_t i = 0; i < subObjects.Count(); ++i) {
        const Y3dAggregateSubobjectStruct& record = *subObjects[i];
        RenderObjClass* sub = Create_Subobject(record.SubobjectName);
        // The record stays in the definition, so a later save still lists a model that could not
        // be made now.
        if (sub == nullptr)
            continue;
        object.Attach_To_Bone_Named(sub, record.BoneName);
        // Gives up the creation reference; from here the sub-object lives by the attachment.
        sub->Release_Ref();
    }
}

RenderObjClass* AggregateDefClass::Find_Subobject(RenderObjClass& object, const char (*names)[32],
                                                  const char (*boneNames)[32], int32_t depth)
{
    // The extra reference lets every level release `current` in the same way. With a depth of 0
    // the object itself is returned, carrying this reference.
    object.Add_Ref();
    RenderObjClass* current = &object;
    for (int32_t level = 0; level < depth && current != nullptr; ++level) {
        char wanted[32];
        Copy_Field(wanted, sizeof wanted, names[level]);
        RenderObjClass* next = nullptr;
        if (boneNames != nullptr && boneNames[level][0] != '\0') {
            char bone[32];
            Copy_Field(bone, sizeof bone, boneNames[level]);
            std::vector<RenderObjClass*> onBone = Objects_On_Bone(*current, current->Get_Bone_Index(bone));
            for (RenderObjClass*& candidate : onBone) {
                if (next == nullptr && strcasecmp(candidate->Get_Name(), wanted) == 0)
                    std::swap(next, candidate);
            }
            Release_All(onBone);
        } else {
            next = current->Find_Sub_Object(wanted);
        }
        // Released only after the search below it is done, because this may be the last reference
        // to the object being searched.
        current->Release_Ref();
        current = next;
    }
    return current;
}

void AggregateDefClass::Initialize_From(RenderObjClass& base, RenderObjClass& modified)
{
    // One bone number addresses both objects, so base and modified must order their bones alike.
    const int32_t bones = modified.Get_Num_Bones();
    for (int32_t bone = 0; bone < bones; ++bone) {
        // Taken once per bone, before anything is attached, so models added below do not count as
        // held. If modified has two of a name and base has none, both are recorded; if base
        // already has one, neither is.
        std::vector<RenderObjClass*> held = Objects_On_Bone(base, bone);
        std::vector<RenderObjClass*> wanted = Objects_On_Bone(modified, bone);
        const char* boneName = modified.Get_Bone_Name(bone);
        for (const RenderObjClass* object : wanted) {
            if (Is_Object_In_List(object->Get_Name(), held))
                continue;
            Y3dAggregateSubobjectStruct record = {};
            Copy_Field(record.SubobjectName, sizeof record.SubobjectName, object->Get_Name());
            Copy_Field(record.BoneName, sizeof record.BoneName, boneName);
            // Without a record nothing is attached, so the base object does not gain a model the
            // definition fails to list.
            if (!Add_Subobject(record))
                continue;
            info.SubobjectCount = uint32_t(subObjects.Count());
            // The record is kept even when no instance can be made here.
            if (RenderObjClass* copy = Create_Subobject(record.SubobjectName)) {
                base.Add_Sub_Object_To_Bone(copy, bone);
                copy->Release_Ref();
            }
        }
        Release_All(held);
        Release_All(wanted);
    }
}

// ---- prototype and loader ----

RenderObjClass* AggregatePrototypeClass::Create()
{
    RenderObjClass* object = AggregateDefClass::Create_Subobject(definition->Get_Base_Model_Name());
    if (object == nullptr)
        return nullptr;
    // The definition is only read, so each call makes fresh instances and the prototype can be
    // used again.
    definition->Attach_Subobjects(*object);
    // The object came out of creation as the base model, so its own name is replaced by the
    // aggregate's and the base model's name is stored separately.
    object->Set_Name(definition->Get_Name());
    object->Set_Base_Model_Name(definition->Get_Base_Model_Name());
    // Only bit 0 counts: flags of 3 turn this on, flags of 2 turn it off.
    object->Set_Attachments_Follow_LOD((definition->Get_Flags() & AggregateDefClass::FLAG_ATTACHMENTS_FOLLOW_LOD) != 0);
    return object;
}

PrototypeClass* AggregateLoaderClass::Load(ChunkReaderClass& reader)
{
    lastAggregateFailure = nullptr;
    auto* definition = new AggregateDefClass;
    if (definition->Load_Y3D(reader) != AggregateDefClass::LOAD_OK) {
        delete definition;
        return nullptr;
    }
    // The prototype takes ownership of the definition and deletes it in its destructor.
    return new AggregatePrototypeClass(definition);
}

const char* AggregateLoaderClass::Last_Failure() const
{
    // Null after a successful Load. The value belongs to the calling thread, not to this loader
    // object, so ask on the thread that loaded and before its next load.
    return lastAggregateFailure;
}
