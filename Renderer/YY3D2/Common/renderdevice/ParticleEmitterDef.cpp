/*
 * Turns the sub-chunks of an emitter chunk into a particle definition in memory and back, and
 * wraps a loaded definition in a prototype that makes emitters. Load clears the old state, reads
 * the leading records in a fixed order, then takes properties and key lists from the file or, for
 * old versions, builds them from the info record; the optional chunks may follow in whatever order
 * they come. Helpers report failure by returning false with a reason, which the loader copies into
 * a per-thread string. Randomizers exist twice, as objects for use and as records for saving. Key
 * arrays are raw memory, so a list must be freed before it is filled again.
 */
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace EmitterDefDetail {

// Sizes in the file, in bytes. A key takes 8 whether it holds a colour or a scalar, so key counts
// turn into byte counts with one multiplication.
constexpr uint32_t KEY_BYTES = 8;
constexpr uint32_t KEY_LIST_HEADER = 40;
constexpr uint32_t ROTATION_HEADER = 16;
constexpr uint32_t FRAME_HEADER = 16;
constexpr uint32_t BLUR_TIME_HEADER = 12;

// Read and written as raw bytes, so field order and size are the file layout. The three counts
// include the start key: a list with two key frames is stored as 3. The rotation, frame and
// blur-time chunks count differently and leave the start key out.
struct KeyListHeader {
    uint32_t ColourCount;
    uint32_t OpacityCount;
    uint32_t SizeCount;
    uint8_t ColourRandom[3];
    uint8_t Reserved0;
    float OpacityRandom;
    float SizeRandom;
    uint8_t Reserved[16];
};
static_assert(sizeof(KeyListHeader) == KEY_LIST_HEADER);

// Colours are stored as three bytes, padded by a fourth to the same 8 bytes as a scalar key.
struct ColourKey {
    float Time;
    uint8_t Rgb[3];
    uint8_t Reserved;
};
struct ScalarKey {
    float Time;
    float Value;
};
static_assert(sizeof(ColourKey) == KEY_BYTES && sizeof(ScalarKey) == KEY_BYTES);

// Texture formats whose alpha asks for alpha blending in legacy definitions.
constexpr uint32_t ALPHA_FORMATS[] = {2, 6, 7, 9, 10, 12, 15, 16, 21, 22, 23, 24, 25};

float Byte_To_Unit(uint8_t value)
{
    return float(value) / 255.0f;
}
// Clamps first, because converting an out-of-range float to a byte is undefined. The fraction is
// cut, not rounded: 0.5 gives 127.5 and is stored as 127, while -0.2 is stored as 0.
uint8_t Unit_To_Byte(float value)
{
    return uint8_t(std::min(std::max(value, 0.0f), 1.0f) * 255.0f);
}

// Sets only the count and the two arrays, so Start and Rand may be filled before or after. The old
// pointers are overwritten without being released; callers free the list first. A count of 0 gives
// null arrays, which is how a list with just a start value looks.
template <typename Value>
void Allocate(ParticleKeyTableStruct<Value>& keys, uint32_t count)
{
    keys.NumKeyFrames = count;
    keys.KeyTimes = count > 0 ? static_cast<float*>(::operator new(sizeof(float) * count)) : nullptr;
    keys.Values = count > 0 ? static_cast<Value*>(::operator new(sizeof(Value) * count)) : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        keys.KeyTimes[i] = 0.0f;
        keys.Values[i] = Value();
    }
}

// A short write counts as failure, just like a chunk that cannot be started or finished.
bool Write(ChunkWriterClass& writer, uint32_t id, const void* bytes, int count)
{
    return writer.Start_Chunk(id) && writer.Write_Bytes(bytes, count) == count && writer.Finish_Chunk();
}

// Copies the value as it lies in memory, so T must be a flat type without pointers or hidden
// padding.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The start value goes out as an ordinary key at time 0, so a list of n key frames yields n + 1
// records. The readers take the first record as Start and ignore its time.
void Append_Scalar_Keys(std::vector<uint8_t>& out, const ScalarKeyList& keys)
{
    Append(out, ScalarKey{0.0f, keys.Start});
    for (uint32_t i = 0; i < keys.NumKeyFrames; ++i)
        Append(out, ScalarKey{keys.KeyTimes[i], keys.Values[i]});
}

