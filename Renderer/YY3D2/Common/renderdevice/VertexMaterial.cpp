/*
 * Keeps the colours, colour sources, texture coordinate sets and mappers of a vertex material,
 * loads them from chunks or legacy records and sends them to the render device. Each material owns
 * its colour record and one reference per mapper. Setters write the state and mark the cached
 * checksum stale, and Get_CRC recomputes it on demand; loading goes through the same setters.
 * Presets and the default record are file-scope objects, created and released through functions
 * that Install_Hooks hands to the device layer. Helpers convert between byte colours and floats
 * and between shader records and words.
 */
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <cstring>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Crc.h"
#include "BaseLib/INIClass.h"
#include "BaseLib/Straw.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

constexpr uint32_t MATERIAL_RS_LIGHTING = 137;
constexpr uint32_t MATERIAL_RS_DIFFUSE_SOURCE = 145;
constexpr uint32_t MATERIAL_RS_AMBIENT_SOURCE = 147;
constexpr uint32_t MATERIAL_RS_EMISSIVE_SOURCE = 148;

// Sub-chunks of a vertex-material chunk.
constexpr uint32_t CHUNK_MATERIAL_NAME = 0x2C;
constexpr uint32_t CHUNK_MATERIAL_INFO = 0x2D;
constexpr uint32_t CHUNK_MAPPER_ARGS0 = 0x2E;
constexpr uint32_t CHUNK_MAPPER_ARGS1 = 0x2F;
// Layout as Load_Y3D reads it: attributes at 0, ambient at 4, diffuse at 8, specular at 12,
// emissive at 16, shininess at 20 and opacity at 24. Each colour uses the first three of its four
// bytes, and bytes 28 to 31 are read but not used.
constexpr int MATERIAL_INFO_SIZE = 32;

// Make_Unique hands out the current value and then advances it, so the first id given is 1.
uint32_t materialUniqueCounter = 1;
// Each filled slot holds one reference; null means the presets have not been created or were
// released.
VertexMaterialClass* presets[VertexMaterialClass::PRESET_COUNT] = {};
DynYY3DMaterial* deviceDefaultMaterial = nullptr;

// Any value other than the two vertex colours becomes SOURCE_MATERIAL, so the colour source
// setters never store an unknown source that Apply would pass on to the device.
uint32_t Material_Source(uint32_t source)
{
    return source == VertexMaterialClass::SOURCE_COLOR1 || source == VertexMaterialClass::SOURCE_COLOR2
               ? source
               : VertexMaterialClass::SOURCE_MATERIAL;
}

// Used for stages without a mapper. The zero transform flags switch off a texture transform that
// an earlier material's mapper may have left on the stage.
void Send_Stage_Coordinates(uint32_t stage, uint32_t set)
{
    TextureStageBlock block;
    block.texCoordIndex = static_cast<int32_t>(set);
    block.transformFlags = 0;
    RenderDevice::Set_Texture_Stage_Block(stage, block);
}

// Assembles the bytes lowest first, so the result depends neither on the host's byte order nor on
// the alignment of the pointer: 00 00 80 3F gives 0x3F800000.
uint32_t Read_U32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float Read_F32(const uint8_t* bytes)
{
    const uint32_t bits = Read_U32(bytes);
    float value = 0.0f;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// r, g and b of a colour; the alpha stays.
void Set_RGB(YY3DColourValue& colour, float r, float g, float b)
{
    colour.r = r;
    colour.g = g;
    colour.b = b;
}

// White opaque diffuse and white ambient with alpha 0. The empty initialiser makes everything else
// zero, so specular and emissive are black and the power is 0.
YY3DMaterial Default_Record()
{
    YY3DMaterial record = {};
    record.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    record.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    return record;
}

// The whole content of the open sub-chunk, read in pieces so that nothing is allocated for bytes
// the file does not hold; false when it reads short.
bool Read_Whole_Chunk(ChunkReaderClass& reader, std::string& text)
{
    uint32_t left = reader.Chunk_Size();
    text.clear();
    char piece[4096];
    while (left > 0) {
        // A chunk of 10000 bytes is read as 4096, 4096 and 1808. On a short read the text keeps
        // the pieces read so far, so callers must go by the return value.
        const int count = int(left < sizeof piece ? left : sizeof piece);
        if (reader.Read_Bytes(piece, count) != count)
            return false;
        text.append(piece, size_t(count));
        left -= uint32_t(count);
    }
    return true;
}

void Load_Arguments(INIClass& ini, const char* arguments)
{
    if (arguments == nullptr)
        return;
    // The stored arguments carry no section line, so one is put in front. The name must match the
    // section that Create_Mappers passes to the mapper factory. Null arguments leave the INI
    // object empty.
    std::string text = "[Args]\n";
    text += arguments;
    BufferStraw straw(text.data(), int(text.size()));
    ini.Load(straw);
}

} // namespace

