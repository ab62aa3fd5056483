#pragma once
// Render objects are saved by name and transform and loaded again through the asset manager.
//
// A saved object is one chunk 0x555040 of three micro chunks: 0 the object's address as its saved
// identity (8 bytes), 1 its name with the terminating zero, 2 its 3x4 transform as 12 floats row by
// row. Loading makes the object by name; an empty name, or one the asset manager cannot make, gives
// the null object, so saved scenes always load. Names are kept to 63 characters.

#include <cstdint>

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Persist.h"

// A 3x4 transform as the twelve floats saved row by row, and back.
namespace RenderObjPersist {
constexpr int TRANSFORM_BYTES = 12 * 4;
void Copy_Transform(float (&values)[12], const Matrix3D& matrix);
Matrix3D Transform_Of(const float (&values)[12]);
bool Write_Micro_Chunk(ChunkWriterClass& writer, uint8_t id, const void* bytes, int count);
bool Write_Chunk(ChunkWriterClass& writer, uint32_t id, const void* bytes, int count);
} // namespace RenderObjPersist

class RenderObjPersistFactoryClass final : public PersistFactoryClass {
public:
    static constexpr uint32_t CHUNK_ID = 0x10000;
    static constexpr uint32_t OBJECT_CHUNK = 0x555040;
    static constexpr uint8_t MICRO_IDENTITY = 0;
    static constexpr uint8_t MICRO_NAME = 1;
    static constexpr uint8_t MICRO_TRANSFORM = 2;
    static constexpr int NAME_SIZE = 64;

    static const RenderObjPersistFactoryClass& Instance();

    uint32_t Chunk_ID() const override { return CHUNK_ID; }
    // The render object (one reference, the caller's) registered with the pointer remapper under its
    // saved identity; null only when not even the null object can be made.
    PersistClass* Load(ChunkReaderClass& reader) const override;
    bool Save(ChunkWriterClass& writer, PersistClass* object) const override;
};