// The calling thread's last loader failure.
thread_local std::string loaderFailure;

} // namespace EmitterDefDetail

using namespace EmitterDefDetail;

// Does not use Reset, since that frees the key lists and they must first be put in a valid empty
// state. The burst size is therefore 0 here, but 1 once Load has run Reset.
ParticleEmitterDefClass::ParticleEmitterDefClass()
{
    std::memset(&info, 0, sizeof info);
    std::memset(&properties, 0, sizeof properties);
    std::memset(&extra, 0, sizeof extra);
    std::memset(&lineProperties, 0, sizeof lineProperties);
    for (ScalarKeyList* keys : {&opacityKeys, &sizeKeys, &rotationKeys, &frameKeys, &blurTimeKeys})
        *keys = ScalarKeyList{};
    colourKeys = ColourKeyList{};
}

// The randomizers go with their unique_ptr members; the key arrays have no such owner and need
// this call.
ParticleEmitterDefClass::~ParticleEmitterDefClass()
{
    Free_Keys();
}

// ---- setters ----

void ParticleEmitterDefClass::Set_Name(const char* text)
{
    name = text != nullptr ? text : "";
}

void ParticleEmitterDefClass::Set_User_String(const char* text)
{
    // Null and an empty string are kept apart. Empty text is still text and is saved with length 1
    // for its terminator; null is saved with length 0.
    hasUserText = text != nullptr;
    userText = text != nullptr ? text : "";
}

void ParticleEmitterDefClass::Set_Texture_Filename(const char* filename)
{
    std::memset(info.TextureFilename, 0, sizeof info.TextureFilename);
    // strncpy adds no terminator when the source fills the limit. Copying one byte less than the
    // field keeps the last zero from the memset, which Strip_Texture_Path needs to find the end.
    if (filename != nullptr)
        std::strncpy(info.TextureFilename, filename, sizeof info.TextureFilename - 1);
    Strip_Texture_Path(info.TextureFilename);
}

// Works in place: "art\fx\spark.tga" becomes "spark.tga". Forward slashes are not treated as
// separators, so "art/spark.tga" stays whole.
void ParticleEmitterDefClass::Strip_Texture_Path(char* filename)
{
    const char* slash = std::strrchr(filename, '\\');
    if (slash == nullptr)
        return;
    // Source and destination overlap, which memmove allows and memcpy does not. The extra byte
    // moves the terminator along.
    std::memmove(filename, slash + 1, std::strlen(slash + 1) + 1);
}

void ParticleEmitterDefClass::Set_Velocity(const Vector3& value)
{
    info.Velocity[0] = value.X;
    info.Velocity[1] = value.Y;
    info.Velocity[2] = value.Z;
}

void ParticleEmitterDefClass::Set_Acceleration(const Vector3& value)
{
    info.Acceleration[0] = value.X;
    info.Acceleration[1] = value.Y;
    info.Acceleration[2] = value.Z;
}

// The shader is held in its 16-byte file form, not as the packed word, so Save can write the
// properties record as it stands. Get_Shader converts back on every call.
void ParticleEmitterDefClass::Set_Shader(const ShaderClass& shader)
{
    Y3DShaderUtil::Convert_Shader_Word(shader.Get_Bits(), properties.Shader);
}

ShaderClass ParticleEmitterDefClass::Get_Shader() const
{
    uint32_t word = 0;
    Y3DShaderUtil::Convert_Shader_Record(properties.Shader, word);
    return ShaderClass(word);
}

void ParticleEmitterDefClass::Set_Creation_Volume(std::unique_ptr<Vector3Randomizer> randomizer)
{
    // The object serves Peek_Creation_Volume and the record serves Save. With null the object is
    // dropped, but the record keeps its earlier bytes.
    creationVolume = std::move(randomizer);
    if (creationVolume)
        Encode_Randomizer(*creationVolume, properties.CreationVolume);
}

void ParticleEmitterDefClass::Set_Velocity_Random(std::unique_ptr<Vector3Randomizer> randomizer)
{
    velocityRandom = std::move(randomizer);
    if (velocityRandom)
        Encode_Randomizer(*velocityRandom, properties.VelocityRandom);
}

