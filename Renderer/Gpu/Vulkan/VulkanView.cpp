// The three view kinds: a 2D image view of layer 0 that holds a reference on its texture.
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// The numbers a description's ViewDimension can carry. The depth-stencil kind numbers them
// differently from the other two: 4 is a plain 2D texture in a shader-resource or render-target
// description but a 2D array in a depth-stencil one, so the sets must not be mixed.
constexpr uint32_t SRV_DIMENSION_TEXTURE2D = 4;
constexpr uint32_t SRV_DIMENSION_TEXTURE2DARRAY = 5;
constexpr uint32_t SRV_DIMENSION_TEXTURE2DMSARRAY = 7;
constexpr uint32_t RTV_DIMENSION_TEXTURE2D = 4;
constexpr uint32_t RTV_DIMENSION_TEXTURE2DARRAY = 5;
constexpr uint32_t RTV_DIMENSION_TEXTURE2DMSARRAY = 7;
constexpr uint32_t DSV_DIMENSION_TEXTURE2D = 3;
constexpr uint32_t DSV_DIMENSION_TEXTURE2DARRAY = 4;
constexpr uint32_t DSV_DIMENSION_TEXTURE2DMSARRAY = 6;

// False, with the reason in the last-error text, when the range does not fit the texture.
bool Check_View_Range(const Texture& texture, const ViewRange& range)
{
    // An empty string from View_Range_Problem means the range fits; otherwise its text becomes the
    // last error and the callers answer E_INVALIDARG.
    const std::string problem = View_Range_Problem(texture.Desc(), range);
    if (problem.empty())
        return true;
    Set_Vulkan_Last_Error(problem.c_str());
    return false;
}

// The slices of an array view (sliceCount 0xFFFFFFFF = to the last).
void Set_Slices(ViewRange& range, const Texture& texture, uint32_t first, uint32_t count)
{
    range.firstSlice = first;
    // With 6 slices, first 2 and VIEW_REST the count becomes 4. When first is at or past the end
    // the subtraction would wrap around in unsigned arithmetic, so the count is passed on
    // unchanged and left to the range check.
    range.sliceCount =
        count == ViewRange::VIEW_REST && first < texture.Desc().ArraySize ? texture.Desc().ArraySize - first : count;
}

// The range of a render-target or depth-stencil view description (one mip), given the dimension
// numbers of its kind.
template <class Desc>
ViewRange Target_View_Range(const Texture& texture, const Desc* desc, uint32_t plain, uint32_t array,
                            uint32_t multisampledArray)
{
    ViewRange range;
    range.mipCount = 1;
    // Without a description the range keeps its defaults, narrowed to one mip level.
    if (desc == nullptr)
        return range;
    range.format = desc->Format;
    if (desc->ViewDimension == plain)
        range.firstMip = desc->Texture2D.MipSlice;
    // A multisampled array description has slices but no mip field, so firstMip keeps its default
    // there, as it does for a dimension that matches none of the three numbers.
    if (desc->ViewDimension == array) {
        range.firstMip = desc->Texture2DArray.MipSlice;
        Set_Slices(range, texture, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize);
    } else if (desc->ViewDimension == multisampledArray) {
        Set_Slices(range, texture, desc->Texture2DMSArray.FirstArraySlice, desc->Texture2DMSArray.ArraySize);
    }
    return range;
}

