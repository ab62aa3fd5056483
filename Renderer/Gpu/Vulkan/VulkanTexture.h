#pragma once
// 2D textures of the Vulkan back end (GpuDevice::CreateTexture2D) and their views.
//
// A texture tracks one image layout for the whole image (all mips and layers); every layout barrier
// moves the whole image. Creation, uploads and copies leave it in its resting layout: shader
// read-only with the shader-resource flag, else colour attachment, else depth-stencil attachment,
// else transfer destination. Staging textures have no image, only one host-visible buffer laid out as
// array slices outer, mips inner, each subresource 16-byte aligned.

#include <cstdint>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuTypes.h"
#include "Renderer/Gpu/Vulkan/VulkanFormat.h"
#include "Renderer/Gpu/Vulkan/VulkanObject.h"

namespace vkdev {

struct SubresourceLayout {
    uint64_t offset;
    uint32_t rowPitch;
    uint32_t depthPitch;
};

// Staging memory of one map/unmap cycle of a dynamic texture subresource.
struct DynamicUpload {
    bool pending = false; // true from the map to its unmap
    AllocationRecord memory;
    uint64_t size = 0;
    uint32_t rowPitch = 0;
    uint32_t unmapCount = 0;
    uint64_t unmapSerial = 0;
};

class Texture final : public Object<GpuTexture2D>, public ResourceBase, public NativeHolder {
public:
    static constexpr uint32_t DYNAMIC_RECORDS = 16;

    // Builds the texture (image or staging memory, first contents); null when that fails (the half-built
    // texture is released). initial may be null, else it has one entry per subresource.
    static Texture* Create(Gpu& gpu, const GPU_TEXTURE2D_DESC& desc, const GPU_SUBRESOURCE_DATA* initial);

    // The DXGI format the texture's image is made in: a typeless depth format that is not bound as
    // depth becomes a colour format (R32 → R32_FLOAT, R16 → R16_UNORM).
    static uint32_t Image_Format_Of(const GPU_TEXTURE2D_DESC& desc);

    void* Get_Native() override { return static_cast<ResourceBase*>(this); }
    void GetDesc(void* out) override;

    const GPU_TEXTURE2D_DESC& Desc() const { return desc; }
    const VulkanFormatInfo& Format() const { return *format; }
    bool Is_Staging() const { return desc.Usage == D3D11_USAGE_STAGING; }
    uint32_t Subresource_Count() const { return desc.MipLevels * desc.ArraySize; }
    uint32_t Mip_Width(uint32_t mip) const { return Mip_Size(desc.Width, mip); }
    uint32_t Mip_Height(uint32_t mip) const { return Mip_Size(desc.Height, mip); }
    static uint32_t Mip_Size(uint32_t size, uint32_t mip) { return mip < 32 && (size >> mip) > 1 ? size >> mip : 1; }
    VkImage Image() const { return image; }
    VkImageLayout Layout() const { return layout; }
    void Set_Layout(VkImageLayout newLayout) { layout = newLayout; }
    VkImageLayout Resting_Layout() const;
    VkSampleCountFlagBits Samples() const { return samples; }
    const AllocationRecord& Staging() const { return staging; }
    const SubresourceLayout& Staging_Layout(uint32_t subresource) const { return stagingLayout[subresource]; }
    DynamicUpload& Dynamic_Record(uint32_t subresource) { return dynamicUploads[subresource]; }

    void Drop_Native() override;

private:
    Texture(Gpu& gpu, const GPU_TEXTURE2D_DESC& textureDesc);
    ~Texture() override;
    bool Build_Staging(const GPU_SUBRESOURCE_DATA* initial);
    bool Build_Image(const GPU_SUBRESOURCE_DATA* initial);

    GPU_TEXTURE2D_DESC desc;
    const VulkanFormatInfo* format = nullptr;
    VkImage image = VK_NULL_HANDLE;
    VmaAllocation imageMemory = nullptr;
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    AllocationRecord staging;
    std::vector<SubresourceLayout> stagingLayout;
    DynamicUpload dynamicUploads[DYNAMIC_RECORDS];
};

// What every view kind holds; Get_Native of a view returns it.
struct ViewBase {
    Texture* texture = nullptr; // counted
    VkImageView imageView = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    uint32_t firstMip = 0;
    VkImageAspectFlags aspect = 0;
};

template <class Interface>
class View final : public Object<Interface>, public ViewBase, public NativeHolder {
public:
    explicit View(Gpu& gpu);
    void* Get_Native() override { return static_cast<ViewBase*>(this); }
    // The image view goes; the texture stays counted until the view itself goes.
    void Drop_Native() override;

private:
    ~View() override;
};

extern template class View<GpuShaderResourceView>;
extern template class View<GpuRenderTargetView>;
extern template class View<GpuDepthStencilView>;
using ShaderResourceView = View<GpuShaderResourceView>;
using RenderTargetView = View<GpuRenderTargetView>;
using DepthStencilView = View<GpuDepthStencilView>;

// The part of a texture a view description names: its format (0 = the texture's), first mip and mip
// count (VIEW_REST = to the last), first array slice and slice count.
struct ViewRange {
    static constexpr uint32_t VIEW_REST = 0xFFFFFFFFu;
    uint32_t format = 0;
    uint32_t firstMip = 0;
    uint32_t mipCount = VIEW_REST;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 1;
};

// Why a view of range cannot be made of a texture of this description, checked the way Direct3D 11
// checks it, or empty when it can: mips and slices inside the texture, and a view format other than
// the texture's only on a typeless texture and only within its family.
std::string View_Range_Problem(const GPU_TEXTURE2D_DESC& texture, const ViewRange& range);

// Synchronization-2 stage and access masks that a layout barrier uses on each side of a layout.
struct LayoutAccess {
    VkPipelineStageFlags2 stages;
    VkAccessFlags2 access;
};
LayoutAccess Layout_Access(VkImageLayout layout);

// 1 + floor(log2(max(width, height))).
uint32_t Full_Mip_Chain(uint32_t width, uint32_t height);

// What a device can make: the largest width or height, the most array slices, and the most bytes of
// one subresource (2^31).
struct TextureLimits {
    uint32_t maxDimension;
    uint32_t maxArraySize;
    uint64_t maxSubresourceBytes = uint64_t(1) << 31;
};

// Why a texture of this description cannot be made, checked the way Direct3D 11 checks it, or empty
// when it can. format is the record the texture would use; qualityLevels is the answer of
// CheckMultisampleQualityLevels for the format and the sample count. Mip levels 0 mean the full chain,
// array size 0 and sample count 0 mean 1.
std::string Texture_Desc_Problem(const GPU_TEXTURE2D_DESC& desc, const VulkanFormatInfo& format, bool hasInitialData,
                                 const TextureLimits& limits, uint32_t qualityLevels);

} // namespace vkdev