// The old arrays are released before the copy replaces the list. The caller keeps ownership of the
// arrays it passed in; the same holds for the other key setters.
void ParticleEmitterDefClass::Set_Color_Keys(const ColourKeyList& keys)
{
    Free_Particle_Key_Table(colourKeys);
    Copy_Particle_Key_Table(colourKeys, keys);
}

void ParticleEmitterDefClass::Set_Opacity_Keys(const ScalarKeyList& keys)
{
    Free_Particle_Key_Table(opacityKeys);
    Copy_Particle_Key_Table(opacityKeys, keys);
}

void ParticleEmitterDefClass::Set_Size_Keys(const ScalarKeyList& keys)
{
    Free_Particle_Key_Table(sizeKeys);
    Copy_Particle_Key_Table(sizeKeys, keys);
}

void ParticleEmitterDefClass::Set_Rotation_Keys(const ScalarKeyList& keys, float orientationRandom)
{
    Free_Particle_Key_Table(rotationKeys);
    Copy_Particle_Key_Table(rotationKeys, keys);
    // Travels with the rotation keys because both share one chunk: it is the third word of that
    // chunk's header.
    initialOrientationRandom = orientationRandom;
}

void ParticleEmitterDefClass::Set_Frame_Keys(const ScalarKeyList& keys)
{
    Free_Particle_Key_Table(frameKeys);
    Copy_Particle_Key_Table(frameKeys, keys);
}

void ParticleEmitterDefClass::Set_Blur_Time_Keys(const ScalarKeyList& keys)
{
    Free_Particle_Key_Table(blurTimeKeys);
    Copy_Particle_Key_Table(blurTimeKeys, keys);
}

// The mode sits in the top byte and the on/off flags in the 24 bits below, which are kept. Mode 2
// sets the top byte to 0x02; anything above 0xFF in the argument is dropped.
void ParticleEmitterDefClass::Set_Line_Mapping_Mode(uint32_t mode)
{
    lineProperties.Flags = (lineProperties.Flags & 0x00FFFFFFu) | ((mode & 0xFFu) << 24);
}

// The bit must stay below 24, or it would change the mapping mode in the top byte. The setters in
// the class use bits 0 to 3.
void ParticleEmitterDefClass::Set_Line_Flag(uint32_t bit, bool on)
{
    lineProperties.Flags = on ? (lineProperties.Flags | (1u << bit)) : (lineProperties.Flags & ~(1u << bit));
}

void ParticleEmitterDefClass::Set_Line_Scroll_Rate(float u, float v)
{
    lineProperties.UPerSec = u;
    lineProperties.VPerSec = v;
}

// ---- randomizers ----

std::unique_ptr<Vector3Randomizer> ParticleEmitterDefClass::Create_Randomizer(const EmitterRandomizerRecord& record)
{
    const float* v = record.Value;
    // The class id decides what the three values mean: extents for a box, a radius for either
    // sphere, half length and then radius for a cylinder. Encode_Randomizer must fill the slots in
    // the same order.
    switch (record.ClassId) {
    case Vector3Randomizer::CLASSID_SOLIDBOX:
        return std::make_unique<Vector3SolidBoxRandomizer>(Vector3(v[0], v[1], v[2]));
    case Vector3Randomizer::CLASSID_SOLIDSPHERE: return std::make_unique<Vector3SolidSphereRandomizer>(v[0]);
    case Vector3Randomizer::CLASSID_HOLLOWSPHERE: return std::make_unique<Vector3HollowSphereRandomizer>(v[0]);
    case Vector3Randomizer::CLASSID_SOLIDCYLINDER: return std::make_unique<Vector3SolidCylinderRandomizer>(v[0], v[1]);
    // An unknown class does not fail Load. The definition has no such randomizer, yet the record
    // read from the file stays in the properties and is saved unchanged.
    default: return nullptr;
    }
}

