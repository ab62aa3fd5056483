#pragma once
// TextureClass: the engine's 2D texture. Made by file name (the asset manager's lookup; the pixels
// come later through the texture loader), by size and format (render targets and textures filled by
// code), from an existing device texture, or from a surface. It carries its engine format, its
// sampling settings and an optional companion normal map ("name_n.dds", bound with it on stage 0
// while the effect settings ask for normal maps).
//
// - Loads go through the loader hooks (Set_Loader_Hooks). On the render thread (the thread that made
//   the device) a new file texture asks for a foreground load, then a background load while it is
//   not ready; textures made on other threads load when first bound.
// - With texturing off a file texture is ready at once with no device texture and binds null.
// - Textures of the default pool made by size are tracked: a device reset makes them again.
// - The sampling tables (Init_Texture_Filter_Tables) turn the settings' codes into device filters.
//
// Render thread only; the loader reaches a texture only through its load task.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class ChunkReaderClass;

// How textures reach the loader. A null entry loads nothing (the texture stays not ready).
struct TextureLoaderHooks {
    // On the render thread the whole load is done before it returns.
    void (*requestForeground)(TextureClass* texture) = nullptr;
    void (*requestBackground)(TextureClass* texture) = nullptr;
    // A texture with a pending load task is being destroyed: the loader drops the task.
    void (*forgetTask)(TextureBaseClass* texture) = nullptr;
};

class TextureClass : public Y3DMPO, public TextureBaseClass {
    MEMORY_POOL_GLUE_WITH_NAME(TextureClass, "TextureClass")

public:
    // Bit of the effect settings' flag word that binds companion normal maps.
    static constexpr uint32_t NORMAL_MAP_EFFECT_BIT = 0x40000000u;
    // The texture definition chunk of a mesh and its name and info sub-chunks.
    static constexpr uint32_t CHUNK_TEXTURE = 0x31;
    static constexpr uint32_t CHUNK_TEXTURE_NAME = 0x32;
    static constexpr uint32_t CHUNK_TEXTURE_INFO = 0x33;
    // Longest name read from a texture chunk, in bytes.
    static constexpr int32_t MAX_CHUNK_NAME = 255;
    // Attribute bits of the texture info record.
    static constexpr uint32_t ATTRIBUTE_NO_LOD = 0x4;
    static constexpr uint32_t ATTRIBUTE_CLAMP_U = 0x8;
    static constexpr uint32_t ATTRIBUTE_CLAMP_V = 0x10;
    static constexpr uint32_t ATTRIBUTE_LEVELS_MASK = 0xC0;
    static constexpr uint32_t ATTRIBUTE_BUMP = 0x1000;

    // By size: pinned, never reduced, ready; the device texture is made at once (levels 0: the whole
    // chain). The default pool registers a tracker.
    TextureClass(uint32_t width, uint32_t height, uint32_t engineFormat, uint32_t mipLevels, uint32_t pool,
                 bool renderTarget, bool allowReduction);
    // Adopts a device texture (adds a reference): pool managed, ready and pinned.
    explicit TextureClass(CoreTexture* deviceTexture);
    // A copy of the surface in level 0 (levels other than 1 filled from it); ready and pinned.
    TextureClass(SurfaceClass* surface, uint32_t mipLevels);
    // By file name: loads through the loader hooks (see the header comment). A '+' in the name
    // asks for fast filtering. fullPath null or empty: the loader opens the name.
    TextureClass(const char* name, const char* fullPath, int32_t mipLevels, uint32_t engineFormat, bool compressible,
                 bool reducible);

    void Delete_This() override { delete this; }

    uint32_t Get_Texture_Kind() const override { return 0; }
    // The device texture's levels: compressed formats by 4 × 4 blocks, others by bytes per pixel.
    uint32_t Get_Texture_Memory_Usage() const override;
    void Request_Load() override;
    void Take_Device_Texture(CoreTexture* texture, bool markReady, bool) override;
    // Loads when not ready, counts the use, binds the device texture (null with texturing off), on
    // stage 0 also the companion normal map, and applies the sampling settings.
    void Apply(uint32_t stage) override;
    TextureClass* As_Texture() override { return this; }
    int32_t Get_Class_Code() const { return 8; }

    // Binds null on the stage.
    static void Unbind_Stage(uint32_t stage) { Apply_Null(stage); }
    // Level `level` as a new surface, or null without a device texture (failures are reported).
    SurfaceClass* Get_Surface_Level(uint32_t level = 0);
    // The render core's surface of the level with the caller's reference, or null.
    CoreSurface* Get_Device_Surface_Level(uint32_t level);
    // Format and size of one level; left as it is without a device texture.
    void Get_Level_Description(SurfaceClass::SurfaceDescription& description, uint32_t level = 0);

    TextureFilterSettingsClass& Get_Filter() { return filter; }
    uint32_t Get_Pool() const { return poolKind; }
    uint32_t Get_Format() const { return format; }
    // The companion normal map (no reference added), or null.
    TextureClass* Peek_Normal_Map() const { return normalMap; }
    bool Was_Normal_Map_Checked() const { return normalMapChecked; }

    // Reads one texture definition chunk of a mesh and answers the asset manager's texture with the
    // caller's reference; null for no chunk, another chunk, no name or a failed lookup.
    static TextureClass* Load_Texture_Chunk(ChunkReaderClass& reader);

    // Fills the sampling tables for filter level 0, 1 or 2 from the device's filter capabilities and
    // sets every stage's maximum anisotropy.
    static void Init_Texture_Filter_Tables(int32_t mode);

    static void Set_Loader_Hooks(const TextureLoaderHooks& hooks);
    static const TextureLoaderHooks& Get_Loader_Hooks();

protected:
    ~TextureClass() override;

private:
    void Bind_Normal_Map();
    // The loads a texture asks for: foreground without a device texture, then background while not
    // ready.
    void Ask_Loader();

    uint32_t format = 0;
    TextureClass* normalMap = nullptr;
    bool normalMapChecked = false;
    TextureFilterSettingsClass filter;
};
