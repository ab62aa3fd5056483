// The window side of vkdev::Gpu: swap chain, present with the blit, resize.
#include <algorithm>

#include "Renderer/Gpu/GpuWaitHook.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {

// Maps a sync interval to a present mode the surface offers. FIFO is the fallback because Vulkan
// requires each surface that can present to support it. With interval 0, immediate wins over
// mailbox, so 0 with only mailbox offered gives mailbox.
VkPresentModeKHR Wanted_Present_Mode(uint32_t syncInterval, bool immediateOffered, bool mailboxOffered)
{
    if (syncInterval != 0)
        return VK_PRESENT_MODE_FIFO_KHR; // 2 and 3 present at every refresh, like 1
    if (immediateOffered)
        return VK_PRESENT_MODE_IMMEDIATE_KHR;
    if (mailboxOffered)
        return VK_PRESENT_MODE_MAILBOX_KHR;
    return VK_PRESENT_MODE_FIFO_KHR;
}

// Needs count to be at least 1, as the last line reads formats[0]; Create_Swap_Chain returns
// before this call when the surface reports no formats. The whole entry is returned, so the colour
// space stays paired with its format.
VkSurfaceFormatKHR Choose_Surface_Format(const VkSurfaceFormatKHR* formats, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (formats[i].format == VK_FORMAT_B8G8R8A8_UNORM)
            return formats[i];
    }
    // This search runs from the end, so the last RGBA8 entry is taken, while the loop above takes
    // the first BGRA8 one. The index is i - 1 because an unsigned counter cannot go below 0 to end
    // the loop.
    for (uint32_t i = count; i > 0; --i) {
        if (formats[i - 1].format == VK_FORMAT_R8G8B8A8_UNORM)
            return formats[i - 1];
    }
    return formats[0];
}

// The semaphores belong to the device object and are destroyed here. The images belong to the swap
// chain, so only their handles are forgotten. The GPU and the presents must be done with the
// semaphores before this runs.
void Gpu::Destroy_Swap_Chain_Images()
{
    for (VkSemaphore semaphore : renderFinished)
        vkDestroySemaphore(device, semaphore, nullptr);
    renderFinished.clear();
    swapImages.clear();
}