void ParticleEmitterDefClass::Encode_Randomizer(const Vector3Randomizer& randomizer, EmitterRandomizerRecord& record)
{
    // Clears the slots a class does not use and the reserved bytes, so nothing from a previous,
    // larger shape is left. A class without a case below keeps its id and zero values.
    std::memset(&record, 0, sizeof record);
    record.ClassId = uint32_t(randomizer.Class_ID());
    switch (randomizer.Class_ID()) {
    case Vector3Randomizer::CLASSID_SOLIDBOX: {
        const Vector3& extents = static_cast<const Vector3SolidBoxRandomizer&>(randomizer).Get_Extents();
        record.Value[0] = extents.X;
        record.Value[1] = extents.Y;
        record.Value[2] = extents.Z;
        break;
    }
    case Vector3Randomizer::CLASSID_SOLIDSPHERE:
        record.Value[0] = static_cast<const Vector3SolidSphereRandomizer&>(randomizer).Get_Radius();
        break;
    case Vector3Randomizer::CLASSID_HOLLOWSPHERE:
        record.Value[0] = static_cast<const Vector3HollowSphereRandomizer&>(randomizer).Get_Radius();
        break;
    case Vector3Randomizer::CLASSID_SOLIDCYLINDER: {
        const auto& cylinder = static_cast<const Vector3SolidCylinderRandomizer&>(randomizer);
        record.Value[0] = cylinder.Get_Half_Length();
        record.Value[1] = cylinder.Get_Radius();
        break;
    }
    }
}

// ---- loading ----

void ParticleEmitterDefClass::Free_Keys()
{
    // Runs more than once in a Load, first from Reset and then from Read_Key_Lists or
    // Convert_Legacy, and again in the destructor. A freed list must therefore be fit to be freed
    // again.
    Free_Particle_Key_Table(colourKeys);
    for (ScalarKeyList* keys : {&opacityKeys, &sizeKeys, &rotationKeys, &frameKeys, &blurTimeKeys})
        Free_Particle_Key_Table(*keys);
}

// Sets the state that Load builds on. Optional key chunks missing from the file leave their lists
// empty because they are emptied here.
void ParticleEmitterDefClass::Reset()
{
    std::memset(&info, 0, sizeof info);
    std::memset(&properties, 0, sizeof properties);
    std::memset(&extra, 0, sizeof extra);
    properties.BurstSize = 1;
    Y3DShaderUtil::Convert_Shader_Word(DEFAULT_SHADER, properties.Shader);
    Free_Keys();
}

// Returns false so that a reader can record the reason and leave in one statement.
bool ParticleEmitterDefClass::Fail(const char* reason)
{
    failure = reason;
    return false;
}

namespace {

// Enters the next sub-chunk and answers whether it has the id.
bool Enter(ChunkReaderClass& reader, uint32_t id)
{
    // A chunk with another id is not skipped: the reader stays inside it and the caller fails.
    // Load's leave_to_depth brings the reader out again.
    return reader.Next_Chunk() && reader.Chunk_Id() == id;
}

// T may be an array, in which case sizeof covers all of it; Read_Header gets its 20 bytes this
// way.
template <typename T>
bool Read_Whole(ChunkReaderClass& reader, T& out)
{
    return reader.Read_Bytes(&out, int(sizeof(T))) == int(sizeof(T));
}

} // namespace

bool ParticleEmitterDefClass::Read_Header(ChunkReaderClass& reader)
{
    uint8_t header[4 + NAME_FIELD] = {};
    if (!Enter(reader, CHUNK_HEADER))
        return Fail("the emitter header (0x501) is missing");
    if (!Read_Whole(reader, header))
        return Fail("the emitter header (0x501) is short");
    reader.Leave_Chunk();
    std::memcpy(&version, header, 4);
    const char* field = reinterpret_cast<const char*>(header + 4);
    // strnlen stops at the field's end, so a name that fills all 16 bytes without a terminator is
    // read whole and not beyond. Save writes at most 15 characters of it.
    name.assign(field, strnlen(field, NAME_FIELD));
    return true;
}

bool ParticleEmitterDefClass::Read_User_Text(ChunkReaderClass& reader)
{
    // Holds the type, the text length with its terminator, and a third word that is read but not
    // used; Save writes it as 0.
    uint32_t head[3] = {};
    if (!Enter(reader, CHUNK_USER_TEXT))
        return Fail("the user text (0x502) is missing");
    if (!Read_Whole(reader, head))
        return Fail("the user text (0x502) is short");
    userType = head[0];
    const uint64_t length = head[1];
    hasUserText = false;
    userText.clear();
    if (length != 0) {
        // Checked against what the chunk holds before anything is allocated.
        if (length > reader.Bytes_Held())
            return Fail("the user text (0x502) is longer than its chunk");
        // The extra zero byte ends the text even if the file stored no terminator. "abc" is saved
        // with length 4, read into 5 bytes, and cut at the first zero.
        std::vector<char> text(size_t(length) + 1, '\0');
        if (reader.Read_Bytes(text.data(), int(length)) != int(length))
            return Fail("the user text (0x502) is short");
        userText = text.data();
        hasUserText = true;
    }
    reader.Leave_Chunk();
    return true;
}