// Shared last step of the three Create functions, which have already checked the resource and the
// range and set *out to null. *out is written only on success, so that null stays in place when
// E_FAIL is returned.
template <class Interface>
HRESULT Make_View(Gpu& gpu, Texture& texture, VkFormat format, const VkComponentMapping& swizzle,
                  VkImageAspectFlags aspect, uint32_t firstMip, uint32_t mipCount, Interface** out)
{
    auto* view = new View<Interface>(gpu);
    // The reference is taken before anything can fail, because the view's destructor gives it back
    // whenever the texture pointer is set.
    texture.AddRef();
    view->texture = &texture;
    view->format = format;
    view->firstMip = firstMip;
    view->aspect = aspect;
    VkImageViewCreateInfo createInfo = {};
    createInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    createInfo.image = texture.Image();
    createInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    createInfo.format = format;
    createInfo.components = swizzle;
    // The last two numbers are the base layer and the layer count; a view of type 2D must cover
    // exactly one layer.
    createInfo.subresourceRange = {aspect, firstMip, mipCount, 0, 1};
    if (vkCreateImageView(gpu.Device(), &createInfo, nullptr, &view->imageView) != VK_SUCCESS) {
        // The handle is reset before Release so that the teardown cannot pick up an undefined
        // value from the failed call.
        view->imageView = VK_NULL_HANDLE;
        view->Release();
        return E_FAIL;
    }
    *out = view;
    return S_OK;
}

// The format table's entries are cast directly, so they must hold VkComponentSwizzle numbers in
// the order red, green, blue, alpha.
VkComponentMapping Swizzle_Of(const VulkanFormatInfo& info)
{
    return {static_cast<VkComponentSwizzle>(info.swizzle[0]), static_cast<VkComponentSwizzle>(info.swizzle[1]),
            static_cast<VkComponentSwizzle>(info.swizzle[2]), static_cast<VkComponentSwizzle>(info.swizzle[3])};
}

} // namespace

// Registers the view with the device before its image view exists; the destructor takes it off the
// list again.
template <class Interface>
View<Interface>::View(Gpu& gpu) : Object<Interface>(gpu)
{
    gpu.List_Native_Holder(this);
}

template <class Interface>
View<Interface>::~View()
{
    // The image view is handed over for destruction before the reference on the texture is
    // dropped, while the image it was made on is still held.
    Drop_Native();
    this->Owner().Unlist_Native_Holder(this);
    if (texture != nullptr)
        texture->Release();
}

// Gives up only the Vulkan handle; the object and its texture reference stay. Nulling the handle
// keeps a second call, such as the destructor's after an earlier one, from handing over the same
// image view twice.
template <class Interface>
void View<Interface>::Drop_Native()
{
    this->Owner().Defer_Destroy(VK_OBJECT_TYPE_IMAGE_VIEW, reinterpret_cast<uint64_t>(imageView), nullptr);
    imageView = VK_NULL_HANDLE;
}

// The member definitions live in this source file, so each interface used with View needs an
// instantiation here, or other files fail to link.
template class View<GpuShaderResourceView>;
template class View<GpuRenderTargetView>;
template class View<GpuDepthStencilView>;

