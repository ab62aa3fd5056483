/*
 * Holds the values of one light source, registers it with its scene and moves it to and from
 * nested chunks. Save writes the light data first and the transform second. Load accepts those two
 * in either order, hands the light data to Load_Y3D and applies the transform at the end. The
 * record structs are written straight from memory, so their sizes are pinned at compile time.
 */
#include "Renderer/YY3D2/Common/renderdevice/Light.h"

#include <algorithm>
#include <cstring>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/FastMath.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"

namespace {

// Byte counts of the saved records. The first also sizes the buffer in Read_Whole_Record, so a
// longer record needs that buffer enlarged too.
constexpr int LIGHT_INFO_BYTES = 24;
constexpr int SPOT_INFO_BYTES = 20;
constexpr int ATTENUATION_BYTES = 8;

// Light info as saved: attributes, 4 unused bytes, three colours of four bytes, intensity.
struct LightInfoRecord {
    uint32_t attributes = 0;
    uint32_t unused = 0;
    uint8_t ambient[4] = {};
    uint8_t diffuse[4] = {};
    uint8_t specular[4] = {};
    float intensity = 0.0f;
};
static_assert(sizeof(LightInfoRecord) == LIGHT_INFO_BYTES);

// Spot cone as saved: three direction floats, the angle in radians and the exponent, 12 + 4 + 4 =
// 20 bytes.
struct SpotInfoRecord {
    float direction[3] = {};
    float angle = 0.0f;
    float exponent = 0.0f;
};
static_assert(sizeof(SpotInfoRecord) == SPOT_INFO_BYTES);

// Channel x 255 truncated; out-of-range channels are held to a byte.
void Light_Colour_Bytes(const Vector3& colour, uint8_t (&bytes)[4])
{
    // The clamp comes before the cast because converting a float outside the byte range is
    // undefined. A channel of 0.5 gives 127.5 and is stored as 127; 1.5 gives 382.5 and is held at
    // 255.
    for (int channel = 0; channel < 3; ++channel)
        bytes[channel] = uint8_t(std::clamp(colour[channel] * 255.0f, 0.0f, 255.0f));
    bytes[3] = 0;
}

// Undoes Light_Colour_Bytes except for the truncation: 0.5 was stored as 127 and comes back as
// about 0.498. The fourth byte is ignored.
Vector3 Light_Colour_Of(const uint8_t (&bytes)[4])
{
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f};
}

// Reads the current chunk's first `count` bytes into `record` only when the chunk holds them all.
bool Read_Whole_Record(ChunkReaderClass& reader, void* record, int count)
{
    if (reader.Chunk_Size() < uint32_t(count))
        return false;
    // The bytes land in a local buffer first, so a read that stops short leaves the caller's
    // record untouched. `count` must not exceed the buffer's 24 bytes.
    unsigned char bytes[LIGHT_INFO_BYTES];
    if (reader.Read_Bytes(bytes, count) != count)
        return false;
    std::memcpy(record, bytes, size_t(count));
    return true;
}

} // namespace

LightClass::LightClass(uint32_t lightType) : type(lightType)
{
    if (type == DIRECTIONAL)
        Set_Forced_Shown(true);
}

// Leaves out type, light flags and the cast-shadow flag: Clone sets those itself, while assignment
// keeps the target's own.
void LightClass::Copy_Light_Values(const LightClass& source)
{
    intensity = source.intensity;
    ambient = source.ambient;
    diffuse = source.diffuse;
    specular = source.specular;
    nearStart = source.nearStart;
    nearEnd = source.nearEnd;
    farStart = source.farStart;
    farEnd = source.farEnd;
    spotAngle = source.spotAngle;
    spotAngleCos = source.spotAngleCos;
    spotExponent = source.spotExponent;
    spotDirection = source.spotDirection;
}

LightClass& LightClass::operator=(const LightClass& source)
{
    if (this == &source)
        return *this;
    RenderObjClass::operator=(source);
    Copy_Light_Values(source);
    return *this;
}

RenderObjClass* LightClass::Clone() const
{
    // Passing the type through the constructor gives a directional clone its forced-shown state as
    // well.
    auto* light = new LightClass(type);
    light->lightFlags = lightFlags;
    light->castShadows = castShadows;
    light->Copy_Light_Values(*this);
    return light;
}

void LightClass::On_Added_To_Scene(SceneClass* newScene)
{
    RenderObjClass::On_Added_To_Scene(newScene);
    if (newScene != nullptr)
        newScene->Register(this, SceneClass::LIGHT);
}

void LightClass::On_Removed_From_Scene(SceneClass* oldScene)
{
    // Leaves the light list before the base handles the removal, the reverse of the order used
    // when adding.
    if (oldScene != nullptr)
        oldScene->Unregister(this, SceneClass::LIGHT);
    RenderObjClass::On_Removed_From_Scene(oldScene);
}

void LightClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), farEnd);
}

void LightClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(farEnd, farEnd, farEnd));
}

void LightClass::Set_Spot_Angle(float radians)
{
    spotAngle = radians;
    // The spot test in LightEnvironmentClass::Add_Light reads only the cosine, so changing
    // spotAngle without it would leave the lit cone as it was.
    spotAngleCos = Fast_Cos(radians);
}

const LightFactoryClass& Light_Factory()
{
    // Built on the first call, so it is ready even when asked for during static initialisation.
    static const LightFactoryClass factory;
    return factory;
}

const PersistFactoryClass& LightClass::Get_Factory() const
{
    return Light_Factory();
}