bool ParticleEmitterDefClass::Read_Key_Lists(ChunkReaderClass& reader)
{
    Free_Keys();
    KeyListHeader header;
    if (!Read_Whole(reader, header))
        return Fail("the key lists (0x505) are short");
    // Each count includes the start key, so 0 is invalid. Let through, it would wrap in the count
    // - 1 below and ask Allocate for about four billion keys.
    if (header.ColourCount == 0 || header.OpacityCount == 0 || header.SizeCount == 0)
        return Fail("a key list (0x505) has no start key");
    // Summed in 64 bits, because 32 bits could wrap and pass the check: 0x20000000 keys of 8 bytes
    // would come out as 0. Counts of 3, 2 and 1 need 48 bytes.
    const uint64_t keyBytes =
        (uint64_t(header.ColourCount) + header.OpacityCount + header.SizeCount) * uint64_t(KEY_BYTES);
    if (keyBytes > reader.Bytes_Held())
        return Fail("the key counts (0x505) exceed their chunk");

    colourKeys.Rand = {Byte_To_Unit(header.ColourRandom[0]), Byte_To_Unit(header.ColourRandom[1]),
                       Byte_To_Unit(header.ColourRandom[2])};
    opacityKeys.Rand = header.OpacityRandom;
    sizeKeys.Rand = header.SizeRandom;
    Allocate(colourKeys, header.ColourCount - 1);
    Allocate(opacityKeys, header.OpacityCount - 1);
    Allocate(sizeKeys, header.SizeCount - 1);

    // The first record of each list is the start value, and its time is ignored.
    ColourKey colour = {};
    Read_Whole(reader, colour);
    colourKeys.Start = {Byte_To_Unit(colour.Rgb[0]), Byte_To_Unit(colour.Rgb[1]), Byte_To_Unit(colour.Rgb[2])};
    for (uint32_t i = 0; i < colourKeys.NumKeyFrames; ++i) {
        Read_Whole(reader, colour);
        colourKeys.KeyTimes[i] = colour.Time;
        colourKeys.Values[i] = {Byte_To_Unit(colour.Rgb[0]), Byte_To_Unit(colour.Rgb[1]), Byte_To_Unit(colour.Rgb[2])};
    }
    // The keys lie one after another without markers, so this order, opacity and then size after
    // colour, must match the order in Save.
    for (ScalarKeyList* keys : {&opacityKeys, &sizeKeys}) {
        ScalarKey key = {};
        Read_Whole(reader, key);
        keys->Start = key.Value;
        for (uint32_t i = 0; i < keys->NumKeyFrames; ++i) {
            Read_Whole(reader, key);
            keys->KeyTimes[i] = key.Time;
            keys->Values[i] = key.Value;
        }
    }

    // A list that ends black ends black whatever random colour a particle drew.
    const uint32_t n = colourKeys.NumKeyFrames;
    if (n >= 2) {
        const Vector3& last = colourKeys.Values[n - 1];
        const Vector3& random = colourKeys.Rand;
        // With a random of (0.2, 0, 0) a black last key becomes (-0.2, 0, 0), which cancels the
        // largest offset. Unit_To_Byte clamps the negative value on saving, so the file still
        // holds black and the next Load makes the same change. Lists with fewer than two key
        // frames keep their values.
        if (last.X == 0.0f && last.Y == 0.0f && last.Z == 0.0f &&
            (random.X > 0.0f || random.Y > 0.0f || random.Z > 0.0f))
            colourKeys.Values[n - 1] = -random;
    }
    return true;
}

