/*
 * Writes a render object as one chunk of identity, name and transform, and rebuilds it from that
 * chunk. Save flattens the transform with Copy_Transform and emits three micro chunks; Load
 * gathers whatever it finds into local defaults, and only after the last chunk creates the object
 * by name, applies the transform and registers the saved identity. The free helpers hold no state
 * and report failure through their results.
 */
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"

#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Null3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

namespace RenderObjPersist {

// Element (row, column) lands at row * 4 + column, so the W of row 1 goes to values[7].
// Transform_Of relies on the same order.
void Copy_Transform(float (&values)[12], const Matrix3D& matrix)
{
    for (int row = 0; row < 3; ++row) {
        values[row * 4 + 0] = matrix[row].X;
        values[row * 4 + 1] = matrix[row].Y;
        values[row * 4 + 2] = matrix[row].Z;
        values[row * 4 + 3] = matrix[row].W;
    }
}

Matrix3D Transform_Of(const float (&values)[12])
{
    Matrix3D matrix;
    for (int row = 0; row < 3; ++row)
        matrix[row] = Vector4(values[row * 4 + 0], values[row * 4 + 1], values[row * 4 + 2], values[row * 4 + 3]);
    return matrix;
}

// A short write counts as failure, because the byte count must match exactly.
bool Write_Micro_Chunk(ChunkWriterClass& writer, uint8_t id, const void* bytes, int count)
{
    return writer.Start_Micro_Chunk(id) && writer.Write_Bytes(bytes, count) == count && writer.Finish_Micro_Chunk();
}

bool Write_Chunk(ChunkWriterClass& writer, uint32_t id, const void* bytes, int count)
{
    return writer.Start_Chunk(id) && writer.Write_Bytes(bytes, count) == count && writer.Finish_Chunk();
}

} // namespace RenderObjPersist

using namespace RenderObjPersist;

const RenderObjPersistFactoryClass& RenderObjPersistFactoryClass::Instance()
{
    static const RenderObjPersistFactoryClass factory;
    return factory;
}

bool RenderObjPersistFactoryClass::Save(ChunkWriterClass& writer, PersistClass* persist) const
{
    // The object must really be a RenderObjClass: the cast is unchecked, and it adjusts the
    // pointer for the multiple bases.
    auto* object = static_cast<RenderObjClass*>(persist);
    float transform[12];
    // Get_Transform validates first, so a transform left stale by a container is refreshed before
    // it is copied.
    Copy_Transform(transform, object->Get_Transform());
    const uint64_t identity = Saved_Identity_Of(object);
    // A micro chunk holds at most 255 bytes: a longer name is cut there (loading keeps 63 characters).
    const char* name = object->Get_Name() != nullptr ? object->Get_Name() : "";
    char saved[255] = {};
    std::strncpy(saved, name, sizeof(saved) - 1);
    if (!writer.Start_Chunk(OBJECT_CHUNK))
        return false;
    const bool written = Write_Micro_Chunk(writer, MICRO_IDENTITY, &identity, sizeof(identity)) &&
                         Write_Micro_Chunk(writer, MICRO_NAME, saved, int(std::strlen(saved)) + 1) &&
                         Write_Micro_Chunk(writer, MICRO_TRANSFORM, transform, TRANSFORM_BYTES);
    // Finish_Chunk comes first so that the chunk is closed even when a micro chunk failed.
    return writer.Finish_Chunk() && written;
}

PersistClass* RenderObjPersistFactoryClass::Load(ChunkReaderClass& reader) const
{
    uint64_t identity = 0;
    char name[NAME_SIZE] = {};
    float transform[12];
    Copy_Transform(transform, Matrix3D());
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == OBJECT_CHUNK) {
            while (reader.Next_Micro_Chunk()) {
                const int size = reader.Micro_Chunk_Size();
                switch (reader.Micro_Chunk_Id()) {
                // A shorter identity fills only the first bytes; the others stay zero.
                case MICRO_IDENTITY: reader.Read_Bytes(&identity, std::min<int>(size, sizeof(identity))); break;
                case MICRO_NAME: {
                    // Bounded copy with a forced terminator: a micro chunk may hold 255 bytes.
                    char text[256] = {};
                    reader.Read_Bytes(text, size);
                    // Clearing first leaves no tail of an earlier, longer name. At most 63 bytes
                    // are copied, so name[63] remains the terminator.
                    std::memset(name, 0, sizeof(name));
                    std::memcpy(name, text, std::min(std::strlen(text), sizeof(name) - 1));
                    break;
                }
                case MICRO_TRANSFORM:
                    // With any other size the default transform is kept.
                    if (size == TRANSFORM_BYTES)
                        reader.Read_Bytes(transform, TRANSFORM_BYTES);
                    break;
                default: break;
                }
                reader.Leave_Micro_Chunk();
            }
        }
        reader.Leave_Chunk();
    }
    if (name[0] == '\0')
        std::strcpy(name, "NULL");
    RenderObjClass* object = TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj(name) : nullptr;
    if (object == nullptr)
        object = NullPrototypeClass::Built_In().Create();
    if (object == nullptr)
        return nullptr;
    object->Set_Transform(Transform_Of(transform));
    // Fallback objects are registered too, so saved pointers to this identity resolve to the
    // replacement.
    Register_Remapped_Pointer(identity, object);
    return object;
}
