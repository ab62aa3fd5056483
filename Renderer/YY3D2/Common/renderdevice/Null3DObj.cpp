/*
 * Makes named placeholder objects, either directly or through a prototype that the loader fills
 * from a fixed-size chunk record; Create passes the record's name to each new object.
 */
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"

#include <cstring>

#include "BaseLib/ChunkIO.h"

Null3DObjClass::Null3DObjClass(const char* text)
{
    // Copies at most 31 characters; the array starts zeroed, so the last byte stays the
    // terminator.
    std::strncpy(name, text != nullptr ? text : "", NAME_SIZE - 1);
}

RenderObjClass* Null3DObjClass::Clone() const
{
    return new Null3DObjClass(name);
}

void Null3DObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), BOUND);
}

void Null3DObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(BOUND, BOUND, BOUND));
}

NullPrototypeClass::NullPrototypeClass(const NullObjectRecord& source) : record(source)
{
    // A name read from a file may fill all 32 bytes, and Get_Name hands it out as a C string.
    record.Name[Null3DObjClass::NAME_SIZE - 1] = '\0';
}

RenderObjClass* NullPrototypeClass::Create()
{
    return new Null3DObjClass(record.Name);
}

NullPrototypeClass& NullPrototypeClass::Built_In()
{
    static NullPrototypeClass builtIn = [] {
        NullObjectRecord record = {};
        std::memcpy(record.Name, "NULL", 5);
        return NullPrototypeClass(record);
    }();
    return builtIn;
}

PrototypeClass* NullLoaderClass::Load(ChunkReaderClass& reader)
{
    NullObjectRecord record;
    if (reader.Read_Bytes(&record, sizeof(record)) != int(sizeof(record)))
        return nullptr;
    return new NullPrototypeClass(record);
}
