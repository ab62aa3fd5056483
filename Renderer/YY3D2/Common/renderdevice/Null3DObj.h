#pragma once
// The null render object: a named placeholder that draws nothing and has a small bound. Model files
// use it (chunk 0x750) for named points and empty slots of hierarchical models; the asset manager
// answers the name "NULL" with its built-in null prototype, and saved objects that can no longer be
// made load as one.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class Null3DObjClass : public RenderObjClass {
public:
    static constexpr int NAME_SIZE = 32;
    static constexpr float BOUND = 0.1f;

    // Keeps at most 31 characters of the name.
    explicit Null3DObjClass(const char* name = "NULL");

    // A new null object of the same name from the base constructor (identity transform, default
    // flags), not a copy of this object's state.
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_NULL; }
    const char* Get_Name() const override { return name; }
    void Render(RenderInfoClass&) override {}
    // Centred on the origin, radius (half extent) 0.1.
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;

private:
    char name[NAME_SIZE] = {};
};

// The null-object record of chunk 0x750: 16 bytes kept as they are, then the name.
struct NullObjectRecord {
    static constexpr uint32_t CHUNK_ID = 0x750;
    uint8_t Header[16];
    char Name[Null3DObjClass::NAME_SIZE];
};
static_assert(sizeof(NullObjectRecord) == 48);

class NullPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(NullPrototypeClass)
public:
    // The record's last byte is forced to 0.
    explicit NullPrototypeClass(const NullObjectRecord& record);

    const char* Get_Name() const override { return record.Name; }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_NULL; }
    RenderObjClass* Create() override;
    const NullObjectRecord& Peek_Record() const { return record; }

    // The prototype of the name "NULL": never in the asset manager's tables, never deleted.
    static NullPrototypeClass& Built_In();

private:
    NullObjectRecord record;
};

class NullLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return NullObjectRecord::CHUNK_ID; }
    // Exactly 48 bytes of the chunk; fewer give null.
    PrototypeClass* Load(ChunkReaderClass& reader) override;
};