// ---- records ----

DynYY3DMaterial::DynYY3DMaterial() : record(Default_Record()) {}

// Maps 0 to 255 onto 0.0 to 1.0; 255 gives exactly 1.0 and 51 gives 0.2.
void Y3DColorUtil::Color_To_Vector3(const uint8_t bytes[3], Vector3& colour)
{
    colour = Vector3(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f);
}

void Y3DColorUtil::Color_To_Vector4(const uint8_t bytes[4], Vector4& colour)
{
    colour = Vector4{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

// Truncates instead of rounding, so 0.5 becomes 127. Components are expected within 0 to 1, and
// the fourth byte is always written as 0.
void Y3DColorUtil::Vector3_To_Color(const Vector3& colour, uint8_t bytes[4])
{
    bytes[0] = uint8_t(int(colour.X * 255.0f));
    bytes[1] = uint8_t(int(colour.Y * 255.0f));
    bytes[2] = uint8_t(int(colour.Z * 255.0f));
    bytes[3] = 0;
}

Vector3 Color_From_RGB8(const uint8_t rgb[3])
{
    Vector3 colour;
    Y3DColorUtil::Color_To_Vector3(rgb, colour);
    return colour;
}

void Y3DShaderUtil::Convert_Shader_Record(const uint8_t record[RECORD_SIZE], uint32_t& word)
{
    // Bits 17, 19 and 27 to 31 survive from the caller's word, so the word must hold a value
    // before the call. Everything else is rebuilt from the record.
    constexpr uint32_t KEPT = (1u << 17) | (1u << 19) | 0xF8000000u;
    uint32_t bits = word & KEPT;
    // Each byte is masked to the width of its field, so a large value cannot spill into its
    // neighbour. Bit 4 is set whatever the record holds. Bytes 0, 1 and 3 with the values 3, 1 and
    // 2 give 3 + 8 + 16 + 64 = 0x5B when the rest is zero.
    bits |= uint32_t(record[0] & 0x7);
    bits |= uint32_t(record[1] & 0x1) << 3;
    bits |= 1u << 4;
    bits |= uint32_t(record[3] & 0x7) << 5;
    bits |= uint32_t(record[5] & 0x7) << 10;
    bits |= uint32_t(record[6] & 0x1) << 13;
    bits |= uint32_t(record[7] & 0x3) << 14;
    bits |= uint32_t(record[8] & 0x1) << 16;
    bits |= uint32_t(record[12] & 0x1) << 18;
    bits |= uint32_t(record[9] & 0xF) << 20;
    bits |= uint32_t(record[10] & 0x7) << 24;
    word = bits;
}

void Y3DShaderUtil::Convert_Shader_Word(uint32_t word, uint8_t record[RECORD_SIZE])
{
    std::memset(record, 0, RECORD_SIZE);
    record[0] = uint8_t(word & 0x7);
    record[1] = uint8_t((word >> 3) & 0x1);
    record[3] = uint8_t((word >> 5) & 0x7);
    record[5] = uint8_t((word >> 10) & 0x7);
    record[6] = uint8_t((word >> 13) & 0x1);
    record[7] = uint8_t((word >> 14) & 0x3);
    record[8] = uint8_t((word >> 16) & 0x1);
    record[12] = uint8_t((word >> 18) & 0x1);
    record[13] = uint8_t((word >> 20) & 0xF);
    record[14] = uint8_t((word >> 24) & 0x7);
}

// ---- life ----

VertexMaterialClass::VertexMaterialClass() : material(new DynYY3DMaterial) {}

// The bases are default-constructed, so the copy starts with its own reference count and not the
// source's. It also gets its own record and cloned mappers, so changing one material leaves the
// other alone.
VertexMaterialClass::VertexMaterialClass(const VertexMaterialClass& source)
    : Y3DMPO(), RefCountClass(), material(new DynYY3DMaterial)
{
    Copy_Settings(source);
    Attach_Clones(source);
}

VertexMaterialClass& VertexMaterialClass::operator=(const VertexMaterialClass& source)
{
    // Without this check, self-assignment would release the mappers that are about to be cloned.
    if (this == &source)
        return *this;
    Copy_Settings(source);
    // Attach_Clones writes only the stages where the source has a mapper. Old mappers must go
    // first, or they would leak in those stages and stay active in the others.
    Release_Mappers();
    Attach_Clones(source);
    return *this;
}

VertexMaterialClass::~VertexMaterialClass()
{
    Release_Mappers();
    delete material;
}

// Copies everything but the mappers. The unique id goes along too, so a copy that has to be told
// apart needs Make_Unique afterwards.
void VertexMaterialClass::Copy_Settings(const VertexMaterialClass& source)
{
    name = source.name;
    flags = source.flags;
    ambientSource = source.ambientSource;
    emissiveSource = source.emissiveSource;
    diffuseSource = source.diffuseSource;
    lighting = source.lighting;
    uniqueId = source.uniqueId;
    for (uint32_t stage = 0; stage < MAX_STAGES; ++stage)
        uvSource[stage] = source.uvSource[stage];
    material->record = source.material->record;
    // The checksum itself is not copied: cloned mappers sit at other addresses, and those
    // addresses are part of it.
    crcDirty = true;
}

// Expects empty mapper slots, because it overwrites them without releasing what they hold.
void VertexMaterialClass::Attach_Clones(const VertexMaterialClass& source)
{
    for (uint32_t stage = 0; stage < MAX_STAGES; ++stage) {
        if (source.mappers[stage] == nullptr)
            continue;
        // The clone's one reference becomes the material's.
        mappers[stage] = source.mappers[stage]->Clone();
    }
    crcDirty = true;
}

// Does not mark the checksum stale itself. Assignment calls Attach_Clones next, which does, and
// the destructor no longer needs it.
void VertexMaterialClass::Release_Mappers()
{
    for (TextureMapperClass*& mapper : mappers) {
        if (mapper != nullptr)
            mapper->Release_Ref();
        mapper = nullptr;
    }
}

// ---- settings ----

void VertexMaterialClass::Set_Ambient(float r, float g, float b)
{
    Set_RGB(material->record.ambient, r, g, b);
    crcDirty = true;
}

// Leaves the alpha alone, since that is where Set_Opacity keeps the opacity; the two can be called
// in either order.
void VertexMaterialClass::Set_Diffuse(float r, float g, float b)
{
    Set_RGB(material->record.diffuse, r, g, b);
    crcDirty = true;
}

void VertexMaterialClass::Set_Emissive(float r, float g, float b)
{
    Set_RGB(material->record.emissive, r, g, b);
    crcDirty = true;
}

void VertexMaterialClass::Set_Specular(float r, float g, float b)
{
    Set_RGB(material->record.specular, r, g, b);
    crcDirty = true;
}

void VertexMaterialClass::Set_Opacity(float opacity)
{
    material->record.diffuse.a = opacity;
    crcDirty = true;
}

void VertexMaterialClass::Set_Shininess(float power)
{
    material->record.power = power;
    crcDirty = true;
}

void VertexMaterialClass::Set_Ambient_Color_Source(uint32_t source)
{
    ambientSource = Material_Source(source);
    crcDirty = true;
}

void VertexMaterialClass::Set_Diffuse_Color_Source(uint32_t source)
{
    diffuseSource = Material_Source(source);
    crcDirty = true;
}

void VertexMaterialClass::Set_Emissive_Color_Source(uint32_t source)
{
    emissiveSource = Material_Source(source);
    crcDirty = true;
}

void VertexMaterialClass::Set_UV_Source(uint32_t stage, uint32_t set)
{
    if (stage >= MAX_STAGES)
        return;
    uvSource[stage] = set;
    crcDirty = true;
}

void VertexMaterialClass::Set_Lighting(bool on)
{
    lighting = on;
    crcDirty = true;
}

// The material takes its own reference and the caller keeps theirs. Null clears the stage, and a
// stage out of range is ignored.
void VertexMaterialClass::Set_Mapper(TextureMapperClass* mapper, uint32_t stage)
{
    if (stage >= MAX_STAGES)
        return;
    // The new reference is taken before the old one is released. If the same mapper is set again
    // and the material holds its last reference, the other order would destroy it.
    if (mapper != nullptr)
        mapper->Add_Ref();
    if (mappers[stage] != nullptr)
        mappers[stage]->Release_Ref();
    mappers[stage] = mapper;
    crcDirty = true;
}

// The id enters the checksum, so materials with equal settings can still be told apart by it.
void VertexMaterialClass::Make_Unique()
{
    uniqueId = int32_t(materialUniqueCounter++);
    crcDirty = true;
}

// ---- queries ----

Vector3 VertexMaterialClass::Get_Ambient() const
{
    const YY3DColourValue& c = material->record.ambient;
    return {c.r, c.g, c.b};
}

Vector3 VertexMaterialClass::Get_Diffuse() const
{
    const YY3DColourValue& c = material->record.diffuse;
    return {c.r, c.g, c.b};
}

Vector3 VertexMaterialClass::Get_Emissive() const
{
    const YY3DColourValue& c = material->record.emissive;
    return {c.r, c.g, c.b};
}

Vector3 VertexMaterialClass::Get_Specular() const
{
    const YY3DColourValue& c = material->record.specular;
    return {c.r, c.g, c.b};
}

float VertexMaterialClass::Get_Opacity() const
{
    return material->record.diffuse.a;
}
float VertexMaterialClass::Get_Shininess() const
{
    return material->record.power;
}

// Each result seeds the next call, so the order of the fields is part of the value. The name is
// left out: materials that differ only in name get the same checksum.
uint32_t VertexMaterialClass::Compute_CRC() const
{
    uint32_t value = Compute_CRC32(&material->record, sizeof(YY3DMaterial), 0);
    value = Compute_CRC32(&flags, sizeof flags, value);
    value = Compute_CRC32(&diffuseSource, sizeof diffuseSource, value);
    value = Compute_CRC32(&ambientSource, sizeof ambientSource, value);
    value = Compute_CRC32(&emissiveSource, sizeof emissiveSource, value);
    value = Compute_CRC32(uvSource, sizeof uvSource, value);
    // Reduced to one byte of 0 or 1, so the hashed size does not depend on how the compiler stores
    // a bool.
    const uint8_t lit = lighting ? 1 : 0;
    value = Compute_CRC32(&lit, sizeof lit, value);
    value = Compute_CRC32(&uniqueId, sizeof uniqueId, value);
    for (TextureMapperClass* mapper : mappers) {
        if (mapper == nullptr)
            continue;
        // A mapper counts by identity, not content: two materials sharing one agree here, while a
        // clone differs, and a change inside a mapper goes unnoticed. Widening to 64 bits hashes
        // the same number of bytes on 32-bit and 64-bit builds.
        const uint64_t address = reinterpret_cast<uintptr_t>(mapper);
        value = Compute_CRC32(&address, sizeof address, value);
    }
    return value;
}

// Hashes only after a change and otherwise answers the stored value. Any new code that alters a
// hashed field must set crcDirty, or callers keep getting the old checksum.
uint32_t VertexMaterialClass::Get_CRC() const
{
    if (crcDirty) {
        crc = Compute_CRC();
        crcDirty = false;
    }
    return crc;
}

// ---- device ----

void VertexMaterialClass::Apply()
{
    RenderDevice::Set_Material_Direct(material->record);
    // Lighting is switched on only when the material wants it and the global override is off; the
    // override can turn it off but never on.
    RenderDevice::Set_Render_State(MATERIAL_RS_LIGHTING, !YY3D::Get_Lighting_Override() && lighting ? 1 : 0);
    RenderDevice::Set_Render_State(MATERIAL_RS_AMBIENT_SOURCE, ambientSource);
    RenderDevice::Set_Render_State(MATERIAL_RS_DIFFUSE_SOURCE, diffuseSource);
    RenderDevice::Set_Render_State(MATERIAL_RS_EMISSIVE_SOURCE, emissiveSource);
    // Every stage is written, with or without a mapper, so no coordinate setup of the previous
    // material remains. A mapper receives the stage's coordinate set and does the setup itself.
    for (uint32_t stage = 0; stage < MAX_STAGES; ++stage) {
        if (mappers[stage] != nullptr)
            mappers[stage]->Apply(uvSource[stage]);
        else
            Send_Stage_Coordinates(stage, uvSource[stage]);
    }
}

// Puts the device in a neutral state by writing the same states as Apply. If the default material
// does not exist, a fresh record with the same starting values takes its place. Stage n reads
// coordinate set n.
void VertexMaterialClass::Apply_Null()
{
    RenderDevice::Set_Render_State(MATERIAL_RS_LIGHTING, 0);
    RenderDevice::Set_Material_Direct(deviceDefaultMaterial != nullptr ? deviceDefaultMaterial->record
                                                                       : Default_Record());
    RenderDevice::Set_Render_State(MATERIAL_RS_AMBIENT_SOURCE, 0);
    RenderDevice::Set_Render_State(MATERIAL_RS_DIFFUSE_SOURCE, 0);
    RenderDevice::Set_Render_State(MATERIAL_RS_EMISSIVE_SOURCE, 0);
    for (uint32_t stage = 0; stage < MAX_STAGES; ++stage)
        Send_Stage_Coordinates(stage, stage);
}

// ---- loading ----

int32_t VertexMaterialClass::Load_Y3D(ChunkReaderClass& reader)
{
    // Sub-chunks are collected first and applied after the loop, so their order in the file does
    // not matter. If one repeats, the last complete one wins; unknown ids are skipped. Without an
    // info sub-chunk the zeros remain, giving black colours and an opacity of 0.
    uint8_t info[MATERIAL_INFO_SIZE] = {};
    std::string arguments[2];
    bool hasArguments[2] = {};
    while (reader.Next_Chunk()) {
        const uint32_t id = reader.Chunk_Id();
        bool complete = true;
        if (id == CHUNK_MATERIAL_NAME) {
            char text[NAME_BUFFER_SIZE] = {};
            const uint32_t size = reader.Chunk_Size();
            const int count = int(size < NAME_BUFFER_SIZE - 1 ? size : NAME_BUFFER_SIZE - 1);
            // A longer name is cut to 255 bytes.
            if (reader.Read_Bytes(text, count) == count) {
                text[NAME_BUFFER_SIZE - 1] = '\0';
                name = text;
            }
        } else if (id == CHUNK_MATERIAL_INFO) {
            uint8_t record[MATERIAL_INFO_SIZE];
            // A larger sub-chunk is accepted and only its first 32 bytes are used; a smaller one
            // fails the load.
            complete = reader.Chunk_Size() >= uint32_t(MATERIAL_INFO_SIZE) &&
                       reader.Read_Bytes(record, MATERIAL_INFO_SIZE) == MATERIAL_INFO_SIZE;
            if (complete)
                std::memcpy(info, record, sizeof info);
        } else if (id == CHUNK_MAPPER_ARGS0 || id == CHUNK_MAPPER_ARGS1) {
            const int stage = id == CHUNK_MAPPER_ARGS0 ? 0 : 1;
            std::string text;
            complete = Read_Whole_Chunk(reader, text);
            if (complete) {
                // The text ends at its first terminator, as a C string would.
                arguments[stage] = text.substr(0, text.find('\0'));
                hasArguments[stage] = true;
            }
        }
        // Leaves the sub-chunk before the error return, so the reader is back at the enclosing
        // level on either path. By then the name may already be set, but colours, flags and
        // mappers are untouched.
        reader.Leave_Chunk();
        if (!complete)
            return LOAD_ERROR;
    }

    const uint32_t attributes = Read_U32(info);
    // Adds to the flags already present and clears none. The checksum is marked stale by the
    // colour setters that follow.
    flags |= attributes & ATTRIBUTE_FLAG_BITS;
    Vector3 colour;
    Y3DColorUtil::Color_To_Vector3(info + 4, colour);
    Set_Ambient(colour);
    Y3DColorUtil::Color_To_Vector3(info + 8, colour);
    Set_Diffuse(colour);
    Y3DColorUtil::Color_To_Vector3(info + 12, colour);
    Set_Specular(colour.X, colour.Y, colour.Z);
    Y3DColorUtil::Color_To_Vector3(info + 16, colour);
    Set_Emissive(colour);
    Set_Shininess(Read_F32(info + 20));
    Set_Opacity(Read_F32(info + 24));
    // Null stands for a missing argument sub-chunk, and an empty string for one that was there
    // without text.
    Create_Mappers(attributes, hasArguments[0] ? arguments[0].c_str() : nullptr,
                   hasArguments[1] ? arguments[1].c_str() : nullptr);
    return LOAD_OK;
}

// Reads 36 bytes, skipping the first four. Diffuse and specular are each the product of two stored
// colours, so bytes of 255 and 51 give 1.0 × 0.2 = 0.2, while emissive and ambient are taken as
// they are. No mappers are created and the flags stay unchanged.
void VertexMaterialClass::Init_From_Legacy_Material(const uint8_t* record)
{
    Vector3 a;
    Vector3 b;
    Y3DColorUtil::Color_To_Vector3(record + 4, a);
    Y3DColorUtil::Color_To_Vector3(record + 20, b);
    Set_Diffuse(a.X * b.X, a.Y * b.Y, a.Z * b.Z);
    Y3DColorUtil::Color_To_Vector3(record + 8, a);
    Y3DColorUtil::Color_To_Vector3(record + 24, b);
    Set_Specular(a.X * b.X, a.Y * b.Y, a.Z * b.Z);
    Y3DColorUtil::Color_To_Vector3(record + 12, a);
    Set_Emissive(a);
    Y3DColorUtil::Color_To_Vector3(record + 16, a);
    Set_Ambient(a);
    Set_Shininess(Read_F32(record + 28));
    Set_Opacity(Read_F32(record + 32));
}

void VertexMaterialClass::Create_Mappers(uint32_t attributes, const char* stage0Arguments, const char* stage1Arguments)
{
    INIClass stage0;
    INIClass stage1;
    Load_Arguments(stage0, stage0Arguments);
    Load_Arguments(stage1, stage1Arguments);
    // The mapper kind of stage 0 sits in bits 16 to 23 and that of stage 1 in bits 8 to 15:
    // attributes of 0x00050200 give kinds 5 and 2.
    const uint32_t kinds[2] = {(attributes >> 16) & 0xFF, (attributes >> 8) & 0xFF};
    const INIClass* inis[2] = {&stage0, &stage1};
    for (uint32_t stage = 0; stage < 2; ++stage) {
        TextureMapperClass* mapper = Create_Texture_Mapper(kinds[stage], *inis[stage], "Args", stage);
        // When no mapper is made, the stage keeps whatever mapper it had.
        if (mapper == nullptr)
            continue;
        Set_Mapper(mapper, stage);
        // Set_Mapper has taken its own reference, so the one from creation is returned here and
        // the material is left as the holder.
        mapper->Release_Ref();
    }
}

// ---- presets ----

VertexMaterialClass* VertexMaterialClass::Get_Preset(uint32_t index)
{
    if (index >= PRESET_COUNT || presets[index] == nullptr)
        return nullptr;
    presets[index]->Add_Ref();
    return presets[index];
}

void VertexMaterialClass::Create_Preset_Materials()
{
    // Makes a repeated call harmless: the old set is released before the slots are overwritten. A
    // preset someone still holds lives on, but Get_Preset then answers the new one.
    Release_Preset_Materials();
    for (VertexMaterialClass*& preset : presets)
        preset = new VertexMaterialClass;
    // The one preset that departs from the defaults: its diffuse colour comes from the vertices.
    presets[PRESET_DIFFUSE_COLOUR_ARRAY]->Set_Diffuse_Color_Source(SOURCE_COLOR1);
}

void VertexMaterialClass::Release_Preset_Materials()
{
    for (VertexMaterialClass*& preset : presets) {
        if (preset != nullptr)
            preset->Release_Ref();
        preset = nullptr;
    }
}

void VertexMaterialClass::Create_Default_Material()
{
    // A second call keeps the existing record, so nothing leaks and its address stays the same.
    if (deviceDefaultMaterial == nullptr)
        deviceDefaultMaterial = new DynYY3DMaterial;
}

void VertexMaterialClass::Release_Default_Material()
{
    delete deviceDefaultMaterial;
    // Cleared so that Apply_Null falls back to a fresh default record and a later create call
    // makes a new one.
    deviceDefaultMaterial = nullptr;
}

// The four functions are static, so plain pointers suffice and the device layer can call them
// before any material exists.
void VertexMaterialClass::Install_Hooks(DeviceLayerHooks& hooks)
{
    hooks.createDefaultMaterial = Create_Default_Material;
    hooks.createPresetMaterials = Create_Preset_Materials;
    hooks.releasePresetMaterials = Release_Preset_Materials;
    hooks.releaseDefaultMaterial = Release_Default_Material;
}
