// The pipeline cache file's header check: arbitrary file bytes against one device identity; what it
// accepts must be exactly the data the header describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Renderer/Gpu/Vulkan/VulkanPipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    vkdev::PipelineCacheIdentity identity = {0x10005, 0, 1, {}};
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string_view payload;
    if (vkdev::Unwrap_Pipeline_Cache(identity, file, &payload)) {
        if (payload.size() + vkdev::PIPELINE_CACHE_HEADER_BYTES != size)
            std::abort();
    }
    // A file the writer makes from these bytes is always accepted with the same data.
    const std::string wrapped = vkdev::Wrap_Pipeline_Cache(identity, data, size);
    if (size > 0 && (!vkdev::Unwrap_Pipeline_Cache(identity, wrapped, &payload) || payload != file))
        std::abort();
    return 0;
}
