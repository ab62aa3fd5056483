/*
 * Reads a hierarchical LOD model's definition from a chunked model file and turns it into a
 * prototype that builds HLodClass objects. The loader fills a fresh definition and wraps it in a
 * prototype when the load succeeds; otherwise it deletes the definition and keeps the failure text
 * for the calling thread. Chunk order matters: the header comes first, then one list per level,
 * then optional additional models and proxies. All lists share one layout, an array header
 * followed by one chunk per record.
 */
#include "Renderer/YY3D2/Common/renderdevice/HLodDef.h"

#include <cstring>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"

namespace {

// Copies the bytes because a field in a raw record need not be aligned for a direct read. The
// caller guarantees four readable bytes at the offset.
uint32_t Word_At(const uint8_t* bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + at, sizeof(value));
    return value;
}

float Float_At(const uint8_t* bytes, size_t at)
{
    float value = 0.0f;
    std::memcpy(&value, bytes + at, sizeof(value));
    return value;
}

// The array header of a list: its count (checked against the list chunk's size) and screen size.
bool Read_Array_Header(ChunkReaderClass& reader, uint32_t listSize, uint32_t& count, float& screenSize)
{
    uint8_t header[HLodDefClass::ARRAY_HEADER_SIZE];
    if (!Read_Record_Chunk(reader, HLodDefClass::CHUNK_ARRAY_HEADER, header, sizeof(header)))
        return false;
    count = Word_At(header, 0);
    screenSize = Float_At(header, 4);
    // Dividing the size avoids the overflow that multiplying an untested count could cause. This
    // is an upper bound: a chunk with room for three records refuses a count of four before memory
    // is reserved for it.
    return count <= listSize / HLodDefClass::SUB_OBJECT_CHUNK_SIZE;
}

// One 0x704 record: its bone and its name (byte 31 forced to NUL).
bool Read_Sub_Object(ChunkReaderClass& reader, uint32_t& bone, char (&name)[32])
{
    uint8_t record[HLodDefClass::SUB_OBJECT_SIZE];
    if (!Read_Record_Chunk(reader, HLodDefClass::CHUNK_SUB_OBJECT, record, sizeof(record)))
        return false;
    bone = Word_At(record, 0);
    std::memcpy(name, record + 4, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    return true;
}

// Holds a pointer, not a copy, and must outlive the deleted definition; the texts given to Fail
// are literals. Each thread sees the result of its own last load.
thread_local const char* lastHLodFailure = nullptr;

} // namespace

void HLodDefClass::SubObjectArrayClass::Reset()
{
    MaxScreenSize = 3.4028235e38f;
    Names.clear();
    BoneIndices.clear();
}

HLodDefClass::~HLodDefClass()
{
    Free();
}

void HLodDefClass::Free()
{
    name = "";
    hierarchyName = "";
    levels.clear();
    aggregates.Reset();
    // Drops only this definition's reference, since objects made from it may share the proxies.
    if (proxies != nullptr)
        proxies->Release_Ref();
    proxies = nullptr;
}

int32_t HLodDefClass::Load(ChunkReaderClass& reader)
{
    Free();
    failure = nullptr;
    uint8_t header[HEADER_SIZE];
    if (!Read_Record_Chunk(reader, CHUNK_HEADER, header, sizeof(header)))
        return Fail("no 40-byte header first");
    // Each name field has 16 bytes, at 8 and 24. Ending them here keeps the string conversions
    // below inside their field, so at most 15 characters survive.
    header[8 + 15] = '\0';
    header[24 + 15] = '\0';
    const uint32_t lodCount = Word_At(header, 4);
    if (lodCount < 1 || lodCount > uint32_t(MAX_LOD_COUNT))
        return Fail("a level count outside 1 to 64");
    name = reinterpret_cast<const char*>(header + 8);
    hierarchyName = reinterpret_cast<const char*>(header + 24);
    levels.assign(lodCount, SubObjectArrayClass());
    for (SubObjectArrayClass& level : levels) {
        if (!reader.Next_Chunk())
            return Fail("fewer level lists than the header's level count");
        if (reader.Chunk_Id() != CHUNK_LOD_ARRAY)
            return Fail("a level list missing");
        if (!Read_Sub_Objects(reader, level))
            return Fail("a damaged level list");
        if (!reader.Leave_Chunk())
            return Fail("a damaged level list");
    }
    // These chunks are optional and may come in either order. Other ids are skipped, and a
    // repeated list replaces the earlier one.
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == CHUNK_AGGREGATE_ARRAY) {
            if (!Read_Sub_Objects(reader, aggregates))
                return Fail("a damaged list of additional models");
        } else if (reader.Chunk_Id() == CHUNK_PROXY_ARRAY) {
            // The result is ignored on purpose: a damaged proxy list does not fail the model.
            Read_Proxies(reader);
        }
        if (!reader.Leave_Chunk())
            return Fail("a damaged chunk after the levels");
    }
    return LOAD_OK;
}

// Names and BoneIndices grow together, so one index addresses both halves of a record.
bool HLodDefClass::Read_Sub_Objects(ChunkReaderClass& reader, SubObjectArrayClass& list)
{
    list.Reset();
    uint32_t count = 0;
    if (!Read_Array_Header(reader, reader.Chunk_Size(), count, list.MaxScreenSize))
        return false;
    list.Names.reserve(count);
    list.BoneIndices.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bone = 0;
        char text[32];
        if (!Read_Sub_Object(reader, bone, text))
            return false;
        list.Names.emplace_back(text);
        list.BoneIndices.push_back(int32_t(bone));
    }
    return true;
}

bool HLodDefClass::Read_Proxies(ChunkReaderClass& reader)
{
    if (proxies != nullptr)
        proxies->Release_Ref();
    proxies = nullptr;
    uint32_t count = 0;
    float ignored = 0.0f;
    if (!Read_Array_Header(reader, reader.Chunk_Size(), count, ignored))
        return false;
    proxies = new ProxyArrayClass(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        ProxyRecordClass& record = (*proxies)[int32_t(i)];
        // With a count of 5 and a failure at i = 2, records 0 and 1 remain.
        if (!Read_Sub_Object(reader, record.BoneIndex, record.Name)) {
            // The records read stay; the zeroed rest is no part of the file.
            proxies->Truncate(int32_t(i));
            return false;
        }
    }
    return true;
}

HLodPrototypeClass::~HLodPrototypeClass()
{
    // The prototype owns the definition from construction on, and every Create reads from it.
    delete definition;
}

int32_t HLodPrototypeClass::Get_Class_Id() const
{
    return RenderObjClass::CLASS_ID_HLOD;
}

RenderObjClass* HLodPrototypeClass::Create()
{
    return new HLodClass(*definition);
}

PrototypeClass* HLodLoaderClass::Load(ChunkReaderClass& reader)
{
    LoaderDepthGuard guard(reader);
    // Cleared first, so a successful load leaves null here.
    lastHLodFailure = nullptr;
    auto* definition = new HLodDefClass;
    if (definition->Load(reader) != HLodDefClass::LOAD_OK) {
        lastHLodFailure = definition->Last_Failure();
        delete definition;
        return nullptr;
    }
    return new HLodPrototypeClass(definition);
}

const char* HLodLoaderClass::Last_Failure() const
{
    return lastHLodFailure;
}