// Reads one scalar list with its own header: count, random, and a third word that only rotation
// uses. headerSize must be at least 8, or 12 when orientationRandom is given, and at most 16, the
// size of the local buffer.
bool ParticleEmitterDefClass::Read_Extra_Keys(ChunkReaderClass& reader, ScalarKeyList& keys, uint32_t headerSize,
                                              float* orientationRandom)
{
    uint8_t header[16] = {};
    if (reader.Read_Bytes(header, int(headerSize)) != int(headerSize))
        return Fail("a key chunk header is short");
    uint32_t count = 0;
    std::memcpy(&count, header, 4);
    // This count leaves out the start key, hence the + 1: a count of 2 needs 24 bytes. The 64-bit
    // sum keeps 0xFFFFFFFF + 1 from wrapping to 0.
    if ((uint64_t(count) + 1) * KEY_BYTES > reader.Bytes_Held())
        return Fail("a key count exceeds its chunk");
    // Freed here too, so that a second chunk with the same id replaces the first list rather than
    // losing its arrays.
    Free_Particle_Key_Table(keys);
    std::memcpy(&keys.Rand, header + 4, 4);
    if (orientationRandom != nullptr)
        std::memcpy(orientationRandom, header + 8, 4);
    ScalarKey key = {};
    Read_Whole(reader, key);
    keys.Start = key.Value;
    Allocate(keys, count);
    for (uint32_t i = 0; i < count; ++i) {
        Read_Whole(reader, key);
        keys.KeyTimes[i] = key.Time;
        keys.Values[i] = key.Value;
    }
    return true;
}

int32_t ParticleEmitterDefClass::Load(ChunkReaderClass& reader)
{
    failure.clear();
    Reset();
    // The depth inside the emitter chunk. Some helpers leave their chunk themselves and some stop
    // in the middle of it; going back to this depth covers both, and the caller gets the reader at
    // the level where it handed it over, on success or failure.
    const int depth = reader.Depth();
    auto leave_to_depth = [&] {
        while (reader.Depth() > depth)
            reader.Leave_Chunk();
    };
    bool ok = Read_Header(reader) && Read_User_Text(reader);
    if (ok) {
        if (!Enter(reader, CHUNK_INFO) || !Read_Whole(reader, info))
            ok = Fail("the info record (0x503) is missing or short");
        leave_to_depth();
    }
    // Names end inside their fields.
    info.TextureFilename[sizeof info.TextureFilename - 1] = '\0';
    // Version 0x10000 is converted, while 0x10001 and later must bring the 0x504 and 0x505 chunks.
    if (ok && version < FIRST_PROPERTIES_VERSION) {
        Convert_Legacy();
    } else if (ok) {
        if (!Enter(reader, CHUNK_PROPERTIES) || !Read_Whole(reader, properties))
            ok = Fail("the properties record (0x504) is missing or short");
        leave_to_depth();
        if (ok) {
            creationVolume = Create_Randomizer(properties.CreationVolume);
            velocityRandom = Create_Randomizer(properties.VelocityRandom);
            if (!Enter(reader, CHUNK_KEY_LISTS))
                ok = Fail("the key lists (0x505) are missing");
            else
                ok = Read_Key_Lists(reader);
            leave_to_depth();
        }
    }
    // What remains is optional. Unknown ids are passed over, and the first bad chunk ends the
    // loop.
    while (ok && reader.Next_Chunk()) {
        switch (reader.Chunk_Id()) {
        case CHUNK_LINE_PROPERTIES:
            if (!Read_Whole(reader, lineProperties))
                ok = Fail("the line properties (0x509) are short");
            break;
        case CHUNK_ROTATION_KEYS:
            ok = Read_Extra_Keys(reader, rotationKeys, ROTATION_HEADER, &initialOrientationRandom);
            break;
        case CHUNK_FRAME_KEYS: ok = Read_Extra_Keys(reader, frameKeys, FRAME_HEADER, nullptr); break;
        case CHUNK_BLUR_TIME_KEYS: ok = Read_Extra_Keys(reader, blurTimeKeys, BLUR_TIME_HEADER, nullptr); break;
        case CHUNK_EXTRA:
            if (!Read_Whole(reader, extra))
                ok = Fail("the extra record (0x50D) is short");
            break;
        default: break;
        }
        leave_to_depth();
    }
    // After a failure the definition may be half filled; ParticleEmitterLoaderClass::Load deletes
    // it in that case.
    leave_to_depth();
    return ok ? LOAD_OK : LOAD_ERROR;
}

