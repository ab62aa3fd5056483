#pragma once
// ParticleEmitterDefClass: the stored description of one kind of particle effect, read from and
// written as the emitter chunk (0x500) of a model file. It holds the texture name, shader, emission
// timing, start velocity and its random spread, two position/velocity randomizers and six key lists
// (colour, opacity, size, rotation, frame, blur time) that shape every particle over its life.
//
// The chunk holds sub-chunks, written in this order: 0x501 header (version, 16-byte name), 0x502
// user text, 0x503 info (332 bytes), 0x504 properties (124 bytes), 0x505 colour, opacity and size
// keys, 0x509 line properties (64 bytes), 0x50A rotation keys, 0x50B frame keys, 0x50C blur-time
// keys, 0x50D extra (40 bytes). Files before version 0x10001 have no 0x504 or 0x505: their
// definition is converted from the info record's legacy fields.
//
// Counts and lengths from a file are checked against the bytes the chunk holds before anything is
// allocated, and every name is forced to end inside its field. Save writes what Load reads back.

#include <cstdint>
#include <memory>
#include <string>

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3Randomizer.h"
#include "Renderer/YY3D2/Common/renderdevice/LineRenderers.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class ChunkReaderClass;
class ChunkWriterClass;

// One randomizer as stored (32 bytes).
struct EmitterRandomizerRecord {
    uint32_t ClassId;
    float Value[3];
    uint8_t Reserved[16];
};
static_assert(sizeof(EmitterRandomizerRecord) == 32);

// The info record (0x503, 332 bytes).
struct EmitterInfoRecord {
    char TextureFilename[260];
    float StartSize;
    uint8_t Reserved[4];
    float Lifetime;
    float EmissionRate;
    float MaxEmissions;
    float VelocityRandom;
    float PositionRandom;
    float FadeTime;
    float InfoValueA;
    float InfoValueB;
    float Velocity[3];
    float Acceleration[3];
    uint8_t StartColour[4];
    uint8_t EndColour[4];
};
static_assert(sizeof(EmitterInfoRecord) == 332);

// The properties record (0x504, 124 bytes).
struct EmitterPropertiesRecord {
    uint32_t BurstSize;
    EmitterRandomizerRecord CreationVolume;
    EmitterRandomizerRecord VelocityRandom;
    float OutwardVelocity;
    float VelocityInheritance;
    uint8_t Shader[16];
    uint32_t RenderMode;
    uint32_t FrameMode;
    uint8_t Reserved[24];
};
static_assert(sizeof(EmitterPropertiesRecord) == 124);

// The extra record (0x50D, 40 bytes).
struct EmitterExtraRecord {
    float ExtraValue;
    uint8_t Reserved[36];
};
static_assert(sizeof(EmitterExtraRecord) == 40);

using ColourKeyList = ParticleKeyTableStruct<Vector3>;
using ScalarKeyList = ParticleKeyTableStruct<float>;

class ParticleEmitterDefClass {
public:
    static constexpr uint32_t CHUNK_EMITTER = 0x500;
    static constexpr uint32_t CHUNK_HEADER = 0x501;
    static constexpr uint32_t CHUNK_USER_TEXT = 0x502;
    static constexpr uint32_t CHUNK_INFO = 0x503;
    static constexpr uint32_t CHUNK_PROPERTIES = 0x504;
    static constexpr uint32_t CHUNK_KEY_LISTS = 0x505;
    static constexpr uint32_t CHUNK_LINE_PROPERTIES = 0x509;
    static constexpr uint32_t CHUNK_ROTATION_KEYS = 0x50A;
    static constexpr uint32_t CHUNK_FRAME_KEYS = 0x50B;
    static constexpr uint32_t CHUNK_BLUR_TIME_KEYS = 0x50C;
    static constexpr uint32_t CHUNK_EXTRA = 0x50D;
    static constexpr uint32_t CURRENT_VERSION = 0x20000;
    static constexpr uint32_t FIRST_PROPERTIES_VERSION = 0x10001;
    static constexpr int32_t LOAD_OK = 0;
    static constexpr int32_t LOAD_ERROR = 2;
    static constexpr int32_t SAVE_OK = 0;
    static constexpr int32_t SAVE_ERROR = 3;
    static constexpr uint32_t NAME_FIELD = 16;
    static constexpr uint32_t DEFAULT_SHADER = 0x94033;
    static constexpr uint32_t LEGACY_ALPHA_SHADER = 0x980B3;

    // Zeroed records, empty lists and no randomizers.
    ParticleEmitterDefClass();
    virtual ~ParticleEmitterDefClass();
    ParticleEmitterDefClass(const ParticleEmitterDefClass&) = delete;
    ParticleEmitterDefClass& operator=(const ParticleEmitterDefClass&) = delete;

