#pragma once
// Aggregates: a named model assembled from a base model with further models hung on its bones. The
// file (chunk 0x600) stores only names; making an aggregate object creates the base model through
// the asset manager and attaches a new instance of each listed model to its bone. The object is of
// the base model's kind and carries the aggregate's name.
//
// - Models are made only through the asset manager, so they come from the game file system; a
//   model it lacks is asked for once more after loading "<name>.y3d" from there.
// - Names are bounded: the aggregate's name 15 characters, model and bone names 31.
// - Load_Y3D answers 0 or LOAD_ERROR (a short or missing record, no header); Save_Y3D 0 or
//   SAVE_ERROR (a failed write).

#include <cstdint>
#include <string>

#include "BaseLib/Vector.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

class RenderObjClass;

// One attachment: the model's name and the bone's name, each NUL-terminated in 32 bytes.
struct Y3dAggregateSubobjectStruct {
    char SubobjectName[32];
    char BoneName[32];
};
static_assert(sizeof(Y3dAggregateSubobjectStruct) == 64);

class AggregateDefClass {
public:
    static constexpr uint32_t CHUNK_AGGREGATE = 0x600;
    static constexpr uint32_t CHUNK_HEADER = 0x601;
    static constexpr uint32_t CHUNK_INFO = 0x602;
    static constexpr uint32_t CHUNK_IGNORED = 0x603;
    static constexpr uint32_t CHUNK_CLASS_INFO = 0x604;
    // The version every save writes.
    static constexpr uint32_t SAVE_VERSION = 0x10003;
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;
    static constexpr int32_t SAVE_ERROR = 3;
    // Bit 0 of the class-info flags: attachments follow the object's LOD.
    static constexpr uint32_t FLAG_ATTACHMENTS_FOLLOW_LOD = 0x1;
    static constexpr int32_t DEFAULT_CLASS_ID = 25;

    struct InfoStruct {
        char BaseModelName[32];
        uint32_t SubobjectCount;
    };
    struct ClassInfoStruct {
        uint32_t OriginalClassID;
        uint32_t Flags;
        uint8_t Reserved[12];
    };
    static_assert(sizeof(InfoStruct) == 36 && sizeof(ClassInfoStruct) == 20);

    // Class id 25, flags 0, no records, no name.
    AggregateDefClass();
    virtual ~AggregateDefClass();
    AggregateDefClass(const AggregateDefClass&) = delete;
    AggregateDefClass& operator=(const AggregateDefClass&) = delete;

    // Reads the sub-chunks of the open 0x600 chunk in any order (unknown ones skipped).
    virtual int32_t Load_Y3D(ChunkReaderClass& reader);
    // Writes the whole 0x600 chunk: header (version 0x10003), info with every record, class info.
    virtual int32_t Save_Y3D(ChunkWriterClass& writer) const;

    // The base object with a new instance of every listed model on its bone; models that cannot be
    // made are left out.
    void Attach_Subobjects(RenderObjClass& object) const;
    // Walks a path of `depth` names (32 bytes each) down the object's sub-objects: with a bone name,
    // the sub-object on that bone of the name (ignoring case), else the sub-object of the name. The
    // last one found with the caller's reference; null when a level is missing.
    static RenderObjClass* Find_Subobject(RenderObjClass& object, const char (*names)[32], const char (*boneNames)[32],
                                          int32_t depth);
    // Records every model the modified object holds on a bone that the base object does not hold
    // there (by name, ignoring case), and attaches a new instance of it to the base object.
    void Initialize_From(RenderObjClass& base, RenderObjClass& modified);

    // Copies both names (at most 31 characters each) into a new record; false when the list cannot
    // grow (the record is dropped).
    bool Add_Subobject(const Y3dAggregateSubobjectStruct& record);
    void Free_Subobject_List();
    // The model of the name through the asset manager; when it has none, "<name>.y3d" is loaded from
    // the game file system and the model asked for again. Null when there is no asset manager.
    static RenderObjClass* Create_Subobject(const char* name);

    // Null until a header was read.
    const char* Get_Name() const { return hasName ? name.c_str() : nullptr; }
    void Set_Name(const char* newName);
    const char* Get_Base_Model_Name() const { return info.BaseModelName; }
    void Set_Base_Model_Name(const char* baseName);
    uint32_t Get_Version() const { return version; }
    int32_t Get_Class_Id() const { return int32_t(classInfo.OriginalClassID); }
    uint32_t Get_Flags() const { return classInfo.Flags; }
    int32_t Subobject_Count() const { return subObjects.Count(); }
    const Y3dAggregateSubobjectStruct& Peek_Subobject(int32_t index) const { return *subObjects[index]; }

private:
    int32_t Read_Header(ChunkReaderClass& reader);
    int32_t Read_Info(ChunkReaderClass& reader);
    int32_t Read_Subobject(ChunkReaderClass& reader);
    int32_t Read_Class_Info(ChunkReaderClass& reader);
    bool Save_Header(ChunkWriterClass& writer) const;
    bool Save_Info(ChunkWriterClass& writer) const;
    bool Save_Subobject(ChunkWriterClass& writer, const Y3dAggregateSubobjectStruct& record) const;
    bool Save_Class_Info(ChunkWriterClass& writer) const;

    uint32_t version = 0;
    DynamicVectorClass<Y3dAggregateSubobjectStruct*> subObjects{0, nullptr, 10};
    InfoStruct info = {};
    ClassInfoStruct classInfo = {};
    std::string name;
    bool hasName = false;
};

class AggregatePrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(AggregatePrototypeClass)
public:
    // Owns the definition.
    explicit AggregatePrototypeClass(AggregateDefClass* definition) : definition(definition) {}
    ~AggregatePrototypeClass() override { delete definition; }
    const char* Get_Name() const override { return definition->Get_Name(); }
    int32_t Get_Class_Id() const override { return definition->Get_Class_Id(); }
    // The base model with its attachments, named after the aggregate; null without a base model.
    RenderObjClass* Create() override;
    const AggregateDefClass& Peek_Definition() const { return *definition; }

private:
    AggregateDefClass* definition;
};

class AggregateLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return AggregateDefClass::CHUNK_AGGREGATE; }
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