bool LightClass::Save(ChunkWriterClass& writer)
{
    using RenderObjPersist::Write_Chunk;
    LightInfoRecord info;
    // The saved codes differ from the enum: POINT 0 becomes 1, DIRECTIONAL 1 becomes 2, SPOT 2
    // becomes 3, and any other value is written as a point light. A directional light that casts
    // shadows gives 0x2 | 0x100 = 0x102.
    const uint32_t code = type == DIRECTIONAL ? 2u : type == SPOT ? 3u : 1u;
    info.attributes = code | (castShadows != 0 ? ATTRIBUTE_CAST_SHADOWS : 0u);
    Light_Colour_Bytes(ambient, info.ambient);
    Light_Colour_Bytes(diffuse, info.diffuse);
    Light_Colour_Bytes(specular, info.specular);
    info.intensity = intensity;

    bool saved = writer.Start_Chunk(CHUNK_LIGHT_DATA) && writer.Start_Chunk(CHUNK_LIGHT) &&
                 Write_Chunk(writer, CHUNK_LIGHT_INFO, &info, LIGHT_INFO_BYTES);
    if (saved && type == SPOT) {
        const SpotInfoRecord spot = {{spotDirection.X, spotDirection.Y, spotDirection.Z}, spotAngle, spotExponent};
        saved = Write_Chunk(writer, CHUNK_SPOT_LIGHT_INFO, &spot, SPOT_INFO_BYTES);
    }
    // The presence of this chunk stands for the flag: Load_Y3D switches far attenuation on when it
    // reads one. With the flag off, the range is not saved.
    if (saved && Get_Far_Attenuation()) {
        const float range[2] = {farStart, farEnd};
        saved = Write_Chunk(writer, CHUNK_FAR_ATTENUATION, range, ATTENUATION_BYTES);
    }
    // Closes the two open chunks, inner light chunk first, then the light data around it. After a
    // failed step neither is closed and Save returns false.
    saved = saved && writer.Finish_Chunk() && writer.Finish_Chunk();
    if (!saved)
        return false;

    float values[12];
    RenderObjPersist::Copy_Transform(values, Get_Transform());
    return writer.Start_Chunk(CHUNK_TRANSFORM) &&
           RenderObjPersist::Write_Micro_Chunk(writer, MICRO_TRANSFORM, values, RenderObjPersist::TRANSFORM_BYTES) &&
           writer.Finish_Chunk();
}

bool LightClass::Load(ChunkReaderClass& reader)
{
    float values[12];
    // The default matrix stays in force when no whole transform micro chunk turns up.
    RenderObjPersist::Copy_Transform(values, Matrix3D());
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == CHUNK_LIGHT_DATA) {
            // Only the first sub-chunk is entered. The Leave_Chunk inside this branch closes it;
            // the one at the end of the loop closes the light data chunk.
            if (reader.Next_Chunk()) {
                Load_Y3D(reader);
                reader.Leave_Chunk();
            }
        } else if (reader.Chunk_Id() == CHUNK_TRANSFORM) {
            while (reader.Next_Micro_Chunk()) {
                // A scratch array, so a micro chunk of the wrong size or a short read cannot leave
                // `values` half overwritten.
                float read[12];
                if (reader.Micro_Chunk_Id() == MICRO_TRANSFORM &&
                    reader.Micro_Chunk_Size() == RenderObjPersist::TRANSFORM_BYTES &&
                    reader.Read_Bytes(read, RenderObjPersist::TRANSFORM_BYTES) == RenderObjPersist::TRANSFORM_BYTES)
                    std::memcpy(values, read, sizeof(values));
                reader.Leave_Micro_Chunk();
            }
        }
        reader.Leave_Chunk();
    }
    Set_Transform(RenderObjPersist::Transform_Of(values));
    return true;
}

void LightClass::Load_Y3D(ChunkReaderClass& reader)
{
    // The first sub-chunk is taken as the light info by position, without testing its id. Those
    // after it are told apart by id, so their order is free.
    if (!reader.Next_Chunk())
        return;
    LightInfoRecord info;
    if (Read_Whole_Record(reader, &info, LIGHT_INFO_BYTES)) {
        switch (info.attributes & ATTRIBUTE_TYPE_MASK) {
        case 1: type = POINT; break;
        case 2: type = DIRECTIONAL; break;
        case 3: type = SPOT; break;
        // An unknown type code keeps the type the light already has.
        default: break;
        }
        castShadows = (info.attributes & ATTRIBUTE_CAST_SHADOWS) != 0 ? 1 : 0;
        intensity = info.intensity;
        ambient = Light_Colour_Of(info.ambient);
        diffuse = Light_Colour_Of(info.diffuse);
        specular = Light_Colour_Of(info.specular);
    }
    reader.Leave_Chunk();

    while (reader.Next_Chunk()) {
        switch (reader.Chunk_Id()) {
        case CHUNK_SPOT_LIGHT_INFO: {
            SpotInfoRecord spot;
            if (Read_Whole_Record(reader, &spot, SPOT_INFO_BYTES)) {
                // Goes through the setter so that the cosine follows the loaded angle.
                Set_Spot_Angle(spot.angle);
                spotExponent = spot.exponent;
                spotDirection = Vector3(spot.direction[0], spot.direction[1], spot.direction[2]);
            }
            break;
        }
        case CHUNK_NEAR_ATTENUATION: {
            float range[2];
            if (Read_Whole_Record(reader, range, ATTENUATION_BYTES))
                Set_Near_Attenuation_Range(range[0], range[1]);
            break;
        }
        case CHUNK_FAR_ATTENUATION: {
            float range[2];
            if (Read_Whole_Record(reader, range, ATTENUATION_BYTES)) {
                Set_Far_Attenuation_Range(range[0], range[1]);
                Set_Far_Attenuation(true);
            }
            break;
        }
        default: break;
        }
        reader.Leave_Chunk();
    }
}
