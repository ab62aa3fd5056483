#pragma once
// Dazzles: render objects standing for bright lights. Each frame a dazzle works out from the camera
// how strong it and its halo are and how large it is (direction, distance, blink, whether the line
// from the camera is blocked), rising at once and fading out smoothly. Types and lens-flare types are
// read once from "DAZZLE.INI" at renderer start and freed at shutdown.
//
// - Counts and names from the INI are bounded before anything is allocated: at most MAX_TYPES types
//   of each kind and MAX_FLARES flares per lens flare; a larger entry index or count is refused
//   (logged) and the type is left out.
// - The intensities and size are computed, not drawn: no pass draws dazzles.
// - Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Persist.h"
#include "BaseLib/StringClass.h"
#include "BaseLib/Vector3.h"
#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class INIClass;
class TextureClass;

class DazzleTypeClass {
public:
    struct Settings {
        bool UseCameraTranslation = true;
        StringClass DazzleTextureName;
        StringClass HaloTextureName;
        StringClass LensflareName;
        float HaloIntensity = 0.95f;
        float HaloIntensityPow = 0.0f;
        float HaloScaleX = 2.0f;
        float HaloScaleY = 2.0f;
        float DazzleSizePow = 0.9f;
        float DazzleIntensityPow = 0.9f;
        float DazzleIntensity = 0.9f;
        float DazzleArea = 0.05f;
        float DazzleDirectionArea = 0.5f;
        Vector3 DazzleDirection{0.0f, 0.0f, 0.0f};
        Vector3 DazzleTestColor{1.0f, 1.0f, 1.0f};
        Vector3 DazzleColor{1.0f, 1.0f, 1.0f};
        Vector3 HaloColor{1.0f, 1.0f, 1.0f};
        float DazzleScaleX = 100.0f;
        float DazzleScaleY = 25.0f;
        float FadeoutStart = 25.0f;
        float FadeoutEnd = 50.0f;
        float SizeOptimizationLimit = 0.05f;
        float HistoryWeight = 0.5f;
        float Radius = 1.0f;
        float BlinkPeriod = 0.0f;
        float BlinkOnTime = 0.0f;
    };
    static constexpr uint32_t DAZZLE_SHADER = 0x14437;
    static constexpr uint32_t HALO_SHADER = 0x14433;

    DazzleTypeClass(const Settings& settings, int32_t typeIndex, const char* name, int32_t lensflareIndex);
    virtual ~DazzleTypeClass() = default;

    // c camera direction, w the dazzle's world direction, u unit vector from the dazzle to the camera,
    // s squared distance; I, S, H in and out.
    virtual void Calculate_Intensities(float& intensity, float& size, float& halo, const Vector3& c, const Vector3& w,
                                       const Vector3& u, float s) const;

    const Settings& Get_Settings() const { return settings; }
    const char* Get_Name() const { return name.Peek_Buffer(); }
    int32_t Get_Type_Index() const { return typeIndex; }
    int32_t Get_Lensflare_Index() const { return lensflareIndex; }

private:
    Settings settings;
    int32_t typeIndex;
    StringClass name;
    int32_t lensflareIndex;
    float fadeoutEndSquared;
    float fadeoutStartSquared;
};

class LensflareTypeClass {
public:
    struct Flare {
        float Location = 0.0f;
        float Size = 1.0f;
        Vector3 Color{1.0f, 1.0f, 1.0f};
        float UV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    };
    LensflareTypeClass(int32_t typeIndex, const char* name, const char* textureName, std::vector<Flare> flares);
    virtual ~LensflareTypeClass() = default;
    const char* Get_Name() const { return name.Peek_Buffer(); }
    const char* Get_Texture_Name() const { return textureName.Peek_Buffer(); }
    int32_t Get_Type_Index() const { return typeIndex; }
    const std::vector<Flare>& Get_Flares() const { return flares; }

private:
    int32_t typeIndex;
    StringClass name;
    StringClass textureName;
    std::vector<Flare> flares;
};

class DazzleRenderObjClass : public RenderObjClass {
public:
    static constexpr int32_t MAX_TYPES = 1024;
    static constexpr int32_t MAX_FLARES = 256;
    // The longest section name read from a list entry.
    static constexpr int32_t MAX_SECTION_NAME = 79;

    explicit DazzleRenderObjClass(int32_t typeIndex);
    DazzleRenderObjClass(const DazzleRenderObjClass& source);

