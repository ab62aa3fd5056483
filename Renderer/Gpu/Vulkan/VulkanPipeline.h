#pragma once
// Graphics pipelines of the Vulkan back end. Direct3D 11 binds shaders, input layout and the three
// state objects separately; Vulkan needs one pipeline per combination. A draw fills a 120-byte key
// from the objects bound in the context (by object id, never by description) and the attachment
// formats, and looks it up in a map hashed with 64-bit FNV-1a over the key's bytes; a miss builds the
// pipeline once (a failed build is remembered as none and not retried). Topology within a class,
// viewport, scissor, blend constants, stencil reference and vertex strides are dynamic state.
//
// The pure parts live here so that they can be checked without a device: the key, its hash, the
// topology classes, the translation of the state descriptions, the build statistics and their text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Renderer/Gpu/Fnv1a.h"
#include "Renderer/Gpu/GpuTypes.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"
#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"

namespace vkdev {

struct InputElement;

// Every byte not filled is zero: keys are compared and hashed as raw bytes.
struct PipelineKey {
    uint64_t ids[8];           // vertex, pixel, hull, domain shader, input layout, blend, depth-stencil,
                               // rasterizer state (0 = none)
    uint32_t topologyClass;    // Topology_Class
    uint32_t colourFormats[8]; // VkFormat of render-target views 0..7 (0 = empty)
    uint32_t colourCount;      // highest bound slot + 1
    uint32_t depthFormat;      // VkFormat of the depth-stencil view (0 = none)
    uint32_t samples;          // sample count of the last bound attachment (1 when none)
    uint64_t zero;
};
static_assert(sizeof(PipelineKey) == 120, "the pipeline key is 120 bytes");
static_assert(offsetof(PipelineKey, topologyClass) == 64 && offsetof(PipelineKey, colourCount) == 100 &&
                  offsetof(PipelineKey, samples) == 108,
              "pipeline key layout");

enum PipelineKeyId : uint32_t {
    KEY_VERTEX_SHADER = 0,
    KEY_PIXEL_SHADER = 1,
    KEY_HULL_SHADER = 2,
    KEY_DOMAIN_SHADER = 3,
    KEY_INPUT_LAYOUT = 4,
    KEY_BLEND_STATE = 5,
    KEY_DEPTH_STENCIL_STATE = 6,
    KEY_RASTERIZER_STATE = 7,
};

struct PipelineKeyHash {
    size_t operator()(const PipelineKey& key) const { return static_cast<size_t>(Fnv1a64(&key, sizeof key)); }
};
struct PipelineKeyEqual {
    bool operator()(const PipelineKey& a, const PipelineKey& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};
using PipelineMap = std::unordered_map<PipelineKey, VkPipeline, PipelineKeyHash, PipelineKeyEqual>;

// Direct3D 11 topology to the key's class: 1 point list 0; 2, 3 lines 1; 4, 5 triangles 3; 33..64
// patch lists with 1..32 control points 101..132; anything else 3.
uint32_t Topology_Class(uint32_t topology);
// Direct3D 11 topology to the Vulkan topology set as dynamic state at the draw.
VkPrimitiveTopology Vulkan_Topology(uint32_t topology);

// What a pipeline is built from, besides the key.
struct PipelineInputs {
    const SpirvReflection* vertexShader = nullptr;       // the bound vertex shader's reflection (none: no pipeline)
    bool hullAndDomain = false;                          // both tessellation shaders bound
    const std::vector<InputElement>* elements = nullptr; // bound input layout (none allowed)
    const GPU_BLEND_DESC* blend = nullptr;               // none: defaults
    const GPU_DEPTH_STENCIL_DESC* depthStencil = nullptr;
    const GPU_RASTERIZER_DESC* rasterizer = nullptr;
    bool fillModeNonSolid = false; // the device supports wireframe
};

// The fixed-function part of a pipeline, ready to point a VkGraphicsPipelineCreateInfo at.
struct PipelineState {
    bool tessellated = false;
    VkVertexInputBindingDescription bindings[16] = {};
    uint32_t bindingCount = 0;
    VkVertexInputAttributeDescription attributes[SPIRV_MAX_INTERFACE_ENTRIES] = {};
    uint32_t attributeCount = 0;
    VkPipelineVertexInputStateCreateInfo vertexInput = {};
    VkPipelineInputAssemblyStateCreateInfo inputAssembly = {};
    VkPipelineTessellationStateCreateInfo tessellation = {};
    VkPipelineViewportStateCreateInfo viewport = {};
    VkPipelineRasterizationStateCreateInfo rasterization = {};
    VkPipelineMultisampleStateCreateInfo multisample = {};
    VkPipelineDepthStencilStateCreateInfo depthStencil = {};
    VkPipelineColorBlendAttachmentState blendAttachments[8] = {};
    VkPipelineColorBlendStateCreateInfo colourBlend = {};
    VkDynamicState dynamicStates[6] = {};
    VkPipelineDynamicStateCreateInfo dynamic = {};
    VkFormat colourFormats[8] = {};
    VkPipelineRenderingCreateInfo rendering = {};