    // Reads the emitter chunk the reader is inside: LOAD_OK or LOAD_ERROR (the reason in
    // Last_Failure).
    virtual int32_t Load(ChunkReaderClass& reader);
    // Writes chunk 0x500: SAVE_OK or SAVE_ERROR at the first chunk that cannot be written.
    virtual int32_t Save(ChunkWriterClass& writer) const;

    void Set_Name(const char* text);
    const char* Get_Name() const { return name.c_str(); }
    // Null for none.
    void Set_User_String(const char* text);
    const char* Get_User_String() const { return hasUserText ? userText.c_str() : nullptr; }
    void Set_User_Type(uint32_t type) { userType = type; }
    uint32_t Get_User_Type() const { return userType; }
    uint32_t Get_Version() const { return version; }

    void Set_Render_Mode(uint32_t mode) { properties.RenderMode = mode; }
    uint32_t Get_Render_Mode() const { return properties.RenderMode; }
    void Set_Frame_Mode(uint32_t mode) { properties.FrameMode = mode; }
    uint32_t Get_Frame_Mode() const { return properties.FrameMode; }
    // At most 259 characters, then only the part after the last backslash.
    void Set_Texture_Filename(const char* filename);
    const char* Get_Texture_Filename() const { return info.TextureFilename; }
    void Set_Lifetime(float value) { info.Lifetime = value; }
    float Get_Lifetime() const { return info.Lifetime; }
    void Set_Emission_Rate(float value) { info.EmissionRate = value; }
    float Get_Emission_Rate() const { return info.EmissionRate; }
    void Set_Max_Particles(float value) { info.MaxEmissions = value; }
    float Get_Max_Particles() const { return info.MaxEmissions; }
    void Set_Fade_Time(float value) { info.FadeTime = value; }
    float Get_Fade_Time() const { return info.FadeTime; }
    void Set_Info_Value_A(float value) { info.InfoValueA = value; }
    void Set_Info_Value_B(float value) { info.InfoValueB = value; }
    void Set_Velocity(const Vector3& value);
    Vector3 Get_Velocity() const { return {info.Velocity[0], info.Velocity[1], info.Velocity[2]}; }
    void Set_Acceleration(const Vector3& value);
    Vector3 Get_Acceleration() const { return {info.Acceleration[0], info.Acceleration[1], info.Acceleration[2]}; }
    void Set_Burst_Size(uint32_t value) { properties.BurstSize = value; }
    uint32_t Get_Burst_Size() const { return properties.BurstSize; }
    void Set_Outward_Velocity(float value) { properties.OutwardVelocity = value; }
    float Get_Outward_Velocity() const { return properties.OutwardVelocity; }
    void Set_Velocity_Inheritance(float value) { properties.VelocityInheritance = value; }
    float Get_Velocity_Inheritance() const { return properties.VelocityInheritance; }
    void Set_Extra_Value(float value) { extra.ExtraValue = value; }
    float Get_Extra_Value() const { return extra.ExtraValue; }
    void Set_Shader(const ShaderClass& shader);
    ShaderClass Get_Shader() const;
    // Takes ownership; the record is written from a randomizer that is given.
    void Set_Creation_Volume(std::unique_ptr<Vector3Randomizer> randomizer);
    void Set_Velocity_Random(std::unique_ptr<Vector3Randomizer> randomizer);
    const Vector3Randomizer* Peek_Creation_Volume() const { return creationVolume.get(); }
    const Vector3Randomizer* Peek_Velocity_Random() const { return velocityRandom.get(); }

    // Deep copies: the caller owns the copy's arrays (Free_Particle_Key_Table).
    void Get_Color_Keys(ColourKeyList& out) const { Copy_Particle_Key_Table(out, colourKeys); }
    void Get_Opacity_Keys(ScalarKeyList& out) const { Copy_Particle_Key_Table(out, opacityKeys); }
    void Get_Size_Keys(ScalarKeyList& out) const { Copy_Particle_Key_Table(out, sizeKeys); }
    void Get_Rotation_Keys(ScalarKeyList& out) const { Copy_Particle_Key_Table(out, rotationKeys); }
    void Get_Frame_Keys(ScalarKeyList& out) const { Copy_Particle_Key_Table(out, frameKeys); }
    void Get_Blur_Time_Keys(ScalarKeyList& out) const { Copy_Particle_Key_Table(out, blurTimeKeys); }
    float Get_Initial_Orientation_Random() const { return initialOrientationRandom; }
    const ColourKeyList& Peek_Color_Keys() const { return colourKeys; }
    const ScalarKeyList& Peek_Opacity_Keys() const { return opacityKeys; }
    const ScalarKeyList& Peek_Size_Keys() const { return sizeKeys; }
    const ScalarKeyList& Peek_Rotation_Keys() const { return rotationKeys; }
    const ScalarKeyList& Peek_Frame_Keys() const { return frameKeys; }
    const ScalarKeyList& Peek_Blur_Time_Keys() const { return blurTimeKeys; }
    void Set_Color_Keys(const ColourKeyList& keys);
    void Set_Opacity_Keys(const ScalarKeyList& keys);
    void Set_Size_Keys(const ScalarKeyList& keys);
    void Set_Rotation_Keys(const ScalarKeyList& keys, float orientationRandom);
    void Set_Frame_Keys(const ScalarKeyList& keys);
    void Set_Blur_Time_Keys(const ScalarKeyList& keys);

