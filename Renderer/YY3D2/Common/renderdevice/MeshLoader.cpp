// Reading a mesh chunk (0x0) of a model file into a MeshModelClass. The file is outside input:
// every count is checked against the bytes the file really holds (ChunkReaderClass::Bytes_Held)
// before anything is allocated, every index before it is used, and the walk never recurses on a
// depth the file controls (the chunk layout has a fixed depth: mesh, prelit variant, pass, stage).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshLoadContext.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Sub-chunks of the mesh chunk.
constexpr uint32_t CHUNK_VERTICES = 0x02;
constexpr uint32_t CHUNK_VERTEX_NORMALS = 0x03;
constexpr uint32_t CHUNK_SURRENDER_NORMALS = 0x04;
constexpr uint32_t CHUNK_TEXCOORDS = 0x05;
constexpr uint32_t CHUNK_USER_TEXT = 0x0C;
constexpr uint32_t CHUNK_VERTEX_COLORS = 0x0D;
constexpr uint32_t CHUNK_VERTEX_INFLUENCES = 0x0E;
// The legacy layout nests: 0x15 holds entries 0x16, each entry holds a name 0x17, a record 0x18
// and then maps 0x19 or 0x1E, and each map holds a name 0x1A and an info 0x1B. The readers below
// demand the name, the record and the two map parts in that order.
constexpr uint32_t CHUNK_LEGACY_MATERIALS = 0x15;
constexpr uint32_t CHUNK_LEGACY_MATERIAL = 0x16;
constexpr uint32_t CHUNK_LEGACY_NAME = 0x17;
constexpr uint32_t CHUNK_LEGACY_INFO = 0x18;
constexpr uint32_t CHUNK_LEGACY_MAP = 0x19;
constexpr uint32_t CHUNK_LEGACY_MAP_NAME = 0x1A;
constexpr uint32_t CHUNK_LEGACY_MAP_INFO = 0x1B;
constexpr uint32_t CHUNK_LEGACY_SECOND_MAP = 0x1E;
constexpr uint32_t CHUNK_HEADER = 0x1F;
constexpr uint32_t CHUNK_TRIANGLES = 0x20;
constexpr uint32_t CHUNK_PER_TRI_MATERIALS = 0x21;
constexpr uint32_t CHUNK_SHADE_INDICES = 0x22;
// The four variant ids must stay contiguous, because Read_Chunks recognises a variant by the range
// from this id to 0x26.
constexpr uint32_t CHUNK_PRELIT_UNLIT = 0x23;
constexpr uint32_t CHUNK_PRELIT_VERTEX = 0x24;
constexpr uint32_t CHUNK_PRELIT_LIGHTMAP_MULTI_PASS = 0x25;
constexpr uint32_t CHUNK_PRELIT_LIGHTMAP_MULTI_TEXTURE = 0x26;
constexpr uint32_t CHUNK_MATERIAL_INFO = 0x28;
constexpr uint32_t CHUNK_SHADERS = 0x29;
constexpr uint32_t CHUNK_VERTEX_MATERIALS = 0x2A;
constexpr uint32_t CHUNK_TEXTURES = 0x30;
constexpr uint32_t CHUNK_MATERIAL_PASS = 0x38;
constexpr uint32_t CHUNK_VERTEX_MATERIAL_IDS = 0x39;
constexpr uint32_t CHUNK_SHADER_IDS = 0x3A;
constexpr uint32_t CHUNK_DCG = 0x3B;
constexpr uint32_t CHUNK_DIG = 0x3C;
constexpr uint32_t CHUNK_TEXTURE_STAGE = 0x48;
constexpr uint32_t CHUNK_TEXTURE_IDS = 0x49;
constexpr uint32_t CHUNK_STAGE_TEXCOORDS = 0x4A;
constexpr uint32_t CHUNK_PER_FACE_TEXCOORD_IDS = 0x4B;
constexpr uint32_t CHUNK_AABTREE = 0x90;

// Header attribute bits.
constexpr uint32_t ATTRIBUTE_COLLISION_MASK = 0x00000FF0;
constexpr uint32_t ATTRIBUTE_TWO_SIDED = 0x00002000;
constexpr uint32_t ATTRIBUTE_PRELIT_FLAG = 0x00004000;
constexpr uint32_t ATTRIBUTE_CAST_SHADOW = 0x00008000;
constexpr uint32_t ATTRIBUTE_PRELIT_MASK = 0x0F000000;
constexpr uint32_t ATTRIBUTE_PRELIT_VERTEX = 0x02000000;
constexpr uint32_t ATTRIBUTE_PRELIT_MULTI_PASS = 0x04000000;
constexpr uint32_t ATTRIBUTE_PRELIT_MULTI_TEXTURE = 0x08000000;
constexpr uint32_t ATTRIBUTE_NPATCHES = 0x20000000;

// Model flags set by the prelit variant read.
constexpr uint32_t FLAG_PRELIT_VERTEX = 0x2000;
constexpr uint32_t FLAG_PRELIT_MULTI_PASS = 0x4000;
constexpr uint32_t FLAG_PRELIT_MULTI_TEXTURE = 0x8000;

constexpr uint32_t LEGACY_BLENDED = 0x1;
// In a per-triangle texture index list this value leaves the triangle's entry untouched, while
// another index outside the list stores a null texture.
constexpr uint32_t NO_INDEX = 0xFFFFFFFFu;
// The largest finite float. Read_Vertices compares with a strict less-than, so infinity, NaN and
// this value itself are refused.
constexpr float FLOAT_LIMIT = 3.4028235e38f;

// Assembles the word byte by byte, so neither the alignment of the record nor the byte order of
// the machine matters. The bytes 02 00 01 00 give 0x00010002.
uint32_t U32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float F32(const uint8_t* bytes)
{
    // The bits are moved with memcpy, since reading a float through a cast pointer to the integer
    // would be undefined behaviour.
    const uint32_t word = U32(bytes);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

Vector3 V3(const uint8_t* bytes)
{
    return {F32(bytes), F32(bytes + 4), F32(bytes + 8)};
}

// Reads `count` records of `size` bytes of the open chunk when the file holds them all: the check is
// made in 64 bits before anything is allocated.
bool Read_Records(ChunkReaderClass& reader, std::vector<uint8_t>& bytes, uint64_t count, uint32_t size)
{
    // Both factors fit in 32 bits at every call, so the product cannot wrap in 64. A file count of
    // 0xFFFFFFFF therefore gives a huge total that the next test refuses, not a small wrapped one
    // that passes.
    const uint64_t total = count * size;
    if (total > reader.Bytes_Held())
        return false;
    bytes.resize(size_t(total));
    // A total of zero succeeds without a read and leaves the vector empty, so callers may index it
    // only inside a loop over the same count. Bytes beyond the requested records stay unread until
    // the caller leaves the chunk.
    return total == 0 || reader.Read_Bytes(bytes.data(), int(total)) == int(total);
}

// The chunk's text, at most `limit` bytes, always terminated; false when the chunk holds more.
bool Read_Name(ChunkReaderClass& reader, char* buffer, uint32_t limit, bool cut)
{
    // The buffer needs limit + 1 bytes, because the terminator goes behind the last copied one.
    // With cut set, a longer chunk gives its first limit bytes; without it, the chunk is refused
    // before anything is written to the buffer.
    const uint32_t size = std::min(reader.Chunk_Size(), reader.Bytes_Held());
    if (size > limit && !cut)
        return false;
    const uint32_t count = std::min(size, limit);
    buffer[0] = '\0';
    if (count > 0 && reader.Read_Bytes(buffer, int(count)) != int(count))
        return false;
    buffer[count] = '\0';
    return true;
}

// Picks the one variant chunk to read. Modes 1 and 2 fall back step by step when the mesh lacks
// their variant, down to the unlit chunk. With attributes 0x06000000, mode 0 picks 0x24 and mode 1
// picks 0x25; mode 2 also picks 0x25, since bit 0x08000000 is clear.
int32_t Chosen_Prelit_Chunk(uint32_t attributes, int32_t mode)
{
    const bool vertex = (attributes & ATTRIBUTE_PRELIT_VERTEX) != 0;
    const int32_t modeOne = (attributes & ATTRIBUTE_PRELIT_MULTI_PASS) != 0 ? int32_t(CHUNK_PRELIT_LIGHTMAP_MULTI_PASS)
                            : vertex                                        ? int32_t(CHUNK_PRELIT_VERTEX)
                                                                            : int32_t(CHUNK_PRELIT_UNLIT);
    switch (mode) {
    case 0: return vertex ? int32_t(CHUNK_PRELIT_VERTEX) : int32_t(CHUNK_PRELIT_UNLIT);
    case 1: return modeOne;
    case 2:
        return (attributes & ATTRIBUTE_PRELIT_MULTI_TEXTURE) != 0 ? int32_t(CHUNK_PRELIT_LIGHTMAP_MULTI_TEXTURE)
                                                                  : modeOne;
    default: return int32_t(CHUNK_PRELIT_UNLIT);
    }
}

// The pass counter moves on after each finished pass, so after the fourth it equals MAX_PASSES and
// is no valid index. Code that can run outside a pass has to ask here first.
bool Has_Pass(int32_t pass)
{
    return pass >= 0 && pass < MeshMatDescClass::MAX_PASSES;
}
bool Has_Stage(int32_t pass, int32_t stage)
{
    return Has_Pass(pass) && stage >= 0 && stage < MeshMatDescClass::MAX_TEX_STAGES;
}

} // namespace

