#pragma once
// LightClass: a render object standing for one light source (point, directional or spot). Its
// transform places it; the light environment turns it into a device light for each object it
// reaches. Added to a scene it registers on the scene's light list. Lights save and load through
// their own persistence factory (chunk 0x10001).
//
// Saved form (LightClass::Save):
//   chunk 0x02157100 (light data)
//     chunk 0x0460 (light)
//       chunk 0x0461, 24 bytes: attributes (low byte type code 1 point, 2 directional, 3 spot;
//             bit 8 cast shadows), 4 zero bytes, ambient, diffuse, specular (r, g, b, 0 bytes each,
//             channel x 255 truncated), intensity
//       chunk 0x0462, spot lights only, 20 bytes: spot direction, spot angle, spot exponent
//       chunk 0x0464, with far attenuation only, 8 bytes: far start, far end
//   chunk 0x02157101 (transform): micro chunk 0, the 3x4 transform as 12 floats row by row
// Loading takes each sub-chunk only when it is whole; a short or missing one leaves its fields.

#include <cstdint>

#include "BaseLib/Persist.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class LightClass : public RenderObjClass {
public:
    enum LightType : uint32_t { POINT = 0, DIRECTIONAL = 1, SPOT = 2 };
    static constexpr uint32_t FLAG_FAR_ATTENUATION = 0x1;

    static constexpr uint32_t CHUNK_LIGHT_DATA = 0x02157100;
    static constexpr uint32_t CHUNK_TRANSFORM = 0x02157101;
    static constexpr uint8_t MICRO_TRANSFORM = 0;
    static constexpr uint32_t CHUNK_LIGHT = 0x0460;
    static constexpr uint32_t CHUNK_LIGHT_INFO = 0x0461;
    static constexpr uint32_t CHUNK_SPOT_LIGHT_INFO = 0x0462;
    static constexpr uint32_t CHUNK_NEAR_ATTENUATION = 0x0463;
    static constexpr uint32_t CHUNK_FAR_ATTENUATION = 0x0464;
    static constexpr uint32_t ATTRIBUTE_TYPE_MASK = 0xFF;
    static constexpr uint32_t ATTRIBUTE_CAST_SHADOWS = 0x100;

    // The defaults of the type; a directional light is forced shown (it has no position to cull).
    explicit LightClass(uint32_t type = POINT);
    LightClass(const LightClass&) = delete;
    // The render-object assignment, then the light values (intensity through spot direction).
    LightClass& operator=(const LightClass& source);

    // A light of the same type, flags, cast-shadow flag and light values; its render-object part
    // starts from the defaults.
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_LIGHT; }
    void Render(RenderInfoClass&) override {}
    void On_Added_To_Scene(SceneClass* newScene) override;
    void On_Removed_From_Scene(SceneClass* oldScene) override;
    // Centred on the origin, radius (half extent) the far attenuation end, whether it is on or not.
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;

    const PersistFactoryClass& Get_Factory() const override;
    bool Save(ChunkWriterClass& writer) override;
    bool Load(ChunkReaderClass& reader) override;
    // Reads the content of a light chunk (0x0460).
    void Load_Y3D(ChunkReaderClass& reader);

    uint32_t Get_Type() const { return type; }
    void Set_Type(uint32_t value) { type = value; }
    float Get_Intensity() const { return intensity; }
    void Set_Intensity(float value) { intensity = value; }
    const Vector3& Get_Ambient() const { return ambient; }
    void Set_Ambient(const Vector3& colour) { ambient = colour; }
    const Vector3& Get_Diffuse() const { return diffuse; }
    void Set_Diffuse(const Vector3& colour) { diffuse = colour; }
    const Vector3& Get_Specular() const { return specular; }
    void Set_Specular(const Vector3& colour) { specular = colour; }
    void Get_Near_Attenuation_Range(float& start, float& end) const
    {
        start = nearStart;
        end = nearEnd;
    }
    void Set_Near_Attenuation_Range(float start, float end)
    {
        nearStart = start;
        nearEnd = end;
    }
    void Get_Far_Attenuation_Range(float& start, float& end) const
    {
        start = farStart;
        end = farEnd;
    }
    void Set_Far_Attenuation_Range(float start, float end)
    {
        farStart = start;
        farEnd = end;
    }
    bool Get_Far_Attenuation() const { return (lightFlags & FLAG_FAR_ATTENUATION) != 0; }
    void Set_Far_Attenuation(bool on)
    {
        lightFlags = on ? (lightFlags | FLAG_FAR_ATTENUATION) : (lightFlags & ~FLAG_FAR_ATTENUATION);
    }
    uint32_t Get_Light_Flags() const { return lightFlags; }
    float Get_Spot_Angle() const { return spotAngle; }
    float Get_Spot_Angle_Cos() const { return spotAngleCos; }
    // Stores the angle and its cosine (from the fast sine table).
    void Set_Spot_Angle(float radians);
    float Get_Spot_Exponent() const { return spotExponent; }
    void Set_Spot_Exponent(float value) { spotExponent = value; }
    const Vector3& Get_Spot_Direction() const { return spotDirection; }
    void Set_Spot_Direction(const Vector3& direction) { spotDirection = direction; }
    bool Get_Cast_Shadows() const { return castShadows != 0; }
    void Set_Cast_Shadows(bool on) { castShadows = on ? 1 : 0; }

protected:
    ~LightClass() override = default;

private:
    void Copy_Light_Values(const LightClass& source);

    uint32_t type;
    uint32_t lightFlags = 0;
    uint32_t castShadows = 0;
    float intensity = 1.0f;
    Vector3 ambient{1.0f, 1.0f, 1.0f};
    Vector3 diffuse{1.0f, 1.0f, 1.0f};
    Vector3 specular{1.0f, 1.0f, 1.0f};
    float nearStart = 0.0f;
    float nearEnd = 0.0f;
    float farStart = 50.0f;
    float farEnd = 100.0f;
    float spotAngle = 0.7853982f;
    float spotAngleCos = 0.707f;
    float spotExponent = 1.0f;
    Vector3 spotDirection{0.0f, 0.0f, 1.0f};
};

using LightFactoryClass = SimplePersistFactoryClass<LightClass, 0x10001>;
// The light factory every light names.
const LightFactoryClass& Light_Factory();
