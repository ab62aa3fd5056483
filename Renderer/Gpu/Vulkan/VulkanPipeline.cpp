/*
 * Turns Direct3D 11 state descriptions into the Vulkan structures a pipeline is created from,
 * keeps statistics on pipeline builds, and packs and checks the pipeline cache file.
 * Translate_Input_Elements prepares an input layout; Describe_Pipeline matches it against the
 * vertex shader's inputs and combines it with the key and the bound state objects. The resulting
 * structures point into the PipelineState that holds them, so it must live until the pipeline is
 * created. Add_Build gathers builds until End_Frame closes the frame, and Format prints the
 * totals.
 */
#include "Renderer/Gpu/Vulkan/VulkanPipeline.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "Renderer/Gpu/Vulkan/VulkanFormat.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"

namespace vkdev {
namespace {

// Direct3D counts its eight comparisons from 1 and Vulkan from 0, in the same order, so a
// subtraction translates them: 2 (less) becomes 1, VK_COMPARE_OP_LESS. Values outside 1 to 8, such
// as the 0 of a zeroed description, let everything pass.
VkCompareOp Compare_Op(uint32_t function)
{
    return function >= 1 && function <= 8 ? static_cast<VkCompareOp>(function - 1) : VK_COMPARE_OP_ALWAYS;
}

// The same shift by one as in Compare_Op: 3 (replace) becomes 2, VK_STENCIL_OP_REPLACE. Values
// outside 1 to 8 leave the stencil unchanged.
VkStencilOp Stencil_Op(uint32_t op)
{
    return op >= 1 && op <= 8 ? static_cast<VkStencilOp>(op - 1) : VK_STENCIL_OP_KEEP;
}

// A table is needed because the two numberings order the factors differently: 5 is source alpha in
// Direct3D but 6 in Vulkan. Values not listed, such as 12 and 13, give ONE.
VkBlendFactor Blend_Factor(uint32_t factor)
{
    switch (factor) {
    case 1: return VK_BLEND_FACTOR_ZERO;
    case 2: return VK_BLEND_FACTOR_ONE;
    case 3: return VK_BLEND_FACTOR_SRC_COLOR;
    case 4: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case 5: return VK_BLEND_FACTOR_SRC_ALPHA;
    case 6: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case 7: return VK_BLEND_FACTOR_DST_ALPHA;
    case 8: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case 9: return VK_BLEND_FACTOR_DST_COLOR;
    case 10: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case 11: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case 14: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case 15: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case 16: return VK_BLEND_FACTOR_SRC1_COLOR;
    case 17: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case 18: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case 19: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
    default: return VK_BLEND_FACTOR_ONE;
    }
}

// Both 1 (add) and unknown values end in the default.
VkBlendOp Blend_Op(uint32_t op)
{
    switch (op) {
    case 2: return VK_BLEND_OP_SUBTRACT;
    case 3: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case 4: return VK_BLEND_OP_MIN;
    case 5: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
    }
}

// Direct3D has one read mask and one write mask for both faces while Vulkan keeps them per face,
// so each face gets a copy. The reference stays 0 here because it is dynamic state.
VkStencilOpState Stencil_Face(const GPU_DEPTH_STENCILOP_DESC& face, const GPU_DEPTH_STENCIL_DESC& desc)
{
    VkStencilOpState state = {};
    state.failOp = Stencil_Op(face.StencilFailOp);
    state.passOp = Stencil_Op(face.StencilPassOp);
    state.depthFailOp = Stencil_Op(face.StencilDepthFailOp);
    state.compareOp = Compare_Op(face.StencilFunc);
    state.compareMask = desc.StencilReadMask;
    state.writeMask = desc.StencilWriteMask;
    return state;
}

// Walks the shader's inputs, not the layout, so layout elements the shader does not read produce
// no attribute. It appends at the state's counts and therefore needs a freshly constructed
// PipelineState; on false the state may be partly filled.
bool Add_Vertex_Input(const PipelineInputs& inputs, PipelineState* state)
{
    const SpirvReflection& shader = *inputs.vertexShader;
    bool slotUsed[16] = {};
    for (uint32_t i = 0; i < shader.inputCount; ++i) {
        const SpirvInterfaceEntry& input = shader.inputs[i];
        if (input.location < 0)
            continue; // built in
        // Checked inside the loop so that a shader with only built-in inputs, for example one that
        // works from the vertex index, needs no layout.
        if (inputs.elements == nullptr)
            return false;
        const InputElement* match = nullptr;
        for (const InputElement& element : *inputs.elements) {
            // The first element with the same semantic index and name wins.
            if (element.semanticIndex == input.semanticIndex &&
                std::strncmp(element.semanticName, input.semanticName, sizeof element.semanticName) == 0) {
                match = &element;
                break;
            }
        }
        if (match == nullptr)
            return false;
        state->attributes[state->attributeCount++] = {static_cast<uint32_t>(input.location), match->slot,
                                                      static_cast<VkFormat>(match->format), match->offset};
        // Several attributes may read from one slot, but Vulkan wants each binding described once.
        // The first matched element of a slot decides whether it advances per vertex or per
        // instance. The stride of 0 is not used, because Describe_Pipeline makes the stride
        // dynamic whenever there is a binding.
        if (!slotUsed[match->slot]) {
            slotUsed[match->slot] = true;
            state->bindings[state->bindingCount++] = {
                match->slot, 0, match->perInstance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX};
        }
    }
    return true;
}

} // namespace

HRESULT Translate_Input_Elements(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, uint32_t depthFormat,
                                 std::vector<InputElement>* out)
{
    // Collected locally and appended at the end, so an invalid element in the middle leaves out as
    // it was.
    std::vector<InputElement> translated;
    uint32_t runningOffset[InputLayout::SLOT_COUNT] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const GPU_INPUT_ELEMENT_DESC& desc = elements[i];
        const VulkanFormatInfo* format = Vulkan_Format_Info(desc.Format, depthFormat);
        // The slot must be checked before it indexes runningOffset; the same limit keeps
        // Add_Vertex_Input within its 16-entry slot table.
        if (desc.InputSlot >= InputLayout::SLOT_COUNT || format == nullptr || format->format == 0)
            return E_INVALIDARG;
        InputElement element = {};
        SplitSemantic(desc.SemanticName != nullptr ? desc.SemanticName : "", element.semanticName,
                      sizeof element.semanticName, nullptr);
        element.semanticIndex = desc.SemanticIndex;
        element.format = format->format;
        element.slot = desc.InputSlot;
        element.perInstance = desc.InputSlotClass == 1 ? 1 : 0;
        // An appended element starts where the previous one in its slot ended, whatever other
        // slots did in between. A 12-byte element at offset 0 puts the next appended one at 12;
        // after an explicit offset of 16 and 8 bytes of data, it goes to 24.
        element.offset =
            desc.AlignedByteOffset == InputLayout::APPEND ? runningOffset[desc.InputSlot] : desc.AlignedByteOffset;
        runningOffset[desc.InputSlot] = element.offset + format->bytesPerBlock;
        translated.push_back(element);
    }
    out->insert(out->end(), translated.begin(), translated.end());
    return S_OK;
}