// Replaces the current swap chain. On false there is usually no swap chain left and Present tries
// again later, so callers test the swapchain handle rather than the result. The caller must have
// waited for the GPU to go idle, since the old semaphores are destroyed on the way.
bool Gpu::Create_Swap_Chain(uint32_t width, uint32_t height)
{
    VkSurfaceCapabilitiesKHR capabilities = {};
    // This failure comes before anything is torn down, so the old swap chain and its semaphores
    // stay as they were.
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &capabilities) != VK_SUCCESS)
        return false;
    VkExtent2D extent = capabilities.currentExtent;
    // This special width means the surface has no size of its own and takes the size of the swap
    // chain. Only then do the requested sizes count, held to the surface's range: a width of 5000
    // with a maximum of 4096 becomes 4096.
    if (extent.width == 0xFFFFFFFFu) {
        extent.width = std::clamp(width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
        extent.height = std::clamp(height, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);
    }
    Destroy_Swap_Chain_Images();
    VkSwapchainKHR old = swapchain;
    // The member is cleared at once so that the early returns below leave a null handle, not one
    // that has been destroyed.
    swapchain = VK_NULL_HANDLE;
    if (extent.width == 0 || extent.height == 0) {
        // A minimised window: no swap chain until a later attempt.
        if (old != VK_NULL_HANDLE)
            vkDestroySwapchainKHR(device, old, nullptr);
        swapExtent = extent;
        return false;
    }

    uint32_t formatCount = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(formatCount);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface, &formatCount, formats.data());
    uint32_t modeCount = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &modeCount, nullptr);
    std::vector<VkPresentModeKHR> modes(modeCount);
    vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface, &modeCount, modes.data());
    if (formatCount == 0) {
        if (old != VK_NULL_HANDLE)
            vkDestroySwapchainKHR(device, old, nullptr);
        return false;
    }
    const VkSurfaceFormatKHR format = Choose_Surface_Format(formats.data(), formatCount);
    immediateAvailable = std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_IMMEDIATE_KHR) != modes.end();
    mailboxAvailable = std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != modes.end();
    // The mode was chosen from the flags of the previous swap chain, and this surface query may
    // say otherwise. Falling back to FIFO here keeps the creation valid.
    if ((presentMode == VK_PRESENT_MODE_IMMEDIATE_KHR && !immediateAvailable) ||
        (presentMode == VK_PRESENT_MODE_MAILBOX_KHR && !mailboxAvailable)) {
        presentMode = VK_PRESENT_MODE_FIFO_KHR;
    }

    VkSwapchainCreateInfoKHR createInfo = {};
    createInfo.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    createInfo.surface = surface;
    // At least two images are asked for, then the surface's maximum is applied, where 0 means no
    // maximum. A minimum of 1 gives 2, a minimum of 3 gives 3, and a maximum of 1 brings it back
    // to 1.
    createInfo.minImageCount = std::max(2u, capabilities.minImageCount);
    if (capabilities.maxImageCount != 0)
        createInfo.minImageCount = std::min(createInfo.minImageCount, capabilities.maxImageCount);
    createInfo.imageFormat = format.format;
    createInfo.imageColorSpace = format.colorSpace;
    createInfo.imageExtent = extent;
    createInfo.imageArrayLayers = 1;
    // The images are only blitted into, never rendered to, so transfer destination is the one
    // usage they need.
    createInfo.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    createInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    createInfo.preTransform = (capabilities.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR) != 0
                                  ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                                  : capabilities.currentTransform;
    VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    if ((capabilities.supportedCompositeAlpha & alpha) == 0) {
        const uint32_t bits = capabilities.supportedCompositeAlpha;
        // Adding 1 to the inverted bits gives the two's complement, which leaves just the lowest
        // set bit: for binary 1100 the result is 0100.
        alpha = static_cast<VkCompositeAlphaFlagBitsKHR>(bits & (~bits + 1)); // lowest supported bit
    }
    createInfo.compositeAlpha = alpha;
    createInfo.presentMode = presentMode;
    createInfo.clipped = VK_TRUE;
    createInfo.oldSwapchain = old;
    VkResult made = vkCreateSwapchainKHR(device, &createInfo, nullptr, &swapchain);
    // Passing a swap chain as oldSwapchain retires it even when the creation fails, so it is
    // destroyed in both cases.
    if (old != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(device, old, nullptr);
    if (made != VK_SUCCESS) {
        swapchain = VK_NULL_HANDLE;
        if (made == VK_ERROR_DEVICE_LOST)
            deviceLost = true;
        return false;
    }

    swapFormat = format;
    swapExtent = extent;
    uint32_t imageCount = 0;
    vkGetSwapchainImagesKHR(device, swapchain, &imageCount, nullptr);
    swapImages.resize(imageCount);
    vkGetSwapchainImagesKHR(device, swapchain, &imageCount, swapImages.data());
    VkSemaphoreCreateInfo semaphoreInfo = {};
    semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    // There is one semaphore per image, not per frame. A present may still be waiting on its
    // semaphore after the frame's fence has signalled, but once the image is acquired again that
    // wait is over.
    for (uint32_t i = 0; i < imageCount; ++i) {
        VkSemaphore semaphore = VK_NULL_HANDLE;
        if (vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore) != VK_SUCCESS) {
            // No swap chain rather than one whose presents wait on nothing; a later Present tries again.
            Destroy_Swap_Chain_Images();
            vkDestroySwapchainKHR(device, swapchain, nullptr);
            swapchain = VK_NULL_HANDLE;
            return false;
        }
        renderFinished.push_back(semaphore);
    }
    return true;
}

