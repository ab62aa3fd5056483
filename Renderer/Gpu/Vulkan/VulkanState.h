#pragma once
// The Vulkan back end's state objects: blend, depth-stencil and rasterizer states and input layouts
// only hold their descriptions until a pipeline is built from them; sampler states hold their Vulkan
// sampler; queries hold a pool of one query. Destroying a state object or an input layout forgets the
// pipelines built with it. Render thread only, except the atomic reference count.

#include <cstdint>
#include <vector>

#include "Renderer/Gpu/GpuTypes.h"
#include "Renderer/Gpu/Vulkan/VulkanObject.h"

namespace vkdev {

// A blend, depth-stencil or rasterizer state: the description, copied at creation.
template <class Interface, class Desc>
class StateObject final : public Object<Interface> {
public:
    StateObject(Gpu& gpu, const Desc& stateDesc) : Object<Interface>(gpu), desc(stateDesc) {}
    void* Get_Native() override { return this; }
    const Desc& Description() const { return desc; }

private:
    ~StateObject() override;
    const Desc desc;
};

using BlendState = StateObject<GpuBlendState, GPU_BLEND_DESC>;
using DepthStencilState = StateObject<GpuDepthStencilState, GPU_DEPTH_STENCIL_DESC>;
using RasterizerState = StateObject<GpuRasterizerState, GPU_RASTERIZER_DESC>;

struct InputElement {
    char semanticName[32]; // upper-cased, trailing digits removed
    uint32_t semanticIndex;
    uint32_t format; // VkFormat
    uint32_t slot;   // 0..15
    uint32_t offset; // bytes within the slot's vertex
    uint8_t perInstance;
};

class InputLayout final : public Object<GpuInputLayout> {
public:
    static constexpr uint32_t APPEND = 0xFFFFFFFF;
    static constexpr uint32_t SLOT_COUNT = 16;

    // GpuDevice::CreateInputLayout: E_INVALIDARG for a null array with a non-zero count, an input slot
    // above 15 or a format without a Vulkan format; S_FALSE without out; else S_OK.
    static HRESULT Create(Gpu& gpu, const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, GpuInputLayout** out);

    void* Get_Native() override { return this; }
    const std::vector<InputElement>& Elements() const { return elements; }
    // Bit n: slot n is named by an element.
    uint32_t Slot_Mask() const { return slotMask; }

private:
    explicit InputLayout(Gpu& gpu) : Object<GpuInputLayout>(gpu) {}
    ~InputLayout() override;
    std::vector<InputElement> elements;
    uint32_t slotMask = 0;
};

class SamplerState final : public Object<GpuSamplerState>, public NativeHolder {
public:
    // GpuDevice::CreateSamplerState: E_INVALIDARG without a description, S_FALSE without out, E_FAIL
    // when Vulkan refuses the sampler, else S_OK.
    static HRESULT Create(Gpu& gpu, const GPU_SAMPLER_DESC* desc, GpuSamplerState** out);
    void* Get_Native() override { return this; }
    VkSampler Sampler() const { return sampler; }
    const GPU_SAMPLER_DESC& Description() const { return desc; }
    void Drop_Native() override;

private:
    SamplerState(Gpu& gpu, const GPU_SAMPLER_DESC& samplerDesc);
    ~SamplerState() override;
    const GPU_SAMPLER_DESC desc;
    VkSampler sampler = VK_NULL_HANDLE;
};

// Query kinds (GPU_QUERY_DESC::Query).
enum QueryKind : uint32_t {
    QUERY_EVENT = 0,
    QUERY_OCCLUSION = 1,
    QUERY_TIMESTAMP = 2,
    QUERY_TIMESTAMP_DISJOINT = 3,
    QUERY_PIPELINE_STATISTICS = 4,
};

// The statistics a pipeline-statistics query records (input-assembly vertices and primitives,
// vertex-shader invocations, clipping invocations and primitives, fragment-shader invocations,
// tessellation-control patches and tessellation-evaluation invocations), in bit order.
inline constexpr VkQueryPipelineStatisticFlags QUERY_STATISTICS_MASK = 0x3E7;
inline constexpr uint32_t QUERY_STATISTICS_COUNT = 8;

class Query final : public Object<GpuQuery>, public NativeHolder {
public:
    // GpuDevice::CreateQuery: E_INVALIDARG without a description, S_FALSE without out, else S_OK, also
    // when no pool could be made (such a query never completes).
    static HRESULT Create(Gpu& gpu, const GPU_QUERY_DESC* desc, GpuQuery** out);
    void* Get_Native() override { return this; }

    const GPU_QUERY_DESC& Description() const { return desc; }
    VkQueryPool Pool() const { return pool; }
    uint64_t endSerial = 0;
    bool ended = false;
    bool active = false; // between Begin and End of a statistics query
    void Drop_Native() override;

private:
    Query(Gpu& gpu, const GPU_QUERY_DESC& queryDesc);
    ~Query() override;
    const GPU_QUERY_DESC desc;
    VkQueryPool pool = VK_NULL_HANDLE;
};

// The object behind an interface pointer of this back end (null for null).
template <class T, class Interface>
T* Native_Of(Interface* object)
{
    return object != nullptr ? static_cast<T*>(object->Get_Native()) : nullptr;
}

} // namespace vkdev
