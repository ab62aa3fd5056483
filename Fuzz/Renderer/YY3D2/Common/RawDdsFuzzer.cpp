// The terrain layers' raw DDS check over arbitrary file bytes: a refusal always gives its reason; an
// accepted file has 1 to 13 levels of 1 to 4096 texels a side, each level inside the file, one after
// the other from the 128-byte header on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Renderer/YY3D2/Common/RawDds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    RawDdsLayout layout;
    std::string reason;
    if (!Check_Raw_Dds(data, size, &layout, &reason)) {
        if (reason.empty())
            std::abort();
        return 0;
    }
    if (layout.levels < 1 || layout.levels > RAW_DDS_MAX_LEVELS)
        std::abort();
    if (layout.width < 1 || layout.width > RAW_DDS_MAX_SIDE || layout.height < 1 || layout.height > RAW_DDS_MAX_SIDE) {
        std::abort();
    }
    uint64_t offset = RAW_DDS_HEADER_BYTES;
    for (uint32_t level = 0; level < layout.levels; ++level) {
        if (layout.offsets[level] != offset)
            std::abort();
        const uint64_t width = layout.width >> level == 0 ? 1 : layout.width >> level;
        const uint64_t height = layout.height >> level == 0 ? 1 : layout.height >> level;
        offset += width * height * 4;
    }
    if (offset > size)
        std::abort();
    return 0;
}
