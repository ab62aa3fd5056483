// Any bytes as a SPIR-V module: reflection, rewriting and input-location linking against the module's
// own outputs must stay within the words, and a module rewritten for set 0 must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t stage = data[0] % vkdev::SHADER_STAGE_COUNT;
    std::vector<uint32_t> words((size - 1) / 4);
    if (!words.empty())
        std::memcpy(words.data(), data + 1, words.size() * 4);
    // Most inputs would fail the magic; give every other one the right start.
    if (!words.empty() && (data[0] & 0x80) != 0)
        words[0] = 0x07230203;

    vkdev::SpirvReflection reflection;
    if (!vkdev::ReflectSpirv(words, stage, &reflection))
        return 0;
    if (reflection.inputCount > vkdev::SPIRV_MAX_INTERFACE_ENTRIES ||
        reflection.outputCount > vkdev::SPIRV_MAX_INTERFACE_ENTRIES)
        std::abort();
    std::vector<uint32_t> linked = words;
    vkdev::PatchInputLocations(linked, reflection, reflection);
    // A module rewritten for the vertex stage keeps its resources in set 0, so it reads again.
    vkdev::SpirvReflection again;
    if (stage == vkdev::SHADER_STAGE_VERTEX && !vkdev::ReflectSpirv(words, stage, &again))
        std::abort();
    return 0;
}