// Groups topologies that can share a pipeline, as the exact one is set at the draw. Classes 0, 1
// and 3 are also the Vulkan values of point, line and triangle list, which Describe_Pipeline
// relies on when it casts the class.
uint32_t Topology_Class(uint32_t topology)
{
    if (topology == 1)
        return 0;
    if (topology == 2 || topology == 3)
        return 1;
    // Adding 68 gives 100 plus the control point count: 35, a patch of 3 points, becomes 103. The
    // count must be in the key because it is fixed in the pipeline.
    if (topology >= 33 && topology <= 64)
        return topology + 68;
    return 3;
}

// Must stay within the class Topology_Class gives for the same value, since dynamic topology may
// only vary within the pipeline's class. Triangle lists (4) and unknown values share the default.
VkPrimitiveTopology Vulkan_Topology(uint32_t topology)
{
    switch (topology) {
    case 1: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case 2: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case 3: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case 5: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default:
        return topology >= 33 && topology <= 64 ? VK_PRIMITIVE_TOPOLOGY_PATCH_LIST
                                                : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

// Expects a default-constructed state: fields not assigned here must be zero, and the vertex input
// counts must start at 0. On false the state is partly filled and must not be used.
bool Describe_Pipeline(const PipelineKey& key, const PipelineInputs& inputs, PipelineState* state)
{
    if (inputs.vertexShader == nullptr)
        return false;
    // Both conditions are needed: with hull and domain shaders bound but a topology other than
    // patches, the pipeline is described without tessellation.
    state->tessellated = inputs.hullAndDomain && key.topologyClass > 100;
    if (!Add_Vertex_Input(inputs, state))
        return false;
    state->vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    state->vertexInput.vertexBindingDescriptionCount = state->bindingCount;
    state->vertexInput.pVertexBindingDescriptions = state->bindings;
    state->vertexInput.vertexAttributeDescriptionCount = state->attributeCount;
    state->vertexInput.pVertexAttributeDescriptions = state->attributes;

    state->inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    state->tessellation.sType = VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO;
    if (key.topologyClass > 100) {
        if (!state->tessellated)
            return false;
        state->inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
        // Undoes the class encoding: class 103 means patches of 3 control points.
        state->tessellation.patchControlPoints = key.topologyClass - 100;
    } else {
        state->inputAssembly.topology = static_cast<VkPrimitiveTopology>(key.topologyClass);
    }

    // Only the counts are fixed; the rectangles are dynamic state, so their pointers stay null.
    state->viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    state->viewport.viewportCount = 1;
    state->viewport.scissorCount = 1;

    // Direct3D's defaults when no rasterizer state is bound: solid fill, back faces culled, depth
    // clipping on, and clockwise front faces from the zeroed FrontCounterClockwise.
    GPU_RASTERIZER_DESC raster = {};
    raster.FillMode = 3;
    raster.CullMode = 3;
    raster.DepthClipEnable = 1;
    if (inputs.rasterizer != nullptr)
        raster = *inputs.rasterizer;
    VkPipelineRasterizationStateCreateInfo& rs = state->rasterization;
    rs.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    // Clamping is the inverse of Direct3D's clip flag: in Vulkan, turning depth clamping on turns
    // clipping against the depth range off.
    rs.depthClampEnable = raster.DepthClipEnable ? VK_FALSE : VK_TRUE;
    // Wireframe falls back to solid fill when the device lacks the feature, so the pipeline can
    // still be built.
    rs.polygonMode = raster.FillMode == 2 && inputs.fillModeNonSolid ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    rs.cullMode = raster.CullMode == 1   ? VK_CULL_MODE_NONE
                  : raster.CullMode == 2 ? VK_CULL_MODE_FRONT_BIT
                                         : VK_CULL_MODE_BACK_BIT;
    rs.frontFace = raster.FrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    // The clamp alone does not switch the bias on, because without a constant or slope part there
    // is nothing to clamp.
    rs.depthBiasEnable = raster.DepthBias != 0 || raster.SlopeScaledDepthBias != 0 ? VK_TRUE : VK_FALSE;
    rs.depthBiasConstantFactor = static_cast<float>(raster.DepthBias);
    rs.depthBiasClamp = raster.DepthBiasClamp;
    rs.depthBiasSlopeFactor = raster.SlopeScaledDepthBias;
    rs.lineWidth = 1.0f;

    state->multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    // Vulkan's sample flags have the value of the count itself, so 4 samples casts to
    // VK_SAMPLE_COUNT_4_BIT.
    state->multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(key.samples);
    state->multisample.alphaToCoverageEnable =
        inputs.blend != nullptr && inputs.blend->AlphaToCoverageEnable ? VK_TRUE : VK_FALSE;

    state->depthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    // Without a depth attachment the zeroed structure stays, which leaves depth and stencil tests
    // off whatever state object is bound.
    if (key.depthFormat != 0) {
        GPU_DEPTH_STENCIL_DESC depth = {};
        depth.DepthEnable = 1;
        depth.DepthWriteMask = 1;
        depth.DepthFunc = 2; // less
        if (inputs.depthStencil != nullptr)
            depth = *inputs.depthStencil;
        VkPipelineDepthStencilStateCreateInfo& ds = state->depthStencil;
        ds.depthTestEnable = depth.DepthEnable ? VK_TRUE : VK_FALSE;
        // Depth is written only when testing is on as well, as in Direct3D, where DepthEnable off
        // also stops writes.
        ds.depthWriteEnable = depth.DepthEnable && depth.DepthWriteMask == 1 ? VK_TRUE : VK_FALSE;
        ds.depthCompareOp = Compare_Op(depth.DepthFunc);
        ds.stencilTestEnable = depth.StencilEnable ? VK_TRUE : VK_FALSE;
        ds.front = Stencil_Face(depth.FrontFace, depth);
        ds.back = Stencil_Face(depth.BackFace, depth);
    }

    // colourCount is the highest bound slot plus one, so gaps are described too: with slots 0 and
    // 2 bound it is 3, and slot 1 gets an entry although its format is 0.
    for (uint32_t i = 0; i < key.colourCount && i < 8; ++i) {
        VkPipelineColorBlendAttachmentState& attachment = state->blendAttachments[i];
        // No blend state means the source replaces the target and all four channels are written.
        if (inputs.blend == nullptr) {
            attachment = {VK_FALSE,
                          VK_BLEND_FACTOR_ONE,
                          VK_BLEND_FACTOR_ZERO,
                          VK_BLEND_OP_ADD,
                          VK_BLEND_FACTOR_ONE,
                          VK_BLEND_FACTOR_ZERO,
                          VK_BLEND_OP_ADD,
                          0xF};
            continue;
        }
        // Without independent blending, Direct3D applies entry 0 to every target, so the other
        // entries are ignored.
        const GPU_RENDER_TARGET_BLEND_DESC& entry =
            inputs.blend->RenderTarget[inputs.blend->IndependentBlendEnable ? i : 0];
        attachment.blendEnable = entry.BlendEnable ? VK_TRUE : VK_FALSE;
        attachment.srcColorBlendFactor = Blend_Factor(entry.SrcBlend);
        attachment.dstColorBlendFactor = Blend_Factor(entry.DestBlend);
        attachment.colorBlendOp = Blend_Op(entry.BlendOp);
        attachment.srcAlphaBlendFactor = Blend_Factor(entry.SrcBlendAlpha);
        attachment.dstAlphaBlendFactor = Blend_Factor(entry.DestBlendAlpha);
        attachment.alphaBlendOp = Blend_Op(entry.BlendOpAlpha);
        attachment.colorWriteMask = entry.RenderTargetWriteMask & 0xF;
    }
    state->colourBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    state->colourBlend.attachmentCount = std::min(key.colourCount, 8u);
    state->colourBlend.pAttachments = state->blendAttachments;

    // The five states listed here plus the optional stride fill the six-entry array exactly;
    // another dynamic state needs a larger array.
    uint32_t dynamicCount = 0;
    for (VkDynamicState dynamicState :
         {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_BLEND_CONSTANTS,
          VK_DYNAMIC_STATE_STENCIL_REFERENCE, VK_DYNAMIC_STATE_PRIMITIVE_TOPOLOGY}) {
        state->dynamicStates[dynamicCount++] = dynamicState;
    }
    // Declared only with bindings, since a pipeline without vertex buffers has no stride for the
    // draw to set.
    if (state->bindingCount > 0)
        state->dynamicStates[dynamicCount++] = VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE;
    state->dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    state->dynamic.dynamicStateCount = dynamicCount;
    state->dynamic.pDynamicStates = state->dynamicStates;

    // All eight are copied, but Vulkan reads just the first colorAttachmentCount; an empty slot's
    // 0 is VK_FORMAT_UNDEFINED.
    for (uint32_t i = 0; i < 8; ++i)
        state->colourFormats[i] = static_cast<VkFormat>(key.colourFormats[i]);
    state->rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    state->rendering.colorAttachmentCount = std::min(key.colourCount, 8u);
    state->rendering.pColorAttachmentFormats = state->colourFormats;
    state->rendering.depthAttachmentFormat = static_cast<VkFormat>(key.depthFormat);
    // The stencil format may be named only for a format with a stencil part, so D32 without
    // stencil must give VK_FORMAT_UNDEFINED.
    const bool hasStencil =
        key.depthFormat == VK_FORMAT_D24_UNORM_S8_UINT || key.depthFormat == VK_FORMAT_D32_SFLOAT_S8_UINT;
    state->rendering.stencilAttachmentFormat =
        hasStencil ? static_cast<VkFormat>(key.depthFormat) : VK_FORMAT_UNDEFINED;
    return true;
}

// Failed builds count towards the time and the frame's builds as well, because they delay the
// frame just the same.
void PipelineStatistics::Add_Build(double milliseconds, bool succeeded)
{
    totalMilliseconds += milliseconds;
    frameMilliseconds += milliseconds;
    ++frameBuilds;
    if (succeeded) {
        ++built;
    } else {
        ++failed;
    }
}

// Builds since the previous call are charged to the frame ending now, so the per-frame sums are
// reset last, after the worst frame and the spikes have used them.
void PipelineStatistics::End_Frame(uint64_t serial, uint64_t barriers, uint64_t transitions, uint64_t renderings)
{
    ++frames;
    // The arguments are running totals, so a frame's share is the difference from the previous
    // call: totals of 40 and then 65 store 25. The last values are updated even when the histories
    // are full. All three vectors grow together, so checking one size is enough.
    if (barrierHistory.size() < MAX_HISTORY) {
        barrierHistory.push_back(static_cast<uint32_t>(barriers - lastBarriers));
        transitionHistory.push_back(static_cast<uint32_t>(transitions - lastTransitions));
        renderingHistory.push_back(static_cast<uint32_t>(renderings - lastRenderings));
    }
    lastBarriers = barriers;
    lastTransitions = transitions;
    lastRenderings = renderings;
    if (frameBuilds > 0) {
        ++framesWithBuilds;
        // A strict comparison keeps the earliest frame when two are equally slow.
        if (frameMilliseconds > worstMilliseconds) {
            worstMilliseconds = frameMilliseconds;
            worstBuilds = frameBuilds;
            worstSerial = serial;
        }
        if (frameMilliseconds >= 2.0) {
            ++framesOver2Ms;
            // Only the first 16 slow frames are listed; framesOver2Ms keeps counting beyond them.
            if (spikes.size() < MAX_SPIKES)
                spikes.push_back({serial, frameBuilds, static_cast<float>(frameMilliseconds)});
        }
    }
    frameMilliseconds = 0;
    frameBuilds = 0;
}

namespace {

struct MedianAndMax {
    uint32_t median = 0;
    uint32_t maximum = 0;
};

// Takes a copy because sorting would destroy the frame order of the stored history. With an even
// count the upper middle value is the median: 1, 2, 3, 4 gives 3. An empty history gives zeros.
MedianAndMax Median_And_Max(std::vector<uint32_t> history)
{
    if (history.empty())
        return {};
    std::sort(history.begin(), history.end());
    return {history[history.size() / 2], history.back()};
}

} // namespace

void PipelineStatistics::Format(char* out, uint32_t size, size_t cachedPipelines, uint64_t totalBarriers,
                                uint64_t totalTransitions) const
{
    if (out == nullptr || size == 0)
        return;
    const MedianAndMax barriers = Median_And_Max(barrierHistory);
    const MedianAndMax transitions = Median_And_Max(transitionHistory);
    const MedianAndMax renderings = Median_And_Max(renderingHistory);
    int written = std::snprintf(
        out, size,
        "VULKANPIPELINES frames %u built %u failed %u time %.1f ms frames_with_builds %u over_2ms %u worst_frame %.1f "
        "ms (%u, frame %" PRIu64 ") disk_cache %u KB in_memory %u per_frame_median barriers %u transitions %u "
        "renderings %u per_frame_max barriers %u transitions %u renderings %u total barriers %" PRIu64
        " transitions %" PRIu64,
        frames, built, failed, totalMilliseconds, framesWithBuilds, framesOver2Ms, worstMilliseconds, worstBuilds,
        worstSerial, loadedKilobytes, static_cast<uint32_t>(cachedPipelines), barriers.median, transitions.median,
        renderings.median, barriers.maximum, transitions.maximum, renderings.maximum, totalBarriers, totalTransitions);
    // snprintf returns the length the full text would have had, so written can reach or pass size
    // once the text is cut. The loop must stop then, or size - written would wrap and out +
    // written would point past the buffer. Entries read serial:builds:milliseconds, for example "
    // spikes 812:3:4.2,900:1:2.5".
    for (size_t i = 0; i < spikes.size() && written > 0 && static_cast<uint32_t>(written) < size; ++i) {
        const int more =
            std::snprintf(out + written, size - written, "%s%" PRIu64 ":%u:%.1f", i == 0 ? " spikes " : ",",
                          spikes[i].serial, spikes[i].builds, static_cast<double>(spikes[i].milliseconds));
        if (more < 0)
            break;
        written += more;
    }
}

namespace {

constexpr uint32_t CACHE_MAGIC = 0x4350564F; // "OVPC"
constexpr uint32_t CACHE_VERSION = 1;

// Appends the value's bytes as they lie in memory, so T must be trivially copyable and have a
// fixed width to keep the file layout stable.
template <class T>
void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies the bytes out because the data may not be aligned for T. The offset is not checked here;
// callers first make sure the whole header is present.
template <class T>
T Get(std::string_view bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

// Header: magic, version, vendor id, device id (32-bit each), cache UUID (16 bytes), driver version,
// 4 zero bytes, data size and the data's FNV-1a hash (64-bit each); little-endian.
std::string Wrap_Pipeline_Cache(const PipelineCacheIdentity& identity, const void* data, size_t size)
{
    // The order of these writes is the file format: Unwrap_Pipeline_Cache reads the same fields at
    // fixed offsets 0, 4, 8, 12, 16, 32, 36, 40 and 48, with the data from 56. A change here needs
    // the same change there and a new CACHE_VERSION.
    std::string file;
    file.reserve(PIPELINE_CACHE_HEADER_BYTES + size);
    Put(file, CACHE_MAGIC);
    Put(file, CACHE_VERSION);
    Put(file, identity.vendorId);
    Put(file, identity.deviceId);
    file.append(reinterpret_cast<const char*>(identity.cacheUuid), VK_UUID_SIZE);
    Put(file, identity.driverVersion);
    Put(file, uint32_t{0});
    // Widened to 64 bits so that the field does not depend on the width of size_t.
    Put(file, static_cast<uint64_t>(size));
    Put(file, Fnv1a64(data, size));
    file.append(static_cast<const char*>(data), size);
    return file;
}

// On success data is a view into file, not a copy, and is valid only as long as file's bytes are.
// On false data is left untouched.
bool Unwrap_Pipeline_Cache(const PipelineCacheIdentity& identity, std::string_view file, std::string_view* data)
{
    // Must come first: the fixed-offset reads and the subtraction in the size check below depend
    // on a complete header.
    if (file.size() < PIPELINE_CACHE_HEADER_BYTES)
        return false;
    if (Get<uint32_t>(file, 0) != CACHE_MAGIC || Get<uint32_t>(file, 4) != CACHE_VERSION)
        return false;
    if (Get<uint32_t>(file, 8) != identity.vendorId || Get<uint32_t>(file, 12) != identity.deviceId)
        return false;
    if (std::memcmp(file.data() + 16, identity.cacheUuid, VK_UUID_SIZE) != 0)
        return false;
    if (Get<uint32_t>(file, 32) != identity.driverVersion || Get<uint32_t>(file, 36) != 0)
        return false;
    const uint64_t size = Get<uint64_t>(file, 40);
    // The size must match exactly, so cut files and files with extra bytes are both refused: a
    // 1056-byte file has to state 1000. Empty data is refused as well.
    if (size == 0 || size != file.size() - PIPELINE_CACHE_HEADER_BYTES)
        return false;
    const std::string_view payload = file.substr(PIPELINE_CACHE_HEADER_BYTES);
    // Hashed last, once the size is known to be right, since this is the one check that reads the
    // whole payload.
    if (Get<uint64_t>(file, 48) != Fnv1a64(payload.data(), payload.size()))
        return false;
    *data = payload;
    return true;
}

} // namespace vkdev
