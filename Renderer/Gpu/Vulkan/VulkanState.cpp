// State objects, input layouts, samplers and queries of the Vulkan back end, with the query slots of
// the context.
#include "Renderer/Gpu/Vulkan/VulkanState.h"

#include <cstring>

#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanPipeline.h"

namespace vkdev {
namespace {

// Shared by the blend, depth-stencil and rasterizer creators. out is cleared first so that a
// failing call leaves null, and the description is checked before out, so a null description is an
// error even without out. No Vulkan object is made here.
template <class Interface, class Desc>
HRESULT Create_State(Gpu& gpu, const Desc* desc, Interface** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (desc == nullptr)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    *out = new StateObject<Interface, Desc>(gpu, *desc);
    return S_OK;
}

} // namespace

template <class Interface, class Desc>
StateObject<Interface, Desc>::~StateObject()
{
    // The base class depends on a template parameter, so its members are found only through
    // this->.
    this->Owner().Forget_Pipelines(this->Object_Id());
}

// The destructor is defined in this file alone, so other files can link against it only for the
// types instantiated here; a further state type needs its own line.
template class StateObject<GpuBlendState, GPU_BLEND_DESC>;
template class StateObject<GpuDepthStencilState, GPU_DEPTH_STENCIL_DESC>;
template class StateObject<GpuRasterizerState, GPU_RASTERIZER_DESC>;

HRESULT InputLayout::Create(Gpu& gpu, const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, GpuInputLayout** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (elements == nullptr && count != 0)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    auto* layout = new InputLayout(gpu);
    if (Translate_Input_Elements(elements, count, gpu.Depth_Format(), &layout->elements) != S_OK) {
        layout->Release();
        return E_INVALIDARG;
    }
    // Elements sharing a slot set the same bit: slots 0, 0 and 2 give mask 5.
    for (const InputElement& element : layout->elements)
        layout->slotMask |= 1u << element.slot;
    *out = layout;
    return S_OK;
}

InputLayout::~InputLayout()
{
    Owner().Forget_Pipelines(Object_Id());
}

HRESULT SamplerState::Create(Gpu& gpu, const GPU_SAMPLER_DESC* desc, GpuSamplerState** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (desc == nullptr)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    auto* state = new SamplerState(gpu, *desc);
    const VkSamplerCreateInfo info = Translate_Sampler(*desc, gpu.Properties().limits.maxSamplerAnisotropy);
    if (gpu.Device() == VK_NULL_HANDLE ||
        vkCreateSampler(gpu.Device(), &info, nullptr, &state->sampler) != VK_SUCCESS) {
        // Release leads to the destructor, which passes a non-null handle to Defer_Destroy, so the
        // handle is reset after a failed call.
        state->sampler = VK_NULL_HANDLE;
        state->Release();
        return E_FAIL;
    }
    *out = state;
    return S_OK;
}

SamplerState::SamplerState(Gpu& gpu, const GPU_SAMPLER_DESC& samplerDesc)
    : Object<GpuSamplerState>(gpu), desc(samplerDesc)
{
    gpu.List_Native_Holder(this);
}

SamplerState::~SamplerState()
{
    Drop_Native();
    Owner().Unlist_Native_Holder(this);
}

// Vulkan forbids destroying a sampler that pending commands still use, so the handle goes to
// Defer_Destroy. Clearing it makes a repeated call do nothing, as when the destructor runs after
// an earlier drop.
void SamplerState::Drop_Native()
{
    if (sampler != VK_NULL_HANDLE)
        Owner().Defer_Destroy(VK_OBJECT_TYPE_SAMPLER, reinterpret_cast<uint64_t>(sampler), nullptr);
    sampler = VK_NULL_HANDLE;
}

HRESULT Query::Create(Gpu& gpu, const GPU_QUERY_DESC* desc, GpuQuery** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (desc == nullptr)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    auto* query = new Query(gpu, *desc);
    VkQueryPoolCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    info.queryCount = 1;
    // Timestamp queries need a pool, and so do statistics queries where the device offers them;
    // other kinds keep a null pool, and End merely records a serial for them.
    bool wanted = false;
    if (desc->Query == QUERY_TIMESTAMP) {
        info.queryType = VK_QUERY_TYPE_TIMESTAMP;
        wanted = true;
    } else if (desc->Query == QUERY_PIPELINE_STATISTICS && gpu.Pipeline_Statistics_Query()) {
        info.queryType = VK_QUERY_TYPE_PIPELINE_STATISTICS;
        info.pipelineStatistics = QUERY_STATISTICS_MASK;
        wanted = true;
    }
    if (wanted && gpu.Device() != VK_NULL_HANDLE &&
        vkCreateQueryPool(gpu.Device(), &info, nullptr, &query->pool) != VK_SUCCESS) {
        query->pool = VK_NULL_HANDLE; // such a query never completes
    }
    *out = query;
    return S_OK;
}

Query::Query(Gpu& gpu, const GPU_QUERY_DESC& queryDesc) : Object<GpuQuery>(gpu), desc(queryDesc)
{
    gpu.List_Native_Holder(this);
}

Query::~Query()
{
    // End comes first: it may still record vkCmdEndQuery on the pool, and it clears
    // activeStatisticsQuery, which would otherwise point at a freed object and block later Begin
    // calls.
    if (active)
        Owner().End(this);
    Drop_Native();
    Owner().Unlist_Native_Holder(this);
}

void Query::Drop_Native()
{
    if (pool != VK_NULL_HANDLE)
        Owner().Defer_Destroy(VK_OBJECT_TYPE_QUERY_POOL, reinterpret_cast<uint64_t>(pool), nullptr);
    pool = VK_NULL_HANDLE;
}

HRESULT Gpu::CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, const void*, size_t,
                               GpuInputLayout** out)
{
    return InputLayout::Create(*this, elements, count, out);
}
HRESULT Gpu::CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out)
{
    return Create_State(*this, desc, out);
}
HRESULT Gpu::CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC* desc, GpuDepthStencilState** out)
{
    return Create_State(*this, desc, out);
}
HRESULT Gpu::CreateRasterizerState(const GPU_RASTERIZER_DESC* desc, GpuRasterizerState** out)
{
    return Create_State(*this, desc, out);
}
HRESULT Gpu::CreateSamplerState(const GPU_SAMPLER_DESC* desc, GpuSamplerState** out)
{
    return SamplerState::Create(*this, desc, out);
}
HRESULT Gpu::CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out)
{
    return Query::Create(*this, desc, out);
}

