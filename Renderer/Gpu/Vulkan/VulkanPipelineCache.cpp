// Pipeline lookup, building and invalidation of vkdev::Gpu, the build statistics and the pipeline
// cache file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Os/Clock.h"
#include "Platform/Os/KnownFolders.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanShader.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// Paths the file may have: a folder of 1 to 259 characters and a file path below 260.
constexpr size_t MAX_PATH_CHARACTERS = 260;

// The file's bytes when it has 1 to PIPELINE_CACHE_FILE_LIMIT bytes and all of them could be read.
bool Read_Cache_File(const std::string& path, std::string* bytes)
{
    Os::FileHandle file = Os::openFileByPath(path, "rb");
    if (!file)
        return false;
    bytes->clear();
    char chunk[65536];
    while (true) {
        // A short count means either the end of the file or a read error, and ferror below tells
        // the two apart. A 70,000-byte file arrives as 65,536 and then 4,464 bytes, which ends the
        // loop.
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes->append(chunk, got);
        if (bytes->size() > PIPELINE_CACHE_FILE_LIMIT)
            return false;
        if (got < sizeof chunk)
            break;
    }
    return std::ferror(file.get()) == 0 && !bytes->empty();
}

} // namespace

// Rebuilds the key from what is bound at this moment. Shaders and state objects enter by object
// id, with 0 for an empty slot, and the reset at the top keeps values of an earlier draw out of
// the lookup.
void Gpu::Fill_Pipeline_Key(PipelineKey* key) const
{
    *key = {};
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        const ShaderBase* shader = Shader_Base_Of(stages[stage].shader.Get());
        key->ids[stage] = shader != nullptr ? shader->Get_Object_Id() : 0;
    }
    key->ids[KEY_INPUT_LAYOUT] = inputLayout ? Native_Of<InputLayout>(inputLayout.Get())->Object_Id() : 0;
    key->ids[KEY_BLEND_STATE] = blendState ? Native_Of<BlendState>(blendState.Get())->Object_Id() : 0;
    key->ids[KEY_DEPTH_STENCIL_STATE] =
        depthStencilState ? Native_Of<DepthStencilState>(depthStencilState.Get())->Object_Id() : 0;
    key->ids[KEY_RASTERIZER_STATE] =
        rasterizerState ? Native_Of<RasterizerState>(rasterizerState.Get())->Object_Id() : 0;
    key->topologyClass = Topology_Class(primitiveTopology);
    key->samples = 1;
    for (uint32_t i = 0; i < RENDER_TARGET_SLOTS; ++i) {
        if (!renderTargets[i])
            continue;
        const auto* view = static_cast<const ViewBase*>(renderTargets[i]->Get_Native());
        key->colourFormats[i] = view->format;
        // The highest bound slot plus one, not the number of targets: with slots 0 and 2 bound
        // this ends at 3, and slot 1 keeps its reset format.
        key->colourCount = i + 1;
        key->samples = view->texture->Samples();
    }
    if (depthTarget) {
        const auto* view = static_cast<const ViewBase*>(depthTarget->Get_Native());
        key->depthFormat = view->format;
        // Read after the colour targets, so the depth target's sample count replaces theirs. With
        // no target bound at all the count stays 1.
        key->samples = view->texture->Samples();
    }
}

VkPipeline Gpu::Get_Pipeline(PipelineKey* key)
{
    Fill_Pipeline_Key(key);
    const auto found = pipelines.find(*key);
    if (found != pipelines.end())
        return found->second;
    const int64_t start = Os::systemClock().performanceCounter();
    const VkPipeline pipeline = Build_Pipeline(*key);
    const int64_t ticks = Os::systemClock().performanceCounter() - start;
    // Ticks become milliseconds: at a frequency of 1,000,000, 2,500 ticks give 2.5. Converting to
    // double first keeps the fraction.
    statistics.Add_Build(static_cast<double>(ticks) * 1000.0 / static_cast<double>(Os::PerformanceFrequency),
                         pipeline != VK_NULL_HANDLE);
    // A failed build is stored as null too, so the same key is not built again on the next draw.
    // The entry stays until Forget_Pipelines drops it for one of its objects or Destroy_Pipelines
    // clears the map.
    pipelines.emplace(*key, pipeline);
    return pipeline;
}

