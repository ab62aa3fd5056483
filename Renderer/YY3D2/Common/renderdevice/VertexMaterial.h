#pragma once
// Vertex materials: how the fixed-function lighting colours a surface (four colours, power and
// opacity, where ambient, diffuse and emissive come from, lighting on or off) and, per texture
// stage, a texture mapper or the texture-coordinate set to read. Also the small conversions between
// model-file records and run-time values (colour bytes, the 16-byte shader record).
//
// Principles:
// - Render thread only. Materials are reference-counted and pooled; copies clone their mappers, so
//   two materials never advance one mapper twice a frame unless they share it on purpose.
// - Equal settings give equal CRCs (the sorting groups draws by it); Make_Unique breaks that.
// - Load_Y3D reads outside data: every sub-chunk is read whole into a local buffer and taken only
//   when complete; names are cut to 255 bytes.

#include <cstddef>
#include <cstdint>

#include "BaseLib/RefCount.h"
#include "BaseLib/StringClass.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class ChunkReaderClass;
class TextureMapperClass;
struct DeviceLayerHooks;

// The device-material record a material sends.
class DynYY3DMaterial : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(DynYY3DMaterial, "DynYY3DMaterial")
public:
    // Diffuse (1, 1, 1) with opacity 1, ambient (1, 1, 1) with alpha 0, specular, emissive and power 0.
    DynYY3DMaterial();
    YY3DMaterial record;
};

// Colour bytes of model files and run-time colours.
struct Y3DColorUtil {
    static void Color_To_Vector3(const uint8_t bytes[3], Vector3& colour);
    static void Color_To_Vector4(const uint8_t bytes[4], Vector4& colour);
    // Each component times 255, truncated, into three bytes; the fourth byte is 0.
    static void Vector3_To_Color(const Vector3& colour, uint8_t bytes[4]);
    static void Copy_Vector3(const Vector3& source, Vector3& destination) { destination = source; }
};

// Three bytes, each divided by 255.
Vector3 Color_From_RGB8(const uint8_t rgb[3]);

// The 16-byte shader record of model files and the packed ShaderClass word.
struct Y3DShaderUtil {
    static constexpr size_t RECORD_SIZE = 16;
    // Writes the record's fields into the word; bits 17, 19 and 27-31 keep their values.
    static void Convert_Shader_Record(const uint8_t record[RECORD_SIZE], uint32_t& word);
    // Fills a record from a word (the fields of bits 20-23 and 24-26 land in bytes 13 and 14).
    static void Convert_Shader_Word(uint32_t word, uint8_t record[RECORD_SIZE]);
};

class VertexMaterialClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE_WITH_NAME(VertexMaterialClass, "VertexMaterialClass")
public:
    static constexpr uint32_t MAX_STAGES = 8;
    static constexpr uint32_t PRESET_COUNT = 2;
    // Preset 0 takes its diffuse colour from colour array 1; preset 1 is a plain default material.
    static constexpr uint32_t PRESET_DIFFUSE_COLOUR_ARRAY = 0;
    static constexpr uint32_t PRESET_DEFAULT = 1;
    // Colour sources.
    static constexpr uint32_t SOURCE_MATERIAL = 0;
    static constexpr uint32_t SOURCE_COLOR1 = 1;
    static constexpr uint32_t SOURCE_COLOR2 = 2;
    // Flags taken from the attribute word of a model file's material record.
    static constexpr uint32_t ATTRIBUTE_FLAG_BITS = 0x1 | 0x4;
    static constexpr size_t LEGACY_RECORD_SIZE = 44;
    static constexpr size_t NAME_BUFFER_SIZE = 256;
    // Load_Y3D results.
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;

    VertexMaterialClass();
    // Settings and the device record are copied; each mapper is cloned (a kind that is never cloned
    // leaves the stage without one). The copy starts with one reference.
    VertexMaterialClass(const VertexMaterialClass& source);
    VertexMaterialClass& operator=(const VertexMaterialClass& source);
    ~VertexMaterialClass() override;

    // ---- settings (each marks the CRC dirty) ----
    void Set_Ambient(const Vector3& colour) { Set_Ambient(colour.X, colour.Y, colour.Z); }
    void Set_Ambient(float r, float g, float b);
    void Set_Diffuse(const Vector3& colour) { Set_Diffuse(colour.X, colour.Y, colour.Z); }
    void Set_Diffuse(float r, float g, float b);
    void Set_Emissive(const Vector3& colour) { Set_Emissive(colour.X, colour.Y, colour.Z); }
    void Set_Emissive(float r, float g, float b);
    void Set_Specular(float r, float g, float b);
    void Set_Opacity(float opacity);
    void Set_Shininess(float power);
    // 1 and 2 are kept; any other value is stored as 0 (the material).
    void Set_Ambient_Color_Source(uint32_t source);
    void Set_Diffuse_Color_Source(uint32_t source);
    void Set_Emissive_Color_Source(uint32_t source);
    void Set_UV_Source(uint32_t stage, uint32_t set);
    void Set_Lighting(bool on);
    // Adds a reference to the new mapper, releases the old one.
    void Set_Mapper(TextureMapperClass* mapper, uint32_t stage = 0);
    void Set_Name(const char* newName) { name = newName != nullptr ? newName : ""; }
    // A process-wide id of its own, so no other material has the same CRC.
    void Make_Unique();

    // ---- queries ----
    Vector3 Get_Ambient() const;
    Vector3 Get_Diffuse() const;
    Vector3 Get_Emissive() const;
    Vector3 Get_Specular() const;
    float Get_Opacity() const;
    float Get_Shininess() const;
    uint32_t Get_Ambient_Color_Source() const { return ambientSource; }
    uint32_t Get_Diffuse_Color_Source() const { return diffuseSource; }
    uint32_t Get_Emissive_Color_Source() const { return emissiveSource; }
    uint32_t Get_UV_Source(uint32_t stage) const { return stage < MAX_STAGES ? uvSource[stage] : 0; }
    // No reference added.
    TextureMapperClass* Get_Mapper(uint32_t stage = 0) const { return stage < MAX_STAGES ? mappers[stage] : nullptr; }
    bool Get_Lighting() const { return lighting; }
    uint32_t Get_Flags() const { return flags; }
    int32_t Get_Unique_Id() const { return uniqueId; }
    const char* Get_Name() const { return name.Peek_Buffer(); }
    const YY3DMaterial& Peek_Device_Material() const { return material->record; }
    bool Is_CRC_Dirty() const { return crcDirty; }
    uint32_t Get_CRC() const;

    // ---- device ----
    // The device record, lighting (state 137, 0 while the lighting override is on), the material
    // sources (147 ambient, 145 diffuse, 148 emissive) and every stage's mapper or coordinate set.
    void Apply();
    // No material: lighting off, the default record, sources 0, stage i reads coordinate set i.
    static void Apply_Null();

    // ---- loading ----
    // Reads the sub-chunks of one vertex-material chunk (the reader inside it): 0x2C name, 0x2D the
    // 32-byte record, 0x2E and 0x2F the argument texts of the stage 0 and 1 mappers. LOAD_ERROR when
    // a record or text reads short; the sub-chunk is left either way.
    int32_t Load_Y3D(ChunkReaderClass& reader);
    // A legacy material record of LEGACY_RECORD_SIZE bytes (the name is the caller's).
    void Init_From_Legacy_Material(const uint8_t* record);
    // Builds the mappers of stages 0 (kind in bits 16-23) and 1 (bits 8-15) from their argument texts
    // (null: every key takes its default).
    void Create_Mappers(uint32_t attributes, const char* stage0Arguments, const char* stage1Arguments);

    // ---- presets and the device's default material ----
    // The preset with a reference added for the caller; null outside the presets' life or for an
    // index out of range.
    static VertexMaterialClass* Get_Preset(uint32_t index);
    static void Create_Preset_Materials();
    static void Release_Preset_Materials();
    static void Create_Default_Material();
    static void Release_Default_Material();
    // Fills the device layer's material entries.
    static void Install_Hooks(DeviceLayerHooks& hooks);

protected:
    void Delete_This() override { delete this; }

private:
    void Copy_Settings(const VertexMaterialClass& source);
    void Attach_Clones(const VertexMaterialClass& source);
    void Release_Mappers();
    uint32_t Compute_CRC() const;

    DynYY3DMaterial* material;
    uint32_t flags = 0;
    uint32_t ambientSource = SOURCE_MATERIAL;
    uint32_t emissiveSource = SOURCE_MATERIAL;
    uint32_t diffuseSource = SOURCE_MATERIAL;
    StringClass name;
    TextureMapperClass* mappers[MAX_STAGES] = {};
    uint32_t uvSource[MAX_STAGES] = {0, 1, 2, 3, 4, 5, 6, 7};
    int32_t uniqueId = 0;
    mutable uint32_t crc = 0;
    mutable bool crcDirty = true;
    bool lighting = false;
};
