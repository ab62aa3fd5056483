// The DDS reader over arbitrary bytes: open with a skip taken from the input's length, load the
// data and copy every loaded level into its own format at a padded pitch, decoded into A8R8G8B8,
// resampled into a smaller R5G6B5 destination and re-encoded into another block format, with and
// without a colour shift. Every destination is sized from the level it receives, so a write past it
// is a fault of the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DdsFile.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Device_Caps::Set_Format_Support(YY3D_FORMAT_BC7, true);
    DDSFileClass dds;
    if (!dds.Open_Bytes(data, size, uint32_t(size % 3)) || !dds.Load_Data())
        return 0;
    const float shift[3] = {90.0f, 0.1f, -0.1f};
    for (uint32_t level = 0; level < dds.Get_Level_Count() && level < 4; ++level) {
        const uint32_t width = dds.Get_Width(level);
        const uint32_t height = dds.Get_Height(level);
        if (uint64_t(width) * height > (uint64_t(1) << 20))
            break;
        const uint32_t blockPitch = (width + 3) / 4 * 16 + 8;
        std::vector<uint8_t> blocks(size_t(blockPitch) * ((height + 3) / 4));
        dds.Copy_Level(level, dds.Get_Format(), width, height, blocks.data(), blockPitch, nullptr);
        dds.Copy_Level(level, dds.Get_Format(), width, height, blocks.data(), blockPitch, shift);
        dds.Copy_Level(level, YY3D_FORMAT_DXT2, width, height, blocks.data(), blockPitch, shift);
        std::vector<uint8_t> texels(size_t(width) * 4 * height);
        dds.Copy_Level(level, YY3D_FORMAT_A8R8G8B8, width, height, texels.data(), width * 4, shift);
        std::vector<uint8_t> small(size_t(8) * 2 * 6);
        dds.Copy_Level(level, YY3D_FORMAT_R5G6B5, 8, 6, small.data(), 16, nullptr);
        std::vector<uint8_t> other(size_t(3) * 16 * 2);
        dds.Copy_Level(level, YY3D_FORMAT_DXT5, 12, 8, other.data(), 48, nullptr);
    }
    return 0;
}