// ---- the header and the context ----

MeshHeaderRecord MeshHeaderRecord::Parse(const uint8_t bytes[SIZE])
{
    // The record is picked apart by fixed byte offsets instead of being copied over a struct, so
    // padding and member order of this class are free to change. Bytes 52 to 55 and 57 to 75 are
    // not taken over.
    MeshHeaderRecord header;
    header.Version = U32(bytes);
    header.Attributes = U32(bytes + 4);
    // Copies exactly 16 bytes into a zeroed array of 17, so a name that fills its field still ends
    // in a terminator.
    std::memcpy(header.MeshName, bytes + 8, NAME_LENGTH);
    std::memcpy(header.ContainerName, bytes + 24, NAME_LENGTH);
    header.PolygonCount = U32(bytes + 40);
    header.VertexCount = U32(bytes + 44);
    header.LegacyMaterialCount = U32(bytes + 48);
    header.SortLevel = bytes[56];
    header.BoxMin = V3(bytes + 76);
    header.BoxMax = V3(bytes + 88);
    header.SphereCenter = V3(bytes + 100);
    header.SphereRadius = F32(bytes + 112);
    return header;
}

// Each non-null entry of the material and texture lists stands for one reference owned by the
// context. This runs on every way out of Load_Y3D once the context exists, so the readers can
// return on failure without releasing what they have already listed.
MeshLoadContextClass::~MeshLoadContextClass()
{
    for (int32_t i = 0; i < VertexMaterials.Count(); ++i)
        if (VertexMaterials[i] != nullptr)
            VertexMaterials[i]->Release_Ref();
    for (int32_t i = 0; i < Textures.Count(); ++i)
        if (Textures[i] != nullptr)
            Textures[i]->Release_Ref();
    for (int32_t i = 0; i < LegacyMaterials.Count(); ++i)
        delete LegacyMaterials[i];
}

// Turns one legacy material into indices, so that equal parts are stored once. Two materials with
// the same CRC share one list entry, and the second one gains no reference here; the caller keeps
// and must release its own references in either case.
void MeshLoadContextClass::Add_Legacy_Material(ShaderClass shader, VertexMaterialClass* material, TextureClass* texture)
{
    auto* entry = new LegacyMaterialClass;
    entry->ShaderIndex = Shaders.ID(shader);
    if (entry->ShaderIndex < 0) {
        entry->ShaderIndex = Shaders.Count();
        Shaders.Add(shader);
    }
    if (material != nullptr) {
        const uint32_t crc = material->Get_CRC();
        // The position found among the CRCs is used as a position in VertexMaterials, which is why
        // a new material and its CRC are appended together below.
        entry->VertexMaterialIndex = VertexMaterialCrcs.ID(crc);
        if (entry->VertexMaterialIndex < 0) {
            entry->VertexMaterialIndex = VertexMaterials.Count();
            material->Add_Ref();
            VertexMaterials.Add(material);
            VertexMaterialCrcs.Add(crc);
        }
    }
    if (texture != nullptr) {
        // The index doubles as the loop's stop condition: it is -1 until a match sets it, so the
        // first match wins.
        for (int32_t i = 0; i < Textures.Count() && entry->TextureIndex < 0; ++i) {
            if (Textures[i] == texture ||
                (Textures[i] != nullptr &&
                 strcasecmp(Textures[i]->Get_Texture_Name().c_str(), texture->Get_Texture_Name().c_str()) == 0))
                entry->TextureIndex = i;
        }
        if (entry->TextureIndex < 0) {
            entry->TextureIndex = Textures.Count();
            texture->Add_Ref();
            Textures.Add(texture);
        }
    }
    // An entry is appended on every call, even when all its parts were already listed. Its
    // position is the material id that the per-triangle ids in Read_Per_Tri_Materials refer to, so
    // merging equal entries would shift those ids.
    LegacyMaterials.Add(entry);
}

int32_t MeshLoadContextClass::Fail(const char* reason)
{
    // The first reason is the one closest to the cause, so a later failure returns the error code
    // without replacing it.
    if (!Failure.empty())
        return MeshModelClass::LOAD_ERROR;
    if (SubChunkIndex < 0) {
        // The checks after reading concern the mesh as a whole.
        Failure = reason;
    } else {
        // The buffer holds the prefix alone, which stays under 96 characters even with the widest
        // numbers; the reason is appended as a string and is not cut. A short shader index in the
        // fifth sub-chunk reads "sub-chunk 5 (id 0x3A, in chunk 0x38): the shader index is short".
        char text[96];
        std::snprintf(text, sizeof(text), "sub-chunk %d (id 0x%X, in chunk 0x%X): ", SubChunkIndex, InnerChunkId,
                      SubChunkId);
        Failure = std::string(text) + reason;
    }
    return MeshModelClass::LOAD_ERROR;
}

// ---- the load ----