void ParticleEmitterDefClass::Convert_Legacy()
{
    properties.BurstSize = 1;
    properties.OutwardVelocity = 0.0f;
    properties.VelocityInheritance = 0.0f;
    uint32_t shader = DEFAULT_SHADER;
    if (info.TextureFilename[0] != '\0' && TheAssetManager != nullptr) {
        // The texture is fetched just to learn its format, and the reference is given back below.
        // Format 21, for example, is in the table and selects the alpha shader. Without a name, an
        // asset manager or a texture, the default shader stays.
        TextureClass* texture = TheAssetManager->Get_Texture(info.TextureFilename, 0, 0, true, false, true);
        if (texture != nullptr) {
            const uint32_t format = texture->Get_Format();
            if (std::find(std::begin(ALPHA_FORMATS), std::end(ALPHA_FORMATS), format) != std::end(ALPHA_FORMATS))
                shader = LEGACY_ALPHA_SHADER;
            texture->Release_Ref();
        }
    }
    Y3DShaderUtil::Convert_Shader_Word(shader, properties.Shader);

    // The position spread is stored in thousandths, so 250 gives a box extent of 0.25. The
    // velocity spread below is used unscaled.
    const float position = info.PositionRandom / 1000.0f;
    // Going through the setters also fills the properties records, so a converted definition can
    // be saved in the current format.
    Set_Creation_Volume(std::make_unique<Vector3SolidBoxRandomizer>(Vector3(position, position, position)));
    const float velocity = info.VelocityRandom;
    Set_Velocity_Random(std::make_unique<Vector3SolidBoxRandomizer>(Vector3(velocity, velocity, velocity)));

    Free_Keys();
    const uint8_t* start = info.StartColour;
    const uint8_t* end = info.EndColour;
    // The first three bytes are the colour and the fourth is the opacity. Start alpha 255, end
    // alpha 0 and a fade time of 2 give an opacity start of 1.0 and one key of 0.0 at time 2.
    colourKeys.Start = {Byte_To_Unit(start[0]), Byte_To_Unit(start[1]), Byte_To_Unit(start[2])};
    colourKeys.Rand = {0.0f, 0.0f, 0.0f};
    Allocate(colourKeys, 1);
    colourKeys.KeyTimes[0] = info.FadeTime;
    colourKeys.Values[0] = {Byte_To_Unit(end[0]), Byte_To_Unit(end[1]), Byte_To_Unit(end[2])};
    opacityKeys.Start = Byte_To_Unit(start[3]);
    opacityKeys.Rand = 0.0f;
    Allocate(opacityKeys, 1);
    opacityKeys.KeyTimes[0] = info.FadeTime;
    opacityKeys.Values[0] = Byte_To_Unit(end[3]);
    // Size gets no key frames; the start size is its only value.
    sizeKeys.Start = info.StartSize;
    sizeKeys.Rand = 0.0f;
}

// ---- saving ----

