/*
 * Holds one reference to a template render object, from which names, class ids and clones are
 * answered, and reads fixed-size records out of a chunk file.
 */
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

PrimitivePrototypeClass::PrimitivePrototypeClass(RenderObjClass* object) : object(object)
{
    object->Add_Ref();
}

PrimitivePrototypeClass::~PrimitivePrototypeClass()
{
    object->Release_Ref();
}

const char* PrimitivePrototypeClass::Get_Name() const
{
    return object->Get_Name();
}

int32_t PrimitivePrototypeClass::Get_Class_Id() const
{
    return object->Get_Class_Id();
}

RenderObjClass* PrimitivePrototypeClass::Create()
{
    return object->Clone();
}

bool Read_Record_Chunk(ChunkReaderClass& reader, uint32_t id, void* record, uint32_t size)
{
    if (!reader.Next_Chunk())
        return false;
    const bool read = reader.Chunk_Id() == id && reader.Read_Bytes(record, int(size)) == int(size);
    // Leave_Chunk stands first so that a failed read still leaves the chunk.
    return reader.Leave_Chunk() && read;
}
