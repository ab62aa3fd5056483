#pragma once
// SnapPointsClass: a list of object-space points read from a model file and shared by reference
// between a model definition and its objects.

#include <cstdint>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/Vector.h"
#include "BaseLib/Vector3.h"

class SnapPointsClass : public DynamicVectorClass<Vector3>, public RefCountClass {
public:
    static constexpr uint32_t CHUNK_ID = 0x440;
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;

    SnapPointsClass() = default;

    // Appends the chunk's points (12 bytes each: x, y, z); LOAD_ERROR on a short read.
    int32_t Load(ChunkReaderClass& reader);

    // Deleted as the list it is, so the release never frees through the count's base address.
    void Delete_This() override { delete this; }

protected:
    ~SnapPointsClass() override = default;
};
