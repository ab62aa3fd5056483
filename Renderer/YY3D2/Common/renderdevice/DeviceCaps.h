#pragma once
// Device_Caps: the device capability record that the render core fills through its capability sink
// (Fill_Caps). This is the part the device layer reads; the render assets complete it (texture
// limits, the loader's format choices).

#include <cstdint>

#include "Renderer/YY3D2/Common/CapabilitySink.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"

class RenderCore;

class Device_Caps {
public:
    // The twenty values in the order Fill_Caps hands them over.
    static void Set_Device_Caps(const uint32_t values[DEVICE_CAPS_VALUE_COUNT]);
    // Engine formats 0..25; later formats are ignored.
    static void Set_Format_Support(uint32_t engineFormat, bool supported);
    static bool Is_Format_Supported(uint32_t engineFormat);
    // The supported formats and compression as the loaders' format choice reads them.
    static TextureFormatCaps Get_Texture_Format_Caps();
    // Installs the sink that forwards to the two setters above into the render core.
    static void Install_Capability_Sink(RenderCore* core);
    // Back to the values before any device: nothing published, every format unsupported.
    static void Reset();

    // Indices of Get_Value.
    static constexpr uint32_t MAX_TEXTURE_WIDTH = 9;
    static constexpr uint32_t MAX_TEXTURE_HEIGHT = 10;
    static constexpr uint32_t COMPRESSED_TEXTURES = 0;
    static constexpr uint32_t BUMP_ENVIRONMENT_MAPPING = 4;
    static constexpr uint32_t MAX_ANISOTROPY = 11;
    static constexpr uint32_t RAW_CAPS = 19;
    static uint32_t Get_Value(uint32_t index) { return index < DEVICE_CAPS_VALUE_COUNT ? values[index] : 0; }
    static uint32_t Get_Max_Texture_Width() { return values[MAX_TEXTURE_WIDTH]; }
    static uint32_t Get_Max_Texture_Height() { return values[MAX_TEXTURE_HEIGHT]; }
    static uint32_t Get_Max_Anisotropy() { return values[MAX_ANISOTROPY]; }
    static bool Supports_Compressed_Textures() { return values[COMPRESSED_TEXTURES] != 0; }
    static bool Supports_Bump_Mapping() { return values[BUMP_ENVIRONMENT_MAPPING] != 0; }
    // Texture filter capabilities: bit 9 linear minification, 10 anisotropic minification, 17 linear
    // mip filtering, 25 linear and 26 anisotropic magnification. The render core's values carry no
    // such word: every device it makes has these filters, so a published record holds them all.
    static uint32_t Get_Filter_Caps() { return published ? SUPPLIED_FILTER_CAPS : 0; }
    static uint32_t Get_Texture_Stage_Count();
    // Texture operations the stages may use, one bit per operation value (bit op - 1). The render
    // core reports every operation; the word stays full until the render assets read it from the
    // published values.
    static bool Supports_Texture_Op(uint32_t operation)
    {
        return operation >= 1 && operation <= 32 && (textureOpCaps & (1u << (operation - 1))) != 0;
    }
    static void Set_Texture_Op_Caps(uint32_t caps) { textureOpCaps = caps; }
    static bool Supports_Fog() { return true; }
    // Range fog (bit 16 of the raster capability flags): the render core does not report it.
    static bool Supports_Range_Fog() { return false; }

private:
    static constexpr uint32_t FORMAT_COUNT = 26;
    static constexpr uint32_t SUPPLIED_FILTER_CAPS =
        (1u << 9) | (1u << 10) | (1u << 17) | (1u << 25) | (1u << 26) | 0x1010100u;
    static constexpr uint32_t STAGE_COUNT_INDEX = 8;
    static constexpr uint32_t DEFAULT_STAGE_COUNT = 8;

    static inline uint32_t values[DEVICE_CAPS_VALUE_COUNT] = {};
    static inline bool published = false;
    static inline bool formatSupport[FORMAT_COUNT] = {};
    static inline uint32_t textureOpCaps = 0xFFFFFFFFu;
};