// If the wait fails, the current swap chain is left in place. The size passed on is that of the
// back buffer, which matters only when the surface has no size of its own.
void Gpu::Recreate_Swap_Chain()
{
    End_Rendering();
    // The old swap chain and its semaphores may still be used by presents the fences do not cover.
    if (!Wait_Until_Idle(frameRecording))
        return;
    const GPU_TEXTURE2D_DESC& size = backBuffer->Desc();
    Create_Swap_Chain(size.Width, size.Height);
}

namespace {

// Covers mip 0 and layer 0, which is all a swap chain image has here. The stages are left as wide
// as possible, so the barrier follows the acquire semaphore's wait at whichever stage that wait is
// set.
void Image_Barrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                   VkAccessFlags2 sourceAccess, VkAccessFlags2 destinationAccess)
{
    VkImageMemoryBarrier2 barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = sourceAccess;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = destinationAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dependency = {};
    dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
}

} // namespace

// Needs imageIndex from a successful acquire. The blit is recorded at the end of the main
// commands, so it sees all drawing of the frame.
void Gpu::Record_Present_Blit()
{
    VkCommandBuffer commands = Main_Commands();
    // A blit is not allowed inside a rendering pass, so any open one is closed first.
    End_Rendering();
    if (barrierBeforeNextDraw) {
        Full_Barrier(commands);
        barrierBeforeNextDraw = false;
    }
    Transition_Texture(*backBuffer, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // Transition_Texture returns early when the layout already matches and then does not note the
    // use, so the serial is set here in any case.
    backBuffer->lastUseSerial = Current_Serial();
    VkImage target = swapImages[imageIndex];
    // Coming from the undefined layout drops the image's old contents, which is fine because the
    // blit covers the whole image.
    Image_Barrier(commands, target, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                  VK_ACCESS_2_TRANSFER_WRITE_BIT);
    const GPU_TEXTURE2D_DESC& source = backBuffer->Desc();
    VkImageBlit region = {};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffsets[1] = {static_cast<int32_t>(source.Width), static_cast<int32_t>(source.Height), 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstOffsets[1] = {static_cast<int32_t>(swapExtent.width), static_cast<int32_t>(swapExtent.height), 1};
    // With equal sizes nearest copies texel for texel. Linear is needed only when the window and
    // the back buffer differ. A blit also converts between formats, so the channel order of the
    // swap chain may differ from that of the back buffer.
    const bool sameSize = source.Width == swapExtent.width && source.Height == swapExtent.height;
    vkCmdBlitImage(commands, backBuffer->Image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, sameSize ? VK_FILTER_NEAREST : VK_FILTER_LINEAR);
    Image_Barrier(commands, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                  VK_ACCESS_2_TRANSFER_WRITE_BIT, 0);
}

// Ends the current frame and begins the next. The frame's commands are submitted even when no
// image could be acquired, so a minimised window skips only the blit and the present.
HRESULT Gpu::Present(uint32_t syncInterval)
{
    if (device == VK_NULL_HANDLE)
        return E_FAIL;
    // A device that is not recording a frame could not begin one: it counts as lost, and says so.
    if (!Recording())
        deviceLost = true;
    if (deviceLost)
        return DXGI_ERROR_DEVICE_REMOVED;

    const VkPresentModeKHR wanted = Wanted_Present_Mode(syncInterval, immediateAvailable, mailboxAvailable);
    if (wanted != presentMode || swapchain == VK_NULL_HANDLE) {
        presentMode = wanted;
        Recreate_Swap_Chain();
    }

    bool presenting = false;
    if (swapchain != VK_NULL_HANDLE) {
        // A compositor that never hands an image back must not hold the render thread: after the timeout
        // this frame is not presented.
        VkResult acquired = vkAcquireNextImageKHR(device, swapchain, ACQUIRE_TIMEOUT_NS, Current_Frame().imageAvailable,
                                                  VK_NULL_HANDLE, &imageIndex);
        if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
            Recreate_Swap_Chain();
            // The recreation may have left no swap chain, for instance for a window of zero size,
            // so the handle is tested again.
            if (swapchain != VK_NULL_HANDLE) {
                acquired = vkAcquireNextImageKHR(device, swapchain, ACQUIRE_TIMEOUT_NS, Current_Frame().imageAvailable,
                                                 VK_NULL_HANDLE, &imageIndex);
            }
        }
        // A suboptimal image can still be shown, so it is used now and the swap chain is replaced
        // after the present. A timeout matches neither branch and leaves presenting false.
        if ((acquired == VK_SUCCESS || acquired == VK_SUBOPTIMAL_KHR) && swapchain != VK_NULL_HANDLE) {
            Record_Present_Blit();
            presenting = true;
        } else if (acquired == VK_ERROR_DEVICE_LOST) {
            deviceLost = true;
        }
    }

    const bool submitted = Submit(presenting);
    if (submitted)
        End_Frame_Statistics();
    if (presenting && submitted) {
        VkPresentInfoKHR presentInfo = {};
        presentInfo.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        presentInfo.waitSemaphoreCount = 1;
        // The index is that of the acquired image, matching the one semaphore per image made in
        // Create_Swap_Chain.
        presentInfo.pWaitSemaphores = &renderFinished[imageIndex];
        presentInfo.swapchainCount = 1;
        presentInfo.pSwapchains = &swapchain;
        presentInfo.pImageIndices = &imageIndex;
        // A CPU driver draws the frame while the present waits for it.
        const VkResult shown = [&] {
            const GpuWait::Scope waiting;
            return vkQueuePresentKHR(queue, &presentInfo);
        }();
        if (shown == VK_SUBOPTIMAL_KHR || shown == VK_ERROR_OUT_OF_DATE_KHR) {
            if (Wait_Until_Idle(frameRecording)) {
                const GPU_TEXTURE2D_DESC& size = backBuffer->Desc();
                Create_Swap_Chain(size.Width, size.Height);
            }
        } else if (shown == VK_ERROR_DEVICE_LOST) {
            deviceLost = true;
        }
    }
    // The pipeline statistics of a frame advance here once this back end builds pipelines.
    currentFrame = (currentFrame + 1) % FRAME_COUNT;
    Begin_Frame();
    // Read after Begin_Frame, so a loss noted in any step above is reported by this call.
    return deviceLost ? DXGI_ERROR_DEVICE_REMOVED : S_OK;
}

// Replaces the back buffer and the swap chain. It refuses while someone else still holds the back
// buffer, since that holder would keep drawing into a texture that is no longer presented.
HRESULT Gpu::Resize(uint32_t width, uint32_t height)
{
    if (device == VK_NULL_HANDLE)
        return E_FAIL;
    if (backBuffer != nullptr) {
        // Held by anyone but the device: the probing reference makes the count 2 when only the device
        // holds it.
        const uint32_t held = backBuffer->AddRef();
        backBuffer->Release();
        if (held > 2)
            return E_FAIL;
    }
    // The open command buffer may already use the old back buffer. It is submitted, waited for and
    // begun again, so nothing recorded still refers to that texture when it goes.
    if (Recording()) {
        Submit(false);
        if (Wait_And_Reclaim_Frame(currentFrame))
            Reset_And_Begin(Current_Frame());
    }
    if (!Wait_Until_Idle(frameRecording))
        return DXGI_ERROR_DEVICE_REMOVED;
    if (backBuffer != nullptr) {
        backBuffer->Release();
        backBuffer = nullptr;
    }
    if (!Create_Back_Buffer(width, height))
        return E_OUTOFMEMORY;
    // The result is not needed: without a swap chain, as with a minimised window, Present tries to
    // make one again.
    Create_Swap_Chain(width, height);
    return S_OK;
}

} // namespace vkdev