    // Line properties (render mode 2).
    void Set_Line_Mapping_Mode(uint32_t mode);
    void Set_Line_Merge(bool on) { Set_Line_Flag(0, on); }
    void Set_Line_Fixed_Noise(bool on) { Set_Line_Flag(1, on); }
    void Set_Line_Unsorted(bool on) { Set_Line_Flag(2, on); }
    void Set_Line_Option_3(bool on) { Set_Line_Flag(3, on); }
    void Set_Line_Subdivision_Level(uint32_t level) { lineProperties.SubdivisionLevel = level; }
    void Set_Line_Noise_Amplitude(float value) { lineProperties.NoiseAmplitude = value; }
    void Set_Line_Merge_Abort_Factor(float value) { lineProperties.MergeAbortFactor = value; }
    void Set_Line_Tile_Factor(float value) { lineProperties.TextureTileFactor = value; }
    void Set_Line_Scroll_Rate(float u, float v);
    const EmitterLinePropertiesRecord& Peek_Line_Properties() const { return lineProperties; }

    const EmitterInfoRecord& Peek_Info() const { return info; }
    const EmitterPropertiesRecord& Peek_Properties() const { return properties; }
    const EmitterExtraRecord& Peek_Extra() const { return extra; }
    // Why the last Load failed; empty after a success.
    const std::string& Last_Failure() const { return failure; }

    // A randomizer from its record (null for an unknown class), and the record of a randomizer.
    static std::unique_ptr<Vector3Randomizer> Create_Randomizer(const EmitterRandomizerRecord& record);
    static void Encode_Randomizer(const Vector3Randomizer& randomizer, EmitterRandomizerRecord& record);
    // Keeps what follows the last backslash.
    static void Strip_Texture_Path(char* filename);

private:
    void Reset();
    void Convert_Legacy();
    void Free_Keys();
    void Set_Line_Flag(uint32_t bit, bool on);
    bool Fail(const char* reason);
    bool Read_Header(ChunkReaderClass& reader);
    bool Read_User_Text(ChunkReaderClass& reader);
    bool Read_Key_Lists(ChunkReaderClass& reader);
    bool Read_Extra_Keys(ChunkReaderClass& reader, ScalarKeyList& keys, uint32_t headerSize, float* orientationRandom);

    std::string name;
    std::string userText;
    bool hasUserText = false;
    uint32_t userType = 0;
    uint32_t version = 0;
    EmitterInfoRecord info;
    EmitterPropertiesRecord properties;
    EmitterExtraRecord extra;
    EmitterLinePropertiesRecord lineProperties;
    ColourKeyList colourKeys;
    ScalarKeyList opacityKeys;
    ScalarKeyList sizeKeys;
    ScalarKeyList rotationKeys;
    float initialOrientationRandom = 0.0f;
    ScalarKeyList frameKeys;
    ScalarKeyList blurTimeKeys;
    std::unique_ptr<Vector3Randomizer> creationVolume;
    std::unique_ptr<Vector3Randomizer> velocityRandom;
    std::string failure;
};

// Holds one definition in the asset manager under the definition's name.
class ParticleEmitterPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE_WITH_NAME(ParticleEmitterPrototypeClass, "ParticleEmitterPrototypeClass")

public:
    // Owns the definition.
    explicit ParticleEmitterPrototypeClass(ParticleEmitterDefClass* definition) : definition(definition) {}
    ~ParticleEmitterPrototypeClass() override { delete definition; }

    const char* Get_Name() const override { return definition->Get_Name(); }
    int32_t Get_Class_Id() const override { return 15; }
    // A new emitter from the definition.
    RenderObjClass* Create() override;
    const ParticleEmitterDefClass* Peek_Definition() const { return definition; }

private:
    ParticleEmitterDefClass* definition;
};

class ParticleEmitterLoaderClass final : public PrototypeLoaderClass {
public:
    uint32_t Chunk_Type() const override { return ParticleEmitterDefClass::CHUNK_EMITTER; }
    // A prototype with the loaded definition, or null (the reason in Last_Failure).
    PrototypeClass* Load(ChunkReaderClass& reader) override;
    const char* Last_Failure() const override;
};
