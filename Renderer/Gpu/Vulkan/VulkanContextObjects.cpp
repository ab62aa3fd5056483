// Objects the context makes once per device: the descriptor set layouts and pipeline layout, the
// pipeline cache (from its file), and the fallback texture, buffer and sampler that stand in for empty
// slots.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// 65536 bytes hold 4096 constants of 16 bytes, the unit in which Uniform_Buffer_Range counts.
constexpr uint32_t FALLBACK_BUFFER_BYTES = 65536;
// Indexed by the same stage number as setLayouts, so this order decides which shader stage sees
// which descriptor set: 0 vertex, 1 fragment, 2 tessellation control, 3 tessellation evaluation.
constexpr VkShaderStageFlags STAGE_FLAGS[Gpu::STAGE_COUNT] = {VK_SHADER_STAGE_VERTEX_BIT, VK_SHADER_STAGE_FRAGMENT_BIT,
                                                              VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT,
                                                              VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT};

// Takes Direct3D 11 address mode numbers. A descriptor field left at 0 falls to the default and
// repeats.
VkSamplerAddressMode Address_Mode(uint32_t mode)
{
    switch (mode) {
    case 2: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case 3: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case 4: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case 5: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    default: return VK_SAMPLER_ADDRESS_MODE_REPEAT; // 1 wrap and anything unknown
    }
}

} // namespace

// Turns a window counted in 16-byte constants into a byte offset and length. With byteWidth 256,
// firstConstant 4 and constantCount 8 the offset is 64, 192 bytes remain and the range is 128; a
// constantCount of 0 takes all 192.
UniformRange Uniform_Buffer_Range(uint32_t byteWidth, uint32_t firstConstant, uint32_t constantCount, uint32_t maxRange)
{
    // Widened before multiplying: firstConstant 0x10000000 times 16 is 2^32, which would wrap to 0
    // in 32 bits and pass the test below.
    const uint64_t offset = static_cast<uint64_t>(firstConstant) * 16;
    if (offset >= byteWidth)
        return {true, 0, 0}; // nothing of the buffer is left to bind
    // The offset is now below byteWidth, so this unsigned subtraction cannot wrap and leaves at
    // least 1 byte.
    uint64_t range = byteWidth - offset;
    if (constantCount != 0)
        range = std::min<uint64_t>(range, static_cast<uint64_t>(constantCount) * 16);
    // A window longer than maxRange is cut short, not refused.
    range = std::min<uint64_t>(range, maxRange);
    return {false, offset, range};
}

// Unpacks the Direct3D filter number bit by bit: 0x1 is linear mip, 0x4 linear mag, 0x10 linear
// min, 0x40 anisotropic, 0x80 comparison. For example 0x94 gives linear min and mag, nearest mip
// and comparison on.
VkSamplerCreateInfo Translate_Sampler(const GPU_SAMPLER_DESC& desc, float maxAnisotropyLimit)
{
    VkSamplerCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    const uint32_t filter = desc.Filter;
    const bool anisotropic = (filter & 0x40) != 0;
    info.magFilter = (filter & 0x4) || anisotropic ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = (filter & 0x10) || anisotropic ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = (filter & 0x1) || anisotropic ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = Address_Mode(desc.AddressU);
    info.addressModeV = Address_Mode(desc.AddressV);
    info.addressModeW = Address_Mode(desc.AddressW);
    info.mipLodBias = desc.MipLODBias;
    // With MaxAnisotropy 0 or 1 the feature stays off, but the filters chosen above remain linear.
    info.anisotropyEnable = anisotropic && desc.MaxAnisotropy > 1 ? VK_TRUE : VK_FALSE;
    // A MaxAnisotropy of 0 is raised to 1, the lowest value Vulkan accepts when anisotropy is
    // enabled; the device limit is applied after that.
    const float anisotropy = static_cast<float>(std::clamp<uint32_t>(desc.MaxAnisotropy, 1, 16));
    info.maxAnisotropy = std::min(anisotropy, maxAnisotropyLimit);
    // Both bits of the field are tested, because 0x100 and 0x180 are the minimum and maximum
    // reductions and must not switch comparison on.
    info.compareEnable = (filter & 0x180) == 0x80 ? VK_TRUE : VK_FALSE;
    // Direct3D numbers the comparisons 1 to 8 in the order Vulkan numbers them 0 to 7, so
    // less-equal goes from 4 to 3. The range test keeps an unset 0 from being shifted below the
    // first value.
    info.compareOp = desc.ComparisonFunc >= 1 && desc.ComparisonFunc <= 8
                         ? static_cast<VkCompareOp>(desc.ComparisonFunc - 1)
                         : VK_COMPARE_OP_ALWAYS;
    info.minLod = desc.MinLOD;
    // FLT_MAX, the usual Direct3D value for no limit, becomes 1000, which equals
    // VK_LOD_CLAMP_NONE.
    info.maxLod = std::min(desc.MaxLOD, 1000.0f);
    const float* border = desc.BorderColor;
    // Core Vulkan has only fixed border colours. All zeros, alpha included, gives transparent
    // black; the white test ignores alpha; every other colour ends as opaque black.
    if (border[0] == 0 && border[1] == 0 && border[2] == 0 && border[3] == 0) {
        info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    } else if (border[0] >= 1.0f && border[1] >= 1.0f && border[2] >= 1.0f) {
        info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    } else {
        info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    }
    return info;
}

// The reference stays with fallbackBuffer: unlike Get_Back_Buffer, this adds none for the caller.
GpuBuffer* Gpu::Fallback_Buffer() const
{
    return fallbackBuffer.Get();
}