void Gpu::Begin(GpuQuery* object)
{
    if (object == nullptr || !Accept(object))
        return;
    Query& query = *Native_Of<Query>(object);
    // Vulkan allows one active query of a type per command buffer, so a Begin is ignored while
    // another statistics query runs. Other kinds have no beginning.
    if (query.Description().Query != QUERY_PIPELINE_STATISTICS || query.active || activeStatisticsQuery != nullptr)
        return;
    if (query.Pool() == VK_NULL_HANDLE || !Recording())
        return;
    // A query must be reset before it is begun, and Vulkan does not allow the reset command inside
    // a rendering scope. A query begun outside rendering must also end outside it, so End leaves
    // rendering as well.
    End_Rendering();
    vkCmdResetQueryPool(Main_Commands(), query.Pool(), 0, 1);
    vkCmdBeginQuery(Main_Commands(), query.Pool(), 0, 0);
    query.active = true;
    query.ended = false;
    activeStatisticsQuery = &query;
}

void Gpu::End(GpuQuery* object)
{
    if (object == nullptr || !Accept(object))
        return;
    Query& query = *Native_Of<Query>(object);
    switch (query.Description().Query) {
    case QUERY_TIMESTAMP:
        if (query.Pool() == VK_NULL_HANDLE || !hostQueryReset || !Recording())
            return;
        // A query the GPU has yet to write must not be reset, so this End is dropped and the
        // earlier one keeps its result.
        if (query.ended && query.endSerial > completedSerial)
            return; // the previous End is still in flight
        // The host reset records no command, so unlike Begin this path can stay inside a rendering
        // scope.
        vkResetQueryPool(device, query.Pool(), 0, 1);
        vkCmdWriteTimestamp2(Main_Commands(), VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, query.Pool(), 0);
        break;
    case QUERY_PIPELINE_STATISTICS:
        if (!query.active)
            return;
        // Without a recording there is no command buffer to end the query in, but the flags are
        // still cleared so that a later Begin is not blocked.
        if (Recording()) {
            End_Rendering();
            vkCmdEndQuery(Main_Commands(), query.Pool(), 0);
        }
        query.active = false;
        if (activeStatisticsQuery == &query)
            activeStatisticsQuery = nullptr;
        break;
    default: break; // no GPU work
    }
    // GetData holds back until completedSerial reaches this value: with endSerial 7 it returns
    // S_FALSE at 6 and goes on to the result at 7.
    query.endSerial = nextSerial;
    query.ended = true;
}

