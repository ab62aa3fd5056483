#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"

#include <algorithm>

namespace {

constexpr int MAX_RESERVED = 1024;

} // namespace

int32_t SnapPointsClass::Load(ChunkReaderClass& reader)
{
    const int count = int(reader.Chunk_Size() / 12);
    // Room is made up front only for what a model plausibly holds: the size comes from the file, which
    // may claim far more than it has.
    Resize(Count() + std::min(count, MAX_RESERVED));
    for (int i = 0; i < count; ++i) {
        float xyz[3] = {};
        if (reader.Read_Bytes(xyz, int(sizeof(xyz))) != int(sizeof(xyz)))
            return LOAD_ERROR;
        Add(Vector3(xyz[0], xyz[1], xyz[2]));
    }
    return LOAD_OK;
}