int32_t MeshModelClass::Load_Y3D(ChunkReaderClass& reader, std::string* failure)
{
    // Loading runs in a fixed order: header, counts, flags, sub-chunks, checks over the whole
    // mesh, then the derived steps. A failure after Initialize leaves the model partly filled, so
    // a caller must not use it unless LOAD_OK came back.
    auto report = [failure](const std::string& reason) {
        if (failure != nullptr)
            *failure = reason;
        return LOAD_ERROR;
    };
    // Sizes are judged by what the file holds, not by what a damaged header claims.
    const uint32_t meshSize = std::min(reader.Chunk_Size(), reader.Bytes_Held());
    // The header has to come first, because every array size and most chunk size checks below
    // depend on its two counts.
    if (!reader.Next_Chunk() || reader.Chunk_Id() != CHUNK_HEADER)
        return report("the first sub-chunk is not the header (0x1F)");
    uint8_t headerBytes[MeshHeaderRecord::SIZE];
    if (reader.Read_Bytes(headerBytes, int(sizeof(headerBytes))) != int(sizeof(headerBytes))) {
        reader.Leave_Chunk();
        return report("the header is shorter than 116 bytes");
    }
    // Leaving the chunk skips what a header longer than 116 bytes has left, so such a file still
    // loads.
    reader.Leave_Chunk();
    MeshLoadContextClass context;
    context.Header = MeshHeaderRecord::Parse(headerBytes);
    const MeshHeaderRecord& header = context.Header;
    // Widened to 64 bits so that the multiplication by three below cannot wrap.
    const uint64_t polygons = header.PolygonCount;
    const uint64_t vertices = header.VertexCount;
    // These tests come before any array is made. Three indices per triangle must stay within
    // 65535, which allows 21845 triangles, and 65536 vertices still have indices that fit in 16
    // bits. Positions take 12 bytes and triangles 32, so a mesh chunk of 1200 bytes can claim at
    // most 100 vertices or 37 triangles. Zero counts are refused because the readers store through
    // the arrays without a null test.
    if (polygons * 3 > 0xFFFF || vertices == 0 || polygons == 0 || vertices > 0x10000 || vertices > meshSize / 12 ||
        polygons > meshSize / 32) {
        return report("the header's counts (" + std::to_string(polygons) + " triangles, " + std::to_string(vertices) +
                      " vertices) are outside the limits or the chunk's " + std::to_string(meshSize) + " bytes");
    }
    Initialize(int32_t(polygons), int32_t(vertices), 1);

    // The full name joins container and mesh with a dot, as in "Body.Wheel"; without a container
    // it is the mesh name alone.
    std::string name = header.MeshName;
    if (header.ContainerName[0] != '\0')
        name = std::string(header.ContainerName) + "." + name;
    Set_Name(name.c_str());
    Set_Attributes(header.Attributes);
    Set_Sort_Level(header.SortLevel);
    // The alternate description is sized like the mesh up front, because the pass readers may
    // direct data to it at any point.
    context.AlternateDesc.Reset(int32_t(polygons), int32_t(vertices), 1);
    Set_Bounds(header.BoxMin, header.BoxMax, header.SphereCenter, header.SphereRadius);

    const uint32_t attributes = header.Attributes;
    // Bits 16 to 23 name the geometry type in files newer than version 0x40000; that version
    // itself is excluded. Attributes 0x00020000 give type 2 and set both skin flags. In an older
    // file the SKIN flag comes from the influence chunk instead.
    if (header.Version > 0x40000) {
        switch ((attributes >> 16) & 0xFF) {
        case 0x01: Set_Flag(ALIGNED, true); break;
        case 0x02: Set_Flag(SKIN | ALLOW_NPATCHES, true); break;
        case 0x06: Set_Flag(ORIENTED, true); break;
        default: break;
        }
    }
    if ((attributes & ATTRIBUTE_TWO_SIDED) != 0)
        Set_Flag(TWO_SIDED, true);
    if ((attributes & ATTRIBUTE_CAST_SHADOW) != 0)
        Set_Flag(CAST_SHADOW, true);
    if ((attributes & ATTRIBUTE_NPATCHES) != 0)
        Set_Flag(ALLOW_NPATCHES, true);

    // Without a prelit bit PrelitChunkId stays -1, which matches no chunk id, so Read_Chunks skips
    // all variant chunks.
    if ((attributes & ATTRIBUTE_PRELIT_MASK) == 0) {
        if ((attributes & ATTRIBUTE_PRELIT_FLAG) != 0)
            Set_Flag(FLAG_PRELIT_MULTI_PASS, true);
    } else {
        // The mode is consulted once per load. The mesh receives the data of that variant alone,
        // so a later change of the mode does not reach meshes already loaded. An unlit choice sets
        // none of the three flags.
        context.PrelitChunkId = Chosen_Prelit_Chunk(attributes, YY3D::Get_Prelit_Mode());
        if (context.PrelitChunkId == int32_t(CHUNK_PRELIT_VERTEX))
            Set_Flag(FLAG_PRELIT_VERTEX, true);
        if (context.PrelitChunkId == int32_t(CHUNK_PRELIT_LIGHTMAP_MULTI_PASS))
            Set_Flag(FLAG_PRELIT_MULTI_PASS, true);
        if (context.PrelitChunkId == int32_t(CHUNK_PRELIT_LIGHTMAP_MULTI_TEXTURE))
            Set_Flag(FLAG_PRELIT_MULTI_TEXTURE, true);
    }

    // The whole-mesh checks run only when reading succeeded, and everything below relies on them:
    // tree building and the material steps can take the indices as in range.
    if (Read_Chunks(reader, context) != LOAD_OK || Check_Loaded(context) != LOAD_OK)
        return report("mesh \"" + name + "\": " + context.Failure);

    // In files before version 0x30000 a skin's links are raised by one after loading, so a stored
    // link 4 becomes 5. This waits until all chunks are read because the influence chunk may stand
    // anywhere among them.
    if (header.Version < 0x30000 && Get_Flag(SKIN)) {
        if (uint16_t* links = Get_Bone_Links()) {
            for (int32_t v = 0; v < Get_Vertex_Count(); ++v)
                ++links[v];
        }
    }
    // A tree from the file takes precedence, so one is built only when none was attached. This
    // must follow Read_Chunks, both to know that and to have checked triangles to build from.
    if ((attributes & ATTRIBUTE_COLLISION_MASK) != 0 && Peek_Culling_Tree() == nullptr)
        Generate_Culling_Tree();
    // Materials are installed before post-processing because Post_Process also edits the alternate
    // description, which Install_Materials may create just now.
    Install_Materials(context);
    Post_Process();
    return LOAD_OK;
}

// Walks the mesh's direct sub-chunks and keeps the position data for failure texts up to date.
// Each chunk that is opened is left again before its result is examined, which keeps the reader at
// the right depth on failure too.
int32_t MeshModelClass::Read_Chunks(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    // The header was sub-chunk 0.
    for (context.SubChunkIndex = 1; reader.Next_Chunk(); ++context.SubChunkIndex) {
        context.SubChunkId = reader.Chunk_Id();
        context.InnerChunkId = reader.Chunk_Id();
        int32_t result = LOAD_OK;
        const uint32_t id = reader.Chunk_Id();
        // Of the variant chunks only the chosen one is entered. The others are passed over by the
        // Leave_Chunk at the end of the loop body.
        if (id >= CHUNK_PRELIT_UNLIT && id <= CHUNK_PRELIT_LIGHTMAP_MULTI_TEXTURE) {
            if (int32_t(id) == context.PrelitChunkId) {
                // A failing chunk inside the variant ends the variant, not the load.
                while (reader.Next_Chunk()) {
                    context.InnerChunkId = reader.Chunk_Id();
                    const uint32_t inner = reader.Chunk_Id();
                    // Inside a variant just these material chunks count. Geometry found there is
                    // skipped, so a variant cannot replace the mesh's positions or triangles.
                    const bool handled = inner == CHUNK_MATERIAL_INFO || inner == CHUNK_SHADERS ||
                                         inner == CHUNK_VERTEX_MATERIALS || inner == CHUNK_TEXTURES ||
                                         inner == CHUNK_MATERIAL_PASS;
                    const int32_t innerResult = handled ? Read_Chunk(reader, context) : LOAD_OK;
                    reader.Leave_Chunk();
                    if (innerResult != LOAD_OK) {
                        // Not the load's failure: forget its reason so a later one is reported.
                        context.Failure.clear();
                        // The variable result is still LOAD_OK here, so the walk goes on with the
                        // next sub-chunk. What the variant's earlier chunks stored stays in place.
                        break;
                    }
                }
            }
        } else {
            result = Read_Chunk(reader, context);
        }
        reader.Leave_Chunk();
        if (result != LOAD_OK)
            return result;
    }
    // The walk stops at a sub-chunk that runs past the mesh as at its end; only the first is complete.
    if (reader.Is_Damaged()) {
        context.SubChunkIndex = -1; // the damage text names the sub-chunk
        return context.Fail(reader.Damage().c_str());
    }
    return LOAD_OK;
}

