#pragma once
// SPIR-V reflection and rewriting for the Vulkan back end's shader objects. Modules come from the
// HLSL compiler library with the fixed register layout: constant buffers b0..b13 at bindings 0..13,
// textures t0..t15 at 16..31, samplers s0..s15 at 32..47, all in set 0, and every stage input and
// output carrying its HLSL semantic as a UserSemantic string.
//
// The reader checks the module's structure (header, instruction word counts, resource bindings,
// interface sizes) before anything reaches the driver; it does not validate the code itself.
// Pure functions over words: thread-safe.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vkdev {

// Stage index: also the descriptor set number of the stage's resources and the order of the set
// layouts in the pipeline layout.
enum ShaderStageIndex : uint32_t {
    SHADER_STAGE_VERTEX = 0,
    SHADER_STAGE_PIXEL = 1,
    SHADER_STAGE_HULL = 2,
    SHADER_STAGE_DOMAIN = 3,
    SHADER_STAGE_COUNT = 4,
};

inline constexpr uint32_t SPIRV_MAX_INTERFACE_ENTRIES = 32;

struct SpirvInterfaceEntry {
    char semanticName[32];  // without trailing digits, upper-cased, NUL-terminated
    uint32_t semanticIndex; // the trailing digits, 0 without
    int32_t location;       // -1 for a built-in or a variable without Location
    uint32_t variableId;
};

struct SpirvReflection {
    uint32_t constantBufferMask; // bit n: binding n (n < 16)
    uint32_t textureMask;        // bit n: binding 16 + n
    uint32_t samplerMask;        // bit n: binding 32 + n
    uint32_t inputCount;
    SpirvInterfaceEntry inputs[SPIRV_MAX_INTERFACE_ENTRIES];
    uint32_t outputCount;
    SpirvInterfaceEntry outputs[SPIRV_MAX_INTERFACE_ENTRIES];
};

// Checks the module and fills the record, then rewrites the words for Vulkan: the SPV_GOOGLE
// extension instructions and the semantic, user-type and counter-buffer decorations are removed, and
// every DescriptorSet decoration becomes the stage index. False (words untouched) when the module is
// rejected: fewer than 5 words, a wrong magic, an instruction word count of 0 or running past the
// end, a resource in a set other than 0, at binding 14 or 15 (no such constant-buffer slot) or at 48
// or above, more than 32 inputs or outputs.
bool ReflectSpirv(std::vector<uint32_t>& words, uint32_t stageIndex, SpirvReflection* reflection);

// Moves each input to the location of the previous stage's output with the same semantic (name and
// index; both with a location). An input without such an output keeps its location unless a moved
// input now has it; then it takes the lowest location no other input has, so no two inputs share one.
// Rewrites Location decorations in place; true when anything changed.
bool PatchInputLocations(std::vector<uint32_t>& words, const SpirvReflection& stage, const SpirvReflection& previous);

// "TEXCOORD12" -> "TEXCOORD", 12: the trailing decimal digits form the index (0 without); the rest is
// copied upper-cased, cut to capacity - 1 characters and NUL-terminated (nothing for capacity 0).
void SplitSemantic(const char* name, char* out, size_t capacity, uint32_t* index);

} // namespace vkdev