// S_FALSE tells the caller to ask again later. Once a result is there, a null or too small buffer
// still gets S_OK, but nothing is written to it.
HRESULT Gpu::GetData(GpuQuery* object, void* data, uint32_t size, uint32_t)
{
    if (object == nullptr)
        return E_INVALIDARG;
    if (!Accept(object))
        return E_INVALIDARG;
    Query& query = *Native_Of<Query>(object);
    if (!query.ended || query.endSerial > completedSerial)
        return S_FALSE;
    switch (query.Description().Query) {
    case QUERY_TIMESTAMP: {
        if (query.Pool() == VK_NULL_HANDLE)
            return S_FALSE;
        uint64_t ticks = 0;
        // No wait flag is passed, so an unfinished query makes the call return at once instead of
        // blocking.
        if (vkGetQueryPoolResults(device, query.Pool(), 0, 1, sizeof ticks, &ticks, sizeof ticks,
                                  VK_QUERY_RESULT_64_BIT) != VK_SUCCESS) {
            return S_FALSE;
        }
        if (data != nullptr && size >= sizeof ticks)
            std::memcpy(data, &ticks, sizeof ticks);
        return S_OK;
    }
    case QUERY_TIMESTAMP_DISJOINT:
        if (data != nullptr && size >= 16) {
            const float period = properties.limits.timestampPeriod;
            // timestampPeriod is in nanoseconds per tick: a period of 10 gives 100000000 ticks per
            // second. A period of 0 gives 1 instead of a division by zero.
            const uint64_t frequency = period > 0 ? static_cast<uint64_t>(1e9 / period) : 1;
            const uint32_t disjoint = 0;
            std::memcpy(data, &frequency, 8);
            std::memcpy(static_cast<uint8_t*>(data) + 8, &disjoint, 4);
        }
        return S_OK;
    case QUERY_PIPELINE_STATISTICS: {
        if (query.Pool() == VK_NULL_HANDLE)
            return S_FALSE;
        // Vulkan packs one value per requested statistic, lowest bit first. The mask leaves out
        // bits 3 and 4, the geometry-shader counts, so counts[3] belongs to bit 5, clipping
        // invocations, and the record below has zeroes in the geometry places.
        uint64_t counts[QUERY_STATISTICS_COUNT] = {};
        if (vkGetQueryPoolResults(device, query.Pool(), 0, 1, sizeof counts, counts, sizeof counts,
                                  VK_QUERY_RESULT_64_BIT) != VK_SUCCESS) {
            return S_FALSE;
        }
        // Direct3D order: IA vertices, IA primitives, VS, GS, GS primitives, clipping invocations,
        // clipping primitives, PS, HS, DS, CS.
        const uint64_t record[11] = {counts[0], counts[1], counts[2], 0,         0, counts[3],
                                     counts[4], counts[5], counts[6], counts[7], 0};
        if (data != nullptr && size >= sizeof record)
            std::memcpy(data, record, sizeof record);
        return S_OK;
    }
    default: return S_FALSE; // event and occlusion queries never complete on this back end
    }
}

} // namespace vkdev
