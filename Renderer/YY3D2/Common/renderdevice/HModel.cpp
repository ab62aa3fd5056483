/*
 * Turns a 0x300 chunk into a prototype from which HLodClass objects are made. Load takes the
 * header first, then fills a node table in file order, joining names and adjusting bone indices,
 * and hands the description to an HModelPrototypeClass, which owns it from then on. A failure on
 * the way deletes the description, stores a reason for the calling thread and returns null, so
 * Last_Failure speaks for the latest Load on that thread.
 */
#include "Renderer/YY3D2/Common/renderdevice/HModel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"

namespace {

// Points only at string literals, so the text outlives the deleted description; it is null after a
// Load that succeeded.
thread_local const char* lastHModelFailure = nullptr;

// Node records of 18 bytes, each behind an 8-byte chunk header.
constexpr uint32_t NODE_CHUNK_SIZE = HModelLoaderClass::NODE_SIZE + 8;

// "<model>.<node>", cut at 31 characters.
void Join_Name(char (&out)[32], const char* model, const char* node)
{
    // One place stays free for the terminator: a 15-character model, the dot and a 15-character
    // node come to exactly 31.
    size_t at = 0;
    for (const char* part : {model, ".", node})
        for (; *part != '\0' && at + 1 < sizeof(out); ++part)
            out[at++] = *part;
    out[at] = '\0';
}

void Delete_Desc(HModelDescClass* definition)
{
    definition->Reset();
    delete definition;
}

PrototypeClass* Fail(HModelDescClass* definition, const char* why)
{
    lastHModelFailure = why;
    Delete_Desc(definition);
    return nullptr;
}

} // namespace

HModelPrototypeClass::~HModelPrototypeClass()
{
    Delete_Desc(definition);
}

const char* HModelPrototypeClass::Get_Name() const
{
    return definition->Name;
}

int32_t HModelPrototypeClass::Get_Class_Id() const
{
    // Has to agree with Create, which makes an HLodClass.
    return RenderObjClass::CLASS_ID_HLOD;
}

RenderObjClass* HModelPrototypeClass::Create()
{
    return new HLodClass(*definition);
}

const char* HModelPrototypeClass::Get_HTree_Name() const
{
    return definition->HierarchyName;
}

PrototypeClass* HModelLoaderClass::Load(ChunkReaderClass& reader)
{
    // Declared before any sub-chunk is entered, so it is destroyed on every return, including the
    // failing ones that skip Leave_Chunk.
    LoaderDepthGuard guard(reader);
    lastHModelFailure = nullptr;
    auto* definition = new HModelDescClass;
    definition->Reset();
    const uint32_t chunkSize = reader.Chunk_Size();
    if (!reader.Next_Chunk())
        return new HModelPrototypeClass(definition);
    uint8_t header[HEADER_SIZE];
    if (reader.Chunk_Id() != CHUNK_HEADER || reader.Read_Bytes(header, int(sizeof(header))) != int(sizeof(header)))
        return Fail(definition, "no 40-byte header first");
    reader.Leave_Chunk();
    uint32_t version = 0;
    uint16_t declared = 0;
    std::memcpy(&version, header, sizeof(version));
    std::memcpy(&declared, header + 36, sizeof(declared));
    std::memcpy(definition->ModelName, header + 4, sizeof(definition->ModelName));
    std::memcpy(definition->HierarchyName, header + 20, sizeof(definition->HierarchyName));
    // A name that fills its field has no terminator in the file. Both are forced before Name is
    // copied from ModelName, so the copy ends too.
    definition->ModelName[sizeof(definition->ModelName) - 1] = '\0';
    definition->HierarchyName[sizeof(definition->HierarchyName) - 1] = '\0';
    std::memcpy(definition->Name, definition->ModelName, sizeof(definition->ModelName));
    // The table holds the declared count, but never more nodes than the chunk has room for.
    const uint32_t room = std::min<uint32_t>(declared, chunkSize / NODE_CHUNK_SIZE);
    // For example, a header declaring 5000 nodes in a chunk of 260 bytes gets a table of 10, at 26
    // bytes a node.
    if (room > 0) {
        definition->SubObjects = static_cast<HModelDescClass::SubObjectStruct*>(
            ::operator new(sizeof(HModelDescClass::SubObjectStruct) * room, std::nothrow));
        if (definition->SubObjects == nullptr)
            return Fail(definition, "no memory for the node table");
        // Memory from operator new is uninitialised, and fewer nodes than room may follow, so
        // unused entries are zeroed here.
        std::memset(static_cast<void*>(definition->SubObjects), 0, sizeof(HModelDescClass::SubObjectStruct) * room);
    }
    int32_t filled = 0;
    while (reader.Next_Chunk()) {
        const uint32_t id = reader.Chunk_Id();
        if (id == CHUNK_NODE || id == CHUNK_COLLISION_NODE || id == CHUNK_SKIN_NODE) {
            uint8_t node[NODE_SIZE];
            // Read before the room check, so a short record fails the load even when the table is
            // already full.
            if (reader.Read_Bytes(node, int(sizeof(node))) != int(sizeof(node))) {
                definition->SubObjectCount = filled;
                return Fail(definition, "a node record shorter than 18 bytes");
            }
            if (uint32_t(filled) < room) {
                node[15] = '\0';
                uint16_t pivot = 0;
                std::memcpy(&pivot, node + 16, sizeof(pivot));
                HModelDescClass::SubObjectStruct& entry = definition->SubObjects[filled++];
                Join_Name(entry.Name, definition->ModelName, reinterpret_cast<const char*>(node));
                if (version >= VERSION_WITH_ROOT) {
                    entry.BoneIndex = pivot;
                } else {
                    // Older files number bones without the root, so stored pivot 4 becomes 5, and
                    // 0xFFFF, meaning no bone, becomes the root at 0.
                    entry.BoneIndex = pivot == 0xFFFF ? 0 : int32_t(pivot) + 1;
                }
            }
        } else if (id == SnapPointsClass::CHUNK_ID) {
            // A repeated snap point chunk replaces the earlier one, whose reference is dropped
            // first.
            if (definition->SnapPoints != nullptr)
                definition->SnapPoints->Release_Ref();
            definition->SnapPoints = new SnapPointsClass;
            definition->SnapPoints->Load(reader);
        }
        reader.Leave_Chunk();
    }
    definition->SubObjectCount = filled;
    return new HModelPrototypeClass(definition);
}

const char* HModelLoaderClass::Last_Failure() const
{
    return lastHModelFailure;
}