// Dispatches one opened chunk, for the top level and for a prelit variant alike. Ids without a
// case, a repeated header included, succeed and are skipped, so unknown chunks do not stop a load.
// The reader functions leave the chunk open; the caller closes it.
int32_t MeshModelClass::Read_Chunk(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    switch (reader.Chunk_Id()) {
    case CHUNK_VERTICES: return Read_Vertices(reader, context);
    case CHUNK_VERTEX_NORMALS:
    case CHUNK_SURRENDER_NORMALS: return Read_Vertex_Normals(reader, context);
    case CHUNK_TEXCOORDS: return Read_Texture_Coordinates(reader, context, *defaultDesc);
    case CHUNK_USER_TEXT: return Read_User_Text(reader);
    case CHUNK_VERTEX_COLORS: return Read_Top_Level_Colors(reader, context);
    case CHUNK_VERTEX_INFLUENCES: return Read_Vertex_Influences(reader, context);
    case CHUNK_LEGACY_MATERIALS: return Read_Legacy_Materials(reader, context);
    case CHUNK_TRIANGLES: return Read_Triangles(reader, context);
    case CHUNK_PER_TRI_MATERIALS: return Read_Per_Tri_Materials(reader, context);
    case CHUNK_SHADE_INDICES: return Read_Vertex_Shade_Indices(reader, context);
    case CHUNK_MATERIAL_INFO: return Read_Material_Info(reader, context);
    case CHUNK_SHADERS: return Read_Shaders(reader, context);
    case CHUNK_VERTEX_MATERIALS: return Read_Vertex_Materials(reader, context);
    case CHUNK_TEXTURES: return Read_Textures(reader, context);
    case CHUNK_MATERIAL_PASS: return Read_Material_Pass(reader, context);
    case CHUNK_AABTREE: return Read_AABTree(reader, context);
    default: return LOAD_OK;
    }
}

// ---- geometry ----

int32_t MeshModelClass::Read_Vertices(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    std::vector<uint8_t> bytes;
    if (!Read_Records(reader, bytes, uint64_t(Get_Vertex_Count()), 12))
        return context.Fail("the vertex positions are short");
    Vector3* positions = Get_Vertex_Array();
    for (int32_t v = 0; v < Get_Vertex_Count(); ++v) {
        const Vector3 p = V3(&bytes[size_t(v) * 12]);
        // Written so that NaN fails too.
        if (!(std::fabs(p.X) < FLOAT_LIMIT && std::fabs(p.Y) < FLOAT_LIMIT && std::fabs(p.Z) < FLOAT_LIMIT))
            return context.Fail(("vertex " + std::to_string(v) + " is not finite").c_str());
        // Stored one by one, so a bad vertex leaves the earlier ones written. PositionsRead is set
        // after the loop and marks a complete read only.
        positions[v] = p;
    }
    context.PositionsRead = true;
    return LOAD_OK;
}

// Serves both normal chunks, 0x03 and 0x04. They write to the same array, so the one later in the
// file wins.
int32_t MeshModelClass::Read_Vertex_Normals(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    std::vector<uint8_t> bytes;
    if (!Read_Records(reader, bytes, uint64_t(Get_Vertex_Count()), 12))
        return context.Fail("the vertex normals are short");
    // The raw storage is taken here, since Get_Vertex_Normal_Array may compute normals first.
    Vector3* normals = Peek_Vertex_Normal_Storage();
    for (int32_t v = 0; v < Get_Vertex_Count(); ++v)
        normals[v] = V3(&bytes[size_t(v) * 12]);
    return LOAD_OK;
}