    // ---- the type tables ----
    // Builds the lens-flare and dazzle types of the INI (nothing without sections).
    static void Init_From_INI(const INIClass& ini);
    // Destroys every type of both tables.
    static void Deinit();
    // The index of the first dazzle type of the name (exact), else -1.
    static int32_t Get_Type_ID(const char* name);
    static const DazzleTypeClass* Get_Type(int32_t index);
    static int32_t Get_Type_Count();
    static const LensflareTypeClass* Get_Lensflare_Type(int32_t index);
    static int32_t Get_Lensflare_Type_Count();

    // ---- render-object operations ----
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_DAZZLE; }
    // The prototype's name ("UNNAMED" until one is given).
    const char* Get_Name() const override { return name.Is_Empty() ? "UNNAMED" : name.Peek_Buffer(); }
    void Set_Name(const char* value) override { name = value != nullptr ? value : ""; }
    void Render(RenderInfoClass& info) override;
    // The screen-ID pass only: a camera-facing quad of the halo's (or dazzle's) scale.
    void Render_Special(SpecialRenderInfoClass& info) override;
    void Set_Transform(const Matrix3D& matrix) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    void Scale(float factor) override { scale *= factor; }
    const PersistFactoryClass& Get_Factory() const override;

    int32_t Get_Dazzle_Type() const { return typeIndex; }
    float Get_Current_Intensity() const { return currentIntensity; }
    float Get_Current_Size() const { return currentSize; }
    float Get_Current_Halo_Intensity() const { return currentHalo; }
    const Vector3& Get_World_Direction() const { return worldDirection; }
    float Get_Radius() const { return radius; }

private:
    // 1 when nothing blocks the line from the camera (or the dazzle is in no scene), else 0.
    float Compute_Visibility(RenderInfoClass& info, const Vector3& position);

    StringClass name;
    int32_t typeIndex;
    float currentIntensity = 0.0f;
    float currentSize = 0.0f;
    float currentHalo = 0.0f;
    Vector3 worldDirection{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    float radius = 0.0f;
    uint32_t creationTime;
};

class DazzlePrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE_WITH_NAME(DazzlePrototypeClass, "DazzlePrototypeClass")
public:
    DazzlePrototypeClass(const char* name, int32_t typeIndex) : name(name), typeIndex(typeIndex) {}
    const char* Get_Name() const override { return name.Peek_Buffer(); }
    int32_t Get_Class_Id() const override { return RenderObjClass::CLASS_ID_DAZZLE; }
    RenderObjClass* Create() override;
    int32_t Get_Dazzle_Type() const { return typeIndex; }

private:
    StringClass name;
    int32_t typeIndex;
};

// Loader of chunk 0x900: the dazzle name (0x901) and type name (0x902), each up to its first zero and
// at most MAX_NAME bytes; an unknown type gives type 0.
class DazzleLoaderClass final : public PrototypeLoaderClass {
public:
    static constexpr uint32_t CHUNK_DAZZLE = 0x900;
    static constexpr uint32_t CHUNK_DAZZLE_NAME = 0x901;
    static constexpr uint32_t CHUNK_DAZZLE_TYPE = 0x902;
    static constexpr uint32_t MAX_NAME = 255;
    uint32_t Chunk_Type() const override { return CHUNK_DAZZLE; }
    PrototypeClass* Load(ChunkReaderClass& reader) override;
};

// Saves a dazzle by its type's name ("DEFAULT" for a type that does not exist) and transform; loading
// looks the type up by name (-1, an inert dazzle, when it is not there).
class DazzlePersistFactoryClass final : public PersistFactoryClass {
public:
    static constexpr uint32_t CHUNK_ID = 0x10002;
    static constexpr uint32_t OBJECT_CHUNK = 0x483DA850;
    static constexpr uint8_t MICRO_IDENTITY = 0;
    static constexpr uint8_t MICRO_TRANSFORM = 2;
    static constexpr uint8_t MICRO_TYPE_NAME = 3;

    static const DazzlePersistFactoryClass& Instance();
    uint32_t Chunk_ID() const override { return CHUNK_ID; }
    // The dazzle (one reference, the caller's) registered with the pointer remapper.
    PersistClass* Load(ChunkReaderClass& reader) const override;
    bool Save(ChunkWriterClass& writer, PersistClass* object) const override;
};

// The device layer's hooks: "DAZZLE.INI" through the game's file factory (none: no types), and the
// types freed.
void Init_Dazzle_Types();
void Release_Dazzle_Types();
