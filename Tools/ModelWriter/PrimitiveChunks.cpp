// The chunks of boxes, rings and spheres.
#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <cstring>

namespace {

// Copies the record's memory as it stands, so Record must be trivially copyable and its member
// layout and the host's byte order become the file's layout.
template <typename Record>
std::string Record_Bytes(const Record& record)
{
    std::string bytes(sizeof record, '\0');
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

} // namespace

ChunkNode Box_Chunk(const BoxRecord& record)
{
    // The record is the chunk's own content here, whereas rings and spheres wrap theirs in
    // sub-chunk 1.
    return {BoxRecord::CHUNK_ID, Record_Bytes(record), {}};
}

ChunkNode Primitive_Channel_Chunk(uint32_t id, const std::vector<std::vector<float>>& keys)
{
    std::string micro;
    for (const std::vector<float>& key : keys) {
        micro += char(PrimitiveAnimationChannelClass<float>::MICRO_KEY);
        // The size field is one byte, so a key may hold at most 63 floats, time included: three
        // values and a time give 16.
        micro += char(uint8_t(key.size() * sizeof(float)));
        micro.append(reinterpret_cast<const char*>(key.data()), key.size() * sizeof(float));
    }
    // With no keys the key chunk is still written, empty.
    return {id, {}, {{PrimitiveAnimationChannelClass<float>::CHUNK_KEYS, micro, {}}}};
}

ChunkNode Ring_Chunk(const RingRecord& record, const std::vector<ChunkNode>& channels)
{
    // The header record comes first and the channels follow in the caller's order.
    ChunkNode chunk{RingRecord::CHUNK_ID, {}, {{1, Record_Bytes(record), {}}}};
    chunk.Children.insert(chunk.Children.end(), channels.begin(), channels.end());
    return chunk;
}

ChunkNode Sphere_Chunk(const SphereRecord& record, const std::vector<ChunkNode>& channels)
{
    ChunkNode chunk{SphereRecord::CHUNK_ID, {}, {{1, Record_Bytes(record), {}}}};
    chunk.Children.insert(chunk.Children.end(), channels.begin(), channels.end());
    return chunk;
}