// Needs the device and allocator, and Create calls it after Begin_Frame. The first failure returns
// false and leaves the earlier objects in their members, where Release_Context_Objects finds them.
bool Gpu::Init_Context_Objects()
{
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        bindings.clear();
        auto add = [&](uint32_t first, uint32_t count, VkDescriptorType type) {
            for (uint32_t i = 0; i < count; ++i)
                bindings.push_back({first + i, type, 1, STAGE_FLAGS[stage], nullptr});
        };
        // Each register kind has its own block of binding numbers, and shaders must be built with
        // the same offsets: t3 is binding 19 and s3 is binding 35. Bindings 14 and 15 stay unused.
        add(0, CONSTANT_BUFFER_SLOTS, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER); // b0..b13
        add(16, RESOURCE_SLOTS, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);        // t0..t15
        add(32, RESOURCE_SLOTS, VK_DESCRIPTOR_TYPE_SAMPLER);              // s0..s15
        VkDescriptorSetLayoutCreateInfo layoutInfo = {};
        layoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        layoutInfo.bindingCount = static_cast<uint32_t>(bindings.size());
        layoutInfo.pBindings = bindings.data();
        if (vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &setLayouts[stage]) != VK_SUCCESS) {
            // A failed create leaves the handle undefined, and Release_Context_Objects destroys
            // whatever is not null.
            setLayouts[stage] = VK_NULL_HANDLE;
            return false;
        }
    }
    VkPipelineLayoutCreateInfo pipelineInfo = {};
    pipelineInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    // The set number equals the stage number, and this one layout covers every stage.
    pipelineInfo.setLayoutCount = STAGE_COUNT;
    pipelineInfo.pSetLayouts = setLayouts;
    if (vkCreatePipelineLayout(device, &pipelineInfo, nullptr, &pipelineLayout) != VK_SUCCESS) {
        pipelineLayout = VK_NULL_HANDLE;
        return false;
    }
    Load_Pipeline_Cache();

    GPU_TEXTURE2D_DESC textureDesc = {};
    textureDesc.Width = textureDesc.Height = 1;
    textureDesc.MipLevels = textureDesc.ArraySize = 1;
    textureDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    textureDesc.SampleDesc.Count = 1;
    textureDesc.Usage = D3D11_USAGE_DEFAULT;
    textureDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const uint32_t zeroTexel = 0;
    const GPU_SUBRESOURCE_DATA texel = {&zeroTexel, 4, 4};
    if (FAILED(CreateTexture2D(&textureDesc, &texel, fallbackTexture.Put())))
        return false;
    VkImageViewCreateInfo viewInfo = {};
    viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    viewInfo.image = static_cast<Texture*>(static_cast<ResourceBase*>(fallbackTexture->Get_Native()))->Image();
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = VK_FORMAT_R8G8B8A8_UNORM;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (vkCreateImageView(device, &viewInfo, nullptr, &fallbackView) != VK_SUCCESS) {
        fallbackView = VK_NULL_HANDLE;
        return false;
    }

    GPU_BUFFER_DESC bufferDesc = {};
    bufferDesc.ByteWidth = FALLBACK_BUFFER_BYTES;
    bufferDesc.Usage = D3D11_USAGE_DEFAULT;
    // Both bind flags are set so that the same zeros can serve constant and vertex buffer slots.
    bufferDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_VERTEX_BUFFER;
    const std::vector<uint8_t> zeros(FALLBACK_BUFFER_BYTES, 0);
    const GPU_SUBRESOURCE_DATA bytes = {zeros.data(), 0, 0};
    if (FAILED(CreateBuffer(&bufferDesc, &bytes, fallbackBuffer.Put())))
        return false;

    GPU_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = 0x15;                                              // min, mag and mip linear
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = 3; // clamp
    samplerDesc.MaxAnisotropy = 1;
    samplerDesc.ComparisonFunc = 1; // never
    samplerDesc.MaxLOD = FLT_MAX;
    // Filter 0x15 with MaxAnisotropy 1 yields neither anisotropy nor comparison, so ComparisonFunc
    // only supplies a valid enum value here.
    const VkSamplerCreateInfo samplerInfo = Translate_Sampler(samplerDesc, properties.limits.maxSamplerAnisotropy);
    if (vkCreateSampler(device, &samplerInfo, nullptr, &fallbackSampler) != VK_SUCCESS) {
        fallbackSampler = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Destroys without waiting, so the GPU must be idle first, as Teardown ensures. The null checks
// let it run after an Init_Context_Objects that stopped halfway.
void Gpu::Release_Context_Objects()
{
    Save_Pipeline_Cache();
    Destroy_Pipelines();
    if (pipelineLayout != VK_NULL_HANDLE)
        vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
    pipelineLayout = VK_NULL_HANDLE;
    for (VkDescriptorSetLayout& layout : setLayouts) {
        if (layout != VK_NULL_HANDLE)
            vkDestroyDescriptorSetLayout(device, layout, nullptr);
        layout = VK_NULL_HANDLE;
    }
    // The view goes before fallbackTexture gives up the image it was made from.
    if (fallbackView != VK_NULL_HANDLE)
        vkDestroyImageView(device, fallbackView, nullptr);
    fallbackView = VK_NULL_HANDLE;
    if (fallbackSampler != VK_NULL_HANDLE)
        vkDestroySampler(device, fallbackSampler, nullptr);
    fallbackSampler = VK_NULL_HANDLE;
    fallbackTexture.Reset();
    fallbackBuffer.Reset();
    // The releases above may have queued destructions on a frame; with the GPU idle they need not
    // wait for a fence.
    for (FrameRecord& frame : frames)
        Run_Deferred_Destructions(frame.deferred);
}

} // namespace vkdev
