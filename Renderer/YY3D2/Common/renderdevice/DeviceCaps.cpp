/*
 * Keeps one process-wide record of device capabilities and answers queries from it. The render
 * core writes it through the sink installed by Install_Capability_Sink; before that, and after
 * Reset, the queries return defaults.
 */
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"

#include <algorithm>

#include "Renderer/YY3D2/Common/RenderCore.h"

namespace {

class DeviceCapsSink final : public CapabilitySink {
public:
    void Set_Device_Caps(const uint32_t values[DEVICE_CAPS_VALUE_COUNT]) override
    {
        Device_Caps::Set_Device_Caps(values);
    }
    void Set_Format_Support(uint32_t engineFormat, bool supported) override
    {
        Device_Caps::Set_Format_Support(engineFormat, supported);
    }
};

// Has static lifetime because the render core is handed its address.
DeviceCapsSink capsSink;

} // namespace

void Device_Caps::Set_Device_Caps(const uint32_t newValues[DEVICE_CAPS_VALUE_COUNT])
{
    std::copy_n(newValues, DEVICE_CAPS_VALUE_COUNT, values);
    published = true;
}

void Device_Caps::Set_Format_Support(uint32_t engineFormat, bool supported)
{
    // The bound protects the fixed array; an unknown format is dropped here and reads as
    // unsupported below.
    if (engineFormat < FORMAT_COUNT)
        formatSupport[engineFormat] = supported;
}

bool Device_Caps::Is_Format_Supported(uint32_t engineFormat)
{
    return engineFormat < FORMAT_COUNT && formatSupport[engineFormat];
}

void Device_Caps::Install_Capability_Sink(RenderCore* core)
{
    if (core != nullptr)
        core->Set_Capability_Sink(&capsSink);
}

void Device_Caps::Reset()
{
    std::fill_n(values, DEVICE_CAPS_VALUE_COUNT, 0u);
    std::fill_n(formatSupport, FORMAT_COUNT, false);
    published = false;
    textureOpCaps = 0xFFFFFFFFu;
}

uint32_t Device_Caps::Get_Texture_Stage_Count()
{
    if (!published)
        return DEFAULT_STAGE_COUNT;
    // A reported 4 gives 4, while a reported 16 is capped at 8.
    return std::min(values[STAGE_COUNT_INDEX], DEFAULT_STAGE_COUNT);
}

TextureFormatCaps Device_Caps::Get_Texture_Format_Caps()
{
    TextureFormatCaps caps = {};
    // Goes through the checked query, so a format beyond the record yields false.
    for (uint32_t format = 0; format < YY3D_FORMAT_COUNT; ++format)
        caps.supported[format] = Is_Format_Supported(format);
    caps.compressedTextures = Supports_Compressed_Textures();
    caps.bitDepth = 32;
    return caps;
}