int32_t ParticleEmitterDefClass::Save(ChunkWriterClass& writer) const
{
    if (!writer.Start_Chunk(CHUNK_EMITTER))
        return SAVE_ERROR;

    uint8_t header[4 + NAME_FIELD] = {};
    // The current version is written, not the one that was loaded. An old number would send the
    // next Load to Convert_Legacy and past the properties and key lists written here.
    const uint32_t current = CURRENT_VERSION;
    std::memcpy(header, &current, 4);
    // One byte less than the field, so the zeroed header always ends the name.
    std::memcpy(header + 4, name.data(), std::min<size_t>(name.size(), NAME_FIELD - 1));

    std::vector<uint8_t> userChunk;
    const uint32_t textLength = hasUserText ? uint32_t(userText.size() + 1) : 0;
    Append(userChunk, userType);
    Append(userChunk, textLength);
    Append(userChunk, uint32_t(0));
    if (hasUserText)
        userChunk.insert(userChunk.end(), userText.c_str(), userText.c_str() + textLength);

    std::vector<uint8_t> keyChunk;
    KeyListHeader keyHeader = {};
    // Adds the start key to each count, as Read_Key_Lists expects; extra_keys below writes
    // NumKeyFrames without it.
    keyHeader.ColourCount = colourKeys.NumKeyFrames + 1;
    keyHeader.OpacityCount = opacityKeys.NumKeyFrames + 1;
    keyHeader.SizeCount = sizeKeys.NumKeyFrames + 1;
    keyHeader.ColourRandom[0] = Unit_To_Byte(colourKeys.Rand.X);
    keyHeader.ColourRandom[1] = Unit_To_Byte(colourKeys.Rand.Y);
    keyHeader.ColourRandom[2] = Unit_To_Byte(colourKeys.Rand.Z);
    keyHeader.OpacityRandom = opacityKeys.Rand;
    keyHeader.SizeRandom = sizeKeys.Rand;
    Append(keyChunk, keyHeader);
    auto colour_key = [](float time, const Vector3& value) {
        return ColourKey{time, {Unit_To_Byte(value.X), Unit_To_Byte(value.Y), Unit_To_Byte(value.Z)}, 0};
    };
    Append(keyChunk, colour_key(0.0f, colourKeys.Start));
    for (uint32_t i = 0; i < colourKeys.NumKeyFrames; ++i)
        Append(keyChunk, colour_key(colourKeys.KeyTimes[i], colourKeys.Values[i]));
    Append_Scalar_Keys(keyChunk, opacityKeys);
    Append_Scalar_Keys(keyChunk, sizeKeys);

    auto extra_keys = [](const ScalarKeyList& keys, uint32_t headerSize, float third) {
        std::vector<uint8_t> out;
        Append(out, keys.NumKeyFrames);
        Append(out, keys.Rand);
        Append(out, third);
        // The three words above take 12 bytes. This pads the rotation and frame headers to 16 and
        // leaves the blur-time header as it is; a headerSize below 12 would cut words off.
        out.resize(headerSize, 0);
        Append_Scalar_Keys(out, keys);
        return out;
    };
    const std::vector<uint8_t> rotation = extra_keys(rotationKeys, ROTATION_HEADER, initialOrientationRandom);
    const std::vector<uint8_t> frame = extra_keys(frameKeys, FRAME_HEADER, 0.0f);
    const std::vector<uint8_t> blur = extra_keys(blurTimeKeys, BLUR_TIME_HEADER, 0.0f);

    // The chain stops at the first failure. The first five chunks must keep this order, because
    // Load demands each of them next in turn.
    const bool written = Write(writer, CHUNK_HEADER, header, sizeof header) &&
                         Write(writer, CHUNK_USER_TEXT, userChunk.data(), int(userChunk.size())) &&
                         Write(writer, CHUNK_INFO, &info, sizeof info) &&
                         Write(writer, CHUNK_PROPERTIES, &properties, sizeof properties) &&
                         Write(writer, CHUNK_KEY_LISTS, keyChunk.data(), int(keyChunk.size())) &&
                         Write(writer, CHUNK_LINE_PROPERTIES, &lineProperties, sizeof lineProperties) &&
                         Write(writer, CHUNK_ROTATION_KEYS, rotation.data(), int(rotation.size())) &&
                         Write(writer, CHUNK_FRAME_KEYS, frame.data(), int(frame.size())) &&
                         Write(writer, CHUNK_BLUR_TIME_KEYS, blur.data(), int(blur.size())) &&
                         Write(writer, CHUNK_EXTRA, &extra, sizeof extra);
    // Kept out of the chain so that it also runs after a failed write.
    const bool finished = writer.Finish_Chunk();
    return written && finished ? SAVE_OK : SAVE_ERROR;
}

// ---- prototype and loader ----

RenderObjClass* ParticleEmitterPrototypeClass::Create()
{
    // The definition is passed by reference and stays owned by the prototype, which can create
    // further emitters from it.
    return ParticleEmitterClass::Create_From_Definition(*definition);
}

PrototypeClass* ParticleEmitterLoaderClass::Load(ChunkReaderClass& reader)
{
    loaderFailure.clear();
    auto* definition = new ParticleEmitterDefClass();
    if (definition->Load(reader) != ParticleEmitterDefClass::LOAD_OK) {
        // Last_Failure refers to a string inside the definition, so the text is copied before the
        // delete.
        loaderFailure = definition->Last_Failure();
        delete definition;
        return nullptr;
    }
    // Ownership passes to the prototype, whose destructor deletes the definition.
    return new ParticleEmitterPrototypeClass(definition);
}

const char* ParticleEmitterLoaderClass::Last_Failure() const
{
    // The pointer is good until the next Load on the same thread, which clears the string. Null
    // means that this thread's last Load succeeded or that none has run.
    return loaderFailure.empty() ? nullptr : loaderFailure.c_str();
}