// User text is optional: a short read ends with LOAD_OK and leaves the mesh without it, so this
// function never fails a load.
int32_t MeshModelClass::Read_User_Text(ChunkReaderClass& reader)
{
    const char* existing = Get_User_Text();
    const uint32_t size = std::min(reader.Chunk_Size(), reader.Bytes_Held());
    // The first text that is not empty stays, and later chunks are ignored.
    if ((existing != nullptr && existing[0] != '\0') || size == 0)
        return LOAD_OK;
    std::string text(size, '\0');
    if (reader.Read_Bytes(text.data(), int(size)) != int(size))
        return LOAD_OK;
    // Passing c_str() ends the text at its first zero byte, even when the chunk goes on behind it.
    Set_User_Text(text.c_str());
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Vertex_Influences(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    std::vector<uint8_t> bytes;
    if (!Read_Records(reader, bytes, uint64_t(Get_Vertex_Count()), 8))
        return context.Fail("the vertex influences are short");
    // Makes the link array if it is missing. The skin flag follows only after the links are
    // filled, so a short chunk does not turn the mesh into a skin by itself.
    uint16_t* links = Get_Bone_Links(true);
    // Of each 8-byte record the first two bytes are the link, low byte first: 05 01 gives 0x0105,
    // or 261. The other six are ignored.
    for (int32_t v = 0; v < Get_Vertex_Count(); ++v)
        links[v] = uint16_t(bytes[size_t(v) * 8] | bytes[size_t(v) * 8 + 1] << 8);
    Set_Flag(SKIN, true);
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Triangles(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    std::vector<uint8_t> bytes;
    if (!Read_Records(reader, bytes, uint64_t(Get_Polygon_Count()), 32))
        return context.Fail("the triangles are short");
    Vector3i16* triangles = Get_Polygon_Array();
    uint8_t* surfaceTypes = Get_Surface_Type_Array();
    const uint32_t vertexCount = uint32_t(Get_Vertex_Count());
    for (int32_t p = 0; p < Get_Polygon_Count(); ++p) {
        // A record is 32 bytes: three 32-bit vertex indices, then the surface type, of which the
        // low byte at offset 12 is kept. The rest is not used.
        const uint8_t* record = &bytes[size_t(p) * 32];
        // Checked before the indices are stored in 16 bits: 0x10002 is no vertex 2.
        for (int corner = 0; corner < 3; ++corner)
            if (const uint32_t index = U32(record + 4 * corner); index >= vertexCount)
                return context.Fail(("triangle " + std::to_string(p) + " names vertex " + std::to_string(index) +
                                     " of " + std::to_string(vertexCount))
                                        .c_str());
        // The narrowing loses nothing, because each index is below the vertex count and that count
        // is at most 65536.
        triangles[p] = Vector3i16{uint16_t(U32(record)), uint16_t(U32(record + 4)), uint16_t(U32(record + 8))};
        surfaceTypes[p] = record[12];
    }
    Set_Flag(DIRTY_PLANES, false);
    context.TrianglesRead = true;
    return LOAD_OK;
}

// The indices are stored as they come; Check_Loaded compares them with the vertex count once all
// chunks are read.
int32_t MeshModelClass::Read_Vertex_Shade_Indices(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    std::vector<uint8_t> bytes;
    if (!Read_Records(reader, bytes, uint64_t(Get_Vertex_Count()), 4))
        return context.Fail("the shade indices are short");
    uint32_t* indices = Get_Shade_Indices(true);
    for (int32_t v = 0; v < Get_Vertex_Count(); ++v)
        indices[v] = U32(&bytes[size_t(v) * 4]);
    return LOAD_OK;
}

int32_t MeshModelClass::Read_AABTree(ChunkReaderClass& reader, MeshLoadContextClass&)
{
    // The new tree starts with one reference. Attach_Culling_Tree takes it over, and the other
    // branch has to drop it. The polygon count comes from the header, so the tree may stand before
    // the triangles in the file.
    auto* tree = new AABTreeClass;
    // A tree that does not load, or names triangles the mesh does not have, is dropped; a mesh with
    // collision types then builds its own from the triangles.
    if (tree->Load_Y3D(reader) && tree->Validate_Polygon_Indices(Get_Polygon_Count())) {
        Attach_Culling_Tree(tree);
    } else {
        tree->Release_Ref();
    }
    return LOAD_OK;
}

// ---- material lists ----

int32_t MeshModelClass::Read_Material_Info(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    uint8_t bytes[16];
    if (reader.Read_Bytes(bytes, int(sizeof(bytes))) != int(sizeof(bytes)))
        return context.Fail("the material info is short");
    for (int i = 0; i < 4; ++i)
        context.MaterialInfo[i] = U32(bytes + 4 * i);
    // The count is tested before it reaches the description, whose passes are limited to
    // MAX_PASSES.
    if (context.MaterialInfo[0] > uint32_t(MeshMatDescClass::MAX_PASSES))
        return context.Fail("more than four passes");
    defaultDesc->Set_Pass_Count(int32_t(context.MaterialInfo[0]));
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Shaders(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    std::vector<uint8_t> bytes;
    // The shader count is the file's own number, up to 32 bits wide, and Read_Records weighs it
    // against the remaining bytes before it allocates.
    if (!Read_Records(reader, bytes, context.MaterialInfo[2], uint32_t(Y3DShaderUtil::RECORD_SIZE)))
        return context.Fail("the shader records are short");
    for (uint32_t i = 0; i < context.MaterialInfo[2]; ++i) {
        uint32_t word = ShaderClass::OPAQUE_DEFAULT;
        Y3DShaderUtil::Convert_Shader_Record(&bytes[i * Y3DShaderUtil::RECORD_SIZE], word);
        // Position in the list is the shader's index for the pass chunks. A second shader chunk
        // appends behind the first and does not restart the numbering.
        context.Shaders.Add(ShaderClass(word));
    }
    return LOAD_OK;
}

// Each sub-chunk is loaded as one material, whatever its id. When one fails, it is released here,
// while those already listed belong to the context and go with it.
int32_t MeshModelClass::Read_Vertex_Materials(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    while (reader.Next_Chunk()) {
        context.InnerChunkId = reader.Chunk_Id();
        auto* material = new VertexMaterialClass;
        const int32_t result = material->Load_Y3D(reader);
        reader.Leave_Chunk();
        if (result != VertexMaterialClass::LOAD_OK) {
            material->Release_Ref();
            return context.Fail("a vertex material does not load");
        }
        // The new material's own reference becomes the list's.
        context.VertexMaterials.Add(material);
    }
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Textures(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    // Each texture arrives with a reference that the list takes over and the context releases. The
    // loop ends at the first null.
    while (TextureClass* texture = TextureClass::Load_Texture_Chunk(reader))
        context.Textures.Add(texture);
    return LOAD_OK;
}

// ---- passes ----

int32_t MeshModelClass::Read_Material_Pass(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    if (context.CurrentPass >= MeshMatDescClass::MAX_PASSES)
        return context.Fail("a fifth material pass");
    // Stages are counted afresh in every pass.
    context.CurrentStage = 0;
    while (reader.Next_Chunk()) {
        context.InnerChunkId = reader.Chunk_Id();
        int32_t result = LOAD_OK;
        switch (reader.Chunk_Id()) {
        case CHUNK_VERTEX_MATERIAL_IDS: result = Read_Vertex_Material_Ids(reader, context); break;
        case CHUNK_SHADER_IDS: result = Read_Shader_Ids(reader, context); break;
        case CHUNK_DCG: result = Read_Colors(reader, context); break;
        case CHUNK_DIG: result = Read_Modulated_Colors(reader, context); break;
        case CHUNK_TEXTURE_STAGE: result = Read_Texture_Stage(reader, context); break;
        default: break;
        }
        reader.Leave_Chunk();
        if (result != LOAD_OK)
            return result;
    }
    // Reached only when the whole pass was read. The counter runs on through the entire load, so
    // passes inside a prelit variant follow those read before it.
    ++context.CurrentPass;
    return LOAD_OK;
}

// A chunk of exactly four bytes means one material for the whole pass; otherwise there is an index
// per vertex. A mesh with a single vertex therefore always takes the first form.
int32_t MeshModelClass::Read_Vertex_Material_Ids(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    const int32_t pass = context.CurrentPass;
    MeshMatDescClass& target =
        defaultDesc->Peek_Single_Material(pass) != nullptr || defaultDesc->Has_Material_Array(pass)
            ? context.AlternateDesc
            : *defaultDesc;
    const int32_t count = context.VertexMaterials.Count();
    std::vector<uint8_t> bytes;
    if (reader.Chunk_Size() == 4) {
        if (!Read_Records(reader, bytes, 1, 4))
            return context.Fail("the material index is short");
        const uint32_t index = U32(bytes.data());
        // An index outside the list gives the pass no material here, whereas the per-vertex form
        // below fails the load for the same index.
        target.Set_Single_Material(index < uint32_t(count) ? context.VertexMaterials[int32_t(index)] : nullptr, pass);
        return LOAD_OK;
    }
    if (!Read_Records(reader, bytes, uint64_t(Get_Vertex_Count()), 4))
        return context.Fail("the per-vertex material indices are short");
    for (int32_t v = 0; v < Get_Vertex_Count(); ++v) {
        const uint32_t index = U32(&bytes[size_t(v) * 4]);
        if (index >= uint32_t(count) || context.VertexMaterials[int32_t(index)] == nullptr)
            return context.Fail(("vertex " + std::to_string(v) + " names no material").c_str());
        target.Set_Material(v, context.VertexMaterials[int32_t(index)], pass);
    }
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Shader_Ids(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    const int32_t pass = context.CurrentPass;
    // A shader word of zero counts as an empty slot, so a pass that was given such a word accepts
    // a second shader chunk into the default description.
    MeshMatDescClass& target =
        defaultDesc->Get_Single_Shader(pass).Get_Bits() != 0 || defaultDesc->Has_Shader_Array(pass)
            ? context.AlternateDesc
            : *defaultDesc;
    const int32_t count = context.Shaders.Count();
    // Resolves an index, with the opaque default for one outside the list, and as a side effect
    // decides sorting. The mesh gets SORT when a first-pass shader has a bit of 0xE0, no alpha
    // test, and the header gave no explicit sort level. One such triangle is enough, and no later
    // shader clears the flag.
    auto shader_of = [&](uint32_t index) {
        const ShaderClass shader =
            index < uint32_t(count) ? context.Shaders[int32_t(index)] : ShaderClass(ShaderClass::OPAQUE_DEFAULT);
        const uint32_t bits = shader.Get_Bits();
        if (pass == 0 && (bits & 0xE0) != 0 && (bits & ShaderClass::ALPHA_TEST) == 0 && Get_Sort_Level() == 0)
            Set_Flag(SORT, true);
        return shader;
    };
    std::vector<uint8_t> bytes;
    if (reader.Chunk_Size() == 4) {
        if (!Read_Records(reader, bytes, 1, 4))
            return context.Fail("the shader index is short");
        target.Set_Single_Shader(shader_of(U32(bytes.data())), pass);
        return LOAD_OK;
    }
    if (!Read_Records(reader, bytes, uint64_t(Get_Polygon_Count()), 4))
        return context.Fail("the per-triangle shader indices are short");
    for (int32_t p = 0; p < Get_Polygon_Count(); ++p)
        target.Set_Shader(p, shader_of(U32(&bytes[size_t(p) * 4])), pass);
    return LOAD_OK;
}

namespace {

// Calls `visit(vertex, r, g, b, a)` for every vertex: a chunk shorter than the vertex count gives the
// remaining vertices the last whole colour read (zeros when none was).
template <typename Visit>
void For_Each_Vertex_Colour(ChunkReaderClass& reader, int32_t vertexCount, Visit&& visit)
{
    // Lives across the loop so that it can carry the last whole colour forward. For 4 vertices and
    // a 10-byte chunk, vertices 0 and 1 get their own colours, the two stray bytes are dropped,
    // and vertices 2 and 3 repeat the colour of vertex 1.
    uint8_t colour[4] = {};
    for (int32_t v = 0; v < vertexCount; ++v) {
        uint8_t next[4];
        if (reader.Read_Bytes(next, 4) == 4)
            std::memcpy(colour, next, sizeof(colour));
        visit(v, colour[0], colour[1], colour[2], colour[3]);
    }
}

// Files store red, green, blue, alpha; in memory alpha sits in the top byte. The file bytes 10 20
// 30 40 in hexadecimal become 0x40102030. Each argument must be at most 255, or it spills into its
// neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

// The passes of a description share colour array 0, so what a chunk does depends on what is
// already there. The first one fills the array. A later one replaces the alpha values when the
// vertex-prelit variant was chosen, and otherwise its colours are ignored.
int32_t MeshModelClass::Read_Colors(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    const int32_t pass = context.CurrentPass;
    MeshMatDescClass& target = defaultDesc->Get_Diffuse_Color_Source(pass) != 0 ? context.AlternateDesc : *defaultDesc;
    uint32_t* existing = target.Get_Color_Array(0, false);
    if (existing == nullptr) {
        uint32_t* colours = target.Get_Color_Array(0, true);
        For_Each_Vertex_Colour(reader, Get_Vertex_Count(), [&](int32_t v, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            colours[v] = Argb(a, r, g, b);
        });
    } else if (context.PrelitChunkId == int32_t(CHUNK_PRELIT_VERTEX)) {
        For_Each_Vertex_Colour(reader, Get_Vertex_Count(), [&](int32_t v, uint8_t, uint8_t, uint8_t, uint8_t a) {
            // Keeps the colour and swaps the alpha: 0xFF102030 with a new alpha of 0x80 becomes
            // 0x80102030.
            existing[v] = (existing[v] & 0x00FFFFFFu) | uint32_t(a) << 24;
        });
    }
    // The pass is pointed at the array in all cases, even when the chunk itself contributed
    // nothing. This is also what sends a second colour chunk of the same pass to the alternate
    // description.
    target.Set_Diffuse_Color_Source(pass, VertexMaterialClass::SOURCE_COLOR1);
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Modulated_Colors(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    const int32_t pass = context.CurrentPass;
    // The switch is a flag for the whole load, not for the pass: the first chunk of this kind
    // works on the default description, all later ones on the alternate.
    MeshMatDescClass& target = context.ModulatedColorsSeen ? context.AlternateDesc : *defaultDesc;
    context.ModulatedColorsSeen = true;
    if (uint32_t* existing = target.Get_Color_Array(0, false)) {
        // Multiplies two channels as fractions of 255 and drops the remainder: 128 by 128 gives
        // 64.25 and is stored as 64.
        auto modulate = [](uint32_t now, uint32_t old) {
            return uint32_t(float(now) / 255.0f * (float(old) / 255.0f) * 255.0f);
        };
        For_Each_Vertex_Colour(reader, Get_Vertex_Count(), [&](int32_t v, uint8_t r, uint8_t g, uint8_t b, uint8_t) {
            const uint32_t old = existing[v];
            // The alpha already present is kept; the fourth byte of the file's colour is not used.
            // Without an array to modulate, the branch below stores the colours with full alpha.
            existing[v] = Argb(old >> 24, modulate(r, (old >> 16) & 0xFF), modulate(g, (old >> 8) & 0xFF),
                               modulate(b, old & 0xFF));
        });
    } else {
        uint32_t* colours = target.Get_Color_Array(0, true);
        For_Each_Vertex_Colour(reader, Get_Vertex_Count(), [&](int32_t v, uint8_t r, uint8_t g, uint8_t b, uint8_t) {
            colours[v] = Argb(255, r, g, b);
        });
    }
    target.Set_Diffuse_Color_Source(pass, VertexMaterialClass::SOURCE_COLOR1);
    return LOAD_OK;
}

// Colours outside a pass fill the array only when it does not exist yet, so those read earlier
// win. The source is set for the pass about to be read, which is pass 0 before any material pass
// and pass 1 after the first.
int32_t MeshModelClass::Read_Top_Level_Colors(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    if (defaultDesc->Get_Color_Array(0, false) == nullptr) {
        uint32_t* colours = defaultDesc->Get_Color_Array(0, true);
        For_Each_Vertex_Colour(reader, Get_Vertex_Count(), [&](int32_t v, uint8_t r, uint8_t g, uint8_t b, uint8_t) {
            colours[v] = Argb(255, r, g, b);
        });
    }
    // After four passes there is no current pass left to give the source.
    if (Has_Pass(context.CurrentPass))
        defaultDesc->Set_Diffuse_Color_Source(context.CurrentPass, VertexMaterialClass::SOURCE_COLOR1);
    return LOAD_OK;
}

// ---- texture stages ----

int32_t MeshModelClass::Read_Texture_Stage(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    if (context.CurrentStage >= MeshMatDescClass::MAX_TEX_STAGES)
        return context.Fail("a third texture stage");
    const int32_t pass = context.CurrentPass;
    const int32_t stage = context.CurrentStage;
    while (reader.Next_Chunk()) {
        context.InnerChunkId = reader.Chunk_Id();
        int32_t result = LOAD_OK;
        switch (reader.Chunk_Id()) {
        case CHUNK_TEXTURE_IDS: result = Read_Texture_Ids(reader, context); break;
        case CHUNK_STAGE_TEXCOORDS:
        case CHUNK_TEXCOORDS:
            // A UV source of -1 means that the stage has no coordinates yet. A second coordinate
            // chunk in the same stage thus goes to the alternate description.
            result = Read_Texture_Coordinates(
                reader, context, defaultDesc->Get_UV_Source(pass, stage) != -1 ? context.AlternateDesc : *defaultDesc);
            break;
        case CHUNK_PER_FACE_TEXCOORD_IDS:
            // Only the size is checked, the indices are not stored. For 100 triangles the chunk
            // must be exactly 1200 bytes.
            if (uint64_t(reader.Chunk_Size()) != uint64_t(Get_Polygon_Count()) * 12)
                result = context.Fail("the per-face coordinate indices are not 12 bytes per triangle");
            break;
        default: break;
        }
        reader.Leave_Chunk();
        if (result != LOAD_OK)
            return result;
    }
    // As with passes, the number moves on only after a complete stage, and it may then equal the
    // limit; Has_Stage guards against that.
    ++context.CurrentStage;
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Texture_Ids(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    const int32_t pass = context.CurrentPass;
    const int32_t stage = context.CurrentStage;
    MeshMatDescClass& target =
        defaultDesc->Peek_Single_Texture(pass, stage) != nullptr || defaultDesc->Has_Texture_Array(pass, stage)
            ? context.AlternateDesc
            : *defaultDesc;
    const int32_t count = context.Textures.Count();
    std::vector<uint8_t> bytes;
    // Four bytes mean one texture for the pass and stage, which is also how a mesh of one triangle
    // is read. The value 0xFFFFFFFF is simply outside the list in this form and gives a null
    // texture.
    if (reader.Chunk_Size() == 4) {
        if (!Read_Records(reader, bytes, 1, 4))
            return context.Fail("the texture index is short");
        const uint32_t index = U32(bytes.data());
        target.Set_Single_Texture(index < uint32_t(count) ? context.Textures[int32_t(index)] : nullptr, pass, stage);
        return LOAD_OK;
    }
    if (!Read_Records(reader, bytes, uint64_t(Get_Polygon_Count()), 4))
        return context.Fail("the per-triangle texture indices are short");
    for (int32_t p = 0; p < Get_Polygon_Count(); ++p) {
        const uint32_t index = U32(&bytes[size_t(p) * 4]);
        if (index == NO_INDEX)
            continue;
        target.Set_Texture(p, index < uint32_t(count) ? context.Textures[int32_t(index)] : nullptr, pass, stage);
    }
    return LOAD_OK;
}

int32_t MeshModelClass::Read_Texture_Coordinates(ChunkReaderClass& reader, MeshLoadContextClass& context,
                                                 MeshMatDescClass& target)
{
    std::vector<uint8_t> bytes;
    // The length is checked before the place is, so a short chunk fails the load even where its
    // coordinates would be discarded.
    if (!Read_Records(reader, bytes, uint64_t(Get_Vertex_Count()), 8))
        return context.Fail("the texture coordinates are short");
    // At the top level after the last pass or stage there is no place for them.
    if (!Has_Stage(context.CurrentPass, context.CurrentStage))
        return LOAD_OK;
    context.TexCoords.resize(size_t(Get_Vertex_Count()));
    // The second coordinate is flipped, so 0.25 in the file becomes 0.75 in the mesh.
    for (int32_t v = 0; v < Get_Vertex_Count(); ++v)
        context.TexCoords[size_t(v)] = Vector2(F32(&bytes[size_t(v) * 8]), 1.0f - F32(&bytes[size_t(v) * 8 + 4]));
    // The buffer belongs to the context and is overwritten by the next coordinate chunk.
    target.Install_UV_Array(context.CurrentPass, context.CurrentStage, context.TexCoords.data(), Get_Vertex_Count());
    return LOAD_OK;
}

// ---- legacy materials ----

int32_t MeshModelClass::Read_Legacy_Materials(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    // Each entry needs a chunk of its own, so the header's count cannot run past the file.
    for (uint32_t i = 0; i < context.Header.LegacyMaterialCount; ++i) {
        if (!reader.Next_Chunk())
            return context.Fail("fewer legacy materials than the header counts");
        context.InnerChunkId = reader.Chunk_Id();
        const int32_t result = reader.Chunk_Id() == CHUNK_LEGACY_MATERIAL ? Read_Legacy_Material(reader, context)
                                                                          : context.Fail("not a legacy material");
        reader.Leave_Chunk();
        if (result != LOAD_OK)
            return result;
    }
    // The first entry of each list becomes the setting of the whole first pass. That is final for
    // a mesh with one legacy material; with more, Read_Per_Tri_Materials refines it, so the 0x21
    // chunk has to come after this one.
    if (context.VertexMaterials.Count() > 0)
        defaultDesc->Set_Single_Material(context.VertexMaterials[0], 0);
    if (context.Textures.Count() > 0)
        defaultDesc->Set_Single_Texture(context.Textures[0], 0, 0);
    if (context.Shaders.Count() > 0)
        defaultDesc->Set_Single_Shader(context.Shaders[0], 0);
    return LOAD_OK;
}

namespace {

// A legacy texture map (0x19 or 0x1E, the reader inside it): its texture with the caller's
// reference; false when the layout is broken. The texture is null without a texture service.
bool Read_Legacy_Map(ChunkReaderClass& reader, TextureClass*& texture)
{
    // Cleared first, so the caller sees null after a failure and has nothing to release.
    texture = nullptr;
    char name[512];
    if (!reader.Next_Chunk() || reader.Chunk_Id() != CHUNK_LEGACY_MAP_NAME)
        return false;
    // The chunk may hold up to 511 bytes and the name up to 510 characters, so 511 bytes without a
    // zero among them are refused. The result is kept until the chunk is left.
    const bool named = Read_Name(reader, name, sizeof(name) - 1, false) && std::strlen(name) < sizeof(name) - 1;
    reader.Leave_Chunk();
    if (!named)
        return false;
    if (!reader.Next_Chunk() || reader.Chunk_Id() != CHUNK_LEGACY_MAP_INFO)
        return false;
    // The info must have its eight bytes, but their content is not used.
    const bool info = reader.Chunk_Size() == 8;
    reader.Leave_Chunk();
    if (!info)
        return false;
    const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
    // Without the hook or with an empty name the texture stays null and the map still counts as
    // well formed, so models load where no textures can be supplied.
    if (hooks.getTexture != nullptr && name[0] != '\0')
        texture = hooks.getTexture(name, 0, 0, true, false, true);
    return true;
}

} // namespace

int32_t MeshModelClass::Read_Legacy_Material(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    char name[VertexMaterialClass::NAME_BUFFER_SIZE];
    if (!reader.Next_Chunk() || reader.Chunk_Id() != CHUNK_LEGACY_NAME)
        return context.Fail("a legacy material without its name");
    // Longer names are cut to the 255 characters the name buffer holds.
    const bool named = Read_Name(reader, name, VertexMaterialClass::NAME_BUFFER_SIZE - 1, true);
    reader.Leave_Chunk();
    if (!named)
        return context.Fail("a legacy material name is short");
    uint8_t record[VertexMaterialClass::LEGACY_RECORD_SIZE];
    if (!reader.Next_Chunk() || reader.Chunk_Id() != CHUNK_LEGACY_INFO)
        return context.Fail("a legacy material without its record");
    // The size must match exactly, since Init_From_Legacy_Material takes the record without a
    // length.
    const bool read =
        reader.Chunk_Size() == sizeof(record) && reader.Read_Bytes(record, int(sizeof(record))) == int(sizeof(record));
    reader.Leave_Chunk();
    if (!read)
        return context.Fail("a legacy material record is not 44 bytes");

    // This function owns one reference to the material and at most one to a texture, and drops
    // both at its end. The context's lists take references of their own in Add_Legacy_Material.
    auto* material = new VertexMaterialClass;
    material->Init_From_Legacy_Material(record);
    material->Set_Name(name);
    uint32_t shader = ShaderClass::OPAQUE_DEFAULT;
    if ((U32(record) & LEGACY_BLENDED) != 0)
        shader = (shader & ~0x4048u) | 0x80A0u;
    // Decided before the maps are read, so the shader bits that a second map changes below have no
    // influence on the SORT flag.
    if ((shader & 0xE0) != 0)
        Set_Flag(SORT, true);

    TextureClass* texture = nullptr;
    int32_t result = LOAD_OK;
    while (result == LOAD_OK && reader.Next_Chunk()) {
        context.InnerChunkId = reader.Chunk_Id();
        const uint32_t id = reader.Chunk_Id();
        const Vector3 diffuse = material->Get_Diffuse();
        // The second map counts only when the material's diffuse colour is exactly black;
        // otherwise the chunk is skipped unread.
        const bool second =
            id == CHUNK_LEGACY_SECOND_MAP && diffuse.X == 0.0f && diffuse.Y == 0.0f && diffuse.Z == 0.0f;
        if (id == CHUNK_LEGACY_MAP || second) {
            TextureClass* map = nullptr;
            if (!Read_Legacy_Map(reader, map)) {
                result = context.Fail("a broken legacy texture map");
            } else if (id == CHUNK_LEGACY_MAP) {
                // When several maps are given the last one wins, and the reference to the earlier
                // texture has to be dropped first.
                if (texture != nullptr)
                    texture->Release_Ref();
                texture = map;
                // Set even when the map yielded no texture, so the shader, and with it the ambient
                // step below, does not depend on whether textures are available.
                shader |= ShaderClass::TEXTURING;
            } else {
                if (texture != nullptr)
                    texture->Release_Ref();
                texture = map;
                shader = (shader & ~0x9CC0u) | 0x14020u;
            }
        }
        reader.Leave_Chunk();
    }
    if (result == LOAD_OK) {
        if ((shader & ShaderClass::TEXTURING) == 0) {
            // An untextured material moves its diffuse colour to ambient: diffuse (0.8, 0.2, 0.2)
            // becomes ambient (0.8, 0.2, 0.2) with black diffuse. Ambient has to be set first, as
            // the next line erases its source.
            material->Set_Ambient(material->Get_Diffuse());
            material->Set_Diffuse(0.0f, 0.0f, 0.0f);
        }
        // Comes after the last change to the material, because it compares materials by CRC and
        // must see their final state.
        context.Add_Legacy_Material(ShaderClass(shader), material, texture);
        context.LegacyMaterials[context.LegacyMaterials.Count() - 1]->Name = name;
    }
    if (texture != nullptr)
        texture->Release_Ref();
    material->Release_Ref();
    return result;
}

// Spreads the legacy materials over the triangles of pass 0. It needs the legacy materials and the
// triangles to have been read already, since it resolves ids in the one and takes corners from the
// other.
int32_t MeshModelClass::Read_Per_Tri_Materials(ChunkReaderClass& reader, MeshLoadContextClass& context)
{
    // With one material there is nothing to distribute, so the ids are not even read.
    if (context.Header.LegacyMaterialCount == 1)
        return LOAD_OK;
    const int32_t legacyCount = context.LegacyMaterials.Count();
    const MeshLoadContextClass::LegacyMaterialClass* first = legacyCount > 0 ? context.LegacyMaterials[0] : nullptr;
    auto material_of = [&](const MeshLoadContextClass::LegacyMaterialClass* entry) {
        return entry != nullptr && entry->VertexMaterialIndex >= 0 ? context.VertexMaterials[entry->VertexMaterialIndex]
                                                                   : nullptr;
    };
    auto texture_of = [&](const MeshLoadContextClass::LegacyMaterialClass* entry) {
        return entry != nullptr && entry->TextureIndex >= 0 ? context.Textures[entry->TextureIndex] : nullptr;
    };
    auto shader_of = [&](const MeshLoadContextClass::LegacyMaterialClass* entry) {
        return entry != nullptr && entry->ShaderIndex >= 0 ? context.Shaders[entry->ShaderIndex]
                                                           : ShaderClass(ShaderClass::OPAQUE_DEFAULT);
    };
    // Per-triangle or per-vertex data is made only for a list with more than one distinct entry.
    // Three legacy materials sharing one shader but using two textures give a single shader for
    // the pass and a texture for each triangle.
    const bool manyMaterials = context.VertexMaterials.Count() > 1;
    const bool manyTextures = context.Textures.Count() > 1;
    const bool manyShaders = context.Shaders.Count() > 1;
    if (!manyMaterials)
        defaultDesc->Set_Single_Material(material_of(first), 0);
    if (!manyTextures)
        defaultDesc->Set_Single_Texture(texture_of(first), 0, 0);
    if (!manyShaders)
        defaultDesc->Set_Single_Shader(shader_of(first), 0);

    std::vector<uint8_t> bytes;
    if (!Read_Records(reader, bytes, uint64_t(Get_Polygon_Count()), 2))
        return context.Fail("the legacy material ids are short");
    const Vector3i16* triangles = Get_Polygon_Array();
    for (int32_t p = 0; p < Get_Polygon_Count(); ++p) {
        const uint32_t m = uint32_t(bytes[size_t(p) * 2] | bytes[size_t(p) * 2 + 1] << 8);
        // An id without a legacy material leaves the triangle with what it had, and the load goes
        // on.
        if (m >= uint32_t(legacyCount))
            continue;
        const MeshLoadContextClass::LegacyMaterialClass* entry = context.LegacyMaterials[int32_t(m)];
        if (manyShaders)
            defaultDesc->Set_Shader(p, shader_of(entry), 0);
        if (manyTextures)
            defaultDesc->Set_Texture(p, texture_of(entry), 0, 0);
        if (manyMaterials) {
            // Vertex materials belong to vertices, not triangles, so a vertex shared by two
            // triangles with different materials keeps that of the later triangle.
            for (int corner = 0; corner < 3; ++corner) {
                // The triangles are checked against the vertex count only after all chunks are read.
                const int32_t vertex = triangles[p][corner];
                if (vertex < Get_Vertex_Count())
                    defaultDesc->Set_Material(vertex, material_of(entry), 0);
            }
        }
    }
    return LOAD_OK;
}

// ---- after reading ----

int32_t MeshModelClass::Check_Loaded(MeshLoadContextClass& context)
{
    // Resetting the position makes Fail report the bare reason, as these checks concern no
    // particular sub-chunk.
    context.SubChunkIndex = -1;
    context.SubChunkId = 0;
    context.InnerChunkId = 0;
    if (!context.PositionsRead)
        return context.Fail("the mesh has no vertex positions (0x2)");
    if (!context.TrianglesRead)
        return context.Fail("the mesh has no triangles (0x20)");
    const int32_t vertexCount = Get_Vertex_Count();
    const Vector3i16* triangles = Get_Polygon_Array();
    for (int32_t p = 0; p < Get_Polygon_Count(); ++p)
        for (int corner = 0; corner < 3; ++corner)
            if (triangles[p][corner] >= vertexCount)
                return context.Fail(
                    ("triangle " + std::to_string(p) + " names a vertex beyond the vertex count").c_str());
    // Shade indices are optional; the array is fetched without creating it, and null skips the
    // check.
    if (const uint32_t* shade = Get_Shade_Indices()) {
        for (int32_t v = 0; v < vertexCount; ++v)
            if (shade[v] >= uint32_t(vertexCount))
                return context.Fail("a shade index beyond the vertex count");
    }
    // The triangles count once per pass. 10000 triangles make 60000 indices in two passes and are
    // accepted, but 90000 in three and are refused.
    if (uint64_t(Get_Polygon_Count()) * uint64_t(defaultDesc->Get_Pass_Count()) * 3 > 0xFFFF)
        return context.Fail("more than 65535 indices over all passes");
    return LOAD_OK;
}

void MeshModelClass::Install_Materials(MeshLoadContextClass& context)
{
    // An alternate description is created only if some reader directed data to the scratch one. It
    // is built from the default description before Post_Load_Process runs on either.
    if (!context.AlternateDesc.Is_Empty()) {
        delete alternateDesc;
        alternateDesc = new MeshMatDescClass;
        alternateDesc->Init_Alternate(*defaultDesc, context.AlternateDesc);
    }
    // Lighting is off for meshes that use the vertex-prelit variant, and both descriptions get the
    // same choice.
    const bool lighting = !Get_Flag(FLAG_PRELIT_VERTEX);
    defaultDesc->Post_Load_Process(lighting);
    if (alternateDesc != nullptr)
        alternateDesc->Post_Load_Process(lighting);
    // The collected textures and materials are registered with the model here, before the context
    // goes away and releases its own references to them.
    for (int32_t i = 0; i < context.Textures.Count(); ++i)
        materialInfo->Add_Texture(context.Textures[i]);
    for (int32_t i = 0; i < context.VertexMaterials.Count(); ++i)
        materialInfo->Add_Vertex_Material(context.VertexMaterials[i]);
}

void MeshModelClass::Post_Process()
{
    // A skin keeps no box tree, neither one from the file nor one generated just before, because
    // its vertices move with the pose. Casts then test the triangles one by one.
    if (Get_Flag(SKIN))
        Attach_Culling_Tree(nullptr);
    if (!Get_Flag(TWO_SIDED))
        return;
    // Both descriptions are edited, since either may be in use for a two-sided mesh; the alternate
    // one is null when the file gave no second set of data.
    for (MeshMatDescClass* description : {defaultDesc, alternateDesc}) {
        if (description == nullptr)
            continue;
        for (int32_t pass = 0; pass < description->Get_Pass_Count(); ++pass) {
            // Clears the cull bit alone and keeps the rest of the word, so both faces of a
            // triangle are drawn. The pass-wide shader and the per-triangle array below are
            // separate stores and need the change each.
            description->Set_Single_Shader(
                ShaderClass(description->Get_Single_Shader(pass).Get_Bits() & ~ShaderClass::CULL), pass);
            if (!description->Has_Shader_Array(pass))
                continue;
            for (int32_t p = 0; p < Get_Polygon_Count(); ++p)
                description->Set_Shader(
                    p, ShaderClass(description->Get_Shader(p, pass).Get_Bits() & ~ShaderClass::CULL), pass);
        }
    }
}