HRESULT Gpu::CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                      GpuShaderResourceView** out)
{
    Texture* texture = As_Texture(resource);
    if (texture == nullptr || texture->Is_Staging() || (texture->Desc().BindFlags & D3D11_BIND_SHADER_RESOURCE) == 0) {
        return E_INVALIDARG;
    }
    // A null out pointer makes nothing and gets S_FALSE, once the resource itself has been
    // accepted.
    if (out == nullptr)
        return S_FALSE;
    *out = nullptr;
    ViewRange range;
    if (desc != nullptr) {
        range.format = desc->Format;
        if (desc->ViewDimension == SRV_DIMENSION_TEXTURE2D) {
            range.firstMip = desc->Texture2D.MostDetailedMip;
            // A level count of 0 is read as all remaining levels, the same as VIEW_REST.
            range.mipCount = desc->Texture2D.MipLevels == 0 ? ViewRange::VIEW_REST : desc->Texture2D.MipLevels;
        } else if (desc->ViewDimension == SRV_DIMENSION_TEXTURE2DARRAY) {
            range.firstMip = desc->Texture2DArray.MostDetailedMip;
            range.mipCount =
                desc->Texture2DArray.MipLevels == 0 ? ViewRange::VIEW_REST : desc->Texture2DArray.MipLevels;
            Set_Slices(range, *texture, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize);
        } else if (desc->ViewDimension == SRV_DIMENSION_TEXTURE2DMSARRAY) {
            Set_Slices(range, *texture, desc->Texture2DMSArray.FirstArraySlice, desc->Texture2DMSArray.ArraySize);
        }
    }
    if (!Check_View_Range(*texture, range))
        return E_INVALIDARG;
    const VulkanFormatInfo* info = &texture->Format();
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    VkComponentMapping swizzle = {};
    // A depth texture keeps its own format whatever the description names, and the zeroed swizzle,
    // which is the identity mapping in Vulkan.
    if (info->aspect & VK_IMAGE_ASPECT_DEPTH_BIT) {
        aspect = VK_IMAGE_ASPECT_DEPTH_BIT; // the stencil of a combined format is not viewable
    } else {
        if (desc != nullptr && desc->Format != 0) {
            const VulkanFormatInfo* viewed = Vulkan_Format_Info(desc->Format, depthFormat);
            // A view format without a Vulkan equivalent falls back to the texture's own format and
            // swizzle instead of failing.
            if (viewed->format != VK_FORMAT_UNDEFINED)
                info = viewed;
        }
        swizzle = Swizzle_Of(*info);
    }
    uint32_t firstMip = 0;
    uint32_t mipCount = texture->Desc().MipLevels;
    if (desc != nullptr && desc->ViewDimension == SRV_DIMENSION_TEXTURE2D) {
        firstMip = range.firstMip;
        // With 10 levels, a first mip of 3 and a level count of 0, Vulkan resolves the remaining
        // levels to 7.
        mipCount = range.mipCount == ViewRange::VIEW_REST ? VK_REMAINING_MIP_LEVELS : range.mipCount;
    }
    return Make_View(*this, *texture, static_cast<VkFormat>(info->format), swizzle, aspect, firstMip, mipCount, out);
}

HRESULT Gpu::CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                    GpuRenderTargetView** out)
{
    Texture* texture = As_Texture(resource);
    if (texture == nullptr || (texture->Desc().BindFlags & D3D11_BIND_RENDER_TARGET) == 0)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    *out = nullptr;
    const ViewRange range = Target_View_Range(*texture, desc, RTV_DIMENSION_TEXTURE2D, RTV_DIMENSION_TEXTURE2DARRAY,
                                              RTV_DIMENSION_TEXTURE2DMSARRAY);
    if (!Check_View_Range(*texture, range))
        return E_INVALIDARG;
    const uint32_t mip =
        desc != nullptr && desc->ViewDimension == RTV_DIMENSION_TEXTURE2D ? desc->Texture2D.MipSlice : 0;
    // Vulkan demands the identity swizzle for attachments, which the zeroed mapping gives. The
    // view takes the texture's own format.
    return Make_View(*this, *texture, static_cast<VkFormat>(texture->Format().format), VkComponentMapping{},
                     VK_IMAGE_ASPECT_COLOR_BIT, mip, 1, out);
}

HRESULT Gpu::CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                    GpuDepthStencilView** out)
{
    Texture* texture = As_Texture(resource);
    if (texture == nullptr || (texture->Desc().BindFlags & D3D11_BIND_DEPTH_STENCIL) == 0)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    *out = nullptr;
    const ViewRange range = Target_View_Range(*texture, desc, DSV_DIMENSION_TEXTURE2D, DSV_DIMENSION_TEXTURE2DARRAY,
                                              DSV_DIMENSION_TEXTURE2DMSARRAY);
    if (!Check_View_Range(*texture, range))
        return E_INVALIDARG;
    const uint32_t mip =
        desc != nullptr && desc->ViewDimension == DSV_DIMENSION_TEXTURE2D ? desc->Texture2D.MipSlice : 0;
    // The aspect comes from the format, so a combined format is viewed with depth and stencil
    // together, unlike in a shader-resource view.
    return Make_View(*this, *texture, static_cast<VkFormat>(texture->Format().format), VkComponentMapping{},
                     texture->Format().aspect, mip, 1, out);
}

} // namespace vkdev