    PipelineState() = default;
    PipelineState(const PipelineState&) = delete; // holds pointers into itself
    PipelineState& operator=(const PipelineState&) = delete;
};

// Translates input-layout elements: E_INVALIDARG for an input slot above 15 or a format without a
// Vulkan format (nothing is appended then); an offset of 0xFFFFFFFF follows the slot's previous
// element.
HRESULT Translate_Input_Elements(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, uint32_t depthFormat,
                                 std::vector<InputElement>* out);

// Fills state for key and inputs; false when no pipeline can be built: no vertex shader, a vertex
// input without a matching input-layout element (or no layout), or a patch topology without
// tessellation.
bool Describe_Pipeline(const PipelineKey& key, const PipelineInputs& inputs, PipelineState* state);

// Build statistics and the per-frame recording counts behind the statistics line.
struct PipelineStatistics {
    static constexpr uint32_t MAX_SPIKES = 16;
    static constexpr size_t MAX_HISTORY = 100000;
    struct Spike {
        uint64_t serial;
        uint32_t builds;
        float milliseconds;
    };

    uint32_t frames = 0;
    uint32_t built = 0;
    uint32_t failed = 0;
    double totalMilliseconds = 0;
    double frameMilliseconds = 0;
    uint32_t frameBuilds = 0;
    uint32_t framesWithBuilds = 0;
    uint32_t framesOver2Ms = 0;
    double worstMilliseconds = 0;
    uint32_t worstBuilds = 0;
    uint64_t worstSerial = 0;
    std::vector<Spike> spikes;
    uint32_t loadedKilobytes = 0;
    std::vector<uint32_t> barrierHistory, transitionHistory, renderingHistory;
    uint64_t lastBarriers = 0, lastTransitions = 0, lastRenderings = 0;

    // One build (or failed build) that took milliseconds.
    void Add_Build(double milliseconds, bool succeeded);
    // Once per presented frame, with the current serial and the device's running totals.
    void End_Frame(uint64_t serial, uint64_t barriers, uint64_t transitions, uint64_t renderings);
    // The statistics line (nothing for a null buffer or size 0; cut to size - 1 characters), with the
    // number of cached pipelines and the device's barrier and transition totals.
    void Format(char* out, uint32_t size, size_t cachedPipelines, uint64_t totalBarriers,
                uint64_t totalTransitions) const;
};

// The pipeline cache file: the driver's cache data behind a header of our own, checked in full before
// the driver sees any of it (the file is outside input).
struct PipelineCacheIdentity {
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t driverVersion;
    uint8_t cacheUuid[VK_UUID_SIZE];
};
inline constexpr size_t PIPELINE_CACHE_HEADER_BYTES = 56;
inline constexpr uint64_t PIPELINE_CACHE_FILE_LIMIT = 64ull << 20; // larger files are not read

// The file's bytes for the driver's data.
std::string Wrap_Pipeline_Cache(const PipelineCacheIdentity& identity, const void* data, size_t size);
// The driver's data in a file's bytes; false when the header does not hold exactly this identity, the
// data's size and its 64-bit FNV-1a hash.
bool Unwrap_Pipeline_Cache(const PipelineCacheIdentity& identity, std::string_view file, std::string_view* data);

} // namespace vkdev