// The key holds only ids, so the shaders and descriptions are read from the bindings again. This
// must therefore run while the bindings are still the ones the key was filled from, as
// Get_Pipeline does.
VkPipeline Gpu::Build_Pipeline(const PipelineKey& key)
{
    ShaderBase* shaders[STAGE_COUNT] = {};
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
        shaders[stage] = Shader_Base_Of(stages[stage].shader.Get());
    if (shaders[SHADER_STAGE_VERTEX] == nullptr)
        return VK_NULL_HANDLE;
    PipelineInputs inputs;
    inputs.vertexShader = &shaders[SHADER_STAGE_VERTEX]->Get_Reflection();
    inputs.hullAndDomain = shaders[SHADER_STAGE_HULL] != nullptr && shaders[SHADER_STAGE_DOMAIN] != nullptr;
    inputs.elements = inputLayout ? &Native_Of<InputLayout>(inputLayout.Get())->Elements() : nullptr;
    inputs.blend = blendState ? &Native_Of<BlendState>(blendState.Get())->Description() : nullptr;
    inputs.depthStencil =
        depthStencilState ? &Native_Of<DepthStencilState>(depthStencilState.Get())->Description() : nullptr;
    inputs.rasterizer = rasterizerState ? &Native_Of<RasterizerState>(rasterizerState.Get())->Description() : nullptr;
    inputs.fillModeNonSolid = fillModeNonSolid;
    PipelineState state;
    if (!Describe_Pipeline(key, inputs, &state))
        return VK_NULL_HANDLE;

    VkPipelineShaderStageCreateInfo stageInfos[STAGE_COUNT] = {};
    uint32_t stageCount = 0;
    // Refuses a null module, and each caller then gives up the whole build, so a rejected or
    // dropped module never yields a pipeline with that stage silently left out.
    auto add = [&](VkShaderStageFlagBits bit, VkShaderModule module) {
        if (module == VK_NULL_HANDLE)
            return false;
        stageInfos[stageCount++] = {
            VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, bit, module, "main", nullptr};
        return true;
    };
    // The stage whose outputs feed the next one. Without tessellation the pixel shader is linked
    // against the vertex shader; with it, hull links to vertex, domain to hull and pixel to
    // domain.
    ShaderBase* last = shaders[SHADER_STAGE_VERTEX];
    if (!add(VK_SHADER_STAGE_VERTEX_BIT, last->Get_Default_Module()))
        return VK_NULL_HANDLE;
    if (state.tessellated) {
        // Both pointers are set here provided that Describe_Pipeline reports tessellated only when
        // hullAndDomain was true.
        ShaderBase* hull = shaders[SHADER_STAGE_HULL];
        ShaderBase* domain = shaders[SHADER_STAGE_DOMAIN];
        if (!add(VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT, GetLinkedModule(*hull, last)))
            return VK_NULL_HANDLE;
        if (!add(VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT, GetLinkedModule(*domain, hull)))
            return VK_NULL_HANDLE;
        last = domain;
    }
    // A missing pixel shader is allowed and gives a pipeline without a fragment stage.
    if (ShaderBase* pixel = shaders[SHADER_STAGE_PIXEL]; pixel != nullptr) {
        if (!add(VK_SHADER_STAGE_FRAGMENT_BIT, GetLinkedModule(*pixel, last)))
            return VK_NULL_HANDLE;
    }

    VkGraphicsPipelineCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    // No render pass is set, so the attachment formats travel in this chained structure. The info
    // points into state and stageInfos, which must both live until the create call returns.
    info.pNext = &state.rendering;
    info.stageCount = stageCount;
    info.pStages = stageInfos;
    info.pVertexInputState = &state.vertexInput;
    info.pInputAssemblyState = &state.inputAssembly;
    info.pTessellationState = state.tessellated ? &state.tessellation : nullptr;
    info.pViewportState = &state.viewport;
    info.pRasterizationState = &state.rasterization;
    info.pMultisampleState = &state.multisample;
    info.pDepthStencilState = &state.depthStencil;
    info.pColorBlendState = &state.colourBlend;
    info.pDynamicState = &state.dynamic;
    info.layout = pipelineLayout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    // A null pipelineCache is valid here; the pipeline is then built without cached data.
    if (vkCreateGraphicsPipelines(device, pipelineCache, 1, &info, nullptr, &pipeline) != VK_SUCCESS) {
        return VK_NULL_HANDLE;
    }
    return pipeline;
}

// Drops the pipelines whose key names the object in any id slot. The shader destructor calls this
// with its own id, so no entry outlasts a shader it was built from.
void Gpu::Forget_Pipelines(uint64_t objectId)
{
    for (auto entry = pipelines.begin(); entry != pipelines.end();) {
        bool holds = false;
        for (uint64_t id : entry->first.ids)
            holds = holds || id == objectId;
        if (!holds) {
            ++entry;
            continue;
        }
        if (entry->second != VK_NULL_HANDLE) {
            if (entry->second == boundPipeline)
                boundPipeline = VK_NULL_HANDLE;
            // Submitted command buffers may still use the pipeline, and Vulkan forbids destroying
            // it before they finish, hence the deferred destruction.
            Defer_Destroy(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(entry->second), nullptr);
        }
        entry = pipelines.erase(entry);
    }
}

void Gpu::End_Frame_Statistics()
{
    statistics.End_Frame(nextSerial, barrierCount, transitionCount, renderingCount);
}

void Gpu::Get_Statistics_Text(char* out, uint32_t size)
{
    // The map's size includes the failed builds remembered as null.
    statistics.Format(out, size, pipelines.size(), barrierCount, transitionCount);
}

// An empty result means there is no usable folder or the path is too long; loading then starts
// without data and saving does nothing.
std::string Gpu::Pipeline_Cache_Path() const
{
    const std::string root = Os::localAppDataFolder(Os::currentFolderEnvironment());
    if (root.empty() || root.size() >= MAX_PATH_CHARACTERS)
        return {};
    const std::string folder = Os::joinPath(Os::joinPath(root, "SkvValdors"), "ShaderCache");
    if (!Os::createFolders(folder))
        return {};
    char name[64];
    // Ids are padded to at least four hex digits: vendor 0x1a2 and device 0x2b give
    // vulkan_pipelines_01a2_002b.bin. Two 8-digit ids make 38 characters, which fits the buffer.
    std::snprintf(name, sizeof name, "vulkan_pipelines_%04x_%04x.bin", properties.vendorID, properties.deviceID);
    std::string path = Os::joinPath(folder, name);
    if (path.size() >= MAX_PATH_CHARACTERS)
        return {};
    return path;
}

namespace {

// Saving and loading both describe the device through this. The driver version and cache UUID are
// not in the file name, so they reach the file check only here.
PipelineCacheIdentity Identity_Of(const VkPhysicalDeviceProperties& properties)
{
    PipelineCacheIdentity identity = {};
    identity.vendorId = properties.vendorID;
    identity.deviceId = properties.deviceID;
    identity.driverVersion = properties.driverVersion;
    std::memcpy(identity.cacheUuid, properties.pipelineCacheUUID, VK_UUID_SIZE);
    return identity;
}

} // namespace

void Gpu::Load_Pipeline_Cache()
{
    statistics = PipelineStatistics{};
    cacheLoadResult = "none";
    const std::string path = Pipeline_Cache_Path();
    std::string file;
    // Meant to view bytes inside file, so file has to stay alive until the last
    // vkCreatePipelineCache call below.
    std::string_view data;
    if (!path.empty() && Read_Cache_File(path, &file)) {
        if (Unwrap_Pipeline_Cache(Identity_Of(properties), file, &data)) {
            cacheLoadResult = "loaded";
        } else {
            cacheLoadResult = "refused";
            Os::removeFile(path); // rebuilt and written again at shutdown
        }
    }
    VkPipelineCacheCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    info.initialDataSize = data.size();
    info.pInitialData = data.empty() ? nullptr : data.data();
    // Vulkan may refuse the initial data, so a second attempt starts with an empty cache. If that
    // fails too, the handle stays null, pipelines are still built and Save_Pipeline_Cache returns
    // at once.
    if (vkCreatePipelineCache(device, &info, nullptr, &pipelineCache) != VK_SUCCESS) {
        pipelineCache = VK_NULL_HANDLE;
        data = {};
        // Only "loaded" begins with l, so "none" and an earlier "refused" are kept.
        if (cacheLoadResult[0] == 'l')
            cacheLoadResult = "refused";
        info.initialDataSize = 0;
        info.pInitialData = nullptr;
        if (vkCreatePipelineCache(device, &info, nullptr, &pipelineCache) != VK_SUCCESS)
            pipelineCache = VK_NULL_HANDLE;
    }
    // Rounded down, so 1,535 bytes count as 1; after the empty retry it is 0. It is set last
    // because the reset at the top would wipe it.
    statistics.loadedKilobytes = static_cast<uint32_t>(data.size() / 1024);
}

// Has to run before Destroy_Pipelines, which clears the cache handle and leaves nothing to save.
void Gpu::Save_Pipeline_Cache()
{
    if (pipelineCache == VK_NULL_HANDLE)
        return;
    const std::string path = Pipeline_Cache_Path();
    if (path.empty())
        return;
    size_t size = 0;
    if (vkGetPipelineCacheData(device, pipelineCache, &size, nullptr) != VK_SUCCESS || size == 0)
        return;
    std::vector<uint8_t> data(size);
    // The first call only asked for the size. This one sets size to the bytes really written,
    // which is why size and not data.size() is wrapped. A cache that grew in between returns
    // VK_INCOMPLETE, and nothing is saved.
    if (vkGetPipelineCacheData(device, pipelineCache, &size, data.data()) != VK_SUCCESS)
        return;
    const std::string file = Wrap_Pipeline_Cache(Identity_Of(properties), data.data(), size);
    // The process id in the temporary name keeps two running instances from writing the same
    // temporary file.
    Os::writeFileAtomicallyThrough(path, path + "." + std::to_string(::getpid()) + ".tmp", file);
}

// Destroys at once instead of deferring, so the GPU must have finished with these pipelines. The
// handles are cleared afterwards, which makes a second call do nothing.
void Gpu::Destroy_Pipelines()
{
    for (const auto& entry : pipelines) {
        if (entry.second != VK_NULL_HANDLE && device != VK_NULL_HANDLE)
            vkDestroyPipeline(device, entry.second, nullptr);
    }
    pipelines.clear();
    boundPipeline = VK_NULL_HANDLE;
    if (pipelineCache != VK_NULL_HANDLE && device != VK_NULL_HANDLE)
        vkDestroyPipelineCache(device, pipelineCache, nullptr);
    pipelineCache = VK_NULL_HANDLE;
}

} // namespace vkdev
